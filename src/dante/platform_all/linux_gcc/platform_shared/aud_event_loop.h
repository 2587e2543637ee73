#pragma once

// The single scheduler of the Dante stack: timers (one-shot and recurring), polls, socket
// callbacks and post-process hooks. The loop never waits itself: the runtime asks it for the
// sockets and the next due time, the host waits, and the runtime lets the loop dispatch.

#include "dante/platform_all/linux_gcc/platform_shared/aud_linked_list.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_time.h"
#include "dante/platform_all/linux_gcc/platform_shared/socket_events/SocketEvents.h"

#include <atomic>
#include <thread>

enum : uint32_t
{
    AUD_EVENT_LOOP_CHANGED_SOCKETS = 0x02,
    AUD_EVENT_LOOP_CHANGED_TIMER = 0x04,
};

enum : uint32_t
{
    AUD_SOCKET_KIND_READ = 0,
    AUD_SOCKET_KIND_WRITE = 1,
    AUD_SOCKET_KIND_ERROR = 2,
};

enum { AUD_FD_SETSIZE = 1024 };

/** The socket set exchanged with the host: the highest descriptor + 1 and three sets in the
    layout of the system's fd_set. */
struct dante_sockets
{
    int n;
    fd_set read_fds;
    fd_set write_fds;
    fd_set error_fds;
};

struct aud_fdset_ref
{
    int* count;
    fd_set* set;
};

void aud_fdset_ref_set (aud_fdset_ref ref, int fd);
int aud_fdset_ref_isset (aud_fdset_ref ref, int fd);
void aud_fdset_ref_clr (aud_fdset_ref ref, int fd);

enum : uint32_t
{
    AUD_EVENT_LOOP_COUNT_TIME_AFTER_WAIT = 0x04,
    AUD_EVENT_LOOP_COUNT_READY_AFTER = 0x08,
};

struct aud_event_loop_count
{
    uint32_t flags;
    uint32_t total_callbacks;
    uint32_t timer_callbacks;
    uint32_t poll_callbacks;
    uint32_t socket_callbacks[3];
    uint32_t postproc_callbacks;
    aud_utime timer_time;
    aud_utime time_after_wait;
    uint32_t ready_after;
};

struct aud_timer_event;
struct aud_event_timer;
struct aud_event_poll_set;
struct aud_poll_event;

typedef void (*aud_timer_event_fn) (uint32_t reason, aud_timer_event* timer);
typedef void (*aud_poll_event_fn) (uint32_t reason, aud_poll_event* poll);
typedef void (*aud_event_loop_changed_fn) (aud_event_loop* loop, void* user, uint32_t mask);
typedef void (*aud_event_loop_hook_fn) (aud_event_loop* loop, uint32_t* scratch);
typedef void (*aud_postproc_fn) (uint32_t cause, aud_event_loop* loop, uint32_t handle, void* user);

enum : uint32_t
{
    AUD_TIMER_FLAG_ALLOCATED = 0x01,
};

enum : uint32_t
{
    AUD_TIMER_STATE_ARMED = 0,
    AUD_TIMER_STATE_ADDED = 1,
    AUD_TIMER_STATE_FREE = 2,
    AUD_TIMER_STATE_FIRING = 3,
    AUD_TIMER_STATE_CHANGED = 4,
    AUD_TIMER_STATE_STOPPED = 5,
};

struct aud_timer_event
{
    aud_event_timer* set;
    aud_timer_event_fn callback;
    void* user;
    uint32_t flags;
    aud_utime due;
    aud_utime period;
    uint32_t state;
    void* tag;
    char name[16];
    aud_list_node node;
};

struct aud_event_timer
{
    aud_event_loop* loop;
    aud_list armed;
    aud_list* pending;
};

struct aud_poll_event
{
    aud_event_poll_set* set;
    aud_poll_event_fn callback;
    void* user;
    aud_utime next;
    aud_utime interval;
    uint32_t state;
    aud_list_node node;
};

struct aud_event_poll_set
{
    aud_event_loop* loop;
    aud_list polls;
    uint32_t processing;
};

struct aud_postproc_handler
{
    aud_postproc_fn callback;
    void* user;
};

struct aud_postproc_buffer
{
    aud_postproc_handler* handlers;
    uint64_t capacity;
    uint32_t count;
};

struct aud_event_postproc
{
    aud_event_loop* loop;
    aud_postproc_buffer a;
    aud_postproc_buffer b;
    aud_postproc_buffer* current;
    aud_postproc_buffer* other;
};

/** The thread that drives a loop; bound by the runtime's first driving call. Every entry of the
    stack checks it in debug builds. */
struct aud_thread_owner
{
    std::atomic<std::thread::id> id;
};

struct aud_event_loop
{
    aud_event_timer* timers;
    aud_event_poll_set* polls;
    aud_event_socket* sockets;
    aud_event_postproc postproc;
    aud_event_loop_changed_fn changed_callback;
    void* changed_user;
    uint32_t changed_mask;
    uint32_t access_denied;
    aud_event_loop_hook_fn pre_callback_hook;
    aud_event_loop_hook_fn post_callback_hook;
    aud_thread_owner owner;
};

aud_error_t aud_event_loop_new (aud_event_loop** out);
aud_error_t aud_event_loop_delete (aud_event_loop* loop);
aud_error_t aud_event_loop_set_changed_callback (aud_event_loop* loop, aud_event_loop_changed_fn callback, void* user, uint32_t mask);
void aud_event_loop_fire_changed (aud_event_loop* loop, uint32_t mask);
uint32_t aud_event_loop_deny_access (const aud_event_loop* loop);
void aud_event_loop_fire_pre_hook (aud_event_loop* loop, uint32_t* scratch);
void aud_event_loop_fire_post_hook (aud_event_loop* loop, uint32_t* scratch);
void aud_event_loop_update_limit (aud_event_loop* loop, aud_utime* limit);
aud_error_t aud_event_loop_process_timers_and_polls (aud_event_loop* loop, const aud_utime* now, aud_event_loop_count* statistics);
aud_error_t aud_event_loop_postprocess_now (aud_event_loop* loop, aud_event_loop_count* statistics);
aud_error_t aud_event_loop_postproc_add (aud_event_loop* loop, uint32_t* handle, aud_postproc_fn callback, void* user);
aud_error_t aud_event_loop_postproc_remove (aud_event_loop* loop, uint32_t handle, aud_postproc_fn callback, void* user);

aud_error_t aud_event_loop_timer_add_single (aud_event_loop* loop, aud_timer_event_fn callback, const aud_utime* base, const aud_utime* delay,
                                             void* user, aud_timer_event** out);
aud_error_t aud_event_loop_timer_add_recurring (aud_event_loop* loop, aud_timer_event_fn callback, const aud_utime* first, const aud_utime* period,
                                                void* user, aud_timer_event** out);
aud_error_t aud_event_loop_timer_alloc (aud_event_loop* loop, aud_timer_event_fn callback, void* user, aud_timer_event** out);
aud_error_t aud_timer_event_update_single (aud_timer_event* timer, const aud_utime* base, const aud_utime* delay);
aud_error_t aud_timer_event_update_recurring (aud_timer_event* timer, const aud_utime* first, const aud_utime* period);
aud_error_t aud_timer_event_stop (aud_timer_event* timer);
aud_error_t aud_timer_event_remove (aud_timer_event* timer);
int aud_timer_event_is_active (const aud_timer_event* timer);
void* aud_timer_event_user (const aud_timer_event* timer);
const aud_utime* aud_timer_event_time (const aud_timer_event* timer);
void aud_timer_event_set_tag (aud_timer_event* timer, void* tag, const char* name);

aud_error_t aud_event_loop_socket_update (aud_event_loop* loop, int socket, uint32_t kind, aud_socket_event_fn callback, void* user, uint32_t mode);
aud_error_t aud_event_loop_sockets_get (aud_event_loop* loop, uint32_t kind, aud_fdset_ref ref);
aud_error_t aud_event_loop_process_socket_fds (aud_event_loop* loop, uint32_t kind, aud_fdset_ref ref, aud_event_loop_count* statistics);
aud_error_t aud_event_loop_process_sockets_done (aud_event_loop* loop);
aud_error_t aud_event_loop_sockets__use_poll (aud_event_loop* loop);

/** Binds the loop to the calling thread when it has no thread yet. */
void aud_event_loop_bind_thread (aud_event_loop* loop);
/** Lets another thread drive the loop from now on (the host calls it when its thread ends). */
void aud_event_loop_release_thread (aud_event_loop* loop);
/** Debug builds stop the program when the loop is entered off its thread. */
void aud_event_loop_assert_thread (const aud_event_loop* loop, const char* function);
