#include "dante/support/DanteTestNetwork.h"
#include "support/TestPorts.h"
#include "support/TestProcess.h"
#include "support/units/SimBrimcastelUnit.h"
#include "support/units/SimPelorandUnit.h"
#include "support/units/SimUnitNetwork.h"
#include "support/units/SimVarnelUnit.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

// Enters a network namespace of its own, whose range of ports the test narrows.
ZUDAZEV_TEST_OWN_PROCESS (SimUnitNetworkPorts);

namespace SimUnitNetworkPortsTestDetail
{
    using SimUnitNetworkDetail::addressOf;

    /** A socket bound to the address and port without address reuse, as a client that
        connects from a unit's address holds its port (and its end goes on holding it for a
        minute after the close); -1 when the bind failed. */
    int holdPort (const std::string& address, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        const auto where = addressOf (address, port);

        if (fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&where), sizeof where) == 0)
            return fd;

        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    /** Whether a connect to the address and port is taken. It comes from a port of its own
        choosing: the system's range has none left to give. */
    bool accepts (const std::string& address, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        const auto from = addressOf ("127.0.0.1", TestPorts::takeOutsideSystemRange (TestPorts::Span::closed, &TestPorts::freeOnEveryAddress));
        const auto where = addressOf (address, port);
        const bool connected = fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&from), sizeof from) == 0
                            && ::connect (fd, reinterpret_cast<const sockaddr*> (&where), sizeof where) == 0;

        if (fd >= 0)
            ::close (fd);

        return connected;
    }
}

// Every port the system hands out by itself is held on the units' addresses by other sockets
// (tests of other processes connect from those addresses, and the ends of their connections
// linger after the close): each family's unit still listens on its ports there. A port of the
// system's range held only on another loopback address was given to the units although it was
// taken on theirs, so the unit could not listen and every connect to it was refused.
TEST (SimUnitNetworkPorts, UnitsListenOnTheirPortsWhateverTheSystemGaveOtherSocketsOnTheirAddresses)
{
    using namespace SimUnitNetworkPortsTestDetail;

    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    const int first = 40000, last = 40015;

    {
        std::ofstream range ("/proc/sys/net/ipv4/ip_local_port_range");
        range << first << " " << last << "\n";
    }

    if (TestPorts::systemRange() != std::pair<int, int> (first, last))
        GTEST_SKIP() << "the namespace's range of ports cannot be set here";

    // The units of the network take 127.0.0.2, .3 and .4 in turn.
    std::vector<int> held;

    for (const char* address : { "127.0.0.2", "127.0.0.3", "127.0.0.4" })
        for (int port = first; port <= last; ++port)
            if (const int fd = holdPort (address, port); fd >= 0)
                held.push_back (fd);

    ASSERT_EQ (held.size(), (size_t) (3 * (last - first + 1)));

    SimUnitNetwork network;
    SimVarnelUnit varnel (network, 0x001C2A0C0A01ull);
    SimPelorandUnit pelorand (network, 0x001C2A0C0A02ull);
    SimBrimcastelUnit brimcastel (network, 0x001C2A0C0A03ull);

    struct Case { const char* name; std::string address; int port; };
    const Case cases[] = {
        { "Varnel control port", varnel.address, network.varnel.controlPort },
        { "Varnel update port", varnel.address, network.varnel.updatePort },
        { "Pelorand TCP port", pelorand.address, network.pelorand.unitTCPPort },
        { "Brimcastel HTTPS port", brimcastel.address, network.brimcastel.unitPort },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (accepts (c.address, c.port)) << c.address << ":" << c.port;
        // Held for the network's life: no other test's network or closed port is given it.
        EXPECT_FALSE (TestPorts::freeOnEveryAddress (c.port));
    }

    for (const int fd : held)
        ::close (fd);
}
