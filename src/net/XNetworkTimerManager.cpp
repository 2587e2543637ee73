#include "net/XNetworkTimerManager.h"

#include "net/QueltoBaseNetwork.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

#include <iostream>

XNetworkTimerManager* XNetworkTimerManager::C_Singleton = nullptr;
std::atomic<bool> XNetworkTimerManager::C_timerExited { false };
juce::CriticalSection XNetworkTimerManager::C_createLock;

XNetworkThreadCleanupManager* XNetworkThreadCleanupManager::C_Singleton = nullptr;
std::atomic<bool> XNetworkThreadCleanupManager::C_shutDown { false };
juce::CriticalSection XNetworkThreadCleanupManager::C_createLock;

//==============================================================================
XNetworkTimerManager::XNetworkTimerManager()
    : juce::Thread ("XNetworkTimerThrad")
{
}

XNetworkTimerManager::~XNetworkTimerManager()
{
    stopTimer();
    XNetworkUtility::XstopThread (*this, 2000);
}

XNetworkTimerManager* XNetworkTimerManager::XgetInstance()
{
    const juce::ScopedLock lock (C_createLock);

    if (C_timerExited)
        return nullptr;

    if (C_Singleton == nullptr)
    {
        C_Singleton = new XNetworkTimerManager();
        // The singleton's own count, given up at shut-down.
        C_Singleton->incReferenceCount();
        C_Singleton->startTimer (C_tickIntervalMs);
        C_Singleton->startThread();
        C_Singleton->watchdogCount = C_watchdogResetMs;
    }

    return C_Singleton;
}

juce::ReferenceCountedObjectPtr<XNetworkTimerManager> XNetworkTimerManager::xholdInstance (bool create)
{
    const juce::ScopedLock lock (C_createLock);
    return create ? XgetInstance() : C_Singleton;
}

void XNetworkTimerManager::XshutdownInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    XNetworkTimerManager* manager = nullptr;

    {
        const juce::ScopedLock lock (C_createLock);
        manager = C_Singleton;
        C_Singleton = nullptr;
        C_timerExited = true;
    }

    if (manager == nullptr)
        return;

    manager->timerStopped = true;

    // The watchdog ends within one wake-up; a thread that would not end is never deleted.
    // A registration still at work on another thread holds the manager and frees it last.
    manager->stopTimer();

    if (XNetworkUtility::XstopThread (*manager, 2000))
        manager->decReferenceCount();
}

void XNetworkTimerManager::XaddTimerListener (XNetworkTimerListener* listener)
{
    listeners.add (listener);
}

void XNetworkTimerManager::XremoveTimerListener (XNetworkTimerListener* listener)
{
    listeners.remove (listener);
}

void XNetworkTimerManager::XregisterTimerListener (XNetworkTimerListener* listener)
{
    if (auto manager = xholdInstance (true))
        manager->XaddTimerListener (listener);
}

void XNetworkTimerManager::XunregisterTimerListener (XNetworkTimerListener* listener)
{
    // Held by count rather than under the creation lock: the removal may wait for the
    // listener's call on the message thread, and that call may itself (un)register.
    if (auto manager = xholdInstance (false))
        manager->XremoveTimerListener (listener);
}

void XNetworkTimerManager::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    watchdogCount = C_watchdogResetMs;

    if (timerStopped)
        return;

    listeners.callLastFirst ([] (XNetworkTimerListener& l) { l.XtimerCallback(); });
}

void XNetworkTimerManager::run()
{
    const XCLocaleScope cLocale;

    timerStopped = false;

    while (! threadShouldExit())
    {
        wait (C_tickIntervalMs);

        const int count = watchdogCount.fetch_sub (C_tickIntervalMs);

        if (count < C_tickIntervalMs && ! timerStopped)
        {
            const juce::String text ("***** Detected failed timer, need to restart timer");
            XLogger::Xlog (XLOG_ERROR, text);
            std::cout << "\n" << text << "\n" << std::flush;
            stopTimer();
            startTimer (C_tickIntervalMs);
            watchdogCount = C_watchdogResetMs;
        }

        if (timerStopped)
            break;
    }

    stopTimer();
    std::cout << "\n****  XNetworkTimerManager exited\n" << std::flush;
    timerStopped = true;
    C_timerExited = true;
}

//==============================================================================
XNetworkThreadCleanupManager::XNetworkThreadCleanupManager()
    : juce::Thread ("XNetworkCleanupThrad")
{
}

XNetworkThreadCleanupManager::~XNetworkThreadCleanupManager() = default;

XNetworkThreadCleanupManager* XNetworkThreadCleanupManager::XgetInstance()
{
    const juce::ScopedLock lock (C_createLock);

    if (C_shutDown)
        return nullptr;

    if (C_Singleton == nullptr)
    {
        C_Singleton = new XNetworkThreadCleanupManager();
        C_Singleton->startThread();
    }

    return C_Singleton;
}

void XNetworkThreadCleanupManager::XshutdownInstance()
{
    XNetworkThreadCleanupManager* manager = nullptr;

    {
        const juce::ScopedLock lock (C_createLock);
        manager = C_Singleton;
        C_Singleton = nullptr;
        C_shutDown = true;
    }

    if (manager == nullptr)
        return;

    if (! XNetworkUtility::XstopThread (*manager, C_stopLimitMs))
    {
        XLogger::Xlog (XLOG_ERROR, "XNetworkThreadCleanupManager::XshutdownInstance: clean-up thread did not end; left running");
        return;
    }

    {
        const juce::ScopedLock lock (manager->queueLock);

        for (auto* thread : manager->threadQueue)
            xstopAndDelete (thread, C_stopLimitMs);

        manager->threadQueue.clear();
    }

    delete manager;
}

void XNetworkThreadCleanupManager::XaddThreadToCleanup (juce::Thread* thread)
{
    const juce::ScopedLock lock (queueLock);
    threadQueue.add (thread);
    notify();
}

void XNetworkThreadCleanupManager::XretireThread (juce::Thread* thread)
{
    if (thread == nullptr)
        return;

    if (auto* manager = XgetInstance())
        manager->XaddThreadToCleanup (thread);
    else
        xstopAndDelete (thread, C_stopLimitMs);
}

bool XNetworkThreadCleanupManager::xstopAndDelete (juce::Thread* thread, int limitMs)
{
    if (thread == nullptr)
        return true;

    const auto start = XNetworkUtility::XnowMs();

    if (! XNetworkUtility::XstopThread (*thread, limitMs))
    {
        XLogger::Xlog (XLOG_ERROR, "XNetworkThreadCleanupManager::run: **** Thread " + thread->getThreadName()
                                       + " did not stop within " + juce::String (limitMs) + "ms; kept for a later attempt");
        return false;
    }

    const auto elapsed = XNetworkUtility::XnowMs() - start;

    if (elapsed > C_slowStopMs)
        XLogger::Xlog (XLOG_ERROR, "XNetworkThreadCleanupManager::run: **** Thread stopped using more than 200ms : " + juce::String (elapsed));

    delete thread;
    return true;
}

void XNetworkThreadCleanupManager::run()
{
    const XCLocaleScope cLocale;

    while (! threadShouldExit())
    {
        juce::Thread* thread = nullptr;
        bool taken = false;

        {
            const juce::ScopedLock lock (queueLock);

            if (! threadQueue.isEmpty())
            {
                thread = threadQueue.removeAndReturn (0);
                taken = true;
            }
        }

        if (! taken)
        {
            wait (1000);
            continue;
        }

        // A thread that would not end goes to the back of the queue and is tried again.
        if (! xstopAndDelete (thread, C_stopLimitMs))
        {
            const juce::ScopedLock lock (queueLock);
            threadQueue.add (thread);
        }
    }
}
