#include "net/proxies/XPelorandDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XQueltoNetworkConfig.h"
#include "ids/images/XQueltoFirmware.h"
#include "net/protocols/XPelorandService.h"
#include "services/XUtility.h"

#include <cstring>

namespace
{
    XIPv4AddressBytes bytesOf (const unsigned char* address)
    {
        XIPv4AddressBytes bytes;
        std::memcpy (bytes.data(), address, bytes.size());
        return bytes;
    }

    /** The record holds two Dante interfaces. */
    bool isDanteInterface (int interfaceIndex)
    {
        return interfaceIndex == 0 || interfaceIndex == 1;
    }
}

XPelorandDeviceProxy::XPelorandDeviceProxy (XDeviceID* record) : XDeviceProxy (record)
{
}

XPelorandDeviceProxy::~XPelorandDeviceProxy() = default;

void XPelorandDeviceProxy::XobjectInitialize()
{
    XDeviceProxy::XobjectInitialize();
    fullVersionText = {};
    tcpTestState = C_testIdle;
    udpTestState = C_testIdle;
    udpTestTickCount = -1;
    loopTestRunning = false;
    udpTestsSent = udpTestsReceived = udpTestsLost = 0;

    for (auto& bucket : responseHistogram)
        bucket = 0;

    {
        const juce::ScopedLock sl (loopInterfaceLock);
        loopTestInterface = {};
    }

    const juce::ScopedLock sl (usbLock);
    usbProgressText = {};
    usbProgressFraction = 0.0;
    usbUpgradeRunning = false;
    usbAbortRequest = false;
}

bool XPelorandDeviceProxy::XsetProxyOnlineStatus (bool online)
{
    if (! XBaseProxy::XsetProxyOnlineStatus (online))
        return false;

    XsendAction (C_proxyActionOnlineStatus);
    return true;
}

void XPelorandDeviceProxy::XsetDeviceOnlineStatus (bool online)
{
    const bool changed = xchangeOnlineStatus (online);

    // A unit back on the network is asked at once: a connect that failed while it was away
    // would otherwise refuse it, and its online action with it, for the refusal's 30 ticks. One
    // that was away for less than the offline tolerance (a restart) never went offline: its
    // heartbeats forgive a refusal a few seconds old.
    if (online)
        if (auto* service = XPelorandService::XgetInstance())
            if (const auto record = XgetDeviceIDSnapshot())
            {
                if (changed)
                    service->XforgetRefusalOf (record.get());
                else
                    service->XforgiveOldRefusalOf (record.get());
            }

    if (changed && online)
        XqueueOnlineAction();
    else if (changed)
        XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandOfflineAction, {});
}

bool XPelorandDeviceProxy::XcheckAndUpdateDeviceID (XDeviceID* fresh)
{
    bool upgradingChanged = false, moved = false;

    {
        const juce::ScopedLock sl (stateLock);
        auto* stored = dynamic_cast<XPelorandDeviceID*> (XgetDeviceIDObject());
        auto* reported = dynamic_cast<XPelorandDeviceID*> (fresh);
        upgradingChanged = stored != nullptr && reported != nullptr && stored->firmwareUpgrading != reported->firmwareUpgrading;
        moved = stored != nullptr && fresh != nullptr && stored->deviceIPString != fresh->deviceIPString;
    }

    const bool changed = XDeviceProxy::XcheckAndUpdateDeviceID (fresh);

    // A connect that failed at the new address before the unit was there refuses it no more.
    if (changed && moved)
        if (auto* service = XPelorandService::XgetInstance())
            service->XforgetRefusalOf (fresh);

    if (changed)
        XupdateDeviceFirmwareStatus();

    if (upgradingChanged)
        XsendAction (C_proxyActionFirmwareState);

    return changed;
}

juce::String XPelorandDeviceProxy::XgetDeviceModelDescription()
{
    if (auto* definition = definitionCache.load())
        return definition->description;

    return XDeviceProxy::XgetDeviceModelDescription();
}

int XPelorandDeviceProxy::XgetNetworkViewGUIObjectID()
{
    auto* definition = definitionCache.load();
    return definition != nullptr && definition->deviceModel != nullptr ? definition->deviceModel->networkViewObjectID : 410000;
}

juce::String XPelorandDeviceProxy::XgetDeviceImageName()
{
    if (auto* definition = definitionCache.load())
        return definition->image;

    return C_defaultDeviceImageName;
}

int XPelorandDeviceProxy::XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior)
{
    auto* definition = definitionCache.load();

    if (definition == nullptr || (ioBehavior != 0 && ioBehavior != 1))
        return 0;

    const bool input = ioBehavior == 0;

    switch (ioType)
    {
        case 2:  return input ? definition->NUM_NET_IN : definition->NUM_NET_OUT;
        case 4:  return input ? definition->NUM_IN : definition->NUM_OUT;
        case 5:  return input ? definition->NUM_LOG_IN : definition->NUM_LOG_OUT;
        default: return 0;
    }
}

juce::String XPelorandDeviceProxy::XgetDeviceFullVersionString()
{
    return xwithPelorandRecord<juce::String> ({}, [this] (XPelorandDeviceID& r)
    {
        fullVersionText = "Digital(" + r.deviceVersion + ") Analog(" + juce::String ((unsigned) r.analogBoardID) + ":"
                        + juce::String ((unsigned) r.analogBoardVersion) + ") Panel(" + juce::String ((unsigned) r.panelBoardID) + ":"
                        + juce::String ((unsigned) r.panelBoardVersion) + ")";
        return fullVersionText;
    });
}

bool XPelorandDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    const int count = values.size();

    if (command == C_proxyCommandOnlineAction && count <= 1)
    {
        XsetProxyReadyStatus (1);
        return true;
    }

    if (command == C_proxyCommandOfflineAction && count == 0)
        return true;

    if (count == 0)
    {
        switch (command)
        {
            case C_proxyCommandReset:          return xremoteResetDevice();
            case C_proxyCommandClearUserData:  return xperformClearAllUserData();
            case C_proxyCommandSyncClock:      return xsyncDeviceRealTimeClock();

            case C_proxyCommandTCPTest:
            {
                const bool passed = xperformTCPTest();
                XsendAction (C_proxyActionTCPTest);
                return passed;
            }

            case C_proxyCommandUDPTest:
            {
                const bool sent = xperformUDPTest();
                XsendAction (C_proxyActionUDPTest);
                return sent;
            }

            case C_proxyCommandUDPLoopTestStop:
                // The counters and histogram stay for display.
                loopTestRunning = false;
                udpTestState = C_testIdle;
                XsendAction (C_proxyActionUDPTest);
                return true;

            default: break;
        }
    }
    else if (count == 1)
    {
        const auto& value = values.getReference (0);

        switch (command)
        {
            case C_proxyCommandSetName:     return xsetDeviceName (value.toString());
            case C_proxyCommandFlashPanel:  return xflashDeviceFrontPanel ((bool) value);
            case C_proxyCommandMute:        return xmuteDevice ((bool) value);
            case C_proxyCommandSetPassword: return xsetDevicePassword (value.toString());
            case C_proxyCommandSetDNS:      return xsetDNSIP ((juce::uint32) (juce::int64) value);

            case C_proxyCommandFirmware:
            {
                // Only an image of a kind the unit takes goes anywhere.
                auto* firmware = dynamic_cast<XQueltoFirmware*> (value.getObject());

                if (firmware != nullptr && firmware->firmwareType == QUELTO_FIRMWARE_TAVLIN)
                    return xloadAndroidDeviceFirmware (firmware);

                return firmware != nullptr && xloadDeviceFirmware (firmware);
            }

            case C_proxyCommandUSBFirmware:
            {
                auto* firmware = dynamic_cast<XQueltoFirmware*> (value.getObject());
                return firmware != nullptr && firmware->firmwareType == QUELTO_FIRMWARE_PELORAND && xloadDeviceUSBFirmware (firmware);
            }

            case C_proxyCommandSetNetwork:
                if (auto* configuration = dynamic_cast<XQueltoNetworkConfig*> (value.getObject()))
                    return xsetDeviceEthernet (configuration);

                return false;

            case C_proxyCommandUDPLoopTestStart:
            {
                loopTestRunning = true;
                udpTestsSent = udpTestsReceived = udpTestsLost = 0;

                for (auto& bucket : responseHistogram)
                    bucket = 0;

                const auto interfaceName = value.toString();

                {
                    const juce::ScopedLock sl (loopInterfaceLock);
                    loopTestInterface = interfaceName;
                }

                const bool sent = xperformUDPTestOnInterface (interfaceName);
                XsendAction (C_proxyActionUDPTest);
                return sent;
            }

            default: break;
        }
    }
    else if (count == 2 && command == C_proxyCommandSetTimeZone)
    {
        return xsetTimeZone ((bool) values.getReference (0), values.getReference (1).toString());
    }

    return XDeviceProxy::XperformRemoteCommand (command, values);
}

//==============================================================================
int XPelorandDeviceProxy::XgetMajorVersion (const juce::String& version)
{
    int end = 0;

    while (end < version.length() && ! XUtility::C_versionSeparatorChar.containsChar (version[end]))
        ++end;

    return version.substring (0, end).getIntValue();
}

void XPelorandDeviceProxy::XupdateDeviceFirmwareStatus()
{
    auto* definition = definitionCache.load();
    juce::String unitVersion;

    {
        const juce::ScopedLock sl (stateLock);

        if (definition == nullptr || XgetDeviceIDObject() == nullptr)
            return;

        unitVersion = XgetDeviceIDObject()->deviceVersion;
    }

    const auto reference = definition->deviceModel != nullptr ? definition->deviceModel->cpuFirmwareVersion : juce::String();
    bool outdated = false, incompatible = false;

    if (! XUtility::XcheckDeviceVersion (reference, unitVersion))
    {
        if (unitVersion.isEmpty() || XgetMajorVersion (reference) > XgetMajorVersion (unitVersion))
            incompatible = true;
        else
            outdated = true;
    }

    XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_FIRMWARE_OUTDATED, outdated);
    XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_FIRMWARE_INCOMPATIBLE, incompatible);
}

juce::String XPelorandDeviceProxy::XgetDevicePassword()
{
    return xwithPelorandRecord<juce::String> ({}, [] (XPelorandDeviceID& r) { return r.devicePassword; });
}

juce::String XPelorandDeviceProxy::XgetDeviceLocalPassword()
{
    return xwithPelorandRecord<juce::String> ({}, [] (XPelorandDeviceID& r) { return r.localPassword; });
}

bool XPelorandDeviceProxy::XisDeviceHasPassword()
{
    return xwithPelorandRecord (false, [] (XPelorandDeviceID& r) { return r.devicePassword.isNotEmpty(); });
}

bool XPelorandDeviceProxy::XisDevicePasswordValid()
{
    return xwithPelorandRecord (false, [] (XPelorandDeviceID& r)
    {
        return r.devicePassword.isEmpty() || r.localPassword == r.devicePassword;
    });
}

bool XPelorandDeviceProxy::XloginToDevice (const juce::String& password, bool force)
{
    return xwithPelorandRecord (false, [&] (XPelorandDeviceID& r)
    {
        r.localPassword = password;
        return force || r.devicePassword.isEmpty() || r.devicePassword == password;
    });
}

bool XPelorandDeviceProxy::XisFirmwareUpgrading()
{
    return xwithPelorandRecord (false, [] (XPelorandDeviceID& r) { return r.firmwareUpgrading; });
}

std::optional<XMacAddressBytes> XPelorandDeviceProxy::xgetDanteMacAddress (int)
{
    return std::nullopt;
}

std::optional<XIPv4AddressBytes> XPelorandDeviceProxy::xgetDanteIPAddress (int interfaceIndex)
{
    return xwithPelorandRecord<std::optional<XIPv4AddressBytes>> (std::nullopt, [interfaceIndex] (XPelorandDeviceID& r)
    {
        return isDanteInterface (interfaceIndex) ? std::optional (bytesOf (r.danteIP[interfaceIndex])) : std::nullopt;
    });
}

std::optional<XIPv4AddressBytes> XPelorandDeviceProxy::xgetDanteSubnetMaskAddress (int interfaceIndex)
{
    return xwithPelorandRecord<std::optional<XIPv4AddressBytes>> (std::nullopt, [interfaceIndex] (XPelorandDeviceID& r)
    {
        return isDanteInterface (interfaceIndex) ? std::optional (bytesOf (r.danteSubnet[interfaceIndex])) : std::nullopt;
    });
}

std::optional<XIPv4AddressBytes> XPelorandDeviceProxy::xgetDanteGatewayAddress (int interfaceIndex)
{
    return xwithPelorandRecord<std::optional<XIPv4AddressBytes>> (std::nullopt, [interfaceIndex] (XPelorandDeviceID& r)
    {
        return isDanteInterface (interfaceIndex) ? std::optional (bytesOf (r.danteGatewayAddress[interfaceIndex])) : std::nullopt;
    });
}

bool XPelorandDeviceProxy::xgetDanteDHCPEnableFlag (int interfaceIndex)
{
    return xwithPelorandRecord (false, [interfaceIndex] (XPelorandDeviceID& r)
    {
        return isDanteInterface (interfaceIndex) && r.danteDhcp[interfaceIndex] != 0;
    });
}

std::optional<XIPv4AddressBytes> XPelorandDeviceProxy::XgetDeviceDNSIP()
{
    return xwithPelorandRecord<std::optional<XIPv4AddressBytes>> (std::nullopt, [] (XPelorandDeviceID& r)
    {
        return std::optional (bytesOf (r.dnsServerIP));
    });
}

bool XPelorandDeviceProxy::XgetDeviceNTPEnabled()
{
    return xwithPelorandRecord (false, [] (XPelorandDeviceID& r) { return r.ntpEnabled; });
}

juce::String XPelorandDeviceProxy::XgetDeviceTimeZone()
{
    return xwithPelorandRecord<juce::String> ({}, [] (XPelorandDeviceID& r) { return r.timeZone; });
}

void XPelorandDeviceProxy::XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition)
{
    definitionCache = definition;
    XupdateDeviceFirmwareStatus();
}
