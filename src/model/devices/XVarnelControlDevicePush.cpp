#include "model/devices/XVarnelControlDevice.h"

#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "services/XLiteral.h"

bool XVarnelControlDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                                juce::Array<XPhysicalDevice*>& units, const juce::String& driverList, juce::String& message)
{
    const bool touchPanel = dynamic_cast<XTavlinPhysicalDevice*> (unit) != nullptr;

    if (! touchPanel && dynamic_cast<XVarnelControlPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    if (config == nullptr)
    {
        message << XDevicePushStep::XlineFor (68, deviceName);
        return false;
    }

    config->XgenerateHash();
    auto* proxy = unit->XgetDeviceProxy();

    if (touchPanel)
        return XDevicePushStep::XstartCommand (dynamic_cast<XTavlinDeviceProxy*> (proxy), unit, C_proxyCommandLoadControlConfig,
                                               { juce::var (config), juce::var (driverList), juce::var (deviceName) },
                                               units, XLiteral::XgetLiteral (75), deviceName, message);

    return XDevicePushStep::XstartCommand (dynamic_cast<XVarnelControlDeviceProxy*> (proxy), unit, C_proxyCommandLoadControlConfig,
                                           { juce::var (config), juce::var (deviceName) },
                                           units, XLiteral::XgetLiteral (75), deviceName, message);
}
