#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/VarnelApplication.h"
#include "app/ZidadidWindow.h"
#include "app/Zudazev.h"
#include "gui/schematic/XGUIConstant.h"
#include "support/TestFolders.h"
#include "support/TestGui.h"
#include "support/TestProcess.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the real application object the way program entry does, minus the process exit:
        settings in a folder of its own, no network interface, offline work accepted. */
    struct RunningApplication
    {
        RunningApplication()
        {
            started.boxes.answer (1);
            started.start();
            app = started.app.get();
        }

        ZidadidWindow& window() { return *app->XgetMainWindow(); }

        AppFixtures::StartedApplication started;
        VarnelApplication* app = nullptr;
    };
}

// A test quits the application, which stops the message loop for good.
ZUDAZEV_TEST_OWN_PROCESS (MainWindowGui);

TEST (MainWindowGui, ShowsTheTitledWindowWithItsMenuBarAndStartupText)
{
    RunningApplication running;
    auto& window = running.window();

    // The start-up text covers the window until the start-up's second stage, which a loaded
    // machine may reach while the messages below are pumped.
    {
        auto* controller = window.XgetController();
        ASSERT_NE (controller, nullptr);
        ASSERT_NE (controller->startupLabel, nullptr);
        EXPECT_EQ (controller->startupLabel->getText(), "Starting Application.\n\nPlease Wait... ");
        EXPECT_EQ (controller->startupLabel->getBounds(), controller->getLocalBounds());
    }

    pumpMessages (200);

    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_EQ (window.getName(), "ZYB Zudazev");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 400);
    EXPECT_EQ (constrainer->getMinimumHeight(), 300);
    EXPECT_EQ (constrainer->getMaximumWidth(), 8192);
    EXPECT_EQ (constrainer->getMaximumHeight(), 8192);

    auto* controller = window.XgetController();
    ASSERT_NE (controller, nullptr);
    EXPECT_EQ (window.getContentComponent(), controller);
    auto* menuBar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    ASSERT_NE (menuBar, nullptr);
    EXPECT_EQ (menuBar->getModel(), controller);
    ASSERT_NE (controller->menuBarComponent, nullptr);
    EXPECT_EQ (controller->menuBarComponent, window.getMenuBarComponent());
    EXPECT_EQ (controller->getMenuBarNames().joinIntoString ("|"),
               "File|Settings|View|Project|Device Management|Lua Editor|Troubleshooting|About|Help");
    EXPECT_EQ (controller->commandManager, &window.XgetCommandManager());

    // Every command of the controller, then the standard quit command, is registered.
    auto& commands = window.XgetCommandManager();
    EXPECT_NE (commands.getCommandForID (8192), nullptr);
    EXPECT_NE (commands.getCommandForID (8516), nullptr);
    EXPECT_NE (commands.getCommandForID (juce::StandardApplicationCommandIDs::quit), nullptr);

    // The timer ran start-up stage 1, then stage 2, which set up the program's look first; on a
    // busy machine that may come after the pump above.
    ASSERT_TRUE (pumpUntil ([controller] { return controller->startupStage == 0; }));
    EXPECT_EQ (XGUIConstant::C_ctlLinkColour, juce::Colour (0xFF00008B));
    ASSERT_NE (XGUIConstant::C_audioInputPath, nullptr);
    EXPECT_EQ (controller->mainCanvasColour, juce::Colour (0xFFCBCBCB));

    // A screenshot of the real window shows something drawn.
    const auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_GT (snapshot.getWidth(), 0);
}

TEST (MainWindowGui, CloseButtonQuitsThroughTheExitCheckAfterTheDelay)
{
    RunningApplication running;
    auto& window = running.window();
    pumpMessages (100);

    EXPECT_FALSE (window.XisExitApproved());
    window.closeButtonPressed();
    EXPECT_FALSE (window.XisExitApproved()); // only once the 50 ms timer fired

    const auto start = juce::Time::getMillisecondCounter();
    while (! window.XisExitApproved() && juce::Time::getMillisecondCounter() - start < 5000)
        pumpMessages (10);

    EXPECT_TRUE (window.XisExitApproved());

    // The approved quit stopped the message loop: a further dispatch returns at once.
    const auto before = juce::Time::getMillisecondCounter();
    pumpMessages (2000);
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 1000u);
}

TEST (MainWindowGui, ProjectFileHandedOverIsStoredAsPendingPath)
{
    ScopedTestFolder folder;
    const auto project = folder.child ("hall.pjxml");
    ASSERT_TRUE (project.replaceWithText ("<QUELTO/>"));

    RunningApplication running;
    auto* controller = running.window().XgetController();

    running.app->anotherInstanceStarted (folder.child ("absent.pjxml").getFullPathName());
    EXPECT_TRUE (controller->pendingProjectPath.isEmpty());

    running.app->anotherInstanceStarted (project.getFullPathName());
    EXPECT_EQ (controller->pendingProjectPath, project.getFullPathName());
}
