// Firmware upgrades and recoveries of the maker's live units: each checks the file against the
// unit, loads it into the unit's firmware object and hands that to the unit's proxy, which
// transfers it on a processor thread.

#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

namespace
{
    enum FirmwareText
    {
        C_notOnlineText = 210,
        C_invalidTypeText = 213,
        C_loadErrorText = 214,
        C_bootIDNotSupportedText = 301,
        C_notSupportedText = 327,
        C_versionTooOldText = 441,
        C_upgradeCPUFirstText = 442,
        C_upgradeMainBoardText = 443
    };

    /** The generic Pelorand recovery image is built for this boot ID. */
    constexpr juce::uint16 C_genericRecoveryBootID = 0x4040;

    const juce::String& text (FirmwareText row) { return XLiteral::XgetLiteral ((int) row); }
}

//==============================================================================
bool XPelorandPhysicalDevice::xhandOverFirmware (XDeviceProxy& proxy, XProxyCommandType command, juce::String& message)
{
    // The queued command holds its own reference to the image.
    if (xqueue<XPelorandDeviceProxy> (&proxy, command, { juce::var (firmware.get()) }))
        return true;

    message = text (C_loadErrorText);
    return xdropFirmware();
}

bool XPelorandPhysicalDevice::xhandOverUnread (XDeviceProxy& proxy, int type, const juce::File& file, juce::String& message)
{
    // The proxy reads the file itself before the transfer, or refuses.
    firmware->firmwareType = type;
    firmware->sourceFile = file;
    return xhandOverFirmware (proxy, C_proxyCommandFirmware, message);
}

bool XPelorandPhysicalDevice::xdropFirmware()
{
    firmware = nullptr;
    return false;
}

bool XPelorandPhysicalDevice::xcheckOnline (juce::String& message)
{
    if (XisUnitOnline())
        return true;

    message = text (C_notOnlineText);
    return false;
}

template <typename FirmwareClass>
bool XPelorandPhysicalDevice::xupgradeCheckedAgainstBootID (XDeviceProxy& proxy, int type, int checkedType, const juce::File& file,
                                                            juce::String& message)
{
    if (! xcheckOnline (message))
        return false;

    auto& image = xnewFirmware<FirmwareClass>();
    const auto bootID = XgetDeviceBootID (&proxy);

    if (! image.XloadFirmwareFile (type, file, message)
        || (type == checkedType && (bootID == 0 || ! image.XvalidateFirmwareData (bootID, 0, message))))
        return xdropFirmware();

    return xhandOverFirmware (proxy, C_proxyCommandFirmware, message);
}

//==============================================================================
bool XPelorandPhysicalDevice::XreconnectWanDevice()
{
    return false;
}

bool XPelorandPhysicalDevice::XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType, const juce::File& file,
                                                             juce::String& message)
{
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy());
    return proxy != nullptr && xupgradeCheckedAgainstBootID<XQueltoFirmware> (*proxy, type, QUELTO_FIRMWARE_PELORAND, file, message);
}

bool XPelorandPhysicalDevice::XperformDeviceNetworkRecovery (QueltoFirmwareType, const juce::File&, juce::String& message)
{
    if (dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy()) == nullptr)
        return false;

    message = text (C_notSupportedText);
    return false;
}

bool XPelorandPhysicalDevice::XperformDeviceUSBFirmwareRecovery (QueltoVarnelRecoveryType recovery, const juce::String& port,
                                                                 const juce::File& file, juce::String& message)
{
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy());

    // 0: the unit's own image; 1: the generic recovery image.
    if (proxy == nullptr || (int) recovery < 0 || (int) recovery > 1)
        return false;

    auto& image = xnewFirmware<XQueltoFirmware>();
    const auto bootID = XgetDeviceBootID (proxy);

    if (bootID == 0 || ! image.XloadFirmwareFile (QUELTO_FIRMWARE_PELORAND, file, message))
        return xdropFirmware();

    image.XsetSerialPortName (port);

    if (! image.XvalidateFirmwareData ((int) recovery == 0 ? bootID : C_genericRecoveryBootID, 0, message))
        return xdropFirmware();

    // The generic image is made the unit's own.
    if ((int) recovery == 1)
        image.XreplaceFirmwareBootID (bootID);

    return xhandOverFirmware (*proxy, C_proxyCommandUSBFirmware, message);
}

//==============================================================================
bool XVarnelPhysicalDevice::XreconnectWanDevice()
{
    auto* proxy = dynamic_cast<XVarnelDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr || ! proxy->XisWanBasedDevice())
        return false;

    xqueue<XVarnelDeviceProxy> (proxy, C_proxyCommandWanQuery);
    return true;
}

bool XVarnelPhysicalDevice::XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType, const juce::File& file,
                                                           juce::String& message)
{
    auto* proxy = dynamic_cast<XVarnelDeviceProxy*> (XgetDeviceProxy());
    return proxy != nullptr && xupgradeCheckedAgainstBootID<XVarnelFirmware> (*proxy, type, QUELTO_FIRMWARE_VARNEL, file, message);
}

bool XVarnelPhysicalDevice::XperformDeviceNetworkRecovery (QueltoFirmwareType type, const juce::File& file, juce::String& message)
{
    auto* proxy = dynamic_cast<XVarnelDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr || ! xcheckOnline (message))
        return false;

    const auto bootID = XgetDeviceBootID (proxy);

    if ((type != QUELTO_FIRMWARE_VARNEL && type != QUELTO_FIRMWARE_RUDEZ_RECOVERY) || bootID == 0
        || bootID != XVarnelRecoveryFirmware::XValidategetFWFileBootID (file))
    {
        message = text (C_bootIDNotSupportedText);
        return false;
    }

    auto& image = xnewFirmware<XVarnelRecoveryFirmware> (QUELTO_VARNEL_RECOVERY_DSP);
    const bool ready = image.XloadDataFromFirmwareFile (type, file)
                    && (type == QUELTO_FIRMWARE_VARNEL ? image.XprepareVarnelNetworkRecoveryBuffer() : image.XprepareRudezNetworkRecoveryBuffer());

    if (! ready)
    {
        message = text (C_loadErrorText);
        return xdropFirmware();
    }

    return xhandOverFirmware (*proxy, C_proxyCommandFirmware, message);
}

bool XVarnelPhysicalDevice::XperformDeviceUSBFirmwareRecovery (QueltoVarnelRecoveryType recovery, const juce::String& port,
                                                               const juce::File& file, juce::String& message)
{
    auto* proxy = dynamic_cast<XVarnelDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr)
        return false;

    auto& image = xnewFirmware<XVarnelRecoveryFirmware> ((int) recovery);
    const auto bootID = XgetDeviceBootID (proxy);

    if (bootID == 0 || ! image.XloadDataFromFirmwareFile (QUELTO_FIRMWARE_VARNEL, file))
    {
        message = text (C_loadErrorText);
        return xdropFirmware();
    }

    // These recovery kinds carry images for other boards than the unit's own.
    const int kind = (int) recovery;
    const bool anyBoard = kind == 4 || kind == 5 || (kind >= 9 && kind <= 13);
    const auto high = (juce::uint8) (bootID >> 8), low = (juce::uint8) (bootID & 0xff);

    if (! anyBoard && (image.fileBootID[0] != high || image.fileBootID[1] != low))
    {
        message = text (C_invalidTypeText) + juce::String::toHexString ((int) bootID) + "->"
                + juce::String::formatted ("%2x%2x", (unsigned int) image.fileBootID[0], (unsigned int) image.fileBootID[1]);
        return xdropFirmware();
    }

    image.XsetSerialPortName (port);
    return xhandOverFirmware (*proxy, C_proxyCommandUSBFirmware, message);
}

//==============================================================================
bool XTavlinPhysicalDevice::XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType, const juce::File& file,
                                                           juce::String& message)
{
    auto* proxy = dynamic_cast<XTavlinDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr || ! xcheckOnline (message))
        return false;

    auto& image = xnewFirmware<XQueltoFirmware>();

    if (type != QUELTO_FIRMWARE_TAVLIN || ! image.XloadFirmwareFile (QUELTO_FIRMWARE_TAVLIN, file, message))
        return xdropFirmware();

    return xhandOverFirmware (*proxy, C_proxyCommandFirmware, message);
}

//==============================================================================
bool XVarnelDSPPhysicalDevice::XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                                              juce::String& message)
{
    auto* proxy = dynamic_cast<XVarnelDSPDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr || type != QUELTO_FIRMWARE_VARNEL)
        return false;

    const auto bootID = XgetDeviceBootID (proxy);
    const auto mainBoard = XreadIdentity<XVarnelDeviceID> (proxy, std::optional<juce::String>(), [] (XVarnelDeviceID& r)
                                                           { return std::optional (r.XextractMainBoardVersionFromVersionString()); });

    if (bootID == 0 || ! mainBoard.has_value() || ! xcheckOnline (message))
        return false;

    auto& image = xnewFirmware<XVarnelFirmware>();
    const auto handOverIf = [&] (bool loaded) { return loaded ? xhandOverFirmware (*proxy, C_proxyCommandFirmware, message) : xdropFirmware(); };

    switch ((int) upgrade)
    {
        case QUELTO_VARNEL_UPGRADE_NETWORK_MAIN:
        case QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY:
        {
            const bool cpuReady = XUtility::XcheckDeviceVersion (XVarnelFirmware::C_cpuNewUpgradeVersion, proxy->XgetDeviceVersionString());
            const bool mainBoardReady = XVarnelFirmware::XsupportNetworkMainBoardUpgrade (bootID, *mainBoard);

            if (cpuReady && mainBoardReady)
                return handOverIf (image.XloadXFWFirmwareFile ((int) upgrade, file, message));

            // The image stays with the unit: nothing was loaded into it.
            message = text (C_versionTooOldText);

            if (! cpuReady)
                message += text (C_upgradeCPUFirstText);

            if (! mainBoardReady)
                message += text (C_upgradeMainBoardText);

            return false;
        }

        case QUELTO_VARNEL_UPGRADE_XFW:
            return handOverIf (image.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, file, message) && image.XvalidateFirmwareData (bootID, 0, message));

        case QUELTO_VARNEL_UPGRADE_BUNDLE:
        {
            const bool loaded = image.XisFirmwareIncludeCPUAndMain (bootID, file, message)
                                  ? image.XloadFirmwareIncludeCPUAndMain (bootID, QUELTO_FIRMWARE_VARNEL, (int) upgrade, file)
                                  : image.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, file, message);
            return handOverIf (loaded && image.XvalidateFirmwareData (bootID, 0, message));
        }

        case QUELTO_VARNEL_UPGRADE_PLAIN_ZIP:
            return handOverIf (image.XloadDataFromPlainZipFirmwareFile (QUELTO_FIRMWARE_VARNEL, file, (int) upgrade, message));

        default:
            return xhandOverUnread (*proxy, type, file, message);
    }
}

//==============================================================================
template <typename ProxyType>
bool XPelorandPhysicalDevice::xupgradeBundle (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                              juce::String& message, bool handOverUnbundled)
{
    auto* proxy = dynamic_cast<ProxyType*> (XgetDeviceProxy());

    if (proxy == nullptr)
        return false;

    const auto bootID = XgetDeviceBootID (proxy);
    const bool varnelRecord = XreadIdentity<XVarnelDeviceID> (proxy, false, [] (XVarnelDeviceID&) { return true; });

    if (bootID == 0 || ! varnelRecord || ! xcheckOnline (message))
        return false;

    auto& image = xnewFirmware<XVarnelFirmware>();

    if (type != QUELTO_FIRMWARE_VARNEL)
        return xhandOverUnread (*proxy, type, file, message);

    if (! image.XisFirmwareIncludeCPUAndMain (bootID, file, message))
        return handOverUnbundled && xhandOverUnread (*proxy, type, file, message);

    if (image.XloadFirmwareIncludeCPUAndMain (bootID, QUELTO_FIRMWARE_VARNEL, (int) upgrade, file) && image.XvalidateFirmwareData (bootID, 0, message))
        return xhandOverFirmware (*proxy, C_proxyCommandFirmware, message);

    return xdropFirmware();
}

bool XVarnelQVTIOPhysicalDevice::XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                                                juce::String& message)
{
    // A file that is not a bundle is refused; the image stays with the unit.
    return xupgradeBundle<XVarnelQVTIODeviceProxy> (type, upgrade, file, message, false);
}

bool XQVTDorvePhysicalDevice::XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                                             juce::String& message)
{
    return xupgradeBundle<XQVTDorveDeviceProxy> (type, upgrade, file, message, true);
}
