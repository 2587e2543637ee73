// A Brimcastel unit announcing itself beside strangers on the site's network, in real time on
// loopback (BrimcastelFlood::RealTimeRun): the program's own list on a port of its own and the
// service's own thread, a simulated unit announcing once a second, and senders of one record
// each naming a made-up unit at their own address (refusing the connect, taking none and
// refusing nothing, or taking it and never answering the handshake), or naming no unit. What
// holds on a loaded machine is held here, the bounds generous; the times a user waits are the
// benchmark's (bench/BrimcastelDiscoveryBench.cpp), and the floods whose times a loaded machine
// stretches most are driven on the manual clock (XBrimcastelFloodTest).

#include "net/protocols/BrimcastelServiceFixture.h"
#include "net/protocols/XBrimcastelServiceList.h"

#include <memory>
#include <string>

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
using BrimcastelFlood::Flood;
using BrimcastelFlood::Hosts;
using BrimcastelFlood::Measured;
using BrimcastelFlood::C_firstHeardMs;
using BrimcastelFlood::C_phasesMs;

class XBrimcastelDiscoveryRealTimeTest : public BrimcastelServiceFixture
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        // The family's own limits: a try as long as on a site.
        BrimcastelFlood::familyLimits (net);
    }

    void SetUp() override
    {
        BrimcastelServiceFixture::SetUp();
        flood = std::make_unique<BrimcastelFlood::RealTimeRun> (*this);
        ASSERT_TRUE (flood->problem.empty()) << flood->problem;
    }

    void TearDown() override
    {
        flood.reset();
        BrimcastelServiceFixture::TearDown();
    }

    Measured run (const Flood& f, int phaseMs, int limitMs)
    {
        const auto measured = flood->run (f, phaseMs, limitMs);
        EXPECT_TRUE (measured.problem.empty()) << measured.problem;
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

    std::unique_ptr<BrimcastelFlood::RealTimeRun> flood;
};

TEST_F (XBrimcastelDiscoveryRealTimeTest, AUnitStreamsWithinFiveSecondsBesideThreeHundredMadeUpUnits)
{
    // The unit heard from the flood's start, at four phases against the cycles; the made-up
    // units' addresses refuse the connect. (Before the places were handed out as tries end, it
    // streamed 6.6-9.9 s after the flood's start at two of the four; now 1.2-1.7 s, loaded.)
    const Flood flood { "made-up units, refusing", 300, 1, Hosts::refusing };
    constexpr int withinMs = 5000;

    for (const auto phase : C_phasesMs)
    {
        SCOPED_TRACE ("phase " + std::to_string (phase));
        const auto measured = run (flood, phase, 2 * withinMs * XBRIMCASTEL_REALTIME_SLOWER);
        EXPECT_GE (measured.streamMs, 0);
        EXPECT_LE (measured.streamMs, withinMs * XBRIMCASTEL_REALTIME_SLOWER);
        expectWithinCeilings (measured);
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
    // The unit first heard once the flood has filled the list, at one phase, its time printed:
    // refusing, taking no connect and refusing nothing, or hung. streams: whether the unit must
    // stream within the case's time; beside the others the discovery keeps to its ceilings. (The
    // README's figures, every case at four phases, are the benchmark's.)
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

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.flood.name) + ", " + std::to_string (c.flood.strangers) + " at " + std::to_string (c.flood.perSecond));
        const auto measured = run (c.flood, C_firstHeardMs, C_firstHeardMs + c.withinMs);
        expectWithinCeilings (measured);

        if (c.streams)
            EXPECT_GE (measured.streamMs, 0);
    }
}

} // namespace XBrimcastelDiscoveryRealTimeTestDetail
