#pragma once

#include "model/project/XProjectContainer.h"

#include <memory>
#include <vector>

/** Saved projects of the benchmark sizes (see tests/support/LargeProjects.h), built once per
    run in a scratch folder and kept for every case that needs them. */
namespace BenchProjects
{
    struct Corpus
    {
        std::unique_ptr<XProjectContainer> project;     // as built
        juce::File file;                                // as saved
        juce::MemoryBlock bytes;                        // the saved file's bytes
        juce::File sharedNamesFile;                     // the same project, every component named alike
    };

    /** Component counts of the project cases. */
    const std::vector<int>& sizes();

    /** The corpus of that size, built on first use; null (and a log line on stderr) when the
        project cannot be built or saved. */
    const Corpus* get (int components);

    /** A scratch folder of this run, deleted at exit. */
    juce::File scratchFolder();
}
