#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/random.h>
#include <unistd.h>

aud_env the_env = {};

namespace
{
    std::mt19937 g_random;
    bool g_random_seeded = false;
}

aud_error_t aud_env_new (uint32_t creation_flags, aud_env** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = nullptr;
    auto* env = static_cast<aud_env*> (std::calloc (1, sizeof (aud_env)));

    if (env == nullptr)
        return AUD_ERR_NOMEMORY;

    env->reference_count = 1;
    env->flags = AUD_ENV_FLAG_HEAP | AUD_ENV_FLAG_DELETE_ONLY;

    if ((creation_flags & AUD_ENV_FLAG_OWNS_LOG) != 0)
    {
        env->log = aud_log_new();

        if (env->log == nullptr)
        {
            std::free (env);
            return AUD_ERR_NOMEMORY;
        }

        env->flags |= AUD_ENV_FLAG_OWNS_LOG;
    }

    if ((creation_flags & AUD_ENV_FLAG_OWNS_EVENT_LOOP) != 0)
    {
        const aud_error_t result = aud_event_loop_new (&env->event_loop);

        if (result != AUD_SUCCESS)
        {
            aud_log_delete (env->log);
            std::free (env);
            return result == AUD_ERR_NOMEMORY ? AUD_ERR_NOMEMORY : result;
        }

        env->flags |= AUD_ENV_FLAG_OWNS_EVENT_LOOP;
    }

    *out = env;
    return AUD_SUCCESS;
}

void aud_env_delete (aud_env* env)
{
    if (env == nullptr || (env->flags & AUD_ENV_FLAG_HEAP) == 0)
        return;

    if ((env->flags & AUD_ENV_FLAG_OWNS_EVENT_LOOP) != 0)
        aud_event_loop_delete (env->event_loop);

    if ((env->flags & AUD_ENV_FLAG_OWNS_LOG) != 0)
        aud_log_delete (env->log);

    std::free (env);
}

aud_error_t aud_env_acquire_shared (aud_env** reference)
{
    if (reference == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (the_env.reference_count == 0)
    {
        aud_platform_startup();
        the_env.log = aud_log_new();

        if (the_env.log == nullptr)
            return AUD_ERR_NOMEMORY;

        the_env.flags |= AUD_ENV_FLAG_OWNS_LOG;
    }

    the_env.reference_count++;
    *reference = &the_env;
    return AUD_SUCCESS;
}

void aud_env_release (aud_env* env)
{
    if (env == nullptr)
        return;

    if ((env->flags & AUD_ENV_FLAG_DELETE_ONLY) != 0)
    {
        std::fputs ("Error: This env cannot be cleaned up using aud_env_release!\n", stderr);
        return;
    }

    if ((env->flags & AUD_ENV_FLAG_HEAP) != 0)
    {
        if (env->context != nullptr && env->context_release != nullptr)
            env->context_release (env->context);

        env->context = nullptr;
        env->context_release = nullptr;

        if ((env->flags & AUD_ENV_FLAG_OWNS_EVENT_LOOP) != 0)
            aud_event_loop_delete (env->event_loop);

        env->event_loop = nullptr;

        if ((env->flags & AUD_ENV_FLAG_OWNS_LOG) != 0)
            aud_log_delete (env->log);

        std::free (env);
        return;
    }

    if (env->reference_count == 0)
        return;

    if (--env->reference_count == 0)
    {
        if ((env->flags & AUD_ENV_FLAG_OWNS_LOG) != 0)
            aud_log_delete (env->log);

        env->log = nullptr;
        env->flags &= ~AUD_ENV_FLAG_OWNS_LOG;
        aud_platform_shutdown();
    }
}

void aud_env_set_context (aud_env* env, void* context, aud_env_context_release_fn release)
{
    if (env == nullptr)
        return;

    env->context = context;
    env->context_release = release;
}

void* aud_env_get_context (const aud_env* env)
{
    return env != nullptr ? env->context : nullptr;
}

aud_error_t aud_platform_startup()
{
    aud_random32_init();
    return AUD_SUCCESS;
}

aud_error_t aud_platform_shutdown()
{
    return AUD_SUCCESS;
}

aud_error_t aud_sleep_ms (uint32_t milliseconds)
{
    usleep ((useconds_t) milliseconds * 1000);
    return AUD_SUCCESS;
}

aud_error_t aud_pid_get (uint32_t* pid)
{
    if (pid != nullptr)
        *pid = (uint32_t) getpid();

    return AUD_SUCCESS;
}

void aud_random32_init()
{
    uint32_t seed = 0;

    if (getrandom (&seed, sizeof (seed), 0) != (ssize_t) sizeof (seed))
        seed = (uint32_t) getpid() ^ (uint32_t) time (nullptr);

    g_random.seed (seed);
    g_random_seeded = true;
}

uint32_t aud_random32()
{
    return (uint32_t) g_random();
}

bool aud_random32_is_seeded()
{
    return g_random_seeded;
}
