#pragma once

#include "ids/XUniqueID.h"
#include "net/dante/XDanteTypes.h"

#include <array>
#include <memory>
#include <unordered_map>

struct dr_device;
struct dr_txchannel;
struct dr_rxchannel;

/** What the integration knows of one Dante device seen on the network: what ConMon and the
    routing handle reported (identity, versions, interfaces, clocking, rates, channels) and the
    bookkeeping of its routing handle, pings and keep-alive subscription.

    Records are created, changed and destroyed on the Dante processing thread only; other code
    reaches a record through a closure that thread runs. The record never closes its routing
    handle nor frees the channel arrays, which belong to the routing API. */
class XDanteProcessDevice
{
public:
    explicit XDanteProcessDevice (const juce::String& name);

    // Setters: each stores a differing value and answers whether it changed; an interface
    // number outside 0-1 or a channel the device does not report stores nothing, logs and
    // answers false.
    bool XsetDanteDevieIfTxUtil (int interfaceNumber, juce::uint32 value);
    bool XsetDanteDevieIfRxUtil (int interfaceNumber, juce::uint32 value);
    bool XsetDanteDevieIfTxError (int interfaceNumber, juce::uint32 value);
    bool XsetDanteDevieIfRxError (int interfaceNumber, juce::uint32 value);
    bool XsetDanteDevieIfFlags (int interfaceNumber, juce::uint16 value);
    bool XsetDanteDeviceClockState (int interfaceNumber, QueltoDanteClockState state);
    bool XsetDanteDeviceInterfaceMac (int interfaceNumber, const juce::uint8* mac);
    bool XsetDanteDeviceInterfaceIP (int interfaceNumber, juce::uint32 address);
    bool XsetDanteDeviceInterfaceSubnet (int interfaceNumber, juce::uint32 mask);
    bool XsetDanteDeviceInterfaceGateway (int interfaceNumber, juce::uint32 address);
    bool XsetDanteDeviceInterfaceDNS (int interfaceNumber, juce::uint32 address);
    bool XsetDanteDeviceInterfaceDHCP (int interfaceNumber, bool dhcp);
    bool XupdateTransmitChannelName (int channel, const juce::String& name, const juce::String& label);
    bool XupdateTransmitChannelInfo (int channel, juce::int32 sampleRate, bool enabled, bool muted);
    bool XupdateReceiveChannelName (int channel, const juce::String& name);
    bool XupdateReceiveChannelConnectionName (int channel, const juce::String& subscription);
    bool XudpateReceiveChannelInfo (int channel, juce::int32 sampleRate, bool muted);

    /** Sizes the channel tables from the counts the routing handle reported (numTxChannels,
        numRxChannels): every channel the device has is kept. */
    void XfitChannelTables();

    /** The six MAC bytes as one number, the first byte most significant: a device's ID. */
    static juce::int64 XmacID (const juce::uint8* mac) noexcept;

    /** Whether the ID is MAC-derived, not drawn from the list's generator. */
    static bool XisMacID (juce::int64 id) noexcept { return id >= 0 && id <= 0xFFFFFFFFFFFFll; }

    /** The MACs the record holds of its device, as IDs: its ID's, when MAC-derived, and that of
        each interface stored (below numInterfaces). */
    juce::Array<juce::int64> XheldMacs() const;

    /** An interface query of the record left at that time: the bound of the next. */
    void XinterfaceQueryLeft (juce::int64 nowMs) noexcept;

    /** The ConMon query of a device's interface status. */
    static constexpr juce::uint16 C_interfaceQuery = 0x0013;

    /** Forgets every interface's values and their count (another device takes the record). */
    void XclearInterfaces();

    /** Remembers the record's device as its former one (another device takes the record): its
        ID and its interfaces' MACs. */
    void XrememberFormerDevice();
    /** The MACs of the former device, as IDs (empty when none is remembered). */
    juce::Array<juce::int64> XformerMacs() const;
    /** The former device is the record's again: its ID is taken back by the caller; its MACs are
        the record's interfaces, their other values unknown. */
    void XrestoreFormerInterfaces();
    void XforgetFormerDevice();

    template <typename T>
    using PerInterface = std::array<T, MAX_DANTE_INTERFACES>;
    template <typename T>
    using PerChannel = XDanteChannelTable<T>;

    const juce::String danteDeviceName;
    juce::int64 deviceID = -1;
    dr_device* routingDevice = nullptr;
    bool pingConfirmed = false;
    bool keepAliveRegistered = false;
    bool identityKnown = false;
    /** Bound of the identity-query rate limit, in the integration's milliseconds; 0 = none. */
    juce::int64 nextIdentityQueryTime = 0;
    /** While the identity is known and no interface status gave the ID: when the interface
        status may be asked again (3 s after the last query left, 30 s after ten asks; 0 = none
        left yet), how often it was asked, and whether a query was queued that may still wait. */
    juce::int64 nextInterfaceQueryTime = 0;
    juce::int32 interfaceQueryCount = 0;
    bool interfaceQueryQueued = false;
    bool routingOpenPending = false;
    bool routingOpen = false;
    juce::int32 routingOpenWaitSeconds = 0;
    juce::int32 routingOpenRetriesLeft = 5;
    bool pingPending = false;
    juce::int32 pingRetriesLeft = -1;
    /** The background component update in flight for this device; null = none. */
    const void* pendingUpdateRequestID = nullptr;

    juce::uint64 manufacturerID = 0;
    juce::uint64 modelID = 0;
    juce::String manufacturerName;
    juce::String modelName;
    juce::String modelVersion;
    juce::String danteModelName;
    juce::String softwareVersion;
    juce::String firmwareVersion;
    juce::uint64 sampleRate = 0;
    juce::Array<juce::uint64> availableSampleRates;
    juce::uint64 encoding = 0;
    juce::Array<juce::uint64> availableEncodings;
    /** Minimum transmit latency (microseconds), transmit frames per packet, minimum receive
        latency (microseconds). */
    std::array<juce::uint64, 3> unicastLatency {};
    PerInterface<QueltoDanteClockState> clockState {};
    QueltoDanteClockServoState clockServoState = C_danteServoStateNone;
    bool clockPreferred = false;
    juce::int32 clockDrift = 0;
    juce::int32 clockMaxDrift = 0;
    juce::uint16 clockCapabilities = 0;
    PerInterface<juce::uint32> ifTxUtil {};
    PerInterface<juce::uint32> ifRxUtil {};
    PerInterface<juce::uint32> ifTxError {};
    PerInterface<juce::uint32> ifRxError {};
    PerInterface<juce::uint16> ifFlags {};
    juce::uint32 capabilityFlags = 0;
    juce::int32 numInterfaces = 0;
    juce::uint16 numTxChannels = 0;
    juce::uint16 numRxChannels = 0;
    PerInterface<std::array<juce::uint8, 6>> interfaceMac {};
    /** IPv4 values in the byte order of the ConMon message. */
    PerInterface<juce::uint32> interfaceIP {};
    PerInterface<juce::uint32> interfaceSubnet {};
    PerInterface<juce::uint32> interfaceGateway {};
    PerInterface<juce::uint32> interfaceDNS {};
    PerInterface<bool> interfaceDHCP {};
    /** The device the record was before another device's status took it (a rename chain, or
        two live devices of one name): its ID (-1: none), its interfaces' MACs, and whether its
        status was heard under the name since. */
    juce::int64 formerDeviceID = -1;
    juce::int32 formerNumInterfaces = 0;
    PerInterface<std::array<juce::uint8, 6>> formerInterfaceMac {};
    bool formerHeard = false;
    dr_txchannel** txChannels = nullptr;
    dr_rxchannel** rxChannels = nullptr;
    PerChannel<juce::String> txChannelName;
    PerChannel<juce::String> txChannelLabel;
    PerChannel<juce::int32> txChannelSampleRate {};
    PerChannel<bool> txChannelEnable {};
    PerChannel<bool> txChannelMute {};
    PerChannel<juce::String> rxChannelName;
    /** "channel@device" of the subscription; empty when unsubscribed. */
    PerChannel<juce::String> rxChannelConnection;
    PerChannel<juce::int32> rxChannelSampleRate {};
    PerChannel<bool> rxChannelMute {};

private:
    /** The ID, when MAC-derived, and the MACs of the first count interfaces, as IDs. */
    static juce::Array<juce::int64> xmacsOf (juce::int64 id, juce::int32 count, const PerInterface<std::array<juce::uint8, 6>>& macs);

    /** Stores into field[n] when n is a valid interface number and the value differs. */
    template <typename T, typename V>
    bool xsetPerInterface (PerInterface<T>& field, int n, const V& value, const char* what);

    template <typename T>
    static bool xvalidChannel (const PerChannel<T>& table, int channel, const char* what);

    JUCE_DECLARE_NON_COPYABLE (XDanteProcessDevice)
};

//==============================================================================
/** The records of every Dante device the browse side reported and that was not removed since,
    found by name (through the name's 64-bit hash: two names with one hash share an entry) and
    by device ID. New records draw a placeholder ID of 2^48 or more, which the interface status
    replaces by the MAC-derived ID. Lives on the processing thread, like its records. */
class XDanteProcessDeviceList
{
public:
    static XDanteProcessDeviceList& XgetInstance();

    /** Destroys every record and the list; the next use starts an empty one. */
    static void XteardownInstance();

    static bool XhasInstance() noexcept { return C_Singleton != nullptr; }

    /** The new record, or null (logged) when its name's hash or its ID is taken. */
    XDanteProcessDevice* XcreateProcessDevice (const juce::String& name);
    XDanteProcessDevice* XgetProcessDevice (const juce::String& name) const;
    XDanteProcessDevice* XgetProcessDeviceByID (juce::int64 deviceID) const;
    void XdestroyProcessDevice (const juce::String& name);
    void XchangeProcessDeviceID (const juce::String& name, juce::int64 newID);

    /** Every record, in no particular order. */
    juce::Array<XDanteProcessDevice*> XgetAllProcessDevices() const;

    /** The 64-bit hash that keys every Dante name lookup: h = h x 101 + code point. */
    static juce::uint64 XhashName (const juce::String& name) noexcept;

    /** IDs at or above this are placeholders drawn from the list's generator. */
    static constexpr juce::int64 C_firstPlaceholderID = 0x1000000000000ll;

private:
    XDanteProcessDeviceList();

    std::unordered_map<juce::int64, XDanteProcessDevice*> byID;
    std::unordered_map<juce::uint64, std::unique_ptr<XDanteProcessDevice>> byName;
    XUnique64BitID idGenerator;

    static std::unique_ptr<XDanteProcessDeviceList> C_Singleton;
};
