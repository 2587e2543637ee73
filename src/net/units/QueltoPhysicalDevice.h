#pragma once

#include "model/core/XNamedComponent.h"
#include "net/proxies/QueltoDeviceProxy.h"

#include <juce_core/juce_core.h>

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
