// A Brimcastel unit announcing itself into a list that senders of one record each keep full: the
// discovery's list as the program has it, fed datagrams, and the service's cycles on it.

#include "net/protocols/BrimcastelServiceFixture.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "support/TakenPort.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace XBrimcastelFloodTestDetail
{
using BrimcastelFlood::announcement;
const auto& type = BrimcastelFlood::C_type;
const auto floodSender = BrimcastelFlood::sender;

/** What the k-th sender announces: nothing a unit, or a made-up unit at the sender's own
    address, where nothing answers. */
std::string floodDescription (int k, bool madeUp)
{
    if (! madeUp)
        return "junk " + std::to_string (k);

    char mac[18];
    std::snprintf (mac, sizeof (mac), "00:1C:2A:0E:%02X:%02X", (k >> 8) & 0xFF, k & 0xFF);
    return std::string ("AMP-") + mac + "-" + floodSender (k);
}

class XBrimcastelFloodTest : public BrimcastelServiceFixture
{
protected:
    /** The cycles within which a unit beside the driven floods streams (measured: 6 after its
        first announcement, 1 after its restart). */
    static constexpr int C_withinCycles = 10;

    /** The discovery's list as the service's source (listening on a port of its own). */
    XBrimcastelServiceList& useList()
    {
        auto owned = std::make_unique<XBrimcastelServiceList> (type, 0);
        auto& list = *owned;
        service->XsetServiceSource (std::move (owned));
        return list;
    }
};

TEST_F (XBrimcastelFloodTest, AUnitAnnouncedIntoAListFullOfRecordsNamingNoUnitIsRecordedAtOnceAndStreamsAtTheNextCycle)
{
    // 300 senders of one record each, "junk k", every cycle; the unit heard after them.
    auto& clock = useManualClock();
    auto& list = useList();
    auto& unit = addUnit (0x001C2A0C0090ull);
    constexpr int senders = 300;
    const auto flood = [&]
    {
        for (int k = 0; k < senders; ++k)
        {
            const auto bytes = announcement ("junk-" + std::to_string (k), floodDescription (k, false));
            list.XhandleDatagram (bytes.data(), bytes.size(), juce::Time (XMonotonicClock::XnowMs()), floodSender (k));
        }
    };

    for (int i = 0; i < 2; ++i)
    {
        clock.XadvanceMs (1050);
        flood();
        service->XrunDiscoveryCycle (XMonotonicClock::XnowMs());
    }

    ASSERT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_maximumServices);

    // The unit's first announcement is recorded; the next cycle starts its stream.
    clock.XadvanceMs (500);
    const auto bytes = announcement ("unit", unit.description());
    list.XhandleDatagram (bytes.data(), bytes.size(), juce::Time (XMonotonicClock::XnowMs()), unit.address);
    const auto services = list.XgetServices();
    EXPECT_TRUE (std::any_of (services.begin(), services.end(), [] (const auto& s) { return s.instanceID == "unit"; })) << "not recorded";

    clock.XadvanceMs (550);
    flood();
    service->XrunDiscoveryCycle (XMonotonicClock::XnowMs());
    EXPECT_TRUE (unit.waitForStream());
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    EXPECT_TRUE (waitForUnitWork());
}

TEST_F (XBrimcastelFloodTest, AUnitAnnouncedIntoAListFullOfMadeUpUnitsStreamsWithinTheFigureOfItsFlood)
{
    // 300 senders of one record each, each naming a made-up unit at its own address, each
    // announcing once a second over the second; the unit announcing once a second, first heard
    // once the flood has filled the list, at four phases within the second. The made-up units'
    // hosts take the connect and hold each try until the clock moves on: every cycle's eight
    // places go to eight tries, the fewest the flood leaves the unit. Cycles every 1.05 s on the
    // manual clock, each once the work has settled. The made-up units' records rotate through
    // the list and come back at its end: the unit, first seen after them, still goes first
    // (by their place in the list it waited 19 cycles).
    constexpr int senders = 300, cycleMs = 1050;
    std::vector<std::unique_ptr<ManualHungHost>> madeUp;

    for (int k = 0; k < senders; ++k)
    {
        madeUp.push_back (std::make_unique<ManualHungHost> (*network, floodSender (k), 1));
        ASSERT_TRUE (madeUp.back()->acceptor.ok) << floodSender (k);
    }

    int worst = 0;
    auto& clock = useManualClock();

    for (int phase = 0; phase < 4; ++phase)
    {
        SCOPED_TRACE (phase);
        // Each phase later on the clock, from the time of day on: a clock far from it would
        // tell a list stamping by the time of day apart by its sweep alone.
        clock.XsetMs (juce::Time::currentTimeMillis() + (juce::int64) phase * 100000000);

        for (auto& host : madeUp)
            host->firstMs = 0;

        auto& list = useList();
        auto& unit = addUnit (0x001C2A0C0091ull + (juce::uint64) phase);
        const auto base = XMonotonicClock::XnowMs();
        const auto genuine = announcement ("unit", unit.description());
        const int firstHeard = 3000 + phase * 250;
        int lastMs = -1;

        // The datagrams of the flood and the unit up to the given millisecond.
        const auto until = [&] (int ms)
        {
            for (int t = lastMs + 1; t <= ms; ++t)
            {
                clock.XsetMs (base + t);

                for (int k = (t % 1000) * senders / 1000; k < (t % 1000 + 1) * senders / 1000; ++k)
                {
                    const auto bytes = announcement ("made-up-" + std::to_string (k), madeUp[(size_t) k]->description (0x001C2A0E0000ull + (juce::uint64) k));
                    list.XhandleDatagram (bytes.data(), bytes.size(), juce::Time (base + t), floodSender (k));
                }

                if (t >= firstHeard && (t - firstHeard) % 1000 == 0)
                    list.XhandleDatagram (genuine.data(), genuine.size(), juce::Time (base + t), unit.address);
            }

            lastMs = ms;
        };

        const auto info = "info " + std::to_string (unit.deviceID);
        int cycles = 0;

        for (int ms = cycleMs; devices.events.count (info) == 0 && ms < firstHeard + 40 * cycleMs; ms += cycleMs)
        {
            until (ms);
            ASSERT_TRUE (waitForHeldWork (madeUp)) << "the work of tries whose hold ended did not end";
            service->XrunDiscoveryCycle (base + ms);
            ASSERT_TRUE (waitForHeldWork (madeUp)) << "the cycle's work did not settle";
            cycles += ms >= firstHeard ? 1 : 0;
        }

        EXPECT_EQ (devices.events.count (info), 1u) << "not reached within " << cycles << " cycles";
        EXPECT_TRUE (unit.waitForStream());
        worst = juce::jmax (worst, cycles);
        clock.XadvanceMs (1);
        EXPECT_TRUE (waitForUnitWork());
    }

    EXPECT_LE (worst, 4);
    std::printf ("[ made-up units ] %d one-record senders: the unit's stream within %d cycles (%.2f s) of its first announcement\n", senders,
                 worst, worst * cycleMs / 1000.0);
}

TEST_F (XBrimcastelFloodTest, AUnitStreamsWithinItsCyclesBesideAThousandMadeUpUnitsAnnouncingSixteenTimesASecond)
{
    // 1,024 senders of one record each, each naming a made-up unit at its own address, where
    // the connect is refused, each announcing 16 times a second; the unit announcing once a
    // second from the flood's start. Every datagram is handed to the list in order on the manual
    // clock (16,384 a simulated second), the service's steps as its thread takes them, each once
    // its tries have ended (BrimcastelFlood::DrivenRun). One phase against the cycles, the list
    // full when the unit is first heard; the other three, and the times in real time, are the
    // benchmark's. (Before the failed tries were remembered past their records and a full list
    // gave their records up first, it had no stream in 60 cycles; now 6.)
    auto& clock = useManualClock (juce::Time::currentTimeMillis());
    auto& unit = addUnit (0x001C2A0C00A0ull);
    BrimcastelFlood::DrivenRun flood (*this, clock);
    const auto driven = flood.run (unit, { 1024, 16, BrimcastelFlood::C_phasesMs[2], C_withinCycles });

    ASSERT_TRUE (driven.problem.empty()) << driven.problem;
    EXPECT_GE (driven.cycles, 1) << "no stream within " << C_withinCycles << " cycles of its first announcement";
    std::printf ("[ made-up units ] 1,024 senders at 16 a second, driven: the unit's stream %d cycles after its first announcement "
                 "(%.1f s simulated)\n", driven.cycles, driven.simulatedSeconds);
}

TEST_F (XBrimcastelFloodTest, AUnitReachedBeforeTheFloodGetsItsStreamBackAfterItsRestart)
{
    // Reached before the flood of the case above, the unit restarts 3 s into it (its
    // connections ended): its stream comes back within the cycles stated. Reached two cycles
    // before the flood, the record it was reached through stays listed at every cycle; reached
    // as the flood starts, before a cycle saw its stream, its record goes to the flood, and its
    // next announcements take the place of a made-up unit's that failed. (Before, that record
    // was not listed again, and the unit was not back within 30 cycles.)
    struct Case { const char* name; int cyclesStreamingBefore; bool recordKept; };
    const Case cases[] = { { "reached two cycles before the flood", 2, true }, { "reached as the flood starts", 0, false } };
    auto& clock = useManualClock (juce::Time::currentTimeMillis());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& unit = addUnit (0x001C2A0C00A1ull + units.size());
        BrimcastelFlood::DrivenFlood plan { 1024, 16, 0, C_withinCycles };
        plan.restartAtMs = 3000;
        plan.cyclesStreamingBefore = c.cyclesStreamingBefore;
        BrimcastelFlood::DrivenRun flood (*this, clock);
        const auto driven = flood.run (unit, plan);

        ASSERT_TRUE (driven.problem.empty()) << driven.problem;
        EXPECT_GE (driven.cycles, 1) << "no stream within " << C_withinCycles << " cycles of its restart";

        if (c.recordKept)
            EXPECT_EQ (driven.cyclesUnlisted, 0) << "the record it was reached through was given up";

        std::printf ("[ made-up units ] 1,024 senders at 16 a second, driven: the unit %s, restarted, streams again %d cycles later, its "
                     "record unlisted at %d of them\n", c.name, driven.cycles, driven.cyclesUnlisted);

        // The next case on a clock of its own: the pauses of this one are over.
        clock.XadvanceMs (600000);
    }
}

TEST_F (XBrimcastelFloodTest, AUnitIsFoundByTheServiceStartedWhileSendersOfRecordsNamingNoUnitFloodItsPort)
{
    // 300 senders of one record each, "junk k", each once every 100 ms from an address of its
    // own (30 every 10 ms), 100 rounds in all (30,000 datagrams); the service starts, with its
    // list on the discovery port, ten rounds into it, and once the list is full the unit
    // announces itself every 300 ms.
    // Real time, the program's clock: the rule does not depend on when the datagrams come.
    XBrimcastelService::XshutdownService();
    service = nullptr;
    // The service's port is held on every address until the service starts: a sender bound to
    // an address of its own could otherwise be given it, and the service could not bind it.
    auto held = std::make_unique<TakenPort> (TakenPort::udp);
    ASSERT_TRUE (held->held);
    const int port = held->port;

    constexpr int senders = 300, rounds = 100;
    std::vector<std::unique_ptr<juce::DatagramSocket>> sockets;

    for (int k = 0; k < senders; ++k)
    {
        sockets.push_back (std::make_unique<juce::DatagramSocket>());
        ASSERT_TRUE (sockets.back()->bindToPort (0, floodSender (k))) << floodSender (k);
    }

    std::atomic<int> round { 0 };
    std::atomic<bool> stop { false };
    std::thread flooding;

    // However the test ends, the flood ends before what it uses goes.
    const struct FloodEnd
    {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~FloodEnd()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }
    } floodEnd { stop, flooding };

    flooding = std::thread ([&]
    {
        for (; round < rounds && ! stop; ++round)
        {
            for (int k = 0; k < senders; ++k)
            {
                const auto bytes = announcement ("junk-" + std::to_string (k), floodDescription (k, false));
                sockets[(size_t) k]->write ("127.0.0.1", port, bytes.data(), (int) bytes.size());

                // Paced: a burst of them all would overrun the socket's buffer.
                if (k % 30 == 29)
                    juce::Thread::sleep (10);
            }
        }
    });

    ASSERT_TRUE (waitUntil ([&] { return round.load() >= 10; }));
    held.reset();
    auto plan = network->brimcastel;
    plan.discoveryService = type;
    plan.discoveryPort = port;
    juce::Array<int> failed;
    ASSERT_TRUE (XBrimcastelService::XstartService (plan, &pc, failed));
    ASSERT_TRUE (failed.isEmpty());
    service = XBrimcastelService::XgetInstance();
    service->XaddDeviceServiceListener (&devices);
    service->XaddDSPServiceListener (&values);
    service->XstartDiscovery();

    // The list is full, and refuses the flood's newcomers, before the unit is first heard.
    ASSERT_TRUE (waitUntil ([&] { return logCount ("services announced: further ones are not recorded") >= 1; }, 10000));
    auto& unit = addUnit (0x001C2A0C0098ull);
    juce::DatagramSocket fromUnit;
    ASSERT_TRUE (fromUnit.bindToPort (0, unit.address));
    const auto genuine = announcement ("unit", unit.description());
    const auto started = juce::Time::getMillisecondCounter();
    int announced = 0;

    while (unit.streamCount() == 0 && announced < 30)
    {
        fromUnit.write ("127.0.0.1", port, genuine.data(), (int) genuine.size());
        ++announced;
        unit.waitForStream (300);
    }

    const auto tookMs = juce::Time::getMillisecondCounter() - started;
    stop = true;

    if (flooding.joinable())
        flooding.join();
    EXPECT_GE (unit.streamCount(), 1) << "no stream after " << announced << " announcements";
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    std::printf ("[ junk flood ] the service started into %d senders' flood: the unit's stream %u ms after its first announcement (%d of them, "
                 "%d rounds of the flood)\n",
                 senders, (unsigned) tookMs, announced, round.load());
}
} // namespace XBrimcastelFloodTestDetail
