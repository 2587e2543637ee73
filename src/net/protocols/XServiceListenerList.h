#pragma once

#include "services/XListenerCalls.h"

/** The listeners of a family service. Network threads call them concurrently while the shell
    may register or remove listeners (see XSharedListenerList: a listener that has been removed
    is never called once its removal has returned, and no call to it is still running; a
    listener may remove itself during its own call). Listeners lock their own state. */
template <typename Listener>
class XServiceListenerList
{
public:
    /** Adds the listener once; null is ignored. */
    void Xadd (Listener* listener) { listeners.add (listener); }

    void Xremove (Listener* listener) { listeners.remove (listener); }

    /** Calls f on every listener, the last registered first. */
    template <typename Function>
    void Xcall (Function&& f) { listeners.callLastFirst (std::forward<Function> (f)); }

    int XgetSize() const { return listeners.size(); }

private:
    XSharedListenerList<Listener> listeners;
};
