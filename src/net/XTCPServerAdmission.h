#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

/** Who may have a place of a TCP server whose places are taken, whose place goes, and who
    waits for one.

    What counts is a request the service took (spoken: a message its framing found whole that
    the service's listener answered or took, see XServerListener), not bytes: a byte, a message
    begun and never ended, a message the service refused (junk) and a close are silence. A
    connection that spoke and keeps talking within the idle limit keeps its place; so does one
    that has not spoken yet, for a grace after its accept that covers a first segment resent,
    against every newcomer but a client answered before, unless it handed on only messages the
    service refused (it had its say: its place goes to anyone). The exception is fairness
    between addresses: an address holding more places than the newcomer's would once it is in
    gives one of its own up.

    A newcomer that finds every place kept, while one of a connection that has not spoken will
    be over by time (XacceptAt), waits: accepted, it holds a descriptor and no thread among at
    most C_waitingKept others (at most perAddress of its address), and the places that fall free
    or whose time is over go first to those waiting on which a whole message waits (heard: by the
    server's framing, on the bytes it holds; a stranger's byte or begun message is not), then to
    the others in the order they came (XnextToPlace). Nothing the newcomers are told apart by
    otherwise (their addresses, how fast they come back) moves one back, so a newcomer that sends
    its request within its grace has a place once the first grace of a place ends after it
    arrived, whatever number of addresses a stranger cycles through at whatever rate, as long
    as the strangers send no whole messages; junk messages place strangers beside it, but each
    loses its place as soon as the service refused it. A newcomer waiting keeps its turn for a
    grace too: only one that stayed silent past it makes room for the next when all
    C_waitingKept wait, and none waits longer than the idle limit. Where no grace will end
    (every place talking or delivering), a newcomer is refused at once.

    Two tables of addresses, each bounded, are kept apart, so that turning one over (any host
    can churn through addresses, or send one well-formed request from each) takes nothing from
    the other:
    - silent: addresses whose connections ended before they spoke (closed for another, idle, or
      ended by the peer; a refusal at accept is none). Such an address is barred for a time that
      doubles with each such end: while barred it takes no place from another (a free place it
      still takes; one answered before, a never-answered connection's as below) and waits for
      none, and its connections that have not spoken have no grace as long as that is
      remembered (C_forgetAfterMs after its bar), unless it was answered.
    - answered: addresses that delivered a request the service took. A newcomer of one takes, besides a
      place any newcomer could have, the place of a connection of an address never answered
      that has not spoken, within its grace: a client answered before gets its place back.

    A connection that has not spoken has no grace either when its address came again meanwhile
    (it opens connections it does not use). A newcomer at its address's bound takes the place of
    its address's oldest connection that has not spoken once that address has ended connections
    silently (a careless program on the client's own host).

    Kept by the server under its lock; the times are XNetworkUtility::XnowMs. A decision looks at
    the places and the newcomers waiting (bounded numbers) and at the tables by key: its cost
    does not grow with the addresses seen. */
class XTCPAdmission
{
public:
    /** One connection served now, as the choice sees it. */
    struct Place
    {
        juce::String address;
        /** Whether it delivered a request the service took (see XServerListener). */
        bool spoken = false;
        /** Whether it may be closed now (not delivering a message). */
        bool canGiveUp = false;
        /** Its accept, or its last complete message once it spoke. */
        juce::int64 sinceMs = 0;
        /** Whether a whole message waits on it that it has not handed on yet (bytes of a
            message not yet whole are none). */
        bool heard = false;
        /** Whether a newcomer of its address came while it had not spoken. */
        bool cameAgain = false;
        /** Whether it handed on messages the service refused, and none it took. */
        bool refused = false;
    };

    struct Limits
    {
        int places = 64;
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

    /** A newcomer accepted while every place was kept, waiting for one. */
    struct Waiting
    {
        juce::String address;
        /** Its accept. */
        juce::int64 sinceMs = 0;
        /** Whether a whole message waits on it (by the server's framing). */
        bool heard = false;
    };

    /** The decision for a connection just accepted from the address, beside the connections
        served now. */
    Decision XdecideFor (const juce::String& address, const std::vector<Place>& places, const Limits& limits, juce::int64 now) const;

    /** When a place falls free for a newcomer of an address without one, beside the connections
        served now: now when it could have one now (a free place, or one that may go), and also
        when none will fall free by time (every place talking or delivering: a newcomer is then
        refused at once); else the end of the first grace of a connection that has not spoken. */
    juce::int64 XacceptAt (const std::vector<Place>& places, const Limits& limits, juce::int64 now) const;

    /** Whether a newcomer the places refused (its decision given, on the places as that
        decision saw them) may wait for one: neither at its address's bound nor barred, and a
        place will fall free by time (see XacceptAt). */
    bool XmayWait (const Decision& refused, const std::vector<Place>& places, const Limits& limits, juce::int64 now) const;

    /** For a newcomer the places refused while one will fall free by time: whether it waits
        (free: at the back; inPlaceOf: in place of the waiting one named by room, which is
        closed) or is refused. */
    Decision XwaitFor (const juce::String& address, const std::vector<Waiting>& waiting, const Limits& limits, juce::int64 now) const;

    /** The next of those waiting to have a place now, with its decision (-1: none may now):
        those heard first, then the others, each in the order they came. */
    std::pair<int, Decision> XnextToPlace (const std::vector<Waiting>& waiting, const std::vector<Place>& places, const Limits& limits,
                                           juce::int64 now) const;

    /** Whether a newcomer waiting has waited as long as it may (the idle limit). */
    static bool XwaitedTooLong (const Waiting& waiting, const Limits& limits, juce::int64 now) { return now - waiting.sinceMs >= limits.talkingMs; }

    /** A connection from the address ended before it delivered a request the service took: the
        address is barred for twice as long as last time (a first time: C_firstBarMs), at most
        C_longestBarMs. */
    void XnoteEndedSilent (const juce::String& address, juce::int64 now);

    /** A connection from the address delivered a request the service took. */
    void XnoteAnswered (const juce::String& address, juce::int64 now);

    bool XisBarred (const juce::String& address, juce::int64 now) const;

    /** Whether connections of the address ended before they spoke within memory (barred now or
        C_forgetAfterMs after its bar). */
    bool XhasEndedSilent (const juce::String& address, juce::int64 now) const;

    bool XwasAnswered (const juce::String& address) const { return answered.count (address) != 0; }

    /** Addresses in the silent table and in the answered table now. */
    int XgetFollowedCount() const noexcept { return (int) standings.size(); }
    int XgetAnsweredCount() const noexcept { return (int) answered.size(); }

    static constexpr int C_firstBarMs = 1000;
    static constexpr int C_longestBarMs = 10 * 60 * 1000;
    /** An address is forgotten once its bar has been over for as long as the longest bar. */
    static constexpr int C_forgetAfterMs = C_longestBarMs;
    /** Addresses of the silent table at most; beyond, the one whose bar ended first is forgotten. */
    static constexpr int C_addressesFollowed = 1024;
    /** Answered addresses kept at most; beyond, the one answered longest ago is forgotten. */
    static constexpr int C_answeredKept = 1024;
    /** Newcomers waiting for a place at most. */
    static constexpr int C_waitingKept = 256;

private:
    struct Standing
    {
        int ends = 0;
        juce::int64 barredUntil = 0;
    };

    /** Whether a connection that has not spoken has a grace at all (see the class comment). */
    bool xhasGrace (const Place& place, juce::int64 now) const;

    void xforgetOldest();

    std::map<juce::String, Standing> standings;
    /** The silent table by the end of each bar, the first to be forgotten first. */
    std::set<std::pair<juce::int64, juce::String>> standingsByBar;
    /** The time of each answered address's last complete message (as far as the server saw). */
    std::map<juce::String, juce::int64> answered;
    std::set<std::pair<juce::int64, juce::String>> answeredByTime;
};
