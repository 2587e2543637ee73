// A program of its own: it steps its own wall clock and moves its monotonic clock to just before
// a 32-bit millisecond counter wraps (TestWallClock answers the system's clock calls), as a step
// of the time of day or a long uptime would show them to the program.

#include "net/NetTestSupport.h"
#include "net/XTCPServer.h"
#include "net/XTCPVarnelClient.h"
#include "services/XMonotonicClock.h"
#include "support/TestWallClock.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>

namespace XClockStepTestDetail
{
    using TestWallClock::monotonicAheadMs;
    using TestWallClock::wallStepMs;

    constexpr long long hourMs = 60LL * 60 * 1000, dayMs = 24 * hourMs;

    struct Step
    {
        const char* name;
        long long ms;
    };

    constexpr Step steps[] = { { "set back an hour", -hourMs }, { "set forward a day", dayMs } };

    /** Milliseconds measured on the system's monotonic clock, which no step moves. */
    juce::int64 elapsedSince (juce::int64 start) { return XMonotonicClock::XsteadyMs() - start; }

    /** Steps the wall clock after the delay, on a thread of its own. */
    std::future<void> stepLater (long long stepMs, int afterMs)
    {
        return std::async (std::launch::async, [=]
        {
            juce::Thread::sleep (afterMs);
            wallStepMs += stepMs;
        });
    }

    /** A Varnel unit on loopback: requests whose index the rule answers with an empty text are
        left unanswered; every keep-alive is answered and its arrival noted. */
    struct Unit
    {
        explicit Unit (std::function<std::string (int index)> rule)
            : answer (std::move (rule)),
              peer ([this] (int fd)
              {
                  std::string pending;

                  NetTestPeer::serveChunks (fd, [&] (const std::string& data)
                  {
                      pending += data;

                      for (auto end = pending.find ('\r'); end != std::string::npos; end = pending.find ('\r'))
                      {
                          const auto request = pending.substr (0, end + 1);
                          pending.erase (0, end + 1);

                          if (request.rfind ("\x1bKeepAlive", 0) == 0)
                          {
                              {
                                  std::lock_guard<std::mutex> lock (mutex);
                                  keepAlives.push_back (XMonotonicClock::XsteadyMs());
                              }

                              NetTestPeer::sendAll (fd, "\x1bKeepAlive /Sys/Status:0\r");
                              continue;
                          }

                          const auto reply = answer (requests++);

                          if (! reply.empty())
                              NetTestPeer::sendAll (fd, reply);
                      }
                  });
              })
        {
        }

        std::vector<juce::int64> keepAliveTimes()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return keepAlives;
        }

        std::function<std::string (int)> answer;
        std::atomic<int> requests { 0 };
        std::mutex mutex;
        std::vector<juce::int64> keepAlives;
        TestTCPPeer peer;
    };

    int ask (XTCPVarnelClient& pool, int port, const std::string& request)
    {
        juce::MemoryBlock reply;
        unsigned int length = 0;
        return pool.XsendMessageAndGetReply (3, "127.0.0.1", port, false, request.data(), (unsigned int) request.size(), reply, length);
    }
}

class XClockStep : public NetFixture
{
protected:
    void TearDown() override
    {
        XClockStepTestDetail::wallStepMs = 0;
        NetFixture::TearDown();
    }
};

TEST_F (XClockStep, TheProgramsClockDoesNotFollowAStepOfTheWallClock)
{
    using namespace XClockStepTestDetail;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto wall = juce::Time::currentTimeMillis();
        const auto network = XNetworkUtility::XnowMs();
        const auto program = XMonotonicClock::XnowMs();
        wallStepMs += step.ms;

        // The wall clock moved (the step reaches the program), the clock of its waits did not.
        EXPECT_NEAR ((double) (juce::Time::currentTimeMillis() - wall), (double) step.ms, 1000.0);
        EXPECT_NEAR ((double) (XNetworkUtility::XnowMs() - network), 0.0, 1000.0);
        EXPECT_NEAR ((double) (XMonotonicClock::XnowMs() - program), 0.0, 1000.0);
        wallStepMs = 0;
    }
}

TEST_F (XClockStep, AVarnelRequestToASilentUnitEndsAtItsWaitAndTheNextIsAnsweredWhenTheWallClockSteps)
{
    using namespace XClockStepTestDetail;

    // The unit ignores its first request and answers the next. The first waits its 1,500 ms
    // and fails; the second, asked meanwhile, waits for its turn and is answered: the unit is
    // not blocked for the step's length.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        Unit unit ([] (int index) { return index == 0 ? std::string() : std::string ("\x1bOk /a:1\r"); });
        XTCPVarnelClient pool;
        pool.replyTimeoutMs = 1500;
        pool.XstartClient (nullptr, 0, false);

        const auto start = XMonotonicClock::XsteadyMs();
        auto first = std::async (std::launch::async, [&] { return ask (pool, unit.peer.port, "\x1bGet /a:0\r"); });
        auto stepped = stepLater (step.ms, 200);
        juce::Thread::sleep (300);
        auto second = std::async (std::launch::async, [&] { return ask (pool, unit.peer.port, "\x1bGet /a:0\r"); });

        ASSERT_EQ (first.wait_for (std::chrono::seconds (6)), std::future_status::ready) << "still waiting 6 s after its request";
        EXPECT_EQ (first.get(), -1);
        const auto ended = elapsedSince (start);
        EXPECT_GE (ended, 1400);
        EXPECT_LT (ended, 3500);

        ASSERT_EQ (second.wait_for (std::chrono::seconds (6)), std::future_status::ready);
        EXPECT_GT (second.get(), 0) << logText();
        stepped.wait();

        pool.XmarkAllConnectionsInactive();
        pool.XstopClient();
        wallStepMs = 0;
    }
}

TEST_F (XClockStep, KeepAlivesGoEveryFiveSecondsWhenTheWallClockSteps)
{
    using namespace XClockStepTestDetail;
    Unit unit ([] (int) { return std::string ("\x1bOk /a:1\r"); });
    XTCPVarnelClient pool;
    const std::string keepAlive = "\x1bKeepAlive \r";
    pool.XstartClient (keepAlive.data(), (unsigned int) keepAlive.size(), false);
    ASSERT_GT (ask (pool, unit.peer.port, "\x1bGet /a:0\r"), 0);

    // The first keep-alive as the link opens; the wall clock set back an hour after it, then
    // forward a day after the next: each next one 5 s after the one before.
    const auto period = XTCPVarnelClientConnection::C_keepAliveIntervalMs;
    ASSERT_TRUE (waitUntil ([&] { return unit.keepAliveTimes().size() >= 1; }, 3000));

    for (size_t k = 0; k < std::size (steps); ++k)
    {
        SCOPED_TRACE (steps[k].name);
        wallStepMs += steps[k].ms;
        ASSERT_TRUE (waitUntil ([&] { return unit.keepAliveTimes().size() >= k + 2; }, period + 2500)) << "no keep-alive within "
                                                                                                        << period + 2500 << " ms";
        const auto times = unit.keepAliveTimes();
        EXPECT_GE (times[k + 1] - times[k], period - 500);
        EXPECT_LE (times[k + 1] - times[k], period + 2000);
    }

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

TEST_F (XClockStep, AMessageDeadlineAndAGraceEndAtTheirOwnTimeWhenTheWallClockSteps)
{
    using namespace XClockStepTestDetail;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const std::string answer = "\x1bOk \r";

        struct Answering : XServerListener
        {
            void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
            void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
            void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override {}
            void XtcpMessageHandler (int, juce::MemoryBlock&, unsigned int, juce::MemoryBlock& reply, unsigned int* length, unsigned char*) override
            {
                reply.replaceAll ("\x1bOk \r", 5);
                *length = 5;
            }
        } listener;

        RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Varnel);
        ASSERT_TRUE (started.ok);
        auto& server = started.server;
        server.frameDeadlineMs = 1000;
        server.connectionLimit = 1;
        const auto port = server.XgetPort();

        // A message begun and never ended is closed at its 1 s deadline from its first byte.
        const auto start = XMonotonicClock::XsteadyMs();
        const int partial = NetTestPeer::connectTo (port);
        NetTestPeer::sendAll (partial, "\x1bGet /a");
        auto stepped = stepLater (step.ms, 200);
        EXPECT_TRUE (NetTestPeer::closedWithin (partial, 4000));
        const auto closed = elapsedSince (start);
        EXPECT_GE (closed, 900);
        EXPECT_LT (closed, 3000);
        ::close (partial);
        stepped.wait();
        ASSERT_TRUE (waitUntil ([&] { server.XtimerCallback(); return server.XgetProcessorCount() == 0; }));

        // A silent connection keeps the only place for its 2 s grace, then a newcomer that waits
        // for it is answered.
        // (Addresses of their own: 127.0.0.1 ended a connection before it spoke just now.)
        const auto silentFrom = XMonotonicClock::XsteadyMs();
        const int silent = NetTestPeer::connectFrom ("127.0.0.2", port);
        ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == 1; }));
        wallStepMs += step.ms;
        const int newcomer = NetTestPeer::connectFrom ("127.0.0.3", port);
        NetTestPeer::sendAll (newcomer, "\x1bKeepAlive \r");
        EXPECT_EQ (NetTestPeer::receiveSome (newcomer, 4000, answer.size()), answer);
        const auto answered = elapsedSince (silentFrom);
        EXPECT_GE (answered, XTCPServer::C_defaultGraceMs - 100);
        EXPECT_LT (answered, XTCPServer::C_defaultGraceMs + 1500);
        ::close (silent);
        ::close (newcomer);
        wallStepMs = 0;
    }
}

//==============================================================================
// The monotonic clock just before a 32-bit millisecond counter of it wraps (49.7 days of
// uptime): a suite of its own, so that no other test meets the wrap.
class XClockWrap : public NetFixture
{
};

TEST_F (XClockWrap, ASocketsWaitRunsItsTimeAcrossTheWrapOfA32BitCounter)
{
    using namespace XClockStepTestDetail;

    // The counter wraps 300 ms from now (the clock is set back once the test is over, so that
    // the test's own time reads right).
    const auto counter = (long long) juce::Time::getMillisecondCounter();
    const auto ahead = (1LL << 32) - counter - 300;
    monotonicAheadMs += ahead;
    const juce::ScopeGuard back { [ahead] { monotonicAheadMs -= ahead; } };
    const auto before = juce::Time::getMillisecondCounter();
    ASSERT_GT (before, 0xFFFFFF00u - 1000u);

    // A writability wait on a connection whose peer reads nothing: full, the socket is not
    // writable, and the wait is its full second.
    std::optional<TestTCPPeer> peer;
    peer.emplace ([] (int fd) { NetTestPeer::closedWithin (fd, 5000); });
    XStreamSocket socket;
    ASSERT_TRUE (socket.connect ("127.0.0.1", peer->port, 2000));
    const std::string block (65536, 'x');

    for (int i = 0; i < 4096 && socket.write (block.data(), (int) block.size()) > 0; ++i)
    {
    }

    const auto start = XMonotonicClock::XsteadyMs();
    EXPECT_EQ (socket.waitUntilReady (false, 1000), 0);
    const auto waited = elapsedSince (start);
    EXPECT_GE (waited, 950) << "ended at once across the wrap";
    EXPECT_LT (waited, 3000);
    EXPECT_LT (juce::Time::getMillisecondCounter(), before) << "the counter wrapped meanwhile";
    socket.close();
    peer.reset();
}
