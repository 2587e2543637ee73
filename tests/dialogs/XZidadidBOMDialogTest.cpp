/*
 * Checks the bill-of-materials screen without showing its dialog: a small project is built in
 * memory, handed to the static setup call, and the screen is then read cell by cell or told to
 * export. The screen is reached through a static pointer, so every test runs the setup before
 * touching it and runs it again once the project has changed. Exporting goes through stubbed
 * message boxes into a file in the test folder, which is read back and compared with the same
 * devices and cables.
 */
#include "dialogs/XZidadidBOMDialog.h"
#include "model/project/ProjectFixtures.h"
#include "model/project/XSystemLink.h"
#include "support/TestMessageBoxes.h"
#include "support/TestWorkbook.h"

// The bill-of-materials table on a project of devices and cables: one row per connected input,
// the device columns on the first row of a device, cable columns only for a numbered cable.

using namespace ProjectFixtures;

class XZidadidBOMDialogTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    // Flattens the shown table into one "|"-joined line per row, so that a whole table can be
    // compared at once. Rows count from 0 but columns from 1.
    juce::StringArray rowTexts()
    {
        auto& screen = *XZidadidBOMDialog::C_BOMScreen;
        juce::StringArray lines;

        for (int row = 0; row < screen.getNumRows(); ++row)
        {
            juce::StringArray cells;

            for (int column = 1; column <= 11; ++column)
            {
                // Declared afresh for each cell, so a failed lookup cannot pass on the text of the
                // previous cell.
                juce::String text;
                EXPECT_TRUE (screen.XgetCellText (row, column, text));
                cells.add (text);
            }

            lines.add (cells.joinIntoString ("|"));
        }

        return lines;
    }

    // Uses the same separator as rowTexts(); the two must change together or no row will match.
    static juce::String row (const juce::StringArray& cells) { return cells.joinIntoString ("|"); }

    std::unique_ptr<XProjectContainer> project;
};

TEST_F (XZidadidBOMDialogTest, RowsFollowDevicesInputsAndCables)
{
    XZidadidBOMDialog::XsetupDialog (project.get());
    EXPECT_EQ (XZidadidBOMDialog::C_BOMScreen->getNumRows(), 0);
    EXPECT_FALSE (XZidadidBOMDialog::C_BOMScreen->exportButton.isEnabled()) << "nothing to export";

    auto* source = addSiteDevice (*project, "Source");
    auto* sink = addSiteDevice (*project, "Sink");
    addSiteDevice (*project, "Spare");

    for (int i = 0; i < 3; ++i)
    {
        source->addPort (4, 1, "Out");
        sink->addPort (4, 0, "In");
    }

    for (int i = 0; i < 3; ++i)
    {
        // Output i feeds input i, so cable i + 1 is expected in the row of input i + 1. The ports
        // have to exist before they are linked.
        auto* cable = dynamic_cast<XSystemLink*> (source->outputPoints[i]->XcreateNewOutputLink (source->componentID, i, sink->componentID, i));
        ASSERT_NE (cable, nullptr);
        cable->cableType = "CAT6";
        cable->cableID = "C" + juce::String (i + 1);
        cable->cableLength = juce::String (10 * (i + 1)) + " m";
        // Only the middle cable has a description, and its markup characters must come back
        // unchanged as plain text.
        cable->cableDescription = i == 1 ? "stage <left> & right" : "";
    }

    XZidadidBOMDialog::XsetupDialog (project.get());
    // Items, name, maker, model, options, input, cable #, type, ID, length, description.
    const juce::StringArray expected {
        row ({ "1", "Source", "", "", "", "None", "", "", "", "", "" }),
        row ({ "2", "Sink", "", "", "", "Input 1(Audio)", "1", "CAT6", "C1", "10 m", "" }),
        row ({ "", "", "", "", "", "Input 2(Audio)", "2", "CAT6", "C2", "20 m", "stage <left> & right" }),
        row ({ "", "", "", "", "", "Input 3(Audio)", "3", "CAT6", "C3", "30 m", "" }),
        row ({ "3", "Spare", "", "", "", "None", "", "", "", "", "" }), // its cable number repeats the row above: blank
    };

    const auto shown = rowTexts();
    // Comparing joined text also catches a missing or extra row, and a failure prints both tables
    // in full.
    EXPECT_EQ (shown.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_TRUE (XZidadidBOMDialog::C_BOMScreen->exportButton.isEnabled());

    // Opened again on a changed project: only the current rows.
    project->XremoveChild (sink);
    XZidadidBOMDialog::XsetupDialog (project.get());
    // Removing the sink takes its three rows and all cable data with it: five rows become two, and
    // the spare moves up from item 3 to item 2.
    EXPECT_EQ (rowTexts(), (juce::StringArray { row ({ "1", "Source", "", "", "", "None", "", "", "", "", "" }),
                                                row ({ "2", "Spare", "", "", "", "None", "", "", "", "", "" }) }));
}

TEST_F (XZidadidBOMDialogTest, CellsOutsideTheTableAreLoggedNotDrawn)
{
    addSiteDevice (*project, "Only");
    XZidadidBOMDialog::XsetupDialog (project.get());
    auto& screen = *XZidadidBOMDialog::C_BOMScreen;
    juce::String text;
    // Cleared after the setup, so the counts below cover just the three lookups that follow.
    clearLog();
    // One device without inputs gives a single row, so row 1 is the first past the end.
    EXPECT_FALSE (screen.XgetCellText (1, 1, text));
    EXPECT_FALSE (screen.XgetCellText (-1, 1, text));
    // Row 0 exists, so here it is the column that is refused: 12 is one past the last, 11.
    EXPECT_FALSE (screen.XgetCellText (0, 12, text));
    EXPECT_EQ (countLog ("XZidadidBOMScreen::paintCell: Invalid row number"), 2);
    EXPECT_EQ (countLog ("XZidadidBOMScreen::paintCell: Invalid Column ID"), 1);

    // Without a project the table is empty and the export is off.
    XZidadidBOMDialog::XsetupDialog (nullptr);
    // The reference taken before this setup is still used, so the test relies on the screen object
    // being kept.
    EXPECT_EQ (screen.getNumRows(), 0);
    EXPECT_FALSE (screen.exportButton.isEnabled());
}

TEST_F (XZidadidBOMDialogTest, TheExportButtonWritesTheTableAsAWorkbook)
{
    // One amplifier fed by two cables (items 2 and 3 of 29's example), a spare without input.
    auto* source = addSiteDevice (*project, "Source");
    // The name holds characters that are special in XML, which a workbook stores its text in;
    // reading it back must give the same name.
    auto* sink = addSiteDevice (*project, "Sink & <Co>");
    addSiteDevice (*project, "Spare");

    for (int i = 0; i < 2; ++i)
    {
        source->addPort (4, 1, "Out");
        sink->addPort (4, 0, "In");
        auto* cable = dynamic_cast<XSystemLink*> (source->outputPoints[i]->XcreateNewOutputLink (source->componentID, i, sink->componentID, i));
        ASSERT_NE (cable, nullptr);
        cable->cableType = "CAT6";
        cable->cableID = "C" + juce::String (i + 1);
        cable->cableLength = juce::String (10 * (i + 1)) + " m";
    }

    XZidadidBOMDialog::XsetupDialog (project.get());
    auto& screen = *XZidadidBOMDialog::C_BOMScreen;
    const auto target = folder.child ("bom.xlsx");
    TestMessageBoxes boxes;
    // Queued before the click, because the file chooser asks for its answer during the export.
    boxes.answer (1, target.getFullPathName());
    screen.buttonClicked (&screen.exportButton);

    // The chooser and the success report, both already made when the direct handler call returns,
    // so nothing is pumped here.
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].message, "Successfully saved BOM to file:\n\n" + target.getFullPathName());
    const auto book = TestWorkbook::readWorkbook (target);
    // Data starts at sheet row 8, and one source, two sink and one spare row make four: 8 to 11.
    EXPECT_EQ (book.sheet (0)["dimension"].toString(), "A1:G11");
    EXPECT_EQ (book.rowTexts (0, 8, "ABFG"), (juce::StringArray { "1", "Source", "None", "<none>" }));
    EXPECT_EQ (book.rowTexts (0, 9, "ABFG"), (juce::StringArray { "2", "Sink & <Co>", "Input 1(Audio)", "Cable 1" }));
    EXPECT_EQ (book.rowTexts (0, 10, "ABFG"), (juce::StringArray { "<none>", "<none>", "Input 2(Audio)", "Cable 2" }));
    EXPECT_EQ (book.rowTexts (0, 11, "ABFG"), (juce::StringArray { "3", "Spare", "None", "<none>" }));
    EXPECT_EQ (book.rowTexts (1, 8, "ABCD"), (juce::StringArray { "1", "CAT6", "C1", "10 m" }));
    EXPECT_EQ (book.rowTexts (1, 9, "ABCD"), (juce::StringArray { "2", "CAT6", "C2", "20 m" }));
    // The second sheet has one row per cable, so two cables end at row 9.
    EXPECT_EQ (book.sheet (1)["dimension"].toString(), "A1:E9");

    // Without a project the button does nothing.
    XZidadidBOMDialog::XsetupDialog (nullptr);
    screen.buttonClicked (&screen.exportButton);
    // Still the two earlier requests: neither a chooser nor a report was opened.
    EXPECT_EQ (boxes.requests.size(), 2u);
}
