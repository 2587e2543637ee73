#include "support/TestProcess.h"
#include "support/units/SimUnitNetwork.h"
#include "support/units/SimUnitProcesses.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (SimSlowLink);

/** The slow link between the PC's namespace and the units' as the online tests use it: two TAP
    devices and the forwarder, with a peer on a thread inside the units' namespace that echoes
    datagrams and counts what a TCP connection brings. */
namespace SimSlowLinkTestDetail
{
    using Clock = std::chrono::steady_clock;
    using SimUnitNetworkDetail::addressOf;
    constexpr int C_udpPort = 40100, C_tcpPort = 40101;

    /** In the units' namespace, on the address: a datagram echo and a TCP sink that answers, when
        its peer ends sending, with the count of bytes it took (8 bytes). Its thread ends with it. */
    class UnitSidePeer
    {
    public:
        UnitSidePeer (const SimUnitNamespaces& units, const std::string& address)
        {
            std::atomic<int> state { 0 };
            thread = std::thread ([&, address, path = units.unitNamespacePath()]
            {
                const int space = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
                // This thread alone enters the units' namespace; its sockets are made there.
                const bool entered = space >= 0 && ::setns (space, CLONE_NEWNET) == 0;

                if (space >= 0)
                    ::close (space);

                udp = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const int on = 1;
                ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
                auto udpAddress = addressOf (address, C_udpPort), tcpAddress = addressOf (address, C_tcpPort);
                const bool bound = entered && ::bind (udp, reinterpret_cast<sockaddr*> (&udpAddress), sizeof udpAddress) == 0
                                && ::bind (listener, reinterpret_cast<sockaddr*> (&tcpAddress), sizeof tcpAddress) == 0
                                && ::listen (listener, 4) == 0;
                state = bound ? 1 : 2;

                if (bound)
                    serve();
            });

            while (state == 0)
                std::this_thread::yield();

            ready = state == 1;
        }

        ~UnitSidePeer()
        {
            stopping = true;
            thread.join();

            for (int fd : { udp, listener })
                if (fd >= 0)
                    ::close (fd);
        }

        bool ready = false;

    private:
        void serve()
        {
            std::vector<char> buffer (65536);
            int connection = -1;
            uint64_t taken = 0;

            while (! stopping)
            {
                pollfd entries[3] = { { udp, POLLIN, 0 }, { listener, POLLIN, 0 }, { connection, POLLIN, 0 } };

                if (::poll (entries, connection >= 0 ? 3 : 2, 50) <= 0)
                    continue;

                if ((entries[0].revents & POLLIN) != 0)
                {
                    sockaddr_in from {};
                    socklen_t size = sizeof from;
                    const auto n = ::recvfrom (udp, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*> (&from), &size);

                    if (n > 0)
                        ::sendto (udp, buffer.data(), (size_t) n, 0, reinterpret_cast<sockaddr*> (&from), size);
                }

                if ((entries[1].revents & POLLIN) != 0 && connection < 0)
                {
                    connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
                    taken = 0;
                }

                if (connection >= 0 && (entries[2].revents & (POLLIN | POLLHUP)) != 0)
                {
                    const auto n = ::recv (connection, buffer.data(), buffer.size(), 0);

                    if (n > 0)
                    {
                        taken += (uint64_t) n;
                    }
                    else
                    {
                        [[maybe_unused]] const auto sent = ::send (connection, &taken, sizeof taken, MSG_NOSIGNAL);
                        ::close (connection);
                        connection = -1;
                    }
                }
            }

            if (connection >= 0)
                ::close (connection);
        }

        std::thread thread;
        std::atomic<bool> stopping { false };
        int udp = -1, listener = -1;
    };
}

using namespace SimSlowLinkTestDetail;

TEST (SimSlowLink, CarriesDatagramsAndTCPBothWaysDelayedWithJitterLossyAndPacedAsTheSitesLink)
{
    const auto shape = SimLinkShape::site();
    SimUnitNamespaces units (shape);
    SIM_UNIT_REQUIRE_NAMESPACES (units);
    ASSERT_NE (units.forwarder(), nullptr);
    const auto address = units.addUnitAddress();
    ASSERT_FALSE (address.empty());
    UnitSidePeer peer (units, address);
    ASSERT_TRUE (peer.ready);

    //==============================================================================
    // Datagrams there and back, 20 ms apart, numbered: each round trip within twice the
    // shape's delay, give or take its jitter, in the order sent; the share lost both ways
    // near what two draws of 3 % lose (5.9 %).
    const int udp = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const auto to = addressOf (address, C_udpPort);

    // First the neighbours are learnt both ways, with an unnumbered datagram sent until one comes
    // back: while the PC's address resolution is pending the system holds the datagrams, and
    // when it ends it sends those held while new ones may already go straight out, ahead of them.
    {
        const auto warmUpEnd = Clock::now() + std::chrono::seconds (15);
        bool echoedOnce = false;

        while (! echoedOnce && Clock::now() < warmUpEnd)
        {
            char bytes[64] = {};
            const int unnumbered = -1;
            std::memcpy (bytes, &unnumbered, sizeof unnumbered);
            ::sendto (udp, bytes, sizeof bytes, 0, reinterpret_cast<const sockaddr*> (&to), sizeof to);
            pollfd entry { udp, POLLIN, 0 };

            for (const auto waitEnd = Clock::now() + std::chrono::milliseconds (1500); ! echoedOnce && Clock::now() < waitEnd;)
                echoedOnce = ::poll (&entry, 1, 50) > 0 && ::recv (udp, bytes, sizeof bytes, 0) == (ssize_t) sizeof bytes;
        }

        ASSERT_TRUE (echoedOnce) << "no datagram came back within 15 s: " << units.forwarder()->describeCounts();
    }
    constexpr int count = 300;
    std::map<int, Clock::time_point> sent;
    std::vector<std::pair<int, double>> echoed;
    const auto began = Clock::now();
    auto nextSend = began;
    const auto deadline = began + std::chrono::seconds (30);

    while (Clock::now() < deadline && ((int) sent.size() < count || Clock::now() < nextSend + std::chrono::seconds (2)))
    {
        if ((int) sent.size() < count && Clock::now() >= nextSend)
        {
            const int number = (int) sent.size();
            char bytes[64] = {};
            std::memcpy (bytes, &number, sizeof number);
            ::sendto (udp, bytes, sizeof bytes, 0, reinterpret_cast<const sockaddr*> (&to), sizeof to);
            sent[number] = Clock::now();
            nextSend += std::chrono::milliseconds (20);
        }

        pollfd entry { udp, POLLIN, 0 };

        if (::poll (&entry, 1, 5) > 0)
        {
            char bytes[64] = {};
            int number = -1;

            if (::recv (udp, bytes, sizeof bytes, 0) == (ssize_t) sizeof bytes && (std::memcpy (&number, bytes, sizeof number), sent.count (number) != 0))
                echoed.push_back ({ number, std::chrono::duration<double, std::milli> (Clock::now() - sent[number]).count() });
        }

        // The last datagram's echo is awaited 2 s at most: later than any the shape allows.
        if ((int) sent.size() == count && ! echoed.empty() && echoed.back().first == count - 1)
            break;
    }

    ::close (udp);
    ASSERT_FALSE (echoed.empty()) << units.forwarder()->describeCounts();
    double least = 1e9, most = 0, sum = 0;
    bool ordered = true;
    std::ostringstream swapped;

    for (size_t i = 0; i < echoed.size(); ++i)
    {
        least = std::min (least, echoed[i].second);
        most = std::max (most, echoed[i].second);
        sum += echoed[i].second;
        if (ordered && i > 0 && echoed[i].first < echoed[i - 1].first)
        {
            ordered = false;
            swapped << "datagram " << echoed[i].first << " (" << echoed[i].second << " ms) came after " << echoed[i - 1].first << " ("
                    << echoed[i - 1].second << " ms)";
        }
    }

    const double lostBothWays = 1.0 - (double) echoed.size() / count;
    std::cout << "datagrams: " << echoed.size() << " of " << count << " echoed, round trip " << least << " to " << most << " ms (mean "
              << sum / (double) echoed.size() << "), " << lostBothWays * 100 << " % lost there and back" << std::endl;
    EXPECT_TRUE (ordered) << swapped.str();
    EXPECT_GE (least, 2.0 * (shape.delayMs - shape.jitterMs));
    EXPECT_GE (most - least, shape.jitterMs) << "no jitter";
    EXPECT_NEAR (lostBothWays, 1.0 - std::pow (1.0 - shape.lossShare, 2), 0.05);

    //==============================================================================
    // A TCP connection from the PC (its SYN and every segment through the shape), 200,000
    // bytes to the unit's side, the count back: all taken, never faster than the rate.
    const int tcp = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto sink = addressOf (address, C_tcpPort);
    const auto connecting = Clock::now();
    ASSERT_EQ (::connect (tcp, reinterpret_cast<const sockaddr*> (&sink), sizeof sink), 0) << std::strerror (errno);
    const auto connectMs = std::chrono::duration<double, std::milli> (Clock::now() - connecting).count();
    constexpr size_t bytes = 200000;
    const std::vector<char> payload (bytes, 'z');
    const auto sending = Clock::now();
    size_t done = 0;

    while (done < bytes)
    {
        const auto n = ::send (tcp, payload.data() + done, bytes - done, MSG_NOSIGNAL);
        ASSERT_GT (n, 0) << std::strerror (errno);
        done += (size_t) n;
    }

    ::shutdown (tcp, SHUT_WR);
    uint64_t taken = 0;
    pollfd entry { tcp, POLLIN, 0 };
    ASSERT_GT (::poll (&entry, 1, 60000), 0) << "no count back within 60 s: " << units.forwarder()->describeCounts();
    ASSERT_EQ (::recv (tcp, &taken, sizeof taken, MSG_WAITALL), (ssize_t) sizeof taken);
    const auto seconds = std::chrono::duration<double> (Clock::now() - sending).count();
    ::close (tcp);
    const double rate = bytes * 8.0 / seconds;
    std::cout << "TCP: connected in " << connectMs << " ms, " << bytes << " bytes in " << seconds << " s (" << rate / 1e6
              << " Mbit/s of payload)\nlink: " << units.forwarder()->describeCounts() << std::endl;
    EXPECT_EQ (taken, bytes);
    EXPECT_LE (rate, (double) shape.bitsPerSecond);

    // Both ways carried frames and lost some of them.
    for (int way = 0; way < 2; ++way)
    {
        const auto counts = units.forwarder()->counts (way);
        EXPECT_GT (counts.frames, 150u);
        EXPECT_GT (counts.lost, 0u);
        EXPECT_NEAR ((double) counts.lost / (double) counts.frames, shape.lossShare, 0.03);
    }
}
