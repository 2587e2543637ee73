#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XExchangeLine.h"
#include "net/XTCPConnectionPool.h"
#include "services/XListenerCalls.h"

#include <atomic>

/** How long a unit's reply may take. Bytes before the reply's frame (its ESC) never move a wait.
    A value exchange's reply (floorBytesPerSecond 0) is whole within limitMs of the request: a
    unit answers a value at once, and one that trickles bytes must not hold the exchange. A
    transfer's reply (floorBytesPerSecond above 0) may begin within limitMs and then pause at
    most pauseMs (0: limitMs), and is whole within that pause plus its bytes so far at
    floorBytesPerSecond of its beginning: a reply that keeps coming at that rate is never cut,
    a trickle still ends. */
struct XVarnelReplyLimit
{
    int limitMs = 0;
    int floorBytesPerSecond = 0;
    int pauseMs = 0;
};

/** One pooled connection to a Varnel-family unit, with a thread of its own. Frames run from
    ESC (0x1B) to CR (0x0D). Synchronous connections (control port) answer one request with
    the next frame and send the keep-alive every 5 s; asynchronous ones (update port) read
    every frame that arrives and hand it to the pool. Frames are handed on with none of the
    connection's locks held, so a listener may use the pool (whose lock comes before a
    connection's). */
class XTCPVarnelClientConnection : public juce::Thread,
                                   public XTCPPooledConnection
{
public:
    XTCPVarnelClientConnection (juce::uint64 deviceID, const juce::String& remoteIP, int remotePort, bool asynchronous,
                                const void* keepAliveMessage, unsigned int keepAliveLength);
    ~XTCPVarnelClientConnection() override;

    void run() override;

    /** Reads the next frame into frame (grown when shorter): its length, or -1 when none came
        within the limit (from this call), when the connection closed or the thread was asked to
        exit. Held bytes are dropped on failure. */
    int xreadNextMessage (juce::MemoryBlock& frame, unsigned int& frameLength, XVarnelReplyLimit limit);

    /** One request and its reply frame; -1 on an asynchronous connection, an inactive one, a
        failed send or no reply (the connection is then closed, so a late reply is never taken
        for the answer to a later request). The caller holds the connection's turn (line).

        The reply is the first frame after the request, and only when it can answer it (see
        XTCPVarnelClient::XanswersRequest). Bytes found waiting before the request (held or
        ready on the socket), a frame that cannot answer it and bytes behind the reply all mean
        that the stream no longer pairs requests with replies: they are dropped and logged with
        the unit, and the connection is closed and marked out of step, so that the pool makes a
        new one. Only line ends and padding between frames (LF, CR, space, tab) are dropped
        and the link kept. sent, when given, tells whether the request went out; endedLink,
        whether the unit ended the link after it did (no reply then: the unit may have taken
        the request or not). */
    int XsendMessageAndGetReply (const void* data, unsigned int length, juce::MemoryBlock& reply,
                                 unsigned int& replyLength, XVarnelReplyLimit limit, bool* sent = nullptr, bool* endedLink = nullptr);

    /** Also forgets the bytes held from the socket. */
    void XcloseConnection() override;

    juce::Thread* xgetThread() override { return this; }

    /** Takes every listener off, waiting for a frame being handed to one of them on the
        connection's thread. */
    void xclearListeners() override;
    void xaddListener (XVarnelProtocolListener* listener);

    const juce::uint64 deviceID;
    const bool asynchronous;

    /** The exchanges of a synchronous connection, the callers' and the keep-alive, each taking
        the connection in the order it asked for its whole request and reply. */
    XExchangeLine line;

    /** Set while the connection's thread runs its keep-alive exchange. */
    std::atomic<bool> keepAliveRunning { false };

    /** The slowest a frame the unit pushes may come (its pool's transfer floor). */
    std::atomic<int> pushFloorBytesPerSecond { 16384 };

    static constexpr size_t C_maximumFrameSize = 4 * 1024 * 1024;
    static constexpr int C_keepAliveIntervalMs = 5000;
    static constexpr int C_keepAliveReplyTimeoutMs = 3000;
    /** The update connection's poll: how long it waits for a pushed frame to begin. */
    static constexpr int C_pushPauseMs = 20;
    /** The longest pause within a pushed frame once it has begun: a resend on a lossy link or
        a slow unit must not split it. */
    static constexpr int C_pushFramePauseMs = C_keepAliveReplyTimeoutMs;

protected:
    juce::String xpeerText() const override;
    void xsocketReconnected() override;
    /** An update connection is never connected again behind its pool's back: the unit would
        take the new link for one without subscriptions. */
    bool xreconnectsOnSend() const override { return ! asynchronous; }

private:
    /** Waits up to 20 ms and appends what arrived behind the held bytes: the count. */
    int xfill();

    /** Before a request: drops the held bytes and what the socket has ready. True when there
        was nothing but blanks (see xonlyBlanks); otherwise logs the count and closes the
        connection out of step. */
    bool xdropStaleInput();

    /** Whether the bytes are only LF, CR, space and tab: what a unit may put between frames. */
    static bool xonlyBlanks (const unsigned char* bytes, size_t count);

    /** Logs why the stream went out of step, closes the connection and marks it so. */
    void xcloseOutOfStep (const juce::String& why);
    void xnotifyListeners (juce::MemoryBlock& frame, unsigned int length);

    juce::MemoryBlock receiveBuffer;
    int shrinkCountdown = -1;
    size_t receivedCount = 0;
    const void* keepAliveMessage;
    const unsigned int keepAliveLength;
    /** In practice the pool, called on this connection's thread with no lock held; once
        xclearListeners returns, the connection never calls into the pool again, so the pool
        may retire it and later be freed. */
    XSharedListenerList<XVarnelProtocolListener> listeners;
};

//==============================================================================
/** Pool of connections to Varnel units, keyed by device ID, address and port. In synchronous
    mode it runs request/reply exchanges with the busy rule (a unit answering "Error" with
    "/Int/Error" 10 is asked again after a pause); in asynchronous mode it relays the frames
    units push to its listeners. Its listeners are called on the connections' threads, outside the
    pool's lock; once XremoveVarnelMessageListener returns the listener is not called again. */
class XTCPVarnelClient : public XVarnelProtocolListener,
                         public XTCPConnectionPool
{
public:
    XTCPVarnelClient();
    ~XTCPVarnelClient() override;

    /** Registers with the tick and accepts requests. The keep-alive bytes (may be null) must
        outlive the pool. */
    void XstartClient (const void* keepAliveMessage, unsigned int keepAliveLength, bool asynchronous);

    void XaddVarnelMessageListener (XVarnelProtocolListener* listener);
    void XremoveVarnelMessageListener (XVarnelProtocolListener* listener);

    /** Relays a frame to the listeners, the last added first. */
    void XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& IP, int port,
                                juce::MemoryBlock& data, unsigned int length) override;

    bool XsendMessage (juce::uint64 deviceID, const juce::String& IP, int port, bool flag, const void* data, unsigned int length);

    /** The reply frame's length (reply holds it from its start), or -1. A unit's connection
        found out of step before the request left is replaced and the request sent on the new
        one; one that goes out of step over the reply fails the request. Each exchange waits for
        its reply as a transfer (XVarnelReplyLimit): replyTimeoutMs, with the reply sized at
        transferFloorBytesPerSecond. endedLink, when given, tells whether the unit ended the link
        after the request was written (the request may be repeated on a new link only when
        doing it twice does no harm, see XVarnelMessage::XisRepeatableRequest). */
    int XsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& IP, int port, bool flag,
                                 const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                 bool* endedLink = nullptr);

    /** The same with each exchange given waitMs instead of replyTimeoutMs (a value read or
        write, which a unit answers at once, need not sit out the budget of a blob): its wait
        for its turn on the unit's connection (behind a transfer or other requests; not the
        link's own keep-alive, which has its own short wait) counts against it, and a request
        that did not get its turn within it is not sent. Its reply is whole within what is left
        of waitMs; with sizedToReply, what is left is the limit of a transfer's reply instead
        (a read of every value, whose reply may be large). */
    int XsendMessageAndGetReplyWaiting (juce::uint64 deviceID, const juce::String& IP, int port, bool flag,
                                        const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                        int waitMs, bool sizedToReply = false, bool* endedLink = nullptr);

    /** The same within timeLimitMs from the moment the connection is had (a new connection's
        connect takes up to 3 s more): every wait for the connection's turn, for a reply and the
        busy pause take what is left of it, no request goes out once it is spent, and a reply
        still coming then is given up. */
    int XsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& IP, int port, bool flag,
                                 const void* data, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength,
                                 int timeLimitMs);

    /** Sends the message only on a connection this call opens; true when the connection
        existed already. made, when given, tells whether this call opened one and sent on it. */
    bool XsendStartupMessage (juce::uint64 deviceID, const juce::String& IP, int port, const void* data, unsigned int length,
                              bool* made = nullptr);

    bool XcheckTCPConnectionExists (juce::uint64 deviceID, const juce::String& IP, int port);

    /** The unit is heard again: a connect to it that failed no longer refuses the next
        request (which would wait out the refusal's 30 ticks). */
    void XforgetRefusal (juce::uint64 deviceID, const juce::String& IP, int port);

    /** The unit's next request goes on a new link: its connection is marked out of step (a
        reply still on its way on the old one answers nothing); nothing when it has none. An
        exchange already sent on the old link keeps it until its reply; one still waiting for
        its turn there goes on the new link. */
    void XreplaceConnection (juce::uint64 deviceID, const juce::String& IP, int port);

    /** Makes the unit's connection inactive; the next tick removes it. */
    void XreleaseConnection (juce::uint64 deviceID, const juce::String& IP, int port);

    /** Whether a reply frame says the unit is busy ("Error" with "/Int/Error" data "10"). */
    static bool XisBusyReply (const unsigned char* frame, unsigned int length);

    /** Whether a frame can be the reply to a request: "Error" answers any request; a
        "KeepAlive" is answered by "KeepAlive"; everything else by "Ok". For "Set" and "SetStr"
        the "Ok" carries no segment (a write's "Ok" says nothing more, so only its place after
        the request ties it to the request); for "Get" and "GetStr" it is bare (the unit holds
        none of the targets) or one of its segments names a target asked. A "DevInfo" answer is
        read by the service whatever its command. Which segment a read needs is the reader's
        check, made on a link that stays. */
    static bool XanswersRequest (const unsigned char* request, unsigned int requestLength,
                                 const unsigned char* reply, unsigned int replyLength);

    std::atomic<int> replyTimeoutMs { 55000 };
    /** The slowest a transfer's reply may come (the service sets its plan's). */
    std::atomic<int> transferFloorBytesPerSecond { 16384 };
    std::atomic<int> busyRetryDelayMs { 5000 };

    static constexpr int C_busyResendAttempts = 3;

protected:
    void xattachConnection (XTCPPooledConnection* connection) override;

private:
    XTCPVarnelClientConnection* xgetConnection (juce::uint64 deviceID, const juce::String& IP, int port,
                                                bool closeWhenIdle, bool create, bool* created);

    /** The exchange with the busy rule; timeLimitMs < 0: each exchange has waitMs for its
        reply, and with queueCounts for its turn on the connection as well (timeLimitMs is then
        not used). The reply is sized at floorBytesPerSecond (0: whole within its wait). */
    int xexchange (juce::uint64 deviceID, const juce::String& IP, int port, bool flag, const void* data, unsigned int length,
                   juce::MemoryBlock& reply, unsigned int& replyLength, int timeLimitMs, int waitMs, bool queueCounts,
                   int floorBytesPerSecond, bool* endedLink = nullptr);

    bool asynchronous = false;
    const void* keepAliveMessage = nullptr;
    unsigned int keepAliveLength = 0;
    XSharedListenerList<XVarnelProtocolListener> listeners;
};
