/*
 * Lets a host thread drive the event loop in rounds. The host asks for sockets and a time-out,
 * waits by itself, then passes the ready sockets to dante_runtime_process_with_sockets. Both calls
 * bind the event loop to the calling thread before they use it. The runtime borrows the loop from
 * the environment, so deleting the runtime leaves the loop in place.
 */
#include "dante/dante_common/dc_runtime.h"

#include <cstdlib>

aud_error_t dante_runtime_new (aud_env* env, dante_runtime** out)
{
    if (env == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* runtime = static_cast<dante_runtime*> (std::calloc (1, sizeof (dante_runtime)));

    if (runtime == nullptr)
    {
        *out = nullptr;
        return AUD_ERR_NOMEMORY;
    }

    // An event loop already present in the environment is used as it is. Otherwise one is created
    // and the flag below records that the environment owns it.
    if (env->event_loop == nullptr)
    {
        const aud_error_t result = aud_event_loop_new (&env->event_loop);

        if (result != AUD_SUCCESS)
        {
            // No runtime is handed out on failure, so the block allocated above has to be released
            // here.
            std::free (runtime);
            *out = nullptr;
            return result;
        }

        env->flags |= AUD_ENV_FLAG_OWNS_EVENT_LOOP;
    }

    runtime->env = env;
    runtime->event_loop = env->event_loop;
    *out = runtime;
    return AUD_SUCCESS;
}

aud_error_t dante_runtime_delete (dante_runtime* runtime)
{
    if (runtime == nullptr)
        return AUD_ERR_NOTINITIALISED;

    std::free (runtime);
    return AUD_SUCCESS;
}

aud_error_t dante_runtime_get_sockets_and_timeout (dante_runtime* runtime, dante_sockets* sockets, aud_utime* timeout)
{
    if (runtime == nullptr || runtime->event_loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop* loop = runtime->event_loop;
    aud_event_loop_bind_thread (loop);
    aud_event_loop_assert_thread (loop, __func__);

    if (sockets != nullptr)
    {
        // Kinds 0, 1 and 2 are the read, write and error sets. The processing function uses the
        // same order, and all three calls work on the one count in sockets->n.
        fd_set* sets[] = { &sockets->read_fds, &sockets->write_fds, &sockets->error_fds };

        for (uint32_t kind = 0; kind < 3; ++kind)
        {
            const aud_error_t result = aud_event_loop_sockets_get (loop, kind, { &sockets->n, sets[kind] });

            if (result != AUD_SUCCESS)
                return result;
        }
    }

    if (timeout != nullptr)
    {
        aud_utime now {};
        aud_utime_get_for_timing (&now);
        // The limit is a point in time, starting 60 seconds from now. The loop may adjust it, and
        // subtracting now turns it into a duration.
        aud_utime limit = now;
        limit.tv_sec += 60;
        aud_event_loop_update_limit (loop, &limit);
        aud_utime_sub (&limit, &now);

        // A limit that already lies in the past gives a zero time-out, so the host gets a valid
        // duration and does not wait.
        if (limit.tv_sec < 0 || aud_utime_is_zero (&limit))
            limit = AUD_UTIME_ZERO;

        *timeout = limit;
    }

    return AUD_SUCCESS;
}

aud_error_t dante_runtime_process_with_sockets (dante_runtime* runtime, dante_sockets* sockets)
{
    if (runtime == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Refuses a nested call, for example from a callback that runs while the runtime is
    // processing.
    if (runtime->processing || runtime->event_loop == nullptr)
        return AUD_ERR_INVALIDSTATE;

    aud_event_loop* loop = runtime->event_loop;
    aud_event_loop_bind_thread (loop);
    aud_event_loop_assert_thread (loop, __func__);
    runtime->processing = 1;

    if (sockets != nullptr)
    {
        fd_set* sets[] = { &sockets->read_fds, &sockets->write_fds, &sockets->error_fds };

        for (uint32_t kind = 0; kind < 3; ++kind)
            aud_event_loop_process_socket_fds (loop, kind, { &sockets->n, sets[kind] }, nullptr);

        aud_event_loop_process_sockets_done (loop);
    }

    // Postprocessing runs before the timers and again after them, so what the timers leave for it
    // need not wait for the host's next round. A failing step skips the ones after it.
    aud_error_t result = aud_event_loop_postprocess_now (loop, nullptr);

    if (result == AUD_SUCCESS)
    {
        aud_utime now {};
        aud_utime_get_for_timing (&now);
        result = aud_event_loop_process_timers_and_polls (loop, &now, nullptr);
    }

    if (result == AUD_SUCCESS)
        result = aud_event_loop_postprocess_now (loop, nullptr);

    // Every path from setting the flag leads here, failures included. A return added in between
    // would make all later calls end with INVALIDSTATE.
    runtime->processing = 0;
    return result;
}

void dante_runtime_release_thread (dante_runtime* runtime)
{
    if (runtime != nullptr)
        aud_event_loop_release_thread (runtime->event_loop);
}
