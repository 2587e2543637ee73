#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

/** The queue of the exchanges that share one connection: each takes its turn in the order it
    asked, holds it for its whole request and reply, and one that cannot have it within its own
    limit leaves the line without having sent anything. A lock alone lets the holder of a long
    transfer take the connection again before a waiter wakes, and makes every waiter wait as
    long as the holder does. Thread-safe. */
class XExchangeLine
{
public:
    /** Waits for the caller's turn: true once it has it (end it with XendTurn), false when
        limitMs (negative: none) passed first or giveUp, asked every poll step, said so. */
    bool XwaitForTurn (int limitMs, const std::function<bool()>& giveUp);

    void XendTurn();

    static constexpr int C_pollStepMs = 20;

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<juce::uint64> waiting;
    juce::uint64 nextTicket = 0;
    bool taken = false;
};

/** A turn on an XExchangeLine, ended when the object goes. */
class XExchangeTurn
{
public:
    XExchangeTurn (XExchangeLine& line, int limitMs, const std::function<bool()>& giveUp)
        : owner (line), granted (line.XwaitForTurn (limitMs, giveUp))
    {
    }

    ~XExchangeTurn()
    {
        if (granted)
            owner.XendTurn();
    }

    bool XisGranted() const noexcept { return granted; }

private:
    XExchangeLine& owner;
    const bool granted;

    JUCE_DECLARE_NON_COPYABLE (XExchangeTurn)
};
