// Opening, reading, saving and exporting projects of 1,000 to 20,000 components, each against
// the fastest known way to do the same work on the same bytes in this run.

#include "support/BenchProjects.h"
#include "support/BenchReport.h"
#include "support/BenchSyncs.h"

#include "model/project/XProjectFile.h"
#include "model/core/XDxfDocWriter.h"
#include "services/XBackgroundRelease.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <libxml/parser.h>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace ProjectFileBench
{
    using BenchProjects::Corpus;

    /** The corpus of the size, or null after marking the case failed. */
    const Corpus* corpusOrSkip (benchmark::State& state, int size)
    {
        const auto* corpus = BenchProjects::get (size);

        if (corpus == nullptr)
            state.SkipWithError ("the project cannot be built");

        return corpus;
    }

    /** Frees what an iteration made without timing it. */
    template <typename T>
    void freeUntimed (benchmark::State& state, T& owner)
    {
        state.PauseTiming();
        owner.reset();
        state.ResumeTiming();
    }

    /** The floor of a write: the bytes handed to the system in one write() call, no sync. */
    bool writeOnce (const juce::File& file, const void* data, size_t size)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (fd < 0)
            return false;

        const bool written = ::write (fd, data, size) == (ssize_t) size;
        return ::close (fd) == 0 && written;
    }

    void openProject (benchmark::State& state, const juce::File& file)
    {
        for (auto _ : state)
        {
            auto project = XProjectFile::XopenProjectFile (file);

            if (project == nullptr)
            {
                state.SkipWithError ("the project does not open");
                break;
            }

            // The open hands its document to the release worker: it is freed before the next
            // open starts, as the floor's tree is, not on another core while that open is timed
            // (the frees would contend with its allocations for the heap). It is freed, and the
            // freed memory handed back to the system, while the project still stands, as in the
            // program, where the worker does so as soon as the open ends; the project is closed
            // after. Closing first had the hand-back return the closed project's pages too, which
            // closing a project in the program never does, so each open took them all back again.
            state.PauseTiming();
            XBackgroundRelease::XshutDown();
            project.reset();
            state.ResumeTiming();
        }
    }

    void parseWithJuce (benchmark::State& state, const juce::MemoryBlock& bytes)
    {
        for (auto _ : state)
        {
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
            auto root = juce::XmlDocument (text).getDocumentElement();

            if (root == nullptr)
            {
                state.SkipWithError ("juce::XmlDocument refuses the file");
                break;
            }

            freeUntimed (state, root);
        }

        BenchReport::setBytes (state, bytes.getSize());
    }

    void parseWithLibxml2 (benchmark::State& state, const juce::MemoryBlock& bytes)
    {
        for (auto _ : state)
        {
            auto* document = xmlReadMemory (static_cast<const char*> (bytes.getData()), (int) bytes.getSize(), nullptr, nullptr, XML_PARSE_NONET);

            if (document == nullptr)
            {
                state.SkipWithError ("libxml2 refuses the file");
                break;
            }

            state.PauseTiming();
            xmlFreeDoc (document);
            state.ResumeTiming();
        }

        BenchReport::setBytes (state, bytes.getSize());
    }

    const std::string juceFloor = "juce::XmlDocument parse";
    const std::string libxml2Floor = "libxml2 xmlReadMemory";
    const std::string writeFloor = "one write() of the same bytes";
    const std::string saveCase = "XProjectContainer::XsaveProjectXML";
    const std::string saveCaseWithoutSyncs = "XProjectContainer::XsaveProjectXML, syncs left out";

    void registerOpen()
    {
        const auto& sizes = BenchProjects::sizes();

        for (const auto* group : { "Open", "Open, every component named alike" })
        {
            const bool shared = std::string (group) != "Open";

            BenchReport::add ({ group, "XProjectFile::XopenProjectFile", false, sizes, [shared] (benchmark::State& state, int size) {
                if (const auto* corpus = corpusOrSkip (state, size))
                    openProject (state, shared ? corpus->sharedNamesFile : corpus->file);
            } });

            BenchReport::add ({ group, juceFloor, true, sizes, [shared] (benchmark::State& state, int size) {
                juce::MemoryBlock bytes;

                if (const auto* corpus = corpusOrSkip (state, size))
                    if ((shared ? corpus->sharedNamesFile : corpus->file).loadFileAsData (bytes))
                        parseWithJuce (state, bytes);
            } });

            // Held from 10,000 components up: a small project opens in milliseconds whatever the ratio.
            BenchReport::target (group, "XProjectFile::XopenProjectFile", juceFloor, 0.7, 1.05, 10000);
        }

        BenchReport::add ({ "Open", libxml2Floor, true, sizes, [] (benchmark::State& state, int size) {
            if (const auto* corpus = corpusOrSkip (state, size))
                parseWithLibxml2 (state, corpus->bytes);
        } });
    }

    void registerReader()
    {
        const auto& sizes = BenchProjects::sizes();

        BenchReport::add ({ "Reader", "XXMLUtility::XparseXMLData", false, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            for (auto _ : state)
            {
                juce::String error;
                auto root = XXMLUtility::XparseXMLData (corpus->bytes.getData(), corpus->bytes.getSize(), error);

                if (root == nullptr)
                {
                    const auto reason = ("the reader refuses the file: " + error).toStdString();
                    state.SkipWithError (reason.c_str());
                    break;
                }

                freeUntimed (state, root);
            }

            BenchReport::setBytes (state, corpus->bytes.getSize());
        } });

        BenchReport::add ({ "Reader", juceFloor, true, sizes, [] (benchmark::State& state, int size) {
            if (const auto* corpus = corpusOrSkip (state, size))
                parseWithJuce (state, corpus->bytes);
        } });

        BenchReport::add ({ "Reader", libxml2Floor, true, sizes, [] (benchmark::State& state, int size) {
            if (const auto* corpus = corpusOrSkip (state, size))
                parseWithLibxml2 (state, corpus->bytes);
        } });

        BenchReport::target ("Reader", "XXMLUtility::XparseXMLData", juceFloor, 1.5);
    }

    void registerSave()
    {
        const auto& sizes = BenchProjects::sizes();
        const std::string floor = "juce::XmlElement::writeTo of the same tree";

        // Each save rotates the backups of the previous one and copies it, as the program does.
        // The save is timed with its syncs and without them: the syncs of its staged writes (the
        // backup copy's and the new file's, each the file and then its folder) are a fixed cost
        // of the safe save, timed apart under "Staged write", which the floor does not pay.
        for (const bool synced : { true, false })
        {
            const std::string name = synced ? saveCase : saveCaseWithoutSyncs;

            BenchReport::add ({ "Save", name, false, sizes, [synced] (benchmark::State& state, int size) {
                const auto* corpus = corpusOrSkip (state, size);

                if (corpus == nullptr)
                    return;

                const auto target = BenchProjects::scratchFolder().getChildFile ("save").getChildFile (corpus->file.getFileName());
                target.getParentDirectory().createDirectory();
                std::optional<BenchSyncs::ScopedSkip> noSyncs;

                if (! synced)
                    noSyncs.emplace();

                for (auto _ : state)
                {
                    if (! corpus->project->XsaveProjectXML (target))
                    {
                        state.SkipWithError ("the save failed");
                        break;
                    }
                }

                // Each save syncs at least its file and its folder: fewer left out means the
                // syncs went past this program's fsync.
                if (noSyncs && noSyncs->skipped() < 2 * (long) state.iterations())
                    state.SkipWithError ("the save made syncs this case could not leave out");

                BenchReport::setBytes (state, corpus->bytes.getSize());
            } });
        }

        BenchReport::add ({ "Save", floor, true, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            const auto tree = juce::parseXML (corpus->file);
            const auto target = BenchProjects::scratchFolder().getChildFile ("floor.xml");

            for (auto _ : state)
            {
                if (tree == nullptr || ! tree->writeTo (target))
                {
                    state.SkipWithError ("juce::XmlElement::writeTo failed");
                    break;
                }
            }

            BenchReport::setBytes (state, (size_t) target.getSize());
        } });

        // Held at the sizes the open is held at.
        BenchReport::target ("Save", saveCaseWithoutSyncs, floor, 1.5, 0, 10000);

        // What a staged write of the project's bytes costs beyond handing them to the system:
        // the temporary file, its sync, the rename and the folder's sync.
        BenchReport::add ({ "Staged write", "XUtility::XreplaceFileWithData", false, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            const auto target = BenchProjects::scratchFolder().getChildFile ("staged.pjxml");

            for (auto _ : state)
            {
                if (! XUtility::XreplaceFileWithData (target, corpus->bytes.getData(), corpus->bytes.getSize()))
                {
                    state.SkipWithError ("the staged write failed");
                    break;
                }
            }

            BenchReport::setBytes (state, corpus->bytes.getSize());
        } });

        // The same staged write without its two syncs: the ratio to it is what the syncs cost.
        BenchReport::add ({ "Staged write", "temporary file and rename, no sync", true, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            const auto staging = BenchProjects::scratchFolder().getChildFile ("temp_unsynced.pjxml");
            const auto target = BenchProjects::scratchFolder().getChildFile ("unsynced.pjxml");

            for (auto _ : state)
            {
                if (! writeOnce (staging, corpus->bytes.getData(), corpus->bytes.getSize())
                    || std::rename (staging.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
                {
                    state.SkipWithError ("the unsynced staged write failed");
                    break;
                }
            }

            BenchReport::setBytes (state, corpus->bytes.getSize());
        } });

        BenchReport::add ({ "Staged write", writeFloor, true, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            const auto target = BenchProjects::scratchFolder().getChildFile ("written.pjxml");

            for (auto _ : state)
            {
                if (! writeOnce (target, corpus->bytes.getData(), corpus->bytes.getSize()))
                {
                    state.SkipWithError ("write() failed");
                    break;
                }
            }

            BenchReport::setBytes (state, corpus->bytes.getSize());
        } });
    }

    void registerDxf()
    {
        const auto& sizes = BenchProjects::sizes();

        BenchReport::add ({ "DXF export", "XDxfDocWriter::XsaveDXF", false, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            const auto target = BenchProjects::scratchFolder().getChildFile ("Site.dxf");
            juce::Array<XBaseContainer*> documents { corpus->project.get() };

            for (auto _ : state)
            {
                if (! XDxfDocWriter::XsaveDXF (documents, target))
                {
                    state.SkipWithError ("the export failed");
                    break;
                }
            }

            BenchReport::setBytes (state, (size_t) target.getSize());
        } });

        BenchReport::add ({ "DXF export", writeFloor, true, sizes, [] (benchmark::State& state, int size) {
            const auto* corpus = corpusOrSkip (state, size);

            if (corpus == nullptr)
                return;

            const auto exported = BenchProjects::scratchFolder().getChildFile ("floor.dxf");
            juce::Array<XBaseContainer*> documents { corpus->project.get() };
            juce::MemoryBlock bytes;

            if (! XDxfDocWriter::XsaveDXF (documents, exported) || ! exported.loadFileAsData (bytes))
            {
                state.SkipWithError ("the export failed");
                return;
            }

            for (auto _ : state)
            {
                if (! writeOnce (exported, bytes.getData(), bytes.getSize()))
                {
                    state.SkipWithError ("write() failed");
                    break;
                }
            }

            BenchReport::setBytes (state, bytes.getSize());
        } });
    }

    const bool registered = (registerOpen(), registerReader(), registerSave(), registerDxf(), true);
}
