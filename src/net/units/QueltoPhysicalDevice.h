#pragma once

#include "model/core/XNamedComponent.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

class XComponent;
class XDanteBase;

/** The events a live unit reports to the views and project devices that follow it. Every
    operation does nothing by default; listeners override what they need. Called on the
    message thread. */
class XPhysicalDeviceStatusListener
{
public:
    virtual ~XPhysicalDeviceStatusListener() = default;

    virtual void XdeviceOnlineStatusChangedHandler (XComponent*, bool) {}
    virtual void XdeviceReadyStatusChangedHandler (XComponent*, QueltoDeviceReadyStatus) {}
    virtual void XdeviceNameChangedHandler (XComponent*, const juce::String&) {}
    virtual void XdeviceDanteComponentAddedHandler (XComponent*) {}
    virtual void XdeviceStatusFlagChangedHandler (XComponent*) {}
    virtual void XdeviceLocalStatusFlagChangedHandler (XComponent*) {}
    virtual void XdeviceNetworkTestResultChangedHandler (XComponent*) {}
    virtual void XdeviceUSBStatusChangedHandler (XComponent*, bool, bool) {}
    /** The unit's design changed: a load ended, or a check found another design on it. */
    virtual void XdeviceDesignChangedHandler (XComponent*) {}
    virtual void XdeviceDestroyedHandler (XComponent*) {}
    /** The unit goes because another unit stands for its device from now on (a Dante device's
        placeholder merged into the proxy of its real ID); told before the unit is destroyed. */
    virtual void XdeviceReplacedHandler (XComponent*, XComponent*) {}
};

/** The Dante events of a unit with Dante networking. Every operation does nothing by default. */
class XPhysicalDanteDeviceStatusListener
{
public:
    virtual ~XPhysicalDanteDeviceStatusListener() = default;

    virtual void XdeviceDanteIdentityChangedHandler (const juce::String&, const juce::String&, const juce::String&) {}
    virtual void XdeviceDanteInterfaceChangedHandler (int, int, const juce::uint8*, const juce::uint8*) {}
    virtual void XdeviceDanteDeviceOnlineStatusChangedHandler (XComponent*, bool) {}
    virtual void XdeviceDanteInterfaceOnlineStatusChangedHandler (int, bool, int) {}
    virtual void XdeviceDanteDeviceDetailChangedHandler() {}
    virtual void XdeviceDanteNumberIOChangedHandler (int, int) {}
    virtual void XdeviceDanteTransmitNameChanged (bool, int, const juce::String&) {}
    virtual void XdeviceDanteTransmitLabelChanged (bool, int, const juce::String&) {}
    virtual void XdeviceDanteTransmitEnabledChanged (bool, int, bool) {}
    virtual void XdeviceDanteTransmitMuteChanged (bool, int, bool) {}
    virtual void XdeviceDanteTransmitSamplingChanged (int, int) {}
    virtual void XdeviceDanteReceiveNameChanged (bool, int, const juce::String&) {}
    virtual void XdeviceDanteReceiveMuteChanged (bool, int, bool) {}
    virtual void XdeviceDanteReceiveConnectionChanged (bool, int, const juce::String&) {}
    virtual void XdeviceDanteReceiveSamplingChanged (int, int) {}
    virtual void XdeviceDanteUnicastLatencyChanged() {}
    virtual void XdeviceDanteClockingStatusChanged() {}
    virtual void XdeviceDanteIfstatChanged (int) {}
};

/** One live unit on the network, wrapping its device proxy and, for a unit of the maker whose
    Dante interface is a Dante device of its own, that device's proxy (the auxiliary). Both are
    owned by their proxy managers; the unit holds one counted use of each, so neither is deleted
    under it. It turns the proxies' action messages into calls on its three listener lists
    (status, Dante, Dante detail), which hold each listener once and are called last registered
    first. It lives on the message thread, where the proxies' messages arrive. */
class XPhysicalDevice : public XNamedComponent
{
public:
    explicit XPhysicalDevice (XDeviceProxy* proxy = nullptr);

    /** Tells every status listener that the unit goes away, then leaves its proxies. */
    ~XPhysicalDevice() override;

    /** Names the unit after the proxy's identity record. */
    void XobjectInitialize() override;

    /** Live units are not copied: logged, the target stays as it is. */
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** The proxies' events: unit letters first, then the Dante letters of the Dante proxy (the
        unit's own when it is a Dante device, else the auxiliary). */
    void actionListenerCallback (const juce::String& text) override;

    virtual int XgetNetworkViewGUIObjectID();
    virtual juce::String XgetDeviceVendor();
    virtual juce::String XgetDeviceImageName();
    virtual juce::String XgetDeviceSerialNumber();
    virtual juce::String XgetDeviceVersionString();
    virtual juce::String XgetDeviceFullVersionString();
    virtual int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior);

    /** The design the unit holds, as its record names it: the netlist and schematic hashes
        joined in one text (empty: it holds none); nullopt for a unit whose record names no
        design of its own (it cannot tell another design from its own). */
    virtual std::optional<juce::String> XgetDesignHashes() { return std::nullopt; }

    XDeviceProxy* XgetDeviceProxy() const noexcept { return deviceProxy.get(); }
    XDanteDeviceProxy* XgetDanteAuxDeviceProxy() const noexcept { return danteAuxProxy.get(); }

    /** Leaves the previous auxiliary proxy, follows the new one (null clears it) and tells the
        status listeners XdeviceDanteComponentAddedHandler, also when it was cleared. */
    void XsetDanteAuxDeviceProxy (XDanteDeviceProxy* aux);

    /** A Dante unit, or a unit of the maker with an embedded Dante module. */
    bool XisDanteCapable() const;

    /** The unit as the user finds it in the network view: its name and, when known, its
        address in brackets ("Rack (10.0.0.5)"). */
    juce::String XgetNameAndAddress() const;

    /** The proxy's online flag; the unit's own flag when it has no proxy. */
    bool XisUnitOnline() const;

    /** Sets the ready status of the unit and of its proxy; the status listeners hear it at
        once, when it differs from the last status they heard (the proxy's event, coming later,
        then tells only a change the unit made since). */
    void XsetReadyStatus (QueltoDeviceReadyStatus status);

    /** Starts a load of the unit as an asynchronous command of commandProxy (the unit's proxy):
        the proxy starts a design load (ready status 3) before the command is queued, so that a
        load that ends at once is never undone, and the unit and its listeners hear 3 once it was
        taken; the command's own result ends the load (XDeviceProxy::XendDesignLoad). A refused
        command leaves the status as it was and answers false. */
    bool XstartLoadCommand (XBaseProxy& commandProxy, XProxyCommandType command, const juce::Array<juce::var>& values);

    /** One load at a time runs on a unit: a load asked while the command of another still
        runs waits for it (a later one takes its place), counted as the unit's latest load
        from the moment it was asked, and starts once that command has ended. */
    bool XhasWaitingLoad() const noexcept { return waitingLoad != nullptr; }

    /** The waiting load never starts (its project left online or closed); the load still
        running counts as the unit's latest again. */
    void XdropWaitingLoad();

    //==============================================================================
    // Dante. Every unit answers for a Dante device: for a unit of the maker its Dante auxiliary,
    // for a Dante unit its own proxy. Without one the getters give their empty values and the
    // commands send nothing and answer false. Message thread only (where the Dante integration
    // alone writes the Dante proxy); values are copies.

    /** The Dante device the operations address; null without one. */
    virtual XDanteDeviceProxy* XgetDanteSource() const;

    /** Why a subscription to this unit's Dante device by its name would reach another device
        (XDanteDeviceProxyManager::XwhyNameReachesAnother); empty when it reaches it or may. */
    juce::String XwhyDanteNameReachesAnother (const juce::String& heldSubscription = {}) const;

    // Values of the Dante device's identity record.
    virtual juce::String XgetDanteDeviceName();
    virtual juce::String XgetDanteDeviceVendor();
    virtual juce::String XgetDanteDeviceProductType();
    virtual juce::String XgetDanteDeviceProductVersion();
    virtual juce::String XgetDanteDeviceModelName();
    virtual juce::String XgetDanteDeviceSWVersion();
    virtual juce::String XgetDanteDeviceFWVersion();
    virtual juce::uint64 XgetDanteDeviceSRate();
    virtual juce::Array<juce::uint64> XgetDanteDeviceAvailableSRate();
    virtual juce::uint64 XgetDanteDeviceEnc();
    virtual juce::Array<juce::uint64> XgetDanteDeviceAvailabeEnc();
    virtual juce::uint32 XgetDanteDeviceCapability();
    virtual bool XgetDanteDeviceClockPreferredMaster();
    virtual int XgetDanteNumOfInterface();

    /** Receive channels. */
    virtual int XgetDanteNumOfInput();

    /** Transmit channels. */
    virtual int XgetDanteNumOfOutput();

    // Live state of the Dante device.
    virtual juce::uint64 XgetDanteDeviceUnicastLatency();
    virtual juce::uint64 XgetDanteDeviceLatencyFPP();
    virtual juce::uint64 XgetDanteDeviceLatencyMin();
    virtual QueltoDanteClockServoState XgetDanteDeviceClockServoState();
    virtual juce::String XgetDanteDeviceClockServoStateName();
    virtual int XgetDanteDeviceClockDrift();
    virtual int XgetDanteDeviceClockMaxDrift();
    virtual juce::uint16 XgetDanteDeviceClockCapabilityFlag();

    // Interface 0 or 1; another number is logged (with a Dante device) and gives the empty value.
    virtual QueltoDanteClockState XgetDanteDeviceClockState (int interfaceNumber);
    virtual juce::String XgetDanteDeviceClockStateName (int interfaceNumber);
    virtual bool XgetDanteInterfaceOnline (int interfaceNumber);
    virtual std::optional<XIPv4AddressBytes> XgetDanteDeviceIp (int interfaceNumber);
    virtual std::optional<XIPv4AddressBytes> XgetDanteDeviceSubnetMask (int interfaceNumber);
    virtual std::optional<XIPv4AddressBytes> XgetDanteDeviceGateway (int interfaceNumber);
    virtual std::optional<XIPv4AddressBytes> XgetDanteDeviceDNS (int interfaceNumber);
    virtual bool XgetDanteDeviceDHCP (int interfaceNumber);
    virtual std::optional<XMacAddressBytes> XgetDanteDeviceMac (int interfaceNumber);
    virtual int XgetDanteInterfaceSpeed (int interfaceNumber);
    virtual juce::uint32 XgetDanteInterfaceTxUtil (int interfaceNumber);
    virtual juce::uint32 XgetDanteInterfaceTxError (int interfaceNumber);
    virtual juce::uint32 XgetDanteInterfaceRxUtil (int interfaceNumber);
    virtual juce::uint32 XgetDanteInterfaceRxError (int interfaceNumber);
    virtual juce::uint16 XgetDanteInterfaceFlags (int interfaceNumber);

    // The Dante device's per-channel arrays (every channel it can have); none without a device.
    virtual std::optional<juce::StringArray> XgetDanteTransmitChannelNames();
    virtual std::optional<juce::StringArray> XgetDanteTransmitChannelLabels();
    virtual std::optional<juce::Array<bool>> XgetDanteTransmitChannelMuteStates();
    virtual std::optional<juce::Array<bool>> XgetDanteTransmitChannelEnableStates();
    virtual std::optional<juce::Array<int>> XgetDanteTransmitChannelSamplingRates();
    virtual std::optional<juce::StringArray> XgetDanteReceiveChannelNames();
    virtual std::optional<juce::StringArray> XgetDanteReceiveConnectionNames();
    virtual std::optional<juce::Array<bool>> XgetDanteReceiveChannelMuteStates();
    virtual std::optional<juce::Array<int>> XgetDanteReceiveChannelSamplingRates();

    // One channel, checked by the Dante device.
    virtual juce::String XgetDanteTransmitChannelName (int channel);
    virtual juce::String XgetDanteTransmitChannelLabel (int channel);
    virtual bool XgetDanteTransmitChannelMuteState (int channel);
    virtual bool XgetDanteTransmitChannelEnableState (int channel);
    virtual int XgetDanteTransmitChannelSamplingRate (int channel);
    virtual juce::String XgetDanteReceiveChannelName (int channel);
    virtual juce::String XgetDanteReceiveConnectionName (int channel);
    virtual bool XgetDanteReceiveChannelMuteState (int channel);
    virtual int XgetDanteReceiveChannelSamplingRate (int channel);

    // Commands: handed to the Dante device (true) without waiting for it.
    virtual bool XenableDanteIfstatPeriodicQuery (bool on);
    virtual bool XcleanupAndDisconnectDevice();
    virtual bool XsendDeviceSoftReset();
    virtual bool XsendDeviceIdentify();
    virtual bool XsendDeviceIfstatQuery();
    virtual bool XsendDeviceIfstatClearError();
    virtual bool XconfigDeviceClockingPerferredMaster (bool preferred);
    virtual bool XconfigDeviceClockingSlaveOnly (bool slaveOnly);
    virtual bool XconfigDeviceSamplingRate (juce::uint64 rate);
    virtual bool XconfigDeviceEncodingFormat (juce::uint64 encoding);
    virtual bool XconfigDeviceInterfaceDynamic (int interfaceNumber);
    /** Four IPv4 values in host order, passed on in this order. */
    virtual bool XconfigDeviceInterfaceStatic (int interfaceNumber, int address, int subnet, int dns, int gateway);
    virtual bool XconfigDeviceUnicastPerformance (juce::uint64 latency, juce::uint64 framesPerPacket);
    virtual bool XconfigConnectDeviceReceiveChannel (int channel, const juce::String& sourceDevice, const juce::String& sourceChannel);
    virtual bool XconfigClearDeviceReceiveChannel (int channel);
    virtual bool XconfigSetDeviceReceiveChannelName (int channel, const juce::String& name);
    virtual bool XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label);
    virtual bool XconfigSetDeviceReceiveChannelMute (int channel, bool mute);
    virtual bool XconfigSetDeviceTransmitChannelMute (int channel, bool mute);
    virtual bool XconfigSetDeviceTransmitChannelEnable (int channel, bool enable);
    virtual bool XconfigSetDeviceName (const juce::String& name);

    /** The cached online flag and ready status (the proxy's when the unit was made; offline
        and 0 without one); "c"/"O" and "b" tell the listeners only when they change. */
    bool onlineStatus = false;
    QueltoDeviceReadyStatus readyStatus = 0;

    juce::Array<XPhysicalDeviceStatusListener*> statusListeners;
    juce::Array<XPhysicalDanteDeviceStatusListener*> danteListeners;
    juce::Array<XPhysicalDanteDeviceStatusListener*> danteDetailListeners;

    static const juce::String C_deviceDefaultImageName;
    static const juce::String C_3rdPartyVendorName;
    static const juce::Array<juce::uint64> C_emptyAvailableList;

    /** A value of the proxy's identity record when the record is a Record, read under the
        proxy's state lock (the proxy's threads replace the record's fields); the value without
        one, or without a proxy. */
    template <typename Record, typename T, typename Read>
    static T XreadIdentity (const XDeviceProxy* proxy, T without, Read&& read)
    {
        if (proxy == nullptr)
            return without;

        const juce::ScopedLock lock (proxy->XgetStateLock());
        auto* record = dynamic_cast<Record*> (proxy->XgetDeviceIDObject());
        return record != nullptr ? T (read (*record)) : without;
    }

protected:
    /** The class named in the interface-number log lines. */
    virtual const char* xdanteLogClass() const { return "XPhysicalDevice"; }

    /** The status listeners, last registered first (a listener may leave during its call). */
    template <typename Function>
    void xtellStatusListeners (Function&& f) { XcallListenersLastFirst (statusListeners, f); }

private:
    struct XWaitingLoad
    {
        XProxyHold<XBaseProxy> commandProxy;
        XProxyCommandType command;
        juce::Array<juce::var> values;
        juce::uint32 load;
        QueltoDeviceReadyStatus before;
    };

    /** Queues the command of a begun load; its end ends the load and starts a load waiting. */
    bool xqueueLoad (XBaseProxy& commandProxy, XProxyCommandType command, const juce::Array<juce::var>& values,
                     juce::uint32 load, QueltoDeviceReadyStatus before);
    void xstartWaitingLoad();

    std::unique_ptr<XWaitingLoad> waitingLoad;

    /** The unit letters of the proxy; false when the text is none of them. */
    bool xhandleUnitAction (XDeviceProxy& proxy, const juce::String& text);

    /** Stores the status and tells the status listeners, when it differs from the last one. */
    void xreportReadyStatus (QueltoDeviceReadyStatus status);

    /** The Dante letters of the Dante proxy; false when the text is none of them. */
    bool xhandleDanteAction (XDanteDeviceProxy& dante, const juce::String& text);

    /** The value read from the Dante device's identity record, or the value without one. */
    template <typename T, typename Read>
    T xfromRecord (T without, Read&& read) const;

    /** The value read from the Dante device, or the value without one. */
    template <typename T, typename Read>
    T xfromSource (T without, Read&& read) const;

    /** The value read for interface 0 or 1; another number is logged with the getter's name. */
    template <typename T, typename Read>
    T xfromInterface (int n, const char* getter, const char* logClass, T without, Read&& read) const;

    /** Runs the command on the Dante device; false without one. */
    template <typename Command>
    bool xcommand (Command&& command);

    /** A command the Dante hub sends to the Dante device by its name; logged without a name. */
    bool xhubCommand (const char* command, const std::function<void (XDanteBase&, const juce::String&)>& send);

    void xfollow (XBaseProxy* proxy);
    void xleave (XBaseProxy* proxy);

    XProxyHold<XDeviceProxy> deviceProxy;
    XProxyHold<XDanteDeviceProxy> danteAuxProxy;
};

/** A live Dante unit. */
class XDantePhysicalDevice : public XPhysicalDevice
{
public:
    explicit XDantePhysicalDevice (XDeviceProxy* proxy = nullptr);

    int XgetNetworkViewGUIObjectID() override { return 410007; }

    /** Its own proxy, when that is a Dante proxy. */
    XDanteDeviceProxy* XgetDanteSource() const override;

    /** The Dante record's vendor; "Unknown" without a Dante proxy, empty without its record. */
    juce::String XgetDeviceVendor() override;
    juce::String XgetDeviceVersionString() override { return XgetDanteDeviceProductVersion(); }
    juce::String XgetDeviceFullVersionString() override { return XgetDanteDeviceProductVersion(); }

    /** The logo of the unit's maker when the program knows its Dante manufacturer identifier;
        else the proxy's image; the default image without a proxy. */
    juce::String XgetDeviceImageName() override;

protected:
    const char* xdanteLogClass() const override { return "XDanteDevice"; }
};
