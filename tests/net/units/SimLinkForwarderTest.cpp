#include "support/units/SimLinkForwarder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

/** The forwarder between two socket pairs that keep frame bounds: frames numbered and stamped
    at one end, received at the other, both ways at once; what the link did to them measured. */
namespace SimLinkForwarderTestDetail
{
    using Clock = std::chrono::steady_clock;

    struct Received
    {
        uint64_t sequence = 0;
        double delayMs = 0;
        Clock::time_point at {};
    };

    /** One way's frames as they came out, and what was sent. */
    struct Way
    {
        std::vector<Received> received;
        uint64_t sent = 0;
    };

    struct Case
    {
        const char* name;
        SimLinkShape shape;
        int frames, frameBytes, spacingMs;
    };

    /** Sends the case's frames into both ends at once and gathers what comes out of the other
        ends, until the forwarder has accounted for every frame sent (delivered, lost or turned
        away) and the delivered have come, or the deadline. */
    std::array<Way, 2> carry (const Case& c, SimLinkForwarder::Counts (&counts)[2], int deadlineMs = 20000)
    {
        int a[2], b[2];
        EXPECT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, a), 0);
        EXPECT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, b), 0);

        // Room for a whole burst on each end, so that only the shape loses frames.
        for (int fd : { a[0], a[1], b[0], b[1] })
        {
            const int bytes = 16 << 20;
            if (::setsockopt (fd, SOL_SOCKET, SO_SNDBUFFORCE, &bytes, sizeof bytes) != 0)
                ::setsockopt (fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
        }

        // The test's ends: a[0] is side A, b[1] side B; a frame sent into one comes out of the other.
        const int ends[2] = { a[0], b[1] };
        std::array<Way, 2> ways;
        std::array<std::atomic<uint64_t>, 2> sent {};

        {
            SimLinkForwarder forwarder (a[1], b[0], c.shape);
            EXPECT_TRUE (forwarder.ok());

            const auto send = [&] (int way)
            {
                std::vector<char> frame ((size_t) c.frameBytes, 'x');

                for (uint64_t i = 0; i < (uint64_t) c.frames; ++i)
                {
                    const auto now = Clock::now().time_since_epoch().count();
                    std::memcpy (frame.data(), &i, sizeof i);
                    std::memcpy (frame.data() + 8, &now, sizeof now);

                    if (::send (ends[way], frame.data(), frame.size(), 0) == (ssize_t) frame.size())
                        ++sent[(size_t) way];

                    // The sender's own pace: how the frames come into the link.
                    if (c.spacingMs > 0)
                        std::this_thread::sleep_for (std::chrono::milliseconds (c.spacingMs));
                }
            };

            std::thread senders[2] = { std::thread (send, 0), std::thread (send, 1) };
            const auto deadline = Clock::now() + std::chrono::milliseconds (deadlineMs);
            std::vector<char> buffer (70000);

            const auto accounted = [&]
            {
                for (int way = 0; way < 2; ++way)
                {
                    const auto n = forwarder.counts (way);

                    if (n.frames != sent[(size_t) way] || n.delivered + n.lost + n.overflowed != n.frames
                        || ways[(size_t) way].received.size() != n.delivered)
                        return false;
                }

                return true;
            };

            const auto sendersDone = [&] { return sent[0] == (uint64_t) c.frames && sent[1] == (uint64_t) c.frames; };

            while (Clock::now() < deadline && ! (sendersDone() && accounted()))
            {
                // Side B's end receives what A sent, and the other way.
                pollfd entries[2] = { { b[1], POLLIN, 0 }, { a[0], POLLIN, 0 } };

                if (::poll (entries, 2, 20) <= 0)
                    continue;

                for (int way = 0; way < 2; ++way)
                {
                    for (;;)
                    {
                        const auto n = ::recv (entries[way].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);

                        if (n < 16)
                            break;

                        Received r;
                        Clock::rep sentAt = 0;
                        std::memcpy (&r.sequence, buffer.data(), 8);
                        std::memcpy (&sentAt, buffer.data() + 8, 8);
                        r.at = Clock::now();
                        r.delayMs = std::chrono::duration<double, std::milli> (r.at.time_since_epoch() - Clock::duration (sentAt)).count();
                        ways[(size_t) way].received.push_back (r);
                    }
                }
            }

            for (auto& sender : senders)
                sender.join();

            EXPECT_TRUE (accounted()) << c.name << ": " << forwarder.describeCounts();
            counts[0] = forwarder.counts (0);
            counts[1] = forwarder.counts (1);
        }

        for (int way = 0; way < 2; ++way)
            ways[(size_t) way].sent = sent[(size_t) way];

        ::close (a[0]);
        ::close (b[1]);
        return ways;
    }

    bool inOrder (const Way& way)
    {
        return std::is_sorted (way.received.begin(), way.received.end(),
                               [] (const Received& x, const Received& y) { return x.sequence < y.sequence; })
            && std::adjacent_find (way.received.begin(), way.received.end(),
                                   [] (const Received& x, const Received& y) { return x.sequence == y.sequence; })
                   == way.received.end();
    }

    /** Bits a second as the frames came out: the frame size over the least-squares slope of
        the arrival times against the frames' order, which one frame late on a loaded machine
        hardly moves. */
    double measuredRate (const Way& way, int frameBytes)
    {
        const auto n = (double) way.received.size();

        if (n < 2)
            return 0;

        double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;

        for (size_t i = 0; i < way.received.size(); ++i)
        {
            const double x = (double) i;
            const double y = std::chrono::duration<double> (way.received[i].at - way.received.front().at).count();
            sumX += x;
            sumY += y;
            sumXY += x * y;
            sumXX += x * x;
        }

        const double secondsPerFrame = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
        return secondsPerFrame > 0 ? frameBytes * 8.0 / secondsPerFrame : 0;
    }
}

using namespace SimLinkForwarderTestDetail;

TEST (SimLinkForwarder, DelaysEachFrameWithJitterInOrderLosesItsShareAndPacesToItsRateBothWays)
{
    // Under a loaded machine a frame may come later than its due time (the forwarder's and the
    // reader's threads wait for a core); never earlier.
    constexpr double slackMs = 80;
    const Case cases[] = {
        // delay 50 ms ± 20 ms, frames 5 ms apart: closer than the jitter, so order is kept by
        // holding a frame behind the one before it.
        { "delay", { 50, 20, 0, 0, 64 * 1024, 7 }, 200, 64, 5 },
        { "loss", { 0, 0, 0.03, 0, 64 * 1024, 11 }, 3000, 64, 0 },
        // 600 frames of 1,000 bytes at 8 Mbit/s: 0.6 s on the wire, a queue that holds them all.
        { "rate", { 0, 0, 0, 8000000, 1 << 20, 13 }, 600, 1000, 0 },
        // The same burst into a queue of 50,000 bytes: what finds it full is lost.
        { "queue", { 0, 0, 0, 8000000, 50000, 17 }, 300, 1000, 0 },
        // The site's link, the online tests' own.
        { "site", SimLinkShape::site(), 400, 200, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimLinkForwarder::Counts counts[2];
        const auto ways = carry (c, counts);

        for (int way = 0; way < 2; ++way)
        {
            SCOPED_TRACE (way == 0 ? "A to B" : "B to A");
            const auto& w = ways[(size_t) way];
            ASSERT_EQ (w.sent, (uint64_t) c.frames);
            ASSERT_FALSE (w.received.empty());
            EXPECT_TRUE (inOrder (w));

            double least = 1e9, most = 0, sum = 0;

            for (const auto& r : w.received)
            {
                least = std::min (least, r.delayMs);
                most = std::max (most, r.delayMs);
                sum += r.delayMs;
            }

            const double mean = sum / (double) w.received.size();
            const double lostShare = (double) counts[way].lost / (double) w.sent;
            const double rate = measuredRate (w, c.frameBytes);
            std::cout << c.name << (way == 0 ? " A->B" : " B->A") << ": " << w.received.size() << " of " << w.sent << " frames, delay "
                      << least << " to " << most << " ms (mean " << mean << "), " << lostShare * 100 << " % lost, "
                      << counts[way].overflowed << " to a full queue, " << rate / 1e6 << " Mbit/s" << std::endl;

            // Delay: never before the least the shape allows; within the most, give or take a
            // loaded machine's slack.
            const auto& s = c.shape;
            const double serialisedMs = s.bitsPerSecond > 0 ? c.frameBytes * 8.0 * 1000.0 / (double) s.bitsPerSecond : 0;
            EXPECT_GE (least, s.delayMs - s.jitterMs + serialisedMs - 0.5);

            if (c.spacingMs > serialisedMs)
                EXPECT_LE (most, s.delayMs + s.jitterMs + serialisedMs + slackMs);

            if (s.jitterMs > 0)
            {
                // The jitter is there: delays spread over most of its width.
                EXPECT_GE (most - least, s.jitterMs);
                EXPECT_GE (mean, s.delayMs - s.jitterMs / 2.0);
                EXPECT_LE (mean, s.delayMs + s.jitterMs + slackMs / 2);
            }

            // Loss: the share drawn, within four standard deviations of a binomial draw; every
            // frame that is neither lost nor turned away by a full queue comes.
            const double spread = 4 * std::sqrt (s.lossShare * (1 - s.lossShare) / (double) w.sent);
            EXPECT_NEAR (lostShare, s.lossShare, spread + 1e-9);
            EXPECT_EQ (w.received.size(), w.sent - counts[way].lost - counts[way].overflowed);

            // Rate: never faster than the shape's, but for how closely a loaded machine's
            // arrival times show it; as fast, but for a loaded machine, while a backlog waits.
            // (Measured over many frames only: a reader late at the start of the queue case's
            // 50 takes them in a burst.)
            if (s.bitsPerSecond > 0 && w.received.size() >= 300)
            {
                EXPECT_LE (rate, s.bitsPerSecond * 1.05);

                if (s.lossShare == 0 && c.spacingMs == 0)
                    EXPECT_GE (rate, s.bitsPerSecond * 0.7);
            }

            if (std::string (c.name) == "queue")
            {
                // About the queue's 50 frames get through; the rest of the burst is turned away.
                EXPECT_GE (counts[way].overflowed, 150u);
                EXPECT_GE (w.received.size(), 45u);
            }
            else
            {
                EXPECT_EQ (counts[way].overflowed, 0u);
            }
        }
    }
}
