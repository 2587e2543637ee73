/*
 * Watches sockets with select, one descriptor set per kind. A reference is the socket number plus
 * one, so a socket has the same reference for each kind, and 0 means failure. The watched sets are
 * the lasting record; each wait works on copies in results, which fd_is_ready reads afterwards.
 */
#include "dante/platform_all/linux_gcc/platform_shared/socket_events/FdTracker.h"

#include <cstdio>
#include <sys/time.h>

namespace Dante::Platform
{
    aud_fdtracker_select::aud_fdtracker_select()
    {
        for (auto& set : watched)
            FD_ZERO (&set);

        for (auto& set : results)
            FD_ZERO (&set);
    }

    uint32_t aud_fdtracker_select::watch (int socket, uint32_t kind)
    {
        if (socket < 0 || kind >= kKindCount)
            return 0;

        // FD_SET beyond FD_SETSIZE would write outside the set. The message appears only for a new
        // highest number: after 1030, socket 1025 is refused silently and 1031 is reported.
        if (socket >= FD_SETSIZE)
        {
            if (socket > highest_out_of_range)
            {
                highest_out_of_range = socket;
                std::fprintf (stderr, "CRITICAL ERROR: select on socket out of range: %d > FD_SETSIZE\n", socket);
            }

            return 0;
        }

        // Counts a socket once per kind, so that unwatch can take exactly one away.
        if (! FD_ISSET (socket, &watched[kind]))
        {
            FD_SET (socket, &watched[kind]);
            ++watches;
        }

        // select wants the highest descriptor plus one: socket 7 makes it 8. The value is not
        // lowered until clear.
        if (socket + 1 > count)
            count = socket + 1;

        return (uint32_t) socket + 1;
    }

    void aud_fdtracker_select::unwatch (uint32_t reference, uint32_t kind)
    {
        if (reference == 0 || kind >= kKindCount || reference > FD_SETSIZE)
            return;

        const int socket = (int) reference - 1;

        if (FD_ISSET (socket, &watched[kind]))
        {
            FD_CLR (socket, &watched[kind]);
            --watches;
        }
    }

    aud_error_t aud_fdtracker_select::wait_for_fds (const aud_utime* timeout)
    {
        // select overwrites the sets it is given, so it gets copies and the watched sets survive
        // for the next wait.
        for (uint32_t kind = 0; kind < kKindCount; ++kind)
            results[kind] = watched[kind];

        // Linux select may change its time limit as well, hence a local copy of the caller's
        // value.
        timeval wait {};
        timeval* limit = nullptr;

        if (timeout != nullptr)
        {
            wait.tv_sec = timeout->tv_sec;
            wait.tv_usec = timeout->tv_usec;
            limit = &wait;
        }

        const int n = select (count, &results[kRead], &results[kWrite], &results[kError], limit);

        if (n < 0)
        {
            ready = 0;
            return aud_error_get_last();
        }

        // Counts bits over all three sets: a socket both readable and writable counts as 2.
        ready = (uint32_t) n;
        return n == 0 ? AUD_ERR_TIMEDOUT : AUD_SUCCESS;
    }

    bool aud_fdtracker_select::fd_is_ready (uint32_t reference, uint32_t kind) const
    {
        return reference != 0 && reference <= FD_SETSIZE && kind < kKindCount && FD_ISSET ((int) reference - 1, &results[kind]);
    }

    void aud_fdtracker_select::clear()
    {
        for (auto& set : watched)
            FD_ZERO (&set);

        count = 0;
        watches = 0;
    }

    std::shared_ptr<FdTracker> aud_fdtracker_new_select()
    {
        return std::make_shared<aud_fdtracker_select>();
    }
}
