#include "net/units/QueltoPhysicalDevice.h"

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
        readyStatus = deviceProxy->readyStatus;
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
        auto* record = deviceProxy->XgetDeviceIDObject();
        XsetName (record != nullptr ? record->deviceName : juce::String());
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

//==============================================================================
XDantePhysicalDevice::XDantePhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy)
{
    width = 250;
    height = 120;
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
