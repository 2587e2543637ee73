// Compiling a Varnel 3-core DSP schematic of one-in/one-out modules (one chain, the worst case
// of the hop loop, and chains of 50), against reading the same schematic file's XML in this run.

#include "support/BenchProjects.h"
#include "support/BenchReport.h"

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XXMLUtility.h"
#include "support/TestMessageBoxes.h"

#include <cstdio>
#include <map>

namespace SchematicCompileBench
{
    // IDs the factory builds DSP modules for that the built-in module library leaves free, so that the
    // built-in definitions another benchmark loads never take their place
    constexpr QueltoObjectID sourceID = 22, gainID = 23, sinkID = 24;

    /** The module kinds of the designs: a source, a gain with a level and a mute, a sink. */
    bool addDefinitions()
    {
        static const bool added = [] {
            const juce::String io = " IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"";
            const juce::String cost = "<DSP_VARNEL_MIPS MIPS_BASE=\"20\" MEM_BASE=\"4 0 0 0 0 0 0\"/>";
            const char* const texts[] = {
                "<DEFINITION ID=\"22\" NAME=\"BenchIn\" IS_SIGNAL_SOURCE=\"TRUE\"><IO G_1_T_0_OUT=\"1\"%IO%/>%COST%</DEFINITION>",
                "<DEFINITION ID=\"23\" NAME=\"BenchGain\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\"%IO%/>%COST%"
                "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"-10\" D_MIN=\"-800\" D_MAX=\"120\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                "<DSP_PARAMETER ID=\"1\" NAME=\"Mute\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>",
                "<DEFINITION ID=\"24\" NAME=\"BenchOut\" IS_SIGNAL_OUTPUT=\"TRUE\"><IO G_1_T_0_IN=\"1\"%IO%/>%COST%</DEFINITION>",
            };

            for (auto* text : texts)
            {
                auto element = juce::parseXML (juce::String (text).replace ("%IO%", io).replace ("%COST%", cost));
                auto definition = std::make_unique<XDSPModuleDefinition>();

                if (element == nullptr || definition->XloadXML (element.get()) == 0)
                    return false;

                XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (definition.release());
            }

            return true;
        }();

        return added;
    }

    /** A device without physical I/O of its own. */
    class BenchDevice : public XBaseDevice {};

    /** One design: its saved schematic file and the project it compiles under (4 presets). */
    struct Design
    {
        std::unique_ptr<XProjectContainer> project;
        juce::MemoryBlock bytes;
        juce::String text;
    };

    std::unique_ptr<XSchematicContainer> newSchematic (const XBaseObject* parent)
    {
        auto schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, parent);

        if (schematic != nullptr)
        {
            schematic->dspType = QUELTO_DSP_VARNEL;
            schematic->numDSPCore = 3;
            const juce::uint32 memory[7] { 2000000, 0, 0, 0, 0, 0, 0 };
            schematic->XsetDeviceResource (12000, memory, 0, 0, { 0 });   // room for 1,000 modules of 20 MIPS on three cores
        }

        return schematic;
    }

    /** modules one-in/one-out modules in chains of chainLength: a source, gains, a sink. */
    std::unique_ptr<Design> build (int modules, int chainLength)
    {
        if (! addDefinitions())
            return {};

        auto design = std::make_unique<Design>();
        design->project = XObjectFactory::XcreateOwned<XProjectContainer> (130001, nullptr);
        auto schematic = newSchematic (design->project.get());

        if (design->project == nullptr || schematic == nullptr)
            return {};

        for (juce::uint16 slot = 0; slot < 4; ++slot)
            design->project->XgetPresetContainer()->XaddProjectPresetData (slot, "Scene " + juce::String (slot + 1), false);

        XConnectivityComponent* previous = nullptr;

        for (int i = 0; i < modules; ++i)
        {
            const int position = i % chainLength;
            const auto id = position == 0 ? sourceID : (position == chainLength - 1 || i == modules - 1) ? sinkID : gainID;
            auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (id, schematic.get());

            if (module == nullptr)
                return {};

            module->inputChannelCount = module->outputChannelCount = 1;
            module->XreConstructIOPointsFromDefinition();
            auto* placed = module.get();
            schematic->XaddChild (module.release());

            if (position != 0 && previous != nullptr)
                previous->outputPoints[0]->XcreateNewOutputLink (previous->componentID, 0, placed->componentID, 0);

            for (juce::uint16 slot = 0; slot < 4; ++slot)
                placed->XsetCurrentValueToPreset (slot);

            previous = placed;
        }

        const auto file = BenchProjects::scratchFolder().getChildFile ("design" + juce::String (modules) + "_" + juce::String (chainLength) + ".xml");

        if (! schematic->XsaveSchematicXML (file, true) || ! file.loadFileAsData (design->bytes))
            return {};

        design->text = design->bytes.toString();
        return design;
    }

    const Design* get (benchmark::State& state, int modules, int chainLength)
    {
        static std::map<std::pair<int, int>, std::unique_ptr<Design>> built;

        if (built.empty())
            BenchReport::atEnd ([] { built.clear(); });

        auto& design = built[{ modules, chainLength }];

        if (design == nullptr)
            design = build (modules, chainLength);

        if (design == nullptr)
            state.SkipWithError ("the design cannot be built");

        return design.get();
    }

    /** The schematic of a design, loaded anew under its project. */
    std::unique_ptr<XSchematicContainer> load (const Design& design)
    {
        auto schematic = newSchematic (design.project.get());
        auto root = XXMLUtility::XreadXMLText (design.text, "design");

        if (schematic == nullptr || root == nullptr || ! schematic->XloadXML (root->getChildByName ("SCHEMATIC")))
            return {};

        return schematic;
    }

    void registerCases()
    {
        const std::vector<int> sizes { 250, 1000 };

        for (int chainLength : { 0, 50 })
        {
            const std::string group = chainLength == 0 ? "Schematic compile, one chain" : "Schematic compile, chains of 50";
            const auto length = [chainLength] (int size) { return chainLength == 0 ? size : chainLength; };

            BenchReport::add ({ group, "XXMLUtility::XreadXMLText", true, sizes, [length] (benchmark::State& state, int size) {
                if (const auto* design = get (state, size, length (size)))
                {
                    for (auto _ : state)
                        benchmark::DoNotOptimize (XXMLUtility::XreadXMLText (design->text, "design"));

                    BenchReport::setBytes (state, design->bytes.getSize());
                }
            } });

            BenchReport::add ({ group, "XSchematicContainer::XloadXML", false, sizes, [length] (benchmark::State& state, int size) {
                if (const auto* design = get (state, size, length (size)))
                {
                    for (auto _ : state)
                    {
                        auto schematic = load (*design);

                        if (schematic == nullptr)
                        {
                            state.SkipWithError ("the schematic does not load");
                            break;
                        }

                        state.PauseTiming();
                        schematic.reset();
                        state.ResumeTiming();
                    }
                }
            } });

            BenchReport::add ({ group, "XSchematicContainer::XcompileSchematic", false, sizes, [length] (benchmark::State& state, int size) {
                const auto* design = get (state, size, length (size));
                auto schematic = design != nullptr ? load (*design) : nullptr;

                if (schematic == nullptr)
                {
                    state.SkipWithError ("the schematic does not load");
                    return;
                }

                BenchDevice device;
                TestMessageBoxes boxes;   // a box the compile asks answers Ok instead of waiting for a user
                boxes.defaultAnswer = 1;

                for (auto _ : state)
                {
                    state.PauseTiming();
                    XDSPQueltoNetlist::Ptr netlist = new XDSPVarnelNetlist();
                    netlist->XinitializeNetlistHeader (0x00A1B2C3D4E5F601ULL, 3);
                    juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset = new XDSPVarnelPreset();

                    for (juce::uint16 slot = 0; slot < 4; ++slot)
                        preset->XenablePreset (slot, "Scene " + juce::String (slot + 1), false);

                    XDSPVarnel3rdPartyControlConfig config;
                    QueltoResultStatus status = QUELTO_RESULT_OK;
                    juce::String message;
                    state.ResumeTiming();

                    if (! schematic->XcompileSchematic (&device, netlist.get(), preset.get(), &config, status, message))
                    {
                        state.SkipWithError (("the schematic does not compile: " + message).toRawUTF8());
                        break;
                    }
                }
            } });

            BenchReport::target (group, "XSchematicContainer::XcompileSchematic", "XXMLUtility::XreadXMLText", 10.0);
        }
    }

    static const bool registered = (registerCases(), true);
}
