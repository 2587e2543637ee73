#include "net/protocols/VarnelServiceFixture.h"
#include "net/support/HostilePeer.h"

namespace XVarnelHeartbeatFloodTestDetail
{
    /** A heartbeat of a made-up unit naming an address and control port of the sender's choice. */
    std::string spoofedHeartbeat (unsigned long long deviceID, const std::string& address, int port)
    {
        return SimVarnelWire::encode ("HeartBeat", { { "/Int/SrcMac", SimVarnelWire::macText (deviceID) },
                                                     { "/Int/DestMac", "00-00-00-00-00-00" },
                                                     { "/Sys/CtrlPort", std::to_string (port) },
                                                     { "/Sys/Status", "0" },
                                                     { "/Sys/Ip", address } });
    }

    /** The listener's events of one unit, in order. */
    std::vector<std::string> eventsOf (const RecordingVarnelDeviceListener& devices, unsigned long long deviceID)
    {
        const auto id = " " + std::to_string (deviceID);
        std::vector<std::string> found;

        for (const auto& event : devices.events.snapshot())
        {
            const auto at = event.find (id);

            if (at != std::string::npos && (at + id.size() == event.size() || event[at + id.size()] == ' '))
                found.push_back (event.substr (0, event.find (' ')));
        }

        return found;
    }

    class XVarnelHeartbeatFloodTest : public QuickVarnelServiceFixture {};
}

using namespace XVarnelHeartbeatFloodTestDetail;

TEST_F (XVarnelHeartbeatFloodTest, AnIdentityRequestRunsBesideTheHeartbeatsAndEndsWithTheirReports)
{
    // Accepts and never answers.
    TestTCPPeer silent ([] (int fd) { NetTestPeer::closedWithin (fd, 10000); });
    const unsigned long long first = 0x001C2A0D0001ull, second = 0x001C2A0D0002ull;

    const auto start = juce::Time::getMillisecondCounter();
    deliver (spoofedHeartbeat (first, "127.0.0.1", silent.port));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u) << "the heartbeat path waited for the unit";
    EXPECT_EQ (eventsOf (devices, first), (std::vector<std::string> { "heartbeat", "new" })) << "the online count waits for the request";
    ASSERT_TRUE (waitUntil ([&] { return service->XgetIdentityRequestCount() == 1; }));

    // A second unit at the address that is being asked is not asked meanwhile: it is counted
    // online at once.
    deliver (spoofedHeartbeat (second, "127.0.0.1", silent.port));
    EXPECT_EQ (eventsOf (devices, second), (std::vector<std::string> { "heartbeat", "new", "online" }));
    EXPECT_EQ (service->XgetIdentityRequestCount(), 1);
    EXPECT_EQ (logCount ("Identity request to 127.0.0.1 for " + juce::String (second) + " not sent: 1 requests run, 1 of them to that address"), 1);

    // The request gives up within its own limit (the connection's first keep-alive may hold the
    // link its 3 s first), and the heartbeat's reports follow in their order.
    ASSERT_TRUE (devices.events.waitFor ("online " + std::to_string (first), 1, 6000));
    EXPECT_EQ (eventsOf (devices, first), (std::vector<std::string> { "heartbeat", "new", "failed", "online" }));
    EXPECT_EQ (logCount ("XVarnelService::xhandleHeartBeatMessage: Error getting device info from device"), 1);
    EXPECT_TRUE (waitUntil ([&] { return service->XgetIdentityRequestCount() == 0; }));

    // A unit that answers: its record, and an online count after it. The keep-alive answers of
    // the control connection the request made count it online too, wherever they fall (one may
    // come before the record), and open its update connection.
    auto& unit = addUnit (0x001C2A0D0003ull);
    unit.sendHeartbeat (0);
    const auto onlineAfterInfo = [&]
    {
        const auto events = eventsOf (devices, unit.deviceID);
        const auto info = std::find (events.begin(), events.end(), "info");
        return std::find (info, events.end(), "online") != events.end();
    };
    ASSERT_TRUE (waitUntil (onlineAfterInfo));
    const auto events = eventsOf (devices, unit.deviceID);
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (std::vector<std::string> (events.begin(), events.begin() + 2), (std::vector<std::string> { "heartbeat", "new" }));
    EXPECT_EQ (std::count (events.begin(), events.end(), "info"), 1);
}

TEST_F (XVarnelHeartbeatFloodTest, SpoofedHeartbeatsNamingSilentPortsNeverHoldUpAGenuineUnit)
{
    auto& unit = addUnit (0x001C2A0B00AAull);
    const auto genuine = "online " + std::to_string (unit.deviceID);

    // Twelve addresses that accept and never answer, and 300 made-up units naming them, from a
    // process of their own at 100 heartbeats a second.
    HostilePeer::Plan plan;
    const int addresses = 12, spoofs = 300;
    std::vector<std::string> named;
    plan.datagrams.resize ((size_t) spoofs);

    for (int a = 0; a < addresses; ++a)
    {
        int port = 0;
        named.push_back ("127.0.0." + std::to_string (60 + a));
        const int fd = HostilePeer::listenOn (named.back(), port);
        ASSERT_GE (fd, 0);
        plan.listeners.push_back (fd);

        for (int n = a; n < spoofs; n += addresses)
            plan.datagrams[(size_t) n] = spoofedHeartbeat (0x001C2A0D1000ull + (unsigned) n, named.back(), port);
    }

    plan.datagramPort = service->XgetServerPort();
    plan.datagramIntervalMs = 10;
    plan.datagramCount = spoofs;
    // The silent ports stay open until the test is done (or this long).
    plan.lifetimeMs = 20000;
    HostilePeer peer (plan);
    ASSERT_TRUE (peer.started());

    // Once the flood is on, the genuine unit beats 30 times; every beat is heard within a second.
    ASSERT_TRUE (devices.events.waitFor ("heartbeat ", 8, 3000));
    int heard = 0;

    for (int beat = 0; beat < 30; ++beat)
    {
        const auto before = devices.events.count (genuine);
        unit.sendHeartbeat (0);
        heard += devices.events.waitFor (genuine, before + 1, 1000) ? 1 : 0;
    }

    EXPECT_EQ (heard, 30);

    const auto report = peer.finish();
    EXPECT_GE (devices.events.count ("heartbeat "), (size_t) spoofs) << "every spoofed heartbeat was heard";
    ASSERT_TRUE (report.complete);
    EXPECT_EQ (report.datagramsSent, spoofs);
    EXPECT_GE (report.accepted, XVarnelService::C_maximumIdentityRequests) << "requests to the silent units ran";
    EXPECT_LE (report.mostOpen, XVarnelService::C_maximumIdentityRequests);
    EXPECT_GE (report.mostOpen, 2) << "side by side";
    EXPECT_LE (report.mostOpenOnOneListener, XVarnelService::C_identityRequestsPerAddress);
    EXPECT_LT (report.longestHeldMs, 4500) << "a request held a silent unit's port beyond its limit";

    // The requests end, and the genuine unit's next beat has its identity asked and read. (While
    // the flood kept every request slot busy it may have found none free: its beats were still
    // heard and counted.)
    EXPECT_TRUE (waitUntil ([&] { return service->XgetIdentityRequestCount() == 0; }, 6000));
    unit.sendHeartbeat (0);
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));

    // Every spoofed unit that was asked reported its failure before its online count.
    int failedUnits = 0;

    for (int n = 0; n < spoofs; ++n)
    {
        const auto events = eventsOf (devices, 0x001C2A0D1000ull + (unsigned) n);
        const auto failed = std::find (events.begin(), events.end(), "failed");

        if (failed == events.end())
            continue;

        ++failedUnits;
        EXPECT_NE (std::find (failed, events.end(), "online"), events.end()) << n;
        EXPECT_EQ (std::find (events.begin(), failed, "online"), failed) << n;
    }

    EXPECT_GE (failedUnits, report.accepted);
}
