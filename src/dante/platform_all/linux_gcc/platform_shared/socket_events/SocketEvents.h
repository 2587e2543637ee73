/*
 * Separates the users of a socket event set from the way readiness is found: callers hold an
 * ISocketEvents, and a shared FdTracker can be placed behind it. SocketEventsInterface adds the
 * one piece of common state, the hooks pointer, and SocketEventHooksStd ties such hooks to one
 * event loop. The factory carries the tracker mode it was built with, and aud_event_socket keeps a
 * loop's set, mode and hooks together.
 */
#pragma once

// The socket event set: per socket and kind of readiness, the callback a module registered.
// Serves the driver path (the runtime collects the sockets, the host waits, the set dispatches
// what became ready) and a self-contained wait through a descriptor tracker.

#include "dante/platform_all/linux_gcc/platform_shared/aud_linked_list.h"
#include "dante/platform_all/linux_gcc/platform_shared/socket_events/FdTracker.h"

#include <memory>

struct aud_event_loop;
struct aud_event_loop_count;

/** Socket callback: (status, always 0; socket; kind; user data). */
typedef void (*aud_socket_event_fn) (uint32_t status, int socket, uint32_t kind, void* user);

namespace Dante::Platform
{
    // The enumeration is unscoped, so its values convert by themselves to the plain uint32_t mode
    // that updateEvent takes.
    enum UpdateMode : uint32_t { kAddChangeOrRemove = 0, kChangeOnly = 1, kAddOnly = 2 };

    // Each hook has an empty body, so a derived class overrides just the moments it needs.
    class ISocketEventHooks
    {
    public:
        virtual ~ISocketEventHooks() = default;
        virtual void pre_callback() {}
        virtual void post_callback() {}
        virtual void sockets_changed() {}
    };

    // Stands in wherever no hooks were given, which spares a set the null test before each hook
    // call.
    extern ISocketEventHooks kEmptyHooks;

    class ISocketEvents
    {
    public:
        virtual ~ISocketEvents() = default;
        virtual aud_error_t updateEvent (int socket, uint32_t kind, aud_socket_event_fn callback, void* user, uint32_t mode) = 0;
        virtual aud_error_t remove_all() = 0;
        virtual aud_error_t process (const aud_utime* deadline, aud_event_loop_count* statistics) = 0;
        virtual int feature_max_sockfd() const = 0;
        virtual bool status_has_invalid_sockets() const = 0;
        virtual void set_event_hooks (ISocketEventHooks* hooks) = 0;
        virtual uint8_t get_sockets_have_changed() const = 0;
        virtual void clear_changed() = 0;
        virtual uint32_t num_fds_for_event (uint32_t kind) const = 0;
        virtual aud_error_t get_fds_for_event (uint32_t kind, int* sockets, uint32_t* count) const = 0;
        virtual void ext_reset_ready (uint32_t kind) = 0;
        virtual aud_error_t ext_set_fd_is_ready (uint32_t kind, int socket) = 0;
        virtual aud_error_t ext_process_one_type (uint32_t kind, aud_event_loop_count* statistics) = 0;
        virtual aud_error_t ext_post_process() = 0;
        virtual void set_fdtracker (std::shared_ptr<FdTracker> tracker) = 0;
    };

    class SocketEventsInterface : public ISocketEvents
    {
    public:
        static std::shared_ptr<ISocketEvents> create_with_tracker (std::shared_ptr<FdTracker> tracker);
        // Null selects kEmptyHooks, so this call never leaves the pointer null. The set does not
        // own the hooks: the object passed in must outlive the set or be replaced first.
        void set_event_hooks (ISocketEventHooks* newHooks) override { hooks = newHooks != nullptr ? newHooks : &kEmptyHooks; }

    protected:
        ISocketEventHooks* hooks = &kEmptyHooks;
    };

    class SocketEventsFactory
    {
    public:
        explicit SocketEventsFactory (uint32_t mode = 0) : tracker_mode (mode) {}
        std::shared_ptr<ISocketEvents> createWithHooks (ISocketEventHooks* hooks) const;
        aud_error_t updateEvents (ISocketEvents& set) const;

        uint32_t tracker_mode;

    private:
        std::shared_ptr<FdTracker> newTracker() const;
    };

    /** Hooks bound to one event loop. */
    class SocketEventHooksStd : public ISocketEventHooks
    {
    public:
        // Keeps the bare loop pointer without taking ownership, so the loop must outlive these
        // hooks.
        explicit SocketEventHooksStd (aud_event_loop* owner) : loop (owner) {}
        void pre_callback() override;
        void post_callback() override;
        void sockets_changed() override;

    private:
        aud_event_loop* loop;
    };
}

/** The loop's wrapper of its socket event set. */
struct aud_event_socket
{
    static uint32_t default_event_mode;

    std::shared_ptr<Dante::Platform::ISocketEvents> set;
    uint32_t mode;
    // Held by value: a pointer to this member is good only while the wrapper itself exists.
    Dante::Platform::SocketEventHooksStd hooks;
};

aud_error_t aud_event_socket_new (aud_event_loop* loop, aud_event_socket** out);
aud_error_t aud_event_socket_delete (aud_event_socket** wrapper);
