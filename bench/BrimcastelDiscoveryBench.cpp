// The Brimcastel discovery's list under a flood: every announcement of 1,024 senders, each
// naming its own made-up unit, met by a full list (256 records, every one read by a cycle, half
// of their units in their pause after a failed try, 4,096 such units remembered), against the
// checked XML read of the same datagrams alone. A list slower than the datagrams come leaves
// them in the system's queue, and a genuine unit's announcement among them is dropped. Then what
// a user waits for beside such floods: the unit's stream in real time on loopback, and the
// cycles of the discovery's own driven flood.

#include "support/BenchReport.h"

#include "net/protocols/XBrimcastelAnnouncement.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "net/support/BrimcastelFloods.h"
#include "net/support/HostilePeer.h"
#include "services/XMonotonicClock.h"
#include "support/WaitUntil.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BrimcastelDiscoveryBench
{
    // Bound as a reference, so the list, the parser and the flood's helpers all speak of one and
    // the same type object.
    const auto& C_type = BrimcastelFlood::C_type;

    // Two parallel lists of one length: datagrams[k] is handed over as coming from senders[k].
    struct Announcements
    {
        std::vector<std::string> datagrams;
        std::vector<juce::String> senders;
    };

    // Builds the flood for a sender count once and returns it by reference. Both cases of the
    // group ask for the same count, so they work on identical bytes, and a std::map never moves
    // its entries, so a reference stays good when another count is added.
    const Announcements& announcements (int senders)
    {
        static std::map<int, Announcements> floods;
        auto& f = floods[senders];

        // An empty list doubles as the mark for not built yet, since operator[] above creates the
        // entry on the first request.
        if (f.datagrams.empty())
        {
            for (int k = 0; k < senders; ++k)
            {
                const auto host = BrimcastelFlood::sender (k);
                // Name and description both come from k, so no two senders announce the same name:
                // k = 7 gives "made-up-7".
                f.datagrams.push_back (BrimcastelFlood::announcement ("made-up-" + std::to_string (k), BrimcastelFlood::madeUpDescription ((juce::uint64) k, host)));
                f.senders.push_back (host);
            }
        }

        return f;
    }

    // The lambda runs while the namespace's constants are initialised, and that is what registers
    // the cases. C_type stands above it because the order of initialisation within a file is the
    // order of definition.
    const bool registered = []
    {
        const std::string group = "BrimcastelAnnouncementFlood";

        BenchReport::add ({ group, "XBrimcastelServiceList::XhandleDatagram, full list", false, { 1024 }, [] (benchmark::State& state, int senders)
        {
            const auto& f = announcements (senders);
            // Built before the timed loop and kept through all iterations, so records, failed
            // units and pauses carry over from one pass to the next.
            XBrimcastelServiceList list (C_type, 0);
            const auto start = XMonotonicClock::XnowMs();

            // Fills the memory of failed units to its maximum before timing starts. The first
            // entries name the flood's own hosts; from k = 1,024 on the host gets an "x", so those
            // entries take up room but match no sender. Even k get a time 600,000 ms ahead and odd
            // k get the start itself, which parts the units into one half in its pause and one
            // half out of it.
            for (int k = 0; k < (int) XBrimcastelServiceList::C_maximumFailedUnits; ++k)
                list.XnoteUnitFailed (0x020000000000ull + (juce::uint64) k, f.senders[(size_t) k % f.senders.size()] + (k < senders ? "" : "x"),
                                      start + (k % 2 == 0 ? 600000 : 0));

            // Counts datagrams over all iterations. The time given to the list is start + heard /
            // 16, so 16 datagrams share a millisecond and a pass of 1,024 moves it on by 64 ms;
            // because the count is never reset, that time never runs backwards.
            juce::int64 heard = 0;

            for (auto _ : state)
            {
                for (int k = 0; k < senders; ++k)
                    list.XhandleDatagram (f.datagrams[(size_t) k].data(), f.datagrams[(size_t) k].size(), juce::Time (start + heard++ / 16),
                                          f.senders[(size_t) k]);

                // Reading the services is part of the timed work, once per pass over the senders.
                // Handing the size to DoNotOptimize keeps the compiler from dropping the read.
                benchmark::DoNotOptimize (list.XgetServices().size());
            }

            // Uses the first datagram's size for them all, so the throughput is approximate: names
            // run from "made-up-0" to "made-up-1023". The other case uses the same formula, which
            // keeps the two comparable.
            BenchReport::setBytes (state, (size_t) senders * f.datagrams.front().size());
        } });

        BenchReport::add ({ group, "XBrimcastelAnnouncement::XreadAnnouncement", true, { 1024 }, [] (benchmark::State& state, int senders)
        {
            const auto& f = announcements (senders);
            // Result and error text are reused from read to read, so constructing them is not part
            // of the time.
            XBrimcastelAnnouncement announcement;
            juce::String error;

            for (auto _ : state)
            {
                int read = 0;

                for (int k = 0; k < senders; ++k)
                    read += XBrimcastelAnnouncement::XreadAnnouncement (f.datagrams[(size_t) k].data(), f.datagrams[(size_t) k].size(), C_type,
                                                                        announcement, error) ? 1 : 0;

                // A read that is refused early would make this case look faster than it is, so one
                // miss among the senders fails the case instead of giving a time.
                if (read != senders)
                    state.SkipWithError ("an announcement did not read");

                benchmark::DoNotOptimize (read);
            }

            BenchReport::setBytes (state, (size_t) senders * f.datagrams.front().size());
        } });

        // The first two names repeat those given to add above letter for letter; rename a case and
        // its target must follow.
        return BenchReport::target (group, "XBrimcastelServiceList::XhandleDatagram, full list", "XBrimcastelAnnouncement::XreadAnnouncement", 4.0);
    }();
}

// A genuine unit's stream beside made-up units in real time on loopback (BrimcastelFlood): the
// waits the discovery's tests hold only loosely, or on the manual clock, since a loaded machine
// stretches them. Each iteration is one run, timed as its wait; the figures give the worst.
namespace BrimcastelDiscoveryBench
{
    using BrimcastelFlood::Flood;
    using BrimcastelFlood::Hosts;

    /** The rig with the family's own limits, the senders bound; null (the case skipped with the
        reason) when it could not start. */
    struct RealTimeRig
    {
        explicit RealTimeRig (benchmark::State& state)
        {
            if (! rig.startRig (&BrimcastelFlood::familyLimits))
            {
                state.SkipWithError ("the Brimcastel service did not start");
                // Leaves run null, which is the sign the timed loops test before they use the rig.
                return;
            }

            run = std::make_unique<BrimcastelFlood::RealTimeRun> (rig);

            if (! run->problem.empty())
            {
                // The text belongs to run, so it has to be passed on before run is released on the
                // next line.
                state.SkipWithError (run->problem.c_str());
                run.reset();
            }
        }

        ~RealTimeRig()
        {
            // The run was built on the rig, so it goes before the rig is stopped. This also
            // happens after a failed start, where run is null and the reset does nothing.
            run.reset();
            rig.stopRig();
        }

        BrimcastelRig rig;
        std::unique_ptr<BrimcastelFlood::RealTimeRun> run;
    };

    // The cases below fix their iterations to this count or a multiple of it, so adding a phase to
    // the table lengthens them without another edit.
    constexpr int C_phases = (int) std::size (BrimcastelFlood::C_phasesMs);

    /** A run's wait as the iteration's time and a value of the figure (none: the limit). */
    bool timed (benchmark::State& state, const BrimcastelFlood::Measured& measured, int waitMs, int limitMs, const std::string& group,
                const std::string& figure)
    {
        // A run that met a problem has no wait worth recording: the case is skipped with the
        // reason, and false tells the caller to leave its loop.
        if (! measured.problem.empty())
        {
            state.SkipWithError (measured.problem.c_str());
            return false;
        }

        // A negative wait means that no stream came within the limit. The figure then gets an
        // empty value while the iteration is timed at the limit: with a limit of 60,000 ms, -1
        // records nothing and counts 60 s, while 1,500 records 1.5 and counts 1.5 s.
        BenchReport::record (group, figure, waitMs >= 0 ? std::optional<double> (waitMs / 1000.0) : std::nullopt);
        state.SetIterationTime ((waitMs >= 0 ? waitMs : limitMs) / 1000.0);
        return true;
    }

    const bool realTimeRegistered = []
    {
        const std::string group = "BrimcastelStreamBesideAFlood";
        // The text is the figure's key as well as its label: the runs record under it and
        // BenchReport::figure below declares its limit. The cases capture it by copy, because they
        // run long after this lambda has returned.
        const std::string fromStart = "the stream from the flood's start, 1,024 made-up units at 16 a second refusing the connect, every phase";
        const std::string restarted = "the stream back after a restart 3 s into that flood, the unit reached before";

        // The smoke run: one phase beside the fewest senders, in bounded time.
        BenchReport::Case fromTheStart { group, "unit heard from the flood's start", false, { 1024 }, [=] (benchmark::State& state, int senders)
        {
            // One rig serves all iterations; starting it is outside the time, which timed() sets
            // by hand from the measured wait.
            RealTimeRig rig (state);
            const bool smoke = BenchReport::smokeRun();
            const Flood flood { "made-up units, refusing", smoke ? 64 : senders, 16, Hosts::refusing };
            const int limitMs = smoke ? 10000 : 60000;
            int phase = 0;

            for (auto _ : state)
            {
                // The rig's constructor has already skipped the case with its reason; this keeps
                // the null run from being used.
                if (rig.run == nullptr)
                    break;

                // Successive iterations step through the phase table and wrap at its end.
                const auto measured = rig.run->run (flood, BrimcastelFlood::C_phasesMs[phase++ % C_phases], limitMs);

                if (! timed (state, measured, measured.streamMs, limitMs, group, fromStart))
                    break;
            }
        } };
        // One iteration for each phase, so the worst value covers them all. A single repetition
        // keeps the case bounded: four phases at a limit of 60 s wait four minutes at most.
        fromTheStart.fixedIterations = C_phases;
        fromTheStart.repetitions = 1;
        BenchReport::add (fromTheStart);

        BenchReport::Case afterARestart { group, "unit reached before, restarting", false, { 1024 }, [=] (benchmark::State& state, int senders)
        {
            RealTimeRig rig (state);
            const bool smoke = BenchReport::smokeRun();
            const Flood flood { "made-up units, refusing, the unit reached before and restarting 3 s in", smoke ? 64 : senders, 16, Hosts::refusing };
            const int limitMs = smoke ? 10000 : 60000;

            for (auto _ : state)
            {
                if (rig.run == nullptr)
                    break;

                // The phase stays 0 here, so the iterations repeat one setup; the last argument
                // asks for the unit that was reached before and restarts.
                const auto measured = rig.run->run (flood, 0, limitMs, true);

                if (! timed (state, measured, measured.streamMs, limitMs, group, restarted))
                    break;
            }
        } };
        afterARestart.fixedIterations = C_phases;
        afterARestart.repetitions = 1;
        BenchReport::add (afterARestart);

        // The limit is in seconds, as are the values timed() records under the same key.
        BenchReport::figure ({ group, fromStart, " s", 20.0 });
        return BenchReport::figure ({ group, restarted, " s", 20.0 });
    }();

    /** The README's figures: the unit first heard 3 s into each flood, at the four phases. */
    struct StrangersCase
    {
        Flood flood;
        const char* figure;
    };

    // The order of the rows matters: the case below finds its row from the iteration's number. The
    // table is built at the first call, and the references handed out stay good until the program
    // ends.
    const std::vector<StrangersCase>& strangersCases()
    {
        // A row gives the flood's name, senders, announcements a second and the hosts' behaviour;
        // the fifth value, true in the last two rows, asks for a new ID at every announcement.
        static const std::vector<StrangersCase> cases {
            { { "records naming no unit", 300, 1, Hosts::namingNoUnit }, "300 records naming no unit" },
            { { "made-up units, refusing", 300, 1, Hosts::refusing }, "300 made-up units refusing the connect" },
            { { "made-up units, refusing", 1024, 1, Hosts::refusing }, "1,024 made-up units refusing the connect" },
            { { "made-up units, refusing", 1024, 16, Hosts::refusing }, "1,024 made-up units refusing the connect, 16 a second" },
            { { "made-up units, taking no connect", 300, 1, Hosts::silent }, "300 made-up units taking no connect" },
            { { "made-up units, taking no connect", 1024, 1, Hosts::silent }, "1,024 made-up units taking no connect" },
            { { "made-up units, taking no connect", 1024, 16, Hosts::silent }, "1,024 made-up units taking no connect, 16 a second" },
            { { "made-up units, hung", 300, 1, Hosts::hung }, "300 hung hosts" },
            { { "made-up units, hung", 1000, 1, Hosts::hung }, "1,000 hung hosts" },
            { { "made-up units of a new ID at every announcement, refusing", 300, 1, Hosts::refusing, true },
              "300 made-up units of a new ID at every announcement" },
            { { "made-up units of a new ID at every announcement, refusing", 1024, 16, Hosts::refusing, true },
              "1,024 made-up units of a new ID at every announcement, 16 a second" },
        };

        return cases;
    }

    // Both the recording and the declaration of the limit take their key from here, so the two
    // cannot drift apart.
    std::string afterFirstHeard (const StrangersCase& c)
    {
        return std::string ("the stream after its first announcement beside ") + c.figure + ", every phase";
    }

    const bool timesRegistered = []
    {
        const std::string group = "BrimcastelStreamTimes";
        constexpr int limitMs = 60000;

        // The size of 1 is a placeholder that the function ignores, since the sender counts come
        // from the table.
        BenchReport::Case everyKind { group, "unit first heard 3 s into each flood", false, { 1 }, [=] (benchmark::State& state, int)
        {
            RealTimeRig rig (state);
            const bool smoke = BenchReport::smokeRun();
            const auto& cases = strangersCases();
            size_t run = 0;
            int streamed = 0, worst = 0, total = 0;
            // Holds the highest value of each resource over all floods. Unlike the three counters
            // above, it is not reset between rows, because its ceilings apply to the worst flood.
            BrimcastelFlood::Measured most;

            for (auto _ : state)
            {
                if (rig.run == nullptr)
                    break;

                // With four phases, run 9 gives row 9 / 4 = 2, the third one, and phase index 9 %
                // 4 = 1. Both must be read before run is raised.
                const auto& c = cases[run / C_phases];
                const int phase = BrimcastelFlood::C_phasesMs[run % C_phases];
                ++run;
                // In the full run the unit is first heard at C_firstHeardMs plus the phase, and
                // the limit moves by the same amount, so each phase leaves the unit the full 60 s
                // after that moment. The smoke run puts 64 senders at one a second in place of the
                // row's numbers and keeps the row's kind of host.
                const auto measured = smoke ? rig.run->run ({ c.flood.name, 64, 1, c.flood.hosts }, phase, 5000)
                                            : rig.run->run (c.flood, BrimcastelFlood::C_firstHeardMs + phase, BrimcastelFlood::C_firstHeardMs + phase + limitMs);

                if (! timed (state, measured, measured.afterFirstHeardMs, limitMs, group, afterFirstHeard (c)))
                    break;

                most.threads = std::max (most.threads, measured.threads);
                most.rssMB = std::max (most.rssMB, measured.rssMB);
                most.workers = std::max (most.workers, measured.workers);
                most.connections = std::max (most.connections, measured.connections);
                most.tries = std::max (most.tries, measured.tries);

                // A run without a stream adds to neither the worst wait nor the total; it shows as
                // a phase missing from the count.
                if (measured.afterFirstHeardMs >= 0)
                {
                    ++streamed;
                    worst = std::max (worst, measured.afterFirstHeardMs);
                    total += measured.afterFirstHeardMs;
                }

                // run has already been raised, so this holds after the last phase of a row. The
                // smoke run prints after each iteration instead.
                if (run % C_phases == 0 || smoke)
                {
                    // Waits of 1,200, 1,500 and 900 ms and one run without a stream print as 3 of
                    // 4 phases, within 1500 ms, 1200 on average. With no stream at all the average
                    // prints as -1, which also avoids a division by zero.
                    std::printf ("[ strangers ] %s: streamed at %d of %d phases, within %d ms of its first announcement, %d on average\n", c.figure,
                                 streamed, smoke ? 1 : C_phases, worst, streamed > 0 ? total / streamed : -1);
                    streamed = worst = total = 0;
                }
            }

            // Recorded once, after the loop, as the maxima over the floods that were run.
            BenchReport::record (group, "threads of the process above the flood's start", most.threads);
            BenchReport::record (group, "resident memory above the flood's start", most.rssMB);
            BenchReport::record (group, "discovery workers", most.workers);
            BenchReport::record (group, "discovery connections", most.connections);
            BenchReport::record (group, "tries remembered", most.tries);
        } };
        // Eleven rows at four phases make 44 iterations, so the row index above never passes the
        // table's end.
        everyKind.fixedIterations = (int) strangersCases().size() * C_phases;
        everyKind.repetitions = 1;
        BenchReport::add (everyKind);

        for (const auto& c : strangersCases())
            BenchReport::figure ({ group, afterFirstHeard (c), " s", 20.0 });

        // The ceilings the README states (the simulated unit's threads and its stream's among them).
        constexpr int places = XBrimcastelService::C_maximumUnitWork;
        BenchReport::figure ({ group, "threads of the process above the flood's start", "", 2 * places + 6, false, 0 });
        BenchReport::figure ({ group, "resident memory above the flood's start", " MB", 16.0, false, 1 });
        BenchReport::figure ({ group, "discovery workers", "", 2 * places, false, 0 });
        BenchReport::figure ({ group, "discovery connections", "", places + 2, false, 0 });
        // The ceiling is the sum of two limits, the service's remembered tries and the list's
        // services, so it moves with those constants.
        return BenchReport::figure ({ group, "tries remembered", "",
                                      (double) XBrimcastelService::C_maximumRememberedTries + (double) XBrimcastelServiceList::C_maximumServices, false, 0 });
    }();

    /** The driven flood of the discovery's test at the phases it leaves to this: cycles are
        the machine's own neither way, the figure shows the optimised build's list. */
    const bool drivenRegistered = []
    {
        const std::string group = "BrimcastelDrivenFlood";
        const std::string figure = "cycles from the unit's first announcement to its stream, 1,024 made-up units at 16 a second, phases 0, 262, 787 ms";
        constexpr int withinCycles = 10;

        BenchReport::Case driven { group, "every datagram handed to the list in order, manual clock", false, { 1024 },
                                   [=] (benchmark::State& state, int senders)
        {
            BrimcastelRig rig;

            if (! rig.startRig (&BrimcastelFlood::giveUpAfterTwoSeconds))
            {
                state.SkipWithError ("the Brimcastel service did not start");
                rig.stopRig();
                return;
            }

            const bool smoke = BenchReport::smokeRun();

            {
                // The manual clock starts at the real time and lasts to the end of this block. The
                // run is declared after it and so is destroyed before it.
                XMonotonicClock::XScopedManualClock clock (juce::Time::currentTimeMillis());
                BrimcastelFlood::DrivenRun run (rig, clock);
                // The test's phase is the third (525 ms).
                constexpr int phases[] = { BrimcastelFlood::C_phasesMs[0], BrimcastelFlood::C_phasesMs[1], BrimcastelFlood::C_phasesMs[3] };
                int iteration = 0;

                for (auto _ : state)
                {
                    const int phase = phases[iteration++ % 3];
                    // iteration was raised on the line above, so the three units get the base ID
                    // plus 1, 2 and 3. A new unit for each phase means nothing remembered of an
                    // earlier one can shorten or lengthen its wait.
                    auto& unit = rig.addUnit (0x001C2A0C00B0ull + (juce::uint64) iteration);
                    const auto driven = run.run (unit, { smoke ? 256 : senders, 16, phase, withinCycles });

                    if (! driven.problem.empty())
                    {
                        state.SkipWithError (driven.problem.c_str());
                        break;
                    }

                    BenchReport::record (group, figure, driven.cycles >= 0 ? std::optional<double> (driven.cycles) : std::nullopt);
                    // The iteration's time is simulated: cycles times the length of a cycle, not
                    // what the machine took. A run without a stream counts as the full ten cycles
                    // here, while the figure gets an empty value.
                    state.SetIterationTime ((driven.cycles >= 0 ? driven.cycles : withinCycles) * BrimcastelFlood::DrivenRun::C_cycleMs / 1000.0);
                    std::printf ("[ made-up units ] %d senders at 16 a second, driven, phase %d ms: the unit's stream %d cycles after its first "
                                 "announcement (%.1f s simulated)\n", smoke ? 256 : senders, phase, driven.cycles, driven.simulatedSeconds);

                    // The next phase on a clock of its own: the pauses of this one are over.
                    clock.XadvanceMs (600000);
                }

                // Stopped inside the block, while the manual clock is still in place.
                rig.stopRig();
            }
        } };
        driven.fixedIterations = 3;
        driven.repetitions = 1;
        BenchReport::add (driven);
        return BenchReport::figure ({ group, figure, " cycles", withinCycles, false, 0 });
    }();
}

// A unit's announcements over the socket beside a junk flood on the discovery port, the log on:
// what the system's queue keeps for the list depends on how fast the list reads (the
// discovery's test hands the same datagrams to the list in order).
namespace BrimcastelDiscoveryBench
{
    const bool junkRegistered = []
    {
        const std::string group = "BrimcastelAnnouncementsBesideJunk";
        const std::string figure = "of the unit's 40 announcements, those taken beside 5,000 junk datagrams a second";
        // Within this lambda the name hides the function announcements() above.
        constexpr int announcements = 40;

        BenchReport::Case beside { group, "40 announcements 25 ms apart, the log on", false, { 20000 }, [=] (benchmark::State& state, int junk)
        {
            for (auto _ : state)
            {
                // A new list for each iteration on port 0, which lets the system pick a free port;
                // the flood and the unit both ask the list for the number.
                XBrimcastelServiceList list (C_type, 0);

                if (! list.XisListening())
                {
                    state.SkipWithError ("the list does not listen");
                    break;
                }

                HostilePeer::Plan plan;
                plan.datagrams = { "<QueltoBrimcastelUnit name=\"junk\"/>", "not an announcement at all", std::string (600, '\x01') };
                plan.datagramPort = list.XgetPort();
                // Five datagrams every millisecond make the 5,000 a second of the figure. 20,000
                // of them last about 4 s and the smoke run's 5,000 about 1 s, against 40
                // announcements at 25 ms, also about 1 s.
                plan.datagramIntervalMs = 1;
                plan.datagramBurst = 5;
                plan.datagramCount = BenchReport::smokeRun() ? 5000 : junk;
                plan.lifetimeMs = 60000;
                HostilePeer flood (plan);

                if (! flood.started())
                {
                    state.SkipWithError ("the junk flood's process did not start");
                    break;
                }

                juce::DatagramSocket unitSocket;
                const auto genuine = BrimcastelFlood::announcement ("genuine", "AMP-00:1C:2A:0C:0F:01-127.0.0.1");
                // The flood may already be running, so the count is taken as a difference from
                // this moment.
                const auto takenBefore = list.XgetAnnouncementsTaken();
                const auto start = juce::Time::getMillisecondCounter();

                for (int i = 0; i < announcements; ++i)
                {
                    unitSocket.write ("127.0.0.1", list.XgetPort(), genuine.data(), (int) genuine.size());
                    juce::Thread::sleep (25);
                }

                flood.finish();
                const auto taken = [&] { return (int) (list.XgetAnnouncementsTaken() - takenBefore); };
                // Datagrams may still wait in the system's queue after the last write, so the list
                // gets up to 10 s to take them. Running out of time is no error: the lower count
                // is the result.
                waitUntil ([&] { return taken() >= announcements; }, 10000);
                state.SetIterationTime ((juce::Time::getMillisecondCounter() - start) / 1000.0);
                BenchReport::record (group, figure, taken());
                std::printf ("[ junk flood ] %d junk datagrams: %d of the unit's %d announcements taken\n", plan.datagramCount, taken(), announcements);
            }
        } };
        beside.fixedIterations = 3;
        BenchReport::add (beside);
        // The limit is all 40 announcements, and the flag is true here where the ceilings above
        // pass false: for this figure more is better.
        return BenchReport::figure ({ group, figure, "", (double) announcements, true, 0 });
    }();
}
