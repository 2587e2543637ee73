#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/ZudazevCommandTable.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "dialogs/XZidadidDeviceFirmwareManagerDialog.h"
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"
#include "model/core/XObjectFactory.h"
#include "gui/panels/XLuaDriverEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDriverContainer.h"
#include "support/TestProcess.h"

#include <thread>

using AppFixtures::StartedApplication;

namespace
{
    /** The texts of a menu's items, submenus as "name>" followed by their items in brackets. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("-");
            else if (item.subMenu != nullptr)
                parts.add (item.text + ">[" + describe (*item.subMenu) + "]");
            else
                parts.add (item.text + (item.isEnabled ? "" : "(off)"));
        }

        return parts.joinIntoString ("|");
    }

    juce::Array<int> commandsOf (const juce::PopupMenu& menu)
    {
        juce::Array<int> ids;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                ids.add (it.getItem().itemID);

        return ids;
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevMenuGui);

TEST (ZudazevMenuGui, MenusFollowTheProjectTheRecentFilesAndTheToolSwitches)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();

    // Recent files: a missing file and a folder are left out, the others keep their commands.
    auto& recent = XSystemSetting::C_Singleton.recentProjects;
    const auto kept = started.work.child ("kept.pjxml");
    kept.replaceWithText ("x");
    const auto folder = started.work.child ("folder.pjxml");
    folder.createDirectory();
    recent[0] = started.work.child ("gone.pjxml").getFullPathName();
    recent[1] = folder.getFullPathName();
    recent[3] = kept.getFullPathName();

    const auto file = c.getMenuForIndex (0, {});
    EXPECT_EQ (commandsOf (file), juce::Array<int> ({ 8192, 8193, 8197, 8225, 8226, 8227, 8229 }));
    EXPECT_TRUE (describe (file).contains (XLabelText::XgetLabel (954) + ">[" + kept.getFullPathName() + "]"));
    // Without a project the project commands are off.
    EXPECT_TRUE (describe (file).contains (XLabelText::XgetLabel (10) + "(off)"));

    // Device management and the Lua editor without a project, then with one. The firmware
    // manager heads device management, enabled.
    EXPECT_TRUE (describe (c.getMenuForIndex (4, {})).startsWith (XLabelText::XgetLabel (701) + "|-|"));
    EXPECT_EQ (commandsOf (c.getMenuForIndex (4, {})).getFirst(), 8302);
    EXPECT_TRUE (describe (c.getMenuForIndex (4, {})).contains (XLabelText::XgetLabel (752)));
    EXPECT_FALSE (describe (c.getMenuForIndex (4, {})).contains ("Advanced (Recovery/Diagnostics)"));
    EXPECT_EQ (commandsOf (c.getMenuForIndex (5, {})), juce::Array<int> ({ 8464 }));

    XSystemSetting::C_Singleton.showAdvancedMenu = true;
    const auto advanced = describe (c.getMenuForIndex (4, {}));
    EXPECT_TRUE (advanced.contains ("Advanced (Recovery/Diagnostics)>[VESKA>"));
    EXPECT_FALSE (advanced.contains ("Dorve"));
    XSystemSetting::C_Singleton.superUser = true;
    EXPECT_TRUE (describe (c.getMenuForIndex (4, {})).contains ("Dorve>"));
    XSystemSetting::C_Singleton.superUser = false;
    XSystemSetting::C_Singleton.showAdvancedMenu = false;

    c.xnewProject();
    ASSERT_NE (c.projectContainer, nullptr);
    const auto notice = XLabelText::XgetLabel (683) + "(off)";
    EXPECT_EQ (describe (c.getMenuForIndex (4, {})), notice);
    EXPECT_EQ (describe (c.getMenuForIndex (5, {})), notice);
    EXPECT_FALSE (describe (c.getMenuForIndex (0, {})).contains (XLabelText::XgetLabel (10) + "(off)"));

    // Troubleshooting reads its switches at each opening; the Lua debug command flips its own.
    const auto lua = XLuaDeviceDriverManager::C_queltoDarevivoLogMode.load();
    EXPECT_TRUE (describe (c.getMenuForIndex (6, {})).startsWith (XLabelText::XgetLabel (770) + XLabelText::XgetLabel (774)));
    c.commandManager->invokeDirectly (8482, false);
    EXPECT_NE (XLuaDeviceDriverManager::C_queltoDarevivoLogMode.load(), lua);
    EXPECT_TRUE (describe (c.getMenuForIndex (6, {})).endsWith (lua ? "Turn ON Lua Debug Logging" : "Turn OFF Lua Debug Logging"));
    c.commandManager->invokeDirectly (8482, false);

    // Help is the bar's ninth and last menu, enabled with or without a project.
    const auto names = c.getMenuBarNames();
    ASSERT_EQ (names.size(), 9);
    EXPECT_EQ (names[8], XLabelText::XgetLabel (7));
    EXPECT_EQ (commandsOf (c.getMenuForIndex (8, {})), juce::Array<int> ({ 8515, 8516 }));
    EXPECT_FALSE (describe (c.getMenuForIndex (8, {})).contains ("(off)"));
}

TEST (ZudazevMenuGui, HelpOpensItsDocumentOrSaysItIsMissingAndOffersTheNewerHelp)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();
    auto& requests = started.boxes.requests;

    XOem::C_CurrentOEM = QUELTO_OEM_QUELTO; // an edition with a help document (own process)
    juce::StringArray opened;
    Zudazev::C_openInBrowser = [&opened] (const juce::String& address) { opened.add (address); return true; };

    const auto help = Zudazev::XgetHelpFile();
    ASSERT_NE (help, juce::File());
    EXPECT_TRUE (help.isAChildOf (started.home.get()));

    // Another window holds the keyboard focus (a dialog or editor window outside the main
    // window's components): the command still reaches the controller.
    juce::DocumentWindow window ("elsewhere", juce::Colours::grey, 0);
    auto* elsewhere = new juce::TextEditor();
    elsewhere->setSize (200, 30);
    window.setContentOwned (elsewhere, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    window.toFront (true);
    ASSERT_TRUE (pumpUntil ([elsewhere]
    {
        // A window the window system has not focused yet refuses the grab: asked again.
        if (! elsewhere->hasKeyboardFocus (true))
            elsewhere->grabKeyboardFocus();

        return elsewhere->hasKeyboardFocus (true);
    }, 10000));

    // Missing: the user is told where to get it; nothing opens.
    auto before = requests.size();
    c.commandManager->invokeDirectly (8515, false);
    ASSERT_EQ (requests.size(), before + 1);
    EXPECT_EQ (requests.back().kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (requests.back().message, XLiteral::XgetLiteral (353));
    EXPECT_TRUE (opened.isEmpty());

    // Present: the browser gets its address, without a box.
    ASSERT_TRUE (help.create().wasOk());
    c.commandManager->invokeDirectly (8515, false);
    EXPECT_EQ (requests.size(), before + 1);
    EXPECT_EQ (opened, juce::StringArray ("file://" + help.getFullPathName().replace (" ", "%20")));

    // The newer help the version check found, else the last one found for this language.
    auto& settings = XSystemSetting::C_Singleton;
    settings.lastDetectedHelpVersion[settings.language] = "H2";
    struct Case { bool pending; const char* pendingVersion; const char* offered; };
    const Case cases[] = { { false, "H9", "H2" }, { true, "H3", "H3" }, { true, "", "H2" } };

    for (const auto& row : cases)
    {
        settings.helpUpdatePending = row.pending;
        settings.pendingHelpVersion = row.pendingVersion;
        EXPECT_TRUE (describe (c.getMenuForIndex (8, {})).endsWith ("|-|" + XLabelText::XgetLabel (779) + row.offered)) << row.offered;

        before = requests.size();
        c.commandManager->invokeDirectly (8516, false);
        ASSERT_EQ (requests.size(), before + 1);
        EXPECT_EQ (requests.back().kind, XMessageBoxRequest::Kind::dialog);
        EXPECT_EQ (requests.back().title, XLabelText::XgetLabel (739));
        XBaseDialog::XdeleteAllDialogs();
    }

    // The firmware manager: its dialog, titled, without a project only.
    before = requests.size();
    c.commandManager->invokeDirectly (8302, false);
    ASSERT_EQ (requests.size(), before + 1);
    EXPECT_EQ (requests.back().kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (requests.back().title, XLabelText::XgetLabel (701));
    EXPECT_EQ (requests.back().resultType, 0);
    ASSERT_NE (XZidadidDeviceFirmwareManagerDialog::C_Singleton, nullptr);
    EXPECT_EQ (requests.back().content, XZidadidDeviceFirmwareManagerDialog::C_Singleton->XgetDialogComponent());

    // Its list was made for this showing: an empty catalogue leaves the two top buttons only.
    ASSERT_NE (XZidadidDeviceFirmwareManagerDialog::C_fwScreen, nullptr);
    EXPECT_EQ (XZidadidDeviceFirmwareManagerDialog::C_fwScreen->getHeight(), 40);
}

TEST (ZudazevMenuGui, DanteErrorsDuringStartUpWaitAndCancelRunsExit)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();

    // Reported from another thread while stage 2 runs: held, never waited for.
    c.startupInProgress = true;
    std::thread browse ([&c]
    {
        c.XdanteSystemErrorHandler ((QueltoDanteErrorType) 2, "warned");
        c.XdanteSystemErrorHandler (DANTE_ERROR_FATAL, "first");
    });
    browse.join();
    drainMessageQueue();
    const auto before = started.boxes.requests.size();
    EXPECT_EQ (c.heldDanteErrors.size(), 2);

    // Once the start-up is over the next report shows both, in order; Ok goes on, Cancel exits.
    c.startupInProgress = false;
    started.boxes.answer (1); // the warning (its answer is not used)
    started.boxes.answer (1);
    started.boxes.answer (0);
    std::thread later ([&c] { c.XdanteSystemErrorHandler (DANTE_ERROR_FATAL, "second"); });
    later.join();
    drainMessageQueue();

    // A warning only tells; a fatal error asks whether to go on.
    ASSERT_EQ (started.boxes.requests.size(), before + 3);
    EXPECT_EQ (started.boxes.requests[before].message, XLiteral::XgetLiteral (114) + "warned");
    EXPECT_EQ (started.boxes.requests[before].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (started.boxes.requests[before + 1].message, XLiteral::XgetLiteral (112) + "first" + XLiteral::XgetLiteral (113));
    EXPECT_EQ (started.boxes.requests[before + 2].message, XLiteral::XgetLiteral (112) + "second" + XLiteral::XgetLiteral (113));
    EXPECT_TRUE (c.heldDanteErrors.isEmpty());

    // Exit: the exit check passed, stage 3 quits through the window.
    EXPECT_NE (c.exitLabel, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
}

// Exit chosen while a start-up stage still waits for its turn (here stage 2, after the offline
// question) ends the program: the exit check closed the project and covered the window at once,
// and the exit itself was dropped, which left the program on its cover until Exit was chosen again.
TEST (ZudazevMenuGui, ExitChosenBeforeTheStartUpHasFinishedEndsTheProgram)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    auto& c = started.controller();
    ASSERT_TRUE (pumpUntil ([&] { return c.startupStage == 2; }));

    c.commandManager->invokeDirectly (ZudazevCommandTable::exitApplication, false);
    EXPECT_NE (c.exitLabel, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));

    // The waiting stage gave way: no panels were built for a program that ends.
    EXPECT_EQ (c.networkViewPanel, nullptr);
}

namespace
{
    std::unique_ptr<XLuaDriverContainer> driverDocument (juce::uint32 driverID, const juce::String& name)
    {
        auto document = XObjectFactory::XcreateOwned<XLuaDriverContainer> (130026, nullptr);

        if (document != nullptr)
        {
            document->driverDefinition.ID = driverID;
            document->driverDefinition.name = name;
            document->XcreateDefaultChild();
            document->modified = true;
        }

        return document;
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevLuaDriverGui);

TEST (ZudazevLuaDriverGui, TheDriverListOpensWithItsAnswerResetAndItsEndShowsTheNetworkView)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // What an earlier use of the list left behind is forgotten.
    auto* list = XZidadidLuaDriverBuilderDialog::XgetInstance();
    list->exitAction = XZidadidLuaDriverBuilderDialog::C_editDriver;
    list->chosenDriverID = 4500003;
    controller.xdanteViewSelected();

    juce::ApplicationCommandTarget::InvocationInfo info (ZudazevCommandTable::luaEditor);
    ASSERT_TRUE (controller.perform (info));

    const auto& request = started.boxes.requests.back();
    EXPECT_EQ (request.kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (request.title, "Lua Device Driver List");
    EXPECT_EQ (request.resultType, 18);
    EXPECT_EQ (list->exitAction, (int) QUELTO_DIALOG_SCREEN_CANCEL);
    EXPECT_EQ (list->chosenDriverID, 0u);

    // "Done": the network view, whatever was shown before.
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 0; }));
    EXPECT_TRUE (controller.networkViewPanel->isVisible());
    EXPECT_FALSE (XModalDialog::C_callbackListener.contains (&controller));
}

TEST (ZudazevLuaDriverGui, ADriverIsSavedToItsCacheFileAndClosedWithItsSavePrompt)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // Nothing to close: the warning, false.
    EXPECT_FALSE (controller.xcloseLuaDriverEditor());
    EXPECT_EQ (started.boxes.requests.back().message, XLiteral::XgetLiteral (433));
    EXPECT_FALSE (controller.xsaveLuaDriver());

    // A custom driver above the highest known ID: Cancel keeps it; Yes saves, installs and closes.
    const auto highest = XLuaDeviceDriverDefinition::C_maxCustomDriverID;
    const auto custom = juce::jmax (highest, XLuaDeviceDriverDefinition::C_firstCustomDriverID) + 5;
    controller.luaDriverContainer = driverDocument (custom, "Test Driver");
    ASSERT_NE (controller.luaDriverContainer, nullptr);
    controller.xdanteViewSelected();

    // While the driver is open Device Management holds only its notice; the Lua editor's menu
    // still lists the drivers.
    const auto notice = XLabelText::XgetLabel (683) + "(off)";
    EXPECT_EQ (describe (controller.getMenuForIndex (4, {})), notice);
    EXPECT_NE (describe (controller.getMenuForIndex (5, {})), notice);

    started.boxes.answer (0);
    EXPECT_FALSE (controller.xcloseLuaDriverEditor());
    EXPECT_EQ (started.boxes.requests.back().kind, XMessageBoxRequest::Kind::yesNoCancel);
    EXPECT_EQ (started.boxes.requests.back().message, XLiteral::XgetLiteral (435));
    ASSERT_NE (controller.luaDriverContainer, nullptr);

    const juce::File cached (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (custom));
    started.boxes.answer (1);
    EXPECT_TRUE (controller.xcloseLuaDriverEditor());
    EXPECT_TRUE (cached.existsAsFile());
    EXPECT_EQ (XLuaDeviceDriverDefinition::C_maxCustomDriverID, custom);
    EXPECT_EQ (controller.luaDriverContainer, nullptr);
    EXPECT_EQ (controller.currentView, 0);
    EXPECT_NE (describe (controller.getMenuForIndex (4, {})), notice);

    // An official driver is saved without touching the custom IDs; unchanged, it closes unasked.
    controller.luaDriverContainer = driverDocument (1234, "Official Driver");
    EXPECT_TRUE (controller.xsaveLuaDriver());
    EXPECT_EQ (XLuaDeviceDriverDefinition::C_maxCustomDriverID, custom);
    EXPECT_TRUE (juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (1234)).existsAsFile());

    controller.luaDriverContainer->modified = false;
    const auto asked = started.boxes.requests.size();
    EXPECT_TRUE (controller.xcloseLuaDriverEditor());
    EXPECT_EQ (started.boxes.requests.size(), asked);

    // Quitting closes a changed driver with the same prompt: No drops the changes.
    controller.luaDriverContainer = driverDocument (custom, "Test Driver");
    started.boxes.answer (2);
    EXPECT_TRUE (controller.XcheckAndPrepareToExitApplication());
    EXPECT_EQ (controller.luaDriverContainer, nullptr);
}

TEST (ZudazevLuaDriverGui, ANewOrCopiedDriversFirstSaveNeverReplacesADriverFileAndTakesTheNextFreeID)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();
    const auto cacheOf = [] (juce::uint32 driverID) { return juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID)); };
    const auto first = juce::jmax (XLuaDeviceDriverDefinition::C_maxCustomDriverID, XLuaDeviceDriverDefinition::C_firstCustomDriverID) + 1;

    // A driver file of the first free ID, carried over without the settings: a new driver is
    // given the ID after it.
    auto carried = driverDocument (first, "Matrix");
    ASSERT_TRUE (carried->XsaveDriverXML (cacheOf (first).getFullPathName()));
    const auto matrix = cacheOf (first).loadFileAsString();
    auto* list = XZidadidLuaDriverBuilderDialog::XgetInstance();

    for (const auto action : { XZidadidLuaDriverBuilderDialog::C_newDriver, XZidadidLuaDriverBuilderDialog::C_copyDriver })
    {
        SCOPED_TRACE (action);
        list->exitAction = action;
        list->chosenDriverID = first;
        c.awaitedDialogType = XZidadidLuaDriverBuilderDialog::C_resultType;
        c.XmodalDialogResultCallback (XZidadidLuaDriverBuilderDialog::C_resultType, 0);
        ASSERT_NE (c.luaDriverContainer, nullptr);
        const auto offered = c.luaDriverContainer->driverDefinition.ID;
        EXPECT_GT (offered, first);
        EXPECT_FALSE (cacheOf (offered).exists());

        // Another instance takes the offered ID before this one saves: the save moves on.
        auto other = driverDocument (offered, "Other instance's");
        ASSERT_TRUE (other->XsaveDriverXML (cacheOf (offered).getFullPathName()));
        const auto others = cacheOf (offered).loadFileAsString();

        ASSERT_TRUE (c.xsaveLuaDriver());
        const auto saved = c.luaDriverContainer->driverDefinition.ID;
        EXPECT_GT (saved, offered);
        EXPECT_EQ (c.luaDriverContainer->driverDefinition.CTL_PCOL, (juce::int32) saved);
        EXPECT_TRUE (cacheOf (saved).existsAsFile());
        EXPECT_EQ (cacheOf (offered).loadFileAsString(), others) << "another driver's file was replaced";
        EXPECT_EQ (cacheOf (first).loadFileAsString(), matrix);

        // Saved again, it is an edit: its own file, its own ID.
        c.luaDriverContainer->XsetDriverDescription ("edited");
        ASSERT_TRUE (c.xsaveLuaDriver());
        EXPECT_EQ (c.luaDriverContainer->driverDefinition.ID, saved);
        EXPECT_TRUE (cacheOf (saved).loadFileAsString().contains ("edited"));

        c.luaDriverContainer->modified = false;
        ASSERT_TRUE (c.xcloseLuaDriverEditor());
    }
}

// The driver list's answer handled as it arrives (the list itself is answered by the test).
TEST (ZudazevLuaDriverGui, TheListsChoiceOpensTheEditorBesideAProjectAndNeverOverADriverStillChanged)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();
    auto* list = XZidadidLuaDriverBuilderDialog::XgetInstance();
    const auto choose = [&] (int action, juce::uint32 driverID)
    {
        list->exitAction = action;
        list->chosenDriverID = driverID;
        c.awaitedDialogType = XZidadidLuaDriverBuilderDialog::C_resultType;
        c.XmodalDialogResultCallback (XZidadidLuaDriverBuilderDialog::C_resultType, 0);
    };

    // A driver whose cache file is missing is neither opened nor copied (logged): network view.
    const auto missing = XLuaDeviceDriverDefinition::C_maxCustomDriverID + 100;
    for (const auto action : { XZidadidLuaDriverBuilderDialog::C_editDriver, XZidadidLuaDriverBuilderDialog::C_copyDriver })
    {
        c.xdanteViewSelected();
        choose (action, missing);
        EXPECT_EQ (c.luaDriverContainer, nullptr);
        EXPECT_EQ (c.luaDriverEditorPanel, nullptr);
        EXPECT_EQ (c.currentView, 0);
    }

    // Beside an open project: the project stays, its button stays visible in the editor view.
    c.xnewProject();
    ASSERT_NE (c.projectContainer, nullptr);
    auto* project = c.projectContainer.get();
    choose (XZidadidLuaDriverBuilderDialog::C_newDriver, XLuaDeviceDriverDefinition::C_maxCustomDriverID + 1);
    ASSERT_NE (c.luaDriverContainer, nullptr);
    EXPECT_EQ (c.currentView, 4);
    EXPECT_EQ (c.projectContainer.get(), project);
    EXPECT_TRUE (c.projectViewButton->isVisible());
    EXPECT_TRUE (c.projectInfoLabel->isVisible());
    EXPECT_FALSE (c.projectEditorPanel->isVisible());

    // Every other view hides the editor; choosing the project view keeps the driver.
    c.xprojectViewSelected();
    EXPECT_FALSE (c.luaDriverEditorPanel->isVisible());
    EXPECT_TRUE (c.projectEditorPanel->isVisible());

    // A second choice while the new driver is unsaved asks first: Cancel keeps it and opens
    // nothing; No drops it for the new one.
    auto* kept = c.luaDriverContainer.get();
    started.boxes.answer (0);
    choose (XZidadidLuaDriverBuilderDialog::C_newDriver, XLuaDeviceDriverDefinition::C_maxCustomDriverID + 1);
    EXPECT_EQ (c.luaDriverContainer.get(), kept);
    EXPECT_EQ (started.boxes.requests.back().message, XLiteral::XgetLiteral (435));

    started.boxes.answer (2);
    choose (XZidadidLuaDriverBuilderDialog::C_newDriver, XLuaDeviceDriverDefinition::C_maxCustomDriverID + 1);
    ASSERT_NE (c.luaDriverContainer, nullptr);
    EXPECT_EQ (c.currentView, 4);
    EXPECT_TRUE (c.luaDriverEditorPanel->isVisible());

    // The editor's own close of an unchanged driver, then the project's: No drops both.
    c.luaDriverContainer->modified = false;
    EXPECT_TRUE (c.xcloseLuaDriverEditor());
    EXPECT_EQ (c.luaDriverEditorPanel, nullptr);
    started.boxes.answer (2);
    EXPECT_TRUE (c.xcloseProject());
}
