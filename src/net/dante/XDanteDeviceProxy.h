#pragma once

#include "ids/XDanteDeviceID.h"
#include "net/dante/XDanteTypes.h"
#include "net/proxies/QueltoDeviceProxy.h"

#include <array>
#include <functional>

/** The live counterpart of one Dante device: its identity record (XDanteDeviceID) plus what the
    Dante integration last reported of its interfaces, clocking, unicast latency and every
    transmit and receive channel (the channel tables follow the identity's channel counts). Updates that change something are announced as action
    messages ("v@3" ...) that the physical-device layer reads back through the getters. The
    commands ask the device for changes; channel settings are stored at once and marked pending
    until the device reports them back.

    The proxy lives on the message thread: its manager applies every report there, and the
    commands hand their requests to the Dante processing thread without waiting. */
class XDanteDeviceProxy : public XDeviceProxy
{
public:
    /** Takes ownership of the identity record (an XDanteDeviceID in practice). */
    explicit XDanteDeviceProxy (XDeviceID* identity);
    ~XDanteDeviceProxy() override;

    // XDeviceProxy
    bool XsetProxyOnlineStatus (bool online) override;
    std::optional<XMacAddressBytes> XgetDeviceMacAddress() override;
    std::optional<XIPv4AddressBytes> XgetDeviceIPAddress() override;
    bool XgetDeviceDHCPEnableFlag() override;
    int XgetNetworkViewGUIObjectID() override { return 410007; }
    juce::String XgetDeviceImageName() override { return C_defaultDanteDeviceImageName; }
    int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior) override;
    /** The Dante tick: while online and asked to, one interface-statistics query. */
    void XtimerCallback() override;

    // Counts of the identity record (0 without a Dante identity).
    int XgetDanteNumOfInterface();
    int XgetDanteNumOfInput();
    int XgetDanteNumOfOutput();

    // Interface getters, for interface 0 or 1.
    juce::uint32 XgetDanteInterfaceSpeed (int n);
    const unsigned char* XgetDanteDeviceIp (int n);
    const unsigned char* XgetDanteDeviceSubnetMask (int n);
    const unsigned char* XgetDanteDeviceGateway (int n);
    bool XgetDanteDeviceDHCP (int n);
    const unsigned char* XgetDanteDeviceMac (int n);

    // Channel getters: 0 <= n below the identity's count for the direction.
    const juce::String& XgetDanteTransmitChannelName (int n);
    const juce::String& XgetDanteTransmitChannelLabel (int n);
    int XgetDanteTransmitChannelSamplingRate (int n);
    bool XgetDanteTransmitChannelMuteState (int n);
    bool XgetDanteTransmitChannelEnableState (int n);
    const juce::String& XgetDanteReceiveChannelName (int n);
    int XgetDanteReceiveChannelSamplingRate (int n);
    bool XgetDanteReceiveChannelMuteState (int n);
    const juce::String& XgetDanteReceiveConnectionName (int n);

    /** Asks for the interface statistics on every tick while online (the Dante network set-up
        screen turns it on while it is shown). */
    void XenableDanteIfstatPeriodicQuery (bool enable) { ifstatPeriodicQuery = enable; }

    // Updates from the Dante reports (message thread, through the manager).
    void XdeviceIdentityUpdate (const juce::String& name, const juce::String& manufacturerName, juce::uint64 manufacturerID,
                                const juce::String& modelName, juce::uint64 modelID, const juce::String& modelVersion);
    void XdeviceInterfaceUpdateHandler (int numInterfaces, int n, const juce::uint8* mac, juce::uint32 address);
    void XdeviceInterfaceOnlineStatusUpdateHandler (int n, bool online, juce::uint32 linkSpeed);
    void XdeviceInterfaceDetailUpdate (int n, juce::uint32 subnet, juce::uint32 gateway, juce::uint32 dns, bool dhcp);
    void XdeviceVersionUpdate (const juce::String& danteModelName, const juce::String& softwareVersion, const juce::String& firmwareVersion,
                               juce::uint32 capabilityMask);
    void XdeviceSamplingRateUpdate (juce::uint64 rate, const juce::Array<juce::uint64>& available);
    void XdeviceEncodingUpdate (juce::uint64 encoding, const juce::Array<juce::uint64>& available);
    void XdeviceClockingDetailUpdate (QueltoDanteClockServoState servo, bool preferredMaster, int drift, int maxDrift, juce::uint16 capabilities);
    void XdeviceClockingStateUpdate (int n, QueltoDanteClockState state);
    void XdeviceIfstatUpdate (int n, juce::uint64 transmit, juce::uint64 receive, juce::uint16 flags);
    void XdeviceUnicastLatencyUpdate (juce::uint64 latency, juce::uint64 framesPerPacket, juce::uint64 minimum);
    void XdeviceDanteTransmitChannelNameChanged (int n, const juce::String& name, const juce::String& label);
    void XdeviceDanteTransmitChannelInfoChanged (int n, int sampleRate, bool enabled, bool muted);
    void XdeviceDanteReceiveChannelNameChanged (int n, const juce::String& name);
    void XdeviceDanteReceiveChannelConnectionChanged (int n, const juce::String& subscription);
    void XdeviceDanteReceiveChannelInfoChanged (int n, int sampleRate, bool muted);

    /** A channel request of a command was not carried out (refused before it left, by the
        device, or never answered). While the setting is still pending, the device's own value
        (as it last reported it) is put back, the pending mark is cleared, the setting's change
        event is sent and the user is told; a setting the device has reported meanwhile as asked
        for stays. */
    void XdeviceDanteChannelRequestRefused (int n, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason);
    /** As a refusal, told with the text given. */
    void XdeviceDanteChannelRequestRefused (int n, QueltoDanteChannelSetting setting, const juce::String& why);

    /** Stores the channel counts of a report in the identity record; true when they changed
        (the caller then calls XtellChannelCounts). */
    bool XstoreChannelCounts (int inputs, int outputs);

    /** After the counts changed: every channel has its place, then "u". */
    void XtellChannelCounts();

    /** Takes what a placeholder proxy of the same device gathered before the device's real ID
        was known (the manager merges the two): each kind of report it had is applied here as that
        report, so that what differs is announced as a report's change would be; its online state
        when it is online. Its channels are taken as they stand: a change asked on it is pending
        here too, with the device's newest value known for a refusal to put back; a value the
        device reported to it is shown, or kept under this proxy's own pending request. The
        identity's name and ID stay this proxy's. */
    void XtakeReportsOf (XDanteDeviceProxy& placeholder);

    /** Sizes the channel tables from the identity's channel counts (channels gained start
        muted, empty and not pending). The proxy does so itself before it reads or writes a
        channel; whoever reads the tables directly calls it first. */
    void XfitChannelTables();

    // Commands (message thread); none waits for the device. A channel command answers false
    // when it was refused before anything was asked (no identity, a channel the device does
    // not report, a name its field cannot hold: the user is told), true when it was asked or
    // the channel already has the value.
    void XsendDeviceSoftReset();
    void XsendDeviceIdentify();
    void XsendDeviceIfstatClearError();
    void XconfigDeviceClockingPerferredMaster (bool preferred);
    void XconfigDeviceClockingSlaveOnly (bool enabled);
    void XconfigDeviceSamplingRate (juce::uint64 rate);
    void XconfigDeviceEncodingFormat (juce::uint64 encoding);
    void XconfigDeviceInterfaceDynamic (int interfaceNumber);
    /** Addresses as the numbers of dotted addresses (first octet most significant). */
    void XconfigDeviceInterfaceStatic (int interfaceNumber, int address, int subnet, int dns, int gateway);
    void XconfigDeviceUnicastPerformance (juce::uint64 latencyMicroseconds, juce::uint64 framesPerPacket);
    bool XconfigConnectDeviceReceiveChannel (unsigned channel, const juce::String& transmitDevice, const juce::String& transmitChannel);
    bool XconfigClearDeviceReceiveChannel (unsigned channel);
    bool XconfigSetDeviceReceiveChannelName (unsigned channel, const juce::String& name);
    bool XconfigSetDeviceTransmitChannelLabel (unsigned channel, const juce::String& label);
    bool XconfigSetDeviceReceiveChannelMute (unsigned channel, bool muted);
    bool XconfigSetDeviceTransmitChannelMute (unsigned channel, bool muted);
    bool XconfigSetDeviceTransmitChannelEnable (unsigned channel, bool enabled);
    void XconfigSetDeviceName (const juce::String& newName);

    /** Bits of channelPendingChanges: requested here, not yet reported back by the device. */
    enum : juce::uint16
    {
        PENDING_TX_LABEL = DANTE_CHANNEL_TX_LABEL,
        PENDING_TX_ENABLE = DANTE_CHANNEL_TX_ENABLE,
        PENDING_TX_MUTE = DANTE_CHANNEL_TX_MUTE,
        PENDING_RX_NAME = DANTE_CHANNEL_RX_NAME,
        PENDING_RX_MUTE = DANTE_CHANNEL_RX_MUTE,
        PENDING_RX_CONNECTION = DANTE_CHANNEL_RX_CONNECTION
    };

    template <typename T>
    using PerInterface = std::array<T, MAX_DANTE_INTERFACES>;
    template <typename T>
    using PerChannel = XDanteChannelTable<T>;

    // Kept for the manager.
    bool ioCountsReceived = false;
    bool identityReceived = false;
    bool addAnnounced = false;
    /** A placeholder that gathers the reports of a known, absent device's name until the
        record under that name reports its ID: found under the name by the manager only, never
        announced while held. */
    bool held = false;
    /** While the manager removes a placeholder it merged: the proxy that took its place. */
    XDanteDeviceProxy* mergedInto = nullptr;

    /** The kinds of report the proxy had (identity and counts have their flags above). */
    enum : juce::uint32
    {
        C_reportedInterfaces = 1u << 0,
        C_reportedLinks = 1u << 1,
        C_reportedInterfaceDetails = 1u << 2,
        C_reportedVersions = 1u << 3,
        C_reportedRate = 1u << 4,
        C_reportedEncoding = 1u << 5,
        C_reportedClocking = 1u << 6,
        C_reportedClockStates = 1u << 7,
        C_reportedIfstats = 1u << 8,
        C_reportedLatency = 1u << 9,
        C_reportedChannels = 1u << 10
    };

    juce::uint32 reportedKinds = 0;

    bool ifstatPeriodicQuery = false;
    PerInterface<bool> interfaceOnline {};
    juce::uint64 deviceUnicastLatency = 0;
    juce::uint64 deviceLatencyFPP = 0;
    juce::uint64 deviceLatencyMin = 0;
    PerInterface<QueltoDanteClockState> deviceClockStates {};
    PerInterface<juce::String> deviceClockStateNames;
    QueltoDanteClockServoState deviceClockServoState = C_danteServoStateNone;
    juce::String deviceClockServoStateName;
    juce::int32 deviceClockDrift = 0;
    juce::int32 deviceClockMaxDrift = 0;
    juce::uint16 deviceClockCapabilityFlag = 0;
    PerInterface<juce::uint32> interfaceTxUtil {};
    PerInterface<juce::uint32> interfaceRxUtil {};
    PerInterface<juce::uint32> interfaceTxError {};
    PerInterface<juce::uint32> interfaceRxError {};
    PerInterface<juce::uint16> interfaceFlags {};
    PerInterface<juce::uint32> interfaceSpeed {};
    PerChannel<juce::String> transmitChannelNames;
    PerChannel<juce::String> transmitChannelLabels;
    PerChannel<int> transmitChannelSamplingRates {};
    PerChannel<bool> transmitChannelEnableStates {};
    PerChannel<bool> transmitChannelMuteStates { true };
    PerChannel<juce::String> receiveChannelNames;
    PerChannel<juce::String> receiveConnectionNames;
    PerChannel<int> receiveChannelSamplingRates {};
    PerChannel<bool> receiveChannelMuteStates { true };
    /** Indexed by channel number, for both sides: as long as the longer side. */
    PerChannel<juce::uint16> channelPendingChanges {};

    /** The device's own value of each setting that can be pending, as it last reported it while
        the setting was pending (or as it stood when the request was made): what a refusal puts
        back. Read only while the setting's bit is set. */
    PerChannel<juce::String> reportedTransmitChannelLabels;
    PerChannel<bool> reportedTransmitChannelEnableStates {};
    PerChannel<bool> reportedTransmitChannelMuteStates {};
    PerChannel<juce::String> reportedReceiveChannelNames;
    PerChannel<juce::String> reportedReceiveConnectionNames;
    PerChannel<bool> reportedReceiveChannelMuteStates {};

    /** "device_dante_png", the embedded picture of a Dante device. */
    static const juce::String C_defaultDanteDeviceImageName;

private:
    /** The identity record as a Dante one, or null. */
    XDanteDeviceID* xdante() const;

    /** Runs the store on the identity record under the state lock; the details event when it
        changed something. */
    void xstoreDetails (const std::function<bool (XDanteDeviceID&)>& store);

    /** The Dante device name, or empty (logged for the command) without an identity record. */
    bool xcommandName (const char* command, juce::String& name) const;

    /** Whether n is an interface the device has (0 or 1, below its interface count); logs the
        text, n and ". Aborted!" otherwise. */
    bool xacceptInterface (int n, const char* text);
    bool xvalidInterfaceGetter (int n, const char* text) const;
    /** Whether n is a channel the device reports on that side (the tables fitted first); logs
        the text and n otherwise. */
    bool xvalidChannel (int n, bool transmit, const char* text);

    /** What the channel step of a command decided. */
    enum class XChannelStep { send, unchanged, refused };

    /** The channel step of a command: refused (the user told) when the device reports no such
        channel, unchanged when the channel already has the value; otherwise the value is stored
        and marked pending, the device's value kept in reported unless a request for it is
        pending already, and the request is to be sent. */
    template <typename T>
    XChannelStep xrequestChannelValue (const juce::String& device, unsigned channel, PerChannel<T>& field, PerChannel<T>& reported, const T& value,
                                       QueltoDanteChannelSetting setting, const char* command);

    /** A channel command: the device's name, a name for a fixed field checked, the channel
        step, and send (the hub, the device's name and the proxy's real ID, or none) when the
        request is to leave; false when it was refused before anything was asked. */
    template <typename T, typename Send>
    bool xchannelCommand (const char* command, unsigned channel, PerChannel<T>& field, PerChannel<T>& reported, const T& value,
                          QueltoDanteChannelSetting setting, Send&& send);

    /** A name for a channel's fixed field: true when it fits, else false with the user told. */
    bool xacceptChannelName (const juce::String& device, unsigned channel, const juce::String& text, QueltoDanteChannelSetting setting,
                             const char* command);

    /** Stores a reported channel value: the change event when it differs, the confirmation
        event when it repeats a pending value. While the value is pending, reported (when given)
        takes what the device reported. */
    template <typename T>
    void xreportChannelValue (int n, PerChannel<T>& field, const T& value, XProxyActionType changed, juce::uint16 pendingBit,
                              XProxyActionType confirmed, PerChannel<T>* reported = nullptr);

    /** One channel setting taken from a merged placeholder (XtakeReportsOf); reported is where
        the device's value is kept while the setting is pending (the field itself for a setting
        that is never pending, pendingBit 0); reports: the device reported channels to it. */
    template <typename T>
    void xtakeChannelValue (const XDanteDeviceProxy& from, int n, PerChannel<T> XDanteDeviceProxy::* field, PerChannel<T> XDanteDeviceProxy::* reported,
                            juce::uint16 pendingBit, XProxyActionType changed, bool reports);
    void xtakeChannelsOf (XDanteDeviceProxy& placeholder, bool reports);

    /** A refused setting still pending has the device's value back (xputBack); false when the
        channel is not the device's or nothing is pending there. */
    bool xputBackRefused (int n, QueltoDanteChannelSetting setting);

    /** The Dante device name for a command that changes the device: false (logged) without an
        identity record, or when the name does not reach this device (XreachesItsDevice). */
    bool xreachableName (const char* command, juce::String& name) const;

    /** Puts the device's value of a refused setting back: the pending mark cleared, the change
        event sent. */
    template <typename T>
    void xputBack (int n, PerChannel<T>& field, const PerChannel<T>& reported, juce::uint16 pendingBit, XProxyActionType changed);

    JUCE_DECLARE_NON_COPYABLE (XDanteDeviceProxy)
};
