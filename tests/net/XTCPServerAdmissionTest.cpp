#include "net/XTCPServerAdmission.h"
#include "net/NetTestSupport.h"
#include "net/support/AdmissionFloods.h"
#include "net/support/AdmissionSimulation.h"
#include "net/support/PlaceChurn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace XTCPServerAdmissionTestDetail
{
    constexpr juce::int64 now = 1000000;

    /** A place: its address, whether it spoke, and for how long it has been without a complete
        message (since its accept when it has not spoken). */
    XTCPAdmission::Place place (const char* address, bool spoken, int quietMs, bool canGiveUp = true)
    {
        return { address, spoken, canGiveUp, now - quietMs };
    }

    XTCPAdmission::Limits limits (int places, int perAddress)
    {
        XTCPAdmission::Limits l;
        l.places = places;
        l.perAddress = perAddress;
        l.graceMs = 2000;
        l.talkingMs = 10000;
        return l;
    }
}

TEST (XTCPServerAdmission, WhoTakesWhosePlace)
{
    using namespace XTCPServerAdmissionTestDetail;
    using Verdict = XTCPAdmission::Verdict;

    struct Case
    {
        const char* name;
        XTCPAdmission::Limits limits;
        std::vector<XTCPAdmission::Place> places;
        const char* newcomer;
        std::vector<const char*> endedSilentBefore;   // addresses whose connections ended silent just before
        Verdict verdict;
        int room;
        std::vector<const char*> answeredBefore = {};   // addresses that delivered a message before
        bool silentTableFull = false;                   // the silent table holds as many addresses as it follows
    };

    const auto heard = [] (XTCPAdmission::Place p) { p.heard = true; return p; };
    const auto cameAgain = [] (XTCPAdmission::Place p) { p.cameAgain = true; return p; };
    const auto refused = [] (XTCPAdmission::Place p) { p.refused = true; return p; };
    const std::vector<XTCPAdmission::Place> fourYoung { place ("a", false, 100), place ("b", false, 300), place ("c", false, 50), place ("d", false, 0) };

    const Case cases[] = {
        { "a free place", limits (4, 2), { place ("a", false, 0), place ("b", false, 0), place ("c", true, 0) }, "n", {}, Verdict::free, -1 },
        { "a free place for an address barred", limits (4, 2), { place ("a", false, 0) }, "n", { "n" }, Verdict::free, -1 },

        // Connections that have not spoken keep their place for the grace; then the first accepted goes.
        { "all within their grace", limits (4, 2),
          { place ("a", false, 1900), place ("b", false, 100), place ("c", false, 50), place ("d", false, 0) }, "n", {}, Verdict::refused, -1 },
        { "one past its grace", limits (4, 2),
          { place ("a", false, 1900), place ("b", false, 2100), place ("c", false, 50), place ("d", false, 2500) }, "n", {}, Verdict::inPlaceOf, 3 },

        // Talking within the idle limit keeps a place, however long ago the last message.
        { "talking and within their grace", limits (4, 2),
          { place ("a", true, 9000), place ("b", false, 100), place ("c", true, 2500), place ("d", false, 0) }, "n", {}, Verdict::refused, -1 },
        { "one stopped talking", limits (4, 2),
          { place ("a", true, 9000), place ("b", true, 10500), place ("c", true, 2500), place ("d", false, 0) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "one that never spoke goes before one that stopped talking", limits (4, 2),
          { place ("a", true, 20000), place ("b", false, 2100), place ("c", true, 2500), place ("d", false, 0) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "one delivering a message stays", limits (4, 2),
          { place ("a", false, 5000, false), place ("b", false, 100), place ("c", false, 50), place ("d", false, 0) }, "n", {}, Verdict::refused, -1 },

        // An address whose connections ended before they spoke: its connections have no grace...
        { "an address that ended silent has no grace", limits (4, 2), fourYoung, "n", { "b" }, Verdict::inPlaceOf, 1 },
        // ... and while barred it takes no place from another.
        { "a barred newcomer", limits (4, 2),
          { place ("a", false, 3000), place ("b", false, 3000), place ("c", true, 20000), place ("d", false, 0) }, "n", { "n" }, Verdict::refused, -1 },
        // Bytes of a message on their way are no silence: such a connection keeps its grace.
        { "a connection heard keeps its grace", limits (4, 2),
          { place ("a", false, 100), heard (place ("b", false, 300)), place ("c", false, 50), place ("d", false, 0) }, "n", { "b" }, Verdict::refused, -1 },
        // One whose messages the service all refused had its say: its place goes to anyone, however
        // young, unless a whole message of it waits to be handed on.
        { "a connection whose messages were refused", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), refused (place ("c", false, 50)), place ("d", false, 0) }, "n", {}, Verdict::inPlaceOf, 2 },
        { "refused, with a whole message waiting", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), heard (refused (place ("c", false, 50))), place ("d", false, 0) }, "n", {}, Verdict::refused, -1 },
        // A connection whose address opened another meanwhile has no grace either.
        { "an address that came again", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), cameAgain (place ("c", false, 50)), place ("d", false, 0) }, "n", {}, Verdict::inPlaceOf, 2 },

        // However many addresses are followed, a stranger's connection keeps its grace (the
        // server holds off accepting instead, see XacceptAt).
        { "strangers beyond the addresses followed", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), place ("c", false, 50), place ("d", false, 0) }, "n", {}, Verdict::refused, -1,
          { "a", "c" }, true },
        { "followed addresses beyond the addresses followed", limits (4, 2), fourYoung, "n", {}, Verdict::refused, -1,
          { "a", "b", "c", "d" }, true },

        // A client answered before takes the place of one never answered within its grace.
        { "a client answered before", limits (4, 2), fourYoung, "n", {}, Verdict::inPlaceOf, 1, { "n", "a", "c", "d" } },
        { "a client answered before beside others answered", limits (4, 2), fourYoung, "n", {}, Verdict::refused, -1, { "n", "a", "b", "c", "d" } },
        // ... also barred after one of its connections ended before it spoke: a genuine client
        // slow once is no churn. Barred, it takes nothing else from another.
        { "a client answered before, barred", limits (4, 2), fourYoung, "n", { "n" }, Verdict::inPlaceOf, 1, { "n", "a", "c", "d" } },
        { "a client answered before, barred, beside places whose time is over", limits (4, 2),
          { place ("a", true, 11000), place ("b", false, 2500), place ("c", true, 0), place ("d", true, 0) }, "n", { "n" }, Verdict::refused, -1,
          { "n", "b" } },

        // Places that fall free or whose time is over go to the newcomer accepted next.
        { "a free place beside talkers", limits (4, 2), { place ("a", true, 0), place ("b", true, 0), place ("c", true, 0) }, "n", {}, Verdict::free, -1 },
        { "a place whose time is over", limits (4, 2),
          { place ("a", true, 0), place ("b", true, 11000), place ("c", true, 0), place ("d", true, 0) }, "x", {}, Verdict::inPlaceOf, 1 },
        { "a place without grace goes to anyone", limits (4, 2),
          { place ("a", true, 0), cameAgain (place ("b", false, 10)), place ("c", true, 0), place ("d", true, 0) }, "n", {}, Verdict::inPlaceOf, 1 },

        // An address holding more places than the newcomer's would gives one up, talking or not:
        // the one that may go anyway first, else the one longest without a message.
        { "the largest address gives one up", limits (4, 3),
          { place ("a", true, 500), place ("a", true, 900), place ("a", true, 100), place ("b", true, 5000) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "the largest gives up the one that may go anyway", limits (4, 3),
          { place ("a", true, 500), place ("a", false, 2500), place ("a", true, 900), place ("b", true, 5000) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "no larger than the newcomer's would be", limits (4, 3),
          { place ("a", true, 500), place ("a", true, 900), place ("n", true, 100), place ("b", true, 5000) }, "n", {}, Verdict::refused, -1 },
        { "single-place addresses that keep talking", limits (4, 3),
          { place ("a", true, 2900), place ("b", true, 900), place ("c", true, 100), place ("d", true, 5000) }, "n", {}, Verdict::refused, -1 },
        { "a barred newcomer takes from no largest address", limits (4, 3),
          { place ("a", true, 500), place ("a", true, 900), place ("a", true, 100), place ("b", true, 5000) }, "n", { "n" }, Verdict::refused, -1 },

        // An address at its own bound gives up one of its own beyond the grace, whatever the others...
        { "its own bound: its own quiet one goes", limits (8, 2),
          { place ("n", true, 2500), place ("n", false, 3000), place ("b", false, 9000) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "its own bound: its own refused one goes, however young", limits (8, 2),
          { place ("n", true, 2500), refused (place ("n", false, 300)), place ("b", false, 9000) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "its own bound: none of its own beyond the grace", limits (8, 2),
          { place ("n", true, 1500), place ("n", false, 300), place ("b", false, 9000) }, "n", {}, Verdict::refused, -1 },
        // ... and once its connections ended silently, its oldest that has not spoken, however young.
        { "its own bound after silent ends", limits (8, 3),
          { place ("n", false, 200), place ("n", true, 100), place ("n", false, 250), place ("b", false, 9000) }, "n", { "n" }, Verdict::inPlaceOf, 2 },
        { "its own bound after silent ends: none silent", limits (8, 2),
          { place ("n", true, 200), heard (place ("n", false, 250)), place ("b", false, 9000) }, "n", { "n" }, Verdict::refused, -1 },
    };

    for (const auto& c : cases)
    {
        XTCPAdmission admission;

        if (c.silentTableFull)
            for (int i = 0; i < XTCPAdmission::C_addressesFollowed; ++i)
                admission.XnoteEndedSilent ("10.9." + juce::String (i / 250) + "." + juce::String (i % 250), now - 10);

        for (const auto* address : c.endedSilentBefore)
            admission.XnoteEndedSilent (address, now - 10);

        for (const auto* address : c.answeredBefore)
            admission.XnoteAnswered (address, now - 10);

        const auto decision = admission.XdecideFor (c.newcomer, c.places, c.limits, now);
        EXPECT_EQ ((int) decision.verdict, (int) c.verdict) << c.name;
        EXPECT_EQ (decision.room, c.room) << c.name;

        // A refusal at accept is no silent end: it bars nothing.
        const bool barredBefore = std::find_if (c.endedSilentBefore.begin(), c.endedSilentBefore.end(),
                                                [&] (const char* a) { return juce::String (a) == c.newcomer; }) != c.endedSilentBefore.end();
        EXPECT_EQ (admission.XisBarred (c.newcomer, now), barredBefore) << c.name;
    }
}

TEST (XTCPServerAdmission, BarsDoubleWithEachSilentEndAndAreForgotten)
{
    using namespace XTCPServerAdmissionTestDetail;
    XTCPAdmission admission;
    juce::int64 t = now;

    // 1 s, then 2 s, then 4 s, from each end.
    for (const int bar : { 1000, 2000, 4000 })
    {
        admission.XnoteEndedSilent ("a", t);
        EXPECT_TRUE (admission.XisBarred ("a", t + bar - 1)) << bar;
        EXPECT_FALSE (admission.XisBarred ("a", t + bar)) << bar;
        t += bar;
    }

    // At most the longest bar.
    for (int i = 0; i < 40; ++i)
        admission.XnoteEndedSilent ("b", now);

    EXPECT_TRUE (admission.XisBarred ("b", now + XTCPAdmission::C_longestBarMs - 1));
    EXPECT_FALSE (admission.XisBarred ("b", now + XTCPAdmission::C_longestBarMs));

    // Remembered (no grace) until the bar has been over as long again; then forgotten, and a
    // new end starts again at 1 s.
    const juce::int64 over = now + XTCPAdmission::C_longestBarMs;
    EXPECT_TRUE (admission.XhasEndedSilent ("b", over + XTCPAdmission::C_forgetAfterMs - 1));
    EXPECT_FALSE (admission.XhasEndedSilent ("b", over + XTCPAdmission::C_forgetAfterMs));
    admission.XnoteEndedSilent ("b", over + XTCPAdmission::C_forgetAfterMs);
    EXPECT_FALSE (admission.XisBarred ("b", over + XTCPAdmission::C_forgetAfterMs + 1000));

    // The addresses followed are bounded: beyond, the one whose bar ended first goes. Turning
    // the silent table over forgets no address answered.
    XTCPAdmission many;
    many.XnoteAnswered ("10.0.0.7", now);

    for (int i = 0; i < XTCPAdmission::C_addressesFollowed + 50; ++i)
        many.XnoteEndedSilent ("10.0." + juce::String (i / 250) + "." + juce::String (i % 250), now + i);

    EXPECT_EQ (many.XgetFollowedCount(), XTCPAdmission::C_addressesFollowed);
    EXPECT_FALSE (many.XhasEndedSilent ("10.0.0.0", now + 100));
    EXPECT_TRUE (many.XisBarred ("10.0.4.23", now + 1050));
    EXPECT_TRUE (many.XwasAnswered ("10.0.0.7"));

    // The answered are bounded too: the one answered longest ago goes.
    for (int i = 0; i < XTCPAdmission::C_answeredKept; ++i)
        many.XnoteAnswered ("10.1." + juce::String (i / 250) + "." + juce::String (i % 250), now + 1 + i);

    EXPECT_FALSE (many.XwasAnswered ("10.0.0.7"));
    EXPECT_TRUE (many.XwasAnswered ("10.1.0.0"));
}

TEST (XTCPServerAdmission, TheServerHoldsOffAcceptingWhileEveryPlaceKeepsItsHolderAndAGraceWillEnd)
{
    using namespace XTCPServerAdmissionTestDetail;

    struct Case
    {
        const char* name;
        std::vector<XTCPAdmission::Place> places;
        juce::int64 acceptAt;
    };

    const auto cameAgain = [] (XTCPAdmission::Place p) { p.cameAgain = true; return p; };
    const auto heard = [] (XTCPAdmission::Place p) { p.heard = true; return p; };

    const Case cases[] = {
        { "a free place", { place ("a", false, 100), place ("b", false, 300), place ("c", true, 50) }, now },
        // The oldest grace ends first (accepted 300 ms ago, 2 s of grace).
        { "every place within its grace", { place ("a", false, 100), place ("b", false, 300), place ("c", false, 50), place ("d", false, 0) }, now + 1700 },
        { "one heard within its grace", { place ("a", true, 100), heard (place ("b", false, 1500)), place ("c", true, 50), place ("d", true, 0) }, now + 500 },
        { "one past its grace", { place ("a", false, 100), place ("b", false, 2300), place ("c", false, 50), place ("d", false, 0) }, now },
        { "one without grace", { place ("a", false, 100), cameAgain (place ("b", false, 300)), place ("c", false, 50), place ("d", false, 0) }, now },
        // Talking peers renew their hold: a newcomer is refused at once rather than kept waiting.
        { "every place talking", { place ("a", true, 100), place ("b", true, 300), place ("c", true, 50), place ("d", true, 0) }, now },
        { "talking and one within its grace", { place ("a", true, 100), place ("b", false, 500), place ("c", true, 50), place ("d", true, 0) }, now + 1500 },
        { "one delivering a message", { place ("a", true, 100), place ("b", false, 500, false), place ("c", true, 50), place ("d", true, 0) }, now },
    };

    for (const auto& c : cases)
    {
        XTCPAdmission admission;
        EXPECT_EQ (admission.XacceptAt (c.places, limits (4, 2), now), c.acceptAt) << c.name;
    }
}

namespace XTCPServerAdmissionTestDetail
{
    juce::String newcomer (int i) { return "172.16." + juce::String (i / 256) + "." + juce::String (i % 256); }
}

TEST (XTCPServerAdmission, AGenuineNewcomerIsAnsweredWithinItsBoundHoweverManyAddressesAStrangerChurnsThroughAndHowFast)
{
    using namespace XTCPServerAdmissionTestDetail;

    // 128 silent connections, each from the next of N addresses, opened again as soon as they
    // are closed; the server takes about 1,400 of them a second, or ten times as many. Ten
    // clients never answered before come one after another, each asking once a second (a
    // try waits 3 s for its answer, as the program's own clients do), then each once more.
    // The bound: the system's queue holds the strangers' connections beyond the places (64
    // here), and a place's grace (2 s) ends for each of the 64 in turn, so a newcomer waits
    // at most 64 x 2 s / 64 = 2 s for its accept, whatever N and the rate.
    constexpr juce::int64 boundMs = 2500;

    for (const int addresses : { 4000, 20000, 100000 })
    {
        for (const juce::int64 acceptCostUs : { 700, 70 })
        {
            SCOPED_TRACE (juce::String (addresses) + " addresses, " + juce::String (1000000 / acceptCostUs) + " accepts a second");
            AdmissionSimulation::Setup setup;
            setup.addresses = addresses;
            setup.acceptCostUs = acceptCostUs;
            AdmissionSimulation server (setup);
            server.runUntilMs (server.nowMs() + 5000);

            juce::int64 slowest = 0, slowestAgain = 0;
            int answered = 0, answeredAgain = 0;

            for (int round = 0; round < 10; ++round)
            {
                const auto asked = server.ask (newcomer (round), 0, 3000, 1000, 30000);
                answered += asked.answeredAfterMs >= 0 && asked.answeredAfterMs <= boundMs ? 1 : 0;
                slowest = std::max (slowest, asked.answeredAfterMs);
                EXPECT_EQ (asked.closedBeforeSpeaking, 0);
                server.runUntilMs (server.nowMs() + 1000);
            }

            // Answered before: as any newcomer, or sooner.
            for (int round = 0; round < 10; ++round)
            {
                const auto asked = server.ask (newcomer (round), 0, 3000, 1000, 30000);
                answeredAgain += asked.answeredAfterMs >= 0 && asked.answeredAfterMs <= boundMs ? 1 : 0;
                slowestAgain = std::max (slowestAgain, asked.answeredAfterMs);
                server.runUntilMs (server.nowMs() + 1000);
            }

            EXPECT_EQ (answered, 10) << "the slowest after " << slowest << " ms";
            EXPECT_EQ (answeredAgain, 10) << "the slowest after " << slowestAgain << " ms";

            // The tables stay within their bounds whatever the addresses.
            EXPECT_LE (server.admission.XgetFollowedCount(), XTCPAdmission::C_addressesFollowed);
            EXPECT_LE (server.admission.XgetAnsweredCount(), XTCPAdmission::C_answeredKept);
            std::printf ("[   INFO   ] %d addresses, %lld accepts a second: newcomers answered %d of 10 within %lld ms (the slowest after "
                         "%lld ms), answered before %d of 10 (the slowest after %lld ms); %d accepted, %d refused, %d closed for another\n",
                         addresses, (long long) (1000000 / acceptCostUs), answered, (long long) boundMs, (long long) slowest, answeredAgain,
                         (long long) slowestAgain, server.accepted, server.refused, server.evicted);
        }
    }
}

TEST (XTCPServerAdmission, ClientsAreAnsweredWithinTheBoundBesideEachKindOfStrangerAlone)
{
    using namespace XTCPServerAdmissionTestDetail;
    using Strangers = AdmissionSimulation::Strangers;

    // 400 stranger connections, each from the next of 20,000 addresses and opened again at once
    // when closed, of one kind: never speaking (as those sending a byte or a message begun,
    // which the server's framing holds to be none), sending a whole message the service refuses
    // at each connect (placed first among those waiting, their places go at the refusal), or
    // closing each connection 200 ms after its connect; their connects made one after another
    // as the loopback test's hostile peer makes them, the server taking about 1,400 a second as
    // in the sanitized build. Four clients never heard before and one answered before the
    // strangers came, one after another, each speaking at its connect and connecting again
    // 50 ms after a try closed before its answer: each is answered within 2.5 s of its first
    // connection. (A refused message's place kept its grace before, and junk strangers, placed
    // first, held every place and every waiting slot.) The real-time figures of each role are
    // the benchmark's.
    constexpr juce::int64 boundMs = 2500;
    const std::pair<const char*, Strangers> kinds[] = { { "never speaking", Strangers::silent },
                                                        { "sending a message the service refuses", Strangers::junk },
                                                        { "closing again at once", Strangers::closing } };

    for (const auto& [name, kind] : kinds)
    {
        SCOPED_TRACE (name);
        AdmissionSimulation::Setup setup;
        setup.kind = kind;
        setup.strangers = 400;
        setup.addresses = 20000;
        setup.connectsInTurn = true;
        AdmissionSimulation server (setup);
        const juce::String answeredBefore = "172.17.0.1";
        server.admission.XnoteAnswered (answeredBefore, server.nowMs());
        server.runUntilMs (server.nowMs() + 2500);
        juce::int64 slowest = 0;

        for (int client = 0; client < 5; ++client)
        {
            const auto from = client < 4 ? newcomer (client) : answeredBefore;
            const auto asked = server.ask (from, 0, 3000, 50, 8000);
            EXPECT_GE (asked.answeredAfterMs, 0) << from << " not answered within 8 s";
            EXPECT_LE (asked.answeredAfterMs, boundMs) << from << " after " << asked.tries << " tries";
            slowest = asked.answeredAfterMs < 0 ? 8000 : std::max (slowest, asked.answeredAfterMs);
            server.runUntilMs (server.nowMs() + 100);
        }

        std::printf ("[   INFO   ] 400 strangers %s: the slowest of 5 clients answered %lld ms after its first connection; %d accepted, "
                     "%d refused, %d closed for another, %d connects dropped by the system's queue\n",
                     name, (long long) slowest, server.accepted, server.refused, server.evicted, server.dropped);
    }
}

TEST (XTCPServerAdmission, ANewcomerThatSpeaksWithinItsGraceIsNotClosedForStrangersBesideIt)
{
    using namespace XTCPServerAdmissionTestDetail;

    // 64 or 128 silent connections from 253 single-place addresses, each reconnecting at once
    // when closed; a newcomer never answered before connects once and speaks 0, 50, 200 or
    // 1,000 ms after its connect: it is answered, never closed before it speaks.
    for (const int strangers : { 64, 128 })
    {
        AdmissionSimulation::Setup setup;
        setup.strangers = strangers;
        setup.addresses = 253;
        AdmissionSimulation server (setup);
        server.runUntilMs (server.nowMs() + 2500);
        int next = 0;

        for (const int delay : { 0, 50, 200, 1000 })
        {
            SCOPED_TRACE (juce::String (strangers) + " strangers, speaking " + juce::String (delay) + " ms after its connect");
            int answered = 0, closed = 0;

            for (int round = 0; round < 10; ++round)
            {
                const auto asked = server.ask (newcomer (next++), delay, 3000, 0, 0);
                answered += asked.answeredAfterMs >= 0 ? 1 : 0;
                closed += asked.closedBeforeSpeaking;
                server.runUntilMs (server.nowMs() + 100);
            }

            EXPECT_EQ (answered, 10);
            EXPECT_EQ (closed, 0);
        }
    }
}

TEST (XTCPServerAdmission, AClientAnsweredBeforeIsAnsweredAtOnceAfterOneOfItsConnectionsEndedSilent)
{
    using namespace XTCPServerAdmissionTestDetail;

    // 128 silent connections from 253 single-place addresses, each reconnecting at once when
    // closed. A client answered before opens a connection and leaves it without a word (one
    // ended silent: its address is barred for a second), then asks again at once, speaking at
    // once or 200 ms after its connect: it takes a stranger's place back each time, barred or
    // not.
    AdmissionSimulation::Setup setup;
    setup.strangers = 128;
    setup.addresses = 253;
    AdmissionSimulation server (setup);
    server.runUntilMs (server.nowMs() + 2500);
    const juce::String client = "172.16.9.254";
    ASSERT_GE (server.ask (client, 0, 3000, 0, 0).answeredAfterMs, 0);

    for (const int delay : { 0, 200 })
    {
        SCOPED_TRACE ("speaking " + juce::String (delay) + " ms after its connect");
        const auto left = server.ask (client, 500, 0, 0, 0);
        ASSERT_EQ (left.answeredAfterMs, -1);
        EXPECT_TRUE (server.admission.XisBarred (client, server.nowMs()));
        int answered = 0;

        for (int round = 0; round < 5; ++round)
            answered += server.ask (client, delay, 3000, 0, 0).answeredAfterMs >= 0 ? 1 : 0;

        EXPECT_EQ (answered, 5);
    }
}

namespace XTCPServerAdmissionTestDetail
{
    using AdmissionFlood::AnsweringListener;
    using AdmissionFlood::Role;
    using AdmissionFlood::panelRole;
    using AdmissionFlood::unitRole;

    /** The lines of the log that hold the text. */
    std::string linesOf (const juce::String& log, const char* text)
    {
        std::string lines;

        for (const auto& line : juce::StringArray::fromLines (log))
            if (line.contains (text))
                lines += line.toStdString() + "\n";

        return lines;
    }
}

using XTCPServerAdmissionLoopback = NetFixture;

TEST_F (XTCPServerAdmissionLoopback, EachRolesNewcomersAreAnsweredWithinTheBoundFromTheirFirstTryBesideAStrangersChurn)
{
    using namespace XTCPServerAdmissionTestDetail;

    // The PC panel role's framing and the unit role's, each beside twice as many silent
    // connections as places, from a process of their own, each one closed opened again at once
    // from the next of 4,000 addresses. Newcomers never heard before come one after another: three
    // speaking at once, and one speaking 0, 50, 200 and 1,000 ms after its connect, each
    // connecting again when closed before its answer: each is answered within its delay and
    // 3 s of its first try (nearly always at it: the connects are counted).
    for (const auto* role : { &panelRole(), &unitRole() })
    {
        SCOPED_TRACE (role->name);
        AnsweringListener listener (role->delivered(), role->reply);
        RunningServer<XTCPServer> started (&listener, role->protocol);
        ASSERT_TRUE (started.ok);
        auto& server = started.server;
        const auto port = server.XgetPort();

        ProcessFootprint::Peak peak;
        HostilePeer hosts (HostilePeer::rotating (2 * ServerPlaces::all, PlaceChurn::strangerAddresses(), port, 30000));
        ASSERT_TRUE (hosts.started());
        waitUntil ([&] { peak.sample(); return false; }, LateSpeakers::settleMs);

        const auto isReply = [&] (const std::string& bytes) { return bytes.size() >= role->reply.size(); };
        int next = 1, answered = 0, asked = 0, tries = 0;
        juce::uint32 slowestMs = 0;

        for (const int delay : { 0, 0, 0, 0, 50, 200, 1000 })
        {
            // Connecting again at once when it is closed before its answer (as the program's own
            // clients do), within the bound from its first try: its delay and 3 s.
            const auto start = juce::Time::getMillisecondCounter();
            const auto from = "127.0.7." + std::to_string (next++);
            bool done = false;

            while (! done && juce::Time::getMillisecondCounter() - start < (juce::uint32) (delay + 3000))
            {
                ++tries;
                const int fd = NetTestPeer::connectFrom (from, port);
                ASSERT_GE (fd, 0);
                juce::Thread::sleep (delay);
                NetTestPeer::sendAll (fd, role->request);
                done = isReply (NetTestPeer::receiveUntil (fd, 3000, isReply));
                ::close (fd);
            }

            ++asked;
            answered += done ? 1 : 0;
            EXPECT_TRUE (done) << "speaking " << delay << " ms after its connect, not answered " << (juce::Time::getMillisecondCounter() - start)
                               << " ms after its first try; the log on the newcomers:\n" << linesOf (logText(), "127.0.7.");
            slowestMs = juce::jmax (slowestMs, juce::Time::getMillisecondCounter() - start);
            peak.sample();
            server.XtimerCallback();
        }

        EXPECT_EQ (answered, asked);
        EXPECT_LE (peak.threadsAbove, ServerPlaces::threadsAtMost) << peak.describe();
        EXPECT_LE (server.XgetWaitingCount(), XTCPAdmission::C_waitingKept);
        const auto report = hosts.finish();
        EXPECT_GT (report.connected, 2 * ServerPlaces::all);
        std::printf ("[   INFO   ] %s role: newcomers answered %d of %d after %d connects, the slowest %u ms after its first; %d connections "
                     "made by the hosts, %d closed by the program; %s\n", role->name, answered, asked, tries, slowestMs, report.connected,
                     report.closedByProgram, peak.describe().c_str());
    }
}

TEST_F (XTCPServerAdmissionLoopback, AClientSilentPastItsGraceBesideAStrangersChurnIsTakenAsTheStrangersAre)
{
    using namespace XTCPServerAdmissionTestDetail;

    // 64 silent connections from 253 addresses of a /24, each reopened at once when closed; a
    // client of the /24 connects, says nothing for 3 s (past its 2 s grace), then asks every
    // 3 s on that connection, connecting again when it was closed. What it meets is measured
    // and printed (the README gives it): a client that speaks within its grace is the one the
    // rule guarantees (EachRolesNewcomers...).
    AnsweringListener listener (unitRole().delivered(), unitRole().reply);
    RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Varnel);
    ASSERT_TRUE (started.ok);
    auto& server = started.server;
    const auto port = server.XgetPort();

    HostilePeer hosts (HostilePeer::rotating (ServerPlaces::all, HostilePeer::hostsOf ("127.0.9.", 1, 253), port, 45000));
    ASSERT_TRUE (hosts.started());
    waitUntil ([] { return false; }, LateSpeakers::settleMs);

    int answered = 0, closed = 0, fd = -1;
    const std::string request = "\x1bKeepAlive \r";
    constexpr int asks = 4;

    for (int ask = 0; ask < asks; ++ask)
    {
        // Each ask 3 s after the last; a connection closed meanwhile is made again at once.
        const auto period = juce::Time::getMillisecondCounter() + 3000;

        if (fd < 0)
            fd = NetTestPeer::connectFrom (LateSpeakers::genuineAddress, port);

        const bool closedMeanwhile = NetTestPeer::closedWithin (fd, 3000);

        if (! closedMeanwhile)
        {
            NetTestPeer::sendAll (fd, request);

            if (NetTestPeer::receiveSome (fd, 3000, 5).size() >= 5)
            {
                ++answered;
                server.XtimerCallback();
                continue;
            }
        }

        ++closed;
        ::close (fd);
        fd = -1;
        server.XtimerCallback();

        while (juce::Time::getMillisecondCounter() < period)
            juce::Thread::sleep (20);
    }

    // Speaking at once, it is answered once its address's bar is over: its bytes are no
    // silence. (Each silent end doubles the bar, from 1 s.)
    const auto isReply = [] (const std::string& bytes) { return bytes.size() >= 5; };
    EXPECT_TRUE (LateSpeakers::answeredAfter (port, 0, request, isReply, 3000, 20000));

    const auto report = hosts.finish();
    std::printf ("[   INFO   ] a client silent for 3 s after its connect, then asking every 3 s: answered %d of %d, its connection closed %d "
                 "times; %d connections made by the hosts, %d closed by the program\n", answered, asks, closed, report.connected, report.closedByProgram);
}

TEST_F (XTCPServerAdmissionLoopback, StrangersWhoseBytesTheServiceDoesNotTakeKeepAClientOutNoLongerThanSilentOnes)
{
    using namespace XTCPServerAdmissionTestDetail;

    // Each role beside 400 stranger connections, each from the next of 20,000 addresses and
    // opened again at once when closed, that never speak, send one byte, two or seven at their
    // connect (the first bytes of a request, or a whole message the service refuses), or close
    // each connection 200 ms after they open it (AdmissionFlood). Four clients never heard
    // before and one answered before the strangers came, one after another, each speaking at
    // its connect and connecting again when it is closed before its answer: each is answered
    // within 8 s of its first connection, the connections served at once within the places, and
    // their threads gone once the strangers went. (Bytes
    // used to count as a message on its way, a whole message as a request whatever the service
    // made of it, and a close as bytes: one, two or seven bytes kept a client out 9.1-11.1 s.)
    // The bound of 2.5 s each kind alone keeps to is held in simulated time
    // (ClientsAreAnsweredWithinTheBoundBesideEachKindOfStrangerAlone), and measured in real time
    // by the benchmark; the framing that tells those bytes apart by XTCPFramingTest.
    constexpr long withinMs = 8000;

    for (const auto* role : { &panelRole(), &unitRole() })
    {
        for (const auto& kind : AdmissionFlood::kindsAlone())
        {
            SCOPED_TRACE (std::string (role->name) + " role, strangers " + kind.name);
            AdmissionFlood::Flood flood;
            flood.strangers = { { kind, 400 } };
            flood.withinMs = (int) withinMs;
            const auto outcome = AdmissionFlood::run (*role, flood);
            ASSERT_TRUE (outcome.problem.empty()) << outcome.problem;

            std::string times;
            int connects = 0;
            juce::uint32 longestConnectMs = 0;

            for (const auto& client : outcome.clients)
            {
                EXPECT_GE (client.asked.answeredMs, 0) << client.from << " not answered within 8 s; the log on it:\n"
                                                       << linesOf (logText(), client.from.c_str());
                connects += client.asked.connects;
                longestConnectMs = juce::jmax (longestConnectMs, client.asked.longestConnectMs);
                times += (times.empty() ? "" : ", ") + (client.asked.answeredMs >= 0 ? std::to_string (client.asked.answeredMs) : std::string ("none"));
            }

            // The places bound the connections served at once, and their threads leave with them
            // (how many threads a busy machine holds meanwhile is the benchmark's figure).
            EXPECT_LE (outcome.servingAtMost, ServerPlaces::all);
            EXPECT_TRUE (outcome.threadsLeft) << outcome.threadsAfter << " threads above the start 10 s after the strangers went (at most "
                                              << ServerPlaces::ownThreadsAtMost << "); " << outcome.footprint;
            std::printf ("[   INFO   ] %s role, 400 strangers %s: the clients answered %s ms after their first connection (%d connects, "
                         "the longest connect %u ms); %d connections made by the strangers, %d closed by the program; %d messages refused; "
                         "at most %d served at once; %s\n",
                         role->name, kind.name, times.c_str(), connects, longestConnectMs, outcome.connected, outcome.closedByProgram,
                         outcome.refused, outcome.servingAtMost, outcome.footprint.c_str());
        }
    }
}

TEST_F (XTCPServerAdmissionLoopback, AnAddressCountsAsAnsweredOnlyOnceTheServiceTookItsRequest)
{
    using namespace XTCPServerAdmissionTestDetail;

    // On a unit role's server of 4 places, each kept by its connection for a grace of 5 s: a
    // host ends three connections after one of these (or one while it waits for a place); then
    // its next connection, beside 4 silent ones of other addresses in every place, is refused at
    // once as one whose connections end before they speak, or (its request taken before) takes
    // the place of a silent one and is answered. A close is no message, nor a byte, nor a message
    // the service refused.
    const auto& role = unitRole();

    struct Case
    {
        const char* name;
        std::string sends;
        bool whileWaiting;
        bool taken;
    };

    const Case cases[] = {
        { "a close without a word", "", false, false },
        { "a close without a word while it waits for a place", "", true, false },
        { "one byte", role.oneByte, false, false },
        { "a message the service refuses", role.twoBytes, false, false },
        { "a request the service takes", role.request, false, true },
    };

    const std::string host = "127.0.5.1";
    const auto isReply = [&] (const std::string& bytes) { return bytes.size() >= role.reply.size(); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnsweringListener listener (role.delivered(), role.reply);
        RunningServer<XTCPServer> started (&listener, role.protocol);
        ASSERT_TRUE (started.ok);
        auto& server = started.server;
        server.connectionLimit = 4;
        server.graceMs = 5000;
        const auto port = server.XgetPort();
        std::unique_ptr<HostilePeer> holders;

        const auto fill = [&]
        {
            holders = std::make_unique<HostilePeer> (HostilePeer::fromAddresses (4, 1, 40, port, 30000));
            ASSERT_TRUE (holders->started());
            ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == 4; }, 5000));
        };

        if (c.whileWaiting)
        {
            fill();
            const int fd = NetTestPeer::connectFrom (host, port);
            ASSERT_GE (fd, 0);
            ASSERT_TRUE (waitUntil ([&] { return server.XgetWaitingCount() == 1; }));
            ::close (fd);
            ASSERT_TRUE (waitUntil ([&] { return server.XgetWaitingCount() == 0; }));
        }
        else
        {
            // Three ends: bars of 1, 2 and 4 s for a host whose connections end silently.
            for (int end = 0; end < 3; ++end)
            {
                const int fd = NetTestPeer::connectFrom (host, port);
                ASSERT_GE (fd, 0);
                NetTestPeer::sendAll (fd, c.sends);
                ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == 1; }));

                if (c.taken)
                    ASSERT_TRUE (isReply (NetTestPeer::receiveUntil (fd, 3000, isReply)));
                else if (c.sends.size() >= 2)
                    ASSERT_TRUE (waitUntil ([&] { return listener.refused == end + 1; }));

                ::close (fd);
                ASSERT_TRUE (waitUntil ([&] { server.XtimerCallback(); return server.XgetProcessorCount() == 0; }));
            }

            fill();
        }

        const int fd = NetTestPeer::connectFrom (host, port);
        ASSERT_GE (fd, 0);
        NetTestPeer::sendAll (fd, role.request);
        const auto received = NetTestPeer::receiveUntil (fd, 3000, isReply);
        ::close (fd);

        if (c.taken)
        {
            EXPECT_TRUE (isReply (received)) << logText();
        }
        else
        {
            EXPECT_FALSE (isReply (received));
            EXPECT_EQ (logCount ("4 connections on port " + juce::String (port) + " already, and connections from " + juce::String (host)
                                 + " ended before they spoke; the connection from " + host + " is closed at once"), 1) << logText();
        }
    }
}
