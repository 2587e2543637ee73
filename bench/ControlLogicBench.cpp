// One evaluation pass over a chain of control-logic gates, against a loop that reads and
// writes the same table entries and builds the same change list by hand.

#include "support/BenchReport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "model/core/XObjectFactory.h"
#include "model/logic/QueltoCTL.h"
#include "services/XUtility.h"

#include <memory>
#include <vector>

namespace ControlLogicBench
{
    constexpr QueltoObjectID C_not = 800102;

    /** The definitions the blocks need, loaded once (other benchmarks may have loaded some). */
    bool loadDefinitions()
    {
        // The static keeps the first outcome for the whole process, a failure included, so later
        // calls cost nothing and never try again.
        static const bool loaded = []
        {
            auto& m = XDefinitionLibraryManager::C_Singleton;
            const auto load = [] (XObjectDefinitionLibrary& library, const char* resource)
            {
                // A library that already holds definitions counts as loaded and is left alone.
                return ! library.XgetDefinitionIDList().isEmpty() || library.XloadLibraryXML (resource);
            };

            return load (m.ioLibrary, "QueltoIOConf_xml") && load (m.linkLibrary, "QueltoLinkConf_xml")
                && load (m.ctlLibrary, "QueltoCTLComponentConf_xml");
        }();

        return loaded;
    }

    /** NOT gates in a chain: gate i reads buffer 2 + i and writes buffer 3 + i, in order. */
    struct Chain
    {
        explicit Chain (int gates)
        {
            for (int i = 0; i < gates; ++i)
            {
                auto gate = XObjectFactory::XcreateOwned<XCTLCompilableComponent> (C_not, nullptr);

                // Stopping early leaves fewer blocks than gates; evaluateChain compares the two
                // counts and skips the case.
                if (gate == nullptr)
                    return;

                gate->componentID = (juce::uint16) (i + 1);
                gate->inputChannelCount = 1;
                gate->XreConstructIOPointsFromDefinition();
                // Entry 0 is the gate's input buffer and entry 64 its output buffer. Gate 0 reads
                // 2 and writes 3, gate 1 reads 3 and writes 4, so each output is the next gate's
                // input.
                gate->bufferTable[0] = 2 + i;
                gate->bufferTable[64] = 3 + i;
                gate->dynamicID = (juce::uint16) i;
                // blocks owns the gates and list borrows them, so the pointer is taken before
                // release() hands the gate over.
                list.add (gate.get());
                blocks.add (gate.release());
            }
        }

        juce::OwnedArray<XCTLCompilableComponent> blocks;
        juce::Array<XCTLModuleComponent*> list;
    };

    void evaluateChain (benchmark::State& state, int gates)
    {
        if (! loadDefinitions())
        {
            state.SkipWithError ("the control-logic definitions do not load");
            return;
        }

        Chain chain (gates);
        size_t pairs = 0;
        // The callback writes to pairs by reference, so pairs is declared before the driver and
        // outlives it.
        XCTLEvaluationDriver driver ([&pairs] (const XCTLTargetList& targets, const juce::StringArray&) { pairs += (size_t) targets.size(); });

        // The last gate writes buffer gates + 2, so the table needs gates + 3 entries: 500 gates
        // use indexes up to 502.
        if (chain.blocks.size() != gates || ! driver.XopenEvaluation (chain.list, gates + 3))
        {
            state.SkipWithError ("the chain cannot be evaluated");
            return;
        }

        bool input = false;

        for (auto _ : state)
        {
            // The input flips on each pass, so the change runs down the whole chain; a constant
            // input would leave the gates nothing to do.
            input = ! input;
            driver.XsetBufferValue (2, input);
            driver.XrunPass();
        }

        // At least one pair is due per gate and pass: 500 gates over 10 passes must give 5,000.
        // The check stands after the loop to stay out of the time.
        if (pairs < (size_t) state.iterations() * (size_t) gates)
            state.SkipWithError ("the chain did not evaluate every gate");

        driver.XcloseEvaluation();
    }

    /** The same table work in one loop: the value, valid and changed entries of each gate's
        buffers, a comparison with the last state, the pairs of target pointer and value text,
        then the lists emptied and the changed flags cleared. */
    void evaluateByHand (benchmark::State& state, int gates)
    {
        const auto size = (size_t) gates + 3;
        std::vector<juce::var> values (size);
        std::vector<juce::var*> table (size);
        std::unique_ptr<bool[]> valid (new bool[size]()), changed (new bool[size]());
        std::vector<bool> lastInputs ((size_t) gates, false);
        juce::OwnedArray<juce::String> inputTargets, outputTargets;
        XCTLTargetList targets;
        juce::StringArray texts;

        // The table points into values, which therefore must not be resized from here on.
        for (size_t i = 0; i < size; ++i)
            table[i] = &values[i];

        for (int i = 0; i < gates; ++i)
        {
            inputTargets.add (new juce::String (XDSPQueltoParameterID::XgenerateProtocolTargetString (1, "NOT____C", (juce::uint16) (i + 1), 9, 0, 0, 0)));
            outputTargets.add (new juce::String (XDSPQueltoParameterID::XgenerateProtocolTargetString (1, "NOT____C", (juce::uint16) (i + 1), 9, 0, 0, 1)));
        }

        bool input = false;

        for (auto _ : state)
        {
            input = ! input;
            *table[2] = input;
            valid[2] = changed[2] = true;

            for (int i = 0; i < gates; ++i)
            {
                const auto in = (size_t) (2 + i), out = in + 1;

                if (! valid[in] || ! changed[in])
                    continue;

                const bool a = (bool) *table[in];

                // In the first pass the input is true and the remembered inputs are false, so
                // every second gate adds an input pair. From the second pass on all inputs differ,
                // and 500 gates give 1,000 pairs.
                if (a != lastInputs[(size_t) i])
                {
                    lastInputs[(size_t) i] = a;
                    targets.add (inputTargets[i]);
                    texts.add (a ? XUtility::C_string1 : XUtility::C_string0);
                }

                *table[out] = ! a;
                // Marking the output changed is what lets the next gate run in this same pass; it
                // works because the gates are visited in chain order.
                valid[out] = changed[out] = true;
                targets.add (outputTargets[i]);
                texts.add (a ? XUtility::C_string0 : XUtility::C_string1);
            }

            benchmark::DoNotOptimize (targets.size());
            // clearQuick keeps the storage, so later passes do not allocate the lists again.
            targets.clearQuick();
            texts.clearQuick();
            // The changed flags are cleared for the next pass, while valid stays set once a buffer
            // has been written.
            std::fill (changed.get(), changed.get() + size, false);
        }
    }

    const std::vector<int> C_sizes { 500, 2000 };

    // The && runs from left to right and stops at the first false, so the target is declared after
    // both cases were accepted.
    const bool registered = BenchReport::add ({ "Control logic pass", "XCTLEvaluationDriver::XrunPass", false, C_sizes, evaluateChain })
                         && BenchReport::add ({ "Control logic pass", "the same table work by hand", true, C_sizes, evaluateByHand })
                         && BenchReport::target ("Control logic pass", "XCTLEvaluationDriver::XrunPass", "the same table work by hand", 10.0, 1.3);
}
