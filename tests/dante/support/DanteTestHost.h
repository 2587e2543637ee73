#pragma once

#include "dante/dante_common/dc_runtime.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

/** Drives a runtime as the host contract asks: zero the socket set, collect the sockets and the
    time-out, wait with poll on the read and write sets, hand the ready set back. */
class DanteTestHost
{
public:
    explicit DanteTestHost (dante_runtime* runtime) : runtime (runtime) {}

    /** One turn, waiting at most maxWaitMs (and never longer than the stack asks). The result of
        the processing call, or of the query when that failed (then nothing is processed). */
    aud_error_t turn (int maxWaitMs = 20);

    /** Turns until the condition holds; false when the time ran out. */
    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 3000);

    /** The time-out the stack asked for in the last turn. */
    aud_utime lastTimeout {};
    int lastSocketCount = 0;

private:
    dante_runtime* runtime;
};

/** Replaces the stack's monotonic clock with one the test moves by hand. */
class ScopedDanteClock
{
public:
    ScopedDanteClock();
    ~ScopedDanteClock();

    void set (int64_t seconds, int32_t microseconds = 0);
    void advanceMs (int64_t milliseconds);
    aud_utime now() const;
};

/** A UDP socket of the test's own on 127.0.0.1 and an ephemeral port (raw POSIX, independent of
    the stack's socket layer). */
class DanteTestUdpPeer
{
public:
    DanteTestUdpPeer();
    ~DanteTestUdpPeer();

    /** One datagram within the time (empty when none); its sender's port. */
    std::string receive (int timeoutMs, int* senderPort = nullptr);
    void sendTo (int port, const std::string& bytes);

    int fd = -1;
    int port = 0;
};

inline std::string bytesOf (const std::initializer_list<int>& values)
{
    std::string text;

    for (int value : values)
        text.push_back ((char) value);

    return text;
}

/** Collects the lines of a log (every level) while it lives, for the test to search. */
class DanteLogCapture
{
public:
    explicit DanteLogCapture (aud_log_t* log);
    ~DanteLogCapture();

    /** How many lines contain the text (at the level, or any level for -1). */
    int count (const std::string& text, int level = -1) const;
    bool contains (const std::string& text, int level = -1) const { return count (text, level) > 0; }
    std::string all() const;
    void clear();

private:
    aud_log_t* log;
};
