#include "net/XTCPServerAdmission.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        std::vector<const char*> refusedBefore = {};    // newcomers refused just before, in this order
        bool silentTableFull = false;                   // the silent table holds as many addresses as it follows
    };

    const auto heard = [] (XTCPAdmission::Place p) { p.heard = true; return p; };
    const auto cameAgain = [] (XTCPAdmission::Place p) { p.cameAgain = true; return p; };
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
        // A connection whose address opened another meanwhile has no grace either.
        { "an address that came again", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), cameAgain (place ("c", false, 50)), place ("d", false, 0) }, "n", {}, Verdict::inPlaceOf, 2 },

        // Once the silent table is full, an address in no table has no grace; one answered keeps it.
        { "strangers beyond the addresses followed", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), place ("c", false, 50), place ("d", false, 0) }, "n", {}, Verdict::inPlaceOf, 1,
          { "a", "c" }, {}, true },
        { "followed addresses beyond the addresses followed", limits (4, 2), fourYoung, "n", {}, Verdict::refused, -1,
          { "a", "b", "c", "d" }, {}, true },

        // A client answered before takes the place of one never answered within its grace.
        { "a client answered before", limits (4, 2), fourYoung, "n", {}, Verdict::inPlaceOf, 1, { "n", "a", "c", "d" } },
        { "a client answered before beside others answered", limits (4, 2), fourYoung, "n", {}, Verdict::refused, -1, { "n", "a", "b", "c", "d" } },
        // A newcomer refused before takes no place within its grace.
        { "a newcomer refused before", limits (4, 2), fourYoung, "n", {}, Verdict::refused, -1, {}, { "n" } },

        // Places that fall free or whose time is over go to the newcomers refused before, in turn.
        { "a free place is the turn of one refused before", limits (4, 2), { place ("a", true, 0), place ("b", true, 0), place ("c", true, 0) }, "n",
          {}, Verdict::refused, -1, {}, { "w" } },
        { "its turn", limits (4, 2), { place ("a", true, 0), place ("b", true, 0), place ("c", true, 0) }, "w", {}, Verdict::free, -1, {}, { "w", "x" } },
        { "a place whose time is over is the turn of the first refused", limits (4, 2),
          { place ("a", true, 0), place ("b", true, 11000), place ("c", true, 0), place ("d", true, 0) }, "x", {}, Verdict::refused, -1, {}, { "w", "x" } },
        { "the first refused", limits (4, 2),
          { place ("a", true, 0), place ("b", true, 11000), place ("c", true, 0), place ("d", true, 0) }, "w", {}, Verdict::inPlaceOf, 1, {}, { "w", "x" } },
        { "a place without grace goes to anyone", limits (4, 2),
          { place ("a", true, 0), cameAgain (place ("b", false, 10)), place ("c", true, 0), place ("d", true, 0) }, "n", {}, Verdict::inPlaceOf, 1, {}, { "w" } },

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

        // Each refused beside places that all keep theirs.
        juce::int64 at = now - (juce::int64) c.refusedBefore.size();

        for (const auto* address : c.refusedBefore)
        {
            const std::vector<XTCPAdmission::Place> talking { place ("t", true, 0), place ("u", true, 0), place ("v", true, 0), place ("z", true, 0) };
            ASSERT_EQ ((int) admission.XdecideFor (address, talking, limits (4, 2), at++).verdict, (int) Verdict::refused) << c.name;
        }

        const auto decision = admission.XdecideFor (c.newcomer, c.places, c.limits, now);
        EXPECT_EQ ((int) decision.verdict, (int) c.verdict) << c.name;
        EXPECT_EQ (decision.room, c.room) << c.name;

        // A refusal at accept is no silent end: it bars nothing, and the newcomer waits for its turn.
        const bool barredBefore = std::find_if (c.endedSilentBefore.begin(), c.endedSilentBefore.end(),
                                                [&] (const char* a) { return juce::String (a) == c.newcomer; }) != c.endedSilentBefore.end();
        EXPECT_EQ (admission.XisBarred (c.newcomer, now), barredBefore) << c.name;
        const auto own = std::count_if (c.places.begin(), c.places.end(), [&] (const auto& p) { return p.address == juce::String (c.newcomer); });
        EXPECT_EQ (admission.XisWaiting (c.newcomer, now), c.verdict == Verdict::refused && ! barredBefore && own < c.limits.perAddress) << c.name;
    }
}

TEST (XTCPServerAdmission, ARefusedNewcomerKeepsItsTurnWhileItComesBack)
{
    using namespace XTCPServerAdmissionTestDetail;
    using Verdict = XTCPAdmission::Verdict;
    XTCPAdmission admission;
    const std::vector<XTCPAdmission::Place> full { place ("a", true, 0), place ("b", true, 0), place ("c", true, 0), place ("d", true, 0) };
    const std::vector<XTCPAdmission::Place> oneFree { place ("a", true, 0), place ("b", true, 0), place ("c", true, 0) };

    EXPECT_EQ ((int) admission.XdecideFor ("w", full, limits (4, 2), now).verdict, (int) Verdict::refused);

    // Back within its turn's time: the free place is kept for it; the stranger who found it
    // waits behind.
    const auto stranger = admission.XdecideFor ("s", oneFree, limits (4, 2), now + 2000);
    EXPECT_EQ ((int) stranger.verdict, (int) Verdict::refused);
    EXPECT_TRUE (stranger.notItsTurn);
    EXPECT_EQ ((int) admission.XdecideFor ("w", oneFree, limits (4, 2), now + 2500).verdict, (int) Verdict::free);
    EXPECT_FALSE (admission.XisWaiting ("w", now + 2500));

    // One that does not come back loses its turn.
    EXPECT_TRUE (admission.XisWaiting ("s", now + 2000 + XTCPAdmission::C_turnKeptMs));
    EXPECT_FALSE (admission.XisWaiting ("s", now + 2000 + XTCPAdmission::C_turnKeptMs + 1));
    EXPECT_EQ ((int) admission.XdecideFor ("x", oneFree, limits (4, 2), now + 2000 + XTCPAdmission::C_turnKeptMs + 1).verdict, (int) Verdict::free);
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
