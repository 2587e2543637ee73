#include "net/units/XPelorandPhysicalDevices.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "net/proxies/XPelorandDeviceProxies.h"

const juce::String XPelorandPhysicalDevice::C_deviceDefaultImageName ("device_default_png");
const juce::String XPelorandPhysicalDevice::C_queltoVendorName ("Quelto");

juce::String XPelorandPhysicalDevice::XgetDeviceVendor()
{
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy());
    auto* definition = proxy != nullptr ? proxy->XgetDeviceDefinitionCache() : nullptr;
    return definition != nullptr ? definition->manufacturer : C_queltoVendorName;
}

void XPelorandPhysicalDevice::actionListenerCallback (const juce::String& text)
{
    if (dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy()) != nullptr)
    {
        const bool progress = text == XBaseProxy::C_actionText[C_proxyActionUSBProgress];
        const bool succeeded = text == XBaseProxy::C_actionText[C_proxyActionUSBSucceeded];
        const bool failed = text == XBaseProxy::C_actionText[C_proxyActionUSBFailed];

        if (progress || succeeded || failed)
        {
            xtellStatusListeners ([this, succeeded, failed] (XPhysicalDeviceStatusListener& l) { l.XdeviceUSBStatusChangedHandler (this, succeeded, failed); });
            sendChangeMessage();
            return;
        }
    }

    XPhysicalDevice::actionListenerCallback (text);
}

juce::String XPelorandDSPPhysicalDevice::XgetPhysicalDevicePresetHash (int slot)
{
    return juce::isPositiveAndBelow (slot, C_presetSlotCount) ? presetHashes[slot] : juce::String();
}

bool XPelorandDSPPhysicalDevice::XrecallDevicePreset (juce::uint16 preset, const juce::String& presetName)
{
    auto* proxy = dynamic_cast<XPelorandDSPDeviceProxy*> (XgetDeviceProxy());
    return proxy != nullptr && proxy->XprocessRemoteCommand (0, C_proxyCommandRecallPreset, { juce::var ((int) preset), juce::var (presetName) });
}
