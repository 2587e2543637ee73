/*
 * Builds large projects on demand, saves each in a scratch folder and keeps it with its file and
 * bytes for later cases. get() looks in a map by component count and calls build() on a miss,
 * which first needs the definition libraries loaded.
 */
#include "support/BenchProjects.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "support/BenchReport.h"
#include "support/LargeProjects.h"
#include "support/TestFolders.h"

#include <cstdio>
#include <map>

namespace BenchProjectsDetail
{
    ScopedTestFolder& folder()
    {
        static ScopedTestFolder f;
        return f;
    }

    bool loadDefinitions()
    {
        // The result is kept, failure included: after a failed load, later builds fail at once
        // without another try.
        static const bool loaded = [] {
            auto& m = XDefinitionLibraryManager::C_Singleton;
            return m.ioLibrary.XloadLibraryXML ("QueltoIOConf_xml")
                && m.linkLibrary.XloadLibraryXML ("QueltoLinkConf_xml")
                && m.systemComponentLibrary.XloadLibraryXML ("QueltoSystemComponentConf_xml");
        }();

        return loaded;
    }

    std::unique_ptr<BenchProjects::Corpus> build (int components)
    {
        auto corpus = std::make_unique<BenchProjects::Corpus>();
        const auto name = "Site" + juce::String (components);

        if (! loadDefinitions() || (corpus->project = LargeProjects::build (components)) == nullptr)
            return {};

        corpus->file = folder().child (name + ".pjxml");

        if (! corpus->project->XsaveProjectXML (corpus->file) || ! corpus->file.loadFileAsData (corpus->bytes))
            return {};

        // The same site once more with one name for every component, saved from a copy so the
        // corpus project keeps its names.
        auto shared = LargeProjects::build (components);
        LargeProjects::shareOneName (*shared, "Amp");
        corpus->sharedNamesFile = folder().child (name + "-shared.pjxml");

        if (! shared->XsaveProjectXML (corpus->sharedNamesFile))
            return {};

        return corpus;
    }
}

const std::vector<int>& BenchProjects::sizes()
{
    static const std::vector<int> s { 1000, 10000, 20000 };
    return s;
}

const BenchProjects::Corpus* BenchProjects::get (int components)
{
    static std::map<int, std::unique_ptr<Corpus>> built;

    // The map is empty only before its first entry, so the clean-up is registered once. It frees
    // the projects inside runAll(), before main() cleans up the definition libraries.
    if (built.empty())
        BenchReport::atEnd ([] { built.clear(); });

    auto& corpus = built[components];

    // A failed build leaves a null entry, so the next request for that size tries again and prints
    // the message again.
    if (corpus == nullptr)
    {
        corpus = BenchProjectsDetail::build (components);

        if (corpus == nullptr)
            std::fprintf (stderr, "bench: cannot build or save a project of %d components\n", components);
    }

    return corpus.get();
}

juce::File BenchProjects::scratchFolder()
{
    return BenchProjectsDetail::folder().get();
}
