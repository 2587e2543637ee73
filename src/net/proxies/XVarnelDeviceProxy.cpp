#include "net/proxies/XVarnelDeviceProxy.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XQueltoNetworkConfig.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/images/XQueltoFirmware.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cstring>

std::atomic<juce::uint8> XVarnelDeviceProxy::C_varnelDeviceProxyMode { 0 };
const juce::String XVarnelDeviceProxy::C_logfileFileName ("/root/tmp/quelto_runtime.log");
const juce::String XVarnelDeviceProxy::C_diagnosticZipFileName ("/root/tmp/quelto_log.tar.gz");

namespace
{
    /** The service and a copy of the unit's Varnel record, or nothing. */
    struct VarnelCall
    {
        XVarnelService* service = nullptr;
        std::unique_ptr<XVarnelDeviceID> record;
        explicit operator bool() const noexcept { return service != nullptr && record != nullptr; }
    };

    VarnelCall varnelCall (const XVarnelDeviceProxy& proxy)
    {
        return { XVarnelService::XgetInstance(), proxy.xgetVarnelSnapshot() };
    }

    juce::String dotted (const unsigned char* address)
    {
        return juce::String (address[0]) + "." + juce::String (address[1]) + "." + juce::String (address[2]) + "." + juce::String (address[3]);
    }

    juce::String macTextOf (const unsigned char* mac)
    {
        return juce::MACAddress (mac).toString().toUpperCase();
    }

    template <size_t N>
    std::optional<std::array<unsigned char, N>> bytesOf (const unsigned char* source)
    {
        std::array<unsigned char, N> bytes {};
        std::memcpy (bytes.data(), source, N);
        return bytes;
    }

    /** An image handed over unread carries its file: it is read now, before the transfer. False
        (logged) when that leaves nothing to send. */
    bool loadUnreadFirmware (XQueltoFirmware& firmware)
    {
        if (firmware.XgetSize() > 0 || firmware.sourceFile == juce::File())
            return true;

        juce::String error;

        if (firmware.XloadFirmwareFile (firmware.firmwareType, firmware.sourceFile, error) && firmware.XgetSize() > 0)
            return true;

        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy::XperformRemoteCommand: no firmware image to send " + error);
        return false;
    }
}

//==============================================================================
XVarnelDeviceProxy::XVarnelDeviceProxy (XDeviceID* record) : XPelorandDeviceProxy (record) {}

XVarnelDeviceProxy::~XVarnelDeviceProxy() = default;

std::unique_ptr<XVarnelDeviceID> XVarnelDeviceProxy::xgetVarnelSnapshot() const
{
    auto snapshot = XgetDeviceIDSnapshot();

    if (dynamic_cast<XVarnelDeviceID*> (snapshot.get()) == nullptr)
        return nullptr;

    return std::unique_ptr<XVarnelDeviceID> (static_cast<XVarnelDeviceID*> (snapshot.release()));
}

//==============================================================================
bool XVarnelDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    const int count = values.size();

    if (count >= 3 && count <= 7)
    {
        XPelorandDeviceProxy::XperformRemoteCommand (command, values);
        return false;
    }

    // Its one value, when given, names the online spell it was queued for.
    if (count <= 1 && command == C_proxyCommandOnlineAction)
    {
        XsetProxyReadyStatus (1);
        return true;
    }

    if (count == 0)
    {
        switch (command)
        {
            case C_proxyCommandReset:     return xremoteResetDevice();
            case C_proxyCommandSyncClock: return xsyncDeviceRealTimeClock();
            case C_proxyCommandReadClock: xreadDeviceRealTimeClock(); return true;
            case C_proxyCommandWanQuery:  return xqueryWanDeviceInfo();
            case C_proxyCommandReadValuesAgain: return xreadValuesAgain();

            case C_proxyCommandClearUserData:
            {
                const bool cleared = xperformClearAllUserData();

                if (cleared)
                {
                    if (auto call = varnelCall (*this))
                        call.service->XdisconnectRemoteDevice (call.record.get(), true);

                    XsetProxyOnlineStatus (false);
                }

                return cleared;
            }

            default: break;
        }
    }
    else if (count == 1)
    {
        const auto& value = values.getReference (0);

        switch (command)
        {
            case C_proxyCommandFirmware:
                if (auto* firmware = dynamic_cast<XQueltoFirmware*> (value.getObject()))
                    return loadUnreadFirmware (*firmware) && xloadDeviceFirmware (firmware);

                return false;

            case C_proxyCommandUSBFirmware:
            {
                // Only a Varnel image is a USB upgrade of this unit; anything else is refused.
                auto* firmware = dynamic_cast<XQueltoFirmware*> (value.getObject());

                if (firmware == nullptr || firmware->firmwareType != QUELTO_FIRMWARE_VARNEL)
                {
                    XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy::XperformRemoteCommand: USB upgrade needs a Varnel firmware image");
                    return false;
                }

                return xloadDeviceUSBFirmware (firmware);
            }

            case C_proxyCommandReadRuntimeLog:
                return xreadDeviceFileToLocalFile (C_logfileFileName, value.toString());

            case C_proxyCommandReadDiagnosticArchive:
                return xreadDeviceFileToLocalFile (C_diagnosticZipFileName, value.toString());

            default: break;
        }
    }
    else if (count == 2 && command == C_proxyCommandRecoveryBoot)
    {
        return xbootDeviceIntoRecoveryMode (values.getReference (0).toString(), (int) values.getReference (1));
    }

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}

bool XVarnelDeviceProxy::xqueryWanDeviceInfo()
{
    auto record = xgetVarnelSnapshot();

    if (record == nullptr)
        return false;

    const auto deviceID = record->deviceID;

    // The query runs on a copy: the record is not held locked while the unit is waited for.
    if (auto* service = XVarnelService::XgetInstance())
        service->XsendWanDeviceInfoQueryRequest (*record, deviceID);
    else
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XsendWanDeviceInfoQueryRequest: Error getting device info from device");

    xwithVarnelRecord<bool> (false, [&record] (XVarnelDeviceID& held)
    {
        held.XcopyFromIDObject (record.get(), true);
        return true;
    });

    // A probe's owner reads what the unit said from the record, answered or not.
    if (deviceID == wanProbeDeviceID)
        sendChangeMessage();

    return true;
}

bool XVarnelDeviceProxy::XsetProxyOnlineStatus (bool online)
{
    if (! XBaseProxy::XsetProxyOnlineStatus (online))
        return false;

    XsendAction (C_proxyActionOnlineStatus);
    XsendAction (C_proxyActionOnlineStatus);
    return true;
}

//==============================================================================
void XVarnelDeviceProxy::XfillCardDefinitionIDs (XVarnelDeviceID& record, XVarnelDeviceDefinition* definition)
{
    auto* model = definition != nullptr ? definition->deviceModel : nullptr;

    for (int slot = 0; slot < XVarnelDeviceID::C_slotCount; ++slot)
    {
        const auto card = record.cardObjectID[slot];

        // Card ID 0 is an empty slot; an ID past the table names no board.
        if (model == nullptr)
            record.cardType[slot] = C_unknownCardDefinition;
        else
            record.cardType[slot] = card > 0 && card < XDeviceModelDefinition::C_boardTypeCount ? model->ioBoardIDs[card] : 0;
    }
}

bool XVarnelDeviceProxy::XcheckAndUpdateDeviceID (XDeviceID* fresh)
{
    if (fresh == nullptr)
        return false;

    // The fresh report carries card IDs only: its definition IDs are filled in from the model
    // before the comparison, so an unchanged unit compares equal.
    auto report = fresh->XcloneDeviceID();
    auto* varnelReport = dynamic_cast<XVarnelDeviceID*> (report.get());

    if (varnelReport != nullptr)
        if (auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (varnelReport->deviceModelName)))
            XfillCardDefinitionIDs (*varnelReport, definition);

    const bool cardsChanged = xwithVarnelRecord<bool> (false, [varnelReport] (XVarnelDeviceID& held)
    {
        if (varnelReport == nullptr)
            return true;

        for (int slot = 0; slot < XVarnelDeviceID::C_slotCount; ++slot)
            if (held.cardObjectID[slot] != varnelReport->cardObjectID[slot] || held.cardType[slot] != varnelReport->cardType[slot])
                return true;

        return false;
    });

    const bool changed = XPelorandDeviceProxy::XcheckAndUpdateDeviceID (report.get());

    if (changed)
        XreconstructCachedIOPoints();

    if (cardsChanged)
        XsendAction (C_proxyActionExtendedInfo);

    return changed;
}

void XVarnelDeviceProxy::XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition)
{
    XPelorandDeviceProxy::XsetDeviceDefinitionCache (definition);
    XreconstructCachedIOPoints();
}

void XVarnelDeviceProxy::XreconstructCachedIOPoints()
{
    auto* definition = definitionCache.load();

    if (definition == nullptr || ! definition->IOCARD_CONFIGURABLE)
        return;

    const auto boardOf = [] (juce::int32 id) -> RUZBoardDefinition*
    {
        return id > 0 ? dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) id)) : nullptr;
    };

    const auto countOf = [] (RUZBoardDefinition& board, int type, int behaviour)
    {
        return board.XgetDimensionCount (XConnectivityObjectDefinition::XdimensionKey (3, type, behaviour));
    };

    const juce::ScopedLock sl (stateLock);

    for (auto& row : ioPointCounts)
        row.fill (0);

    auto* record = dynamic_cast<XVarnelDeviceID*> (XgetDeviceIDObject());

    if (record == nullptr)
        return;

    for (int slot = 1; slot < XVarnelDeviceID::C_slotCount; ++slot)
        if (auto* board = boardOf (record->cardType[slot]))
            for (int t = 0; t < 21; ++t)
                for (int b = 0; b < 3; ++b)
                    ioPointCounts[(size_t) t][(size_t) b] += countOf (*board, t, b);

    // A Dante card carries the unit's whole I/O.
    if (auto* dante = boardOf (record->cardType[0]))
        for (int t = 0; t < 21; ++t)
            for (int b = 0; b < 3; ++b)
                ioPointCounts[(size_t) t][(size_t) b] = countOf (*dante, t, b);
}

int XVarnelDeviceProxy::XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior)
{
    if (! juce::isPositiveAndBelow (ioType, 21) || ! juce::isPositiveAndBelow (ioBehavior, 3))
        return 0;

    const juce::ScopedLock sl (stateLock);
    return ioPointCounts[(size_t) ioType][(size_t) ioBehavior];
}

//==============================================================================
bool XVarnelDeviceProxy::XisWanBasedDevice()
{
    return xwithVarnelRecord<bool> (false, [] (XVarnelDeviceID& r) { return r.wanBased; });
}

void XVarnelDeviceProxy::XsetDeviceAsWanBased (bool on)
{
    if (xwithVarnelRecord<bool> (false, [on] (XVarnelDeviceID& r) { r.wanBased = on; return true; }))
        sendChangeMessage();
}

bool XVarnelDeviceProxy::XisFirmwareUpgrading()
{
    return xwithVarnelRecord<bool> (false, [] (XVarnelDeviceID& r) { return r.firmwareUpgrading; });
}

juce::String XVarnelDeviceProxy::XgetDeviceFullVersionString()
{
    const auto text = xwithVarnelRecord<juce::String> ({}, [] (XVarnelDeviceID& r)
    {
        return "CPU (" + r.deviceVersion + ") Main Board (" + r.XextractMainBoardVersionFromVersionString() + ")";
    });

    const juce::ScopedLock sl (stateLock);
    fullVersionText = text;
    return text;
}

bool XVarnelDeviceProxy::XsetDeviceIDStatusFlag (juce::uint32 flags)
{
    juce::uint32 previous = 0;

    {
        const juce::ScopedLock sl (stateLock);

        if (XgetDeviceIDObject() == nullptr)
            return false;

        previous = XgetDeviceIDObject()->statusFlags;
    }

    if (! XDeviceProxy::XsetDeviceIDStatusFlag (flags))
        return false;

    if (((previous ^ flags) & 0x40) != 0)
    {
        xwithVarnelRecord<bool> (false, [flags] (XVarnelDeviceID& r) { r.firmwareUpgrading = (flags & 0x40) != 0; return true; });
        sendChangeMessage();
    }

    if ((previous & 0x100) != 0 && (flags & 0x100) == 0)
        if (auto call = varnelCall (*this))
            call.service->XsendDeviceInfoRequest (call.record.get());

    return true;
}

//==============================================================================
juce::String XVarnelDeviceProxy::XgetDevicePassword()
{
    return xwithVarnelRecord<juce::String> ({}, [] (XVarnelDeviceID& r) { return r.devicePassword; });
}

juce::String XVarnelDeviceProxy::XgetDeviceLocalPassword()
{
    return xwithVarnelRecord<juce::String> ({}, [] (XVarnelDeviceID& r) { return r.localPassword; });
}

bool XVarnelDeviceProxy::XisDeviceHasPassword()
{
    return xwithVarnelRecord<bool> (false, [] (XVarnelDeviceID& r) { return r.devicePassword.isNotEmpty(); });
}

bool XVarnelDeviceProxy::XisDevicePasswordValid()
{
    return xwithVarnelRecord<bool> (false, [] (XVarnelDeviceID& r) { return r.devicePassword.isEmpty() || r.devicePassword == r.localPassword; });
}

bool XVarnelDeviceProxy::XloginToDevice (const juce::String& password, bool force)
{
    return xwithVarnelRecord<bool> (false, [&] (XVarnelDeviceID& r)
    {
        r.localPassword = password;
        return force || r.devicePassword.isEmpty() || password == r.devicePassword;
    });
}

std::optional<XMacAddressBytes> XVarnelDeviceProxy::xgetDanteMacAddress (int i)
{
    return xwithVarnelRecord<std::optional<XMacAddressBytes>> ({}, [i] (XVarnelDeviceID& r) -> std::optional<XMacAddressBytes>
    {
        return juce::isPositiveAndBelow (i, 2) ? bytesOf<6> (r.danteMac[i]) : std::nullopt;
    });
}

std::optional<XIPv4AddressBytes> XVarnelDeviceProxy::xgetDanteIPAddress (int i)
{
    return xwithVarnelRecord<std::optional<XIPv4AddressBytes>> ({}, [i] (XVarnelDeviceID& r) -> std::optional<XIPv4AddressBytes>
    {
        return juce::isPositiveAndBelow (i, 2) ? bytesOf<4> (r.danteIP[i]) : std::nullopt;
    });
}

std::optional<XIPv4AddressBytes> XVarnelDeviceProxy::xgetDanteSubnetMaskAddress (int i)
{
    return xwithVarnelRecord<std::optional<XIPv4AddressBytes>> ({}, [i] (XVarnelDeviceID& r) -> std::optional<XIPv4AddressBytes>
    {
        return juce::isPositiveAndBelow (i, 2) ? bytesOf<4> (r.danteSubnet[i]) : std::nullopt;
    });
}

std::optional<XIPv4AddressBytes> XVarnelDeviceProxy::xgetDanteGatewayAddress (int i)
{
    return xwithVarnelRecord<std::optional<XIPv4AddressBytes>> ({}, [i] (XVarnelDeviceID& r) -> std::optional<XIPv4AddressBytes>
    {
        return juce::isPositiveAndBelow (i, 2) ? bytesOf<4> (r.danteGatewayAddress[i]) : std::nullopt;
    });
}

bool XVarnelDeviceProxy::xgetDanteDHCPEnableFlag (int i)
{
    return xwithVarnelRecord<bool> (false, [i] (XVarnelDeviceID& r) { return juce::isPositiveAndBelow (i, 2) && r.danteDhcp[i] != 0; });
}

std::optional<XIPv4AddressBytes> XVarnelDeviceProxy::XgetDeviceDNSIP()
{
    return xwithVarnelRecord<std::optional<XIPv4AddressBytes>> ({}, [] (XVarnelDeviceID& r) { return bytesOf<4> (r.dnsServer); });
}

bool XVarnelDeviceProxy::XgetDeviceNTPEnabled()
{
    return xwithVarnelRecord<bool> (false, [] (XVarnelDeviceID& r) { return r.ntpEnabled; });
}

juce::String XVarnelDeviceProxy::XgetDeviceTimeZone()
{
    return xwithVarnelRecord<juce::String> ({}, [] (XVarnelDeviceID& r) { return r.timeZone; });
}

//==============================================================================
bool XVarnelDeviceProxy::xbroadcastToUnit (int command, const juce::StringArray& targets, const juce::StringArray& data,
                                           bool allInterfaces, const juce::String& interfaceName)
{
    auto call = varnelCall (*this);

    if (! call)
        return false;

    const auto word = (QueltoVarnelCommandID) command;
    XVarnelStringMessage message;
    message.XinitializeMessage (word);
    message.XaddSegment (word, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_SRC_MAC), call.service->XgetSystemMacText());
    message.XaddSegment (word, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_DEST_MAC), macTextOf (call.record->deviceMac));

    for (int i = 0; i < targets.size(); ++i)
        message.XaddSegment (word, targets[i], data[i]);

    if (! allInterfaces)
        return call.service->xudpSendBroadcastCommandToSpecificInterface (message, interfaceName);

    const bool sent = call.service->xudpSendBroadcastCommandToAllInterfaces (message);

    if (! call.service->xudpSendBroadcastCommand (message))
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommandtoUniverse: Error writing UDP message to remote");

    return sent;
}

bool XVarnelDeviceProxy::xremoteResetDevice()
{
    auto call = varnelCall (*this);

    if (! call)
        return false;

    XVarnelStringMessage reset;
    reset.XinitializeMessage (VARNEL_COMMAND_RESET);
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (call.service->xtcpSendControlCommandAndGetReply (call.record.get(), reset, reply, replyLength))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendSimpleTCPStringCommand: Error sending message");
    return xbroadcastToUnit (VARNEL_COMMAND_RESET, {}, {}, true);
}

bool XVarnelDeviceProxy::xperformClearAllUserData()
{
    auto call = varnelCall (*this);
    const bool cleared = call && call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_RUN, "/Dev/ClearData", "1");

    // Only a unit that accepted holds no design now.
    if (cleared)
        XsetProxyReadyStatus (3);

    return cleared;
}

bool XVarnelDeviceProxy::xperformTCPTest()
{
    tcpTestState = C_testRunning;
    auto call = varnelCall (*this);
    const bool passed = call && call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_RUN, "/Int/TcpTest", "1");
    tcpTestState = passed ? C_testPassed : C_testFailed;
    return passed;
}

bool XVarnelDeviceProxy::xperformUDPTest()
{
    return xperformUDPTestOnInterface ({});
}

bool XVarnelDeviceProxy::xperformUDPTestOnInterface (const juce::String& interfaceName)
{
    udpTestState = C_testRunning;

    if (XgetDeviceIDObject() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, interfaceName.isEmpty() ? "XVarnelService::XperformUdpTest: Null device to send to! Operation aborted!"
                                                           : "XVarnelService::XperformUdpTestOnInterface: Null device to send to! Operation aborted!");
        udpTestState = C_testFailed;
        return false;
    }

    xbroadcastToUnit (VARNEL_COMMAND_RUN, { "/Int/UdpTest" }, { "1" }, interfaceName.isEmpty(), interfaceName);
    lastUDPSendTime = XProxyClock::XnowMs();
    ++udpTestsSent;
    return true;
}

bool XVarnelDeviceProxy::xsetDeviceName (const juce::String& name)
{
    auto call = varnelCall (*this);
    return call && call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_SET_STR, "/Dev/Name", name)
        && call.service->XsendDeviceInfoRequest (call.record.get());
}

bool XVarnelDeviceProxy::xsetDevicePassword (const juce::String& password)
{
    auto call = varnelCall (*this);
    return call && call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_SET_STR, "/Dev/Password", password);
}

bool XVarnelDeviceProxy::xflashDeviceFrontPanel (bool on)
{
    auto call = varnelCall (*this);
    return call && call.service->XsendTCPCommand (call.record.get(), VARNEL_COMMAND_SET, "/Dev/Flash", on ? "1" : "0");
}

bool XVarnelDeviceProxy::xmuteDevice (bool on)
{
    auto call = varnelCall (*this);
    return call && call.service->XsendTCPCommand (call.record.get(), VARNEL_COMMAND_SET, "/Dev/Mute", on ? "1" : "0");
}

bool XVarnelDeviceProxy::xsetDeviceEthernet (XQueltoNetworkConfig* configuration)
{
    auto call = varnelCall (*this);

    if (configuration == nullptr || ! call)
        return false;

    unsigned char record[17] = {};
    std::memcpy (record, configuration->ipAddress, 4);
    std::memcpy (record + 4, configuration->gateway, 4);
    std::memcpy (record + 8, configuration->subnetMask, 4);
    record[12] = configuration->dhcpEnabled != 0 ? 1 : 0;
    std::memcpy (record + 13, configuration->dnsServer, 4);

    bool sent = call.service->XsendTCPBinaryCommand (call.record.get(), VARNEL_COMMAND_UPLOAD, "/Sys/NetworkConfig", record, (juce::int32) sizeof (record));

    // A unit no longer reachable at its old address takes the settings by its MAC.
    if (! sent)
        sent = xbroadcastToUnit (VARNEL_COMMAND_SET_ETHERNET, { "/Sys/Ip", "/Sys/Gateway", "/Sys/Subnet", "/Sys/Dhcp", "/Sys/DNSIp" },
                                 { dotted (configuration->ipAddress), dotted (configuration->gateway), dotted (configuration->subnetMask),
                                   record[12] != 0 ? "1" : "0", dotted (configuration->dnsServer) },
                                 true);

    return sent && call.service->XsendDeviceInfoRequest (call.record.get());
}

bool XVarnelDeviceProxy::xsyncDeviceRealTimeClock()
{
    auto call = varnelCall (*this);
    const auto now = XUtility::XgetCurrentTimeStampUpToSecond();
    juce::String clock;

    if (! call || ! call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_SET_STR, "/Sys/Clock", now)
        || ! call.service->XreadDeviceRTClock (call.record.get(), clock))
        return false;

    XupdateClockStatus (true, clock);
    return true;
}

bool XVarnelDeviceProxy::xreadDeviceRealTimeClock()
{
    auto call = varnelCall (*this);
    juce::String clock;

    if (! call || ! call.service->XreadDeviceRTClock (call.record.get(), clock))
        return false;

    xwithVarnelRecord<bool> (false, [&clock] (XVarnelDeviceID& r) { r.realTimeClockText = clock; return true; });
    XsendAction (C_proxyActionClockRead);
    return true;
}

bool XVarnelDeviceProxy::xsetDNSIP (juce::uint32 address)
{
    auto call = varnelCall (*this);
    const unsigned char bytes[4] = { (unsigned char) (address >> 24), (unsigned char) (address >> 16), (unsigned char) (address >> 8), (unsigned char) address };
    return call && call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_SET_STR, "/Sys/DNSIp", dotted (bytes));
}

bool XVarnelDeviceProxy::xsetTimeZone (bool ntpEnabled, const juce::String& zone)
{
    auto call = varnelCall (*this);
    return call && call.service->XsendTCPStringCommand (call.record.get(), VARNEL_COMMAND_SET_STR, "/Sys/TimeZone", zone)
        && call.service->XsendTCPCommand (call.record.get(), VARNEL_COMMAND_SET, "/Sys/NTPEnable", ntpEnabled ? "1" : "0");
}

//==============================================================================
bool XVarnelDeviceProxy::xloadDeviceFirmware (XQueltoFirmware* firmware)
{
    const auto refuse = [] (const char* why)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XVarnelDeviceProxy::xloadDeviceFirmware: ") + why);
        return false;
    };

    if (firmware == nullptr)
        return refuse ("Null firmware data passed in!");

    if (firmware->firmwareType != QUELTO_FIRMWARE_TAVLIN && firmware->firmwareType != QUELTO_FIRMWARE_VARNEL)
        return refuse ("Invalid firmware type.");

    auto call = varnelCall (*this);

    if (! call)
        return refuse ("Invalid Device ID object");

    const auto size = firmware->XgetSize();

    if (size == 0 || firmware->XgetData() == nullptr)
        return refuse ("Invalid buffer size!");

    juce::HeapBlock<unsigned char> readBack (size, true);
    XbeginProgressPlan (2);

    const auto finish = [this] (bool result)
    {
        XendProgressPlan();
        return result;
    };

    if (! call.service->XloadDeviceFile (call.record.get(), deviceFirmwarePath, firmware->XgetData(), size)
        || ! call.service->XreadDeviceFile (call.record.get(), deviceFirmwarePath, readBack.get(), size))
        return finish (refuse ("error loading device firmware!"));

    if (! xcompareFirmwareCopy (firmware->XgetData(), readBack.get(), size, "XVarnelDeviceProxy::xloadDeviceFirmware: Validation error at positoin :"))
        return finish (false);

    if (! call.service->XsendDeviceFirmwareUpgradeRunRequest (call.record.get()))
        return finish (refuse ("error sending upgrade run command!"));

    finish (true);
    XsendAction (C_proxyActionFirmwareState);
    return true;
}

bool XVarnelDeviceProxy::xcopyAndVerifyFirmware (const std::vector<XFirmwareCopy>& copies, const juce::String& loadErrorText)
{
    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();
    std::vector<juce::HeapBlock<unsigned char>> readBack (copies.size());

    const auto fail = [this] (const juce::String& text)
    {
        if (text.isNotEmpty())
            XLogger::Xlog (XLOG_ERROR, text);

        XendProgressPlan();
        return false;
    };

    for (size_t i = 0; i < copies.size(); ++i)
    {
        readBack[i].calloc (copies[i].size);

        if (unit == nullptr || service == nullptr || ! service->XloadDeviceFile (unit.get(), copies[i].path, copies[i].data, copies[i].size)
            || ! service->XreadDeviceFile (unit.get(), copies[i].path, readBack[i].get(), copies[i].size))
            return fail (loadErrorText);
    }

    for (size_t i = 0; i < copies.size(); ++i)
        if (! xcompareFirmwareCopy (copies[i].data, readBack[i].get(), copies[i].size, copies[i].mismatchText))
            return fail ({});

    return true;
}

bool XVarnelDeviceProxy::xrunFirmwareUpgrade (const std::vector<XFirmwareCopy>& copies, int kind, const juce::String& logPrefix)
{
    XbeginProgressPlan (2 * (int) copies.size());

    if (! xcopyAndVerifyFirmware (copies, logPrefix + "error loading device firmware!"))
        return false;

    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (unit == nullptr || service == nullptr || ! service->XsendDeviceFirmwareUpgradeSetRequest (unit.get(), kind))
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "error sending upgrade SETSTR command!");
        XendProgressPlan();
        return false;
    }

    XsendAction (C_proxyActionFirmwareState);
    return true;
}

bool XVarnelDeviceProxy::xreadDeviceFileToLocalFile (const juce::String& devicePath, const juce::String& localPath,
                                                     std::optional<XArchiveKind> unzipAs)
{
    auto call = varnelCall (*this);

    if (devicePath.isEmpty() || localPath.isEmpty() || ! call)
        return false;

    juce::uint32 size = 0;
    juce::String hash;

    if (! call.service->XreadDeviceFileInfo (call.record.get(), devicePath, size, hash) || size == 0)
        return false;

    // The size is the unit's word: nothing larger than any unit file is taken.
    if (size > C_maxDeviceFileSize)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy->xreadDeviceFileToLocalFile: refused file of " + juce::String (size) + " bytes: " + devicePath);
        return false;
    }

    juce::MemoryBlock data (size);

    if (! call.service->XreadDeviceFile (call.record.get(), devicePath, data.getData(), size))
        return false;

    if (unzipAs.has_value() && XUtility::XisZipData (data.getData(), data.getSize()))
    {
        juce::MemoryBlock unzipped;

        // The archive itself is not what was asked for: one that does not unpack is not stored
        // in its place.
        if (! XUtility::XunzipMemoryToMemory (data.getData(), data.getSize(), unzipped, *unzipAs))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy->xreadDeviceFileToLocalFile: " + devicePath
                                           + " of the unit does not unpack; not stored, the local file is left as it was: " + localPath);
            return false;
        }

        data = std::move (unzipped);
    }

    // Written beside the target and renamed over it: a failed write leaves the old file whole.
    if (! XUtility::XreplaceFileWithData (juce::File (localPath), data.getData(), data.getSize()))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy->xreadDeviceFileToLocalFile: error removing old File:" + localPath);
        return false;
    }

    return true;
}


