/*
 * Sends Bluetooth, USB and amplifier settings through the static operations of the wall plate
 * class to a simulated unit. A setting is judged from three sides: the operation's answer, the
 * exact bytes the unit received on its control connection, and the amplifier state in the proxy's
 * snapshot. The helpers build the expected frames and flatten the amplifier state into one text,
 * so that a stray change in any of its fields shows up. The tests go from accepted settings to
 * proxies and blocks that must send nothing, then to refused or dropped writes, and last to a busy
 * unit that is asked again. A test clears the unit's received list or takes the log counts before
 * it acts, because both keep growing while it runs.
 */
#include "net/proxies/VarnelProxyFixture.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include <functional>

namespace XVarnelWallPlateSettingsTestDetail
{
using Plate = XVarnelQVTIOPhysicalDevice;

/** A MIREL-AMP wall plate on the simulated network with its proxy, as the manager builds it. */
class XVarnelWallPlateSettingsTest : public VarnelProxyFixture<XVarnelQVTIODeviceProxy>
{
protected:
    XVarnelWallPlateSettingsTest() : VarnelProxyFixture (0x001C2A0C0B07ull, "QVT-IO-XLR") {}

    // The base set-up runs before makeProxy, so a test body starts with the unit, the service and
    // the proxy in place.
    void SetUp() override
    {
        VarnelProxyFixture::SetUp();
        makeProxy ("MIREL-AMP");
    }

    /** The messages of the control connection the operations sent (keep-alives left out). */
    std::vector<std::string> sentFrames()
    {
        std::vector<std::string> frames;

        // Keep-alives come by time and not by operation, so keeping them would make the exact
        // comparisons of frames depend on how long a case took.
        for (const auto& request : unit->received())
            if (request.channel == "control" && request.message.word != "KeepAlive")
                frames.push_back (request.bytes);

        return frames;
    }

    // Fetches a new snapshot at each call and returns the state by value, so a "before" taken from
    // it stays as it was while later operations change the record.
    XVarnelAmplifierState amplifier() const { return proxy->xgetVarnelSnapshot()->amplifierState; }
};

/** Every field the amplifier operations may record, as one text. */
juce::String recordedText (const XVarnelAmplifierState& a)
{
    // The bars keep neighbouring values apart: without them 1 followed by 12 would read the same
    // as 11 followed by 2. The standby flag is not part of this text, so a test that cares about
    // it has to compare it separately.
    juce::String t;

    for (int i = 0; i < XVarnelAmplifierState::C_channelCount; ++i)
        t << a.channelName[i] << "|" << (int) a.channelMute[i] << "|" << a.channelTest[i] << "|" << a.outputConfiguration[i] << "|";

    return t << (int) a.masterMute << "|" << a.testTone << "|" << a.testVolume << "|" << a.startTest;
}

// A message is the byte 0x1B, the word, a space, the segments and a carriage return. Segments must
// come already joined, with a semicolon between two of them.
std::string frame (const std::string& word, const std::string& segments) { return "\x1b" + word + " " + segments + "\r"; }
// A text value carries a zero byte at its end, inside the frame. It is built with std::string (1,
// '\0') because a "\0" literal would be taken as an empty C string and add nothing.
std::string text (const std::string& target, const std::string& value) { return target + ":" + value + std::string (1, '\0'); }

// The cases run in order on one plate and its record, so a later case may rely on what an earlier
// one left there.
TEST_F (XVarnelWallPlateSettingsTest, EachSettingIsOneMessageOnTheControlConnectionAndAmplifierValuesAreRecorded)
{
    using Amp = XVarnelAmplifierState;
    // One operation with the single message it must send and the check of what it must leave in
    // the amplifier record.
    struct Case
    {
        const char* name;
        std::function<bool (XDeviceProxy*)> operation;
        std::string frame;
        std::function<bool (const Amp&)> recorded;   // null: the record keeps what it had
    };

    // 8 bytes with the Varnel control bytes in them: 0x1B and 0x0D go stuffed, every byte XORed with 0x0D.
    const unsigned char powerTest[8] = { 0x01, 0x1B, 0x0D, 0x00, 0xFF, 0x02, 0x10, 0x7F };
    // The operation gets this block while the expected frame is built from the array itself, so
    // both sides start from the same 8 bytes. The lambda below captures the block by reference, so
    // it has to outlive the table.
    const juce::MemoryBlock powerBlock (powerTest, sizeof (powerTest));
    const std::string amp ("/CPU/MIREL-AMP/");

    // Order matters here: "ch4 name" expects channel 1 to be still "Left" from the case before it,
    // and "ch3 unmute" undoes "ch3 mute". Channels count from 1 in the targets and from 0 in the
    // record, so Ch4Name lands in channelName[3]. "start test" passes -7 and expects 1 both in the
    // message and in the record. The channel configuration puts four outputs and ConfigApply, in
    // that order, into one message.
    const Case cases[] = {
        { "BT name", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTBroadcastName (p, "Lobby Desk"); },
          frame ("SetStr", text ("/CPU/BT/BroadcastName", "Lobby Desk")), nullptr },
        { "BT mode", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTConnectionMode (p, QUELTO_BT_CONNECT_RECONNECT); },
          frame ("Set", "/CPU/BT/ConnectionMode:1"), nullptr },
        { "BT profile", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTSupportedProfile (p, QUELTO_BT_PROFILE_HFP_A2DP_AVRCP); },
          frame ("Set", "/CPU/BT/SupportedProfile:2"), nullptr },
        { "BT PIN off", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTPINEnable (p, false); }, frame ("Set", "/CPU/BT/PIN:0"), nullptr },
        { "BT PIN on", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTPINEnable (p, true); }, frame ("Set", "/CPU/BT/PIN:1"), nullptr },
        { "BT PIN code", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTPINCode (p, "0042"); },
          frame ("SetStr", text ("/CPU/BT/PinCode", "0042")), nullptr },
        { "BT clear", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTClearPairing (p); }, frame ("Set", "/CPU/BT/ClearPairing:1"), nullptr },
        { "BT disconnect", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTDisconnect (p); }, frame ("Set", "/CPU/BT/Disconnect:1"), nullptr },
        { "BT apply", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceBTConfigApply (p); }, frame ("Set", "/CPU/BT/ConfigApply:1"), nullptr },
        { "USB type", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceUSBConnectionType (p, QUELTO_USB_LINE_IN_OUT); },
          frame ("Set", "/CPU/USB/ID:2"), nullptr },
        { "ch1 name", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpCh1Name (p, "Left"); },
          frame ("SetStr", text (amp + "Ch1Name", "Left")), [] (const Amp& a) { return a.channelName[0] == "Left"; } },
        { "ch4 name", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpCh4Name (p, "Sub"); },
          frame ("SetStr", text (amp + "Ch4Name", "Sub")), [] (const Amp& a) { return a.channelName[3] == "Sub" && a.channelName[0] == "Left"; } },
        { "master mute", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpMasterMute (p, true); },
          frame ("Set", amp + "MasterMute:1"), [] (const Amp& a) { return a.masterMute; } },
        { "ch3 mute", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpCh3Mute (p, true); },
          frame ("Set", amp + "Ch3Mute:1"), [] (const Amp& a) { return a.channelMute[2] && ! a.channelMute[1]; } },
        { "ch3 unmute", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpCh3Mute (p, false); },
          frame ("Set", amp + "Ch3Mute:0"), [] (const Amp& a) { return ! a.channelMute[2]; } },
        { "ch2 test -3", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpCh2Test (p, -3); },
          frame ("Set", amp + "Ch2Test:-3"), [] (const Amp& a) { return a.channelTest[1] == -3; } },
        { "ch4 test", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpCh4Test (p, 2147483647); },
          frame ("Set", amp + "Ch4Test:2147483647"), [] (const Amp& a) { return a.channelTest[3] == 2147483647; } },
        { "tone", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpTestTone (p, 3); },
          frame ("Set", amp + "TestTone:3"), [] (const Amp& a) { return a.testTone == 3; } },
        { "volume", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpTestVolume (p, -20); },
          frame ("Set", amp + "TestVol:-20"), [] (const Amp& a) { return a.testVolume == -20; } },
        { "start test whatever the value", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpStartTest (p, -7); },
          frame ("Set", amp + "StartTest:1"), [] (const Amp& a) { return a.startTest == 1; } },
        { "power test block", [&powerBlock] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpTestCmd (p, powerBlock); },
          frame ("Upload", amp + "PowerTest:" + SimVarnelWire::stuff (std::string ((const char*) powerTest, sizeof (powerTest)))), nullptr },
        { "channel configuration", [] (XDeviceProxy* p) { return Plate::XsetPhysicalDeviceAmpChannelConfig (p, 0, 1, -2, 3); },
          frame ("Set", amp + "Out1Config:0;" + amp + "Out2Config:1;" + amp + "Out3Config:-2;" + amp + "Out4Config:3;" + amp + "ConfigApply:1"),
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Taken before the operation, as the reference for the cases that must leave the amplifier
        // record alone.
        const auto before = recordedText (amplifier());
        unit->clearReceived();

        // The operation waits for the unit's reply: its message is there when it returns, taken.
        EXPECT_TRUE (c.operation (proxy.get()));
        // Comparing with a list of one element checks the count as well as the bytes: a second
        // message or a missing one fails too.
        EXPECT_EQ (sentFrames(), std::vector<std::string> { c.frame });

        if (c.recorded != nullptr)
            EXPECT_TRUE (c.recorded (amplifier()));
        else
            EXPECT_EQ (recordedText (amplifier()), before);
    }

    // The unit took the values it was sent.
    EXPECT_EQ (unit->value ("/CPU/MIREL-AMP/Ch2Test"), "-3");
    // The zero byte that ended the text on the wire is not part of the value the unit holds.
    EXPECT_EQ (unit->value ("/CPU/BT/BroadcastName"), "Lobby Desk");
}

// Return values are not looked at here: what counts is that no message leaves and that the
// amplifier record of the real proxy stays the same.
TEST_F (XVarnelWallPlateSettingsTest, OnlyAWallPlatesProxyWithARecordAndAWholeBlockSendAnything)
{
    // A Varnel DSP unit that is no wall plate, a wall plate's proxy without a record, no proxy.
    XVarnelDSPDeviceProxy processor (recordOf (*unit).release());
    XVarnelQVTIODeviceProxy withoutRecord;
    // The null entry makes each operation below face a missing proxy as well as a proxy of the
    // wrong kind.
    XDeviceProxy* const others[] = { &processor, &withoutRecord, nullptr };
    const auto recordedBefore = recordedText (amplifier());

    unit->clearReceived();

    for (auto* other : others)
    {
        Plate::XsetPhysicalDeviceBTBroadcastName (other, "Lobby");
        Plate::XsetPhysicalDeviceBTConfigApply (other);
        Plate::XsetPhysicalDeviceAmpCh1Name (other, "Left");
        Plate::XsetPhysicalDeviceAmpStartTest (other, 1);
        Plate::XsetPhysicalDeviceAmpChannelConfig (other, 1, 1, 1, 1);
    }

    // The block accepted in the first test has 8 bytes, so these sizes try an empty block and the
    // nearest sizes on both sides of it.
    for (size_t size : { 0u, 7u, 9u })
    {
        SCOPED_TRACE (size);
        Plate::XsetPhysicalDeviceAmpTestCmd (proxy.get(), juce::MemoryBlock (size, true));
    }

    EXPECT_TRUE (sentFrames().empty());
    EXPECT_EQ (recordedText (amplifier()), recordedBefore);
}

// Both ways of not taking a setting must look alike to the caller: the answer is false, an error
// is logged and the record is not touched.
TEST_F (XVarnelWallPlateSettingsTest, ASettingThePlateDidNotTakeIsAnsweredFalseAndTheRecordKeepsThePlatesValue)
{
    struct Case { const char* name; SimBehaviour behaviour; };
    const Case cases[] = {
        { "the unit refuses", SimBehaviour::result (3, 100) },
        { "the unit drops the connection", SimBehaviour::closeConnection (100) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Scripting the two message words covers number and text settings at once. The channel
        // configuration goes out as a "Set" message, so it meets the same behaviour.
        unit->script ("Set", c.behaviour);
        unit->script ("SetStr", c.behaviour);
        const auto before = amplifier();
        // The log is not emptied between rounds, so errors are measured as growth from these
        // counts.
        const int numberErrors = logCount ("XVarnelService->XsendTCPCommand: Error sending message");
        const int textErrors = logCount ("XVarnelService->XsendTCPStringCommand: Error sending message");
        const int configErrors = logCount ("XVarnelService->XsendDeviceAmpChannelConfig: Error sending message");

        EXPECT_FALSE (Plate::XsetPhysicalDeviceAmpCh2Test (proxy.get(), -3));
        EXPECT_FALSE (Plate::XsetPhysicalDeviceAmpCh3Name (proxy.get(), "Balcony"));
        // Asking for the opposite of the recorded flag makes a wrongly stored value visible;
        // asking for the same one would pass whether or not it was stored. The standby line below
        // does the same.
        EXPECT_FALSE (Plate::XsetPhysicalDeviceAmpMasterMute (proxy.get(), ! before.masterMute));
        EXPECT_FALSE (Plate::XsetPhysicalDeviceAmpStandby (proxy.get(), ! before.standby));
        EXPECT_FALSE (Plate::XsetPhysicalDeviceAmpChannelConfig (proxy.get(), 1, 2, 3, 4));
        EXPECT_FALSE (Plate::XsetPhysicalDeviceBTPINEnable (proxy.get(), true));

        // The record still holds what the plate has.
        EXPECT_EQ (recordedText (amplifier()), recordedText (before));
        // recordedText leaves standby out, so it is compared separately.
        EXPECT_EQ (amplifier().standby, before.standby);
        // Several settings of a round may add to the first two counts, so these only have to grow.
        // The channel configuration is sent once a round and must add exactly one line of its own.
        EXPECT_GT (logCount ("XVarnelService->XsendTCPCommand: Error sending message"), numberErrors);
        EXPECT_GT (logCount ("XVarnelService->XsendTCPStringCommand: Error sending message"), textErrors);
        EXPECT_EQ (logCount ("XVarnelService->XsendDeviceAmpChannelConfig: Error sending message"), configErrors + 1);

        // A default behaviour goes back under both words, so that no script outlives its round.
        unit->script ("Set", SimBehaviour {});
        unit->script ("SetStr", SimBehaviour {});
    }

    // Without the service nothing is recorded and the failure is logged.
    service->XremoveDeviceServiceListener (&devices);
    // Both listeners are taken off while the service still exists, and the pointer is nulled after
    // the shutdown so that nothing uses it again.
    service->XremoveDSPServiceListener (&values);
    XVarnelService::XshutdownService();
    service = nullptr;
    const int numberErrors = logCount ("XVarnelService->XsendTCPCommand: Error sending message");
    const auto volume = amplifier().testVolume;
    // The value asked for is derived from the recorded one, so it differs from it whatever that
    // is: with 0 recorded, -12 is asked for and 0 must remain.
    EXPECT_FALSE (Plate::XsetPhysicalDeviceAmpTestVolume (proxy.get(), volume - 12));
    EXPECT_EQ (amplifier().testVolume, volume);
    EXPECT_EQ (logCount ("XVarnelService->XsendTCPCommand: Error sending message"), numberErrors + 1);
}

// Busy lies between the other outcomes: the caller sees plain success, and the retry shows only in
// the log and in the frames received.
TEST_F (XVarnelWallPlateSettingsTest, ABusyPlateIsWaitedForAndAskedAgainAndThenTakesTheSetting)
{
    // The busy answer ("Error" with code 10) is no refusal: the service waits and sends again.
    unit->script ("/CPU/MIREL-AMP/Ch2Test", SimBehaviour::busyTimes (1));
    unit->clearReceived();
    const int busyLines = logCount ("Detect device busy");

    EXPECT_TRUE (Plate::XsetPhysicalDeviceAmpCh2Test (proxy.get(), 7));
    EXPECT_EQ (amplifier().channelTest[1], 7);
    EXPECT_EQ (logCount ("Detect device busy"), busyLines + 1);
    // The parentheses make a list of two equal frames: the one answered with busy and its repeat,
    // which must be byte for byte the same.
    EXPECT_EQ (sentFrames(), std::vector<std::string> (2, frame ("Set", "/CPU/MIREL-AMP/Ch2Test:7")));
    EXPECT_EQ (unit->value ("/CPU/MIREL-AMP/Ch2Test"), "7");
}
}
