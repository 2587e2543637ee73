#pragma once

// The runtime through which the host thread drives the whole stack: fetch the sockets and the
// time-out, wait, hand the ready sockets back for processing.

#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"

struct dante_runtime
{
    aud_env* env;
    aud_event_loop* event_loop;
    uint32_t processing;
};

aud_error_t dante_runtime_new (aud_env* env, dante_runtime** out);
aud_error_t dante_runtime_delete (dante_runtime* runtime);
aud_error_t dante_runtime_get_sockets_and_timeout (dante_runtime* runtime, dante_sockets* sockets, aud_utime* timeout);
aud_error_t dante_runtime_process_with_sockets (dante_runtime* runtime, dante_sockets* sockets);
/** Called by the host when the thread that drove the runtime ends, so that another thread
    (usually the one that shuts the stack down) may enter it. */
void dante_runtime_release_thread (dante_runtime* runtime);
