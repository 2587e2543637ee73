/*
 * Ends a forked child in a fixed order: signal through the stop pipe, reap the process, and only
 * then read what it left in the report pipe.
 */
#include "net/support/ForkedPeer.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

long long ForkedPeer::nowMs()
{
    timespec t {};
    ::clock_gettime (CLOCK_MONOTONIC, &t);
    // 12 s and 345678901 ns give 12345; the cast comes first so that the product is 64-bit.
    return (long long) t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

bool ForkedPeer::finish (pid_t child, int& stopPipe, int reportPipe, int waitLimitMs, void* report, size_t reportSize)
{
    if (stopPipe >= 0)
        ::close (stopPipe);

    stopPipe = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitLimitMs);

    // 0 means still running; the child's pid (now reaped) or -1 ends the wait.
    while (::waitpid (child, nullptr, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill (child);
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    std::vector<char> received (reportSize);

    // Nothing drains the pipe earlier, so a report must fit its buffer.
    if (::read (reportPipe, received.data(), reportSize) != (ssize_t) reportSize)
        return false;

    std::memcpy (report, received.data(), reportSize);
    return true;
}

void ForkedPeer::kill (pid_t child)
{
    ::kill (child, SIGKILL);
    ::waitpid (child, nullptr, 0);
}
