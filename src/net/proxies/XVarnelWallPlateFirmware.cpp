#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/images/XVarnelFirmware.h"
#include "services/XLogger.h"

// The network firmware upgrades of wall-plate I/O units, amplifiers and Dorve wall plates.

namespace XWallPlateFirmwareDetail
{
    XVarnelFirmware* varnelPackageOf (XQueltoFirmware* firmware)
    {
        auto* package = dynamic_cast<XVarnelFirmware*> (firmware);
        return package != nullptr && package->firmwareType == QUELTO_FIRMWARE_VARNEL ? package : nullptr;
    }

    const unsigned char* bytesOf (const juce::MemoryBlock& block)
    {
        return static_cast<const unsigned char*> (block.getData());
    }

    bool hasBytes (const void* data, size_t size) { return data != nullptr && size != 0; }

    /** The unit's record and a definition with a model code; else logged. */
    bool unitIsKnown (const std::unique_ptr<XVarnelDeviceID>& unit, XVarnelDeviceDefinition* definition, const juce::String& prefix)
    {
        if (unit != nullptr && definition != nullptr && definition->deviceModel != nullptr && definition->deviceModel->bootID != 0)
            return true;

        XLogger::Xlog (XLOG_ERROR, prefix + "Invalid Device ID object");
        return false;
    }
}

bool XVarnelQVTIODeviceProxy::xloadDeviceFirmware (XQueltoFirmware* firmware)
{
    using namespace XWallPlateFirmwareDetail;
    const juce::String prefix ("XVarnelQVTIODeviceProxy::xloadDeviceFirmware: ");
    auto* package = varnelPackageOf (firmware);
    const auto refuse = [&prefix] (const char* why) { XLogger::Xlog (XLOG_ERROR, prefix + why); return false; };

    if (package == nullptr)
        return false;

    auto unit = xgetVarnelSnapshot();

    if (! unitIsKnown (unit, XgetDeviceDefinitionCache(), prefix))
        return false;

    if (! hasBytes (package->XgetData(), package->XgetSize()))
        return refuse ("Invalid CPU firmware buffer size!");

    std::vector<XFirmwareCopy> copies { { deviceFirmwarePath, package->XgetData(), (juce::uint32) package->XgetSize(),
                                          prefix + "CPU FW Validation error at positoin :" } };
    bool mainBoard = false, frontPanel = false;

    // A version text missing on either side sends nothing.
    const auto differs = [] (const juce::String& offered, const juce::String& held)
    {
        return offered.isNotEmpty() && held.isNotEmpty() && offered != held;
    };

    if (differs (package->mainBoardVersion, unit->XextractMainBoardVersionFromVersionString()))
    {
        if (! hasBytes (package->mainBoardImage.getData(), package->mainBoardImage.getSize()))
            return refuse ("Invalid main board firmware buffer size!");

        copies.push_back ({ "/root/tmp/board/mainboard.xfw", bytesOf (package->mainBoardImage), (juce::uint32) package->mainBoardImage.getSize(),
                            prefix + "Main board Validation error at positoin :" });
        mainBoard = true;
    }

    if (differs (package->frontPanelVersion, unit->XextractFrontPanelVersionFromVersionString()))
    {
        if (! hasBytes (package->frontPanelImage.getData(), package->frontPanelImage.getSize()))
        {
            XLogger::Xlog (XLOG_ERROR, prefix + "Detected new version of FW but no FW file found! Skipping FP upgrade");
        }
        else
        {
            copies.push_back ({ "/root/tmp/board/frontpanel.bin", bytesOf (package->frontPanelImage), (juce::uint32) package->frontPanelImage.getSize(),
                                prefix + "Front Panel FW Validation error at positoin :" });
            frontPanel = true;
        }
    }

    const int kind = mainBoard ? (frontPanel ? 6 : 2) : (frontPanel ? 4 : 1);
    return xrunFirmwareUpgrade (copies, kind, prefix);
}

bool XQVTDorveDeviceProxy::xloadDeviceFirmware (XQueltoFirmware* firmware)
{
    using namespace XWallPlateFirmwareDetail;
    const juce::String prefix ("XQVTDorveDeviceProxy::xloadDeviceFirmware: ");
    auto* package = varnelPackageOf (firmware);

    if (package == nullptr)
        return XZorumDeviceProxy::xloadDeviceFirmware (firmware);

    auto unit = xgetVarnelSnapshot();

    if (! unitIsKnown (unit, XgetDeviceDefinitionCache(), prefix))
        return false;

    if (! hasBytes (package->XgetData(), package->XgetSize()))
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Invalid CPU firmware buffer size!");
        return false;
    }

    std::vector<XFirmwareCopy> copies { { deviceFirmwarePath, package->XgetData(), (juce::uint32) package->XgetSize(),
                                          prefix + "CPU FW Validation error at positoin :" } };

    // Compared as texts, empty ones included.
    if (package->mainBoardVersion != unit->XextractMainBoardVersionFromVersionString())
    {
        if (! hasBytes (package->mainBoardImage.getData(), package->mainBoardImage.getSize()))
        {
            XLogger::Xlog (XLOG_ERROR, prefix + "Invalid main board firmware buffer size!");
            return false;
        }

        copies.push_back ({ "/root/tmp/board/mainboard.xfw", bytesOf (package->mainBoardImage), (juce::uint32) package->mainBoardImage.getSize(),
                            prefix + "Main board Validation error at positoin :" });
    }

    return xrunFirmwareUpgrade (copies, copies.size() > 1 ? 2 : 1, prefix);
}
