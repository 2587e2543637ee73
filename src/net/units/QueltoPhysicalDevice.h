#pragma once

#include "model/core/XNamedComponent.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

#include <optional>

class XComponent;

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
    virtual void XdeviceDestroyedHandler (XComponent*) {}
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

/** What a unit last reported over Dante: its Dante name, interfaces, channel counts and the
    per-channel texts. Until the Dante integration fills it, it stays as made: no name, no
    channels and no channel texts (each list absent until reported). */
struct XDanteUnitState
{
    static constexpr int C_maxInterfaces = 2;

    juce::String deviceName;
    juce::uint64 samplingRate = 0;
    int interfaceCount = 0;
    int receiveCount = 0;
    int transmitCount = 0;
    std::optional<juce::StringArray> receiveNames;
    std::optional<juce::StringArray> transmitNames;
    std::optional<juce::StringArray> transmitLabels;
    std::optional<juce::StringArray> receiveConnections;
    unsigned char ip[C_maxInterfaces][4] {};
    unsigned char subnetMask[C_maxInterfaces][4] {};
    unsigned char gateway[C_maxInterfaces][4] {};
    bool dhcp[C_maxInterfaces] {};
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

    XDeviceProxy* XgetDeviceProxy() const noexcept { return deviceProxy.get(); }
    XDanteDeviceProxy* XgetDanteAuxDeviceProxy() const noexcept { return danteAuxProxy.get(); }

    /** Leaves the previous auxiliary proxy, follows the new one (null clears it) and tells the
        status listeners XdeviceDanteComponentAddedHandler, also when it was cleared. */
    void XsetDanteAuxDeviceProxy (XDanteDeviceProxy* aux);

    /** A Dante unit, or a unit of the maker with an embedded Dante module. */
    bool XisDanteCapable() const;

    /** The proxy's online flag; the unit's own flag when it has no proxy. */
    bool XisUnitOnline() const;

    /** Sets the ready status of the unit and of its proxy (which tells its action listeners
        when its status changed). */
    void XsetReadyStatus (QueltoDeviceReadyStatus status);

    //==============================================================================
    // Dante: what the unit reported (empty until the Dante integration reports it) and the
    // changes sent to it. A change answers whether it was handed to the unit's Dante proxy;
    // a unit without one sends nothing and answers false.
    virtual juce::String XgetDanteDeviceName();
    virtual juce::uint64 XgetDanteDeviceSRate();
    virtual int XgetDanteNumOfInterface();

    /** Receive channels. */
    virtual int XgetDanteNumOfInput();

    /** Transmit channels. */
    virtual int XgetDanteNumOfOutput();

    /** Per-channel texts; null when the unit has not reported them. */
    virtual const juce::StringArray* XgetDanteReceiveChannelNames();
    virtual const juce::StringArray* XgetDanteTransmitChannelNames();
    virtual const juce::StringArray* XgetDanteTransmitChannelLabels();
    virtual const juce::StringArray* XgetDanteReceiveConnectionNames();
    virtual juce::String XgetDanteTransmitChannelName (int channel);

    /** Addressing of Dante interface 0 or 1 (four bytes, first octet first); null for another
        interface. */
    virtual const unsigned char* XgetDanteDeviceIp (int interfaceNumber);
    virtual const unsigned char* XgetDanteDeviceSubnetMask (int interfaceNumber);
    virtual const unsigned char* XgetDanteDeviceGateway (int interfaceNumber);
    virtual bool XgetDanteDeviceDHCP (int interfaceNumber);

    virtual bool XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label);
    virtual bool XconfigSetDeviceTransmitChannelMute (int channel, bool mute);
    virtual bool XconfigSetDeviceReceiveChannelName (int channel, const juce::String& name);
    virtual bool XconfigConnectDeviceReceiveChannel (int channel, const juce::String& sourceDevice, const juce::String& sourceChannel);
    virtual bool XconfigClearDeviceReceiveChannel (int channel);
    virtual bool XconfigDeviceUnicastPerformance (juce::uint64 latency, juce::uint64 performance);

    XDanteUnitState danteState;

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

protected:
    /** The status listeners, last registered first (a listener may leave during its call). */
    template <typename Function>
    void xtellStatusListeners (Function&& f) { XcallListenersLastFirst (statusListeners, f); }

private:
    /** The unit letters of the proxy; false when the text is none of them. */
    bool xhandleUnitAction (XDeviceProxy& proxy, const juce::String& text);

    /** The Dante letters of the Dante proxy; false when the text is none of them. */
    bool xhandleDanteAction (XDanteDeviceProxy& dante, const juce::String& text);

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

    /** The logo of the unit's maker when the program knows its Dante manufacturer identifier;
        else the proxy's image; the default image without a proxy. */
    juce::String XgetDeviceImageName() override;
};
