#include "net/XTCPVarnelClient.h"

#include "net/protocols/XVarnelMessage.h"
#include "services/XCLocale.h"

#include "services/XListenerCalls.h"
#include "services/XLogger.h"

#include <cstring>
#include <utility>
#include <vector>

namespace XTCPVarnelClientDetail
{
    constexpr unsigned char esc = 0x1B;
    constexpr unsigned char cr = 0x0D;
    constexpr size_t baseSize = 1024;

    /** How long a caller has waited for its turn, the time while notCounted is set (the link's
        own keep-alive, which has its own short wait) left out; measured at each call. */
    class CountedWait
    {
    public:
        explicit CountedWait (const std::atomic<bool>& notCountedWhile) : notCounted (notCountedWhile) {}

        int XupdateMs()
        {
            const auto now = XNetworkUtility::XnowMs();

            if (! notCounted.load())
                waitedMs += (int) (now - last);

            last = now;
            return waitedMs;
        }

    private:
        const std::atomic<bool>& notCounted;
        juce::int64 last = XNetworkUtility::XnowMs();
        int waitedMs = 0;
    };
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

void XTCPVarnelClientConnection::XcloseConnection()
{
    const juce::ScopedLock lock (connectionLock);
    XTCPPooledConnection::XcloseConnection();
    receivedCount = 0;
}

void XTCPVarnelClientConnection::xsocketReconnected()
{
    if (receivedCount > 0)
        XLogger::Xlog (XLOG_WARNING, "XTCPVarnelClientConnection->XsendMessage: Dropped " + juce::String ((juce::uint64) receivedCount)
                                         + " bytes held from the former link to " + xpeerText());

    receivedCount = 0;
}

bool XTCPVarnelClientConnection::xonlyBlanks (const unsigned char* bytes, size_t count)
{
    // Line ends and padding between frames; a value's tail left behind a reply (string data may
    // hold a CR) has other bytes in it.
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != ' ' && bytes[i] != '\t')
            return false;

    return true;
}

void XTCPVarnelClientConnection::xcloseOutOfStep (const juce::String& why)
{
    XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: " + why + ". Closing connection");
    XgiveUp();
}

bool XTCPVarnelClientConnection::xdropStaleInput()
{
    size_t dropped = receivedCount;
    bool blanks = xonlyBlanks (static_cast<const unsigned char*> (receiveBuffer.getData()), receivedCount);
    receivedCount = 0;

    // Bounded: a peer that keeps sending is closed on the first bytes found anyway.
    for (int round = 0; round < 16 && socket != nullptr && socket->isConnected() && socket->waitUntilReady (true, 0) == 1; ++round)
    {
        const int count = socket->read (receiveBuffer.getData(), (int) receiveBuffer.getSize());

        if (count <= 0)
            break;

        dropped += (size_t) count;
        blanks = blanks && xonlyBlanks (static_cast<const unsigned char*> (receiveBuffer.getData()), (size_t) count);
    }

    if (dropped == 0 || blanks)
        return true;

    xcloseOutOfStep ("Dropped " + juce::String ((juce::uint64) dropped) + " stray bytes from " + xpeerText() + " waiting before a request");
    return false;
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

int XTCPVarnelClientConnection::xreadNextMessage (juce::MemoryBlock& frame, unsigned int& frameLength, XVarnelReplyLimit limit)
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

    // A connection made inactive (its pool is stopping) gives up its wait at once, and so does a
    // caller's thread that is asked to end (a worker being stopped does not sit out the time-out),
    // and a link the unit has closed, on which nothing more can come.
    const auto mustStop = [&] (bool overTime)
    {
        return overTime || threadShouldExit() || closed || ! active || juce::Thread::currentThreadShouldExit()
            || socket == nullptr || ! socket->isConnected();
    };

    const auto find = [this] (unsigned char wanted, size_t from)
    {
        return XNetworkUtility::XfindPattern (static_cast<const unsigned char*> (receiveBuffer.getData()), (int) receivedCount,
                                              &wanted, 1, (int) from);
    };

    if (closed)
        return giveUp();

    // The start: bytes before the ESC are dropped, and never count as an answer coming (a peer
    // that sends a blank now and then would otherwise hold the wait for as long as it likes).
    const auto asked = XNetworkUtility::XnowMs();
    int start = find (esc, 0);

    while (start < 0)
    {
        receivedCount = 0;

        if (mustStop (XNetworkUtility::XnowMs() - asked >= limit.limitMs))
            return giveUp();

        xfill();
        start = find (esc, 0);
    }

    auto* data = static_cast<unsigned char*> (receiveBuffer.getData());
    XNetworkUtility::XdropFront (data, receivedCount, (size_t) start);

    // The end: a value's reply within its limit from the request; a transfer's while its bytes
    // keep coming, and within its limit plus its size at the slowest rate served.
    const auto begun = XNetworkUtility::XnowMs();
    auto lastBytes = begun;
    const auto overTime = [&]
    {
        const auto now = XNetworkUtility::XnowMs();

        if (limit.floorBytesPerSecond <= 0)
            return now - asked >= limit.limitMs;

        const auto pauseMs = (juce::int64) (limit.pauseMs > 0 ? limit.pauseMs : limit.limitMs);
        const auto allowance = pauseMs + (juce::int64) receivedCount * 1000 / limit.floorBytesPerSecond;
        return now - lastBytes >= pauseMs || now - begun >= allowance;
    };

    size_t scanned = 1;
    int end = find (cr, scanned);

    while (end < 0)
    {
        scanned = juce::jmax ((size_t) 1, receivedCount);

        if (mustStop (overTime()))
            return giveUp();

        if (receivedCount >= receiveBuffer.getSize())
        {
            if (receiveBuffer.getSize() >= C_maximumFrameSize)
            {
                XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection::xreadNextMessage: Frame from " + xpeerText() + " exceeds the maximum of "
                                               + juce::String ((juce::uint64) C_maximumFrameSize) + " bytes. Closing connection");
                // The rest of the frame is still coming: the stream pairs nothing any more.
                XgiveUp();
                return giveUp();
            }

            receiveBuffer.setSize (juce::jmin (receiveBuffer.getSize() * 2, C_maximumFrameSize), true);
            shrinkCountdown = 10;
        }

        if (xfill() > 0)
            lastBytes = XNetworkUtility::XnowMs();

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
                                                         unsigned int& replyLength, XVarnelReplyLimit limit, bool* sent, bool* endedLink)
{
    if (sent != nullptr)
        *sent = false;

    if (endedLink != nullptr)
        *endedLink = false;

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

    // Whatever came before the request answers something else: the unit answered twice, late
    // or not in the format. Such a stream cannot be trusted to pair the next reply either.
    if (! xdropStaleInput())
        return -1;

    if (! XsendMessage (data, length))
    {
        XgiveUp();
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: Send Failure to " + xpeerText() + ": Abort Read!");
        return -1;
    }

    if (sent != nullptr)
        *sent = true;

    const int received = xreadNextMessage (reply, replyLength, limit);

    if (received < 0)
    {
        // A reply that comes later would be read as the answer to the next request. The line
        // says who ended the wait: the unit closing its end, this program letting the link go
        // (released, its pool stopping), or the unit's silence.
        if (! active || closed)
            XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->XsendMessageAndGetReply: The link to " + xpeerText() + " was released before a reply");
        else if (socket == nullptr || ! socket->isConnected())
        {
            xcloseOutOfStep ("The unit ended the link to " + xpeerText() + " before a reply");

            if (endedLink != nullptr)
                *endedLink = true;
        }
        else
            xcloseOutOfStep ("No reply from " + xpeerText() + " within " + juce::String (limit.limitMs) + " ms");

        // The request is reported as not done: it must never reach the unit later.
        XgiveUp();
        return -1;
    }

    const auto* replyBytes = static_cast<const unsigned char*> (reply.getData());

    if (! XTCPVarnelClient::XanswersRequest (static_cast<const unsigned char*> (data), length, replyBytes, replyLength))
    {
        const auto command = XVarnelMessage::XobtainValidateCommandID (replyBytes, replyLength);
        xcloseOutOfStep ("The frame from " + xpeerText() + " after a request does not answer it ("
                         + (command != VARNEL_COMMAND_NONE ? juce::String (XVarnelMessage::XgetCommandWord (command)) : juce::String ("no known command"))
                         + ")");
        return -1;
    }

    // The reply stands; what follows it answers nothing sent, unless it only ends the line.
    if (receivedCount > 0 && xonlyBlanks (static_cast<const unsigned char*> (receiveBuffer.getData()), receivedCount))
        receivedCount = 0;
    else if (receivedCount > 0)
        xcloseOutOfStep ("Dropped " + juce::String ((juce::uint64) receivedCount) + " stray bytes from " + xpeerText() + " behind a reply");

    if (XLogger::C_networkCapture)
        XLogger::XnetworkCapture (remoteIP, remotePort, XCAPTURE_RECEIVE, static_cast<const unsigned char*> (reply.getData()), replyLength);

    return received;
}

void XTCPVarnelClientConnection::run()
{
    const XCLocaleScope cLocale;

    {
        // A caller may close the connection (a reply out of step) the moment the thread starts.
        const juce::ScopedLock lock (connectionLock);

        if (socket == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClientConnection->run: Not able to run background processing Thread on TCP port " + juce::String (remotePort));
            return;
        }

        closed = ! active;
    }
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

            // A frame the unit pushes is read while its bytes keep coming; the poll itself
            // stays short when nothing begins.
            if (xreadNextMessage (frame, length, { C_pushPauseMs, pushFloorBytesPerSecond, C_pushFramePauseMs }) > 0)
            {
                gotFrame = true;
                xnotifyListeners (frame, length);
            }

            xreleaseUse();
        }

        if (now > keepAliveDeadline && keepAliveMessage != nullptr && keepAliveLength > 0)
        {
            keepAliveDeadline = now + C_keepAliveIntervalMs;

            // A link replaced by a new one (out of step) is only kept for an exchange still on it.
            if (active && ! outOfStep)
            {
                // The send and the reply read each hold the connection's lock themselves; the
                // reply is handed on after the turn and the lock are let go, as listeners may
                // use the pool, this very connection too.
                xacquireUse();

                if (asynchronous)
                {
                    XsendMessage (keepAliveMessage, keepAliveLength);
                }
                else
                {
                    unsigned int length = 0;
                    int received = -1;

                    {
                        // Its turn like any exchange, after those that asked before it. Marked
                        // only once the turn is had: a keep-alive that waits behind a caller's
                        // exchange excuses nobody's wait.
                        const XExchangeTurn turn (line, -1, [this] { return threadShouldExit() || closed || ! active || outOfStep; });

                        if (turn.XisGranted() && ! outOfStep)
                        {
                            keepAliveRunning = true;
                            const juce::ScopedLock lock (connectionLock);
                            received = XsendMessageAndGetReply (keepAliveMessage, keepAliveLength, frame, length,
                                                                { C_keepAliveReplyTimeoutMs, 0 });
                            keepAliveRunning = false;
                        }
                    }

                    if (received > 0)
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
    // A unit offline for a moment has its links released; the load that follows must not fail.
    replacesReleasedLinks = true;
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
    auto* varnel = static_cast<XTCPVarnelClientConnection*> (connection);
    varnel->pushFloorBytesPerSecond = juce::jmax (1, transferFloorBytesPerSecond.load());
    varnel->xaddListener (this);
}

XTCPVarnelClientConnection* XTCPVarnelClient::xgetConnection (juce::uint64 deviceID, const juce::String& IP, int port,
                                                              bool closeWhenIdle, bool create, bool* created)
{
    if (created != nullptr)
        *created = false;

    // A port the unit never named (a record not yet completed by its identity) reaches nothing.
    if (port <= 0 || port > 65535)
    {
        if (create)
            XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->xgetConnection: No port for " + juce::String (deviceID) + "@" + IP + " (" + juce::String (port)
                                           + "). Nothing sent");
        return nullptr;
    }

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

bool XTCPVarnelClient::XanswersRequest (const unsigned char* request, unsigned int requestLength,
                                        const unsigned char* reply, unsigned int replyLength)
{
    const auto asked = XVarnelMessage::XobtainValidateCommandID (request, requestLength);
    const auto answer = XVarnelMessage::XobtainValidateCommandID (reply, replyLength);

    if (asked == VARNEL_COMMAND_DEV_INFO || answer == VARNEL_COMMAND_ERROR)
        return true;

    if (asked == VARNEL_COMMAND_KEEP_ALIVE)
        return answer == VARNEL_COMMAND_KEEP_ALIVE;

    if (answer != VARNEL_COMMAND_OK)
        return false;

    const bool read = asked == VARNEL_COMMAND_GET || asked == VARNEL_COMMAND_GET_STR;
    const bool write = asked == VARNEL_COMMAND_SET || asked == VARNEL_COMMAND_SET_STR;

    if (! read && ! write)
        return true;

    // Both are read in the request's coding, in which the unit answers.
    auto answered = XVarnelMessage::XcreateMessageForCommand (asked);

    if (! answered->XinterpretMessageBuffer (reply, replyLength))
        return false;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    // A bare "Ok": a write's answer, or a read's whose unit holds none of the targets.
    if (! answered->XinterpretNextSegment (target, targetLength, data, dataLength))
        return true;

    if (write)
        return false;

    // The targets asked, pointing into the request (its parse is walked once).
    auto requested = XVarnelMessage::XcreateMessageForCommand (asked);
    std::vector<std::pair<const unsigned char*, juce::uint32>> askedTargets;

    if (requested->XinterpretMessageBuffer (request, requestLength))
    {
        const unsigned char* askedTarget = nullptr;
        juce::uint32 askedLength = 0;

        while (requested->XinterpretNextSegment (askedTarget, askedLength, data, dataLength))
            askedTargets.emplace_back (askedTarget, askedLength);
    }

    if (askedTargets.empty())
        return true;

    // Any segment of the answer that names a target asked ties it to the request.
    do
    {
        for (const auto& [askedTarget, askedLength] : askedTargets)
            if (askedLength == targetLength && std::memcmp (askedTarget, target, targetLength) == 0)
                return true;
    }
    while (answered->XinterpretNextSegment (target, targetLength, data, dataLength));

    return false;
}

int XTCPVarnelClient::XsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& IP, int port, bool flag,
                                               const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                               bool* endedLink)
{
    // Each wait for a reply has the whole budget, as the busy pause has its own.
    return xexchange (deviceID, IP, port, flag, data, length, reply, replyLength, -1, replyTimeoutMs.load(), false,
                      juce::jmax (1, transferFloorBytesPerSecond.load()), endedLink);
}

int XTCPVarnelClient::XsendMessageAndGetReplyWaiting (juce::uint64 deviceID, const juce::String& IP, int port, bool flag,
                                                      const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                                      int waitMs, bool sizedToReply, bool* endedLink)
{
    return xexchange (deviceID, IP, port, flag, data, length, reply, replyLength, -1, juce::jmax (0, waitMs), true,
                      sizedToReply ? juce::jmax (1, transferFloorBytesPerSecond.load()) : 0, endedLink);
}

int XTCPVarnelClient::XsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& IP, int port, bool flag,
                                               const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                               int timeLimitMs)
{
    return xexchange (deviceID, IP, port, flag, data, length, reply, replyLength, juce::jmax (0, timeLimitMs), 0, false, 0);
}

int XTCPVarnelClient::xexchange (juce::uint64 deviceID, const juce::String& IP, int port, bool,
                                 const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                 int timeLimitMs, int waitMs, bool queueCounts, int floorBytesPerSecond, bool* endedLink)
{
    if (endedLink != nullptr)
        *endedLink = false;

    const auto failedToConnect = [&]
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendMessageAndGetReply: Failed to get connection to IP :" + IP + ":" + juce::String (port));
        replyLength = 0;
        return -1;
    };

    auto* connection = xgetConnection (deviceID, IP, port, false, true, nullptr);

    if (connection == nullptr)
        return failedToConnect();

    const auto end = XNetworkUtility::XnowMs() + timeLimitMs;
    const auto budget = [&]
    {
        return timeLimitMs < 0 ? waitMs : (int) juce::jmax ((juce::int64) 0, end - XNetworkUtility::XnowMs());
    };

    // Exchanges take the unit's connection in the order they asked, each for its request and
    // reply: a caller that sends request after request (a full read, a transfer) never keeps
    // one asked meanwhile waiting behind all of them. A value exchange waits for its turn within
    // its own wait: a slow or silent unit holds up only its own requests, and a caller's thread
    // about as long as the exchange itself would. The link's own keep-alive has its own short
    // wait and is not counted (a silent unit's link is closed then, and the request goes on a
    // new one). Under a time limit the wait for the turn spends part of it. Any other exchange
    // waits for its turn however long that takes.
    bool ended = false;
    const auto exchange = [&] (bool* sent)
    {
        XTCPVarnelClientDetail::CountedWait wait (connection->keepAliveRunning);
        const bool limited = queueCounts || timeLimitMs >= 0;
        // An exchange under a time limit (an identity request) waits for its turn however long
        // the exchange before it takes, and then spends what is left: it ends only once it has
        // had the link, so a silent address never holds more links than requests.
        const XExchangeTurn turn (connection->line, -1, [&]
        {
            const int waited = wait.XupdateMs();
            return ! connection->active || connection->outOfStep || (queueCounts && waited >= waitMs) || juce::Thread::currentThreadShouldExit();
        });
        const int left = queueCounts ? waitMs - wait.XupdateMs() : budget();
        const auto notSent = [&] (const juce::String& why)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendMessageAndGetReply: The link to " + juce::String (deviceID) + "@" + IP + ":"
                                           + juce::String (port) + " " + why + ". Request not sent");
            replyLength = 0;
            return -1;
        };

        // Replaced by a new link while this one waited: the request goes there, never on the old
        // link, which is kept only for an exchange already sent on it.
        if (connection->active && connection->outOfStep)
        {
            if (sent == nullptr)
                return notSent ("was replaced before this request's turn");

            replyLength = 0;
            return -1;
        }

        // An inactive connection is told by the connection itself, which sends nothing on it.
        if (connection->active && (! turn.XisGranted() || (limited && left <= 0)))
        {
            if (juce::Thread::currentThreadShouldExit())
                return notSent ("was waited for by a thread asked to exit");

            return notSent ("stayed busy with another exchange for " + juce::String (queueCounts ? waitMs : timeLimitMs) + " ms");
        }

        const juce::ScopedLock lock (connection->connectionLock);
        // Under a time limit the reply is whole by its end, whatever the unit sends meanwhile.
        const XVarnelReplyLimit replyLimit { queueCounts ? left : budget(), timeLimitMs >= 0 ? 0 : floorBytesPerSecond };
        const int got = connection->XsendMessageAndGetReply (data, length, reply, replyLength, replyLimit, sent, &ended);

        if (endedLink != nullptr)
            *endedLink = ended;

        return got;
    };

    bool sent = false;
    int result = exchange (&sent);

    // Found out of step before the request left: the request goes on the link made in its place.
    if (result < 0 && ! sent && connection->outOfStep)
    {
        xgiveBack (connection);
        connection = xgetConnection (deviceID, IP, port, false, true, nullptr);

        if (connection == nullptr)
            return failedToConnect();

        result = exchange (nullptr);
    }

    if (result > 0 && XisBusyReply (static_cast<const unsigned char*> (reply.getData()), replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:"
                                       + IP + ":" + juce::String (port));
        juce::Thread::sleep (timeLimitMs < 0 ? busyRetryDelayMs.load() : juce::jmin (busyRetryDelayMs.load(), budget()));

        // The answer to the resend is returned as it is, busy or not.
        result = -1;

        for (int attempt = 0; attempt < C_busyResendAttempts && result <= 0 && budget() > 0; ++attempt)
            result = exchange (nullptr);
    }

    xgiveBack (connection);
    return result;
}

bool XTCPVarnelClient::XsendStartupMessage (juce::uint64 deviceID, const juce::String& IP, int port, const void* data, unsigned int length,
                                            bool* made)
{
    bool created = false;
    auto* connection = xgetConnection (deviceID, IP, port, false, true, &created);
    bool result = connection != nullptr;

    if (connection != nullptr && created)
        result = connection->XsendMessage (data, length);

    if (made != nullptr)
        *made = connection != nullptr && created && result;

    if (! result)
        XLogger::Xlog (XLOG_ERROR, "XTCPVarnelClient->XsendStartupMessage: Failed to get connection! Aborted!");

    xgiveBack (connection);
    return result;
}

bool XTCPVarnelClient::XcheckTCPConnectionExists (juce::uint64 deviceID, const juce::String& IP, int port)
{
    // A link out of step is as good as gone: the next request replaces it.
    const auto* connection = XisRunning() ? xfind (juce::String (deviceID) + ":" + IP + ":" + juce::String (port)) : nullptr;
    return connection != nullptr && ! connection->outOfStep;
}

void XTCPVarnelClient::XreplaceConnection (juce::uint64 deviceID, const juce::String& IP, int port)
{
    if (auto* connection = xgetConnection (deviceID, IP, port, false, false, nullptr))
    {
        // The next request takes it out of the pool and connects anew (see xobtain).
        connection->outOfStep = true;
        xgiveBack (connection);
    }
}

void XTCPVarnelClient::XforgetRefusal (juce::uint64 deviceID, const juce::String& IP, int port)
{
    xforgetRefusal (juce::String (deviceID) + ":" + IP + ":" + juce::String (port));
}

void XTCPVarnelClient::XreleaseConnection (juce::uint64 deviceID, const juce::String& IP, int port)
{
    if (auto* connection = xgetConnection (deviceID, IP, port, true, false, nullptr))
    {
        connection->active = false;
        xgiveBack (connection);
    }
}
