#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XNetworkTimerManager.h"
#include "net/XSocketIO.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

/** What every pooled outgoing TCP connection shares: the socket, the idle and use
    bookkeeping, the send rule (three attempts, 3 s writability waits, a reconnect when the
    peer went away) and closing. The pools' connection classes add their reader threads and
    framings. */
class XTCPPooledConnection : public XConnectionUseCount
{
public:
    /** className names the connection class in log lines. */
    XTCPPooledConnection (const juce::String& className, const juce::String& remoteIP, int remotePort);
    virtual ~XTCPPooledConnection();

    /** Sends the bytes (see the class comment); false after three failed attempts or when the
        connection is no longer active. */
    bool XsendMessage (const void* data, unsigned int length);

    /** Makes the connection inactive and closes its socket; it stays in its pool until the
        next tick at which nobody holds it. */
    virtual void XcloseConnection();

    /** The connection given up on for a request that failed: closed with a reset, so that the
        bytes the system still holds to send are dropped (nothing the program reported as not
        done reaches the peer later, over a link that comes back), and marked out of step, so
        that its endpoint's next request opens a new one. */
    void XgiveUp();

    /** The connection's own thread, or null for connections without one. */
    virtual juce::Thread* xgetThread() { return nullptr; }

    /** Forgets the listeners (the pool) before the connection is retired. */
    virtual void xclearListeners() {}

    const juce::String remoteIP;
    const int remotePort;
    std::unique_ptr<XStreamSocket> socket;
    std::atomic<int> idleTime { 0 };
    std::atomic<bool> active { false };
    std::atomic<bool> closeWhenIdle { true };
    /** Set by XcloseConnection; ends a reader thread's loop. */
    std::atomic<bool> closed { true };
    /** Set (with the connection closed) when its byte stream can no longer be trusted to pair
        requests with their replies: the pool then replaces it at the next request instead of
        refusing requests until the tick has removed it. */
    std::atomic<bool> outOfStep { false };
    juce::CriticalSection connectionLock;

    static constexpr int C_connectTimeoutMs = 3000;
    static constexpr int C_writeWaitMs = 3000;
    static constexpr int C_sendAttempts = 3;

protected:
    /** Connects the socket within connectLimitMs; a failure is logged as failureText + IP +
        ":" + port. */
    void xconnect (const juce::String& failureText);

    /** The limit of the connect and of the send rule's connect again (a pool may set its own
        before connecting). */
    int connectLimitMs = C_connectTimeoutMs;

    /** Peer as written in the send rule's lines. */
    virtual juce::String xpeerText() const;

    /** Called under connectionLock when the send rule has connected the socket again: bytes
        kept from the old link must not be read as if the new one had sent them. */
    virtual void xsocketReconnected() {}

    /** Whether the send rule connects a socket whose peer went away again; false: the
        connection closes out of step instead, and its pool makes a new one at the endpoint's
        next request (with what opens it). */
    virtual bool xreconnectsOnSend() const { return true; }

    const juce::String className;

private:
    bool xwriteAll (const unsigned char* data, unsigned int length, int& lastResult);
};

//==============================================================================
/** The life cycle shared by the TCP client pools: connections looked up by endpoint text,
    handed out with their use count raised, given back by every caller; the network tick
    removes connections that failed or stayed idle beyond idleTimeout (never one in use);
    an endpoint whose connect failed is refused for 30 ticks; stopping waits in 1 s rounds
    until nothing is in use (and every connection thread has ended).

    A new connection connects outside poolLock (the tick and the other endpoints never wait
    for a connect); callers for an endpoint being connected wait for that connect's outcome.
    A connection marked out of step is taken out at the next request for its endpoint (retired
    by the tick once nobody holds it) and a new one is connected in its place; one still held
    then stays active for its holders (an exchange under way on it ends there).

    Lock order: poolLock, then a connection's connectionLock, then its use-count lock. */
class XTCPConnectionPool : public XNetworkTimerListener
{
public:
    explicit XTCPConnectionPool (const juce::String& className);
    ~XTCPConnectionPool() override;

    /** Registers with the tick and accepts requests. */
    void XstartClient();

    /** Unregisters, refuses new requests and waits until nothing is in use, then frees every
        connection. Owners of pools whose connections read on threads of their own mark the
        connections inactive first (XmarkAllConnectionsInactive). */
    void XstopClient();

    void XtimerCallback() override;

    /** Marks every connection inactive, replaced ones still held too (owners do this before
        stopping some pools). */
    void XmarkAllConnectionsInactive();

    /** Marks every connection inactive and takes it out of the pool at once, so that the next
        request opens a new link: one still in use (a reader mid-read, a caller waiting for a
        reply) is retired by the tick once nobody holds it. */
    void XdropAllConnections();

    /** Connections currently pooled. */
    int XgetConnectionCount() const;

    bool XisRunning() const;

    /** Default 2000; -1 removes every connection that nobody holds at the next tick. */
    std::atomic<int> idleTimeout { 2000 };

    juce::CriticalSection poolLock;

    static constexpr int C_refusalTicks = 30;
    static constexpr int C_threadStopLimitMs = 120000;

protected:
    /** The lookup shared by the pools. factory connects a new connection (logging a failure);
        compatible, when given, may refuse an existing one. created tells whether a connect was
        attempted. The result has its use count raised; give it back with xgiveBack. */
    XTCPPooledConnection* xobtain (const juce::String& key, bool closeWhenIdle, bool create, bool* created,
                                   const std::function<XTCPPooledConnection*()>& factory,
                                   const std::function<bool (XTCPPooledConnection*)>& compatible = {});

    void xgiveBack (XTCPPooledConnection* connection);

    /** Sends on a connection that xobtain handed out and gives it back; without one, logs
        that none could be had. */
    bool xsendAndGiveBack (XTCPPooledConnection* connection, const void* data, unsigned int length);

    /** Called under poolLock when a new connection has been stored. */
    virtual void xattachConnection (XTCPPooledConnection*) {}

    /** Whether a link released or closed meanwhile is replaced at the next request (as one out
        of step is) instead of refusing requests until the tick retires it. The Varnel pools'
        links carry one exchange at a time; a generic device's reader may be mid-read on it. */
    bool replacesReleasedLinks = false;

    /** Lets the next request for the endpoint connect again although its last connect failed
        (the peer has shown that it is back); with olderThanMs above 0, only when that connect
        failed at least that long ago. */
    void xforgetRefusal (const juce::String& key, int olderThanMs = 0);

    /** Looks a key up without touching anything; null when absent. */
    XTCPPooledConnection* xfind (const juce::String& key) const;

    const juce::String className;

private:
    /** Deletes a connection, or hands its thread to the clean-up manager. */
    static void xretire (XTCPPooledConnection* connection);

    /** Clears the listeners of connections out of the pool and retires them (no lock held). */
    static void xretireAll (const juce::Array<XTCPPooledConnection*>& retired);

    /** Builds and connects a connection for an endpoint marked as connecting (no lock held),
        then stores it and hands it out, or refuses the endpoint when the connect failed; null
        unless stored. */
    XTCPPooledConnection* xconnectOutsideLock (const juce::String& key, bool closeWhenIdle,
                                               const std::function<XTCPPooledConnection*()>& factory);

    /** With poolLock held: raises the use count of an active connection and starts its thread;
        null for an inactive one. */
    static XTCPPooledConnection* xhandOut (XTCPPooledConnection* connection, bool closeWhenIdle);

    std::map<juce::String, XTCPPooledConnection*> connections;
    /** A refused endpoint: the ticks left, and when its connect failed. */
    struct Refusal
    {
        int ticks = 0;
        juce::int64 sinceMs = 0;
    };

    std::map<juce::String, Refusal> refusedEndpoints;
    /** Dropped connections still in use: retired by the tick once nobody holds them. */
    juce::Array<XTCPPooledConnection*> draining;
    /** Endpoints whose connect runs, each with the event its end signals. */
    std::map<juce::String, std::shared_ptr<juce::WaitableEvent>> connecting;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (XTCPConnectionPool)
};
