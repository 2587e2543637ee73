#pragma once

/** The time of day of the test's own process, stepped at will: the program's wall-clock reads
    (juce::Time::currentTimeMillis, juce::Time::getCurrentTime, through gettimeofday) see the
    system's time plus the step; the monotonic clock and every other process are untouched. The
    test program defines gettimeofday in front of the C library's (TestWallClock.cpp); with no
    step it reads the system's time as the library does. */
namespace TestWallClock
{
    /** Steps the time of day by ms (negative: back) for the step's lifetime. */
    class ScopedStep
    {
    public:
        explicit ScopedStep (long long ms);
        ~ScopedStep();

        ScopedStep (const ScopedStep&) = delete;
        ScopedStep& operator= (const ScopedStep&) = delete;

    private:
        long long previous;
    };

    /** The step in force now (0: none). */
    long long currentStepMs();
}
