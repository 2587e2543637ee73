#include "net/XTCPServerAdmission.h"

#include <tuple>

namespace XTCPAdmissionDetail
{
    /** What a place is to a newcomer of another address. */
    enum class Hold
    {
        keeps,          ///< within its grace or talking, or delivering a message
        goesToAnyone,   ///< a connection that has not spoken and has no grace
        timeOver        ///< its grace or its talking is over: it goes to the newcomers in turn
    };
}

XTCPAdmission::Decision XTCPAdmission::XdecideFor (const juce::String& address, const std::vector<Place>& places,
                                                   const Limits& limits, juce::int64 now)
{
    using XTCPAdmissionDetail::Hold;
    Decision decision;
    std::map<juce::String, int> held;

    for (const auto& place : places)
        ++held[place.address];

    decision.own = held.count (address) != 0 ? held[address] : 0;
    decision.barred = XisBarred (address, now);

    const auto hold = [&] (const Place& p)
    {
        if (! p.canGiveUp)
            return Hold::keeps;

        if (p.spoken)
            return now - p.sinceMs >= limits.talkingMs ? Hold::timeOver : Hold::keeps;

        if (! p.heard && ! xhasGrace (p, now))
            return Hold::goesToAnyone;

        return now - p.sinceMs >= limits.graceMs ? Hold::timeOver : Hold::keeps;
    };

    // The connection that goes is the first by key (smallest), among those eligible.
    using Key = std::tuple<int, int, juce::int64>;
    const auto choose = [&] (auto eligible, auto key)
    {
        int room = -1;
        Key best {};

        for (int i = 0; i < (int) places.size(); ++i)
        {
            if (! places[(size_t) i].canGiveUp || ! eligible (places[(size_t) i]))
                continue;

            const Key k = key (places[(size_t) i]);

            if (room < 0 || k < best)
            {
                room = i;
                best = k;
            }
        }

        return room;
    };

    const auto unspokenFirstThenOldest = [] (const Place& p) { return Key { p.spoken ? 1 : 0, p.heard ? 1 : 0, p.sinceMs }; };
    const auto admitted = [&] (Verdict verdict, int room = -1)
    {
        decision.verdict = verdict;
        decision.room = room;
        waiting.erase (address);
        return decision;
    };

    if (decision.own >= limits.perAddress)
    {
        // An address at its bound gives up one of its own that only holds its place; one whose
        // connections ended silently, its oldest that has not spoken, however young.
        const bool endedSilent = XhasEndedSilent (address, now);
        const auto room = choose ([&] (const Place& p)
        {
            return p.address == address && (endedSilent ? ! p.spoken && ! p.heard : now - p.sinceMs >= limits.graceMs);
        }, unspokenFirstThenOldest);

        if (room >= 0)
            return admitted (Verdict::inPlaceOf, room);

        decision.verdict = Verdict::refused;
        return decision;
    }

    // The places that fall free or whose time is over go to the newcomers refused before, in the
    // order they were first refused, before anyone else.
    const int freePlaces = juce::jmax (0, limits.places - (int) places.size());
    int timeOver = 0;

    for (const auto& p : places)
        timeOver += hold (p) == Hold::timeOver ? 1 : 0;

    const int ahead = xwaitingAhead (address, now);
    const int available = freePlaces + (decision.barred ? 0 : timeOver);

    if (ahead < available)
    {
        if (freePlaces > 0)
            return admitted (Verdict::free);

        return admitted (Verdict::inPlaceOf, choose ([&] (const Place& p) { return hold (p) == Hold::timeOver; }, unspokenFirstThenOldest));
    }

    decision.notItsTurn = available > 0;

    if (decision.barred)
    {
        decision.verdict = Verdict::refused;
        return decision;
    }

    // A client answered before gets its place back without waiting for the turns of others: a
    // free one, or one of a connection that has not spoken within its grace.
    const bool answeredBefore = XwasAnswered (address);

    if (answeredBefore && freePlaces > 0)
        return admitted (Verdict::free);

    if (answeredBefore)
        if (const auto room = choose ([&] (const Place& p) { return ! p.spoken && hold (p) == Hold::timeOver; }, unspokenFirstThenOldest); room >= 0)
            return admitted (Verdict::inPlaceOf, room);

    int most = 0;

    for (const auto& [holder, count] : held)
        most = juce::jmax (most, count);

    int room = -1;

    if (most > decision.own + 1)
    {
        // An address holding more places than the newcomer's would gives one up: first one
        // that may go anyway, else the one longest without a complete message.
        room = choose ([&] (const Place& p) { return held[p.address] == most; },
                       [&] (const Place& p) { return Key { hold (p) != Hold::keeps ? 0 : 1, 0, p.sinceMs }; });
    }

    // A connection without grace goes to anyone.
    if (room < 0)
        room = choose ([&] (const Place& p) { return hold (p) == Hold::goesToAnyone; }, unspokenFirstThenOldest);

    // ... or from a connection of an address never answered that has not spoken, within its grace.
    if (room < 0 && answeredBefore)
        room = choose ([&] (const Place& p) { return ! p.spoken && ! p.heard && hold (p) == Hold::keeps && ! XwasAnswered (p.address); },
                       unspokenFirstThenOldest);

    if (room >= 0)
        return admitted (Verdict::inPlaceOf, room);

    decision.verdict = Verdict::refused;
    xnoteRefused (address, now);
    return decision;
}

bool XTCPAdmission::xhasGrace (const Place& place, juce::int64 now) const
{
    // An address answered before keeps it after a silent end: a genuine client that was slow
    // once is no churn.
    if (place.cameAgain || (XhasEndedSilent (place.address, now) && ! XwasAnswered (place.address)))
        return false;

    // Beyond the addresses followed, a stranger's connections cannot be told from a churn's.
    return ! ((int) standings.size() >= C_addressesFollowed && xisStranger (place.address, now));
}

bool XTCPAdmission::xisStranger (const juce::String& address, juce::int64 now) const
{
    return ! XhasEndedSilent (address, now) && ! XwasAnswered (address);
}

bool XTCPAdmission::XisWaiting (const juce::String& address, juce::int64 now) const
{
    const auto found = waiting.find (address);
    return found != waiting.end() && now - found->second.lastTriedMs <= C_turnKeptMs;
}

int XTCPAdmission::xwaitingAhead (const juce::String& address, juce::int64 now) const
{
    const auto own = waiting.find (address);
    const bool waits = own != waiting.end() && now - own->second.lastTriedMs <= C_turnKeptMs;
    int ahead = 0;

    for (const auto& [other, entry] : waiting)
        if (other != address && now - entry.lastTriedMs <= C_turnKeptMs
            && (! waits || std::make_pair (entry.firstRefusedMs, other) < std::make_pair (own->second.firstRefusedMs, address)))
            ++ahead;

    return ahead;
}

void XTCPAdmission::xnoteRefused (const juce::String& address, juce::int64 now)
{
    auto found = waiting.find (address);

    if (found != waiting.end())
    {
        // A turn lapsed starts again at the back.
        if (now - found->second.lastTriedMs > C_turnKeptMs)
            found->second.firstRefusedMs = now;

        found->second.lastTriedMs = now;
        return;
    }

    if ((int) waiting.size() >= C_waitingKept)
        for (auto w = waiting.begin(); w != waiting.end();)
            w = now - w->second.lastTriedMs > C_turnKeptMs ? waiting.erase (w) : std::next (w);

    // Full of newcomers that keep coming back: the newest waits unlisted.
    if ((int) waiting.size() < C_waitingKept)
        waiting.emplace (address, Waiting { now, now });
}

void XTCPAdmission::XnoteAnswered (const juce::String& address, juce::int64 now)
{
    if (answered.count (address) == 0 && (int) answered.size() >= C_answeredKept)
    {
        auto oldest = answered.begin();

        for (auto a = answered.begin(); a != answered.end(); ++a)
            if (a->second < oldest->second)
                oldest = a;

        answered.erase (oldest);
    }

    answered[address] = now;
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
            xforgetOldest (now);

        found = standings.emplace (address, Standing {}).first;
    }

    auto& standing = found->second;

    if (now - standing.barredUntil >= C_forgetAfterMs)
        standing.ends = 0;

    standing.ends = juce::jmin (standing.ends + 1, 30);
    const auto bar = juce::jmin ((juce::int64) C_firstBarMs << (standing.ends - 1), (juce::int64) C_longestBarMs);
    standing.barredUntil = juce::jmax (standing.barredUntil, now + bar);
}

void XTCPAdmission::xforgetOldest (juce::int64 now)
{
    for (auto s = standings.begin(); s != standings.end();)
        s = now - s->second.barredUntil >= C_forgetAfterMs ? standings.erase (s) : std::next (s);

    if ((int) standings.size() < C_addressesFollowed)
        return;

    auto oldest = standings.begin();

    for (auto s = standings.begin(); s != standings.end(); ++s)
        if (s->second.barredUntil < oldest->second.barredUntil)
            oldest = s;

    standings.erase (oldest);
}
