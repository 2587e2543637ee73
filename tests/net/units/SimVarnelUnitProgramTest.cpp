/*
 * Runs the program's own Varnel service against simulated units and checks both sides of the wire.
 * The fixture's addUnit and recordOf supply a unit and the device record through which the service
 * addresses it. Uploads, writes and reads go through the service, while the helpers here use plain
 * sockets where the exact bytes of an answer matter. State is changed from either side, by the
 * service or directly on the unit, and then read back from the other. The last test does without
 * the fixture and enters a network namespace of its own, so it can use a given interface address
 * and the family's ports.
 */
#include "net/protocols/VarnelServiceFixture.h"

#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "net/XTCPVarnelClient.h"
#include "net/protocols/XVarnelMessage.h"
#include "services/XUtility.h"
#include "support/TestProcess.h"
#include "support/units/SimOwnNetwork.h"

#include <arpa/inet.h>

#include <map>

namespace SimVarnelUnitProgramTestDetail
{
    using SimVarnelWire::encode;
    using SimVarnelWire::Segment;

    // The two gains differ only in the fifth number, 1 against 2, so a value that lands on the
    // wrong target shows up as a wrong entry in the maps compared below.
    const std::string gain1 = "/DSP/GAIN/1/12/0/0/1/0", gain2 = "/DSP/GAIN/1/12/0/0/2/0", range = "/CTL/RANGE/4/0/255/0/2";

    /** A TCP client connected to address:port; -1 on failure. */
    int connectTo (const std::string& address, int port)
    {
        // A failed socket call needs no branch of its own: connect on -1 fails too and leaves by
        // the same way.
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer {};
        peer.sin_family = AF_INET;
        peer.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, address.c_str(), &peer.sin_addr);

        if (::connect (fd, reinterpret_cast<sockaddr*> (&peer), sizeof peer) != 0)
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    /** One request on a fresh connection; what came back within the time. */
    std::string exchange (const std::string& address, int port, const std::string& request, int timeoutMs = 2000, size_t atLeast = 1)
    {
        // A connection for each request keeps late or surplus bytes of one answer out of the next,
        // which matters for the units that answer twice or with trailing bytes.
        const int fd = connectTo (address, port);

        // Distinct from the empty string, which means that the unit took the connection but sent
        // nothing in time.
        if (fd < 0)
            return "(no connection)";

        // After the first receive the loop goes on collecting until 30 ms pass without data, so a
        // silent unit costs timeoutMs and another 30 ms.
        NetTestPeer::sendAll (fd, request);
        auto bytes = NetTestPeer::receiveSome (fd, timeoutMs, atLeast);

        // The rest of a reply that came in pieces.
        for (auto more = NetTestPeer::receiveSome (fd, 30); ! more.empty(); more = NetTestPeer::receiveSome (fd, 30))
            bytes += more;

        ::close (fd);
        return bytes;
    }

    /** A datagram socket bound to address:port; -1 on failure. */
    int bindDatagram (const std::string& address, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, address.c_str(), &local.sin_addr);

        if (::bind (fd, reinterpret_cast<sockaddr*> (&local), sizeof local) != 0)
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    // One datagram; a timeout, a failed receive and an empty datagram all give an empty string.
    std::string receiveDatagram (int fd, int timeoutMs)
    {
        pollfd entry { fd, POLLIN, 0 };
        char buffer[65536];

        if (::poll (&entry, 1, timeoutMs) <= 0)
            return {};

        const auto n = ::recv (fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string (buffer, (size_t) n) : std::string();
    }

    /** The unit's current values as the program reads them: the service's download and the
        program's reader of target/data pairs. */
    std::map<std::string, std::string> currentValuesOf (XVarnelService& service, XDeviceID& record)
    {
        // 1 << 20 is 1048576 bytes, zeroed. The same length variable tells the service the
        // capacity and afterwards bounds the reader of the pairs.
        juce::HeapBlock<unsigned char> buffer (1 << 20, true);
        juce::uint32 length = 1 << 20;
        std::map<std::string, std::string> values;

        // A marker entry instead of an empty map, so a failed read differs from a unit without
        // values and names itself in the failure message.
        if (! service.XreadDeviceCurrentDSPValue (&record, buffer.get(), length))
            return { { "(read failed)", "" } };

        unsigned int position = 0;
        unsigned char *target = nullptr, *data = nullptr;
        unsigned int targetLength = 0, dataLength = 0;

        // target and data are pointers with lengths, not terminated strings. Copying them into
        // std::string lets the map outlive the buffer. A pair without data becomes an empty value,
        // and a repeated target keeps its last one.
        while (XUtility::XobtainNextTargetDataPairFromBuffer (buffer.get(), length, position, target, targetLength, data, dataLength))
            values[std::string ((const char*) target, targetLength)] = data != nullptr ? std::string ((const char*) data, dataLength) : std::string();

        return values;
    }

    class SimVarnelUnitProgramTest : public QuickVarnelServiceFixture {};
}

using namespace SimVarnelUnitProgramTestDetail;

// Follows three targets through upload, writes, preset recall and power-on preset. Whole maps are
// compared after each stage, so a value that should have gone or stayed is noticed as well as a
// wrong one.
TEST_F (SimVarnelUnitProgramTest, CurrentValuesFollowTheUploadedDesignPresetsAndEveryWrite)
{
    auto& unit = addUnit (0x001C2A0D0001ull);
    auto record = recordOf (unit);
    // Set ahead of the upload; neither this target nor the schematic size below is in the map
    // expected after it.
    unit.setValue ("/DSP/LEVEL/9/0/1/0/2", "4");
    unit.setValue ("/Dev/Schematic/Size", "100");

    // A design with one core: its parameter values become the unit's, the old design's go.
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (unit.deviceID, 1);
    ASSERT_TRUE (netlist.XwriteNumericParameterTarget (gain1, -12));
    ASSERT_TRUE (netlist.XwriteParameterTarget (range, "7.5"));
    ASSERT_TRUE (netlist.XwriteNumericParameterTarget (gain2, 3));
    ASSERT_TRUE (service->XloadDeviceNetlist (record.get(), netlist.XgetBuffer(), netlist.XgetDataSize()));
    EXPECT_EQ (currentValuesOf (*service, *record), (std::map<std::string, std::string> { { gain1, "-12" }, { gain2, "3" }, { range, "7.5" } }));

    // Each write of the program, and a value changed on the unit, is in the next read.
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), gain1, 6));
    ASSERT_TRUE (service->XsendTCPStringCommand (record.get(), VARNEL_COMMAND_SET_STR, range, "9.25"));
    unit.setValue (gain2, "-1");
    // gain1 went from -12 to 6 and range from 7.5 to 9.25 through the service, gain2 from 3 to -1
    // on the unit itself.
    EXPECT_EQ (currentValuesOf (*service, *record), (std::map<std::string, std::string> { { gain1, "6" }, { gain2, "-1" }, { range, "9.25" } }));

    // A preset stored by the program and recalled lays its values over the current ones; the
    // power-on preset does the same when the netlist runs.
    XDSPVarnelPreset presets;
    presets.XinitializePresetHeader (unit.deviceID);
    ASSERT_TRUE (presets.XenablePreset (2, "Evening", false));
    ASSERT_TRUE (presets.XwriteNextPresetValue (2, gain2, -30));
    ASSERT_TRUE (presets.XenablePreset (4, "Morning", false));
    ASSERT_TRUE (presets.XwriteNextPresetValue (4, gain1, 1));
    ASSERT_TRUE (presets.XwriteNextPresetValue (4, gain2, 2));

    // The program counts slots from 0, the upload target from 1: slot 2 goes to /Dev/Preset/3 and
    // slot 4 to /Dev/Preset/5. The recall and the power-on request below use the program's count
    // again, 2 and 4.
    for (const juce::uint16 slot : { 2, 4 })
    {
        juce::uint32 size = 0;
        auto* bytes = presets.XgetFilledPresetBuffer (slot, size);
        ASSERT_TRUE (service->XsendTCPBinaryCommand (record.get(), VARNEL_COMMAND_UPLOAD, "/Dev/Preset/" + juce::String (slot + 1), bytes, (juce::int32) size));
    }

    ASSERT_TRUE (service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/CurrentPreset", "2"));
    // Slot 2 holds a value for gain2 alone, so -1 becomes -30 while gain1 and range keep what was
    // written before.
    EXPECT_EQ (currentValuesOf (*service, *record), (std::map<std::string, std::string> { { gain1, "6" }, { gain2, "-30" }, { range, "9.25" } }));
    ASSERT_TRUE (service->XsendDevicePowerOnPresetRequest (record.get(), 4));
    ASSERT_TRUE (service->XsendTCPStringCommand (record.get(), VARNEL_COMMAND_RUN, "/Dev/NetlistRun", "1"));
    // Slot 4 sets gain1 to 1 and gain2 to 2. Neither preset names range, which is still 9.25 from
    // the earlier write.
    EXPECT_EQ (currentValuesOf (*service, *record), (std::map<std::string, std::string> { { gain1, "1" }, { gain2, "2" }, { range, "9.25" } }));

    // A test that gives the current values itself gets them answered.
    unsigned char given[64] = {};
    unsigned int position = 0;
    ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (given, sizeof given, position, gain1, 42));
    unit.setBlob ("/Dev/CurrentValue", std::string ((const char*) given, position));
    // This write must not reach the next read: once the blob is set, the answer is the given pair
    // alone, with neither gain2 nor range.
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), gain2, 5));
    EXPECT_EQ (currentValuesOf (*service, *record), (std::map<std::string, std::string> { { gain1, "42" } }));
}

// Takes one unit through its misbehaviours in turn and returns to none at the end, which shows
// that a mode leaves nothing behind. Every round checks the raw answer, the recorded requests, the
// program's client, the update channel and the heartbeat.
TEST_F (SimVarnelUnitProgramTest, EachMisbehaviourShowsOnTheControlChannelAloneAndEveryRequestIsRecorded)
{
    auto& unit = addUnit (0x001C2A0D0002ull);
    auto record = recordOf (unit);
    const auto port = network->varnel.controlPort;
    unit.setValue (gain1, "5");
    const auto request = encode ("Get", { { gain1, "0" } });
    const auto answer = encode ("Ok", { { gain1, "5" } });
    // The client's own limit, so the oversized answer is measured against what the program accepts
    // and follows a change of that constant.
    const auto limit = XTCPVarnelClientConnection::C_maximumFrameSize;

    // The update channel and the heartbeats are left alone: a subscriber of its own.
    const int subscriber = connectTo (unit.address, network->varnel.updatePort);
    ASSERT_GE (subscriber, 0);
    NetTestPeer::sendAll (subscriber, encode ("Subscribe", { { gain2, "" } }));
    // The subscription is handled on the unit's side at its own pace; a value set before it is
    // known could go out without reaching this subscriber.
    ASSERT_TRUE (waitUntil ([&] { return unit.subscriptions().size() == 1; }));
    int pushed = 0;

    struct Case
    {
        SimMisbehaviour mode;
        const char* name;
        bool programReads;
    };

    int index = 0;

    for (const auto& c : { Case { SimMisbehaviour::none, "none", true }, Case { SimMisbehaviour::twice, "twice", true },
                           Case { SimMisbehaviour::random, "random", false }, Case { SimMisbehaviour::silent, "silent", false },
                           Case { SimMisbehaviour::oversized, "oversized", false }, Case { SimMisbehaviour::none, "none again", true } })
    {
        SCOPED_TRACE (c.name);
        unit.misbehave (c.mode);
        EXPECT_EQ (unit.currentMisbehaviour(), c.mode);
        // Empties the record of requests, so the count of two further down holds for this round
        // alone.
        unit.clearReceived();
        const bool big = c.mode == SimMisbehaviour::oversized;
        // The oversized answer gets 5000 ms and is awaited up to limit + 1 bytes, the least that
        // proves it too long. The other modes need one byte, and 300 ms is enough to tell that a
        // unit stays silent.
        const auto first = exchange (unit.address, port, request, big ? 5000 : 300, big ? limit + 1 : 1);
        const auto second = exchange (unit.address, port, request, 300);

        switch (c.mode)
        {
            case SimMisbehaviour::none:
                EXPECT_EQ (first, answer);
                break;

            case SimMisbehaviour::twice:
                EXPECT_EQ (first, answer + answer);
                break;

            case SimMisbehaviour::random:
            {
                // A frame that is no message, with bytes behind it; never the same twice.
                ASSERT_GE (first.size(), 24u);
                EXPECT_LT (first.size(), 64u);
                EXPECT_EQ (first[0], '\x1b');
                // One ESC at the front and one CR that is not the last byte: a single closed frame
                // with stray bytes behind it, so the receiver has to cope with both.
                EXPECT_EQ (std::count (first.begin(), first.end(), '\x1b'), 1);
                const auto cr = first.find ('\r');
                ASSERT_NE (cr, std::string::npos);
                EXPECT_LT (cr, first.size() - 1);
                EXPECT_EQ (std::count (first.begin(), first.end(), '\r'), 1);
                // The length includes the CR, hence cr + 1: with the CR at index 20 the frame is
                // 21 bytes long. The bytes after it are left out of the check.
                EXPECT_EQ (XVarnelMessage::XobtainValidateCommandID (first.data(), (juce::uint32) cr + 1), VARNEL_COMMAND_NONE);
                EXPECT_NE (first, second);
                break;
            }

            case SimMisbehaviour::silent:
                EXPECT_EQ (first, "");
                break;

            case SimMisbehaviour::oversized:
                ASSERT_GT (first.size(), limit);
                // rfind from position 0 can match only at the start, so this is a prefix test that
                // doesn't search the whole large answer.
                EXPECT_EQ (first.rfind ("\x1bOk " + gain1 + ":", 0), 0u);
                // The first CR is the last byte: the frame is properly closed and its length is
                // what the client has to object to.
                EXPECT_EQ (first.find ('\r'), first.size() - 1);
                break;
        }

        // Random answers are meant to differ, and the second oversized one was read with the short
        // limits, so it may be incomplete.
        if (c.mode != SimMisbehaviour::random && c.mode != SimMisbehaviour::oversized)
            EXPECT_EQ (second, first);

        // The service's own requests (identity, keep-alives) may come in between.
        const auto words = unit.receivedWords ("control");
        // Taken before the service's own read below, so the two Get requests are those of the two
        // exchanges.
        EXPECT_EQ (std::count (words.begin(), words.end(), "Get"), 2);

        // The program's client reads the value only from a unit that answers. Each case has a
        // connection of its own (a unit ID of its own): the pool replaces a connection that
        // failed only at its tick, which the tests run by hand.
        juce::int32 value = 0;
        // Only the record's ID moves, by 1 to 6 over the six rounds. The unit keeps its own, which
        // the heartbeat events below go by.
        record->deviceID = unit.deviceID + (juce::uint64) ++index;
        EXPECT_EQ (service->XsendDSPRead (record.get(), gain1, XVarnelMessage::XcalculateTargetHash (gain1.data(), (juce::uint32) gain1.size()), value), c.programReads);

        if (c.programReads)
            EXPECT_EQ (value, 5);

        // The value rises from 1 to 6 over the rounds, so an update left over from an earlier
        // round can't satisfy this one.
        unit.setValue (gain2, std::to_string (++pushed));
        EXPECT_EQ (NetTestPeer::receiveSome (subscriber, 2000), encode ("Update", { { gain2, std::to_string (pushed) } }));
        // The count is read before the heartbeat is sent, and one more is awaited; heartbeats of
        // earlier rounds don't count.
        const auto heartbeats = devices.events.count ("heartbeat " + std::to_string (unit.deviceID));
        unit.sendHeartbeat();
        EXPECT_TRUE (devices.events.waitFor ("heartbeat " + std::to_string (unit.deviceID), heartbeats + 1, 2000));
    }

    ::close (subscriber);
    EXPECT_GT (logCount ("exceeds the maximum of " + juce::String ((juce::uint64) limit) + " bytes"), 0);
}

TEST_F (SimVarnelUnitProgramTest, MalformedDatagramsReachTheServiceAndAreNotDecoded)
{
    auto& unit = addUnit (0x001C2A0D0003ull);
    const auto id = std::to_string (unit.deviceID);
    // Eight datagrams in four kinds make two of each: two kinds are dropped silently, the other
    // two give 2 + 2 = 4 refusals in the log.
    unit.sendMalformedDatagrams (8);

    // The cut heartbeat and the one without its ESC never make a message and are dropped
    // without a word; the misspelt and the unclosed one are refused.
    const auto refused = [&] { return logCount ("XudpMessageHandler: Invalid command") + logCount ("XudpMessageHandler: Error processing heartbeat message"); };
    ASSERT_TRUE (waitUntil ([&] { return refused() == 4; }));
    EXPECT_EQ (logCount ("XudpMessageHandler: Error processing heartbeat message"), 2);

    // None counted as a heartbeat; a good one afterwards is.
    unit.sendHeartbeat();
    // Waiting for the first event and then finding exactly one shows that none of the eight was
    // taken for a heartbeat earlier.
    ASSERT_TRUE (devices.events.waitFor ("heartbeat " + id, 1, 3000));
    EXPECT_EQ (devices.events.count ("heartbeat " + id), 1u);
    EXPECT_EQ (refused(), 4);
}

// Fills a unit with every sort of state, saves it, and compares the answers of a second unit
// before and after the load. Both have the same ID, so the answers can be compared byte for byte
// once the address is masked.
TEST_F (SimVarnelUnitProgramTest, ASavedStateBroughtIntoANewUnitAnswersAsBefore)
{
    const unsigned long long id = 0x001C2A0D0004ull;
    auto before = std::make_unique<SimVarnelUnit> (*network, id);
    auto record = recordOf (*before);
    // The length of 7 is given because the first byte is NUL, where a plain C string would end.
    // ESC, CR and the colon among the bytes have a meaning in the frames, so they test that binary
    // data gets through unharmed.
    const std::string binary ("\x00\x01\r;:\x1b\xff", 7);

    before->setValue (gain1, "-7");
    before->setValue ("/Dev/Schematic/Hash", "0123456789abcdef0123456789abcdef");
    before->setBlob ("/Dev/Netlist", binary + std::string (3000, 'n'));
    before->setBlob ("/Dev/Preset/3", std::string (80, '\0') + binary);
    // 7 bytes and "log" make 10, the last number in the DownloadFile request below.
    before->setFile ("/media/log.txt", binary + "log");
    before->damageStoredFile ("/media/touch.cfg");
    before->setPresetTable ({ { 2, 87, "Evening", "00112233445566778899aabbccddeeff" } });
    before->setInfoSegment ("/Dev/SlotInfo", "cards");
    before->identity.deviceName = "Stage Left";
    before->identity.cardObjectID[3] = 5124;
    before->identity.cardVersion[3] = "1.2";
    before->status = 9;
    ASSERT_TRUE (service->XsendTCPStringCommand (record.get(), VARNEL_COMMAND_SET_STR, "/Dev/Name", "Stage Left"));

    const std::vector<std::string> requests {
        encode ("DevInfo", { { "/Int/SrcMac", "00-1C-2A-00-00-01" }, { "/Int/DestMac", "00-00-00-00-00-00" } }),
        encode ("KeepAlive", { { "/Sys/Status", "0" } }),
        encode ("Get", { { gain1, "0" }, { "/Dev/Schematic/Hash", "0" } }),
        encode ("GetStr", { { "/Dev/Name", "0" } }),
        encode ("Download", { { "/Dev/CurrentValue", "" } }),
        encode ("Download", { { "/Dev/Netlist", "" } }),
        encode ("Download", { { "/Dev/Preset/3", "" } }),
        encode ("Download", { { "/Dev/PresetInfo", "" } }),
        encode ("GetFileInfo", { { "/media/log.txt", "" } }),
        encode ("DownloadFile", { { "/media/log.txt[2 8 10]", "" } }),
    };

    // The answers, the unit's own address taken out of the identity.
    const auto answersOf = [&] (SimVarnelUnit& unit)
    {
        std::vector<std::string> answers;

        for (const auto& r : requests)
        {
            auto bytes = exchange (unit.address, network->varnel.controlPort, r);

            // The second unit may get another address, which would make equal identities differ.
            // The loop ends because the replacement doesn't contain the address it stands for.
            for (auto at = bytes.find (unit.address); at != std::string::npos; at = bytes.find (unit.address))
                bytes.replace (at, unit.address.size(), "(address)");

            answers.push_back (bytes);
        }

        return answers;
    };

    const auto expected = answersOf (*before);
    const auto state = before->saveState();
    // The first unit is gone before the second one with its ID is made, so the two never share the
    // network.
    before.reset();

    // Bytes that are no saved state are refused and change nothing.
    auto after = std::make_unique<SimVarnelUnit> (*network, id);
    // The answers of the untouched unit, kept to show after the refused loads that not even a part
    // of the bad input was taken over.
    const auto fresh = answersOf (*after);
    // Besides plain rubbish, a complete state with one byte too many: the loader has to notice
    // trailing data as well as missing data.
    std::vector<std::string> garbage { "", "garbage", std::string (4096, '\xff'), state + "x" };

    // Cuts the state at 0, 1, 2, 3, 5, 7, 10, 14, 19, 26 and so on: densely among the first
    // fields, then in growing steps, so a large state doesn't need one load per byte.
    for (size_t cut = 0; cut < state.size(); cut += 1 + cut / 3)
        garbage.push_back (state.substr (0, cut));

    // A length beyond the end, at the first field.
    garbage.push_back (state.substr (0, 22) + "\xff\xff\xff\xff" + state.substr (26));

    for (size_t i = 0; i < garbage.size(); ++i)
        EXPECT_FALSE (after->loadState (garbage[i])) << i;

    EXPECT_EQ (answersOf (*after), fresh);
    ASSERT_TRUE (after->loadState (state));
    EXPECT_EQ (answersOf (*after), expected);
    // Saving again must give the same bytes, which also covers state that none of the requests
    // asks for.
    EXPECT_EQ (after->saveState(), state);
    EXPECT_EQ (after->status.load(), 9u);

    // The damaged flash stays damaged.
    record = recordOf (*after);
    // The record is fetched anew above, since the old one was made for the unit that is gone. The
    // upload itself has to succeed; the damage shows only in the stored bytes.
    ASSERT_TRUE (service->XsendTCPBinaryCommand (record.get(), VARNEL_COMMAND_UPLOAD_FILE, "/media/touch.cfg[0 3 3]", "abc", 3));
    // The first byte is stored inverted: 'a' is 0x61 and becomes 0x9E, while "bc" is kept.
    EXPECT_EQ (after->file ("/media/touch.cfg"), std::string (1, (char) ~'a') + "bc");
}

/** A unit on a real interface takes the family's own ports: in a network namespace of the test's
    own, as a program started on this machine holds them on every address. */
ZUDAZEV_TEST_OWN_PROCESS (SimVarnelUnitOnAnInterfaceTest);

TEST (SimVarnelUnitOnAnInterfaceTest, IdentityAndHeartbeatCarryTheInterfaceMaskAndGateway)
{
    std::string why;
    if (! simEnterOwnNetwork (why))
        GTEST_SKIP() << why;

    // The unit takes the first address; the second is the PC's, to which the socket below is bound
    // to receive the heartbeat.
    SimUnitNetwork network (SimUnitNetwork::Interface { "127.0.0.78", "127.0.0.77", "", "255.255.255.0", "127.0.0.9" });
    const int pc = bindDatagram ("127.0.0.77", network.varnel.serverPort);
    ASSERT_GE (pc, 0);
    SimVarnelUnit unit (network, 0x001C2A0D0005ull);
    EXPECT_EQ (unit.address, "127.0.0.78");
    EXPECT_EQ (unit.identity.deviceModelName, SimVarnelUnit::C_defaultModel);

    // Turns a message into a map from target to text, cut at the first NUL. Bytes that don't
    // decode give an empty map, so the lookups below yield empty strings and fail as plain
    // comparisons.
    const auto segmentsOf = [] (const std::string& bytes)
    {
        SimVarnelWire::Message message;
        std::map<std::string, std::string> segments;

        if (SimVarnelWire::decode (bytes, message))
            for (const auto& segment : message.segments)
                segments[segment.target] = segment.data.substr (0, segment.data.find ('\0'));

        return segments;
    };

    auto info = segmentsOf (exchange (unit.address, network.varnel.controlPort,
                                      encode ("DevInfo", { { "/Int/SrcMac", "00-1C-2A-00-00-01" }, { "/Int/DestMac", "00-00-00-00-00-00" } })));
    EXPECT_EQ (info["/Sys/Subnet"], "255.255.255.0");
    EXPECT_EQ (info["/Sys/Gateway"], "127.0.0.9");
    EXPECT_EQ (info["/Sys/Ip"], "127.0.0.78");
    EXPECT_EQ (info["/Dev/Model"], "GENERIC_VARNEL_DSP");

    unit.sendHeartbeat();
    auto heartbeat = segmentsOf (receiveDatagram (pc, 2000));
    ::close (pc);
    EXPECT_EQ (heartbeat["/Sys/Subnet"], "255.255.255.0");
    EXPECT_EQ (heartbeat["/Sys/Gateway"], "127.0.0.9");
    EXPECT_EQ (heartbeat["/Dev/Model"], "GENERIC_VARNEL_DSP");

    // The identity holds both addresses as four bytes with the leftmost number first, so they are
    // compared as raw memory without a change of byte order.
    const unsigned char mask[4] = { 255, 255, 255, 0 }, gateway[4] = { 127, 0, 0, 9 };
    EXPECT_EQ (std::memcmp (unit.identity.deviceSubnetMask, mask, 4), 0);
    EXPECT_EQ (std::memcmp (unit.identity.deviceGateway, gateway, 4), 0);
}
