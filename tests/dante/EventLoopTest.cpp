#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct DanteLoopTest : ::testing::Test
    {
        void SetUp() override { ASSERT_EQ (aud_event_loop_new (&loop), AUD_SUCCESS); }
        void TearDown() override { aud_event_loop_delete (loop); }

        aud_error_t pass() { const aud_utime now = clock.now(); return aud_event_loop_process_timers_and_polls (loop, &now, nullptr); }

        ScopedDanteClock clock;
        aud_event_loop* loop = nullptr;
        std::string fired;
    };

namespace
{
    struct Tagged
    {
        std::string* log;
        char name;
        aud_event_loop* loop = nullptr;
        aud_timer_event* timer = nullptr;
    };

    void appendName (uint32_t, aud_timer_event* timer)
    {
        auto* tagged = static_cast<Tagged*> (aud_timer_event_user (timer));
        tagged->log->push_back (tagged->name);
    }

    const aud_utime kZero = { 0, 0 };
    const aud_utime kSecond = { 1, 0 };
}

TEST_F (DanteLoopTest, TimersKeepTheirSettledOrder)
{
    // Same due time: the order of adding.
    Tagged a { &fired, 'a' }, b { &fired, 'b' }, c { &fired, 'c' };
    aud_timer_event* timer = nullptr;
    const aud_utime due = clock.now();
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, &due, &kSecond, &a, &timer), AUD_SUCCESS);
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, &due, &kSecond, &b, &timer), AUD_SUCCESS);
    const aud_utime earlier = { 0, 500000 };
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, &due, &earlier, &c, &timer), AUD_SUCCESS);
    clock.advanceMs (999);
    EXPECT_EQ (pass(), AUD_SUCCESS);
    EXPECT_EQ (fired, "c");
    clock.advanceMs (1);
    EXPECT_EQ (pass(), AUD_SUCCESS);
    EXPECT_EQ (fired, "cab");
    EXPECT_EQ (loop->timers->armed.count, 0u);  // one-shot timers free themselves
}

TEST_F (DanteLoopTest, TimerAddedInsideACallbackWithZeroDelayFiresInTheNextPass)
{
    struct Adder { DanteLoopTest* fixture; Tagged inner; };
    Adder adder { this, { &fired, 'z' } };
    aud_timer_event* timer = nullptr;
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, [] (uint32_t, aud_timer_event* t)
    {
        auto* self = static_cast<Adder*> (aud_timer_event_user (t));
        self->fixture->fired.push_back ('o');
        aud_timer_event* added = nullptr;
        aud_event_loop_timer_add_single (self->fixture->loop, appendName, nullptr, &kZero, &self->inner, &added);
    }, nullptr, &kZero, &adder, &timer), AUD_SUCCESS);

    EXPECT_EQ (pass(), AUD_SUCCESS);
    EXPECT_EQ (fired, "o");
    EXPECT_EQ (pass(), AUD_SUCCESS);
    EXPECT_EQ (fired, "oz");
}

TEST_F (DanteLoopTest, LateRecurringTimerFiresOnceAndCountsFromThePass)
{
    Tagged tick { &fired, 't' };
    aud_timer_event* timer = nullptr;
    ASSERT_EQ (aud_event_loop_timer_add_recurring (loop, appendName, nullptr, &kSecond, &tick, &timer), AUD_SUCCESS);
    clock.advanceMs (4500);  // 3.5 s late
    const aud_utime now = clock.now();
    EXPECT_EQ (pass(), AUD_SUCCESS);
    EXPECT_EQ (fired, "t");
    aud_utime expected = now;
    aud_utime_add (&expected, &kSecond);
    EXPECT_EQ (aud_utime_compare (&timer->due, &expected), 0);
    aud_timer_event_remove (timer);
}

TEST_F (DanteLoopTest, TimerRemovedInsideItsOwnCallbackLeavesTheWalkIntact)
{
    Tagged first { &fired, '1' }, second { &fired, '2' };
    first.loop = loop;
    aud_timer_event* timer = nullptr;
    ASSERT_EQ (aud_event_loop_timer_add_recurring (loop, [] (uint32_t, aud_timer_event* t)
    {
        static_cast<Tagged*> (aud_timer_event_user (t))->log->push_back ('1');
        EXPECT_EQ (aud_timer_event_remove (t), AUD_SUCCESS);
        EXPECT_EQ (t->state, (uint32_t) AUD_TIMER_STATE_FREE);  // only marked while the pass runs
    }, nullptr, &kSecond, &first, &timer), AUD_SUCCESS);
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, nullptr, &kSecond, &second, &timer), AUD_SUCCESS);
    clock.advanceMs (1000);
    EXPECT_EQ (pass(), AUD_SUCCESS);
    EXPECT_EQ (fired, "12");
    EXPECT_EQ (loop->timers->armed.count, 0u);
}

TEST_F (DanteLoopTest, AllocatedTimerSurvivesFiringAndStopping)
{
    Tagged tick { &fired, 'k' };
    aud_timer_event* timer = nullptr;
    ASSERT_EQ (aud_event_loop_timer_alloc (loop, appendName, &tick, &timer), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_event_is_active (timer), 0);
    EXPECT_EQ (aud_timer_event_time (timer), nullptr);
    ASSERT_EQ (aud_timer_event_update_single (timer, nullptr, &kSecond), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_event_is_active (timer), 1);
    clock.advanceMs (1000);
    pass();
    EXPECT_EQ (fired, "k");
    EXPECT_EQ (timer->state, (uint32_t) AUD_TIMER_STATE_STOPPED);
    EXPECT_EQ (aud_timer_event_stop (timer), AUD_SUCCESS);

    aud_timer_event* single = nullptr;
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, nullptr, &kSecond, &tick, &single), AUD_SUCCESS);
    EXPECT_EQ (aud_timer_event_stop (single), AUD_ERR_INVALIDPARAMETER);  // only allocated timers stop
    EXPECT_EQ (aud_timer_event_is_active (single), 0);

    const aud_utime badPeriod = { 0, 0 };
    EXPECT_EQ (aud_timer_event_update_recurring (timer, nullptr, &badPeriod), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_event_loop_timer_add_single (loop, appendName, nullptr, nullptr, &tick, &single), AUD_ERR_INVALIDPARAMETER);
    aud_timer_event_remove (timer);
}

TEST_F (DanteLoopTest, ChangedCallbackReportsOnlyANewEarliestTimer)
{
    std::vector<uint32_t> masks;
    aud_event_loop_set_changed_callback (loop, [] (aud_event_loop* l, void* user, uint32_t mask)
    {
        static_cast<std::vector<uint32_t>*> (user)->push_back (mask);
        // The loop denies socket work while the host is told.
        int count = 0;
        fd_set set;
        FD_ZERO (&set);
        EXPECT_EQ (aud_event_loop_sockets_get (l, AUD_SOCKET_KIND_READ, { &count, &set }), AUD_ERR_INVALIDSTATE);
    }, &masks, AUD_EVENT_LOOP_CHANGED_TIMER);

    Tagged tick { &fired, 'x' };
    aud_timer_event* early = nullptr;
    aud_timer_event* late = nullptr;
    const aud_utime two = { 2, 0 };
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, nullptr, &kSecond, &tick, &early), AUD_SUCCESS);
    ASSERT_EQ (aud_event_loop_timer_add_single (loop, appendName, nullptr, &two, &tick, &late), AUD_SUCCESS);
    ASSERT_EQ (masks.size(), 1u);
    EXPECT_EQ (masks[0], (uint32_t) AUD_EVENT_LOOP_CHANGED_TIMER);
    EXPECT_EQ (loop->access_denied, 0u);
}

namespace
{
    struct HookRecord
    {
        aud_event_loop* loop;
        std::string order;
        int chained = 0;
    };

    void recordHook (uint32_t cause, aud_event_loop*, uint32_t, void* user)
    {
        static_cast<HookRecord*> (user)->order += cause == 0 ? "h" : "d";
    }
}

TEST_F (DanteLoopTest, PostProcessHooksRunOnceAndChainIntoTheNextRun)
{
    HookRecord record { loop };
    uint32_t handle = 0;
    ASSERT_EQ (aud_event_loop_postproc_add (loop, &handle, [] (uint32_t, aud_event_loop* l, uint32_t, void* user)
    {
        auto* r = static_cast<HookRecord*> (user);
        r->order += "a";
        aud_event_loop_postproc_add (l, nullptr, recordHook, r);
    }, &record), AUD_SUCCESS);
    EXPECT_EQ (handle, 1u);

    EXPECT_EQ (aud_event_loop_postprocess_now (loop, nullptr), AUD_SUCCESS);
    EXPECT_EQ (record.order, "a");

    // The hook added while running makes the next wait zero until it has run.
    aud_utime limit = { 9999, 0 };
    aud_event_loop_update_limit (loop, &limit);
    EXPECT_TRUE (aud_utime_is_zero (&limit));
    EXPECT_EQ (aud_event_loop_postprocess_now (loop, nullptr), AUD_SUCCESS);
    EXPECT_EQ (record.order, "ah");
    EXPECT_EQ (aud_event_loop_postprocess_now (loop, nullptr), AUD_SUCCESS);
    EXPECT_EQ (record.order, "ah");
}

TEST_F (DanteLoopTest, PostProcessHookRemovalNeedsItsOwnUserData)
{
    HookRecord record { loop }, other { loop };
    uint32_t handle = 0;
    ASSERT_EQ (aud_event_loop_postproc_add (loop, &handle, recordHook, &record), AUD_SUCCESS);
    EXPECT_EQ (aud_event_loop_postproc_remove (loop, handle, recordHook, &other), AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_event_loop_postproc_remove (loop, 0, recordHook, &record), AUD_ERR_INVALIDPARAMETER);
    aud_event_loop_postprocess_now (loop, nullptr);
    EXPECT_EQ (record.order, "h");

    ASSERT_EQ (aud_event_loop_postproc_add (loop, &handle, recordHook, &record), AUD_SUCCESS);
    EXPECT_NE (handle & 0x80000000u, 0u);  // the other buffer is current now
    EXPECT_EQ (aud_event_loop_postproc_remove (loop, handle, recordHook, &record), AUD_SUCCESS);
    aud_event_loop_postprocess_now (loop, nullptr);
    EXPECT_EQ (record.order, "h");
}

TEST_F (DanteLoopTest, SeventeenthHookGrowsTheBufferAndKeepsHandles)
{
    HookRecord record { loop };
    std::vector<uint32_t> handles (17);

    for (auto& handle : handles)
        ASSERT_EQ (aud_event_loop_postproc_add (loop, &handle, recordHook, &record), AUD_SUCCESS);

    EXPECT_EQ (loop->postproc.current->capacity, 32u);
    EXPECT_EQ (handles[16], 17u);
    EXPECT_EQ (aud_event_loop_postproc_remove (loop, handles[3], recordHook, &record), AUD_SUCCESS);
    aud_event_loop_postprocess_now (loop, nullptr);
    EXPECT_EQ (record.order, std::string (16, 'h'));
}

TEST_F (DanteLoopTest, PendingHooksRunWithCauseOneWhenTheLoopIsDeleted)
{
    HookRecord record { loop };
    aud_event_loop_postproc_add (loop, nullptr, recordHook, &record);
    aud_event_loop_delete (loop);
    loop = nullptr;
    aud_event_loop_new (&loop);
    EXPECT_EQ (record.order, "d");
}

TEST (DanteFdSet, DescriptorsBeyondTheSetAreIgnored)
{
    fd_set set;
    FD_ZERO (&set);
    int count = 9;
    aud_fdset_ref ref { &count, &set };
    aud_fdset_ref_set (ref, 1024);
    EXPECT_EQ (count, 9);
    EXPECT_EQ (aud_fdset_ref_isset (ref, 1024), 0);
    aud_fdset_ref_set (ref, 5);
    EXPECT_EQ (count, 9);
    EXPECT_EQ (aud_fdset_ref_isset (ref, 5), 1);
    aud_fdset_ref_set (ref, 12);
    EXPECT_EQ (count, 13);
    aud_fdset_ref_clr (ref, 5);
    EXPECT_EQ (aud_fdset_ref_isset (ref, 5), 0);
}
