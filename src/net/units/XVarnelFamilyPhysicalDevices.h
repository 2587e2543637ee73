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

    /** Has a Varnel proxy read the unit's diagnostic archive into the file (command 45). */
    static void XreadDiagnosticZipFile (XDeviceProxy* proxy, const juce::String& path);

    /** Command 39 when the proxy reports a unit reached over a WAN. */
    bool XreconnectWanDevice() override;

    /** A Varnel .xfw file (type 4) is checked against the unit's boot ID. */
    bool XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                        juce::String& message) override;

    /** Type 4 (the unit's network board) or 5 (a Rudez network module), online, from a recovery
        file built for the unit's boot ID. */
    bool XperformDeviceNetworkRecovery (QueltoFirmwareType type, const juce::File& file, juce::String& message) override;

    /** The recovery kind goes to the proxy with the image; except for kinds 4, 5 and 9 to 13
        the file must be built for the unit's boot ID. */
    bool XperformDeviceUSBFirmwareRecovery (QueltoVarnelRecoveryType recovery, const juce::String& serialPort, const juce::File& file,
                                            juce::String& message) override;
};

/** A live Varnel DSP unit: what its proxy's identity record last reported of the design it
    holds (the netlist, schematic, preset and touch-panel file hashes and the sampling rate it
    runs) and whether it has a Dante card. Each getter gives its empty value without a Varnel
    DSP proxy and its record. */
class XVarnelDSPPhysicalDevice : public XVarnelPhysicalDevice
{
public:
    using XVarnelPhysicalDevice::XVarnelPhysicalDevice;

    int XgetNetworkViewGUIObjectID() override { return 410008; }

    virtual juce::String XgetPhysicalDeviceNetlistHash();
    virtual juce::String XgetPhysicalDeviceSchematicHash();

    /** Empty for a preset the unit never reported. */
    virtual juce::String XgetPhysicalDevicePresetHash (int preset);
    virtual juce::String XgetPhysicalTavlinConfigFileHash();

    /** 0 48 kHz, 1 96 kHz, 2 192 kHz. */
    virtual juce::int32 XgetPhysicalDeviceSamplingRate();

    /** The record reports a Dante option card. */
    virtual bool XhasDanteOptionCardInstalled();

    /** The device ID of the identity record (0 without a proxy or record). */
    juce::uint64 XgetPhysicalDeviceID() const;

    /** Has a Varnel DSP proxy read the project backup into the file (command 37). */
    static void XreadProjectBackupFile (XDeviceProxy* proxy, const juce::String& path);

    /** Type 4 only. By upgrade kind: 0 and 3 an .xfw upgrade of CPU and main board (refused
        with the reasons while either runs too old a version), 1 an .xfw checked against the
        boot ID, 2 a bundle or an .xfw, 7 a plain zip package; the other kinds go unread. */
    bool XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                        juce::String& message) override;

    /** Has a Varnel DSP proxy send the unit its new sampling rate (command 36; 0 48 kHz, 1 96 kHz, 2 192 kHz). */
    static void XsetDeviceSamplingRate (XDeviceProxy* proxy, juce::int32 rate);

private:
    /** The unit's proxy when it is a Varnel DSP proxy, else null. */
    XDeviceProxy* dspProxy() const;
};

/** A live QVT I/O wall plate with its own DSP. */
class XVarnelQVTIOPhysicalDevice : public XVarnelDSPPhysicalDevice
{
public:
    using XVarnelDSPPhysicalDevice::XVarnelDSPPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410012; }

    /** A Varnel file must be a bundle of the unit's boards; other types go unread. */
    bool XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                        juce::String& message) override;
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

    /** A bundle of the unit's boards is checked; anything else goes unread. */
    bool XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                        juce::String& message) override;
};
