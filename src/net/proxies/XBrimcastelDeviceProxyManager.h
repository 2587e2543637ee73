#pragma once

#include "net/XDeviceServiceListeners.h"
#include "net/proxies/XDeviceProxyRegistry.h"
#include "net/proxies/XProxySingleton.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include <functional>

/** Owns the proxies of every Brimcastel unit the family's service reports: an identity record
    (from the unit's reply, or a first one made from a new unit's heartbeat) creates the proxy of
    the class its model names, or updates the known one (replacing it when the unit changed
    model and the report speaks for the unit, an online one taken offline first); heartbeats
    tell whether a unit is known, online counts (not for a unit back from offline before its
    identity answered) and status flags go to the proxies. The physical device manager hears of additions, updates and removals on the
    message thread, a removal before the addition that replaces it. Proxies are held to the
    proxy limit (XProxyLimit). */
class XBrimcastelDeviceProxyManager : public XBrimcastelDeviceServiceListener,
                                      public XProxySingleton<XBrimcastelDeviceProxyManager>
{
public:
    ~XBrimcastelDeviceProxyManager() override;

    /** known: false when the unit has no proxy yet. */
    void XDeviceHeartBeatReceived (juce::uint64 deviceID, bool& known) override;
    void XNewDeviceHeartBeatReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& IP,
                                      const juce::String& gateway, const juce::String& subnet, bool dhcp) override;
    void XupdateDeviceOnlineCount (juce::uint64 deviceID) override;
    void XupdateDeviceStatus (juce::uint64 deviceID, juce::uint32 statusFlags) override;
    /** online: the unit answered (a heartbeat's first record passes false). */
    void XDeviceInfoReceived (juce::uint64 deviceID, XBrimcastelDeviceID* record, bool online) override;
    /** Values reach the DSP proxies through the DSP proxy manager's own listener. */
    void XDeviceParameterUpdated (juce::uint64, juce::String&, juce::String&) override {}

    /** The rule by which a report naming another model than the unit's proxy replaces that
        proxy: whether the report's host speaks for the unit (deviceID, the report). Without a
        rule set, a unit with a pinned certificate: the service checks each of a unit's
        connections against its pin, so such a report came from the host holding the unit's
        certificate; a unit no certificate is pinned for (while two hosts announce it none is)
        keeps its proxy, and the report is ignored. The discovery's rule of contested hosts and
        of the user's choice between two certificates goes here. Any thread. */
    using XModelChangeRule = std::function<bool (juce::uint64 deviceID, const XBrimcastelDeviceID& report)>;
    static void XsetModelChangeRule (XModelChangeRule rule);
    static bool XreportSpeaksForUnit (juce::uint64 deviceID, const XBrimcastelDeviceID& report);

    /** Removes the unit's proxy: unmapped at once, announced to the removed-listeners on the
        message thread and deleted there once nothing uses it. Unknown IDs are logged. */
    void xremoveDeviceProxy (juce::int64 deviceID);

    /** The unit's proxy (counted), or empty. */
    XProxyHold<XBrimcastelDeviceProxy> XfindDeviceProxy (juce::uint64 deviceID) const { return registry.XfindProxy (deviceID); }
    XProxyHold<XBrimcastelDeviceProxy> XfindDeviceProxyByName (const juce::String& name) const { return registry.XfindProxyByName (name); }

    XDeviceProxyRegistry<XBrimcastelDeviceProxy>& XgetRegistry() noexcept { return registry; }

private:
    friend class XProxySingleton<XBrimcastelDeviceProxyManager>;
    XBrimcastelDeviceProxyManager() = default;

    /** Builds, maps and announces the proxy of a reported unit; false (nothing mapped) when
        another report of the unit mapped its proxy first. */
    bool xcreateDeviceProxy (juce::uint64 deviceID, XBrimcastelDeviceID& record, bool online);

    /** Announces an unmapped proxy as removed and lets it go (nothing for an empty hold). */
    void xretireDeviceProxy (juce::uint64 deviceID, XProxyHold<XBrimcastelDeviceProxy> proxy);

    XDeviceProxyRegistry<XBrimcastelDeviceProxy> registry { "XBrimcastelDeviceProxyManager::xaddDeviceProxy" };

    JUCE_DECLARE_NON_COPYABLE (XBrimcastelDeviceProxyManager)
};
