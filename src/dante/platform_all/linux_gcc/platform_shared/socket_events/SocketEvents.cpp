/*
 * Keeps socket callbacks in one list per kind, waits on a tracker for ready sockets and calls
 * their callbacks. A wait first reloads the tracker if registrations changed, then copies
 * readiness into the entries, dispatches kind by kind and finally applies postponed changes. While
 * callbacks run, removals are just marked and additions held back, so the lists can be walked
 * without losing a node. A second route, through the ext_ methods, lets an outside wait supply the
 * readiness. The wrapper functions at the end tie such a set to an event loop.
 */
#include "dante/platform_all/linux_gcc/platform_shared/socket_events/SocketEvents.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"

#include <new>

namespace Dante::Platform
{
    ISocketEventHooks kEmptyHooks;

    namespace
    {
        // kActive entries may fire. kAdded ones wait for post_process() to activate them, and
        // kRemoved ones stay linked until it frees them. kActive is 0, so a zero-initialised entry
        // starts active.
        enum EntryState : uint32_t { kActive = 0, kAdded = 1, kRemoved = 2 };

        // One registration, identified by socket and kind. It carries its own list node, whose
        // data pointer leads back to the entry, so freeing the entry also frees the node and must
        // come after unlinking.
        struct Entry
        {
            ISocketEvents* owner;
            int socket;
            uint32_t kind;
            uint32_t state;
            aud_socket_event_fn callback;
            void* user;
            // 0 means the tracker does not watch this socket; otherwise the value belongs to the
            // current tracker and is renewed by reload_tracker().
            uint32_t tracker_reference;
            bool ready;
            aud_list_node node;
        };

        Entry* entry_of (aud_list_node* node) { return static_cast<Entry*> (node->data); }
    }

    class SocketEvents : public SocketEventsInterface
    {
    public:
        explicit SocketEvents (std::shared_ptr<FdTracker> t) : tracker (std::move (t)) {}

        ~SocketEvents() override
        {
            remove_all();
            tracker.reset();
        }

        // Adds, changes or removes a registration; a null callback means remove. Removing an
        // absent one succeeds unless the mode is kChangeOnly, which needs an existing entry. An
        // entry marked kRemoved counts as absent here.
        aud_error_t updateEvent (int socket, uint32_t kind, aud_socket_event_fn callback, void* user, uint32_t mode) override
        {
            if (kind >= kKindCount || socket == -1)
                return AUD_ERR_INVALIDPARAMETER;

            Entry* entry = find (socket, kind);

            if (entry == nullptr)
            {
                if (mode == kChangeOnly)
                    return AUD_ERR_NOTFOUND;

                if (callback == nullptr)
                    return AUD_SUCCESS;

                entry = new (std::nothrow) Entry {};

                if (entry == nullptr)
                    return AUD_ERR_NOMEMORY;

                entry->owner = this;
                entry->socket = socket;
                entry->kind = kind;
                entry->node.data = entry;

                // The dispatch loop may still reach this new tail node. kAdded keeps it from
                // firing until post_process() has run.
                if (dispatching)
                {
                    entry->state = kAdded;
                    pending_kinds |= (uint8_t) (1u << kind);
                }

                aud_list_insert_tail (&registrations[kind], &entry->node);
                tracking_dirty = true;
                entry->callback = callback;
                entry->user = user;
                changed_kinds |= (uint8_t) (1u << kind);
                hooks->sockets_changed();
                return AUD_SUCCESS;
            }

            // Removed and registered again before the cleanup: the entry still linked is reused,
            // so the list does not get a second one for the same socket and kind. As kAdded it
            // will not fire in the current round.
            if (entry->state == kRemoved)
            {
                if (mode == kChangeOnly)
                    return AUD_ERR_NOTFOUND;

                if (callback == nullptr)
                    return AUD_SUCCESS;

                changed_kinds |= (uint8_t) (1u << kind);
                hooks->sockets_changed();
                entry->callback = callback;
                entry->user = user;
                pending_kinds |= (uint8_t) (1u << kind);
                entry->state = kAdded;
                return AUD_SUCCESS;
            }

            // A live entry makes kAddOnly fail, even with a null callback.
            if (mode == kAddOnly)
                return AUD_ERR_ALREADY;

            changed_kinds |= (uint8_t) (1u << kind);
            hooks->sockets_changed();

            if (callback != nullptr)
            {
                entry->callback = callback;
                entry->user = user;
            }
            else
            {
                // Outside a dispatch this frees the entry at once, so it must not be used
                // afterwards.
                remove (entry);
                tracking_dirty = true;
            }

            return AUD_SUCCESS;
        }

        aud_error_t remove_all() override
        {
            for (uint32_t kind = 0; kind < kKindCount; ++kind)
            {
                for (aud_list_node* node = registrations[kind].head; node != nullptr;)
                {
                    aud_list_node* next = node->next;
                    Entry* entry = entry_of (node);

                    // Entries already marked are left for post_process(). The next node was saved
                    // first, since this call may free the current one.
                    if (entry->state != kRemoved)
                        remove (entry);

                    node = next;
                }
            }

            tracking_dirty = true;
            // Bits 0 to 2, one for each of the three kinds.
            changed_kinds = 0x07;
            hooks->sockets_changed();
            return AUD_SUCCESS;
        }

        // The deadline is an absolute time on the timing clock. With null or a time already past,
        // the wait is a zero-length check. With a deadline of 10.200000 and a clock at 9.900000,
        // it lasts up to 300000 us.
        aud_error_t process (const aud_utime* deadline, aud_event_loop_count* statistics) override
        {
            aud_utime timeout = AUD_UTIME_ZERO;
            aud_utime now {};
            aud_utime_get_for_timing (&now);

            if (deadline != nullptr && aud_utime_compare (deadline, &now) > 0)
            {
                timeout = *deadline;
                aud_utime_sub (&timeout, &now);
            }

            if (tracking_dirty)
                reload_tracker();

            // With nothing to watch, the call still takes up the time to the deadline by sleeping.
            if (tracker == nullptr || tracker->num_watches() == 0)
                return aud_usleep (&timeout);

            const aud_error_t waited = tracker->wait_for_fds (&timeout);

            if (statistics != nullptr && (statistics->flags & AUD_EVENT_LOOP_COUNT_TIME_AFTER_WAIT) != 0)
                aud_utime_get_for_timing (&statistics->time_after_wait);

            // A time-out is a normal result for the caller; postponed changes are still applied.
            if (waited == AUD_ERR_TIMEDOUT)
            {
                post_process();
                return AUD_SUCCESS;
            }

            if (waited != AUD_SUCCESS)
                return waited;

            // Readiness is copied for the three kinds before the first callback, so dispatch needs
            // no further tracker access and callbacks may change registrations meanwhile.
            for (uint32_t kind = 0; kind < kKindCount; ++kind)
                for (aud_list_node* node = registrations[kind].head; node != nullptr; node = node->next)
                    if (entry_of (node)->tracker_reference != 0)
                        entry_of (node)->ready = tracker->fd_is_ready (entry_of (node)->tracker_reference, kind);

            dispatching = true;

            for (uint32_t kind = 0; kind < kKindCount; ++kind)
                dispatch (kind, statistics);

            dispatching = false;

            if (statistics != nullptr && (statistics->flags & AUD_EVENT_LOOP_COUNT_READY_AFTER) != 0)
            {
                // A zero-length second wait counts what is ready after the callbacks. It replaces
                // the tracker's results, which dispatch has finished with by now.
                tracker->wait_for_fds (&AUD_UTIME_ZERO);
                statistics->ready_after = tracker->num_ready();
            }

            post_process();
            return AUD_SUCCESS;
        }

        int feature_max_sockfd() const override { return tracker != nullptr ? tracker->feature_max_sockfd() : -1; }
        bool status_has_invalid_sockets() const override { return tracker != nullptr && tracker->status_has_invalid_sockets(); }
        uint8_t get_sockets_have_changed() const override { return changed_kinds; }
        void clear_changed() override { changed_kinds = 0; }

        uint32_t num_fds_for_event (uint32_t kind) const override
        {
            return kind < kKindCount ? registrations[kind].count : 0;
        }

        // On entry count is the room in sockets, on return the number registered. With room for 2
        // and 3 registered, two are written, count becomes 3 and the result is AUD_ERR_TRUNCATED.
        aud_error_t get_fds_for_event (uint32_t kind, int* sockets, uint32_t* count) const override
        {
            if (kind >= kKindCount || count == nullptr)
                return AUD_ERR_INVALIDPARAMETER;

            const uint32_t room = *count;
            uint32_t written = 0;

            for (const aud_list_node* node = registrations[kind].head; node != nullptr && written < room; node = node->next)
                sockets[written++] = static_cast<const Entry*> (node->data)->socket;

            *count = registrations[kind].count;
            return registrations[kind].count > room ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
        }

        // Starts the outside-wait route: reset a kind, mark its ready sockets with
        // ext_set_fd_is_ready(), run ext_process_one_type(), then call ext_post_process() to apply
        // changes made by callbacks.
        void ext_reset_ready (uint32_t kind) override
        {
            if (kind < kKindCount)
                for (aud_list_node* node = registrations[kind].head; node != nullptr; node = node->next)
                    entry_of (node)->ready = false;
        }

        aud_error_t ext_set_fd_is_ready (uint32_t kind, int socket) override
        {
            Entry* entry = kind < kKindCount ? find_any (socket, kind) : nullptr;

            if (entry == nullptr)
                return AUD_ERR_NOTFOUND;

            entry->ready = true;
            return AUD_SUCCESS;
        }

        aud_error_t ext_process_one_type (uint32_t kind, aud_event_loop_count* statistics) override
        {
            // A nested call would clear the flag on return while the outer loop is still walking,
            // and a later removal could then free the node that loop goes to next.
            if (dispatching)
                return AUD_ERR_INVALIDSTATE;

            if (kind >= kKindCount)
                return AUD_ERR_INVALIDPARAMETER;

            dispatching = true;
            dispatch (kind, statistics);
            dispatching = false;
            return AUD_SUCCESS;
        }

        aud_error_t ext_post_process() override
        {
            post_process();
            return AUD_SUCCESS;
        }

        // Registrations survive the change of tracker, but their references came from the old one.
        // The dirty flag makes process() register them with the new tracker before it waits.
        void set_fdtracker (std::shared_ptr<FdTracker> newTracker) override
        {
            tracker = std::move (newTracker);

            if (tracker != nullptr)
                tracker->clear();

            tracking_dirty = true;
        }

    private:
        Entry* find (int socket, uint32_t kind)
        {
            return find_any (socket, kind);
        }

        Entry* find_any (int socket, uint32_t kind)
        {
            for (aud_list_node* node = registrations[kind].head; node != nullptr; node = node->next)
                if (entry_of (node)->socket == socket)
                    return entry_of (node);

            return nullptr;
        }

        // During a dispatch the entry is just marked, because its node may be the one running or
        // the saved next one. Otherwise it is unlinked and freed here.
        void remove (Entry* entry)
        {
            if (dispatching)
            {
                entry->state = kRemoved;
                pending_kinds |= (uint8_t) (1u << entry->kind);
                return;
            }

            aud_list_remove (&entry->node);
            delete entry;
        }

        void dispatch (uint32_t kind, aud_event_loop_count* statistics)
        {
            bool fired = false;

            for (aud_list_node* node = registrations[kind].head; node != nullptr;)
            {
                aud_list_node* next = node->next;
                Entry* entry = entry_of (node);

                // The state is tested at the moment of the call, so an entry removed by an earlier
                // callback in this round does not fire.
                if (entry->ready && entry->state == kActive)
                {
                    // Cleared before the callback, so one readiness mark leads to one call.
                    entry->ready = false;
                    hooks->pre_callback();
                    // The callback may remove its own registration: with dispatching set the entry
                    // is just marked, so it remains valid for the lines that follow.
                    entry->callback (0, entry->socket, kind, entry->user);
                    hooks->post_callback();
                    fired = true;

                    if (statistics != nullptr)
                    {
                        statistics->total_callbacks++;
                        statistics->socket_callbacks[kind]++;
                    }
                }

                node = next;
            }

            if (fired)
                fired_kinds |= (uint8_t) (1u << kind);
        }

        // Must run outside the list walks of dispatch(), since it frees entries. pending_kinds
        // lets it skip lists without postponed changes; a change to kind 2 sets bit value 4.
        void post_process()
        {
            fired_kinds = 0;

            for (uint32_t kind = 0; kind < kKindCount; ++kind)
            {
                if ((pending_kinds & (1u << kind)) == 0)
                    continue;

                for (aud_list_node* node = registrations[kind].head; node != nullptr;)
                {
                    aud_list_node* next = node->next;
                    Entry* entry = entry_of (node);

                    if (entry->state == kRemoved)
                    {
                        aud_list_remove (node);
                        delete entry;
                        // The tracker still watches the freed entry's socket, so it has to be
                        // rebuilt before the next wait.
                        tracking_dirty = true;
                    }
                    else if (entry->state == kAdded)
                    {
                        entry->state = kActive;
                    }

                    node = next;
                }
            }

            pending_kinds = 0;
        }

        // Clears the tracker and registers the entries afresh, so references from before are void.
        // Ready flags are reset too, as they belong to the earlier watches. Without a tracker the
        // dirty flag stays set.
        void reload_tracker()
        {
            if (tracker == nullptr)
                return;

            tracker->clear();

            for (uint32_t kind = 0; kind < kKindCount; ++kind)
            {
                for (aud_list_node* node = registrations[kind].head; node != nullptr; node = node->next)
                {
                    entry_of (node)->tracker_reference = tracker->watch (entry_of (node)->socket, kind);
                    entry_of (node)->ready = false;
                }
            }

            tracking_dirty = false;
        }

        aud_list registrations[kKindCount] {};
        std::shared_ptr<FdTracker> tracker;
        bool tracking_dirty = false;
        bool dispatching = false;
        uint8_t changed_kinds = 0;
        uint8_t fired_kinds = 0;
        uint8_t pending_kinds = 0;
    };

    std::shared_ptr<ISocketEvents> SocketEventsInterface::create_with_tracker (std::shared_ptr<FdTracker> tracker)
    {
        return std::make_shared<SocketEvents> (std::move (tracker));
    }

    // Mode 0 selects select and mode 1 poll. Other modes give no tracker: process() then just
    // sleeps, and callbacks are reached through the ext_ methods.
    std::shared_ptr<FdTracker> SocketEventsFactory::newTracker() const
    {
        switch (tracker_mode)
        {
            case 0: return aud_fdtracker_new_select();
            case 1: return aud_fdtracker_new_poll (0);
            default: return nullptr;
        }
    }

    std::shared_ptr<ISocketEvents> SocketEventsFactory::createWithHooks (ISocketEventHooks* hooks) const
    {
        auto set = SocketEventsInterface::create_with_tracker (newTracker());
        set->set_event_hooks (hooks);
        return set;
    }

    // Gives an existing set a new tracker of this factory's mode while its registrations stay in
    // place.
    aud_error_t SocketEventsFactory::updateEvents (ISocketEvents& set) const
    {
        set.set_fdtracker (newTracker());
        return AUD_SUCCESS;
    }

    void SocketEventHooksStd::pre_callback()
    {
        uint32_t scratch = 0;
        aud_event_loop_fire_pre_hook (loop, &scratch);
    }

    void SocketEventHooksStd::post_callback()
    {
        uint32_t scratch = 0;
        aud_event_loop_fire_post_hook (loop, &scratch);
    }

    void SocketEventHooksStd::sockets_changed()
    {
        aud_event_loop_fire_changed (loop, AUD_EVENT_LOOP_CHANGED_SOCKETS);
    }
}

// Read when a wrapper is created, so a change affects later wrappers and not existing ones. The
// initial 0 stands for the select tracker.
uint32_t aud_event_socket::default_event_mode = 0;

// The output pointer is written on success and left alone on the error returns.
aud_error_t aud_event_socket_new (aud_event_loop* loop, aud_event_socket** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* wrapper = new (std::nothrow) aud_event_socket { nullptr, aud_event_socket::default_event_mode, Dante::Platform::SocketEventHooksStd (loop) };

    if (wrapper == nullptr)
        return AUD_ERR_NOMEMORY;

    // The set gets a pointer to the hooks inside the wrapper, so the wrapper is allocated first
    // and must stay in place while the set uses them.
    wrapper->set = Dante::Platform::SocketEventsFactory (wrapper->mode).createWithHooks (&wrapper->hooks);
    *out = wrapper;
    return AUD_SUCCESS;
}

// The hooks are part of the wrapper, so the set is detached and released before the wrapper is
// freed. The caller's pointer becomes null, and deleting through it again returns
// AUD_ERR_INVALIDPARAMETER.
aud_error_t aud_event_socket_delete (aud_event_socket** wrapper)
{
    if (wrapper == nullptr || *wrapper == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Dropping the set removes every entry; its hooks must not reach the loop being deleted.
    (*wrapper)->set->set_event_hooks (nullptr);
    (*wrapper)->set.reset();
    delete *wrapper;
    *wrapper = nullptr;
    return AUD_SUCCESS;
}
