#include "net/units/QueltoPhysicalDevice.h"

#include "ids/XDanteDeviceID.h"
#include "model/devices/XDanteDevice.h"
#include "services/XListenerCalls.h"

const juce::String XPhysicalDevice::C_deviceDefaultImageName ("device_default_png");
const juce::String XPhysicalDevice::C_3rdPartyVendorName ("Unknown");

XPhysicalDevice::XPhysicalDevice (XDeviceProxy* proxy) : deviceProxy (proxy)
{
    width = 200;
    height = 300;

    if (deviceProxy != nullptr)
    {
        onlineStatus = deviceProxy->XgetProxyOnlineStatus();
        readyStatus = deviceProxy->XgetReadyStatus();
    }
}

XPhysicalDevice::~XPhysicalDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD

    XcallListenersLastFirst (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XdeviceDestroyedHandler (this); });
}

void XPhysicalDevice::XobjectInitialize()
{
    XNamedComponent::XobjectInitialize();

    if (deviceProxy != nullptr)
    {
        XsetName (deviceProxy->XgetDeviceName());
    }
}

int XPhysicalDevice::XgetNetworkViewGUIObjectID()
{
    return deviceProxy != nullptr ? deviceProxy->XgetNetworkViewGUIObjectID() : 410000;
}

juce::String XPhysicalDevice::XgetDeviceVendor()
{
    return C_3rdPartyVendorName;
}

juce::String XPhysicalDevice::XgetDeviceImageName()
{
    return deviceProxy != nullptr ? deviceProxy->XgetDeviceImageName() : C_deviceDefaultImageName;
}

int XPhysicalDevice::XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior)
{
    return deviceProxy != nullptr ? deviceProxy->XgetNumIOPoints (ioType, ioBehavior) : 0;
}

void XPhysicalDevice::XsetDanteAuxDeviceProxy (XDanteDeviceProxy* aux)
{
    JUCE_ASSERT_MESSAGE_THREAD

    danteAuxProxy = aux;
    XcallListenersLastFirst (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XdeviceDanteComponentAddedHandler (this); });
}

bool XPhysicalDevice::XisDanteCapable() const
{
    return dynamic_cast<const XDantePhysicalDevice*> (this) != nullptr || danteAuxProxy != nullptr;
}

bool XPhysicalDevice::XisUnitOnline() const
{
    return deviceProxy != nullptr ? deviceProxy->XgetProxyOnlineStatus() : onlineStatus;
}

void XPhysicalDevice::XsetReadyStatus (QueltoDeviceReadyStatus status)
{
    readyStatus = status;

    if (deviceProxy != nullptr)
        deviceProxy->XsetProxyReadyStatus (status);
}

//==============================================================================
juce::String XPhysicalDevice::XgetDanteDeviceName()      { return danteState.deviceName; }
juce::uint64 XPhysicalDevice::XgetDanteDeviceSRate()     { return danteState.samplingRate; }
int XPhysicalDevice::XgetDanteNumOfInterface()           { return danteState.interfaceCount; }
int XPhysicalDevice::XgetDanteNumOfInput()               { return danteState.receiveCount; }
int XPhysicalDevice::XgetDanteNumOfOutput()              { return danteState.transmitCount; }

namespace XPhysicalDeviceDante
{
    const juce::StringArray* reported (const std::optional<juce::StringArray>& list)
    {
        return list.has_value() ? &*list : nullptr;
    }

    const unsigned char* interfaceBytes (const unsigned char (&table)[XDanteUnitState::C_maxInterfaces][4], int interfaceNumber)
    {
        return juce::isPositiveAndBelow (interfaceNumber, XDanteUnitState::C_maxInterfaces) ? table[interfaceNumber] : nullptr;
    }
}

const juce::StringArray* XPhysicalDevice::XgetDanteReceiveChannelNames()    { return XPhysicalDeviceDante::reported (danteState.receiveNames); }
const juce::StringArray* XPhysicalDevice::XgetDanteTransmitChannelNames()   { return XPhysicalDeviceDante::reported (danteState.transmitNames); }
const juce::StringArray* XPhysicalDevice::XgetDanteTransmitChannelLabels()  { return XPhysicalDeviceDante::reported (danteState.transmitLabels); }
const juce::StringArray* XPhysicalDevice::XgetDanteReceiveConnectionNames() { return XPhysicalDeviceDante::reported (danteState.receiveConnections); }

juce::String XPhysicalDevice::XgetDanteTransmitChannelName (int channel)
{
    auto* names = XgetDanteTransmitChannelNames();
    return names != nullptr ? (*names)[channel] : juce::String();
}

const unsigned char* XPhysicalDevice::XgetDanteDeviceIp (int n)         { return XPhysicalDeviceDante::interfaceBytes (danteState.ip, n); }
const unsigned char* XPhysicalDevice::XgetDanteDeviceSubnetMask (int n) { return XPhysicalDeviceDante::interfaceBytes (danteState.subnetMask, n); }
const unsigned char* XPhysicalDevice::XgetDanteDeviceGateway (int n)    { return XPhysicalDeviceDante::interfaceBytes (danteState.gateway, n); }

bool XPhysicalDevice::XgetDanteDeviceDHCP (int n)
{
    return juce::isPositiveAndBelow (n, XDanteUnitState::C_maxInterfaces) && danteState.dhcp[n];
}

bool XPhysicalDevice::XconfigSetDeviceTransmitChannelLabel (int, const juce::String&)                          { return false; }
bool XPhysicalDevice::XconfigSetDeviceTransmitChannelMute (int, bool)                                          { return false; }
bool XPhysicalDevice::XconfigSetDeviceReceiveChannelName (int, const juce::String&)                            { return false; }
bool XPhysicalDevice::XconfigConnectDeviceReceiveChannel (int, const juce::String&, const juce::String&)       { return false; }
bool XPhysicalDevice::XconfigClearDeviceReceiveChannel (int)                                                   { return false; }
bool XPhysicalDevice::XconfigDeviceUnicastPerformance (juce::uint64, juce::uint64)                             { return false; }

//==============================================================================
XDantePhysicalDevice::XDantePhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy)
{
    width = 250;
    height = 120;
}

juce::String XDantePhysicalDevice::XgetDeviceImageName()
{
    auto* proxy = XgetDeviceProxy();

    if (proxy == nullptr)
        return C_deviceDefaultImageName;

    const auto snapshot = proxy->XgetDeviceIDSnapshot();

    if (auto* record = dynamic_cast<XDanteDeviceID*> (snapshot.get()))
    {
        const auto logo = XDanteDevice::XgetKnownVendorLogo (record->danteManufacturerID);

        if (logo.isNotEmpty())
            return logo;
    }

    return proxy->XgetDeviceImageName();
}

//==============================================================================
namespace QueltoPhysicalDeviceManager
{
    std::unique_ptr<XPhysicalDeviceManager>& instance()
    {
        static std::unique_ptr<XPhysicalDeviceManager> manager;
        return manager;
    }
}

XPhysicalDeviceManager* XPhysicalDeviceManager::XgetInstance()
{
    auto& manager = QueltoPhysicalDeviceManager::instance();

    if (manager == nullptr)
        manager.reset (new XPhysicalDeviceManager());

    return manager.get();
}

void XPhysicalDeviceManager::XdeleteInstance()
{
    QueltoPhysicalDeviceManager::instance().reset();
}

XPhysicalDeviceManager::~XPhysicalDeviceManager()
{
    juce::Array<XPhysicalDevice*> owned;

    {
        const juce::ScopedLock lock (deviceLock);

        for (juce::HashMap<juce::uint64, XPhysicalDevice*>::Iterator it (devices); it.next();)
            owned.add (it.getValue());

        devices.clear();
    }

    for (auto* device : owned)
        delete device;
}

XPhysicalDevice* XPhysicalDeviceManager::XgetDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (deviceLock);
    return devices.contains (deviceID) ? devices[deviceID] : nullptr;
}

void XPhysicalDeviceManager::XaddPhysicalDevice (juce::uint64 deviceID, XPhysicalDevice* device)
{
    if (device == nullptr)
        return;

    XremovePhysicalDevice (deviceID);

    const juce::ScopedLock lock (deviceLock);
    devices.set (deviceID, device);
}

void XPhysicalDeviceManager::XremovePhysicalDevice (juce::uint64 deviceID)
{
    XPhysicalDevice* removed = nullptr;

    {
        const juce::ScopedLock lock (deviceLock);

        if (devices.contains (deviceID))
        {
            removed = devices[deviceID];
            devices.remove (deviceID);
        }
    }

    // Deleted outside the lock: its listeners run while it goes.
    delete removed;
}
