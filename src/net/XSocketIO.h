#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** A TCP socket of our own over POSIX calls: non-blocking underneath, with explicit readiness
    waits. Unlike the framework's socket it reports a peer that closed the connection (a read
    that finds the end of the stream), never raises SIGPIPE, and keeps no internal read lock
    that could make a wait on one thread fail because another thread writes.

    A socket may be read by one thread and written by another; closing it while another thread
    uses it is the owner's business (every owner here closes under the lock its readers hold). */
class XStreamSocket
{
public:
    XStreamSocket() = default;
    ~XStreamSocket();

    /** Connects to host:port (dotted IPv4 text or a host name) within the time limit. */
    bool connect (const juce::String& host, int port, int timeoutMs);

    /** Listens on the port (0 = any free port) on the given local address (empty = all),
        with SO_REUSEADDR. */
    bool createListener (int port, const juce::String& localAddress, int backlog);

    /** Waits up to timeoutMs for a connection on a listener; null when none came. The new
        socket carries the peer's dotted address as host name and this listener's port. */
    XStreamSocket* waitForNextConnection (int timeoutMs);

    /** 1 ready, 0 time-out, -1 error or not connected. */
    int waitUntilReady (bool forReading, int timeoutMs);

    /** Waits up to timeoutMs until one of the sockets is readable (a listener: a connection
        waits; a hang-up counts); ready gets whether each one is. The count ready, -1 on an error. */
    static int waitUntilAnyReadable (const std::vector<XStreamSocket*>& sockets, std::vector<bool>& ready, int timeoutMs);

    /** Looks without reading: 1 when bytes wait, 0 when none do yet, -1 when the peer closed
        the connection or it failed. */
    int peek();

    /** Copies up to maximum of the bytes waiting without reading them: the count (> 0), 0
        when none wait yet, -1 when the peer closed the connection with none waiting or it
        failed. */
    int peek (void* destination, int maximum);

    /** How many bytes wait to be read (0 when none do or on an error). */
    int bytesWaiting() const;

    /** Reads what is there without blocking: the count (> 0), 0 when nothing is waiting, -1
        when the peer closed the connection or the read failed (the socket then reports itself
        not connected). */
    int read (void* destination, int maximum);

    /** Sends without blocking: the count taken (0 when the socket cannot take data now), or
        -1 on an error. */
    int write (const void* source, int count);

    bool isConnected() const noexcept { return handle.load() >= 0 && connected.load() && ! peerClosed.load(); }
    void close();

    /** Ends the connection in both directions but keeps the descriptor until close(), so that
        another thread still using the socket never meets a reused descriptor. */
    void shutdownConnection();

    /** Closes at once with a reset: bytes the system still holds to send are dropped instead of
        sent after the close (a link cut now may carry them a minute later). */
    void abort();

    const juce::String& getHostName() const noexcept { return hostName; }
    int getPort() const noexcept { return portNumber; }
    int getBoundPort() const noexcept;

private:
    XStreamSocket (int acceptedHandle, const juce::String& peer, int port);

    std::atomic<int> handle { -1 };
    std::atomic<bool> connected { false };
    std::atomic<bool> peerClosed { false };
    bool listener = false;
    juce::String hostName;
    int portNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (XStreamSocket)
};

//==============================================================================
/** A UDP socket of our own over POSIX calls, non-blocking underneath. */
class XDatagramSocket
{
public:
    explicit XDatagramSocket (bool enableBroadcast);
    ~XDatagramSocket();

    bool isOpen() const noexcept { return handle >= 0; }
    bool isBound() const noexcept { return bound; }

    /** Sets SO_REUSEPORT (several sockets may share the local port). */
    bool setReusePort (bool enable);

    /** Sets SO_BROADCAST (datagrams to broadcast addresses). */
    bool setBroadcast (bool enable);

    /** Binds to the port (0 = any free port) on the local address (empty = all). */
    bool bindToPort (int port, const juce::String& localAddress);

    /** The same, letting other sockets share a port given (SO_REUSEPORT). A port the system
        chooses (0) is this socket's alone: asked for with SO_REUSEPORT, the system may hand out
        a port that another such socket of the same user holds (of this program or another),
        and the datagrams sent to it are then shared out between the two. */
    bool bindReusingPort (int port, const juce::String& localAddress);
    int getBoundPort() const noexcept;

    /** 1 ready, 0 time-out, -1 error or closed. */
    int waitUntilReady (bool forReading, int timeoutMs);

    /** Takes one datagram of at most maximum bytes (a longer one is cut) without blocking:
        its size, 0 when none is waiting, -1 on an error. */
    int read (void* destination, int maximum);

    /** The same, telling the sender's IPv4 address (first octet most significant; 0 when not
        IPv4) when sender is given. */
    int read (void* destination, int maximum, juce::uint32* sender);

    /** Sends one datagram; the count sent, 0 when the socket cannot take it now, -1 on an
        error (an address that does not resolve is an error). */
    int write (const juce::String& host, int port, const void* source, int count);

    void shutdown();

private:
    int handle = -1;
    bool bound = false;
    juce::CriticalSection writeLock; // guards the address cache below
    juce::String lastHost;
    int lastPort = -1;
    juce::MemoryBlock lastAddress;

    JUCE_DECLARE_NON_COPYABLE (XDatagramSocket)
};
