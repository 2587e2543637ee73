#include "model/dsp/SchematicFixtures.h"

#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "model/dsp/QueltoDSP.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"

using namespace SchematicFixtures;

namespace
{
    /** The 16-bit words of a core block's module records (after the 24-byte core header). */
    juce::String recordWords (XDSPQueltoNetlist& netlist, juce::uint32 core)
    {
        juce::StringArray words;
        const auto* block = netlist.XgetBuffer() + core * netlist.XgetBlockSize();

        for (int at = 24; at < netlist.XgetNetlistPos (core); at += 2)
            words.add (juce::String ((block[at] << 8) | block[at + 1]));

        return words.joinIntoString (" ");
    }
}

/** The schematic compile driving the program's own DSP modules. */
class XModuleCompileEndToEndTest : public DSPSchematicTest
{
protected:
    void SetUp() override
    {
        DSPSchematicTest::SetUp();
        classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new XDSPCompilableComponent(); });
    }

    bool compile (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* preset, XDSPQuelto3rdPartyControlConfig* config)
    {
        status = QUELTO_RESULT_OK;
        message = {};
        return schematic->XcompileSchematic (&device, netlist, preset, config, status, message);
    }

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
};

TEST_F (XModuleCompileEndToEndTest, ModulesCompileIntoTheImagesAndAnExhaustedBufferPoolFailsTheCompile)
{
    setFamily (QUELTO_DSP_PELORAND, 1, 1000000);
    device.audio = 2;
    auto modules = chain (1);
    ASSERT_EQ (modules.size(), 3);
    modules[1]->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (-40));

    XDSPQueltoNetlist::Ptr netlist (new XDSPPelorandNetlist());
    netlist->XinitializeNetlistHeader (1, 1);
    juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset (new XDSPPelorandPreset());
    XDSPPelorand3rdPartyControlConfig config;
    ASSERT_TRUE (compile (netlist.get(), preset.get(), &config)) << message;

    // The gain's record on core 0: type, counts, no bands, then its two buffers.
    const auto* block = netlist->XgetBuffer();
    const auto word = [block] (int at) { return (block[at] << 8) | block[at + 1]; };
    bool gainRecordFound = false;

    for (int at = 24; at + 8 <= netlist->XgetNetlistPos (0); at += 2)
        if (word (at) == (int) DSPFixtures::gainID && word (at + 2) == 1 && word (at + 4) == 1 && word (at + 6) == 0)
            gainRecordFound = true;

    EXPECT_TRUE (gainRecordFound);

    // A device whose reserved buffers leave no room for general ones: the first connected
    // output takes 0xFFFF, the pool logs, and the compile fails with the design-too-large text.
    device.audio = 0x7FF8;
    device.reserved = 2;
    XDSPQueltoNetlist::Ptr second (new XDSPPelorandNetlist());
    second->XinitializeNetlistHeader (1, 1);
    EXPECT_FALSE (compile (second.get(), preset.get(), &config));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_GE (countLog ("XUniqueAudioIOBufferID::XgetNextIOBufferID: Object ID exceed maximum count"), 1);
    EXPECT_EQ (countLog ("XSchematicContainer::xpreCompileSchematic: I/O buffer IDs exhausted!"), 1);
    EXPECT_TRUE (message.contains (XLiteral::XgetLiteral (64))) << message;
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, nullptr);
}

TEST_F (XModuleCompileEndToEndTest, AFeedbackLoopCompilesOnThreeCoresWithItsHalvesOnTheFirstAndLastCore)
{
    addDSPDefinition ("<DEFINITION ID=\"64000\" NAME=\"AFB\" IS_SIGNAL_SOURCE=\"TRUE\" IS_SIGNAL_OUTPUT=\"TRUE\" TOTAL_LIMIT=\"1\">"
                      "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
    setFamily (QUELTO_DSP_VARNEL, 3, 1000, { 100000, 0, 0, 0, 0, 0, 0 });

    // The feedback module's output feeds a gain; the gain feeds the feedback input and a sink.
    auto* feedback = dynamic_cast<XDSPFeedbackModuleComponent*> (add (64000));
    ASSERT_NE (feedback, nullptr);
    auto* gain = add (DSPFixtures::gainID);
    auto* sink = add (DSPFixtures::sinkID);
    connect (feedback, 0, gain, 0);
    connect (gain, 0, feedback, 0);
    connect (gain, 0, sink, 0);

    const auto images = [this]
    {
        XDSPQueltoNetlist::Ptr netlist (new XDSPVarnelNetlist());
        netlist->XinitializeNetlistHeader (1, 3);
        juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset (new XDSPVarnelPreset());
        XDSPVarnel3rdPartyControlConfig config;
        EXPECT_TRUE (compile (netlist.get(), preset.get(), &config)) << message;
        return netlist;
    };

    const auto first = images();
    const auto words = [&first] (juce::uint32 core) { return recordWords (*first, core); };

    // Core 0: the first half (its output slot 128 writes 4098), then the gain reading it.
    // Core 2: the second half reading the gain's buffer into slot 128, and the sink, an output
    // moved to the last core, reading the same buffer. Core 1 runs nothing.
    EXPECT_EQ (sink->coreNumber, 2);
    EXPECT_EQ (words (0), "150 1 1 0 128 4098 2 1 1 0 4098 4099");
    EXPECT_EQ (words (1), "");
    EXPECT_EQ (words (2), "150 1 1 0 4099 128 5 1 0 0 4099 0");

    // The same design compiles into the same bytes again.
    const auto second = images();
    EXPECT_EQ (juce::MemoryBlock (first->XgetBuffer(), (size_t) first->XgetBlockSize() * 3),
               juce::MemoryBlock (second->XgetBuffer(), (size_t) second->XgetBlockSize() * 3));
}

/** The built-in module library compiled through the schematic, as a device compiles it. */
class XAuthoredDesignCompileTest : public ModelFixtures::LoggedModelTest
{
protected:
    void SetUp() override
    {
        LoggedModelTest::SetUp();
        ASSERT_TRUE (XDefinitionLibraryManager::C_Singleton.dspLibrary.XloadLibraryXML ("QueltoDSPComponentConf_xml"));
        project = make<XProjectContainer> (130001);
        schematic = make<XSchematicContainer> (schematicID, project.get());
        ASSERT_NE (schematic, nullptr);
        setFamily (QUELTO_DSP_VARNEL, 3);
    }

    /** The family and cores of the schematic, with a processor that has room for any design here. */
    void setFamily (int dspType, juce::uint32 cores)
    {
        schematic->dspType = dspType;
        schematic->numDSPCore = cores;
        schematic->resourceUpdateNeeded = true;
        const juce::uint32 memory[7] = { 100000, 100000, 100000, 100000, 100000, 100000, 100000 };
        schematic->XsetDeviceResource (100000, memory, 0, 0, {});
    }

    template <typename T = XDSPCompilableComponent>
    T* place (QueltoObjectID id, int inputs, int outputs = 0)
    {
        auto module = XObjectFactory::XcreateOwned<T> (id, schematic.get());

        if (module == nullptr)
        {
            ADD_FAILURE() << "no module for " << id;
            return nullptr;
        }

        module->dspType = schematic->dspType;
        module->inputChannelCount = inputs;
        module->outputChannelCount = outputs;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName ("M" + juce::String (schematic->children.size() + 1));
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    }

    /** Compiles the schematic into fresh images of its family for its cores; null when the
        compile fails (the message says why). */
    XDSPQueltoNetlist::Ptr compileFresh (juce::String& message)
    {
        XDSPQueltoNetlist::Ptr netlist;
        juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset;

        switch (schematic->dspType)
        {
            case QUELTO_DSP_PELORAND:   netlist = new XDSPPelorandNetlist();   preset = new XDSPPelorandPreset();   break;
            case QUELTO_DSP_BRIMCASTEL: netlist = new XDSPBrimcastelNetlist(); preset = new XDSPBrimcastelPreset(); break;
            default:                    netlist = new XDSPVarnelNetlist();     preset = new XDSPVarnelPreset();     break;
        }

        netlist->XinitializeNetlistHeader (7, schematic->numDSPCore);
        XDSPVarnel3rdPartyControlConfig config;
        QueltoResultStatus status = QUELTO_RESULT_OK;
        return schematic->XcompileSchematic (&device, netlist.get(), preset.get(), &config, status, message) ? netlist : nullptr;
    }

    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<XSchematicContainer> schematic;
    TestDSPDevice device;
};

TEST_F (XAuthoredDesignCompileTest, InputEqualiserFeedbackAndOutputCompileIntoEveryImage)
{
    // Input -> equaliser -> output on two channels; the equaliser's first channel also feeds
    // the reference feedback module, whose output stays open.
    auto* input = place<XDSPIOModuleComponent> (116, 2);
    auto* eq = place (13, 2);
    auto* output = place<XDSPIOModuleComponent> (117, 2);
    auto* feedback = place<XDSPFeedbackModuleComponent> (64000, 1, 1);
    ASSERT_TRUE (input != nullptr && eq != nullptr && output != nullptr && feedback != nullptr);

    for (int c = 0; c < 2; ++c)
    {
        ASSERT_NE (ModelFixtures::linkPoints (input, c, eq, c), nullptr);
        ASSERT_NE (ModelFixtures::linkPoints (eq, c, output, c), nullptr);
    }

    ASSERT_NE (ModelFixtures::linkPoints (eq, 0, feedback, 0), nullptr);

    // A 3rd-party offer and a value stored into a project preset.
    XUniqueName names;
    juce::uint32 offers = 0;
    ASSERT_TRUE (eq->Xset3rdPartyConfig (eq->XgetCurrentValues()->XgetValues().begin()->first, "EQ Gain", names, offers));
    project->XgetPresetContainer()->XaddProjectPresetData (3, "Scene", false);
    eq->XsetCurrentValueToPreset (3);

    const auto compile = [this] (juce::String& message)
    {
        XDSPQueltoNetlist::Ptr netlist (new XDSPVarnelNetlist());
        netlist->XinitializeNetlistHeader (7, 3);
        juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset (new XDSPVarnelPreset());
        preset->XinitializePresetHeader (3);
        preset->XenablePreset (3, "Scene", false);
        XDSPVarnel3rdPartyControlConfig config;
        QueltoResultStatus status = QUELTO_RESULT_OK;
        const bool ok = schematic->XcompileSchematic (&device, netlist.get(), preset.get(), &config, status, message);
        return std::make_tuple (ok, netlist, preset->XgetPresetDataSize (3), config.XgetNumOfConfig());
    };

    juce::String message;
    const auto [ok, netlist, presetSize, configs] = compile (message);
    ASSERT_TRUE (ok) << message << logLines().joinIntoString ("\n");
    EXPECT_GT (presetSize, 0);
    EXPECT_EQ (configs, 1);
    EXPECT_EQ (output->coreNumber, 2);
    const auto records = [&netlist = netlist] (juce::uint32 core) { return recordWords (*netlist, core); };

    // Core 0: the input module (no card: each channel reads the empty input buffer) and the
    // feedback's first half (its open output writes the empty output buffer); core 1: the
    // equaliser with its band count; core 2: the output module and the feedback's second half
    // reading the equaliser's first channel. Buffers crossing cores keep one number.
    EXPECT_EQ (records (0), "116 2 2 0 4096 4098 4096 4099 150 1 1 0 128 4097");
    EXPECT_EQ (records (1), "13 2 2 1 4098 4100 4099 4101");
    EXPECT_EQ (records (2), "117 2 2 0 4100 4097 4101 4097 150 1 1 0 4100 128");

    juce::String again;
    const auto [ok2, netlist2, presetSize2, configs2] = compile (again);
    ASSERT_TRUE (ok2) << again;
    EXPECT_EQ (netlist->XgetHashText(), netlist2->XgetHashText());
    EXPECT_EQ (presetSize, presetSize2);

    // Saved with its values and read back into a fresh schematic, the design compiles into the
    // same images.
    const auto file = folder.child ("design.xml");
    ASSERT_TRUE (schematic->XsaveSchematicXML (file, true));
    auto original = std::move (schematic);
    schematic = make<XSchematicContainer> (schematicID, project.get());
    ASSERT_TRUE (schematic->XloadSchematicXML (file));
    ASSERT_EQ (schematic->children.size(), original->children.size());
    setFamily (QUELTO_DSP_VARNEL, 3);

    juce::String reloaded;
    const auto [ok3, netlist3, presetSize3, configs3] = compile (reloaded);
    ASSERT_TRUE (ok3) << reloaded;
    EXPECT_EQ (netlist3->XgetHashText(), netlist->XgetHashText());
    EXPECT_EQ (presetSize3, presetSize);
    EXPECT_EQ (configs3, 1);
}

TEST_F (XAuthoredDesignCompileTest, OneCoreDesignsOfTheOtherFamiliesCompile)
{
    // Input -> level -> output and a meter on the level, two channels, one core. Pelorand
    // modules read the device's physical channels (inputs from 0, outputs after the 8 analog
    // and 8 network inputs) and number buffers after them; Brimcastel ones use the general pool.
    struct Case { int type; const char* records; };
    const Case cases[] = {
        { QUELTO_DSP_PELORAND,   "3 2 2 0 0 34 1 35 5 2 2 0 34 36 35 37 2 2 0 0 36 37 4 2 2 0 36 16 37 17" },
        { QUELTO_DSP_BRIMCASTEL, "3 2 2 0 4096 4098 4096 4099 5 2 2 0 4098 4100 4099 4101 2 2 0 0 4100 4101 4 2 2 0 4100 4097 4101 4097" },
    };

    device.audio = device.network = device.logic = 8;

    for (auto& c : cases)
    {
        schematic = make<XSchematicContainer> (schematicID, project.get());
        setFamily (c.type, 1);

        auto* input = place<XDSPIOModuleComponent> (3, 2);
        auto* level = place (5, 2, 2);
        auto* meter = place (2, 2);
        auto* output = place<XDSPIOModuleComponent> (4, 2);
        ASSERT_TRUE (input != nullptr && level != nullptr && meter != nullptr && output != nullptr);

        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_NE (ModelFixtures::linkPoints (input, ch, level, ch), nullptr);
            ASSERT_NE (ModelFixtures::linkPoints (level, ch, output, ch), nullptr);
            ASSERT_NE (ModelFixtures::linkPoints (level, ch, meter, ch), nullptr);
        }

        juce::String message;
        const auto netlist = compileFresh (message);
        ASSERT_NE (netlist, nullptr) << c.type << message;
        EXPECT_EQ (recordWords (*netlist, 0), c.records) << c.type;
    }
}

TEST_F (XAuthoredDesignCompileTest, CardChannelsReachTheIOModuleRecords)
{
    setFamily (QUELTO_DSP_VARNEL, 1);
    schematic->XreplaceCardModuleToSchematic (65527, 1, 8);
    schematic->XreplaceCardModuleToSchematic (65526, 2, 8);
    XDSPPhysicalIOCardComponent* in = nullptr;
    XDSPPhysicalIOCardComponent* out = nullptr;

    for (auto* child : schematic->children)
        if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
            (card->inputCard ? in : out) = card;

    ASSERT_TRUE (in != nullptr && out != nullptr);
    auto* input = place<XDSPIOModuleComponent> (116, 2);
    auto* output = place<XDSPIOModuleComponent> (117, 2);
    ASSERT_TRUE (input != nullptr && output != nullptr);

    // Input card channels 2 and 3 -> Varnel input -> Varnel output -> output card channels 5 and 6.
    for (int c = 0; c < 2; ++c)
    {
        ASSERT_NE (ModelFixtures::linkPoints (in, c + 2, input, c), nullptr);
        ASSERT_NE (ModelFixtures::linkPoints (input, c, output, c), nullptr);
        ASSERT_NE (ModelFixtures::linkPoints (output, c, out, c + 5), nullptr);
    }

    juce::String message;
    const auto netlist = compileFresh (message);
    ASSERT_NE (netlist, nullptr) << message;

    // Each physical entry is the buffer of the card channel at the other end: the input card
    // in slot 1 numbers its channels from 0, the output card in slot 2 from 8.
    EXPECT_EQ (recordWords (*netlist, 0), "116 2 2 0 2 4098 3 4099 117 2 2 0 4098 13 4099 14");
}

TEST_F (XAuthoredDesignCompileTest, TheBuiltInActionTriggerRecallsItsPresetThroughTheCompile)
{
    setFamily (QUELTO_DSP_VARNEL, 1);
    auto trigger = XObjectFactory::XcreateOwned<XDSPActionTriggerCompilableComponent> (65517, schematic.get());
    ASSERT_NE (trigger, nullptr);
    trigger->dspType = QUELTO_DSP_VARNEL;
    trigger->inputChannelCount = 4;
    trigger->XreConstructIOPointsFromDefinition();

    // Channel 2 recalls preset 12 (its trigger settings are no generated current values).
    trigger->XgetCurrentValues()->XsetValue (7, 2, 0, 7, 1);
    trigger->XgetCurrentValues()->XsetValue (7, 2, 0, 8, 12);
    schematic->XsetSystemComponent (XSchematicContainer::C_cpuSlot, std::move (trigger));
    place<XDSPIOModuleComponent> (116, 1);

    juce::String message;
    const auto netlist = compileFresh (message);
    ASSERT_NE (netlist, nullptr) << message;

    const auto* section = dynamic_cast<XDSPVarnelNetlist*> (netlist.get())->XgetActionTriggerSection();
    EXPECT_EQ (section[512], 0x01);
    EXPECT_EQ (section[513], 0x00);
    EXPECT_EQ (section[514], 0x0C);

    for (int i = 515; i < 768; ++i)
        ASSERT_EQ (section[i], 0xFF) << i;

    for (int i : { 0, 256, 768 })
        EXPECT_EQ (section[i], 0xFF) << i;

    // The settings are saved with the design: read back, it fills the same section.
    const auto file = folder.child ("trigger.xml");
    ASSERT_TRUE (schematic->XsaveSchematicXML (file, true));
    schematic = make<XSchematicContainer> (schematicID, project.get());
    ASSERT_TRUE (schematic->XloadSchematicXML (file));
    setFamily (QUELTO_DSP_VARNEL, 1);
    const auto reloaded = compileFresh (message);
    ASSERT_NE (reloaded, nullptr) << message;
    const auto* again = dynamic_cast<XDSPVarnelNetlist*> (reloaded.get())->XgetActionTriggerSection();
    EXPECT_EQ (0, memcmp (section, again, 64 * 256));
}

TEST_F (XAuthoredDesignCompileTest, LogicAndControlBuffersShareOneSpaceMarkedByBit15)
{
    // Logic input -> logic output on two channels, control input -> control output.
    setFamily (QUELTO_DSP_VARNEL, 1);
    auto* logicIn = place<XDSPIOModuleComponent> (118, 2);
    auto* logicOut = place<XDSPIOModuleComponent> (119, 2);
    auto* controlIn = place<XDSPIOModuleComponent> (122, 1);
    auto* controlOut = place<XDSPIOModuleComponent> (123, 1);
    ASSERT_TRUE (logicIn != nullptr && logicOut != nullptr && controlIn != nullptr && controlOut != nullptr);

    for (int c = 0; c < 2; ++c)
        ASSERT_NE (ModelFixtures::linkPoints (logicIn, c, logicOut, c), nullptr);

    ASSERT_NE (ModelFixtures::linkPoints (controlIn, 0, controlOut, 0), nullptr);

    juce::String message;
    const auto netlist = compileFresh (message);
    ASSERT_NE (netlist, nullptr) << message;

    // Unlinked physical entries read the empty input (0x1000) and write the empty output
    // (0x1001) buffer; the logic links take 0x1002 and 0x1003, the control link 0x1004; every
    // entry carries bit 15.
    EXPECT_EQ (recordWords (*netlist, 0), "118 2 2 0 36864 36866 36864 36867 122 1 1 0 36864 36868 "
                                          "119 2 2 0 36866 36865 36867 36865 123 1 1 0 36868 36865");
}

TEST_F (XModuleCompileEndToEndTest, APelorandDesignPastItsNetlistEntriesIsRefusedNamingTheLimit)
{
    // A mixer of 64 inputs and 64 outputs: 4,096 crosspoints, two more than a Pelorand netlist
    // has entries for.
    setFamily (QUELTO_DSP_PELORAND, 1, 1000000);
    add (DSPFixtures::mixerID, 0, 64, 64);

    XDSPQueltoNetlist::Ptr netlist (new XDSPPelorandNetlist());
    netlist->XinitializeNetlistHeader (1, 1);
    juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset (new XDSPPelorandPreset());
    XDSPPelorand3rdPartyControlConfig config;
    EXPECT_FALSE (compile (netlist.get(), preset.get(), &config));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (message, XLiteral::XgetLiteral (65) + "4095\n" + XLiteral::XgetLiteral (164) + "4094\n");
}
