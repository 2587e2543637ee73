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
    const auto cpuMismatch = firmwarePrefix + "CPU FW Validation error at positoin :";
    std::vector<XFirmwareCopy> copies;
    int kind = type;

    if (type == QUELTO_VARNEL_UPGRADE_PLAIN_ZIP)
    {
        if (! hasBytes (cpuData, cpuSize))
            return refuse ("Invalid All IO card firmware buffer size!");

        copies.push_back ({ "/root/tmp/board/io.zip", cpuData, cpuSize, cpuMismatch });
    }
    else if (type == QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY)
    {
        const auto& image = package->frontPanelImage;

        if (! hasBytes (image.getData(), image.getSize()))
            return refuse ("Invalid Front Panel or IO card firmware buffer size!");

        copies.push_back ({ "/root/tmp/board/io-fp.xfw", static_cast<const unsigned char*> (image.getData()), (juce::uint32) image.getSize(), cpuMismatch });
    }
    else
    {
        if (cpu && ! hasBytes (cpuData, cpuSize))
            return refuse ("Invalid CPU firmware buffer size!");

        if (cpu)
            copies.push_back ({ deviceFirmwarePath, cpuData, cpuSize, cpuMismatch });

        const bool mainDue = mainCapable && (type == QUELTO_VARNEL_UPGRADE_NETWORK_MAIN || type == QUELTO_VARNEL_UPGRADE_BUNDLE)
                          && unitMainBoard != package->mainBoardVersion;

        if (mainDue)
        {
            const auto& image = package->mainBoardImage.getSize() != 0 ? package->mainBoardImage : package->networkMainBoardImage;

            if (! hasBytes (image.getData(), image.getSize()))
                return refuse ("Invalid main board firmware buffer size!");

            copies.push_back ({ "/root/tmp/board/mainboard.xfw", static_cast<const unsigned char*> (image.getData()), (juce::uint32) image.getSize(),
                                firmwarePrefix + "Main board Validation error at positoin :" });
        }

        if (cpu)
            kind = mainDue ? QUELTO_VARNEL_UPGRADE_BUNDLE : QUELTO_VARNEL_UPGRADE_XFW;
    }

    XbeginProgressPlan (2 * (int) copies.size());

    if (! xcopyAndVerifyFirmware (copies, firmwarePrefix + "error loading device firmware!"))
        return false;

    const auto fail = [this, &refuse] (const juce::String& why)
    {
        XendProgressPlan();
        return refuse (why);
    };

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
