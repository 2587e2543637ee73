#include "net/support/HostilePeer.h"
#include "net/support/ForkedPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace HostilePeerDetail
{
    using ForkedPeer::nowMs;

    sockaddr_in loopback (const char* address, int port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, address, &a.sin_addr);
        return a;
    }
}

/** Everything the child touches, made before the fork. */
struct HostilePeer::ChildState
{
    enum Kind { listener, accepted, outgoing };

    struct Socket
    {
        int fd = -1;
        Kind kind = listener;
        int listenerIndex = -1; // for accepted sockets: the socket index of their listener
        long long since = 0;
        int dribbled = 0;
        long long nextDribble = 0;
        long long nextMessage = 0;
        int from = -1; // for outgoing sockets: the index of their local address
        int openCount = 0; // for listeners: connections open on them now
        long long closedAt = 0; // for outgoing sockets: when the last one closed
    };

    Socket sockets[C_maximumSockets];
    pollfd polls[C_maximumSockets];
    int socketCount = 0;
    int udp = -1;
    int reportFd = -1;
    int stopFd = -1;
    bool stopAsked = false;

    // The datagrams, one after the other, with their sizes.
    std::string datagramBytes;
    std::vector<size_t> datagramOffsets, datagramSizes;
    sockaddr_in datagramTarget {};
    int datagramIntervalMs = 10;
    int datagramBurst = 1;
    int datagramCount = 0;

    std::vector<sockaddr_in> connectFrom;
    sockaddr_in connectTarget {};
    std::string dribble;
    int dribbleIntervalMs = 1000;
    int dribbleAfterMs = 0;
    std::string message;
    int messageIntervalMs = 1000;
    bool reconnect = false;
    int reconnectAfterMs = 0;
    int closeAfterMs = 0;
    std::vector<sockaddr_in> reconnectFrom;
    size_t nextReconnect = 0;
    int lifetimeMs = 0;
    int closesBeforeEnd = 0;

    Report report;
    char scratch[4096];

    bool keeps (int fd) const
    {
        if (fd == udp || fd == reportFd || fd == stopFd)
            return true;

        for (int i = 0; i < socketCount; ++i)
            if (sockets[i].fd == fd)
                return true;

        return false;
    }

    void add (int fd, Kind kind, int listenerIndex, long long now)
    {
        if (socketCount >= C_maximumSockets)
        {
            ::close (fd);
            return;
        }

        auto& s = sockets[socketCount++];
        s.fd = fd;
        s.kind = kind;
        s.listenerIndex = listenerIndex;
        s.since = now;
        s.dribbled = 0;
        s.nextDribble = now + dribbleAfterMs;
        s.nextMessage = now;
        s.openCount = 0;
        s.from = -1;
    }

    /** A connection from the local address to the target; -1 when it cannot be made. */
    int open (const sockaddr_in& from)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

        if (fd < 0)
            return -1;

        // The port is chosen at the connect, for the whole address pair: a peer that reconnects
        // thousands of times never meets a pair the program still holds in TIME_WAIT.
        const int yes = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
        ::setsockopt (fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof (yes));

        if (::bind (fd, reinterpret_cast<const sockaddr*> (&from), sizeof (from)) != 0
            || ::connect (fd, reinterpret_cast<const sockaddr*> (&connectTarget), sizeof (connectTarget)) != 0)
        {
            ::close (fd);
            return -1;
        }

        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        ++report.connected;
        return fd;
    }

    void closed (int index, long long now)
    {
        auto& s = sockets[index];
        const auto held = (int) (now - s.since);

        if (s.kind == accepted)
        {
            report.longestHeldMs = std::max (report.longestHeldMs, held);
            --sockets[s.listenerIndex].openCount;
        }
        else if (s.kind == outgoing)
        {
            ++report.closedByProgram;
            report.latestCloseMs = std::max (report.latestCloseMs, held);
        }

        ::close (s.fd);
        s.fd = -1;
        s.closedAt = now;

        if (s.kind == outgoing)
            reopen (s, now);
    }

    /** Closes an outgoing connection of the peer's own accord (closeAfterMs). */
    void closeOwn (Socket& s, long long now)
    {
        ::close (s.fd);
        s.fd = -1;
        s.closedAt = now;
        ++report.closedByPeer;
        reopen (s, now);
    }

    /** With reconnect, opens a closed connection again (a connect that fails is tried again
        in the next round). */
    void reopen (Socket& s, long long now)
    {
        if (! reconnect || stopAsked || s.fd >= 0 || now < s.closedAt + reconnectAfterMs)
            return;

        if (! reconnectFrom.empty())
            s.fd = open (reconnectFrom[nextReconnect++ % reconnectFrom.size()]);
        else
            s.fd = open (connectFrom[(size_t) s.from]);

        s.since = s.nextMessage = now;
        s.nextDribble = now + dribbleAfterMs;
        s.dribbled = 0;
    }

    int openAccepted() const
    {
        int open = 0;

        for (int i = 0; i < socketCount; ++i)
            open += sockets[i].kind == accepted && sockets[i].fd >= 0 ? 1 : 0;

        return open;
    }

    [[noreturn]] void run()
    {
        using HostilePeerDetail::nowMs;

        ::alarm ((unsigned) (lifetimeMs / 1000 + 5));


        for (int fd = 3; fd < 4096; ++fd)
            if (! keeps (fd))
                ::close (fd);

        const auto start = nowMs();
        const auto end = start + lifetimeMs;

        for (size_t f = 0; f < connectFrom.size(); ++f)
        {
            const int fd = open (connectFrom[f]);

            if (fd < 0)
                continue;

            add (fd, outgoing, -1, nowMs());
            sockets[socketCount - 1].from = (int) f;
        }

        long long nextDatagram = start;

        for (;;)
        {
            auto now = nowMs();

            // The parent asks to end by closing its end of the stop pipe.
            if (! stopAsked)
            {
                pollfd stop { stopFd, POLLIN, 0 };
                stopAsked = ::poll (&stop, 1, 0) > 0;
            }

            if (now >= end || (stopAsked && report.datagramsSent >= datagramCount && report.closedByProgram >= closesBeforeEnd))
                break;

            if (report.datagramsSent < datagramCount && now >= nextDatagram && ! datagramSizes.empty())
            {
                for (int n = 0; n < datagramBurst && report.datagramsSent < datagramCount; ++n)
                {
                    const auto which = (size_t) report.datagramsSent % datagramSizes.size();
                    ::sendto (udp, datagramBytes.data() + datagramOffsets[which], datagramSizes[which], 0,
                              reinterpret_cast<const sockaddr*> (&datagramTarget), sizeof (datagramTarget));
                    ++report.datagramsSent;
                }

                nextDatagram += datagramIntervalMs;
            }

            for (int i = 0; i < socketCount; ++i)
            {
                auto& s = sockets[i];

                if (s.kind == outgoing)
                    reopen (s, now);

                if (s.kind == outgoing && s.fd >= 0 && closeAfterMs > 0 && now - s.since >= closeAfterMs)
                    closeOwn (s, now);

                if (s.kind == outgoing && s.fd >= 0 && s.dribbled < (int) dribble.size() && now >= s.nextDribble)
                {
                    ::send (s.fd, dribble.data() + s.dribbled, 1, MSG_NOSIGNAL);
                    ++s.dribbled;
                    s.nextDribble = now + dribbleIntervalMs;
                }

                if (s.kind == outgoing && s.fd >= 0 && ! message.empty() && now >= s.nextMessage)
                {
                    if (::send (s.fd, message.data(), message.size(), MSG_NOSIGNAL) == (ssize_t) message.size())
                        ++report.messagesSent;

                    s.nextMessage = now + messageIntervalMs;
                }
            }

            int count = 0;
            int map[C_maximumSockets];

            for (int i = 0; i < socketCount; ++i)
            {
                if (sockets[i].fd < 0)
                    continue;

                polls[count] = { sockets[i].fd, POLLIN, 0 };
                map[count++] = i;
            }

            // Datagrams still to go are sent on time, a millisecond apart at most.
            ::poll (polls, (nfds_t) count, report.datagramsSent < datagramCount ? 1 : 5);
            now = nowMs();

            // Closes first, then accepts: a connection the program closed and a new one in the
            // same round are never counted open together.
            for (int pass = 0; pass < 2; ++pass)
            for (int p = 0; p < count; ++p)
            {
                const int i = map[p];

                if (polls[p].revents == 0 || (sockets[i].kind == listener) != (pass == 1))
                    continue;

                if (sockets[i].kind == listener)
                {
                    const int fd = ::accept4 (sockets[i].fd, nullptr, nullptr, SOCK_NONBLOCK);

                    if (fd < 0)
                        continue;

                    ++report.accepted;
                    ++sockets[i].openCount;
                    report.mostOpenOnOneListener = std::max (report.mostOpenOnOneListener, sockets[i].openCount);
                    add (fd, accepted, i, now);
                    report.mostOpen = std::max (report.mostOpen, openAccepted());
                    continue;
                }

                // What the program sends is read and dropped; the end of the stream is its close.
                const auto n = ::recv (sockets[i].fd, scratch, sizeof (scratch), 0);

                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    closed (i, now);
            }
        }

        for (int i = 0; i < socketCount; ++i)
            if (sockets[i].kind == outgoing && sockets[i].fd >= 0)
                ++report.stillOpen;

        report.complete = true;
        [[maybe_unused]] const auto written = ::write (reportFd, &report, sizeof (report));
        ::_exit (0);
    }
};

HostilePeer::HostilePeer (const Plan& plan)
    : lifetimeMs (plan.lifetimeMs), ownedListeners (plan.listeners)
{
    using HostilePeerDetail::loopback;

    // Built here, before the fork: the child only reads it.
    auto state = std::make_unique<ChildState>();
    state->lifetimeMs = plan.lifetimeMs;
    state->closesBeforeEnd = plan.closesBeforeEnd;

    for (int fd : plan.listeners)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        state->add (fd, ChildState::listener, -1, 0);
    }

    for (const auto& datagram : plan.datagrams)
    {
        state->datagramOffsets.push_back (state->datagramBytes.size());
        state->datagramSizes.push_back (datagram.size());
        state->datagramBytes += datagram;
    }

    state->datagramTarget = loopback ("127.0.0.1", plan.datagramPort);
    state->datagramIntervalMs = std::max (1, plan.datagramIntervalMs);
    state->datagramBurst = std::max (1, plan.datagramBurst);
    state->datagramCount = plan.datagrams.empty() ? 0 : plan.datagramCount;
    state->udp = state->datagramCount > 0 ? ::socket (AF_INET, SOCK_DGRAM, 0) : -1;

    for (const auto& from : plan.connectFrom)
        state->connectFrom.push_back (loopback (from.c_str(), 0));

    state->connectTarget = loopback ("127.0.0.1", plan.connectPort);
    state->dribble = plan.dribble;
    state->dribbleIntervalMs = std::max (1, plan.dribbleIntervalMs);
    state->dribbleAfterMs = std::max (0, plan.dribbleAfterMs);
    state->message = plan.message;
    state->messageIntervalMs = std::max (1, plan.messageIntervalMs);
    state->reconnect = plan.reconnect;
    state->reconnectAfterMs = std::max (0, plan.reconnectAfterMs);
    state->closeAfterMs = std::max (0, plan.closeAfterMs);

    for (const auto& from : plan.reconnectFrom)
        state->reconnectFrom.push_back (loopback (from.c_str(), 0));

    int fds[2] = { -1, -1 }, stops[2] = { -1, -1 };

    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    if (::pipe2 (stops, O_CLOEXEC) != 0)
    {
        ::close (fds[0]);
        ::close (fds[1]);
        return;
    }

    state->reportFd = fds[1];
    state->stopFd = stops[0];
    child = ::fork();

    if (child == 0)
        state->run();

    ::close (fds[1]);
    ::close (stops[0]);
    reportPipe = fds[0];
    stopPipe = stops[1];

    if (state->udp >= 0)
        ::close (state->udp);

    // The listeners belong to the child now.
    for (int fd : ownedListeners)
        ::close (fd);

    ownedListeners.clear();
}

HostilePeer::~HostilePeer()
{
    if (child > 0 && ! finished)
        ForkedPeer::kill (child);

    if (reportPipe >= 0)
        ::close (reportPipe);

    if (stopPipe >= 0)
        ::close (stopPipe);

    for (int fd : ownedListeners)
        ::close (fd);
}

HostilePeer::Report HostilePeer::finish()
{
    if (child <= 0 || finished)
        return report;

    finished = true;
    ForkedPeer::finish (child, stopPipe, reportPipe, lifetimeMs + 6000, &report, sizeof (report));
    return report;
}

HostilePeer::Plan HostilePeer::holding (int count, const std::string& from, int port, int lifetimeMs)
{
    Plan plan;
    plan.connectFrom.assign ((size_t) count, from);
    plan.connectPort = port;
    plan.lifetimeMs = lifetimeMs;
    return plan;
}

HostilePeer::Plan HostilePeer::fromAddresses (int addresses, int perAddress, int first, int port, int lifetimeMs)
{
    Plan plan;

    for (int a = first; a < first + addresses; ++a)
        for (int n = 0; n < perAddress; ++n)
            plan.connectFrom.push_back ("127.0." + std::to_string (a / 250) + "." + std::to_string (a % 250 + 1));

    plan.connectPort = port;
    plan.lifetimeMs = lifetimeMs;
    return plan;
}

HostilePeer::Plan HostilePeer::rotating (int count, const std::vector<std::string>& pool, int port, int lifetimeMs)
{
    Plan plan;

    for (int i = 0; i < count && ! pool.empty(); ++i)
        plan.connectFrom.push_back (pool[(size_t) i % pool.size()]);

    plan.reconnect = true;
    plan.reconnectFrom = pool;

    // The first reconnection comes from the address after the last one opened at the start.
    if (! pool.empty())
        std::rotate (plan.reconnectFrom.begin(), plan.reconnectFrom.begin() + (long) ((size_t) count % pool.size()), plan.reconnectFrom.end());

    plan.connectPort = port;
    plan.lifetimeMs = lifetimeMs;
    return plan;
}

std::vector<std::string> HostilePeer::hostsOf (const std::string& prefix, int first, int last)
{
    std::vector<std::string> hosts;

    for (int host = first; host <= last; ++host)
        hosts.push_back (prefix + std::to_string (host));

    return hosts;
}

int HostilePeer::listenOn (const std::string& address, int& port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

    if (fd < 0)
        return -1;

    auto where = HostilePeerDetail::loopback (address.c_str(), 0);
    socklen_t length = sizeof (where);

    if (::bind (fd, reinterpret_cast<const sockaddr*> (&where), sizeof (where)) != 0 || ::listen (fd, 64) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&where), &length) != 0)
    {
        ::close (fd);
        return -1;
    }

    port = ntohs (where.sin_port);
    return fd;
}
