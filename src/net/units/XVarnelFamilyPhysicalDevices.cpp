#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include "ids/XVarnelDeviceID.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"

XDeviceProxy* XVarnelDSPPhysicalDevice::dspProxy() const
{
    return dynamic_cast<XVarnelDSPDeviceProxy*> (XgetDeviceProxy());
}

juce::String XVarnelDSPPhysicalDevice::XgetPhysicalDeviceNetlistHash()
{
    return xdesignHash (dspProxy(), &XVarnelDeviceID::netlistHash);
}

juce::String XVarnelDSPPhysicalDevice::XgetPhysicalDeviceSchematicHash()
{
    return xdesignHash (dspProxy(), &XVarnelDeviceID::schematicHash);
}

std::optional<juce::String> XVarnelDSPPhysicalDevice::XgetDesignHashes()
{
    const auto netlist = XgetPhysicalDeviceNetlistHash();

    // A wall plate or amplifier takes the netlist only: its record keeps no schematic of it.
    if (netlist.isEmpty() || dynamic_cast<XVarnelQVTIOPhysicalDevice*> (this) != nullptr)
        return netlist;

    return netlist + " " + XgetPhysicalDeviceSchematicHash();
}

juce::String XVarnelDSPPhysicalDevice::XgetPhysicalTavlinConfigFileHash()
{
    return xdesignHash (dspProxy(), &XVarnelDeviceID::touchConfigHash);
}

juce::String XVarnelDSPPhysicalDevice::XgetPhysicalDevicePresetHash (int preset)
{
    return xpresetHash<XVarnelDeviceID> (dspProxy(), preset);
}

juce::String XVarnelDSPPhysicalDevice::XgetPhysicalDevicePresetName (int preset)
{
    return xpresetName (XgetDeviceProxy(), preset, &XVarnelDSPDeviceProxy::XgetPresetCache);
}

juce::int32 XVarnelDSPPhysicalDevice::XgetPhysicalDeviceSamplingRate()
{
    return XreadIdentity<XVarnelDeviceID> (dspProxy(), (juce::int32) 0, [] (XVarnelDeviceID& r) { return r.samplingRate; });
}

bool XVarnelDSPPhysicalDevice::XhasDanteOptionCardInstalled()
{
    return XreadIdentity<XVarnelDeviceID> (dspProxy(), false, [] (XVarnelDeviceID& r) { return r.cardObjectID[0] != 0; });
}

void XVarnelPhysicalDevice::XreadDiagnosticZipFile (XDeviceProxy* proxy, const juce::String& path)
{
    xqueue<XVarnelDeviceProxy> (proxy, C_proxyCommandReadDiagnosticArchive, { juce::var (path) });
}

void XVarnelDSPPhysicalDevice::XreadProjectBackupFile (XDeviceProxy* proxy, const juce::String& path)
{
    xqueue<XVarnelDSPDeviceProxy> (proxy, C_proxyCommandReadProjectBackup, { juce::var (path) });
}

void XVarnelDSPPhysicalDevice::XsetDeviceSamplingRate (XDeviceProxy* proxy, juce::int32 rate)
{
    xqueue<XVarnelDSPDeviceProxy> (proxy, C_proxyCommandSetSamplingRate, { juce::var ((int) rate) });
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

    return XstartLoadCommand (*proxy, fullLoad ? C_proxyCommandForceLoadDesign : C_proxyCommandLoadDesign, values);
}
