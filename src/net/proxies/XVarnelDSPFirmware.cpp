#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/images/XVarnelFirmware.h"
#include "net/protocols/XVarnelService.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// The network firmware upgrade of a Varnel DSP unit.

namespace XVarnelDSPFirmwareDetail
{
    const juce::String firmwarePrefix ("XVarnelDSPDeviceProxy::xloadDeviceFirmware: ");

    /** One image for the unit's temporary folder. */
    struct FirmwareCopy
    {
        juce::String path;
        const unsigned char* data;
        juce::uint32 size;
        bool mainBoard;
    };

    bool hasBytes (const void* data, size_t size) { return data != nullptr && size != 0; }
}

bool XVarnelDSPDeviceProxy::xloadDeviceFirmware (XQueltoFirmware* firmware)
{
    using namespace XVarnelDSPFirmwareDetail;
    auto* package = dynamic_cast<XVarnelFirmware*> (firmware);

    if (package == nullptr || package->firmwareType != QUELTO_FIRMWARE_VARNEL)
        return XVarnelDeviceProxy::xloadDeviceFirmware (firmware);

    const auto refuse = [] (const juce::String& why) { XLogger::Xlog (XLOG_ERROR, firmwarePrefix + why); return false; };
    auto* definition = definitionCache.load();
    const auto modelCode = definition != nullptr && definition->deviceModel != nullptr ? definition->deviceModel->bootID : 0;
    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (unit == nullptr || service == nullptr || modelCode == 0)
        return refuse ("Invalid Device ID object");

    const bool selectKind = XUtility::XcheckDeviceVersion (XVarnelFirmware::C_cpuNewUpgradeVersion, unit->deviceVersion);
    const auto unitMainBoard = unit->XextractMainBoardVersionFromVersionString();
    const bool mainCapable = XVarnelFirmware::XsupportNetworkMainBoardUpgrade (modelCode, unitMainBoard);
    const int type = package->upgradeType;
    const bool cpu = type == QUELTO_VARNEL_UPGRADE_XFW || type == QUELTO_VARNEL_UPGRADE_BUNDLE;
    const auto* cpuData = package->XgetData();
    const auto cpuSize = (juce::uint32) package->XgetSize();

    // Every image is checked before anything is sent.
    std::vector<FirmwareCopy> copies;
    int kind = type;

    if (type == QUELTO_VARNEL_UPGRADE_PLAIN_ZIP)
    {
        if (! hasBytes (cpuData, cpuSize))
            return refuse ("Invalid All IO card firmware buffer size!");

        copies.push_back ({ "/root/tmp/board/io.zip", cpuData, cpuSize, false });
    }
    else if (type == QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY)
    {
        const auto& image = package->frontPanelImage;

        if (! hasBytes (image.getData(), image.getSize()))
            return refuse ("Invalid Front Panel or IO card firmware buffer size!");

        copies.push_back ({ "/root/tmp/board/io-fp.xfw", static_cast<const unsigned char*> (image.getData()), (juce::uint32) image.getSize(), false });
    }
    else
    {
        if (cpu && ! hasBytes (cpuData, cpuSize))
            return refuse ("Invalid CPU firmware buffer size!");

        if (cpu)
            copies.push_back ({ deviceFirmwarePath, cpuData, cpuSize, false });

        const bool mainDue = mainCapable && (type == QUELTO_VARNEL_UPGRADE_NETWORK_MAIN || type == QUELTO_VARNEL_UPGRADE_BUNDLE)
                          && unitMainBoard != package->mainBoardVersion;

        if (mainDue)
        {
            const auto& image = package->mainBoardImage.getSize() != 0 ? package->mainBoardImage : package->networkMainBoardImage;

            if (! hasBytes (image.getData(), image.getSize()))
                return refuse ("Invalid main board firmware buffer size!");

            copies.push_back ({ "/root/tmp/board/mainboard.xfw", static_cast<const unsigned char*> (image.getData()), (juce::uint32) image.getSize(), true });
        }

        if (cpu)
            kind = mainDue ? QUELTO_VARNEL_UPGRADE_BUNDLE : QUELTO_VARNEL_UPGRADE_XFW;
    }

    XbeginProgressPlan (2 * (int) copies.size());
    std::vector<juce::HeapBlock<unsigned char>> readBack (copies.size());

    const auto fail = [this, &refuse] (const juce::String& why)
    {
        XendProgressPlan();
        return why.isEmpty() ? false : refuse (why);
    };

    for (size_t i = 0; i < copies.size(); ++i)
    {
        readBack[i].calloc (copies[i].size);

        if (! service->XloadDeviceFile (unit.get(), copies[i].path, copies[i].data, copies[i].size)
            || ! service->XreadDeviceFile (unit.get(), copies[i].path, readBack[i].get(), copies[i].size))
            return fail ("error loading device firmware!");
    }

    for (size_t i = 0; i < copies.size(); ++i)
        if (! xcompareFirmwareCopy (copies[i].data, readBack[i].get(), copies[i].size,
                                    firmwarePrefix + (copies[i].mainBoard ? "Main board" : "CPU FW") + " Validation error at positoin :"))
            return fail ({});

    if (selectKind)
    {
        if (! service->XsendDeviceFirmwareUpgradeSetRequest (unit.get(), kind))
            return fail ("error sending upgrade SETSTR command!");
    }
    else if (cpu && ! service->XsendDeviceFirmwareUpgradeRunRequest (unit.get()))
    {
        return fail ("error sending upgrade Upgrade Run command!");
    }

    XsendAction (C_proxyActionFirmwareState);
    return true;
}
