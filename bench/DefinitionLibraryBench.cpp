// The built-in definition libraries as the start-up loads them, against a parse of the same
// embedded bytes by the framework's XML reader.
//
// The other benchmarks keep definitions they loaded (and objects that point at them) for the
// whole run, so the libraries are loaded in a child process forked for the case: it empties and
// loads them there, once untimed (its first touch of the parent's pages) and then once per
// iteration, and hands each time back through a pipe.

#include "support/BenchReport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDefinitionLibraryResources.h"
#include "definitions/XObjectDefinitionLibrary.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace DefinitionLibraryBench
{
    using M = XDefinitionLibraryManager;

    /** The embedded text of each built-in library, up to its first zero byte, as the loader reads it. */
    std::vector<juce::MemoryBlock> builtInTexts()
    {
        std::vector<juce::MemoryBlock> texts;

        for (const auto& name : XDefinitionLibraryResources::XgetBuiltIn())
        {
            const auto bytes = XObjectDefinitionLibrary::C_resourceLookup (name);
            const auto* data = static_cast<const char*> (bytes.getData());
            const auto* end = data == nullptr ? nullptr : static_cast<const char*> (std::memchr (data, 0, bytes.getSize()));
            texts.emplace_back (data, end == nullptr ? bytes.getSize() : (size_t) (end - data));
        }

        return texts;
    }

    size_t totalSize (const std::vector<juce::MemoryBlock>& texts)
    {
        size_t size = 0;

        for (const auto& text : texts)
            size += text.getSize();

        return size;
    }

    /** In the child: one untimed load, then `count` timed ones, each time written to the pipe as
        a double (a negative time when a load failed). */
    [[noreturn]] void loadInChild (int output, int count)
    {
        M::XcleanupLibraries();
        M::XloadDefinitionLibraries();

        for (int i = 0; i < count; ++i)
        {
            M::XcleanupLibraries();
            const auto start = std::chrono::steady_clock::now();
            const bool loaded = M::XloadDefinitionLibraries();
            double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            if (! loaded)
                seconds = -1;

            if (::write (output, &seconds, sizeof (seconds)) != (ssize_t) sizeof (seconds))
                break;
        }

        ::_exit (0);
    }

    void loadLibraries (benchmark::State& state)
    {
        int fds[2];

        if (::pipe (fds) != 0)
        {
            state.SkipWithError ("no pipe");
            return;
        }

        const pid_t child = ::fork();

        if (child == 0)
        {
            ::close (fds[0]);
            loadInChild (fds[1], (int) state.max_iterations);
        }

        ::close (fds[1]);

        for (auto _ : state)
        {
            double seconds = -1;

            if (child < 0 || ::read (fds[0], &seconds, sizeof (seconds)) != (ssize_t) sizeof (seconds) || seconds < 0)
            {
                state.SkipWithError ("the built-in libraries do not load");
                break;
            }

            state.SetIterationTime (seconds);
        }

        ::close (fds[0]);

        if (child > 0)
            ::waitpid (child, nullptr, 0);

        BenchReport::setBytes (state, totalSize (builtInTexts()));
    }

    void parseWithJuce (benchmark::State& state)
    {
        const auto texts = builtInTexts();

        for (auto _ : state)
        {
            std::vector<std::unique_ptr<juce::XmlElement>> roots;
            const auto start = std::chrono::steady_clock::now();

            for (const auto& bytes : texts)
            {
                roots.push_back (juce::XmlDocument (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
                                     .getDocumentElement());

                if (roots.back() == nullptr)
                {
                    state.SkipWithError ("juce::XmlDocument refuses a built-in library");
                    return;
                }
            }

            // The trees are freed untimed, as the loaded definitions are.
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        BenchReport::setBytes (state, totalSize (texts));
    }

    const std::string group = "Definition libraries";
    const std::string measured = "XDefinitionLibraryManager::XloadDefinitionLibraries";
    const std::string floor = "juce::XmlDocument parse of the same bytes";
    constexpr int loadsPerRepetition = 5;

    const bool registered = BenchReport::add ({ group, floor, true, { 1 }, [] (benchmark::State& state, int) { parseWithJuce (state); },
                                                loadsPerRepetition })
                            && BenchReport::add ({ group, measured, false, { 1 }, [] (benchmark::State& state, int) { loadLibraries (state); },
                                                   loadsPerRepetition })
                            && BenchReport::target (group, measured, floor, 2.0);
}
