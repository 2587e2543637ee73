#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

/** A peer that attacks the program from a process of its own (a forked child), on loopback:
    it floods datagrams, accepts connections and never answers them, and opens connections that
    stay silent or send a frame one byte at a time. It is bounded in count (everything is given
    up front) and in time (it ends after its lifetime, an alarm kills it a few seconds later, and
    the destructor kills it at once). What it saw comes back as a report when it ends.

    The child runs nothing but system calls on buffers made before the fork (the parent has
    threads: a child of such a process must not allocate or take locks), and closes every file
    descriptor it does not use, so that it never holds a copy of one of the program's sockets. */
class HostilePeer
{
public:
    struct Plan
    {
        /** Listening sockets made with listenOn: every connection to them is accepted, read and
            never answered, until the program closes it. */
        std::vector<int> listeners;

        /** Datagrams sent in turn to 127.0.0.1:datagramPort, datagramBurst every
            datagramIntervalMs (at least 1), datagramCount in all. */
        std::vector<std::string> datagrams;
        int datagramPort = 0;
        int datagramIntervalMs = 10;
        int datagramBurst = 1;
        int datagramCount = 0;

        /** Connections opened at the start to 127.0.0.1:connectPort, one from each local address
            listed; with dribble given, each sends it one byte every dribbleIntervalMs; with
            message given, each sends it whole as soon as it is open and then every
            messageIntervalMs. With reconnect, a connection the program closes is opened again
            at once: from the next address of reconnectFrom (in turn, round and round) when that
            is given, else from the same address. */
        std::vector<std::string> connectFrom;
        int connectPort = 0;
        std::string dribble;
        int dribbleIntervalMs = 1000;
        /** The first byte of dribble this long after the connect (0: at once). */
        int dribbleAfterMs = 0;
        std::string message;
        int messageIntervalMs = 1000;
        bool reconnect = false;
        std::vector<std::string> reconnectFrom;
        /** With reconnect: the pause before a closed connection is opened again (0: at once). */
        int reconnectAfterMs = 0;
        /** Each connection is closed by the peer itself this long after it was opened (0:
            never); with reconnect it is opened again. */
        int closeAfterMs = 0;

        int lifetimeMs = 3000;

        /** Asked to finish, the peer goes on until the program has closed this many of its
            connections (or its lifetime is over): a close still on its way is counted. */
        int closesBeforeEnd = 0;
    };

    struct Report
    {
        bool complete = false;
        /** Connections accepted on the listeners; the most open at once, in all and on one
            listener; of those the program closed, the longest it held one (ms). */
        int accepted = 0, mostOpen = 0, mostOpenOnOneListener = 0, longestHeldMs = 0;
        /** Datagrams sent. */
        int datagramsSent = 0;
        /** Connections opened (reconnections included); of those, closed by the program (and
            the latest such close, ms after the connect); still open when the peer ended. */
        int connected = 0, closedByProgram = 0, latestCloseMs = 0, stillOpen = 0;
        /** Connections the peer closed itself (closeAfterMs). */
        int closedByPeer = 0;
        /** Whole messages sent. */
        int messagesSent = 0;
    };

    /** The plan of a peer that opens count silent connections from one address to the port. */
    static Plan holding (int count, const std::string& from, int port, int lifetimeMs = 5000);

    /** The plan of a peer that opens perAddress connections from each of addresses loopback
        addresses (127.0.<first / 250>.<first % 250 + 1>, counting up), to the port. */
    static Plan fromAddresses (int addresses, int perAddress, int first, int port, int lifetimeMs = 5000);

    /** The plan of a peer that opens count connections from the first addresses of the pool
        (one each) and opens every one the program closes again at once from the next address
        of the pool, so that each connection comes from another address than the last. */
    static Plan rotating (int count, const std::vector<std::string>& pool, int port, int lifetimeMs = 5000);

    /** The host addresses prefix + first ... prefix + last ("127.0.9." 1 ... 253). */
    static std::vector<std::string> hostsOf (const std::string& prefix, int first, int last);

    explicit HostilePeer (const Plan& plan);
    ~HostilePeer();

    /** Asks the peer to end once its datagrams are out (at the latest when its lifetime is
        over) and waits for it; its report. */
    Report finish();

    bool started() const noexcept { return child > 0; }

    /** A listening TCP socket on the address and an ephemeral port (written to port); -1 when
        it cannot be made. The peer's plan takes it; HostilePeer closes it in the parent. */
    static int listenOn (const std::string& address, int& port);

    /** Up to how many connections and listeners the peer serves. */
    static constexpr int C_maximumSockets = 512;

private:
    struct ChildState;

    pid_t child = -1;
    int reportPipe = -1;
    /** Closed by finish: the child sees its end of the pipe become readable. */
    int stopPipe = -1;
    int lifetimeMs = 0;
    std::vector<int> ownedListeners;
    bool finished = false;
    Report report;
};
