#include "thirdparty/XIP232Service.h"

#include "ids/XIP232DeviceID.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "net/proxies/XProxyClock.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <cstring>

const juce::String XIP232Service::C_discoverRequest ("0123456789012345678901234567890123456789");
juce::String XIP232Service::C_broadcastIP ("255.255.255.255");
std::atomic<int> XIP232Service::C_ip232Port { 1500 };
std::atomic<XIP232Service*> XIP232Service::C_Singleton { nullptr };
juce::ReadWriteLock XIP232Service::C_serviceLock;
std::atomic<XUDPClient*> XIP232Service::C_testClient { nullptr };
XSharedListenerList<XIP232DeviceServiceListener> XIP232Service::C_listeners;

namespace XIP232ServiceDetail
{
    void putLittleEndian (juce::uint8* to, juce::uint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            to[i] = (juce::uint8) (value >> (8 * i));
    }

    juce::uint32 readLittleEndian (const unsigned char* from, int bytes)
    {
        juce::uint32 value = 0;

        for (int i = bytes; --i >= 0;)
            value = (value << 8) | from[i];

        return value;
    }
}

XIP232Service::XIP232Service()
    : juce::Thread ("IP232 Network Service")
{
}

XIP232Service::~XIP232Service()
{
    stopFlag = true;
    stopThread (10000);
}

bool XIP232Service::XstartService (bool runThread)
{
    const juce::ScopedWriteLock lock (C_serviceLock);

    if (C_Singleton.load() != nullptr)
        return false;

    auto service = std::unique_ptr<XIP232Service> (new XIP232Service());
    service->udpClient = std::make_unique<XUDPClient>();
    service->udpClient->XstartClient();
    service->discoveryTimer = C_discoveryIntervalMs;

    bool bound = false;
    service->udpServer = std::make_unique<XUDPIP232Server> (C_ip232Port.load(), bound);
    service->serverBound = bound && service->udpServer->XenableBroadcast();

    if (bound)
    {
        service->udpServer->XaddServerListener (service.get());
        service->udpServer->startThread();
    }

    C_Singleton = service.get();

    if (runThread)
        service->startThread();

    service.release();
    return bound;
}

void XIP232Service::XshutdownService()
{
    XIP232Service* service = nullptr;

    {
        const juce::ScopedWriteLock lock (C_serviceLock);
        service = C_Singleton.exchange (nullptr);
    }

    if (service == nullptr)
        return;

    if (service->udpServer != nullptr)
    {
        service->udpServer->XstopServer();
        XNetworkUtility::XstopThread (*service->udpServer, 120000);
        service->udpServer.reset();
    }

    service->stopFlag = true;
    service->stopThread (10000);
    service->udpClient->XstopClient();
    delete service;
}

bool XIP232Service::XisRunning() noexcept
{
    return C_Singleton.load() != nullptr;
}

void XIP232Service::XaddDeviceServiceListener (XIP232DeviceServiceListener* listener)
{
    C_listeners.add (listener);
}

void XIP232Service::XremoveDeviceServiceListener (XIP232DeviceServiceListener* listener)
{
    C_listeners.remove (listener);
}

//==============================================================================
void XIP232Service::run()
{
    const XCLocaleScope cLocale;

    stopFlag = false;

    try
    {
        while (! threadShouldExit() && ! stopFlag)
        {
            XrunCycle();
            wait (C_cycleMs);
        }
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->run: Exception detected! Skipping...");
    }
}

void XIP232Service::XrunCycle()
{
    const juce::ScopedReadLock lock (C_serviceLock);
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return;

    if (service->discoveryTimer.load() >= C_discoveryIntervalMs)
    {
        service->discoveryTimer = 0;
        xsendDiscoveryMessage();
    }

    service->discoveryTimer += C_cycleMs;
}

//==============================================================================
bool XIP232Service::xsend (const void* data, unsigned int length)
{
    const juce::ScopedReadLock lock (C_serviceLock);
    const auto ip = C_broadcastIP;
    const int port = C_ip232Port.load();

    if (auto* service = C_Singleton.load())
    {
        if (service->serverBound)
            return service->udpServer->XsendMessage (ip, port, static_cast<const unsigned char*> (data), length);

        return service->udpClient->XsendMessage (ip, port, port, data, length) == 1;
    }

    auto* client = C_testClient.load();
    return client != nullptr && client->XsendMessage (ip, port, 0, data, length) == 1;
}

void XIP232Service::xsendDiscoveryMessage()
{
    if (! XisRunning() && C_testClient.load() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->xsendDiscoveryMessage: UDP Client not available. Send Aborted!");
        return;
    }

    if (! xsend (C_discoverRequest.toRawUTF8(), (unsigned int) C_discoverRequest.getNumBytesAsUTF8()))
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->xsendDiscoveryMessage: Error writing UDP message to remote");
}

juce::MemoryBlock XIP232Service::XbuildIP232Config (const XIP232DeviceID& record)
{
    using namespace XIP232ServiceDetail;
    juce::MemoryBlock block ((size_t) C_configLength, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    std::memcpy (bytes, record.deviceMac, 6);

    // The code the adaptor accepts a configuration with: exactly six bytes, zero-padded.
    const auto code = XSystemSetting::C_Singleton.ip232ConfigCode;
    const auto* codeBytes = code.toRawUTF8();
    for (int i = 0; i < 6 && codeBytes[i] != 0; ++i)
        bytes[6 + i] = (juce::uint8) codeBytes[i];

    std::memcpy (bytes + 12, record.targetIP, 4);
    putLittleEndian (bytes + 16, (juce::uint16) record.targetPort, 2);
    std::memcpy (bytes + 18, record.deviceIP, 4);
    putLittleEndian (bytes + 22, (juce::uint16) record.devicePort, 2);
    std::memcpy (bytes + 24, record.deviceGateway, 4);
    bytes[28] = record.ip232Mode;
    // One 32-bit number: the serial parameters above a 24-bit baud rate (a larger rate spills).
    putLittleEndian (bytes + 29, record.baudRate + ((juce::uint32) record.serialParam << 24), 4);
    putLittleEndian (bytes + 33, record.ip232ID, 2);
    bytes[35] = record.ip232IDType;
    std::memcpy (bytes + 36, record.deviceSubnetMask, 4);
    return block;
}

bool XIP232Service::XsendIP232Config (const XIP232DeviceID& record)
{
    if (! XisRunning() && C_testClient.load() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->XsendIP232Config: Error sending UDP message to remote");
        return false;
    }

    const auto datagram = XbuildIP232Config (record);

    if (! xsend (datagram.getData(), (unsigned int) datagram.getSize()))
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->XsendIP232Config: Error writing UDP message to remote");
        return false;
    }

    XProxyClock::XsleepMs (100);
    xsendDiscoveryMessage();
    return true;
}

//==============================================================================
bool XIP232Service::XdecodeReply (const unsigned char* data, unsigned int length, XIP232DeviceID& record)
{
    using namespace XIP232ServiceDetail;

    if (data == nullptr || length < (unsigned int) C_replyLength)
        return false;

    std::memcpy (record.deviceMac, data, 6);
    record.deviceID = 0;

    for (int i = 0; i < 6; ++i)
        record.deviceID = (record.deviceID << 8) | data[i];

    record.ip232Version = data[6];
    record.ip232VersionString = juce::String (data[6] >> 4) + "." + juce::String (data[6] & 0x0F);
    std::memcpy (record.targetIP, data + 7, 4);
    record.targetIPString = XUtility::XconvertIpAddressToString (record.targetIP);
    record.targetPort = (juce::int16) readLittleEndian (data + 11, 2);
    record.devicePort = (juce::int16) readLittleEndian (data + 17, 2);
    std::memcpy (record.deviceGateway, data + 19, 4);
    record.ip232Mode = data[23];
    record.baudRate = readLittleEndian (data + 24, 3);
    record.serialParam = data[27];
    record.ip232ID = (juce::uint16) readLittleEndian (data + 28, 2);
    record.ip232IDType = data[30];
    std::memcpy (record.deviceSubnetMask, data + 31, 4);
    // Last: the broadcast address comes from the address and the mask.
    record.XsetDeviceIP (data + 13);
    return true;
}

void XIP232Service::XudpMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char*)
{
    XIP232DeviceID::Ptr record (new XIP232DeviceID());

    if (! XdecodeReply (static_cast<const unsigned char*> (message.getData()), juce::jmin (length, (unsigned int) message.getSize()), *record))
        return;

    const auto deviceID = record->deviceID;
    C_listeners.callLastFirst ([&] (XIP232DeviceServiceListener& listener) { listener.XIP232DeviceInfoReceived (deviceID, record.get(), true); });
}

void XIP232Service::XtcpMessageHandler (int, juce::MemoryBlock&, unsigned int, juce::MemoryBlock&, unsigned int*, unsigned char*)
{
    XLogger::Xlog (XLOG_ERROR, "XIP232Service->XtcpMessageHandler: Do not expect TCP message received");
}
