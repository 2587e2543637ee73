#pragma once

#include "net/dante/XDanteListeners.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct dapi;
struct dante_runtime;
struct dante_domain_handler;

/** The centre of the Dante integration. It starts and stops the Dante stack with the ConMon
    processor, the route processor and the processing thread; keeps a processing record for
    every Dante device the browse side reports, queues the work each new device needs and
    removes devices that go away or stop answering; relays device changes to the network
    listeners, CMM interface changes to the CMM listeners and fatal errors to the system error
    listeners; and carries out the Dante commands of the device proxies.

    The listener lists live on the message thread and are told there, in the order the changes
    happened. The commands and queries may be called from any thread: they copy their
    arguments and run on the processing thread, never waiting for it. */
class XDanteBase : public XDanteProcessorListener
{
public:
    static XDanteBase& XgetInstance();
    static XDanteBase* XgetInstanceIfExists() noexcept { return C_Singleton.get(); }

    ~XDanteBase() override;

    // Listener lists (message thread).
    void XaddNetworkListener (XDanteNetworkListener* listener);
    void XremoveNetworkListener (XDanteNetworkListener* listener);
    void XaddSystemErrorListener (XDanteSystemErrorListener* listener);
    void XremoveSystemErrorListener (XDanteSystemErrorListener* listener);
    void XaddCMMNetworkListener (XDanteCMMNetworkListener* listener);
    void XremoveCMMNetworkListener (XDanteCMMNetworkListener* listener);

    /** Starts the stack and the processing thread, registering controller (when given) as a
        system error listener first. False when the Dante instance could not be made; the
        listeners have then heard the fatal error. */
    static bool XstartDanteProcessing (XDanteSystemErrorListener* controller = nullptr);

    /** Stops the processing thread, unregisters controller (when given) and deletes the hub,
        whose clean-up frees the stack. */
    static void XstopDanteProcessing (XDanteSystemErrorListener* controller = nullptr);

    /** A device reported added or modified by the browse side (processing thread). */
    void xcheckForNewModifiedDevice (const juce::String& name);

    /** Removes the device of that name: its requests and queued work, its keep-alive
        subscription and routing handle, then its record; the network listeners hear that it is
        offline. Any thread. */
    void xcheckForRemoveDevice (const juce::String& name);

    /** Asks the device for its interface statistics. Any thread. */
    void XsendDeviceIfstatQuery (const juce::String& name);

    // The Dante commands of the device proxies. Any thread; they never wait.
    void XsendDeviceSoftReset (const juce::String& name);
    void XsendDeviceIdentify (const juce::String& name);
    void XsendDeviceIfstatClearError (const juce::String& name);
    void XconfigClockingPerferredMaster (const juce::String& name, bool preferred);
    void XconfigClockingSlaveOnly (const juce::String& name, bool enabled);
    void XconfigSamplingRate (const juce::String& name, juce::uint64 rate);
    void XconfigEncodingFormat (const juce::String& name, juce::uint64 encoding);
    void XconfigDeviceInterfaceDynamic (const juce::String& name, int interfaceNumber);
    /** The addresses as the numbers of dotted addresses (first octet most significant). */
    void XconfigDeviceInterfaceStatic (const juce::String& name, int interfaceNumber, juce::uint32 address, juce::uint32 subnet,
                                       juce::uint32 dns, juce::uint32 gateway);
    void XconfigDeviceUnicastPerformance (const juce::String& name, juce::uint64 latencyMicroseconds, juce::uint64 framesPerPacket);
    // The channel commands: proxyID is the real ID of the proxy that asks (none for a
    // placeholder), carried with the request so that its refusal reaches that proxy.
    void XconfigConnectDeviceReceiveChannel (const juce::String& name, juce::uint32 channel, const juce::String& transmitDevice,
                                             const juce::String& transmitChannel, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigClearDeviceReceiveChannel (const juce::String& name, juce::uint32 channel, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigSetDeviceReceiveChannelName (const juce::String& name, juce::uint32 channel, const juce::String& channelName,
                                             juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigSetDeviceTransmitChannelLabel (const juce::String& name, juce::uint32 channel, const juce::String& oldLabel,
                                               const juce::String& newLabel, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigSetDeviceReceiveChannelMute (const juce::String& name, juce::uint32 channel, bool muted, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigSetDeviceTransmitChannelMute (const juce::String& name, juce::uint32 channel, bool muted, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigSetDeviceTransmitChannelEnable (const juce::String& name, juce::uint32 channel, bool enabled,
                                                juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XconfigSetDeviceName (const juce::String& name, const juce::String& newName);

    // XDanteProcessorListener (processing thread).
    void XdanteConMonInitConnectionFailedHandler (const juce::String& text) override;
    void XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* record, bool registered) override;
    void XdanteDeviceNodeDetectedHandler (const juce::String& name, juce::uint32 change) override;
    void XdanteChannelNodeDetectedHandler (const juce::String&, juce::uint32) override {}
    void XdanteLabelNodeDetectedHandler (const juce::String&, juce::uint32) override {}
    void XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* record, juce::uint16 receiveStatus) override;
    void XdanteDeviceRoutingOpenHandler (XDanteProcessDevice* record, bool open) override;
    void XdanteDevicePingResultHandler (XDanteProcessDevice* record, bool success) override;
    void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* record, QueltoDanteRequestType type) override;
    /** Asks the interface status again while the identity is known and no status gave the ID. */
    void XdanteDevicePassHandler (XDanteProcessDevice* record) override;
    void XdanteConmonReceiveChannelChangedHandler (XDanteProcessDevice* record) override;
    void XdanteConmonReceiveFlowChangedHandler (XDanteProcessDevice* record) override;
    void XdanteConmonTransmitChannelChangedHandler (XDanteProcessDevice* record) override;
    void XdanteConmonTransmitLabelChangedHandler (XDanteProcessDevice* record) override;
    void XdanteConmonPropertyChangedHandler (XDanteProcessDevice* record) override;
    void XdeviceIdentityUpdateHandler (XDanteProcessDevice* record) override;
    void XdeviceInterfaceUpdateHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceInterfaceOnlineStatusUpdateHandler (XDanteProcessDevice* record, int n, bool online, juce::uint32 linkSpeed) override;
    void XdeviceInterfaceDetailUpdateHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceVersionUpdateHandler (XDanteProcessDevice* record) override;
    void XdeviceSamplingRateUpdateHandler (XDanteProcessDevice* record) override;
    void XdeviceEncodingUpdateHandler (XDanteProcessDevice* record) override;
    void XdeviceClockingDetailUpdateHandler (XDanteProcessDevice* record) override;
    void XdeviceClockingStateUpdateHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceIfstatUpdateHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceUnicastLatencyUpdateHandler (XDanteProcessDevice* record) override;
    void XdeviceNumberOfDanteIOUpdateHandler (XDanteProcessDevice* record, int inputs, int outputs) override;
    void XdeviceDanteTransmitChannelNameChangedHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceDanteTransmitChannelInfoChangedHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceDanteReceiveChannelNameChangedHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceDanteReceiveChannelConnectionChangedHandler (XDanteProcessDevice* record, int n) override;
    void XdeviceDanteReceiveChannelInfoChangedHandler (XDanteProcessDevice* record, int n) override;
    /** Another device under the record's name: what was asked of the device it reached is
        refused (the device left), the listeners hear the record's end before any report of the
        new ID, the routing handle and channels opened by the name are dropped (the interface
        status that follows opens it again), and the identity is asked again. */
    void XdanteDeviceIDChangedHandler (XDanteProcessDevice* record, juce::int64 newID) override;
    /** Relayed as a second device's reports under the record's name, which bind nothing; the
        by-name details would reach the record's own device and are not relayed. */
    void XdeviceFormerInterfaceHandler (XDanteProcessDevice* record, juce::int64 deviceID, int numInterfaces, int n, const juce::uint8* mac,
                                        juce::uint32 address, bool online, juce::uint32 linkSpeed) override;
    /** The record takes its former device's ID back (unless another record carries it), nothing
        refused: the routing handle opened by the name is dropped, and opened again at once when
        that device was heard under the name, else at its next interface status. */
    void XdanteDeviceFormerDeviceBackHandler (XDanteProcessDevice* record) override;
    void XdanteChannelRequestRefusedHandler (XDanteProcessDevice* record, XDanteChannelRequest request, QueltoDanteRefusal reason) override;
    void XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name) override;
    void XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names) override;

    /** The text of a keep-alive receive status. */
    static juce::String XreceiveStatusText (juce::uint16 status);

    /** The default name of receive channel i (from 0): i + 1 with at least two digits. */
    static juce::String XdefaultChannelName (juce::uint32 channel);

    /** Why a rename was not sent, as the user is told: the stack's refusal of the rename (its
        result code), or the device is not known. Message thread (the current language). */
    static juce::String XrenameRefusalText (int stackResult);
    static juce::String XrenameUnknownDeviceText();

    /** Where the local ConMon and CMM services listen (loopback); tests point them elsewhere. */
    static int C_conmonServerPort;
    static int C_cmmServerPort;
    /** How long the stop waits for the processing thread. */
    static int C_stopWaitMs;

    dapi* dapiHandle = nullptr;
    dante_runtime* runtime = nullptr;
    dante_domain_handler* domainHandler = nullptr;

private:
    XDanteBase() = default;

    /** The start proper, on the hub. */
    bool xstart();
    /** The clean-up of the destructor: every handle closed before the stack is freed. */
    void xcleanupDante();
    void xremoveDevice (const juce::String& name);

    /** Drops what is queued or outstanding for the record, ConMon and routing; each channel
        change among it is told refused (the device left). */
    static void xdropRequestsOf (XDanteProcessDevice& record);

    /** Queues the identity query of a record whose identity is not known, at most every 3 s. */
    static void xaskIdentity (XDanteProcessDevice& record);

    /** Queues the interface query of a record whose identity is known and whose ID no status
        gave (its answer lost): only when none of the record's waits queued or in the ConMon
        table, 3 s after the last one left, 30 s after ten asks. Routing opens only on a status. */
    static void xaskInterfaces (XDanteProcessDevice& record);

    /** Tells the network listeners on the message thread. */
    static void xtellNetworkListeners (std::function<void (XDanteNetworkListener&)> call);
    static void xtellSystemErrorListeners (QueltoDanteErrorType type, const juce::String& text);

    /** Runs command on the processing thread with the device's record, or logs notFound
        followed by the name (and notFoundTail) when the device has none, and runs unknown. */
    static void xwithRecord (const juce::String& name, const juce::String& notFound, std::function<void (XDanteProcessDevice&)> command,
                             std::function<void()> unknown = {}, const juce::String& notFoundTail = {});

    /** A channel command's record lookup: the request refused when the device is not known. */
    static void xwithChannelRecord (const juce::String& name, const juce::String& notFound, XDanteChannelRequest request,
                                    std::function<void (XDanteProcessDevice&)> command, const juce::String& notFoundTail = {});

    /** Tells the network listeners that the device did not take the channel request. */
    static void xtellChannelRefused (const juce::String& name, XDanteChannelRequest request, QueltoDanteRefusal reason);

    /** Tells the user, on the message thread, that the device was not renamed, and why (the
        text is made there). */
    static void xtellRenameRefused (const juce::String& name, const juce::String& newName, std::function<juce::String()> why);

    /** A rename this program asked of a record's device, waiting (processing thread) until what
        was asked of the device before it ended: the route and ConMon requests submitted up to
        the marks. The channel changes asked meanwhile wait behind it. */
    struct Rename
    {
        XDanteProcessDevice* record;
        juce::String name, newName;
        juce::uint64 routeMark, conmonMark;
        std::vector<std::pair<XDanteChannelRequest, std::function<void (XDanteProcessDevice&)>>> behind;
    };

    Rename* xrenameOf (const XDanteProcessDevice& record);
    void xaskRename (XDanteProcessDevice& record, const juce::String& name, const juce::String& newName);
    /** Sends the record's rename once nothing asked before it waits or is out. */
    void xrenameWhenDue (XDanteProcessDevice& record);
    /** The record goes or is another device's: its rename is not sent, and is told refused with
        what waited behind it. */
    void xdropRename (XDanteProcessDevice& record);

    std::vector<Rename> renames;

    juce::Array<XDanteNetworkListener*> networkListeners;
    juce::Array<XDanteSystemErrorListener*> systemErrorListeners;
    juce::Array<XDanteCMMNetworkListener*> cmmListeners;
    /** The stack could not be freed (the processing thread did not end); it is left alone. */
    bool stackAbandoned = false;

    static std::unique_ptr<XDanteBase> C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XDanteBase)
};
