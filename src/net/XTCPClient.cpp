#include "net/XTCPClient.h"

#include "services/XLogger.h"

#include <optional>

XTCPClientConnection::XTCPClientConnection (const juce::String& ip, int port, int connectLimit)
    : XTCPPooledConnection ("XTCPClientConnection", ip, port)
{
    connectLimitMs = connectLimit;
    xconnect ("XTCPClientConnection->XTCPClientConnection: Cannot form connection to remore host ");
}

//==============================================================================
XTCPClient::XTCPClient()
    : XTCPConnectionPool ("XTCPClient")
{
}

XTCPClient::~XTCPClient() = default;

XTCPClientConnection* XTCPClient::xgetConnection (const juce::String& IP, int port, bool closeWhenIdle)
{
    auto* connection = xobtain (xkeyOf (IP, port), closeWhenIdle, true, nullptr,
                                [&] { return new XTCPClientConnection (IP, port, connectTimeoutMs.load()); });
    return static_cast<XTCPClientConnection*> (connection);
}

void XTCPClient::XforgetRefusal (const juce::String& IP, int port, int olderThanMs)
{
    xforgetRefusal (xkeyOf (IP, port), olderThanMs);
}

bool XTCPClient::XsendMessage (const juce::String& IP, int port, bool closeWhenIdle, const void* message, unsigned int length)
{
    return xsendAndGiveBack (xgetConnection (IP, port, closeWhenIdle), message, length);
}

void XTCPClient::xdrainPendingInput (XTCPClientConnection& connection, bool framed)
{
    unsigned char chunk[C_drainChunk];
    juce::int64 dropped = 0;

    while (connection.socket != nullptr && connection.socket->isConnected()
           && connection.socket->waitUntilReady (true, 0) == 1)
    {
        const int count = connection.socket->read (chunk, C_drainChunk);

        if (count > 0)
        {
            dropped += count;

            if (XLogger::C_networkCapture)
                XLogger::XnetworkCapture (connection.remoteIP, connection.remotePort, XCAPTURE_IGNORE, chunk, (unsigned int) count);
        }

        if (count < C_drainChunk)
            break;
    }

    // Bytes no request asked for: a framed peer (a unit) that sends them answered twice or sent
    // noise, an error of the unit; an unframed device may talk unasked.
    if (dropped > 0)
        XLogger::Xlog (framed ? XLOG_ERROR : XLOG_WARNING, "XTCPClientConnection->XsendMessageAndGetReply: Dropped " + juce::String (dropped)
                                       + " bytes from " + connection.remoteIP + ":" + juce::String (connection.remotePort)
                                       + " that came after the last exchange");
}

int XTCPClient::XsendMessageAndGetReply (const juce::String& IP, int port, bool closeWhenIdle,
                                         const void* request, unsigned int requestLength,
                                         void* reply, unsigned int replyCapacity,
                                         bool discardPendingInput, bool stopAtTerminator, unsigned char terminator,
                                         const FrameSize& frameSize, int budgetMs, const FrameCheck& answers)
{
    auto* connection = xgetConnection (IP, port, closeWhenIdle);

    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPClient->XsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    int result = 0;
    const auto asked = XNetworkUtility::XnowMs();

    {
        // A budgeted exchange waits for its turn within its budget: one queued behind a unit
        // that holds the connection with a long wait gives up, and never sends what it could not
        // wait for.
        const XExchangeTurn turn (connection->line, budgetMs > 0 ? budgetMs : -1,
                                  [connection] { return ! connection->active || juce::Thread::currentThreadShouldExit(); });
        const int waited = (int) (XNetworkUtility::XnowMs() - asked);
        const bool inTime = turn.XisGranted() && (budgetMs <= 0 || budgetMs - waited >= C_pollStepMs);
        // Without the turn the lock is not taken: its holder may keep it for a long wait.
        std::optional<juce::ScopedLock> lock;

        if (inTime)
            lock.emplace (connection->connectionLock);

        if (! connection->active)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        }
        else if (! inTime)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: "
                                           + juce::String (juce::Thread::currentThreadShouldExit() ? "The thread is asked to exit"
                                                                                                   : "Another exchange held the connection for " + juce::String (waited) + " ms")
                                           + " before this one's turn: nothing sent to " + IP + ":" + juce::String (port));
            result = -1;
        }
        else
        {
            if (discardPendingInput && connection->socket != nullptr && connection->socket->isConnected())
                xdrainPendingInput (*connection, frameSize != nullptr);

            if (! connection->XsendMessage (request, requestLength))
            {
                connection->XgiveUp();
                XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
                result = -1;
            }
            else if (replyCapacity == 0 || reply == nullptr)
            {
                if (XLogger::C_networkCapture)
                    XLogger::XnetworkCapture (IP, port, XCAPTURE_RECEIVE, nullptr, 0);
            }
            else
            {
                auto* buffer = static_cast<unsigned char*> (reply);
                unsigned int received = 0;
                bool complete = false;
                bool readError = false;
                bool noFrame = false;
                bool exitRequested = false;
                // Bytes of a frame that answers no request of this exchange, still to be read away.
                juce::int64 skipLeft = 0;
                const int budget = budgetMs > 0 ? budgetMs - waited : replyPollBudgetMs.load();
                const auto sent = XNetworkUtility::XnowMs();
                // What ended a wait that brought no whole reply, for the log line.
                juce::String ended;

                // How many bytes the reply has in all, as far as the bytes so far tell.
                const auto wanted = [&]() -> juce::int64
                {
                    return frameSize ? frameSize (buffer, received) : (juce::int64) replyCapacity;
                };

                const auto check = [&]
                {
                    const auto need = wanted();

                    if (need < 0 || need > (juce::int64) replyCapacity || (need == 0 && received > 0))
                        noFrame = true;
                    else if (received >= (unsigned int) need || (stopAtTerminator && received > 0 && buffer[received - 1] == terminator))
                        complete = true;

                    return need;
                };

                for (int polled = 0; polled < budget; polled += C_pollStepMs)
                {
                    juce::int64 need = 0;

                    if (skipLeft == 0)
                    {
                        need = wanted();
                        const auto verdict = answers && need > 0 && received > 0 && ! noFrame ? answers (buffer, received)
                                                                                              : FrameVerdict::answers;

                        if (verdict == FrameVerdict::stale)
                        {
                            // A copy left from an earlier exchange that came after the drain.
                            XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: Dropped a frame of "
                                                             + juce::String (need) + " bytes from " + IP + ":" + juce::String (port)
                                                             + " that answers no request of this exchange");
                            skipLeft = need - (juce::int64) received;
                            received = 0;
                            continue;
                        }

                        if (verdict == FrameVerdict::answers || received >= replyCapacity || (need > 0 && received >= (unsigned int) need))
                        {
                            need = check();

                            if (complete || noFrame)
                                break;
                        }
                    }

                    auto* socket = connection->socket.get();

                    // Nothing more can arrive on a socket the peer has closed; a connection
                    // made inactive (its pool is stopping), or a thread asked to exit (its
                    // pool is shutting down), gives up its wait at once.
                    if (socket == nullptr || ! socket->isConnected() || ! connection->active)
                    {
                        ended = socket != nullptr && connection->active ? "the peer closed the connection" : "the connection was closed meanwhile";
                        readError = true;
                        break;
                    }

                    if (juce::Thread::currentThreadShouldExit())
                    {
                        exitRequested = true;
                        break;
                    }

                    if (socket->waitUntilReady (true, C_pollStepMs) == 1)
                    {
                        unsigned char dropped[C_drainChunk];
                        const auto room = juce::jmin (juce::jmax ((juce::int64) 1, need), (juce::int64) replyCapacity) - (juce::int64) received;
                        const int count = skipLeft > 0 ? socket->read (dropped, (int) juce::jmin (skipLeft, (juce::int64) C_drainChunk))
                                                        : socket->read (buffer + received, (int) room);

                        if (count < 0)
                        {
                            ended = "the peer closed the connection";
                            readError = true;
                            break;
                        }

                        if (skipLeft > 0)
                            skipLeft -= count;
                        else
                            received += (unsigned int) count;
                    }

                    connection->idleTime = 0;
                }

                if (! complete && ! noFrame && ! readError && ! exitRequested && skipLeft == 0)
                    check();

                if (complete)
                {
                    if (XLogger::C_networkCapture)
                        XLogger::XnetworkCapture (IP, port, XCAPTURE_RECEIVE, buffer, received);
                }
                else
                {
                    // The time-out line also stands for a closed link, so it says which it was.
                    if (ended.isEmpty())
                        ended = "no whole reply within " + juce::String (budget) + " ms";

                    XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: "
                                                   + juce::String (noFrame ? "Reply is no frame that fits the reply buffer of "
                                                                                 + juce::String (replyCapacity) + " bytes"
                                                                           : exitRequested ? juce::String ("Wait for the reply ended: the thread is asked to exit")
                                                                                           : juce::String ("Timeout on waiting for remote reply"))
                                                   + ". Only " + juce::String (received) + " bytes read from " + IP + ":" + juce::String (port)
                                                   + (noFrame || exitRequested ? juce::String()
                                                                               : ": " + ended + ", " + juce::String (XNetworkUtility::XnowMs() - sent)
                                                                                     + " ms after the request"));
                    connection->XgiveUp();
                }

                result = (int) received;
            }
        }
    }

    xgiveBack (connection);
    return result;
}

bool XTCPClient::XtestTCPConnection (const juce::String& IP, int port)
{
    XStreamSocket socket;
    const bool connected = socket.connect (IP, port, XTCPPooledConnection::C_connectTimeoutMs);
    socket.close();
    return connected;
}
