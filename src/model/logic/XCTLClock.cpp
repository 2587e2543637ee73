/*
 * Serves the time from an installed source if there is one and from the steady clock otherwise;
 * the manual clock installs itself when constructed and uninstalls itself when destroyed.
 */
#include "model/logic/XCTLClock.h"

#include <chrono>

std::atomic<XCTLClock::XSource*> XCTLClock::C_source { nullptr };

juce::int64 XCTLClock::XnowMs()
{
    if (auto* source = C_source.load())
        return source->XnowMs();

    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return (juce::int64) std::chrono::duration_cast<std::chrono::milliseconds> (since).count();
}

void XCTLClock::XsetSource (XSource* source) noexcept
{
    C_source = source;
}

XCTLClock::XScopedManualClock::XScopedManualClock (juce::int64 startMs) : now (startMs)
{
    XCTLClock::XsetSource (this);
}

XCTLClock::XScopedManualClock::~XScopedManualClock()
{
    // Puts the system clock back, not a source that was installed before this one.
    XCTLClock::XsetSource (nullptr);
}
