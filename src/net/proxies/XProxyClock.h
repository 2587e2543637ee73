#pragma once

#include "services/XMonotonicClock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

/** The time the proxies pace by: write delays and pauses, retries, boot-loader and USB time-outs.
    It reads the program's one millisecond clock (XMonotonicClock), so a test that installs a manual
    clock drives every pause by advancing it, never by waiting on the wall. */
class XProxyClock
{
public:
    XProxyClock() = delete;

    /** Milliseconds of the installed clock. */
    static juce::int64 XnowMs() { return XMonotonicClock::XnowMs(); }

    /** Waits until the clock has moved ms forward. A pool or service thread asked to end stops
        waiting at once: the result is false then, true after the full wait. */
    static bool XsleepMs (int ms);

    /** The same wait, also ended (false) as soon as stopWhen answers true; it is asked at least
        every C_sliceMs, maybe under the clock's lock, so it only reads a flag. */
    static bool XsleepMs (int ms, const std::function<bool()>& stopWhen);

    /** Whether the calling thread is a juce::Thread that was asked to end. */
    static bool XshouldExit();

    /** A clock that moves only when told to, installed for its lifetime; an advance wakes the
        sleepers whose time has come, and only those. */
    class XScopedManualClock : public XMonotonicClock::XSource
    {
    public:
        explicit XScopedManualClock (juce::int64 startMs = 1000000);
        ~XScopedManualClock() override;

        juce::int64 XnowMs() override { return now.load(); }
        void XadvanceMs (juce::int64 ms);

    private:
        std::atomic<juce::int64> now;
    };

    /** How many sleeps wait on a manual clock now. */
    static int XgetSleeperCount() noexcept { return C_sleepers.load(); }

private:
    /** A sleep waiting on the manual clock, listed by its deadline until an advance reaches it. */
    struct XSleeper
    {
        std::condition_variable due;
        bool listed = false;
    };

    using XSleeperList = std::multimap<juce::int64, XSleeper*>;

    /** Wakes and unlists the sleepers due by deadline (all of them when the clock goes). */
    static void xwakeDue (juce::int64 deadline);

    // Guards the installed manual clock against its removal while a sleeper reads it, and the
    // list of sleepers.
    static std::mutex C_mutex;
    static XSleeperList C_due;
    static XScopedManualClock* C_manual;
    static std::atomic<int> C_sleepers;
};
