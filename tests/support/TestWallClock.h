#pragma once

#include <atomic>

/** The clocks of the test's own process, stepped at will: the time of day (gettimeofday,
    clock_gettime of the real-time clocks, and so juce::Time::currentTimeMillis) reads the
    system's time plus the wall step; the monotonic clocks read the system's plus the monotonic
    lead (a long uptime, say); every other process is untouched. TestWallClock.cpp answers those
    calls itself, straight from the kernel, in front of the C library's: only the clock-step test
    program (its tests are the *ClockStepTest.cpp files) takes it in, so that no other program's
    clock calls leave the fast path. With no step both read as the system's. */
namespace TestWallClock
{
    /** What the time of day reads beyond the system's, in milliseconds (negative: behind). */
    extern std::atomic<long long> wallStepMs;
    /** What the monotonic clocks read beyond the system's, in milliseconds. */
    extern std::atomic<long long> monotonicAheadMs;

    /** Steps the time of day by ms (negative: back) for the step's lifetime. */
    class ScopedStep
    {
    public:
        explicit ScopedStep (long long ms) : by (ms) { wallStepMs += by; }
        ~ScopedStep() { wallStepMs -= by; }

        ScopedStep (const ScopedStep&) = delete;
        ScopedStep& operator= (const ScopedStep&) = delete;

    private:
        const long long by;
    };
}
