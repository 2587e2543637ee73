#pragma once

#include "net/proxies/QueltoDeviceProxy.h"

#include <algorithm>
#include <atomic>
#include <functional>

/** One online spell of a proxy, from its change to online to its next change to offline, named
    by the proxy's count of changes to offline when work for it was queued. Work queued for a spell
    (the online action, its tries and checks) ends with it, or when the proxy is retired: a unit
    heard again is asked who it is before anything is read from it. */
class XOnlineSpell
{
public:
    XOnlineSpell (const XDeviceProxy& owner, juce::uint32 offlineChanges) noexcept : proxy (owner), changes (offlineChanges) {}

    /** The spell an online action's values name (XDeviceProxy::XqueueOnlineAction); the spell
        now for an action called without one. */
    static XOnlineSpell XofAction (const XDeviceProxy& proxy, const juce::Array<juce::var>& values);

    bool XhasEnded() const noexcept { return proxy.XisRetired() || proxy.XgetOfflineChangeCount() != changes; }

    /** Whether the spell whose online action's check runs on this thread has ended; false on a
        thread that runs no such check (a recheck, a download's read-back). A check tests it
        between its reads, so an ended spell's check reads nothing more from the unit. */
    static bool XendedOnThisThread() noexcept;

private:
    friend class XOnlineActionRetry;

    const XDeviceProxy& proxy;
    const juce::uint32 changes;
};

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

    /** One network tick of the unit's proxy: while it is online, queues the online action for
        the spell now once it is due again (a refused queueing counts as a failure); offline,
        nothing is due. */
    void XtickFor (XDeviceProxy& proxy)
    {
        if (! proxy.XgetProxyOnlineStatus())
            Xreset();
        else if (Xtick() && ! proxy.XqueueOnlineAction())
            XactionFailed();
    }

    int XgetDelayTicks() const noexcept { return delay.load(); }

    /** The online action's tries on the pool thread: check up to C_tries times, pausing pauseMs
        after each that fails; the first that passes makes the proxy ready and nothing is due.
        After the last, the action is due again later and logName's line says when. The tries
        belong to the spell the action was queued for: once it has ended (the unit went offline,
        however soon it came back, or its proxy was retired because the unit came back as another
        model) they stop at once, before or after a check and in a pause, and a check under way
        stops between its reads (XOnlineSpell::XendedOnThisThread): nothing is made ready, due or
        logged as failed, and nothing of the unit is held longer. So does a thread asked to end. */
    static constexpr int C_tries = 3;
    bool XrunTries (XDeviceProxy& proxy, const XOnlineSpell& spell, int pauseMs, const std::function<bool()>& check,
                    const juce::String& logName);

private:
    std::atomic<int> countdown { -1 }, delay { 0 };
};
