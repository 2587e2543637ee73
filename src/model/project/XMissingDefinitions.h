#pragma once

#include <juce_core/juce_core.h>

/** The objects of a project file this computer cannot build: a file written by a newer version
    of the program, or with a library this computer does not have, names definition IDs the
    object factory knows no class for. Such a file is refused; this names what it lacks. */
class XMissingDefinitions
{
public:
    /** Every definition ID (DEF_ID) below the project element that the factory cannot build,
        each once per project part (device) it lies in, with that part: one line each, in
        document order, in the current language. Empty when the factory builds them all. */
    static juce::StringArray XfindIn (const juce::XmlElement& project);

    /** The text a refused open adds to its message, or empty when nothing is missing. */
    static juce::String XdescribeIn (const juce::XmlElement& project);
};
