#include "dante/libs/lib_tls_client/event_queue.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
    bool readable (const Dante::EventQueue& queue, int timeoutMs)
    {
        pollfd waiting { queue.GetSignalSocket(), POLLIN, 0 };
        return ::poll (&waiting, 1, timeoutMs) > 0;
    }
}

TEST (DanteEventQueue, CallablesPushedElsewhereRunInOrderOnTheProcessingThread)
{
    Dante::EventQueue queue;
    queue.Process();
    EXPECT_FALSE (readable (queue, 0)) << "an empty queue's socket is not readable";

    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::thread worker ([&]
    {
        for (int i = 1; i <= 3; ++i)
            queue.Push ([&, i] { ran.push_back (i); threads.push_back (std::this_thread::get_id()); });
    });
    worker.join();
    ASSERT_TRUE (readable (queue, 2000));
    queue.Process();
    EXPECT_EQ (ran, (std::vector<int> { 1, 2, 3 }));

    for (const auto& id : threads)
        EXPECT_EQ (id, std::this_thread::get_id());

    EXPECT_FALSE (readable (queue, 0));

    // A callable that pushes another: the second waits for the next Process, and the socket
    // stays readable for it.
    ran.clear();
    queue.Push ([&] { ran.push_back (1); queue.Push ([&] { ran.push_back (2); }); });
    queue.Process();
    EXPECT_EQ (ran, (std::vector<int> { 1 }));
    EXPECT_TRUE (readable (queue, 2000));
    queue.Process();
    EXPECT_EQ (ran, (std::vector<int> { 1, 2 }));
}

TEST (DanteEventQueue, ClearAndDestructionDiscardWithoutRunning)
{
    auto token = std::make_shared<int> (0);
    int ran = 0;

    {
        Dante::EventQueue queue;
        queue.Push ([&ran, token] { ++ran; });
        queue.Push ([&ran, token] { ++ran; });
        queue.Clear();
        EXPECT_FALSE (readable (queue, 0));
        queue.Process();
        EXPECT_EQ (ran, 0);
        EXPECT_EQ (token.use_count(), 1);

        queue.Push ([&ran, token] { ++ran; });
        EXPECT_EQ (token.use_count(), 2);
    }

    EXPECT_EQ (ran, 0);
    EXPECT_EQ (token.use_count(), 1) << "the queue's last callable was destroyed with it";
}

TEST (DanteEventQueue, ACallableThatThrowsIsLoggedAndTheRestStillRun)
{
    std::unique_ptr<aud_log_t, void (*) (aud_log_t*)> log (aud_log_new(), aud_log_delete);
    DanteLogCapture capture (log.get());
    Dante::EventQueue queue (log.get());
    std::vector<int> ran;
    queue.Push ([&] { ran.push_back (1); });
    queue.Push ([] { throw std::runtime_error ("broken frame"); });
    queue.Push (std::function<void()>());
    queue.Push ([&] { ran.push_back (3); });
    EXPECT_NO_THROW (queue.Process());
    EXPECT_EQ (ran, (std::vector<int> { 1, 3 }));
    EXPECT_TRUE (capture.contains ("broken frame", AUD_LOGLEVEL_ERROR));
    EXPECT_EQ (capture.count ("a queued callable failed"), 2);
}
