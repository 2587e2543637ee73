#include "net/XNetworkTimerManager.h"
#include "net/NetTestSupport.h"
#include "support/TestProcess.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <thread>

namespace XNetworkTimerManagerTestDetail
{
    struct RecordingListener : XNetworkTimerListener
    {
        RecordingListener (char nameToUse, std::string& logToUse) : name (nameToUse), calls (logToUse) {}

        void XtimerCallback() override
        {
            calls += name;

            if (onCall)
                onCall();
        }

        char name;
        std::string& calls;
        std::function<void()> onCall;
    };

    /** A thread that needs the given time to end once asked to. */
    struct SlowThread : juce::Thread
    {
        SlowThread (int stopDelayMs, std::string& order, std::mutex& mutex, char name, std::atomic<int>* deletedCount = nullptr)
            : juce::Thread ("slow"), delay (stopDelayMs), stopped (order), lock (mutex), id (name), deleted (deletedCount) {}

        ~SlowThread() override
        {
            if (deleted != nullptr)
                ++*deleted;
        }

        void run() override
        {
            while (! threadShouldExit())
                wait (5);

            juce::Thread::sleep (delay);
            std::lock_guard<std::mutex> guard (lock);
            stopped += id;
        }

        int delay;
        std::string& stopped;
        std::mutex& lock;
        char id;
        std::atomic<int>* deleted;
    };
}

// Each test shuts the tick and the clean-up thread down, which is final for the process.
ZUDAZEV_TEST_OWN_PROCESS (XNetworkTimerManagerTest);

/** These tests use the real tick, so they do not take NetFixture's manual ticking. */
class XNetworkTimerManagerTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        enableLog();
    }

    int logCountOf (const juce::String& text) const
    {
        return countOccurrences (logText(), text);
    }

    void TearDown() override
    {
        XNetworkTimerManager::XshutdownInstance();
        XNetworkThreadCleanupManager::XshutdownInstance();
        ServicesFixture::TearDown();
    }
};

TEST_F (XNetworkTimerManagerTest, TickCallsListenersLastRegisteredFirstAndSurvivesRemovalDuringTheTick)
{
    using namespace XNetworkTimerManagerTestDetail;
    auto* manager = XNetworkTimerManager::XgetInstance();
    ASSERT_NE (manager, nullptr);

    std::string calls;
    RecordingListener a ('A', calls), b ('B', calls), c ('C', calls), unregistered ('X', calls);
    manager->XaddTimerListener (&a);
    manager->XaddTimerListener (&b);
    manager->XaddTimerListener (&b); // a duplicate is ignored
    manager->XaddTimerListener (&c);
    manager->XremoveTimerListener (&unregistered);
    manager->XaddTimerListener (nullptr);

    // The watchdog thread clears the start-up stop flag as soon as it runs.
    ASSERT_TRUE (waitUntil ([&] { calls.clear(); manager->timerCallback(); return ! calls.empty(); }));
    EXPECT_EQ (calls, "CBA");

    b.onCall = [&] { manager->XremoveTimerListener (&b); };
    calls.clear();
    manager->timerCallback();
    EXPECT_EQ (calls, "CBA");

    calls.clear();
    manager->timerCallback();
    EXPECT_EQ (calls, "CA");

    // The real tick runs on the message thread once a second.
    calls.clear();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2300);
    EXPECT_GE (calls.size(), 2u);
    EXPECT_EQ (calls.substr (0, 2), "CA");

    manager->XremoveTimerListener (&a);
    manager->XremoveTimerListener (&c);
}

TEST_F (XNetworkTimerManagerTest, ListenersRunOutsideTheManagersLocksAndARemovalWaitsOnlyForItsOwnListener)
{
    using namespace XNetworkTimerManagerTestDetail;
    auto* manager = XNetworkTimerManager::XgetInstance();
    ASSERT_NE (manager, nullptr);

    std::string calls;
    RecordingListener other ('O', calls), taker ('T', calls), slow ('S', calls), late ('L', calls);
    manager->XaddTimerListener (&other);
    manager->XaddTimerListener (&taker);
    ASSERT_TRUE (waitUntil ([&] { calls.clear(); manager->timerCallback(); return ! calls.empty(); }));

    // A thread holds a lock while it unregisters another listener, and the listener being
    // called needs that lock (a proxy's tick takes its own lock, which a service thread may hold
    // while it unregisters something). A removal that waited for the whole tick would wait for
    // the listener, which waits for the removal's thread.
    std::mutex shared;
    std::atomic<bool> takerEntered { false }, threadHolds { false };
    bool tookInTime = false;

    taker.onCall = [&]
    {
        takerEntered = true;
        waitUntil ([&] { return threadHolds.load(); }, 5000);

        if (waitUntil ([&] { return shared.try_lock(); }, 3000))
        {
            tookInTime = true;
            shared.unlock();
        }
    };

    std::thread remover ([&]
    {
        waitUntil ([&] { return takerEntered.load(); }, 5000);
        const std::lock_guard<std::mutex> hold (shared);
        threadHolds = true;
        XNetworkTimerManager::XunregisterTimerListener (&other);
    });

    calls.clear();
    manager->timerCallback();
    remover.join();
    EXPECT_TRUE (tookInTime) << "the removal held its thread until the tick ended";
    EXPECT_EQ (calls, "T") << "a listener removed during the tick is not called after its removal";

    // A listener unregisters itself and registers another from its call, as a proxy going
    // offline does, through the entry points a thread would use.
    taker.onCall = [&]
    {
        XNetworkTimerManager::XunregisterTimerListener (&taker);
        XNetworkTimerManager::XregisterTimerListener (&late);
    };
    calls.clear();
    manager->timerCallback();
    EXPECT_EQ (calls, "T");
    calls.clear();
    manager->timerCallback();
    EXPECT_EQ (calls, "L");

    // A removal on another thread while the listener is being called returns only once the call
    // has ended, so the listener's owner may free it at once.
    std::atomic<bool> slowEntered { false }, inSlowCall { false }, calledAfterRemoval { false };
    slow.onCall = [&]
    {
        inSlowCall = true;
        slowEntered = true;
        juce::Thread::sleep (300);
        inSlowCall = false;
    };
    manager->XaddTimerListener (&slow);

    std::thread owner ([&]
    {
        waitUntil ([&] { return slowEntered.load(); }, 5000);
        XNetworkTimerManager::XunregisterTimerListener (&slow);
        calledAfterRemoval = inSlowCall.load();
    });

    calls.clear();
    manager->timerCallback();
    owner.join();
    EXPECT_TRUE (slowEntered);
    EXPECT_FALSE (calledAfterRemoval);
    calls.clear();
    manager->timerCallback();
    EXPECT_EQ (calls, "L");

    manager->XremoveTimerListener (&late);
}

TEST_F (XNetworkTimerManagerTest, WatchdogRestartsAStalledTimerAndShutDownIsFinal)
{
    using namespace XNetworkTimerManagerTestDetail;
    auto* manager = XNetworkTimerManager::XgetInstance();
    ASSERT_NE (manager, nullptr);

    std::string calls;
    RecordingListener a ('A', calls);
    manager->XaddTimerListener (&a);

    // The message thread does not run for more than five seconds: no tick arrives.
    juce::Thread::sleep (5600);
    EXPECT_EQ (logCountOf ("***** Detected failed timer, need to restart timer"), 1);

    calls.clear();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    EXPECT_FALSE (calls.empty()) << "ticks resume after the restart";

    manager->XremoveTimerListener (&a);
    XNetworkTimerManager::XshutdownInstance();
    EXPECT_EQ (XNetworkTimerManager::XgetInstance(), nullptr);
    EXPECT_EQ (XNetworkTimerManager::XgetInstance(), nullptr);
}

TEST_F (XNetworkTimerManagerTest, CleanupStopsThreadsInQueueOrderAndReportsSlowStops)
{
    using namespace XNetworkTimerManagerTestDetail;
    auto* cleanup = XNetworkThreadCleanupManager::XgetInstance();
    ASSERT_NE (cleanup, nullptr);

    std::string order;
    std::mutex mutex;
    std::atomic<int> deleted { 0 };
    // The quick ones end well inside the 200 ms a stop may take unreported, so a loaded
    // machine does not push them over it; the slow one needs longer whatever the load.
    auto* fast = new SlowThread (0, order, mutex, 'f', &deleted);
    auto* slow = new SlowThread (260, order, mutex, 's', &deleted);
    auto* medium = new SlowThread (30, order, mutex, 'm', &deleted);

    for (auto* thread : { fast, slow, medium })
        thread->startThread();

    cleanup->XaddThreadToCleanup (slow);
    cleanup->XaddThreadToCleanup (nullptr);
    cleanup->XaddThreadToCleanup (fast);
    cleanup->XaddThreadToCleanup (medium);

    // Each thread is deleted after its stop has been timed and logged.
    ASSERT_TRUE (waitUntil ([&] { return deleted == 3; }, 5000));
    {
        std::lock_guard<std::mutex> guard (mutex);
        EXPECT_EQ (order, "sfm");
    }

    // Only the stop that took more than 200 ms is reported, with its time.
    const auto log = logText();
    EXPECT_EQ (logCountOf ("XNetworkThreadCleanupManager::run: **** Thread stopped using more than 200ms : "), 1) << log;
    const auto elapsed = log.fromFirstOccurrenceOf ("more than 200ms : ", false, false).getIntValue();
    EXPECT_GE (elapsed, 250);
    EXPECT_LT (elapsed, 2000);
}
