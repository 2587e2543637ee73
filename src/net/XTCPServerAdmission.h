#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** Who may have a place of a TCP server whose places are taken, and whose place goes.

    A connection that delivered a complete message and keeps talking within the idle limit keeps
    its place; so does one that has not spoken yet, for a grace after its accept that covers a
    first segment resent. The exception is fairness between addresses: an address holding more
    places than the newcomer's would once it is in gives one of its own up.

    An address whose connections end before they speak (refused, closed for another, idle, or
    ended by the peer) is barred for a time that doubles with each such end: while barred it
    takes no place from another (a free place it still takes). Its connections that have not
    spoken have no grace as long as that is remembered (C_forgetAfterMs after its bar): hosts
    that churn through addresses cannot keep a newcomer out by opening connections faster than
    their graces end. Having spoken before is no pass: any host can send one well-formed
    request.

    Kept by the server under its lock; the times are XNetworkUtility::XnowMs. */
class XTCPAdmission
{
public:
    /** One connection served now, as the choice sees it. */
    struct Place
    {
        juce::String address;
        /** Whether it delivered a complete message. */
        bool spoken = false;
        /** Whether it may be closed now (not delivering a message). */
        bool canGiveUp = false;
        /** Its accept, or its last complete message once it spoke. */
        juce::int64 sinceMs = 0;
    };

    struct Limits
    {
        int places = 32;
        int perAddress = 8;
        /** How long a connection that has not spoken keeps its place (and one that spoke keeps
            it against a newcomer of its own address). */
        int graceMs = 2000;
        /** How long after its last complete message a connection counts as talking. */
        int talkingMs = 10000;
    };

    enum class Verdict
    {
        free,       ///< there is a free place
        inPlaceOf,  ///< it takes the place of the connection named by room
        refused     ///< it is closed at once
    };

    struct Decision
    {
        Verdict verdict = Verdict::refused;
        /** For inPlaceOf: the index in the places given of the connection that goes. */
        int room = -1;
        /** Of the newcomer's address: places held now, and whether it is barred. */
        int own = 0;
        bool barred = false;
    };

    /** The decision for a connection just accepted from the address, beside the connections
        served now. A refusal counts against the address (see XnoteEndedSilent). */
    Decision XdecideFor (const juce::String& address, const std::vector<Place>& places, const Limits& limits, juce::int64 now);

    /** A connection from the address ended before it delivered a complete message: the
        address is barred for twice as long as last time (a first time: C_firstBarMs), at most
        C_longestBarMs. A refusal while barred does not lengthen the bar. */
    void XnoteEndedSilent (const juce::String& address, juce::int64 now, bool refused = false);

    bool XisBarred (const juce::String& address, juce::int64 now) const;

    /** Whether connections of the address ended before they spoke within memory (barred now or
        C_forgetAfterMs after its bar). */
    bool XhasEndedSilent (const juce::String& address, juce::int64 now) const;

    /** Addresses followed now. */
    int XgetFollowedCount() const noexcept { return (int) standings.size(); }

    static constexpr int C_firstBarMs = 1000;
    static constexpr int C_longestBarMs = 10 * 60 * 1000;
    /** An address is forgotten once its bar has been over for as long as the longest bar. */
    static constexpr int C_forgetAfterMs = C_longestBarMs;
    /** Addresses followed at most; beyond, the one whose bar ended first is forgotten. */
    static constexpr int C_addressesFollowed = 1024;

private:
    struct Standing
    {
        int ends = 0;
        juce::int64 barredUntil = 0;
    };

    /** Whether the place may go for a newcomer (not its own address's): it has not spoken and
        its grace is over or its address's connections ended silent, or it spoke but stopped
        talking. */
    bool xmayGoForAnother (const Place& place, const Limits& limits, juce::int64 now) const;

    void xforgetOldest (juce::int64 now);

    std::map<juce::String, Standing> standings;
};
