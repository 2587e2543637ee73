/*
 * Checks the embedded module definitions and the components built from them. Lookups go through
 * the shared dspLibrary, while place builds a component's points from its definition and hands the
 * component to document. The early tests read definitions and single components. The last one
 * takes three linked modules through initialisation, sequencing with the buffer allocators held,
 * netlist records and preset text, where each stage needs the result of the one before.
 */
#include "model/dsp/DSPFixtures.h"

#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/QueltoDSP.h"

using namespace DSPFixtures;

/** The embedded DSP module library as the program loads it. */
class XAuthoredModulesTest : public ModelFixtures::LoggedModelTest
{
protected:
    // The library is a static singleton, so every test loads the definitions into the same object
    // again. If the load fails, the ASSERT leaves SetUp before document exists, and GoogleTest
    // then skips the test body.
    void SetUp() override
    {
        LoggedModelTest::SetUp();
        ASSERT_TRUE (library().XloadLibraryXML ("QueltoDSPComponentConf_xml"));
        classes.replace ("XSchematicContainer", [] (const void*) -> XBaseObject* { return new TestDocument(); });
        document = make<TestDocument> (ModelFixtures::documentID);
    }

    static XDSPDefinitionLibrary& library() { return XDefinitionLibraryManager::C_Singleton.dspLibrary; }

    // The dynamic_cast turns an id that belongs to another kind of definition into null, so
    // callers can use the result both as a lookup and as a type check.
    static XDSPModuleDefinition* module (int id)
    {
        return dynamic_cast<XDSPModuleDefinition*> (library().XgetDefinition ((juce::uint32) id));
    }

    // Goes through module first, so a missing module and a missing parameter both come back as
    // null instead of a null dereference.
    static XDSPParameterDefinition* parameter (int module, int id)
    {
        auto* m = XAuthoredModulesTest::module (module);
        return m != nullptr ? dynamic_cast<XDSPParameterDefinition*> (m->XgetParameterDefinition (id)) : nullptr;
    }

    // Creates a component under document and returns a pointer that stays usable while document
    // keeps the child. T must match the class the factory builds for the id, otherwise a test gets
    // null and has to assert on it.
    template <typename T = XDSPCompilableComponent>
    T* place (QueltoObjectID id, int channels, int outputs = 0)
    {
        auto object = XObjectFactory::XcreateOwned<T> (id, document.get());

        if (object == nullptr)
            return nullptr;

        // The type and channel counts are set before the points are rebuilt, so that the rebuild
        // can use them. Leaving outputs at 0 does not mean no outputs: place (116, 2) is expected
        // to end up with two input and two output points.
        object->dspType = QUELTO_DSP_VARNEL;
        object->inputChannelCount = channels;
        object->outputChannelCount = outputs;
        object->XreConstructIOPointsFromDefinition();
        // The raw pointer is taken before release empties the owner; after the next line the
        // module belongs to document.
        auto* placed = object.get();
        document->XaddChild (object.release());
        return placed;
    }

    // Declared before document, so it is destroyed after it and the class replacement outlives the
    // components.
    ScopedClasses classes;
    std::unique_ptr<TestDocument> document;
};

TEST_F (XAuthoredModulesTest, ModulesTheCompilerRecognisesCarryTheirFlagsAndParameters)
{
    auto* feedback = module (64000);
    ASSERT_NE (feedback, nullptr);
    EXPECT_TRUE (feedback->isSignalSource && feedback->isSignalOutput);
    EXPECT_EQ (feedback->totalLimit, 1);

    auto* trigger = module (65517);
    ASSERT_NE (trigger, nullptr);
    EXPECT_TRUE (trigger->noPreset);
    // Only even input counts are listed, from 2 up to 16.
    EXPECT_EQ (trigger->inCountList, (juce::Array<juce::int32> { 2, 4, 6, 8, 10, 12, 14, 16 }));
    EXPECT_EQ (trigger->XgetDimensionCount (XConnectivityObjectDefinition::XdimensionKey (1, 1, 0)), 1);
    EXPECT_EQ (trigger->parameterOrder, (juce::Array<juce::int8> { 0, 6, 7, 8 }));

    for (int p : { 0, 6, 7, 8 })
    {
        ASSERT_NE (parameter (65517, p), nullptr) << p;
        EXPECT_EQ (parameter (65517, p)->moduleType, 7);
        EXPECT_TRUE (parameter (65517, p)->noPreset);
        // The comparison works both ways: parameters 7 and 8 must have the flag, and 0 and 6 must
        // not.
        EXPECT_EQ (parameter (65517, p)->nonCurrentValue, p == 7 || p == 8) << p;
    }

    EXPECT_EQ (parameter (65517, 7)->XconvertRawValueToDisplayString (1), "Preset Trigger");
    // The shown number is one higher than the raw value, so raw 199 reads as 200. The default of
    // -1 lies below the first preset.
    EXPECT_EQ (parameter (65517, 8)->XconvertRawValueToDisplayString (199), "Preset 200");
    EXPECT_EQ (parameter (65517, 8)->defaultValue, juce::var (-1));

    auto* coefficients = parameter (66, 6);
    ASSERT_NE (coefficients, nullptr);
    EXPECT_EQ (coefficients->valueType, 4);
    EXPECT_EQ (coefficients->duplicatePolicy, 1);
}

TEST_F (XAuthoredModulesTest, CardsAndCardBasedIOModulesHavePhysicalPoints)
{
    // Maps each card id to the point type its physical points must carry.
    const std::map<int, int> cards { { 65527, 14 }, { 65526, 14 }, { 65515, 14 }, { 65514, 14 }, { 65513, 14 }, { 65512, 14 },
                                     { 65525, 14 }, { 65524, 14 }, { 65523, 15 }, { 65522, 15 }, { 65511, 15 }, { 65510, 15 },
                                     { 65505, 15 }, { 65520, 15 }, { 65521, 16 }, { 65509, 16 }, { 65508, 16 }, { 65507, 16 }, { 65506, 16 } };

    for (auto [id, type] : cards)
    {
        auto card = XObjectFactory::XcreateOwned<XDSPPhysicalIOCardComponent> (id, nullptr);
        ASSERT_NE (card, nullptr) << id;
        EXPECT_TRUE (module (id)->noPreset) << id;
        card->XsetCardSlotNumber (1, 4);
        // An input card brings signal into the design, so its points are outputs; an output card
        // is the reverse. The opposite side must stay empty.
        const auto& points = card->inputCard ? card->outputPoints : card->inputPoints;
        // Fatal on purpose: points[0] and points[3] below are valid only with four entries.
        ASSERT_EQ (points.size(), 4) << id;
        EXPECT_EQ (points[0]->pointType, type) << id;
        EXPECT_NE (dynamic_cast<XDSPPhysicalIO*> (points[3]), nullptr) << id;
        EXPECT_TRUE ((card->inputCard ? card->inputPoints : card->outputPoints).isEmpty()) << id;
    }

    // Each pair holds the input point type, then the output point type. The physical type sits on
    // the side facing the hardware, so 116 has 14 at its inputs and 0 at its outputs, and 117 is
    // the mirror image.
    const std::map<int, std::pair<int, int>> modules { { 116, { 14, 0 } }, { 117, { 0, 14 } }, { 118, { 15, 1 } },
                                                       { 119, { 1, 15 } }, { 122, { 16, 6 } }, { 123, { 6, 16 } } };

    for (auto [id, types] : modules)
    {
        auto* m = place<XDSPIOModuleComponent> (id, 2);
        ASSERT_NE (m, nullptr) << id;
        ASSERT_EQ (m->inputPoints.size(), 2) << id;
        ASSERT_EQ (m->outputPoints.size(), 2) << id;
        EXPECT_EQ (m->inputPoints[1]->pointType, types.first) << id;
        EXPECT_EQ (m->outputPoints[1]->pointType, types.second) << id;
    }
}

TEST_F (XAuthoredModulesTest, PlaceholderRowsCoverEveryKindTheWritersHandle)
{
    std::set<int> policies, valueTypes;
    bool meter = false, toggle = false, increment = false, thirdType = false, mic = false, hardwareOut = false, usb = false;
    juce::StringArray withBuiltInSets;

    // Gathers what occurs anywhere in the library, so the expectations below do not depend on
    // which module carries which flag.
    for (auto id : library().XgetDefinitionIDList())
    {
        auto* m = module ((int) id);

        if (m == nullptr)
            continue;

        if (m->definedParameters)
            withBuiltInSets.add (m->name);

        for (auto p : m->parameterOrder)
        {
            auto* d = dynamic_cast<XDSPParameterDefinition*> (m->XgetParameterDefinition (p));
            ASSERT_NE (d, nullptr) << m->name << "/" << (int) p;
            policies.insert (d->duplicatePolicy);
            valueTypes.insert (d->valueType);
            meter = meter || d->moduleType == 1;
            toggle = toggle || d->thirdPartyToggle;
            increment = increment || d->thirdPartyIncrement;
            thirdType = thirdType || d->thirdPartyType != 0;
            mic = mic || d->micPreamp;
            hardwareOut = hardwareOut || d->hardwareLogicOutput;
            usb = usb || d->usbControl;
        }
    }

    // This comparison is exact, so a sixth policy value would fail as surely as a missing one. The
    // value types below need only include 0, 1 and 4.
    EXPECT_EQ (policies, (std::set<int> { 1, 2, 3, 4, 5 }));
    EXPECT_TRUE (valueTypes.count (0) && valueTypes.count (1) && valueTypes.count (4));
    EXPECT_TRUE (meter && toggle && increment && thirdType);
    EXPECT_TRUE (mic && hardwareOut && usb);
    // The list must hold this one name, so a second module with definedParameters fails here.
    EXPECT_EQ (withBuiltInSets, juce::StringArray { "AGEQCAL0" });
}

TEST_F (XAuthoredModulesTest, TheBuiltInParameterSetReplacesTheDefaults)
{
    auto* calibrator = place (76, 1);
    ASSERT_NE (calibrator, nullptr);
    juce::var out;
    ASSERT_TRUE (calibrator->XgetCurrentValues()->XgetValue (0, 0, 0, 0, out));
    EXPECT_EQ ((int) out, -30);

    // Overwrites the value first; otherwise the -30 read back later could simply be the value that
    // was there from the start.
    calibrator->XsetCurrentValue (0, 0, 0, 0, juce::var (5));
    calibrator->XapplyDefaultValueToModule();
    // The result of this read is not checked, but out still holds -30, so a read that left it
    // alone would fail the 250 below. The later reads also expect a value different from the
    // previous one.
    calibrator->XgetCurrentValues()->XgetValue (0, 0, 0, 1, out);
    EXPECT_EQ ((int) out, 250);
    calibrator->XgetCurrentValues()->XgetValue (0, 0, 0, 0, out);
    EXPECT_EQ ((int) out, -30);

    // Another shape keeps the definition's defaults: the set is for one input.
    auto* wide = place (76, 2);
    wide->XgetCurrentValues()->XgetValue (0, 1, 0, 0, out);
    EXPECT_EQ ((int) out, 0);
}

TEST_F (XAuthoredModulesTest, ARealChainWritesItsRecordsParametersAndPresets)
{
    auto* input = place<XDSPIOModuleComponent> (116, 2);
    auto* eq = place (13, 2);
    auto* output = place<XDSPIOModuleComponent> (117, 2);
    ASSERT_TRUE (input != nullptr && eq != nullptr && output != nullptr);
    EXPECT_EQ (eq->numFrequencyBands, 1);

    for (int c = 0; c < 2; ++c)
    {
        ASSERT_NE (ModelFixtures::linkPoints (input, c, eq, c), nullptr);
        ASSERT_NE (ModelFixtures::linkPoints (eq, c, output, c), nullptr);
    }

    // The first two ids serve unconnected inputs and outputs; the third is the first id handed out
    // to a connected output.
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    XIOBufferAllocatorScope scope (&audio, &logic);
    juce::uint16 modules = 0, pins = 0, a = 0, b = 0;
    juce::Array<XDSPCompilableComponent*> all { input, eq, output }, sequence;

    for (auto* m : all)
        ASSERT_TRUE (m->XcompileInitialization (modules, pins));

    // Only the input is started by hand; sequencing follows the links to the equaliser and the
    // output.
    input->XcompileObject();
    // Set after sequencing, which writes hop counts itself. The loop below runs up to the same
    // number, so the output is reached in the final pass.
    output->hopCount = modules;
    int count = 0;

    for (int hop = 1; hop <= modules; ++hop)
        for (auto* m : all)
            m->XfillInSequenceArray (hop, sequence, count, a, b);

    ASSERT_EQ (sequence, all);

    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);
    XDSPCompilableComponent::XRemapTable audioMap, logicMap;
    juce::uint32 parameters = 0, meters = 0;

    // The parameter and meter counters are passed from module to module and add up: 4 for the
    // input, 8 for the equaliser and 4 for the output give 16.
    for (auto* m : sequence)
    {
        EXPECT_GT (m->XwriteNetlistData (&netlist, false, audioMap, logicMap), 24);
        EXPECT_TRUE (m->XwriteNetlistParam (parameters, meters, &netlist));
    }

    // Input: gain and meter per channel; the equaliser: four band kinds per channel; output:
    // level and mute per channel.
    EXPECT_EQ (parameters, 2u * 2u + 2u * 4u + 2u * 2u);
    EXPECT_EQ (meters, 2u);
    EXPECT_EQ (netlist.permIDCount, 3);

    XDSPVarnelPreset presets;
    presets.XinitializePresetHeader (1);
    ASSERT_TRUE (presets.XenablePreset (0, "Preset 1", false));

    for (auto* m : sequence)
    {
        // Preset 0 is filled from the current values before it is written.
        m->XsetCurrentValueToPreset (0);
        EXPECT_TRUE (m->XwritePresetData (0, &presets));
    }

    juce::uint32 size = 0;
    auto* bytes = presets.XgetFilledPresetBuffer (0, size);
    // The text starts after the header, so the header size is both skipped and taken off the
    // length.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + XDSPCardPreset::C_headerSize, (int) (size - XDSPCardPreset::C_headerSize));
    EXPECT_TRUE (text.contains ("/DSP/PEQ____0/" + juce::String (eq->componentID) + "/0/1/0/1:1000")) << text;
}
