/*
 * Checks the socket event set and its descriptor trackers. The fixture tests drive a dispatch by
 * hand: register a callback, mark numbers ready, process one event type, then post-process, which
 * settles removals made meanwhile. Callbacks reach their test through the user pointer and append
 * the socket number to a string, so order and repetition are both compared. The last test instead
 * lets the set wait on a real socket pair.
 */
#include "dante/platform_all/linux_gcc/platform_shared/socket_events/SocketEvents.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace Dante::Platform;

struct DanteCountingHooks : ISocketEventHooks
{
    void sockets_changed() override { ++changes; }
    int changes = 0;
};

namespace
{


    struct Dispatch
    {
        // Read by record() only when removeSelf is true, so tests that leave the flag false may
        // keep it null.
        ISocketEvents* set = nullptr;
        std::string calls;
        bool removeSelf = false;
        bool reAdd = false;
    };

    void record (uint32_t, int socket, uint32_t, void* user)
    {
        auto* d = static_cast<Dispatch*> (user);
        d->calls += std::to_string (socket) + ";";

        if (d->removeSelf)
        {
            EXPECT_EQ (d->set->updateEvent (socket, kRead, nullptr, nullptr, kAddChangeOrRemove), AUD_SUCCESS);

            if (d->reAdd)
            {
                EXPECT_EQ (d->set->updateEvent (socket, kRead, record, d, kAddChangeOrRemove), AUD_SUCCESS);
            }
        }
    }

}

struct DanteSocketEventSetTest : ::testing::Test
    {
        void SetUp() override { set = SocketEventsFactory (0).createWithHooks (&hooks); }

        // Marks all three numbers ready whether or not they are registered, so a test can also
        // show that an unregistered socket is not called.
        void readyAll()
        {
            set->ext_reset_ready (kRead);

            for (int s : { 10, 11, 12 })
                set->ext_set_fd_is_ready (kRead, s);
        }

        // Members are destroyed in reverse order, so the hooks outlive the set that was given
        // their address.
        DanteCountingHooks hooks;
        std::shared_ptr<ISocketEvents> set;
    };

TEST_F (DanteSocketEventSetTest, RegistrationModes)
{
    Dispatch d;
    EXPECT_EQ (set->updateEvent (10, kRead, record, &d, kChangeOnly), AUD_ERR_NOTFOUND);
    EXPECT_EQ (set->updateEvent (10, kRead, nullptr, nullptr, kAddChangeOrRemove), AUD_SUCCESS);
    EXPECT_EQ (set->get_sockets_have_changed(), 0);  // nothing changed, not even the mask
    EXPECT_EQ (hooks.changes, 0);
    EXPECT_EQ (set->updateEvent (10, kRead, record, &d, kAddOnly), AUD_SUCCESS);
    EXPECT_EQ (set->updateEvent (10, kRead, record, &d, kAddOnly), AUD_ERR_ALREADY);
    EXPECT_EQ (set->updateEvent (10, 3, record, &d, kAddOnly), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (set->updateEvent (-1, kRead, record, &d, kAddOnly), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (set->get_sockets_have_changed(), 1u << kRead);
    // Of the six registration calls above, only the first kAddOnly altered the set, hence one
    // notification and one bit.
    EXPECT_EQ (hooks.changes, 1);
    set->clear_changed();
    EXPECT_EQ (set->get_sockets_have_changed(), 0);
}

TEST_F (DanteSocketEventSetTest, CollectingReportsTruncationWhenRoomRunsOut)
{
    Dispatch d;

    for (int s : { 10, 11, 12 })
        set->updateEvent (s, kRead, record, &d, kAddOnly);

    int sockets[2] = {};
    uint32_t count = 2;
    EXPECT_EQ (set->get_fds_for_event (kRead, sockets, &count), AUD_ERR_TRUNCATED);
    // The count goes in as the room in the array, 2, and comes back as the number of registered
    // sockets, 3, which tells a caller how much room is needed.
    EXPECT_EQ (count, 3u);
    EXPECT_EQ (sockets[0], 10);
    EXPECT_EQ (sockets[1], 11);
}

TEST_F (DanteSocketEventSetTest, RemovingTheRunningSocketLeavesTheWalkIntact)
{
    Dispatch d { set.get() };

    for (int s : { 10, 11, 12 })
        set->updateEvent (s, kRead, record, &d, kAddOnly);

    d.removeSelf = true;
    readyAll();
    EXPECT_EQ (set->ext_process_one_type (kRead, nullptr), AUD_SUCCESS);
    EXPECT_EQ (d.calls, "10;11;12;");
    EXPECT_EQ (set->num_fds_for_event (kRead), 3u);  // marked until post-processing
    set->ext_post_process();
    EXPECT_EQ (set->num_fds_for_event (kRead), 0u);
}

TEST_F (DanteSocketEventSetTest, RemovedAndReRegisteredWithinADispatchKeepsOneEntry)
{
    Dispatch d { set.get() };
    set->updateEvent (10, kRead, record, &d, kAddOnly);
    d.removeSelf = true;
    d.reAdd = true;
    readyAll();
    set->ext_process_one_type (kRead, nullptr);
    set->ext_post_process();
    EXPECT_EQ (set->num_fds_for_event (kRead), 1u);
    d.removeSelf = false;
    readyAll();
    set->ext_process_one_type (kRead, nullptr);
    EXPECT_EQ (d.calls, "10;10;");
}

TEST_F (DanteSocketEventSetTest, SocketAddedDuringADispatchWaitsForTheNextOne)
{
    struct Adder { ISocketEvents* set; Dispatch inner; };
    Adder adder { set.get() };
    set->updateEvent (10, kRead, [] (uint32_t, int, uint32_t, void* user)
    {
        auto* a = static_cast<Adder*> (user);
        a->set->updateEvent (11, kRead, record, &a->inner, kAddOnly);
        EXPECT_EQ (a->set->ext_process_one_type (kRead, nullptr), AUD_ERR_INVALIDSTATE);  // no re-entry
    }, &adder, kAddOnly);
    readyAll();
    set->ext_process_one_type (kRead, nullptr);
    // Socket 11 was marked ready before the dispatch began, so the empty string shows that the
    // running walk held it back, not missing readiness.
    EXPECT_EQ (adder.inner.calls, "");
    set->ext_post_process();
    readyAll();
    // The callback of 10 runs again and tries to add 11 once more; kAddOnly refuses the duplicate,
    // and the earlier registration is the one called.
    set->ext_process_one_type (kRead, nullptr);
    EXPECT_EQ (adder.inner.calls, "11;");
}

TEST (DanteFdTrackers, SelectTrackerReportsAnOutOfRangeSocketOnce)
{
    aud_fdtracker_select tracker;
    testing::internal::CaptureStderr();
    EXPECT_EQ (tracker.watch (1500, kRead), 0u);
    EXPECT_EQ (tracker.watch (1500, kRead), 0u);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "CRITICAL ERROR: select on socket out of range: 1500 > FD_SETSIZE\n");
    EXPECT_TRUE (tracker.status_has_invalid_sockets());
    // A reference is the socket number plus one, 7 giving 8, which leaves 0 free to mean refused,
    // as for 1500 above.
    EXPECT_EQ (tracker.watch (7, kWrite), 8u);
    EXPECT_EQ (tracker.socket_for_ref (8), 7);
    EXPECT_EQ (tracker.feature_max_sockfd(), 1023);
}

TEST (DanteFdTrackers, PollTrackerTimeouts)
{
    const aud_utime shortWait = { 2, 500 };
    const aud_utime longWait = { 4000, 0 };
    // The 500 adds no whole millisecond. 4000 seconds would be 4000000 ms and is capped at
    // 3600000, and a null timeout gives -1, which poll() takes as waiting without limit.
    EXPECT_EQ (aud_fdtracker_poll::timeout_ms (&shortWait), 2000);
    EXPECT_EQ (aud_fdtracker_poll::timeout_ms (&longWait), 3600000);
    EXPECT_EQ (aud_fdtracker_poll::timeout_ms (nullptr), -1);
}

TEST (DanteFdTrackers, SelfContainedWaitDispatchesAReadySocket)
{
    for (uint32_t mode : { 0u, 1u })
    {
        auto set = SocketEventsFactory (mode).createWithHooks (nullptr);
        int pair[2];
        ASSERT_EQ (socketpair (AF_UNIX, SOCK_DGRAM, 0, pair), 0);
        Dispatch d;
        set->updateEvent (pair[0], kRead, record, &d, kAddOnly);
        ::send (pair[1], "x", 1, 0);
        aud_utime deadline {};
        aud_utime_get_for_timing (&deadline);
        deadline.tv_sec += 2;
        EXPECT_EQ (set->process (&deadline, nullptr), AUD_SUCCESS);
        EXPECT_EQ (d.calls, std::to_string (pair[0]) + ";") << "mode " << mode;
        // Released before the descriptors it watches are closed and before d, the target of its
        // callback, goes out of scope.
        set.reset();
        ::close (pair[0]);
        ::close (pair[1]);
    }
}
