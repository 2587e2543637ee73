#pragma once

#include <atomic>

/** The pacing of the periodic current-value read of an online DSP unit: a counter that counts
    network ticks from a random negative start (so that units do not read in the same second)
    and asks for a read once it passes the DSP_PERIODIC_READ interval. */
class XPeriodicValueRead
{
public:
    XPeriodicValueRead() = delete;

    /** -(R mod n) for a fresh non-negative random R; 0 when n is not positive. */
    static int XrandomStart (int n);

    /** One tick of the counter; true when a read is due now. While the unit is not counting
        down its heartbeat (offline), or without an interval, a counter that ran is restarted
        from a random start. */
    static bool Xtick (std::atomic<int>& counter, int interval, bool online);
};
