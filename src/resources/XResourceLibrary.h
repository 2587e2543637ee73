#pragma once

#include <juce_core/juce_core.h>

/** The program's embedded resources (definition libraries, templates, images, web assets,
    text tables), looked up by their file name. */
class XResourceLibrary
{
public:
    /** Bytes of the named resource, or an empty block when there is none. */
    static juce::MemoryBlock XgetResource (const juce::String& fileName);

    /** The bytes of the named resource where they are embedded (they stay for the whole run),
        for reading one without a copy; null, with size 0, when there is none. */
    static const char* XgetResourceBytes (const juce::String& fileName, size_t& size);

    /** Text of the named resource read as UTF-8; empty when there is none. */
    static juce::String XgetResourceText (const juce::String& fileName);

    /** Bytes of a resource named as the code names it: its file name ("StopCursor.png") or the
        file name with the dot of its extension written as an underscore ("StopCursor_png"). */
    static juce::MemoryBlock XgetNamedResource (const juce::String& name);

    /** Whether a text resource named as XgetNamedResource takes it is marked as a placeholder of
        ours (its first comment begins with "Placeholder"), which no unit is ever sent. */
    static bool XisMarkedPlaceholder (const juce::String& name);

    /** Whether a resource of that name is embedded. */
    static bool XhasResource (const juce::String& fileName);

    /** File names of every embedded resource. */
    static juce::StringArray XgetResourceNames();

private:
    static const char* xfindResource (const juce::String& fileName, int& size);
};
