#include "dialogs/setup/DanteSetupFixture.h"
#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "dialogs/setup/XDanteDeviceSetupConfigScreen.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDanteDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"

// The Dante set-up dialog's binding: only the current tab's screen is bound to the working detail
// device (the dialog's own for a network-view unit, the Dante view's otherwise), each device going
// away unbinds what was bound to it, and Done lets everything go.

namespace
{
class XDanteDeviceSetupDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { XGUIConstant::XinitializeConstant(); }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        XGUIConstant::XreleaseConstant();
    }

    static XDanteDeviceSetupScreen* screen (int tab) { return XDanteDeviceSetupDialog::XgetInstance()->XgetScreenOfTab (tab); }

    /** The tabs whose screen is bound to the device. */
    static juce::Array<int> boundTabs (XDanteConnectionDetailDevice* device)
    {
        juce::Array<int> tabs;

        for (int t = 0; t < 4; ++t)
            if (screen (t)->XgetBoundDevice() == device && device != nullptr)
                tabs.add (t);

        return tabs;
    }

    XDantePhysicalDevice unitA { nullptr }, unitB { nullptr };
};

TEST_F (XDanteDeviceSetupDialogTest, OnlyTheCurrentTabIsBoundToTheUnitsDetailDevice)
{
    auto* dialog = XDanteDeviceSetupDialog::XgetInstance();
    EXPECT_EQ (dialog->getNumTabs(), 4);
    EXPECT_EQ (dialog->previousTabIndex, -1);

    // No device yet: switching tabs binds nothing and keeps the index.
    dialog->setCurrentTabIndex (1);
    EXPECT_EQ (dialog->previousTabIndex, -1);
    dialog->setCurrentTabIndex (0);

    dialog->XsetupPhysicalDevice (&unitA);
    auto* deviceA = dialog->ownedDetailDevice.get();
    ASSERT_NE (deviceA, nullptr);
    EXPECT_EQ (deviceA->objectID, 702000);
    EXPECT_EQ (deviceA->viewObjectID, 420001);
    EXPECT_EQ (boundTabs (deviceA), juce::Array<int> (0));
    EXPECT_TRUE (deviceA->detailListeners.contains (dynamic_cast<XDanteDetailListener*> (screen (0))));
    EXPECT_TRUE (screen (0)->XhasModuleOperations());

    // Switching unbinds the old screen before binding the new one; the channel tab joins the
    // channel listeners instead.
    dialog->setCurrentTabIndex (3);
    EXPECT_EQ (boundTabs (deviceA), juce::Array<int> (3));
    EXPECT_TRUE (deviceA->detailListeners.isEmpty());
    EXPECT_EQ (deviceA->connectionListeners.size(), 1);

    // Another unit: A's device is deleted (its screen unbinds), the current tab binds to B's.
    dialog->setCurrentTabIndex (2);
    dialog->XsetupPhysicalDevice (&unitB);
    auto* deviceB = dialog->ownedDetailDevice.get();
    EXPECT_NE (deviceB, deviceA);
    EXPECT_EQ (boundTabs (deviceB), juce::Array<int> (2));
    EXPECT_EQ (dialog->previousTabIndex, 2);

    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (dialog->ownedDetailDevice, nullptr);
    EXPECT_EQ (screen (2)->XgetBoundDevice(), nullptr);
    EXPECT_EQ (dialog->previousTabIndex, -1);

    // The tab left current is the first one bound at the next showing.
    dialog->XsetupPhysicalDevice (&unitA);
    EXPECT_EQ (boundTabs (dialog->ownedDetailDevice.get()), juce::Array<int> (2));

    dialog->setSize (500, 460);

    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (screen (t)->getWidth(), 480);
}

TEST_F (XDanteDeviceSetupDialogTest, TheDanteViewsDeviceIsUsedNotOwnedAndForgottenWhenItGoes)
{
    auto* dialog = XDanteDeviceSetupDialog::XgetInstance();
    dialog->XsetupPhysicalDevice (&unitA);

    auto viewDevice = DanteSetupFixtures::danteViewDevice (&unitB);
    dialog->XsetupDanteViewDevice (viewDevice.get());
    EXPECT_EQ (dialog->ownedDetailDevice, nullptr);
    EXPECT_EQ (dialog->XgetWorkingDevice(), viewDevice.get());
    EXPECT_EQ (boundTabs (viewDevice.get()), juce::Array<int> (0));

    dialog->setCurrentTabIndex (1);
    EXPECT_EQ (boundTabs (viewDevice.get()), juce::Array<int> (1));

    // The Dante view deletes its device: the screen unbinds, the dialog forgets it, and a tab
    // change afterwards binds nothing.
    viewDevice.reset();
    EXPECT_EQ (dialog->externalDetailDevice, nullptr);
    EXPECT_EQ (screen (1)->XgetBoundDevice(), nullptr);
    dialog->setCurrentTabIndex (2);

    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (screen (t)->XgetBoundDevice(), nullptr);

    // Done with the Dante view's device deletes nothing of it.
    auto another = DanteSetupFixtures::danteViewDevice (&unitA);
    dialog->XsetupDanteViewDevice (another.get());
    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (dialog->externalDetailDevice, nullptr);
    EXPECT_TRUE (another->destroyedListeners.isEmpty());
    EXPECT_TRUE (another->detailListeners.isEmpty());
}

TEST_F (XDanteDeviceSetupDialogTest, OpeningPicksTheDialogByTheKindOfUnit)
{
    TestMessageBoxes boxes;

    // A Pelorand-family tile's Dante unit gets the Dante dialog.
    XDeviceSetupDialog::XopenMakerUnitSetup (&unitA);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Dante Device Setup");
    EXPECT_EQ (XDanteDeviceSetupDialog::C_Singleton->ownedDetailDevice->mappedUnit, &unitA);

    // Nothing for a Dante view object that is no detail device, or for no unit.
    XDanteDeviceSetupDialog::XopenForDanteViewDevice (nullptr);
    XDanteDeviceSetupDialog::XopenDeviceSetup (nullptr);
    XDeviceSetupDialog::XopenMakerUnitSetup (nullptr);
    EXPECT_EQ (boxes.requests.size(), 1u);
}
//==============================================================================
/** A Dante unit whose identify, reset and rename requests are recorded, with its capability. */
class DanteUnitForSetup : public DeviceFixtures::RecordingDanteUnit<>
{
public:
    DanteUnitForSetup() { danteRecord().deviceName = "Stage-Rack"; }

    juce::uint32 XgetDanteDeviceCapability() override { return capability; }
    bool XsendDeviceIdentify() override { calls.add ("identify"); return true; }
    bool XsendDeviceSoftReset() override { calls.add ("reset"); return true; }
    bool XconfigSetDeviceName (const juce::String& name) override { calls.add ("rename " + name); return true; }

    juce::uint32 capability = 2;
};

using XDanteDeviceSetupGeneralScreenTest = DanteScreenFixture<DanteUnitForSetup, XDanteDeviceSetupGeneralScreen>;

TEST_F (XDanteDeviceSetupGeneralScreenTest, TheNameIsCheckedAndConfirmedBeforeTheUnitIsRenamed)
{
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (screen.nameField.getText(), "Stage-Rack");
    EXPECT_EQ (screen.getHeight(), 380);
    EXPECT_EQ (screen.identityBoxTop, 75);
    EXPECT_EQ (screen.resetBoxTop, 315);
    EXPECT_NE (screen.modifyButton.getParentComponent(), nullptr);
    EXPECT_NE (screen.softResetButton.getParentComponent(), nullptr);

    const struct
    {
        const char* typed;
        int answer;
        const char* message;
        const char* shownAfter;
    } cases[] = {
        { "Stage-Rack", 1, "New name is the same as the existing name. Name not changed.", "Stage-Rack" },
        { "a_b c_d", 1, "Name contains the following invalid characters: _ _", "Stage-Rack" },
        { "", 1, "Invalid Device Name. Name cannot be empty string or space. Please retry.", "Stage-Rack" },
        // The Dante stack's rule: at most 31 characters, a letter or digit at each end.
        { "Stage-Rack-Left-Of-The-Main-Hall", 1, "Name cannot be more than 31 characters. Please retry.", "Stage-Rack" },
        { "-Rack", 1, "Name must begin and end with a letter or a digit. Please retry.", "Stage-Rack" },
        { "Rack-", 1, "Name must begin and end with a letter or a digit. Please retry.", "Stage-Rack" },
        { "Stage-Rack-Left-Of-The-MainHall", 0, "Renaming a Dante device breaks existing audio routes from this device to other devices\nAre you sure you "
                                                "want to proceed rename device \"Stage-Rack\" to \"Stage-Rack-Left-Of-The-MainHall\"\nDo you want to "
                                                "proceed?", "Stage-Rack" },
        { "Front-Rack", 0, "Renaming a Dante device breaks existing audio routes from this device to other devices\nAre you sure you want to "
                           "proceed rename device \"Stage-Rack\" to \"Front-Rack\"\nDo you want to proceed?", "Stage-Rack" },
        { "Front-Rack", 1, nullptr, "Front-Rack" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        boxes.requests.clear();
        screen.buttonClicked (&screen.modifyButton);
        ASSERT_TRUE (screen.nameEdit.editing);
        EXPECT_EQ (screen.modifyButton.getButtonText(), "Apply");
        screen.nameField.setText (c.typed);
        boxes.answer (c.answer);
        screen.buttonClicked (&screen.modifyButton);

        if (c.message != nullptr)
        {
            EXPECT_EQ (boxes.messages(), juce::StringArray (c.message));
        }

        EXPECT_EQ (screen.nameField.getText(), c.shownAfter);
        EXPECT_FALSE (screen.nameEdit.editing);
        EXPECT_EQ (screen.cancelButton.getParentComponent(), nullptr);
    }

    EXPECT_EQ (unit.calls, juce::StringArray ("rename Front-Rack"));

    // Escape ends an edit like Cancel.
    screen.buttonClicked (&screen.modifyButton);
    screen.nameField.setText ("Other");
    screen.textEditorEscapeKeyPressed (screen.nameField);
    EXPECT_EQ (screen.nameField.getText(), "Stage-Rack");
    EXPECT_EQ (screen.modifyButton.getButtonText(), "Modify");
}

TEST_F (XDanteDeviceSetupGeneralScreenTest, IdentifyAndSoftResetGoToTheUnitAfterTheirBoxes)
{
    screen.XactivateScreen (device.get(), true);
    screen.buttonClicked (&screen.identifyButton);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("Identify request has been sent to Dante device."));

    // No: nothing; Yes: the reset and its note.
    boxes.requests.clear();
    screen.buttonClicked (&screen.softResetButton);
    EXPECT_EQ (boxes.messages(), juce::StringArray ("Do you want to soft reset Dante Device :\"Stage-Rack\""));
    boxes.answer (1);
    screen.buttonClicked (&screen.softResetButton);
    EXPECT_EQ (boxes.requests.back().message, "Reset request has been sent to Dante device. Device is rebooting and will be back online shortly.");
    EXPECT_EQ (unit.calls, juce::StringArray ({ "identify", "reset" }));

    // Without a bound device every button does nothing.
    screen.XdeActivateScreen();
    boxes.requests.clear();
    screen.buttonClicked (&screen.identifyButton);
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (XDanteDeviceSetupGeneralScreenTest, InsideAMakersUnitTheNameIsFixedAndTheResetIsNotOffered)
{
    screen.XactivateScreen (device.get(), false);
    EXPECT_FALSE (screen.nameEditable);
    EXPECT_FALSE (screen.softResetOffered);
    EXPECT_EQ (screen.modifyButton.getParentComponent(), nullptr);
    EXPECT_EQ (screen.softResetButton.getParentComponent(), nullptr);

    // On its own, a unit without the reset capability gets no reset button either.
    unit.capability = 0;
    screen.XactivateScreen (device.get(), true);
    EXPECT_TRUE (screen.nameEditable);
    EXPECT_EQ (screen.softResetButton.getParentComponent(), nullptr);

    // The device going away unbinds the tab.
    device.reset();
    EXPECT_EQ (screen.XgetBoundDevice(), nullptr);
}

//==============================================================================
/** A Dante unit with the rates, encodings, clock and latency it reports; its Dante settings
    requests are recorded. */
class DanteUnitForConfig : public DeviceFixtures::RecordingDanteUnit<>
{
public:
    juce::uint64 XgetDanteDeviceSRate() override { return rate; }
    juce::Array<juce::uint64> XgetDanteDeviceAvailableSRate() override { return rates; }
    juce::uint64 XgetDanteDeviceEnc() override { return encoding; }
    juce::Array<juce::uint64> XgetDanteDeviceAvailabeEnc() override { return encodings; }
    bool XgetDanteDeviceClockPreferredMaster() override { return preferred; }
    int XgetDanteNumOfInterface() override { return 2; }
    juce::uint64 XgetDanteDeviceUnicastLatency() override { return latency; }
    juce::uint64 XgetDanteDeviceLatencyFPP() override { return 16; }
    juce::uint64 XgetDanteDeviceLatencyMin() override { return minimum; }

    bool XconfigDeviceSamplingRate (juce::uint64 r) override { calls.add ("rate " + juce::String ((juce::int64) r)); return true; }
    bool XconfigDeviceEncodingFormat (juce::uint64 e) override { calls.add ("encoding " + juce::String ((juce::int64) e)); return true; }
    bool XconfigDeviceClockingPerferredMaster (bool on) override { calls.add (on ? "master 1" : "master 0"); return true; }
    bool XconfigDeviceUnicastPerformance (juce::uint64 l, juce::uint64 f) override
    {
        calls.add ("latency " + juce::String ((juce::int64) l) + " " + juce::String ((juce::int64) f));
        return true;
    }

    juce::uint64 rate = 48000, encoding = 24, latency = 1000, minimum = 250;
    juce::Array<juce::uint64> rates { 44100, 48000, 96000 }, encodings { 24, 4864 };
    bool preferred = false;
};

class XDanteDeviceSetupConfigScreenTest : public DanteScreenFixture<DanteUnitForConfig, XDanteDeviceSetupConfigScreen>
{
protected:
    int latencyOn() const
    {
        for (int k = 0; k < 6; ++k)
            if (screen.latencyToggles[(size_t) k].getToggleState())
                return (int) XDanteDeviceSetupConfigScreen::C_latencies[k];

        return 0;
    }
};

TEST_F (XDanteDeviceSetupConfigScreenTest, ChoicesGoToTheUnitOnceAndOnlyWhenTheyChangeSomething)
{
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (screen.getHeight(), 380);
    EXPECT_EQ (screen.latencyTop, 215);
    EXPECT_EQ (screen.rateBox.getNumItems(), 3);
    EXPECT_EQ (screen.rateBox.getText(), "48000");
    EXPECT_EQ (screen.encodingBox.getItemText (0), "PCM24");
    EXPECT_EQ (screen.encodingBox.getItemText (1), "RAW 32");

    // The rate the unit has sends nothing; another one is sent once.
    screen.rateBox.setSelectedId (2, juce::sendNotificationSync);
    screen.rateBox.setSelectedId (3, juce::sendNotificationSync);
    screen.encodingBox.setSelectedId (2, juce::sendNotificationSync);

    // Latency 1000 with minimum 250: 1 msec on, 150 usec not offered.
    EXPECT_EQ (latencyOn(), 1000);
    EXPECT_FALSE (screen.latencyToggles[0].isEnabled());
    EXPECT_TRUE (screen.latencyToggles[1].isEnabled());

    // A click on 500 usec sends it once with the unit's frames per packet (the toggle the radio
    // group turns off sends nothing).
    screen.latencyToggles[2].triggerClick();
    drainMessageQueue();
    screen.preferredMasterToggle.triggerClick();
    drainMessageQueue();
    EXPECT_EQ (unit.calls, juce::StringArray ({ "rate 96000", "encoding 4864", "latency 500 16", "master 1" }));

    // A reported latency of 1200 selects 2 msec; the default minimum (unit reports 0) only hides 150.
    unit.latency = 1200;
    unit.minimum = 0;
    screen.XdanteDeviceDetailUpdatedHandler();
    EXPECT_EQ (latencyOn(), 2000);
    EXPECT_FALSE (screen.latencyToggles[0].isEnabled());
    EXPECT_TRUE (screen.latencyToggles[1].isEnabled());
    EXPECT_EQ (unit.calls.size(), 4);
}

TEST_F (XDanteDeviceSetupConfigScreenTest, AUnitWithoutListsGetsOneInertItem)
{
    unit.rates.clear();
    unit.encodings.clear();
    unit.encoding = 0;
    screen.XactivateScreen (device.get(), true);

    EXPECT_EQ (screen.rateBox.getNumItems(), 1);
    EXPECT_EQ (screen.rateBox.getText(), "48000");
    EXPECT_EQ (screen.encodingBox.getText(), "Does not support Encoding Configuration");
    screen.rateBox.setSelectedId (XDanteDeviceSetupConfigScreen::C_inertItemID, juce::sendNotificationSync);
    EXPECT_TRUE (unit.calls.isEmpty());

    // Unbound: nothing shown, nothing sent.
    screen.XdeActivateScreen();
    screen.latencyToggles[3].triggerClick();
    drainMessageQueue();
    EXPECT_TRUE (unit.calls.isEmpty());
}
}
