#pragma once

#include <functional>
#include <utility>

/** Ports the system never hands out by itself: outside the range it picks ports from
    (ip_local_port_range), which no bind to port 0 and no connect is given, so a port found free
    there stays free until a test binds it on purpose. Two spans that never meet: ports a test
    expects nobody to listen on (10000 to 19999), and ports bound on purpose, by the simulated
    units, a test's own sockets or the program a test drives (from 20000, above the families' own
    ports). */
namespace TestPorts
{
    enum class Span { closed, held };

    /** The first and last port of the system's range, as it is now. */
    std::pair<int, int> systemRange();

    /** The first port of the span, outside the system's range, that take accepts; each process
        starts at a place of its own and goes on from its last answer. -1 when take refused every
        one (or the system's range covers the span). */
    int takeOutsideSystemRange (Span span, const std::function<bool (int port)>& take);

    /** Whether no TCP socket holds the port on any address, a connection's lingering end
        included. */
    bool freeOnEveryAddress (int port);

    /** The same for UDP sockets. */
    bool freeForDatagramsOnEveryAddress (int port);

    /** A UDP port outside the system's range where nothing is bound when asked: a port of the
        range let go by a test may be given at once to another process's socket. -1 when none. */
    inline int closedDatagramPort() { return takeOutsideSystemRange (Span::closed, &freeForDatagramsOnEveryAddress); }

    /** A UDP port outside the system's range where nothing is bound when asked, for a socket a
        test, or the program it drives, binds there on every address. -1 when none. */
    inline int freeDatagramPort() { return takeOutsideSystemRange (Span::held, &freeForDatagramsOnEveryAddress); }
}
