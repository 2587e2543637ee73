#include "net/XTCPProcessor.h"

#include "net/XTCPFraming.h"

#include "services/XCLocale.h"
#include "services/XLogger.h"

namespace XTCPProcessorDetail
{
    unsigned char* bytesOf (juce::MemoryBlock& block)
    {
        return static_cast<unsigned char*> (block.getData());
    }
}

//==============================================================================
bool XTCPByteBound::Xtake (size_t bytes)
{
    auto now = held.load();

    do
    {
        if (now + bytes > limit.load())
            return false;
    }
    while (! held.compare_exchange_weak (now, now + bytes));

    return true;
}

//==============================================================================
size_t XTCPProcessor::XmaximumMessageBytes (XNetworkProtocol protocol)
{
    switch (protocol)
    {
        case XNetworkProtocol::Varnel:                return XTCPVarnelProcessor::C_maximumFrameSize;
        case XNetworkProtocol::Varnel3rdPartyControl: return XTCPVarnel3rdPartyControlProcessor::C_maximumLineSize;
        case XNetworkProtocol::Controller:            return C_baseBlockSize;
        case XNetworkProtocol::Pelorand:
        case XNetworkProtocol::IP232:
        default:                                      return (size_t) XTCPPelorandProcessor::C_maximumFrameSize;
    }
}

XTCPProcessor::XTCPProcessor (const juce::String& name, XStreamSocket* acceptedSocket, Link listener)
    : juce::Thread ("TCP Processor Thread"),
      port (acceptedSocket != nullptr ? acceptedSocket->getPort() : 0),
      socket (acceptedSocket),
      processListener (std::move (listener)),
      className (name),
      peerAddress (acceptedSocket != nullptr ? acceptedSocket->getHostName() : juce::String())
{
    lastMessageMs = XNetworkUtility::XnowMs();
}

XTCPProcessor::~XTCPProcessor()
{
    const juce::ScopedLock lock (processorLock);
    const juce::ScopedLock writing (writeLock);
    socket.reset();
}

bool XTCPProcessor::XcheckAndCloseIdleProcessor (int idleLimit, int tick)
{
    const juce::ScopedLock lock (processorLock);

    if (stopped)
        return true;

    if (busy)
        return false;

    idleTime += tick;

    if (idleTime > idleLimit)
    {
        XstopProcessor();
        return true;
    }

    return false;
}

void XTCPProcessor::XstopProcessor()
{
    XLogger::XlogRepeated (XLOG_DEBUG, xkind ("stopping"), "XTCPProcessor->XstopProcessor: Stopping TCP Processor Thread.");

    {
        const juce::ScopedLock lock (processorLock);
        stopped = true;
    }

    notify();
}

bool XTCPProcessor::XhasWholeMessageWaiting()
{
    if (wholeFound)
        return true;

    // Until the thread's first read (made under readLock) the socket holds the whole stream;
    // after it, what the thread holds is its own and its finding alone counts. Under
    // processorLock the socket is not closed meanwhile.
    const juce::ScopedLock reading (readLock);
    const juce::ScopedLock lock (processorLock);

    if (wholeFound || bytesRead > 0 || stopped || socket == nullptr || ! socket->isConnected())
        return wholeFound;

    unsigned char bytes[C_peekBytes];
    const int count = socket->peek (bytes, (int) sizeof (bytes));
    return count > 0 && xfindMessage (bytes, (size_t) count, 1).found == XTCPFraming::Found::whole;
}

bool XTCPProcessor::XwasTaken (unsigned int replyLength, size_t replySize, unsigned char result) noexcept
{
    if (result == XServerListener::C_requestTaken)
        return true;

    if (result == XServerListener::C_requestRefused)
        return false;

    return replyLength >= 1 && replyLength <= replySize;
}

bool XTCPProcessor::XevictConnection (const juce::String& reason)
{
    {
        // A message about to be handed on, or being handed on, keeps the connection.
        const juce::ScopedLock lock (processorLock);

        if (delivering || busy || wholeFound)
            return false;

        xcloseRefused();
    }

    XLogger::XlogRepeated (XLOG_WARNING, xkind ("evicted"), className + "->XevictConnection: Closing the connection from " + peerAddress + ": " + reason);
    notify();
    return true;
}

void XTCPProcessor::xfoundWholeMessage()
{
    const juce::ScopedLock lock (processorLock);
    wholeFound = true;
}

bool XTCPProcessor::xmessageOverdue (bool messageBegun)
{
    if (! messageBegun)
    {
        messageStartMs.reset();
        return false;
    }

    const auto now = XNetworkUtility::XnowMs();

    if (! messageStartMs.has_value())
        messageStartMs = now;

    const int deadline = frameDeadlineMs;

    if (deadline <= 0 || now - *messageStartMs <= deadline)
        return false;

    XLogger::XlogRepeated (XLOG_ERROR, xkind ("overdue"), className + "->run: Message from " + peerAddress + " not complete within "
                                                          + juce::String (deadline) + " ms. Closing connection");
    xcloseRefused();
    return true;
}

bool XTCPProcessor::xshouldRun() const
{
    return ! threadShouldExit() && ! stopped && socket != nullptr && socket->isConnected();
}

void XTCPProcessor::xlogStart()
{
    XLogger::XlogRepeated (XLOG_DEBUG, xkind ("started"), className + "->run: Start TCP Server Thread");
    stopped = false;
}

void XTCPProcessor::xlogStop()
{
    {
        // The descriptor goes as soon as the connection ends, not when the tick retires the
        // processor: under churn thousands could wait for it. No eviction (processorLock) and
        // no writer (writeLock) is using the socket meanwhile.
        const juce::ScopedLock lock (processorLock);
        const juce::ScopedLock writing (writeLock);
        stopped = true;

        if (socket != nullptr)
            socket->close();
    }

    // The blocks go with the thread's end.
    if (byteBound != nullptr)
        byteBound->Xgive (boundTaken);

    boundTaken = 0;

    XLogger::XlogRepeated (XLOG_DEBUG, xkind ("stopped"), className + "->run: Stopped TCP Server Thread");
}

juce::String XTCPProcessor::xkind (const char* event) const
{
    return className + " " + event + " :" + juce::String (port);
}

int XTCPProcessor::xreadStep (juce::MemoryBlock& block, size_t& held)
{
    int count = 0;

    if (socket != nullptr && socket->isConnected() && socket->waitUntilReady (true, C_readWaitMs) == 1 && held < block.getSize())
    {
        const auto readNow = [&]
        {
            count = juce::jmax (0, socket->read (XTCPProcessorDetail::bytesOf (block) + held, (int) (block.getSize() - held)));
            held += (size_t) count;
            bytesRead += (juce::uint64) count;
        };

        if (bytesRead > 0)
        {
            readNow();
        }
        else
        {
            // The first read and what it finds together, for the server's look (see
            // XhasWholeMessageWaiting).
            const juce::ScopedLock reading (readLock);
            readNow();

            if (count > 0 && xfindMessage (XTCPProcessorDetail::bytesOf (block), held, 1).found == XTCPFraming::Found::whole)
                xfoundWholeMessage();
        }
    }

    if (socket == nullptr || ! socket->isConnected())
        stopped = true;

    if (count == 0 && ! stopped)
        wait (C_readWaitMs);

    return count;
}

void XTCPProcessor::xdispatch (juce::MemoryBlock& request, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength)
{
    unsigned char result = 0;
    const int id = connectionID;

    {
        const juce::ScopedLock lock (processorLock);
        delivering = true;
        wholeFound = false;
    }

    if (processListener != nullptr)
        processListener->Xcall ([&] (XServerProcessListener& listener)
        {
            listener.XincomingTCPMessageHandler (id, request, length, reply, &replyLength, &result);
        });

    // The next message's time starts with its own first byte.
    messageStartMs.reset();

    // A request taken: from here on the connection has spoken (and its talking time starts
    // again); a message refused renews nothing.
    const bool taken = xtakesEveryMessage() || XwasTaken (replyLength, reply.getSize(), result);
    const juce::ScopedLock lock (processorLock);

    if (taken)
    {
        spoken = true;
        lastMessageMs = XNetworkUtility::XnowMs();
    }
    else
    {
        refused = true;
    }

    delivering = false;
}

bool XTCPProcessor::XwriteToConnection (const unsigned char* data, unsigned int length)
{
    const juce::ScopedLock lock (writeLock);
    unsigned int offset = 0;

    while (offset < length)
    {
        if (socket == nullptr || ! socket->isConnected() || socket->waitUntilReady (false, 3000) != 1)
            return false;

        const int count = socket->write (data + offset, (int) (length - offset));

        if (count < 0)
            return false;

        offset += (unsigned int) count;
    }

    if (XLogger::C_networkCapture && socket != nullptr)
        XLogger::XnetworkCapture (socket->getHostName(), socket->getPort(), XCAPTURE_SEND, data, length);

    return true;
}

void XTCPProcessor::xwriteReply (const juce::MemoryBlock& reply, unsigned int replyLength, bool silentWhenEmpty)
{
    if (replyLength == 0 && silentWhenEmpty)
        return;

    if (replyLength < 1 || replyLength > reply.getSize())
    {
        XLogger::XlogRepeated (XLOG_DEBUG, xkind ("no reply"), className + "->run: No reply message generated!");
        return;
    }

    if (! XwriteToConnection (static_cast<const unsigned char*> (reply.getData()), replyLength))
        XLogger::XlogRepeated (XLOG_DEBUG, xkind ("reply failed"), className + "->run: Error writing response back! ignore");
}

void XTCPProcessor::xrefuseOversizeMessage (const juce::String& sizeText, size_t maximum)
{
    XLogger::XlogRepeated (XLOG_ERROR, xkind ("oversize"), className + "->run: Message of " + sizeText + " bytes from " + peerAddress
                                                           + " exceeds the maximum of " + juce::String ((juce::uint64) maximum)
                                                           + " bytes. Closing connection");
    xcloseRefused();
}

void XTCPProcessor::xrefuseMessage (const juce::String& what)
{
    XLogger::XlogRepeated (XLOG_ERROR, xkind ("refused"), className + "->run: Refused " + what + " from " + peerAddress + ". Closing connection");
    xcloseRefused();
}

void XTCPProcessor::xcloseRefused()
{
    stopped = true;

    if (socket != nullptr)
        socket->shutdownConnection();
}

bool XTCPProcessor::xresizeRequest (juce::MemoryBlock& request, size_t size)
{
    const auto counted = size > C_uncountedBlockSize ? size - C_uncountedBlockSize : 0;

    if (counted > boundTaken)
    {
        if (byteBound != nullptr && ! byteBound->Xtake (counted - boundTaken))
        {
            xrefuseMessage ("a message of more than " + juce::String ((juce::uint64) request.getSize()) + " bytes while the connections on port "
                            + juce::String (port) + " hold " + juce::String ((juce::uint64) byteBound->XgetHeld()) + " bytes of their bound of "
                            + juce::String ((juce::uint64) byteBound->limit.load()));
            return false;
        }
    }
    else if (byteBound != nullptr)
    {
        byteBound->Xgive (boundTaken - counted);
    }

    boundTaken = byteBound != nullptr ? counted : 0;
    request.setSize (size, true);
    return true;
}

void XTCPProcessor::BlockShrinker::afterDispatch (XTCPProcessor& processor, juce::MemoryBlock& request, size_t held, juce::MemoryBlock& reply,
                                                  size_t replySizeBefore)
{
    if (reply.getSize() != replySizeBefore)
        replyCountdown = 10;

    if (requestCountdown >= 0)
        --requestCountdown;

    if (replyCountdown >= 0)
        --replyCountdown;

    if (requestCountdown == 0 && request.getSize() > C_baseBlockSize)
    {
        if (held <= C_baseBlockSize)
        {
            processor.xresizeRequest (request, C_baseBlockSize);
            requestCountdown = -1;
        }
        else
        {
            requestCountdown = 10;
        }
    }

    if (replyCountdown == 0 && reply.getSize() > C_baseBlockSize)
    {
        reply.setSize (C_baseBlockSize);
        replyCountdown = -1;
    }
}

//==============================================================================
XTCPPelorandProcessor::XTCPPelorandProcessor (XStreamSocket* s, Link listener)
    : XTCPProcessor ("XTCPPelorandProcessor", s, std::move (listener))
{
}

XTCPPelorandProcessor::~XTCPPelorandProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

void XTCPPelorandProcessor::run()
{
    const XCLocaleScope cLocale;

    using namespace XTCPProcessorDetail;

    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->run: Cannot Start TCP Server Thread. Socket is null");
        return;
    }

    xlogStart();

    juce::MemoryBlock request (2048, true), reply (2048, true);
    size_t held = 0;
    BlockShrinker shrinker;

    while (xshouldRun())
    {
        auto* bytes = bytesOf (request);
        const auto frame = xfindMessage (bytes, held, 1);

        if (xmessageOverdue (frame.beginsAtFront))
            break;

        if (frame.found == XTCPFraming::Found::nothing)
        {
            // Junk or a damaged frame: all of it goes.
            if (held == 0)
                xreadStep (request, held);
            else
                held = 0;

            continue;
        }

        if (frame.found == XTCPFraming::Found::refused)
        {
            if (frame.refusal != nullptr)
                xrefuseMessage (frame.refusal + juce::String (frame.refusalDetail));
            else
                xrefuseOversizeMessage (juce::String (frame.size), (size_t) C_maximumFrameSize);

            break;
        }

        if (frame.found == XTCPFraming::Found::begun)
        {
            // The header first; then the block grows with the bytes that arrive, not with the
            // size a frame announces.
            if (frame.size == 0)
            {
                xreadStep (request, held);
                continue;
            }

            if (held == request.getSize())
            {
                if (! xresizeRequest (request, (size_t) juce::jmin (frame.size, (juce::uint64) request.getSize() * 2)))
                    break;

                shrinker.requestCountdown = 10;
            }

            if (xreadStep (request, held) > 0)
                idleTime = 0;

            continue;
        }

        const juce::uint64 frameSize = frame.size;
        const juce::uint64 length = frameSize - 2;
        xfoundWholeMessage();
        idleTime = 0;
        const auto replySizeBefore = reply.getSize();
        auto replyLength = (unsigned int) reply.getSize();
        xdispatch (request, (unsigned int) length, reply, replyLength);
        xwriteReply (reply, replyLength, false);

        if (held > frameSize)
        {
            const auto rest = held - (size_t) frameSize;
            XNetworkUtility::XdropFront (bytesOf (request), held, (size_t) frameSize);
            XLogger::XlogRepeated (XLOG_DEBUG, xkind ("more held"), "XTCPPelorandProcessor->run: Still has data in buffer size " + juce::String ((juce::uint64) rest));
        }
        else
        {
            held = 0;
        }

        shrinker.afterDispatch (*this, request, held, reply, replySizeBefore);
    }

    xlogStop();
}

//==============================================================================
XTCPVarnelProcessor::XTCPVarnelProcessor (XStreamSocket* s, Link listener)
    : XTCPVarnelProcessor ("XTCPVarnelProcessor", s, std::move (listener), false, C_maximumFrameSize)
{
}

XTCPVarnelProcessor::XTCPVarnelProcessor (const juce::String& name, XStreamSocket* s, Link listener,
                                          bool lines, size_t maximum)
    : XTCPProcessor (name, s, std::move (listener)), lineFraming (lines), maximumSize (maximum)
{
}

XTCPVarnelProcessor::~XTCPVarnelProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

void XTCPVarnelProcessor::run()
{
    const XCLocaleScope cLocale;

    using namespace XTCPProcessorDetail;

    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->run: Cannot Start TCP Server Thread. Socket is null");
        return;
    }

    xlogStart();

    juce::MemoryBlock request (C_baseBlockSize, true), reply (C_baseBlockSize, true);
    size_t held = 0;
    size_t scanned = 1; // bytes after the message start already searched for CR
    BlockShrinker shrinker;

    while (xshouldRun())
    {
        if (held == 0)
        {
            xmessageOverdue (false);
            scanned = 1;
            xreadStep (request, held);
            continue;
        }

        auto* bytes = bytesOf (request);
        const auto frame = xfindMessage (bytes, held, scanned);

        // Held bytes begin a message once what precedes its start has been dropped (below).
        if (xmessageOverdue (frame.beginsAtFront))
            break;

        // What precedes the start of the message goes first.
        if (frame.skip > 0)
        {
            XNetworkUtility::XdropFront (bytes, held, frame.skip);
            scanned = 1;
            continue;
        }

        if (frame.found != XTCPFraming::Found::whole)
        {
            scanned = held;

            if (held >= request.getSize())
            {
                if (request.getSize() >= maximumSize)
                {
                    xrefuseOversizeMessage ("more than " + juce::String ((juce::uint64) held), maximumSize);
                    break;
                }

                if (! xresizeRequest (request, juce::jmin (request.getSize() * 2, maximumSize)))
                    break;

                shrinker.requestCountdown = 10;
            }

            xreadStep (request, held);
            continue;
        }

        const auto length = (unsigned int) frame.size;
        xfoundWholeMessage();

        if (XLogger::C_networkCapture)
            XLogger::XnetworkCapture (socket->getHostName(), socket->getPort(), XCAPTURE_RECEIVE, bytes, length);

        const auto replySizeBefore = reply.getSize();
        auto replyLength = (unsigned int) reply.getSize();
        busy = true;
        xdispatch (request, length, reply, replyLength);
        busy = false;
        idleTime = 0;
        xwriteReply (reply, replyLength, true);

        XNetworkUtility::XdropFront (bytesOf (request), held, length);
        scanned = 1;
        shrinker.afterDispatch (*this, request, held, reply, replySizeBefore);
    }

    xlogStop();
}

//==============================================================================
XTCPVarnel3rdPartyControlProcessor::XTCPVarnel3rdPartyControlProcessor (XStreamSocket* s, Link listener)
    : XTCPVarnelProcessor ("XTCPVarnel3rdPartyControlProcessor", s, std::move (listener), true, C_maximumLineSize)
{
}

XTCPVarnel3rdPartyControlProcessor::~XTCPVarnel3rdPartyControlProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

//==============================================================================
XTCPControllerProcessor::XTCPControllerProcessor (XStreamSocket* s, Link listener)
    : XTCPProcessor ("XTCPControllerProcessor", s, std::move (listener))
{
}

XTCPControllerProcessor::~XTCPControllerProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

void XTCPControllerProcessor::run()
{
    const XCLocaleScope cLocale;

    using namespace XTCPProcessorDetail;

    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->run: Cannot Start TCP Server Thread. Socket is null");
        return;
    }

    xlogStart();

    juce::MemoryBlock request (C_baseBlockSize, true), reply (C_baseBlockSize, true);

    while (xshouldRun())
    {
        size_t held = 0;

        if (xreadStep (request, held) <= 0 || xfindMessage (bytesOf (request), held, 1).found != XTCPFraming::Found::whole)
            continue;

        xfoundWholeMessage();

        if (XLogger::C_networkCapture)
            XLogger::XnetworkCapture (socket->getHostName(), socket->getPort(), XCAPTURE_RECEIVE,
                                      static_cast<const unsigned char*> (request.getData()), (unsigned int) held);

        busy = true;
        unsigned int replyLength = 0;

        xdispatch (request, (unsigned int) held, reply, replyLength);

        busy = false;
        idleTime = 0;
        xwriteReply (reply, replyLength, true);
    }

    xlogStop();
}
