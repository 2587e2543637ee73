// A Brimcastel unit announcing itself beside strangers on the site's network, in real time on
// loopback: the program's own list on a port of its own and the service's own thread, a
// simulated unit announcing once a second, and senders of one record each naming a made-up
// unit at their own address (refusing the connect, taking none and refusing nothing, or taking
// it and never answering the handshake), or naming no unit. Each case prints the time from the
// flood's start to the unit's stream, and what the discovery held meanwhile.

#include "net/protocols/BrimcastelServiceFixture.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "support/ProcessFootprint.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

// Under ThreadSanitizer the list takes a fraction of the announcements the other builds take:
// the times it is held to are so many times longer there.
#if defined(__SANITIZE_THREAD__)
 #define XBRIMCASTEL_REALTIME_SLOWER 3
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define XBRIMCASTEL_REALTIME_SLOWER 3
 #endif
#endif

#ifndef XBRIMCASTEL_REALTIME_SLOWER
 #define XBRIMCASTEL_REALTIME_SLOWER 1
#endif

namespace XBrimcastelDiscoveryRealTimeTestDetail
{
using BrimcastelFlood::announcement;
const auto& type = BrimcastelFlood::C_type;
const auto strangerAddress = BrimcastelFlood::sender;

std::string madeUpDescription (juce::uint64 id, const std::string& host)
{
    char mac[18];
    std::snprintf (mac, sizeof (mac), "%02X:%02X:%02X:%02X:%02X:%02X", 0x02u, (unsigned) (id >> 32) & 0xFF, (unsigned) (id >> 24) & 0xFF,
                   (unsigned) (id >> 16) & 0xFF, (unsigned) (id >> 8) & 0xFF, (unsigned) id & 0xFF);
    return std::string ("AMP-") + mac + "-" + host;
}

/** Hosts that take the connect and never answer the handshake: listeners on one thread that
    accept and hold every connection open, silent. */
class HungHosts
{
public:
    HungHosts (int count, int port)
    {
        for (int k = 0; k < count; ++k)
        {
            const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
            const int reuse = 1;
            ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
            sockaddr_in where {};
            where.sin_family = AF_INET;
            where.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, strangerAddress (k).c_str(), &where.sin_addr);
            ok = ok && ::bind (fd, reinterpret_cast<sockaddr*> (&where), sizeof where) == 0 && ::listen (fd, 64) == 0;
            listeners.push_back (fd);
        }

        thread = std::thread ([this]
        {
            std::vector<pollfd> fds;

            for (auto fd : listeners)
                fds.push_back ({ fd, POLLIN, 0 });

            while (! stopping)
            {
                if (::poll (fds.data(), fds.size(), 50) <= 0)
                    continue;

                for (auto& p : fds)
                    if ((p.revents & POLLIN) != 0)
                        if (const int held = ::accept (p.fd, nullptr, nullptr); held >= 0)
                            accepted.push_back (held);
            }
        });
    }

    ~HungHosts()
    {
        stopping = true;
        thread.join();

        for (auto fd : accepted)
            ::close (fd);

        for (auto fd : listeners)
            ::close (fd);
    }

    bool ok = true;

private:
    std::vector<int> listeners, accepted;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** How the strangers' hosts take a try. */
enum class Hosts { refusing, silent, hung, namingNoUnit };

struct Flood
{
    const char* name;
    int strangers;
    int perSecond;
    Hosts hosts;
    /** Each announcement names a new made-up unit. */
    bool changingIDs = false;
};

/** What one run measured: the stream's time from the flood's start (-1: none within the limit),
    and the most the process and the discovery held beyond what they held before. */
struct Measured
{
    /** From the flood's start, and from the unit's first announcement. */
    int streamMs = -1, afterFirstHeardMs = -1;
    int threads = 0;
    double rssMB = 0;
    /** What the program holds on its heap (the sanitizer's count; 0 without one). */
    double heapMB = 0;
    int connections = 0, tries = 0, workers = 0;
};

int threadCount()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("Threads:", 0) == 0)
            return std::stoi (line.substr (8));

    return 0;
}

double rssMB()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

class XBrimcastelDiscoveryRealTimeTest : public BrimcastelServiceFixture
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        // The family's own limits: a try as long as on a site.
        const auto port = net.brimcastel.unitPort;
        net.brimcastel = XBrimcastelNetworkPlan {};
        net.brimcastel.unitPort = unitPort = port;
    }

    void SetUp() override
    {
        BrimcastelServiceFixture::SetUp();

        for (int k = 0; k < 1024; ++k)
        {
            senders.push_back (std::make_unique<juce::DatagramSocket>());
            ASSERT_TRUE (senders.back()->bindToPort (0, strangerAddress (k))) << strangerAddress (k);
        }
    }

    void TearDown() override
    {
        senders.clear();
        BrimcastelServiceFixture::TearDown();
    }

    /** The service started anew, with the program's own list on a port of its own. */
    int restartService()
    {
        if (service != nullptr)
        {
            service->XremoveDeviceServiceListener (&devices);
            service->XremoveDSPServiceListener (&values);
        }

        XBrimcastelService::XshutdownService();
        auto plan = network->brimcastel;
        plan.discoveryService = type;
        plan.discoveryPort = 0;
        juce::Array<int> failed;

        if (! XBrimcastelService::XstartService (plan, &pc, failed) || ! failed.isEmpty())
            return -1;

        service = XBrimcastelService::XgetInstance();
        service->XaddDeviceServiceListener (&devices);
        service->XaddDSPServiceListener (&values);
        service->XstartDiscovery();
        return plan.discoveryPort;
    }

    /** One run: the service started, the flood and the unit's announcements (the first phaseMs
        after the flood's start, then once a second) for at most limitMs. before: the unit is
        reached before the flood, and restarts (ending its stream) 3 s into it. */
    Measured run (const Flood& flood, int phaseMs, int limitMs, bool before = false)
    {
        Measured measured;
        const int port = restartService();
        EXPECT_GT (port, 0);

        if (port <= 0)
            return measured;

        auto& unit = addUnit (0x001C2A0C0A00ull + (juce::uint64) units.size());
        juce::DatagramSocket fromUnit;
        EXPECT_TRUE (fromUnit.bindToPort (0, unit.address));
        const auto genuine = announcement ("unit", unit.description());
        const auto announceUnit = [&] { fromUnit.write ("127.0.0.1", port, genuine.data(), (int) genuine.size()); };

        if (before)
        {
            for (int i = 0; i < 10 && unit.streamCount() == 0; ++i)
            {
                announceUnit();
                unit.waitForStream (1000);
            }

            EXPECT_EQ (unit.streamCount(), 1) << "not reached before the flood";
        }

        std::unique_ptr<HungHosts> hung;
        std::vector<std::unique_ptr<SilentHost>> silent;

        if (flood.hosts == Hosts::hung)
            hung = std::make_unique<HungHosts> (flood.strangers, unitPort);

        if (flood.hosts == Hosts::silent)
            for (int k = 0; k < flood.strangers; ++k)
                silent.push_back (std::make_unique<SilentHost> (strangerAddress (k), unitPort));

        const auto threadsBefore = threadCount();
        const auto rssBefore = rssMB();
        const auto heap = [] { return (double) ProcessFootprint::allocatedBytes().value_or (0) / (1024.0 * 1024.0); };
        const auto heapBefore = heap();
        std::atomic<bool> stop { false };
        std::atomic<juce::int64> startedMs { 0 };

        // The strangers' datagrams spread over each second, and the unit's once a second.
        std::thread sending ([&]
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            startedMs = (juce::int64) start;
            juce::int64 sent = 0, unitSent = 0, generation = 0;

            while (! stop)
            {
                const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

                // First in its round: last, it would meet the list's queue just filled by the
                // round (on a site the two interleave).
                if (elapsed >= phaseMs + 1000.0 * (double) unitSent)
                {
                    announceUnit();
                    ++unitSent;
                }

                for (const auto due = (juce::int64) (elapsed * flood.strangers * flood.perSecond / 1000.0); sent < due; ++sent)
                {
                    const int k = (int) (sent % flood.strangers);
                    generation = flood.changingIDs ? sent : k;
                    const auto host = strangerAddress (k);
                    const auto bytes = flood.hosts == Hosts::namingNoUnit
                                           ? announcement ("junk-" + std::to_string (k), "junk " + std::to_string (k))
                                           : announcement ("made-up-" + std::to_string (generation), madeUpDescription ((juce::uint64) generation, host));
                    senders[(size_t) k]->write ("127.0.0.1", port, bytes.data(), (int) bytes.size());
                }

                juce::Thread::sleep (2);
            }
        });

        while (startedMs.load() == 0)
            juce::Thread::yield();

        if (before)
        {
            // 3 s in, the unit restarts: its stream ends, and comes back.
            while (juce::Time::getMillisecondCounterHiRes() < (double) startedMs.load() + 3000)
                juce::Thread::sleep (10);

            unit.endConnections();
            EXPECT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));
        }

        const auto from = before ? juce::Time::getMillisecondCounterHiRes() : (double) startedMs.load();

        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (unit.streamCount() > 0)
            {
                measured.streamMs = (int) (now - from);
                measured.afterFirstHeardMs = before ? measured.streamMs : measured.streamMs - phaseMs;
                break;
            }

            if (now - from > limitMs)
                break;

            measured.threads = juce::jmax (measured.threads, threadCount() - threadsBefore);
            measured.rssMB = juce::jmax (measured.rssMB, rssMB() - rssBefore);
            measured.heapMB = juce::jmax (measured.heapMB, heap() - heapBefore);
            const auto counts = service->XgetDiscoveryCounts();
            measured.connections = juce::jmax (measured.connections, counts.connections);
            measured.tries = juce::jmax (measured.tries, counts.tries);
            measured.workers = juce::jmax (measured.workers, counts.workers);
            juce::Thread::sleep (20);
        }

        stop = true;
        sending.join();

        const auto outcome = measured.streamMs >= 0 ? "stream after " + std::to_string (measured.streamMs) + " ms ("
                                                          + std::to_string (measured.afterFirstHeardMs) + " ms after its first announcement)"
                                                    : "no stream in " + std::to_string (limitMs / 1000) + " s";
        std::printf ("[ strangers ] %s: %d, %d a second, unit first heard at +%d ms: %s, threads +%d, heap +%.1f MB (RSS +%.1f MB), "
                     "connections %d, tries %d, workers %d\n",
                     flood.name, flood.strangers, flood.perSecond, phaseMs, outcome.c_str(),
                     measured.threads, measured.heapMB, measured.rssMB, measured.connections, measured.tries, measured.workers);
        std::fflush (stdout);
        return measured;
    }

    /** The ceilings the README states of what the discovery holds beside a flood: at most
        eight tries at once (each a thread, and at a host that took the connect a connection),
        and as many threads of tries that ended still on their way out; the unit's two
        connections; the tries of the listed units and C_maximumRememberedTries more (and those
        begun since the last cycle). Threads are counted in the whole process: the simulated
        unit's own and its stream's among them. */
    static void expectWithinCeilings (const Measured& measured)
    {
        constexpr int places = XBrimcastelService::C_maximumUnitWork;
        EXPECT_LE (measured.workers, 2 * places);
        EXPECT_LE (measured.connections, places + 2);
        EXPECT_LE (measured.tries, XBrimcastelService::C_maximumRememberedTries + (int) XBrimcastelServiceList::C_maximumServices + 200);
        EXPECT_LE (measured.threads, 2 * places + 6);
        EXPECT_LE (measured.heapMB, 16.0);
    }

    /** Set, every case runs at the four phases and for up to two minutes, as the README's
        figures were measured (ZUDAZEV_BRIMCASTEL_FIGURES=1). */
    static bool measuringFigures()
    {
        return juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_BRIMCASTEL_FIGURES", {}).isNotEmpty();
    }

    /** The unit's phases against the cycles (1.05 s apart, from the service's start). */
    static constexpr int C_phasesMs[] = { 0, 262, 525, 787 };
    /** When the unit is first heard, for a list the flood has filled. */
    static constexpr int C_firstHeardMs = 3000;

    int unitPort = 0;
    std::vector<std::unique_ptr<juce::DatagramSocket>> senders;
};

TEST_F (XBrimcastelDiscoveryRealTimeTest, AUnitStreamsWithinFiveSecondsBesideThreeHundredMadeUpUnitsAndTwentyBesideAThousandAtSixteenASecond)
{
    // The unit heard from the flood's start, at four phases against the cycles; the made-up
    // units' addresses refuse the connect.
    struct Case { Flood flood; int withinMs; };
    const Case cases[] = { { { "made-up units, refusing", 300, 1, Hosts::refusing }, 5000 },
                           { { "made-up units, refusing", 1024, 16, Hosts::refusing }, 20000 } };

    for (const auto& c : cases)
    {
        for (const auto phase : C_phasesMs)
        {
            SCOPED_TRACE (std::to_string (c.flood.strangers) + " at " + std::to_string (c.flood.perSecond) + ", phase " + std::to_string (phase));
            const auto measured = run (c.flood, phase, 2 * c.withinMs * XBRIMCASTEL_REALTIME_SLOWER);
            EXPECT_GE (measured.streamMs, 0);
            EXPECT_LE (measured.streamMs, c.withinMs * XBRIMCASTEL_REALTIME_SLOWER);
            expectWithinCeilings (measured);
        }
    }
}

TEST_F (XBrimcastelDiscoveryRealTimeTest, RecordsNamingNoUnitAndHungHostsHoldTheUnitNoLongerThanBefore)
{
    // The unit first heard once the flood has filled the list: the figures the README stated
    // before (two cycles beside records naming no unit; 18.9 s beside 300 hung hosts).
    struct Case { Flood flood; int withinMs; };
    const Case cases[] = { { { "records naming no unit", 300, 1, Hosts::namingNoUnit }, 2100 },
                           { { "made-up units, hung", 300, 1, Hosts::hung }, 18900 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flood.name);
        const auto measured = run (c.flood, C_firstHeardMs, C_firstHeardMs + 30000);
        EXPECT_GE (measured.afterFirstHeardMs, 0);
        EXPECT_LE (measured.afterFirstHeardMs, c.withinMs * XBRIMCASTEL_REALTIME_SLOWER);
        expectWithinCeilings (measured);
    }
}

TEST_F (XBrimcastelDiscoveryRealTimeTest, StreamTimesBesideEveryKindOfStranger)
{
    // The figures of the README, printed: the unit first heard once the flood has filled the
    // list, refusing, taking no connect and refusing nothing, or hung. streams: whether the
    // unit must stream within the case's time (with ZUDAZEV_BRIMCASTEL_FIGURES, within two
    // minutes at each phase); where it need not, the figure says how long it was kept out.
    struct Case { Flood flood; bool streams; int withinMs; };
    const Case cases[] = {
        { { "records naming no unit", 300, 1, Hosts::namingNoUnit }, true, 20000 },
        { { "made-up units, refusing", 300, 1, Hosts::refusing }, true, 20000 },
        { { "made-up units, refusing", 1024, 1, Hosts::refusing }, true, 20000 },
        { { "made-up units, refusing", 1024, 16, Hosts::refusing }, true, 60000 },
        { { "made-up units, taking no connect", 300, 1, Hosts::silent }, true, 30000 },
        { { "made-up units, taking no connect", 1024, 1, Hosts::silent }, false, 60000 },
        { { "made-up units, taking no connect", 1024, 16, Hosts::silent }, false, 20000 },
        { { "made-up units, hung", 300, 1, Hosts::hung }, true, 30000 },
        { { "made-up units, hung", 1000, 1, Hosts::hung }, false, 60000 },
        { { "made-up units of a new ID at every announcement, refusing", 300, 1, Hosts::refusing, true }, true, 20000 },
        { { "made-up units of a new ID at every announcement, refusing", 1024, 16, Hosts::refusing, true }, false, 20000 },
    };

    const bool figures = measuringFigures();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.flood.name) + ", " + std::to_string (c.flood.strangers) + " at " + std::to_string (c.flood.perSecond));
        int worst = 0, total = 0, streamed = 0;
        const int phases = figures ? 4 : 1;

        for (int p = 0; p < phases; ++p)
        {
            const auto measured = run (c.flood, C_firstHeardMs + C_phasesMs[p], C_firstHeardMs + C_phasesMs[p] + (figures ? 120000 : c.withinMs));
            expectWithinCeilings (measured);

            if (c.streams)
                EXPECT_GE (measured.streamMs, 0) << "phase " << C_phasesMs[p];

            if (measured.afterFirstHeardMs >= 0)
            {
                worst = juce::jmax (worst, measured.afterFirstHeardMs);
                total += measured.afterFirstHeardMs;
                ++streamed;
            }
        }

        if (figures)
            std::printf ("[ strangers ] %s: %d, %d a second: streamed at %d of 4 phases, within %d ms of its first announcement, %d on average\n",
                         c.flood.name, c.flood.strangers, c.flood.perSecond, streamed, worst, streamed > 0 ? total / streamed : -1);
    }
}

TEST_F (XBrimcastelDiscoveryRealTimeTest, AUnitReachedBeforeAFloodGetsItsStreamBackAfterItsRestart)
{
    // Reached before 1,024 made-up units flood in 16 times a second, the unit restarts 3 s into
    // the flood: the record it was reached through keeps its place, and its stream comes back.
    const auto measured = run ({ "made-up units, refusing, the unit reached before and restarting 3 s in", 1024, 16, Hosts::refusing }, 0, 30000, true);
    EXPECT_GE (measured.streamMs, 0);
    expectWithinCeilings (measured);
}

} // namespace XBrimcastelDiscoveryRealTimeTestDetail
