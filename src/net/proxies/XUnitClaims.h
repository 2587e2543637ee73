#pragma once

#include "ids/XDeviceID.h"
#include "net/proxies/QueltoDeviceProxy.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/** The rule by which a unit's record follows the unit, never a host that claims its ID, for the
    Pelorand and Varnel proxy managers alike. What is heard at the record's own address decides:

    - A claim is an identity answer under a known ID, from the address it states, naming another
      address than the record's. It is stored per ID (the claimant's address and the whole record
      it answered; a newer claim replaces it) and taken once the record's address has been unheard
      for the offline time (XDeviceProxy::XgetOfflineTimeMs), at that answer or at the claimant's
      next heartbeat. A claimant unheard that long is forgotten.
    - While a claim is stored, the record's address heard (a heartbeat or an answer from it) is a
      conflict: the record stays, requests go there, and the user is told once, at once, in a
      warning box. The conflict ends once the record's address has been silent for the offline
      time: the claim is then taken at the claimant's next heartbeat, with no second box.
    - An answer not from the address it states changes nothing (logged). A report without a
      sender (a start replay, a WAN query) is taken as before.

    The caller acts on the verdicts (updating, replacing or leaving the proxy) outside this lock.
    Any thread. */
class XUnitClaims
{
public:
    explicit XUnitClaims (juce::String ownerName) : owner (std::move (ownerName)) {}

    enum class XVerdict
    {
        asBefore,   // no sender: the report is taken as it always was
        own,        // the unit's own answer (or beat) at its record's address: taken
        ignored,    // an answer not from the address it states: nothing changes
        waits,      // a claim stored, or nothing to do for a beat
        take        // a claim taken: the record follows the claimant (`record`)
    };

    struct XOutcome
    {
        XVerdict verdict = XVerdict::waits;
        /** For take: the record the claimant answered. */
        std::unique_ptr<XDeviceID> record;
        /** A conflict began with this report (told to the user by the call). */
        bool conflictBegan = false;
    };

    /** An identity answer under the unit's ID (its proxy's), from sender, stating answer's
        address. */
    XOutcome XjudgeAnswer (juce::uint64 deviceID, XDeviceProxy& proxy, const XDeviceID& answer, const juce::String& sender);

    /** A heartbeat under the proxy's ID from sender: own at the record's address (a stored claim
        makes it a conflict), take when the stored claim's claimant beats and the record's address
        is silent, else waits. */
    XOutcome XjudgeBeat (juce::uint64 deviceID, XDeviceProxy& proxy, const juce::String& sender);

    /** Whether a claim of the unit is stored (a conflict or one that waits). */
    bool XhasClaim (juce::uint64 deviceID) const;

    /** Whether sender is the claimant of a conflict of the unit's. */
    bool XisInConflict (juce::uint64 deviceID, const juce::String& sender) const;

    /** The unit's proxy went: its claim with it. */
    void Xforget (juce::uint64 deviceID);

private:
    struct XClaim
    {
        juce::String claimant;
        std::unique_ptr<XDeviceID> record;
        juce::int64 heardMs = 0;
        bool conflict = false;
    };

    /** Drops the unit's claim when its claimant has been unheard for the offline time; the claim
        left, or null (the lock held). */
    XClaim* xliveClaim (juce::uint64 deviceID, juce::int64 offlineTimeMs, juce::int64 now);

    /** The unit heard at an address (the lock held): at the record's, own (a stored claim makes
        it a conflict); at the stored claim's claimant's, take once the record's is silent. */
    XOutcome xheard (juce::uint64 deviceID, XDeviceProxy& proxy, const juce::String& recordAddress, const juce::String& heardAt,
                     XClaim* claim, juce::int64 now);

    /** The record's address heard while the unit's claim is stored: a conflict, told once (the
        lock held; the box is posted). */
    bool xconflict (juce::uint64 deviceID, XClaim& claim, XDeviceProxy& proxy);

    const juce::String owner;
    mutable juce::CriticalSection lock;
    std::map<juce::uint64, XClaim> claims;

    JUCE_DECLARE_NON_COPYABLE (XUnitClaims)
};
