#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"

juce::String XVarnelDSPPhysicalDevice::XgetPhysicalDevicePresetHash (int slot)
{
    return juce::isPositiveAndBelow (slot, C_presetSlotCount) ? presetHashes[slot] : juce::String();
}

juce::uint64 XVarnelDSPPhysicalDevice::XgetPhysicalDeviceID() const
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetDeviceIDNumber() : 0;
}

bool XBrimcastelDSPPhysicalDevice::XloadDeviceNetlistSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                                XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                                XPelorandWebFileListConfig* webFiles, XPelorandPanelImageConfig* images,
                                                                bool hasPanels, const juce::String& deviceName,
                                                                const juce::String& projectPath, bool fullLoad)
{
    auto* proxy = dynamic_cast<XBrimcastelDSPDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr)
        return false;

    // Each value holds its own reference: the images live until the command has run.
    const juce::Array<juce::var> values { juce::var (netlist), juce::var (schematic), juce::var (presets), juce::var (config),
                                          juce::var (webFiles), juce::var (images), juce::var (hasPanels), juce::var (deviceName),
                                          juce::var (projectPath) };

    if (! proxy->XprocessRemoteCommand (0, fullLoad ? C_proxyCommandForceLoadDesign : C_proxyCommandLoadDesign, values))
        return false;

    XsetReadyStatus (3);
    return true;
}
