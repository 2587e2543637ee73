/*
 * Serves readings from one shared atomic source pointer, or from the offset system clock while
 * that pointer is null.
 */
#include "services/XMonotonicClock.h"

#include <ctime>

std::atomic<XMonotonicClock::XSource*> XMonotonicClock::C_source { nullptr };

juce::int64 XMonotonicClock::XnowMs()
{
    if (auto* source = C_source.load())
        return source->XnowMs();

    return XsteadyMs();
}

juce::int64 XMonotonicClock::XsteadyMs() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    // Cuts to whole milliseconds: 5 s and 1999999 ns give C_originMs + 5001.
    return C_originMs + (juce::int64) now.tv_sec * 1000 + (juce::int64) (now.tv_nsec / 1000000);
}

void XMonotonicClock::XsetSource (XSource* source) noexcept
{
    C_source = source;
}

XMonotonicClock::XScopedManualClock::XScopedManualClock (juce::int64 startMs) : now (startMs)
{
    XMonotonicClock::XsetSource (this);
}

XMonotonicClock::XScopedManualClock::~XScopedManualClock()
{
    // Restores the system clock, not a source installed earlier, so manual clocks must not nest.
    XMonotonicClock::XsetSource (nullptr);
}
