#include "net/XTCPVarnelClient.h"

#include "net/protocols/XVarnelMessage.h"

#include "services/XListenerCalls.h"
#include "services/XLogger.h"

namespace XTCPVarnelClientDetail
{
    constexpr unsigned char esc = 0x1B;
    constexpr unsigned char cr = 0x0D;
    constexpr size_t baseSize = 1024;
}

//==============================================================================
XTCPVarnelClientConnection::XTCPVarnelClientConnection (juce::uint64 device, const juce::String& ip, int port, bool isAsynchronous,
                                                        const void* keepAlive, unsigned int keepAliveSize)
    : juce::Thread ("TCP_Varnel_" + juce::String (port)),
      XTCPPooledConnection ("XTCPVarnelClientConnection", ip, port),
      deviceID (device),
      asynchronous (isAsynchronous),
      receiveBuffer (XTCPVarnelClientDetail::baseSize, true),
      keepAliveMessage (keepAlive),
      keepAliveLength (keepAliveSize)
{
    xconnect ("XTCPVarnelClientConnection->XTCPVarnelClientConnection: Cannot form connection to remore host ");
}

XTCPVarnelClientConnection::~XTCPVarnelClientConnection()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

juce::String XTCPVarnelClientConnection::xpeerText() const
{
    return juce::String (deviceID) + "@" + remoteIP + ":" + juce::String (remotePort);
}

void XTCPVarnelClientConnection::xaddListener (XVarnelProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPVarnelClientConnection::xclearListeners()
{
    listeners.clearAndWait();
}

void XTCPVarnelClientConnection::xnotifyListeners (juce::MemoryBlock& frame, unsigned int length)
{
    if (XLogger::C_networkCapture)
        XLogger::XnetworkCapture (remoteIP, remotePort, XCAPTURE_RECEIVE, static_cast<const unsigned char*> (frame.getData()), length);

    listeners.callLastFirst ([&] (XVarnelProtocolListener& listener)
    {
        listener.XvarnelMessageHandler (deviceID, remoteIP, remotePort, frame, length);
    });
}

int XTCPVarnelClientConnection::xfill()
{
    auto* s = socket.get();

    if (s == nullptr || ! s->isConnected() || receivedCount >= receiveBuffer.getSize() || s->waitUntilReady (true, 20) != 1)
        return 0;

    const int count = s->read (static_cast<unsigned char*> (receiveBuffer.getData()) + receivedCount,
                               (int) (receiveBuffer.getSize() - receivedCount));

    if (count <= 0)
        return 0;

    receivedCount += (size_t) count;
    return count;
}

int XTCPVarnelClientConnection::xreadNextMessage (juce::MemoryBlock& frame, unsigned int& frameLength, int timeoutMs)
{
    using namespace XTCPVarnelClientDetail;

    const juce::ScopedLock lock (connectionLock);

    if (receiveBuffer.getSize() < frame.getSize())
    {
        receiveBuffer.setSize (frame.getSize(), true);
        shrinkCountdown = 10;
    }

    const auto giveUp = [this]
    {
        receivedCount = 0;
        return -1;
    };

    // A connection made inactive (its pool is stopping) gives up its wait at once.
    const auto mustStop = [&] (int waited) { return waited >= timeoutMs || threadShouldExit() || closed || ! active; };

    const auto find = [this] (unsigned char wanted, size_t from)
    {
        return XNetworkUtility::XfindPattern (static_cast<const unsigned char*> (receiveBuffer.getData()), (int) receivedCount,
                                              &wanted, 1, (int) from);
    };

    if (closed)
        return giveUp();

    // The start: bytes before the ESC are dropped.
    int waited = 0;
    int start = find (esc, 0);

    while (start < 0)
    {
        receivedCount = 0;

        if (mustStop (waited))
            return giveUp();

        if (xfill() > 0)
            waited = 0;
        else
            waited += 20;

        start = find (esc, 0);
    }

    auto* data = static_cast<unsigned char*> (receiveBuffer.getData());
    XNetworkUtility::XdropFront (data, receivedCount, (size_t) start);

    // The end.
    waited = 0;
    size_t scanned = 1;
    int end = find (cr, scanned);

    while (end < 0)
    {
        scanned = juce::jmax ((size_t) 1, receivedCount);

        if (mustStop (waited))
            return giveUp();

        if (receivedCount >= receiveBuffer.getSize())
        {
            if (receiveBuffer.getSize() >= C_maximumFrameSize)
            {
                XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection::xreadNextMessage: Frame from " + xpeerText() + " exceeds the maximum of "
                                               + juce::String ((juce::uint64) C_maximumFrameSize) + " bytes. Closing connection");
                XcloseConnection();
                return giveUp();
            }

            receiveBuffer.setSize (juce::jmin (receiveBuffer.getSize() * 2, C_maximumFrameSize), true);
            shrinkCountdown = 10;
        }

        if (xfill() > 0)
            waited = 0;
        else
            waited += 20;

        data = static_cast<unsigned char*> (receiveBuffer.getData());
        end = find (cr, scanned);
    }

    const auto length = (size_t) end + 1;

    if (frame.getSize() < length)
        frame.setSize (length);

    frame.copyFrom (data, 0, length);
    frameLength = (unsigned int) length;

    XNetworkUtility::XdropFront (data, receivedCount, length);

    if (receivedCount == 0)
    {
        if (shrinkCountdown >= 0 && --shrinkCountdown == 0)
        {
            if (receiveBuffer.getSize() > baseSize)
                receiveBuffer.setSize (baseSize);

            shrinkCountdown = -1;
        }
    }

    return (int) length;
}

int XTCPVarnelClientConnection::XsendMessageAndGetReply (const void* data, unsigned int length, juce::MemoryBlock& reply,
                                                         unsigned int& replyLength, int timeoutMs)
{
    if (asynchronous)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: Trying to send message and get reply on an async connection. This operation is NOT supported. Abort send!");
        return -1;
    }

    const juce::ScopedLock lock (connectionLock);

    if (! active)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: Connection already inactive. Waiting for cleanup");
        return -1;
    }

    if (! XsendMessage (data, length))
    {
        XcloseConnection();
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    const int received = xreadNextMessage (reply, replyLength, timeoutMs);

    if (received < 0)
    {
        XcloseConnection();
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!");
        return -1;
    }

    if (XLogger::C_networkCapture)
        XLogger::XnetworkCapture (remoteIP, remotePort, XCAPTURE_RECEIVE, static_cast<const unsigned char*> (reply.getData()), replyLength);

    return received;
}

void XTCPVarnelClientConnection::run()
{
    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->run: Not able to run background processing Thread on TCP port " + juce::String (remotePort));
        return;
    }

    closed = ! active;
    juce::MemoryBlock frame (XTCPVarnelClientDetail::baseSize, true);
    juce::int64 keepAliveDeadline = 0;
    int frameCountdown = -1;

    while (! threadShouldExit() && ! closed)
    {
        const auto now = XNetworkUtility::XnowMs();
        const auto frameSizeBefore = frame.getSize();
        bool gotFrame = false;

        if (asynchronous && active)
        {
            xacquireUse();
            unsigned int length = 0;

            if (xreadNextMessage (frame, length, 20) > 0)
            {
                gotFrame = true;
                xnotifyListeners (frame, length);
            }

            xreleaseUse();
        }

        if (now > keepAliveDeadline && keepAliveMessage != nullptr && keepAliveLength > 0)
        {
            keepAliveDeadline = now + C_keepAliveIntervalMs;

            if (active)
            {
                // The send and the reply read each hold the connection's lock themselves; the
                // reply is handed on after it is let go, as listeners may use the pool.
                xacquireUse();

                if (asynchronous)
                {
                    XsendMessage (keepAliveMessage, keepAliveLength);
                }
                else
                {
                    unsigned int length = 0;

                    if (XsendMessageAndGetReply (keepAliveMessage, keepAliveLength, frame, length, C_keepAliveReplyTimeoutMs) > 0)
                        xnotifyListeners (frame, length);
                }

                xreleaseUse();
            }
        }

        if (frame.getSize() > frameSizeBefore)
            frameCountdown = 10;

        if (frameCountdown >= 0 && --frameCountdown == 0)
        {
            if (frame.getSize() > XTCPVarnelClientDetail::baseSize)
                frame.setSize (XTCPVarnelClientDetail::baseSize);

            frameCountdown = -1;
        }

        if (! gotFrame && ! closed)
            wait (20);
    }
}

//==============================================================================
XTCPVarnelClient::XTCPVarnelClient()
    : XTCPConnectionPool ("XTCPVarnelClient")
{
}

XTCPVarnelClient::~XTCPVarnelClient() = default;

void XTCPVarnelClient::XstartClient (const void* keepAlive, unsigned int keepAliveSize, bool isAsynchronous)
{
    {
        const juce::ScopedLock lock (poolLock);
        keepAliveMessage = keepAlive;
        keepAliveLength = keepAlive != nullptr ? keepAliveSize : 0;
        asynchronous = isAsynchronous;
    }

    XTCPConnectionPool::XstartClient();
}

void XTCPVarnelClient::XaddVarnelMessageListener (XVarnelProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPVarnelClient::XremoveVarnelMessageListener (XVarnelProtocolListener* listener)
{
    listeners.remove (listener);
}

void XTCPVarnelClient::XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& IP, int port,
                                              juce::MemoryBlock& data, unsigned int length)
{
    listeners.callLastFirst ([&] (XVarnelProtocolListener& listener)
    {
        listener.XvarnelMessageHandler (deviceID, IP, port, data, length);
    });
}

void XTCPVarnelClient::xattachConnection (XTCPPooledConnection* connection)
{
    static_cast<XTCPVarnelClientConnection*> (connection)->xaddListener (this);
}

XTCPVarnelClientConnection* XTCPVarnelClient::xgetConnection (juce::uint64 deviceID, const juce::String& IP, int port,
                                                              bool closeWhenIdle, bool create, bool* created)
{
    const auto key = juce::String (deviceID) + ":" + IP + ":" + juce::String (port);

    auto* connection = xobtain (key, closeWhenIdle, create, created, [&]
    {
        return new XTCPVarnelClientConnection (deviceID, IP, port, asynchronous, keepAliveMessage, keepAliveLength);
    });

    return dynamic_cast<XTCPVarnelClientConnection*> (connection);
}

bool XTCPVarnelClient::XsendMessage (juce::uint64 deviceID, const juce::String& IP, int port, bool, const void* data, unsigned int length)
{
    return xsendAndGiveBack (xgetConnection (deviceID, IP, port, false, true, nullptr), data, length);
}

bool XTCPVarnelClient::XisBusyReply (const unsigned char* frame, unsigned int length)
{
    if (XVarnelMessage::XobtainValidateCommandID (frame, length) != VARNEL_COMMAND_ERROR)
        return false;

    XVarnelNumericMessage reply;

    if (! reply.XinterpretMessageBuffer (frame, length))
        return false;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    if (! reply.XinterpretNextSegment (target, targetLength, data, dataLength)
        || XVarnelMessage::XdetermineTargetID (target, targetLength) != VARNEL_TARGET_ERROR)
        return false;

    // The code as text, up to its length or its first zero byte.
    juce::uint32 textLength = 0;

    while (textLength < dataLength && data[textLength] != 0)
        ++textLength;

    return textLength == 2 && data[0] == '1' && data[1] == '0';
}

int XTCPVarnelClient::XsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& IP, int port, bool,
                                               const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength)
{
    auto* connection = xgetConnection (deviceID, IP, port, false, true, nullptr);

    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendMessageAndGetReply: Failed to get connection to IP :" + IP + ":" + juce::String (port));
        replyLength = 0;
        return -1;
    }

    int result = connection->XsendMessageAndGetReply (data, length, reply, replyLength, replyTimeoutMs);

    if (result > 0 && XisBusyReply (static_cast<const unsigned char*> (reply.getData()), replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:"
                                       + IP + ":" + juce::String (port));
        juce::Thread::sleep (busyRetryDelayMs);

        // The answer to the resend is returned as it is, busy or not.
        result = -1;

        for (int attempt = 0; attempt < C_busyResendAttempts && result <= 0; ++attempt)
            result = connection->XsendMessageAndGetReply (data, length, reply, replyLength, replyTimeoutMs);
    }

    xgiveBack (connection);
    return result;
}

bool XTCPVarnelClient::XsendStartupMessage (juce::uint64 deviceID, const juce::String& IP, int port, const void* data, unsigned int length)
{
    bool created = false;
    auto* connection = xgetConnection (deviceID, IP, port, false, true, &created);
    bool result = connection != nullptr;

    if (connection != nullptr && created)
        result = connection->XsendMessage (data, length);

    if (! result)
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendStartupMessage: Failed to get connection! Aborted!");

    xgiveBack (connection);
    return result;
}

bool XTCPVarnelClient::XcheckTCPConnectionExists (juce::uint64 deviceID, const juce::String& IP, int port)
{
    return XisRunning() && xfind (juce::String (deviceID) + ":" + IP + ":" + juce::String (port)) != nullptr;
}

void XTCPVarnelClient::XreleaseConnection (juce::uint64 deviceID, const juce::String& IP, int port)
{
    if (auto* connection = xgetConnection (deviceID, IP, port, true, false, nullptr))
    {
        connection->active = false;
        xgiveBack (connection);
    }
}
