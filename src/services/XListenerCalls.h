#pragma once

#include <juce_core/juce_core.h>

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
