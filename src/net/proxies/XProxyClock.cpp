#include "net/proxies/XProxyClock.h"

#include <chrono>

std::mutex XProxyClock::C_mutex;
std::condition_variable XProxyClock::C_moved;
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
    {
        std::unique_lock<std::mutex> lock (C_mutex);

        if (C_manual != nullptr)
        {
            const auto deadline = C_manual->XnowMs() + juce::jmax (0, ms);
            ++C_sleepers;

            while (C_manual != nullptr && C_manual->XnowMs() < deadline && ! XshouldExit())
                C_moved.wait_for (lock, std::chrono::milliseconds (C_sliceMs));

            --C_sleepers;
            return ! XshouldExit();
        }
    }

    const auto deadline = XnowMs() + juce::jmax (0, ms);

    for (auto now = XnowMs(); now < deadline; now = XnowMs())
    {
        if (XshouldExit())
            return false;

        juce::Thread::sleep ((int) juce::jmin ((juce::int64) C_sliceMs, deadline - now));
    }

    return ! XshouldExit();
}

XProxyClock::XScopedManualClock::XScopedManualClock (juce::int64 startMs) : now (startMs)
{
    const std::lock_guard<std::mutex> lock (C_mutex);
    XCTLClock::XsetSource (this);
    C_manual = this;
}

XProxyClock::XScopedManualClock::~XScopedManualClock()
{
    {
        const std::lock_guard<std::mutex> lock (C_mutex);
        C_manual = nullptr;
        XCTLClock::XsetSource (nullptr);
    }

    C_moved.notify_all();
}

void XProxyClock::XScopedManualClock::XadvanceMs (juce::int64 ms)
{
    {
        const std::lock_guard<std::mutex> lock (C_mutex);
        now += ms;
    }

    C_moved.notify_all();
}
