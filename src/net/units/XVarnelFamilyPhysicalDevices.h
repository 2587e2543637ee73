#pragma once

#include "net/units/XPelorandPhysicalDevices.h"

class XDSPQueltoNetlist;
class XDSPQueltoPreset;
class XDSPQueltoSchematic;
class XDSPQuelto3rdPartyControlConfig;
class XPelorandWebFileListConfig;
class XPelorandPanelImageConfig;

/** A live unit of the Varnel family: a unit of the maker, never built on its own. */
class XVarnelPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
};

/** A live Varnel DSP unit: what its proxy last reported of the design it holds (the netlist,
    schematic, preset and touch-panel file hashes and the sampling rate it runs), kept as plain
    state until the family protocol fills it. */
class XVarnelDSPPhysicalDevice : public XVarnelPhysicalDevice
{
public:
    using XVarnelPhysicalDevice::XVarnelPhysicalDevice;

    static constexpr int C_presetSlotCount = 200;

    int XgetNetworkViewGUIObjectID() override { return 410008; }

    virtual juce::String XgetPhysicalDeviceNetlistHash() { return netlistHash; }
    virtual juce::String XgetPhysicalDeviceSchematicHash() { return schematicHash; }

    /** The hash of preset slot 0 to 199; empty for another slot. */
    virtual juce::String XgetPhysicalDevicePresetHash (int slot);
    virtual juce::String XgetPhysicalTavlinConfigFileHash() { return tavlinConfigFileHash; }

    /** 0 48 kHz, 1 96 kHz, 2 192 kHz. */
    virtual juce::int32 XgetPhysicalDeviceSamplingRate() { return samplingRate; }

    /** The device ID of the identity record (0 without a proxy or record). */
    juce::uint64 XgetPhysicalDeviceID() const;

    juce::String netlistHash;
    juce::String schematicHash;
    juce::String presetHashes[C_presetSlotCount];
    juce::String tavlinConfigFileHash;
    juce::int32 samplingRate = 0;
};

/** A live QVT I/O wall plate with its own DSP. */
class XVarnelQVTIOPhysicalDevice : public XVarnelDSPPhysicalDevice
{
public:
    using XVarnelDSPPhysicalDevice::XVarnelDSPPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410012; }
};

/** A live Brimcastel DSP unit. Its design download goes through its proxy. */
class XBrimcastelDSPPhysicalDevice : public XPhysicalDevice
{
public:
    using XPhysicalDevice::XPhysicalDevice;

    int XgetNetworkViewGUIObjectID() override { return 410013; }

    /** Starts command 14 (a full load) or 13 in mode 0 on the unit's Brimcastel proxy with the
        nine values of a design download: the four DSP images, the web file list, the panel
        image list, whether the unit serves touch-panel designs, the device name and the project
        file path. When the proxy takes it, the unit and its proxy go to ready status 3 and the
        answer is true; false without such a proxy or when it refuses. */
    virtual bool XloadDeviceNetlistSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets, XDSPQueltoSchematic* schematic,
                                              XDSPQuelto3rdPartyControlConfig* config, XPelorandWebFileListConfig* webFiles,
                                              XPelorandPanelImageConfig* images, bool hasPanels, const juce::String& deviceName,
                                              const juce::String& projectPath, bool fullLoad);
};

/** A live Zorum wall controller. */
class XZorumPhysicalDevice : public XVarnelPhysicalDevice
{
public:
    using XVarnelPhysicalDevice::XVarnelPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410011; }
};

/** A live QVT Dorve wall plate: a wall controller by kind. */
class XQVTDorvePhysicalDevice : public XZorumPhysicalDevice
{
public:
    using XZorumPhysicalDevice::XZorumPhysicalDevice;
};
