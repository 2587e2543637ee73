#pragma once

#include "ids/images/XQueltoFirmware.h"

/** How a Varnel DSP unit is upgraded. */
enum QueltoVarnelFWUpgradeType : int
{
    QUELTO_VARNEL_UPGRADE_NETWORK_MAIN = 0,
    QUELTO_VARNEL_UPGRADE_XFW = 1,
    QUELTO_VARNEL_UPGRADE_BUNDLE = 2,
    QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY = 3,
    QUELTO_VARNEL_UPGRADE_PLAIN_ZIP = 7
};

/** The firmware of Varnel-family units and of the units on the same boards: an .xfw file (a zip
    archive whose first entry is an image of a CRC-32, a length and the boot ID it is built for),
    a bundle (a zip archive of a CPU image, a main-board image and, for some units, a
    front-panel image, each named by a fixed prefix and its version) or a plain zip package sent
    as it is. Boot IDs of one board group accept each other's images. */
class XVarnelFirmware : public XQueltoFirmware
{
public:
    XVarnelFirmware() { firmwareType = QUELTO_FIRMWARE_VARNEL; }

    /** Loads an .xfw file: its first entry must carry a matching CRC-32 and length. What is
        sent is the file itself. */
    bool XloadFirmwareFile (int type, const juce::File& file, juce::String& error) override;

    /** Whether the image's boot ID is accepted by the unit's (the device type is not used). */
    bool XvalidateFirmwareData (juce::uint16 bootID, juce::uint8 deviceType, juce::String& error) override;

    /** Whether a unit of that boot ID and main-board version takes a network main-board upgrade. */
    static bool XsupportNetworkMainBoardUpgrade (juce::uint16 bootID, const juce::String& mainBoardVersion);

    /** Scans a bundle for the unit's entries and records their versions. */
    bool XisFirmwareIncludeCPUAndMain (juce::uint16 bootID, const juce::File& file, juce::String& error);

    /** Loads the bundle's entries of the versions the scan recorded. */
    bool XloadFirmwareIncludeCPUAndMain (juce::uint16 bootID, int type, int upgrade, const juce::File& file);

    /** Reads a whole .xfw file as the network main-board image. */
    bool XloadXFWFirmwareFile (int upgrade, const juce::File& file, juce::String& error);

    /** Reads a plain zip package as it is. */
    bool XloadDataFromPlainZipFirmwareFile (int type, const juce::File& file, int upgrade, juce::String& error);

    juce::uint8 imageBootID[2] = {};
    juce::MemoryBlock unzippedImage;
    int upgradeType = QUELTO_VARNEL_UPGRADE_XFW;
    juce::String cpuVersion, mainBoardVersion, frontPanelVersion;
    juce::MemoryBlock mainBoardImage, networkMainBoardImage, frontPanelImage;

    static const juce::String C_cpuFWPrefix, C_tarnFWPrefix, C_wispFWPrefix, C_dorveCpuFWPrefix, C_dorveMainFWPrefix;
    static const juce::String C_vynCpuFWPrefix, C_vynBTMainFWPrefix, C_vynBTFPFWPrefix, C_vynUSBMainFWPrefix, C_vynUSBFPFWPrefix;
    static const juce::String C_mirelCpuFWPrefix, C_mirelFPFWPrefix, C_talmoCpuFWPrefix, C_brevoCpuFWPrefix;
    static const juce::String C_kovaCpuFWPrefix, C_tarnPanelCpuFWPrefix;
    static const juce::String C_zipSubfix, C_xfwSubfix, C_binSubfix;
    static const juce::String C_tarnNewMainVersion, C_wispNewMainVersion, C_cpuNewUpgradeVersion;

private:
    /** The bundle layout of a unit. */
    struct XBundleLayout
    {
        const juce::String* cpu = nullptr;
        const juce::String* mainBoard = nullptr;
        const juce::String* frontPanel = nullptr;
        const juce::String* frontPanelSuffix = nullptr;
        bool frontPanelRequired = false;
    };

    static bool xfindBundleLayout (juce::uint16 bootID, XBundleLayout& layout);

    /** The boot ID the unzipped image declares in its bytes 8 and 9. */
    void xtakeImageBootID();

    /** Checks an image's CRC-32 and length; the error text names the first that fails. */
    static bool xcheckImage (const juce::MemoryBlock& image, juce::String& error);
};

/** The board or mode a USB operation of a Varnel-family unit addresses. */
enum QueltoVarnelRecoveryType : int
{
    QUELTO_VARNEL_RECOVERY_PELORAND_DIAGNOSTIC = 1,
    QUELTO_VARNEL_RECOVERY_MAIN_BOARD = 2,
    QUELTO_VARNEL_RECOVERY_DSP = 3,              // the CPU board
    QUELTO_VARNEL_RECOVERY_IO_BOARDS = 4,
    QUELTO_VARNEL_RECOVERY_FRONT_PANEL = 5,
    QUELTO_VARNEL_RECOVERY_BOOT = 6,             // boot into the recovery system
    QUELTO_VARNEL_RECOVERY_QUICK_TEST = 7,       // boot into the quick diagnostic test
    QUELTO_VARNEL_RECOVERY_FULL_TEST = 8,        // boot into the full diagnostic test
    QUELTO_VARNEL_RECOVERY_DORVE = 9,
    QUELTO_VARNEL_RECOVERY_BLUETOOTH_PLATE = 10,
    QUELTO_VARNEL_RECOVERY_USB_PLATE = 11,
    QUELTO_VARNEL_RECOVERY_XLR_PLATE = 12,
    QUELTO_VARNEL_RECOVERY_AMPLIFIER = 13
};

/** A recovery file of a Varnel-family unit: a CRC-32, the boot ID, and one payload or four
    parts (the USB transfer sends parts 1 and 2 of a DSP unit, the network recovery parts 3 and
    4 packed into "recovery.xfw" and "recovery.zip" in the application data folder). */
class XVarnelRecoveryFirmware : public XQueltoFirmware
{
public:
    explicit XVarnelRecoveryFirmware (int type) : recoveryType (type) { firmwareType = QUELTO_FIRMWARE_VARNEL; }

    /** The file's boot ID when its CRC-32 is right, else 0. */
    static juce::uint16 XValidategetFWFileBootID (const juce::File& file);

    /** Reads the boot ID and the payload, or for a DSP unit's Varnel file the four parts. Part
        lengths are checked against the file before anything is allocated; a file that ends
        inside part 3 or 4 loads with those parts empty. */
    bool XloadDataFromFirmwareFile (int type, const juce::File& file);

    /** The image a Rudez network module takes: the payload itself. */
    bool XprepareRudezNetworkRecoveryBuffer();

    /** Marks a wall plate's USB image (part 1) with its boot ID, little-endian at byte 0x42000;
        false (logged) when the image does not reach past that offset. */
    bool XreplaceDorveFirmwareInfo (juce::uint16 bootID);

    static constexpr juce::uint32 C_bootIDOffset = 270336;

    /** The image a Varnel unit takes: parts 3 and 4 with their lengths and a CRC-32, written as
        "recovery.xfw" and packed alone into "recovery.zip" (deflated, level 9), which is then
        the image. */
    bool XprepareVarnelNetworkRecoveryBuffer();

    int recoveryType;
    juce::MemoryBlock part1, part2, part3, part4;
    juce::uint8 fileBootID[2] = {};

    static constexpr juce::uint32 C_part2Size = 33554432;
};
