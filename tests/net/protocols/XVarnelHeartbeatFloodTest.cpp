#include "net/protocols/VarnelServiceFixture.h"
#include "net/support/HostilePeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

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

    /** The family's own waits: a keep-alive answered within 3 s, an identity request within 10 s. */
    class XVarnelTricklingHostsTest : public VarnelServiceFixture {};

    /** Hosts that accept every connection and then send a blank every 200 ms, never an answer,
        until the program closes the connection; how long each connection was held. */
    class TricklingHosts
    {
    public:
        explicit TricklingHosts (const std::vector<std::string>& addresses)
        {
            for (const auto& address : addresses)
            {
                int port = 0;
                listeners.push_back (HostilePeer::listenOn (address, port));
                ports.push_back (port);
            }

            thread = std::thread ([this] { run(); });
        }

        ~TricklingHosts()
        {
            stopping = true;
            thread.join();

            for (const auto& held : open)
                ::close (held.fd);

            for (int fd : listeners)
                ::close (fd);
        }

        bool ok() const { return std::find (listeners.begin(), listeners.end(), -1) == listeners.end(); }

        /** Connections accepted; the longest one the program held before it closed it (ms). */
        int accepted() { const std::lock_guard<std::mutex> guard (lock); return acceptedCount; }
        juce::uint32 longestHeldMs() { const std::lock_guard<std::mutex> guard (lock); return longest; }

        std::vector<int> ports;

    private:
        struct Held { int fd; juce::uint32 since; };

        void run()
        {
            auto nextBlank = juce::Time::getMillisecondCounter();

            while (! stopping)
            {
                std::vector<pollfd> entries;

                for (int fd : listeners)
                    entries.push_back ({ fd, POLLIN, 0 });

                for (const auto& held : open)
                    entries.push_back ({ held.fd, POLLIN, 0 });

                ::poll (entries.data(), (nfds_t) entries.size(), 20);
                const auto now = juce::Time::getMillisecondCounter();

                for (size_t i = 0; i < listeners.size(); ++i)
                    if ((entries[i].revents & POLLIN) != 0)
                        if (const int fd = ::accept (listeners[i], nullptr, nullptr); fd >= 0)
                        {
                            open.push_back ({ fd, now });
                            const std::lock_guard<std::mutex> guard (lock);
                            ++acceptedCount;
                        }

                for (size_t i = 0; i < open.size();)
                {
                    char chunk[4096];
                    const auto n = ::recv (open[i].fd, chunk, sizeof (chunk), MSG_DONTWAIT);

                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    {
                        {
                            const std::lock_guard<std::mutex> guard (lock);
                            longest = std::max (longest, now - open[i].since);
                        }

                        ::close (open[i].fd);
                        open.erase (open.begin() + (long) i);
                        continue;
                    }

                    ++i;
                }

                if (now >= nextBlank)
                {
                    nextBlank = now + 200;

                    for (const auto& held : open)
                        ::send (held.fd, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
        }

        std::vector<int> listeners;
        std::vector<Held> open;
        std::thread thread;
        std::atomic<bool> stopping { false };
        std::mutex lock;
        int acceptedCount = 0;
        juce::uint32 longest = 0;
    };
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

TEST_F (XVarnelTricklingHostsTest, SpoofedHeartbeatsNamingTricklingHostsHoldAGenuineUnitsIdentityOnlyWhileTheyLast)
{
    // Eight addresses that answer every connection with a blank every 200 ms, and made-up units
    // naming them, 20 heartbeats a second for 4 s: every identity request the service may run
    // at once (one per address) goes to them.
    std::vector<std::string> addresses;

    for (int a = 0; a < XVarnelService::C_maximumIdentityRequests; ++a)
        addresses.push_back ("127.0.0." + std::to_string (80 + a));

    TricklingHosts hosts (addresses);
    ASSERT_TRUE (hosts.ok());
    auto& unit = addUnit (0x001C2A0B00BBull);
    const auto info = "info " + std::to_string (unit.deviceID);
    int spoofed = 0;

    for (auto end = juce::Time::getMillisecondCounter() + 4000; juce::Time::getMillisecondCounter() < end;)
    {
        const auto a = (size_t) spoofed % addresses.size();
        deliver (spoofedHeartbeat (0x001C2A0D2000ull + (unsigned) spoofed, addresses[a], hosts.ports[a]));

        if (++spoofed % 20 == 0)
            unit.sendHeartbeat (0);

        juce::Thread::sleep (50);
    }

    ASSERT_TRUE (waitUntil ([&] { return hosts.accepted() >= (int) addresses.size(); }, 1000)) << "the requests went to the trickling hosts";
    // Today every request goes to the trickling hosts while they last (said, not required: a
    // fairer share of the requests would read the genuine unit sooner).
    std::printf ("[ trickling hosts ] the genuine identity read %u times during the flood\n", (unsigned) devices.events.count (info));

    // Once the spoofed heartbeats stop, the requests end by their limit (the link's first
    // keep-alive may take its 3 s of it first), and a beat of the genuine unit has its identity
    // read: within 15 s of the flood's end.
    const auto floodEnded = juce::Time::getMillisecondCounter();
    bool read = false;

    while (! read && juce::Time::getMillisecondCounter() - floodEnded < 15000)
    {
        unit.sendHeartbeat (0);
        read = devices.events.waitFor (info, 1, 1000);
    }

    EXPECT_TRUE (read) << "the genuine unit's identity was not read within 15 s of the flood's end";
    EXPECT_LT (juce::Time::getMillisecondCounter() - floodEnded, 15000u);
    std::printf ("[ trickling hosts ] the genuine identity read %u ms after the flood's end; the longest request held %u ms\n",
                 juce::Time::getMillisecondCounter() - floodEnded, hosts.longestHeldMs());
    EXPECT_TRUE (waitUntil ([&] { return service->XgetIdentityRequestCount() == 0; }, 15000));

    // No trickling host held a request (with its connect and keep-alive) beyond the limit.
    EXPECT_LE (hosts.longestHeldMs(), (juce::uint32) network->varnel.identityRequestLimitMs + 1500) << "a trickle held a request";
}
