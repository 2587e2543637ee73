#pragma once

#include "model/project/XProjectContainer.h"

#include <memory>

/** Projects of the size installers' sites grow to, built with the project's own classes:
    amplifier and speaker pairs (system components 70002 and 70001), each amplifier's output
    cabled to its speaker, all 200 presets and one schedule entry per ten components. The
    definitions of the two components must be loaded. Shared by the tests and the benchmarks. */
namespace LargeProjects
{
    /** A project of about the given number of components (rounded down to pairs). */
    std::unique_ptr<XProjectContainer> build (int components);

    /** Gives every system component the same name, bypassing the name registry, as a file
        written without unique names or a paste of many copies carries them. */
    void shareOneName (XProjectContainer& project, const juce::String& name);

    /** The number of cables that reach a speaker's input. */
    int countConnectedSpeakers (const XProjectContainer& project);
}
