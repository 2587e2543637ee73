/*
 * Carries frames between two descriptors as a slow, lossy link would, with one thread serving both
 * ways. Each pass of run writes the frames that are due, sleeps until the next due time or new
 * input, then reads a bounded batch from each side. Every frame read goes through take, which
 * drops it or queues it with a due time. The random generator and queues belong to that thread
 * alone; the totals are shared with callers under a lock.
 */
#include "support/units/SimLinkForwarder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::microseconds;

    // Adds the flag to those already set. Run relies on it: its read loop ends when a read would
    // block, and a full receiver must not stall the other way.
    bool makeNonBlocking (int fd)
    {
        const int flags = ::fcntl (fd, F_GETFL);
        return flags >= 0 && ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) == 0;
    }

    /** The largest frame read: a TAP frame is at most its MTU and header, a datagram may be more. */
    constexpr size_t C_largestFrame = 65536;
    /** Frames read from one side before the due ones are written. */
    constexpr int C_framesPerBatch = 16;
}

// A lossShare of 0.02 reads as "2 % loss", and 10000000 bits per second as "10 Mbit/s".
std::string SimLinkShape::describe() const
{
    std::ostringstream text;
    text << delayMs << " ms \xc2\xb1 " << jitterMs << " ms, " << lossShare * 100 << " % loss, ";

    if (bitsPerSecond > 0)
        text << (double) bitsPerSecond / 1e6 << " Mbit/s";
    else
        text << "no rate limit";

    return text.str();
}

/** One way of the link: frames read from one side wait here until they are due on the other. */
struct SimLinkForwarder::Direction
{
    struct Frame
    {
        Clock::time_point due;
        std::vector<unsigned char> bytes;
    };

    // Sorted by due time, because take never gives a frame an earlier one than its predecessor;
    // looking at the front is therefore enough.
    std::deque<Frame> queue;
    /** When the last frame taken has left (its last bit sent), and when it is due. */
    Clock::time_point linkFree {}, lastDue {};
};

SimLinkForwarder::SimLinkForwarder (int sideA, int sideB, const SimLinkShape& s) : shape (s), fds { sideA, sideB }
{
    // On a failure no thread starts and running is not set; the destructor still closes both
    // sides, which belong to this object from here on.
    if (sideA < 0 || sideB < 0 || ! makeNonBlocking (sideA) || ! makeNonBlocking (sideB) || ::pipe2 (wake, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    running = true;
    thread = std::thread ([this] { run(); });
}

SimLinkForwarder::~SimLinkForwarder()
{
    stopping = true;

    // Wakes the thread out of ppoll, which could otherwise sleep for up to a second. The flag is
    // set before, so the woken loop sees it.
    if (wake[1] >= 0)
        [[maybe_unused]] const auto written = ::write (wake[1], "x", 1);

    if (thread.joinable())
        thread.join();

    // Closed after the join, since the thread uses these descriptors until it ends.
    for (int fd : { fds[0], fds[1], wake[0], wake[1] })
        if (fd >= 0)
            ::close (fd);
}

SimLinkForwarder::Counts SimLinkForwarder::counts (int direction) const
{
    // Returns a copy, so the figures of one direction belong together; describeCounts locks once
    // per direction, and its two halves may be from slightly different moments.
    std::lock_guard<std::mutex> hold (countsLock);
    return totals[(size_t) (direction != 0 ? 1 : 0)];
}

std::string SimLinkForwarder::describeCounts() const
{
    std::ostringstream text;

    for (int direction = 0; direction < 2; ++direction)
    {
        const auto c = counts (direction);
        text << (direction == 0 ? "A->B " : ", B->A ") << c.frames << " frames of " << c.bytes << " bytes (" << c.lost << " lost, "
             << c.overflowed << " to a full queue, " << c.delivered << " delivered)";
    }

    return text.str();
}

void SimLinkForwarder::run()
{
    std::array<Direction, 2> ways;
    // Both ways draw from this one generator, so a seed repeats the sequence of draws, but which
    // frame gets which draw depends on the order of arrival.
    std::mt19937 random (shape.seed);
    std::uniform_real_distribution<double> share (0.0, 1.0);
    // In microseconds: a jitterMs of 5 draws from -5000 to 5000.
    std::uniform_int_distribution<long> jitter (-(long) shape.jitterMs * 1000, (long) shape.jitterMs * 1000);
    std::vector<unsigned char> buffer (C_largestFrame);

    // Counted under the lock, a frame at a time: the test thread reads them while frames go.
    const auto count = [this] (int way, const std::function<void (Counts&)>& change)
    {
        std::lock_guard<std::mutex> hold (countsLock);
        change (totals[(size_t) way]);
    };

    // Settles the fate of the frame now in buffer, in this order: random loss, room in the queue,
    // then its due time.
    const auto take = [&] (int way, size_t size, Clock::time_point now)
    {
        auto& direction = ways[(size_t) way];
        count (way, [size] (Counts& c) { ++c.frames; c.bytes += size; });

        if (shape.lossShare > 0 && share (random) < shape.lossShare)
        {
            // A lost frame is already in frames and bytes, but takes up no link time.
            count (way, [] (Counts& c) { ++c.lost; });
            return;
        }

        auto leaves = now;

        if (shape.bitsPerSecond > 0)
        {
            const auto start = std::max (now, direction.linkFree);
            // The bytes still to be sent ahead of this frame, worked out from the time the link
            // stays busy: 10 ms at 8 Mbit/s is 10000 bytes.
            const auto waiting = std::chrono::duration<double> (start - now).count() * (double) shape.bitsPerSecond / 8.0;

            // With those 10000 bytes waiting and queueBytes at 11000, a frame of 1500 is dropped
            // and one of 1000 just fits. A dropped frame leaves linkFree as it was.
            if (waiting + (double) size > (double) shape.queueBytes)
            {
                count (way, [] (Counts& c) { ++c.overflowed; });
                return;
            }

            // Adds the sending time: 1500 bytes at 8 Mbit/s take 1500 microseconds.
            leaves = start + Micros ((long) std::llround ((double) size * 8.0 * 1e6 / (double) shape.bitsPerSecond));
            direction.linkFree = leaves;
        }

        // Never before the frame ahead of it: the link keeps the order it was given.
        const auto due = std::max (leaves + Micros ((long) shape.delayMs * 1000 + jitter (random)), direction.lastDue);
        // If the frame ahead is due at 125 ms and this one works out at 117, it too becomes due at
        // 125.
        direction.lastDue = due;
        // The bytes are copied because the next read overwrites buffer.
        direction.queue.push_back ({ due, std::vector<unsigned char> (buffer.begin(), buffer.begin() + (std::ptrdiff_t) size) });
    };

    while (! stopping)
    {
        auto now = Clock::now();
        auto next = now + std::chrono::seconds (1);

        for (int way = 0; way < 2; ++way)
        {
            auto& queue = ways[(size_t) way].queue;

            while (! queue.empty() && queue.front().due <= now)
            {
                const auto& frame = queue.front().bytes;
                // A frame read from one side goes to the other. It gets a single try: a refused or
                // partial write counts as overflowed and the frame is gone.
                const bool written = ::write (fds[(size_t) (1 - way)], frame.data(), frame.size()) == (ssize_t) frame.size();
                count (way, [written] (Counts& c) { ++(written ? c.delivered : c.overflowed); });
                queue.pop_front();
            }

            if (! queue.empty())
                next = std::min (next, queue.front().due);
        }

        // Never negative, as frames due by now have just left the queue. ppoll takes nanoseconds,
        // so due times finer than a millisecond are kept.
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds> (next - now).count();
        const timespec timeout { (time_t) (wait / 1000000000), (long) (wait % 1000000000) };
        // The wake pipe is only watched, not read: the loop condition ends the run.
        pollfd entries[3] = { { fds[0], POLLIN, 0 }, { fds[1], POLLIN, 0 }, { wake[0], POLLIN, 0 } };

        if (::ppoll (entries, 3, &timeout, nullptr) <= 0)
            continue;

        for (int way = 0; way < 2; ++way)
        {
            if ((entries[way].revents & POLLIN) == 0)
                continue;

            // A bounded batch: a side that sends without pause never holds back the frames due.
            for (int batch = 0; batch < C_framesPerBatch; ++batch)
            {
                const auto n = ::read (fds[(size_t) way], buffer.data(), buffer.size());

                // Usually the side has nothing more to read for now; errors and end of file end
                // the batch in the same way.
                if (n <= 0)
                    break;

                // The clock is read afresh for each frame, so time spent on the batch does not
                // make its arrival look earlier.
                take (way, (size_t) n, Clock::now());
            }
        }
    }
}
