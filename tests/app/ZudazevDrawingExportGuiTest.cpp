#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "dialogs/XZidadidProjectPrintDialog.h"
#include "support/TestProcess.h"
#include "support/TestPrograms.h"

using namespace ProjectWindowFixtures;

// The drawings of a project exported from the Project menu: each into a file of its own, the
// result naming them all; a device named as its project once wrote its schematic over the
// project's overview and said both were saved.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevDrawingExportGui);

namespace
{
    constexpr int projectMenu = 3, printLabel = 560;
}

TEST (ZudazevDrawingExportGui, AProjectAndADeviceOfOneNameExportTwoPicturesAndTheResultNamesBoth)
{
    StartedApplication started;
    startWithNewProject (started);
    auto& controller = started.controller();
    auto* project = controller.projectContainer.get();
    project->XsetName ("Hall");
    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Hall", { 200, 200 });
    ASSERT_NE (device, nullptr);
    ASSERT_NE (addLevel (*device), nullptr);
    saveProjectAs (started, started.work.child ("Hall.pjxml"));

    // The dialog as it comes: JPEG, every drawing ticked, Export into a folder, then Ok.
    const auto out = started.work.child ("pictures");
    ASSERT_TRUE (out.createDirectory());
    juce::StringArray offered;
    DialogAnswerer exportDialog (started.boxes,
                                 [] { return static_cast<juce::Component*> (XZidadidProjectPrintDialog::C_Singleton); },
                                 [&]
                                 {
                                     auto& screen = *XZidadidProjectPrintDialog::C_PrintScreen;
                                     drainMessageQueue();

                                     for (auto* toggle : screen.drawingToggles)
                                         offered.add (toggle->getButtonText());

                                     screen.formatBox.setSelectedId (XZidadidProjectPrintScreen::C_jpeg, juce::sendNotificationSync);
                                     started.boxes.answer (1, out.getFullPathName());
                                     clickNow (screen.exportButton);
                                     clickNow (XZidadidProjectPrintDialog::C_Singleton->okButton);
                                     return XZidadidProjectPrintDialog::C_ok;
                                 });
    started.boxes.requests.clear();
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), projectMenu, { XLabelText::XgetLabel (printLabel) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return exportDialog.answered == 1; }));

    EXPECT_EQ (offered, juce::StringArray ({ "Hall - Project Overview", "Hall - Schematic Design" }));
    ASSERT_FALSE (started.boxes.requests.empty());
    const auto& result = started.boxes.requests.back();
    EXPECT_EQ (result.kind, XMessageBoxRequest::Kind::info);
    EXPECT_EQ (result.message, "Successfully saved JPEG files to Directory:\n\n" + out.getFullPathName() + "\n\nFiles written:\nHall.jpg\nHall (2).jpg");

    // Two pictures, each of its own drawing's page, as an independent decoder reads them.
    const std::pair<const char*, XBaseContainer*> pictures[] = { { "Hall.jpg", project }, { "Hall (2).jpg", schematicOf (*device) } };

    for (const auto& [name, page] : pictures)
    {
        int exitCode = -1;
        const auto seen = runProgram ({ "identify", "-format", "%m %w %h", out.getChildFile (name).getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << seen;
        EXPECT_EQ (seen.trim(), "JPEG " + juce::String (page->containerWidth) + " " + juce::String (page->containerHeight)) << name;
    }

    EXPECT_EQ (out.findChildFiles (juce::File::findFiles, false).size(), 2);
}
