#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The program's one clock for time-outs, deadlines, graces, bars, back-offs, keep-alives and
    rate limits: whole milliseconds of the system's monotonic clock, 64 bits, so that a step of
    the time of day (set by hand, corrected by time synchronisation, a virtual machine resumed)
    neither ends nor lengthens a wait, and no deadline wraps. The time of day stays for times
    shown, sent or stored.

    Two readings of the same clock:
    - XsteadyMs: always the system's clock. Waits on sockets and peers (the network transport,
      the log's rate limits) read it, so that they keep running beside a test's manual clock.
    - XnowMs: the installed source, else the same system clock. What tests drive by advancing a
      manual clock reads it: the control-logic blocks, the proxies' pacing, the Dante tables,
      the controls' timers.

    Neither reads 0 or a small number: times of 0 stand for "never" in places. */
class XMonotonicClock
{
public:
    /** A source of milliseconds that only moves forward. */
    class XSource
    {
    public:
        virtual ~XSource() = default;
        virtual juce::int64 XnowMs() = 0;
    };

    XMonotonicClock() = delete;

    /** Milliseconds of the installed source, else of the system's monotonic clock. */
    static juce::int64 XnowMs();

    /** Milliseconds of the system's monotonic clock, whatever source is installed. */
    static juce::int64 XsteadyMs() noexcept;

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

    /** What XsteadyMs adds to the system's reading (which starts near 0 at boot). */
    static constexpr juce::int64 C_originMs = 1000000000000LL;

private:
    static std::atomic<XSource*> C_source;
};
