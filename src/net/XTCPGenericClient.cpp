/*
 * Talks to devices over TCP by a protocol description that says how messages are framed: by start
 * and stop bytes, by stop bytes alone, or by what arrives together. Bytes go from the socket into
 * receiveBuffer, where one message at a time is cut out. The connection's thread does this in
 * short attempts for data nobody asked for, while a request holds connectionLock for its whole
 * exchange and reads its reply through the same path with a longer budget. Both sides share the
 * buffer and the skip state, which is why a reading attempt runs under that lock.
 */
#include "net/XTCPGenericClient.h"

#include "definitions/XGenericProtocolDescription.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

XTCPGenericClientConnection::XTCPGenericClientConnection (const juce::String& ip, int port, const XGenericProtocolDescription* protocol)
    : XTCPReaderConnection ("TCP_Generic_" + juce::String (port), "XTCPGenericClientConnection", ip, port),
      description (protocol)
{
    xconnect ("XTCPGenericClientConnection->XTCPClientConnection: Cannot form connection to remore host ");

    // Without a description no message can be cut from the stream, so the link is closed again. If
    // the connect failed, there is nothing to close.
    if (active && description == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XTCPClientConnection: Null framing type! Abort!");
        XcloseConnection();
    }
}

XTCPGenericClientConnection::~XTCPGenericClientConnection()
{
    // The reader must have ended before the buffer and the other members it works on are
    // destroyed.
    XNetworkUtility::XstopThread (*this, 10000);
}

namespace XTCPGenericClientDetail
{
    /** The buffer grows by at least this much, doubling, up to the capacity asked for. */
    constexpr int growthStep = 4096;

    bool reached (juce::int64 deadline) noexcept
    {
        return XNetworkUtility::XnowMs() >= deadline;
    }
}

// Makes one read attempt and tells whether bytes came. waited measures silence, not total time:
// data sets it back to 0, and any other outcome adds a full step, even when the socket is gone and
// no time was spent waiting. This lets the callers' loops end on a dead link.
bool XTCPGenericClientConnection::xfill (int& waited, int capacity)
{
    auto* s = socket.get();

    if (s != nullptr && s->isConnected() && receivedCount < capacity && s->waitUntilReady (true, C_waitStepMs) == 1)
    {
        // With nothing held the buffer is sized to 4096 bytes, with 1000 held to 5096 and with
        // 10000 held to 20000, never beyond the capacity.
        const auto wanted = (size_t) juce::jmin (capacity, juce::jmax (receivedCount * 2, receivedCount + XTCPGenericClientDetail::growthStep));

        if (receiveBuffer.size() < wanted)
            receiveBuffer.resize (wanted);

        const int count = s->read (receiveBuffer.data() + receivedCount, (int) receiveBuffer.size() - receivedCount);

        if (count > 0)
        {
            // Only bytes that enter an empty buffer start this clock. Later ones do not renew it,
            // so a message that trickles in still runs out of its hold time.
            if (receivedCount == 0)
                heldSince = XNetworkUtility::XnowMs();

            receivedCount += count;
            waited = 0;
            return true;
        }
    }

    waited += C_waitStepMs;
    return false;
}

bool XTCPGenericClientConnection::xsilent (int waited, const Budget& budget) const
{
    // A peer that closed sends no more: what is held of a message stays unfinished.
    auto* s = socket.get();
    return waited >= budget.silenceMs || threadShouldExit() || closed || s == nullptr || ! s->isConnected();
}

// Tells whether an unfinished message may outlive the silence that would otherwise drop it. With a
// hold of 3000 ms and a clock started at 1000, it is kept up to 3999.
bool XTCPGenericClientConnection::xholds (const Budget& budget) const
{
    auto* s = socket.get();
    return budget.holdMs > 0 && receivedCount > 0 && ! threadShouldExit() && ! closed && s != nullptr && s->isConnected()
        && XNetworkUtility::XnowMs() - heldSince < budget.holdMs;
}

// Drops bytes from the front, with count limited to what is held. The clock restarts because what
// remains is treated as the beginning of something new.
void XTCPGenericClientConnection::xdropHeld (int count)
{
    auto held = (size_t) receivedCount;
    XNetworkUtility::XdropFront (receiveBuffer.data(), held, (size_t) juce::jlimit (0, receivedCount, count));
    receivedCount = (int) held;
    heldSince = XNetworkUtility::XnowMs();
}

// The request path calls this with connectionLock already held, which works because JUCE's
// CriticalSection can be entered again by the same thread. skippingRest is left alone, so the tail
// of an over-long message is still skipped afterwards.
void XTCPGenericClientConnection::xdropHeldMessage()
{
    const juce::ScopedLock lock (connectionLock);

    if (receivedCount > 0)
        XLogger::Xlog (XLOG_WARNING, "XTCPGenericClientConnection: Dropped " + juce::String (receivedCount) + " bytes of an unfinished message from "
                                         + remoteIP + ":" + juce::String (remotePort) + " before a request");

    receivedCount = 0;
}

// Looks through what is held before it waits for more, so a buffered message is found without
// touching the socket. Failures come back as negative codes: C_overLimit when the buffer is full
// to the limit, C_noMessage after a silence that emptied it, and C_stillComing when the bytes stay
// for the next attempt.
int XTCPGenericClientConnection::xsearch (const juce::MemoryBlock& pattern, int from, const Budget& budget, int& waited, bool discarding)
{
    const auto* bytes = static_cast<const unsigned char*> (pattern.getData());
    const int size = (int) pattern.getSize();
    int scanFrom = from;

    for (;;)
    {
        if (const int position = XNetworkUtility::XfindPattern (receiveBuffer.data(), receivedCount, bytes, size, scanFrom); position >= 0)
            return position;

        // Keeps just enough to complete a pattern split between two reads: for 3 pattern bytes and
        // 100 held, 98 go and 2 stay. It also keeps discarded junk from counting towards the
        // message limit.
        if (discarding && receivedCount > juce::jmax (0, size - 1))
            xdropHeld (receivedCount - juce::jmax (0, size - 1));

        // Only the last bytes, which may begin the pattern, are looked at again: a long message
        // is scanned once, not once per read.
        scanFrom = juce::jmax (from, receivedCount - juce::jmax (0, size - 1));

        // Tested after the search, so a message that ends exactly at the limit is still found.
        if (receivedCount >= C_maximumMessageBytes)
            return C_overLimit;

        if (xsilent (waited, budget))
        {
            // A message begun may pause (a resend, a slow device): its bytes wait for the next
            // attempt. Bytes being discarded end at a silence.
            if (! discarding && xholds (budget))
                return C_stillComing;

            receivedCount = 0;
            return C_noMessage;
        }

        // Running out of time is not silence: the bytes stay in the buffer and the next attempt
        // goes on with them.
        if (XTCPGenericClientDetail::reached (budget.deadline))
            return C_stillComing;

        xfill (waited, C_maximumMessageBytes);
    }
}

// Gives up a message that is too long but remembers in skippingRest that its tail is still to
// come. Without that, the next read would take the tail for a message of its own.
int XTCPGenericClientConnection::xoverLimit (int keptBytes)
{
    // The last bytes may begin the stop sequence that ends the message.
    xdropHeld (receivedCount - juce::jlimit (0, receivedCount, keptBytes));
    skippingRest = true;

    // At most a line a second, so a device that sends nothing else cannot flood the log.
    const auto now = XNetworkUtility::XnowMs();

    // limitLogged lets the first line through whatever the clock says.
    if (! limitLogged || now - lastLimitLog >= 1000)
    {
        limitLogged = true;
        lastLimitLog = now;
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection: A message from " + remoteIP + ":" + juce::String (remotePort)
                                       + " runs past " + juce::String (C_maximumMessageBytes)
                                       + " bytes, the most a message may hold; dropped with the rest of it");
    }

    return C_overLimit;
}

// Clears away the tail of an over-long message before a new one is read. False means that this
// attempt is over; if skippingRest is still set, the next attempt carries on skipping.
bool XTCPGenericClientConnection::xskipRest (const Budget& budget, int& waited)
{
    if (! skippingRest)
        return true;

    if (description->XgetFrameType() == X_USE_IP_FRAME)
    {
        // Without a frame the rest is what follows without a pause.
        for (;;)
        {
            receivedCount = 0;
            // Starts at 0 for every read and is not looked at afterwards: one wait step without
            // data is enough to end the rest.
            int quiet = 0;

            if (! xfill (quiet, C_maximumMessageBytes))
                break;

            // Passing 0 leaves the silence out of the question for a budget that allows any, so
            // what counts here is a closed link or a thread asked to exit.
            if (xsilent (0, budget) || XTCPGenericClientDetail::reached (budget.deadline))
                return false;
        }
    }
    else
    {
        const int end = xsearch (description->XgetStopBytes(), 0, budget, waited, true);

        if (end < 0)
        {
            // Silence ends the message too; the next bytes begin another.
            skippingRest = end == C_stillComing;
            return false;
        }

        xdropHeld (end + 1);
    }

    skippingRest = false;
    return true;
}

int XTCPGenericClientConnection::xtake (juce::MemoryBlock& message, int start, int end)
{
    // start and end are both inclusive: 0 and 9 make a block of 10 bytes.
    message.setSize ((size_t) (end - start + 1));
    const int length = XNetworkUtility::XtakeMessage (receiveBuffer.data(), receivedCount, start, end, static_cast<unsigned char*> (message.getData()));
    // What follows the message begins the next one.
    heldSince = XNetworkUtility::XnowMs();
    return length;
}

int XTCPGenericClientConnection::xreadStartStop (juce::MemoryBlock& message, const Budget& budget)
{
    const auto& startBytes = description->XgetStartBytes();
    const auto& stopBytes = description->XgetStopBytes();
    // One counter serves all the searches below, so silence adds up across them until data
    // arrives.
    int waited = 0;

    if (! xskipRest (budget, waited))
        return C_noMessage;

    // Bytes ahead of the start sequence are discarded while searching. If the stop sequence does
    // not come in this attempt, the start sequence stays in the buffer and is found again next
    // time.
    const int start = xsearch (startBytes, 0, budget, waited, true);

    if (start < 0)
        return C_noMessage;

    // What comes before the start sequence is no message: the message begins the buffer.
    if (start > 0)
        xdropHeld (start);

    // Stop bytes are searched only after the start bytes: the length is never negative.
    const int end = xsearch (stopBytes, (int) startBytes.getSize(), budget, waited, false);

    if (end == C_overLimit)
        return xoverLimit ((int) stopBytes.getSize() - 1);

    // C_stillComing also becomes C_noMessage here: the caller only learns that there is nothing to
    // deliver yet, while the bytes remain held.
    return end < 0 ? C_noMessage : xtake (message, 0, end);
}

int XTCPGenericClientConnection::xreadStopOnly (juce::MemoryBlock& message, const Budget& budget)
{
    const auto& stopBytes = description->XgetStopBytes();
    int waited = 0;

    if (! xskipRest (budget, waited))
        return C_noMessage;

    // Not discarding, since everything ahead of the stop sequence belongs to the message.
    const int end = xsearch (stopBytes, 0, budget, waited, false);

    if (end == C_overLimit)
        return xoverLimit ((int) stopBytes.getSize() - 1);

    return end < 0 ? C_noMessage : xtake (message, 0, end);
}

int XTCPGenericClientConnection::xreadIPFrame (juce::MemoryBlock& message, const Budget& budget)
{
    // One byte beyond the limit tells a message of exactly the limit from a longer one.
    constexpr int capacity = C_maximumMessageBytes + 1;
    int waited = 0;

    if (! xskipRest (budget, waited))
        return C_noMessage;

    // This framing carries nothing over from one call to the next, so each message starts with an
    // empty buffer.
    receivedCount = 0;

    for (;;)
    {
        // Bytes can be held at this point only in a later round, after wantsMore asked for the
        // rest. Giving up then means an unfinished reply, and in the first round merely that
        // nothing came.
        while (! xfill (waited, capacity))
            if (xsilent (waited, budget) || XTCPGenericClientDetail::reached (budget.deadline))
                return receivedCount > 0 ? xunfinished() : C_noMessage;

        // What one read leaves waiting belongs to the same message, and so, for a reply, does
        // what follows without a pause.
        for (;;)
        {
            if (receivedCount > C_maximumMessageBytes)
                return xoverLimit (0);

            // Without joinReads another read follows only if the last one filled the buffer: 300
            // bytes in a buffer of 4096 end the message, while a full 4096 may have left more in
            // the socket.
            const bool more = budget.joinReads || receivedCount == (int) receiveBuffer.size();
            int quiet = 0;

            if (! more || XTCPGenericClientDetail::reached (budget.deadline) || ! xfill (quiet, capacity))
                break;
        }

        // A reply its description says is unfinished (a sender that paused mid-way) waits for
        // the rest within its budget; a whole one, or one that cannot be the reply, ends here.
        if (budget.wantsMore == nullptr || ! budget.wantsMore (receiveBuffer.data(), receivedCount))
            break;

        if (XTCPGenericClientDetail::reached (budget.deadline))
            return xunfinished();
    }

    // Takes all that is held, as the end index is inclusive.
    return xtake (message, 0, receivedCount - 1);
}

int XTCPGenericClientConnection::xunfinished()
{
    XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection: The reply from " + remoteIP + ":" + juce::String (remotePort) + " is unfinished: "
                                   + juce::String (receivedCount) + " bytes came, and its description wants more");
    // The part that came is thrown away, so it cannot turn up at the front of a later message.
    receivedCount = 0;
    return C_noMessage;
}

// Reads one message by the frame type of the description and returns its length, or a negative
// code. The lock is taken here for the reader thread; a request already holds it and enters it a
// second time.
int XTCPGenericClientConnection::xreadMessage (juce::MemoryBlock& message, const Budget& budget)
{
    const juce::ScopedLock lock (connectionLock);

    if (description == nullptr)
        return C_noMessage;

    switch (description->XgetFrameType())
    {
        case X_START_STOP_BYTE: return xreadStartStop (message, budget);
        case X_STOP_BYTE_ONLY:  return xreadStopOnly (message, budget);
        case X_USE_IP_FRAME:    return xreadIPFrame (message, budget);
        default:                return C_noMessage;
    }
}

// heldSince needs no reset, because the next bytes enter an empty buffer and start it anew. A tail
// still to be skipped was lost with the old link, so skipping on would swallow a good message.
void XTCPGenericClientConnection::xsocketReconnected()
{
    // Bytes of the old link are no part of what the new one sends.
    receivedCount = 0;
    skippingRest = false;
}

void XTCPGenericClientConnection::run()
{
    const XCLocaleScope cLocale;

    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->run: Not able to run background processing Thread on TCP port "
                                       + juce::String (remotePort));
        return;
    }

    closed = ! active;
    juce::MemoryBlock message;

    while (! threadShouldExit() && ! closed)
    {
        if (active)
        {
            xacquireUse();
            // One step of silence or C_readerAttemptMs ends the attempt, so the lock is soon free
            // for a request. The hold time is what lets a message spread over several attempts
            // survive these short silences.
            const Budget budget { C_waitStepMs, XNetworkUtility::XnowMs() + C_readerAttemptMs, false, {}, heldMessageMs.load() };
            const int length = xreadMessage (message, budget);

            // By now xreadMessage has released its lock, so the handler runs without it.
            if (length > 0)
                xdeliver (static_cast<const unsigned char*> (message.getData()), (unsigned int) length);

            xreleaseUse();
        }

        // The lock is free during this pause, which gives a waiting request its chance to take it.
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
        // Descriptions are compared by address, so two objects with equal contents count as
        // different protocols.
        if (static_cast<XTCPGenericClientConnection*> (existing)->description == description)
            return true;

        XLogger::Xlog (XLOG_ERROR, "XTCPGenericClient->xgetConnection: Detected a different protocol for connection. Abort!");
        return false;
    };

    auto* connection = xobtain (IP + ":" + juce::String (port), closeWhenIdle, create, &attempted,
                                [&]
                                {
                                    auto* created = new XTCPGenericClientConnection (IP, port, description);
                                    // A new connection may hold an unfinished message as long as
                                    // the pool waits for a reply, by the value at this moment.
                                    // Connections found in the pool are not updated here.
                                    created->heldMessageMs = replyBudgetMs.load();
                                    return created;
                                }, sameProtocol);
    return static_cast<XTCPGenericClientConnection*> (connection);
}

bool XTCPGenericClient::XsendMessage (const juce::String& IP, int port, const XGenericProtocolDescription* description, bool closeWhenIdle,
                                      const void* data, unsigned int length)
{
    bool attempted = false;
    return xsendAndGiveBack (xgetConnection (IP, port, description, closeWhenIdle, true, attempted), data, length);
}

// Sends the messages only if this call attempted the connect; for a connection that already
// existed it sends nothing and returns true. A failed send makes the result false, but the
// remaining messages are still tried.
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
            // A message without an entry in lengths is sent with length 0: with three messages and
            // two lengths, this applies to the third.
            if (! connection->XsendMessage (messages[i], i < lengths.size() ? lengths[i] : 0u))
                result = false;

            // No pause follows the last message: with two messages and pauses of 100 and 200 ms,
            // only the 100 is slept.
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

    // Looks up without creating, so releasing an endpoint that has no connection does not open
    // one.
    if (auto* connection = xgetConnection (IP, port, description, true, false, attempted))
    {
        // From here on the reader thread stops reading, and a request that still gets this
        // connection is turned away. The socket itself is not closed here.
        connection->active = false;
        xgiveBack (connection);
    }
}

// Sends a request and waits for its reply on the same connection, returning the reply's length or
// -1. The lock is held from before the send until the reply is read, so requests to one endpoint
// run one after another.
int XTCPGenericClient::XsendMessageAndGetReply (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                                bool closeWhenIdle, const void* request, unsigned int length, juce::MemoryBlock& reply,
                                                const XTCPGenericClientConnection::WantsMore& wantsMore)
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
        // A message the device began before the request is no part of the reply.
        connection->xdropHeldMessage();

        // Tested under the lock, because an earlier request may have given the connection up while
        // this one was waiting.
        if (! connection->active)
        {
            XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        }
        else if (! connection->XsendMessage (request, length))
        {
            connection->XgiveUp();
            XLogger::Xlog (XLOG_ERROR, "XTCPGenericClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
        }
        else
        {
            // The whole reply within the budget from its request, not from its latest byte.
            const int budgetMs = replyBudgetMs.load();
            // Silence and deadline get the same length, so a device that thinks for a while before
            // answering is not cut off early. With 3000 ms, a reply that starts after 2900 has
            // only 100 left to finish.
            const XTCPGenericClientConnection::Budget budget { budgetMs, XNetworkUtility::XnowMs() + budgetMs, true, wantsMore };
            result = connection->xreadMessage (reply, budget);

            if (result < 0)
            {
                // The next command opens a new connection at once.
                connection->XgiveUp();
                XLogger::Xlog (XLOG_ERROR, result == XTCPGenericClientConnection::C_overLimit
                                               ? "XTCPGenericClientConnection->XsendMessageAndGetReply: Reply longer than "
                                                     + juce::String (XTCPGenericClientConnection::C_maximumMessageBytes) + " bytes. Abort Read!"
                                               : juce::String ("XTCPGenericClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!"));
                // The caller sees one failure value; the log alone tells an over-long reply from a
                // time-out.
                result = -1;
            }
        }
    }

    // Reached on success and on failure alike, so a connection obtained above is given back
    // exactly once, and only after its lock is released.
    xgiveBack (connection);
    return result;
}
