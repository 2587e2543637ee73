#include "net/protocols/VarnelServiceFixture.h"

#include "net/XTCPVarnelClient.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace XVarnelServiceTestDetail
{
    using SimVarnelWire::encode;

    const std::string pcMac = "00-1C-2A-00-00-01";

    std::string keyOf (const std::string& target)
    {
        return std::to_string (juce::String (target).hashCode64());
    }

    std::string heartbeat (const std::string& source, const std::vector<SimVarnelWire::Segment>& rest)
    {
        std::vector<SimVarnelWire::Segment> segments { { "/Int/SrcMac", source } };
        segments.insert (segments.end(), rest.begin(), rest.end());
        return encode ("HeartBeat", segments);
    }
}

namespace XVarnelServiceTestDetail
{
using SimVarnelWire::encode;

class XVarnelServiceTest : public VarnelServiceFixture {};

TEST_F (XVarnelServiceTest, HeartbeatLeadsToIdentityUpdateConnectionAndPushedValues)
{
    auto& unit = addUnit (0x001C2A0B0001ull);
    const auto id = std::to_string (unit.deviceID);
    const std::string level = "/DSP/LEVEL/3/0/1/0/2", logic = "/CTL/GATE/4/0/0/0/1";
    values.setTargets ({ level, logic });

    unit.status = 5;
    unit.identity.samplingRate = 1; // 96 kHz
    unit.sendHeartbeat (5);
    // The heartbeat counts the unit online once its identity is in. The control connection's
    // keep-alive answers count it online too and open the update connection ("allow"), on the
    // pool's reader, so those may come before the identity: the order is checked without them,
    // then an online count after the identity.
    const auto onlineAfterInfo = [&]
    {
        const auto events = devices.events.snapshot();
        const auto info = std::find (events.begin(), events.end(), "info " + id);
        return std::find (info, events.end(), "online " + id + " 5") != events.end();
    };
    ASSERT_TRUE (waitUntil (onlineAfterInfo));
    std::vector<std::string> events;

    for (const auto& event : devices.events.snapshot())
        if (event.rfind ("online ", 0) != 0 && event.rfind ("allow ", 0) != 0 && event.rfind ("subscribed ", 0) != 0)
            events.push_back (event);

    events.resize (3);
    EXPECT_EQ (events,
               (std::vector<std::string> { "heartbeat " + id, "new " + id + " GENERIC_VARNEL_DSP " + unit.address + " 127.0.0.1 255.0.0.0 fixed "
                                                                + std::to_string (network->varnel.controlPort),
                                           "info " + id }));

    // The identity came from "DevInfo" on the unit's control port.
    EXPECT_EQ (unit.receivedWords ("control"), (std::vector<std::string> { "DevInfo" }));
    std::vector<SimVarnelWire::Segment> request;

    for (const auto& received : unit.received())
        if (received.message.word == "DevInfo")
            request = received.message.segments;

    EXPECT_EQ (request, (std::vector<SimVarnelWire::Segment> { { "/Int/SrcMac", pcMac }, { "/Int/DestMac", "00-00-00-00-00-00" } }));
    const auto record = devices.lastRecord();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->deviceID, unit.deviceID);
    EXPECT_EQ (record->deviceIPString, juce::String (unit.address));
    EXPECT_EQ (record->deviceBroadcastString, "127.255.255.255");
    EXPECT_EQ (record->controlPort, network->varnel.controlPort);
    EXPECT_EQ (record->updatePort, network->varnel.updatePort);
    EXPECT_EQ (record->deviceModelName, "GENERIC_VARNEL_DSP");
    EXPECT_EQ (record->deviceVersion, unit.identity.deviceVersion);
    EXPECT_EQ (record->serialNumber, unit.identity.serialNumber);
    EXPECT_EQ (record->samplingRate, 1);

    // The update connection opens with the subscriptions; a subscribed value set on the unit
    // comes back as a pushed value keyed by its target.
    ASSERT_TRUE (waitUntil ([&] { return unit.subscriptions().size() == 2; }));
    EXPECT_EQ (unit.subscriptions(), (std::vector<std::string> { level, logic }));
    unit.setValue (level, "-12");
    unit.setValue (logic, "on", true);
    ASSERT_TRUE (values.events.waitFor ("value ", 2));
    EXPECT_EQ (values.events.with ("value "), (std::vector<std::string> { "value " + id + " " + keyOf (level) + " -12",
                                                                          "value " + id + " " + keyOf (logic) + " on" }));
    EXPECT_EQ (devices.events.count ("allow " + id), 2u);
    EXPECT_EQ (devices.events.count ("subscribed " + id), 1u) << "the listeners hear of the one update connection made";
}

// A known unit is asked for its identity only while no control connection to it lives; one
// heard again after going offline (its proxy awaits its identity) is asked over a live one too:
// it may have restarted as another.
TEST_F (XVarnelServiceTest, AUnitAwaitingItsIdentityIsAskedOverALiveControlConnection)
{
    auto& unit = addUnit (0x001C2A0B0011ull);
    unit.sendHeartbeat();
    ASSERT_TRUE (waitUntil ([&] { return unit.receivedWords ("control") == std::vector<std::string> { "DevInfo" }; }));
    ASSERT_TRUE (waitUntil ([&] { return devices.events.count ("online " + std::to_string (unit.deviceID) + " 0") >= 1; }));

    devices.answerNewUnit = false;
    unit.clearReceived();
    const auto onlineCounts = [&] { return devices.events.count ("online " + std::to_string (unit.deviceID) + " 0"); };

    struct Case { bool awaited; std::vector<std::string> asked; };
    const Case cases[] = { { false, {} }, { true, { "DevInfo" } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.awaited ? "awaited" : "known");
        devices.answerIdentityAwaited = c.awaited;

        // The request before has ended: while its thread holds the unit's one place a new ask
        // is not sent (on a loaded machine it may still be ending).
        ASSERT_TRUE (waitUntil ([&] { return service->XgetIdentityRequestCount() == 0; }));
        const auto before = onlineCounts();
        unit.sendHeartbeat();
        ASSERT_TRUE (waitUntil ([&] { return onlineCounts() > before; }));
        EXPECT_EQ (unit.receivedWords ("control"), c.asked);
        unit.clearReceived();
    }
}

TEST_F (XVarnelServiceTest, HeartbeatsThatDoNotCount)
{
    const std::string unit = "00-1C-2A-0B-00-02", id = std::to_string (0x001C2A0B0002ull);
    const std::vector<SimVarnelWire::Segment> address { { "/Sys/Ip", "127.0.0.9" }, { "/Sys/CtrlPort", "19150" } };

    struct Case { const char* name; std::string datagram; std::vector<std::string> events; };
    auto withDestination = [&] (const std::string& destination, std::vector<SimVarnelWire::Segment> rest)
    {
        rest.insert (rest.begin(), { "/Int/DestMac", destination });
        return heartbeat (unit, rest);
    };

    devices.answerNewUnit = false;
    devices.answerRequestInfo = false;

    const Case cases[] = {
        { "to all", withDestination ("00-00-00-00-00-00", { address[0], address[1], { "/Sys/Status", "3" } }), { "heartbeat " + id, "online " + id + " 3" } },
        { "to the PC", withDestination (pcMac, address), { "heartbeat " + id, "online " + id + " 0" } },
        { "to another unit", withDestination ("00-1C-2A-99-99-99", address), {} },
        { "the PC's own", heartbeat (pcMac, { { "/Int/DestMac", "00-00-00-00-00-00" }, address[0], address[1] }), {} },
        { "without address", withDestination ("00-00-00-00-00-00", { address[1] }), {} },
        { "control port 0", withDestination ("00-00-00-00-00-00", { address[0], { "/Sys/CtrlPort", "0" } }), {} },
        { "status before the destination", heartbeat (unit, { { "/Sys/Status", "7" }, { "/Int/DestMac", "00-00-00-00-00-00" }, address[0], address[1] }),
          { "heartbeat " + id, "online " + id + " 0" } },
        { "source not a MAC", heartbeat ("nonsense", { { "/Int/DestMac", "00-00-00-00-00-00" }, address[0], address[1] }), {} },
    };

    for (const auto& c : cases)
    {
        devices.events.clear();
        deliver (c.datagram);
        EXPECT_EQ (devices.events.snapshot(), c.events) << c.name;
    }

    // A repeat the manager calls ignorable ends there.
    devices.answerIgnore = true;
    devices.events.clear();
    deliver (cases[0].datagram);
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + id }));
}

TEST_F (XVarnelServiceTest, BadDatagramsAreLoggedAndGoNoFurther)
{
    struct Case { const char* name; std::string bytes; const char* logged; };
    const Case cases[] = {
        { "unterminated message ID", "\x1bHeartBeat <12/Int/SrcMac:x\r", "XVarnelService->XudpMessageHandler: Error processing heartbeat message" },
        { "no stop byte", "\x1bHeartBeat /Int/SrcMac:x", "XVarnelService->XudpMessageHandler: Invalid command. Skipping message" },
        { "unknown word", "\x1bHeartbeat /Int/SrcMac:x\r", "XVarnelService->XudpMessageHandler: Invalid command. Skipping message" },
        { "segment without colon", std::string ("\x1bHeartBeat /Int/SrcMac;/Int/DestMac:00-00-00-00-00-00") + '\0' + "\r",
          "XVarnelMessage::XinterpretNextSegment: Found target without data separator" },
        { "not a UDP command", "\x1bSet /Dev/Mute:1\r", "XVarnelService->XudpMessageHandler: Unexpected Message Command for UDP:9" },
        { "reset to another unit", encode ("Reset", { { "/Int/SrcMac", "00-1C-2A-0B-00-03" }, { "/Int/DestMac", "00-1C-2A-99-99-99" } }),
          "XVarnelService->XudpMessageHandler: Error processing UDP device reset message" },
        { "ethernet setup with a bad address", encode ("SetEthernet", { { "/Int/SrcMac", "00-1C-2A-0B-00-03" }, { "/Int/DestMac", pcMac }, { "/Sys/Ip", "10.0.0.300" } }),
          "XVarnelService->XudpMessageHandler: Error processing UDP device ethernet setup message" },
    };

    for (const auto& c : cases)
    {
        const auto before = logCount (c.logged);
        deliver (c.bytes);
        EXPECT_EQ (logCount (c.logged), before + 1) << c.name;
    }

    EXPECT_TRUE (devices.events.snapshot().empty());
}

TEST_F (XVarnelServiceTest, UDPTestsAnsweredBothWays)
{
    auto& unit = addUnit (0x001C2A0B0004ull);

    // The unit asks the PC: the PC answers by broadcast with the unit as destination.
    unit.sendDatagram (encode ("Run", { { "/Int/SrcMac", SimVarnelWire::macText (unit.deviceID) }, { "/Int/DestMac", pcMac }, { "/Int/UdpTest", "1" } }));
    ASSERT_TRUE (unit.waitForRequests ("udp", 1));
    const auto answer = unit.received()[0].message;
    EXPECT_EQ (answer.word, "Run");
    EXPECT_EQ (answer.segments, (std::vector<SimVarnelWire::Segment> { { "/Int/SrcMac", pcMac }, { "/Int/DestMac", SimVarnelWire::macText (unit.deviceID) },
                                                                      { "/Int/UdpTestResp", "1" } }));

    // The unit answers a test of the PC's.
    deliver (encode ("Run", { { "/Int/SrcMac", SimVarnelWire::macText (unit.deviceID) }, { "/Int/DestMac", pcMac }, { "/Int/UdpTestResp", "1" } }));
    EXPECT_EQ (devices.events.count ("udptest " + std::to_string (unit.deviceID)), 1u);
}

TEST_F (XVarnelServiceTest, KeepAliveAnswersOpenUpdateConnections)
{
    auto& unit = addUnit (0x001C2A0B0005ull);
    const auto keepAlive = [&] (unsigned long long id, int port, int status)
    {
        auto bytes = encode ("KeepAlive", { { "/Sys/UpdatePort", std::to_string (network->varnel.updatePort) }, { "/Sys/Status", std::to_string (status) } });
        juce::MemoryBlock block (bytes.data(), bytes.size());
        service->XvarnelMessageHandler (id, unit.address, port, block, (unsigned int) bytes.size());
    };

    struct Case { const char* name; unsigned long long id; int port; int status; bool online; int connections; };
    const Case cases[] = {
        { "status 32: no update connection", unit.deviceID, network->varnel.controlPort, 32, true, 0 },
        { "unit 99: never", 99, network->varnel.controlPort, 0, true, 0 },
        { "on the update port: ignored", unit.deviceID, network->varnel.updatePort, 0, false, 0 },
        { "on the control port", unit.deviceID, network->varnel.controlPort, 0, true, 1 },
    };

    for (const auto& c : cases)
    {
        devices.events.clear();
        keepAlive (c.id, c.port, c.status);
        EXPECT_EQ (devices.events.count ("online "), c.online ? 1u : 0u) << c.name;
        juce::Thread::sleep (100);
        EXPECT_EQ (unit.updateConnectionCount(), c.connections) << c.name;
    }

    // Without subscription targets the connection opens with the bare keep-alive.
    ASSERT_TRUE (unit.waitForRequests ("update", 1));
    EXPECT_EQ (unit.receivedWords ("update", true)[0], "KeepAlive");
}

TEST_F (XVarnelServiceTest, HeartbeatFloodWhileListenersChange)
{
    std::vector<SimVarnelUnit*> flooding;

    for (int i = 0; i < 4; ++i)
        flooding.push_back (&addUnit (0x001C2A0B1000ull + (unsigned long long) i));

    // Listeners come and go while the processors call them, for as long as the flood lasts.
    RecordingVarnelDeviceListener extra[4];
    {
        std::atomic<int> running { 8 }, sent { 0 };
        std::vector<std::thread> senders;

        for (int t = 0; t < 8; ++t)
            senders.emplace_back ([&, t]
            {
                // A unit heartbeat every millisecond per thread, yet never more than 128 unheard:
                // the server queues 256 and drops beyond that by design (logged), which a loaded
                // machine would reach; this way every heartbeat must arrive.
                for (int n = 0; n < 200; ++n)
                {
                    waitUntil ([&] { return sent - (int) devices.events.count ("heartbeat ") < 128; });
                    ++sent;
                    flooding[(size_t) (t % 4)]->sendHeartbeat ((unsigned) (n % 2 == 0 ? 0 : 2));
                    juce::Thread::sleep (1);
                }

                --running;
            });

        for (int round = 0; running > 0; ++round)
        {
            auto& listener = extra[round % 4];

            if (round % 2 == 0)
                service->XaddDeviceServiceListener (&listener);
            else
                service->XremoveDeviceServiceListener (&listener);

            juce::Thread::yield();
        }

        for (auto& listener : extra)
            service->XremoveDeviceServiceListener (&listener);

        for (auto& sender : senders)
            sender.join();
    }

    EXPECT_TRUE (devices.events.waitFor ("heartbeat ", 1600)) << devices.events.count ("heartbeat ");

    // Every unit was asked who it is and counted online; the listeners that were listed at
    // times heard some of it.
    for (auto* unit : flooding)
    {
        const auto id = std::to_string (unit->deviceID);
        EXPECT_TRUE (devices.events.waitFor ("info " + id)) << id;
        EXPECT_TRUE (devices.events.waitFor ("online " + id)) << id;
        EXPECT_GE (unit->receivedWords ("control").size(), 1u) << id;
    }

    size_t heardByExtras = 0;

    for (auto& listener : extra)
        heardByExtras += listener.events.count ("heartbeat ");

    EXPECT_GT (heardByExtras, 0u);

    // Removed listeners hear nothing more: a later heartbeat reaches the fixture's listener only.
    const auto before = devices.events.count ("heartbeat ");
    flooding[0]->sendHeartbeat (0);
    ASSERT_TRUE (devices.events.waitFor ("heartbeat ", before + 1));
    size_t heardAfter = 0;

    for (auto& listener : extra)
        heardAfter += listener.events.count ("heartbeat ");

    EXPECT_EQ (heardAfter, heardByExtras);
}
} // namespace XVarnelServiceTestDetail
