#include "net/XTCPClient.h"

#include "services/XLogger.h"

XTCPClientConnection::XTCPClientConnection (const juce::String& ip, int port)
    : XTCPPooledConnection ("XTCPClientConnection", ip, port)
{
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
    auto* connection = xobtain (IP + ":" + juce::String (port), closeWhenIdle, true, nullptr,
                                [&] { return new XTCPClientConnection (IP, port); });
    return static_cast<XTCPClientConnection*> (connection);
}

bool XTCPClient::XsendMessage (const juce::String& IP, int port, bool closeWhenIdle, const void* message, unsigned int length)
{
    return xsendAndGiveBack (xgetConnection (IP, port, closeWhenIdle), message, length);
}

void XTCPClient::xdrainPendingInput (XTCPClientConnection& connection)
{
    unsigned char chunk[C_drainChunk];

    while (connection.socket != nullptr && connection.socket->isConnected()
           && connection.socket->waitUntilReady (true, 0) == 1)
    {
        const int count = connection.socket->read (chunk, C_drainChunk);

        if (count == C_drainChunk && XLogger::C_networkCapture)
            XLogger::XnetworkCapture (connection.remoteIP, connection.remotePort, XCAPTURE_IGNORE, chunk, (unsigned int) count);

        if (count < C_drainChunk)
            break;
    }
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

    {
        const juce::ScopedLock lock (connection->connectionLock);

        if (! connection->active)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        }
        else
        {
            if (discardPendingInput && connection->socket != nullptr && connection->socket->isConnected())
                xdrainPendingInput (*connection);

            if (! connection->XsendMessage (request, requestLength))
            {
                connection->XcloseConnection();
                connection->outOfStep = true;   // replaced at the next request, not refused until the tick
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
                const int budget = budgetMs > 0 ? budgetMs : replyPollBudgetMs.load();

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
                            XLogger::Xlog (XLOG_WARNING, "XTCPClientConnection->XsendMessageAndGetReply: Dropped a frame of "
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
                    XLogger::Xlog (XLOG_ERROR, "XTCPClientConnection->XsendMessageAndGetReply: "
                                                   + juce::String (noFrame ? "Reply is no frame that fits the reply buffer of "
                                                                                 + juce::String (replyCapacity) + " bytes"
                                                                           : exitRequested ? juce::String ("Wait for the reply ended: the thread is asked to exit")
                                                                                           : juce::String ("Timeout on waiting for remote reply"))
                                                   + ". Only " + juce::String (received) + " bytes read from " + IP + ":" + juce::String (port));
                    connection->XcloseConnection();
                    connection->outOfStep = true;   // replaced at the next request, not refused until the tick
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
