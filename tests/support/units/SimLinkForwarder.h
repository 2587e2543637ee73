#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

/** How a link treats the frames it carries, the same each way: every frame is delayed by
    delayMs ± jitterMs (uniform), never overtaking the frame before it; a share of the frames is
    lost at random; and, with a rate, frames leave one after another at that many bits a second
    behind a queue of at most queueBytes (what comes while the queue is full is lost, as a
    switch's full buffer loses it). A frame's delay starts once its last bit has left. */
struct SimLinkShape
{
    int delayMs = 0, jitterMs = 0;
    /** 0 to 1. */
    double lossShare = 0;
    /** 0: no limit. */
    long bitsPerSecond = 0;
    size_t queueBytes = 64 * 1024;
    /** The random draws (jitter, loss) follow this seed. */
    unsigned seed = 1;

    /** A site's network as the online tests see it: a switch and a Wi-Fi bridge on the way,
        150 ms ± 50 ms each way, 3 % of the frames lost, 1 Mbit/s. */
    static SimLinkShape site() { return { 150, 50, 0.03, 1000000, 64 * 1024, 101 }; }

    /** "150 ms ± 50 ms, 3 % loss, 1 Mbit/s". */
    std::string describe() const;

    /** The longest a frame is on its way: the most delay, behind a full queue. */
    int mostInFlightMs() const
    {
        return delayMs + jitterMs + (bitsPerSecond > 0 ? (int) ((long long) queueBytes * 8 * 1000 / bitsPerSecond) : 0);
    }
};

/** Carries frames both ways between two descriptors that each read and write whole frames (two
    TAP devices, datagram sockets), shaped as the SimLinkShape says, on a thread of its own.
    Owns the descriptors: it closes them when it goes (a TAP device ends with its descriptor). */
class SimLinkForwarder
{
public:
    SimLinkForwarder (int sideA, int sideB, const SimLinkShape& shape);
    ~SimLinkForwarder();

    SimLinkForwarder (const SimLinkForwarder&) = delete;
    SimLinkForwarder& operator= (const SimLinkForwarder&) = delete;

    /** Whether the thread runs (the descriptors could be made non-blocking). */
    bool ok() const { return running; }

    /** 0: frames read from side A, written to side B; 1: the other way. */
    struct Counts
    {
        uint64_t frames = 0, bytes = 0, lost = 0, overflowed = 0, delivered = 0;
    };
    Counts counts (int direction) const;

    /** Both ways' counts in a line: "A->B 1200 frames (36 lost, 0 queue full) ...". */
    std::string describeCounts() const;

    const SimLinkShape shape;

private:
    struct Direction;
    void run();

    std::array<int, 2> fds;
    int wake[2] = { -1, -1 };
    std::atomic<bool> stopping { false };
    bool running = false;
    mutable std::mutex countsLock;
    std::array<Counts, 2> totals;
    std::thread thread;
};
