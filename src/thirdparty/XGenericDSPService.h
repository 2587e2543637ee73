#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XDeviceServiceListeners.h"
#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>

class XDeviceGenericParameterID;
class XDSPGenericParameterID;
class XGenericMessage;
class XGenericMessageDescription;
class XGenericProtocolDescription;
class XTCPGenericClient;
class XUDPClient;
class XUDPGenericServer;

/** The messages of one kind (processing, start-up or periodic) for one device, built once from
    the device's protocol, with the parameter ID they were built from and their timing. A list
    taken out of its table is freed by the service's clean-up, never while busy. */
class XGenericMessageProcessingList
{
public:
    XGenericMessageProcessingList (const XGenericProtocolDescription* description, const juce::String& ip, int port, int localPort);
    ~XGenericMessageProcessingList();

    /** Takes the message unless it is null or its description is listed already (the caller
        keeps and frees such a message: false). Period, offset and gap in ms, -1 for none. */
    bool XaddProcessingMessage (XGenericMessage* message, int period, int offset, int gap);

    /** Advances message index's counter by one 200 ms cycle: true when it is due now. */
    bool XisTimeout (int index, int elapsedMs = C_cycleMs);

    int XgetCount() const noexcept { return messages.size(); }

    juce::OwnedArray<XGenericMessage> messages;
    juce::Array<const unsigned char*> buffers;
    juce::Array<int> lengths;
    std::unique_ptr<XDSPGenericParameterID> parameter;
    const XGenericProtocolDescription* const description;
    const juce::String ip;
    const int port;
    const int localPort;
    /** Set under the service's list lock when the list left its table. */
    bool removeFlag = false;
    /** Set under the list lock by the one thread that uses the list; cleared without it. */
    std::atomic<bool> busy { false };
    juce::Array<int> periods, offsets, counters, gaps;

    static constexpr int C_cycleMs = 200;

    JUCE_DECLARE_NON_COPYABLE (XGenericMessageProcessingList)
};

//==============================================================================
/** The generic control service: runs 3rd-party protocol descriptions against their devices.
    A registered device gets its TCP link with the start-up messages (or its own UDP server),
    its periodic messages every 200 ms cycle, commands (parameter writes and reads) over TCP or
    UDP, and what it sends is matched against its protocol's processing messages and reported
    to the listeners as parameter values.

    One instance runs between XstartService and XshutdownService; every entry point is static
    and answers false (or does nothing) while the service is not running. Registration and
    clear-all come from the message thread, commands from proxy pool threads, received data
    from the connection and server threads. Locks: the server lock before the list lock;
    listeners are called with neither held. */
class XGenericDSPService : public juce::Thread,
                           public XGenericProtocolListener
{
public:
    ~XGenericDSPService() override;

    /** Creates the TCP and UDP clients and starts the "Generic Control Network Service"
        thread (runThread false: no thread, cycles driven through XrunCycle). False when it
        runs already. */
    static bool XstartService (bool runThread = true);

    /** Clears every registration, stops the thread and the clients and frees the service.
        Commands in progress end first (their connections are closed). */
    static void XshutdownService();

    static bool XisRunning() noexcept;

    /** Registers the device at ip for the protocol: its TCP link opens with the start-up
        messages, or its local UDP server starts; its processing and periodic lists are built.
        False with a user-facing errorText when the registration failed (a null description
        gives false and leaves errorText alone). Registering the same TCP device with the same
        protocol again answers true and changes nothing. */
    static bool XregisterGenericProtocolProcessing (const juce::String& ip, const XGenericProtocolDescription* description,
                                                    XDeviceGenericParameterID* deviceParameters, juce::String& errorText);

    /** Removes every registration: links are let go, local UDP servers stop, lists are freed
        once no thread uses them, and periodic sending stops. */
    static void XclearAllGenericProtocolProcessing();

    /** Sends one command to the parameter's TCP device; with a reply message it waits for the
        reply, reads it and reports its values. values: the proxy fields' values (may be null);
        value: the value field's. */
    static bool XsendDSPTCPCommand (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                                    const XGenericMessageDescription* replyMessage, XDSPGenericParameterID* parameter,
                                    juce::Array<juce::var*>* values, juce::var& value);

    /** Sends one command to the parameter's UDP device; no reply is awaited. */
    static bool XsendDSPUDPCommand (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                                    XDSPGenericParameterID* parameter, juce::Array<juce::var*>* values, juce::var& value);

    /** Listeners are kept across restarts; remove waits for a call to that listener in progress. */
    static void XaddDSPServiceListener (XGenericDSPServiceListener* listener);
    static void XremoveDSPServiceListener (XGenericDSPServiceListener* listener);

    /** One 200 ms cycle's work without its sleep: periodic sends and every 301st cycle the
        clean-up. For tests and the loop. */
    static void XrunCycle();

    /** Frees the lists taken out of their tables that no thread uses. */
    static void XcheckAndCleanupProcessingList();

    /** Received data from the generic TCP client (transport TCP, the device's IP and
        REMOTE_PORT) or a device's UDP server (UDP, the registered IP, the server's port). */
    void XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& ip, int port,
                                 const unsigned char* data, unsigned int length) override;

    void run() override;

    /** The key of a device text "ip:port": h = 31 h + code point, 32-bit. */
    static juce::uint32 XdeviceKey (const juce::String& ip, int port);

    /** How long a TCP command waits for its reply (ms). */
    static std::atomic<int> C_replyTimeoutMs;

    static constexpr int C_cycleMs = XGenericMessageProcessingList::C_cycleMs;
    static constexpr int C_cleanupPeriodMs = 60000;
    static constexpr int C_maximumMessageLength = 1024;

private:
    XGenericDSPService();

    using ListTable = std::map<juce::uint32, XGenericMessageProcessingList*>;

    bool xregister (const juce::String& ip, const XGenericProtocolDescription* description,
                    XDeviceGenericParameterID* deviceParameters, juce::String& errorText);
    void xclearAll();
    bool xstartUDPServer (const juce::String& ip, const XGenericProtocolDescription& description,
                          XDeviceGenericParameterID* deviceParameters, juce::uint32& key, int& boundPort, juce::String& errorText);
    void xtakeOutDevice (juce::uint32 tcpKey);
    XGenericMessageProcessingList* xcreateList (const XGenericProtocolDescription* description, const juce::String& ip, int port,
                                                int localPort, XDeviceGenericParameterID* deviceParameters);
    void xregisterProcessingMessage (QueltoControlTransportType transport, const juce::String& ip, int port, juce::uint32 key,
                                     const XGenericProtocolDescription* description, XDeviceGenericParameterID* deviceParameters);
    void xregisterPeriodicMessage (QueltoControlTransportType transport, const juce::String& ip, int port, juce::uint32 key,
                                   const XGenericProtocolDescription* description, XDeviceGenericParameterID* deviceParameters,
                                   int localPort);
    void xsendPeriodic (bool tcp);
    void xcycle();
    void xcleanup();
    bool xsendTCP (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                   const XGenericMessageDescription* replyMessage, XDSPGenericParameterID* parameter,
                   juce::Array<juce::var*>* values, juce::var& value);
    bool xsendUDP (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                   XDSPGenericParameterID* parameter, juce::Array<juce::var*>* values, juce::var& value);
    static void xnotify (XDSPGenericParameterID* parameter, juce::var& value, bool createProxyIfNeeded);

    std::atomic<bool> stopFlag { false };
    std::atomic<bool> active { false };
    std::unique_ptr<XTCPGenericClient> tcpClient;
    std::unique_ptr<XUDPClient> udpClient;

    std::map<juce::uint32, const XGenericProtocolDescription*> tcpDevices, udpDevices;
    std::map<juce::uint32, int> tcpSequenceNumbers, udpSequenceNumbers;
    std::map<juce::uint32, std::unique_ptr<XUDPGenericServer>> udpServers;
    std::map<juce::uint32, int> udpServerPorts;
    /** The key a server's datagrams arrive under (registered IP and bound port) to its device key. */
    std::map<juce::uint32, juce::uint32> udpDeliveryKeys;
    std::map<int, XUDPGenericServer*> udpServersByPort;
    juce::CriticalSection serverLock;

    ListTable tcpProcessingLists, tcpStartLists, tcpPeriodicLists, udpProcessingLists, udpPeriodicLists;
    juce::OwnedArray<XGenericMessageProcessingList> allLists;
    juce::CriticalSection listLock;

    int cleanupTimer = 0;

    static std::atomic<XGenericDSPService*> C_Singleton;
    /** Held for reading by every entry point while it uses the service, for writing by
        start and shut-down. */
    static juce::ReadWriteLock C_serviceLock;
    static XSharedListenerList<XGenericDSPServiceListener> C_listeners;

    JUCE_DECLARE_NON_COPYABLE (XGenericDSPService)
};
