#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XSocketIO.h"
#include "net/XTCPFraming.h"

#include <atomic>
#include <memory>
#include <optional>

/** Bytes the connections of one server may grow their request blocks by, together (see
    XTCPServer::connectionLimit). Safe on any thread. */
class XTCPByteBound
{
public:
    explicit XTCPByteBound (size_t bytes) : limit (bytes) {}

    /** Takes the bytes when they fit; false (nothing taken) when not. */
    bool Xtake (size_t bytes);
    void Xgive (size_t bytes) noexcept { held -= bytes; }
    size_t XgetHeld() const noexcept { return held.load(); }

    std::atomic<size_t> limit;

private:
    std::atomic<size_t> held { 0 };
};

//==============================================================================
/** The thread that serves one accepted TCP connection: it cuts the byte stream into messages
    by its protocol's framing, hands each to its process listener (the server), writes back the
    reply and counts its idle time for the server's tick. A message larger than the framing's
    maximum closes the connection with a logged error. */
class XTCPProcessor : public juce::Thread
{
public:
    using Link = std::shared_ptr<XServerLink<XServerProcessListener>>;

    /** Takes ownership of the socket; messages go to the listener behind the link (the server). */
    XTCPProcessor (const juce::String& className, XStreamSocket* socket, Link listener);
    ~XTCPProcessor() override;

    /** The server's tick: true when the processor has stopped or has now been idle longer
        than idleLimit (it is then stopped); never while a message is being delivered. */
    bool XcheckAndCloseIdleProcessor (int idleLimit, int tick);

    /** Sets the stop flag and wakes the thread. */
    void XstopProcessor();

    bool XisStopped() const noexcept { return stopped; }

    /** Marks the processor running just before its thread starts, so that a tick in between
        does not take it for a finished one. */
    void XmarkStarting() noexcept { stopped = false; }

    /** Writes the bytes on the connection (3 s writability wait per write); used for replies
        and for pushes by connection ID. Writers never interleave. */
    bool XwriteToConnection (const unsigned char* data, unsigned int length);

    const juce::String& XgetPeerAddress() const noexcept { return peerAddress; }

    /** When the listeners last took a request of it (or the connection was accepted), in
        XnowMs time: a message they refused renews nothing. */
    juce::int64 XgetLastMessageMs() const noexcept { return lastMessageMs; }

    /** Whether the listeners took a request of the connection (see XServerListener); being
        accepted, bytes, and messages they refused are none. */
    bool XhasSpoken() const noexcept { return spoken; }

    /** Whether the thread found a whole message it has not handed on yet. */
    bool XhasFoundWholeMessage() const noexcept { return wholeFound; }

    /** The same, and before the thread read a byte: whether the bytes the socket holds begin
        with a whole message (a peek of C_peekBytes). */
    bool XhasWholeMessageWaiting();

    /** Whether the connection handed on messages the listeners did not take, and none they took
        (junk). */
    bool XwasRefused() const noexcept { return refused && ! spoken; }

    /** Whether the listeners took the message they were handed: as the result byte says
        (XServerListener::C_requestTaken, C_requestRefused), else whether they left a reply
        (1 to replySize bytes). */
    static bool XwasTaken (unsigned int replyLength, size_t replySize, unsigned char result) noexcept;

    /** How much of a newcomer's first bytes the server looks at with its framing. */
    static constexpr int C_peekBytes = 4096;

    /** The bound its request block grows within, shared by the server's connections. */
    void XshareByteBound (std::shared_ptr<XTCPByteBound> bound) { byteBound = std::move (bound); }

    /** The largest message of the protocol's framing (the most a request block grows to). */
    static size_t XmaximumMessageBytes (XNetworkProtocol protocol);

    /** Whether the connection may be closed to make room: running and not delivering a
        message. */
    bool XcanGiveUpPlace() const noexcept { return ! stopped && ! busy && ! delivering; }

    /** Closes the connection to make room for another one, unless it has begun to deliver a
        message or found a whole one meanwhile (false: it stays); the reason is logged. The
        thread then ends and closes the socket, freeing its descriptor. */
    bool XevictConnection (const juce::String& reason);

    const int port;
    /** -1 until the listener or the Lua server gives the connection a number. */
    std::atomic<int> connectionID { -1 };

    /** Set by the server, under its lock, once this connection's end counted for or against its
        address (so that it counts once). */
    bool endCounted = false;

    /** Set by the server, under its lock, when a newcomer of this connection's address came
        while it had not spoken: it loses its grace. */
    bool cameAgain = false;

    /** Milliseconds a message may take from its first byte to its last; 0 or less: no limit.
        A message still incomplete after it closes the connection, however its bytes trickle in
        (the idle rule alone is reset by every read that continues a frame). Set by the server. */
    std::atomic<int> frameDeadlineMs { 0 };

protected:
    /** The framing of the connection's messages (see XTCPFraming). */
    virtual XTCPFraming::Frame xfindMessage (const unsigned char* bytes, size_t held, size_t scannedFrom) const = 0;

    /** Whether every message handed on counts as a request taken (the control-logic and Lua
        servers, whose owners take whatever arrives). */
    virtual bool xtakesEveryMessage() const { return false; }

    /** One read step: waits up to 20 ms and appends what arrived to block at held (at most its
        free space). Returns the count; sets the stop flag when the peer has gone. */
    int xreadStep (juce::MemoryBlock& block, size_t& held);

    /** The loop found a whole message at the front of what it holds (published for the
        server's accept thread until it is handed on). */
    void xfoundWholeMessage();

    /** Hands one message to the listeners (the last registered first) and notes whether they
        took it. */
    void xdispatch (juce::MemoryBlock& request, unsigned int length, juce::MemoryBlock& reply, unsigned int& replyLength);

    /** Writes the first replyLength bytes of reply when 1 <= replyLength <= its size, else logs
        that no reply was made (replyLength 0 is silent when silentWhenEmpty). */
    void xwriteReply (const juce::MemoryBlock& reply, unsigned int replyLength, bool silentWhenEmpty);

    /** Closes the connection because a message would exceed the maximum; sizeText says how
        large it is. */
    void xrefuseOversizeMessage (const juce::String& sizeText, size_t maximum);

    /** Closes the connection because of a message it must not take; what describes it. */
    void xrefuseMessage (const juce::String& what);

    /** Called once per pass of a framed loop with whether a message has begun (bytes of it
        are held): true, with the connection closed and logged, when that message has taken
        longer than frameDeadlineMs. */
    bool xmessageOverdue (bool messageBegun);

    /** Resizes the request block, taking what it grows by from the server's byte bound (and
        giving back what it shrinks by); false, with the connection closed and logged, when the
        bound has no room for it. */
    bool xresizeRequest (juce::MemoryBlock& request, size_t size);

    /** Shrinks request and reply blocks back to 1024 bytes after 10 messages (see run loops). */
    struct BlockShrinker
    {
        int requestCountdown = -1;
        int replyCountdown = -1;

        void afterDispatch (XTCPProcessor& processor, juce::MemoryBlock& request, size_t held, juce::MemoryBlock& reply,
                            size_t replySizeBefore);
    };

    bool xshouldRun() const;
    void xcloseRefused();
    void xlogStart();
    /** Marks the processor stopped and closes its socket (the end of every run). */
    void xlogStop();

    /** The kind of a repeated log line of this processor's event (per class and port). */
    juce::String xkind (const char* event) const;

    std::unique_ptr<XStreamSocket> socket;
    std::atomic<bool> stopped { true };
    std::atomic<bool> busy { false };
    std::atomic<int> idleTime { 0 };
    std::atomic<juce::int64> lastMessageMs { 0 };
    std::atomic<bool> spoken { false };
    /** A whole message found and not handed on yet; changed under processorLock with
        delivering, so that an eviction sees the two together. */
    std::atomic<bool> wholeFound { false };
    std::atomic<bool> refused { false };
    /** Bytes the thread has read; the first read is made under readLock, so that before it the
        socket holds the whole stream for a peek. */
    std::atomic<juce::uint64> bytesRead { 0 };
    juce::CriticalSection readLock;
    /** Set while xdispatch runs (the Pelorand framing sets no busy flag). */
    std::atomic<bool> delivering { false };
    /** When the message being read began (none while none is); the processor's thread only. */
    std::optional<juce::int64> messageStartMs;
    juce::CriticalSection processorLock;
    juce::CriticalSection writeLock;
    const Link processListener;
    const juce::String className;
    const juce::String peerAddress;
    std::shared_ptr<XTCPByteBound> byteBound;
    /** What the request block took from the byte bound (the processor's thread only). */
    size_t boundTaken = 0;

    static constexpr size_t C_baseBlockSize = 1024;
    /** Request blocks count against the byte bound beyond this (the largest first block). */
    static constexpr size_t C_uncountedBlockSize = 2048;
    static constexpr int C_readWaitMs = 20;
};

//==============================================================================
/** Pelorand frames (XTCPFraming::XfindPelorand): listeners get the length L, two less than
    the frame. A frame the framing refuses (too large, a foreign extended one) closes the
    connection. The request block grows with the bytes that arrive (doubling up to the frame
    size), so a peer that only announces a large frame costs no memory. */
class XTCPPelorandProcessor : public XTCPProcessor
{
public:
    XTCPPelorandProcessor (XStreamSocket* socket, Link listener);
    ~XTCPPelorandProcessor() override;
    void run() override;

    static constexpr juce::uint64 C_maximumFrameSize = XTCPFraming::C_maximumPelorandFrame;

protected:
    XTCPFraming::Frame xfindMessage (const unsigned char* bytes, size_t held, size_t) const override
    {
        return XTCPFraming::XfindPelorand (bytes, held);
    }
};

/** Varnel messages: ESC (0x1B) up to and including CR (0x0D) (XTCPFraming::XfindVarnel). */
class XTCPVarnelProcessor : public XTCPProcessor
{
public:
    XTCPVarnelProcessor (XStreamSocket* socket, Link listener);
    ~XTCPVarnelProcessor() override;
    void run() override;

    static constexpr size_t C_maximumFrameSize = 4 * 1024 * 1024;

protected:
    XTCPVarnelProcessor (const juce::String& className, XStreamSocket* socket, Link listener,
                         bool lineFraming, size_t maximumSize);

    XTCPFraming::Frame xfindMessage (const unsigned char* bytes, size_t held, size_t scannedFrom) const override
    {
        return lineFraming ? XTCPFraming::XfindLine (bytes, held, scannedFrom) : XTCPFraming::XfindVarnel (bytes, held, scannedFrom);
    }

private:
    /** false: messages start at ESC; true: at the first byte that is not CR. */
    const bool lineFraming;
    const size_t maximumSize;
};

/** Lines of 3rd-party controllers: from the first byte that is not CR up to the next CR
    (XTCPFraming::XfindLine). */
class XTCPVarnel3rdPartyControlProcessor : public XTCPVarnelProcessor
{
public:
    XTCPVarnel3rdPartyControlProcessor (XStreamSocket* socket, Link listener);
    ~XTCPVarnel3rdPartyControlProcessor() override;

    static constexpr size_t C_maximumLineSize = 64 * 1024;
};

/** Control-logic and Lua servers: whatever one read returns (at most 1024 bytes) is a message. */
class XTCPControllerProcessor : public XTCPProcessor
{
public:
    XTCPControllerProcessor (XStreamSocket* socket, Link listener);
    ~XTCPControllerProcessor() override;
    void run() override;

protected:
    XTCPFraming::Frame xfindMessage (const unsigned char* bytes, size_t held, size_t) const override
    {
        return XTCPFraming::XfindChunk (bytes, held);
    }

    bool xtakesEveryMessage() const override { return true; }
};
