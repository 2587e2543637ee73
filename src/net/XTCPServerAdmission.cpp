#include "net/XTCPServerAdmission.h"

#include <tuple>

XTCPAdmission::Decision XTCPAdmission::XdecideFor (const juce::String& address, const std::vector<Place>& places,
                                                   const Limits& limits, juce::int64 now)
{
    Decision decision;
    std::map<juce::String, int> held;

    for (const auto& place : places)
        ++held[place.address];

    decision.own = held.count (address) != 0 ? held[address] : 0;
    decision.barred = XisBarred (address, now);
    const bool ownFull = decision.own >= limits.perAddress;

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

    const auto unspokenFirstThenOldest = [] (const Place& p) { return Key { 0, p.spoken ? 1 : 0, p.sinceMs }; };

    if (ownFull)
    {
        // An address at its bound gives up one of its own that only holds its place.
        decision.room = choose ([&] (const Place& p) { return p.address == address && now - p.sinceMs >= limits.graceMs; },
                                unspokenFirstThenOldest);
    }
    else if ((int) places.size() < limits.places)
    {
        decision.verdict = Verdict::free;
        return decision;
    }
    else if (! decision.barred)
    {
        int most = 0;

        for (const auto& [holder, count] : held)
            most = juce::jmax (most, count);

        if (most > decision.own + 1)
        {
            // An address holding more places than the newcomer's would gives one up: first one
            // that may go for anyone, else the one longest without a complete message.
            decision.room = choose ([&] (const Place& p) { return held[p.address] == most; },
                                    [&] (const Place& p) { return Key { xmayGoForAnother (p, limits, now) ? 0 : 1, 0, p.sinceMs }; });
        }
        else
        {
            decision.room = choose ([&] (const Place& p) { return xmayGoForAnother (p, limits, now); }, unspokenFirstThenOldest);
        }
    }

    if (decision.room >= 0)
    {
        decision.verdict = Verdict::inPlaceOf;
        return decision;
    }

    decision.verdict = Verdict::refused;
    XnoteEndedSilent (address, now, true);
    return decision;
}

bool XTCPAdmission::xmayGoForAnother (const Place& place, const Limits& limits, juce::int64 now) const
{
    if (! place.canGiveUp)
        return false;

    if (place.spoken)
        return now - place.sinceMs >= limits.talkingMs;

    return now - place.sinceMs >= limits.graceMs || XhasEndedSilent (place.address, now);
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

void XTCPAdmission::XnoteEndedSilent (const juce::String& address, juce::int64 now, bool refused)
{
    auto found = standings.find (address);

    if (found == standings.end())
    {
        if ((int) standings.size() >= C_addressesFollowed)
            xforgetOldest (now);

        found = standings.emplace (address, Standing {}).first;
    }

    auto& standing = found->second;

    // Refused again while barred: it took nothing, and its bar runs on unchanged.
    if (refused && standing.barredUntil > now)
        return;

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
