/*
 * Drives the dialog directly as a component and checks each binding from both ends: boundScreens
 * asks the screens which of them hold a unit, and the unit's listener list tells which screens
 * follow it. The dialog, its screens and their scroll windows are reached through statics that
 * live as long as the singleton, so SetUp obtains it before any of them is read and TearDown
 * deletes it to keep state from leaking into the next test. Units are set up, moved between tabs
 * and released by Done, by the next set-up or by destruction, and after each step at most one
 * screen may be bound.
 */
#include "dialogs/setup/XDeviceSetupBluetoothScreen.h"
#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDeviceSetupMirelAmpScreen.h"
#include "dialogs/setup/XDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupResourceScreen.h"
#include "dialogs/setup/XDeviceSetupUSBScreen.h"
#include "dialogs/setup/DeviceSetupFixtures.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/schematic/XGUIConstant.h"
#include "support/TestMessageBoxes.h"

#include <map>

#include <gtest/gtest.h>

// The plain set-up dialog of a live unit without a window: its tabs by the unit's model, the one
// screen bound to the unit moving with the tab, the unit let go by Done, by a rebuild for another
// unit and by its own destruction, the layout, and how the tile's action shows it.



class XDeviceSetupDialogTest : public ::testing::Test
{
protected:
    // The static screen pointers are usable only once the instance exists, so this must come
    // before allScreens or any D:: screen is used.
    void SetUp() override { dialog = XDeviceSetupDialog::XgetInstance(); }
    void TearDown() override { XBaseDialog::XdeleteAllDialogs(); }

    using D = XDeviceSetupDialog;

    static std::vector<XDeviceSetupScreen*> allScreens()
    {
        // Read afresh at each call: the pointers are cleared when the dialogs are deleted, so a
        // list kept from an earlier test would dangle.
        return { D::C_generalScreen, D::C_networkScreen, D::C_cardConfigScreen, D::C_resourceScreen,
                 D::C_bluetoothScreen, D::C_usbScreen, D::C_mirelAmpScreen };
    }

    /** The screens bound to any unit. */
    static std::vector<XDeviceSetupScreen*> boundScreens()
    {
        std::vector<XDeviceSetupScreen*> bound;

        // Goes through each pointer without a null check, so it may be called only while the
        // dialog exists. The result keeps the order of allScreens.
        for (auto* s : allScreens())
            if (s->XgetBoundDevice() != nullptr)
                bound.push_back (s);

        return bound;
    }

    juce::StringArray tabTitles() const { return dialog->getTabNames(); }

    // Not owned here. XdeleteAllDialogs destroys the dialog, after which this pointer is stale.
    XDeviceSetupDialog* dialog = nullptr;
};

TEST_F (XDeviceSetupDialogTest, TheFourthTabFollowsTheUnitsModelExactly)
{
    const juce::String general = "General", network = "Network", cards = "Device Option Configuration";
    // The model must match exactly, including case and blanks: "QVT-IO-BT" in lower case, or
    // "QVT-IO-USB" with a trailing space, falls back to Resource Usage just as an empty or unknown
    // model does.
    const struct
    {
        juce::String model;
        const char* fourthTitle;
    } cases[] = {
        { "QVT-IO-BT", "Bluetooth Configuration" },
        { "QVT-IO-USB", "USB Config" },
        { "MIREL-AMP", "Amp Config" },
        { "QVT-IO-XLR", "Resource Usage" },
        { "TARN-P1", "Resource Usage" },
        { "KOVA-A1", "Resource Usage" },     // amplifiers that report no amplifier state
        { "ZYB-KOVA-A8", "Resource Usage" },
        { juce::String ("QVT-IO-BT").toLowerCase(), "Resource Usage" },
        { juce::String ("QVT-IO-USB") + " ", "Resource Usage" },
        { "Model 7", "Resource Usage" },
        { "", "Resource Usage" },
    };
    // Built inside the test because the screens it points to are created by SetUp.
    const std::map<juce::String, XDeviceSetupScreen*> screenOfTitle {
        { "Bluetooth Configuration", D::C_bluetoothScreen }, { "USB Config", D::C_usbScreen },
        { "Amp Config", D::C_mirelAmpScreen }, { "Resource Usage", D::C_resourceScreen } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("model '" + c.model + "'");
        DeviceSetupFixtures::SetupUnit unit (c.model);
        dialog->XsetupDevice (unit.device.get());

        EXPECT_EQ (tabTitles(), (juce::StringArray { general, network, cards, juce::String (c.fourthTitle) }));
        EXPECT_EQ (dialog->fourthScreen, screenOfTitle.at (c.fourthTitle));
        EXPECT_EQ (dialog->getCurrentTabIndex(), 0);
        EXPECT_EQ (dialog->previousTabIndex, 0);
        // Comparing the whole list shows that the General screen is bound and that no other screen
        // is, including the former fourth one.
        EXPECT_EQ (boundScreens(), std::vector<XDeviceSetupScreen*> { D::C_generalScreen });
        EXPECT_EQ (unit.screensFollowing (allScreens()), 1);
        // The tab's content is the scroll window, not the screen itself, so the screen has to be
        // looked up as the viewed component.
        auto* fourthScroll = dynamic_cast<juce::Viewport*> (dialog->getTabContentComponent (3));
        ASSERT_NE (fourthScroll, nullptr);
        EXPECT_EQ (fourthScroll->getViewedComponent(), static_cast<juce::Component*> (dialog->fourthScreen));

        // The unit dies at the end of each round, so the dialog lets it go first.
        dialog->buttonClicked (&dialog->doneButton);
    }

    // A unit without a proxy has no model: Resource Usage.
    XPhysicalDevice bare;
    // Created with no proxy, so choosing the fourth tab must cope with having nowhere to read a
    // model from.
    dialog->XsetupDevice (&bare);
    EXPECT_EQ (tabTitles()[3], "Resource Usage");
    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_TRUE (bare.statusListeners.isEmpty());
}

TEST_F (XDeviceSetupDialogTest, OnlyTheCurrentTabsScreenIsBoundAsTheTabsChange)
{
    DeviceSetupFixtures::SetupUnit unit ("QVT-IO-USB");
    dialog->XsetupDevice (unit.device.get());

    // Includes a jump back from 3 to 1, so the screen to release cannot be taken to be the
    // neighbouring tab's. With this model, tab 3 holds the USB screen.
    const std::vector<std::pair<int, XDeviceSetupScreen*>> steps {
        { 1, D::C_networkScreen }, { 2, D::C_cardConfigScreen }, { 3, D::C_usbScreen },
        { 1, D::C_networkScreen }, { 0, D::C_generalScreen } };

    for (auto [index, screen] : steps)
    {
        SCOPED_TRACE (index);
        dialog->setCurrentTabIndex (index);
        // Once a change is complete, this index names the tab whose screen is bound now, ready for
        // the next change.
        EXPECT_EQ (dialog->previousTabIndex, index);
        EXPECT_EQ (boundScreens(), std::vector<XDeviceSetupScreen*> { screen });
        EXPECT_EQ (screen->XgetBoundDevice(), unit.device.get());
        EXPECT_TRUE (unit.follows (screen));
        EXPECT_EQ (unit.screensFollowing (allScreens()), 1);
    }

    // The screen's base repaints on the unit's events and ignores those of another unit.
    DeviceSetupFixtures::SetupUnit other;
    D::C_generalScreen->XdeviceDestroyedHandler (other.device.get());
    EXPECT_EQ (D::C_generalScreen->XgetBoundDevice(), unit.device.get());
}

TEST_F (XDeviceSetupDialogTest, DoneOrTheNextSetUpLeavesNoScreenWithTheFormerUnit)
{
    struct Recorder : XModalDialogResultListener
    {
        void XmodalDialogResultCallback (int type, int result) override { results.push_back ({ type, result }); }
        std::vector<std::pair<int, int>> results;
    } recorder;
    // The list holds a plain pointer to a local object, so the recorder is taken out again before
    // the test returns; the dialog outlives it until TearDown.
    dialog->resultListeners.add (&recorder);

    // The first round presses Done between the two units; the second sets up unit B while A is
    // still bound on tab 3, so the set-up itself has to release A.
    for (bool done : { true, false })
    {
        SCOPED_TRACE (done ? "Done" : "left open");
        recorder.results.clear();
        DeviceSetupFixtures::SetupUnit a ("Model 1", "A"), b ("Model 2", "B");
        dialog->XsetupDevice (a.device.get());
        dialog->setCurrentTabIndex (3);

        if (done)
        {
            dialog->buttonClicked (&dialog->doneButton);
            EXPECT_EQ (dialog->physicalDevice, nullptr);
            // -1 means that no tab has a bound screen, which keeps it apart from index 0, the
            // General tab.
            EXPECT_EQ (dialog->previousTabIndex, -1);
            EXPECT_TRUE (boundScreens().empty());
            // Outside a window the dialog's own listeners hear its ID and result 0.
            EXPECT_EQ (recorder.results, (std::vector<std::pair<int, int>> { { dialog->resultType, 0 } }));
            EXPECT_TRUE (a.device->statusListeners.isEmpty());
        }

        dialog->XsetupDevice (b.device.get());
        EXPECT_TRUE (a.device->statusListeners.isEmpty()) << "unit A still holds a listener of the dialog";
        EXPECT_EQ (b.screensFollowing (allScreens()), 1);
        EXPECT_TRUE (b.follows (D::C_generalScreen));
        dialog->buttonClicked (&dialog->doneButton);
        EXPECT_TRUE (b.device->statusListeners.isEmpty());
    }

    // Done with no unit bound touches no screen and still closes.
    recorder.results.clear();
    // The unit was already released by the last round, so this press finds physicalDevice null;
    // exactly one result must still be reported.
    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (recorder.results.size(), 1u);
    dialog->resultListeners.removeAllInstancesOf (&recorder);
}

TEST_F (XDeviceSetupDialogTest, AUnitDestroyedWhileItsTabIsActiveIsForgottenByScreenAndDialog)
{
    // With the model used below, tab 3 is the amplifier screen, so the fourth tab's own screen is
    // covered along with two of the fixed ones.
    for (int tab : { 0, 1, 3 })
    {
        SCOPED_TRACE (tab);
        auto a = std::make_unique<DeviceSetupFixtures::SetupUnit> ("MIREL-AMP", "A");
        dialog->XsetupDevice (a->device.get());
        dialog->setCurrentTabIndex (tab);
        // Only the unit goes here; the rest of the fixture object stays until a.reset() below. The
        // dialog must therefore react to the unit's own destruction.
        a->device.reset(); // the unit leaves the network

        EXPECT_TRUE (boundScreens().empty());
        EXPECT_EQ (dialog->physicalDevice, nullptr);

        // Later tab changes and Done touch nothing of the gone unit (ASan watches).
        dialog->setCurrentTabIndex ((tab + 1) % 4);
        // The step before moved to a different tab in each round (0 to 1, 1 to 2, 3 to 0), since
        // JUCE ignores setting the tab that is already current.
        dialog->buttonClicked (&dialog->doneButton);
        EXPECT_TRUE (boundScreens().empty());
        a.reset();

        DeviceSetupFixtures::SetupUnit b ("Model 2", "B");
        dialog->XsetupDevice (b.device.get());
        // A forgotten unit must not block the next one: the set-up starts again on General,
        // whichever tab was left current.
        EXPECT_EQ (boundScreens(), std::vector<XDeviceSetupScreen*> { D::C_generalScreen });
        dialog->buttonClicked (&dialog->doneButton);
    }
}

TEST_F (XDeviceSetupDialogTest, TheLayoutGivesScreensTheirWidthAndPlacesDone)
{
    DeviceSetupFixtures::SetupUnit unit;
    dialog->XsetupDevice (unit.device.get());
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 600, 460));
    EXPECT_EQ (dialog->getTabBarDepth(), 25);

    // A screen is 24 narrower than the dialog but not below 480: 600 gives 576 and 505 gives 481,
    // while 503 would give 479 and is held at 480. 504 is the width at which both rules agree.
    const struct
    {
        int width, height, screenWidth;
    } cases[] = { { 600, 460, 576 }, { 500, 400, 480 }, { 503, 400, 480 }, { 504, 400, 480 }, { 505, 300, 481 }, { 800, 600, 776 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        dialog->setSize (c.width, c.height);
        // The left edge uses whole-number division: width 600 gives 263, and width 503 gives 214
        // from 429 / 2. At height 460 the top is 416.
        EXPECT_EQ (dialog->doneButton.getBounds(), juce::Rectangle<int> ((c.width - 74) / 2, c.height - 44, 70, 30));

        // Only the size is compared, so the position is dropped: a dialog of 600 by 460 gives 596
        // by 381. The list has seven scroll windows for four tabs, so those not on show must be
        // sized too.
        for (auto* scroll : { D::C_generalScroll, D::C_networkScroll, D::C_cardConfigScroll, D::C_resourceScroll,
                              D::C_bluetoothScroll, D::C_usbScroll, D::C_mirelAmpScroll })
            EXPECT_EQ (scroll->getBounds().withPosition (0, 0), juce::Rectangle<int> (c.width - 4, c.height - 79));

        for (auto* screen : allScreens())
            EXPECT_EQ (screen->getWidth(), c.screenWidth);
    }

    // The tab content sits on the dialog's tab colour.
    EXPECT_EQ (dialog->getTabBackgroundColour (0), XGUIConstant::C_dialogScreenBackgroundColour);
    dialog->buttonClicked (&dialog->doneButton);
}

TEST_F (XDeviceSetupDialogTest, TheTilesActionShowsTheBoundDialogWithoutAResult)
{
    // Must exist before the dialog is opened, so that the request is recorded here instead of a
    // window being shown.
    TestMessageBoxes boxes;
    DeviceSetupFixtures::SetupUnit unit ("QVT-IO-BT");

    // A null unit is ignored without any request, so the single request counted below comes from
    // the real unit.
    XDeviceSetupDialog::XopenDeviceSetup (nullptr);
    EXPECT_TRUE (boxes.requests.empty());

    XDeviceSetupDialog::XopenDeviceSetup (unit.device.get());
    ASSERT_EQ (boxes.requests.size(), 1u);
    const auto& shown = boxes.requests[0];
    EXPECT_EQ (shown.kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (shown.title, "Device Setup");
    // Compared as a component pointer, the type in which the request carries its content.
    EXPECT_EQ (shown.content, static_cast<juce::Component*> (dialog));
    EXPECT_EQ (shown.resultType, 0);
    EXPECT_EQ (dialog->physicalDevice, unit.device.get());
    EXPECT_EQ (tabTitles()[3], "Bluetooth Configuration");
    EXPECT_TRUE (unit.follows (D::C_generalScreen));

    // Deleting the dialogs at shut-down lets the unit go and clears the statics.
    XBaseDialog::XdeleteAllDialogs();
    // The unit is still alive at this point, so its listener list can be read after the dialog and
    // its screens are gone.
    EXPECT_TRUE (unit.device->statusListeners.isEmpty());
    // TearDown runs the same deletion once more, so it also has to work when the statics are
    // already null.
    EXPECT_EQ (XDeviceSetupDialog::C_Singleton, nullptr);
    EXPECT_EQ (XDeviceSetupDialog::C_generalScreen, nullptr);
    EXPECT_EQ (XDeviceSetupDialog::C_mirelAmpScroll, nullptr);
}
