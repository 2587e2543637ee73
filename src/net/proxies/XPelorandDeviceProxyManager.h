#pragma once

#include "net/XDeviceServiceListeners.h"
#include "net/proxies/XDeviceProxyRegistry.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XProxySingleton.h"
#include "net/proxies/XUnitClaims.h"

#include <functional>
#include <map>

/** Owns the proxies of every unit the Pelorand service finds: heartbeats keep known units
    online and make unknown ones, and units heard again after going offline, ask for their
    identity (at the 1st, 2nd, 4th ... 128th heartbeat, then every 128th); an identity report
    creates the proxy of the class the unit's model names (or updates the existing one and
    brings it online, replacing it when the unit changed model, an online one taken offline
    first); progress,
    preset recalls, netlist renewals and UDP test replies go to the proxies. The physical device
    manager hears of additions and removals on the message thread, a removal before the
    addition that replaces it.

    A known online unit heard from another address than its record's may have moved: it is
    asked its identity at once, then at the 1st, 2nd, 4th ... 128th heartbeat from that address
    (then every 128th), at most once a second for the unit, and stays online meanwhile with
    nothing sent to the record's address from an ask until an answer (XPelorandService::
    XholdSendsTo). An answer from the address it states, another than the record's, is a claim
    (XUnitClaims): the record follows once the record's address has been unheard for the offline
    time, and a conflict (the record's address heard meanwhile) lets the sends go there again.
    The unit's own answer from its record's address explains the other senders (a second
    interface, a relay), asked no more while that address is heard. A sender alone never moves a
    record.

    Proxies and heartbeat counts are held to the proxy limit (XProxyLimit): once it is reached,
    a new unit gets no proxy, and its heartbeats are neither counted nor answered with an
    identity request, whose reply would be refused. */
class XPelorandDeviceProxyManager : public XPelorandDeviceServiceListener,
                                    public XProxySingleton<XPelorandDeviceProxyManager>
{
public:
    ~XPelorandDeviceProxyManager() override;

    void XDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 statusFlags, const juce::String& sender) override;
    void XDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool stepDone, const juce::String& text, double fraction) override;
    /** sender: where the answer came from; a record without one (the device list at start-up)
        is taken as it is. */
    void XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool online, const juce::String& sender = {}) override;
    void XDevicePresetRecalled (juce::uint64 deviceID) override;
    void XDeviceNetlistRenewed (juce::uint64 deviceID) override;
    void XConfigReLoadReceived() override {}
    void XAndroidFirmwareLoadReceived() override {}
    void XDeviceFlashActionReceived (bool) override {}
    void XDeviceUDPTestResultReceived (juce::uint64 deviceID) override;

    /** Removes the unit's proxy: unmapped at once, announced to the removed-listeners on the
        message thread and deleted there once nothing uses it. Unknown IDs are logged. */
    void xremoveDeviceProxy (juce::int64 deviceID);

    /** The unit's proxy (counted) by ID or by name. */
    XProxyHold<XPelorandDeviceProxy> XfindDeviceProxy (juce::uint64 deviceID) const { return registry.XfindProxy (deviceID); }
    XProxyHold<XPelorandDeviceProxy> XfindDeviceProxyByName (const juce::String& name) const;

    XDeviceProxyRegistry<XPelorandDeviceProxy>& XgetRegistry() noexcept { return registry; }

    /** How many heartbeats the unit sent without a proxy (0 when none are counted). */
    int XgetHeartbeatCount (juce::uint64 deviceID) const;

    /** How many units' heartbeats are counted. */
    int XgetCountedUnitCount() const;

    /** The counts hold at most as many units as the proxy limit allows proxies; when they are
        full, counts unseen this long give way to a new unit's. */
    static constexpr juce::int64 C_heartbeatCountForgetMs = 60000;

    /** Sends the family's device-information request to every unit: the Pelorand service's
        (tests put their own in and restore it). */
    static std::function<bool()> C_sendDeviceInfoRequest;

private:
    friend class XProxySingleton<XPelorandDeviceProxyManager>;
    XPelorandDeviceProxyManager() = default;

    /** Builds, maps and announces the proxy of a reported unit (logged and left when its model
        is unknown); false, with nothing built kept, when a proxy of the unit was mapped first. */
    bool xcreateDeviceProxy (juce::uint64 deviceID, XDeviceID* record, bool online);

    /** Unmaps the unit's proxy (when `mapped` is given, only while it is that one). */
    XProxyHold<XPelorandDeviceProxy> xtakeDeviceProxy (juce::uint64 deviceID, const XPelorandDeviceProxy* mapped);

    /** Announces an unmapped proxy as removed and retires it. */
    void xretireDeviceProxy (juce::int64 deviceID, XProxyHold<XPelorandDeviceProxy> proxy);

    /** Counts the heartbeat of a unit without a proxy (or with an offline one that is busy);
        the new count, or 0 when the counts are full (stale ones dropped first) for a unit
        without a proxy. */
    int xcountHeartbeat (juce::uint64 deviceID, bool hasProxy);

    XDeviceProxyRegistry<XPelorandDeviceProxy> registry { "XPelorandDeviceProxyManager::xaddDeviceProxy" };

    struct XHeartbeatCount
    {
        int count = 0;
        juce::int64 lastMs = 0;
    };

    /** A known unit heard from an address other than its record's: that sender's heartbeats
        counted since (the identity is asked at the counts an unknown unit's is) and when it was
        last heard, or explained by the unit's own answer from its record's address. */
    struct XSenderWatch
    {
        int beats = 0;
        juce::int64 lastMs = 0;
        bool explained = false;
    };

    /** The watched senders of one unit, and when one of them last made it asked. */
    struct XUnitWatch
    {
        std::map<juce::String, XSenderWatch> senders;
        juce::int64 lastAskMs = 0;
        bool asked = false;
    };

    /** Watches the sender of a known online unit's heartbeat: true when its identity is to be
        asked now, which holds the unit's sends until an answer settles it. An explained sender is
        asked again once the record's address is silent. */
    bool xwatchSender (juce::uint64 deviceID, const juce::String& recordAddress, bool recordSilent, const juce::String& sender);

    /** The unit answered from its record's address, stating it: the senders at it are done,
        the others explained; its sends go again. */
    void xsettleSenders (juce::uint64 deviceID, const juce::String& recordAddress);

    /** Follows what a beat or an answer came to: a conflict lets the unit's sends go again; a
        claim taken brings the claimant's record in, as the unit's own answer from there. */
    void xfollowClaim (juce::uint64 deviceID, XUnitClaims::XOutcome& outcome);

    /** An identity answer taken: the known unit's record updated (its proxy replaced when the
        model differs, an online one taken offline first), or a proxy made for a new unit. */
    void xtakeAnswer (juce::uint64 deviceID, XDeviceID* record, bool online);

    /** The senders watched of one unit at most (the one unheard longest goes first); a hostile
        host can name any unit from any address. */
    static constexpr size_t C_sendersPerUnit = 64;

    /** The shortest time between two identity requests that watched senders of one unit make. */
    static constexpr juce::int64 C_watchAskIntervalMs = 1000;

    // Guarded by the registry's lock.
    std::map<int, XPelorandDeviceProxy*> nameMap;
    std::map<juce::uint64, XHeartbeatCount> heartbeatCounts;
    std::map<juce::uint64, XUnitWatch> senderWatches;

    XUnitClaims claims { "XPelorandDeviceProxyManager" };
    XProxyLimit countLimit { "XPelorandDeviceProxyManager::XDeviceHeartBeatReceived", "heartbeat counts of units without a proxy" };

    JUCE_DECLARE_NON_COPYABLE (XPelorandDeviceProxyManager)
};
