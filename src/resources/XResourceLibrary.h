#pragma once

#include <juce_core/juce_core.h>

/** The program's embedded resources (definition libraries, templates, images, web assets,
    text tables), looked up by their file name. */
class XResourceLibrary
{
public:
    /** Bytes of the named resource, or an empty block when there is none. */
    static juce::MemoryBlock XgetResource (const juce::String& fileName);

    /** Text of the named resource read as UTF-8; empty when there is none. */
    static juce::String XgetResourceText (const juce::String& fileName);

    /** Whether a resource of that name is embedded. */
    static bool XhasResource (const juce::String& fileName);

    /** File names of every embedded resource. */
    static juce::StringArray XgetResourceNames();

private:
    static const char* xfindResource (const juce::String& fileName, int& size);
};
