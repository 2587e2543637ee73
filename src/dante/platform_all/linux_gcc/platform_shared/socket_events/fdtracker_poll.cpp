/*
 * Keeps one pollfd for each accepted watch call and answers readiness questions from what poll
 * last wrote there. A reference is the entry's position plus one, so 0 is free to mean failure.
 * Entries are not erased one by one, which keeps the references valid until clear.
 */
#include "dante/platform_all/linux_gcc/platform_shared/socket_events/FdTracker.h"

namespace Dante::Platform
{
    namespace
    {
        // Indexed by kind, so the order must follow the numbers of the kinds.
        constexpr short kEventBits[kKindCount] = { POLLIN, POLLOUT, POLLERR };
    }

    aud_fdtracker_poll::aud_fdtracker_poll (size_t initial_capacity)
    {
        entries.reserve (initial_capacity);
    }

    uint32_t aud_fdtracker_poll::watch (int socket, uint32_t kind)
    {
        if (socket < 0 || kind >= kKindCount)
            return 0;

        // The same socket watched twice gets two entries. The first entry sits at index 0 and
        // yields reference 1.
        entries.push_back ({ socket, kEventBits[kind], 0 });
        ++watches;
        return (uint32_t) entries.size();
    }

    // Only the event bit goes; erasing the entry would shift the later ones and break their
    // references. The bit test keeps a repeated call from lowering the count twice.
    void aud_fdtracker_poll::unwatch (uint32_t reference, uint32_t kind)
    {
        if (reference == 0 || reference > entries.size() || kind >= kKindCount)
            return;

        pollfd& entry = entries[reference - 1];

        if ((entry.events & kEventBits[kind]) != 0)
        {
            entry.events = (short) (entry.events & ~kEventBits[kind]);
            --watches;
        }
    }

    // Null waits without limit. 2 s and 500000 us give 500 + 2000 = 2500 ms; more than 3600 s is
    // cut to one hour, which also keeps the product within int.
    int aud_fdtracker_poll::timeout_ms (const aud_utime* timeout)
    {
        if (timeout == nullptr)
            return -1;

        if (timeout->tv_sec > 3600)
            return 3600000;

        return (int) (timeout->tv_usec / 1000 + timeout->tv_sec * 1000);
    }

    aud_error_t aud_fdtracker_poll::wait_for_fds (const aud_utime* timeout)
    {
        const int n = ::poll (entries.data(), (nfds_t) entries.size(), timeout_ms (timeout));

        if (n < 0)
        {
            ready = 0;
            return aud_error_get_last();
        }

        ready = (uint32_t) n;
        return n == 0 ? AUD_ERR_TIMEDOUT : AUD_SUCCESS;
    }

    bool aud_fdtracker_poll::fd_is_ready (uint32_t reference, uint32_t kind) const
    {
        if (reference == 0 || reference > entries.size() || kind >= kKindCount)
            return false;

        return (entries[reference - 1].revents & kEventBits[kind]) != 0;
    }

    int aud_fdtracker_poll::socket_for_ref (uint32_t reference) const
    {
        return reference == 0 || reference > entries.size() ? -1 : entries[reference - 1].fd;
    }

    void aud_fdtracker_poll::clear()
    {
        entries.clear();
        watches = 0;
        ready = 0;
    }

    std::shared_ptr<FdTracker> aud_fdtracker_new_poll (size_t initial_capacity)
    {
        return std::make_shared<aud_fdtracker_poll> (initial_capacity);
    }
}
