#include "net/XExchangeLine.h"

#include <algorithm>
#include <chrono>

bool XExchangeLine::XwaitForTurn (int limitMs, const std::function<bool()>& giveUp)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (limitMs, 0));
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

        const auto now = Clock::now();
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

        auto until = now + std::chrono::milliseconds (C_pollStepMs);

        if (limitMs >= 0)
            until = std::min (until, deadline);

        changed.wait_until (lock, until);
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
