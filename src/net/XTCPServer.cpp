#include "net/XTCPServer.h"

#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"

#include <vector>

XTCPServer::XTCPServer (int listenPort, XNetworkProtocol serverProtocol, bool& ok)
    : juce::Thread ("TCP Server Thread :" + juce::String (listenPort)),
      port (listenPort),
      link (std::make_shared<XServerLink<XServerProcessListener>> (this)),
      protocol (serverProtocol),
      byteBound (std::make_shared<XTCPByteBound> ((size_t) C_placesOfLargestMessages * XTCPProcessor::XmaximumMessageBytes (serverProtocol)))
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

void XTCPServer::XsetByteBound (size_t bytes)
{
    byteBound->limit = bytes;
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
    const XCLocaleScope cLocale;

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
        // Newcomers waiting take the places that fell free or whose time is over; the listener
        // is asked only while a newcomer could wait.
        const bool mayAccept = xserveWaiting();
        std::vector<XStreamSocket*> sockets;
        std::vector<size_t> unheard;

        {
            const juce::ScopedLock lock (serverLock);

            for (size_t i = 0; i < waiting.size(); ++i)
            {
                // Those from which nothing came are woken by their first bytes (or their close);
                // those whose message has begun are looked at again each round.
                if (waiting[i].heard || waiting[i].closed)
                    continue;

                if (waiting[i].seen == 0)
                {
                    sockets.push_back (waiting[i].socket.get());
                    unheard.push_back (i);
                }
                else
                {
                    xlookAtWaiting (waiting[i]);
                }
            }
        }

        if (mayAccept)
            sockets.push_back (listenerSocket.get());

        // Short slices, so that a stop request or an exit request ends the wait, and a grace
        // that ends is seen at once while newcomers wait.
        const auto waitStart = XNetworkUtility::XnowMs();
        const int slice = unheard.empty() && sockets.size() <= 1 && xwaitingCount() == 0 ? C_acceptSliceMs : C_acceptRetryMs;
        std::vector<bool> ready;

        if (sockets.empty())
            wait (slice);
        else
            XStreamSocket::waitUntilAnyReadable (sockets, ready, slice);

        {
            const juce::ScopedLock lock (serverLock);

            // Only the accept thread changes the list: the indices still hold.
            for (size_t k = 0; k < unheard.size(); ++k)
                if (ready[k])
                    xlookAtWaiting (waiting[unheard[k]]);
        }

        XStreamSocket* accepted = mayAccept && ! ready.empty() && ready.back() ? listenerSocket->waitForNextConnection (0) : nullptr;

        if (accepted == nullptr)
        {
            // A connection waiting that cannot be taken (no descriptor left) would have this
            // loop spin until one is freed.
            if (mayAccept && ! ready.empty() && ready.back() && XNetworkUtility::XnowMs() - waitStart < slice / 2)
                wait (C_acceptRetryMs);

            continue;
        }

        if (stopRequested)
        {
            delete accepted;
            continue;
        }

        const auto peer = accepted->getHostName();

        // Accepts are routine, and as frequent as peers make them.
        if (XLogger::XisWritten (XLOG_DEBUG))
            XLogger::XlogRepeated (XLOG_DEBUG, "XTCPServer accepted :" + portText,
                                   "XTCPServer->run: Connection from " + peer + " accepted on port " + portText);

        const juce::ScopedLock lock (serverLock);

        // Each connection has a thread and a buffer of its own: a peer may not open them without end.
        switch (xmakeRoomFor (peer))
        {
            case Room::place:   xstartProcessor (accepted); break;
            case Room::wait:    waiting.push_back ({ std::unique_ptr<XStreamSocket> (accepted), XNetworkUtility::XnowMs() }); break;
            case Room::refused: delete accepted; break;
        }
    }

    {
        // The newcomers still waiting go with the thread.
        const juce::ScopedLock lock (serverLock);
        waiting.clear();
    }

    XNetworkTimerManager::XunregisterTimerListener (this);

    XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: Stopped TCP Server Thread on port " + portText);
}

std::vector<XTCPAdmission::Place> XTCPServer::xplacesFor (const juce::String& peer, juce::int64 now, std::vector<XTCPProcessor*>& serving)
{
    std::vector<XTCPAdmission::Place> places;

    for (auto* processor : processors)
    {
        // One whose peer went counts now, not at the tick: the address may be back at once.
        if (processor->XisStopped())
        {
            xnoteEnded (processor);
            continue;
        }

        const bool spoken = processor->XhasSpoken();

        if (spoken)
            admission.XnoteAnswered (processor->XgetPeerAddress(), now);

        // A connection its address does not use while it opens another loses its grace.
        if (! spoken && peer.isNotEmpty() && processor->XgetPeerAddress() == peer)
            processor->cameAgain = true;

        places.push_back ({ processor->XgetPeerAddress(), spoken, processor->XcanGiveUpPlace(), processor->XgetLastMessageMs(),
                            processor->XhasFoundWholeMessage(), processor->cameAgain, processor->XwasRefused() });
        serving.push_back (processor);
    }

    return places;
}

XTCPAdmission::Limits XTCPServer::xlimits() const
{
    XTCPAdmission::Limits limits;
    limits.places = connectionLimit;
    limits.perAddress = connectionsPerPeer;
    limits.graceMs = graceMs;
    // A connection that spoke keeps talking as long as the idle limit lets it stay.
    const int idle = idleLimit;
    limits.talkingMs = idle > 0 ? idle : C_defaultIdleLimitMs;
    return limits;
}

void XTCPServer::xstartProcessor (XStreamSocket* socket)
{
    if (auto* processor = xcreateProcessor (socket))
    {
        processor->XmarkStarting();
        processor->startThread();
    }
    else
    {
        delete socket;
        XLogger::Xlog (XLOG_ERROR, "XTCPServer->run: Cannot create TCP Processor on port " + juce::String (port));
    }
}

void XTCPServer::xlookAtWaiting (WaitingConnection& w)
{
    // A first message longer than the look stays begun.
    const auto arrived = w.socket->bytesWaiting();

    if (w.seen > 0 && (arrived <= w.seen || w.seen >= XTCPProcessor::C_peekBytes))
        return;

    unsigned char bytes[XTCPProcessor::C_peekBytes];
    const int count = w.socket->peek (bytes, (int) sizeof (bytes));

    if (count < 0)
    {
        w.closed = true;
        return;
    }

    w.seen = count;
    w.heard = count > 0 && XTCPFraming::XfindFor (protocol, bytes, (size_t) count).found == XTCPFraming::Found::whole;
}

std::vector<XTCPAdmission::Waiting> XTCPServer::xwaitingSeen() const
{
    std::vector<XTCPAdmission::Waiting> seen;

    for (const auto& w : waiting)
        seen.push_back ({ w.socket->getHostName(), w.sinceMs, w.heard });

    return seen;
}

int XTCPServer::xwaitingCount() const
{
    const juce::ScopedLock lock (serverLock);
    return (int) waiting.size();
}

int XTCPServer::XgetWaitingCount() const
{
    return xwaitingCount();
}

bool XTCPServer::xserveWaiting()
{
    const juce::ScopedLock lock (serverLock);
    const auto now = XNetworkUtility::XnowMs();
    const auto limits = xlimits();

    // Those whose peer went, and those that waited too long, go (a newcomer never heard counts
    // against its address).
    for (auto w = waiting.begin(); w != waiting.end();)
    {
        // A close is no message: one that closed before a whole message came ended silent.
        const bool gone = ! w->socket->isConnected() || w->closed;
        const bool tooLong = XTCPAdmission::XwaitedTooLong ({ {}, w->sinceMs, w->heard }, limits, now);

        if (! gone && ! tooLong)
        {
            ++w;
            continue;
        }

        if (! w->heard)
            admission.XnoteEndedSilent (w->socket->getHostName(), now);

        if (tooLong && ! gone)
            XLogger::XlogRepeated (XLOG_WARNING, "XTCPServer waited :" + juce::String (port),
                                   "XTCPServer->run: The connection from " + w->socket->getHostName() + " on port " + juce::String (port)
                                       + " had no place within " + juce::String (limits.talkingMs) + " ms; closed");

        w = waiting.erase (w);
    }

    for (;;)
    {
        std::vector<XTCPProcessor*> serving;
        auto places = xplacesFor ({}, now, serving);
        const auto seen = xwaitingSeen();
        const auto index = admission.XnextToPlace (seen, places, limits, now).first;

        if (index < 0)
            break;

        // The choice made again for it, looking at what a place that has not spoken may hold
        // unread; kept, it waits on at its turn.
        const auto peer = waiting[(size_t) index].socket->getHostName();
        XTCPAdmission::Decision decision;
        std::vector<XTCPAdmission::Place> seenPlaces;

        if (! xtakePlace (peer, decision, seenPlaces))
            break;

        xstartProcessor (waiting[(size_t) index].socket.release());
        waiting.erase (waiting.begin() + index);
    }

    return admission.XwaitFor ({}, xwaitingSeen(), limits, now).verdict != XTCPAdmission::Verdict::refused;
}

bool XTCPServer::xtakePlace (const juce::String& peer, XTCPAdmission::Decision& decision, std::vector<XTCPAdmission::Place>& places)
{
    const auto now = XNetworkUtility::XnowMs();
    std::vector<XTCPProcessor*> serving;
    places = xplacesFor (peer, now, serving);
    const auto limits = xlimits();
    decision = admission.XdecideFor (peer, places, limits, now);

    // A whole request waiting unread on a connection that has not spoken is no silence, and one
    // that began to hand a message on meanwhile is not closed: that one stays, and the choice is
    // made again (a few times at most: the places are many).
    for (int again = 0; decision.verdict == XTCPAdmission::Verdict::inPlaceOf; ++again)
    {
        auto& chosen = places[(size_t) decision.room];
        auto* room = serving[(size_t) decision.room];

        if (again == 8)
        {
            decision.verdict = XTCPAdmission::Verdict::refused;
            break;
        }

        if (! chosen.spoken && ! chosen.heard && room->XhasWholeMessageWaiting())
        {
            chosen.heard = true;
        }
        else
        {
            const auto quiet = juce::String (now - room->XgetLastMessageMs()) + " ms";

            if (room->XevictConnection ((room->XhasSpoken() ? "no complete message for " + quiet : "no message in " + quiet)
                                        + ", and a connection from " + peer + " on port " + juce::String (port) + " needs its place"))
            {
                // Counted now, not at the tick that retires it: its address may be back within the second.
                xnoteEnded (room);
                return true;
            }

            chosen.canGiveUp = false;
        }

        decision = admission.XdecideFor (peer, places, limits, now);
    }

    return decision.verdict != XTCPAdmission::Verdict::refused;
}

XTCPServer::Room XTCPServer::xmakeRoomFor (const juce::String& peer)
{
    XTCPAdmission::Decision decision;
    std::vector<XTCPAdmission::Place> places;

    // Refused, it is judged on the places as its decision saw them (requests found unread
    // there included).
    if (xtakePlace (peer, decision, places))
        return Room::place;

    const auto now = XNetworkUtility::XnowMs();
    const auto limits = xlimits();
    const auto portText = juce::String (port);

    // A place will fall free by time: the newcomer waits for it, unless too many wait.
    XTCPAdmission::Decision waits;
    const bool placeComing = admission.XmayWait (decision, places, limits, now);

    if (placeComing)
    {
        waits = admission.XwaitFor (peer, xwaitingSeen(), limits, now);

        if (waits.verdict == XTCPAdmission::Verdict::inPlaceOf)
        {
            auto& room = waiting[(size_t) waits.room];
            XLogger::XlogRepeated (XLOG_WARNING, "XTCPServer wait ended :" + portText,
                                   "XTCPServer->run: Closing the connection from " + room.socket->getHostName() + " on port " + portText
                                       + ": no message in " + juce::String (now - room.sinceMs) + " ms while it waited for a place, and a connection from "
                                       + peer + " needs its turn");
            admission.XnoteEndedSilent (room.socket->getHostName(), now);
            waiting.erase (waiting.begin() + waits.room);
        }

        if (waits.verdict != XTCPAdmission::Verdict::refused)
        {
            if (XLogger::XisWritten (XLOG_DEBUG))
                XLogger::XlogRepeated (XLOG_DEBUG, "XTCPServer waits :" + portText,
                                       "XTCPServer->run: The connection from " + peer + " on port " + portText + " waits for a place");

            return Room::wait;
        }
    }

    ++refusedCount;

    if (! XLogger::XisWritten (XLOG_WARNING))
        return Room::refused;

    const bool ownWaiting = waits.own >= limits.perAddress;
    const auto why = decision.own >= limits.perAddress ? juce::String (decision.own) + " connections from " + peer
                                                       : juce::String ((int) places.size()) + " connections";
    XLogger::XlogRepeated (XLOG_WARNING, "XTCPServer refused :" + portText,
                           "XTCPServer->run: " + why + " on port " + portText + " already"
                               + (decision.barred ? juce::String (", and connections from " + peer + " ended before they spoke") : juce::String())
                               + (placeComing ? ", and " + juce::String (ownWaiting ? waits.own : (int) waiting.size())
                                                    + (ownWaiting ? " from " + peer : juce::String()) + " wait for a place"
                                              : juce::String())
                               + "; the connection from " + peer + " is closed at once");
    return Room::refused;
}

void XTCPServer::xnoteEnded (XTCPProcessor* processor)
{
    if (processor->endCounted)
        return;

    processor->endCounted = true;
    const auto now = XNetworkUtility::XnowMs();

    if (processor->XhasSpoken())
        admission.XnoteAnswered (processor->XgetPeerAddress(), now);
    else
        admission.XnoteEndedSilent (processor->XgetPeerAddress(), now);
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
    processor->XshareByteBound (byteBound);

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
    XLogger::XlogRepeated (XLOG_DEBUG, "XTCPServer removed :" + juce::String (port), "XTCPServer->xremoveProcessor: Removing processor from TCP Server");

    {
        const juce::ScopedLock lock (serverLock);
        processors.removeFirstMatchingValue (processor);
        xnoteEnded (processor);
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
    // Lines of connection events held back in the last second are written now.
    XLogger::XflushRepeatedLines();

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
