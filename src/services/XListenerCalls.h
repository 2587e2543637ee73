#pragma once

#include <juce_core/juce_core.h>

/** Calls f on every listener of the list, last registered first. A listener may take itself
    (or others) off the list during its call: the position is clamped to the list's size
    before each call, so nobody is called on a freed entry. */
template <typename ListenerType, typename Function>
void XcallListenersLastFirst (juce::Array<ListenerType*>& list, Function&& f)
{
    for (int i = list.size(); --i >= 0;)
    {
        i = juce::jmin (i, list.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = list[i])
            f (*listener);
    }
}
