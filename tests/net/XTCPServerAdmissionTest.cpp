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
    };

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
        { "an address that ended silent has no grace", limits (4, 2),
          { place ("a", false, 100), place ("b", false, 300), place ("c", false, 50), place ("d", false, 0) }, "n", { "b" }, Verdict::inPlaceOf, 1 },
        // ... and while barred it takes no place from another.
        { "a barred newcomer", limits (4, 2),
          { place ("a", false, 3000), place ("b", false, 3000), place ("c", true, 20000), place ("d", false, 0) }, "n", { "n" }, Verdict::refused, -1 },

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

        // An address at its own bound gives up one of its own beyond the grace, whatever the others.
        { "its own bound: its own quiet one goes", limits (8, 2),
          { place ("n", true, 2500), place ("n", false, 3000), place ("b", false, 9000) }, "n", {}, Verdict::inPlaceOf, 1 },
        { "its own bound: none of its own beyond the grace", limits (8, 2),
          { place ("n", true, 1500), place ("n", false, 300), place ("b", false, 9000) }, "n", {}, Verdict::refused, -1 },
    };

    for (const auto& c : cases)
    {
        XTCPAdmission admission;

        for (const auto* address : c.endedSilentBefore)
            admission.XnoteEndedSilent (address, now - 10);

        const auto decision = admission.XdecideFor (c.newcomer, c.places, c.limits, now);
        EXPECT_EQ ((int) decision.verdict, (int) c.verdict) << c.name;
        EXPECT_EQ (decision.room, c.room) << c.name;

        // A refused newcomer's address is barred from then on.
        const bool barredBefore = std::find_if (c.endedSilentBefore.begin(), c.endedSilentBefore.end(),
                                                [&] (const char* a) { return juce::String (a) == c.newcomer; }) != c.endedSilentBefore.end();
        EXPECT_EQ (admission.XisBarred (c.newcomer, now), barredBefore || c.verdict == Verdict::refused) << c.name;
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

    // Refused while barred: the bar runs on unchanged. Refused after it: it doubles.
    admission.XnoteEndedSilent ("a", t);
    admission.XnoteEndedSilent ("a", t + 100, true);
    EXPECT_FALSE (admission.XisBarred ("a", t + 8000));
    admission.XnoteEndedSilent ("a", t + 8000, true);
    EXPECT_TRUE (admission.XisBarred ("a", t + 8000 + 15999));
    EXPECT_FALSE (admission.XisBarred ("a", t + 8000 + 16000));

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

    // The addresses followed are bounded: beyond, the one whose bar ended first goes.
    XTCPAdmission many;

    for (int i = 0; i < XTCPAdmission::C_addressesFollowed + 50; ++i)
        many.XnoteEndedSilent ("10.0." + juce::String (i / 250) + "." + juce::String (i % 250), now + i);

    EXPECT_EQ (many.XgetFollowedCount(), XTCPAdmission::C_addressesFollowed);
    EXPECT_FALSE (many.XhasEndedSilent ("10.0.0.0", now + 100));
    EXPECT_TRUE (many.XisBarred ("10.0.4.23", now + 1050));
}
