#pragma once

#include "services/XFlatIndex.h"

#include <juce_core/juce_core.h>

class XBaseObject;

/** A container's children by component ID (the 16-bit ID taken as a short, as the files and the
    callers give it). It answers as a juce::HashMap from short to pointer does for what the
    containers ask of it: the pointer of an ID, or null when the ID is not listed. Adding or
    taking out a child allocates nothing but when the table doubles (the hash map allocated a
    node for every child added). */
class XComponentIDIndex
{
public:
    bool contains (juce::int16 key) const noexcept        { return entries.contains (key); }

    /** The pointer listed for the ID, or null. */
    XBaseObject* operator[] (juce::int16 key) const noexcept
    {
        auto* found = entries.find (key);
        return found != nullptr ? *found : nullptr;
    }

    /** Lists the ID with the pointer, or replaces the pointer of a listed ID. */
    void set (juce::int16 key, XBaseObject* value)        { entries.set (key, value); }
    void remove (juce::int16 key) noexcept                { entries.erase (key); }

    /** Takes out every ID listed with the pointer. */
    void removeValue (const XBaseObject* value) noexcept
    {
        entries.eraseIf ([value] (juce::int16, XBaseObject* listed) { return listed == value; });
    }

    void clear() noexcept                                 { entries.clear(); }
    int size() const noexcept                             { return (int) entries.size(); }

private:
    struct Bits
    {
        juce::uint32 operator() (juce::int16 key) const noexcept { return (juce::uint16) key; }
    };

    XFlatIndex<juce::int16, XBaseObject*, Bits> entries;
};
