#pragma once

// Time values of the stack (the layout of the system's timeval) and its two clocks.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

struct aud_utime
{
    int64_t tv_sec;
    int32_t tv_usec;
};

extern const aud_utime AUD_UTIME_ZERO;

/** The monotonic clock behind every timer and time-out of the stack; tests replace it. */
typedef aud_error_t (*aud_timing_clock_fn) (aud_utime* out);
/** Installs a clock (null restores the system's monotonic clock); returns the previous one. */
aud_timing_clock_fn aud_utime_set_timing_clock (aud_timing_clock_fn clock);

aud_error_t aud_utime_get_for_timing (aud_utime* out);
aud_error_t aud_utime_get_for_reporting (aud_utime* out);
/** The calendar text of the time's seconds (now for null) into a 26-byte buffer. */
char* aud_utime_ctime (const aud_utime* time, char* buffer);
aud_error_t aud_usleep (const aud_utime* time);

void aud_utime_normalise (aud_utime* time);
void aud_utime_add (aud_utime* time, const aud_utime* delta);
void aud_utime_sub (aud_utime* time, const aud_utime* delta);
/** -1, 0 or 1 comparing seconds first, then microseconds. */
int aud_utime_compare (const aud_utime* a, const aud_utime* b);
inline bool aud_utime_is_zero (const aud_utime* t) { return t->tv_sec == 0 && t->tv_usec == 0; }
