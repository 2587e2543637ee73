#include "net/protocols/XPelorandService.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"
#include "net/XTCPClient.h"
#include "net/XTCPServer.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

std::atomic<XPelorandService*> XPelorandService::C_Singleton { nullptr };

namespace XPelorandServiceDetail
{
    /** Result bytes of the datagram handler (no processor reads them). */
    constexpr unsigned char handled = 0;
    constexpr unsigned char failedResult = 0x80;
    constexpr unsigned char identityMismatch = 0x81;
    constexpr unsigned char unexpectedPayload = 0x82;
    constexpr unsigned char unexpectedCommand = 0x83;

    juce::String hex4 (juce::uint16 value)
    {
        return juce::String::formatted ("0x%4x", (unsigned int) value);
    }
}

//==============================================================================
XPelorandService::XPelorandService (const XPelorandNetworkPlan& networkPlan)
    : juce::Thread ("Pelorand Network Service"), plan (networkPlan)
{
}

XPelorandService::~XPelorandService()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

bool XPelorandService::XstartService (XPelorandNetworkPlan& networkPlan, XDeviceID* system, juce::Array<int>& failedPorts)
{
    if (C_Singleton.load() != nullptr)
        return false;

    auto service = std::unique_ptr<XPelorandService> (new XPelorandService (networkPlan));
    auto& s = *service;

    s.tcpClient = std::make_unique<XTCPClient>();
    s.tcpClient->replyPollBudgetMs = networkPlan.replyBudgetMs;
    s.tcpClient->connectTimeoutMs = networkPlan.connectWaitMs;
    s.tcpClient->XstartClient();
    s.udpClient = std::make_unique<XUDPClient>();
    s.udpClient->XstartClient();

    // The PC's heartbeat and its answer to identity requests.
    s.heartbeatMessage.XinitializeMessage();
    s.heartbeatMessage.XloadCommand (PELORAND_CPU_HEARTBEAT, 0, (juce::uint16) s.lastStatusFlags);
    s.deviceInfoMessage.XinitializeMessage();
    s.deviceInfoMessage.XloadCommand (PELORAND_CPU_DEVICE_INFO, 0, 0);
    s.deviceInfoMessage.XgetPayload().XwriteIdentity (system);
    s.pcPanelRole = false;
    s.deviceInfoReplyEnabled = true;

    for (int i = 0; i < C_serverCount; ++i)
    {
        bool ok = false;
        auto server = std::make_unique<XUDPPelorandServer> (networkPlan.serverPorts[i], ok);

        if (! ok)
        {
            failedPorts.add (networkPlan.serverPorts[i]);
            continue;
        }

        server->XaddServerListener (&s);

        // Only the second port passes DSP datagrams of wanted units alone.
        if (i == 1)
        {
            server->XaddFilterListener (&s);
            server->filterEnabled = true;
        }

        networkPlan.serverPorts[i] = server->XgetPort();
        server->startThread();
        s.udpServers[i] = std::move (server);
    }

    s.plan = networkPlan;
    s.systemDevice = system;
    XPelorandMessage::C_systemDevice = system;
    s.heartbeatEnabled = s.pcPanelRole && s.deviceInfoReplyEnabled;
    s.stopRequested = false;
    C_Singleton = service.release();
    C_Singleton.load()->startThread();
    return true;
}

void XPelorandService::XshutdownService()
{
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return;

    XstopService();
    XNetworkUtility::XstopThread (*service, 10000);

    // Requests in flight end at once: their connections stop reading.
    service->tcpClient->XmarkAllConnectionsInactive();
    service->tcpClient->XstopClient();
    service->udpClient->XstopClient();
    C_Singleton = nullptr;

    for (int waited = 0; service->exchangesInFlight > 0 && waited < 10000; waited += 5)
        juce::Thread::sleep (5);

    XPelorandMessage::C_systemDevice = nullptr;
    delete service;
}

void XPelorandService::XstopService()
{
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return;

    service->heartbeatEnabled = false;
    service->xclosePanelServer();

    for (auto& server : service->udpServers)
        if (server != nullptr)
            server->XstopServer();

    for (auto& server : service->udpServers)
        if (server != nullptr && XNetworkUtility::XstopThread (*server, 120000))
            server.reset();

    service->stopRequested = true;
}

int XPelorandService::XgetServerPort (int index) const
{
    return index >= 0 && index < C_serverCount && udpServers[index] != nullptr ? udpServers[index]->XgetPort() : 0;
}

//==============================================================================
void XPelorandService::run()
{
    const XCLocaleScope cLocale;

    stopRequested = false;

    try
    {
        if (heartbeatEnabled)
        {
            announceRequested = false;
            xsendSystemDeviceInfo();
        }

        while (! threadShouldExit() && ! stopRequested)
        {
            // Sleeps in short steps, so a stop or a role switched on is noticed at once.
            for (int step = 0; step < 20 && ! threadShouldExit() && ! stopRequested && ! announceRequested; ++step)
                wait (50);

            if (threadShouldExit() || stopRequested)
                break;

            // The role was switched on: the PC announces itself, and its heartbeat follows.
            if (announceRequested.exchange (false))
            {
                if (heartbeatEnabled)
                    xsendSystemDeviceInfo();

                continue;
            }

            if (heartbeatEnabled && systemDevice != nullptr)
                xsendSystemHeartBeat();
        }
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->run: Exception detected! Skipping...");
    }
}

void XPelorandService::xsendSystemHeartBeat()
{
    if (udpClient == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xsendSystemHeartBeat: UDP Client not available. Send Aborted!");
        return;
    }

    {
        const juce::ScopedLock lock (sendLock);
        const auto status = systemDevice != nullptr ? systemDevice->statusFlags : 0u;

        if (status != lastStatusFlags)
        {
            lastStatusFlags = status;
            heartbeatMessage.XloadCommand (PELORAND_CPU_HEARTBEAT, 0, (juce::uint16) status);
        }

        if (! xudpSendCommand (nullptr, heartbeatMessage))
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xsendSystemHeartBeat: Error writing UDP message to remote");
    }

    xhearOwnFrame (heartbeatMessage);
}

void XPelorandService::xsendSystemDeviceInfo()
{
    if (udpClient == nullptr || systemDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xsendSystemDeviceInfo: UDP Client not available. Send Aborted!");
        return;
    }

    {
        const juce::ScopedLock lock (sendLock);

        if (! xudpSendCommandToAllInterfaces (nullptr, deviceInfoMessage))
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xsendSystemDeviceInfo: Error writing UDP message to remote");
    }

    xhearOwnFrame (deviceInfoMessage);
}

void XPelorandService::xhearOwnFrame (XPelorandMessage& message)
{
    if (! pcPanelRole)
        return;

    // A copy of the frame as sent; the listeners are called without the send lock.
    juce::MemoryBlock frame;

    {
        const juce::ScopedLock lock (sendLock);
        const auto size = juce::jmin (message.XgetBufferLength(), message.XgetFrameSize());

        if (message.XgetBuffer() == nullptr || size < (juce::uint32) XPelorandFrame::C_overhead)
            return;

        frame.append (message.XgetBuffer(), size);
    }

    xhandleUDPCPUMessage (static_cast<const unsigned char*> (frame.getData()), (juce::uint32) frame.getSize());
}

//==============================================================================
void XPelorandService::XreportDSPValue (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value)
{
    dspListeners.Xcall ([&] (XPelorandDSPServiceListener& l) { l.XDSPPelorandValueRead (deviceID, parameter, value); });
}

void XPelorandService::XaddInterestedDSPBroadcastDeviceID (juce::int64 deviceID)
{
    const juce::ScopedLock lock (interestLock);
    interestedDeviceIDs.insert (deviceID);
}

void XPelorandService::XremoveInterestedDSPBroadcastDeviceID (juce::int64 deviceID)
{
    const juce::ScopedLock lock (interestLock);
    interestedDeviceIDs.erase (deviceID);
}

void XPelorandService::XcheckMessageFilter (XNetworkProtocol protocol, const unsigned char* message, unsigned int length, bool* drop)
{
    if (drop == nullptr)
        return;

    if (protocol != XNetworkProtocol::Pelorand || length <= 10)
    {
        *drop = true;
        return;
    }

    const auto deviceID = (juce::int64) XPelorandFrame::XdeviceIDFromBytes (message + XPelorandFrame::C_sourceOffset);
    const juce::ScopedLock lock (interestLock);
    *drop = interestedDeviceIDs.count (deviceID) == 0;
}

//==============================================================================
void XPelorandService::XudpMessageHandler (juce::MemoryBlock& block, unsigned int length, unsigned char* result)
{
    using namespace XPelorandServiceDetail;

    const auto* frame = static_cast<const unsigned char*> (block.getData());
    length = (unsigned int) juce::jmin ((size_t) length, block.getSize());

    // Every field of the frame head must be there before anything is read.
    if (length < (unsigned int) XPelorandFrame::C_overhead)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XudpMessageHandler: Message of " + juce::String (length) + " bytes is too short. Skipping");
        return;
    }

    // The PC's own broadcast coming back.
    if (auto* pc = XPelorandMessage::C_systemDevice)
        if (std::memcmp (frame + XPelorandFrame::C_sourceOffset, pc->deviceMac, 6) == 0)
            return;

    unsigned char outcome = handled;

    switch (XPelorandMessage::XgetPayloadType (frame, length))
    {
        case PELORAND_PAYLOAD_DSP:
        {
            XPelorandDSPWriteMessage message;
            message.XinitializeMessage (block.getData(), length);
            XDSPQueltoParameterID parameter;
            juce::int32 value = 0;

            if (length < (unsigned int) XPelorandFrame::C_overhead + XPelorandDSPReadPayload::C_entrySize
                || ! message.XreadDSPParameter (parameter, value))
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->XudpMessageHandler: DSP write of " + juce::String (length)
                                               + " bytes is too short. Skipping");
                break;
            }

            const auto deviceID = XPelorandMessage::XgetDeviceID (frame, length);
            dspListeners.Xcall ([&] (XPelorandDSPServiceListener& l) { l.XDSPPelorandDataUpdated (deviceID, &parameter, value); });
            break;
        }

        case PELORAND_PAYLOAD_DSP_MULTI_WRITE:
            xreportDSPMultiWrite (static_cast<const unsigned char*> (block.getData()), length, nullptr);
            break;

        case PELORAND_PAYLOAD_CPU:
            outcome = xhandleUDPCPUMessage (frame, length);
            break;

        case PELORAND_PAYLOAD_PC_DATA:
            break;

        default:
            outcome = unexpectedPayload;
            break;
    }

    if (result != nullptr)
        *result = outcome;
}

void XPelorandService::xreportDSPMultiWrite (const unsigned char* frame, juce::uint32 length, XPelorandDSPReadMessage* lastAddress)
{
    XPelorandDSPMultiWriteMessage message;
    message.XinitializeMessage (const_cast<unsigned char*> (frame), length);
    const auto deviceID = XPelorandMessage::XgetDeviceID (frame, length);
    const int count = juce::jmin ((int) message.XgetPayload().XgetCount(), XPelorandDSPMultiWritePayload::C_maximumEntries);

    // A count the frame does not hold is refused whole, before any listener hears of it.
    if (length < (juce::uint32) XPelorandFrame::C_overhead + 2 || (count > 0 && ! message.XgetPayload().XholdsEntry (count - 1)))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xreportDSPMultiWrite: Entry count " + juce::String ((int) message.XgetPayload().XgetCount())
                                       + " does not fit the " + juce::String (length) + " bytes received. Skipping");
        return;
    }

    bool interested = false;
    dspListeners.Xcall ([&] (XPelorandDSPServiceListener& l) { l.XDSPQueryInterestedInDevice (deviceID, interested); });

    if (! interested || count == 0)
        return;

    // One parameter object serves every entry; each entry gets its own key.
    XDSPQueltoParameterID parameter;

    for (int i = 0; i < count; ++i)
    {
        juce::int32 value = 0;

        if (! message.XreadDSPParameter (i, parameter, value))
            break;

        parameter.XregenerateProxyKey();
        dspListeners.Xcall ([&] (XPelorandDSPServiceListener& l) { l.XDSPPelorandDataUpdated (deviceID, &parameter, value); });

        if (lastAddress != nullptr)
            lastAddress->XgetPayload().XloadDSPParameter (parameter);
    }
}

unsigned char XPelorandService::xhandleUDPCPUMessage (const unsigned char* frame, juce::uint32 length)
{
    using namespace XPelorandServiceDetail;

    const auto command = XPelorandCPUMessage::XgetCPUCommand (frame, length);

    if (XPelorandMessage::XgetResultCode (frame, length) != 0)
        return failedResult;

    const auto deviceID = XPelorandMessage::XgetDeviceID (frame, length);

    switch (command)
    {
        case PELORAND_CPU_HEARTBEAT:
        {
            // The address it came from: a known unit heard from another than its record's may
            // have moved.
            const auto status = XPelorandCPUMessage::XgetCPUPayloadSequence (frame, length);
            const auto sender = XUDPServer::XcurrentSender();
            deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDeviceHeartBeatReceived (deviceID, status, sender); });
            return handled;
        }

        case PELORAND_CPU_PRESET_RECALLED:
            deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDevicePresetRecalled (deviceID); });
            return handled;

        case PELORAND_CPU_DEVICE_INFO:
        {
            constexpr auto wholeSize = (juce::uint32) XPelorandFrame::C_overhead + XPelorandCPUDeviceInfoPayload::C_length;

            if (length < wholeSize)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleUDPCPUMessage: Device Info Message of " + juce::String (length)
                                               + " bytes is shorter than " + juce::String (wholeSize) + ". Skipping Device Info");
                return identityMismatch;
            }

            XPelorandCPUDeviceInfoMessage message;
            message.XinitializeMessage (const_cast<unsigned char*> (frame), length);
            XPelorandDeviceID record;
            message.XgetPayload().XreadIdentity (record);

            if (record.deviceID != deviceID)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleUDPCPUMessage: Received invalid Device Info Message : id="
                                               + juce::String (deviceID) + " Not match with Device Info Data! Skipping Device Info");
                return identityMismatch;
            }

            // The address it came from: only the unit's own answers move its record.
            const auto sender = XUDPServer::XcurrentSender();
            deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDeviceInfoReceived (deviceID, &record, true, sender); });
            return handled;
        }

        case PELORAND_CPU_NETLIST_RENEWED:
            deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDeviceNetlistRenewed (deviceID); });
            return handled;

        case PELORAND_CPU_UDP_TEST_REPLY:
            deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDeviceUDPTestResultReceived (deviceID); });
            return handled;

        case PELORAND_CPU_RESET_REPLY:
        case PELORAND_CPU_IGNORED_8032:
        case PELORAND_CPU_IGNORED_50:
            return handled;

        case PELORAND_CPU_DEVICE_INFO_REQUEST:
            if (deviceInfoReplyEnabled)
                xsendSystemDeviceInfo();

            return handled;

        case PELORAND_CPU_UDP_TEST:
            XsendDeviceUDPTestResponse (nullptr);
            return handled;

        default:
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleUDPCPUMessage: Unexpected CPU command received :" + hex4 (command));
            return unexpectedCommand;
    }
}

//==============================================================================
bool XPelorandService::xsendDatagram (const juce::String& destination, const unsigned char* data, juce::uint32 size,
                                      const juce::String& interfaceIP)
{
    if (udpClient == nullptr)
        return false;

    if (interfaceIP.isEmpty())
        return udpClient->XsendMessage (destination, plan.unitUDPPort, udpClient->interfaceLocalPort, data, size) == 1;

    return udpClient->XsendMessageToInterface (destination, interfaceIP, plan.unitUDPPort, data, size) == 1;
}

void XPelorandService::xstamp (XDeviceID* device, XPelorandMessage& message, juce::uint8 transport) const
{
    message.XsetDestination (device != nullptr ? device->deviceMac : nullptr);
    message.XsetSource (XPelorandMessage::C_systemDevice != nullptr ? XPelorandMessage::C_systemDevice->deviceMac : nullptr);
    message.XsetTransport (transport);
}

bool XPelorandService::xudpSendCommand (XDeviceID* device, XPelorandMessage& message)
{
    if (xsendsHeld (device, "xudpSendCommand"))
        return false;

    xstamp (device, message, XPelorandFrame::C_transportUDP);
    message.XupdateMessageLengthAndCRC();

    const auto size = juce::jmin (message.XgetBufferLength(), message.XgetFrameSize());
    const auto destination = device != nullptr ? device->deviceIPString : plan.broadcastIP;

    if (udpClient == nullptr || message.XgetBuffer() == nullptr || ! xsendDatagram (destination, message.XgetBuffer(), size, {}))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xudpSendCommand: Error writing UDP message to remote");
        return false;
    }

    return true;
}

bool XPelorandService::xudpSendCommandToAllInterfaces (XDeviceID* device, XPelorandMessage& message)
{
    if (xsendsHeld (device, "xudpSendCommandToAllInterfaces"))
        return false;

    xstamp (device, message, XPelorandFrame::C_transportUDP);
    message.XupdateMessageLengthAndCRC();

    const auto size = juce::jmin (message.XgetBufferLength(), message.XgetFrameSize());

    if (message.XgetBuffer() == nullptr || size == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService::xudpSendCommandToAllInterfaces: empty message. Abort!");
        return false;
    }

    const auto destination = device != nullptr ? device->deviceIPString : plan.broadcastIP;
    const auto& interfaces = XSystemSetting::C_Singleton.localInterfaces;
    const auto generic = [&]
    {
        if (xsendDatagram (destination, message.XgetBuffer(), size, {}))
            return true;

        XLogger::Xlog (XLOG_ERROR, "XPelorandService::xudpSendCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    };

    // A broadcast leaves through the default interface first (so twice without listed ones).
    if (device == nullptr && ! generic())
        return false;

    if (interfaces.isEmpty())
        return generic();

    for (const auto& interfaceIP : interfaces)
        if (! xsendDatagram (destination, message.XgetBuffer(), size, interfaceIP))
            XLogger::Xlog (XLOG_ERROR, "XPelorandService::xudpSendCommandToAllInterfaces: *** Error writing UDP message to interface :" + interfaceIP);

    return true;
}

void XPelorandService::XsendDeviceInfoRequest()
{
    auto* service = C_Singleton.load();

    if (service == nullptr || service->udpClient == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDeviceInfoRequest: UDP Client not available. Send Aborted!");
        return;
    }

    XPelorandCPUCommandMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_DEVICE_INFO_REQUEST, 0, 0);

    if (! service->xudpSendCommandToAllInterfaces (nullptr, request))
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDeviceInfoRequest: Error writing UDP message to remote");

    // The PC's own request never comes back to it; as a panel on the network it answers it.
    if (service->pcPanelRole && service->deviceInfoReplyEnabled)
        service->xsendSystemDeviceInfo();
}

bool XPelorandService::XsendDeviceUDPTestResponse (XDeviceID* device)
{
    XPelorandCPUCommandMessage answer;
    answer.XinitializeMessage();
    answer.XloadCommand (PELORAND_CPU_UDP_TEST_REPLY, 0, 0);

    if (udpClient == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDeviceUDPTestResponse: UDP Client not available. Send Aborted!");
        return false;
    }

    if (! xudpSendCommand (device, answer))
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDeviceUDPTestResponse: Error writing UDP message to remote");

    return true;
}
