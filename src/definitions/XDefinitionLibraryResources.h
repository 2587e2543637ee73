#pragma once

#include <juce_core/juce_core.h>

/** The embedded resources of the definition libraries. */
namespace XDefinitionLibraryResources
{
    /** The built-in libraries the start-up chain of XDefinitionLibraryManager loads, in its
        order (the user's files left out). */
    juce::StringArray XgetBuiltIn();
}
