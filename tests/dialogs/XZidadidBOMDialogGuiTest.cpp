#include "dialogs/XZidadidBOMDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "model/project/ProjectFixtures.h"
#include "model/project/XSystemLink.h"
#include "support/TestMessageBoxes.h"
#include "support/TestWorkbook.h"

// The bill of materials in a real window: the export button clicked with the mouse writes the
// workbook to the file the chooser names (the responder answers the chooser and the report), read
// back by an independent reader; Ok ends the dialog.

using namespace ProjectFixtures;

class XZidadidBOMDialogGuiTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    void TearDown() override
    {
        delete XZidadidBOMDialog::C_Singleton;
        project.reset();
        ProjectTest::TearDown();
    }

    std::unique_ptr<XProjectContainer> project;
};

TEST_F (XZidadidBOMDialogGuiTest, TheExportButtonClickedInTheWindowWritesTheWorkbook)
{
    auto* source = addSiteDevice (*project, "Source");
    auto* sink = addSiteDevice (*project, "Sink & <Co>");
    source->addPort (4, 1, "Out");
    sink->addPort (4, 0, "In");
    auto* cable = dynamic_cast<XSystemLink*> (source->outputPoints[0]->XcreateNewOutputLink (source->componentID, 0, sink->componentID, 0));
    ASSERT_NE (cable, nullptr);
    cable->cableType = "CAT6";
    cable->cableID = "C1";
    cable->cableLength = "10 m";

    DialogWindowDriver driver;
    RecordingResultListener listener;

    XZidadidBOMDialog::XsetupDialog (project.get());
    auto* dialog = XZidadidBOMDialog::XgetInstance();
    dialog->XshowDialog ("Bill of Materials", true, false, 9);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    auto& screen = *XZidadidBOMDialog::C_BOMScreen;
    ASSERT_TRUE (screen.exportButton.isShowing());

    // Once the window shows: the file chooser is answered, as no window test can click it.
    TestMessageBoxes boxes;
    const auto target = folder.child ("bom.xlsx");
    boxes.answer (1, target.getFullPathName());
    driver.click (screen.exportButton);

    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() >= 2; }));
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (boxes.requests[1].message, "Successfully saved BOM to file:\n\n" + target.getFullPathName());

    const auto book = TestWorkbook::readWorkbook (target);
    EXPECT_EQ (book.rowTexts (0, 8, "ABFG"), (juce::StringArray { "1", "Source", "None", "<none>" }));
    EXPECT_EQ (book.rowTexts (0, 9, "ABFG"), (juce::StringArray { "2", "Sink & <Co>", "Input 1(Audio)", "Cable 1" }));
    EXPECT_EQ (book.rowTexts (1, 8, "ABCD"), (juce::StringArray { "1", "CAT6", "C1", "10 m" }));

    driver.click (dialog->okButton);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results[0], std::make_pair (9, XZidadidBOMDialog::C_ok));
}
