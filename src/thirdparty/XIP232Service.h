#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class XIP232DeviceID;
class XUDPClient;

/** How the IP232 discovery reports the adaptors that answered. */
class XIP232DeviceServiceListener
{
public:
    virtual ~XIP232DeviceServiceListener() = default;

    /** One discovery reply: the adaptor's 64-bit ID (from its MAC) and its decoded record,
        valid during the call only. */
    virtual void XIP232DeviceInfoReceived (juce::uint64 deviceID, XIP232DeviceID* record, bool online) = 0;
};

/** The IP232 discovery service: it finds the IP-to-serial adaptors with a UDP broadcast to
    port 1500 and writes a new configuration into one. Its UDP client is process-wide and null
    while the service is not running. */
class XIP232Service
{
public:
    XIP232Service() = delete;

    /** Sends the 40-byte configuration datagram of the record to the IP232 broadcast address,
        waits 100 ms and sends a discovery request, so the adaptor's new settings come back at
        once. True when the configuration was sent. */
    static bool XsendIP232Config (const XIP232DeviceID& record);

    /** The configuration datagram: MAC, the configuration code, then the relay settings with
        every address and number least significant byte first. */
    static juce::MemoryBlock XbuildIP232Config (const XIP232DeviceID& record);

    /** The service's UDP client (null while the service is not running); the owner keeps it
        alive while it is installed. */
    static void XsetUDPClient (XUDPClient* client) noexcept { C_udpClient = client; }
    static XUDPClient* XgetUDPClient() noexcept { return C_udpClient.load(); }

    /** The adaptors' port; settable (tests use a free loopback port). */
    static std::atomic<int> C_ip232Port;
    static constexpr int C_configLength = 40;

    /** The discovery request: the digits "0123456789" four times. */
    static const juce::String C_discoverRequest;

    /** Where IP232 datagrams go; settable (tests use the loopback address). */
    static juce::String C_broadcastIP;

private:
    static void xsendDiscoveryMessage();

    static std::atomic<XUDPClient*> C_udpClient;
};
