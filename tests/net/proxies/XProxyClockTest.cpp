#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XProxyClock.h"

#include <memory>
#include <vector>

namespace XProxyClockTestDetail
{
    /** A thread that sleeps once on the proxy clock and records how that sleep ended. */
    class Sleeper : public juce::Thread
    {
    public:
        explicit Sleeper (int sleepMs) : juce::Thread ("Clock_Sleeper"), ms (sleepMs) {}
        ~Sleeper() override { stopThread (5000); }

        void run() override
        {
            const bool slept = XProxyClock::XsleepMs (ms);

            // Read before the result is published: the test may remove its clock after that.
            woke = XProxyClock::XnowMs();
            result = slept ? 1 : 0;
        }

        const int ms;
        std::atomic<int> result { -1 };
        std::atomic<juce::int64> woke { 0 };
    };
}

using namespace XProxyClockTestDetail;

class XProxyClockTest : public ProxyFixture {};

TEST_F (XProxyClockTest, AnAdvanceWakesOnlyTheSleepsItsTimeHasReached)
{
    XProxyClock::XScopedManualClock clock (5000);
    std::vector<std::unique_ptr<Sleeper>> sleepers;

    for (int ms : { 30, 10, 20, 10, 0 })
        sleepers.push_back (std::make_unique<Sleeper> (ms));

    for (auto& s : sleepers)
        s->startThread();

    // A sleep of 0 returns at once; the four others wait.
    ASSERT_TRUE (waitUntil ([&] { return sleepers[4]->result.load() == 1 && XProxyClock::XgetSleeperCount() == 4; }));

    // Each step of the table: the advance, then which sleeps have ended (and at what time).
    struct Step { int advanceMs; std::vector<int> ended; int stillSleeping; };
    const Step steps[] = {
        { 9,  {},        4 },   // 5009: nobody's time yet
        { 1,  { 1, 3 },  2 },   // 5010: both sleeps of 10 ms, not the others
        { 15, { 2 },     1 },   // 5025: past the 20 ms sleep
        { 5,  { 0 },     0 },   // 5030: the last one
    };

    std::vector<int> ended;

    for (const auto& step : steps)
    {
        clock.XadvanceMs (step.advanceMs);

        for (int index : step.ended)
            ended.push_back (index);

        ASSERT_TRUE (waitUntil ([&] { return XProxyClock::XgetSleeperCount() == step.stillSleeping; })) << step.advanceMs;

        for (size_t i = 0; i < 4; ++i)
        {
            const bool shouldHaveEnded = std::find (ended.begin(), ended.end(), (int) i) != ended.end();
            ASSERT_TRUE (waitUntil ([&] { return (sleepers[i]->result.load() == 1) == shouldHaveEnded; })) << "sleeper " << i;
        }
    }

    EXPECT_EQ (sleepers[1]->woke.load(), 5010);
    EXPECT_EQ (sleepers[2]->woke.load(), 5025);
    EXPECT_EQ (sleepers[0]->woke.load(), 5030);
}

TEST_F (XProxyClockTest, AnExitRequestOrTheClockGoingEndsASleepEarly)
{
    Sleeper asked (1000), orphaned (1000);

    {
        XProxyClock::XScopedManualClock clock;
        asked.startThread();
        orphaned.startThread();
        ASSERT_TRUE (waitUntil ([] { return XProxyClock::XgetSleeperCount() == 2; }));

        // Asked to end: the sleep gives up with false, without the clock moving.
        asked.signalThreadShouldExit();
        ASSERT_TRUE (waitUntil ([&] { return asked.result.load() == 0; }));
        EXPECT_EQ (orphaned.result.load(), -1);
    }

    // The manual clock went: the other sleep ends rather than waiting on a clock that no
    // longer exists.
    ASSERT_TRUE (waitUntil ([&] { return orphaned.result.load() != -1; }));
    EXPECT_EQ (orphaned.result.load(), 1);
    EXPECT_EQ (XProxyClock::XgetSleeperCount(), 0);
}
