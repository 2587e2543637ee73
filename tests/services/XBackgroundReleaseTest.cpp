#include "services/XBackgroundRelease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace XBackgroundReleaseTestSupport
{
    /** Records, as it is freed, its number and the thread that freed it; it may first wait for a
        go-ahead (for at most a few seconds, so that a free on the caller's thread shows as a
        wait that ran out rather than a hang). */
    struct Recorded
    {
        struct Log
        {
            std::mutex mutex;
            std::vector<int> freed;
            std::vector<std::thread::id> threads;
            bool waitRanOut = false;
        };

        Recorded (Log& l, int n, std::shared_future<void> goAhead = {}) : log (l), number (n), go (std::move (goAhead)) {}

        ~Recorded()
        {
            const bool ranOut = go.valid() && go.wait_for (std::chrono::seconds (5)) != std::future_status::ready;
            const std::lock_guard<std::mutex> hold (log.mutex);
            log.freed.push_back (number);
            log.threads.push_back (std::this_thread::get_id());
            log.waitRanOut = log.waitRanOut || ranOut;
        }

        Log& log;
        int number;
        std::shared_future<void> go;
    };
}

using XBackgroundReleaseTestSupport::Recorded;

TEST (XBackgroundReleaseTest, TheCallerGoesOnWhileAnotherThreadFreesAndTheStopWaitsForIt)
{
    Recorded::Log log;
    std::promise<void> goAhead;

    // The thing's destructor waits for a go-ahead given only after the release returned.
    XBackgroundRelease::Xrelease (std::make_unique<Recorded> (log, 1, goAhead.get_future().share()));
    goAhead.set_value();
    XBackgroundRelease::XshutDown();

    const std::lock_guard<std::mutex> hold (log.mutex);
    ASSERT_EQ (log.freed, std::vector<int> { 1 });
    EXPECT_FALSE (log.waitRanOut) << "the release waited for the free";
    EXPECT_NE (log.threads.front(), std::this_thread::get_id());
}

TEST (XBackgroundReleaseTest, TheStopFreesEverythingQueuedInOrderAndALaterReleaseStartsAgain)
{
    Recorded::Log log;
    std::promise<void> goAhead;

    // The first one holds the worker until all the others are queued behind it.
    XBackgroundRelease::Xrelease (std::make_unique<Recorded> (log, 0, goAhead.get_future().share()));

    for (int n = 1; n < 200; ++n)
        XBackgroundRelease::Xrelease (std::make_unique<Recorded> (log, n));

    goAhead.set_value();
    XBackgroundRelease::XshutDown();

    {
        const std::lock_guard<std::mutex> hold (log.mutex);
        ASSERT_EQ (log.freed.size(), 200u);

        for (int n = 0; n < 200; ++n)
            EXPECT_EQ (log.freed[(size_t) n], n);
    }

    std::promise<void> again;
    XBackgroundRelease::Xrelease (std::make_unique<Recorded> (log, 200, again.get_future().share()));
    again.set_value();
    XBackgroundRelease::XshutDown();
    XBackgroundRelease::XshutDown();   // a second stop finds nothing to do

    const std::lock_guard<std::mutex> hold (log.mutex);
    ASSERT_EQ (log.freed.size(), 201u);
    EXPECT_FALSE (log.waitRanOut);
    EXPECT_NE (log.threads.back(), std::this_thread::get_id());
}

TEST (XBackgroundReleaseTest, ReleasesFromManyThreadsBesideStopsAreEachFreedOnce)
{
    Recorded::Log log;
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&log, t] {
            for (int n = 0; n < 500; ++n)
            {
                XBackgroundRelease::Xrelease (std::make_unique<Recorded> (log, t * 1000 + n));

                if (n % 100 == 99)
                    XBackgroundRelease::XshutDown();
            }
        });

    for (auto& t : threads)
        t.join();

    XBackgroundRelease::XshutDown();

    const std::lock_guard<std::mutex> hold (log.mutex);
    auto freed = log.freed;
    std::sort (freed.begin(), freed.end());
    ASSERT_EQ (freed.size(), 2000u);
    EXPECT_EQ (std::adjacent_find (freed.begin(), freed.end()), freed.end());
}
