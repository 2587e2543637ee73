// What a client of the program's TCP servers waits beside strangers that take the places, in
// real time on loopback (AdmissionFlood): each role's server, 400 stranger connections from
// processes of their own, each one closed opened again at once from the next of 20,000
// addresses, and clients one after another, each speaking at its connect and connecting again
// when closed before its answer. The admission's tests hold the rule on the simulated clock and
// a loaded machine to 8 s; here are the waits themselves, the mixes of strangers, the floods of
// requests the service takes (which no rule keeps apart from a client's) and what a turnover of
// places costs the server. Each iteration is one run, timed as its slowest client's wait.

#include "support/BenchReport.h"

#include "net/support/AdmissionFloods.h"
#include "net/support/LateSpeakers.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace TCPAdmissionBench
{
    using AdmissionFlood::Flood;
    using AdmissionFlood::Kind;
    using AdmissionFlood::Role;

    const std::vector<const Role*>& roles()
    {
        static const std::vector<const Role*> all { &AdmissionFlood::panelRole(), &AdmissionFlood::unitRole(), &AdmissionFlood::lineRole() };
        return all;
    }

    /** The slowest client's wait as a value of the figure (none: no figure), the run's line, and
        the iteration's time. */
    bool measured (benchmark::State& state, const AdmissionFlood::Outcome& outcome, const std::string& group, const std::string& figure,
                   const std::string& what)
    {
        if (! outcome.problem.empty())
        {
            state.SkipWithError (outcome.problem.c_str());
            return false;
        }

        std::string times;

        // A client's connects beyond its first: tries the program closed before its answer, or
        // connects the system's queue dropped.
        for (const auto& client : outcome.clients)
            times += (times.empty() ? "" : ", ") + (client.asked.answeredMs >= 0 ? std::to_string (client.asked.answeredMs) : std::string ("none"))
                     + (client.asked.connects > 1 ? " (" + std::to_string (client.asked.connects) + " connects)" : std::string());

        const auto slowest = outcome.slowestMs();

        if (! figure.empty())
            BenchReport::record (group, figure, slowest >= 0 ? std::optional<double> (slowest / 1000.0) : std::nullopt);

        std::printf ("[ admission ] %s: the clients answered %s ms after their first connection; %d connections made by the strangers, %d closed "
                     "by the program, %d messages refused; %s\n",
                     what.c_str(), times.c_str(), outcome.connected, outcome.closedByProgram, outcome.refused, outcome.footprint.c_str());
        std::fflush (stdout);
        state.SetIterationTime ((slowest >= 0 ? slowest : 8000) / 1000.0);
        return true;
    }

    std::string slowestOf (const Role& role, const std::string& strangers)
    {
        return std::string (role.name) + " role, 400 strangers " + strangers + ": the slowest of 5 clients from its first connection";
    }

    std::string threadsOf (const Role& role)
    {
        return std::string (role.name) + " role: the server's threads above its start";
    }

    /** The smoke run: one role, kind and client beside fewer strangers, in bounded time. */
    Flood smokeForm (Flood flood)
    {
        for (auto& s : flood.strangers)
            s.count = 32;

        flood.newcomers = 1;
        flood.answeredBefore = false;
        flood.withinMs = 4000;
        flood.settleMs = 500;
        return flood;
    }

    const bool kindsRegistered = []
    {
        const std::string group = "TCPAdmissionKindsAlone";
        const auto& kinds = AdmissionFlood::kindsAlone();

        BenchReport::Case alone { group, "each role, 400 strangers of each kind, 5 clients", false, { 400 }, [=] (benchmark::State& state, int strangers)
        {
            size_t run = 0;

            for (auto _ : state)
            {
                const auto& role = *roles()[(run / kinds.size()) % roles().size()];
                const auto& kind = kinds[run % kinds.size()];
                ++run;
                Flood flood;
                flood.strangers = { { kind, strangers } };

                if (BenchReport::smokeRun())
                    flood = smokeForm (flood);

                const auto outcome = AdmissionFlood::run (role, flood);

                if (! measured (state, outcome, group, slowestOf (role, kind.name), std::string (role.name) + " role, strangers " + kind.name))
                    break;

                BenchReport::record (group, threadsOf (role), outcome.threadsAbove);
            }
        } };
        alone.fixedIterations = (int) (roles().size() * kinds.size());
        BenchReport::add (alone);

        for (const auto* role : roles())
        {
            for (const auto& kind : kinds)
                BenchReport::figure ({ group, slowestOf (*role, kind.name), " s", 2.5 });

            BenchReport::figure ({ group, threadsOf (*role), "", ServerPlaces::all, false, 0 });
        }

        return true;
    }();

    /** Mixes of kinds below the bound of what the server takes at once (448). */
    struct Mix
    {
        const char* name;
        std::vector<AdmissionFlood::Strangers> strangers;
    };

    const std::vector<Mix>& mixes()
    {
        static const std::vector<Mix> all {
            { "of four kinds (never speaking, a refused message every second, a message begun a byte every 1.5 s, a refused message at each connect), 100 each",
              { { AdmissionFlood::kindsAlone().front(), 100 }, { AdmissionFlood::junkEverySecond(), 100 }, { AdmissionFlood::trickling(), 100 },
                { AdmissionFlood::junkOnce(), 100 } } },
            { "never speaking and sending a refused message every second, 200 each",
              { { AdmissionFlood::kindsAlone().front(), 200 }, { AdmissionFlood::junkEverySecond(), 200 } } },
        };

        return all;
    }

    const bool mixesRegistered = []
    {
        const std::string group = "TCPAdmissionMixes";

        BenchReport::Case mixed { group, "each role, 400 strangers of mixed kinds, 5 clients", false, { 400 }, [=] (benchmark::State& state, int)
        {
            size_t run = 0;

            for (auto _ : state)
            {
                const auto& role = *roles()[(run / mixes().size()) % roles().size()];
                const auto& mix = mixes()[run % mixes().size()];
                ++run;
                Flood flood;
                flood.strangers = mix.strangers;

                if (BenchReport::smokeRun())
                    flood = smokeForm (flood);

                if (! measured (state, AdmissionFlood::run (role, flood), group, slowestOf (role, mix.name), std::string (role.name) + " role, strangers " + mix.name))
                    break;
            }
        } };
        mixed.fixedIterations = (int) (roles().size() * mixes().size());
        BenchReport::add (mixed);

        for (const auto* role : roles())
            for (const auto& mix : mixes())
                BenchReport::figure ({ group, slowestOf (*role, mix.name), " s", 2.5 });

        return true;
    }();

    /** Strangers whose requests the service takes are talkers: nothing bounds a client's wait
        while they last. The share of clients answered within the times a user might wait. */
    struct Taken
    {
        Kind kind;
        int clients, withinMs;
        std::vector<int> withinsMs;
    };

    std::string shareOf (const Role& role, const Taken& taken, int withinMs)
    {
        return std::string (role.name) + " role, 400 strangers sending " + taken.kind.name + ": of " + std::to_string (taken.clients)
               + " clients, those answered within " + std::to_string (withinMs / 1000) + " s";
    }

    const std::vector<Taken>& takenFloods()
    {
        static const std::vector<Taken> all { { AdmissionFlood::requestOnce(), 4, 45000, { 15000, 45000 } },
                                              { AdmissionFlood::requestThenTrickle(), 3, 20000, { 20000 } } };
        return all;
    }

    const bool takenRegistered = []
    {
        const std::string group = "TCPAdmissionTakenRequests";
        // The PC panel and unit roles: the 3rd-party line takes a line its listener answered alike.
        const std::vector<const Role*> takenRoles { &AdmissionFlood::panelRole(), &AdmissionFlood::unitRole() };

        BenchReport::Case taken { group, "each role, 400 strangers sending requests the service takes", false, { 400 },
                                  [=] (benchmark::State& state, int strangers)
        {
            size_t run = 0;

            for (auto _ : state)
            {
                const auto& role = *takenRoles[(run / takenFloods().size()) % takenRoles.size()];
                const auto& t = takenFloods()[run % takenFloods().size()];
                ++run;
                Flood flood;
                flood.strangers = { { t.kind, strangers } };
                flood.newcomers = t.clients;
                flood.answeredBefore = false;
                flood.withinMs = t.withinMs;

                if (BenchReport::smokeRun())
                    flood = smokeForm (flood);

                const auto outcome = AdmissionFlood::run (role, flood);
                const auto what = std::string (role.name) + " role, strangers sending " + t.kind.name;

                if (! measured (state, outcome, group, {}, what))
                    break;

                for (const int within : t.withinsMs)
                    BenchReport::record (group, shareOf (role, t, within), outcome.answeredWithin (within));
            }
        } };
        taken.fixedIterations = (int) (takenRoles.size() * takenFloods().size());
        taken.repetitions = 1;
        BenchReport::add (taken);

        for (const auto* role : takenRoles)
            for (const auto& t : takenFloods())
                for (const int within : t.withinsMs)
                    BenchReport::figure ({ group, shareOf (*role, t, within), "", (double) t.clients, true, 0 });

        return true;
    }();

    /** Strangers whose every connection sends a message the service refuses, reconnecting at
        once, from four processes: the places turn over as fast as the server takes connections. */
    const bool churnRegistered = []
    {
        const std::string group = "TCPAdmissionChurn";
        const auto threads = [] (const Role& role) { return std::string (role.name) + " role, refused messages' churn: the server's threads above its start"; };
        const auto memory = [] (const Role& role) { return std::string (role.name) + " role, refused messages' churn: resident memory above the server's start"; };
        const auto kept = [] (const Role& role) { return std::string (role.name) + " role, refused messages' churn: resident memory kept 12 s after it"; };

        BenchReport::Case churn { group, "each role, 400 strangers sending a refused message at each connect for 20 s", false, { 400 },
                                  [=] (benchmark::State& state, int strangers)
        {
            size_t run = 0;

            for (auto _ : state)
            {
                const auto& role = *roles()[run++ % roles().size()];
                Flood flood;
                flood.strangers.assign (4, { AdmissionFlood::junkOnce(), strangers / 4 });
                flood.floodMs = 20000;
                flood.afterMs = 12000;

                if (BenchReport::smokeRun())
                {
                    flood = smokeForm (flood);
                    flood.floodMs = 1000;
                    flood.afterMs = 0;
                }

                const auto churned = AdmissionFlood::churn (role, flood);

                if (! churned.during.problem.empty())
                {
                    state.SkipWithError (churned.during.problem.c_str());
                    break;
                }

                BenchReport::record (group, threads (role), churned.during.threadsAbove);
                BenchReport::record (group, memory (role), churned.during.residentAboveKiB / 1024.0);
                BenchReport::record (group, kept (role), churned.residentAfterKiB / 1024.0);
                std::printf ("[ admission ] %s role, %d strangers sending a refused message at each connect: %.0f of their connections closed "
                             "a second; %s; resident memory +%.1f MB 12 s after\n",
                             role.name, strangers, churned.closedPerSecond, churned.during.footprint.c_str(), churned.residentAfterKiB / 1024.0);
                std::fflush (stdout);
                state.SetIterationTime (flood.floodMs / 1000.0);
            }
        } };
        churn.fixedIterations = (int) roles().size();
        churn.repetitions = 1;
        BenchReport::add (churn);

        for (const auto* role : roles())
        {
            BenchReport::figure ({ group, threads (*role), "", ServerPlaces::all, false, 0 });
            BenchReport::figure ({ group, memory (*role), " MB", 16.0, false, 1 });
            BenchReport::figure ({ group, kept (*role), " MB", 16.0, false, 1 });
        }

        return true;
    }();
}
