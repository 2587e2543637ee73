#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

/** How a simulated unit answers a request. A behaviour applies to the next `times` requests of
    its key (-1: to all of them) after the first `after` ones, which are answered normally; then
    the unit answers normally again. */
struct SimBehaviour
{
    enum Kind
    {
        normal,
        busy,        // the family's busy answer (Pelorand result 20, Varnel "Error" /Int/Error:10)
        resultCode,  // Pelorand: the reply carries result code `value`; Varnel: "Error" /Int/Error:value
        hold,        // no answer until released (release() or the unit's end)
        close,       // the connection is closed instead of an answer
        truncate,    // only the first `value` bytes of the answer are sent
        badChecksum, // Pelorand: the reply's checksum is off by one
        httpStatus,  // Brimcastel: the answer has status `value`
        delay,       // Varnel: the answer comes `value` ms late (the request's own, in order)
        twice,       // Varnel: the answer, and the same again `value` ms later, before the next request's
        bareOk       // Varnel: "Ok" with no segment, as a unit that holds none of the targets asked answers
    };

    Kind kind = normal;
    int value = 0;
    int times = 1;
    int after = 0;

    /** The same behaviour, applied only after n requests answered normally. */
    SimBehaviour afterRequests (int n) const { auto b = *this; b.after = n; return b; }

    static SimBehaviour busyTimes (int n) { return { busy, 0, n }; }
    static SimBehaviour result (int code, int times = 1) { return { resultCode, code, times }; }
    static SimBehaviour holdUntilReleased (int times = 1) { return { hold, 0, times }; }
    static SimBehaviour closeConnection (int times = 1) { return { close, 0, times }; }
    static SimBehaviour truncateTo (int bytes, int times = 1) { return { truncate, bytes, times }; }
    static SimBehaviour wrongChecksum (int times = 1) { return { badChecksum, 0, times }; }
    static SimBehaviour status (int code, int times = 1) { return { httpStatus, code, times }; }
    static SimBehaviour delayedBy (int ms, int times = 1) { return { delay, ms, times }; }
    static SimBehaviour answeredTwice (int secondAfterMs, int times = 1) { return { twice, secondAfterMs, times }; }
    static SimBehaviour answeredBare (int times = 1) { return { bareOk, 0, times }; }
};

/** The scripted behaviours of one unit, by key (a command number or word, or a path), and the
    gate that held requests wait at. Thread-safe. */
class SimUnitScript
{
public:
    void set (const std::string& key, SimBehaviour behaviour)
    {
        std::lock_guard<std::mutex> lock (mutex);
        behaviours[key] = behaviour;
    }

    /** The behaviour for the next request of the key, used up once. */
    SimBehaviour take (const std::string& key)
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = behaviours.find (key);

        if (found == behaviours.end())
            return {};

        if (found->second.after > 0)
        {
            --found->second.after;
            return {};
        }

        auto behaviour = found->second;

        if (found->second.times > 0 && --found->second.times == 0)
            behaviours.erase (found);

        return behaviour;
    }

    /** Waits (as a held request) until released or closed; counts the requests held. */
    void holdHere()
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto generation = releases;
        ++held;
        gate.wait (lock, [&] { return releases != generation || closed; });
        --held;
    }

    /** Waits the time, as a held request that is released at its end (or when closed). */
    void pauseHere (int ms)
    {
        std::unique_lock<std::mutex> lock (mutex);
        ++held;
        gate.wait_for (lock, std::chrono::milliseconds (ms), [&] { return closed; });
        --held;
    }

    /** Lets every held request go on. */
    void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        ++releases;
        gate.notify_all();
    }

    /** Releases everything for good (the unit is ending). */
    void closeAll()
    {
        std::lock_guard<std::mutex> lock (mutex);
        closed = true;
        gate.notify_all();
    }

    int heldCount()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return held;
    }

private:
    std::mutex mutex;
    std::condition_variable gate;
    std::map<std::string, SimBehaviour> behaviours;
    int releases = 0;
    int held = 0;
    bool closed = false;
};
