#pragma once

#include "services/XListenerCalls.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** Everything that follows the one-second network tick: client pools, servers, and outside
    the transport the device proxies, the proxy processor pool and the DSP proxy manager. */
class XNetworkTimerListener
{
public:
    virtual ~XNetworkTimerListener() = default;

    /** Called once per tick on the message thread, with no lock of the manager held: the
        callback may take its own locks and add or remove timer listeners, itself included.
        A removal on another thread waits for this listener's call in progress, so a callback
        must never wait for a thread that may be removing it. */
    virtual void XtimerCallback() = 0;
};

//==============================================================================
/** The process-wide network tick: once a second on the message thread it calls every
    registered listener, the last registered first. A watchdog thread restarts the timer when
    about five seconds pass without a tick. Created on first use; after shut-down XgetInstance
    returns null for the rest of the process and callers skip their (un)registration.

    Listeners are called outside every lock of the manager, so the locks a listener takes never
    order against the manager's. Once a removal returns the listener is not called again and no
    call to it is still running. The manager is counted: a registration on another thread holds
    it while it works, so shut-down never frees it under that thread. */
class XNetworkTimerManager : public juce::Timer,
                             public juce::Thread,
                             public juce::ReferenceCountedObject
{
public:
    ~XNetworkTimerManager() override;

    /** The singleton, created on the first call; null once shut down. */
    static XNetworkTimerManager* XgetInstance();

    /** Shut-down step of the main controller, after the services, pools and servers have
        stopped: stops the ticks and the watchdog and deletes the manager. Must run on the
        message thread. */
    static void XshutdownInstance();

    /** Adds the listener once; null is ignored. */
    void XaddTimerListener (XNetworkTimerListener* listener);

    /** Takes the listener off and, called on another thread than the tick's, waits until a
        call to it in progress has ended. */
    void XremoveTimerListener (XNetworkTimerListener* listener);

    /** Registers with the tick (creating the manager on first use); nothing after shut-down. */
    static void XregisterTimerListener (XNetworkTimerListener* listener);

    /** Unregisters when the manager exists; never creates it (safe in stops and destructors).
        No lock is held while it waits for the listener's call in progress. */
    static void XunregisterTimerListener (XNetworkTimerListener* listener);

    void timerCallback() override;
    void run() override;

    static constexpr int C_tickIntervalMs = 1000;
    static constexpr int C_watchdogResetMs = 4000;

    static XNetworkTimerManager* C_Singleton;
    static std::atomic<bool> C_timerExited;
    static juce::CriticalSection C_createLock;

private:
    XNetworkTimerManager();

    /** The singleton counted for the caller, created when create is set; null after shut-down. */
    static juce::ReferenceCountedObjectPtr<XNetworkTimerManager> xholdInstance (bool create);

    XSharedListenerList<XNetworkTimerListener> listeners;
    std::atomic<bool> timerStopped { true };
    std::atomic<int> watchdogCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (XNetworkTimerManager)
};

//==============================================================================
/** Owns one background thread that stops and deletes network threads handed to it, in the
    order they were queued. Pools and servers never stop or delete their retired threads
    themselves. A thread that does not end within the stop limit is never deleted while it
    runs: it is logged and tried again later. */
class XNetworkThreadCleanupManager : public juce::Thread
{
public:
    ~XNetworkThreadCleanupManager() override;

    /** The singleton, created with its thread started on the first call; null once shut down. */
    static XNetworkThreadCleanupManager* XgetInstance();

    /** Shut-down step: stops the clean-up thread, then stops and deletes every thread still
        queued, in queue order. */
    static void XshutdownInstance();

    /** Takes ownership of the thread; the caller must not touch it afterwards. A null entry
        is dropped. */
    void XaddThreadToCleanup (juce::Thread* thread);

    /** Queues the thread with the singleton, or, after shut-down, stops and deletes it on
        the calling thread. */
    static void XretireThread (juce::Thread* thread);

    void run() override;

    static constexpr int C_stopLimitMs = 10000;
    static constexpr int C_slowStopMs = 200;

    static XNetworkThreadCleanupManager* C_Singleton;
    static std::atomic<bool> C_shutDown;
    static juce::CriticalSection C_createLock;

private:
    XNetworkThreadCleanupManager();

    /** Stops and deletes one thread (logging a slow stop); false when it did not end in time
        and was kept. */
    static bool xstopAndDelete (juce::Thread* thread, int limitMs);

    juce::Array<juce::Thread*> threadQueue;
    juce::CriticalSection queueLock;

    JUCE_DECLARE_NON_COPYABLE (XNetworkThreadCleanupManager)
};
