#pragma once

#include "net/NetTestSupport.h"
#include "model/core/XObjectFactory.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "net/proxies/XConcurrentDownloadGate.h"
#include "net/proxies/XDSPProxy.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "services/XUtility.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** Delivers what is posted so far (a few rounds of the loop). */
inline void pumpMessages (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Moves the manual clock on by stepMs whenever somebody sleeps on it, until done holds: false
    (with a failure) when it does not hold within a minute of wall time. */
inline bool advanceClockUntil (XProxyClock::XScopedManualClock& clock, int stepMs, const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            ADD_FAILURE() << "not done within a minute of the clock moving on";
            return false;
        }

        if (XProxyClock::XgetSleeperCount() > 0)
            clock.XadvanceMs (stepMs);

        juce::Thread::sleep (1);
    }

    return true;
}

/** Steps the manual clock by stepMs, calling step after each, until done holds or limitMs have
    passed; the time stepped. */
inline juce::int64 stepClockUntil (XProxyClock::XScopedManualClock& clock, int stepMs, juce::int64 limitMs,
                                   const std::function<void()>& step, const std::function<bool()>& done)
{
    juce::int64 stepped = 0;

    while (stepped <= limitMs && ! done())
    {
        clock.XadvanceMs (stepMs);
        stepped += stepMs;
        step();
    }

    return stepped;
}

/** The record's address set from its dotted text. */
inline void placeRecordAt (XDeviceID& record, const juce::String& address)
{
    unsigned char ip[4] = {};
    EXPECT_TRUE (XUtility::XconvertStringToIPAddress (address, ip)) << address;
    record.XsetDeviceIP (ip);
}

/** The boxes shown so far (posted ones delivered first) that tell of another host answering
    under the ID of the unit of that name. */
inline int claimBoxesOf (const TestMessageBoxes& boxes, const juce::String& unitName)
{
    pumpMessages();
    int n = 0;

    for (auto& text : boxes.messages())
        n += text.contains ("answers under the ID of unit \"" + unitName + "\"") ? 1 : 0;

    return n;
}

/** A design load on the unit's proxy while `meanwhile` runs: the family manager still maps that
    very proxy, not retired, and the load ends done. */
template <typename Manager>
void expectProxyAndLoadKeptThrough (juce::uint64 deviceID, const std::function<void()>& meanwhile)
{
    auto proxy = Manager::XgetInstance().XfindDeviceProxy (deviceID);
    ASSERT_TRUE (proxy);
    const auto load = proxy->XbeginDesignLoad();
    proxy->XloadCommandQueued (load);
    meanwhile();
    pumpMessages();
    EXPECT_EQ (Manager::XgetInstance().XfindDeviceProxy (deviceID).get(), proxy.get());
    EXPECT_FALSE (proxy->XisRetired());
    proxy->XendDesignLoad (load, true);
    EXPECT_EQ (proxy->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
}

/** Records the action messages and change broadcasts of a proxy, in order. */
class ProxyEventRecorder : public juce::ActionListener,
                           public juce::ChangeListener
{
public:
    explicit ProxyEventRecorder (XBaseProxy& p) : proxy (p)
    {
        proxy.addActionListener (this);
        proxy.addChangeListener (this);
    }

    ~ProxyEventRecorder() override
    {
        proxy.removeActionListener (this);
        proxy.removeChangeListener (this);
    }

    void actionListenerCallback (const juce::String& message) override { actions.add (message); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    int count (const juce::String& action) const
    {
        int n = 0;

        for (auto& a : actions)
            n += a == action ? 1 : 0;

        return n;
    }

    XBaseProxy& proxy;
    juce::StringArray actions;
    int changes = 0;
};

/** A gate commands wait at until the test opens it. */
class TestGate
{
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            isOpen = true;
        }

        condition.notify_all();
    }

    void close()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        isOpen = false;
    }

    /** Waits for the gate (at most 5 s); counts the waiters. */
    void pass()
    {
        ++waiting;
        std::unique_lock<std::mutex> lock (mutex);
        condition.wait_for (lock, std::chrono::seconds (5), [this] { return isOpen; });
        --waiting;
    }

    std::atomic<int> waiting { 0 };

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool isOpen = false;
};

/** A device proxy whose executor records the commands it runs (number, argument count and
    the arguments as text) and the thread that ran each, optionally stopping at a gate first. */
class RecordingCommandProxy : public XDeviceProxy
{
public:
    explicit RecordingCommandProxy (XDeviceID* record = new XDeviceID()) : XDeviceProxy (record) {}

    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override
    {
        if (gate != nullptr)
            gate->pass();

        juce::String line (juce::String ((int) command) + "/" + juce::String (values.size()));

        for (auto& v : values)
            line << " " << v.toString();

        const juce::ScopedLock sl (recordLock);
        commands.add (line);
        threads.add (juce::Thread::getCurrentThread());
        events.add ("run " + juce::String ((int) command));
        return command != 99;
    }

    void XpreppareProxyObjectForAsyncProcessing() override { const juce::ScopedLock sl (recordLock); events.add ("prepare"); }
    void XfinishProxyObjectForAsyncProcessing() override  { const juce::ScopedLock sl (recordLock); events.add ("finish"); }

    int commandCount() const { const juce::ScopedLock sl (recordLock); return commands.size(); }

    juce::StringArray copyCommands() const { const juce::ScopedLock sl (recordLock); return commands; }
    juce::StringArray copyEvents() const { const juce::ScopedLock sl (recordLock); return events; }
    juce::Array<juce::Thread*> copyThreads() const { const juce::ScopedLock sl (recordLock); return threads; }

    TestGate* gate = nullptr;

private:
    juce::CriticalSection recordLock;
    juce::StringArray commands, events;
    juce::Array<juce::Thread*> threads;
};

/** Declared right after a proxy that lives on the test's stack: lets every pooled command end
    before the proxy goes (the pool holds uses, which a stack object cannot honour). */
struct CommandsFinishFirst
{
    ~CommandsFinishFirst() { XProxyProcessorPool::XdeleteInstance(); }
};

/** A crowded pool while it lives: a cap of one processor, held by another proxy's command at
    its gate until open(), so that the commands given meanwhile wait. At its end the gate opens,
    every command ends and the cap is restored. */
struct CrowdedPool
{
    CrowdedPool() : cap (XProxyProcessorPool::C_maxProcessors.exchange (1))
    {
        holder.gate = &gate;
        holding = holder.XprocessRemoteCommand (0, C_proxyCommandReset, {}) && waitUntil ([this] { return gate.waiting.load() == 1; });
    }

    ~CrowdedPool()
    {
        gate.open();
        XProxyProcessorPool::XdeleteInstance();
        XProxyProcessorPool::C_maxProcessors = cap;
    }

    void open() { gate.open(); }

    const int cap;
    RecordingCommandProxy holder;
    TestGate gate;
    bool holding = false;
};

/** The unit's proxy offline and back online at once, within one tick. */
inline void offlineAndBack (XDeviceProxy& proxy)
{
    proxy.XsetDeviceOnlineStatus (false);
    proxy.XsetDeviceOnlineStatus (true);
}

/** No pooled command runs and nothing sleeps on the proxy clock. */
inline bool poolIdle()
{
    return XProxyProcessorPool::XgetInstance().XgetBusyCount() == 0 && XProxyClock::XgetSleeperCount() == 0;
}

/** A crowded pool starts the unit's online action after the unit went offline and back: its
    proxy goes online, offline and online again while the pool is crowded. True once the pool is
    free again, the unit ready and nothing runs. */
inline bool onlineTwiceInACrowdedPool (XDeviceProxy& proxy)
{
    CrowdedPool crowded;

    if (! crowded.holding)
        return false;

    proxy.XsetProxyReadyStatus (0);
    proxy.XsetDeviceOnlineStatus (true);
    offlineAndBack (proxy);
    crowded.open();
    return waitUntil ([&] { return proxy.XgetReadyStatus() == 1 && poolIdle(); }, 10000);
}

/** Takes every place of a family's design download gate (its lock and count of running
    downloads) while it lives, so that a download waits at the gate until free(). */
class FullDownloadGate
{
public:
    FullDownloadGate (std::recursive_mutex& deviceLoadingLock, int& concurrentProcessing) : lock (deviceLoadingLock), running (concurrentProcessing)
    {
        set (XConcurrentDownloadGate::C_maxRunning);
    }

    ~FullDownloadGate() { free(); }

    void free() { set (0); }

private:
    void set (int count)
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        running = count;
    }

    std::recursive_mutex& lock;
    int& running;
};

/** Replaces the factory's constructor of a class for the test's lifetime. */
struct ScopedFactoryClass
{
    ScopedFactoryClass (const juce::String& name, XObjectFactory::XCreator creator)
        : className (name), previous (XObjectFactory::XregisterClass (name, std::move (creator))) {}
    ~ScopedFactoryClass() { XObjectFactory::XregisterClass (className, previous); }

    juce::String className;
    XObjectFactory::XCreator previous;
};

/** Runs report (item, thread) for items 0 .. count-1 on two threads that line up before each
    item, as a unit's replies coming in on two service threads at the same moment. */
inline void reportOnTwoThreadsAtOnce (int count, const std::function<void (int item, int thread)>& report)
{
    std::atomic<int> lined { 0 };
    auto service = [&] (int thread)
    {
        for (int i = 0; i < count; ++i)
        {
            ++lined;

            while (lined.load() < 2 * (i + 1))
                std::this_thread::yield();

            report (i, thread);
        }
    };

    std::thread first (service, 0), second (service, 1);
    first.join();
    second.join();
}

/** Records what a proxy manager tells its listeners: the proxies added and removed, and one
    line per call ("added " or "removed " and the tag the test gives each proxy). */
class ProxyListenerLog : public XProxyListener
{
public:
    void XproxyAddedHandler (XBaseProxy* p) override   { added.add (p); lines.add ("added " + tag (p)); }
    void XproxyRemovedHandler (XBaseProxy* p) override { removed.add (p); lines.add ("removed " + tag (p)); }
    void XproxyUpdatedHandler (XBaseProxy* p) override { lines.add ("updated " + tag (p)); }

    std::function<juce::String (XBaseProxy*)> tag = [] (XBaseProxy* p) { return juce::String ((juce::pointer_sized_int) p); };
    juce::Array<XBaseProxy*> added, removed;
    juce::StringArray lines;
};

/** Net fixture whose pool and proxy singletons go at the end of each test. */
class ProxyFixture : public NetFixture
{
protected:
    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        NetFixture::TearDown();
    }
};

/** After the reports of units 0 .. count-1 (IDs from firstID, names "Racer " + n) raced on two
    threads: one proxy each, announced as added once and never removed, found by its name. */
template <typename Manager>
void expectOneProxyPerRacedUnit (Manager& manager, const ProxyListenerLog& log, juce::uint64 firstID, int count)
{
    EXPECT_EQ (log.added.size(), count) << log.lines.joinIntoString ("|");
    EXPECT_TRUE (log.removed.isEmpty()) << log.lines.joinIntoString ("|");
    EXPECT_EQ (manager.XgetRegistry().XgetProxyCount(), count);

    for (int i = 0; i < count; ++i)
    {
        auto proxy = manager.XfindDeviceProxy (firstID + (juce::uint64) i);
        ASSERT_TRUE (proxy) << i;
        EXPECT_TRUE (log.added.contains (proxy.get())) << i;
        EXPECT_EQ (manager.XfindDeviceProxyByName ("Racer " + juce::String (i)).get(), proxy.get()) << i;
    }
}

