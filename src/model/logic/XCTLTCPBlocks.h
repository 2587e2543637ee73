#pragma once

#include "ids/XUniqueID.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLReceiveQueue.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XTCPControllerClient.h"
#include "net/XTCPServer.h"

#include <map>
#include <memory>

/** The part the network blocks share: what their transport threads receive waits in the
    receive queue (copies, oldest first, bounded) and each evaluation puts out one piece. */
class XCTLNetworkReceiverComponent : public XCTLCompilableComponent
{
public:
    /** How many received pieces wait for an evaluation. */
    int XgetQueuedCount() const { return receiveQueue.XgetSize(); }

protected:
    explicit XCTLNetworkReceiverComponent (const char* ownerClass) : receiveQueue (ownerClass) {}

    /** On a transport thread: queues a copy of the bytes (when there are any) and notifies. */
    void xqueueReceived (const void* data, size_t length);

    /** Puts the oldest received piece out on output 0 with its target, and notifies while more
        wait. */
    void xreleaseOneReceived (const XCTLEvaluation& e, juce::MemoryBlock& lastBytes, juce::String& target);

    XCTLReceiveQueue receiveQueue;
};

/** The TCP server block: whatever a client sends comes out on Rx, one received piece per
    evaluation; Tx bytes go to every connected client or to the one that sent last. Idle
    connections close after the Connection Timeout. The server's threads only queue what they
    receive (under the receive mutex, which also guards the connection table) and notify. */
class XCTLBTCPIN_CComponent : public XCTLNetworkReceiverComponent,
                              public XServerListener
{
public:
    XCTLBTCPIN_CComponent() : XCTLNetworkReceiverComponent ("XCTLBTCPIN_CComponent") {}
    ~XCTLBTCPIN_CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionID, juce::MemoryBlock& data, unsigned int length,
                             juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* flag) override;
    void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override {}

    /** The idle time-out of a Connection Timeout index (0 to 3), or -1 for any other. */
    static int XtimeoutOfIndex (int index) noexcept;

    /** The port the server listens on, 0 without a listening server. */
    int XgetListeningPort() const;
    int XgetConnectionCount() const;

    /** The block's server while it holds one (its owner ticks it with the network timer). */
    XTCPServer* XgetServer() const noexcept { return server.get(); }

    juce::String txTarget, rxTarget;
    juce::MemoryBlock txBytes, rxBytes;
    int port = 1024;
    std::atomic<bool> sendToAll { false };
    std::atomic<int> connectionTimeout { 10000 };
    std::atomic<int> lastClient { -1 };

private:
    std::unique_ptr<XTCPServer> server;

    // Guarded by the receive mutex.
    XUnique32BitID connectionIDs;
    std::map<int, XTCPProcessor*> connectionTable;
};

/** The TCP client block: Tx bytes are sent to the configured address (a connection opened
    when needed), what the peer sends comes out on Rx, and two outputs tell whether a send has
    just opened a connection and whether one is up. */
class XCTLBTCPOUTCComponent : public XCTLNetworkReceiverComponent,
                              public XGenericProtocolListener
{
public:
    XCTLBTCPOUTCComponent() : XCTLNetworkReceiverComponent ("XCTLBTCPOUTCComponent") {}
    ~XCTLBTCPOUTCComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool*) override { return true; }
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    void XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& IP, int port,
                                 const unsigned char* data, unsigned int length) override;

    /** The block's pool of connections while it holds one. */
    XTCPControllerClient* XgetClient() const noexcept { return client.get(); }

    juce::String txTarget, rxTarget, connectingTarget, connectedTarget;
    juce::MemoryBlock txBytes, rxBytes;
    bool lastConnecting = false;
    bool lastConnected = false;
    juce::String ipAddress;
    int port = 1024;
    bool keepConnected = true;

private:
    std::unique_ptr<XTCPControllerClient> client;
};
