#pragma once

#include "net/protocols/XFamilyNetworkPlans.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

namespace SimUnitNetworkDetail
{
    /** The IPv4 socket address of a dotted address and a port. */
    sockaddr_in addressOf (const std::string& host, int port);
}

/** A network of simulated units. On loopback (the default) every unit has an address
    127.0.0.N of its own and all units of a family share their ports, as on a real site. The
    plans hand the services those ports, 127.0.0.1 as the broadcast address and ports 0 for the
    PC's own servers (the services write back what they bound). A hub on 127.0.0.1 relays every
    datagram sent to a family's unit port (a broadcast) to each unit bound to that port. Nothing
    leaves 127.0.0.0/8.

    On a real interface (a unit in a process of its own) the unit has the address it is given,
    the plans keep the families' own ports, and a datagram endpoint takes the port on the unit's
    address, on the interface's broadcast address and on 255.255.255.255 (each with
    SO_REUSEADDR, so that several units of one network each get a copy of a broadcast).

    Datagram endpoints are served by one thread of the network; their handlers run there, one
    at a time, and must not open or close endpoints. */
class SimUnitNetwork
{
public:
    SimUnitNetwork();

    /** Where a unit on a real interface lives: its address, the PC's, and the interface's
        broadcast address, mask and gateway (as the unit reports them). */
    struct Interface
    {
        std::string unitAddress, pcAddress, broadcast, mask, gateway;
    };

    explicit SimUnitNetwork (const Interface& realInterface);
    ~SimUnitNetwork();

    /** The next unit address: 127.0.0.2, 127.0.0.3, ... on loopback; the unit's own address on
        a real interface. */
    std::string allocateAddress();

    bool onRealInterface() const { return real; }
    /** Where the PC's services listen. */
    const std::string& pcAddress() const { return pc; }
    /** The mask and gateway a unit reports. */
    const std::string& mask() const { return netmask; }
    const std::string& gateway() const { return router; }

    using DatagramHandler = std::function<void (const std::string& bytes, const std::string& fromAddress, int fromPort)>;

    /** A handler for a unit's own endpoint that replies through the socket openDatagram
        returns: a datagram can come before the caller has stored that socket, so it waits. */
    static DatagramHandler replyingThrough (const std::atomic<int>& socket, std::function<void (const std::string& bytes)> onBytes)
    {
        return [&socket, onBytes = std::move (onBytes)] (const std::string& bytes, const std::string&, int)
        {
            while (socket.load() < 0)
                std::this_thread::yield();

            onBytes (bytes);
        };
    }

    /** Binds a datagram socket to the address and port and serves it with the handler; the
        socket, or -1 when it cannot be bound. On a real interface the handler also gets what
        comes to the port on the broadcast addresses; the socket returned is the unit's own. */
    int openDatagram (const std::string& address, int port, DatagramHandler handler);

    /** Stops serving the socket and closes it; no handler of it runs after this returns. */
    void closeDatagram (int socket);

    /** Sends one datagram from the socket. */
    static void sendDatagram (int socket, const std::string& toAddress, int toPort, const std::string& bytes);

    /** Datagrams the hub has relayed so far (one per copy). */
    int relayedCount() const { return relayed.load(); }

    /** Where the PC's services listen on loopback, and the plans of the three families. */
    static constexpr const char* C_pcAddress = "127.0.0.1";
    XPelorandNetworkPlan pelorand;
    XVarnelNetworkPlan varnel;
    XBrimcastelNetworkPlan brimcastel;

private:
    struct Endpoint
    {
        int socket;
        std::string address;
        int port;
        DatagramHandler handler;
    };

    void run();
    int bindDatagram (const std::string& address, int port, DatagramHandler handler);
    void relay (int fromSocket, int port, const std::string& bytes);
    /** A TCP port the system never hands out by itself (TestPorts), free on every address when
        taken and held on 127.0.0.254 for the network's life, so that the units' shared port stays
        free on every other loopback address. */
    int reserveStreamPort();

    std::mutex endpointLock;
    std::recursive_mutex dispatchLock;
    std::map<int, Endpoint> endpoints;
    /** On a real interface: the broadcast sockets that serve with each unit socket. */
    std::map<int, std::vector<int>> companions;
    bool real = false;
    std::string pc { C_pcAddress }, netmask { "255.0.0.0" }, router { "127.0.0.1" }, unitAddress, broadcast;
    std::vector<int> reservations;
    int nextHost = 2;
    std::atomic<int> relayed { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread;
};
