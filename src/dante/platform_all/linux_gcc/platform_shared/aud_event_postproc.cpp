/*
 * Hooks here fire once: adding one fills a slot in the current buffer, and a run empties the
 * buffer it took. The handle returned by an add encodes the buffer and the slot, so a removal can
 * find its hook without a search. Init must come first, as it sets the buffer pointers the other
 * calls check, and uninit clears them again.
 */
#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"

#include <cstdlib>
#include <cstring>

// Post-process hooks: two handler buffers; hooks are added to the current one, and running
// swaps them, so that hooks added while others run wait for the next run.

namespace
{
    // Top bit of a handle, set for buffer b. The remaining bits hold slot + 1, so slot 2 of b
    // gives 0x80000003 and slot 2 of a gives 3.
    constexpr uint32_t kBufferB = 0x80000000u;
}

aud_error_t aud_event_postproc_init (aud_event_postproc* set, aud_event_loop* loop, uint64_t capacity)
{
    // No handler memory is taken here; the first add to a buffer allocates it. A capacity of 0
    // makes later adds return AUD_ERR_NOTINITIALISED.
    std::memset (set, 0, sizeof (*set));
    set->loop = loop;
    set->a.capacity = capacity;
    set->b.capacity = capacity;
    set->current = &set->a;
    set->other = &set->b;
    return AUD_SUCCESS;
}

void aud_event_postproc_uninit (aud_event_postproc* set)
{
    std::free (set->a.handlers);
    std::free (set->b.handlers);
    set->a = {};
    set->b = {};
    set->current = nullptr;
    set->other = nullptr;
}

aud_error_t aud_event_postproc_add (aud_event_postproc* set, uint32_t* handle, aud_postproc_fn callback, void* user)
{
    if (set == nullptr || callback == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_postproc_buffer* buffer = set->current;

    if (buffer == nullptr || buffer->capacity == 0)
        return AUD_ERR_NOTINITIALISED;

    if (buffer->handlers == nullptr)
    {
        // The other buffer may already have grown. If a went from 8 to 16, b starts at 16 rather
        // than repeating the growth.
        const uint64_t capacity = set->a.capacity > set->b.capacity ? set->a.capacity : set->b.capacity;
        buffer->handlers = static_cast<aud_postproc_handler*> (std::calloc (capacity, sizeof (aud_postproc_handler)));

        if (buffer->handlers == nullptr)
            return AUD_ERR_NOMEMORY;

        buffer->capacity = capacity;
    }
    else if (buffer->count == buffer->capacity)
    {
        const uint64_t capacity = buffer->capacity * 2;
        auto* grown = static_cast<aud_postproc_handler*> (std::realloc (buffer->handlers, capacity * sizeof (aud_postproc_handler)));

        if (grown == nullptr)
            return AUD_ERR_NOMEMORY;

        // realloc leaves the added half undefined, so it is cleared to match what calloc gives.
        std::memset (grown + buffer->capacity, 0, (capacity - buffer->capacity) * sizeof (aud_postproc_handler));
        buffer->handlers = grown;
        buffer->capacity = capacity;
    }

    const uint32_t slot = buffer->count++;
    buffer->handlers[slot] = { callback, user };

    // Counting from 1 keeps 0 free as an invalid handle, which the removal rejects.
    if (handle != nullptr)
        *handle = (slot + 1) | (buffer == &set->b ? kBufferB : 0);

    return AUD_SUCCESS;
}

aud_error_t aud_event_postproc_remove (aud_event_postproc* set, uint32_t handle, aud_postproc_fn callback, void* user)
{
    if (set == nullptr || callback == nullptr || handle == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (set->current == nullptr || set->current->capacity == 0)
        return AUD_ERR_NOTINITIALISED;

    aud_postproc_buffer* buffer = (handle & kBufferB) != 0 ? &set->b : &set->a;
    // A handle with just the top bit set wraps to slot 0xFFFFFFFF and fails the range check below.
    const uint32_t slot = (handle & ~kBufferB) - 1;

    // Slots are used again after a run, so callback and user must match too; an old handle could
    // otherwise remove a newer hook.
    if (slot >= buffer->count || buffer->handlers[slot].callback != callback || buffer->handlers[slot].user != user)
        return AUD_ERR_NOTFOUND;

    // The slot stays counted, because moving later hooks down would make their handles wrong. A
    // run skips the empty slot, so a callback can also cancel a hook that is still to come in the
    // same run.
    buffer->handlers[slot].callback = nullptr;
    return AUD_SUCCESS;
}

aud_error_t aud_event_postproc_process_with_cause (aud_event_postproc* set, uint32_t cause, aud_event_loop_count* statistics)
{
    if (set->current == nullptr)
        return AUD_ERR_NOTINITIALISED;

    uint32_t callbacks = 0;

    if (set->current->count != 0)
    {
        aud_postproc_buffer* running = set->current;
        // Swapping before the first callback sends new hooks to the other buffer, so an add cannot
        // reallocate the array being walked.
        set->current = set->other;
        set->other = running;
        // Rebuilds the handle that the add returned, so the callback sees the same value.
        const uint32_t bit = running == &set->b ? kBufferB : 0;

        for (uint32_t slot = 0; slot < running->count; ++slot)
        {
            aud_postproc_handler handler = running->handlers[slot];

            if (handler.callback == nullptr)
                continue;

            uint32_t scratch = 0;
            aud_event_loop_fire_pre_hook (set->loop, &scratch);
            handler.callback (cause, set->loop, (slot + 1) | bit, handler.user);
            aud_event_loop_fire_post_hook (set->loop, &scratch);
            running->handlers[slot].callback = nullptr;
            ++callbacks;
        }

        // The memory is kept for the next time this buffer becomes current.
        running->count = 0;
    }

    if (statistics != nullptr)
    {
        // The hook count is replaced by each run, while the total adds up over the callers that
        // share the structure.
        statistics->postproc_callbacks = callbacks;
        statistics->total_callbacks += callbacks;
    }

    return AUD_SUCCESS;
}
