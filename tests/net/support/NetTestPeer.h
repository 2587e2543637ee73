#pragma once

#include "net/QueltoBaseNetwork.h"
#include "support/TakenPort.h"
#include "support/TestPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The tests' peers on loopback, free of the test framework: the benchmarks that flood the
// program's servers use them too.

//==============================================================================
/** Raw POSIX helpers for the test peers, independent of the sockets under test. */
namespace NetTestPeer
{
    inline void sendAll (int fd, const std::string& bytes)
    {
        size_t sent = 0;

        while (sent < bytes.size())
        {
            const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                return;

            sent += (size_t) n;
        }
    }

    /** Reads until done holds for what arrived, the peer closes or the time is over. */
    inline std::string receiveUntil (int fd, int timeoutMs, const std::function<bool (const std::string&)>& done)
    {
        std::string received;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done (received) && juce::Time::getMillisecondCounter() < end)
        {
            pollfd entry { fd, POLLIN, 0 };

            if (::poll (&entry, 1, 10) <= 0)
                continue;

            char chunk[65536];
            const auto n = ::recv (fd, chunk, sizeof (chunk), 0);

            if (n <= 0)
                break;

            received.append (chunk, (size_t) n);
        }

        return received;
    }

    /** Reads what arrives within the time (at least until something came, then briefly more). */
    inline std::string receiveSome (int fd, int timeoutMs, size_t atLeast = 1)
    {
        return receiveUntil (fd, timeoutMs, [atLeast] (const std::string& received) { return received.size() >= atLeast; });
    }

    /** Hands every chunk that arrives to the handler until the peer closes the connection
        (the test peer's end shuts every connection down). */
    inline void serveChunks (int fd, const std::function<void (const std::string&)>& onData)
    {
        for (;;)
        {
            pollfd entry { fd, POLLIN, 0 };

            if (::poll (&entry, 1, 20) <= 0)
                continue;

            char chunk[65536];
            const auto n = ::recv (fd, chunk, sizeof (chunk), 0);

            if (n <= 0)
                return;

            onData (std::string (chunk, (size_t) n));
        }
    }

    /** Whether the peer closed the connection within the time. */
    inline bool closedWithin (int fd, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            pollfd entry { fd, POLLIN, 0 };

            if (::poll (&entry, 1, 10) <= 0)
                continue;

            char chunk[65536];

            if (::recv (fd, chunk, sizeof (chunk), 0) <= 0)
                return true;
        }

        return false;
    }

    /** A TCP client connected to 127.0.0.1:port; -1 on failure. */
    inline int connectTo (int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    /** A TCP client connected from the loopback address given (127.0.0.N, any port) to
        127.0.0.1:port: a peer of its own as the server sees it; -1 on failure. */
    inline int connectFrom (const std::string& localAddress, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in local {}, address {};
        local.sin_family = address.sin_family = AF_INET;
        ::inet_pton (AF_INET, localAddress.c_str(), &local.sin_addr);
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::bind (fd, reinterpret_cast<sockaddr*> (&local), sizeof (local)) != 0
            || ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    /** Whether a new connection from the local address to the port is served: the request
        gets an answer within the time (a refused connection is closed at once). */
    inline bool servedFrom (const std::string& localAddress, int port, const std::string& request, int timeoutMs = 1000)
    {
        const int fd = connectFrom (localAddress, port);

        if (fd < 0)
            return false;

        sendAll (fd, request);
        const bool answered = ! receiveSome (fd, timeoutMs).empty();
        ::close (fd);
        return answered;
    }

    /** Binds the socket to 127.0.0.1 and an ephemeral port; the port. */
    inline int bindLoopback (int fd)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        socklen_t length = sizeof (address);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        return ntohs (address.sin_port);
    }

    /** A port where nothing listens, free on every address when asked. It is taken outside the
        range the system hands out by itself (see TestPorts): a released port of that range may be
        given at once to another socket (another test's connection), and a test that then listened
        there for the program found its port taken. */
    inline int closedPort()
    {
        if (const int port = TestPorts::takeOutsideSystemRange (TestPorts::Span::closed, &TestPorts::freeOnEveryAddress); port > 0)
            return port;

        // No port outside the range is free: one the system hands out.
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        const int port = bindLoopback (fd);
        ::close (fd);
        return port;
    }
}

//==============================================================================
/** A TCP peer on 127.0.0.1 and an ephemeral port; every accepted connection is served by the
    handler on a thread of its own. */
class TestTCPPeer
{
public:
    explicit TestTCPPeer (std::function<void (int fd)> connectionHandler)
        : handler (std::move (connectionHandler))
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        port = NetTestPeer::bindLoopback (listener);
        ::listen (listener, 16);

        acceptor = std::thread ([this]
        {
            while (! stopping)
            {
                pollfd entry { listener, POLLIN, 0 };

                if (::poll (&entry, 1, 20) <= 0)
                    continue;

                const int fd = ::accept (listener, nullptr, nullptr);

                if (fd < 0)
                    continue;

                ++accepted;
                std::lock_guard<std::mutex> lock (mutex);
                connections.push_back (fd);
                workers.emplace_back ([this, fd] { handler (fd); });
            }
        });
    }

    ~TestTCPPeer()
    {
        stopping = true;
        acceptor.join();

        {
            std::lock_guard<std::mutex> lock (mutex);

            for (int fd : connections)
                ::shutdown (fd, SHUT_RDWR);
        }

        for (auto& worker : workers)
            worker.join();

        for (int fd : connections)
            ::close (fd);

        ::close (listener);
    }

    int port = 0;
    std::atomic<int> accepted { 0 };
    std::atomic<bool> stopping { false };

private:
    std::function<void (int)> handler;
    int listener = -1;
    std::thread acceptor;
    std::mutex mutex;
    std::vector<int> connections;
    std::vector<std::thread> workers;
};

//==============================================================================
namespace NetTestPeer
{
    /** Whether a UDP socket that asks for port reuse (SO_REUSEPORT, as another program's may)
        can bind the port on all addresses, sharing the datagrams sent to it; it is closed again. */
    inline bool reusePortBinds (int port)
    {
        const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof (on));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_ANY);
        const bool bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return bound;
    }
}

/** A UDP socket bound to 127.0.0.1 and an ephemeral port. */
class TestUDPPeer
{
public:
    TestUDPPeer()
    {
        fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        port = NetTestPeer::bindLoopback (fd);
    }

    ~TestUDPPeer() { ::close (fd); }

    /** One datagram within the time (empty when none), with its sender's port. */
    std::string receive (int timeoutMs, int* senderPort = nullptr, std::string* senderAddress = nullptr)
    {
        pollfd entry { fd, POLLIN, 0 };

        if (::poll (&entry, 1, timeoutMs) <= 0)
            return {};

        char buffer[65536];
        sockaddr_in from {};
        socklen_t length = sizeof (from);
        const auto n = ::recvfrom (fd, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&from), &length);

        if (senderPort != nullptr)
            *senderPort = ntohs (from.sin_port);

        if (senderAddress != nullptr)
            *senderAddress = ::inet_ntoa (from.sin_addr);

        return n > 0 ? std::string (buffer, (size_t) n) : std::string();
    }

    void sendTo (int toPort, const std::string& bytes)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) toPort);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    }

    int fd = -1;
    int port = 0;
};

inline std::string bytesOf (const void* data, size_t size)
{
    return std::string (static_cast<const char*> (data), size);
}

/** A Pelorand frame of exactly size bytes: 0x04, L = size - 2, filler, 0x05. An extended one
    (0xFFFF, the 32-bit length at bytes 21-24) when L does not fit 16 bits or extendedType is
    given; its payload type (byte 17) is extendedType, else PC data (3), the one type that comes
    so. */
inline std::string pelorandFrameOfSize (size_t size, char filler = 'p', int extendedType = -1)
{
    std::string frame (size, filler);
    const auto length = size - 2;
    frame[0] = '\x04';

    if (extendedType >= 0 || length >= 0xFFFF)
    {
        frame[1] = frame[2] = '\xFF';
        frame[17] = (char) (extendedType >= 0 ? extendedType : 3);

        for (int i = 0; i < 4; ++i)
            frame[(size_t) (21 + i)] = (char) ((length >> (8 * (3 - i))) & 0xFF);
    }
    else
    {
        frame[1] = (char) ((length >> 8) & 0xFF);
        frame[2] = (char) (length & 0xFF);
    }

    frame[size - 1] = '\x05';
    return frame;
}

//==============================================================================
/** Records what generic and Lua listeners receive, thread-safely. */
struct RecordingDataListener : XGenericProtocolListener, XLuaNetworkListener
{
    explicit RecordingDataListener (std::string* order = nullptr, char tag = '?') : callOrder (order), name (tag) {}

    void XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& ip, int port,
                                 const unsigned char* data, unsigned int length) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        messages.push_back (bytesOf (data, length));
        lastTransport = transport;
        lastIP = ip.toStdString();
        lastPort = port;

        if (callOrder != nullptr)
            *callOrder += name;
    }

    void XtcpLuaClientMessageHandler (int clientID, const unsigned char* data, int length) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        messages.push_back (std::to_string (clientID) + ":" + bytesOf (data, (size_t) length));
    }

    void XudpLuaMessageHandler (int serverID, juce::MemoryBlock& data, unsigned int length) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        messages.push_back (std::to_string (serverID) + ":" + bytesOf (data.getData(), length));
    }

    void XtcpLuaConnectionCreatedHandler (int, int, XTCPProcessor*, int) override {}
    void XtcpLuaConnectionRemovedHandler (int, int, XTCPProcessor*, int) override {}
    void XtcpLuaMessageHandler (int, int, juce::MemoryBlock&, unsigned int) override {}

    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return messages;
    }

    size_t total()
    {
        size_t sum = 0;

        for (const auto& message : snapshot())
            sum += message.size();

        return sum;
    }

    std::string* callOrder;
    char name;
    std::mutex mutex;
    std::vector<std::string> messages;
    QueltoControlTransportType lastTransport = QueltoControlTransportType::UDP;
    std::string lastIP;
    int lastPort = 0;
};

/** A server of the test's own on an ephemeral port with its thread started; stopped and its
    thread ended at the end. */
template <typename Server>
struct RunningServer
{
    template <typename... Arguments>
    explicit RunningServer (XServerListener* listener, Arguments... arguments)
        : server (0, arguments..., ok)
    {
        if (listener != nullptr)
            server.XaddServerListener (listener);

        server.startThread();
    }

    ~RunningServer()
    {
        server.XstopServer();
        XNetworkUtility::XstopThread (server, 5000);
    }

    bool ok = false;
    Server server;
};
