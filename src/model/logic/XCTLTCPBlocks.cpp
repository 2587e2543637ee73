/*
 * Carries byte strings between table buffers and TCP connections, with one block acting as server
 * and the other as client. Handlers called by the network side put received bytes into
 * receiveQueue and notify the listeners; an evaluation takes out one piece, writes it to output 0
 * and notifies again while more are waiting. In the other direction, changed bytes on input 0 are
 * sent from within the evaluation. The queue's lock also guards the server block's connection
 * table and IDs. Clean-up stops the network side first and empties the queue afterwards, so that
 * no late piece remains in it.
 */
#include "model/logic/XCTLTCPBlocks.h"

#include "net/XTCPControllerClient.h"
#include "net/XTCPServer.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

void XCTLNetworkReceiverComponent::xqueueReceived (const void* data, size_t length)
{
    if (length > 0 && data != nullptr)
        receiveQueue.Xpush (data, length);

    xnotifyListeners();
}

void XCTLNetworkReceiverComponent::xreleaseOneReceived (const XCTLEvaluation& e, juce::MemoryBlock& lastBytes, juce::String& target)
{
    // The output count is tested first, so a block without outputs does not lose a piece. When
    // nothing is waiting, lastBytes keeps the previous piece.
    if (XgetTableOutputCount() > 0 && receiveQueue.Xpop (lastBytes))
    {
        e.Xwrite (xout (0), lastBytes);
        e.Xappend (&target, xbinaryText (lastBytes));
    }

    const juce::ScopedLock lock (receiveQueue.XgetLock());

    // One pass releases one piece, so the rest need another: three pieces that arrive together
    // leave in three passes. XisEmpty takes the same re-entrant lock again.
    if (! receiveQueue.XisEmpty())
        xnotifyListeners();
}

//==============================================================================
XCTLBTCPIN_CComponent::~XCTLBTCPIN_CComponent()
{
    XCTLBTCPIN_CComponent::XcleanupProcessControl();
}

// Index 1 gives 60000, while 4 or a negative index gives -1. As 0 is itself an entry, callers test
// for >= 0 and otherwise keep the limit they have.
int XCTLBTCPIN_CComponent::XtimeoutOfIndex (int index) noexcept
{
    static constexpr int timeouts[] = { 10000, 60000, 300000, 0 };
    return juce::isPositiveAndBelow (index, 4) ? timeouts[index] : -1;
}

void XCTLBTCPIN_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    txTarget = xtarget (9, 255, 0);
    rxTarget = xtarget (9, 255, 1);
    port = xasInteger (xstartValue (0, 255, 2));
    sendToAll = xasInteger (xstartValue (0, 255, 3)) == 0;

    if (const auto timeout = XtimeoutOfIndex (xasInteger (xstartValue (0, 255, 4))); timeout >= 0)
        connectionTimeout = timeout;

    // Without a usable port no server is created; the evaluation checks for that and still reports
    // the bytes on its input.
    if (port <= 0)
    {
        xsetUpdatePending();
        return;
    }

    bool listening = false;
    server = std::make_unique<XTCPServer> (port, XNetworkProtocol::Controller, listening);

    // The constructor reports through this flag whether it could listen. On failure the thread is
    // not started, and XgetListeningPort therefore returns 0.
    if (! listening)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBTCPIN_CComponent::XinitializeProcessControl: Error setting up TCP Server Port : " + juce::String (port));
        return;
    }

    // The limit and the listener are set before the thread starts, so that the first connection
    // already finds both in place.
    server->idleLimit = connectionTimeout.load();
    server->XaddServerListener (this);
    server->startThread();
    xsetUpdatePending();
}

void XCTLBTCPIN_CComponent::XcleanupProcessControl()
{
    txTarget = {};
    rxTarget = {};
    txBytes.reset();
    port = 1024;
    sendToAll = false;
    lastClient = -1;

    if (server != nullptr)
    {
        // Stopped first: once no connection and no accept is left to call the listeners, the
        // list may change.
        server->XstopServer();
        XNetworkUtility::XstopThread (*server, 120000);
        server->XremoveServerListener (this);
        server.reset();
    }

    receiveQueue.Xclear();

    // The stopped server reports no removals: its connections are forgotten here.
    const juce::ScopedLock lock (receiveQueue.XgetLock());
    // Table and IDs are reset together: an ID is otherwise given back only in the removal handler,
    // which is not called for these connections.
    connectionTable.clear();
    connectionIDs = XUnique32BitID();
}

int XCTLBTCPIN_CComponent::XgetListeningPort() const
{
    return server != nullptr && server->isThreadRunning() ? server->XgetPort() : 0;
}

int XCTLBTCPIN_CComponent::XgetConnectionCount() const
{
    const juce::ScopedLock lock (receiveQueue.XgetLock());
    return (int) connectionTable.size();
}

bool XCTLBTCPIN_CComponent::XneedToProcessModule (bool* changedFlags)
{
    const juce::ScopedLock lock (receiveQueue.XgetLock());
    return ! receiveQueue.XisEmpty() || (XgetTableInputCount() > 0 && changedFlags[xin (0)]);
}

void XCTLBTCPIN_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int tx = xin (0);

    if (XgetTableInputCount() > 0 && e.XisValid (tx) && e.XisChanged (tx))
    {
        if (auto* bytes = xasBytes (e.Xvalue (tx)))
        {
            txBytes = *bytes;
            e.Xappend (&txTarget, xbinaryText (txBytes));

            if (server != nullptr && txBytes.getSize() > 0)
            {
                const auto* data = static_cast<const unsigned char*> (txBytes.getData());
                const auto length = (unsigned int) txBytes.getSize();

                if (sendToAll)
                {
                    server->XsendMessageToAllConnections (data, length);
                }
                else
                {
                    // The answer goes to the client whose message arrived last, even if an older
                    // piece of another client is only now leaving the queue. The ID is copied
                    // once, so the one looked up is also the one sent to.
                    const int client = lastClient;
                    bool known = false;

                    {
                        const juce::ScopedLock lock (receiveQueue.XgetLock());
                        known = client != -1 && connectionTable.count (client) != 0;
                    }

                    // Sent after the lock is released, so that connection and message handlers
                    // need not wait for the send. If the client has gone, the bytes are reported
                    // but not sent.
                    if (known)
                        server->XsendMessageToConnection (client, data, length);
                }
            }
        }
    }

    xreleaseOneReceived (e, rxBytes, rxTarget);
    xfinishEvaluation();
}

void XCTLBTCPIN_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    if (channel != 255)
        return;

    if (parameter == 4)
    {
        if (const auto timeout = XtimeoutOfIndex (XUtility::XatoiText (valueText)); timeout >= 0)
            connectionTimeout = timeout;

        // A running server takes the new limit at once. The port has no branch here, as it is read
        // only at initialisation.
        if (server != nullptr)
            server->idleLimit = connectionTimeout.load();
    }
    else if (parameter == 3)
    {
        sendToAll = valueText == XUtility::C_string0;
    }

    xsetUpdatePending();
}

void XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler (XTCPProcessor* processor, int)
{
    if (dynamic_cast<XTCPControllerProcessor*> (processor) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler: Invalid Protocol");
        return;
    }

    // Held across the search, the choice of ID and the insertion, so that two connections arriving
    // together cannot get in between.
    const juce::ScopedLock lock (receiveQueue.XgetLock());

    for (auto& entry : connectionTable)
    {
        if (entry.second == processor)
        {
            XLogger::Xlog (XLOG_ERROR, "XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!");
            return;
        }
    }

    const auto id = (int) connectionIDs.XnextID (processor);

    // IDs must be positive as an int: 0 is refused, and so is one that turns negative in the cast.
    // This also keeps -1 free to mean that there is no client.
    if (id <= 0 || connectionTable.count (id) != 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
        return;
    }

    // The removal handler finds the table entry through this ID, so it must match the key.
    processor->connectionID = id;
    connectionTable[id] = processor;
}

void XCTLBTCPIN_CComponent::XtcpConnectionRemovedHandler (XTCPProcessor* processor, int)
{
    if (dynamic_cast<XTCPControllerProcessor*> (processor) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBTCPIN_CComponent::XtcpConnectionRemovedHandler: Invalid Protocol");
        return;
    }

    const juce::ScopedLock lock (receiveQueue.XgetLock());
    const int id = processor->connectionID;
    connectionIDs.XreleaseID ((juce::uint32) id);
    const auto entry = connectionTable.find (id);

    // The ID alone is not enough: the entry must hold this very processor, otherwise the entry of
    // another connection could be erased.
    if (entry == connectionTable.end() || entry->second != processor)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBTCPIN_CComponent::XtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
        return;
    }

    connectionTable.erase (entry);
}

void XCTLBTCPIN_CComponent::XtcpMessageHandler (int connectionID, juce::MemoryBlock& data, unsigned int length,
                                                juce::MemoryBlock&, unsigned int* replyLength, unsigned char* flag)
{
    {
        const juce::ScopedLock lock (receiveQueue.XgetLock());

        // The stated length is limited to what the block holds: a length of 100 with 60 bytes of
        // data queues 60.
        if (length > 0)
            receiveQueue.Xpush (data.getData(), juce::jmin ((size_t) length, data.getSize()));

        // Set with the entry, so that a pass the notification starts already answers this client.
        lastClient = connectionID;
    }

    xnotifyListeners();

    if (flag != nullptr)
        *flag = 0;

    // Nothing is answered from within the handler; answers are sent later by
    // XprocessControlModule.
    if (replyLength != nullptr)
        *replyLength = 0;
}

//==============================================================================
XCTLBTCPOUTCComponent::~XCTLBTCPOUTCComponent()
{
    XCTLBTCPOUTCComponent::XcleanupProcessControl();
}

void XCTLBTCPOUTCComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    txTarget = xtarget (9, 255, 0);
    rxTarget = xtarget (9, 255, 1);
    connectingTarget = xtarget (9, 255, 2);
    connectedTarget = xtarget (9, 255, 3);
    ipAddress = xstartValue (0, 255, 4).toString();
    port = xasInteger (xstartValue (0, 255, 5));
    keepConnected = xasInteger (xstartValue (0, 255, 6)) == 1;

    // Without an address or port no client is created. Evaluations then send nothing and treat the
    // connection as down.
    if (ipAddress.isEmpty() || port <= 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBTCPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : " + juce::String (port));
        return;
    }

    client = std::make_unique<XTCPControllerClient>();
    client->idleTimeout = 2000;
    client->XaddListener (this);
    client->XstartClient();
    xsetUpdatePending();
}

void XCTLBTCPOUTCComponent::XcleanupProcessControl()
{
    txTarget = rxTarget = connectingTarget = connectedTarget = {};
    txBytes.reset();
    rxBytes.reset();
    lastConnecting = lastConnected = false;
    ipAddress = {};
    port = 1024;

    if (client != nullptr)
    {
        client->XmarkAllConnectionsInactive();
        client->XstopClient();
        client->XremoveListener (this);
        client.reset();
    }

    // Emptied after the client has been stopped and the listener removed, so that a piece from the
    // old connection does not appear after a new initialisation.
    receiveQueue.Xclear();
}

void XCTLBTCPOUTCComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };

    xreleaseOneReceived (e, rxBytes, rxTarget);

    // Starts as false in each evaluation and is passed only to XsendMessage. If one pass reports
    // true, the next pass without a send writes and reports false.
    bool connecting = false;
    const int tx = xin (0);

    if (e.XisValid (tx) && e.XisChanged (tx))
    {
        if (auto* bytes = xasBytes (e.Xvalue (tx)))
        {
            txBytes = *bytes;
            e.Xappend (&txTarget, xbinaryText (txBytes));

            if (client != nullptr)
                client->XsendMessage (ipAddress, port, ! keepConnected, txBytes.getData(), (unsigned int) txBytes.getSize(), &connecting);
        }
    }

    if (connecting != lastConnecting)
    {
        lastConnecting = connecting;
        e.Xwrite (xout (1), connecting);
        e.Xappend (&connectingTarget, xlogicText (connecting));
    }

    // Asked with the same address, port and flag as the send. Output 2 is written only when the
    // state changes, so a block that has never connected writes nothing there.
    const bool connected = client != nullptr && client->XisConnected (ipAddress, port, ! keepConnected);

    if (connected != lastConnected)
    {
        lastConnected = connected;
        e.Xwrite (xout (2), connected);
        e.Xappend (&connectedTarget, xlogicText (connected));
    }

    xfinishEvaluation();
}

void XCTLBTCPOUTCComponent::XgenericMessageHandler (QueltoControlTransportType transport, const juce::String&, int,
                                                    const unsigned char* data, unsigned int length)
{
    if (transport == QueltoControlTransportType::TCP)
        xqueueReceived (data, length);
}
