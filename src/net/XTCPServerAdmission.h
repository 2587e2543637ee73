#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** Who may have a place of a TCP server whose places are taken, and whose place goes.

    A connection that delivered a complete message and keeps talking within the idle limit keeps
    its place; so does one that has not spoken yet, for a grace after its accept that covers a
    first segment resent. The exception is fairness between addresses: an address holding more
    places than the newcomer's would once it is in gives one of its own up.

    Three tables of addresses, each bounded, are kept apart, so that turning one over (any host
    can churn through addresses, or send one well-formed request from each) takes nothing from
    the others:
    - silent: addresses whose connections ended before they spoke (closed for another, idle, or
      ended by the peer; a refusal at accept is none). Such an address is barred for a time that
      doubles with each such end: while barred it takes no place from another (a free place it
      still takes), and its connections that have not spoken have no grace as long as that is
      remembered (C_forgetAfterMs after its bar).
    - answered: addresses that delivered a complete message. A newcomer of one takes a place
      without waiting for the turns of the refused (a free one, one of a connection that has not
      spoken whose grace is over, or within its grace one of an address never answered), and its
      own grace holds against everyone, silent ends of its address or not: a client answered
      before gets its place back.
    - waiting: newcomers refused while the server was full. The places that fall free or whose
      time is over go to them in the order they were first refused, before anyone else, as long
      as each keeps coming back (C_turnKeptMs).

    A connection that has not spoken has no grace either when its address came again meanwhile
    (it opens connections it does not use), or, once the silent table is full, when its address
    is neither in it nor answered: a stranger churning through more addresses than are followed then turns the
    places over among its own connections, and a newcomer stays once its request has arrived
    (bytes waiting are never taken for silence), however many addresses the stranger has. A
    newcomer at its address's bound takes the place of its address's oldest connection that has
    not spoken once that address has ended connections silently (a careless program on the
    client's own host).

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
        /** Whether bytes of a message have arrived on it (it has begun to speak). */
        bool heard = false;
        /** Whether a newcomer of its address came while it had not spoken. */
        bool cameAgain = false;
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
        /** Refused although a place was to be had: newcomers refused before have their turn. */
        bool notItsTurn = false;
    };

    /** The decision for a connection just accepted from the address, beside the connections
        served now. A refused newcomer (not barred) waits for its turn from then on. */
    Decision XdecideFor (const juce::String& address, const std::vector<Place>& places, const Limits& limits, juce::int64 now);

    /** A connection from the address ended before it delivered a complete message: the
        address is barred for twice as long as last time (a first time: C_firstBarMs), at most
        C_longestBarMs. */
    void XnoteEndedSilent (const juce::String& address, juce::int64 now);

    /** A connection from the address delivered a complete message. */
    void XnoteAnswered (const juce::String& address, juce::int64 now);

    bool XisBarred (const juce::String& address, juce::int64 now) const;

    /** Whether connections of the address ended before they spoke within memory (barred now or
        C_forgetAfterMs after its bar). */
    bool XhasEndedSilent (const juce::String& address, juce::int64 now) const;

    bool XwasAnswered (const juce::String& address) const { return answered.count (address) != 0; }

    /** Whether the address was refused and keeps coming back (its turn is kept). */
    bool XisWaiting (const juce::String& address, juce::int64 now) const;

    /** Addresses in the silent table now. */
    int XgetFollowedCount() const noexcept { return (int) standings.size(); }

    static constexpr int C_firstBarMs = 1000;
    static constexpr int C_longestBarMs = 10 * 60 * 1000;
    /** An address is forgotten once its bar has been over for as long as the longest bar. */
    static constexpr int C_forgetAfterMs = C_longestBarMs;
    /** Addresses of the silent table at most; beyond, the one whose bar ended first is forgotten. */
    static constexpr int C_addressesFollowed = 1024;
    /** Answered addresses kept at most; beyond, the one answered longest ago is forgotten. */
    static constexpr int C_answeredKept = 1024;
    /** Refused newcomers kept at most; beyond, those whose turn is over go, then the newest. */
    static constexpr int C_waitingKept = 4096;
    /** A refused newcomer keeps its turn while it comes back within this time of its last try. */
    static constexpr int C_turnKeptMs = 3000;

private:
    struct Standing
    {
        int ends = 0;
        juce::int64 barredUntil = 0;
    };

    struct Waiting
    {
        juce::int64 firstRefusedMs = 0;
        juce::int64 lastTriedMs = 0;
    };

    /** Whether a connection that has not spoken has a grace at all (see the class comment). */
    bool xhasGrace (const Place& place, juce::int64 now) const;

    /** Whether the address is in neither the silent nor the answered table (a refused
        newcomer's turn protects no connection). */
    bool xisStranger (const juce::String& address, juce::int64 now) const;

    /** Newcomers refused before this one (or before now, when it waits for none) whose turn is kept. */
    int xwaitingAhead (const juce::String& address, juce::int64 now) const;

    void xnoteRefused (const juce::String& address, juce::int64 now);
    void xforgetOldest (juce::int64 now);

    std::map<juce::String, Standing> standings;
    /** The time of each answered address's last complete message (as far as the server saw). */
    std::map<juce::String, juce::int64> answered;
    std::map<juce::String, Waiting> waiting;
};
