// Expanding the matrix mixer's parameter window for n inputs and n outputs (16 x 16 and
// 64 x 64: a cross-point per input and output, a mute per input, a level and a label per
// output), against making as many dials through the object factory in the same run; and
// taking the copies of such an expansion away again, against the expansion itself.

#include "support/BenchReport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "net/proxies/XDSPProxyManager.h"

#include <map>
#include <memory>

namespace PanelExpansionBench
{
    constexpr QueltoObjectID matrixID = 11;     // "MatrixM0"
    constexpr QueltoObjectID dialID = 112009;

    bool loadDefinitions()
    {
        // Another benchmark may have loaded the built-in modules already.
        return XDefinitionLibraryManager::XgetDefinition ("MatrixM0") != nullptr
            || XDefinitionLibraryManager::C_Singleton.dspLibrary.XloadLibraryXML ("QueltoDSPComponentConf_xml");
    }

    /** The window loaded from the module's template, with the module it expands for. */
    struct Window
    {
        std::unique_ptr<XDSPCompilableComponent> module;
        std::unique_ptr<XExpandableControlPanelContainer> panel;
        juce::Array<XCompilableComponent*> modules;
        int elements = 0;       // what one expansion for the size leaves in the window
    };

    std::unique_ptr<Window> build (int channels)
    {
        if (! loadDefinitions())
            return {};

        auto window = std::make_unique<Window>();
        window->module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (matrixID, nullptr);
        window->panel = XObjectFactory::XcreateOwned<XExpandableControlPanelContainer> (130021, nullptr);

        if (window->module == nullptr || window->panel == nullptr || ! window->panel->XloadContainerXMLFromResource ("Quelto_MatrixM0_xml"))
            return {};

        window->module->inputChannelCount = window->module->outputChannelCount = channels;
        window->modules.add (window->module.get());
        window->panel->XexpandMultiChannelControlElements (channels, channels, 0, 0, nullptr, nullptr, 0, 0, window->modules);
        window->elements = window->panel->children.size();
        return window;
    }

    Window* get (int cells)
    {
        static std::map<int, std::unique_ptr<Window>> built;
        // Loaded controls take the proxies of their parameters: the manager goes with the windows.
        static const bool freedAtEnd = (BenchReport::atEnd ([] { built.clear(); XDSPProxyManager::XdeleteInstance(); }), true);
        juce::ignoreUnused (freedAtEnd);
        auto& entry = built[cells];

        if (entry == nullptr)
        {
            int channels = 1;

            while (channels * channels < cells)
                ++channels;

            entry = build (channels);
        }

        return entry.get();
    }

    /** The window of a size, expanded once; null after marking the case failed. */
    Window* expandedOrSkip (benchmark::State& state, int cells)
    {
        auto* window = get (cells);

        if (window == nullptr || window->elements < cells)
        {
            state.SkipWithError ("the mixer window cannot be expanded");
            return nullptr;
        }

        return window;
    }

    // Sizes are cross-point counts, so that the growth exponent is per element made.
    const std::vector<int> sizes { 16 * 16, 64 * 64 };
    const std::string floor = "XObjectFactory::XcreateOwned of as many dials";
    const std::string measured = "XExpandableControlPanelContainer::XexpandMultiChannelControlElements";
    const std::string removal = "XExpandableControlPanelContainer copies removed (expanded for no channels)";

    const bool registered = [] {
        BenchReport::add ({ "Expand mixer window", measured, false, sizes, [] (benchmark::State& state, int cells) {
            auto* window = expandedOrSkip (state, cells);

            if (window == nullptr)
                return;

            const int channels = window->module->inputChannelCount;

            // An expansion for the same counts is nothing to do: each round first takes the
            // copies away (not timed, as the floor's deletions are not).
            for (auto _ : state)
            {
                state.PauseTiming();
                window->panel->XexpandMultiChannelControlElements (0, 0, 0, 0, nullptr, nullptr, 0, 0, window->modules);
                state.ResumeTiming();
                window->panel->XexpandMultiChannelControlElements (channels, channels, 0, 0, nullptr, nullptr, 0, 0, window->modules);
            }

            if (window->panel->children.size() != window->elements)
                state.SkipWithError ("an expansion left a different window");
        } });

        BenchReport::add ({ "Expand mixer window", removal, false, sizes, [] (benchmark::State& state, int cells) {
            auto* window = expandedOrSkip (state, cells);

            if (window == nullptr)
                return;

            const int channels = window->module->inputChannelCount;
            int templates = 0;

            // Each round expands again outside the clock, then takes every copy away.
            for (auto _ : state)
            {
                state.PauseTiming();
                window->panel->XexpandMultiChannelControlElements (channels, channels, 0, 0, nullptr, nullptr, 0, 0, window->modules);
                state.ResumeTiming();
                window->panel->XexpandMultiChannelControlElements (0, 0, 0, 0, nullptr, nullptr, 0, 0, window->modules);
                templates = window->panel->children.size();
            }

            window->panel->XexpandMultiChannelControlElements (channels, channels, 0, 0, nullptr, nullptr, 0, 0, window->modules);

            if (templates == 0 || templates >= window->elements / 8 || window->panel->children.size() != window->elements)
                state.SkipWithError ("the copies were not all taken away, or the window did not expand again");
        } });

        BenchReport::add ({ "Expand mixer window", floor, true, sizes, [] (benchmark::State& state, int cells) {
            auto* window = get (cells);

            if (window == nullptr)
            {
                state.SkipWithError ("the mixer window cannot be expanded");
                return;
            }

            juce::OwnedArray<XControlBaseComponent> dials;
            dials.ensureStorageAllocated (window->elements);

            for (auto _ : state)
            {
                state.PauseTiming();
                dials.clear();
                state.ResumeTiming();

                for (int i = 0; i < window->elements; ++i)
                {
                    auto dial = XObjectFactory::XcreateOwned<XControlBaseComponent> (dialID, window->panel.get());

                    if (dial == nullptr)
                    {
                        state.SkipWithError ("the factory does not make the dial");
                        return;
                    }

                    dials.add (dial.release());
                }
            }
        } });

        BenchReport::target ("Expand mixer window", measured, floor, 2.0, 1.1);
        BenchReport::target ("Expand mixer window", removal, measured, 2.0, 1.1);
        return true;
    }();
}
