/*
 * Creates, updates, stops and frees timers, and fires those that are due. A timer's state says
 * what the end of a pass must do with it, and the set's pending pointer tells the other calls
 * whether a pass is going on. Outside a pass, changes to the list take effect at once, and the
 * loop is told when a timer becomes the new head. The process call walks the armed list, runs the
 * callbacks, then unlinks, frees or sorts in again whatever changed. Creating or changing a timer
 * is checked against the loop's thread.
 */
#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Timers are kept in an armed list sorted by due time. While the set processes (inside a pass),
// timers that are added, updated or freed are only marked; the end of the pass settles them.

namespace
{
    aud_timer_event* timer_of (aud_list_node* node) { return static_cast<aud_timer_event*> (node->data); }

    // The pending list exists just for the length of a pass, so its pointer doubles as the flag
    // for one.
    bool processing (const aud_event_timer* set) { return set->pending != nullptr; }

    /** Sorts the timer into the armed list after the last timer not due later; true when it
        became the head. */
    bool sort_in (aud_event_timer* set, aud_timer_event* timer)
    {
        // Unlinked first, so that a timer being moved is not compared with itself.
        aud_list_remove (&timer->node);

        // Searching from the tail keeps timers with equal due times in the order they were added.
        // With 10, 20, 20, 30 in the list, a new 20 lands after the second 20, and a new 5 passes
        // them all and becomes the head.
        for (aud_list_node* node = set->armed.tail; node != nullptr; node = node->prev)
        {
            if (aud_utime_compare (&timer_of (node)->due, &timer->due) <= 0)
            {
                aud_list_insert_after (node, &timer->node);
                return false;
            }
        }

        aud_list_insert_head (&set->armed, &timer->node);
        return true;
    }

    void arm (aud_timer_event* timer, bool update)
    {
        aud_event_timer* set = timer->set;

        if (processing (set))
        {
            // A timer still linked in the armed list stays there, since the pass may be standing
            // on it; its new state is enough for the end of the pass to move it. One that is in no
            // list goes to pending, or the pass would not find it.
            if (timer->node.list == nullptr)
                aud_list_insert_tail (set->pending, &timer->node);

            timer->state = update ? AUD_TIMER_STATE_CHANGED : AUD_TIMER_STATE_ADDED;
            return;
        }

        timer->state = AUD_TIMER_STATE_ARMED;

        if (sort_in (set, timer))
            aud_event_loop_fire_changed (set->loop, AUD_EVENT_LOOP_CHANGED_TIMER);
    }

    // Accepts 0 s with 20000 us and refuses 0 s with 0 us. A zero period must not get through,
    // because the pass takes it to mean a single-shot timer.
    bool period_is_positive (const aud_utime* period)
    {
        return period != nullptr && (period->tv_sec > 0 || (period->tv_sec == 0 && period->tv_usec != 0));
    }

    aud_timer_event* new_timer (aud_event_loop* loop, aud_timer_event_fn callback, void* user)
    {
        // The zeroed memory leaves the period at zero, so a new timer is single-shot until a
        // period is set.
        auto* timer = static_cast<aud_timer_event*> (std::calloc (1, sizeof (aud_timer_event)));

        if (timer == nullptr)
            return nullptr;

        timer->set = loop->timers;
        timer->callback = callback;
        timer->user = user;
        // Lets timer_of get from a list node back to its timer.
        timer->node.data = timer;
        return timer;
    }

    // A missing base means the current time and a missing delay adds nothing. With no base and a
    // delay of 500 ms the timer is due half a second from now; with a base alone it is due exactly
    // then.
    void due_from (aud_timer_event* timer, const aud_utime* base, const aud_utime* delay)
    {
        aud_utime due {};

        if (base != nullptr)
            due = *base;
        else
            aud_utime_get_for_timing (&due);

        if (delay != nullptr)
            aud_utime_add (&due, delay);

        aud_utime_normalise (&due);
        timer->due = due;
    }
}

// A timer made here belongs to the set once it fires: the pass frees it after its callback unless
// the callback updates it. The caller must not use the pointer after that.
aud_error_t aud_event_loop_timer_add_single (aud_event_loop* loop, aud_timer_event_fn callback, const aud_utime* base, const aud_utime* delay,
                                             void* user, aud_timer_event** out)
{
    if (loop == nullptr || loop->timers == nullptr || callback == nullptr || out == nullptr || (base == nullptr && delay == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (loop, __func__);
    aud_timer_event* timer = new_timer (loop, callback, user);

    if (timer == nullptr)
        return AUD_ERR_NOMEMORY;

    due_from (timer, base, delay);
    arm (timer, false);
    *out = timer;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_timer_add_recurring (aud_event_loop* loop, aud_timer_event_fn callback, const aud_utime* first, const aud_utime* period,
                                                void* user, aud_timer_event** out)
{
    if (loop == nullptr || loop->timers == nullptr || callback == nullptr || out == nullptr || ! period_is_positive (period))
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (loop, __func__);
    aud_timer_event* timer = new_timer (loop, callback, user);

    if (timer == nullptr)
        return AUD_ERR_NOMEMORY;

    timer->period = *period;
    aud_utime_normalise (&timer->period);

    // Without a first time, the first firing comes one full period from now, not at once.
    if (first != nullptr)
        due_from (timer, first, nullptr);
    else
        due_from (timer, nullptr, &timer->period);

    arm (timer, false);
    *out = timer;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_timer_alloc (aud_event_loop* loop, aud_timer_event_fn callback, void* user, aud_timer_event** out)
{
    if (loop == nullptr || loop->timers == nullptr || callback == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (loop, __func__);
    aud_timer_event* timer = new_timer (loop, callback, user);

    if (timer == nullptr)
        return AUD_ERR_NOMEMORY;

    // This flag marks a timer the caller keeps: after a single shot it goes back to stopped
    // instead of being freed, and it can be armed again by an update. It lives until it is
    // removed. It starts in no list.
    timer->flags = AUD_TIMER_FLAG_ALLOCATED;
    timer->state = AUD_TIMER_STATE_STOPPED;
    *out = timer;
    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_update_single (aud_timer_event* timer, const aud_utime* base, const aud_utime* delay)
{
    if (timer == nullptr || (base == nullptr && delay == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (timer->set->loop, __func__);
    // Turns a recurring timer into a single-shot one, as the pass tells them apart by the period.
    timer->period = AUD_UTIME_ZERO;
    due_from (timer, base, delay);
    arm (timer, true);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_update_recurring (aud_timer_event* timer, const aud_utime* first, const aud_utime* period)
{
    if (timer == nullptr || period == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (timer->set->loop, __func__);
    timer->period = *period;

    if (! period_is_positive (period))
        return AUD_ERR_INVALIDPARAMETER;

    aud_utime_normalise (&timer->period);

    if (first != nullptr)
        due_from (timer, first, nullptr);
    else
        due_from (timer, nullptr, &timer->period);

    arm (timer, true);
    return AUD_SUCCESS;
}

// Works on timers from aud_event_loop_timer_alloc and refuses others, which are ended with
// aud_timer_event_remove. Stopping a stopped timer succeeds and changes nothing.
aud_error_t aud_timer_event_stop (aud_timer_event* timer)
{
    if (timer == nullptr || (timer->flags & AUD_TIMER_FLAG_ALLOCATED) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (timer->set->loop, __func__);

    if (timer->state == AUD_TIMER_STATE_STOPPED)
        return AUD_SUCCESS;

    timer->state = AUD_TIMER_STATE_STOPPED;

    // During a pass the end of the pass unlinks it.
    if (! processing (timer->set))
        aud_list_remove (&timer->node);

    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_remove (aud_timer_event* timer)
{
    if (timer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (timer->set->loop, __func__);

    // While a pass runs, a linked timer may be the one whose callback is calling, or the next one
    // to be visited, so it is marked and freed at the end. A timer in no list is out of the pass's
    // reach and is freed right away, even during a pass.
    if (processing (timer->set) && timer->node.list != nullptr)
    {
        timer->state = AUD_TIMER_STATE_FREE;
        return AUD_SUCCESS;
    }

    aud_list_remove (&timer->node);
    std::free (timer);
    return AUD_SUCCESS;
}

int aud_timer_event_is_active (const aud_timer_event* timer)
{
    if (timer == nullptr || (timer->flags & AUD_TIMER_FLAG_ALLOCATED) == 0)
        return 0;

    // AUD_TIMER_STATE_ADDED is not tested because timers with the allocated flag are armed through
    // updates, which mark them changed. A single-shot timer counts as inactive inside its own
    // callback, unless that callback updates it.
    return timer->state == AUD_TIMER_STATE_ARMED || timer->state == AUD_TIMER_STATE_FIRING || timer->state == AUD_TIMER_STATE_CHANGED ? 1 : 0;
}

void* aud_timer_event_user (const aud_timer_event* timer)
{
    return timer != nullptr ? timer->user : nullptr;
}

// The result points into the timer, so it follows later updates and must not be used once the
// timer is freed.
const aud_utime* aud_timer_event_time (const aud_timer_event* timer)
{
    return timer != nullptr && timer->state != AUD_TIMER_STATE_STOPPED ? &timer->due : nullptr;
}

void aud_timer_event_set_tag (aud_timer_event* timer, void* tag, const char* name)
{
    if (timer == nullptr)
        return;

    timer->tag = tag;
    // A longer name is cut to fit the field and stays terminated.
    std::snprintf (timer->name, sizeof (timer->name), "%s", name != nullptr ? name : "");
}

aud_error_t aud_event_timer_process (aud_event_timer* set, const aud_utime* now, aud_event_loop_count* statistics)
{
    aud_list pending {};
    // From here until the pointer is cleared, the other calls mark timers instead of unlinking
    // them, which keeps the walk's saved successor valid.
    set->pending = &pending;
    uint32_t callbacks = 0;
    aud_event_loop* loop = set->loop;

    for (aud_list_node* node = set->armed.head; node != nullptr;)
    {
        aud_list_node* next = node->next;
        aud_timer_event* timer = timer_of (node);

        // Timers changed, stopped or freed by an earlier callback in this pass are passed over. A
        // callback that updates its timer to be due at once therefore waits for the next pass and
        // cannot keep this one going.
        if (timer->state != AUD_TIMER_STATE_ARMED)
        {
            node = next;
            continue;
        }

        // The list is sorted by due time, so no armed timer after this one is due either.
        if (aud_utime_compare (&timer->due, now) > 0)
            break;

        uint32_t scratch = 0;
        // Read before the callback, which may change the period through an update.
        const bool recurring = ! aud_utime_is_zero (&timer->period);

        // The state is set before the callback so that a stop, removal or update made inside it
        // overrides this one and decides what happens at the end of the pass.
        if (recurring)
            timer->state = AUD_TIMER_STATE_FIRING;
        else
            timer->state = (timer->flags & AUD_TIMER_FLAG_ALLOCATED) != 0 ? AUD_TIMER_STATE_STOPPED : AUD_TIMER_STATE_FREE;

        aud_event_loop_fire_pre_hook (loop, &scratch);
        timer->callback (0, timer);
        aud_event_loop_fire_post_hook (loop, &scratch);
        ++callbacks;

        // Counted from now, so that late passes do not produce bursts.
        if (recurring && timer->state == AUD_TIMER_STATE_FIRING)
        {
            // A timer due at 100 ms with a period of 10 ms that fires in a pass at 137 ms is next
            // due at 147 ms, not 110 ms. If the callback updated the timer, its state is no longer
            // firing and the due time it chose stays.
            timer->due = *now;
            aud_utime_add (&timer->due, &timer->period);
        }

        // A timer freed or stopped inside the callback may have gone from the list: take the
        // successor afresh when the current node left it.
        node = next;
    }

    for (aud_list_node* node = set->armed.head; node != nullptr;)
    {
        // Saved first, because the node may be moved or freed below.
        aud_list_node* next = node->next;
        aud_timer_event* timer = timer_of (node);

        if (timer->state == AUD_TIMER_STATE_STOPPED)
        {
            aud_list_remove (node);
        }
        else if (timer->state == AUD_TIMER_STATE_FREE)
        {
            aud_list_remove (node);
            std::free (timer);
        }
        else if (timer->state != AUD_TIMER_STATE_ARMED)
        {
            // Timers that fired with a period or were updated may have a due time that no longer
            // fits their place, so they leave the armed list to be sorted in again.
            aud_list_insert_tail (&pending, node);
        }

        node = next;
    }

    aud_error_t result = AUD_SUCCESS;

    // The armed list now holds just timers still in their proper order, which sort_in relies on.
    // Timers that callbacks added are settled here along with the moved ones.
    while (pending.head != nullptr)
    {
        aud_timer_event* timer = timer_of (pending.head);
        aud_list_remove (pending.head);

        if (timer->state == AUD_TIMER_STATE_STOPPED)
            continue;

        if (timer->state == AUD_TIMER_STATE_FREE)
        {
            std::free (timer);
            continue;
        }

        // A timer waiting here should be marked added, changed or firing. One marked armed is
        // reported through the result but is still put back in the list.
        if (timer->state == AUD_TIMER_STATE_ARMED)
            result = AUD_ERR_INVALIDSTATE;

        timer->state = AUD_TIMER_STATE_ARMED;
        sort_in (set, timer);
    }

    // The pending list lives on this function's stack, so the pointer must be cleared before
    // returning.
    set->pending = nullptr;

    if (statistics != nullptr)
    {
        statistics->timer_callbacks = callbacks;
        statistics->total_callbacks += callbacks;
    }

    return result;
}

void aud_event_timer_remove_all (aud_event_timer* set)
{
    if (processing (set))
    {
        // The nodes stay linked because the pass is still walking them; it frees them when it
        // settles the list.
        for (aud_list_node* node = set->armed.head; node != nullptr; node = node->next)
            timer_of (node)->state = AUD_TIMER_STATE_FREE;

        return;
    }

    while (set->armed.head != nullptr)
    {
        aud_timer_event* timer = timer_of (set->armed.head);
        aud_list_remove (set->armed.head);
        std::free (timer);
    }
}
