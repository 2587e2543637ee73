#pragma once

#include "net/proxies/QueltoDeviceProxy.h"

#include <algorithm>
#include <atomic>
#include <functional>

/** A unit's online action (the full read when it comes online) that failed after all its
    tries is made again while the unit stays online: first after C_firstDelayTicks network ticks,
    then after twice as long each time, at most C_longestDelayTicks. Without it a unit that was
    busy or misbehaved while it came online stayed not ready until it went offline and back.
    Failed and succeeded are called by the pool thread that ran the action, tick by the network
    timer's thread. */
class XOnlineActionRetry
{
public:
    static constexpr int C_firstDelayTicks = 10;
    static constexpr int C_longestDelayTicks = 300;

    void XactionFailed()
    {
        const int next = delay.load() == 0 ? C_firstDelayTicks : std::min (delay.load() * 2, C_longestDelayTicks);
        delay = next;
        countdown = next;
    }

    /** Succeeded, or the unit went offline: nothing is due. */
    void Xreset()
    {
        delay = 0;
        countdown = -1;
    }

    /** One network tick; true once when the action is due again. */
    bool Xtick()
    {
        int left = countdown.load();

        while (left > 0)
            if (countdown.compare_exchange_weak (left, left - 1))
                return left - 1 == 0 && countdown.exchange (-1) == 0;

        return false;
    }

    /** One network tick of the unit's proxy: while it is online, queues the online action once
        it is due again (a refused queueing counts as a failure); offline, nothing is due. */
    void XtickFor (XDeviceProxy& proxy)
    {
        if (! proxy.XgetProxyOnlineStatus())
            Xreset();
        else if (Xtick() && ! proxy.XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandOnlineAction, {}))
            XactionFailed();
    }

    int XgetDelayTicks() const noexcept { return delay.load(); }

    /** The online action's tries on the pool thread: check up to C_tries times, pausing pauseMs
        after each that fails; the first that passes makes the proxy ready and nothing is due.
        After the last, the action is due again later and logName's line says when. A proxy
        retired meanwhile (its unit came back as another model, which has a proxy of its own)
        stops at once, even in a pause: it reads and reports nothing more for the unit, and
        holds nothing of it longer. So does a thread asked to end. */
    static constexpr int C_tries = 3;
    bool XrunTries (XDeviceProxy& proxy, int pauseMs, const std::function<bool()>& check, const juce::String& logName);

private:
    std::atomic<int> countdown { -1 }, delay { 0 };
};
