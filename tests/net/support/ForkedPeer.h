#pragma once

#include <sys/types.h>

#include <cstddef>

/** What the test peers that run in a forked child of the test process share: the parent's side
    of ending one and taking its report. */
namespace ForkedPeer
{
    /** CLOCK_MONOTONIC in milliseconds (safe in the child). */
    long long nowMs();

    /** Asks the child to end by closing stopPipe (set to -1), waits up to waitLimitMs for it and
        kills it after that; then reads its report of reportSize bytes from reportPipe. False
        when no whole report came (report unchanged). */
    bool finish (pid_t child, int& stopPipe, int reportPipe, int waitLimitMs, void* report, size_t reportSize);

    /** Kills the child at once and waits for it. */
    void kill (pid_t child);
}
