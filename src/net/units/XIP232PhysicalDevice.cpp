#include "net/units/XIP232PhysicalDevice.h"

#include "ids/XIP232DeviceID.h"
#include "net/proxies/XIP232DeviceProxy.h"

XIP232PhysicalDevice::XIP232PhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy)
{
    width = 250;
    height = 120;
}

juce::String XIP232PhysicalDevice::XgetDeviceVendor()
{
    return XIP232DeviceID::C_defaultManufacture;
}

bool XIP232PhysicalDevice::XconfigIP232Device (XDeviceProxy* proxy, XIP232DeviceID* config, std::function<void (bool)> done)
{
    auto* adaptor = dynamic_cast<XIP232DeviceProxy*> (proxy);
    return adaptor != nullptr && config != nullptr
        && adaptor->XprocessRemoteCommandThen (C_proxyCommandIP232Config, { juce::var (config) }, std::move (done));
}
