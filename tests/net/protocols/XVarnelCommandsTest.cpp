#include "net/protocols/VarnelServiceFixture.h"

#include "ids/XPelorandDeviceID.h"

#include <juce_cryptography/juce_cryptography.h>

#include <chrono>

namespace XVarnelCommandsTestDetail
{
    using SimVarnelWire::Segment;

    std::string pattern (size_t size, int seed)
    {
        std::string bytes (size, '\0');

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) ((i * 131 + (size_t) seed + i / 7) & 0xFF);

        return bytes;
    }

    /** The last request the unit received on its control port, keep-alives aside: the pool
        sends those on its own timer, so one may come after the request a test looks for. */
    SimVarnelWire::Message lastControl (SimVarnelUnit& unit)
    {
        SimVarnelWire::Message last;

        for (const auto& request : unit.received())
            if (request.channel == "control" && request.message.word != "KeepAlive")
                last = request.message;

        return last;
    }

    /** Nothing reached the unit but the pool's keep-alives. */
    bool nothingButKeepAlives (SimVarnelUnit& unit)
    {
        for (const auto& request : unit.received())
            if (request.message.word != "KeepAlive")
                return false;

        return true;
    }
}

namespace XVarnelCommandsTestDetail
{
using SimVarnelWire::Segment;

class XVarnelCommandsTest : public VarnelServiceFixture {};

TEST_F (XVarnelCommandsTest, CommandsReachTheUnitAndReadItsAnswers)
{
    auto& unit = addUnit (0x001C2A0C0001ull);
    auto record = recordOf (unit);

    ASSERT_TRUE (service->XsendDevicePowerOnPresetRequest (record.get(), 7));
    EXPECT_EQ (lastControl (unit).word, "Set");
    EXPECT_EQ (lastControl (unit).segments, (std::vector<Segment> { { "/Dev/PowerOnPreset", "7" } }));

    ASSERT_TRUE (service->XsetDeviceConfigInfo (record.get(), "project-9", "abc", 1234, "def", 99));
    EXPECT_EQ (unit.value ("/Dev/Netlist/Size"), "1234");
    juce::String project, netlistHash, schematicHash;
    juce::uint32 netlistSize = 0, schematicSize = 0;
    ASSERT_TRUE (service->XreadDeviceConfigInfo (record.get(), project, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_EQ (project, "project-9");
    EXPECT_EQ (netlistHash, "abc");
    EXPECT_EQ (netlistSize, 1234u);
    EXPECT_EQ (schematicHash, "def");
    EXPECT_EQ (schematicSize, 99u);

    unit.setValue ("/Sys/Clock", "2025-05-06 07:08:09");
    juce::String clock;
    ASSERT_TRUE (service->XreadDeviceRTClock (record.get(), clock));
    EXPECT_EQ (clock, "2025-05-06 07:08:09");

    // A control read counts only when the answer is for the target asked.
    const juce::String target ("/CTL/TIMER/2/0/0/0/1");
    unit.setValue (target.toStdString(), "42");
    juce::String value ("unchanged");
    EXPECT_FALSE (service->XsendCTLRead (record.get(), target, target.hashCode64() + 1, value));
    EXPECT_EQ (value, "unchanged");
    ASSERT_TRUE (service->XsendCTLRead (record.get(), target, target.hashCode64(), value));
    EXPECT_EQ (value, "42");

    juce::String text;
    service->XobtainDSPWriteCommandString (record.get(), "/DSP/X/1/0/0/0/1", -3, text);
    EXPECT_EQ (text, "Set /DSP/X/1/0/0/0/1:-3");
    service->XobtainDSPReadCommandString (record.get(), "/DSP/X/1/0/0/0/1", text);
    EXPECT_EQ (text, "Get /DSP/X/1/0/0/0/1:");

    // An empty preset list still asks, without segments.
    ASSERT_TRUE (service->XremoveDevicePreset (record.get(), {}));
    EXPECT_TRUE (lastControl (unit).segments.empty());
    ASSERT_TRUE (service->XremoveDevicePreset (record.get(), { 3, 5 }));
    EXPECT_EQ (lastControl (unit).segments, (std::vector<Segment> { { "/Dev/PresetDelete", "3" }, { "/Dev/PresetDelete", "5" } }));

    // Firmware kinds 0 to 8 go without waiting for an answer; others are refused.
    EXPECT_FALSE (service->XsendDeviceFirmwareUpgradeSetRequest (record.get(), 9));
    EXPECT_EQ (logCount ("XVarnelService->XsendDeviceFirmwareUpgradeSetRequest: Error invalid Varnel FW upgrade type"), 1);
    EXPECT_TRUE (service->XsendDeviceFirmwareUpgradeSetRequest (record.get(), 0));
    EXPECT_TRUE (service->XsendDeviceFirmwareUpgradeRunRequest (record.get()));
    ASSERT_TRUE (waitUntil ([&] { return lastControl (unit).word == "Run"; }));
    EXPECT_EQ (lastControl (unit).segments, (std::vector<Segment> { { "/Dev/FirmwareRun", "/root/tmp/Firmware.zip" } }));

    // Records of another family are refused before anything is sent.
    XPelorandDeviceID other;
    other.deviceIPString = unit.address;
    unit.clearReceived();
    EXPECT_FALSE (service->XsendTCPCommand (&other, VARNEL_COMMAND_SET, "/Dev/Mute", "1"));
    EXPECT_EQ (logCount ("XVarnelService::xtcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!"), 1);
    EXPECT_TRUE (nothingButKeepAlives (unit));
}

TEST_F (XVarnelCommandsTest, BusyUnitIsAskedAgainErrorsFail)
{
    auto& unit = addUnit (0x001C2A0C0002ull);
    auto record = recordOf (unit);

    unit.script ("Set", SimBehaviour::busyTimes (1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE (service->XsendDSPWrite (record.get(), "/DSP/LEVEL/3/0/1/0/2", -20));
    EXPECT_GE (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 0.28);
    EXPECT_EQ (unit.receivedWords ("control"), (std::vector<std::string> { "Set", "Set" }));
    EXPECT_EQ (unit.value ("/DSP/LEVEL/3/0/1/0/2"), "-20");

    unit.script ("Set", SimBehaviour::result (3));
    EXPECT_FALSE (service->XsendDSPWrite (record.get(), "/DSP/LEVEL/3/0/1/0/2", -21));
    EXPECT_EQ (logCount ("XVarnelService->XsendTCPCommand: Error sending message"), 1);
}

TEST_F (XVarnelCommandsTest, SubscriptionListsAreSplitAndDisconnectUnsubscribes)
{
    auto& unit = addUnit (0x001C2A0C0003ull);
    auto record = recordOf (unit);
    juce::StringArray targets;
    std::vector<juce::String> owned;

    for (int i = 0; i < 300; ++i)
    {
        targets.add ("/DSP/GAIN/" + juce::String (i) + "/0/0/0/1");
        owned.push_back (targets[i]);
    }

    EXPECT_FALSE (service->XsendDSPSubscriptionMessage (record.get(), {}));
    EXPECT_EQ (logCount ("XVarnelService::XsendDSPSubscriptionMessage: empty subscription list! Operation aborted!"), 1);

    ASSERT_TRUE (service->XsendDSPSubscriptionMessage (record.get(), targets));
    ASSERT_TRUE (waitUntil ([&] { return unit.subscriptions().size() == 300; }));
    EXPECT_EQ (unit.receivedWords ("update"), (std::vector<std::string> { "Subscribe", "Subscribe" }));

    // Disconnecting unsubscribes the listener's targets, then lets the update connection go.
    values.setTargets (owned);
    ASSERT_TRUE (service->XdisconnectRemoteDevice (record.get(), false));
    ASSERT_TRUE (waitUntil ([&] { return unit.subscriptions().empty(); }));
    EXPECT_EQ (unit.receivedWords ("update").back(), "Unsubscribe");
}

TEST_F (XVarnelCommandsTest, FilesMoveInMebibyteSegmentsWithProgress)
{
    auto& unit = addUnit (0x001C2A0C0004ull);
    auto record = recordOf (unit);
    const auto id = std::to_string (unit.deviceID);
    const auto file = pattern (3000000, 1);

    ASSERT_TRUE (service->XloadDeviceFile (record.get(), "/root/backup.zip", file.data(), (juce::uint32) file.size()));
    EXPECT_EQ (unit.file ("/root/backup.zip"), file);

    std::vector<std::string> ranges;

    for (const auto& request : unit.received())
        if (request.message.word == "UploadFile")
            ranges.push_back (request.message.segments[0].target);

    EXPECT_EQ (ranges, (std::vector<std::string> { "/root/backup.zip[0 1048576 3000000]", "/root/backup.zip[1048576 2097152 3000000]",
                                                   "/root/backup.zip[2097152 3000000 3000000]" }));
    EXPECT_EQ (devices.events.with ("progress "),
               (std::vector<std::string> { "progress " + id + " S- Loading File 0.0000", "progress " + id + " -- Loading File 0.3333",
                                           "progress " + id + " -- Loading File 0.6667", "progress " + id + " -- Loading File 1.0000",
                                           "progress " + id + " -D Loading File 1.0000" }));

    std::string back (file.size(), '\0');
    ASSERT_TRUE (service->XreadDeviceFile (record.get(), "/root/backup.zip", back.data(), (juce::uint32) back.size()));
    EXPECT_EQ (back, file);

    juce::uint32 size = 0;
    juce::String hash;
    ASSERT_TRUE (service->XreadDeviceFileInfo (record.get(), "/root/backup.zip", size, hash));
    EXPECT_EQ (size, 3000000u);
    EXPECT_EQ (hash, juce::MD5 (file.data(), file.size()).toHexString());

    // A segment of the wrong length ends the read without a further request.
    unit.setFile ("/root/short.bin", std::string (1048575, 'x'));
    std::string shortBack (1048576 + 10, '\0');
    unit.clearReceived();
    EXPECT_FALSE (service->XreadDeviceFile (record.get(), "/root/short.bin", shortBack.data(), (juce::uint32) shortBack.size()));
    EXPECT_EQ (logCount ("XVarnelService->XreadDeviceFile: Error reading back firmware data"), 1);
    EXPECT_EQ (unit.receivedWords ("control").size(), 1u);

    // Nothing to move: nothing sent, success.
    unit.clearReceived();
    EXPECT_TRUE (service->XloadDeviceFile (record.get(), "/root/empty", nullptr, 0));
    EXPECT_TRUE (nothingButKeepAlives (unit));
    EXPECT_TRUE (service->XdeleteDeviceFile (record.get(), "/root/backup.zip"));
    EXPECT_EQ (unit.file ("/root/backup.zip"), "");
}

TEST_F (XVarnelCommandsTest, DesignsPresetsAndCurrentValues)
{
    auto& unit = addUnit (0x001C2A0C0005ull);
    auto record = recordOf (unit);
    const auto netlist = pattern (70000, 2);

    ASSERT_TRUE (service->XloadDeviceNetlist (record.get(), netlist.data(), (juce::uint32) netlist.size()));
    EXPECT_EQ (unit.blob ("/Dev/Netlist"), netlist);
    std::string back (netlist.size(), '\0');
    ASSERT_TRUE (service->XreadDeviceNetlist (record.get(), back.data(), (juce::uint32) back.size()));
    EXPECT_EQ (back, netlist);

    // A capacity above what one reply carries (a size a unit reported) is refused before the
    // reply block is made for it, and nothing is asked.
    unit.clearReceived();
    EXPECT_FALSE (service->XreadDeviceSchematic (record.get(), back.data(), XVarnelService::C_maximumReadBack + 1));
    EXPECT_TRUE (unit.receivedWords ("control").empty());

    unit.setBlob ("/Dev/Preset/1", "preset zero");
    char preset[32] = {};
    ASSERT_TRUE (service->XreadDevicePresetData (record.get(), 0, preset, sizeof preset));
    EXPECT_STREQ (preset, "preset zero");
    EXPECT_FALSE (service->XreadDevicePresetData (record.get(), 200, preset, sizeof preset));

    // Current values: a reply longer than the room given fails with length 0.
    unit.setBlob ("/Dev/CurrentValue", pattern (5000, 3));
    std::string values (4000, '\0');
    juce::uint32 length = (juce::uint32) values.size();
    EXPECT_FALSE (service->XreadDeviceCurrentDSPValue (record.get(), values.data(), length));
    EXPECT_EQ (length, 0u);
    values.resize (6000);
    length = 6000;
    ASSERT_TRUE (service->XreadDeviceCurrentDSPValue (record.get(), values.data(), length));
    EXPECT_EQ (length, 5000u);

    // The preset table: slots below 200 with a size only.
    unit.setPresetTable ({ { 3, 100, "Morning", "hash3" }, { 250, 100, "Beyond", "hash250" }, { 4, 0, "Empty", "" } });
    juce::uint8 flags[200];
    juce::int32 sizes[200];
    juce::String names[200], hashes[200];
    ASSERT_TRUE (service->XreadDevicePresetInfo (record.get(), flags, sizes, names, hashes));
    EXPECT_EQ (flags[3], 0);
    EXPECT_EQ (sizes[3], 100);
    EXPECT_EQ (names[3], "Morning");
    EXPECT_EQ (hashes[3], "hash3");
    EXPECT_EQ (flags[4], 0xFF);
    EXPECT_EQ (std::count (std::begin (flags), std::end (flags), 0), 1);
}

TEST_F (XVarnelCommandsTest, ShutDownEndsARequestThatWaits)
{
    auto& unit = addUnit (0x001C2A0C0006ull);
    auto record = recordOf (unit);
    unit.script ("Set", SimBehaviour::holdUntilReleased());

    std::atomic<bool> result { true };
    std::thread caller ([&] { result = service->XsendDSPWrite (record.get(), "/DSP/X/1/0/0/0/1", 1); });
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }));

    const auto start = std::chrono::steady_clock::now();
    XVarnelService::XshutdownService();
    service = nullptr;
    caller.join();
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 3.0);
    EXPECT_FALSE (result);
    unit.release();
}
} // namespace XVarnelCommandsTestDetail
