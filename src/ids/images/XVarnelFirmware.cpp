#include "ids/images/XVarnelFirmware.h"

#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XZipArchive.h"

#include <utility>

const juce::String XVarnelFirmware::C_cpuFWPrefix ("varnel_unified_v");
const juce::String XVarnelFirmware::C_tarnFWPrefix ("varnel_tarn_main_v");
const juce::String XVarnelFirmware::C_wispFWPrefix ("varnel_wisp_v");
const juce::String XVarnelFirmware::C_dorveCpuFWPrefix ("dorve_v");
const juce::String XVarnelFirmware::C_dorveMainFWPrefix ("dorve_mainboard_v");
const juce::String XVarnelFirmware::C_vynCpuFWPrefix ("vyn_v");
const juce::String XVarnelFirmware::C_vynBTMainFWPrefix ("vyn_bt_mainboard_v");
const juce::String XVarnelFirmware::C_vynBTFPFWPrefix ("zq40_v");
const juce::String XVarnelFirmware::C_vynUSBMainFWPrefix ("vyn_usb_mainboard_v");
const juce::String XVarnelFirmware::C_vynUSBFPFWPrefix ("vyn_usb_kelo_v");
const juce::String XVarnelFirmware::C_mirelCpuFWPrefix ("mirel_v");
const juce::String XVarnelFirmware::C_mirelFPFWPrefix ("mirel_amp_v");
const juce::String XVarnelFirmware::C_talmoCpuFWPrefix ("talmo_v");
const juce::String XVarnelFirmware::C_brevoCpuFWPrefix ("brevo_v");
// The KOVA amplifiers and TARN panels carry boot IDs of our own (0x2004-0x200d), for which the
// maker's bundle names are not known: these two CPU entry prefixes are placeholders of ours.
const juce::String XVarnelFirmware::C_kovaCpuFWPrefix ("kova_v");
const juce::String XVarnelFirmware::C_tarnPanelCpuFWPrefix ("tarn_panel_v");
const juce::String XVarnelFirmware::C_zipSubfix (".zip");
const juce::String XVarnelFirmware::C_xfwSubfix (".xfw");
const juce::String XVarnelFirmware::C_binSubfix (".bin");
const juce::String XVarnelFirmware::C_tarnNewMainVersion ("6.0");
const juce::String XVarnelFirmware::C_wispNewMainVersion ("4.1");
const juce::String XVarnelFirmware::C_cpuNewUpgradeVersion ("4.1.0");

namespace XVarnelFirmwareDetail
{
    constexpr juce::uint32 minimumImage = 9;

    bool isTalmo (juce::uint16 bootID) { return bootID >= 0x7100 && bootID <= 0x7105; }
    bool isKova (juce::uint16 bootID) { return bootID >= 0x2004 && bootID <= 0x200b; }
    bool isTarnPanel (juce::uint16 bootID) { return bootID == 0x200c || bootID == 0x200d; }

    /** The version in an entry name: after the prefix, up to the last suffix (the rest of the
        name without one). */
    juce::String versionOf (const juce::String& name, const juce::String& prefix, const juce::String& suffix)
    {
        const auto rest = name.substring (prefix.length());
        const auto end = rest.lastIndexOf (suffix);
        return end >= 0 ? rest.substring (0, end) : rest;
    }
}

bool XVarnelFirmware::xfindBundleLayout (juce::uint16 bootID, XBundleLayout& layout)
{
    switch (bootID)
    {
        case 0x5020: layout = { &C_cpuFWPrefix, &C_tarnFWPrefix }; return true;
        case 0x5021: layout = { &C_cpuFWPrefix, &C_wispFWPrefix }; return true;
        case 0x6120: layout = { &C_dorveCpuFWPrefix, &C_dorveMainFWPrefix }; return true;
        case 0x6121: layout = { &C_vynCpuFWPrefix, &C_vynBTMainFWPrefix, &C_vynBTFPFWPrefix, &C_binSubfix, true }; return true;
        case 0x6122: layout = { &C_vynCpuFWPrefix, &C_vynUSBMainFWPrefix, &C_vynUSBFPFWPrefix, &C_xfwSubfix, false }; return true;
        case 0x6123: layout = { &C_vynCpuFWPrefix }; return true;
        case 0x6124: layout = { &C_mirelCpuFWPrefix, nullptr, &C_mirelFPFWPrefix, &C_binSubfix, true }; return true;
        case 0x7106: layout = { &C_brevoCpuFWPrefix }; return true;
        default: break;
    }

    // Units on the wall plates' proxy take bundles only: without a layout they could never be
    // upgraded.
    for (const auto& [inRange, prefix] : { std::pair { &XVarnelFirmwareDetail::isTalmo, &C_talmoCpuFWPrefix },
                                           std::pair { &XVarnelFirmwareDetail::isKova, &C_kovaCpuFWPrefix },
                                           std::pair { &XVarnelFirmwareDetail::isTarnPanel, &C_tarnPanelCpuFWPrefix } })
    {
        if (inRange (bootID))
        {
            layout = { prefix };
            return true;
        }
    }

    return false;
}

void XVarnelFirmware::xtakeImageBootID()
{
    // A nine-byte image passes the checks but has no low byte of its boot ID.
    const auto* bytes = static_cast<const unsigned char*> (unzippedImage.getData());
    imageBootID[0] = bytes[8];
    imageBootID[1] = unzippedImage.getSize() > 9 ? bytes[9] : (juce::uint8) 0;
}

bool XVarnelFirmware::xcheckImage (const juce::MemoryBlock& image, juce::String& error)
{
    const auto* bytes = static_cast<const unsigned char*> (image.getData());

    if (xcrc32 (bytes + 4, image.getSize() - 4) != xbigEndian32 (bytes))
    {
        error = "Invalid CRC32 checksum";
        return false;
    }

    if ((juce::uint64) xbigEndian32 (bytes + 4) + 8 != image.getSize())
    {
        error = "Detected invalid Varnel DSP fimware file!";
        return false;
    }

    return true;
}

//==============================================================================
bool XVarnelFirmware::XloadFirmwareFile (int type, const juce::File& file, juce::String& error)
{
    if (! xisReadableFilePath (file))
    {
        error = XLiteral::XgetLiteral (450) + file.getFullPathName();
        return false;
    }

    if (! xreadWholeFile (file, data))
        return false;

    juce::MemoryBlock image;

    if (! XUtility::XunzipMemoryToMemory (data.getData(), data.getSize(), image, XArchiveKind::firmware)
        || image.getSize() < XVarnelFirmwareDetail::minimumImage)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelFirmware::XloadFirmwareFile: No firmware image could be unpacked from " + file.getFullPathName());
        return false;
    }

    unzippedImage.swapWith (image);

    if (! xcheckImage (unzippedImage, error))
        return false;

    xtakeImageBootID();
    firmwareType = type;
    return true;
}

bool XVarnelFirmware::XvalidateFirmwareData (juce::uint16 bootID, juce::uint8, juce::String& error)
{
    const auto image = (juce::uint16) ((imageBootID[0] << 8) | imageBootID[1]);
    auto within = [] (juce::uint16 id, int first, int last) { return id >= first && id <= last; };
    auto sameGroup = [&] (int first, int last) { return within (bootID, first, last) && within (image, first, last); };

    const bool accepted = image == bootID || sameGroup (0x5020, 0x5021) || sameGroup (0x6120, 0x6124)
                       || ((bootID == 0x3022 || bootID == 0x6024) && (image == 0x3022 || image == 0x6024));

    if (accepted)
        return true;

    error = XLiteral::XgetLiteral (213) + juce::String::toHexString ((int) bootID) + "->"
          + juce::String::formatted ("%2x%2x", (unsigned int) imageBootID[0], (unsigned int) imageBootID[1]);
    return false;
}

bool XVarnelFirmware::XsupportNetworkMainBoardUpgrade (juce::uint16 bootID, const juce::String& version)
{
    if (bootID == 0x5020)
        return XUtility::XcheckDeviceVersion (C_tarnNewMainVersion, version);

    if (bootID == 0x5021)
        return XUtility::XcheckDeviceVersion (C_wispNewMainVersion, version);

    return false;
}

bool XVarnelFirmware::XisFirmwareIncludeCPUAndMain (juce::uint16 bootID, const juce::File& file, juce::String& error)
{
    using namespace XVarnelFirmwareDetail;

    if (! xisReadableFilePath (file))
    {
        error = XLiteral::XgetLiteral (450) + file.getFullPathName();
        return false;
    }

    cpuVersion = mainBoardVersion = frontPanelVersion = {};
    XBundleLayout layout;

    if (! xfindBundleLayout (bootID, layout))
    {
        error = XLiteral::XgetLiteral (453) + juce::String::formatted ("0x%04x", (unsigned int) bootID);
        return false;
    }

    XZipArchive zip;
    zip.XreadDirectoryOfFile (file);
    bool cpuFound = false, mainFound = false, frontFound = false;

    for (int i = 0; i < zip.XgetNumEntries(); ++i)
    {
        if (! zip.XgetEntry (i)->validName)
            continue;

        const auto name = zip.XgetEntry (i)->filename;

        if (layout.cpu != nullptr && ! cpuFound && name.startsWith (*layout.cpu))
        {
            cpuVersion = versionOf (name, *layout.cpu, C_zipSubfix);
            cpuFound = true;
        }
        else if (layout.mainBoard != nullptr && ! mainFound && name.startsWith (*layout.mainBoard))
        {
            mainBoardVersion = versionOf (name, *layout.mainBoard, C_xfwSubfix);
            mainFound = true;
        }
        else if (layout.frontPanel != nullptr && ! frontFound && name.startsWith (*layout.frontPanel))
        {
            frontPanelVersion = versionOf (name, *layout.frontPanel, *layout.frontPanelSuffix);
            frontFound = true;
        }
    }

    const bool cpuMissing = layout.cpu != nullptr && ! cpuFound;
    const bool mainMissing = layout.mainBoard != nullptr && ! mainFound;
    const bool frontMissing = layout.frontPanel != nullptr && layout.frontPanelRequired && ! frontFound;

    if (cpuMissing)
        error = XLiteral::XgetLiteral (451);
    else if (mainMissing)
        error = XLiteral::XgetLiteral (452);
    else if (frontMissing)
        error = XLiteral::XgetLiteral (475);

    return ! cpuMissing && ! mainMissing && ! frontMissing;
}

bool XVarnelFirmware::XloadFirmwareIncludeCPUAndMain (juce::uint16 bootID, int, int upgrade, const juce::File& file)
{
    using namespace XVarnelFirmwareDetail;

    if (! xisReadableFilePath (file))
        return false;

    upgradeType = upgrade;
    XBundleLayout layout;
    juce::MemoryBlock bundle, cpuEntry, image;

    if (! xfindBundleLayout (bootID, layout) || ! xreadWholeFile (file, bundle))
        return false;

    // The CPU entry is an archive of its own: each level is held to the firmware limit.
    if (! XUtility::XunzipIndividualFileMemoryToMemory (bundle.getData(), bundle.getSize(), *layout.cpu + cpuVersion + C_zipSubfix, cpuEntry,
                                                        XArchiveKind::firmware)
        || ! XUtility::XunzipMemoryToMemory (cpuEntry.getData(), cpuEntry.getSize(), image, XArchiveKind::firmware)
        || image.getSize() < minimumImage)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelFirmware::XloadFirmwareIncludeCPUAndMain: No CPU firmware image could be unpacked from "
                                   + file.getFullPathName());
        return false;
    }

    unzippedImage.swapWith (image);

    if (isTalmo (bootID))
    {
        // These images carry no CRC or length of their own.
        imageBootID[0] = (juce::uint8) (bootID >> 8);
        imageBootID[1] = (juce::uint8) bootID;
        data = unzippedImage;
    }
    else
    {
        juce::String ignored;

        if (! xcheckImage (unzippedImage, ignored))
            return false;

        xtakeImageBootID();
        data = bootID == 0x7106 ? unzippedImage : cpuEntry;
    }

    firmwareType = QUELTO_FIRMWARE_VARNEL;

    auto entry = [&bundle] (const juce::String& name, juce::MemoryBlock& target)
    {
        juce::MemoryBlock content;

        if (! XUtility::XunzipIndividualFileMemoryToMemory (bundle.getData(), bundle.getSize(), name, content, XArchiveKind::firmware))
            return false;

        target.swapWith (content);
        return true;
    };

    if (layout.mainBoard != nullptr && ! entry (*layout.mainBoard + mainBoardVersion + C_xfwSubfix, mainBoardImage))
        return false;

    if (layout.frontPanel != nullptr && ! entry (*layout.frontPanel + frontPanelVersion + *layout.frontPanelSuffix, frontPanelImage))
    {
        frontPanelImage.reset();
        return ! layout.frontPanelRequired;
    }

    return true;
}

bool XVarnelFirmware::XloadXFWFirmwareFile (int upgrade, const juce::File& file, juce::String&)
{
    if (! xisReadableFilePath (file))
        return false;

    upgradeType = upgrade;
    return xreadWholeFile (file, networkMainBoardImage);
}

bool XVarnelFirmware::XloadDataFromPlainZipFirmwareFile (int, const juce::File& file, int, juce::String& error)
{
    if (! xisReadableFilePath (file))
    {
        error = XLiteral::XgetLiteral (450) + file.getFullPathName();
        return false;
    }

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    if (! xreadWholeFile (file, data))
    {
        error = "Cannot read fimware file!";
        return false;
    }

    upgradeType = QUELTO_VARNEL_UPGRADE_PLAIN_ZIP;
    return true;
}
