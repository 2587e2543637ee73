#pragma once

#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

/** The listeners of a family service. Network threads call them concurrently while the shell
    may register or remove listeners: calls share a read lock, changes take the write lock, so a
    listener that has been removed is never called once its removal has returned. A listener
    may remove itself during its own call. Listeners lock their own state. */
template <typename Listener>
class XServiceListenerList
{
public:
    /** Adds the listener once; null is ignored. */
    void Xadd (Listener* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedWriteLock lock (listLock);
        listeners.addIfNotAlreadyThere (listener);
    }

    void Xremove (Listener* listener)
    {
        const juce::ScopedWriteLock lock (listLock);
        listeners.removeFirstMatchingValue (listener);
    }

    /** Calls f on every listener, the last registered first. */
    template <typename Function>
    void Xcall (Function&& f)
    {
        const juce::ScopedReadLock lock (listLock);
        XcallListenersLastFirst (listeners, f);
    }

    int XgetSize() const
    {
        const juce::ScopedReadLock lock (listLock);
        return listeners.size();
    }

private:
    mutable juce::ReadWriteLock listLock;
    juce::Array<Listener*> listeners;
};
