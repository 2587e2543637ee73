#pragma once

// A DSP schematic with small modules whose compile steps follow the module contract (count and
// reset, take buffers hop by hop, renumber crossing buffers, write a short record and count
// their parameters), fixed costs, and a device whose I/O counts seed the allocators.

#include "model/dsp/DSPFixtures.h"

#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/XSchematicContainer.h"

namespace SchematicFixtures
{
    using DSPFixtures::addDSPDefinition;

    /** A DSP module with a short netlist record (its definition ID, then the buffer of every
        input and output point) and parameter counts the test sets. */
    class TestDSPModule : public XDSPCompilableComponent
    {
    public:
        juce::uint16 XwriteNetlistData (XDSPQueltoNetlist* netlist, bool multiCore, XRemapTable& audioMap, XRemapTable&) override
        {
            const auto core = (juce::uint32) coreNumber;
            netlist->XwriteBinaryDataArray (core, (juce::uint16) objectID);

            for (auto* list : { &inputPoints, &outputPoints })
                for (auto* raw : *list)
                    if (auto* point = dynamic_cast<XCompilableIO*> (raw))
                    {
                        auto id = point->bufferID;

                        if (multiCore && id >= 0x1000 && point->pointType == 0)
                            id = audioMap.count ((juce::int16) id) != 0 ? (juce::uint16) audioMap[(juce::int16) id] : 0;

                        netlist->XwriteBinaryDataArray (core, id);
                    }

            for (int i = 0; i < recordPadding; ++i)
                netlist->XwriteBinaryDataArray (core, 0);

            return netlist->XgetNetlistPos (core);
        }

        bool XwriteNetlistParam (juce::uint32& parameters, juce::uint32& meters, XDSPQueltoNetlist*) override
        {
            const juce::uint32 parameterLimit = dspType == QUELTO_DSP_PELORAND ? 4094 : 16384;
            const juce::uint32 meterLimit = dspType == QUELTO_DSP_PELORAND ? 1024 : 2048;
            parameterOrder.add (this);

            for (int i = 0; i < parameterTotal; ++i)
                if (parameters++ > parameterLimit)
                    return false;

            for (int i = 0; i < meterTotal; ++i)
                if (meters++ > meterLimit)
                    return false;

            return ! refuseParameters;
        }

        int recordPadding = 0;
        int parameterTotal = 0;
        int meterTotal = 0;
        bool refuseParameters = false;

        static inline juce::Array<const void*> parameterOrder;
    };

    /** A device with settable I/O counts, processor name and DSP type. */
    class TestDSPDevice : public XBaseDevice
    {
    public:
        juce::uint16 XgetDeviceMaxAudioIO() override        { return audio; }
        juce::uint16 XgetDeviceMaxNetworkAudioIO() override { return network; }
        juce::uint16 XgetDeviceMaxLogicIO() override        { return logic; }
        juce::uint16 XgetDeviceMaxControlIO() override      { return control; }
        juce::uint16 XgetDeviceMaxTriggerIO() override      { return trigger; }
        juce::uint16 XgetDeviceMaxReservedIO() override     { return reserved; }
        juce::String XgetDevicePhysicalProcessorName() override { return processor; }

        juce::uint16 audio = 0, network = 0, logic = 0, control = 0, trigger = 0, reserved = 0;
        juce::String processor { "SHARC" };
    };

    constexpr QueltoObjectID schematicID = 130005;
    constexpr QueltoObjectID limitedID = 11;  // one in, one out, at most two per core (Varnel)
    constexpr QueltoObjectID groupID = 12;    // one in, one out, a MIPS group and a memory group (Varnel)

    /** The schematic test: the fixture's definitions and the test modules for the DSP module
        class, a fresh schematic of the family and a device. */
    class DSPSchematicTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            DSPFixtures::addCompilableDefinitions();
            addDSPDefinition ("<DEFINITION ID=\"11\" NAME=\"Limited\" LIMITED_OBJ=\"TRUE\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>"
                              "<DSP_VARNEL_MIPS PER_CORE_LIMIT=\"2\"/><DSP_BRIMCASTEL_MIPS PER_CORE_LIMIT=\"2\"/></DEFINITION>");
            addDSPDefinition ("<DEFINITION ID=\"12\" NAME=\"Grouped\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>"
                              "<DSP_VARNEL_MIPS SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"3\" SINGLE_DM_GROUP=\"4\" SINGLE_DM_BASE=\"0 100 0 0 0 0 0\"/></DEFINITION>");
            classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new TestDSPModule(); });
            TestDSPModule::parameterOrder.clear();
            schematic = make<XSchematicContainer> (schematicID);
            ASSERT_NE (schematic, nullptr);
        }

        /** Sets the family, the cores and the processor of the schematic. */
        void setFamily (int dspType, juce::uint32 cores, juce::uint32 mips, std::array<juce::uint32, 7> memory = {})
        {
            schematic->dspType = dspType;
            schematic->numDSPCore = cores;
            schematic->resourceUpdateNeeded = true;
            schematic->XsetDeviceResource (mips, memory.data(), 0, 0, {});
        }

        XDSPCompilableComponent* add (QueltoObjectID id, juce::uint32 cost = 0, int inputs = 1, int outputs = 1, const juce::String& moduleName = {})
        {
            auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (id, schematic.get());

            if (module == nullptr)
            {
                ADD_FAILURE() << "no module for " << id;
                return nullptr;
            }

            module->inputChannelCount = inputs;
            module->outputChannelCount = outputs;
            module->XreConstructIOPointsFromDefinition();
            module->XsetName (moduleName.isNotEmpty() ? moduleName : "M" + juce::String (schematic->children.size() + 1));

            if (cost != 0)
                setCost (*module, cost);
            auto* placed = module.get();
            schematic->XaddChild (module.release());
            return placed;
        }

        /** Gives the module's kind (every module of its definition) that MIPS and memory cost in
            every family, and has the module compute its figures again. An odd memory figure
            counts one more, as modules count memory in pairs. */
        static void setCost (XDSPCompilableComponent& module, juce::uint32 mips, std::array<juce::uint32, 7> memory = {})
        {
            auto* definition = module.XgetDSPModuleDefinition();

            for (int t = 0; t < XDSPModuleDefinition::C_familyCount; ++t)
            {
                definition->mipsBase[t] = (juce::int32) mips;
                definition->mipsFirstChannel[t] = definition->mipsAdditionalChannel[t] = 0;

                for (int k = 0; k < 7; ++k)
                {
                    definition->memoryBase[t][k] = (juce::int32) memory[(size_t) k];
                    definition->memoryFirstChannel[t][k] = definition->memoryAdditionalChannel[t][k] = 0;
                }
            }
        }

        /** A chain source -> n gains -> sink, each gain of the given cost. */
        juce::Array<XDSPCompilableComponent*> chain (int gains, juce::uint32 cost = 0)
        {
            juce::Array<XDSPCompilableComponent*> modules;
            modules.add (add (DSPFixtures::sourceID));

            for (int i = 0; i < gains; ++i)
            {
                modules.add (add (DSPFixtures::gainID, cost));
                connect (modules[modules.size() - 2], 0, modules.getLast(), 0);
            }

            modules.add (add (DSPFixtures::sinkID));
            connect (modules[modules.size() - 2], 0, modules.getLast(), 0);
            return modules;
        }

        /** The module as the test's module kind (null for the program's own modules). */
        static TestDSPModule* test (XDSPCompilableComponent* module) { return dynamic_cast<TestDSPModule*> (module); }

        static XLink* connect (XConnectivityComponent* from, int output, XConnectivityComponent* to, int input)
        {
            return ModelFixtures::linkPoints (from, output, to, input);
        }

        /** A pre-compile as the compile runs it, with the family's allocators installed. */
        struct PreCompile
        {
            bool ok = false;
            XSchematicContainer::XModuleList sequence;
            juce::uint16 modules = 0, pins = 0, audio = 0, logic = 0, interAudio = 0, interLogic = 0;
            bool multiCore = false;
            XSchematicContainer::XRemapTable audioMap, logicMap;
            QueltoResultStatus status = QUELTO_RESULT_OK;
            juce::String message;
        };

        PreCompile preCompile (bool check = true)
        {
            PreCompile p;
            XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
            XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
            XUniquePelorandAudioIOBufferID pelorandAudio (device.audio, device.network, device.reserved);
            XUniquePelorandLogicIOBufferID pelorandLogic (device.logic, device.control, device.trigger);
            const bool pelorand = schematic->dspType == QUELTO_DSP_PELORAND;
            XIOBufferAllocatorScope scope (pelorand ? static_cast<XUniqueAudioIOBufferID*> (&pelorandAudio) : &audio,
                                           pelorand ? static_cast<XUniqueLogicIOBufferID*> (&pelorandLogic) : &logic);
            p.audio = pelorand ? pelorandAudio.XgetLargestIOBufferID() : audio.XgetLargestIOBufferID();
            p.logic = pelorand ? pelorandLogic.XgetLargestIOBufferID() : logic.XgetLargestIOBufferID();
            p.ok = schematic->xpreCompileSchematic (&device, p.sequence, p.modules, p.pins, p.audio, p.logic, p.interAudio, p.interLogic,
                                                    p.multiCore, p.audioMap, p.logicMap, check, p.status, p.message);
            return p;
        }

        DSPFixtures::ScopedClasses classes;
        std::unique_ptr<XSchematicContainer> schematic;
        TestDSPDevice device;
    };
}
