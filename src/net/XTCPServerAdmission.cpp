#include "net/XTCPServerAdmission.h"

#include <limits>
#include <tuple>

namespace XTCPAdmissionDetail
{
    /** What a place is to a newcomer of another address. */
    enum class Hold
    {
        keeps,          ///< within its grace or talking, or delivering a message
        goesToAnyone,   ///< a connection that has not spoken and has no grace
        timeOver        ///< its grace or its talking is over
    };

    /** The connection that goes is the first by key (smallest), among those eligible. */
    using Key = std::tuple<int, int, juce::int64>;

    template <typename Eligible, typename KeyOf>
    int choose (const std::vector<XTCPAdmission::Place>& places, Eligible eligible, KeyOf key)
    {
        int room = -1;
        Key best {};

        for (int i = 0; i < (int) places.size(); ++i)
        {
            const auto& p = places[(size_t) i];

            if (! p.canGiveUp || ! eligible (p))
                continue;

            const Key k = key (p);

            if (room < 0 || k < best)
            {
                room = i;
                best = k;
            }
        }

        return room;
    }

    Key unspokenFirstThenOldest (const XTCPAdmission::Place& p)
    {
        return Key { p.spoken ? 1 : 0, p.heard ? 1 : 0, p.sinceMs };
    }
}

XTCPAdmission::Decision XTCPAdmission::XdecideFor (const juce::String& address, const std::vector<Place>& places,
                                                   const Limits& limits, juce::int64 now) const
{
    using namespace XTCPAdmissionDetail;
    Decision decision;

    for (const auto& place : places)
        decision.own += place.address == address ? 1 : 0;

    decision.barred = XisBarred (address, now);

    const auto hold = [&] (const Place& p)
    {
        if (! p.canGiveUp)
            return Hold::keeps;

        if (p.spoken)
            return now - p.sinceMs >= limits.talkingMs ? Hold::timeOver : Hold::keeps;

        if (! p.heard && (p.refused || ! xhasGrace (p, now)))
            return Hold::goesToAnyone;

        return now - p.sinceMs >= limits.graceMs ? Hold::timeOver : Hold::keeps;
    };

    const auto admitted = [&] (Verdict verdict, int room = -1)
    {
        decision.verdict = verdict;
        decision.room = room;
        return decision;
    };

    if (decision.own >= limits.perAddress)
    {
        // An address at its bound gives up one of its own that only holds its place; one whose
        // connections ended silently, its oldest that has not spoken, however young (and so does
        // one whose service refused all it said).
        const bool endedSilent = XhasEndedSilent (address, now);
        const auto room = choose (places, [&] (const Place& p)
        {
            if (p.address != address)
                return false;

            if (! p.spoken && ! p.heard && (endedSilent || p.refused))
                return true;

            return ! endedSilent && now - p.sinceMs >= limits.graceMs;
        }, unspokenFirstThenOldest);

        return room >= 0 ? admitted (Verdict::inPlaceOf, room) : admitted (Verdict::refused);
    }

    if ((int) places.size() < limits.places)
        return admitted (Verdict::free);

    const bool answeredBefore = XwasAnswered (address);

    // Barred, it takes no place from another (and costs no more than this count); one answered
    // before still takes back a stranger's, below: a genuine client one of whose connections
    // ended before it spoke is no churn, and barred it would meet a second's refusals, then
    // two, four...
    if (decision.barred && ! answeredBefore)
        return admitted (Verdict::refused);

    if (! decision.barred)
    {
        // A place whose time is over, or without grace, goes to the newcomer.
        if (const auto room = choose (places, [&] (const Place& p) { return hold (p) != Hold::keeps; }, unspokenFirstThenOldest); room >= 0)
            return admitted (Verdict::inPlaceOf, room);

        std::map<juce::String, int> held;
        int most = 0;

        for (const auto& place : places)
            most = juce::jmax (most, ++held[place.address]);

        // An address holding more places than the newcomer's would gives one up: the one longest
        // without a complete message.
        if (most > decision.own + 1)
            if (const auto room = choose (places, [&] (const Place& p) { return held[p.address] == most; },
                                          [] (const Place& p) { return Key { 0, 0, p.sinceMs }; });
                room >= 0)
                return admitted (Verdict::inPlaceOf, room);
    }

    // A client answered before takes the place of a connection of an address never answered
    // that has not spoken, within its grace.
    if (answeredBefore)
        if (const auto room = choose (places, [&] (const Place& p) { return ! p.spoken && ! p.heard && ! XwasAnswered (p.address); },
                                      unspokenFirstThenOldest);
            room >= 0)
            return admitted (Verdict::inPlaceOf, room);

    return admitted (Verdict::refused);
}

juce::int64 XTCPAdmission::XacceptAt (const std::vector<Place>& places, const Limits& limits, juce::int64 now) const
{
    // A newcomer of an address that holds no place, neither barred nor answered (no accepted
    // connection has an empty address).
    if (XdecideFor ({}, places, limits, now).verdict != Verdict::refused)
        return now;

    // Every place keeps its holder: the first grace to end frees one for the first newcomer
    // waiting. Without one, none falls free by time, and a newcomer is refused at once.
    auto first = std::numeric_limits<juce::int64>::max();

    for (const auto& p : places)
        if (p.canGiveUp && ! p.spoken)
            first = juce::jmin (first, p.sinceMs + limits.graceMs);

    return first == std::numeric_limits<juce::int64>::max() ? now : juce::jmax (now, first);
}

bool XTCPAdmission::XmayWait (const Decision& refused, const std::vector<Place>& places, const Limits& limits, juce::int64 now) const
{
    return refused.own < limits.perAddress && ! refused.barred && XacceptAt (places, limits, now) > now;
}

XTCPAdmission::Decision XTCPAdmission::XwaitFor (const juce::String& address, const std::vector<Waiting>& waiting, const Limits& limits,
                                                 juce::int64 now) const
{
    Decision decision;
    decision.barred = XisBarred (address, now);

    for (const auto& w : waiting)
        decision.own += w.address == address ? 1 : 0;

    if (decision.barred || decision.own >= limits.perAddress)
        return decision;

    if ((int) waiting.size() < C_waitingKept)
    {
        decision.verdict = Verdict::free;
        return decision;
    }

    // All wait: the first that stayed silent past its grace makes room.
    for (int i = 0; i < (int) waiting.size(); ++i)
    {
        if (! waiting[(size_t) i].heard && now - waiting[(size_t) i].sinceMs >= limits.graceMs)
        {
            decision.verdict = Verdict::inPlaceOf;
            decision.room = i;
            break;
        }
    }

    return decision;
}

std::pair<int, XTCPAdmission::Decision> XTCPAdmission::XnextToPlace (const std::vector<Waiting>& waiting, const std::vector<Place>& places,
                                                                     const Limits& limits, juce::int64 now) const
{
    // Nothing to give to any of them: a newcomer of an address without a place would have it.
    if (waiting.empty() || XdecideFor ({}, places, limits, now).verdict == Verdict::refused)
        return { -1, {} };

    for (const bool heard : { true, false })
    {
        for (int i = 0; i < (int) waiting.size(); ++i)
        {
            if (waiting[(size_t) i].heard != heard)
                continue;

            if (const auto decision = XdecideFor (waiting[(size_t) i].address, places, limits, now); decision.verdict != Verdict::refused)
                return { i, decision };
        }
    }

    return { -1, {} };
}

bool XTCPAdmission::xhasGrace (const Place& place, juce::int64 now) const
{
    // An address answered before keeps it after a silent end: a genuine client that was slow
    // once is no churn.
    return ! place.cameAgain && ! (XhasEndedSilent (place.address, now) && ! XwasAnswered (place.address));
}

void XTCPAdmission::XnoteAnswered (const juce::String& address, juce::int64 now)
{
    if (const auto found = answered.find (address); found != answered.end())
    {
        answeredByTime.erase ({ found->second, address });
        found->second = now;
    }
    else
    {
        // Full: the one answered longest ago is forgotten.
        if ((int) answered.size() >= C_answeredKept && ! answeredByTime.empty())
        {
            answered.erase (answeredByTime.begin()->second);
            answeredByTime.erase (answeredByTime.begin());
        }

        answered.emplace (address, now);
    }

    answeredByTime.emplace (now, address);
}

bool XTCPAdmission::XhasEndedSilent (const juce::String& address, juce::int64 now) const
{
    const auto found = standings.find (address);
    return found != standings.end() && now - found->second.barredUntil < C_forgetAfterMs;
}

bool XTCPAdmission::XisBarred (const juce::String& address, juce::int64 now) const
{
    const auto found = standings.find (address);
    return found != standings.end() && found->second.barredUntil > now;
}

void XTCPAdmission::XnoteEndedSilent (const juce::String& address, juce::int64 now)
{
    auto found = standings.find (address);

    if (found == standings.end())
    {
        if ((int) standings.size() >= C_addressesFollowed)
            xforgetOldest();

        found = standings.emplace (address, Standing { 0, now }).first;
        standingsByBar.emplace (now, address);
    }

    auto& standing = found->second;
    standingsByBar.erase ({ standing.barredUntil, address });

    if (now - standing.barredUntil >= C_forgetAfterMs)
        standing.ends = 0;

    standing.ends = juce::jmin (standing.ends + 1, 30);
    const auto bar = juce::jmin ((juce::int64) C_firstBarMs << (standing.ends - 1), (juce::int64) C_longestBarMs);
    standing.barredUntil = juce::jmax (standing.barredUntil, now + bar);
    standingsByBar.emplace (standing.barredUntil, address);
}

void XTCPAdmission::xforgetOldest()
{
    // The one whose bar ended first: those forgotten anyway (C_forgetAfterMs after their bar)
    // come first.
    if (standingsByBar.empty())
        return;

    standings.erase (standingsByBar.begin()->second);
    standingsByBar.erase (standingsByBar.begin());
}
