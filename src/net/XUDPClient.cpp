#include "net/XUDPClient.h"

#include "services/XLogger.h"

const juce::String XUDPClientConnection::C_broadcastIP ("255.255.255.255");
const juce::String XUDPClientConnection::C_emptyInterfaceIP;

XUDPClientConnection::XUDPClientConnection (const juce::String& remote, const juce::String& interfaceAddress, int port, int localPort)
    : remoteIP (remote), interfaceIP (interfaceAddress), remotePort (port)
{
    const juce::ScopedLock lock (connectionLock);
    socket = std::make_unique<XDatagramSocket> (true);
    active = socket->isOpen() && socket->bindReusingPort (localPort, interfaceIP);

    if (! active)
    {
        XLogger::Xlog (XLOG_ERROR, "XUDPClientConnection::XUDPClientConnection: Error binding to local port : " + juce::String (localPort));
        socket.reset();
    }
}

XUDPClientConnection::~XUDPClientConnection()
{
    xclose();
}

void XUDPClientConnection::xclose()
{
    const juce::ScopedLock lock (connectionLock);
    socket.reset();
    active = false;
}

bool XUDPClientConnection::XsendMessage (const void* data, unsigned int length)
{
    if (length > C_maximumDatagram)
    {
        XLogger::Xlog (XLOG_ERROR, "XUDPClientConnection->XsendMessage: Message size \"" + juce::String (length)
                                       + "\" exceed system maximum of \"" + juce::String (C_maximumDatagram) + "\"");
        return false;
    }

    const juce::ScopedLock lock (connectionLock);

    if (! active)
    {
        XLogger::Xlog (XLOG_ERROR, "XUDPClientConnection->XsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    idleTime = 0;

    if (length == 0)
        return true;

    int lastResult = 0;
    bool sent = false;

    if (socket != nullptr && data != nullptr && socket->waitUntilReady (false, 3000) == 1)
    {
        lastResult = socket->write (remoteIP, remotePort, data, (int) length);
        // A datagram goes out whole or not at all.
        sent = lastResult == (int) length;
    }

    if (sent)
    {
        if (XLogger::C_networkCapture)
            XLogger::XnetworkCapture (remoteIP, remotePort, XCAPTURE_SEND, static_cast<const unsigned char*> (data), length);

        return true;
    }

    const auto peer = remoteIP + ":" + juce::String (remotePort) + " to interface : " + interfaceIP;
    XLogger::Xlog (XLOG_ERROR, "XUDPClientConnection->XsendMessage: Error writing UDP message to " + peer
                                   + " : error=" + juce::String (lastResult));
    xclose();
    XLogger::Xlog (XLOG_ERROR, "XUDPClientConnection->XsendMessage: Error sending to UDP port " + peer + "!! Inactivating the connection.");
    return false;
}

//==============================================================================
XUDPClient::XUDPClient() = default;

XUDPClient::~XUDPClient()
{
    // A pool deleted without being stopped must at least never be ticked again.
    XNetworkTimerManager::XunregisterTimerListener (this);
}

void XUDPClient::XstartClient()
{
    {
        const juce::ScopedLock lock (poolLock);
        running = true;
    }

    // Outside the pool's lock: the first registration creates the tick and starts its thread.
    XNetworkTimerManager::XregisterTimerListener (this);
}

int XUDPClient::XgetConnectionCount() const
{
    const juce::ScopedLock lock (poolLock);
    return (int) connections.size();
}

XUDPClientConnection* XUDPClient::xgetConnection (const juce::String& remoteIP, const juce::String& interfaceIP, int remotePort, int localPort)
{
    const auto key = remoteIP + ":" + interfaceIP + ":" + juce::String (remotePort) + ":" + juce::String (localPort);
    const juce::ScopedLock lock (poolLock);

    if (! running)
    {
        XLogger::Xlog (XLOG_WARNING, "XUDPClient->xgetConnection: UDP client service NOT running or exiting!");
        return nullptr;
    }

    auto& connection = connections[key];

    // A socket that failed to bind stays listed (inactive) until the next tick removes it.
    if (connection == nullptr)
        connection = new XUDPClientConnection (remoteIP, interfaceIP, remotePort, localPort);

    if (! connection->active)
        return nullptr;

    connection->xacquireUse();
    return connection;
}

int XUDPClient::xsendThrough (XUDPClientConnection* connection, const void* data, unsigned int length, const char* failureText)
{
    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, failureText);
        return 0;
    }

    const bool sent = connection->XsendMessage (data, length);

    {
        const juce::ScopedLock lock (poolLock);
        connection->xreleaseUse();
    }

    return sent ? 1 : 0;
}

int XUDPClient::XsendMessage (const juce::String& remoteIP, int remotePort, int localPort, const void* data, unsigned int length)
{
    return xsendThrough (xgetConnection (remoteIP, XUDPClientConnection::C_emptyInterfaceIP, remotePort, localPort),
                         data, length, "XUDPClient->XsendMessage: Failed to get connection! Aborted!");
}

int XUDPClient::XsendMessageToInterface (const juce::String& remoteIP, const juce::String& interfaceIP, int remotePort,
                                         const void* data, unsigned int length)
{
    return xsendThrough (xgetConnection (remoteIP, interfaceIP, remotePort, interfaceLocalPort),
                         data, length, "XUDPClient->XsendMessageToInterface: Failed to get connection! Aborted!");
}

void XUDPClient::XtimerCallback()
{
    const juce::ScopedLock lock (poolLock);
    const int timeout = idleTimeout;

    for (auto entry = connections.begin(); entry != connections.end();)
    {
        auto* connection = entry->second;
        bool remove = false;

        {
            const juce::ScopedLock connectionLock (connection->connectionLock);

            if (connection->xgetUseCount() <= 0)
            {
                if (! connection->active)
                {
                    remove = true;
                }
                else
                {
                    connection->idleTime += 1000;

                    if (connection->idleTime > timeout)
                    {
                        connection->xclose();
                        remove = true;
                    }
                }
            }
        }

        if (remove)
        {
            entry = connections.erase (entry);
            delete connection;
        }
        else
        {
            ++entry;
        }
    }
}

void XUDPClient::XstopClient()
{
    XNetworkTimerManager::XunregisterTimerListener (this);

    {
        const juce::ScopedLock lock (poolLock);
        running = false;
    }

    for (;;)
    {
        {
            const juce::ScopedLock lock (poolLock);
            bool inUse = false;

            for (auto& entry : connections)
            {
                const juce::ScopedLock connectionLock (entry.second->connectionLock);

                if (entry.second->xgetUseCount() > 0)
                    inUse = true;
                else if (entry.second->active)
                    entry.second->xclose();
            }

            if (! inUse)
            {
                for (auto& entry : connections)
                    delete entry.second;

                connections.clear();
                return;
            }
        }

        juce::Thread::sleep (1000);
    }
}
