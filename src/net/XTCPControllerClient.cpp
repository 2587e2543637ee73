/*
 * Runs outgoing TCP connections whose traffic has no framing: the bytes one socket read returns
 * are passed on as one message. Senders look up or open a connection in the pool by its IP and
 * port, use it and give it back, while the connection's own thread polls the socket about every 50
 * ms and delivers what it finds. The reader and the status check share the socket under
 * connectionLock. The Lua variant fixes the endpoint at construction and passes incoming data to
 * its listeners together with its client ID.
 */
#include "net/XTCPControllerClient.h"

#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"

XTCPControllerClientConnection::XTCPControllerClientConnection (const juce::String& ip, int port)
    : XTCPReaderConnection ("TCP_Controller_", "XTCPControllerClientConnection", ip, port)
{
    xconnect ("XTCPControllerClientConnection->XTCPClientConnection: Cannot form connection to remore host ");
}

XTCPControllerClientConnection::~XTCPControllerClientConnection()
{
    // Stopped here and not left to a base destructor, because run() belongs to this class and must
    // not be running once its part of the object is gone.
    XNetworkUtility::XstopThread (*this, 10000);
}

int XTCPControllerClientConnection::xreadNextIPFramingMessage (unsigned char* message)
{
    auto* s = socket.get();

    if (threadShouldExit() || s == nullptr || ! s->isConnected() || s->waitUntilReady (true, 10) != 1)
        return 0;

    // A negative result, an error, becomes 0, so the caller sees a failed read as no data and
    // simply tries again.
    return juce::jmax (0, s->read (message, C_chunkSize));
}

void XTCPControllerClientConnection::run()
{
    const XCLocaleScope cLocale;

    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPControllerClientConnection->run: Not able to run background processing Thread on TCP port "
                                       + juce::String (remotePort));
        return;
    }

    // A connection that is inactive at the start leaves the loop before its first read.
    closed = ! active;
    unsigned char message[C_chunkSize];

    while (! threadShouldExit() && ! closed)
    {
        if (! active)
        {
            wait (50);
            continue;
        }

        xacquireUse();
        int length = 0;

        {
            // The lock covers the read but not the delivery, so a slow handler does not keep
            // XisConnected waiting. closed is tested again inside it, as another thread may have
            // closed the connection in the meantime.
            const juce::ScopedLock lock (connectionLock);

            if (! closed)
                length = xreadNextIPFramingMessage (message);
        }

        if (length > 0)
            xdeliver (message, (unsigned int) length);

        xreleaseUse();

        // The pause follows a successful read too: 3000 bytes already waiting take at least three
        // rounds, as a read takes 1024 at most.
        if (! closed)
            wait (50);
    }
}

//==============================================================================
XTCPControllerClient::XTCPControllerClient()
    : XTCPControllerClient ("XTCPControllerClient")
{
}

XTCPControllerClient::XTCPControllerClient (const juce::String& name)
    : XTCPReaderPool (name)
{
}

XTCPControllerClient::~XTCPControllerClient() = default;

XTCPControllerClientConnection* XTCPControllerClient::xgetConnection (const juce::String& IP, int port, bool closeWhenIdle,
                                                                      bool create, bool* created)
{
    // The downcast below relies on the pool holding only connections made by this factory.
    auto* connection = xobtain (IP + ":" + juce::String (port), closeWhenIdle, create, created,
                                [&] { return new XTCPControllerClientConnection (IP, port); });
    return static_cast<XTCPControllerClientConnection*> (connection);
}

bool XTCPControllerClient::XsendMessage (const juce::String& IP, int port, bool closeWhenIdle, const void* data,
                                         unsigned int length, bool* created)
{
    return xsendAndGiveBack (xgetConnection (IP, port, closeWhenIdle, true, created), data, length);
}

bool XTCPControllerClient::XisConnected (const juce::String& IP, int port, bool closeWhenIdle)
{
    auto* connection = xgetConnection (IP, port, closeWhenIdle, false, nullptr);

    if (connection == nullptr)
        return false;

    bool connected = false;

    {
        // The inner block ends before xgiveBack, so the connection's lock is no longer in use when
        // the connection is handed back.
        const juce::ScopedLock lock (connection->connectionLock);
        connected = connection->socket != nullptr && connection->socket->isConnected();
    }

    xgiveBack (connection);
    return connected;
}

//==============================================================================
XTCPLuaClient::XTCPLuaClient (juce::uint32 id, const juce::String& ip, int port, int idleTimeoutMs)
    : XTCPControllerClient ("XTCPLuaClient"),
      clientID (id),
      remoteIP (ip),
      remotePort (port),
      closeWhenIdle (idleTimeoutMs > 0)
{
    // closeWhenIdle is true only for a positive time-out, but the raw value is kept here as well:
    // 0 and -1 both give false and still differ for the pool.
    idleTimeout = idleTimeoutMs;
}

XTCPLuaClient::~XTCPLuaClient() = default;

void XTCPLuaClient::XaddLuaListener (XLuaNetworkListener* listener)
{
    luaListeners.add (listener);
}

void XTCPLuaClient::XremoveLuaListener (XLuaNetworkListener* listener)
{
    luaListeners.remove (listener);
}

bool XTCPLuaClient::XsendMessage (const void* data, unsigned int length)
{
    return XTCPControllerClient::XsendMessage (remoteIP, remotePort, closeWhenIdle, data, length);
}

bool XTCPLuaClient::XisConnected()
{
    return XTCPControllerClient::XisConnected (remoteIP, remotePort, closeWhenIdle);
}

void XTCPLuaClient::XgenericMessageHandler (QueltoControlTransportType, const juce::String&, int,
                                            const unsigned char* data, unsigned int length)
{
    const auto id = (int) clientID;

    luaListeners.callLastFirst ([&] (XLuaNetworkListener& listener)
    {
        listener.XtcpLuaClientMessageHandler (id, data, (int) length);
    });
}
