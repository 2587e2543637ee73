#include "support/TestWallClock.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

std::atomic<long long> TestWallClock::wallStepMs { 0 };
std::atomic<long long> TestWallClock::monotonicAheadMs { 0 };

namespace
{
    void shift (timespec& time, long long ms)
    {
        long long ns = (long long) time.tv_nsec + (ms % 1000) * 1000000LL;
        time.tv_sec += (time_t) (ms / 1000 + ns / 1000000000LL);
        ns %= 1000000000LL;

        if (ns < 0)
        {
            ns += 1000000000LL;
            --time.tv_sec;
        }

        time.tv_nsec = (long) ns;
    }
}

// The system's calls, answered with the steps (straight from the kernel: no other library's
// clock is in between), in front of the C library's and of a sanitizer's weak ones.
extern "C" int clock_gettime (clockid_t clock, timespec* time) noexcept
{
    const long result = ::syscall (SYS_clock_gettime, clock, time);

    if (result == 0)
    {
        if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)
            shift (*time, TestWallClock::wallStepMs.load());
        else if (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_BOOTTIME)
            shift (*time, TestWallClock::monotonicAheadMs.load());
    }

    return (int) result;
}

extern "C" int gettimeofday (timeval* __restrict time, void* __restrict) noexcept
{
    timespec now {};
    const int result = clock_gettime (CLOCK_REALTIME, &now);

    if (result == 0)
    {
        time->tv_sec = now.tv_sec;
        time->tv_usec = (suseconds_t) (now.tv_nsec / 1000);
    }

    return result;
}
