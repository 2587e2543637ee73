#pragma once

#include <juce_core/juce_core.h>

#include <utility>

/** Calls every listener of a list, as juce::ListenerList::call does. Optimised builds of GCC
    take the list's own iterator, which the list keeps the address of only while the call runs,
    for a dangling pointer; the warning is silenced here, where it is known to be false, and the
    call is kept out of line so that it is not inlined where the silencing does not reach. */
template <typename ListenerClass, typename Callback>
[[gnu::noinline]] void XcallListeners (juce::ListenerList<ListenerClass>& listeners, Callback&& callback)
{
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    listeners.call (std::forward<Callback> (callback));
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic pop
#endif
}
