#include "net/XSocketIO.h"

#include "services/XMonotonicClock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace XSocketIODetail
{
    bool setNonBlocking (int fd)
    {
        const int flags = ::fcntl (fd, F_GETFL, 0);
        return flags >= 0 && ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) == 0;
    }

    bool setIntOption (int fd, int level, int name, int value)
    {
        return ::setsockopt (fd, level, name, &value, sizeof (value)) == 0;
    }

    /** IPv4 address of host:port; numeric texts need no lookup. */
    bool resolveIPv4 (const juce::String& host, int port, sockaddr_in& address)
    {
        if (port < 0 || port > 65535)
            return false;

        std::memset (&address, 0, sizeof (address));
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);

        if (::inet_pton (AF_INET, host.toRawUTF8(), &address.sin_addr) == 1)
            return true;

        addrinfo hints {};
        hints.ai_family = AF_INET;
        addrinfo* info = nullptr;

        if (host.isEmpty() || ::getaddrinfo (host.toRawUTF8(), nullptr, &hints, &info) != 0 || info == nullptr)
            return false;

        address.sin_addr = reinterpret_cast<sockaddr_in*> (info->ai_addr)->sin_addr;
        ::freeaddrinfo (info);
        return true;
    }

    /** poll() for one descriptor, restarted after signals: 1 ready, 0 time-out, -1 error. */
    int waitFor (int fd, bool forReading, int timeoutMs)
    {
        if (fd < 0)
            return -1;

        pollfd entry { fd, (short) (forReading ? POLLIN : POLLOUT), 0 };
        // On the 64-bit monotonic clock: a 32-bit deadline wraps every 49.7 days of uptime.
        const auto deadline = XMonotonicClock::XsteadyMs() + juce::jmax (0, timeoutMs);

        for (;;)
        {
            const int left = timeoutMs < 0 ? -1 : (int) juce::jmax ((juce::int64) 0, deadline - XMonotonicClock::XsteadyMs());
            const int result = ::poll (&entry, 1, left);

            if (result < 0 && errno == EINTR)
                continue;

            if (result < 0)
                return -1;

            if (result == 0)
                return 0;

            // A hang-up or error is reported as readable so that the next read sees it.
            if (forReading && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                return 1;

            if (! forReading && (entry.revents & POLLOUT) != 0)
                return 1;

            return (entry.revents & (POLLERR | POLLNVAL)) != 0 ? -1 : 0;
        }
    }

    bool bindTo (int fd, int port, const juce::String& localAddress)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_ANY);

        if (localAddress.isNotEmpty() && ::inet_pton (AF_INET, localAddress.toRawUTF8(), &address.sin_addr) != 1)
            return false;

        return ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    }

    int boundPortOf (int fd)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);

        if (fd < 0 || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return -1;

        return ntohs (address.sin_port);
    }
}

//==============================================================================
XStreamSocket::XStreamSocket (int acceptedHandle, const juce::String& peer, int port)
    : handle (acceptedHandle), connected (true), hostName (peer), portNumber (port)
{
    XSocketIODetail::setNonBlocking (acceptedHandle);
    XSocketIODetail::setIntOption (acceptedHandle, IPPROTO_TCP, TCP_NODELAY, 1);
}

XStreamSocket::~XStreamSocket()
{
    close();
}

void XStreamSocket::close()
{
    const int fd = handle.exchange (-1);
    connected = false;

    if (fd >= 0)
    {
        ::shutdown (fd, SHUT_RDWR);
        ::close (fd);
    }
}

void XStreamSocket::abort()
{
    const int fd = handle.exchange (-1);
    connected = false;

    if (fd >= 0)
    {
        // No shutdown first: that would queue the end behind the bytes still to go.
        const linger now { 1, 0 };
        ::setsockopt (fd, SOL_SOCKET, SO_LINGER, &now, sizeof (now));
        ::close (fd);
    }
}

void XStreamSocket::shutdownConnection()
{
    const int fd = handle.load();
    peerClosed = true;

    if (fd >= 0)
        ::shutdown (fd, SHUT_RDWR);
}

bool XStreamSocket::connect (const juce::String& host, int port, int timeoutMs)
{
    using namespace XSocketIODetail;

    close();
    peerClosed = false;
    listener = false;
    hostName = host;
    portNumber = port;

    sockaddr_in address {};

    if (! resolveIPv4 (host, port, address))
        return false;

    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    setNonBlocking (fd);

    bool ok = ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;

    if (! ok && errno == EINPROGRESS && waitFor (fd, false, timeoutMs) == 1)
    {
        int error = 0;
        socklen_t length = sizeof (error);
        ok = ::getsockopt (fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }

    if (! ok)
    {
        ::close (fd);
        return false;
    }

    setIntOption (fd, IPPROTO_TCP, TCP_NODELAY, 1);
    handle = fd;
    connected = true;
    return true;
}

bool XStreamSocket::createListener (int port, const juce::String& localAddress, int backlog)
{
    using namespace XSocketIODetail;

    close();
    peerClosed = false;
    listener = true;
    hostName = "listener";
    portNumber = port;

    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    if (! setIntOption (fd, SOL_SOCKET, SO_REUSEADDR, 1)
        || ! setNonBlocking (fd)
        || ! bindTo (fd, port, localAddress)
        || ::listen (fd, backlog) != 0)
    {
        ::close (fd);
        return false;
    }

    handle = fd;
    connected = true;
    portNumber = boundPortOf (fd);
    return true;
}

XStreamSocket* XStreamSocket::waitForNextConnection (int timeoutMs)
{
    const int fd = handle.load();

    if (! listener || fd < 0 || XSocketIODetail::waitFor (fd, true, timeoutMs) != 1)
        return nullptr;

    sockaddr_in address {};
    socklen_t length = sizeof (address);
    const int accepted = ::accept4 (fd, reinterpret_cast<sockaddr*> (&address), &length, SOCK_CLOEXEC);

    if (accepted < 0)
        return nullptr;

    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop (AF_INET, &address.sin_addr, text, sizeof (text));
    return new XStreamSocket (accepted, juce::String (text), portNumber);
}

int XStreamSocket::waitUntilReady (bool forReading, int timeoutMs)
{
    if (! isConnected())
        return -1;

    return XSocketIODetail::waitFor (handle.load(), forReading, timeoutMs);
}

int XStreamSocket::waitUntilAnyReadable (const std::vector<XStreamSocket*>& sockets, std::vector<bool>& ready, int timeoutMs)
{
    std::vector<pollfd> entries;
    entries.reserve (sockets.size());

    for (auto* socket : sockets)
        entries.push_back ({ socket != nullptr ? socket->handle.load() : -1, POLLIN, 0 });

    ready.assign (sockets.size(), false);
    int result = 0;

    do
        result = ::poll (entries.data(), (nfds_t) entries.size(), juce::jmax (0, timeoutMs));
    while (result < 0 && errno == EINTR);

    if (result < 0)
        return -1;

    for (size_t i = 0; i < entries.size(); ++i)
        ready[i] = entries[i].fd >= 0 && (entries[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;

    return result;
}

int XStreamSocket::peek()
{
    unsigned char byte = 0;
    return juce::jlimit (-1, 1, peek (&byte, 1));
}

int XStreamSocket::peek (void* destination, int maximum)
{
    const int fd = handle.load();

    if (fd < 0 || ! connected || peerClosed || listener || destination == nullptr)
        return -1;

    if (maximum <= 0)
        return 0;

    for (;;)
    {
        const auto count = ::recv (fd, destination, (size_t) maximum, MSG_DONTWAIT | MSG_PEEK);

        if (count > 0)
            return (int) count;

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;

        return -1;
    }
}

int XStreamSocket::bytesWaiting() const
{
    const int fd = handle.load();
    int count = 0;

    if (fd < 0 || listener || ::ioctl (fd, FIONREAD, &count) != 0)
        return 0;

    return juce::jmax (0, count);
}

int XStreamSocket::read (void* destination, int maximum)
{
    const int fd = handle.load();

    if (fd < 0 || ! connected || peerClosed || listener || destination == nullptr)
        return -1;

    if (maximum <= 0)
        return 0;

    for (;;)
    {
        const auto count = ::recv (fd, destination, (size_t) maximum, MSG_DONTWAIT);

        if (count > 0)
            return (int) count;

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;

        // End of stream or a failed connection: from now on the socket is not connected.
        peerClosed = true;
        return -1;
    }
}

int XStreamSocket::write (const void* source, int count)
{
    const int fd = handle.load();

    if (fd < 0 || ! connected || peerClosed || listener || source == nullptr || count < 0)
        return -1;

    for (;;)
    {
        const auto sent = ::send (fd, source, (size_t) count, MSG_DONTWAIT | MSG_NOSIGNAL);

        if (sent >= 0)
            return (int) sent;

        if (errno == EINTR)
            continue;

        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;

        if (errno == EPIPE || errno == ECONNRESET)
            peerClosed = true;

        return -1;
    }
}

int XStreamSocket::getBoundPort() const noexcept
{
    return XSocketIODetail::boundPortOf (handle.load());
}

//==============================================================================
XDatagramSocket::XDatagramSocket (bool enableBroadcast)
{
    handle = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    if (handle >= 0)
    {
        XSocketIODetail::setNonBlocking (handle);

        if (enableBroadcast)
            XSocketIODetail::setIntOption (handle, SOL_SOCKET, SO_BROADCAST, 1);
    }
}

XDatagramSocket::~XDatagramSocket()
{
    shutdown();
}

void XDatagramSocket::shutdown()
{
    if (handle >= 0)
        ::close (handle);

    handle = -1;
    bound = false;
}

bool XDatagramSocket::setReusePort (bool enable)
{
    return handle >= 0 && XSocketIODetail::setIntOption (handle, SOL_SOCKET, SO_REUSEPORT, enable ? 1 : 0);
}

bool XDatagramSocket::setBroadcast (bool enable)
{
    return handle >= 0 && XSocketIODetail::setIntOption (handle, SOL_SOCKET, SO_BROADCAST, enable ? 1 : 0);
}

bool XDatagramSocket::bindToPort (int port, const juce::String& localAddress)
{
    if (handle < 0 || port < 0 || port > 65535)
        return false;

    bound = XSocketIODetail::bindTo (handle, port, localAddress);
    return bound;
}

bool XDatagramSocket::bindReusingPort (int port, const juce::String& localAddress)
{
    return setReusePort (port != 0) && bindToPort (port, localAddress);
}

int XDatagramSocket::getBoundPort() const noexcept
{
    return bound ? XSocketIODetail::boundPortOf (handle) : -1;
}

int XDatagramSocket::waitUntilReady (bool forReading, int timeoutMs)
{
    return XSocketIODetail::waitFor (handle, forReading, timeoutMs);
}

int XDatagramSocket::read (void* destination, int maximum)
{
    return read (destination, maximum, nullptr);
}

int XDatagramSocket::read (void* destination, int maximum, juce::uint32* sender)
{
    if (handle < 0 || ! bound || destination == nullptr || maximum <= 0)
        return -1;

    for (;;)
    {
        sockaddr_storage from {};
        socklen_t fromLength = sizeof (from);
        const auto count = ::recvfrom (handle, destination, (size_t) maximum, MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&from), &fromLength);

        if (count >= 0)
        {
            if (sender != nullptr)
                *sender = from.ss_family == AF_INET ? ntohl (reinterpret_cast<const sockaddr_in*> (&from)->sin_addr.s_addr) : 0u;

            return (int) count;
        }

        if (errno == EINTR)
            continue;

        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

int XDatagramSocket::write (const juce::String& host, int port, const void* source, int count)
{
    if (handle < 0 || source == nullptr || count < 0)
        return -1;

    const juce::ScopedLock lock (writeLock);

    // Name look-ups can be slow: keep the last address.
    if (host != lastHost || port != lastPort || lastAddress.isEmpty())
    {
        sockaddr_in address {};

        if (! XSocketIODetail::resolveIPv4 (host, port, address))
            return -1;

        lastAddress.replaceAll (&address, sizeof (address));
        lastHost = host;
        lastPort = port;
    }

    for (;;)
    {
        const auto sent = ::sendto (handle, source, (size_t) count, MSG_DONTWAIT | MSG_NOSIGNAL,
                                    static_cast<const sockaddr*> (lastAddress.getData()), (socklen_t) lastAddress.getSize());

        if (sent >= 0)
            return (int) sent;

        if (errno == EINTR)
            continue;

        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}
