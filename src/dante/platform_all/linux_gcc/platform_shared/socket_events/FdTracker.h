/*
 * Declares one interface over select and poll, so that an event set can wait without knowing which
 * call is used. A caller watches sockets, keeps the returned references, waits, and then asks by
 * reference and kind what is ready. Readiness describes the last wait, so it has to be read before
 * the next one.
 */
#pragma once

// Descriptor trackers: small wrappers of the system's select and poll for the socket event
// set's self-contained wait.

#include "dante/platform_all/linux_gcc/platform_shared/aud_time.h"

#include <memory>
#include <poll.h>
#include <sys/select.h>
#include <vector>

namespace Dante::Platform
{
    // The values index per-kind arrays and serve as bit positions in masks, so they must stay
    // contiguous from 0 with kKindCount last.
    enum SocketKind : uint32_t { kRead = 0, kWrite = 1, kError = 2, kKindCount = 3 };

    class FdTracker
    {
    public:
        virtual ~FdTracker() = default;
        /** Watches the socket for the kind; the reference (0 when not watched). */
        virtual uint32_t watch (int socket, uint32_t kind) = 0;
        // Takes the kind as well, because a reference may stand for the socket alone, as it does
        // in the select tracker.
        virtual void unwatch (uint32_t reference, uint32_t kind) = 0;
        virtual uint32_t num_watches() const = 0;
        /** 0 when something is ready, TIMEDOUT when nothing is, else the system error. */
        virtual aud_error_t wait_for_fds (const aud_utime* timeout) = 0;
        virtual uint32_t num_ready() const = 0;
        virtual bool fd_is_ready (uint32_t reference, uint32_t kind) const = 0;
        virtual int socket_for_ref (uint32_t reference) const = 0;
        virtual void clear() = 0;
        // -1 means that no highest descriptor is reported; the poll tracker keeps this default.
        virtual int feature_max_sockfd() const { return -1; }
        virtual bool status_has_invalid_sockets() const { return false; }
    };

    // References are the socket number plus one, so socket 0 gets reference 1 and 0 stays free to
    // mean "not watched".
    class aud_fdtracker_select : public FdTracker
    {
    public:
        aud_fdtracker_select();
        uint32_t watch (int socket, uint32_t kind) override;
        void unwatch (uint32_t reference, uint32_t kind) override;
        uint32_t num_watches() const override { return watches; }
        aud_error_t wait_for_fds (const aud_utime* timeout) override;
        uint32_t num_ready() const override { return ready; }
        bool fd_is_ready (uint32_t reference, uint32_t kind) const override;
        int socket_for_ref (uint32_t reference) const override { return (int) reference - 1; }
        void clear() override;
        // An fd_set has room for descriptors 0 to FD_SETSIZE - 1.
        int feature_max_sockfd() const override { return FD_SETSIZE - 1; }
        bool status_has_invalid_sockets() const override { return highest_out_of_range != 0; }

    private:
        fd_set watched[kKindCount];
        // select overwrites the sets passed to it, so results are held apart from the sockets
        // being watched.
        fd_set results[kKindCount];
        int count = 0;
        uint32_t watches = 0;
        int highest_out_of_range = 0;
        uint32_t ready = 0;
    };

    // Uses a growing list of pollfd records, so it is not bound by FD_SETSIZE.
    class aud_fdtracker_poll : public FdTracker
    {
    public:
        explicit aud_fdtracker_poll (size_t initial_capacity);
        uint32_t watch (int socket, uint32_t kind) override;
        void unwatch (uint32_t reference, uint32_t kind) override;
        uint32_t num_watches() const override { return watches; }
        aud_error_t wait_for_fds (const aud_utime* timeout) override;
        uint32_t num_ready() const override { return ready; }
        bool fd_is_ready (uint32_t reference, uint32_t kind) const override;
        int socket_for_ref (uint32_t reference) const override;
        void clear() override;

        /** The poll time-out in milliseconds for a wait (-1 without limit). */
        static int timeout_ms (const aud_utime* timeout);

    private:
        std::vector<pollfd> entries;
        uint32_t watches = 0;
        uint32_t ready = 0;
    };

    std::shared_ptr<FdTracker> aud_fdtracker_new_select();
    std::shared_ptr<FdTracker> aud_fdtracker_new_poll (size_t initial_capacity);
}
