#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Where the control-logic blocks that act on time read it: a monotonic clock in whole
    milliseconds, so that a step of the time of day neither releases waiting events early nor
    holds them back. No time read here is stored or sent. Tests put a clock of their own in
    its place. */
class XCTLClock
{
public:
    /** A source of milliseconds that only moves forward. */
    class XSource
    {
    public:
        virtual ~XSource() = default;
        virtual juce::int64 XnowMs() = 0;
    };

    XCTLClock() = delete;

    /** Milliseconds of the installed source, else of the system's monotonic clock. */
    static juce::int64 XnowMs();

    /** Installs a source (null restores the system clock); the caller keeps it alive while
        it is installed. */
    static void XsetSource (XSource* source) noexcept;

    /** A clock that moves only when told to; installed for its lifetime. */
    class XScopedManualClock : public XSource
    {
    public:
        explicit XScopedManualClock (juce::int64 startMs = 1000000);
        ~XScopedManualClock() override;

        juce::int64 XnowMs() override { return now.load(); }
        void XadvanceMs (juce::int64 ms) noexcept { now += ms; }
        void XsetMs (juce::int64 ms) noexcept { now = ms; }

    private:
        std::atomic<juce::int64> now;
    };

private:
    static std::atomic<XSource*> C_source;
};
