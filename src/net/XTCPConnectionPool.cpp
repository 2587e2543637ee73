#include "net/XTCPConnectionPool.h"

#include "services/XLogger.h"

XTCPPooledConnection::XTCPPooledConnection (const juce::String& name, const juce::String& ip, int port)
    : remoteIP (ip), remotePort (port), className (name)
{
}

XTCPPooledConnection::~XTCPPooledConnection()
{
    const juce::ScopedLock lock (connectionLock);
    socket.reset();
}

void XTCPPooledConnection::xconnect (const juce::String& failureText)
{
    const juce::ScopedLock lock (connectionLock);
    socket = std::make_unique<XStreamSocket>();

    if (! socket->connect (remoteIP, remotePort, connectLimitMs))
    {
        XLogger::Xlog (XLOG_ERROR, failureText + remoteIP + ":" + juce::String (remotePort));
        socket.reset();
    }

    active = socket != nullptr && socket->isConnected();
    closed = ! active;
}

juce::String XTCPPooledConnection::xpeerText() const
{
    return remoteIP + ":" + juce::String (remotePort);
}

void XTCPPooledConnection::XcloseConnection()
{
    const juce::ScopedLock lock (connectionLock);
    closed = true;
    active = false;
    socket.reset();
}

void XTCPPooledConnection::XgiveUp()
{
    {
        const juce::ScopedLock lock (connectionLock);
        outOfStep = true;

        if (socket != nullptr)
            socket->abort();
    }

    XcloseConnection();
}

bool XTCPPooledConnection::xwriteAll (const unsigned char* data, unsigned int length, int& lastResult)
{
    unsigned int offset = 0;

    while (offset < length)
    {
        if (socket == nullptr || ! socket->isConnected())
            return false;

        const int ready = socket->waitUntilReady (false, C_writeWaitMs);

        if (ready == 0)
            return false;

        lastResult = socket->write (data + offset, (int) (length - offset));

        // A wait error alone is not a failure, but it must not turn into a busy loop.
        if (lastResult < 0 || (lastResult == 0 && ready < 0))
            return false;

        offset += (unsigned int) lastResult;
    }

    return true;
}

bool XTCPPooledConnection::XsendMessage (const void* data, unsigned int length)
{
    const juce::ScopedLock lock (connectionLock);

    if (! active)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->XsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    idleTime = 0;
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (int attempt = 0; attempt < C_sendAttempts; ++attempt)
    {
        const int left = C_sendAttempts - 1 - attempt;

        if (length == 0)
            return true;

        int lastResult = 0;

        if (bytes != nullptr && xwriteAll (bytes, length, lastResult))
        {
            if (XLogger::C_networkCapture)
                XLogger::XnetworkCapture (remoteIP, remotePort, attempt == 0 ? XCAPTURE_SEND : XCAPTURE_RESEND, bytes, length);

            return true;
        }

        XLogger::Xlog (XLOG_ERROR, className + "->XsendMessage: Error writing TCP message to " + xpeerText()
                                       + " : error =" + juce::String (lastResult) + ". Retry " + juce::String (left) + "...");

        if (socket != nullptr && ! socket->isConnected())
        {
            if (! xreconnectsOnSend())
            {
                // Replaced at its endpoint's next request, not only once the tick removed it.
                XLogger::Xlog (XLOG_ERROR, className + "->XsendMessage: The link to " + xpeerText() + " ended. Closing connection");
                XgiveUp();
                return false;
            }

            if (socket->connect (remoteIP, remotePort, connectLimitMs))
            {
                xsocketReconnected();
            }
            else
            {
                XLogger::Xlog (XLOG_ERROR, className + "->XsendMessage: Cannot form connection to remote host " + xpeerText()
                                               + ". Abort message sent");
                XcloseConnection();
            }
        }
    }

    XgiveUp();
    XLogger::Xlog (XLOG_ERROR, className + "->XsendMessage: All retry failed writing TCP message to " + remoteIP + ":"
                                   + juce::String (remotePort) + ". Inactivating the connection.");
    return false;
}

//==============================================================================
XTCPConnectionPool::XTCPConnectionPool (const juce::String& name)
    : className (name)
{
}

XTCPConnectionPool::~XTCPConnectionPool()
{
    // A pool deleted without being stopped must at least never be ticked again.
    XNetworkTimerManager::XunregisterTimerListener (this);
}

bool XTCPConnectionPool::XisRunning() const
{
    const juce::ScopedLock lock (poolLock);
    return running;
}

int XTCPConnectionPool::XgetConnectionCount() const
{
    const juce::ScopedLock lock (poolLock);
    return (int) connections.size();
}

void XTCPConnectionPool::XmarkAllConnectionsInactive()
{
    const juce::ScopedLock lock (poolLock);

    for (auto& entry : connections)
        entry.second->active = false;

    // A replaced link still held for an exchange on it ends that wait too.
    for (auto* connection : draining)
        connection->active = false;
}

void XTCPConnectionPool::XdropAllConnections()
{
    juce::Array<XTCPPooledConnection*> retired;

    {
        const juce::ScopedLock lock (poolLock);

        for (auto& entry : connections)
        {
            entry.second->active = false;
            (entry.second->xgetUseCount() > 0 ? draining : retired).add (entry.second);
        }

        connections.clear();
    }

    xretireAll (retired);
}

void XTCPConnectionPool::XstartClient()
{
    {
        const juce::ScopedLock lock (poolLock);
        running = true;
    }

    // Outside the pool's lock: the first registration creates the tick and starts its thread.
    XNetworkTimerManager::XregisterTimerListener (this);
}

void XTCPConnectionPool::xforgetRefusal (const juce::String& key, int olderThanMs)
{
    const juce::ScopedLock lock (poolLock);
    const auto found = refusedEndpoints.find (key);

    if (found != refusedEndpoints.end() && XNetworkUtility::XnowMs() - found->second.sinceMs >= olderThanMs)
        refusedEndpoints.erase (found);
}

XTCPPooledConnection* XTCPConnectionPool::xfind (const juce::String& key) const
{
    const juce::ScopedLock lock (poolLock);
    const auto found = connections.find (key);
    return found != connections.end() ? found->second : nullptr;
}

XTCPPooledConnection* XTCPConnectionPool::xobtain (const juce::String& key, bool closeWhenIdle, bool create, bool* created,
                                                   const std::function<XTCPPooledConnection*()>& factory,
                                                   const std::function<bool (XTCPPooledConnection*)>& compatible)
{
    if (created != nullptr)
        *created = false;

    {
        juce::ScopedLock lock (poolLock);

        for (;;)
        {
            if (! running)
            {
                XLogger::Xlog (XLOG_WARNING, className + "->xgetConnection: TCP client service NOT running or exiting!");
                return nullptr;
            }

            auto found = connections.find (key);

            // A stream out of step is not waited on until the tick: its link is replaced now. One
            // marked while another caller's exchange is under way on it (a reader doubting the
            // link) stays active for that exchange, whose reply is on its way; nobody else gets
            // it, and the tick retires it once it is given back. Where the pool says so, a link
            // released or closed meanwhile (its unit was offline for a moment) is replaced as
            // well: the request that comes before the tick connects anew instead of failing.
            if (found != connections.end() && (found->second->outOfStep || (replacesReleasedLinks && ! found->second->active)))
            {
                if (found->second->xgetUseCount() <= 0)
                    found->second->active = false;

                draining.add (found->second);
                connections.erase (found);
                found = connections.end();
            }

            if (found != connections.end())
            {
                if (compatible && ! compatible (found->second))
                    return nullptr;

                return xhandOut (found->second, closeWhenIdle);
            }

            if (refusedEndpoints.count (key) > 0 || ! create)
                return nullptr;

            // Another caller is connecting to the endpoint: its outcome is this caller's too.
            const auto pending = connecting.find (key);

            if (pending == connecting.end())
                break;

            const auto ended = pending->second;
            const juce::ScopedUnlock unlock (poolLock);
            ended->wait (XTCPPooledConnection::C_connectTimeoutMs * 2);
        }

        connecting[key] = std::make_shared<juce::WaitableEvent> (true);
    }

    if (created != nullptr)
        *created = true;

    return xconnectOutsideLock (key, closeWhenIdle, factory);
}

XTCPPooledConnection* XTCPConnectionPool::xhandOut (XTCPPooledConnection* connection, bool closeWhenIdle)
{
    if (! connection->active)
        return nullptr;

    connection->xacquireUse();
    connection->closeWhenIdle = closeWhenIdle;

    if (auto* thread = connection->xgetThread(); thread != nullptr && ! thread->isThreadRunning())
        thread->startThread();

    return connection;
}

XTCPPooledConnection* XTCPConnectionPool::xconnectOutsideLock (const juce::String& key, bool closeWhenIdle,
                                                               const std::function<XTCPPooledConnection*()>& factory)
{
    // The connect may take its full time-out; the tick and the callers of other endpoints go on
    // meanwhile. The endpoint is marked as being connected, so nobody else connects to it at once.
    auto* connection = factory();
    XTCPPooledConnection* handedOut = nullptr;

    {
        const juce::ScopedLock lock (poolLock);
        const auto pending = connecting.find (key);

        if (pending != connecting.end())
        {
            pending->second->signal();
            connecting.erase (pending);
        }

        if (connection == nullptr || ! connection->active)
        {
            refusedEndpoints.emplace (key, Refusal { C_refusalTicks, XNetworkUtility::XnowMs() });
        }
        else if (running)
        {
            connections[key] = connection;
            xattachConnection (connection);
            handedOut = xhandOut (connection, closeWhenIdle);
            connection = nullptr;
        }
    }

    // A failed connect, or a pool stopped while connecting: the connection never joins the pool.
    if (connection != nullptr)
    {
        connection->XcloseConnection();
        xretire (connection);
    }

    return handedOut;
}

void XTCPConnectionPool::xgiveBack (XTCPPooledConnection* connection)
{
    if (connection == nullptr)
        return;

    const juce::ScopedLock lock (poolLock);
    connection->xreleaseUse();
}

bool XTCPConnectionPool::xsendAndGiveBack (XTCPPooledConnection* connection, const void* data, unsigned int length)
{
    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->XsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    const bool sent = connection->XsendMessage (data, length);
    xgiveBack (connection);
    return sent;
}

void XTCPConnectionPool::xretire (XTCPPooledConnection* connection)
{
    if (connection == nullptr)
        return;

    if (auto* thread = connection->xgetThread())
        XNetworkThreadCleanupManager::XretireThread (thread);
    else
        delete connection;
}

void XTCPConnectionPool::XtimerCallback()
{
    juce::Array<XTCPPooledConnection*> retired;

    {
        const juce::ScopedLock lock (poolLock);
        const int timeout = idleTimeout;

        for (auto entry = connections.begin(); entry != connections.end();)
        {
            auto* connection = entry->second;
            bool remove = false;

            if (connection->xgetUseCount() <= 0)
            {
                remove = timeout == -1 || ! connection->active;

                if (! remove && connection->closeWhenIdle)
                {
                    connection->idleTime += 1000;

                    if (connection->idleTime > timeout)
                    {
                        connection->XcloseConnection();
                        remove = true;
                    }
                }
            }

            if (remove)
            {
                retired.add (connection);
                entry = connections.erase (entry);
            }
            else
            {
                ++entry;
            }
        }

        for (int i = draining.size(); --i >= 0;)
        {
            if (draining.getUnchecked (i)->xgetUseCount() <= 0)
            {
                retired.add (draining.getUnchecked (i));
                draining.remove (i);
            }
        }

        for (auto entry = refusedEndpoints.begin(); entry != refusedEndpoints.end();)
        {
            if (entry->second.ticks > 1)
            {
                --entry->second.ticks;
                ++entry;
            }
            else
            {
                entry = refusedEndpoints.erase (entry);
            }
        }
    }

    xretireAll (retired);
}

void XTCPConnectionPool::xretireAll (const juce::Array<XTCPPooledConnection*>& retired)
{
    // Outside poolLock: a connection thread may be inside a listener call that uses the pool.
    for (auto* connection : retired)
    {
        connection->xclearListeners();
        xretire (connection);
    }
}

void XTCPConnectionPool::XstopClient()
{
    XNetworkTimerManager::XunregisterTimerListener (this);

    {
        const juce::ScopedLock lock (poolLock);
        running = false;
    }

    // Nothing adds or removes connections any more (not running, off the tick), so the
    // threads can be stopped outside poolLock: one of them may be waiting for it inside a
    // listener call.
    for (;;)
    {
        juce::Array<XTCPPooledConnection*> snapshot;

        {
            const juce::ScopedLock lock (poolLock);

            for (auto& entry : connections)
                snapshot.add (entry.second);

            snapshot.addArray (draining);
        }

        bool done = true;

        for (auto* connection : snapshot)
            if (auto* thread = connection->xgetThread())
                if (! XNetworkUtility::XstopThread (*thread, C_threadStopLimitMs))
                    done = false;

        {
            const juce::ScopedLock lock (poolLock);

            for (auto& entry : connections)
                if (entry.second->xgetUseCount() > 0)
                    done = false;

            for (auto* connection : draining)
                if (connection->xgetUseCount() > 0)
                    done = false;

            // A connect in progress ends within its time-out and then finds the pool stopped.
            if (! connecting.empty())
                done = false;

            if (done)
            {
                for (auto& entry : connections)
                    draining.add (entry.second);

                for (auto* connection : draining)
                {
                    connection->xclearListeners();
                    delete connection;
                }

                connections.clear();
                draining.clear();
                return;
            }
        }

        juce::Thread::sleep (1000);
    }
}
