#pragma once

#include "ids/XUniqueID.h"
#include "net/dante/XDanteListeners.h"
#include "net/proxies/XProxyLimit.h"

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class XBaseProxy;
class XDanteDeviceProxy;
class XProxyListener;

/** The owner of every Dante device proxy. As the hub's network listener it finds the proxy of
    each reported device name (creating one for the first online, identity, interface or
    interface-online report), keys it by its device ID once the real (MAC-derived) ID is known,
    applies the report to it, and tells its proxy listeners when a proxy has its identity and
    channel counts (added, once) and when one is deleted (removed).

    The real ID names the device. A report of a known ID under a new name renames its proxy (a
    device renamed elsewhere): a placeholder proxy the new name made meanwhile hands what it
    gathered to that proxy and goes. A real ID is never replaced: a second device reported under
    a name whose proxy has another real ID gets a proxy of its own, found by its ID (the name
    stays with the known proxy), the reports of that name go to it from then on, and the user is
    told once.

    It lives on the message thread: reports that arrive on another thread are copied and
    applied there in order. The maps are locked for the heartbeat monitor's walk.

    Proxies are held to the proxy limit (XProxyLimit): once it is reached, the reports of a
    device name without a proxy are dropped. */
class XDanteDeviceProxyManager : public XDanteNetworkListener
{
public:
    static XDanteDeviceProxyManager& XgetInstance();
    static XDanteDeviceProxyManager* XgetInstanceIfExists() noexcept { return C_Singleton.get(); }

    /** Deletes the manager and with it every proxy (no listener is told). */
    static void XdeleteInstance();

    ~XDanteDeviceProxyManager() override;

    void XaddProxyAddedListener (XProxyListener* listener);
    void XremoveProxyAddedListener (XProxyListener* listener);
    void XaddProxyRemovedListener (XProxyListener* listener);
    void XremoveProxyRemovedListener (XProxyListener* listener);

    /** Removes the proxy of a real device ID when it is offline: the removed-listeners hear of
        it, then it is deleted. True exactly then. */
    bool XremoveOfflineProxy (juce::uint64 deviceID);

    /** Whether the reports of the device name may make a proxy: it has one already, or the
        limit leaves room (a refusal is logged once per flood). */
    bool XadmitNewProxy (const juce::String& name);

    XDanteDeviceProxy* XgetProxyByName (const juce::String& name) const;
    XDanteDeviceProxy* XgetProxyByDeviceID (juce::int64 deviceID) const;

    /** Calls f with every proxy keyed by a real ID, under the manager's lock. */
    void XforEachKeyedProxy (const std::function<void (juce::int64, XDanteDeviceProxy&)>& f) const;

    // XDanteNetworkListener
    void XdeviceOnlineStatusUpdateHandler (const juce::String& name, bool online) override;
    void XdeviceIdentityUpdateHandler (const juce::String& name, const juce::String& manufacturerName, juce::uint64 manufacturerID,
                                       const juce::String& modelName, juce::uint64 modelID, const juce::String& modelVersion) override;
    void XdeviceInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int interfaceNumber,
                                        const juce::uint8* mac, juce::uint32 address) override;
    void XdeviceInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int interfaceNumber, bool online,
                                                    juce::uint32 linkSpeed) override;
    void XdeviceInterfaceDetailUpdateHandler (const juce::String& name, int interfaceNumber, juce::uint32 subnet, juce::uint32 gateway,
                                              juce::uint32 dns, bool dhcp) override;
    void XdeviceVersionUpdateHandler (const juce::String& name, const juce::String& danteModelName, const juce::String& softwareVersion,
                                      const juce::String& firmwareVersion, juce::uint32 capabilityFlags) override;
    void XdeviceSamplingRateUpdateHandler (const juce::String& name, juce::uint64 rate, const juce::Array<juce::uint64>& available) override;
    void XdeviceEncodingUpdateHandler (const juce::String& name, juce::uint64 encoding, const juce::Array<juce::uint64>& available) override;
    void XdeviceClockingDetailUpdateHandler (const juce::String& name, QueltoDanteClockServoState servo, bool preferred, int drift, int maxDrift,
                                             juce::uint16 capabilities) override;
    void XdeviceClockingStateUpdateHandler (const juce::String& name, int interfaceNumber, QueltoDanteClockState state) override;
    void XdeviceIfstatUpdateHandler (const juce::String& name, int interfaceNumber, juce::uint64 transmit, juce::uint64 receive,
                                     juce::uint16 flags) override;
    void XdeviceUnicastLatencyUpdateHandler (const juce::String& name, juce::uint64 latency, juce::uint64 framesPerPacket,
                                             juce::uint64 minimum) override;
    void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& name, int inputs, int outputs) override;
    void XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& name, int channel, const juce::String& channelName,
                                                        const juce::String& label) override;
    void XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& name, int channel, int sampleRate, bool enabled, bool muted) override;
    void XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& name, int channel, const juce::String& channelName) override;
    void XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& name, int channel, const juce::String& subscription) override;
    void XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& name, int channel, int sampleRate, bool muted) override;
    void XdeviceDanteChannelRequestRefusedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                   QueltoDanteRefusal reason) override;

    /** IDs at or above this are placeholders, never entered in the ID map. */
    static constexpr juce::int64 C_firstPlaceholderID = 0x1000000000000ll;

private:
    XDanteDeviceProxyManager();

    XDanteDeviceProxy* xfindByName (const juce::String& name) const;
    XDanteDeviceProxy* xfindByID (juce::int64 deviceID) const;

    /** Builds a proxy with a placeholder ID for the name (identity applied first when given)
        and enters it; the announce flag says whether it must be announced. Null, with nothing
        built, when the limit leaves no room. */
    /** A new proxy over a record of the name and ID, owned by the manager (counted), in no map. */
    XDanteDeviceProxy* xnewProxy (const juce::String& name, juce::int64 deviceID);
    XDanteDeviceProxy* xcreateDeviceProxy (const juce::String& name, bool& announce, const std::function<void (XDanteDeviceProxy&)>& before = {});
    void xaddDeviceProxy (juce::int64 deviceID, const juce::String& name, XDanteDeviceProxy* proxy, bool& announce);
    /** Gives a proxy with a placeholder ID the reported real ID (its placeholder released). */
    void xrekey (XDanteDeviceProxy* proxy, juce::int64 deviceID, const juce::String& name, bool& announce);
    /** Names the proxy as reported: its own entry of its old name goes, it takes the new name's
        entry when no other proxy holds it, and its record takes the name ("d" when it changed). */
    void xnameAs (XDanteDeviceProxy* proxy, const juce::String& name);
    void xkeepOverwritten (XDanteDeviceProxy* proxy);
    static bool xannounceDue (XDanteDeviceProxy& proxy);
    void xannounce (XDanteDeviceProxy* proxy);
    void xremoveDeviceProxy (juce::int64 deviceID);
    /** Takes the proxy out of every map, tells the removed-listeners (when told is set) and
        gives it up. */
    void xremoveProxy (XDanteDeviceProxy* proxy, juce::int64 deviceID, bool told);

    static bool xisRealID (juce::int64 deviceID) noexcept { return deviceID < C_firstPlaceholderID; }

    /** The proxy the reports of a device name are for: the proxy of the real ID the name last
        reported when that is another device's (a namesake), else the name's. Lock held. */
    XDanteDeviceProxy* xfindReporter (const juce::String& name) const;

    /** The proxy an interface or interface-online report of the name and ID is for, found,
        keyed, renamed or made (lock held); placeholder is set when a placeholder proxy of the name
        is to be merged into it. Null when none may be made. */
    XDanteDeviceProxy* xresolve (const juce::String& name, juce::int64 deviceID, bool& announce, XDanteDeviceProxy*& placeholder);

    /** A proxy of its own for a second device reported under a name whose proxy has another real
        ID: keyed by its ID only, the name's reports going to it; the user told once. */
    XDanteDeviceProxy* xaddNamesake (const juce::String& name, juce::int64 deviceID, XDanteDeviceProxy& known);
    /** Logs a second device of a known name; the user hears of each pair of IDs once. */
    void xtellNamesake (const juce::String& name, juce::int64 knownID, juce::int64 deviceID);

    /** The placeholder proxy hands what it gathered to the proxy of the device's real ID and goes
        (its placeholder released); that proxy is announced when it is due. */
    void xmerge (XDanteDeviceProxy* placeholder, XDanteDeviceProxy* keyed);

    /** Applies a report on the message thread: at once there, else as a posted copy. */
    static void xonMessageThread (std::function<void (XDanteDeviceProxyManager&)> apply);

    /** Applies a report that only updates an existing proxy (unknown names ignored, or logged). */
    void xupdate (const juce::String& name, const char* unknownText, const std::function<void (XDanteDeviceProxy&)>& update);

    mutable juce::CriticalSection managerLock;
    std::unordered_map<juce::int64, XDanteDeviceProxy*> proxiesByDeviceID;
    std::unordered_map<juce::uint64, XDanteDeviceProxy*> proxiesByNameHash;
    /** Proxies a newer one replaced in a map: still owned, deleted with the manager. */
    std::vector<XDanteDeviceProxy*> overwritten;
    /** Names (by hash) whose reports are a namesake's: the real ID they last reported. */
    std::unordered_map<juce::uint64, juce::int64> namesakeIDs;
    /** The pairs of IDs (the known one, the newcomer) the user was told of. */
    std::set<std::pair<juce::int64, juce::int64>> toldNamesakes;
    juce::Array<XProxyListener*> proxyAddedListeners;
    juce::Array<XProxyListener*> proxyRemovedListeners;
    XUnique64BitID placeholderIDs;
    /** Proxies made and not yet removed (the overwritten ones too). */
    size_t proxyCount = 0;
    XProxyLimit limit { "XDanteDeviceProxyManager->xaddDeviceProxy", "device proxies" };

    static std::unique_ptr<XDanteDeviceProxyManager> C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XDanteDeviceProxyManager)
};
