#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupMirelAmpScreen.h"

#include <gtest/gtest.h>

// The Amp Config tab on a simulated amplifier wall plate: the plate's amplifier state shown and
// polled while not edited, Apply sending changed names and the whole configuration, the test
// controls locked while a test runs, refused channel names never sent, and the status texts.

namespace
{
class XDeviceSetupMirelAmpScreenTest
    : public SetupScreenFixture<XVarnelQVTIODeviceProxy, XVarnelQVTIOPhysicalDevice, XDeviceSetupMirelAmpScreen>
{
protected:
    XDeviceSetupMirelAmpScreenTest() : SetupScreenFixture (0x001C2A0D0006ull, "QVT-IO-XLR", "MIREL-AMP") {}

    void SetUp() override
    {
        SetupScreenFixture::SetUp();
        const std::string amp ("/CPU/MIREL-AMP/");

        for (int n = 1; n <= 4; ++n)
        {
            unit->setValue (amp + "Ch" + std::to_string (n) + "Name", "Zone " + std::to_string (n));
            unit->setValue (amp + "Out" + std::to_string (n) + "Config", n == 2 ? "1" : "3");
        }

        unit->setValue (amp + "TestVol", "20");
        unit->setValue (amp + "TestTone", "2");
    }

    void bind()
    {
        bindAndWaitFor ([this] { return screen.nameFields[3].getText() == "Zone 4"; });
    }

    /** Amplifier reads the unit received since the last clear. */
    int ampReads()
    {
        const auto lines = sent();
        return (int) std::count_if (lines.begin(), lines.end(), [] (auto& l) { return l.rfind ("Get ", 0) == 0 && l.find ("MIREL-AMP") != std::string::npos; });
    }
};

TEST_F (XDeviceSetupMirelAmpScreenTest, TheAmplifierStateShowsAndApplySendsChangedNamesAndTheWholeConfiguration)
{
    bind();
    EXPECT_EQ (screen.speakerFields[0].getText(), "1 Speaker");
    EXPECT_EQ (screen.speakerFields[1].getText(), ""); // configuration 1 has no item
    EXPECT_EQ (screen.testToneBox.getText(), "1KHz");
    EXPECT_EQ (screen.volumeSlider.getValue(), 20.0);
    EXPECT_EQ (screen.getHeight(), 530);

    clickNow (screen.modifyButton);
    EXPECT_TRUE (screen.applyButton.isVisible());
    EXPECT_TRUE (screen.nameFields[2].isEnabled());
    screen.nameFields[2].setText ("Patio", juce::dontSendNotification);
    screen.speakerFields[3].setSelectedId (3, juce::dontSendNotification);

    // While editing no poll asks the unit.
    screen.timerCallback();
    drainMessageQueue();
    EXPECT_EQ (ampReads(), 0);

    clickNow (screen.applyButton);
    const std::string amp ("/CPU/MIREL-AMP/");
    const auto lines = sent();
    ASSERT_GE (lines.size(), 2u);
    EXPECT_EQ (lines[0], "SetStr " + amp + "Ch3Name:Patio");
    EXPECT_EQ (lines[1], "Set " + amp + "Out1Config:3;" + amp + "Out2Config:-1;" + amp + "Out3Config:3;" + amp + "Out4Config:2;" + amp + "ConfigApply:1");
    EXPECT_FALSE (screen.XisModifying());

    // Outside edit mode the tick asks again.
    unit->clearReceived();
    screen.timerCallback();
    EXPECT_TRUE (pumpUntil ([this] { return ampReads() > 0; }));
}

TEST_F (XDeviceSetupMirelAmpScreenTest, TestsAndMutesActAtOnceAndARunningDetectionLocksTheControls)
{
    bind();
    const std::string amp ("/CPU/MIREL-AMP/");

    clickNow (screen.testButtons[1]);
    EXPECT_EQ (sent().back(), "Set " + amp + "Ch2Test:1");
    EXPECT_EQ (screen.testButtons[1].getButtonText(), "Testing");
    EXPECT_FALSE (screen.testToneBox.isEnabled());
    EXPECT_TRUE (screen.volumeSlider.isEnabled());
    clickNow (screen.testButtons[1]);

    clickNow (screen.muteButtons[3]);
    EXPECT_EQ (sent().back(), "Set " + amp + "Ch4Mute:1");
    EXPECT_EQ (screen.muteButtons[3].getButtonText(), "Unmute");
    clickNow (screen.masterMuteButton);
    EXPECT_EQ (sent().back(), "Set " + amp + "MasterMute:1");
    clickNow (screen.powerButton);
    EXPECT_EQ (sent().back(), "Set " + amp + "Standby:1");
    EXPECT_EQ (screen.powerButton.getButtonText(), "Power On");

    screen.volumeSlider.setValue (33.0, juce::sendNotificationSync);
    EXPECT_EQ (sent().back(), "Set " + amp + "TestVol:33");
    screen.testToneBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (sent().back(), "Set " + amp + "TestTone:0");

    clickNow (screen.autoDetectButton);
    EXPECT_EQ (sent().back(), "Set " + amp + "StartTest:1");
    EXPECT_EQ (screen.autoDetectButton.getButtonText(), "Test In Progress");
    EXPECT_FALSE (screen.modifyButton.isVisible());
    EXPECT_FALSE (screen.testButtons[0].isEnabled());
    EXPECT_FALSE (screen.volumeSlider.isEnabled());

    // The unit reports the end of the test.
    unit->setValue (amp + "StartTest", "0");
    screen.timerCallback();
    EXPECT_TRUE (pumpUntil ([this] { return screen.autoDetectButton.getButtonText() == "Auto Detect"; }));
    EXPECT_TRUE (screen.modifyButton.isVisible());

    // Offline: clicks send nothing, a changed volume is put back.
    proxy->XsetProxyOnlineStatus (false);
    unit->clearReceived();
    clickNow (screen.muteButtons[0]);
    screen.volumeSlider.setValue (5.0, juce::sendNotificationSync);
    EXPECT_NE (screen.volumeSlider.getValue(), 5.0);
    EXPECT_TRUE (sent().empty());
}

TEST_F (XDeviceSetupMirelAmpScreenTest, ASettingThePlateRefusesLeavesTheTabAndTheRecordAsThePlateHasThemAndSaysSo)
{
    bind();
    const std::string amp ("/CPU/MIREL-AMP/");
    const auto record = [this] { return proxy->xgetVarnelSnapshot()->amplifierState; };

    // A refusal (any "Error" code but the busy one) for each switch, one at a time.
    const struct
    {
        const char* target;
        std::function<void()> act;
        std::function<bool (const XVarnelAmplifierState&)> unchanged; // the tab's copy or the record
        std::function<bool()> shownUnchanged;
        const char* named;
    } refusals[] = {
        { "MasterMute", [this] { clickNow (screen.masterMuteButton); }, [] (auto& a) { return ! a.masterMute; },
          [this] { return screen.masterMuteButton.getButtonText() == "Master Mute"; }, "Master Mute" },
        { "Standby", [this] { clickNow (screen.powerButton); }, [] (auto& a) { return ! a.standby; },
          [this] { return screen.powerButton.getButtonText() == "Standby"; }, "Amp Power" },
        { "Ch2Mute", [this] { clickNow (screen.muteButtons[1]); }, [] (auto& a) { return ! a.channelMute[1]; },
          [this] { return screen.muteButtons[1].getButtonText() == "Mute"; }, "Channel 2 Mute" },
        { "Ch3Test", [this] { clickNow (screen.testButtons[2]); }, [] (auto& a) { return a.channelTest[2] == 0; },
          [this] { return screen.testButtons[2].getButtonText() == "Test Tone" && screen.testToneBox.isEnabled(); }, "Channel 3 Test Tone" },
        { "TestVol", [this] { screen.volumeSlider.setValue (33.0, juce::sendNotificationSync); }, [] (auto& a) { return a.testVolume == 20; },
          [this] { return screen.volumeSlider.getValue() == 20.0; }, "Volume" },
        { "TestTone", [this] { screen.testToneBox.setSelectedId (1, juce::sendNotificationSync); }, [] (auto& a) { return a.testTone == 2; },
          [this] { return screen.testToneBox.getText() == "1KHz"; }, "Test Tone" },
        { "StartTest", [this] { clickNow (screen.autoDetectButton); }, [] (auto& a) { return a.startTest == 0; },
          [this] { return screen.autoDetectButton.getButtonText() == "Auto Detect" && screen.modifyButton.isVisible(); }, "Auto Detect" },
    };

    for (const auto& r : refusals)
    {
        SCOPED_TRACE (r.target);
        unit->script (amp + r.target, SimBehaviour::result (3));
        unit->clearReceived();
        r.act();
        EXPECT_EQ (sent().size(), 1u);   // it reached the plate
        EXPECT_TRUE (r.unchanged (screen.XgetAmplifierState()));
        EXPECT_TRUE (r.unchanged (record()));
        EXPECT_TRUE (r.shownUnchanged());
        EXPECT_EQ (screen.XgetRefusalText(), juce::String ("The wall plate did not take: ") + r.named + ".");
    }

    // A refused name keeps the stored one; the configuration that was taken is not named.
    unit->script (amp + "Ch3Name", SimBehaviour::result (3));
    clickNow (screen.modifyButton);
    screen.nameFields[2].setText ("Patio", juce::dontSendNotification);
    clickNow (screen.applyButton);
    EXPECT_EQ (screen.XgetAmplifierState().channelName[2], "Zone 3");
    EXPECT_EQ (record().channelName[2], "Zone 3");
    EXPECT_EQ (screen.nameFields[2].getText(), "Zone 3");
    EXPECT_EQ (screen.XgetRefusalText(), "The wall plate did not take: Channel 3 Name.");

    // Busy, then taken: the service waits, sends again, and the switch turns; the line goes.
    unit->script (amp + "MasterMute", SimBehaviour::busyTimes (1));
    clickNow (screen.masterMuteButton);
    EXPECT_EQ (screen.masterMuteButton.getButtonText(), "Master Unmute");
    EXPECT_TRUE (record().masterMute);
    EXPECT_EQ (screen.XgetRefusalText(), juce::String());
}

TEST_F (XDeviceSetupMirelAmpScreenTest, RefusedChannelNamesAreNeverSent)
{
    bind();
    clickNow (screen.modifyButton);

    const struct
    {
        juce::String typed;
        const char* message;
    } cases[] = {
        { "", "Channel 2 name cannot be empty." },
        { juce::String::repeatedString ("c", 33), "Channel 2 .name cannot be more than 32 characters" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        boxes.requests.clear();
        screen.nameFields[1].setText (c.typed, juce::dontSendNotification);
        screen.textEditorFocusLost (screen.nameFields[1]);
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].message, c.message);
        EXPECT_EQ (screen.nameFields[1].getText(), "Zone 2");
    }

    // Typed and applied at once: still refused, the configuration alone goes out.
    screen.nameFields[1].setText ("", juce::dontSendNotification);
    clickNow (screen.applyButton);
    const auto lines = sent();
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].rfind ("Set /CPU/MIREL-AMP/Out1Config", 0), 0u);
}

TEST (XDeviceSetupMirelAmpStatusTest, TheLowestFaultWinsOverTheWarning)
{
    const struct
    {
        juce::uint32 flags;
        const char* text;
    } cases[] = {
        { 0, "Active" },
        { (1u << 14) | (1u << 16), "Output DC Voltage Fault" },
        { (1u << 19) | (1u << 15), "Over Current Fault" },
        { 1u << 19, "Over Temperature Warning" },
        { 1u << 20, "Amp Shutdown" },
        { 1u << 18, "Over Temperature Shutdown" },
        { 1u << 13, "Active" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XDeviceSetupMirelAmpScreen::XgetAmpStatusText (c.flags), c.text) << c.flags;
}
}
