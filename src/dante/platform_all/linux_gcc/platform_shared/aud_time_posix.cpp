/*
 * Reads the clocks, sleeps and does arithmetic on second and microsecond pairs. Timing goes
 * through a replaceable clock pointer, while reporting reads the calendar time directly. Add and
 * subtract work field by field and rely on the normalise step to bring microseconds back to
 * 0..999999.
 */
#include "dante/platform_all/linux_gcc/platform_shared/aud_time.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

const aud_utime AUD_UTIME_ZERO = { 0, 0 };

namespace
{
    aud_error_t system_monotonic_clock (aud_utime* out)
    {
        timespec now {};

        if (clock_gettime (CLOCK_MONOTONIC, &now) != 0)
            return aud_error_get_last();

        out->tv_sec = now.tv_sec;
        out->tv_usec = (int32_t) (now.tv_nsec / 1000);
        return AUD_SUCCESS;
    }

    std::atomic<aud_timing_clock_fn> g_timing_clock { &system_monotonic_clock };
}

aud_timing_clock_fn aud_utime_set_timing_clock (aud_timing_clock_fn clock)
{
    // The atomic exchange swaps the clock in one step, and null selects the system clock, so the
    // stored pointer is not null when it is called.
    return g_timing_clock.exchange (clock != nullptr ? clock : &system_monotonic_clock);
}

aud_error_t aud_utime_get_for_timing (aud_utime* out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return g_timing_clock.load() (out);
}

aud_error_t aud_utime_get_for_reporting (aud_utime* out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    timeval now {};
    gettimeofday (&now, nullptr);
    out->tv_sec = now.tv_sec;
    out->tv_usec = (int32_t) now.tv_usec;
    return AUD_SUCCESS;
}

char* aud_utime_ctime (const aud_utime* time, char* buffer)
{
    // Holds the current time for a null argument; it has to outlive the block below because time
    // then points at it.
    aud_utime now {};

    if (time == nullptr)
    {
        aud_utime_get_for_reporting (&now);
        time = &now;
    }

    const time_t seconds = (time_t) time->tv_sec;
    tm local {};
    localtime_r (&seconds, &local);
    return asctime_r (&local, buffer);
}

aud_error_t aud_usleep (const aud_utime* time)
{
    if (time == nullptr || time->tv_sec < 0 || time->tv_usec < 0)
        return AUD_ERR_INVALIDPARAMETER;

    // sleep returns the seconds left when a signal cuts it short; the microsecond part is then
    // skipped.
    if (time->tv_sec > 0 && sleep ((unsigned) time->tv_sec) != 0)
        return AUD_ERR_INTERRUPTED;

    if (time->tv_usec > 0)
        usleep ((useconds_t) time->tv_usec);

    return AUD_SUCCESS;
}

void aud_utime_normalise (aud_utime* time)
{
    time->tv_sec += time->tv_usec / 1000000;
    time->tv_usec %= 1000000;

    // Division truncates toward zero, so a negative remainder borrows a second: 5.200000 -
    // 3.700000 gives 2 s and -500000 us, which becomes 1 s and 500000 us.
    if (time->tv_usec < 0)
    {
        time->tv_usec += 1000000;
        time->tv_sec -= 1;
    }
}

void aud_utime_add (aud_utime* time, const aud_utime* delta)
{
    time->tv_sec += delta->tv_sec;
    time->tv_usec += delta->tv_usec;
    aud_utime_normalise (time);
}

void aud_utime_sub (aud_utime* time, const aud_utime* delta)
{
    time->tv_sec -= delta->tv_sec;
    time->tv_usec -= delta->tv_usec;
    aud_utime_normalise (time);
}

// Expects normalised times: 0 s with 1500000 us would compare as earlier than 1 s.
int aud_utime_compare (const aud_utime* a, const aud_utime* b)
{
    if (a->tv_sec != b->tv_sec)
        return a->tv_sec < b->tv_sec ? -1 : 1;

    if (a->tv_usec != b->tv_usec)
        return a->tv_usec < b->tv_usec ? -1 : 1;

    return 0;
}
