#include "net/XTCPClient.h"
#include "net/NetTestSupport.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>

namespace XTCPClientTestDetail
{
    /** Answers every request with "re:" and the request. */
    void answerRequests (int fd)
    {
        NetTestPeer::serveChunks (fd, [fd] (const std::string& request) { NetTestPeer::sendAll (fd, "re:" + request); });
    }
}

using XTCPClientTest = NetFixture;

TEST_F (XTCPClientTest, RequestsShareOneConnectionUntilTheIdleTicksCloseIt)
{
    TestTCPPeer peer ([] (int fd) { XTCPClientTestDetail::answerRequests (fd); });

    XTCPClient pool;
    pool.XstartClient();
    char reply[64] = {};

    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "one", 3, reply, 6, false, false, 0), 6);
    EXPECT_EQ (bytesOf (reply, 6), "re:one");
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "two", 3, reply, 6, false, false, 0), 6);
    EXPECT_EQ (bytesOf (reply, 6), "re:two");
    EXPECT_EQ (peer.accepted, 1);

    // Idle 1000 and 2000 ms keep it; at 3000 ms (third tick) it is closed and removed.
    pool.XtimerCallback();
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 1);
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 0);

    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "three", 5, reply, 8, false, false, 0), 8);
    EXPECT_TRUE (waitUntil ([&] { return peer.accepted == 2; }));

    // Kept connections survive any number of idle ticks; idle time-out -1 removes them anyway.
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", peer.port, false, "keep", 4));
    for (int i = 0; i < 5; ++i)
        pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 1);
    pool.idleTimeout = -1;
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 0);

    // A message of length 0 counts as sent.
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", peer.port, true, nullptr, 0));
    pool.XstopClient();
}

TEST_F (XTCPClientTest, ReplyEndsAtTheTerminatorOrAFullBufferAndStaleInputIsDiscarded)
{
    TestTCPPeer peer ([&] (int fd)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (NetTestPeer::receiveSome (fd, 2000).empty())
                return;

            NetTestPeer::sendAll (fd, "ok\r");

            // Unsolicited bytes after the first reply, waiting when the next request comes.
            if (i == 0)
            {
                juce::Thread::sleep (100);
                NetTestPeer::sendAll (fd, "stale");
            }
        }
    });

    XTCPClient pool;
    pool.XstartClient();
    char reply[100] = {};

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "q", 1, reply, sizeof (reply), false, true, 0x0D), 3);
    EXPECT_EQ (bytesOf (reply, 3), "ok\r");
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u) << "the terminator ends the read";

    juce::Thread::sleep (300);
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "q", 1, reply, sizeof (reply), true, true, 0x0D), 3);
    EXPECT_EQ (bytesOf (reply, 3), "ok\r") << "the stale bytes were read away before the request";

    // Without the terminator rule the read waits until the buffer is full.
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "q", 1, reply, 3, false, false, 0), 3);
    EXPECT_EQ (bytesOf (reply, 3), "ok\r");
    pool.XstopClient();
}

TEST_F (XTCPClientTest, AReplyCutShortReturnsTheCountReadSaysWhatEndedItAndTheConnectionIsReplaced)
{
    // The peer sends two bytes of the reply, then stays silent or closes the connection: the
    // time-out line says which, and a closed link ends the wait at once.
    struct Case { const char* what; bool closes; int budgetMs; const char* ended; double atMostSeconds; };
    const Case cases[] = {
        { "silent", false, 300, "no whole reply within 300 ms", 1.3 },
        { "closing", true, 5000, "the peer closed the connection", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestTCPPeer peer ([&] (int fd)
        {
            NetTestPeer::receiveSome (fd, 1000);
            NetTestPeer::sendAll (fd, "pa");

            if (c.closes)
                ::shutdown (fd, SHUT_RDWR);

            NetTestPeer::closedWithin (fd, 3000);
        });

        XTCPClient pool;
        pool.replyPollBudgetMs = c.budgetMs;
        pool.XstartClient();
        char reply[16] = {};
        const auto line = "XTCPClientConnection->XsendMessageAndGetReply: Timeout on waiting for remote reply. Only 2 bytes read from 127.0.0.1:"
                        + juce::String (peer.port) + ": " + c.ended + ", ";
        const auto began = juce::Time::getMillisecondCounterHiRes();

        EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "q", 1, reply, sizeof (reply), false, false, 0), 2);
        EXPECT_LT ((juce::Time::getMillisecondCounterHiRes() - began) / 1000.0, c.atMostSeconds);
        EXPECT_EQ (logCount (line), 1);

        // The closed connection is removed at the next tick; the next request connects afresh.
        pool.XtimerCallback();
        EXPECT_EQ (pool.XgetConnectionCount(), 0);
        pool.XsendMessage ("127.0.0.1", peer.port, true, "x", 1);
        EXPECT_TRUE (waitUntil ([&] { return peer.accepted == 2; }));
        pool.XstopClient();
    }
}

TEST_F (XTCPClientTest, ExchangesOfOneConnectionTakeItInTurnAndABudgetBoundsTheWaitForTheTurn)
{
    // Answers each request after 100 ms, "hold" after 2 s, and records what came.
    std::mutex mutex;
    std::string requests;
    TestTCPPeer peer ([&] (int fd)
    {
        NetTestPeer::serveChunks (fd, [&] (const std::string& request)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                requests += request + " ";
            }

            juce::Thread::sleep (request == "hold" ? 2000 : 100);
            NetTestPeer::sendAll (fd, "re:" + request);
        });
    });
    const auto seen = [&] { const std::lock_guard<std::mutex> lock (mutex); return requests; };

    XTCPClient pool;
    pool.XstartClient();
    const auto exchange = [&] (const std::string& request, int budgetMs, std::string& answer)
    {
        char reply[16] = {};
        const int got = pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, request.data(), (unsigned int) request.size(), reply,
                                                      (unsigned int) request.size() + 3, false, false, 0, {}, budgetMs);
        answer.assign (reply, (size_t) juce::jmax (got, 0));
        return got;
    };

    // 1. Another thread's exchanges back to back, as a transfer's segments go: one asked
    // meanwhile is served after the exchange under way, well within its budget.
    std::atomic<bool> stop { false };
    std::atomic<int> served { 0 };
    std::thread transfer ([&]
    {
        for (std::string answer; ! stop && exchange ("t", -1, answer) == 4 && answer == "re:t";)
            ++served;
    });
    ASSERT_TRUE (waitUntil ([&] { return served >= 2; }));
    std::string answer;
    const auto asked = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (exchange ("m", 1000, answer), 4);
    EXPECT_EQ (answer, "re:m");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 600.0);
    stop = true;
    transfer.join();

    // 2. Behind an exchange that waits 2 s, one with a budget of 500 ms gives up in about that
    // time, sending nothing; the held exchange gets its own reply.
    std::thread holder ([&] { std::string held; EXPECT_EQ (exchange ("hold", -1, held), 7); EXPECT_EQ (held, "re:hold"); });
    ASSERT_TRUE (waitUntil ([&] { return seen().find ("hold") != std::string::npos; }));
    const auto queued = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (exchange ("late", 500, answer), -1);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - queued;
    EXPECT_GE (waited, 450.0);
    EXPECT_LT (waited, 1200.0);
    holder.join();
    EXPECT_EQ (seen().find ("late"), std::string::npos);
    EXPECT_EQ (logCount ("before this one's turn: nothing sent to 127.0.0.1:" + juce::String (peer.port)), 1);
    EXPECT_EQ (exchange ("next", 1000, answer), 7) << "the connection serves the next exchange";
    pool.XstopClient();
}

TEST_F (XTCPClientTest, RefusedEndpointIsNotTriedAgainForThirtyTicks)
{
    const int port = NetTestPeer::closedPort();
    XTCPClient pool;
    pool.XstartClient();
    char reply[4] = {};
    const juce::String connectLine ("XTCPClientConnection->XTCPClientConnection: Cannot form connection to remore host 127.0.0.1:" + juce::String (port));

    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", port, true, "q", 1, reply, 4, false, false, 0), -1);
    EXPECT_EQ (logCount (connectLine), 1);
    EXPECT_EQ (logCount ("XTCPClient->XsendMessageAndGetReply: Failed to get connection! Aborted!"), 1);

    for (int tick = 1; tick < 30; ++tick)
    {
        pool.XtimerCallback();
        EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", port, true, "q", 1, reply, 4, false, false, 0), -1);
    }

    EXPECT_EQ (logCount (connectLine), 1) << "no connect attempt while refused";
    pool.XtimerCallback();
    EXPECT_FALSE (pool.XsendMessage ("127.0.0.1", port, true, "q", 1));
    EXPECT_EQ (logCount (connectLine), 2) << "the 30th tick lifts the refusal";

    EXPECT_FALSE (XTCPClient::XtestTCPConnection ("127.0.0.1", port));
    pool.XstopClient();
}

TEST_F (XTCPClientTest, StopWaitsForAnExchangeInProgressAndRefusesLaterRequests)
{
    TestTCPPeer peer ([&] (int fd)
    {
        if (NetTestPeer::receiveSome (fd, 2000).empty())
            return;

        juce::Thread::sleep (1200);
        NetTestPeer::sendAll (fd, "late");
    });

    EXPECT_TRUE (XTCPClient::XtestTCPConnection ("127.0.0.1", peer.port));

    XTCPClient pool;
    pool.XstartClient();
    std::atomic<int> result { -2 };
    std::thread caller ([&]
    {
        char reply[4] = {};
        result = pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "q", 1, reply, 4, false, false, 0);
    });

    ASSERT_TRUE (waitUntil ([&] { return pool.XgetConnectionCount() == 1; }));
    juce::Thread::sleep (100);
    pool.XstopClient();
    EXPECT_EQ (result, 4) << "stop returned only after the exchange gave the connection back";
    caller.join();

    EXPECT_FALSE (pool.XsendMessage ("127.0.0.1", peer.port, true, "q", 1));
    EXPECT_EQ (logCount ("XTCPClient->xgetConnection: TCP client service NOT running or exiting!"), 1);
}

namespace XTCPClientTestDetail
{
    /** A listener whose accept queue is full: the handshakes of further connects are dropped, so
        each of them waits for its time-out. */
    struct StallingListener
    {
        StallingListener()
        {
            ::listen (listener, 0);

            for (int i = 0; i < 3; ++i)
            {
                const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                sockaddr_in address {};
                address.sin_family = AF_INET;
                address.sin_port = htons ((uint16_t) port);
                address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
                ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
                fillers.push_back (fd);
            }
        }

        ~StallingListener()
        {
            for (int fd : fillers)
                ::close (fd);

            ::close (listener);
        }

        /** Connects to 127.0.0.1 at the port still waiting for their handshake, asked of the kernel
            in one socket-diagnostics dump: unlike a read of /proc/net/tcp, which other processes'
            sockets can make count an entry twice or miss one, the filtered dump is one pass. */
        int waitingConnects() const
        {
            const int diag = ::socket (AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);

            if (diag < 0)
                return -1;

            struct
            {
                nlmsghdr header;
                inet_diag_req_v2 request;
            } message {};

            message.header.nlmsg_len = sizeof (message);
            message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
            message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
            message.request.sdiag_family = AF_INET;
            message.request.sdiag_protocol = IPPROTO_TCP;
            message.request.idiag_states = 1u << 2; // SYN_SENT only
            message.request.id.idiag_dport = htons ((uint16_t) port);

            int count = -1;

            if (::send (diag, &message, sizeof (message), 0) == (ssize_t) sizeof (message))
            {
                count = 0;
                alignas (nlmsghdr) char buffer[16384];

                for (bool done = false; ! done;)
                {
                    const auto received = ::recv (diag, buffer, sizeof (buffer), 0);

                    if (received <= 0)
                    {
                        count = -1;
                        break;
                    }

                    auto remaining = (int) received;

                    // What NLMSG_OK checks, with the signs of both sides alike.
                    const auto whole = [&] (const nlmsghdr* h)
                    {
                        return remaining >= (int) sizeof (nlmsghdr) && h->nlmsg_len >= sizeof (nlmsghdr)
                               && h->nlmsg_len <= (unsigned int) remaining;
                    };

                    for (auto* header = reinterpret_cast<nlmsghdr*> (buffer); whole (header);
                         header = NLMSG_NEXT (header, remaining))
                    {
                        if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR)
                        {
                            done = true;
                            count = header->nlmsg_type == NLMSG_DONE ? count : -1;
                            break;
                        }

                        const auto* socketInfo = static_cast<const inet_diag_msg*> (NLMSG_DATA (header));

                        if (socketInfo->id.idiag_dport == htons ((uint16_t) port)
                            && socketInfo->id.idiag_dst[0] == htonl (INADDR_LOOPBACK))
                            ++count;
                    }
                }
            }

            ::close (diag);
            return count;
        }

        const int listener = ::socket (AF_INET, SOCK_STREAM, 0);
        const int port = NetTestPeer::bindLoopback (listener);
        std::vector<int> fillers;
    };
}

TEST_F (XTCPClientTest, AConnectWaitingForItsTimeOutHoldsUpNeitherTheTickNorOtherEndpoints)
{
    XTCPClientTestDetail::StallingListener stalling;
    TestTCPPeer peer ([] (int fd) { XTCPClientTestDetail::answerRequests (fd); });
    XTCPClient pool;
    pool.XstartClient();
    const int before = stalling.waitingConnects();
    ASSERT_GE (before, 0) << "the kernel's socket table could not be read";

    std::thread slow ([&] { pool.XsendMessage ("127.0.0.1", stalling.port, true, "q", 1); });
    ASSERT_TRUE (waitUntil ([&] { return stalling.waitingConnects() > before; }));

    // A second caller for the same endpoint waits for that connect instead of making its own.
    std::thread same ([&] { pool.XsendMessage ("127.0.0.1", stalling.port, true, "q", 1); });

    // Meanwhile the tick and another endpoint's exchange go on at once (they waited up to 3 s).
    const auto start = juce::Time::getMillisecondCounter();
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 0);
    char reply[8] = {};
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", peer.port, true, "hi", 2, reply, 5, false, false, 0), 5);
    EXPECT_EQ (bytesOf (reply, 5), "re:hi");
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u);
    EXPECT_EQ (stalling.waitingConnects(), before + 1);

    slow.join();
    same.join();
    EXPECT_EQ (logCount ("Cannot form connection to remore host 127.0.0.1:" + juce::String (stalling.port)), 1);
    EXPECT_EQ (pool.XgetConnectionCount(), 1);
    pool.XstopClient();
}

TEST_F (XTCPClientTest, AConnectWhoseHandshakesAreLostGivesUpAtTheLimitThePoolSets)
{
    XTCPClientTestDetail::StallingListener stalling;
    XTCPClient pool;
    pool.connectTimeoutMs = 1200;
    pool.XstartClient();
    const auto began = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (pool.XsendMessage ("127.0.0.1", stalling.port, true, "q", 1));
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - began) / 1000.0;
    EXPECT_GE (seconds, 1.1);
    EXPECT_LT (seconds, 2.5) << "the connect waited the default limit";
    EXPECT_EQ (logCount ("Cannot form connection to remore host 127.0.0.1:" + juce::String (stalling.port)), 1);
    pool.XstopClient();
}
