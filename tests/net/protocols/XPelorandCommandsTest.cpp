#include "net/protocols/PelorandServiceFixture.h"

#include "net/XTCPClient.h"
#include "services/XNameByteLimit.h"

#include <chrono>

namespace XPelorandCommandsTestDetail
{
    std::string pattern (size_t size, int seed)
    {
        std::string bytes (size, '\0');

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) ((i * 31 + (size_t) seed) & 0xFF);

        return bytes;
    }

    double secondsOf (const std::function<void()>& run)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

namespace XPelorandCommandsTestDetail
{

class XPelorandCommandsTest : public PelorandServiceFixture {};

TEST_F (XPelorandCommandsTest, BusyUnitIsAskedOnceMore)
{
    auto& unit = addUnit (0x001C2A000101ull);
    auto record = recordOf (unit);

    unit.script (39, SimBehaviour::busyTimes (1));
    bool ok = false;
    const auto once = secondsOf ([&] { ok = service->XsendDeviceNetlistRunRequest (record.get()); });
    EXPECT_TRUE (ok);
    EXPECT_GE (once, 1.9);
    EXPECT_LT (once, 3.5);
    EXPECT_EQ (logCount ("XPelorandService->xtcpSendCommandAndGetReply: Device Busy waiting to retry"), 1);
    EXPECT_EQ (unit.receivedCommands(), (std::vector<unsigned> { 39, 39 }));

    unit.script (39, SimBehaviour::busyTimes (2));
    const auto twice = secondsOf ([&] { ok = service->XsendDeviceNetlistRunRequest (record.get()); });
    EXPECT_FALSE (ok);
    EXPECT_GE (twice, 3.9);
    EXPECT_EQ (logCount ("XPelorandService->xtcpSendCommandAndGetReply: Device Busy waiting to retry"), 3);
    EXPECT_EQ (logCount ("XPelorandService->xtcpSendCommandAndGetReply: Failed after all retry"), 1);
    EXPECT_EQ (logCount ("XPelorandService->XsendDeviceNetlistRunRequest: Error sending netlist run command to device"), 1);
}

TEST_F (XPelorandCommandsTest, FailedRepliesAreLoggedAndReported)
{
    auto& unit = addUnit (0x001C2A000102ull);
    auto record = recordOf (unit);

    struct Case { int command; SimBehaviour behaviour; std::function<bool()> run; const char* logged; };
    const Case cases[] = {
        { 42, SimBehaviour::result (5), [&] { return service->xtcpSendSimpleCPUActionCommandMessage (record.get(), 42, 1); },
          "Error sending TCP action message to device! Command:0x  2a" },
        { 42, SimBehaviour::result (5), [&] { return service->xtcpSendSimpleCPUActionCommandMessage (record.get(), 42, 1); },
          "XPelorandService->xtcpSendCommandAndGetReply: Error in reply result code :5" },
        { 17, SimBehaviour::wrongChecksum(), [&] { juce::uint32 size; juce::String hash; return service->XsendNetlistInfoRequest (record.get(), size, hash); },
          "Or wrong CRC code" },
        { 17, SimBehaviour::truncateTo (17), [&] { juce::uint32 size; juce::String hash; return service->XsendNetlistInfoRequest (record.get(), size, hash); },
          "Error in message length:0 Larger than available buffer:62 Or wrong CRC code" },
        { 11, SimBehaviour::closeConnection(), [&] { return service->XsendDeviceNameChangeRequest (record.get(), "x"); },
          "XPelorandService->xtcpSendCommandAndGetReply: Error writing TCP message to remote. Checking whether need to retry..." },
    };

    for (const auto& c : cases)
    {
        unit.script (c.command, c.behaviour);
        EXPECT_FALSE (c.run()) << c.logged;
        EXPECT_GE (logCount (c.logged), 1) << c.logged;
    }

    // A unit nobody answers for fails at once with the pool's own lines.
    XPelorandDeviceID nowhere;
    nowhere.deviceIPString = "127.0.0.253";
    EXPECT_FALSE (service->XsendDeviceNetlistRunRequest (&nowhere));
    EXPECT_FALSE (service->XsendDeviceNetlistRunRequest (nullptr));
    EXPECT_EQ (logCount ("XPelorandService->xtcpSendCommandAndGetReply: Null device to send to! Operation aborted!"), 1);
}

TEST_F (XPelorandCommandsTest, SingleExchangeCommandsReachTheUnit)
{
    auto& unit = addUnit (0x001C2A000103ull);
    auto record = recordOf (unit);
    unit.setBlob (SimPelorandUnit::Blob::netlist, pattern (3000, 1));
    unit.setFile ("/root/site.xml", "<site/>");
    unit.setPreset (3, "three", "Morning");
    unit.setPreset (45, "forty-five", "Evening");

    juce::uint32 size = 0;
    juce::String hash;
    ASSERT_TRUE (service->XsendNetlistInfoRequest (record.get(), size, hash));
    EXPECT_EQ (size, 3000u);
    EXPECT_EQ (hash, juce::String (SimPelorandUnit::md5 (pattern (3000, 1))));

    ASSERT_TRUE (service->XloadSchematicInfoToDevice (record.get(), 77, "abcdef"));
    EXPECT_EQ (unit.schematicInfo().size, 77u);
    EXPECT_EQ (unit.schematicInfo().hash, "abcdef");

    ASSERT_TRUE (service->XreadFileInfoFromDevice (record.get(), "/root/site.xml", hash, size));
    EXPECT_EQ (size, 7u);
    EXPECT_EQ (hash, juce::String (SimPelorandUnit::md5 ("<site/>")));

    juce::String clock;
    ASSERT_TRUE (service->XreadDeviceRTClock (record.get(), clock));
    EXPECT_EQ (clock, "2024-01-02 03:04:05");

    // A name fills the 32 bytes of its field whole; a longer one is not sent, as the unit would
    // keep only its start.
    ASSERT_TRUE (service->XsendDeviceNameChangeRequest (record.get(), juce::String::repeatedString ("n", 32)));
    EXPECT_EQ (unit.identityCopy()->deviceName, juce::String::repeatedString ("n", 32));
    EXPECT_FALSE (service->XsendDeviceNameChangeRequest (record.get(), juce::String::repeatedString ("m", 33)));
    EXPECT_EQ (unit.identityCopy()->deviceName, juce::String::repeatedString ("n", 32));
    EXPECT_EQ (logCount ("XPelorandService->XsendDeviceNameChangeRequest: not sent: "
                         + XNameByteLimit::XrefusalText (juce::String::repeatedString ("m", 33), 32)), 1);

    juce::uint8 enables[70];
    juce::String names[70], hashes[70];
    ASSERT_TRUE (service->XsendPresetInfoRequest (record.get(), enables, names, hashes));
    EXPECT_EQ (enables[3], 0);
    EXPECT_EQ (names[45], "Evening");
    EXPECT_EQ (hashes[3], juce::String (SimPelorandUnit::md5 ("three")));
    EXPECT_EQ (enables[4], 0xFF);

    // The fourth of the seven exchanges fails: entries 0..29 are filled, the rest untouched.
    for (auto& n : names)
        n = "untouched";

    unit.script (15, SimBehaviour::result (9).afterRequests (3));
    EXPECT_FALSE (service->XsendPresetInfoRequest (record.get(), enables, names, hashes));
    EXPECT_EQ (names[3], "Morning");
    EXPECT_EQ (names[29], "");
    EXPECT_EQ (names[30], "untouched");

    // The PC-data loads travel in extended frames.
    const auto panel = pattern (5000, 3);
    ASSERT_TRUE (service->XloadPCPanelConfigToDevice (record.get(), "panel.xml", panel.data(), (juce::uint32) panel.size()));
    EXPECT_EQ (unit.pcData ("panel.xml"), panel);
}

TEST_F (XPelorandCommandsTest, ResetGoesByDatagramEvenWhenTCPFails)
{
    auto& unit = addUnit (0x001C2A000104ull);
    auto record = recordOf (unit);
    unit.script (1, SimBehaviour::closeConnection());

    EXPECT_FALSE (service->XsendRemoteResetRequest (record.get(), true));
    EXPECT_EQ (logCount ("XPelorandService->XsendRemoteResetRequest: Error sending TCP remote reset message to device!"), 1);
    ASSERT_TRUE (unit.waitForRequests (2));

    const auto requests = unit.received();
    EXPECT_TRUE (requests[0].tcp);
    EXPECT_FALSE (requests[1].tcp);
    EXPECT_EQ (requests[1].frame.command, 1u);
    EXPECT_EQ (requests[1].frame.destination, unit.deviceID);
}

TEST_F (XPelorandCommandsTest, NetlistLoadsAndReadsBackInSegments)
{
    auto& unit = addUnit (0x001C2A000105ull);
    auto record = recordOf (unit);
    const auto netlist = pattern (4096, 5);

    ASSERT_TRUE (service->XloadNetlistToDevice (record.get(), reinterpret_cast<const unsigned char*> (netlist.data()), 4096));
    EXPECT_EQ (unit.blob (SimPelorandUnit::Blob::netlist), netlist);
    EXPECT_EQ (unit.receivedCommands(), (std::vector<unsigned> { 20, 22, 22, 22, 22, 24 }));

    const auto id = std::to_string (unit.deviceID);
    EXPECT_EQ (devices.events.with ("progress "),
               (std::vector<std::string> { "progress " + id + " F- Loading Netlist 0.0000", "progress " + id + " -- Loading Netlist 0.3333",
                                           "progress " + id + " -- Loading Netlist 0.6667", "progress " + id + " -L Loading Netlist 1.0000" }));

    std::string back (4096, '\0');
    ASSERT_TRUE (service->XreadNetlistFromDevice (record.get(), reinterpret_cast<unsigned char*> (back.data()), 4096));
    EXPECT_EQ (back, netlist);

    // A short last segment ends its read with its own reply, not the reply budget; one
    // segment reports 1.
    unit.setBlob (SimPelorandUnit::Blob::schematic, pattern (1000, 6));
    std::string schematic (1000, '\0');
    devices.events.clear();
    const auto seconds = secondsOf ([&] { ASSERT_TRUE (service->XreadSchematicFromDevice (record.get(), reinterpret_cast<unsigned char*> (schematic.data()), 1000)); });
    EXPECT_EQ (schematic, pattern (1000, 6));
    EXPECT_LT (seconds, 2.0);

    unit.setPreset (4, pattern (300, 7));
    std::string preset (300, '\0');
    devices.events.clear();
    ASSERT_TRUE (service->XreadPresetDataFromDevice (record.get(), 4, reinterpret_cast<unsigned char*> (preset.data()), 300));
    EXPECT_EQ (preset, pattern (300, 7));
    EXPECT_EQ (devices.events.with ("progress "), (std::vector<std::string> { "progress " + id + " FL Reading Preset 1.0000" }));
}

TEST_F (XPelorandCommandsTest, TransfersRefuseWhatCannotBeSent)
{
    auto& unit = addUnit (0x001C2A000106ull);
    auto record = recordOf (unit);
    unsigned char byte = 0;

    EXPECT_FALSE (service->XloadSchematicToDevice (record.get(), &byte, 0));
    EXPECT_EQ (logCount ("XPelorandService->xtcpSendCommandSequenceAndGetReply: Number of segment is less than or equal zero"), 1);

    // 65,536 segments do not fit the 16-bit segment number: refused before anything is sent.
    EXPECT_FALSE (service->XloadSchematicToDevice (record.get(), &byte, 65536u * 512u));
    EXPECT_TRUE (unit.received().empty());

    // A reply with another segment number fails the read without the end message.
    unit.setBlob (SimPelorandUnit::Blob::netlist, pattern (4096, 1));
    unit.script (21, SimBehaviour::closeConnection().afterRequests (2));
    std::string back (4096, '\0');
    EXPECT_FALSE (service->XreadNetlistFromDevice (record.get(), reinterpret_cast<unsigned char*> (back.data()), 4096));
    EXPECT_EQ (logCount ("XPelorandService->xtcpSendCommandSequenceAndGetReply: Failed to send read command at segment:2"), 1);
    EXPECT_EQ (unit.receivedCommands(), (std::vector<unsigned> { 19, 21, 21, 21 }));

    // A file load: begin with path, hash and size, then 4,096-byte segments, then the end. The
    // tick first takes the closed connection out of the pool.
    service->XgetTCPClient()->XtimerCallback();
    unit.clearReceived();
    const auto file = pattern (9000, 2);
    ASSERT_TRUE (service->XloadFileToDevice (record.get(), "/root/panel.zip", SimPelorandUnit::md5 (file),
                                             reinterpret_cast<const unsigned char*> (file.data()), 9000));
    EXPECT_EQ (unit.file ("/root/panel.zip"), file);
    EXPECT_EQ (unit.receivedCommands(), (std::vector<unsigned> { 61, 63, 63, 63, 65 }));
    const auto begin = unit.received()[0].frame.payload;
    EXPECT_EQ (begin.substr (6 + 120, 32), SimPelorandUnit::md5 (file));
    EXPECT_EQ (begin.substr (6 + 152, 4), SimPelorandWire::u32 (9000));
}

TEST_F (XPelorandCommandsTest, ShutDownEndsARequestThatWaits)
{
    auto& unit = addUnit (0x001C2A000107ull);
    auto record = recordOf (unit);
    unit.script (39, SimBehaviour::holdUntilReleased());

    std::atomic<bool> done { false }, result { true };
    std::thread caller ([&] { result = service->XsendDeviceNetlistRunRequest (record.get()); done = true; });
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }));

    const auto seconds = secondsOf ([&] { XPelorandService::XshutdownService(); });
    caller.join();
    service = nullptr;
    EXPECT_TRUE (done);
    EXPECT_FALSE (result);
    EXPECT_LT (seconds, 3.0);
    unit.release();
}
} // namespace XPelorandCommandsTestDetail
