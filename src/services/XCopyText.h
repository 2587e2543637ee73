#pragma once

#include <juce_core/juce_core.h>

/** Copies a text field for a clone, leaving it alone when it holds the same text object
    already (both empty, or both shares of one text): a juce::String assignment always swaps its
    pointer atomically and counts references, and an expanded window clones the same few fields
    into thousands of copies, most of them empty in template and copy alike. A text that does
    differ is taken as a counted share swapped in plainly: one atomic operation, where the
    assignment's pointer swap is a second (the fields are the clone's own, on one thread). */
inline void XcopyText (juce::String& to, const juce::String& from) noexcept
{
    if (to.getCharPointer().getAddress() != from.getCharPointer().getAddress())
    {
        juce::String share (from);
        to.swapWith (share);
    }
}
