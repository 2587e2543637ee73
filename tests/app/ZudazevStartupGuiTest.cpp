#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "dialogs/XZidadidRegionSetupDialog.h"
#include "dialogs/XZidadidStartUpDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/project/XProjectContainer.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "support/TestProcess.h"
#include "support/TestPrograms.h"

using AppFixtures::StartedApplication;

namespace
{
    int countBoxes (const TestMessageBoxes& boxes, XMessageBoxRequest::Kind kind)
    {
        return (int) std::count_if (boxes.requests.begin(), boxes.requests.end(), [kind] (const auto& r) { return r.kind == kind; });
    }

    /** While it lives, dialogs show in windows of their own and no box is answered for the user. */
    struct RealWindows
    {
        RealWindows() : previous (XMessageBox::XsetResponder (nullptr)) {}
        ~RealWindows() { XMessageBox::XsetResponder (previous); }

        XMessageBoxResponder* previous;
    };

    /** Opens a list with the mouse and chooses an item of it, as a hand does; the list's menu
        closes at once while its window lacks the window system's focus, so it is opened again
        when it did not show or the item could not be chosen. */
    bool chooseWithMouse (juce::ComboBox& list, const juce::String& item, juce::String& failure)
    {
        AppFixtures::Mouse mouse;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            AppFixtures::regainWindowFocus (list);
            mouse.click (list, false); // the menu opens on the press and takes the release at once

            if (pumpUntil (AppFixtures::isMenuShowing) && AppFixtures::chooseFromOpenMenu ({ item }, failure))
                return true;
        }

        return false;
    }

    /** The content of the dialog window that shows one, once it is on screen. */
    template <typename Dialog>
    Dialog* shownDialog (Dialog*& singleton)
    {
        if (! pumpUntil ([&] { return singleton != nullptr && singleton->template findParentComponentOfClass<juce::DialogWindow>() != nullptr; }, 20000))
            return nullptr;

        return DialogWindowDriver::windowOf (*singleton) != nullptr ? singleton : nullptr;
    }

    juce::String windowTitleOf (juce::Component& content)
    {
        auto* window = content.findParentComponentOfClass<juce::DialogWindow>();
        return window != nullptr ? window->getName() : juce::String();
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevStartupGui);

TEST (ZudazevStartupGui, WithoutInterfacesDecliningOfflineWorkStopsTheStartUp)
{
    StartedApplication started;
    started.boxes.answer (0); // No to offline work
    started.start();
    auto& controller = started.controller();

    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() >= 2; }));
    pumpUntil ([] { return false; }, 400); // nothing else follows

    ASSERT_EQ (started.boxes.requests.size(), 2u);
    EXPECT_EQ (started.boxes.requests[0].kind, XMessageBoxRequest::Kind::yesNo);
    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (230));
    EXPECT_EQ (started.boxes.requests[1].kind, XMessageBoxRequest::Kind::okCancel);
    EXPECT_EQ (started.boxes.requests[1].message, XLiteral::XgetLiteral (24));

    // The window keeps its start-up text; nothing of stage 2 was built.
    EXPECT_EQ (controller.startupStage, 0);
    ASSERT_NE (controller.startupLabel, nullptr);
    EXPECT_EQ (controller.networkViewPanel, nullptr);
    EXPECT_TRUE (XSystemSetting::C_Singleton.noNetworkInterface);

    // The program stays responsive: closing the window ends it.
    started.window().closeButtonPressed();
    EXPECT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
}

TEST (ZudazevStartupGui, OfflineStartBuildsThePanelsAndShowsTheNetworkViewWithoutServices)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    EXPECT_TRUE (XSystemSetting::C_Singleton.noNetworkInterface);
    EXPECT_EQ (controller.startupLabel, nullptr);
    EXPECT_EQ (controller.mainCanvasColour, juce::Colour (0xFFCBCBCB));
    EXPECT_EQ (controller.currentView, 0);

    // The interface line says there is none.
    EXPECT_EQ (controller.networkViewPanel->display->headerLabel->getText(), XLabelText::XgetLabel (176) + "No interface detected.");
    EXPECT_TRUE (controller.networkViewPanel->isVisible());
    EXPECT_FALSE (controller.danteViewPanel->isVisible());
    EXPECT_FALSE (controller.componentSelectionPanel->isVisible());

    // The menu strip: network and Dante buttons, no project button or label while no project.
    EXPECT_EQ (controller.networkViewButton->getParentComponent(), controller.menuBarComponent);
    EXPECT_TRUE (controller.networkViewButton->isVisible());
    EXPECT_TRUE (controller.danteViewButton->isVisible());
    EXPECT_FALSE (controller.projectViewButton->isVisible());
    EXPECT_FALSE (controller.projectInfoLabel->isVisible());
    EXPECT_FALSE (controller.stopCaptureButton->isVisible());
    const auto w = controller.getWidth();
    EXPECT_EQ (controller.danteViewButton->getBounds(), juce::Rectangle<int> (w - 81, 1, 80, 22));
    EXPECT_EQ (controller.networkViewButton->getBounds(), juce::Rectangle<int> (w - 161, 1, 80, 22));
    EXPECT_EQ (controller.stopCaptureButton->getBounds(), juce::Rectangle<int> ((w - 150) / 2, 1, 150, 22));

    // Offline: no family service runs.
    EXPECT_EQ (XPelorandService::XgetInstance(), nullptr);
    EXPECT_EQ (XVarnelService::XgetInstance(), nullptr);
    EXPECT_EQ (Zudazev::C_versionChecker, nullptr);
}

TEST (ZudazevStartupGui, ADriverThatDidNotInstallIsReportedOnceAndTheStartGoesOn)
{
    // The settings name a custom driver twice whose file is not in the driver cache.
    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" INSTALLED_DRIVERS=\"4500008 4500008\"");
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());

    const auto path = XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500008);
    EXPECT_TRUE (path.startsWith (started.home.get().getFullPathName()));
    std::vector<juce::String> warnings;

    for (const auto& request : started.boxes.requests)
        if (request.kind == XMessageBoxRequest::Kind::warning)
            warnings.push_back (request.message);

    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0], "Lua Driver ID : 4500008 Error loading in driver definition cache file : " + path + "\n");
    EXPECT_EQ (started.controller().currentView, 0);
    EXPECT_TRUE (started.controller().networkViewPanel->isVisible());
}

TEST (ZudazevStartupGui, StartupChoicesLeadToTheirViewsAndUnknownResultsToTheNetworkView)
{
    // Results of the start-up dialog: 1 new project, 2 open (chooser cancelled), 3 network view,
    // 4 Dante view, 0 a closed dialog, 7 an unknown value (the start-up must not hang). A new
    // project's window is named in the user's language.
    struct Case { int result; int view; bool project; int language = 0; const char* projectName = "New Project"; };
    const Case cases[] = { { 1, 2, true }, { 2, 0, false }, { 3, 0, false }, { 4, 1, false }, { 0, 0, false }, { 7, 0, false },
                           { 1, 2, true, 3, "Neues Projekt" } };

    for (const auto& c : cases)
    {
        StartedApplication started ("DISPLAY_STARTUP=\"TRUE\" LANGUAGE=\"" + juce::String (c.language) + "\"");
        started.boxes.answer (1);        // offline work
        started.boxes.answer (c.result); // the start-up dialog
        started.start();
        ASSERT_TRUE (started.waitForStartup()) << c.result;
        auto& controller = started.controller();

        const auto dialogs = countBoxes (started.boxes, XMessageBoxRequest::Kind::dialog);
        EXPECT_EQ (dialogs, 1) << c.result;
        EXPECT_EQ (started.boxes.requests[1].resultType, 3);

        // The dialog names this build's edition.
        auto* dialog = dynamic_cast<XZidadidStartUpDialog*> (started.boxes.requests[1].content);
        ASSERT_NE (dialog, nullptr);

        if (c.language == 0)
        {
            EXPECT_EQ (dialog->messageLabel.getText(), "ZYB Zudazev Startup");
        }
        EXPECT_EQ (controller.currentView, c.view) << c.result;
        EXPECT_EQ (controller.projectContainer != nullptr, c.project) << c.result;
        EXPECT_EQ (countBoxes (started.boxes, XMessageBoxRequest::Kind::openFile), c.result == 2 ? 1 : 0) << c.result;

        if (c.project)
        {
            EXPECT_TRUE (controller.projectEditorPanel->isVisible());
            EXPECT_EQ (controller.projectEditorPanel->XgetPanelName(), c.projectName);
            EXPECT_TRUE (controller.projectViewButton->isVisible());
            EXPECT_TRUE (controller.componentSelectionPanel->isVisible());
        }

        started.stop();
    }
}

TEST (ZudazevStartupGui, AFirstStartAsksTheRegionAndTheLanguageInTheirWindowsAndGoesOnInThatLanguage)
{
    // A computer with a network interface (no offline question) and an empty home folder.
    StartedApplication started (StartedApplication::EmptyHome(), { juce::IPAddress ("10.77.0.1") });
    ASSERT_FALSE (started.settingsFile().exists());
    const RealWindows windows;
    started.start();
    AppFixtures::Mouse mouse;
    juce::String failure;

    // The region first: every region a user can be in, the first chosen; "China" chosen with the mouse.
    auto* region = shownDialog (XZidadidRegionSetupDialog::C_Singleton);
    ASSERT_NE (region, nullptr) << "no region dialog";
    EXPECT_EQ (windowTitleOf (*region), "Region Setup");
    EXPECT_EQ (region->messageLabel.getText(), XLabelText::XgetLabel (533));
    auto& regions = region->choiceBox;
    ASSERT_EQ (regions.getNumItems(), XSystemSetting::C_regionCount - 1);
    EXPECT_EQ (regions.getItemText (0), "Europe");
    EXPECT_EQ (regions.getItemText (regions.getNumItems() - 1), "Others");
    EXPECT_EQ (regions.getSelectedId(), 2);
    ASSERT_TRUE (chooseWithMouse (regions, "China", failure)) << failure;
    EXPECT_EQ (regions.getSelectedId(), 7);
    mouse.click (region->okButton);

    // Then the language, chosen with the keyboard: three steps down from English is German.
    auto* language = shownDialog (XZidadidLanguageSetupDialog::C_Singleton);
    ASSERT_NE (language, nullptr) << "no language dialog";
    EXPECT_EQ (windowTitleOf (*language), "Language Setup");
    ASSERT_TRUE (DialogWindowDriver::focus (language->choiceBox));

    for (int step = 0; step < 3; ++step)
        DialogWindowDriver::press (language->choiceBox, juce::KeyPress (juce::KeyPress::downKey));

    EXPECT_EQ (language->choiceBox.getText(), "German");
    mouse.click (language->okButton);

    // The start goes on in German, with the start-up dialog; the window's start-up text and the
    // bar's names follow.
    auto* startup = shownDialog (XZidadidStartUpDialog::C_Singleton);
    ASSERT_NE (startup, nullptr) << "no start-up dialog";
    EXPECT_EQ (windowTitleOf (*startup), juce::String ("Darevivo-Programmstart"));
    auto& controller = started.controller();
    ASSERT_NE (controller.startupLabel, nullptr);
    EXPECT_TRUE (controller.startupLabel->getText().startsWith ("Programm wird gestartet."));
    auto* bar = started.window().getMenuBarComponent();
    const auto shownNames = [bar]
    {
        juce::StringArray names;

        // The names the bar holds and draws, as it tells them to accessibility clients.
        for (auto* item : bar->getChildren())
            if (auto* handler = item->getAccessibilityHandler())
                names.add (handler->getTitle());

        return names.joinIntoString ("|");
    };
    EXPECT_TRUE (pumpUntil ([&] { return shownNames().startsWith ("Datei|"); })) << shownNames();
    EXPECT_EQ (shownNames(), controller.getMenuBarNames().joinIntoString ("|"));
    EXPECT_TRUE (shownNames().endsWith ("|Hilfe"));

    // Both answers are in the settings file, as an independent reader finds them.
    const auto file = started.settingsFile();
    EXPECT_EQ (xmllintXPath (file, "string(/*/SYSTEM_SETTINGS/@REGION)"), "6");
    EXPECT_EQ (xmllintXPath (file, "string(/*/SYSTEM_SETTINGS/@LANGUAGE)"), "3");

    // "Exit" there ends the program.
    mouse.click (startup->exitButton);
    EXPECT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
}

TEST (ZudazevStartupGui, ALaterStartAsksNeitherAndKeepsTheStoredRegionAndLanguage)
{
    // The first start stored them; a named project opens on a first start without the questions.
    for (const bool firstStartWithProject : { false, true })
    {
        std::optional<StartedApplication> started;

        if (firstStartWithProject)
            started.emplace (StartedApplication::EmptyHome(), juce::Array<juce::IPAddress>());
        else
            started.emplace ("DISPLAY_STARTUP=\"TRUE\" REGION=\"6\" LANGUAGE=\"3\"");

        const auto project = started->work.child ("hall.pjxml");

        if (firstStartWithProject)
        {
            ASSERT_TRUE (project.replaceWithText ("<QUELTO/>"));
        }

        started->boxes.answer (1); // offline work
        started->boxes.answer (3); // start in the network view
        started->start (firstStartWithProject ? project.getFullPathName() : juce::String());
        ASSERT_TRUE (started->waitForStartup()) << firstStartWithProject;

        for (const auto& request : started->boxes.requests)
            EXPECT_TRUE (request.kind != XMessageBoxRequest::Kind::dialog || request.resultType == 3) << request.title;

        EXPECT_EQ (XSystemSetting::C_Singleton.region, firstStartWithProject ? 1 : 6);
        EXPECT_EQ (XSystemSetting::C_Singleton.language, firstStartWithProject ? 0 : 3);
        EXPECT_EQ (countBoxes (started->boxes, XMessageBoxRequest::Kind::dialog), firstStartWithProject ? 0 : 1);
        started.reset();
    }
}

TEST (ZudazevStartupGui, TheRegionAndLanguageAnswersRunStageOneAgainAndForeignResultsAreIgnored)
{
    StartedApplication started ("DISPLAY_STARTUP=\"TRUE\"");
    started.boxes.answer (1); // offline work
    started.boxes.answer (3); // start in the network view
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();
    EXPECT_FALSE (XModalDialog::C_callbackListener.contains (&controller));

    // Waiting for the start-up dialog, another part's dialog that uses the language dialog's
    // number ends the registration and changes nothing.
    controller.awaitedDialogType = 3;
    XModalDialog::XaddDialogResultListener (&controller);
    XModalDialog::XdialogExitCallback (1, 2);
    EXPECT_EQ (controller.startupStage, 0);
    EXPECT_EQ (controller.awaitedDialogType, 0);
    EXPECT_FALSE (XModalDialog::C_callbackListener.contains (&controller));
    EXPECT_EQ (controller.currentView, 0);

    // The region dialog's result: the region is stored and saved, and the language dialog
    // follows as type 2.
    auto* region = XZidadidRegionSetupDialog::XgetInstance();
    region->choiceBox.addItem ("Third region", 3);
    region->choiceBox.setSelectedId (3, juce::dontSendNotification);
    controller.awaitedDialogType = 1;
    XModalDialog::XaddDialogResultListener (&controller);
    const auto before = started.boxes.requests.size();
    started.boxes.answer (0);  // the language dialog
    started.boxes.answer (1);  // offline work
    started.boxes.answer (-1); // Exit in the start-up dialog
    XModalDialog::XdialogExitCallback (0, 1);

    EXPECT_EQ (XSystemSetting::C_Singleton.region, 2);
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("REGION=\"2\""));
    ASSERT_EQ (started.boxes.requests.size(), before + 1);
    EXPECT_EQ (started.boxes.requests[before].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (started.boxes.requests[before].resultType, 2);
    EXPECT_EQ (started.boxes.requests[before].content, static_cast<juce::Component*> (XZidadidLanguageSetupDialog::C_Singleton));
    EXPECT_EQ (controller.awaitedDialogType, 2);

    // The language dialog's answer runs stage 1 again: the offline question and the start-up
    // dialog come back; Exit there ends the program.
    ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
    ASSERT_EQ (started.boxes.requests.size(), before + 3);
    EXPECT_EQ (started.boxes.requests[before + 1].message, XLiteral::XgetLiteral (230));
    EXPECT_EQ (started.boxes.requests[before + 2].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (started.boxes.requests[before + 2].resultType, 3);
}

TEST (ZudazevStartupGui, ViewSwitchesShowTheirPanelsAndMarkTheirButton)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();
    AppFixtures::Mouse mouse;

    auto look = [] (juce::TextButton* b) { return b->findColour (juce::TextButton::buttonColourId); };

    // Without a project the project view shows the side panels only.
    c.xprojectViewSelected();
    EXPECT_EQ (c.currentView, 2);
    EXPECT_TRUE (c.componentSelectionPanel->isVisible());
    EXPECT_TRUE (c.objectPropertyPanel->isVisible());
    EXPECT_FALSE (c.projectViewButton->isVisible());
    EXPECT_FALSE (c.networkViewPanel->isVisible());

    // The strip's buttons, clicked with the mouse.
    mouse.click (*c.danteViewButton);
    EXPECT_EQ (c.currentView, 1);
    EXPECT_TRUE (c.danteViewPanel->isVisible());
    EXPECT_FALSE (c.componentSelectionPanel->isVisible());
    EXPECT_EQ (look (c.danteViewButton.get()), juce::Colours::grey);
    EXPECT_EQ (look (c.networkViewButton.get()), juce::Colours::lightgrey);

    mouse.click (*c.networkViewButton);
    EXPECT_EQ (c.currentView, 0);
    EXPECT_TRUE (c.networkViewPanel->isVisible());
    EXPECT_FALSE (c.danteViewPanel->isVisible());
    EXPECT_EQ (look (c.networkViewButton.get()), juce::Colours::grey);
    EXPECT_EQ (look (c.danteViewButton.get()), juce::Colours::lightgrey);
    EXPECT_EQ (c.networkViewButton->findColour (juce::TextButton::textColourOffId), juce::Colours::black);
    EXPECT_EQ (c.danteViewButton->findColour (juce::TextButton::textColourOffId), juce::Colours::darkgrey);

    // The View commands do the same.
    c.commandManager->invokeDirectly (8304, false);
    EXPECT_EQ (c.currentView, 1);
    c.commandManager->invokeDirectly (8303, false);
    EXPECT_EQ (c.currentView, 0);
}
