/*
 * Checks how the runtime, its environment and the event loop they share work together, with
 * sockets, timers and hooks registered directly on that loop. The fixture creates the environment
 * first and the runtime on top of it, and takes them down in the opposite order. Tests then ask
 * the runtime for its next timeout or let it process, either directly or through DanteTestHost.
 * The last two tests do without the fixture: one counts the holders of the shared environment, the
 * other needs a process that may die.
 */
#include "dante/support/DanteTestHost.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

struct DanteRuntimeTest : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_LOG, &env), AUD_SUCCESS);
            ASSERT_EQ (dante_runtime_new (env, &runtime), AUD_SUCCESS);
        }

        void TearDown() override
        {
            // The runtime goes first because it uses the environment's event loop. If SetUp
            // stopped halfway, gtest still calls this; a null runtime merely gives
            // AUD_ERR_NOTINITIALISED.
            dante_runtime_delete (runtime);
            aud_env_delete (env);
        }

        aud_utime timeout()
        {
            // Starts at a value no case expects, so a call that reports success without writing a
            // timeout is noticed.
            aud_utime value { -1, -1 };
            EXPECT_EQ (dante_runtime_get_sockets_and_timeout (runtime, nullptr, &value), AUD_SUCCESS);
            return value;
        }

        // As a member it is in place before SetUp creates the environment and stays until TearDown
        // is done.
        ScopedDanteClock clock;
        aud_env* env = nullptr;
        dante_runtime* runtime = nullptr;
    };

namespace
{
    void noTimer (uint32_t, aud_timer_event*) {}
    void noHook (uint32_t, aud_event_loop*, uint32_t, void*) {}
}

TEST_F (DanteRuntimeTest, RuntimeGivesTheEnvironmentALoopItOwns)
{
    EXPECT_NE (env->event_loop, nullptr);
    EXPECT_EQ (runtime->event_loop, env->event_loop);
    // SetUp passed AUD_ENV_FLAG_OWNS_LOG alone; the other three flags were added while the
    // environment and the runtime were created. The comparison is exact, so an extra flag fails
    // too.
    EXPECT_EQ (env->flags, (uint32_t) (AUD_ENV_FLAG_HEAP | AUD_ENV_FLAG_DELETE_ONLY | AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_EVENT_LOOP));
    EXPECT_EQ (dante_runtime_new (nullptr, &runtime), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dante_runtime_get_sockets_and_timeout (nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dante_runtime_delete (nullptr), AUD_ERR_NOTINITIALISED);
}

TEST_F (DanteRuntimeTest, TimeoutFollowsTheEarliestDueWork)
{
    struct Case { const char* what; int timerMs; bool hook; int64_t expectedMs; };
    // A timerMs of -1 means no timer, hence -5000 for the overdue one. With nothing due the wait
    // is capped at 60000 ms, overdue work gives 0 instead of a negative time, and a pending hook
    // cuts a 250 ms wait to 0.
    const Case cases[] = {
        { "nothing due", -1, false, 60000 },
        { "timer in 250 ms", 250, false, 250 },
        { "overdue timer", -5000, false, 0 },
        { "pending hook", 250, true, 0 },
    };

    for (const auto& c : cases)
    {
        aud_timer_event* timer = nullptr;

        if (c.timerMs != -1)
        {
            aud_utime base = clock.now();
            const aud_utime delay = { 0, 0 };
            base.tv_sec += c.timerMs / 1000;
            base.tv_usec += (c.timerMs % 1000) * 1000;
            // Adding 250000 microseconds may take tv_usec past one second, and the normalising
            // carries the surplus into tv_sec.
            aud_utime_normalise (&base);
            ASSERT_EQ (aud_event_loop_timer_add_single (env->event_loop, noTimer, &base, &delay, nullptr, &timer), AUD_SUCCESS);
        }

        uint32_t handle = 0;

        if (c.hook)
            aud_event_loop_postproc_add (env->event_loop, &handle, noHook, nullptr);

        const aud_utime value = timeout();
        EXPECT_EQ (value.tv_sec * 1000 + value.tv_usec / 1000, c.expectedMs) << c.what;

        // The loop is shared by the cases, so a hook or timer left behind would shape the next
        // timeout.
        if (c.hook)
            aud_event_loop_postproc_remove (env->event_loop, handle, noHook, nullptr);

        if (timer != nullptr)
            aud_timer_event_remove (timer);
    }
}

TEST_F (DanteRuntimeTest, ProcessingFromInsideACallbackIsRefused)
{
    struct Probe { dante_runtime* runtime; aud_error_t inner = AUD_SUCCESS; int fired = 0; };
    Probe probe { runtime };
    aud_timer_event* timer = nullptr;
    const aud_utime zero = { 0, 0 };
    // The callback is a plain function pointer and cannot capture, so the probe travels as the
    // timer's user pointer. With a delay of zero the timer is due in the first processing call.
    aud_event_loop_timer_add_single (env->event_loop, [] (uint32_t, aud_timer_event* t)
    {
        auto* p = static_cast<Probe*> (aud_timer_event_user (t));
        p->fired++;
        p->inner = dante_runtime_process_with_sockets (p->runtime, nullptr);
    }, nullptr, &zero, &probe, &timer);

    EXPECT_EQ (dante_runtime_process_with_sockets (runtime, nullptr), AUD_SUCCESS);
    EXPECT_EQ (probe.fired, 1);
    // The nested call is turned away while the outer one still succeeds, and the processing mark
    // is back at 0 afterwards.
    EXPECT_EQ (probe.inner, AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (runtime->processing, 0u);
}

TEST_F (DanteRuntimeTest, SocketBeyondTheDescriptorSetsIsRefusedAndOthersKeepWorking)
{
    int pair[2];
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_DGRAM, 0, pair), 0);
    // Above the 1024 descriptors that an fd_set usually holds on Linux. The dup2 fails if the
    // process may not open that many, and the test is then skipped.
    const int high = 1500;

    if (dup2 (pair[0], high) != high)
        GTEST_SKIP() << "descriptor limit below 1500";

    struct Reads { int count = 0; };
    Reads reads;
    auto onRead = [] (uint32_t, int socket, uint32_t, void* user)
    {
        // Takes the byte off the socket; left there, the socket would stay readable and the count
        // would pass 1.
        char byte;
        ::recv (socket, &byte, 1, 0);
        static_cast<Reads*> (user)->count++;
    };

    EXPECT_EQ (aud_event_loop_socket_update (env->event_loop, high, AUD_SOCKET_KIND_READ, onRead, &reads, 0), AUD_ERR_TRUNCATED);
    ASSERT_EQ (aud_event_loop_socket_update (env->event_loop, pair[0], AUD_SOCKET_KIND_READ, onRead, &reads, 0), AUD_SUCCESS);

    ASSERT_EQ (::send (pair[1], "x", 1, 0), 1);
    DanteTestHost host (runtime);
    EXPECT_TRUE (host.runUntil ([&] { return reads.count == 1; }));
    EXPECT_EQ (host.turn (0), AUD_SUCCESS);  // no turn is lost to the refused socket
    // The highest watched descriptor plus one, as select expects it. Had the refused socket been
    // kept, this would be 1501.
    EXPECT_EQ (host.lastSocketCount, pair[0] + 1);

    aud_event_loop_socket_update (env->event_loop, pair[0], AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);
    ::close (high);
    ::close (pair[0]);
    ::close (pair[1]);
}

TEST_F (DanteRuntimeTest, HeapEnvironmentRefusesRelease)
{
    testing::internal::CaptureStderr();
    aud_env_release (env);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Error: This env cannot be cleaned up using aud_env_release!\n");
    EXPECT_NE (env->event_loop, nullptr);
}

TEST (DanteSharedEnvironment, LastHolderDeletesTheSharedLog)
{
    aud_env* first = nullptr;
    aud_env* second = nullptr;
    ASSERT_EQ (aud_env_acquire_shared (&first), AUD_SUCCESS);
    ASSERT_EQ (aud_env_acquire_shared (&second), AUD_SUCCESS);
    // Both holders get the same static object. The first release takes the count from 2 to 1 and
    // keeps the log, the second takes it to 0 and drops it.
    EXPECT_EQ (first, &the_env);
    EXPECT_NE (the_env.log, nullptr);
    EXPECT_TRUE (aud_random32_is_seeded());
    aud_env_release (first);
    EXPECT_NE (the_env.log, nullptr);
    aud_env_release (second);
    EXPECT_EQ (the_env.log, nullptr);
    EXPECT_EQ (the_env.reference_count, 0u);
    EXPECT_EQ (the_env.flags & AUD_ENV_FLAG_OWNS_LOG, 0u);
}

TEST (DanteThreadCheck, EnteringTheStackOffItsThreadStopsTheProgram)
{
    // In this style gtest runs the test program again for the death statement instead of only
    // forking, which suits a statement that starts a thread.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (
        {
            aud_env* env = nullptr;
            dante_runtime* runtime = nullptr;
            aud_env_new (0, &env);
            dante_runtime_new (env, &runtime);
            dante_runtime_process_with_sockets (runtime, nullptr);  // binds the driving thread
            std::thread other ([&] { dante_runtime_process_with_sockets (runtime, nullptr); });
            other.join();
        },
        "entered off the thread that drives it");
}
