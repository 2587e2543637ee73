#include "thirdparty/XIP232Service.h"

#include "ids/XIP232DeviceID.h"
#include "net/XUDPClient.h"
#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <cstring>

const juce::String XIP232Service::C_discoverRequest ("0123456789012345678901234567890123456789");
juce::String XIP232Service::C_broadcastIP ("255.255.255.255");
std::atomic<XUDPClient*> XIP232Service::C_udpClient { nullptr };
std::atomic<int> XIP232Service::C_ip232Port { 1500 };

namespace
{
    void putLittleEndian (juce::uint8* to, juce::uint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            to[i] = (juce::uint8) (value >> (8 * i));
    }

    /** A dotted address's 32-bit value (first octet most significant), written least
        significant byte first: the last octet comes first. */
    void putAddress (juce::uint8* to, const unsigned char* address)
    {
        for (int i = 0; i < 4; ++i)
            to[i] = address[3 - i];
    }
}

juce::MemoryBlock XIP232Service::XbuildIP232Config (const XIP232DeviceID& record)
{
    juce::MemoryBlock block ((size_t) C_configLength, true);
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    std::memcpy (bytes, record.deviceMac, 6);

    // The code the adaptor accepts a configuration with: exactly six bytes, zero-padded.
    const auto code = XSystemSetting::C_Singleton.ip232ConfigCode.toRawUTF8();
    for (int i = 0; i < 6 && code[i] != 0; ++i)
        bytes[6 + i] = (juce::uint8) code[i];

    putAddress (bytes + 12, record.targetIP);
    putLittleEndian (bytes + 16, (juce::uint16) record.targetPort, 2);
    putAddress (bytes + 18, record.deviceIP);
    putLittleEndian (bytes + 22, (juce::uint16) record.devicePort, 2);
    putAddress (bytes + 24, record.deviceGateway);
    bytes[28] = record.ip232Mode;
    putLittleEndian (bytes + 29, (record.baudRate & 0xFFFFFFu) | ((juce::uint32) record.serialParam << 24), 4);
    putLittleEndian (bytes + 33, record.ip232ID, 2);
    bytes[35] = record.ip232IDType;
    putAddress (bytes + 36, record.deviceSubnetMask);
    return block;
}

bool XIP232Service::XsendIP232Config (const XIP232DeviceID& record)
{
    auto* client = XgetUDPClient();

    if (client == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->XsendIP232Config: Error sending UDP message to remote");
        return false;
    }

    const auto datagram = XbuildIP232Config (record);

    if (client->XsendMessage (C_broadcastIP, C_ip232Port.load(), 0, datagram.getData(), (unsigned int) datagram.getSize()) != 1)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->XsendIP232Config: Error writing UDP message to remote");
        return false;
    }

    XProxyClock::XsleepMs (100);
    xsendDiscoveryMessage();
    return true;
}

void XIP232Service::xsendDiscoveryMessage()
{
    auto* client = XgetUDPClient();

    if (client == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->xsendDiscoveryMessage: UDP Client not available. Send Aborted!");
        return;
    }

    if (client->XsendMessage (C_broadcastIP, C_ip232Port.load(), 0, C_discoverRequest.toRawUTF8(), (unsigned int) C_discoverRequest.getNumBytesAsUTF8()) != 1)
        XLogger::Xlog (XLOG_ERROR, "XIP232Service->xsendDiscoveryMessage: Error writing UDP message to remote");
}
