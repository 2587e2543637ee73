#pragma once

#include "net/XExchangeLine.h"
#include "net/XTCPConnectionPool.h"

#include <functional>

/** One pooled connection of the plain TCP pool: a socket and its bookkeeping, no thread.
    Exchanges run on the caller's thread. */
class XTCPClientConnection : public XTCPPooledConnection
{
public:
    XTCPClientConnection (const juce::String& remoteIP, int remotePort, int connectLimitMs);

    /** The exchanges of the connection, served in the order they asked. */
    XExchangeLine line;
};

//==============================================================================
/** Pool of outgoing TCP connections for request/reply traffic (the Pelorand commands to port
    10001, the 3rd-party device service). Connects on first use, keeps the connection between
    requests and closes it on the tick after the idle time-out. */
class XTCPClient : public XTCPConnectionPool
{
public:
    XTCPClient();
    ~XTCPClient() override;

    bool XsendMessage (const juce::String& IP, int port, bool closeWhenIdle, const void* message, unsigned int length);

    /** Sends the request and reads the reply into the buffer: the number of bytes placed
        there, 0 when none came (or capacity is 0, or the connection was inactive), -1 when no
        connection could be had or the send failed. The read ends when the buffer is full,
        when stopAtTerminator is set and the last byte received is the terminator, or after
        the poll budget (2750 polls of 20 ms) without completion, or at once when the calling
        thread is asked to exit (a pool's thread at shut-down).

        With frameSize the read takes exactly one frame: frameSize tells from the bytes so far
        how many the frame has in all (-1 when they start no frame); on a frame larger than the
        buffer, or bytes that start none, the read stops at once and closes the connection, so
        that nothing of it is left for the next request (the bytes read so far are returned for
        the caller's own check). budgetMs, when positive, replaces the poll budget for this
        exchange and bounds its wait for its turn too.

        Exchanges on one connection take it in the order they asked, each for its whole request
        and reply. One with a budget that does not get its turn in time (another exchange holds
        the connection that long) sends nothing and returns -1, as does one whose thread is
        asked to exit while it waits; one whose connection is closed meanwhile finds it
        inactive (0).

        answers, with frameSize, tells from a frame's bytes so far whether it answers this
        request: a stale one (a copy of an earlier reply that came after the drain) is read away
        whole and the next frame awaited within the same budget. */
    using FrameSize = std::function<juce::int64 (const unsigned char* bytes, unsigned int count)>;
    enum class FrameVerdict { answers, stale, unknown };
    using FrameCheck = std::function<FrameVerdict (const unsigned char* bytes, unsigned int count)>;

    int XsendMessageAndGetReply (const juce::String& IP, int port, bool closeWhenIdle,
                                 const void* request, unsigned int requestLength,
                                 void* reply, unsigned int replyCapacity,
                                 bool discardPendingInput, bool stopAtTerminator, unsigned char terminator,
                                 const FrameSize& frameSize = {}, int budgetMs = -1, const FrameCheck& answers = {});

    /** The peer is heard again: a connect to it that failed (with olderThanMs above 0: at
        least that long ago) no longer refuses the next request (which would wait out the
        refusal's 30 ticks). */
    void XforgetRefusal (const juce::String& IP, int port, int olderThanMs = 0);

    /** Connects a fresh socket (3 s limit) and closes it again; touches no pool. */
    static bool XtestTCPConnection (const juce::String& IP, int port);

    /** The reply poll budget in milliseconds of 20 ms polls (55000 by default). */
    std::atomic<int> replyPollBudgetMs { 55000 };

    /** How long a new connection's connect may take (3000 by default). */
    std::atomic<int> connectTimeoutMs { XTCPPooledConnection::C_connectTimeoutMs };

    static constexpr int C_pollStepMs = 20;
    static constexpr int C_drainChunk = 100;

private:
    /** The pool's key of an endpoint. */
    static juce::String xkeyOf (const juce::String& IP, int port) { return IP + ":" + juce::String (port); }

    XTCPClientConnection* xgetConnection (const juce::String& IP, int port, bool closeWhenIdle);

    /** Reads away whatever is waiting on the socket before a request. */
    /** Reads away what arrived since the last exchange, logged with the peer (framed: as an
        error of the peer). */
    void xdrainPendingInput (XTCPClientConnection& connection, bool framed);
};
