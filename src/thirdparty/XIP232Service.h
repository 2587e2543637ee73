#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XDeviceServiceListeners.h"
#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class XIP232DeviceID;
class XUDPClient;
class XUDPIP232Server;

/** The IP232 discovery service: finds the IP-to-serial adaptors with a broadcast request to
    UDP port 1500 every 10 s, decodes their 35-byte replies into records for its listeners, and
    writes a new configuration into one adaptor.

    One instance runs between XstartService and XshutdownService (thread "IP232 Network
    Service"). One socket receives on the IP232 port: the service's server, which also sends
    the requests and configurations when it is bound, so that every adaptor's reply reaches it
    (two sockets sharing the port would split the replies between them by sender). The UDP
    client sends only while no server is bound. */
class XIP232Service : public juce::Thread,
                      public XServerListener
{
public:
    ~XIP232Service() override;

    /** Creates the client, the server on the IP232 port and the thread (runThread false: no
        thread, cycles driven through XrunCycle). True when the server is bound; the service
        runs in either case (without a server no replies arrive). */
    static bool XstartService (bool runThread = true);
    static void XshutdownService();
    static bool XisRunning() noexcept;

    /** Listeners are kept across restarts; remove waits for a call to that listener in progress. */
    static void XaddDeviceServiceListener (XIP232DeviceServiceListener* listener);
    static void XremoveDeviceServiceListener (XIP232DeviceServiceListener* listener);

    /** Sends the 40-byte configuration datagram of the record to the IP232 broadcast address,
        waits 100 ms and sends a discovery request, so the adaptor's new settings come back at
        once. True when the configuration was sent. Called from proxy pool threads. */
    static bool XsendIP232Config (const XIP232DeviceID& record);

    /** The configuration datagram: MAC, the configuration code, then the reply's fields from the
        target address on (addresses first octet first, ports, ID and baud rate least
        significant byte first, the serial parameters above the baud rate). */
    static juce::MemoryBlock XbuildIP232Config (const XIP232DeviceID& record);

    /** Fills the record from a reply of at least 35 bytes; false (record untouched) for a
        shorter one. Nothing is validated. */
    static bool XdecodeReply (const unsigned char* data, unsigned int length, XIP232DeviceID& record);

    /** One 500 ms cycle's work without its sleep: the discovery request when 10 s have passed
        (at once after start-up). For tests and the loop. */
    static void XrunCycle();

    void run() override;

    void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
    void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
    void XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length, juce::MemoryBlock& reply,
                             unsigned int* replyLength, unsigned char* result) override;
    void XudpMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* sender) override;

    /** The adaptors' port; settable before start-up (tests use a free loopback port). */
    static std::atomic<int> C_ip232Port;
    /** Where requests and configurations go; settable before start-up (tests use loopback). */
    static juce::String C_broadcastIP;

    /** The discovery request: the digits "0123456789" four times. */
    static const juce::String C_discoverRequest;

    static constexpr int C_configLength = 40;
    static constexpr int C_replyLength = 35;
    static constexpr int C_cycleMs = 500;
    static constexpr int C_discoveryIntervalMs = 10000;

    /** Installs a UDP client for sending while the service is not running (the proxies' tests);
        the owner keeps it alive while installed. */
    static void XsetUDPClient (XUDPClient* client) noexcept { C_testClient = client; }

private:
    XIP232Service();

    /** Sends through the bound server, else the client; false when neither could send. */
    static bool xsend (const void* data, unsigned int length);
    static void xsendDiscoveryMessage();

    std::atomic<bool> stopFlag { false };
    std::atomic<int> discoveryTimer { C_discoveryIntervalMs };
    std::unique_ptr<XUDPIP232Server> udpServer;
    bool serverBound = false;
    std::unique_ptr<XUDPClient> udpClient;

    static std::atomic<XIP232Service*> C_Singleton;
    static juce::ReadWriteLock C_serviceLock;
    static std::atomic<XUDPClient*> C_testClient;
    static XSharedListenerList<XIP232DeviceServiceListener> C_listeners;

    JUCE_DECLARE_NON_COPYABLE (XIP232Service)
};
