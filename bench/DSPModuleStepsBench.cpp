// The module steps of a Varnel device compile on three cores: 1,000 gain modules as one chain
// and as 20 chains of 50 initialise, sequence and take their buffers, renumber the buffers
// that cross cores, write their records and parameter entries, then their values of 10 presets
// and their 3rd-party offers, into fresh images; against reading the same schematic's XML in
// the same run.

#include "support/BenchProjects.h"
#include "support/BenchReport.h"
#include "support/BenchSchematic.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "ids/XUniqueName.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/core/XDocumentContainer.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/QueltoDSP.h"
#include "services/XXMLUtility.h"

#include <map>
#include <memory>

namespace DSPModuleStepsBench
{
    constexpr QueltoObjectID gainID = 5;          // "Level__0": one input and one output per channel
    constexpr int cores = 3;
    constexpr int presetCount = 10;

    /** A schematic that holds the modules and writes them as its children. */
    class BenchSchematic : public ::BenchSchematic
    {
    public:
        // Puts the SCHEMATIC element around what the base class writes. The && stops at the first
        // failed write, so false means the text is incomplete.
        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<SCHEMATIC") && XSizableComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</SCHEMATIC>");
        }
    };

    // The document owns the modules; the array holds plain pointers to them in chain order, so
    // they live as long as the document does. The text is the XML the comparison case reads.
    struct Schematic
    {
        std::unique_ptr<BenchSchematic> document = std::make_unique<BenchSchematic>();
        juce::Array<XDSPCompilableComponent*> modules;
        juce::String text;
    };

    bool loadDefinitions()
    {
        static const bool loaded = XDefinitionLibraryManager::C_Singleton.dspLibrary.XloadLibraryXML ("QueltoDSPComponentConf_xml");
        return loaded;
    }

    /** The modules in chains of the given length, spread over the cores in order, each with
        current values, 10 stored presets and one 3rd-party offer; and the schematic's XML. */
    std::unique_ptr<Schematic> build (int moduleCount, int chainLength)
    {
        if (! loadDefinitions())
            return {};

        auto schematic = std::make_unique<Schematic>();
        // Declared outside the loop, so one set of names and one offer counter serve all modules.
        XUniqueName names;
        juce::uint32 offers = 0;

        for (int i = 0; i < moduleCount; ++i)
        {
            auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (gainID, schematic->document.get());

            if (module == nullptr)
                return {};

            module->dspType = QUELTO_DSP_VARNEL;
            // Integer division gives unbroken runs of modules per core: of 1,000, modules 0 to 333
            // go to core 0, 334 to 666 to core 1 and the rest to core 2. A chain therefore crosses
            // cores only at 333 to 334 and at 666 to 667.
            module->coreNumber = i * cores / moduleCount;
            module->inputChannelCount = module->outputChannelCount = 1;
            module->XreConstructIOPointsFromDefinition();
            module->XsetName ("Gain " + juce::String (i));
            // The values run from 0 down to -799 and then repeat: i = 801 gives -1.
            module->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (-i % 800));

            // Stores the current value in all ten presets, so it has to follow the line that sets
            // it.
            for (int p = 0; p < presetCount; ++p)
                module->XsetCurrentValueToPreset ((juce::uint16) p);

            module->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 0), "Gain " + juce::String (i), names, offers);

            // The plain pointer is kept because release() empties the owner on the next line.
            auto* placed = module.get();
            schematic->document->XaddChild (module.release());

            // The first module of a chain gets no link: at length 50 these are 0, 50, 100 and so
            // on. The others link from the last entry of modules, which is still module i - 1
            // because this one is added further down.
            if (i % chainLength != 0)
            {
                auto* previous = schematic->modules.getLast();

                if (previous->outputPoints[0]->XcreateNewOutputLink (previous->componentID, 0, placed->componentID, 0) == nullptr)
                    return {};
            }

            schematic->modules.add (placed);
        }

        const auto file = BenchProjects::scratchFolder().getChildFile ("schematic" + juce::String (moduleCount) + "-" + juce::String (chainLength) + ".xml");
        // A JUCE file stream opens an existing file at its end, so a leftover file would keep its
        // old text in front of the new.
        file.deleteFile();
        {
            // The stream lives in a block of its own, so it is flushed and closed before the file
            // is read back.
            juce::FileOutputStream stream (file);

            if (! schematic->document->XupdateXML (&stream, true, false, false))
                return {};
        }

        schematic->text = file.loadFileAsString();
        return schematic;
    }

    // Builds a schematic at the first request for its shape and keeps it for both cases. A failed
    // build leaves a null entry, so the caller gets null and the next request tries again.
    const Schematic* get (int moduleCount, int chainLength)
    {
        static std::map<std::pair<int, int>, std::unique_ptr<Schematic>> built;
        // The static registers the clean-up once, at the first call; the comma expression exists
        // to give it a value.
        static const bool freedAtEnd = (BenchReport::atEnd ([] { built.clear(); }), true);
        juce::ignoreUnused (freedAtEnd);
        auto& entry = built[{ moduleCount, chainLength }];

        if (entry == nullptr)
            entry = build (moduleCount, chainLength);

        return entry.get();
    }

    /** The images one compile fills. */
    struct Images
    {
        XDSPVarnelNetlist netlist;
        XDSPVarnelPreset presets;
        XDSPVarnel3rdPartyControlConfig configuration;
    };

    /** The module steps in the compiler's order; false when a module refuses one. */
    bool compile (const Schematic& schematic, Images& images)
    {
        images.netlist.XinitializeNetlistHeader (1, cores);
        images.presets.XinitializePresetHeader (1);
        images.configuration.XinitializeBuffer();

        // The ten presets are enabled before the modules write their values into them further
        // down.
        for (int p = 0; p < presetCount; ++p)
            images.presets.XenablePreset ((juce::uint16) p, "Preset " + juce::String (p + 1), false);

        XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
        XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
        // Declared after the two allocators it points to, so it ends before they do.
        XIOBufferAllocatorScope scope (&audio, &logic);
        juce::uint16 moduleCount = 0, pins = 0, highestAudio = 0, highestLogic = 0;

        // Also counts the modules, and that count sizes the table of levels below, so this pass
        // comes first.
        for (auto* m : schematic.modules)
            m->XcompileInitialization (moduleCount, pins);

        // Starts from modules without a connected first input, the heads of the chains: module 0
        // alone for one chain, twenty modules for twenty chains of 50.
        for (auto* m : schematic.modules)
            if (m->inputPoints.isEmpty() || ! m->inputPoints[0]->connected)
                m->XcompileObject();

        // The modules of each hop level, in child order.
        std::vector<juce::Array<XDSPCompilableComponent*>> levels ((size_t) moduleCount + 1);

        // A hop count outside the table is left out here and shows up as a sequence that is too
        // short.
        for (auto* m : schematic.modules)
            if (juce::isPositiveAndBelow (m->hopCount, (int) levels.size()))
                levels[(size_t) m->hopCount].add (m);

        juce::Array<XDSPCompilableComponent*> sequence;
        int count = 0;

        // Goes up from hop 1, so the modules of a lower hop are sequenced before those of a higher
        // one; a module still at hop 0 is never placed.
        for (int hop = 1; hop < (int) levels.size(); ++hop)
            for (auto* m : levels[(size_t) hop])
                m->XfillInSequenceArray (hop, sequence, count, highestAudio, highestLogic);

        // Catches modules that got no place in the sequence, before any record is written.
        if (sequence.size() != schematic.modules.size())
            return false;

        // 4096 and 4097 map to themselves, and new numbers start after them at 4098.
        XDSPCompilableComponent::XRemapTable audioMap { { 4096, 4096 }, { 4097, 4097 } }, logicMap { { 4096, 4096 }, { 4097, 4097 } };
        juce::uint16 nextAudio = 4098, nextLogic = 4098;

        // Runs over the whole sequence before the other buffers get their turn. Both passes draw
        // on the same counters, so the buffers that cross cores take the lowest new numbers.
        for (auto* m : sequence)
            m->XreMapInterCoreIOBuffers (audioMap, nextAudio, logicMap, nextLogic);

        for (auto* m : sequence)
            m->XreMapOtherIOBuffers (audioMap, nextAudio, logicMap, nextLogic);

        std::vector<juce::uint16> moduleCounts (cores, 0), pinCounts (cores, 0);
        juce::uint32 parameters = 0, meters = 0;

        // The maps must be complete by now, since the records are written through them. A returned
        // value of 8188 or more counts as a refusal.
        for (auto* m : sequence)
            if (! m->XupdateModuleCountAndIOPin (moduleCounts, pinCounts) || m->XwriteNetlistData (&images.netlist, true, audioMap, logicMap) >= 8188)
                return false;

        for (auto* m : sequence)
            if (! m->XwriteNetlistParam (parameters, meters, &images.netlist))
                return false;

        for (int p = 0; p < presetCount; ++p)
            for (auto* m : schematic.modules)
                if (! m->XwritePresetData ((juce::uint16) p, &images.presets))
                    return false;

        for (auto* m : schematic.modules)
            if (! m->Xwrite3rdPartyControlConfigData (&images.configuration))
                return false;

        // Comes last, once the records and parameter entries are in the netlist.
        images.netlist.XupdateNetlistSize();
        return true;
    }

    const std::vector<int> sizes { 250, 1000 };
    const std::string floor = "XXMLUtility::XreadXMLText of the schematic";
    const std::string measured = "module steps of the compile, 10 presets";

    void registerShape (const char* group, int chains)
    {
        BenchReport::add ({ group, measured, false, sizes, [chains] (benchmark::State& state, int size) {
            // Integer division sets the chain length: 1,000 modules in 20 chains give 50. With 250
            // modules the length is 12, so the last ten modules form one more, shorter chain.
            const auto* schematic = get (size, size / chains);

            if (schematic == nullptr)
            {
                state.SkipWithError ("the schematic cannot be built");
                return;
            }

            for (auto _ : state)
            {
                // New images for each pass, so no pass finds entries of the one before. Creating
                // them is timed; freeing them below is not.
                auto images = std::make_unique<Images>();

                if (! compile (*schematic, *images))
                {
                    state.SkipWithError ("a module step failed");
                    break;
                }

                state.PauseTiming();
                images.reset();
                state.ResumeTiming();
            }
        } });

        BenchReport::add ({ group, floor, true, sizes, [chains] (benchmark::State& state, int size) {
            const auto* schematic = get (size, size / chains);

            if (schematic == nullptr)
            {
                state.SkipWithError ("the schematic cannot be built");
                return;
            }

            for (auto _ : state)
            {
                // Parses the text from memory, so reading the file is not part of the time; the
                // tree is freed with the timing paused, as the images are above.
                auto root = XXMLUtility::XreadXMLText (schematic->text, "schematic");

                if (root == nullptr)
                {
                    state.SkipWithError ("the schematic text does not read");
                    break;
                }

                state.PauseTiming();
                root.reset();
                state.ResumeTiming();
            }

            BenchReport::setBytes (state, (size_t) schematic->text.getNumBytesAsUTF8());
        } });

        BenchReport::target (group, measured, floor, 10.0, 1.3);
    }

    // The comma expression registers both shapes in order and yields true. It stands after sizes,
    // floor and measured because they must be initialised before registerShape reads them.
    const bool registered = (registerShape ("DSP module steps, one chain", 1), registerShape ("DSP module steps, 20 chains", 20), true);
}
