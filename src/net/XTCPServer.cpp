#include "net/XTCPServer.h"

#include "services/XListenerCalls.h"
#include "services/XLogger.h"

#include <map>

XTCPServer::XTCPServer (int listenPort, XNetworkProtocol serverProtocol, bool& ok)
    : juce::Thread ("TCP Server Thread :" + juce::String (listenPort)),
      port (listenPort),
      link (std::make_shared<XServerLink<XServerProcessListener>> (this)),
      protocol (serverProtocol)
{
    const juce::ScopedLock lock (serverLock);
    const auto portText = juce::String (port);

    XLogger::Xlog (XLOG_ERROR, "XTCPServer->XTCPServer: In New XTCPServer before new Streaming Socket port : " + portText);
    listenerSocket = std::make_unique<XStreamSocket>();
    XLogger::Xlog (XLOG_ERROR, "XTCPServer->XTCPServer: Trying to Listen on Port : " + portText);
    ok = false;

    for (int retry = 3; retry > 0; --retry)
    {
        if (listenerSocket->createListener (listenPort, {}, C_backlog))
        {
            port = listenerSocket->getBoundPort();
            XLogger::Xlog (XLOG_ERROR, "XTCPServer->XTCPServer: Port listen successful on Port : " + juce::String (port));
            ok = true;
            break;
        }

        listenerSocket->close();
        XLogger::Xlog (XLOG_ERROR, "XTCPServer->XTCPServer: ****** Listen failed on Port : " + portText
                                       + "  retry count : " + juce::String (retry));
        juce::Thread::sleep (1000);
    }

    // Without a listening socket run has nothing to serve.
    if (! ok)
        listenerSocket.reset();

    XLogger::Xlog (XLOG_ERROR, "XTCPServer->XTCPServer: Server setup completed on Port : " + juce::String (port)
                                   + (ok ? "  SUCCESSFUL" : " *** FAILED ***"));
}

XTCPServer::~XTCPServer()
{
    xstopServing();

    // Processors still listed (XstopServer not called) are stopped here; none is deleted
    // while its thread runs.
    for (auto* processor : processors)
        XNetworkThreadCleanupManager::XretireThread (processor);

    processors.clear();
}

void XTCPServer::xstopServing()
{
    XNetworkUtility::XstopThread (*this, 10000);
    link->Xdetach();
}

void XTCPServer::XaddServerListener (XServerListener* listener)
{
    serverListeners.add (listener);
}

void XTCPServer::XremoveServerListener (XServerListener* listener)
{
    serverListeners.remove (listener);
}

int XTCPServer::XgetProcessorCount() const
{
    const juce::ScopedLock lock (serverLock);
    return processors.size();
}

int XTCPServer::xlivingProcessorCount() const
{
    const juce::ScopedLock lock (serverLock);
    int count = 0;

    for (auto* processor : processors)
        if (! processor->XisStopped())
            ++count;

    return count;
}

void XTCPServer::run()
{
    const auto portText = juce::String (port);

    if (listenerSocket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: Not able to run TCP Server Thread on port " + portText);
        return;
    }

    stopRequested = false;
    XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: starting TCP Server processing for port " + portText);

    XNetworkTimerManager::XregisterTimerListener (this);

    while (! threadShouldExit() && ! stopRequested)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: waiting for new connection from port " + portText);

        // Accept in short slices so that a stop request or an exit request ends the wait.
        XStreamSocket* accepted = nullptr;

        while (accepted == nullptr && ! threadShouldExit() && ! stopRequested)
            accepted = listenerSocket->waitForNextConnection (100);

        XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: detected new connection from port " + portText);

        if (accepted == nullptr)
            continue;

        if (stopRequested)
        {
            delete accepted;
            continue;
        }

        const juce::ScopedLock lock (serverLock);

        // Each connection has a thread and a buffer of its own: a peer may not open them without end.
        if (! xmakeRoomFor (accepted->getHostName()))
        {
            delete accepted;
            refusingConnections = true;
            continue;
        }

        refusingConnections = false;

        if (auto* processor = xcreateProcessor (accepted))
        {
            processor->XmarkStarting();
            processor->startThread();
        }
        else
        {
            delete accepted;
            XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: Cannot create TCP Processor on port " + portText);
        }
    }

    XNetworkTimerManager::XunregisterTimerListener (this);

    XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: Stopped TCP Server Thread on port " + portText);
}

bool XTCPServer::xmakeRoomFor (const juce::String& peer)
{
    const auto now = XNetworkUtility::XnowMs();
    const int idleEnough = evictableAfterMs;
    std::map<juce::String, int> places;   // connections served, by peer address
    int living = 0;

    for (auto* processor : processors)
    {
        if (! processor->XisStopped())
        {
            ++living;
            ++places[processor->XgetPeerAddress()];
        }
    }

    const int own = places.count (peer) != 0 ? places[peer] : 0;
    const bool peerFull = own >= connectionsPerPeer.load();

    if (! peerFull && living < connectionLimit.load())
        return true;

    int most = 0;

    for (const auto& entry : places)
        most = juce::jmax (most, entry.second);

    // Which connection goes, among those that may (walked in accept order). A peer at its
    // bound gives up the one of its own longest without a complete message, when that one
    // only holds its place. Otherwise, while some address holds more places than the
    // newcomer's, one of that address's goes, whatever its age, so that hosts that reconnect
    // at once or keep talking cannot keep a newcomer out; else one that never spoke goes,
    // whatever its age, or one that spoke but only holds its place. In both, one that never
    // spoke (the first accepted) goes before one that did (the one longest without a complete
    // message).
    const bool fromLargest = ! peerFull && most > own;
    XTCPProcessor* room = nullptr;

    const auto better = [peerFull] (XTCPProcessor* candidate, XTCPProcessor* chosen)
    {
        if (chosen == nullptr)
            return true;

        if (! peerFull && candidate->XhasSpoken() != chosen->XhasSpoken())
            return ! candidate->XhasSpoken();

        return (peerFull || candidate->XhasSpoken()) && candidate->XgetLastMessageMs() < chosen->XgetLastMessageMs();
    };

    for (auto* processor : processors)
    {
        if (! processor->XcanGiveUpPlace())
            continue;

        const auto& address = processor->XgetPeerAddress();
        bool eligible = false;

        if (peerFull)
            eligible = address == peer && processor->XisHoldingIdle (now, idleEnough);
        else if (fromLargest)
            eligible = places[address] == most;
        else
            eligible = ! processor->XhasSpoken() || processor->XisHoldingIdle (now, idleEnough);

        if (eligible && better (processor, room))
            room = processor;
    }

    const auto portText = juce::String (port);

    if (room == nullptr)
    {
        if (! refusingConnections)
            XLogger::Xlog (XLOG_WARNING, "XTCPServer->run: "
                                             + (peerFull ? juce::String (own) + " connections from " + peer
                                                         : juce::String (living) + " connections")
                                             + " on port " + portText + " already; further connections are closed at once");

        return false;
    }

    const auto why = room->XhasSpoken() ? "no complete message for " + juce::String (now - room->XgetLastMessageMs()) + " ms"
                                        : "no message in " + juce::String (now - room->XgetLastMessageMs()) + " ms";
    room->XevictConnection (why + ", and a connection from " + peer + " on port " + portText + " needs its place");
    return true;
}

XTCPProcessor* XTCPServer::xcreateProcessor (XStreamSocket* socket)
{
    XTCPProcessor* processor = nullptr;

    switch (protocol)
    {
        case XNetworkProtocol::Varnel:                processor = new XTCPVarnelProcessor (socket, link); break;
        case XNetworkProtocol::Controller:            processor = new XTCPControllerProcessor (socket, link); break;
        case XNetworkProtocol::Varnel3rdPartyControl: processor = new XTCPVarnel3rdPartyControlProcessor (socket, link); break;
        case XNetworkProtocol::Pelorand:
        case XNetworkProtocol::IP232:
        default:                                      processor = new XTCPPelorandProcessor (socket, link); break;
    }

    processor->frameDeadlineMs = frameDeadlineMs.load();

    const juce::ScopedLock lock (serverLock);
    processors.add (processor);

    serverListeners.callLastFirst ([&] (XServerListener& listener)
    {
        listener.XtcpConnectionCreatedHandler (processor, port);
    });

    return processor;
}

void XTCPServer::xremoveProcessor (XTCPProcessor* processor)
{
    XLogger::Xlog (XLOG_DEBUG, "XTCPServer->xremoveProcessor: Removing processor from TCP Server");

    {
        const juce::ScopedLock lock (serverLock);
        processors.removeFirstMatchingValue (processor);
    }

    serverListeners.callLastFirst ([&] (XServerListener& listener)
    {
        listener.XtcpConnectionRemovedHandler (processor, port);
    });

    xprocessorRemoved (processor);
    XNetworkThreadCleanupManager::XretireThread (processor);
}

void XTCPServer::XtimerCallback()
{
    const juce::ScopedLock lock (serverLock);
    const int limit = idleLimit;

    for (auto* processor : juce::Array<XTCPProcessor*> (processors))
    {
        // With idle closing switched off, processors whose peer went away are still reclaimed.
        const bool retire = limit > 0 ? processor->XcheckAndCloseIdleProcessor (limit, 1000) : processor->XisStopped();

        if (retire)
            xremoveProcessor (processor);
    }
}

void XTCPServer::XstopServer()
{
    juce::Array<XTCPProcessor*> stopping;

    {
        const juce::ScopedLock lock (serverLock);

        if (listenerSocket == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPServer->XstopServer: No socket to stop on port " + juce::String (port));
            return;
        }

        stopping.swapWith (processors);
        stopRequested = true;
    }

    // Outside serverLock: a processor may be inside a listener call that pushes through
    // XsendMessageToConnection.
    for (auto* processor : stopping)
    {
        processor->XstopProcessor();

        if (XNetworkUtility::XstopThread (*processor, 120000))
            delete processor;
        else
            XNetworkThreadCleanupManager::XretireThread (processor);
    }
}

bool XTCPServer::XsendMessageToConnection (int connectionID, const unsigned char* data, unsigned int length)
{
    const juce::ScopedLock lock (serverLock);

    for (auto* processor : processors)
    {
        if (processor->connectionID == connectionID)
        {
            if (length == 0)
                return true;

            return data != nullptr && processor->XwriteToConnection (data, length);
        }
    }

    return false;
}

bool XTCPServer::XsendMessageToAllConnections (const unsigned char* data, unsigned int length)
{
    const juce::ScopedLock lock (serverLock);

    if (listenerSocket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPServer->XsendMessageToAllConnections: No socket to send on port " + juce::String (port));
        return false;
    }

    if (length == 0 || data == nullptr)
        return true;

    for (auto* processor : processors)
        if (! processor->XisStopped())
            processor->XwriteToConnection (data, length);

    return true;
}

void XTCPServer::XincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                             juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result)
{
    serverListeners.callLastFirst ([&] (XServerListener& listener)
    {
        listener.XtcpMessageHandler (connectionID, request, length, reply, replyLength, result);
    });
}

void XTCPServer::XincomingUDPMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*)
{
    XLogger::Xlog (XLOG_ERROR, "XTCPServer->XincomingUDPMessageHandler: Unexpected UDP message");
}

//==============================================================================
XTCPLuaServer::XTCPLuaServer (int listenPort, bool& ok)
    : XTCPServer (listenPort, XNetworkProtocol::Controller, ok)
{
}

XTCPLuaServer::~XTCPLuaServer()
{
    xstopServing();
}

void XTCPLuaServer::XaddLuaListener (XLuaNetworkListener* listener)
{
    luaListeners.add (listener);
}

void XTCPLuaServer::XremoveLuaListener (XLuaNetworkListener* listener)
{
    luaListeners.remove (listener);
}

void XTCPLuaServer::XincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                                juce::MemoryBlock&, unsigned int*, unsigned char*)
{
    const auto id = (int) serverID.load();

    luaListeners.callLastFirst ([&] (XLuaNetworkListener& listener)
    {
        listener.XtcpLuaMessageHandler (id, connectionID, request, length);
    });
}

XTCPProcessor* XTCPLuaServer::xcreateProcessor (XStreamSocket* socket)
{
    const juce::ScopedLock lock (serverLock);
    auto* processor = XTCPServer::xcreateProcessor (socket);
    processor->connectionID = (int) connectionIDs.XnextID (processor);

    const auto id = (int) serverID.load();
    const int connection = processor->connectionID;

    luaListeners.callLastFirst ([&] (XLuaNetworkListener& listener)
    {
        listener.XtcpLuaConnectionCreatedHandler (id, connection, processor, port);
    });

    return processor;
}

void XTCPLuaServer::xprocessorRemoved (XTCPProcessor* processor)
{
    const juce::ScopedLock lock (serverLock);
    const int connection = processor->connectionID;
    const auto id = (int) serverID.load();

    luaListeners.callLastFirst ([&] (XLuaNetworkListener& listener)
    {
        listener.XtcpLuaConnectionRemovedHandler (id, connection, processor, port);
    });

    connectionIDs.XreleaseID ((juce::uint32) connection);
}
