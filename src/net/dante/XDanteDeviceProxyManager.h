#pragma once

#include "ids/XUniqueID.h"
#include "net/XNetworkTimerManager.h"
#include "net/dante/XDanteListeners.h"
#include "net/proxies/XProxyLimit.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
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

    The real ID names the device; a name is only where its record is now. An ID report of the
    hub's record under a name (an interface report, or a link report with the link up) binds the
    name to that ID: from then on until the name's offline report, the name's reports are that
    ID's proxy's, whatever proxy holds the name. An ID is bound to one name at a time, so the late
    end of a record under the ID's old name reaches no proxy. A real-ID proxy holds its name's
    reports while the name is bound to it or while it is online; an offline one whose name is
    not bound to it gives the name up:
    - a report under such a name before the name's record reported an ID goes to a held
      placeholder (never announced, in no name entry), which the record's ID report hands to the
      proxy of that ID (a device restarting, or renamed into the absent device's name) or makes
      that device's proxy (a newcomer, announced with what it gathered); the absent proxy keeps
      its ID, counts, cables and offline state, and where a device of a project follows it the
      user is told once;
    - a report of a known ID under a new name renames its proxy (a device renamed elsewhere): a
      placeholder the new name made meanwhile hands what it gathered to that proxy and goes.
    A live proxy keeps its name from an ID bound to no name: reported under it, that ID gets a
    proxy of its own, found by its ID, the reports of the name go to it from then on, and the
    user is told once (two devices of one name); an ID bound to another name was renamed into it
    (a swap of names) and takes it. A real ID is never replaced.

    A change asked of a proxy of a real ID goes out only while its name reaches it
    (XreachesItsDevice).

    It lives on the message thread: reports that arrive on another thread are copied and
    applied there in order. The maps are locked for the heartbeat monitor's walk. What the user
    is told of a name taken from an absent device waits C_tellAfterMs on the manager's timer, and
    is dropped when that device reports its ID meanwhile (a swap of names in progress); the
    physical-device layer is asked of a project's devices only with the lock released.

    Proxies are held to the proxy limit (XProxyLimit): once it is reached, the reports of a
    device name without a proxy are dropped. */
class XDanteDeviceProxyManager : public XDanteNetworkListener,
                                 private XNetworkTimerListener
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

    /** Why a change asked of the proxy may not go to the device its name reaches, or empty when
        it may. It may not for a proxy of a real ID of this manager's whose name is another ID's
        now, or bound to no ID while the proxy is offline (its record ended: the name may reach
        another device next; "refused before it was sent"), nor while its name is shared with a
        second device (from that one's report under the name, while the name is a live device's,
        until the name's record ends or either reports another name: the one record of the name
        may be either). A placeholder, and a proxy of no manager's, may always ask. */
    juce::String XwhyUnreachable (const XDanteDeviceProxy& proxy) const;
    bool XreachesItsDevice (const XDanteDeviceProxy& proxy) const { return XwhyUnreachable (proxy).isEmpty(); }

    /** Why a subscription by the name of the source's device would reach another device, as the
        user is told; empty when it reaches the source, or may (a name no ID report bound: a
        device restarting under it, or the start's cached devices). The name is bound to another
        ID by that one's report, or shared with a live device (row danteRefusedNameShared).
        heldSubscription: the subscription the receiving channel holds already by that name
        (empty when none), which is kept, and said so. */
    juce::String XwhyNameReachesAnother (const XDanteDeviceProxy& source, const juce::String& heldSubscription = {}) const;

    /** While it lives, the reports given to the manager are a device list's replay (start-up):
        they key and announce each cached device, offline, and bind no name to a record. */
    class XCachedReplay
    {
    public:
        explicit XCachedReplay (XDanteDeviceProxyManager& m) : manager (m), before (m.replaying) { manager.replaying = true; }
        ~XCachedReplay() { manager.replaying = before; }

    private:
        XDanteDeviceProxyManager& manager;
        const bool before;

        JUCE_DECLARE_NON_COPYABLE (XCachedReplay)
    };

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
    /** As the interface reports, binding nothing: the name stays its record's device's, and a
        second device of a live one's name is told only when the name is still shared by the two
        C_tellAfterMs later. */
    void XdeviceNamesakeInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int interfaceNumber,
                                                const juce::uint8* mac, juce::uint32 address) override;
    void XdeviceNamesakeInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int interfaceNumber, bool online,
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
    /** Told to the proxy that asked, found by its ID, whatever its name now; by the name when
        no proxy of a real ID asked (or that one is gone). */
    void XdeviceDanteChannelRequestRefusedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                   QueltoDanteRefusal reason, juce::int64 proxyID) override;
    /** As a refusal, told with the rename's name. */
    void XdeviceDanteChannelRequestRenamedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                   juce::int64 proxyID, const juce::String& newName) override;

    /** IDs at or above this are placeholders, never entered in the ID map. */
    static constexpr juce::int64 C_firstPlaceholderID = 0x1000000000000ll;

    /** How long a notice waits for what would make it untrue, in XMonotonicClock milliseconds. */
    static constexpr juce::int64 C_tellAfterMs = 10000;

    /** The network tick while a notice waits (message thread): tells each notice whose wait
        ended and that nothing made untrue meanwhile. Tests call it after moving the clock. */
    void XtimerCallback() override;

private:
    XDanteDeviceProxyManager();

    XDanteDeviceProxy* xfindByName (const juce::String& name) const;
    XDanteDeviceProxy* xfindByID (juce::int64 deviceID) const;

    /** A new proxy over a record of the name and ID, owned by the manager (counted), in no map. */
    XDanteDeviceProxy* xnewProxy (const juce::String& name, juce::int64 deviceID);
    /** Builds a proxy with a placeholder ID for the name (identity applied first when given)
        and enters it; the announce flag says whether it must be announced. Null, with nothing
        built, when the limit leaves no room. */
    XDanteDeviceProxy* xcreateDeviceProxy (const juce::String& name, bool& announce, const std::function<void (XDanteDeviceProxy&)>& before = {});
    /** Builds a held placeholder for the name (before applied first when given). Null when the
        limit leaves no room. */
    XDanteDeviceProxy* xcreateHeld (const juce::String& name, const std::function<void (XDanteDeviceProxy&)>& before);
    void xaddDeviceProxy (juce::int64 deviceID, const juce::String& name, XDanteDeviceProxy* proxy, bool& announce);
    /** Gives a proxy with a placeholder ID the reported real ID (its placeholder released). */
    void xrekey (XDanteDeviceProxy* proxy, juce::int64 deviceID, const juce::String& name, bool& announce);
    /** Names the proxy as reported: its own entry of its old name goes (to the proxy that name is
        bound to, when there is one), it takes the new name's entry when no other proxy holds it
        or takesEntry is set, and its record takes the name ("d" when it changed). */
    void xnameAs (XDanteDeviceProxy* proxy, const juce::String& name, bool takesEntry);
    void xkeepOverwritten (XDanteDeviceProxy* proxy);
    /** Not announced yet, identity and counts known, and not held. */
    static bool xannounceDue (XDanteDeviceProxy& proxy);
    void xannounce (XDanteDeviceProxy* proxy);
    void xremoveDeviceProxy (juce::int64 deviceID);
    /** Takes the proxy out of every map, tells the removed-listeners (when told is set) and
        gives it up. */
    void xremoveProxy (XDanteDeviceProxy* proxy, juce::int64 deviceID, bool told);

    static bool xisRealID (juce::int64 deviceID) noexcept { return deviceID < C_firstPlaceholderID; }

    /** The proxy the reports of a device name are for (lock held): the proxy of the ID the name
        is bound to, else the name's held placeholder, else the name's proxy unless that is an
        offline proxy of a real ID (its record is not the name's: null). */
    XDanteDeviceProxy* xfindReporter (const juce::String& name) const;

    /** The proxy a report that may make one is for: the reporter, else a new placeholder (a held
        one when an absent device of a real ID holds the name). Null when none may be made. */
    XDanteDeviceProxy* xreporterOrNew (const juce::String& name, bool& announce, const std::function<void (XDanteDeviceProxy&)>& before = {});

    /** Whether the real-ID proxy holds the reports of the name (lock held): the name is bound
        to its ID, or the proxy is online (an online proxy is its record's). A placeholder always
        does. */
    bool xholdsName (XDanteDeviceProxy& proxy, juce::uint64 hash) const;

    /** Binds the name to the ID, ending the ID's binding to any other name. */
    void xbind (juce::uint64 hash, juce::int64 deviceID);
    bool xisBoundElsewhere (juce::int64 deviceID, juce::uint64 hash) const;

    /** The proxy an interface or interface-online report of the name and ID is for, found,
        keyed, renamed or made (lock held); placeholder is set when a placeholder proxy of the name
        is to be merged into it. binds: the report is the name's record's (not the replay's, and
        not a link going down). Null when none may be made. */
    XDanteDeviceProxy* xresolve (const juce::String& name, juce::int64 deviceID, bool binds, bool namesake, bool& announce, XDanteDeviceProxy*& placeholder);

    /** An interface or interface-online report; namesake: a second device's under the name of
        the hub's record of another, binding nothing. */
    void xinterfaceReport (const juce::String& name, juce::int64 deviceID, int numInterfaces, int n, const juce::uint8* mac, juce::uint32 address,
                           bool namesake);
    void xlinkReport (const juce::String& name, juce::int64 deviceID, int n, bool online, juce::uint32 linkSpeed, bool namesake);

    /** A proxy of its own for a device reported under a name whose proxy has another real ID:
        keyed by its ID; it takes the name's entry when takesName is set (the holder is absent),
        else the name stays with the holder. Null when the limit leaves no room. */
    XDanteDeviceProxy* xaddByID (const juce::String& name, juce::int64 deviceID, bool takesName);
    /** Row danteRefusedNameShared's text for a real-ID proxy of this manager's whose name is
        shared, else what unshared says of its ID, name and the ID the name is bound to (none
        for a placeholder or a proxy of no manager's). */
    juce::String xwhyNameOf (const XDanteDeviceProxy& proxy,
                             const std::function<juce::String (juce::int64, const juce::String&, std::optional<juce::int64>)>& unshared) const;

    /** Logs a second device of a known name; the user hears of each pair of IDs once (wait: only
        when the name is still shared by the two C_tellAfterMs later). The name is shared from
        then on (no change goes by it). */
    void xtellNamesake (const juce::String& name, juce::int64 knownID, juce::int64 deviceID, bool wait);
    void xshowNamesake (const juce::String& name, juce::int64 knownID, juce::int64 deviceID);
    /** Logs that an absent device's name is another device's now; where a device of a project
        follows the absent one, the user hears of each pair of IDs once, C_tellAfterMs later,
        unless the absent device reports its ID meanwhile (lock held). */
    void xtellNameTaken (const juce::String& name, juce::int64 absentID, juce::int64 deviceID);
    /** An ID report of the device (not the replay's): it is not absent (lock held). */
    void xheardID (juce::int64 deviceID);

    /** Follows the network tick while a notice waits (lock held). The tick is the process's
        shared one, not a timer of the manager's own: the singleton may outlive the framework's
        timer thread at a test program's exit, and a framework timer's destructor would then take
        a lock already destroyed. */
    void xfollowTick();
    bool followsTick = false;

    /** The placeholder proxy hands what it gathered to the proxy of the device's real ID and goes
        (its placeholder released); that proxy is announced when it is due. */
    void xmerge (XDanteDeviceProxy* placeholder, XDanteDeviceProxy* keyed);

    /** The proxy a refusal is told to: that of the real ID that asked, else the name's. */
    XDanteDeviceProxy* xrefusedTo (const juce::String& name, juce::int64 proxyID) const;

    /** Applies a report on the message thread: at once there, else as a posted copy. */
    static void xonMessageThread (std::function<void (XDanteDeviceProxyManager&)> apply);

    /** Applies a report that only updates an existing proxy (unknown names ignored, or logged). */
    void xupdate (const juce::String& name, const char* unknownText, const std::function<void (XDanteDeviceProxy&)>& update);

    mutable juce::CriticalSection managerLock;
    std::unordered_map<juce::int64, XDanteDeviceProxy*> proxiesByDeviceID;
    std::unordered_map<juce::uint64, XDanteDeviceProxy*> proxiesByNameHash;
    /** Proxies a newer one replaced in a map: still owned, deleted with the manager. */
    std::vector<XDanteDeviceProxy*> overwritten;
    /** Names (by hash) whose record's ID report resolved to a real ID: the name's reports are
        that ID's proxy's, until the name's offline report. One name per ID. */
    std::unordered_map<juce::uint64, juce::int64> boundIDs;
    /** Names (by hash) two live devices report under: the IDs, the known one first. */
    std::unordered_map<juce::uint64, std::pair<juce::int64, juce::int64>> sharedNames;
    /** Held placeholders by name hash (in no other map). */
    std::unordered_map<juce::uint64, XDanteDeviceProxy*> heldPlaceholders;
    /** The pairs of IDs (the known one, the newcomer) the user was told of. */
    std::set<std::pair<juce::int64, juce::int64>> toldNamesakes;
    /** The pairs of IDs (the absent one, the one under its name now) the user was told of. */
    std::set<std::pair<juce::int64, juce::int64>> toldNamesTaken;

    /** A name taken from an absent device, waiting to be told. */
    struct NameTaken
    {
        juce::String name;
        juce::int64 absentID, deviceID, dueMs;
    };

    std::vector<NameTaken> pendingNamesTaken;

    /** A second device of a name, waiting to be told. */
    struct Namesake
    {
        juce::String name;
        juce::int64 knownID, deviceID, dueMs;
    };

    std::vector<Namesake> pendingNamesakes;
    bool replaying = false;
    juce::Array<XProxyListener*> proxyAddedListeners;
    juce::Array<XProxyListener*> proxyRemovedListeners;
    XUnique64BitID placeholderIDs;
    /** Proxies made and not yet removed (the overwritten ones too). */
    size_t proxyCount = 0;
    XProxyLimit limit { "XDanteDeviceProxyManager->xaddDeviceProxy", "device proxies" };

    static std::unique_ptr<XDanteDeviceProxyManager> C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XDanteDeviceProxyManager)
};
