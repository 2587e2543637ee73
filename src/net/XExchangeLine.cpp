#include "net/XExchangeLine.h"

#include "services/XMonotonicClock.h"

#include <algorithm>
#include <chrono>

bool XExchangeLine::XwaitForTurn (int limitMs, const std::function<bool()>& giveUp)
{
    const auto deadline = XMonotonicClock::XsteadyMs() + std::max (limitMs, 0);
    std::unique_lock<std::mutex> lock (mutex);
    const auto ticket = nextTicket++;
    waiting.push_back (ticket);

    for (;;)
    {
        if (! taken && waiting.front() == ticket)
        {
            waiting.pop_front();
            taken = true;
            return true;
        }

        const auto now = XMonotonicClock::XsteadyMs();
        bool leave = limitMs >= 0 && now >= deadline;

        if (! leave && giveUp)
        {
            // Asked without the line's lock: it may look at the connection or the thread.
            lock.unlock();
            leave = giveUp();
            lock.lock();
        }

        if (leave)
        {
            waiting.erase (std::find (waiting.begin(), waiting.end(), ticket));
            // The one behind may be first now.
            changed.notify_all();
            return false;
        }

        auto slice = (juce::int64) C_pollStepMs;

        if (limitMs >= 0)
            slice = std::min (slice, deadline - now);

        changed.wait_for (lock, std::chrono::milliseconds (std::max ((juce::int64) 0, slice)));
    }
}

void XExchangeLine::XendTurn()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        taken = false;
    }

    changed.notify_all();
}
