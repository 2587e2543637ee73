#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <condition_variable>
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
    const juce::Array<ListenerType*> listed (list);

    for (int i = listed.size(); --i >= 0;)
    {
        auto* listener = listed.getUnchecked (i);

        if (listener != nullptr && list.contains (listener))
            f (*listener);
    }
}

/** A listener list that several threads use: one thread adds and removes listeners while others
    walk it (a server's receive and connection threads). A walk calls each listener without
    holding the list's lock, over a copy taken before the first call, and only those still
    listed. Once remove() returns, the listener is never called again and no call to it is still
    running on another thread, so its owner may delete it. A listener may add or remove
    listeners, itself included, during its call. */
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
        const auto self = std::this_thread::get_id();

        callEnded.wait (lock, [&]
        {
            return std::none_of (calls.begin(), calls.end(), [&] (const Call& c) { return c.listener == listener && c.thread != self; });
        });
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
