#pragma once

#include "net/XDeviceServiceListeners.h"
#include "net/proxies/XDeviceProxyRegistry.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XProxySingleton.h"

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
    (then every 128th), and stays online meanwhile with nothing sent to the record's address
    (XPelorandService::XholdSendsTo). Its answer brings the address it states: where that is
    the sender's, the record follows; where it is another (a second interface, a relay), that
    sender is asked no more. A sender alone never moves a record.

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
    void XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool online) override;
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
        counted since (the identity is asked at the counts an unknown unit's is), or explained
        by an answer that left the unit at another address. */
    struct XSenderWatch
    {
        int beats = 0;
        bool explained = false;
    };

    /** Watches the sender of a known online unit's heartbeat: true when its identity is to be
        asked now. Holds the unit's sends while a sender is not explained. */
    bool xwatchSender (juce::uint64 deviceID, const juce::String& recordAddress, const juce::String& sender);

    /** The unit's identity answered, stating its address: senders at it are done, the others
        explained; its sends go again. */
    void xsettleSenders (juce::uint64 deviceID, const juce::String& statedAddress);

    /** The senders watched of one unit at most; a hostile host can name any unit from any address. */
    static constexpr size_t C_sendersPerUnit = 8;

    // Guarded by the registry's lock.
    std::map<int, XPelorandDeviceProxy*> nameMap;
    std::map<juce::uint64, XHeartbeatCount> heartbeatCounts;
    std::map<juce::uint64, std::map<juce::String, XSenderWatch>> senderWatches;
    XProxyLimit countLimit { "XPelorandDeviceProxyManager::XDeviceHeartBeatReceived", "heartbeat counts of units without a proxy" };

    JUCE_DECLARE_NON_COPYABLE (XPelorandDeviceProxyManager)
};
