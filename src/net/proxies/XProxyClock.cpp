#include "net/proxies/XProxyClock.h"

#include <chrono>
#include <limits>

std::mutex XProxyClock::C_mutex;
XProxyClock::XSleeperList XProxyClock::C_due;
XProxyClock::XScopedManualClock* XProxyClock::C_manual = nullptr;
std::atomic<int> XProxyClock::C_sleepers { 0 };

namespace
{
    // The longest a sleeper goes without looking at the clock and at its thread's exit request.
    constexpr int C_sliceMs = 20;
}

bool XProxyClock::XshouldExit()
{
    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

bool XProxyClock::XsleepMs (int ms)
{
    return XsleepMs (ms, nullptr);
}

bool XProxyClock::XsleepMs (int ms, const std::function<bool()>& stopWhen)
{
    const auto stopped = [&stopWhen] { return XshouldExit() || (stopWhen != nullptr && stopWhen()); };

    {
        std::unique_lock<std::mutex> lock (C_mutex);

        if (C_manual != nullptr)
        {
            const auto deadline = C_manual->XnowMs() + juce::jmax (0, ms);
            XSleeper sleeper;
            auto entry = C_due.emplace (deadline, &sleeper);
            sleeper.listed = true;
            ++C_sleepers;

            // Woken by the advance that reaches the deadline; the slices only look at the
            // thread's exit request.
            while (C_manual != nullptr && C_manual->XnowMs() < deadline && ! stopped())
                sleeper.due.wait_for (lock, std::chrono::milliseconds (C_sliceMs));

            if (sleeper.listed)
                C_due.erase (entry);

            --C_sleepers;
            return ! stopped();
        }
    }

    const auto deadline = XnowMs() + juce::jmax (0, ms);

    for (auto now = XnowMs(); now < deadline; now = XnowMs())
    {
        if (stopped())
            return false;

        juce::Thread::sleep ((int) juce::jmin ((juce::int64) C_sliceMs, deadline - now));
    }

    return ! stopped();
}

XProxyClock::XScopedManualClock::XScopedManualClock (juce::int64 startMs) : now (startMs)
{
    const std::lock_guard<std::mutex> lock (C_mutex);
    XMonotonicClock::XsetSource (this);
    C_manual = this;
}

XProxyClock::XScopedManualClock::~XScopedManualClock()
{
    const std::lock_guard<std::mutex> lock (C_mutex);
    C_manual = nullptr;
    XMonotonicClock::XsetSource (nullptr);
    xwakeDue (std::numeric_limits<juce::int64>::max());
}

void XProxyClock::XScopedManualClock::XadvanceMs (juce::int64 ms)
{
    const std::lock_guard<std::mutex> lock (C_mutex);
    now += ms;
    xwakeDue (now.load());
}

void XProxyClock::xwakeDue (juce::int64 deadline)
{
    const auto end = C_due.upper_bound (deadline);

    for (auto i = C_due.begin(); i != end; ++i)
    {
        i->second->listed = false;
        i->second->due.notify_one();
    }

    C_due.erase (C_due.begin(), end);
}
