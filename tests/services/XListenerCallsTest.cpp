#include "services/XDownloadThread.h"
#include "services/XListenerCalls.h"
#include "services/ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace XListenerCallsTestSupport
{
    /** A named listener that, when called, may add or remove one listener of the list. */
    struct TestListener
    {
        juce::String name;
        std::function<void()> whenCalled;
    };

    /** A listener list and its walk, last registered first. */
    struct ListenerWalk
    {
        virtual ~ListenerWalk() = default;
        virtual void add (TestListener* l) = 0;
        virtual void remove (TestListener* l) = 0;
        virtual void clear() = 0;
        virtual juce::Array<TestListener*> listed() = 0;
        virtual void walk (const std::function<void (TestListener&)>& f) = 0;
    };

    /** The shared helper over a plain array. */
    struct HelperWalk : ListenerWalk
    {
        void add (TestListener* l) override { list.add (l); }
        void remove (TestListener* l) override { list.removeFirstMatchingValue (l); }
        void clear() override { list.clear(); }
        juce::Array<TestListener*> listed() override { return list; }
        void walk (const std::function<void (TestListener&)>& f) override { XcallListenersLastFirst (list, f); }

        juce::Array<TestListener*> list;
    };

    /** The list with constant-time membership. */
    struct IndexedWalk : ListenerWalk
    {
        void add (TestListener* l) override { list.add (l); }
        void remove (TestListener* l) override { list.remove (l); }
        void clear() override { list.clear(); }
        void walk (const std::function<void (TestListener&)>& f) override { XcallListenersLastFirst (list, f); }

        juce::Array<TestListener*> listed() override
        {
            juce::Array<TestListener*> inOrder;
            list.callLastFirst ([&] (TestListener& l) { inOrder.insert (0, &l); });
            return inOrder;
        }

        XListenerArray<TestListener> list;
    };

    /** The list that threads share. */
    struct SharedWalk : ListenerWalk
    {
        void add (TestListener* l) override { list.add (l); }
        void remove (TestListener* l) override { list.remove (l); }
        void clear() override { list.clear(); }
        void walk (const std::function<void (TestListener&)>& f) override { list.callLastFirst (f); }

        juce::Array<TestListener*> listed() override
        {
            juce::Array<TestListener*> inOrder;
            list.callLastFirst ([&] (TestListener& l) { inOrder.insert (0, &l); });
            return inOrder;
        }

        XSharedListenerList<TestListener> list;
    };

    /** The download threads' walk over their shared list. */
    struct DownloadThreadWalk : ListenerWalk, XDownloadThread<TestListener>
    {
        DownloadThreadWalk() : XDownloadThread ("TestListener walk") {}
        void run() override {}

        void add (TestListener* l) override { XaddDownloadListener (l); }
        void remove (TestListener* l) override { XremoveDownloadListener (l); }
        void clear() override { xshutDown(); }
        void walk (const std::function<void (TestListener&)>& f) override { xcallListeners (f); }

        /** The list in registration order, read by a walk that changes nothing. */
        juce::Array<TestListener*> listed() override
        {
            juce::Array<TestListener*> inOrder;
            xcallListeners ([&] (TestListener& l) { inOrder.insert (0, &l); });
            return inOrder;
        }
    };
}

using namespace XListenerCallsTestSupport;

// Listeners A, B, C registered in that order (called C, B, A); one of them changes the list
// while it is called. The walks (the helper over a plain array, the list threads share and the
// download threads') behave alike.
TEST (XListenerCalls, ChangesDuringTheWalkNeitherRepeatNorCallTheRemoved)
{
    enum class Change { none, removeSelf, remove, add, clear };
    struct Case { const char* what; char caller; Change change; char target; const char* calls; const char* listedAfter; };
    const Case cases[] = {
        { "nothing changes",                       'B', Change::none,       '-', "CBA", "ABC" },
        { "B removes itself",                      'B', Change::removeSelf, 'B', "CBA", "AC" },
        { "C removes itself (the first called)",   'C', Change::removeSelf, 'C', "CBA", "AB" },
        { "A removes itself (the last called)",    'A', Change::removeSelf, 'A', "CBA", "BC" },
        { "C removes A (earlier, not called yet)", 'C', Change::remove,     'A', "CB",  "BC" },
        { "B removes A (earlier, not called yet)", 'B', Change::remove,     'A', "CB",  "BC" },
        { "A removes C (later, called already)",   'A', Change::remove,     'C', "CBA", "AB" },
        { "B removes C (later, called already)",   'B', Change::remove,     'C', "CBA", "AB" },
        { "B adds D (called next time)",           'B', Change::add,        'D', "CBA", "ABCD" },
        { "C clears the list",                     'C', Change::clear,      '-', "C",   "" },
    };

    for (int kind = 0; kind < 4; ++kind)
    {
        for (const auto& c : cases)
        {
            const char* kinds[] = { "helper: ", "shared list: ", "download thread: ", "indexed list: " };
            SCOPED_TRACE (juce::String (kinds[kind]) + c.what);
            std::unique_ptr<ListenerWalk> walk;

            if (kind == 0)
                walk = std::make_unique<HelperWalk>();
            else if (kind == 1)
                walk = std::make_unique<SharedWalk>();
            else if (kind == 2)
                walk = std::make_unique<DownloadThreadWalk>();
            else
                walk = std::make_unique<IndexedWalk>();

            TestListener a { "A", {} }, b { "B", {} }, cc { "C", {} }, d { "D", {} };
            TestListener* byName[] = { &a, &b, &cc, &d };
            auto named = [&] (char n) { return n == '-' ? nullptr : byName[n - 'A']; };

            walk->add (&a);
            walk->add (&b);
            walk->add (&cc);

            auto* caller = named (c.caller);
            auto* target = named (c.target);
            caller->whenCalled = [&, change = c.change]
            {
                switch (change)
                {
                    case Change::none:       break;
                    case Change::removeSelf: walk->remove (caller); break;
                    case Change::remove:     walk->remove (target); break;
                    case Change::add:        walk->add (target); break;
                    case Change::clear:      walk->clear(); break;
                }
            };

            juce::String calls;
            walk->walk ([&] (TestListener& l)
            {
                calls << l.name;

                if (l.whenCalled)
                    l.whenCalled();
            });

            a.whenCalled = b.whenCalled = cc.whenCalled = d.whenCalled = nullptr;
            juce::String listed;

            for (auto* l : walk->listed())
                listed << l->name;

            EXPECT_EQ (calls, juce::String (c.calls));
            EXPECT_EQ (listed, juce::String (c.listedAfter));
        }
    }
}

TEST (XListenerCalls, AnEmptyListOrAnEmptySlotCallsNobody)
{
    juce::Array<TestListener*> list;
    int calls = 0;
    XcallListenersLastFirst (list, [&] (TestListener&) { ++calls; });
    EXPECT_EQ (calls, 0);

    TestListener a { "A", {} };
    list.add (nullptr);
    list.add (&a);
    XcallListenersLastFirst (list, [&] (TestListener&) { ++calls; });
    EXPECT_EQ (calls, 1);
}

// A module followed by a thousand controls: taking most of them off keeps the others in their
// order, a listener comes back last, and one listed twice is called once.
TEST (XListenerCalls, TheIndexedListKeepsTheOrderThroughManyRemovals)
{
    std::vector<TestListener> listeners (1000);
    XListenerArray<TestListener> list;

    for (auto& l : listeners)
        EXPECT_TRUE (list.add (&l));

    EXPECT_FALSE (list.add (&listeners[5]));
    EXPECT_FALSE (list.add (nullptr));

    for (size_t i = 0; i < listeners.size(); ++i)
        if (i % 10 != 0)
            list.remove (&listeners[i]);

    list.remove (&listeners[0]);
    list.add (&listeners[0]);

    std::vector<TestListener*> called;
    list.callLastFirst ([&] (TestListener& l) { called.push_back (&l); });

    ASSERT_EQ (called.size(), 100u);
    EXPECT_EQ (list.size(), 100);
    EXPECT_EQ (called.front(), &listeners[0]);

    for (size_t k = 1; k < called.size(); ++k)
        EXPECT_EQ (called[k], &listeners[1000 - 10 * k]) << k;

    EXPECT_TRUE (list.contains (&listeners[990]));
    EXPECT_FALSE (list.contains (&listeners[991]));
}

// Listeners packed next to each other in memory (neighbouring addresses crowd the same part of
// the list's index) added and removed in a random order, over and over: after every step the
// list answers for each of them as a plain record of the same steps does, and walks the listed
// ones in the order they were added. Of 12 listeners the list keeps crossing the size at which
// it builds its index (and empties now and then); of 300 it is mostly indexed. Fetches ahead of
// listeners, listed or not, come between the steps.
TEST (XListenerCalls, TheListAnswersLikeARecordThroughRandomAddsAndRemovals)
{
    for (const size_t pool : { (size_t) 12, (size_t) 300 })
    {
        SCOPED_TRACE (pool);
        std::vector<TestListener> listeners (pool);
        XListenerArray<TestListener> list;
        std::vector<TestListener*> record;     // listed ones, in the order they were added
        juce::Random random (59);
        size_t crossings = 0;

        for (int step = 0; step < 6000; ++step)
        {
            auto* l = &listeners[(size_t) random.nextInt ((int) listeners.size())];
            const auto at = std::find (record.begin(), record.end(), l);

            // A fetch ahead, of a listed listener or not, changes nothing the list answers.
            list.prefetch (l);
            list.prefetch (&listeners[(size_t) random.nextInt ((int) listeners.size())]);
            const bool wasShort = record.size() <= XListenerArray<TestListener>::maxUnindexed;

            // Adding wins early on, removing later, so the list grows, shrinks and grows again.
            const bool adding = random.nextInt (100) < (step % 2000 < 1200 ? 70 : 30);

            if (adding)
            {
                EXPECT_EQ (list.add (l), at == record.end()) << step;

                if (at == record.end())
                    record.push_back (l);
            }
            else
            {
                list.remove (l);

                if (at != record.end())
                    record.erase (at);
            }

            ASSERT_EQ (list.size(), (int) record.size()) << step;
            crossings += wasShort != (record.size() <= XListenerArray<TestListener>::maxUnindexed) ? 1 : 0;

            if (pool < 100 || step % 97 == 0 || step == 5999)
            {
                for (auto& each : listeners)
                    ASSERT_EQ (list.contains (&each), std::find (record.begin(), record.end(), &each) != record.end()) << step;

                std::vector<TestListener*> called;
                list.callLastFirst ([&] (TestListener& c) { called.insert (called.begin(), &c); });
                ASSERT_EQ (called, record) << step;
            }
        }

        if (pool < 100)
            EXPECT_GT (crossings, 20u);
    }
}

// A removal from one thread while another thread is inside the listener's call returns only
// after that call has ended, so the listener may be deleted at once; its own thread may take it
// off during its call without waiting for itself.
TEST (XListenerCalls, ARemovalWaitsForTheCallInProgressOnAnotherThread)
{
    XSharedListenerList<TestListener> list;
    std::mutex mutex;
    std::condition_variable changed;
    bool inCall = false, mayEnd = false;
    std::atomic<bool> removing { false }, removed { false };
    bool removedBeforeTheCallEnded = true;

    TestListener blocking { "B", {} };
    blocking.whenCalled = [&]
    {
        std::unique_lock<std::mutex> lock (mutex);
        inCall = true;
        changed.notify_all();
        changed.wait (lock, [&] { return mayEnd; });
        removedBeforeTheCallEnded = removed;
    };
    list.add (&blocking);

    std::thread walker ([&] { list.callLastFirst ([] (TestListener& l) { l.whenCalled(); }); });

    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [&] { return inCall; });
    }

    std::thread remover ([&]
    {
        removing = true;
        list.remove (&blocking);
        removed = true;
    });

    // The remover has had every chance to return early before the call is let go.
    while (! removing)
        std::this_thread::yield();
    std::this_thread::sleep_for (std::chrono::milliseconds (100));

    {
        std::lock_guard<std::mutex> lock (mutex);
        mayEnd = true;
    }
    changed.notify_all();

    walker.join();
    remover.join();
    EXPECT_FALSE (removedBeforeTheCallEnded);
    EXPECT_TRUE (removed);
    EXPECT_EQ (list.size(), 0);

    // A listener that takes itself off during its own call is not kept waiting.
    TestListener self { "S", {} };
    self.whenCalled = [&] { list.remove (&self); };
    list.add (&self);
    list.callLastFirst ([] (TestListener& l) { l.whenCalled(); });
    EXPECT_FALSE (list.contains (&self));
}

namespace XListenerCallsTestSupport
{
    /** Holds the first call that reaches it until the test opens it. */
    struct Gate
    {
        void pass()
        {
            if (used.exchange (true))
                return;

            std::unique_lock<std::mutex> lock (mutex);
            entered = true;
            changed.notify_all();
            changed.wait (lock, [&] { return isOpen; });
        }

        void waitUntilEntered()
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [&] { return entered; });
        }

        void open()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                isOpen = true;
            }

            changed.notify_all();
        }

        std::atomic<bool> used { false };
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, isOpen = false;
    };
}

// Calls held inside listeners on other threads while the list is emptied, by another thread or
// by a listener during its own call, and a further thread walking the list all along: the
// clear returns only once every held call has ended, never waits for the call it is made from,
// and after it returns nobody is called, neither by the flood nor by a held walk going on.
TEST (XListenerCalls, AWaitingClearWaitsForCallsOnOtherThreadsButNotForItsOwn)
{
    struct Case { const char* what; int heldThreads; bool fromInsideACall; };
    const Case cases[] = {
        { "no call in progress",                                  0, false },
        { "one call held on another thread",                      1, false },
        { "calls held on two other threads",                      2, false },
        { "a listener clears during its own call",                0, true },
        { "a listener clears while another thread's call is held", 1, true },
        { "a listener clears while two threads' calls are held",   2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XSharedListenerList<TestListener> list;
        std::atomic<bool> returned { false }, armed { false }, stop { false };
        std::atomic<int> floodCalls { 0 }, lateCalls { 0 };

        auto clear = [&]
        {
            list.clearAndWait();
            returned = true;
        };

        TestListener flooded { "F", {} };
        flooded.whenCalled = [&]
        {
            if (returned)
                ++lateCalls;

            ++floodCalls;
        };
        list.add (&flooded);

        std::vector<std::unique_ptr<Gate>> gates;
        std::vector<std::unique_ptr<TestListener>> gated;

        for (int i = 0; i < c.heldThreads; ++i)
        {
            gates.push_back (std::make_unique<Gate>());
            gated.push_back (std::make_unique<TestListener> (TestListener { "G" + juce::String (i), [gate = gates.back().get()] { gate->pass(); } }));
            list.add (gated.back().get());
        }

        // Called first by every walk; clears only once armed.
        TestListener clearing { "C", [&] { if (armed.exchange (false)) clear(); } };
        list.add (&clearing);

        // Each held walk stops in the next gate (the last added is called first).
        std::vector<juce::String> heldWalks ((size_t) c.heldThreads);
        std::vector<std::thread> walkers;

        for (int i = 0; i < c.heldThreads; ++i)
        {
            walkers.emplace_back ([&list, &walk = heldWalks[(size_t) i]]
            {
                list.callLastFirst ([&] (TestListener& l) { walk << l.name; l.whenCalled(); });
            });
            gates[(size_t) (c.heldThreads - 1 - i)]->waitUntilEntered();
        }

        std::thread flood ([&]
        {
            while (! stop)
            {
                list.callLastFirst ([] (TestListener& l) { l.whenCalled(); });
                std::this_thread::yield();
            }
        });
        ASSERT_TRUE (waitUntil ([&] { return floodCalls > 0; }, 10000));

        std::thread clearer;

        if (c.fromInsideACall)
            armed = true;
        else
            clearer = std::thread (clear);

        // Opened last added first; the clear may return only after the last one.
        for (int i = c.heldThreads; --i >= 0;)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            EXPECT_FALSE (returned) << "returned with " << (i + 1) << " call(s) still held";
            gates[(size_t) i]->open();
        }

        ASSERT_TRUE (waitUntil ([&] { return returned.load(); }, 10000)) << "the clear never returned";
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        stop = true;
        flood.join();

        for (auto& w : walkers)
            w.join();

        if (clearer.joinable())
            clearer.join();

        EXPECT_EQ (lateCalls, 0);
        EXPECT_EQ (list.size(), 0);

        for (int i = 0; i < c.heldThreads; ++i)
            EXPECT_TRUE (heldWalks[(size_t) i].endsWith (gated[(size_t) (c.heldThreads - 1 - i)]->name))
                << "a held walk went on after the clear: " << heldWalks[(size_t) i];
    }
}
