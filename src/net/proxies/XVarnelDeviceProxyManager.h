#pragma once

#include "net/XDeviceServiceListeners.h"
#include "net/proxies/XDeviceProxyRegistry.h"
#include "net/proxies/XProxySingleton.h"
#include "net/proxies/XUnitClaims.h"
#include "net/proxies/XVarnelDeviceProxy.h"

#include <map>

class XVarnelService;

/** Owns the proxies of every unit the Varnel service finds: it filters repeated heartbeats
    (two of one ID from one sender within 100 ms, or a clock that stepped back less than 5 s,
    are one), lets a known unit be asked for its identity at most every 10,001 ms (a sender other
    than its record's address on a turn of its own), makes a first record from a new unit's
    heartbeat, creates on an identity report the proxy of the class the unit's model names (or
    updates the existing one, replacing it when the unit changed model, an online one taken
    offline first), and hands status
    words, progress, failed identity requests and UDP test replies to the proxies. The physical
    device manager hears of additions, updates and removals on the message thread, a removal
    before the addition that replaces it.

    A unit's record follows what is heard at its own address (XUnitClaims): an answer from
    another address is a claim, taken once the record's address has been unheard for the offline
    time; meanwhile requests go to the record's address as before.

    Proxies are held to the proxy limit (XProxyLimit): once it is reached, a new unit gets no
    proxy, and its heartbeats are neither taken as a new unit's nor answered with an identity
    request, whose reply would be refused. */
class XVarnelDeviceProxyManager : public XVarnelDeviceServiceListener,
                                  public XProxySingleton<XVarnelDeviceProxyManager>
{
public:
    ~XVarnelDeviceProxyManager() override;

    /** A unit heard again after going offline is asked its identity at its first heartbeat,
        then as any unit is; it counts as online once its identity has answered. */
    void XDeviceHeartBeatReceived (juce::uint64 deviceID, bool& duplicate, bool& newUnit, bool& requestInfo,
                                   const juce::String& sender = {}) override;
    bool XisIdentityAwaited (juce::uint64 deviceID) override;
    void XidentityRequestNotStarted (juce::uint64 deviceID, const juce::String& sender = {}) override;
    void XNewDeviceHeartBeatReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& IP,
                                      const juce::String& gateway, const juce::String& subnet, bool dhcp, int controlPort) override;
    /** The heartbeat's addresses are stored only when it came from the address it names and the
        record's address has been unheard for the offline time (or no sender is known). */
    void XUpdateDeviceIPConfigAfterFailed (juce::uint64 deviceID, const juce::String& IP, const juce::String& gateway,
                                           const juce::String& subnet, bool dhcp, const juce::String& sender = {}) override;
    void XupdateDeviceOnlineCount (juce::uint64 deviceID, juce::uint32 status) override;
    void XDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool stepDone, const juce::String& text, double fraction) override;
    /** online: the unit answered; wan: reached over a WAN (base timeout 10); sender: the
        address the answer came from (none for the device list and the WAN query: taken as it is). */
    void XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool online, bool wan, const juce::String& sender = {}) override;
    bool XisUnitRecordAt (juce::uint64 deviceID, const juce::String& address) override;
    void XDevicePresetRecalled (juce::uint64) override {}
    void XDeviceNetlistRenewed (juce::uint64) override {}
    void XConfigReLoadReceived() override {}
    void XAndroidFirmwareLoadReceived() override {}
    void XDeviceFlashActionReceived (bool) override {}
    void XDeviceUDPTestResultReceived (juce::uint64 deviceID) override;

    /** The program's online start: from now on the Varnel proxies also look for the units'
        project backups, diagnostic reports and log files, and the manager hears the service
        (when it runs). */
    void XlistenToService (XVarnelService* service);

    /** Returns once a current-value read of the unit that runs has ended. */
    void XDeviceCheckDSPAllowUpdate (juce::uint64 deviceID) override;

    /** A unit whose update connection is made again (it had one) has its values read once, on
        a pool thread, after any read that runs: what it changed while nothing listened. */
    void XupdateConnectionMade (juce::uint64 deviceID) override;

    /** Removes the unit's proxy: unmapped at once, announced to the removed-listeners on the
        message thread and deleted there once nothing uses it. Unknown IDs are logged. */
    void xremoveDeviceProxy (juce::int64 deviceID);

    /** The unit's proxy (counted), or empty. */
    XProxyHold<XVarnelDeviceProxy> XfindDeviceProxy (juce::uint64 deviceID) const { return registry.XfindProxy (deviceID); }
    XProxyHold<XVarnelDeviceProxy> XfindDeviceProxyByName (const juce::String& name) const { return registry.XfindProxyByName (name); }

    XDeviceProxyRegistry<XVarnelDeviceProxy>& XgetRegistry() noexcept { return registry; }

    /** How many units' heartbeat times are kept. */
    int XgetHeartbeatTimeCount() const;

    /** The senders whose heartbeat times are kept for one unit at most (the one unheard longest
        goes first): a hostile host can beat under any unit's ID from any address. */
    static constexpr size_t C_sendersPerUnit = 64;

    /** Heartbeat times unseen this long are dropped (any host may send heartbeats). */
    static constexpr juce::int64 C_heartbeatForgetMs = 60000;
    static constexpr juce::int64 C_infoRequestIntervalMs = 10001;
    static constexpr int C_wanBaseTimeout = 10;

private:
    friend class XProxySingleton<XVarnelDeviceProxyManager>;
    XVarnelDeviceProxyManager() = default;

    /** Builds, maps and announces the proxy of a reported unit; false (nothing mapped) when
        another report of the unit mapped its proxy first. */
    bool xcreateDeviceProxy (juce::uint64 deviceID, XDeviceID* record, bool online, bool wan);

    /** Announces an unmapped proxy as removed and lets it go (nothing for an empty hold). */
    void xretireDeviceProxy (juce::uint64 deviceID, XProxyHold<XVarnelDeviceProxy> proxy);

    /** A unit that reported another model: its proxy is taken offline (when online) and
        retired, so that a proxy of the new model's class can be made. */
    void xreplaceDeviceProxy (juce::uint64 deviceID, XProxyHold<XVarnelDeviceProxy>& proxy);

    /** The identity report's last steps on the message thread: the online action again when
        the unit's last configuration read failed, then the online state. */
    static void xfollowReport (XVarnelDeviceProxy& proxy, bool online);

    /** An identity report taken: the known unit's record updated (its proxy replaced when the
        model differs), or a proxy made for a new unit. */
    void xtakeReport (juce::uint64 deviceID, XDeviceID* record, bool online, bool wan);

    XDeviceProxyRegistry<XVarnelDeviceProxy> registry { "XVarnelDeviceProxyManager::xaddDeviceProxy" };

    /** One sender's heartbeats under a unit's ID: when it was last heard and last asked. */
    struct XSenderBeat
    {
        juce::int64 lastMs = 0;
        juce::int64 lastAskMs = 0;
        bool asked = false;
    };

    // Guarded by the registry's lock.
    std::map<juce::uint64, std::map<juce::String, XSenderBeat>> heartbeatTimes;
    juce::int64 lastPruneTime = 0;

    XUnitClaims claims { "XVarnelDeviceProxyManager" };

    JUCE_DECLARE_NON_COPYABLE (XVarnelDeviceProxyManager)
};
