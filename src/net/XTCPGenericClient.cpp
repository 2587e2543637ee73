#include "net/XTCPGenericClient.h"

#include "definitions/XGenericProtocolDescription.h"
#include "services/XLogger.h"

XTCPGenericClientConnection::XTCPGenericClientConnection (const juce::String& ip, int port, const XGenericProtocolDescription* protocol)
    : XTCPReaderConnection ("TCP_Generic_" + juce::String (port), "XTCPGenericClientConnection", ip, port),
      description (protocol)
{
    xconnect ("XTCPGenericClientConnection->XTCPClientConnection: Cannot form connection to remore host ");

    if (active && description == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XTCPClientConnection: Null framing type! Abort!");
        XcloseConnection();
    }
}

XTCPGenericClientConnection::~XTCPGenericClientConnection()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

bool XTCPGenericClientConnection::xfill (int& waited)
{
    auto* s = socket.get();

    if (s != nullptr && s->isConnected() && receivedCount < C_bufferSize && s->waitUntilReady (true, C_waitStepMs) == 1)
    {
        const int count = s->read (receiveBuffer + receivedCount, C_bufferSize - receivedCount);

        if (count > 0)
        {
            receivedCount += count;
            waited = 0;
            return true;
        }
    }

    waited += C_waitStepMs;
    return false;
}

bool XTCPGenericClientConnection::xmustStop (int waited, int budgetMs) const
{
    return waited >= budgetMs || threadShouldExit() || closed;
}

int XTCPGenericClientConnection::xsearch (const juce::MemoryBlock& pattern, int from, int budgetMs, int& waited, bool endAtFullBuffer)
{
    const auto find = [&]
    {
        return XNetworkUtility::XfindPattern (receiveBuffer, receivedCount, static_cast<const unsigned char*> (pattern.getData()),
                                              (int) pattern.getSize(), from);
    };

    int position = find();

    while (position < 0)
    {
        if (xmustStop (waited, budgetMs) || (endAtFullBuffer && receivedCount >= C_bufferSize))
        {
            receivedCount = 0;
            return -1;
        }

        xfill (waited);
        position = find();
    }

    return position;
}

int XTCPGenericClientConnection::xreadStartStop (unsigned char* message, int budgetMs)
{
    const auto& startBytes = description->XgetStartBytes();
    int waited = 0;
    const int start = xsearch (startBytes, 0, budgetMs, waited, false);

    if (start < 0)
        return -1;

    // Stop bytes are searched only after the start bytes: the length is never negative.
    const int end = xsearch (description->XgetStopBytes(), start + (int) startBytes.getSize(), budgetMs, waited, true);
    return end < 0 ? -1 : XNetworkUtility::XtakeMessage (receiveBuffer, receivedCount, start, end, message);
}

int XTCPGenericClientConnection::xreadStopOnly (unsigned char* message, int budgetMs)
{
    int waited = 0;
    const int end = xsearch (description->XgetStopBytes(), 0, budgetMs, waited, true);
    return end < 0 ? -1 : XNetworkUtility::XtakeMessage (receiveBuffer, receivedCount, 0, end, message);
}

int XTCPGenericClientConnection::xreadIPFrame (unsigned char* message, int budgetMs)
{
    int waited = 0;
    receivedCount = 0;

    while (! xfill (waited))
        if (waited >= budgetMs || closed)
            return -1;

    return XNetworkUtility::XtakeMessage (receiveBuffer, receivedCount, 0, receivedCount - 1, message);
}

int XTCPGenericClientConnection::xreadMessage (unsigned char* message, int budgetMs)
{
    const juce::ScopedLock lock (connectionLock);

    if (description == nullptr)
        return -1;

    switch (description->XgetFrameType())
    {
        case X_START_STOP_BYTE: return xreadStartStop (message, budgetMs);
        case X_STOP_BYTE_ONLY:  return xreadStopOnly (message, budgetMs);
        case X_USE_IP_FRAME:    return xreadIPFrame (message, budgetMs);
        default:                return -1;
    }
}

void XTCPGenericClientConnection::run()
{
    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->run: Not able to run background processing Thread on TCP port "
                                       + juce::String (remotePort));
        return;
    }

    closed = ! active;
    unsigned char message[C_bufferSize];

    while (! threadShouldExit() && ! closed)
    {
        if (active)
        {
            xacquireUse();
            const int length = xreadMessage (message, C_waitStepMs);

            if (length > 0)
                xdeliver (message, (unsigned int) length);

            xreleaseUse();
        }

        if (! closed)
            wait (50);
    }
}

//==============================================================================
XTCPGenericClient::XTCPGenericClient()
    : XTCPReaderPool ("XTCPGenericClient")
{
}

XTCPGenericClient::~XTCPGenericClient() = default;

XTCPGenericClientConnection* XTCPGenericClient::xgetConnection (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                                                bool closeWhenIdle, bool create, bool& attempted)
{
    const auto sameProtocol = [description] (XTCPPooledConnection* existing)
    {
        if (static_cast<XTCPGenericClientConnection*> (existing)->description == description)
            return true;

        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClient->xgetConnection: Detected a different protocol for connection. Abort!");
        return false;
    };

    auto* connection = xobtain (IP + ":" + juce::String (port), closeWhenIdle, create, &attempted,
                                [&] { return new XTCPGenericClientConnection (IP, port, description); }, sameProtocol);
    return static_cast<XTCPGenericClientConnection*> (connection);
}

bool XTCPGenericClient::XsendMessage (const juce::String& IP, int port, const XGenericProtocolDescription* description, bool closeWhenIdle,
                                      const void* data, unsigned int length)
{
    bool attempted = false;
    return xsendAndGiveBack (xgetConnection (IP, port, description, closeWhenIdle, true, attempted), data, length);
}

bool XTCPGenericClient::XsendStartupMessage (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                             bool closeWhenIdle, const juce::Array<const void*>& messages,
                                             const juce::Array<unsigned int>& lengths, const juce::Array<int>& pauses)
{
    bool attempted = false;
    auto* connection = xgetConnection (IP, port, description, closeWhenIdle, true, attempted);

    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClient->XsendStartupMessage: Failed to get connection! Aborted!");
        return false;
    }

    bool result = true;

    if (attempted)
    {
        for (int i = 0; i < messages.size(); ++i)
        {
            if (! connection->XsendMessage (messages[i], i < lengths.size() ? lengths[i] : 0u))
                result = false;

            if (i < pauses.size() && pauses[i] > 0 && i < messages.size() - 1)
                juce::Thread::sleep (pauses[i]);
        }
    }

    xgiveBack (connection);
    return result;
}

void XTCPGenericClient::XreleaseConnection (const juce::String& IP, int port, const XGenericProtocolDescription* description)
{
    bool attempted = false;

    if (auto* connection = xgetConnection (IP, port, description, true, false, attempted))
    {
        connection->active = false;
        xgiveBack (connection);
    }
}

int XTCPGenericClient::XsendMessageAndGetReply (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                                bool closeWhenIdle, const void* request, unsigned int length, unsigned char* reply)
{
    bool attempted = false;
    auto* connection = xgetConnection (IP, port, description, closeWhenIdle, true, attempted);

    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClient->XsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    int result = -1;

    {
        // The reader takes the same lock for each attempt, so it cannot take the reply.
        const juce::ScopedLock lock (connection->connectionLock);

        if (! connection->active)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        }
        else if (! connection->XsendMessage (request, length))
        {
            connection->XcloseConnection();
            XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
        }
        else if (reply == nullptr || (result = connection->xreadMessage (reply, replyBudgetMs.load())) < 0)
        {
            result = -1;
            connection->XcloseConnection();
            XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!");
        }
    }

    xgiveBack (connection);
    return result;
}
