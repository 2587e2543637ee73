#pragma once

#include "model/core/XNamedComponent.h"
#include "net/proxies/QueltoDeviceProxy.h"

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

/** The Dante proxy of a unit; the Dante integration defines it. */
class XDanteDeviceProxy;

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

/** One live unit on the network, wrapping its device proxy (not owned). Views and project
    devices follow it through the three listener lists, which hold each listener once. */
class XPhysicalDevice : public XNamedComponent
{
public:
    explicit XPhysicalDevice (XDeviceProxy* proxy = nullptr);

    /** Tells every status listener that the unit goes away. */
    ~XPhysicalDevice() override;

    void XobjectInitialize() override;

    virtual int XgetNetworkViewGUIObjectID();
    virtual juce::String XgetDeviceVendor();
    virtual juce::String XgetDeviceImageName();
    virtual int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior);

    XDeviceProxy* XgetDeviceProxy() const noexcept { return deviceProxy; }
    XDanteDeviceProxy* XgetDanteAuxDeviceProxy() const noexcept { return danteAuxProxy; }

    /** Stores the Dante proxy of the unit's Dante module (null clears it). */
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

    /** The cached online flag (the proxy's flag when the unit was made; false without one). */
    bool onlineStatus = false;
    QueltoDeviceReadyStatus readyStatus = 0;

    juce::Array<XPhysicalDeviceStatusListener*> statusListeners;
    juce::Array<XPhysicalDanteDeviceStatusListener*> danteListeners;
    juce::Array<XPhysicalDanteDeviceStatusListener*> danteDetailListeners;

    static const juce::String C_deviceDefaultImageName;
    static const juce::String C_3rdPartyVendorName;

private:
    XDeviceProxy* deviceProxy = nullptr;
    XDanteDeviceProxy* danteAuxProxy = nullptr;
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

/** Owns the live units and finds them by their 64-bit device ID. Look-ups and changes of the
    map are made under its lock; the units themselves live on the message thread. */
class XPhysicalDeviceManager
{
public:
    /** The manager, created on first use. */
    static XPhysicalDeviceManager* XgetInstance();

    /** Deletes the manager and every unit it owns (program end). */
    static void XdeleteInstance();

    /** The unit with that device ID, or null. */
    XPhysicalDevice* XgetDevice (juce::uint64 deviceID);

    /** Takes ownership of a unit under its device ID; a unit already held under that ID is
        deleted first. */
    void XaddPhysicalDevice (juce::uint64 deviceID, XPhysicalDevice* device);

    /** Deletes the unit held under that device ID, if any. */
    void XremovePhysicalDevice (juce::uint64 deviceID);

    ~XPhysicalDeviceManager();

private:
    XPhysicalDeviceManager() = default;

    juce::CriticalSection deviceLock;
    juce::HashMap<juce::uint64, XPhysicalDevice*> devices { 101 };
};
