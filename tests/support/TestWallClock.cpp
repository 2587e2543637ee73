#include "support/TestWallClock.h"

#include <atomic>

#include <sys/time.h>
#include <time.h>

namespace TestWallClockDetail
{
    std::atomic<long long> stepMs { 0 };
}

// In front of the C library's (and of a sanitizer's weak one): the wall clock of JUCE and of
// everything else in the process that asks for the time of day this way.
extern "C" int gettimeofday (struct timeval* __restrict tv, void* __restrict) __THROW
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const long long us = (long long) now.tv_sec * 1000000 + now.tv_nsec / 1000 + TestWallClockDetail::stepMs.load() * 1000;
    tv->tv_sec = (time_t) (us / 1000000);
    tv->tv_usec = (suseconds_t) (us % 1000000);
    return 0;
}

TestWallClock::ScopedStep::ScopedStep (long long ms) : previous (TestWallClockDetail::stepMs.exchange (TestWallClockDetail::stepMs.load() + ms))
{
}

TestWallClock::ScopedStep::~ScopedStep()
{
    TestWallClockDetail::stepMs = previous;
}

long long TestWallClock::currentStepMs()
{
    return TestWallClockDetail::stepMs.load();
}
