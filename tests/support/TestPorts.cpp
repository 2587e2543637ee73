/*
 * Finds ports for tests outside the range the system hands out by itself, and tells whether a port
 * can be bound. The search reads that range anew on each call, lays the span's remaining ports in
 * one row and offers them in turn to the caller's function until it accepts one. Counters shared
 * by the whole process let a later search go on where the last one stopped.
 */
#include "support/TestPorts.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace TestPortsDetail
{
    constexpr int firstClosed = 10000, firstHeld = 20000, afterLast = 65536;
}

std::pair<int, int> TestPorts::systemRange()
{
    int first = 32768, last = 60999;

    if (auto* range = std::fopen ("/proc/sys/net/ipv4/ip_local_port_range", "r"))
    {
        // A partly read line may have changed first alone, so both return to their defaults
        // together.
        if (std::fscanf (range, "%d %d", &first, &last) != 2)
            first = 32768, last = 60999;

        std::fclose (range);
    }

    return { first, last };
}

int TestPorts::takeOutsideSystemRange (Span span, const std::function<bool (int port)>& take)
{
    using namespace TestPortsDetail;

    const bool held = span == Span::held;
    const int low = held ? firstHeld : firstClosed, high = held ? afterLast : firstHeld;
    const auto [first, last] = systemRange();

    // The span's ports before and behind the system's range, counted as one row.
    const int below = std::max (0, std::min (high, first) - low);
    const int behindFrom = std::max (low, last + 1);
    const int behind = std::max (0, high - behindFrom);
    const int count = below + behind;

    // The system's range can cover the whole span; leaving here also keeps the modulo below from
    // dividing by zero.
    if (count == 0)
        return -1;

    // Parallel test processes start apart.
    static std::atomic<unsigned> next[2] = { (unsigned) ::getpid() * 7919u, (unsigned) ::getpid() * 7919u };

    for (int tries = 0; tries < count; ++tries)
    {
        const int index = (int) (next[held ? 1 : 0].fetch_add (1) % (unsigned) count);
        // With the range 32768 to 60999, the held span has 12768 ports below and 4536 behind:
        // index 12767 gives port 32767, index 12768 gives 61000.
        const int port = index < below ? low + index : behindFrom + (index - below);

        if (take (port))
            return port;
    }

    return -1;
}

namespace TestPortsDetail
{
    bool bindsEveryAddress (int type, int port)
    {
        // Without address reuse a bind to every address fails while any socket, a lingering one
        // too, holds the port anywhere.
        const int fd = ::socket (AF_INET, type, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_ANY);
        address.sin_port = htons ((uint16_t) port);
        // A socket that cannot be created counts as a port that is not free.
        const bool free = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;

        if (fd >= 0)
            ::close (fd);

        return free;
    }
}

bool TestPorts::freeOnEveryAddress (int port)
{
    return TestPortsDetail::bindsEveryAddress (SOCK_STREAM, port);
}

bool TestPorts::freeForDatagramsOnEveryAddress (int port)
{
    return TestPortsDetail::bindsEveryAddress (SOCK_DGRAM, port);
}
