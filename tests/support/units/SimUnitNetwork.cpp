/*
 * Gives simulated units a network on loopback addresses, or on a real interface. One thread polls
 * the datagram sockets in endpoints and passes each datagram to its endpoint's handler; an
 * endpoint without a handler is a hub, which relays to the units on its port and so stands in for
 * broadcast. A handler runs under dispatchLock but not endpointLock, so it may open and close
 * sockets itself. Where both locks are needed, dispatchLock is taken first.
 */
#include "support/units/SimUnitNetwork.h"

#include "support/TestPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SimUnitNetworkDetail
{
    sockaddr_in addressOf (const std::string& host, int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, host.c_str(), &address.sin_addr);
        return address;
    }

    // Asks the system for the port, which is the only way to learn it after binding to port 0.
    int boundPort (int socket)
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        ::getsockname (socket, reinterpret_cast<sockaddr*> (&address), &length);
        return ntohs (address.sin_port);
    }
}

SimUnitNetwork::SimUnitNetwork()
{
    // The hubs take the units' datagram ports; every other shared port is held on an address
    // no unit uses.
    const auto hub = [this] (int& port)
    {
        const int socket = openDatagram (C_pcAddress, 0, {});
        port = SimUnitNetworkDetail::boundPort (socket);
        const std::lock_guard<std::mutex> lock (endpointLock);
        // bindDatagram() stored the requested port, 0 here. relay() compares ports, so without the
        // real one the hub would find no units.
        endpoints[socket].port = port;
    };

    hub (pelorand.unitUDPPort);
    hub (varnel.unitUDPPort);
    pelorand.unitTCPPort = reserveStreamPort();
    varnel.controlPort = reserveStreamPort();
    varnel.updatePort = reserveStreamPort();
    brimcastel.unitPort = reserveStreamPort();

    for (auto& port : pelorand.serverPorts)
        port = 0;

    varnel.serverPort = 0;
    // Broadcasts are aimed at the address the hubs are bound to, so one sent to a unit port
    // arrives at its hub.
    pelorand.broadcastIP = C_pcAddress;
    varnel.broadcastIP = C_pcAddress;
    varnel.interfaceBroadcastIP = C_pcAddress;
    pelorand.replyBudgetMs = 5000;
    varnel.replyBudgetMs = 5000;
    brimcastel.connectTimeoutMs = 3000;
    brimcastel.replyBudgetMs = 10000;

    thread = std::thread ([this] { run(); });
}

// On a real interface there are no hubs and no reserved ports; the unit uses the interface's own
// addresses.
SimUnitNetwork::SimUnitNetwork (const Interface& realInterface)
    : real (true), pc (realInterface.pcAddress), netmask (realInterface.mask), router (realInterface.gateway),
      unitAddress (realInterface.unitAddress), broadcast (realInterface.broadcast)
{
    thread = std::thread ([this] { run(); });
}

SimUnitNetwork::~SimUnitNetwork()
{
    stopping = true;
    // After the join no handler runs and nothing else polls, so the map can be walked without the
    // lock. Broadcast companions are entries of endpoints too and are closed by the same loop.
    thread.join();

    for (const auto& [socket, endpoint] : endpoints)
        ::close (socket);

    for (int socket : reservations)
        ::close (socket);
}

// Simulated units get a new address at each call, and none is handed out twice. On a real
// interface every call returns the same one.
std::string SimUnitNetwork::allocateAddress()
{
    if (real)
        return unitAddress;

    const std::lock_guard<std::mutex> lock (endpointLock);
    return "127.0.0." + std::to_string (nextHost++);
}

int SimUnitNetwork::reserveStreamPort()
{
    // The system's own range would not do: a port of it held on 127.0.0.254 alone is still given
    // to a socket bound to a unit's address (a client connecting from there, another process's
    // test among them, and its end lingering after the close), and the unit can then not listen.
    const auto hold = [] (int port)
    {
        // The socket is bound but never listens: it only keeps the port taken on this address,
        // while a unit can still bind the same port on its own.
        const int socket = ::socket (AF_INET, SOCK_STREAM, 0);
        auto address = SimUnitNetworkDetail::addressOf ("127.0.0.254", port);

        if (socket >= 0 && ::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof address) == 0)
            return socket;

        if (socket >= 0)
            ::close (socket);

        return -1;
    };

    int socket = -1;
    TestPorts::takeOutsideSystemRange (TestPorts::Span::held, [&] (int port)
    {
        return TestPorts::freeOnEveryAddress (port) && (socket = hold (port)) >= 0;
    });

    // If no port could be held outside the system's range, port 0 lets the system pick one.
    if (socket < 0)
        socket = hold (0);

    reservations.push_back (socket);
    return SimUnitNetworkDetail::boundPort (socket);
}

// On a real interface, a socket bound to the unit's own address does not receive broadcasts on
// Linux. Further sockets with the same handler are therefore bound to the broadcast addresses; one
// that fails to bind is left out. The caller gets only the main socket, and closeDatagram() closes
// the others with it.
int SimUnitNetwork::openDatagram (const std::string& address, int port, DatagramHandler handler)
{
    const int socket = bindDatagram (address, port, handler);

    if (! real || socket < 0)
        return socket;

    std::vector<int> copies;

    for (const auto& other : { broadcast, std::string ("255.255.255.255") })
        if (! other.empty() && other != address)
            if (const int copy = bindDatagram (other, port, handler); copy >= 0)
                copies.push_back (copy);

    // Locked only now, because bindDatagram() takes this non-recursive mutex itself.
    const std::lock_guard<std::mutex> lock (endpointLock);
    companions[socket] = std::move (copies);
    return socket;
}

int SimUnitNetwork::bindDatagram (const std::string& address, int port, DatagramHandler handler)
{
    const int socket = ::socket (AF_INET, SOCK_DGRAM, 0);
    // Address reuse lets several units bind the same broadcast address and port; without the
    // broadcast option the system refuses to send to a broadcast address.
    const int on = 1;
    ::setsockopt (socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt (socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    auto bound = SimUnitNetworkDetail::addressOf (address, port);

    if (::bind (socket, reinterpret_cast<sockaddr*> (&bound), sizeof bound) != 0)
    {
        ::close (socket);
        return -1;
    }

    const std::lock_guard<std::mutex> lock (endpointLock);
    endpoints[socket] = { socket, address, port, std::move (handler) };
    return socket;
}

void SimUnitNetwork::closeDatagram (int socket)
{
    // Waits for a handler running on the network thread, so none is still at work on this socket
    // after the return. The mutex is recursive so that a handler can close its own socket.
    const std::lock_guard<std::recursive_mutex> dispatching (dispatchLock);
    const std::lock_guard<std::mutex> lock (endpointLock);

    if (const auto found = companions.find (socket); found != companions.end())
    {
        for (int copy : found->second)
            if (endpoints.erase (copy) > 0)
                ::close (copy);

        companions.erase (found);
    }

    // Closes only what was still registered, so a repeated call does not close the descriptor
    // twice.
    if (endpoints.erase (socket) > 0)
        ::close (socket);
}

void SimUnitNetwork::sendDatagram (int socket, const std::string& toAddress, int toPort, const std::string& bytes)
{
    auto address = SimUnitNetworkDetail::addressOf (toAddress, toPort);
    ::sendto (socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&address), sizeof address);
}

// Sends from the hub's socket, so the units see the hub as the sender. With two units on the port,
// one datagram becomes two and relayed grows by 2. A unit that wrote to the hub itself gets its
// own copy as well.
void SimUnitNetwork::relay (int fromSocket, int port, const std::string& bytes)
{
    std::vector<std::pair<std::string, int>> targets;

    {
        // Targets are collected first, so that the lock is not held while sending.
        const std::lock_guard<std::mutex> lock (endpointLock);

        for (const auto& [socket, endpoint] : endpoints)
            if (socket != fromSocket && endpoint.port == port && endpoint.handler)
                targets.emplace_back (endpoint.address, endpoint.port);
    }

    for (const auto& [address, targetPort] : targets)
    {
        sendDatagram (fromSocket, address, targetPort, bytes);
        ++relayed;
    }
}

void SimUnitNetwork::run()
{
    // Larger than any UDP payload over IPv4, so no datagram is cut short.
    std::vector<char> buffer (65536);

    while (! stopping)
    {
        // Rebuilt each round, so a newly opened socket joins after at most one 10 ms wait once the
        // handlers in progress have returned.
        std::vector<pollfd> waiting;

        {
            const std::lock_guard<std::mutex> lock (endpointLock);

            for (const auto& [socket, endpoint] : endpoints)
                waiting.push_back ({ socket, POLLIN, 0 });
        }

        if (waiting.empty() || ::poll (waiting.data(), (nfds_t) waiting.size(), 10) <= 0)
        {
            // With nothing to poll the loop would otherwise spin.
            if (waiting.empty())
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            continue;
        }

        for (const auto& entry : waiting)
        {
            if ((entry.revents & POLLIN) == 0)
                continue;

            const std::lock_guard<std::recursive_mutex> dispatching (dispatchLock);
            Endpoint endpoint;

            {
                const std::lock_guard<std::mutex> lock (endpointLock);
                // Looked up again because an earlier handler or another thread may have closed the
                // socket since the poll.
                const auto found = endpoints.find (entry.fd);

                if (found == endpoints.end())
                    continue;

                // A copy keeps the handler alive even if it closes its own endpoint while running.
                endpoint = found->second;
            }

            sockaddr_in from {};
            socklen_t fromLength = sizeof from;
            // Must not block: if the datagram is gone by now, waiting here would hold dispatchLock
            // and stall closeDatagram().
            const auto n = ::recvfrom (entry.fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&from), &fromLength);

            // Zero is not an error: an empty datagram is valid and reaches the handler as an empty
            // string.
            if (n < 0)
                continue;

            const std::string bytes (buffer.data(), (size_t) n);

            // A hub (an endpoint without handler) copies what it gets to the units of its port.
            if (! endpoint.handler)
            {
                relay (entry.fd, endpoint.port, bytes);
                continue;
            }

            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop (AF_INET, &from.sin_addr, text, sizeof text);
            endpoint.handler (bytes, text, ntohs (from.sin_port));
        }
    }
}
