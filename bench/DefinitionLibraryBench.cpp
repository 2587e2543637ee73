// The built-in definition libraries as the start-up loads them, against a parse of the same
// embedded bytes by the framework's XML reader.
//
// The program loads the libraries once, in a fresh process, and the other benchmarks keep
// definitions they loaded (and objects that point at them) for the whole run: both the load and
// its floor are timed in a process started for them (BenchFreshProcess), each after one untimed
// round.

#include "support/BenchFreshProcess.h"
#include "support/BenchReport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDefinitionLibraryResources.h"
#include "definitions/XObjectDefinitionLibrary.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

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

    using Clock = std::chrono::steady_clock;

    /** Writes one time to the output; false when the pipe is gone. */
    bool report (int output, double seconds)
    {
        return ::write (output, &seconds, sizeof (seconds)) == (ssize_t) sizeof (seconds);
    }

    /** The loads as the start-up makes them, the libraries emptied before each. */
    void loadLibraries (int output, int count)
    {
        M::XcleanupLibraries();
        M::XloadDefinitionLibraries();

        for (int i = 0; i < count; ++i)
        {
            M::XcleanupLibraries();
            const auto start = Clock::now();
            const bool loaded = M::XloadDefinitionLibraries();
            const double seconds = std::chrono::duration<double> (Clock::now() - start).count();

            if (! report (output, loaded ? seconds : -1.0))
                break;
        }
    }

    /** The framework's parse of every library's bytes; the trees are freed untimed, as the
        loaded definitions are. */
    void parseWithJuce (int output, int count)
    {
        const auto texts = builtInTexts();

        for (int i = -1; i < count; ++i)
        {
            std::vector<std::unique_ptr<juce::XmlElement>> roots;
            const auto start = Clock::now();

            for (const auto& bytes : texts)
            {
                roots.push_back (juce::XmlDocument (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
                                     .getDocumentElement());

                if (roots.back() == nullptr)
                {
                    report (output, -1.0);
                    return;
                }
            }

            const double seconds = std::chrono::duration<double> (Clock::now() - start).count();

            if (i >= 0 && ! report (output, seconds))
                break;
        }
    }

    /** Each iteration's time as the fresh process measured it. */
    void timeInFreshProcess (benchmark::State& state, const std::string& mode, const char* failure)
    {
        const auto times = BenchFreshProcess::run (mode, (int) state.max_iterations);
        size_t next = 0;

        for (auto _ : state)
        {
            if (next >= times.size())
            {
                state.SkipWithError (failure);
                break;
            }

            state.SetIterationTime (times[next++]);
        }

        BenchReport::setBytes (state, totalSize (builtInTexts()));
    }

    const std::string group = "Definition libraries";
    const std::string measured = "XDefinitionLibraryManager::XloadDefinitionLibraries";
    const std::string floor = "juce::XmlDocument parse of the same bytes";
    constexpr int loadsPerRepetition = 5;

    const bool registered = BenchFreshProcess::add ("definitions-parse", parseWithJuce)
                            && BenchFreshProcess::add ("definitions-load", loadLibraries)
                            && BenchReport::add ({ group, floor, true, { 1 }, [] (benchmark::State& state, int) {
                                   timeInFreshProcess (state, "definitions-parse", "juce::XmlDocument refuses a built-in library");
                               }, loadsPerRepetition })
                            && BenchReport::add ({ group, measured, false, { 1 }, [] (benchmark::State& state, int) {
                                   timeInFreshProcess (state, "definitions-load", "the built-in libraries do not load");
                               }, loadsPerRepetition })
                            && BenchReport::target (group, measured, floor, 2.0);
}
