#include "net/units/XPelorandPhysicalDevices.h"

#include "net/proxies/XPelorandDeviceProxies.h"

juce::String XPelorandDSPPhysicalDevice::XgetPhysicalDevicePresetHash (int slot)
{
    return juce::isPositiveAndBelow (slot, C_presetSlotCount) ? presetHashes[slot] : juce::String();
}

bool XPelorandDSPPhysicalDevice::XrecallDevicePreset (juce::uint16 preset, const juce::String& presetName)
{
    auto* proxy = dynamic_cast<XPelorandDSPDeviceProxy*> (XgetDeviceProxy());
    return proxy != nullptr && proxy->XprocessRemoteCommand (0, C_proxyCommandRecallPreset, { juce::var ((int) preset), juce::var (presetName) });
}
