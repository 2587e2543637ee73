#pragma once

#include "net/proxies/QueltoDeviceProxy.h"
#include "net/proxies/XProxyLimit.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>

/** What every device proxy manager keeps: its proxies by 64-bit device ID (and by unit name)
    under one lock, and the proxy listeners told about additions and removals.

    Lifetime: the registry holds one use of each proxy it maps. A lookup hands out a counted
    reference taken under the lock. Removal unmaps at once and gives the registry's use back;
    the removed-listener calls then run on the message thread in a posted call that holds the
    proxy, and the proxy is deleted there when its last user lets go. Additions are announced
    the same way, so listeners hear of a unit's removal before the addition that replaces it,
    and no service thread ever waits for the message thread.

    It maps at most XProxyLimit::XgetLimit() proxies: any host can report made-up units. */
template <typename ProxyType>
class XDeviceProxyRegistry
{
public:
    using Hold = XProxyHold<ProxyType>;

    /** owner names the manager's adding step in the limit's log line. */
    explicit XDeviceProxyRegistry (const char* owner = "XDeviceProxyRegistry::xaddDeviceProxy") : limit (owner, "device proxies") {}

    /** Gives up every proxy (listeners are not told). */
    ~XDeviceProxyRegistry()
    {
        std::map<juce::uint64, ProxyType*> held;

        {
            const juce::ScopedLock sl (lock);
            held.swap (proxies);
        }

        for (auto& entry : held)
            entry.second->XretireProxy();
    }

    juce::CriticalSection& XgetLock() const noexcept { return lock; }

    /** The proxy of the unit, counted; empty when there is none. */
    Hold XfindProxy (juce::uint64 deviceID) const
    {
        const juce::ScopedLock sl (lock);
        const auto found = proxies.find (deviceID);
        return found != proxies.end() ? Hold (found->second) : Hold();
    }

    /** Maps the new proxy under the ID, taking the registry's use of it. A different proxy
        that was mapped there is unmapped and handed back (counted) for the caller to announce
        as removed: a duplicate ID never leaves a proxy that nobody owns. */
    Hold XputProxy (juce::uint64 deviceID, ProxyType* proxy)
    {
        proxy->XadoptByManager();
        Hold displaced;

        {
            const juce::ScopedLock sl (lock);
            auto& slot = proxies[deviceID];

            if (slot != nullptr && slot != proxy)
            {
                displaced = Hold::XadoptUse (slot);   // the registry's use moves to the caller's hold
                xforgetNames (displaced.get());
            }

            slot = proxy;
        }

        return displaced;
    }

    /** Whether a proxy of the unit may be made: one is mapped under the ID already, or fewer
        than the limit are. A refusal names the unit (as the caller describes it) in one log
        line per flood (XProxyLimit). A creator asks before it builds anything. */
    bool XadmitNewProxy (juce::uint64 deviceID, const juce::String& unit)
    {
        XProxyLimit::Decision decision;

        {
            const juce::ScopedLock sl (lock);

            if (proxies.count (deviceID) != 0)
                return true;

            decision = limit.XdecideOne (proxies.size());
        }

        if (decision.firstRefusal)
            limit.XlogRefusal (unit);

        return decision.admitted;
    }

    /** Maps the new proxy under the ID only when no proxy is mapped there and the limit leaves
        room, taking the registry's use of it; false, with nothing changed, otherwise. A unit's
        reports can come in on several service threads at once: the first proxy made is mapped,
        the others find it when they look again (and a creator that lost the last free place
        to another unit is refused when it asks again). */
    bool XputProxyIfAbsent (juce::uint64 deviceID, ProxyType* proxy)
    {
        const juce::ScopedLock sl (lock);

        if (proxies.count (deviceID) != 0 || proxies.size() >= (size_t) XProxyLimit::XgetLimit())
            return false;

        proxy->XadoptByManager();
        proxies[deviceID] = proxy;
        return true;
    }

    /** Unmaps the unit's proxy and hands it back counted, only while the given one is still the
        mapped one (empty otherwise): a report that lost a race never takes out the winner's. */
    Hold XtakeProxyIfMapped (juce::uint64 deviceID, const ProxyType* mapped)
    {
        const juce::ScopedLock sl (lock);
        const auto found = proxies.find (deviceID);

        if (found == proxies.end() || found->second != mapped)
            return {};

        return XtakeProxy (deviceID);
    }

    /** Enters a mapped proxy under the unit's name (keyed by the name's hash); an empty name
        is not entered. True when the name was another proxy's, which loses it. */
    bool XnameProxy (const juce::String& name, ProxyType* proxy)
    {
        if (name.isEmpty())
            return false;

        const juce::ScopedLock sl (lock);
        auto& slot = names[name.hashCode()];
        const bool taken = slot != nullptr && slot != proxy;
        slot = proxy;
        return taken;
    }

    /** The proxy entered under the name, counted; empty when there is none. */
    Hold XfindProxyByName (const juce::String& name) const
    {
        const juce::ScopedLock sl (lock);
        const auto found = names.find (name.hashCode());
        return found != names.end() ? Hold (found->second) : Hold();
    }

    /** Unmaps the unit's proxy and hands it back counted (empty when none). */
    Hold XtakeProxy (juce::uint64 deviceID)
    {
        const juce::ScopedLock sl (lock);
        const auto found = proxies.find (deviceID);

        if (found == proxies.end())
            return {};

        auto proxy = Hold::XadoptUse (found->second);
        proxies.erase (found);
        xforgetNames (proxy.get());
        return proxy;
    }

    /** Counted references to every mapped proxy. */
    juce::Array<Hold> XgetAllProxies() const
    {
        juce::Array<Hold> all;
        const juce::ScopedLock sl (lock);

        for (auto& entry : proxies)
            all.add (Hold (entry.second));

        return all;
    }

    int XgetProxyCount() const
    {
        const juce::ScopedLock sl (lock);
        return (int) proxies.size();
    }

    //==============================================================================
    void XaddAddListener (XProxyListener* listener)    { listeners->add (listener, true); }
    void XaddRemoveListener (XProxyListener* listener) { listeners->add (listener, false); }

    /** Takes the listener out of both lists. */
    void XremoveListener (XProxyListener* listener)    { listeners->remove (listener); }

    /** Posts the announcement of a new proxy: the added-listeners (last registered first),
        then `then` (the proxy's first online report), on the message thread. */
    void XannounceAdded (Hold proxy, std::function<void (ProxyType&)> then = {})
    {
        auto lists = listeners;
        xpost ([lists, proxy, then]
        {
            lists->call (proxy.get(), true);

            if (then)
                then (*proxy);
        });
    }

    /** Posts the announcement of a proxy whose unit reported again: the added-listeners'
        update call (last registered first), then `then`, on the message thread. */
    void XannounceUpdated (Hold proxy, std::function<void (ProxyType&)> then = {})
    {
        auto lists = listeners;
        xpost ([lists, proxy, then]
        {
            lists->callUpdated (proxy.get());

            if (then)
                then (*proxy);
        });
    }

    /** Posts the announcement of a removed proxy (already unmapped, held by the caller's
        hold) and retires it: the removed-listeners run on the message thread, and the proxy is
        deleted there once the announcement and every command have let go of it. */
    void XannounceRemovedAndRetire (Hold proxy)
    {
        if (! proxy)
            return;

        // The caller's hold carries the registry's former use into the call; its release there
        // (or that of the last running command) deletes the proxy.
        proxy->XmarkRetired();
        auto lists = listeners;
        xpost ([lists, proxy] { lists->call (proxy.get(), false); });
    }

private:
    struct Listeners
    {
        void add (XProxyListener* listener, bool added)
        {
            const juce::ScopedLock sl (listLock);
            (added ? addList : removeList).addIfNotAlreadyThere (listener);
        }

        void remove (XProxyListener* listener)
        {
            const juce::ScopedLock sl (listLock);
            addList.removeAllInstancesOf (listener);
            removeList.removeAllInstancesOf (listener);
        }

        void callUpdated (ProxyType* proxy)
        {
            walk (true, [proxy] (XProxyListener& l) { l.XproxyUpdatedHandler (proxy); });
        }

        void call (ProxyType* proxy, bool added)
        {
            walk (added, [proxy, added] (XProxyListener& l)
            {
                if (added)
                    l.XproxyAddedHandler (proxy);
                else
                    l.XproxyRemovedHandler (proxy);
            });
        }

        /** Calls every listener of one list, last registered first, that is still listed. */
        template <typename Function>
        void walk (bool addedList, Function&& f)
        {
            juce::Array<XProxyListener*> listed;

            {
                const juce::ScopedLock sl (listLock);
                listed = addedList ? addList : removeList;
            }

            for (int i = listed.size(); --i >= 0;)
            {
                auto* listener = listed.getUnchecked (i);
                bool stillListed = false;

                {
                    const juce::ScopedLock sl (listLock);
                    stillListed = (addedList ? addList : removeList).contains (listener);
                }

                if (stillListed)
                    f (*listener);
            }
        }

        juce::CriticalSection listLock;
        juce::Array<XProxyListener*> addList, removeList;
    };

    /** Runs the call on the message thread, after everything posted before it. */
    static void xpost (std::function<void()> call)
    {
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || ! juce::MessageManager::callAsync (call))
            call();
    }

    /** Drops every name entry of the proxy (lock held). */
    void xforgetNames (ProxyType* proxy)
    {
        for (auto it = names.begin(); it != names.end();)
            it = it->second == proxy ? names.erase (it) : std::next (it);
    }

    mutable juce::CriticalSection lock;
    XProxyLimit limit;
    std::map<juce::uint64, ProxyType*> proxies;
    /** Names by hash; the same proxies as the ID map, not counted again. */
    std::map<int, ProxyType*> names;
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();

    JUCE_DECLARE_NON_COPYABLE (XDeviceProxyRegistry)
};
