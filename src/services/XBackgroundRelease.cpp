/*
 * Runs queued release functions one at a time on a worker thread that starts with the first of
 * them. Callers push under a mutex and wake the worker, which runs each function with the mutex
 * free. A stop drains the queue and joins the thread, and a later release starts a new one. Once
 * the static worker is destroyed, releases run on the calling thread.
 */
#include "services/XBackgroundRelease.h"

#include "services/XCLocale.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <malloc.h>

namespace XBackgroundReleaseDetail
{
    /** Set once the worker's static is gone at the end of the process (constant-initialised, so it
        is readable from any later static destructor). */
    std::atomic<bool> workerGone { false };

    class Worker
    {
    public:
        ~Worker()
        {
            shutDown();
            workerGone = true;
        }

        void queue (std::function<void()> release)
        {
            {
                std::unique_lock<std::mutex> hold (mutex);

                // While a stop drains the queue, the caller frees its own.
                if (stopping)
                {
                    hold.unlock();
                    release();
                    return;
                }

                // A stop moves the thread out, so this holds again after one. The new thread waits
                // in run() for the mutex until the release is queued.
                if (! thread.joinable())
                    thread = XCLocale::XstartThread ([this] { run(); });

                releases.push_back (std::move (release));
            }

            wake.notify_one();
        }

        void shutDown()
        {
            // Without this, a second stop would clear stopping while the first still waits for the
            // worker, which could then go back to sleep and never be joined.
            const std::lock_guard<std::mutex> oneStopAtATime (stopMutex);
            std::thread ending;

            {
                const std::lock_guard<std::mutex> hold (mutex);
                stopping = true;
                // Taken out so that the join below runs without the mutex, which run() needs to
                // drain the queue; joining under it would deadlock.
                ending = std::move (thread);
            }

            wake.notify_one();

            if (ending.joinable())
                ending.join();

            const std::lock_guard<std::mutex> hold (mutex);
            stopping = false;
        }

    private:
        /** Frees in the order things came, outside the lock; after a stop, what is still queued. */
        void run()
        {
            std::unique_lock<std::mutex> hold (mutex);

            for (;;)
            {
                wake.wait (hold, [this] { return stopping || ! releases.empty(); });

                // An empty queue here means a stop was asked for; while entries are left, a stop
                // still frees them first.
                if (releases.empty())
                    return;

                auto release = std::move (releases.front());
                releases.pop_front();
                hold.unlock();
                release();
                // Destroys the function and its captures before the lock is taken again.
                release = nullptr;
                hold.lock();
            }
        }

        std::mutex stopMutex, mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> releases;
        std::thread thread;
        bool stopping = false;
    };

    Worker& worker()
    {
        static Worker w;
        return w;
    }
}

void XBackgroundRelease::xqueue (std::function<void()> release)
{
    if (XBackgroundReleaseDetail::workerGone)
    {
        release();
        return;
    }

    XBackgroundReleaseDetail::worker().queue (std::move (release));
}

void XBackgroundRelease::XshutDown()
{
    if (! XBackgroundReleaseDetail::workerGone)
        XBackgroundReleaseDetail::worker().shutDown();
}

void XBackgroundRelease::xreturnFreedMemory()
{
   #if defined (__GLIBC__)
    malloc_trim (0);
   #endif
}
