#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"
#include "dante/libs/lib_dante/dt_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

aud_error_t aud_event_timer_process (aud_event_timer* set, const aud_utime* now, aud_event_loop_count* statistics);
void aud_event_timer_remove_all (aud_event_timer* set);
aud_error_t aud_event_postproc_init (aud_event_postproc* set, aud_event_loop* loop, uint64_t capacity);
aud_error_t aud_event_postproc_process_with_cause (aud_event_postproc* set, uint32_t cause, aud_event_loop_count* statistics);
void aud_event_postproc_uninit (aud_event_postproc* set);
aud_error_t aud_event_postproc_add (aud_event_postproc* set, uint32_t* handle, aud_postproc_fn callback, void* user);
aud_error_t aud_event_postproc_remove (aud_event_postproc* set, uint32_t handle, aud_postproc_fn callback, void* user);

namespace
{
    aud_poll_event* poll_of (aud_list_node* node) { return static_cast<aud_poll_event*> (node->data); }

    aud_error_t poll_process (aud_event_poll_set* set, aud_event_loop_count* statistics)
    {
        uint32_t callbacks = 0;
        set->processing = 1;

        for (aud_list_node* node = set->polls.head; node != nullptr;)
        {
            aud_list_node* next = node->next;
            aud_poll_event* poll = poll_of (node);

            if (poll->state == 0)
            {
                uint32_t scratch = 0;
                poll->state = 3;
                poll->next = AUD_UTIME_ZERO;
                aud_event_loop_fire_pre_hook (set->loop, &scratch);
                poll->callback (0, poll);
                aud_event_loop_fire_post_hook (set->loop, &scratch);
                ++callbacks;
            }

            node = next;
        }

        set->processing = 0;

        for (aud_list_node* node = set->polls.head; node != nullptr;)
        {
            aud_list_node* next = node->next;
            aud_poll_event* poll = poll_of (node);

            if (poll->state == 2)
            {
                aud_list_remove (node);
                std::free (poll);
            }
            else
            {
                poll->state = 0;
            }

            node = next;
        }

        if (statistics != nullptr)
        {
            statistics->poll_callbacks = callbacks;
            statistics->total_callbacks += callbacks;
        }

        return AUD_SUCCESS;
    }

    void report_out_of_range_once (int socket)
    {
        static std::atomic<int> highest { 0 };
        int seen = highest.load();

        while (socket > seen)
        {
            if (highest.compare_exchange_weak (seen, socket))
            {
                dt_log (DT_LOG_ERROR, "aud_event_loop_socket_update: socket %d is beyond the %d descriptors the host can wait on; refused",
                        socket, (int) AUD_FD_SETSIZE);
                return;
            }
        }
    }
}

void aud_fdset_ref_set (aud_fdset_ref ref, int fd)
{
    if (fd < 0 || fd >= AUD_FD_SETSIZE)
        return;

    FD_SET (fd, ref.set);

    if (*ref.count < fd + 1)
        *ref.count = fd + 1;
}

int aud_fdset_ref_isset (aud_fdset_ref ref, int fd)
{
    return fd >= 0 && fd < AUD_FD_SETSIZE && FD_ISSET (fd, ref.set) ? 1 : 0;
}

void aud_fdset_ref_clr (aud_fdset_ref ref, int fd)
{
    if (fd >= 0 && fd < AUD_FD_SETSIZE)
        FD_CLR (fd, ref.set);
}

aud_error_t aud_event_loop_new (aud_event_loop** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = nullptr;
    auto* loop = new (std::nothrow) aud_event_loop {};

    if (loop == nullptr)
        return AUD_ERR_NOMEMORY;

    loop->timers = static_cast<aud_event_timer*> (std::calloc (1, sizeof (aud_event_timer)));
    loop->polls = static_cast<aud_event_poll_set*> (std::calloc (1, sizeof (aud_event_poll_set)));
    aud_error_t result = loop->timers != nullptr && loop->polls != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;

    if (result == AUD_SUCCESS)
    {
        loop->timers->loop = loop;
        loop->polls->loop = loop;
        result = aud_event_socket_new (loop, &loop->sockets);
    }

    if (result == AUD_SUCCESS)
        result = aud_event_postproc_init (&loop->postproc, loop, 16);

    if (result != AUD_SUCCESS)
    {
        aud_event_loop_delete (loop);
        return result;
    }

    *out = loop;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_delete (aud_event_loop* loop)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (loop, __func__);

    if (loop->timers != nullptr)
    {
        // Deleting from inside a pass is excluded; a processing set is emptied all the same.
        loop->timers->pending = nullptr;
        aud_event_timer_remove_all (loop->timers);
        std::free (loop->timers);
    }

    if (loop->polls != nullptr)
    {
        while (loop->polls->polls.head != nullptr)
        {
            aud_poll_event* poll = poll_of (loop->polls->polls.head);
            aud_list_remove (loop->polls->polls.head);
            std::free (poll);
        }

        std::free (loop->polls);
    }

    if (loop->sockets != nullptr)
        aud_event_socket_delete (&loop->sockets);

    if (loop->postproc.current != nullptr)
    {
        aud_event_postproc_process_with_cause (&loop->postproc, 1, nullptr);
        aud_event_postproc_uninit (&loop->postproc);
    }

    delete loop;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_set_changed_callback (aud_event_loop* loop, aud_event_loop_changed_fn callback, void* user, uint32_t mask)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (user != nullptr && mask != 0)
    {
        loop->changed_callback = callback;
        loop->changed_user = user;
        loop->changed_mask = mask;
    }
    else
    {
        loop->changed_callback = nullptr;
        loop->changed_user = nullptr;
        loop->changed_mask = 0;
    }

    return AUD_SUCCESS;
}

void aud_event_loop_fire_changed (aud_event_loop* loop, uint32_t mask)
{
    if (loop == nullptr || loop->changed_callback == nullptr || (mask & loop->changed_mask) == 0)
        return;

    loop->access_denied = 1;
    loop->changed_callback (loop, loop->changed_user, mask & loop->changed_mask);
    loop->access_denied = 0;
}

uint32_t aud_event_loop_deny_access (const aud_event_loop* loop)
{
    return loop->access_denied;
}

void aud_event_loop_fire_pre_hook (aud_event_loop* loop, uint32_t* scratch)
{
    if (loop != nullptr && loop->pre_callback_hook != nullptr)
        loop->pre_callback_hook (loop, scratch);
}

void aud_event_loop_fire_post_hook (aud_event_loop* loop, uint32_t* scratch)
{
    if (loop != nullptr && loop->post_callback_hook != nullptr)
        loop->post_callback_hook (loop, scratch);
}

void aud_event_loop_update_limit (aud_event_loop* loop, aud_utime* limit)
{
    if (loop->timers != nullptr && loop->timers->armed.head != nullptr)
    {
        const aud_utime* due = &static_cast<aud_timer_event*> (loop->timers->armed.head->data)->due;

        if (aud_utime_compare (due, limit) < 0)
            *limit = *due;
    }

    if (loop->polls != nullptr)
    {
        aud_utime now {};
        bool have_now = false;

        for (aud_list_node* node = loop->polls->polls.head; node != nullptr; node = node->next)
        {
            aud_poll_event* poll = poll_of (node);

            if (aud_utime_is_zero (&poll->next) && ! aud_utime_is_zero (&poll->interval))
            {
                if (! have_now)
                {
                    aud_utime_get_for_timing (&now);
                    have_now = true;
                }

                poll->next = now;
                aud_utime_add (&poll->next, &poll->interval);
            }

            if ((poll->next.tv_sec > 0 || poll->next.tv_usec > 0) && aud_utime_compare (&poll->next, limit) < 0)
                *limit = poll->next;
        }
    }

    if (loop->postproc.current != nullptr && loop->postproc.current->count != 0)
        *limit = AUD_UTIME_ZERO;
}

aud_error_t aud_event_loop_process_timers_and_polls (aud_event_loop* loop, const aud_utime* now, aud_event_loop_count* statistics)
{
    if (loop == nullptr || now == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (loop->access_denied)
        return AUD_ERR_INVALIDSTATE;

    aud_event_loop_assert_thread (loop, __func__);
    const aud_error_t result = aud_event_timer_process (loop->timers, now, statistics);

    if (result != AUD_SUCCESS)
        return result;

    return poll_process (loop->polls, statistics);
}

aud_error_t aud_event_loop_postprocess_now (aud_event_loop* loop, aud_event_loop_count* statistics)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (loop->access_denied)
        return AUD_ERR_INVALIDSTATE;

    aud_event_loop_assert_thread (loop, __func__);
    return aud_event_postproc_process_with_cause (&loop->postproc, 0, statistics);
}

aud_error_t aud_event_loop_postproc_add (aud_event_loop* loop, uint32_t* handle, aud_postproc_fn callback, void* user)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (loop, __func__);
    return aud_event_postproc_add (&loop->postproc, handle, callback, user);
}

aud_error_t aud_event_loop_postproc_remove (aud_event_loop* loop, uint32_t handle, aud_postproc_fn callback, void* user)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (loop, __func__);
    return aud_event_postproc_remove (&loop->postproc, handle, callback, user);
}

aud_error_t aud_event_loop_socket_update (aud_event_loop* loop, int socket, uint32_t kind, aud_socket_event_fn callback, void* user, uint32_t mode)
{
    if (loop == nullptr || loop->sockets == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (loop->access_denied)
        return AUD_ERR_INVALIDSTATE;

    aud_event_loop_assert_thread (loop, __func__);

    // The host waits on descriptor sets of 1024 bits: a socket beyond them could never be
    // reported ready, and collecting it would stall every turn. Refuse it here instead.
    if (socket >= AUD_FD_SETSIZE && callback != nullptr)
    {
        report_out_of_range_once (socket);
        return AUD_ERR_TRUNCATED;
    }

    return loop->sockets->set->updateEvent (socket, kind, callback, user, mode);
}

aud_error_t aud_event_loop_sockets_get (aud_event_loop* loop, uint32_t kind, aud_fdset_ref ref)
{
    if (loop == nullptr || loop->sockets == nullptr || ref.count == nullptr || ref.set == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (loop->access_denied)
        return AUD_ERR_INVALIDSTATE;

    aud_event_loop_assert_thread (loop, __func__);
    Dante::Platform::ISocketEvents& set = *loop->sockets->set;
    uint32_t count = set.num_fds_for_event (kind);
    int stack_sockets[64];
    int* sockets = count <= 64 ? stack_sockets : static_cast<int*> (std::malloc (count * sizeof (int)));

    if (sockets == nullptr)
        return AUD_ERR_NOMEMORY;

    set.get_fds_for_event (kind, sockets, &count);
    aud_error_t result = AUD_SUCCESS;

    for (uint32_t i = 0; i < count; ++i)
    {
        if (sockets[i] >= AUD_FD_SETSIZE)
            result = AUD_ERR_TRUNCATED;
        else
            aud_fdset_ref_set (ref, sockets[i]);
    }

    if (sockets != stack_sockets)
        std::free (sockets);

    set.clear_changed();
    return result;
}

aud_error_t aud_event_loop_process_socket_fds (aud_event_loop* loop, uint32_t kind, aud_fdset_ref ref, aud_event_loop_count* statistics)
{
    if (loop == nullptr || loop->sockets == nullptr || ref.set == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (loop->access_denied)
        return AUD_ERR_INVALIDSTATE;

    aud_event_loop_assert_thread (loop, __func__);
    Dante::Platform::ISocketEvents& set = *loop->sockets->set;
    set.ext_reset_ready (kind);
    uint32_t count = set.num_fds_for_event (kind);
    int stack_sockets[64];
    int* sockets = count <= 64 ? stack_sockets : static_cast<int*> (std::malloc (count * sizeof (int)));

    if (sockets == nullptr)
        return AUD_ERR_NOMEMORY;

    set.get_fds_for_event (kind, sockets, &count);

    for (uint32_t i = 0; i < count; ++i)
    {
        if (aud_fdset_ref_isset (ref, sockets[i]))
        {
            set.ext_set_fd_is_ready (kind, sockets[i]);
            aud_fdset_ref_clr (ref, sockets[i]);
        }
    }

    if (sockets != stack_sockets)
        std::free (sockets);

    return set.ext_process_one_type (kind, statistics);
}

aud_error_t aud_event_loop_process_sockets_done (aud_event_loop* loop)
{
    if (loop == nullptr || loop->sockets == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return loop->sockets->set->ext_post_process();
}

aud_error_t aud_event_loop_sockets__use_poll (aud_event_loop* loop)
{
    if (loop == nullptr || loop->sockets == nullptr)
        return AUD_ERR_NOTINITIALISED;

    if (loop->sockets->mode == 1)
        return AUD_SUCCESS;

    return Dante::Platform::SocketEventsFactory (1).updateEvents (*loop->sockets->set);
}

void aud_event_loop_bind_thread (aud_event_loop* loop)
{
    if (loop == nullptr)
        return;

    std::thread::id none {};
    loop->owner.id.compare_exchange_strong (none, std::this_thread::get_id());
}

void aud_event_loop_release_thread (aud_event_loop* loop)
{
    if (loop != nullptr)
        loop->owner.id.store (std::thread::id {});
}

void aud_event_loop_assert_thread (const aud_event_loop* loop, const char* function)
{
#ifndef NDEBUG
    if (loop == nullptr)
        return;

    const std::thread::id owner = loop->owner.id.load();

    if (owner != std::thread::id {} && owner != std::this_thread::get_id())
    {
        std::fprintf (stderr, "%s: the Dante stack was entered off the thread that drives it\n", function);
        std::abort();
    }
#else
    (void) loop;
    (void) function;
#endif
}
