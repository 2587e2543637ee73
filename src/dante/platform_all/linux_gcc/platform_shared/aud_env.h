#pragma once

// The environment every object of the stack is created against: its log, its event loop and
// the context through which components find the core that owns them.

#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_log.h"

enum : uint32_t
{
    AUD_ENV_FLAG_HEAP = 0x01,
    AUD_ENV_FLAG_OWNS_LOG = 0x02,
    AUD_ENV_FLAG_OWNS_EVENT_LOOP = 0x04,
    AUD_ENV_FLAG_DELETE_ONLY = 0x08,
};

typedef void (*aud_env_context_release_fn) (void* context);

struct aud_env
{
    void* context;
    aud_env_context_release_fn context_release;
    aud_log_t* log;
    aud_event_loop* event_loop;
    uint32_t reference_count;
    uint32_t flags;
};

/** The process-wide shared environment; its count is the number of DAPI instances holding it. */
extern aud_env the_env;

struct dapi;

aud_error_t aud_env_new (uint32_t creation_flags, aud_env** out);
void aud_env_delete (aud_env* env);
aud_error_t aud_env_setup_dapi (dapi* instance);
/** Takes one hold of the shared environment into the reference (the first holder starts the
    platform and makes the log). */
aud_error_t aud_env_acquire_shared (aud_env** reference);
void aud_env_release (aud_env* env);
void aud_env_set_context (aud_env* env, void* context, aud_env_context_release_fn release);
void* aud_env_get_context (const aud_env* env);

aud_error_t aud_platform_startup();
aud_error_t aud_platform_shutdown();
aud_error_t aud_sleep_ms (uint32_t milliseconds);
aud_error_t aud_pid_get (uint32_t* pid);
/** Seeds the process's generator from the system's entropy source. */
void aud_random32_init();
uint32_t aud_random32();
bool aud_random32_is_seeded();
