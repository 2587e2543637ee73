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

    /** Netlist hash and, where the unit keeps one, schematic hash. */
    std::optional<juce::String> XgetDesignHashes() override;

    /** Empty for a preset the unit never reported. */
    virtual juce::String XgetPhysicalDevicePresetHash (int preset);

    /** The name the unit holds the preset under, as the proxy last read the unit's presets;
        empty when it holds none there or no DSP proxy of the family read them. */
    virtual juce::String XgetPhysicalDevicePresetName (int preset);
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

    /** Writes the design the unit's DSP proxy read back as a schematic file: its modules with
        the unit's current values and the values of its stored presets (0-199); card modules
        stay only when the model has hard-coded cards. False, logged, when the proxy holds no
        schematic or the file cannot be written; the file is replaced only at the end. Runs on
        the message thread. */
    bool XexportDeviceSchamaticAndPresetToFile (const juce::File& file);

private:
    /** The unit's proxy when it is a Varnel DSP proxy, else null. */
    XDeviceProxy* dspProxy() const;
};

/** Bluetooth reconnection of a wall plate: 0 only after the pairing button, 1 the host may reconnect. */
enum QueltoBluetoothConnectMode : int
{
    QUELTO_BT_CONNECT_MANUAL = 0,
    QUELTO_BT_CONNECT_RECONNECT = 1
};

/** Bluetooth profiles a wall plate offers. */
enum QueltoBluetoothProfile : int
{
    QUELTO_BT_PROFILE_HFP = 0,
    QUELTO_BT_PROFILE_A2DP_AVRCP = 1,
    QUELTO_BT_PROFILE_HFP_A2DP_AVRCP = 2
};

/** What a wall plate's USB audio port presents to the computer. */
enum QueltoUSBConnectionType : int
{
    QUELTO_USB_SPEAKERPHONE_NO_AEC = 0,
    QUELTO_USB_SPEAKERPHONE_AEC = 1,
    QUELTO_USB_LINE_IN_OUT = 2
};

/** A live QVT I/O wall plate with its own DSP.

    Its Bluetooth, USB and amplifier settings go straight to the unit as Varnel commands on its
    control connection, each waiting for the unit's reply on the calling thread (the set-up
    screens call them on the message thread). They act only on a wall plate's proxy
    (XVarnelQVTIODeviceProxy) holding a Varnel record; anything else does nothing. Each answers
    whether the unit took the setting (a failed send is also logged; a busy unit is waited for
    and asked again by the service). The amplifier operations record the new value in the proxy's
    record once the unit took it, so the screens show what the unit holds without a new read. */
class XVarnelQVTIOPhysicalDevice : public XVarnelDSPPhysicalDevice
{
public:
    using XVarnelDSPPhysicalDevice::XVarnelDSPPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410012; }

    static bool XsetPhysicalDeviceBTBroadcastName (XDeviceProxy* proxy, const juce::String& name);
    static bool XsetPhysicalDeviceBTConnectionMode (XDeviceProxy* proxy, QueltoBluetoothConnectMode mode);
    static bool XsetPhysicalDeviceBTSupportedProfile (XDeviceProxy* proxy, QueltoBluetoothProfile profile);
    static bool XsetPhysicalDeviceBTPINEnable (XDeviceProxy* proxy, bool enable);
    static bool XsetPhysicalDeviceBTPINCode (XDeviceProxy* proxy, const juce::String& code);
    static bool XsetPhysicalDeviceBTClearPairing (XDeviceProxy* proxy);
    static bool XsetPhysicalDeviceBTDisconnect (XDeviceProxy* proxy);
    /** The set-up screen sends it after the other Bluetooth settings. */
    static bool XsetPhysicalDeviceBTConfigApply (XDeviceProxy* proxy);
    static bool XsetPhysicalDeviceUSBConnectionType (XDeviceProxy* proxy, QueltoUSBConnectionType type);

    static bool XsetPhysicalDeviceAmpCh1Name (XDeviceProxy* proxy, const juce::String& name);
    static bool XsetPhysicalDeviceAmpCh2Name (XDeviceProxy* proxy, const juce::String& name);
    static bool XsetPhysicalDeviceAmpCh3Name (XDeviceProxy* proxy, const juce::String& name);
    static bool XsetPhysicalDeviceAmpCh4Name (XDeviceProxy* proxy, const juce::String& name);
    static bool XsetPhysicalDeviceAmpStandby (XDeviceProxy* proxy, bool standby);
    static bool XsetPhysicalDeviceAmpMasterMute (XDeviceProxy* proxy, bool mute);
    static bool XsetPhysicalDeviceAmpCh1Mute (XDeviceProxy* proxy, bool mute);
    static bool XsetPhysicalDeviceAmpCh2Mute (XDeviceProxy* proxy, bool mute);
    static bool XsetPhysicalDeviceAmpCh3Mute (XDeviceProxy* proxy, bool mute);
    static bool XsetPhysicalDeviceAmpCh4Mute (XDeviceProxy* proxy, bool mute);
    static bool XsetPhysicalDeviceAmpCh1Test (XDeviceProxy* proxy, juce::int32 value);
    static bool XsetPhysicalDeviceAmpCh2Test (XDeviceProxy* proxy, juce::int32 value);
    static bool XsetPhysicalDeviceAmpCh3Test (XDeviceProxy* proxy, juce::int32 value);
    static bool XsetPhysicalDeviceAmpCh4Test (XDeviceProxy* proxy, juce::int32 value);
    static bool XsetPhysicalDeviceAmpTestTone (XDeviceProxy* proxy, juce::int32 value);
    static bool XsetPhysicalDeviceAmpTestVolume (XDeviceProxy* proxy, juce::int32 value);
    /** Always starts the test: sends "1" and records 1 whatever the value. */
    static bool XsetPhysicalDeviceAmpStartTest (XDeviceProxy* proxy, juce::int32 value);
    /** Uploads the 8-byte power-test block; a block of any other size sends nothing. */
    static bool XsetPhysicalDeviceAmpTestCmd (XDeviceProxy* proxy, const juce::MemoryBlock& block);
    /** One "Set" with the four output configurations and the apply, in that order; records nothing. */
    static bool XsetPhysicalDeviceAmpChannelConfig (XDeviceProxy* proxy, juce::int32 out1, juce::int32 out2, juce::int32 out3, juce::int32 out4);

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
