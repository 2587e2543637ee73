#pragma once

#include "services/XFlatIndex.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

/** Calls f on every listener of the list, last registered first. A listener may add or remove
    listeners (itself included) during its call: the walk goes over a copy of the list taken
    before the first call and calls only those still listed, so nobody is called twice, nobody
    taken off is called after, and a listener added during the walk is first called next time. */
template <typename ListenerType, typename Function>
void XcallListenersLastFirst (juce::Array<ListenerType*>& list, Function&& f)
{
    // Most objects have no listener (the copies of an expanded window): nothing to copy then.
    if (list.isEmpty())
        return;

    const juce::Array<ListenerType*> listed (list);

    for (int i = listed.size(); --i >= 0;)
    {
        auto* listener = listed.getUnchecked (i);

        if (listener != nullptr && list.contains (listener))
            f (*listener);
    }
}

/** A listener list of one thread for objects that many listeners follow (a DSP module followed
    by every control of an expanded mixer window): adding, removing and the still-listed check
    of a walk take constant time, where an array search made each of them grow with the list
    and so made filling or notifying a window of n controls take n * n steps. A listener is
    listed once; walks call last registered first, with the walk rules of XcallListenersLastFirst.
    Most lists hold one or two listeners (each view of a canvas follows its own model): up to
    `maxUnindexed` the list is searched in place and has no index, so such a list is one small
    block (the index table of every model of a large canvas took megabytes of the cache). */
template <typename ListenerType>
class XListenerArray
{
public:
    /** The most listeners a list holds without an index: they share a cache line. */
    static constexpr size_t maxUnindexed = 8;

    /** Lists a listener not listed yet; false for null or one already listed. */
    bool add (ListenerType* listener)
    {
        if (listener == nullptr)
            return false;

        if (indexed())
        {
            if (! positions.insert (listener, (Position) slots.size()))
                return false;
        }
        else if (std::find (slots.begin(), slots.end(), listener) != slots.end())
        {
            return false;
        }

        slots.push_back (listener);

        if (! indexed() && slots.size() > maxUnindexed)
            for (size_t i = 0; i < slots.size(); ++i)
                positions.insert (slots[i], (Position) i);

        return true;
    }

    void remove (ListenerType* listener)
    {
        if (! indexed())
        {
            // No emptied slots without an index: the order stays as it is.
            if (auto at = std::find (slots.begin(), slots.end(), listener); at != slots.end())
                slots.erase (at);

            return;
        }

        auto* found = positions.find (listener);

        if (found == nullptr)
            return;

        const size_t at = *found;
        slots[at] = nullptr;
        positions.erase (listener);

        // The emptied slots are dropped once they are the majority, keeping the order (all of
        // them with the last listener, which leaves the list unindexed again).
        if (positions.size() * 2 < slots.size())
            compact();
        else if (at + 1 < slots.size() && slots[at + 1] != nullptr)
            positions.prefetch (slots[at + 1]);   // listeners mostly leave in the order they came
    }

    bool contains (ListenerType* listener) const
    {
        if (listener == nullptr)
            return false;

        return indexed() ? positions.contains (listener) : std::find (slots.begin(), slots.end(), listener) != slots.end();
    }

    /** Starts fetching the listener's index entry into the cache, ahead of its add() or
        remove(); changes nothing (an unindexed list is one small block). */
    void prefetch (ListenerType* listener) const noexcept
    {
        if (indexed())
            positions.prefetch (listener);
    }

    int size() const                               { return (int) (indexed() ? positions.size() : slots.size()); }
    bool isEmpty() const                           { return size() == 0; }
    void clear()                                   { slots.clear(); positions.clear(); }

    template <typename Function>
    void callLastFirst (Function&& f)
    {
        const std::vector<ListenerType*> listed (slots);

        for (auto i = listed.size(); i-- > 0;)
            if (auto* listener = listed[i]; listener != nullptr && contains (listener))
                f (*listener);
    }

private:
    /** Once indexed, a list stays so until it is empty (an index that grew stays at hand). */
    bool indexed() const noexcept                  { return positions.size() != 0; }

    void compact()
    {
        slots.erase (std::remove (slots.begin(), slots.end(), nullptr), slots.end());

        // The entries lie spread over the index, out of the cache in a large one: each is
        // fetched a few turns ahead of its own instead of waited for in turn.
        constexpr size_t ahead = 8;

        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (i + ahead < slots.size())
                positions.prefetch (slots[i + ahead]);

            *positions.find (slots[i]) = (Position) i;
        }
    }

    // Each listed listener's slot: a module followed by thousands of controls made a node
    // allocation per control in a node-based map. A 32-bit slot number keeps an index entry
    // at 16 bytes: a removal's look-up in a large index is a cache miss per entry touched.
    using Position = std::uint32_t;
    std::vector<ListenerType*> slots;
    XFlatIndex<ListenerType*, Position, XPointerKeyBits> positions;
};

template <typename ListenerType, typename Function>
void XcallListenersLastFirst (XListenerArray<ListenerType>& list, Function&& f)
{
    list.callLastFirst (std::forward<Function> (f));
}

/** A listener list that several threads use: one thread adds and removes listeners while others
    walk it (a server's receive and connection threads). A walk calls each listener without
    holding the list's lock, over a copy taken before the first call, and only those still
    listed. Once remove() returns, the listener is never called again and no call to it is still
    running on another thread, so its owner may delete it; clearAndWait() does the same for
    every listener at once. A listener may add or remove listeners, itself included, during its
    call. */
template <typename ListenerType>
class XSharedListenerList
{
public:
    /** Adds the listener once; null is ignored. */
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        listeners.addIfNotAlreadyThere (listener);
    }

    /** Takes the listener off and waits until calls to it on other threads have ended. */
    void remove (ListenerType* listener)
    {
        std::unique_lock<std::mutex> lock (mutex);
        listeners.removeFirstMatchingValue (listener);
        waitForCallsOnOtherThreads (lock, [listener] (const Call& c) { return c.listener == listener; });
    }

    bool contains (ListenerType* listener) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return listeners.contains (listener);
    }

    int size() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return listeners.size();
    }

    /** Takes every listener off (calls in progress on other threads are not waited for). */
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        listeners.clear();
    }

    /** Takes every listener off and waits until no call to a listener is running on another
        thread: once it returns, the list calls nobody until a listener is added again. A call
        on the caller's own thread (a listener clearing the list during its call) is not waited
        for. The caller must not hold a lock that a listener's call may take. */
    void clearAndWait()
    {
        std::unique_lock<std::mutex> lock (mutex);
        listeners.clear();
        waitForCallsOnOtherThreads (lock, [] (const Call&) { return true; });
    }

    /** Calls f on every listener, last registered first. */
    template <typename Function>
    void callLastFirst (Function&& f)
    {
        juce::Array<ListenerType*> listed;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            listed = listeners;
        }

        const auto self = std::this_thread::get_id();

        for (int i = listed.size(); --i >= 0;)
        {
            auto* listener = listed.getUnchecked (i);

            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (! listeners.contains (listener))
                    continue;

                calls.push_back ({ self, listener });
            }

            const CallEnd end { *this, self, listener };
            f (*listener);
        }
    }

private:
    struct Call
    {
        std::thread::id thread;
        ListenerType* listener;
    };

    /** Waits, the list's lock given up meanwhile, until no call that matches is running on
        another thread than the caller's. */
    template <typename Matches>
    void waitForCallsOnOtherThreads (std::unique_lock<std::mutex>& lock, Matches&& matches)
    {
        const auto self = std::this_thread::get_id();

        callEnded.wait (lock, [&]
        {
            return std::none_of (calls.begin(), calls.end(), [&] (const Call& c) { return c.thread != self && matches (c); });
        });
    }

    /** Ends the record of one call, also when the call throws. */
    struct CallEnd
    {
        XSharedListenerList& list;
        std::thread::id thread;
        ListenerType* listener;

        ~CallEnd()
        {
            {
                const std::lock_guard<std::mutex> lock (list.mutex);
                const auto found = std::find_if (list.calls.begin(), list.calls.end(),
                                                 [&] (const Call& c) { return c.thread == thread && c.listener == listener; });

                if (found != list.calls.end())
                    list.calls.erase (found);
            }

            list.callEnded.notify_all();
        }
    };

    mutable std::mutex mutex;
    std::condition_variable callEnded;
    juce::Array<ListenerType*> listeners;
    std::vector<Call> calls;
};
