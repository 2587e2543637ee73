#pragma once

#include <juce_core/juce_core.h>

/** Copies a text field for a clone, leaving it alone when it holds the same text object
    already (both empty, or both shares of one text): a juce::String assignment always swaps its
    pointer atomically and counts references, and an expanded window clones the same few fields
    into thousands of copies, most of them empty in template and copy alike. */
inline void XcopyText (juce::String& to, const juce::String& from) noexcept
{
    if (to.getCharPointer().getAddress() != from.getCharPointer().getAddress())
        to = from;
}
