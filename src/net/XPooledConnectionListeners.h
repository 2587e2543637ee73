#pragma once

#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

/** The listeners of one pooled connection (in practice its pool), called on the connection's
    reader thread with no lock held, so a listener may use the pool, whose lock comes before
    the connection's. clear() takes every listener off and waits for a call to one of them
    still running on another thread: once it returns, the connection never calls into the
    pool again, and the pool may retire the connection and later be freed. */
template <typename Listener>
class XPooledConnectionListeners
{
public:
    /** Adds the listener once; null is ignored. */
    void add (Listener* listener)
    {
        if (listener == nullptr)
            return;

        {
            const juce::ScopedLock lock (attachedLock);
            attached.addIfNotAlreadyThere (listener);
        }

        listeners.add (listener);
    }

    /** Takes every listener off, waiting outside any lock for calls in progress. */
    void clear()
    {
        juce::Array<Listener*> leaving;

        {
            const juce::ScopedLock lock (attachedLock);
            leaving.swapWith (attached);
        }

        for (auto* listener : leaving)
            listeners.remove (listener);
    }

    /** Calls f on every listener, the last added first. */
    template <typename Function>
    void callLastFirst (Function&& f)
    {
        listeners.callLastFirst (std::forward<Function> (f));
    }

private:
    XSharedListenerList<Listener> listeners;
    /** Who was added, so that clear() can take each off. */
    juce::Array<Listener*> attached;
    juce::CriticalSection attachedLock;
};
