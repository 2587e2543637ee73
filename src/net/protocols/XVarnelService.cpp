#include "net/protocols/XVarnelService.h"

#include "ids/XVarnelDeviceID.h"
#include "net/XTCPServer.h"
#include "net/XTCPVarnelClient.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

std::atomic<XVarnelService*> XVarnelService::C_Singleton { nullptr };
const juce::String XVarnelService::C_broadcastAddress ("255.255.255.255");

namespace XVarnelServiceDetail
{
    juce::String textOf (const unsigned char* data, juce::uint32 length)
    {
        return data != nullptr ? XUtility::XdecodeUTF8 (data, length) : juce::String();
    }

    /** Texts of a segment whose data may end at a NUL (string coding keeps it out already). */
    int numberOf (const unsigned char* data, juce::uint32 length)
    {
        return XUtility::XatoiText (textOf (data, length));
    }

    bool isOne (const unsigned char* data, juce::uint32 length)
    {
        return length == 1 && data[0] == '1';
    }

    QueltoSystemTargetID rowOf (const unsigned char* target, juce::uint32 length)
    {
        return target != nullptr ? XVarnelMessage::XdetermineTargetID (target, length) : VARNEL_TARGET_NONE;
    }
}

//==============================================================================
XVarnelResetProcessor::~XVarnelResetProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

void XVarnelResetProcessor::run()
{
    const XCLocaleScope cLocale;

    // The "Ok" of the reset request leaves first.
    for (int waited = 0; waited < delayMs && ! threadShouldExit(); waited += 50)
        wait (50);

    if (auto* list = listeners.load(); list != nullptr && ! threadShouldExit())
        list->Xcall ([] (XVarnelControlCommandListener& l) { l.XresetRequestReceived(); });

    listeners = nullptr;
}

//==============================================================================
XVarnelService::XVarnelService (const XVarnelNetworkPlan& networkPlan)
    : juce::Thread ("Varnel Network Service"), plan (networkPlan)
{
}

XVarnelService::~XVarnelService()
{
    XNetworkUtility::XstopThread (resetProcessor, 10000);
    XNetworkUtility::XstopThread (*this, 10000);
}

bool XVarnelService::XstartService (XVarnelNetworkPlan& networkPlan, XDeviceID* system, juce::Array<int>& failedPorts)
{
    if (C_Singleton.load() != nullptr)
        return false;

    auto service = std::unique_ptr<XVarnelService> (new XVarnelService (networkPlan));
    auto& s = *service;

    // The first message of the process builds the static tables, before any network thread.
    s.keepAliveMessage.XinitializeMessage (VARNEL_COMMAND_KEEP_ALIVE);

    const auto makePool = [&] (bool asynchronous, XVarnelProtocolListener* listener, int idleTimeout)
    {
        auto pool = std::make_unique<XTCPVarnelClient>();
        pool->replyTimeoutMs = networkPlan.replyBudgetMs;
        pool->transferFloorBytesPerSecond = networkPlan.transferFloorBytesPerSecond;
        pool->busyRetryDelayMs = networkPlan.busyWaitMs;

        if (idleTimeout != 0)
            pool->idleTimeout = idleTimeout;

        if (listener != nullptr)
            pool->XaddVarnelMessageListener (listener);

        pool->XstartClient (s.keepAliveMessage.XgetBuffer(), s.keepAliveMessage.XgetLength(), asynchronous);
        return pool;
    };

    s.controlPool = makePool (false, &s, 0);
    s.updatePool = makePool (true, &s, 0);
    s.sparePool = makePool (false, nullptr, -1);
    s.udpClient = std::make_unique<XUDPClient>();
    s.udpClient->XstartClient();

    s.systemDevice = system;
    s.systemMacText = system != nullptr ? XUtility::XconvertMacAddressToString (system->deviceMac).toUpperCase().replaceCharacter (':', '-')
                                        : juce::String();
    s.lastHeartbeatStatus = -1;
    s.xupdateSystemHeartBeatAndKeepAliveMessage();
    s.deviceInfoRequestMessage.XinitializeMessage (VARNEL_COMMAND_DEV_INFO);
    s.deviceInfoRequestMessage.XaddSegment (VARNEL_COMMAND_DEV_INFO, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_SRC_MAC), s.systemMacText);
    s.deviceInfoRequestMessage.XaddSegment (VARNEL_COMMAND_DEV_INFO, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_DEST_MAC),
                                            XVarnelMessage::C_systemBroadcastMacString);
    s.XupdateSystemDeviceInfoMessage();

    s.stopRequested = false;
    s.unitRoleEnabled = false;
    s.heartbeatAllowed = false;
    s.deviceFilterEnabled = false;
    s.autoDeviceInfoRequest = true;

    bool ok = false;
    auto server = std::make_unique<XUDPVarnelServer> (networkPlan.serverPort, ok);

    if (ok)
    {
        server->XaddServerListener (&s);
        networkPlan.serverPort = server->XgetPort();
        server->startThread();
        s.udpServer = std::move (server);
    }
    else
    {
        failedPorts.add (networkPlan.serverPort);
    }

    s.plan = networkPlan;
    s.heartbeatActive = s.unitRoleEnabled && s.heartbeatAllowed;
    s.proxyRefreshSwitch = true;
    C_Singleton = service.release();
    C_Singleton.load()->startThread();
    return true;
}

void XVarnelService::XshutdownService()
{
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return;

    // The service thread sends the PC's heartbeat through the UDP client: it ends first.
    XstopService();
    XNetworkUtility::XstopThread (*service, 10000);
    XstopClient();
    C_Singleton = nullptr;
    delete service;
}

void XVarnelService::XstopService()
{
    auto* s = C_Singleton.load();

    if (s == nullptr)
        return;

    s->xsendLastHeartbeat();
    s->xcloseUnitServers();

    if (s->udpServer != nullptr)
        s->udpServer->XstopServer();

    if (s->udpServer != nullptr && XNetworkUtility::XstopThread (*s->udpServer, 120000))
        s->udpServer.reset();

    s->stopRequested = true;
    s->xstopWorkers();
}

void XVarnelService::xstopWorkers()
{
    // Identity requests use the pools: none outlives this.
    const juce::ScopedLock lock (workerLock);

    for (int i = workerThreads.size(); --i >= 0;)
        if (XNetworkUtility::XstopThread (*workerThreads.getUnchecked (i), 120000))
            workerThreads.remove (i);
}

void XVarnelService::XstopClient()
{
    auto* s = C_Singleton.load();

    if (s == nullptr)
        return;

    s->stopRequested = true;
    s->xstopWorkers();

    for (auto* pool : { &s->controlPool, &s->updatePool, &s->sparePool })
    {
        if (*pool == nullptr)
            continue;

        (*pool)->XmarkAllConnectionsInactive();
        (*pool)->XstopClient();
        pool->reset();
    }

    if (s->udpClient != nullptr)
    {
        s->udpClient->XstopClient();
        s->udpClient.reset();
    }
}

void XVarnelService::xsendSystemHeartBeat()
{
    if (udpClient == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendSystemHeartBeat: UDP Client not available. Send Aborted!");
        return;
    }

    xupdateSystemHeartBeatAndKeepAliveMessage();

    if (! xudpSendBroadcastCommand (heartbeatMessage))
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendSystemHeartBeat: Error writing UDP message to remote");
}

void XVarnelService::xsendLastHeartbeat()
{
    // The heartbeat that was going out is sent once more as it ends.
    if (heartbeatActive.exchange (false))
        xsendSystemHeartBeat();
}

int XVarnelService::XgetServerPort() const
{
    return udpServer != nullptr ? udpServer->XgetPort() : 0;
}

//==============================================================================
void XVarnelService::run()
{
    const XCLocaleScope cLocale;

    stopRequested = false;

    try
    {
        while (! threadShouldExit() && ! stopRequested)
        {
            for (int step = 0; step < 20 && ! threadShouldExit() && ! stopRequested; ++step)
                wait (50);

            if (threadShouldExit() || stopRequested)
                break;

            if (heartbeatActive && systemDevice != nullptr)
                xsendSystemHeartBeat();

            {
                const juce::ScopedLock lock (groupLock);

                for (auto& entry : groupDeviceCountdown)
                    if (entry.second >= 0)
                        --entry.second;
            }

            const juce::ScopedLock lock (workerLock);

            for (int i = workerThreads.size(); --i >= 0;)
                if (! workerThreads.getUnchecked (i)->isThreadRunning())
                    workerThreads.remove (i);
        }
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->run: Exception detected! Skipping...");
    }
}

//==============================================================================
void XVarnelService::xupdateSystemHeartBeatAndKeepAliveMessage()
{
    const juce::ScopedLock lock (statusLock);
    const auto status = systemDevice != nullptr ? (juce::int32) systemDevice->statusFlags : 0;

    if (systemDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xupdateSystemHeartBeatAndKeepAliveMessage: cannot create system heartbeat message");
        return;
    }

    if (status == lastHeartbeatStatus)
        return;

    const auto path = [] (QueltoSystemTargetID row) { return XVarnelMessage::XgetSystemTargetString (row); };
    const auto& pc = *systemDevice;

    heartbeatMessage.XinitializeMessage (VARNEL_COMMAND_HEART_BEAT);
    const auto add = [&] (QueltoSystemTargetID row, const juce::String& value) { heartbeatMessage.XaddSegment (VARNEL_COMMAND_HEART_BEAT, path (row), value); };
    add (VARNEL_TARGET_SRC_MAC, systemMacText);
    add (VARNEL_TARGET_DEST_MAC, XVarnelMessage::C_systemBroadcastMacString);
    add (VARNEL_TARGET_CTRL_PORT, juce::String (plan.controlPort));
    add (VARNEL_TARGET_STATUS, juce::String (status));
    add (VARNEL_TARGET_IP, pc.deviceIPString);
    add (VARNEL_TARGET_MODEL, pc.deviceModelName);
    add (VARNEL_TARGET_GATEWAY, XUtility::XconvertIpAddressToString (pc.deviceGateway));
    add (VARNEL_TARGET_SUBNET, XUtility::XconvertIpAddressToString (pc.deviceSubnetMask));
    add (VARNEL_TARGET_DHCP, pc.dhcpEnabled != 0 ? "1" : "0");

    keepAliveReplyMessage.XinitializeMessage (VARNEL_COMMAND_KEEP_ALIVE);
    keepAliveReplyMessage.userFlag = 0;
    keepAliveReplyMessage.XaddNumericSystemSegment (VARNEL_COMMAND_KEEP_ALIVE, VARNEL_TARGET_UPDATE_PORT, plan.updatePort);
    keepAliveReplyMessage.XaddNumericSystemSegment (VARNEL_COMMAND_KEEP_ALIVE, VARNEL_TARGET_STATUS, status);
    lastHeartbeatStatus = status;
}

void XVarnelService::XupdateSystemDeviceInfoMessage()
{
    if (systemDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XupdateSystemDeviceInfoMessage: cannot create system device info message");
        return;
    }

    const auto& pc = *systemDevice;
    const auto mac = [] (const unsigned char* bytes) { return XUtility::XconvertMacAddressToString (bytes).toUpperCase().replaceCharacter (':', '-'); };
    auto& m = systemDeviceInfoMessage;
    m.XinitializeMessage (VARNEL_COMMAND_OK);
    const auto add = [&m] (int row, const juce::String& value) { m.XaddSegment (VARNEL_COMMAND_OK, XVarnelMessage::XgetSystemTargetString (row), value); };

    add (VARNEL_TARGET_SRC_MAC, mac (pc.deviceMac));
    add (VARNEL_TARGET_DEST_MAC, XVarnelMessage::C_systemBroadcastMacString);
    add (VARNEL_TARGET_IP, pc.deviceIPString);
    add (VARNEL_TARGET_GATEWAY, XUtility::XconvertIpAddressToString (pc.deviceGateway));
    add (VARNEL_TARGET_SUBNET, XUtility::XconvertIpAddressToString (pc.deviceSubnetMask));
    add (VARNEL_TARGET_DHCP, pc.dhcpEnabled != 0 ? "1" : "0");
    add (VARNEL_TARGET_MAC, mac (pc.deviceMac));
    add (VARNEL_TARGET_MODEL, pc.deviceModelName);
    add (VARNEL_TARGET_NAME, pc.deviceName);
    add (VARNEL_TARGET_CTRL_PORT, juce::String (plan.controlPort));
    add (VARNEL_TARGET_UPDATE_PORT, juce::String (plan.updatePort));
    add (VARNEL_TARGET_VERSION, pc.XgetDeviceVersion());

    if (auto* varnel = dynamic_cast<const XVarnelDeviceID*> (&pc))
    {
        add (VARNEL_TARGET_DNS_IP, XUtility::XconvertIpAddressToString (varnel->dnsServer));
        add (VARNEL_TARGET_TIME_ZONE, varnel->timeZone);
        add (VARNEL_TARGET_NTP_ENABLE, varnel->ntpEnabled ? "1" : "0");

        if (varnel->serialNumber.isNotEmpty())
            add (VARNEL_TARGET_SERIAL_NUMBER, varnel->serialNumber);

        add (VARNEL_TARGET_PASSWORD, varnel->devicePassword);
        add (VARNEL_TARGET_MAIN_BOARD_VERSION, varnel->XextractMainBoardVersionFromVersionString());
        add (VARNEL_TARGET_CARD_ID_DANTE, juce::String (varnel->cardObjectID[0]));

        for (int slot = 1; slot <= XVarnelDeviceID::C_optionSlotCount; ++slot)
            if (varnel->cardObjectID[slot] != 0)
                add (VARNEL_TARGET_CARD_ID_1 + slot - 1, juce::String (varnel->cardObjectID[slot]));

        add (VARNEL_TARGET_DANTE1_MAC, mac (varnel->danteMac[0]));

        for (int slot = 1; slot <= XVarnelDeviceID::C_optionSlotCount; ++slot)
            if (varnel->cardObjectID[slot] != 0)
                add (VARNEL_TARGET_CARD_VERSION_1 + slot - 1, varnel->cardVersion[slot]);

        add (VARNEL_TARGET_SAMPLING_RATE, juce::String (varnel->samplingRate));

        if (varnel->recoveryCapable)
            add (VARNEL_TARGET_RECOVERY, "1");

        if (varnel->thirdPartyControl)
            add (VARNEL_TARGET_3RD_PARTY_CTL, "1");
    }
}

//==============================================================================
bool XVarnelService::xudpSendBroadcastCommand (XVarnelMessage& message)
{
    const auto send = [&] (const juce::String& destination)
    {
        return udpClient != nullptr && udpClient->XsendMessage (destination, plan.unitUDPPort, udpClient->interfaceLocalPort,
                                                                message.XgetBuffer(), message.XgetLength()) == 1;
    };

    const auto broadcast = systemDevice != nullptr ? systemDevice->deviceBroadcastString : plan.broadcastIP;

    if (message.XgetBuffer() == nullptr || message.XgetLength() == 0 || udpClient == nullptr || ! send (broadcast))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommand: Error writing UDP message to remote");
        return false;
    }

    if (broadcast != plan.broadcastIP && ! send (plan.broadcastIP))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommand: Error writing UDP message to " + plan.broadcastIP);
        return false;
    }

    return true;
}

bool XVarnelService::xudpSendBroadcastCommandToAllInterfaces (XVarnelMessage& message)
{
    if (message.XgetBuffer() == nullptr || message.XgetLength() == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommandToAllInterfaces: empty message. Abort!");
        return false;
    }

    if (udpClient == nullptr)
        return false;

    const auto& interfaces = XSystemSetting::C_Singleton.localInterfaces;

    // Without listed interfaces the message goes to the plan's broadcast address.
    if (interfaces.isEmpty())
    {
        if (udpClient->XsendMessage (plan.broadcastIP, plan.unitUDPPort, udpClient->interfaceLocalPort, message.XgetBuffer(), message.XgetLength()) == 1)
            return true;

        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    }

    for (const auto& interfaceIP : interfaces)
    {
        auto broadcast = plan.interfaceBroadcastIP;

        if (broadcast.isEmpty())
            broadcast = juce::IPAddress::getInterfaceBroadcastAddress (juce::IPAddress (interfaceIP)).toString();

        if (udpClient->XsendMessageToInterface (broadcast, interfaceIP, plan.unitUDPPort, message.XgetBuffer(), message.XgetLength()) != 1)
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to interface :" + interfaceIP);
    }

    return true;
}

bool XVarnelService::xudpSendBroadcastCommandToSpecificInterface (XVarnelMessage& message, const juce::String& interfaceIP)
{
    if (message.XgetBuffer() == nullptr || message.XgetLength() == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommandToSpecificInterfaces: empty message. Abort!");
        return false;
    }

    if (udpClient == nullptr)
        return false;

    const auto from = XSystemSetting::C_Singleton.localInterfaces.contains (interfaceIP) ? interfaceIP : XUDPClientConnection::C_emptyInterfaceIP;
    const auto to = plan.interfaceBroadcastIP.isNotEmpty() ? plan.interfaceBroadcastIP : plan.broadcastIP;

    if (udpClient->XsendMessageToInterface (to, from, plan.unitUDPPort, message.XgetBuffer(), message.XgetLength()) == 1)
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVarnelService::xudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to interface :" + interfaceIP);
    return false;
}

bool XVarnelService::xcheckUDPSourceMac (const unsigned char* text, juce::uint32 length, juce::uint64& deviceID) const
{
    if (text == nullptr)
        return false;

    // The PC's own datagram coming back.
    if (systemMacText.isNotEmpty() && length == (juce::uint32) systemMacText.length()
        && std::memcmp (text, systemMacText.toRawUTF8(), length) == 0)
        return false;

    juce::uint32 end = 0;

    while (end < length && text[end] != 0)
        ++end;

    unsigned char mac[6] = {};

    if (! XUtility::XconvertStringToMacAddress (XVarnelServiceDetail::textOf (text, end), mac))
        return false;

    deviceID = 0;

    for (int i = 0; i < 6; ++i)
        deviceID = (deviceID << 8) | mac[i];

    return true;
}

bool XVarnelService::xcheckDestination (const unsigned char* data, juce::uint32 length) const
{
    if (data == nullptr)
        return false;

    const auto matches = [&] (const juce::String& text)
    {
        return length == (juce::uint32) text.length() && std::memcmp (data, text.toRawUTF8(), length) == 0;
    };

    return (systemMacText.isNotEmpty() && matches (systemMacText)) || matches (XVarnelMessage::C_systemBroadcastMacString);
}

//==============================================================================
void XVarnelService::XudpMessageHandler (juce::MemoryBlock& block, unsigned int length, unsigned char*)
{
    length = (unsigned int) juce::jmin ((size_t) length, block.getSize());
    const auto command = XVarnelMessage::XobtainValidateCommandID (block.getData(), length);
    // Who sent it: for the lines that drop it, and for a heartbeat's unit, whose record follows
    // only what is heard at its own address.
    const auto sender = XUDPServer::XcurrentSender();
    const auto from = sender.isNotEmpty() ? " from " + sender : juce::String();

    if (command == VARNEL_COMMAND_NONE)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Invalid command" + from + ". Skipping message");
        return;
    }

    auto message = XVarnelMessage::XcreateMessageForCommand (command);
    const bool parsed = message->XinterpretMessageBuffer (block.getData(), length);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    switch (command)
    {
        case VARNEL_COMMAND_HEART_BEAT:
            if (parsed)
                xhandleHeartBeatMessage (*message, bytes, length);
            else
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Error processing heartbeat message" + from);
            break;

        case VARNEL_COMMAND_RUN:
            if (parsed)
                xhandleUDPRunMessage (*message, bytes, length);
            else
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Error processing UDP Run message" + from);
            break;

        case VARNEL_COMMAND_RESET:
            if (parsed)
                xhandleUDPResetMessage (*message, bytes, length);
            else
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Error processing UDP device reset message" + from);
            break;

        case VARNEL_COMMAND_SET_ETHERNET:
            if (parsed)
                xhandleUDPEthernetMessage (*message, bytes, length);
            else
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Error processing UDP device ethernet setup message" + from);
            break;

        default:
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Unexpected Message Command for UDP" + from + ":" + juce::String ((int) command));
            break;
    }
}

void XVarnelService::xhandleHeartBeatMessage (XVarnelMessage& message, const unsigned char* bytes, juce::uint32 length)
{
    using namespace XVarnelServiceDetail;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    juce::uint64 deviceID = 0;
    bool sourceChecked = false, destinationSeen = false;

    // Up to the destination: the source gives the unit, the destination must be the PC or all.
    while (! destinationSeen && message.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        const auto row = rowOf (target, targetLength);

        if (row == VARNEL_TARGET_SRC_MAC && ! sourceChecked)
        {
            sourceChecked = true;

            if (! xcheckUDPSourceMac (data, dataLength, deviceID))
                return;
        }
        else if (row == VARNEL_TARGET_DEST_MAC)
        {
            if (! xcheckDestination (data, dataLength))
                return;

            destinationSeen = true;
        }
    }

    if (! destinationSeen)
        return;

    juce::String ip;
    int controlPort = 0;
    juce::uint32 status = 0;
    bool haveIP = false, havePort = false, haveStatus = false;

    while (! (haveIP && havePort && haveStatus) && message.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        switch (rowOf (target, targetLength))
        {
            case VARNEL_TARGET_IP:        ip = textOf (data, dataLength); haveIP = true; break;
            case VARNEL_TARGET_CTRL_PORT: controlPort = numberOf (data, dataLength); havePort = true; break;
            case VARNEL_TARGET_STATUS:    status = (juce::uint32) numberOf (data, dataLength); haveStatus = true; break;
            default: break;
        }
    }

    if (deviceID == 0 || ip.isEmpty() || controlPort == 0)
        return;

    xupdateGroupDeviceOnlineStatus (deviceID, ip);

    if (deviceFilterEnabled && ! allowedDeviceIDs.contains (deviceID))
        return;

    bool ignore = false, newUnit = false, requestInfo = false;
    const auto sender = XUDPServer::XcurrentSender();
    deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XDeviceHeartBeatReceived (deviceID, ignore, newUnit, requestInfo, sender); });

    if (ignore)
        return;

    const auto online = [&]
    {
        deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XupdateDeviceOnlineCount (deviceID, status); });
    };

    if (! newUnit && ! requestInfo)
    {
        online();
        return;
    }

    // Second pass over every segment for what a new unit or a failed request needs.
    juce::String gateway, subnet, model;
    bool dhcp = false;
    message.XinterpretMessageBuffer (bytes, length);

    while (message.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        switch (rowOf (target, targetLength))
        {
            case VARNEL_TARGET_GATEWAY: gateway = textOf (data, dataLength); break;
            case VARNEL_TARGET_SUBNET:  subnet = textOf (data, dataLength); break;
            case VARNEL_TARGET_DHCP:    dhcp = isOne (data, dataLength); break;
            case VARNEL_TARGET_MODEL:   model = textOf (data, dataLength); break;
            default: break;
        }
    }

    if (newUnit)
        deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XNewDeviceHeartBeatReceived (deviceID, model, ip, gateway, subnet, dhcp, controlPort); });

    // The identity request runs beside the path that receives heartbeats, so that a unit that
    // never answers holds no one else's heartbeats up; it reports the online count when done.
    // A unit heard again is tried again, whatever its last failed connect left (one that went
    // away and came back would otherwise stay refused for the refusal's time), and one heard
    // again after going offline is asked over a live link too: it may have restarted as another.
    bool awaited = false;

    if (requestInfo)
        deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { awaited = awaited || l.XisIdentityAwaited (deviceID); });

    if (requestInfo && autoDeviceInfoRequest && controlPool != nullptr
        && (awaited || ! controlPool->XcheckTCPConnectionExists (deviceID, ip, controlPort)))
    {
        controlPool->XforgetRefusal (deviceID, ip, controlPort);

        if (xstartIdentityRequest ({ deviceID, ip, gateway, subnet, controlPort, status, dhcp, sender }))
            return;

        if (awaited)
            deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XidentityRequestNotStarted (deviceID, sender); });
    }

    online();
}

//==============================================================================
class XVarnelService::XIdentityRequest : public juce::Thread
{
public:
    XIdentityRequest (XVarnelService& owner, const XHeartbeatUnit& heartbeat)
        : juce::Thread ("Varnel Identity Request"), service (owner), unit (heartbeat)
    {
    }

    ~XIdentityRequest() override
    {
        XNetworkUtility::XstopThread (*this, 10000);
    }

    void run() override
    {
        const XCLocaleScope cLocale;

        service.xrequestIdentity (unit, *this);
    }

private:
    XVarnelService& service;
    const XHeartbeatUnit unit;
};

int XVarnelService::XgetIdentityRequestCount() const
{
    const juce::ScopedLock lock (identityLock);
    return identityRequests;
}

bool XVarnelService::xstartIdentityRequest (const XHeartbeatUnit& unit)
{
    {
        const juce::ScopedLock lock (identityLock);
        const auto found = identityRequestsByAddress.find (unit.ip);
        const int atAddress = found != identityRequestsByAddress.end() ? found->second : 0;

        if (identityRequests >= C_maximumIdentityRequests || atAddress >= C_identityRequestsPerAddress)
        {
            // Once until a request is started again: a flood of heartbeats would fill the log.
            if (! identityRefusalLogged)
                XLogger::Xlog (XLOG_WARNING, "XVarnelService::xhandleHeartBeatMessage: Identity request to " + unit.ip + " for "
                                                 + juce::String (unit.deviceID) + " not sent: " + juce::String (identityRequests)
                                                 + " requests run, " + juce::String (atAddress) + " of them to that address");

            identityRefusalLogged = true;
            return false;
        }

        ++identityRequests;
        ++identityRequestsByAddress[unit.ip];
        identityRefusalLogged = false;
    }

    bool started = false;

    {
        const juce::ScopedLock lock (workerLock);

        if (! stopRequested)
        {
            auto* worker = workerThreads.add (new XIdentityRequest (*this, unit));
            started = worker->startThread();
        }
    }

    if (! started)
    {
        const juce::ScopedLock lock (identityLock);
        --identityRequests;

        if (--identityRequestsByAddress[unit.ip] <= 0)
            identityRequestsByAddress.erase (unit.ip);
    }

    return started;
}

void XVarnelService::xrequestIdentity (const XHeartbeatUnit& unit, juce::Thread& worker)
{
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;
    const int received = controlPool != nullptr
                             ? controlPool->XsendMessageAndGetReply (unit.deviceID, unit.ip, unit.controlPort, true, deviceInfoRequestMessage.XgetBuffer(),
                                                                     deviceInfoRequestMessage.XgetLength(), reply, replyLength, plan.identityRequestLimitMs)
                             : -1;

    // A request cut short by the service's stop reports nothing: its listeners are going.
    if (! worker.threadShouldExit())
    {
        XVarnelStringMessage answer;

        // The answer comes from the address the request went to.
        if (received > 0 && answer.XinterpretMessageBuffer (reply.getData(), replyLength))
        {
            xhandleDeviceInfoReplyMessage (answer, unit.ip);
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::xhandleHeartBeatMessage: Error getting device info from device");
            deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l)
            {
                l.XUpdateDeviceIPConfigAfterFailed (unit.deviceID, unit.ip, unit.gateway, unit.subnet, unit.dhcp, unit.sender);
            });
        }

        deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XupdateDeviceOnlineCount (unit.deviceID, unit.status); });
    }

    const juce::ScopedLock lock (identityLock);
    --identityRequests;

    if (--identityRequestsByAddress[unit.ip] <= 0)
        identityRequestsByAddress.erase (unit.ip);
}

void XVarnelService::xhandleUDPRunMessage (XVarnelMessage& message, const unsigned char*, juce::uint32)
{
    using namespace XVarnelServiceDetail;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    juce::uint64 deviceID = 0;
    juce::String senderMac;
    bool sourceChecked = false, test = false, answer = false;

    while (message.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        switch (rowOf (target, targetLength))
        {
            case VARNEL_TARGET_SRC_MAC:
                if (sourceChecked)
                    break;

                sourceChecked = true;

                if (! xcheckUDPSourceMac (data, dataLength, deviceID))
                    return;

                senderMac = textOf (data, dataLength);
                break;

            case VARNEL_TARGET_DEST_MAC:
                if (! xcheckDestination (data, dataLength))
                    return;

                break;

            case VARNEL_TARGET_UDP_TEST:      test = true; break;
            case VARNEL_TARGET_UDP_TEST_RESP: answer = true; break;
            default: break;
        }
    }

    if (test && senderMac.isNotEmpty())
    {
        XVarnelStringMessage response;
        response.XinitializeMessage (VARNEL_COMMAND_RUN);
        response.XaddSegment (VARNEL_COMMAND_RUN, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_SRC_MAC), systemMacText);
        response.XaddSegment (VARNEL_COMMAND_RUN, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_DEST_MAC), senderMac);
        response.XaddSegment (VARNEL_COMMAND_RUN, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_UDP_TEST_RESP), "1");
        xudpSendBroadcastCommandToAllInterfaces (response);
        return;
    }

    if (answer && deviceID != 0)
        deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XDeviceUDPTestResultReceived (deviceID); });
}

void XVarnelService::xhandleUDPResetMessage (XVarnelMessage& message, const unsigned char*, juce::uint32)
{
    using namespace XVarnelServiceDetail;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    juce::uint64 deviceID = 0;
    bool sourceOk = false, sourceChecked = false, destinationOk = false;

    while (message.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        const auto row = rowOf (target, targetLength);

        if (row == VARNEL_TARGET_SRC_MAC && ! sourceChecked)
        {
            sourceChecked = true;
            sourceOk = xcheckUDPSourceMac (data, dataLength, deviceID);

            if (! sourceOk)
                break;
        }
        else if (row == VARNEL_TARGET_DEST_MAC)
        {
            destinationOk = xcheckDestination (data, dataLength);

            if (! destinationOk)
                break;
        }
    }

    bool expected = false;

    if (sourceOk && destinationOk && resetPending.compare_exchange_strong (expected, true))
        controlListeners.Xcall ([] (XVarnelControlCommandListener& l) { l.XresetRequestReceived(); });

    if (! resetPending)
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Error processing UDP device reset message");
}

void XVarnelService::xhandleUDPEthernetMessage (XVarnelMessage& message, const unsigned char*, juce::uint32)
{
    using namespace XVarnelServiceDetail;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    juce::uint64 deviceID = 0;
    bool sourceOk = false, sourceChecked = false, destinationOk = false, addressFailed = false, dhcp = true;
    unsigned char ip[4] = {}, gateway[4] = {}, subnet[4] = {}, dns[4] = {};

    while (! addressFailed && message.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        const auto text = textOf (data, dataLength);

        switch (rowOf (target, targetLength))
        {
            case VARNEL_TARGET_SRC_MAC:
                if (! sourceChecked)
                {
                    sourceChecked = true;
                    sourceOk = xcheckUDPSourceMac (data, dataLength, deviceID);
                }
                break;

            case VARNEL_TARGET_DEST_MAC: destinationOk = xcheckDestination (data, dataLength); break;
            case VARNEL_TARGET_IP:       addressFailed = ! XUtility::XconvertStringToIPAddress (text, ip); break;
            case VARNEL_TARGET_GATEWAY:  addressFailed = ! XUtility::XconvertStringToIPAddress (text, gateway); break;
            case VARNEL_TARGET_SUBNET:   addressFailed = ! XUtility::XconvertStringToIPAddress (text, subnet); break;
            case VARNEL_TARGET_DNS_IP:   addressFailed = ! XUtility::XconvertStringToIPAddress (text, dns); break;
            case VARNEL_TARGET_DHCP:     dhcp = isOne (data, dataLength); break;
            default: break;
        }
    }

    if (sourceOk && destinationOk && ! addressFailed)
        controlListeners.Xcall ([&] (XVarnelControlCommandListener& l) { l.XethernetSetupReceived (ip, gateway, subnet, dhcp, dns); });
    else
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XudpMessageHandler: Error processing UDP device ethernet setup message");
}

//==============================================================================
XVarnelService::XDeviceInfoReading XVarnelService::xreadDeviceInfoReply (XVarnelMessage& reply, XVarnelDeviceID& record) const
{
    using namespace XVarnelServiceDetail;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    bool sourceChecked = false, destinationChecked = false;
    XDeviceInfoReading reading;

    while (reply.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data == nullptr)
            continue;

        const auto row = rowOf (target, targetLength);
        const auto text = textOf (data, dataLength);

        if (row == VARNEL_TARGET_SRC_MAC && ! sourceChecked)
        {
            sourceChecked = true;

            if (! xcheckUDPSourceMac (data, dataLength, reading.unitID))
                break;

            continue;
        }

        if (row == VARNEL_TARGET_DEST_MAC && ! destinationChecked)
        {
            destinationChecked = true;
            reading.addressedToPC = xcheckDestination (data, dataLength);

            // An answer meant for another PC is not read further.
            if (! reading.addressedToPC)
                break;

            continue;
        }

        unsigned char bytes[6] = {};

        switch (row)
        {
            case VARNEL_TARGET_IP:
                reading.ipText = text;

                if (XUtility::XconvertStringToIPAddress (text, bytes))
                    record.XsetDeviceIP (bytes);
                break;

            case VARNEL_TARGET_GATEWAY:
                if (XUtility::XconvertStringToIPAddress (text, bytes))
                    std::memcpy (record.deviceGateway, bytes, 4);
                break;

            case VARNEL_TARGET_SUBNET:
                if (XUtility::XconvertStringToIPAddress (text, bytes))
                {
                    std::memcpy (record.deviceSubnetMask, bytes, 4);
                    // Setting the address the record holds now refreshes the broadcast address.
                    unsigned char ip[4];
                    std::memcpy (ip, record.deviceIP, 4);
                    record.XsetDeviceIP (ip);
                }
                break;

            case VARNEL_TARGET_DHCP:        record.dhcpEnabled = isOne (data, dataLength) ? 1 : 0; break;
            // A port of 0 leaves the one the record holds.
            case VARNEL_TARGET_CTRL_PORT:   if (const int port = numberOf (data, dataLength); port != 0) record.controlPort = port; break;
            case VARNEL_TARGET_UPDATE_PORT: if (const int port = numberOf (data, dataLength); port != 0) record.updatePort = port; break;

            case VARNEL_TARGET_MAC:
                if (XUtility::XconvertStringToMacAddress (text, bytes))
                {
                    std::memcpy (record.deviceMac, bytes, 6);
                    reading.unitID = 0;

                    for (int i = 0; i < 6; ++i)
                        reading.unitID = (reading.unitID << 8) | bytes[i];

                    reading.macID = reading.unitID;
                }
                break;

            case VARNEL_TARGET_VERSION:      record.deviceVersion = text; break;
            case VARNEL_TARGET_DANTE1_MAC:   if (XUtility::XconvertStringToMacAddress (text, bytes)) std::memcpy (record.danteMac[0], bytes, 6); break;
            case VARNEL_TARGET_DANTE2_MAC:   if (XUtility::XconvertStringToMacAddress (text, bytes)) std::memcpy (record.danteMac[1], bytes, 6); break;
            case VARNEL_TARGET_TIME_ZONE:    record.timeZone = text; break;
            case VARNEL_TARGET_NTP_ENABLE:   record.ntpEnabled = isOne (data, dataLength); break;
            case VARNEL_TARGET_DNS_IP:       if (XUtility::XconvertStringToIPAddress (text, bytes)) std::memcpy (record.dnsServer, bytes, 4); break;
            case VARNEL_TARGET_MODEL:        record.deviceModelName = text; break;
            case VARNEL_TARGET_NAME:         record.deviceName = text; break;
            case VARNEL_TARGET_PASSWORD:     record.devicePassword = text; break;
            case VARNEL_TARGET_CARD_ID_DANTE: record.cardObjectID[0] = numberOf (data, dataLength); break;
            case VARNEL_TARGET_MAIN_BOARD_VERSION: record.XsetDeviceMainBoardVersion (text); break;
            case VARNEL_TARGET_SERIAL_NUMBER: record.XsetDeviceSerialNumber (text); break;
            case VARNEL_TARGET_SAMPLING_RATE: record.samplingRate = numberOf (data, dataLength); break;
            case VARNEL_TARGET_RECOVERY:     record.recoveryCapable = isOne (data, dataLength); break;
            case VARNEL_TARGET_3RD_PARTY_CTL: record.thirdPartyControl = isOne (data, dataLength); break;

            default:
                if (row >= VARNEL_TARGET_CARD_ID_1 && row < VARNEL_TARGET_CARD_ID_1 + XVarnelDeviceID::C_optionSlotCount)
                    record.cardObjectID[row - VARNEL_TARGET_CARD_ID_1 + 1] = numberOf (data, dataLength);
                else if (row >= VARNEL_TARGET_CARD_VERSION_1 && row < VARNEL_TARGET_CARD_VERSION_1 + XVarnelDeviceID::C_optionSlotCount)
                    record.XsetCardVersion ((unsigned) (row - VARNEL_TARGET_CARD_VERSION_1), text);
                break;
        }
    }

    return reading;
}

bool XVarnelService::XDeviceInfoReading::XisComplete (const XVarnelDeviceID& record) const noexcept
{
    return addressedToPC && unitID != 0 && ipText.isNotEmpty() && record.controlPort != 0 && record.updatePort != 0;
}

void XVarnelService::xhandleDeviceInfoReplyMessage (XVarnelMessage& reply, const juce::String& sender)
{
    XVarnelDeviceID record;
    const auto reading = xreadDeviceInfoReply (reply, record);

    if (! reading.XisComplete (record))
        return;

    record.deviceID = reading.macID != 0 ? reading.macID : reading.unitID;

    deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XDeviceInfoReceived (reading.unitID, &record, true, false, sender); });

    // The unit's values are subscribed where its record is, never at a host that only claims it.
    bool recordHere = true;
    deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { recordHere = recordHere && l.XisUnitRecordAt (reading.unitID, reading.ipText); });

    if (recordHere)
        xcheckAndCreateUpdateTCPConnection (reading.unitID, reading.ipText, record.updatePort);
}

bool XVarnelService::XsendWanDeviceInfoQueryRequest (XVarnelDeviceID& record, juce::uint64 expectedID)
{
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    // A unit across a WAN is reached on the family's control port, whatever its record names.
    const int received = controlPool != nullptr
                             ? controlPool->XsendMessageAndGetReply (record.deviceID, record.deviceIPString, plan.controlPort, true,
                                                                     deviceInfoRequestMessage.XgetBuffer(), deviceInfoRequestMessage.XgetLength(),
                                                                     reply, replyLength)
                             : -1;

    XVarnelStringMessage answer;

    if (received <= 0 || ! answer.XinterpretMessageBuffer (reply.getData(), replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XsendWanDeviceInfoQueryRequest: Error getting device info from device");
        return false;
    }

    const auto reading = xreadDeviceInfoReply (answer, record);

    // Only the unit the proxy stands for is announced; a probe learns its real ID from the record.
    if (! reading.XisComplete (record) || reading.unitID != expectedID)
        return true;

    deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XDeviceInfoReceived (reading.unitID, &record, true, true); });
    xcheckAndCreateUpdateTCPConnection (reading.unitID, reading.ipText, record.updatePort);
    return true;
}

//==============================================================================
void XVarnelService::xupdateGroupDeviceOnlineStatus (juce::uint64 deviceID, const juce::String& IP)
{
    const int tolerance = XSystemSetting::C_Singleton.offlineTolerance;
    const juce::ScopedLock lock (groupLock);

    if (auto found = groupDeviceCountdown.find (deviceID); found != groupDeviceCountdown.end())
        found->second = tolerance;

    if (auto found = groupDeviceIPs.find (deviceID); found != groupDeviceIPs.end() && found->second != IP)
        found->second = IP;
}

void XVarnelService::XclearAllGroupDevices()
{
    const juce::ScopedLock lock (groupLock);
    groupDeviceIPs.clear();
    groupDeviceCountdown.clear();
}

int XVarnelService::XgetGroupDeviceCountdown (juce::uint64 deviceID) const
{
    const juce::ScopedLock lock (groupLock);
    const auto found = groupDeviceCountdown.find (deviceID);
    return found != groupDeviceCountdown.end() ? found->second : -2;
}
