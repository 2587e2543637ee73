#pragma once

#include <juce_core/juce_core.h>

/** A name a unit keeps in a field of a fixed number of UTF-8 bytes (a unit's name, a preset's, a
    3rd-party control's, a Dante channel's): the one rule every entry point checks, so that no
    name is cut on its way to the unit and two names never become one there. The limit counts
    bytes, not characters: a German umlaut takes two, a Chinese character three. */
namespace XNameByteLimit
{
    /** Bytes the name takes as UTF-8. */
    inline int XbytesOf (const juce::String& name) { return (int) name.getNumBytesAsUTF8(); }

    /** Whether the whole name fits a field of maxBytes bytes. */
    inline bool Xfits (const juce::String& name, int maxBytes) { return XbytesOf (name) <= maxBytes; }

    /** The refusal of a name that does not fit, in the current language, naming the limit and
        the name's own size. */
    juce::String XrefusalText (const juce::String& name, int maxBytes);

    /** True when the name fits; otherwise false with the refusal text. */
    bool Xcheck (const juce::String& name, int maxBytes, juce::String& refusal);
}
