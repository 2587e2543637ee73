#include "net/proxies/XPelorandDeviceProxies.h"

#include "ids/XPelorandDeviceID.h"
#include "ids/XQueltoNetworkConfig.h"
#include "net/XUDPClient.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <cstring>

namespace
{
    /** One request and its reply over TCP; false, with the failure logged, without a service
        or TCP client or when the unit did not answer well. */
    bool xproxyExchange (XDeviceID* record, XPelorandMessage& request, XPelorandMessage& reply, const juce::String& failure)
    {
        auto* service = XPelorandService::XgetInstance();

        if (record != nullptr && service != nullptr && service->XgetTCPClient() != nullptr
            && service->xtcpSendCommandAndGetReply (record, request, reply))
            return true;

        XLogger::Xlog (XLOG_ERROR, failure);
        return false;
    }

    /** A request of the payload class with its command loaded. */
    template <typename Message>
    void xproxyPrepareRequest (Message& message, juce::uint16 command)
    {
        message.XinitializeMessage();
        message.XloadCommand (command, 0, 0);
    }

    bool xproxySimpleExchange (XDeviceID* record, juce::uint16 command, const juce::String& failure)
    {
        XPelorandCPUCommandMessage request, reply;
        xproxyPrepareRequest (request, command);
        reply.XinitializeMessage();
        return xproxyExchange (record, request, reply, failure);
    }
}

//==============================================================================
std::unique_ptr<XPelorandDeviceID> XPelorandDeviceProxy::xgetPelorandSnapshot() const
{
    auto snapshot = XgetDeviceIDSnapshot();

    if (dynamic_cast<XPelorandDeviceID*> (snapshot.get()) == nullptr)
        return nullptr;

    return std::unique_ptr<XPelorandDeviceID> (static_cast<XPelorandDeviceID*> (snapshot.release()));
}

void XPelorandDeviceProxy::xrecordVerifiedDesign (const juce::String& netlistHash, juce::uint32 netlistSize, const juce::String& schematicHash,
                                                  juce::uint32 schematicSize)
{
    xwithPelorandRecord (0, [&] (XPelorandDeviceID& r)
    {
        r.XsetDeviceNetlistHash (netlistHash);
        r.netlistSize = netlistSize;
        r.XsetDeviceSchematicHash (schematicHash);
        r.schematicSize = schematicSize;
        return 0;
    });

    XsendAction (C_proxyActionDesignFiles);
}

bool XPelorandDeviceProxy::xremoteResetDevice()
{
    auto* service = XPelorandService::XgetInstance();
    auto record = XgetDeviceIDSnapshot();
    return service != nullptr && record != nullptr && service->XsendRemoteResetRequest (record.get(), true);
}

bool XPelorandDeviceProxy::xsetDeviceName (const juce::String& name)
{
    auto* service = XPelorandService::XgetInstance();
    auto record = XgetDeviceIDSnapshot();
    return service != nullptr && record != nullptr && service->XsendDeviceNameChangeRequest (record.get(), name);
}

std::optional<int> XPelorandDeviceProxy::XgetPasswordByteLimit() const
{
    return (int) XPelorandCPUPasswordPayload::C_passwordWidth;
}

std::optional<int> XPelorandDeviceProxy::XgetNameByteLimit() const
{
    return (int) XPelorandCPUDeviceNamePayload::C_nameWidth;
}

bool XPelorandDeviceProxy::xsetDevicePassword (const juce::String& password)
{
    if (password.getNumBytesAsUTF8() > XPelorandCPUPasswordPayload::C_passwordWidth)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDevicePasswordChangeRequest: the new password is longer than "
                                       + juce::String (XPelorandCPUPasswordPayload::C_passwordWidth) + " bytes; not sent");
        return false;
    }

    XPelorandCPUPasswordMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_SET_PASSWORD);
    request.XgetPayload().XsetText (0, XPelorandCPUPasswordPayload::C_passwordWidth, password);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xproxyExchange (XgetDeviceIDSnapshot().get(), request, reply,
                     "XPelorandService->XsendDevicePasswordChangeRequest: Error sending TCP password change message to device!");
}

bool XPelorandDeviceProxy::xsetDeviceEthernet (XQueltoNetworkConfig* configuration)
{
    if (configuration == nullptr)
        return false;

    XPelorandCPUEthernetInfoMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_SET_IP_CONFIG);
    auto& payload = request.XgetPayload();

    const auto writePort = [&payload] (juce::uint32 at, const unsigned char* ip, const unsigned char* gateway,
                                       const unsigned char* mask, juce::uint8 dhcp)
    {
        payload.XsetBytes (at, ip, 4);
        payload.XsetBytes (at + 4, gateway, 4);
        payload.XsetBytes (at + 8, mask, 4);
        payload.XsetByte (at + 12, dhcp);
    };

    writePort (0, configuration->ipAddress, configuration->gateway, configuration->subnetMask, configuration->dhcpEnabled);

    for (juce::uint32 port = 0; port < 2; ++port)
        writePort (XPelorandCPUEthernetInfoPayload::C_portSize * (port + 1), configuration->danteIPAddress[port],
                   configuration->danteGateway[port], configuration->danteSubnetMask[port], configuration->danteDhcpEnabled[port]);

    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xproxyExchange (XgetDeviceIDSnapshot().get(), request, reply,
                     "XPelorandService->XsendDeviceEthernetSetupRequest: Error sending IP setup message to device!");
}

bool XPelorandDeviceProxy::xflashDeviceFrontPanel (bool on)
{
    auto* service = XPelorandService::XgetInstance();
    auto record = XgetDeviceIDSnapshot();
    return service != nullptr && record != nullptr
        && service->xtcpSendSimpleCPUActionCommandMessage (record.get(), PELORAND_CPU_FLASH, on ? 1 : 0);
}

bool XPelorandDeviceProxy::xmuteDevice (bool on)
{
    auto* service = XPelorandService::XgetInstance();
    auto record = XgetDeviceIDSnapshot();
    return service != nullptr && record != nullptr
        && service->xtcpSendSimpleCPUActionCommandMessage (record.get(), PELORAND_CPU_MUTE, on ? 1 : 0);
}

bool XPelorandDeviceProxy::xsendUDPTestResponse()
{
    auto* service = XPelorandService::XgetInstance();
    auto record = XgetDeviceIDSnapshot();
    return service != nullptr && record != nullptr && service->XsendDeviceUDPTestResponse (record.get());
}

//==============================================================================
bool XPelorandDeviceProxy::xperformTCPTest()
{
    tcpTestState = C_testRunning;
    const bool passed = xproxySimpleExchange (XgetDeviceIDSnapshot().get(), PELORAND_CPU_TCP_TEST,
                                        "XPelorandService->XperformTcpTest: Error sending TCP test to device!");
    tcpTestState = passed ? C_testPassed : C_testFailed;
    return passed;
}

bool XPelorandDeviceProxy::xsendUDPTestRequest (const juce::String* interfaceName)
{
    udpTestState = C_testRunning;
    auto* service = XPelorandService::XgetInstance();
    auto* client = service != nullptr ? service->XgetUDPClient() : nullptr;
    auto record = XgetDeviceIDSnapshot();

    if (client == nullptr || record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XperformUdpTest: UDP Client not available. Send Aborted!");
        udpTestState = C_testFailed;
        udpTestTickCount = -1;
        return false;
    }

    XPelorandCPUCommandMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_UDP_TEST);

    if (interfaceName == nullptr)
    {
        if (! service->xudpSendCommandToAllInterfaces (record.get(), request))
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->XperformUdpTest: Error writing UDP message to remote");
    }
    else
    {
        // The loop test asks through one interface; replies go to any unit's broadcast ID.
        request.XsetDestination (nullptr);
        request.XsetSource (XPelorandMessage::C_systemDevice != nullptr ? XPelorandMessage::C_systemDevice->deviceMac : nullptr);
        request.XsetTransport (XPelorandFrame::C_transportUDP);
        request.XupdateMessageLengthAndCRC();

        const auto& interfaces = XSystemSetting::C_Singleton.localInterfaces;
        const auto interfaceIP = interfaces.contains (*interfaceName) ? *interfaceName : XUDPClientConnection::C_emptyInterfaceIP;
        const auto size = juce::jmin (request.XgetBufferLength(), request.XgetFrameSize());

        if (client->XsendMessageToInterface (record->deviceIPString, interfaceIP, service->XgetUnitUDPPort(), request.XgetBuffer(), size) != 1)
        {
            XLogger::Xlog (XLOG_ERROR, "XPelorandService::xudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to interface :"
                                           + interfaceIP);
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->XperformUdpTest: Error writing UDP message to remote");
        }
    }

    // The reply or the time-out decides the outcome, also after a failed send.
    lastUDPSendTime = XProxyClock::XnowMs();
    ++udpTestsSent;
    udpTestTickCount = 0;
    return true;
}

bool XPelorandDeviceProxy::xperformUDPTest()
{
    return xsendUDPTestRequest (nullptr);
}

bool XPelorandDeviceProxy::xperformUDPTestOnInterface (const juce::String& interfaceName)
{
    return xsendUDPTestRequest (&interfaceName);
}

int XPelorandDeviceProxy::XgetHistogramIndex (juce::int64 delayMs)
{
    static constexpr juce::int64 upperBounds[C_histogramSize - 1] = { 1, 2, 3, 5, 10, 20, 30, 50, 100, 500, 1000, 2000 };

    for (int i = 0; i < C_histogramSize - 1; ++i)
        if (delayMs <= upperBounds[i])
            return i;

    return C_histogramSize - 1;
}

std::array<int, XPelorandDeviceProxy::C_histogramSize> XPelorandDeviceProxy::XgetResponseHistogram() const
{
    std::array<int, C_histogramSize> copy {};

    for (int i = 0; i < C_histogramSize; ++i)
        copy[(size_t) i] = responseHistogram[(size_t) i].load();

    return copy;
}

void XPelorandDeviceProxy::XhandleUDPTestReply()
{
    if (loopTestRunning)
    {
        // Replies carry nothing that ties them to a request: one counts against the request
        // outstanding; with none outstanding it is ignored.
        if (udpTestTickCount.exchange (-1) == -1)
            return;

        ++udpTestsReceived;
        ++responseHistogram[(size_t) XgetHistogramIndex (XProxyClock::XnowMs() - lastUDPSendTime.load())];
    }
    else
    {
        udpTestState = C_testPassed;
        udpTestTickCount = -1;
    }

    XsendAction (C_proxyActionUDPTest);
}

void XPelorandDeviceProxy::XtimerCallback()
{
    XDeviceProxy::XtimerCallback();

    if (udpTestState != C_testRunning)
        return;

    if (int ticks = udpTestTickCount.load(); ticks >= 0 && udpTestTickCount.compare_exchange_strong (ticks, ticks + 1))
    {
        if (loopTestRunning && ticks >= 4)
        {
            ++udpTestsLost;
            ++responseHistogram[C_histogramSize - 1];
            udpTestTickCount = -1;
            XsendAction (C_proxyActionUDPTest);
        }
        else if (! loopTestRunning && ticks >= 61)
        {
            udpTestState = C_testFailed;
            udpTestTickCount = -1;
            XsendAction (C_proxyActionUDPTest);
        }
    }

    if (loopTestRunning && udpTestTickCount == -1)
    {
        juce::String interfaceName;

        {
            const juce::ScopedLock sl (loopInterfaceLock);
            interfaceName = loopTestInterface;
        }

        xperformUDPTestOnInterface (interfaceName);
    }
}

//==============================================================================
bool XPelorandDeviceProxy::xperformClearAllUserData()
{
    const bool cleared = xproxySimpleExchange (XgetDeviceIDSnapshot().get(), PELORAND_CPU_CLEAR_USER_DATA,
                                         "XPelorandService->xtcpSendSimpleCPUCommandMessage: Error sending simple command request to device! Command:"
                                             + juce::String::formatted ("0x%4x", (unsigned) PELORAND_CPU_CLEAR_USER_DATA));
    // The unit needs its design again, once it confirmed the erase.
    if (cleared)
        XsetProxyReadyStatus (3);

    return cleared;
}

bool XPelorandDeviceProxy::xsyncDeviceRealTimeClock()
{
    const auto now = XUtility::XgetCurrentTimeStampUpToSecond();
    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return false;

    XPelorandCPURTCMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_RTC_SET);
    request.XgetPayload().XsetText (0, XPelorandCPURTCPayload::C_clockWidth, now);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();

    if (! xproxyExchange (record.get(), request, reply, "XPelorandService->XloadRTClockToDevice: Error sending Read Time Clock to device!"))
        return false;

    juce::String unitClock;

    auto* service = XPelorandService::XgetInstance();

    if (service == nullptr || ! service->XreadDeviceRTClock (record.get(), unitClock))
        return false;

    XupdateClockStatus (true, unitClock);
    return true;
}

void XPelorandDeviceProxy::XupdateClockStatus (bool read, const juce::String& clock)
{
    bool ahead = false;
    const bool within = read && XUtility::XvalidateTimeWithSystemClock (clock, ahead);
    XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_CLOCK_DIFFERS, ! within);
    XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_CLOCK_AHEAD, read && ahead);
}

bool XPelorandDeviceProxy::xsetDNSIP (juce::uint32 address)
{
    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return false;

    const unsigned char bytes[4] = { (unsigned char) (address >> 24), (unsigned char) (address >> 16),
                                     (unsigned char) (address >> 8), (unsigned char) address };
    XPelorandCPUDeviceDNSSetupMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_DNS_SETUP);
    request.XgetPayload().XsetBytes (0, bytes, 4);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xproxyExchange (record.get(), request, reply, "XPelorandService->XloadDNSIPToDevice: Error sending DNS ip to device!");
}

bool XPelorandDeviceProxy::xsetTimeZone (bool ntpEnabled, const juce::String& zone)
{
    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return false;

    XPelorandCPUDeviceTimeZoneSetupMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_TIME_ZONE_SETUP);
    request.XgetPayload().XsetByte (XPelorandCPUDeviceTimeZoneSetupPayload::C_ntpOffset, ntpEnabled ? 1 : 0);
    request.XgetPayload().XsetText (XPelorandCPUDeviceTimeZoneSetupPayload::C_timeZoneOffset,
                                    XPelorandCPUDeviceTimeZoneSetupPayload::C_timeZoneWidth, zone);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();

    if (! xproxyExchange (record.get(), request, reply, "XPelorandService->XloadTimeZoneToDevice: Error sending timeZone to device!"))
        return false;

    return xcheckDNSTimeZoneFromDevice();
}

bool XPelorandDeviceProxy::xcheckDNSTimeZoneFromDevice()
{
    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return false;

    XPelorandCPUCommandMessage request;
    xproxyPrepareRequest (request, PELORAND_CPU_NETWORK_TIME_READ);
    XPelorandCPUDeviceHalvikInfoMessage reply;
    reply.XinitializeMessage();

    if (! xproxyExchange (record.get(), request, reply, "XPelorandService->XreadDeviceHalvikInfo: Error sending read Halvik Request to device!"))
        return false;

    using Payload = XPelorandCPUDeviceHalvikInfoPayload;
    const auto& payload = reply.XgetPayload();
    unsigned char dns[4] = {};
    payload.XgetBytes (Payload::C_dnsOffset, dns, 4);
    const bool ntp = payload.XgetByte (Payload::C_ntpOffset) == 1;
    const auto zone = payload.XgetText (Payload::C_timeZoneOffset, Payload::C_timeZoneWidth);

    const bool changed = xwithPelorandRecord (false, [&] (XPelorandDeviceID& r)
    {
        bool any = false;

        if (std::memcmp (r.dnsServerIP, dns, 4) != 0)
        {
            std::memcpy (r.dnsServerIP, dns, 4);
            any = true;
        }

        if (r.ntpEnabled != ntp)
        {
            r.ntpEnabled = ntp;
            any = true;
        }

        if (r.timeZone != zone)
        {
            r.timeZone = zone;
            any = true;
        }

        return any;
    });

    if (changed)
        XsendAction (C_proxyActionExtendedInfo);

    return true;
}
