/*
 * Runs the pre-compile of a schematic on small module graphs and checks the module order, buffer
 * numbers, core placement, resource use and refusal messages that come out. A typical test picks a
 * processor type with setFamily, adds and links modules, calls preCompile, and then reads the
 * returned result together with the hop, core and dynamic ID written back into the modules.
 * setFamily comes before the pre-compile because module costs are weighed against the core count,
 * compute budget and memory sizes it sets. Two tests call xpreCompileSchematic directly, since
 * they need their own message text or a null device.
 */
#include <gtest/gtest.h>

#include "model/dsp/SchematicFixtures.h"

#include "services/XLiteral.h"
#include "services/XSystemSetting.h"

using namespace SchematicFixtures;

class SchematicPreCompileTest : public DSPSchematicTest
{
protected:
    void SetUp() override
    {
        DSPSchematicTest::SetUp();
        // Definition 13 is flagged as both signal source and signal output, and it has an output
        // for its input. It has to be registered before AFeedbackModuleStaysOnTheCurrentCore calls
        // add (13, ...).
        addDSPDefinition ("<DEFINITION ID=\"13\" NAME=\"Feedback\" IS_SIGNAL_SOURCE=\"TRUE\" IS_SIGNAL_OUTPUT=\"TRUE\">"
                          "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/></DEFINITION>");
    }

    void TearDown() override
    {
        // The setting lives in a singleton that outlasts the test, so a super user left switched
        // on would change how later tests are asked about overloads.
        XSystemSetting::C_Singleton.superUser = false;
        DSPSchematicTest::TearDown();
    }

    // Expected messages are built from the same text table the code under test reads, so a
    // reworded text does not break these tests.
    static juce::String literal (int row) { return XLiteral::XgetLiteral (row); }
};

TEST_F (SchematicPreCompileTest, AnEmptySchematicPlacesNothingAndShowsTheReserveAlone)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    const auto p = preCompile();

    EXPECT_TRUE (p.ok);
    EXPECT_TRUE (p.sequence.isEmpty());
    EXPECT_EQ (p.modules, 0);
    EXPECT_EQ (p.pins, 0);
    EXPECT_FALSE (p.multiCore);
    // Even without modules core 0 shows 15 %. This reserve is part of the percentages worked out
    // in the tests below.
    EXPECT_NEAR (schematic->resourceUsage[0], 15.0, 1e-6);
    EXPECT_TRUE (p.message.isEmpty());
}

TEST_F (SchematicPreCompileTest, AChainIsSequencedByHopAndReusesReleasedBuffers)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto modules = chain (3);
    modules.swap (1, 3); // child order is not flow order: the sequence follows the links
    const auto p = preCompile();

    ASSERT_TRUE (p.ok) << p.message;
    ASSERT_EQ (p.sequence.size(), 5);
    const int expectedHops[] = { 1, 2, 3, 4, 5 };
    // A chain begins with its source, so the first entry must be the fixture's own source type.
    auto source = dynamic_cast<TestDSPModule*> (p.sequence[0]);
    ASSERT_NE (source, nullptr);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (p.sequence[i]->hopCount, expectedHops[i]) << i;

    // Three gains in a row take 4099, 4098 (released by the source's reader), 4099.
    juce::Array<int> outputs;

    // The fifth module is the sink that ends the chain, so outputs are read from the first four
    // only.
    for (int i = 0; i < 4; ++i)
        outputs.add (dynamic_cast<XCompilableIO*> (p.sequence[i]->outputPoints[0])->bufferID);

    EXPECT_EQ (outputs, juce::Array<int> ({ 4098, 4099, 4098, 4099 }));
    EXPECT_EQ (p.audio, 4099);
    EXPECT_EQ (p.modules, 5);
    EXPECT_EQ (p.pins, 15);
    EXPECT_EQ (p.interAudio, p.audio);
    // The count is the highest buffer ID less 4095: 4099 - 4095 = 4 for audio. The 3 for logic
    // matches a highest ID of 4098.
    EXPECT_EQ (schematic->audioIOBufferCount, 4);
    EXPECT_EQ (schematic->logicIOBufferCount, 3);
}

TEST_F (SchematicPreCompileTest, AFanOutKeepsItsBufferUntilEveryReaderHasItsOwn)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto* source = add (DSPFixtures::sourceID);
    auto* a = add (DSPFixtures::gainID);
    auto* b = add (DSPFixtures::gainID);
    auto* sinkA = add (DSPFixtures::sinkID);
    auto* sinkB = add (DSPFixtures::sinkID);
    connect (source, 0, a, 0);
    connect (source, 0, b, 0);
    connect (a, 0, sinkA, 0);
    connect (b, 0, sinkB, 0);
    add (DSPFixtures::gainID); // unconnected: sequenced at hop 1 with the empty buffers

    const auto p = preCompile();
    ASSERT_TRUE (p.ok) << p.message;
    const auto out = [] (XDSPCompilableComponent* m) { return (int) dynamic_cast<XCompilableIO*> (m->outputPoints[0])->bufferID; };
    EXPECT_EQ (out (source), 4098);
    // Both gains read the source's buffer 4098. If it were released once the first gain had its
    // output, the second gain could be given 4098 and overwrite what is still to be read. Their
    // own outputs must differ too, as both are still waiting for their sinks.
    EXPECT_NE (out (a), out (b));
    EXPECT_NE (out (a), 4098);
    EXPECT_NE (out (b), 4098);
    // The unconnected gain was added last, so it is the last child. Its input falls back to 4096,
    // the empty audio buffer.
    auto* lone = dynamic_cast<XDSPCompilableComponent*> (schematic->children.getLast());
    EXPECT_EQ (dynamic_cast<XCompilableIO*> (lone->inputPoints[0])->bufferID, 4096);
}

TEST_F (SchematicPreCompileTest, ALoopWithoutSourceCannotBeSequenced)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto* a = add (DSPFixtures::gainID);
    auto* b = add (DSPFixtures::gainID);
    connect (a, 0, b, 0);
    connect (b, 0, a, 0);
    // The direct call needs buffer allocators of its own, and the scope makes them current for it.
    // The counters passed below start at 4098, like the first free ID here.
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    XIOBufferAllocatorScope scope (&audio, &logic);

    XSchematicContainer::XModuleList sequence;
    juce::uint16 modules = 0, pins = 0, audioCounter = 4098, logicCounter = 4098, ia = 0, il = 0;
    bool multi = false;
    XSchematicContainer::XRemapTable am, lm;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    // Text from an earlier step is already in the message. The refusal has to be appended to it,
    // not replace it.
    juce::String message = "earlier device line\n";

    EXPECT_FALSE (schematic->xpreCompileSchematic (&device, sequence, modules, pins, audioCounter, logicCounter, ia, il, multi, am, lm,
                                                   true, status, message));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (message, "earlier device line\n" + literal (71) + "SCH0002\n");
    EXPECT_EQ (countLog ("XSchematicContainer::xpreCompileSchematic: Invalid Sequence!"), 1);
    // The scope object above is still alive here, so this checks that the refusal itself leaves no
    // current audio allocator behind.
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, nullptr);
}

TEST_F (SchematicPreCompileTest, WithoutDeviceThePreCompileRefuses)
{
    XSchematicContainer::XModuleList sequence;
    // Stands in for the six counters of the call, all starting at zero. Nothing is checked about
    // them after the refusal.
    juce::uint16 n[6] {};
    bool multi = false;
    XSchematicContainer::XRemapTable am, lm;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;

    EXPECT_FALSE (schematic->xpreCompileSchematic (nullptr, sequence, n[0], n[1], n[2], n[3], n[4], n[5], multi, am, lm, true, status, message));
    EXPECT_EQ (message, literal (71) + "SCH0001\n");
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
}

TEST_F (SchematicPreCompileTest, AnOutputMovesToTheLastCoreAndTheCoresItPassesShowTheReserve)
{
    // Three cores with a budget of 1000 and room in the first memory kind only. The gain's cost of
    // 100 is 10 % of a core, so load alone gives no reason to leave core 0.
    setFamily (QUELTO_DSP_VARNEL, 3, 1000, { 10000, 0, 0, 0, 0, 0, 0 });
    auto modules = chain (1, 100);
    const auto p = preCompile();

    ASSERT_TRUE (p.ok) << p.message;
    EXPECT_TRUE (p.multiCore);
    EXPECT_EQ (modules[0]->coreNumber, 0);
    EXPECT_EQ (modules[1]->coreNumber, 0);
    EXPECT_EQ (modules[2]->coreNumber, 2);
    // Numbers run 0, 1 on core 0, while the first module on core 2 gets 8192, which is 2 * 4096.
    EXPECT_EQ (modules[0]->dynamicID, 0);
    EXPECT_EQ (modules[1]->dynamicID, 1);
    EXPECT_EQ (modules[2]->dynamicID, 8192);

    // Core 1 keeps the reserve alone (plus the crossing cost every core bears).
    const double crossing = (double) (((int) p.interAudio - 4098) * 300 + 300) / 1000.0 * 100.0;
    // With interAudio at 4098 the crossing cost is (0 * 300 + 300) / 1000 = 30 %. Core 1 therefore
    // shows 15 + 30 = 45 %, and core 0 shows 15 + 10 + 30 = 55 %.
    EXPECT_NEAR (schematic->resourceUsage[1], 15.0 + crossing, 1e-6);
    EXPECT_EQ (schematic->resourceUsage[XSchematicContainer::XmemoryUsageIndex (1, 0)], 0.0);
    EXPECT_NEAR (schematic->resourceUsage[0], 25.0 + crossing, 1e-6);

    // The gain's output crosses to core 2: it takes the first new ID.
    EXPECT_EQ (p.interAudio, 4098);
    // In the first numbering the source took 4098 and the gain 4099. The map translates the gain's
    // old number to the new one.
    EXPECT_EQ (p.audioMap.at (4099), 4098);
}

TEST_F (SchematicPreCompileTest, AFeedbackModuleStaysOnTheCurrentCore)
{
    setFamily (QUELTO_DSP_VARNEL, 3, 1000);
    // Two modules of 700 on a budget of 1000 bring core 0 to 15 + 70 + 70 = 155 %. The feedback
    // module stays there all the same.
    auto* source = add (DSPFixtures::sourceID, 700);
    auto* feedback = add (13, 700);
    connect (source, 0, feedback, 0);
    const auto p = preCompile (false);

    ASSERT_TRUE (p.ok) << p.message;
    EXPECT_EQ (feedback->hopCount, 2);
    EXPECT_EQ (feedback->coreNumber, 0);
}

TEST_F (SchematicPreCompileTest, ALimitedKindFillsEachCoreUpToItsLimit)
{
    setFamily (QUELTO_DSP_VARNEL, 3, 1000);
    juce::Array<XDSPCompilableComponent*> modules;

    // Seven modules of a kind that fits twice on a core: three cores take six, and the seventh has
    // nowhere left to go.
    for (int i = 0; i < 7; ++i)
        modules.add (add (limitedID));

    // The limit is enforced in a full compile and in validation alike, with the same message and
    // placement and without a message box.
    for (bool check : { true, false })
    {
        const auto p = preCompile (check);
        EXPECT_FALSE (p.ok);
        EXPECT_EQ (p.status, QUELTO_RESULT_ERROR);
        EXPECT_EQ (p.message, literal (356) + "Limited" + literal (357) + "\n");

        juce::Array<int> cores;

        for (auto* m : modules)
            cores.add (m->coreNumber);

        // The surplus module is left on the last core, which then holds three, and that is what
        // leads to the refusal.
        EXPECT_EQ (cores, juce::Array<int> ({ 0, 0, 1, 1, 2, 2, 2 })) << (check ? "compile" : "validation");
        EXPECT_TRUE (boxes.requests.empty());
    }
}

TEST_F (SchematicPreCompileTest, MipsAboveTheLimitAreRefusedAfterTheWarningAndTheSuperUserIsAsked)
{
    // The answer is the box's return value, 1 for Yes and 0 for No. The message text is compared
    // for the warning case only.
    struct Case { bool superUser; int answer; bool ok; XMessageBoxRequest::Kind box; };
    const Case cases[] = {
        { false, 1, false, XMessageBoxRequest::Kind::warning }, // 140 % above 130 %: warned, refused
        { true, 1, true, XMessageBoxRequest::Kind::yesNo },     // 140 % below 300 %: asked, Yes goes on
        { true, 0, false, XMessageBoxRequest::Kind::yesNo },    // and No refuses
    };

    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    // 1250 of 1000 is 125 %, and with the reserve of 15 % the core reaches the 140 % named in the
    // cases.
    auto* a = add (DSPFixtures::gainID, 1250);
    juce::ignoreUnused (a);

    for (auto& c : cases)
    {
        XSystemSetting::C_Singleton.superUser = c.superUser;
        boxes.requests.clear();
        // The answer is queued before the pre-compile, which opens the box while it runs. Requests
        // are cleared first so that the count of one covers this case alone.
        boxes.answer (c.answer);
        const auto p = preCompile();

        EXPECT_EQ (p.ok, c.ok);
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, c.box);

        if (c.box == XMessageBoxRequest::Kind::warning)
        {
            EXPECT_EQ (boxes.requests[0].message, literal (264) + "140%\n\n" + literal (268));
        }

        EXPECT_EQ (p.message, c.ok ? juce::String() : literal (267) + "\n");
        // Drops an answer that was not taken up, so it cannot be served to the next case.
        boxes.answers.clear();
    }
}

TEST_F (SchematicPreCompileTest, MemoryOverTheCapacityIsRefusedWithEveryKindNamed)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000, { 0, 1000, 0, 0, 0, 0, 0 });
    // 1500 of a capacity of 1000 gives 150 % for Data Mem B. The other kinds have capacity 0 and
    // must read 0 %, not fail on the division.
    setCost (*add (DSPFixtures::gainID), 0, { 0, 1500, 0, 0, 0, 0, 0 });
    const auto p = preCompile();

    EXPECT_FALSE (p.ok);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, literal (266) + "Data Mem A 0% : Data Mem B 150% : Program Mem A 0% : Program Mem B 0% : "
                                          "Instruction Mem A 0% : Instruction Mem B 0% : External Mem 0%\n\n" + literal (268));
    EXPECT_EQ (p.message, literal (267) + "\n");

    // Validation shows no box and lets it pass.
    boxes.requests.clear();
    EXPECT_TRUE (preCompile (false).ok);
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (SchematicPreCompileTest, TheDevicePhysicalIOFloorsTheCounters)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    chain (1);
    device.audio = 5000;
    device.logic = 4000;
    device.control = 200;
    const auto p = preCompile();

    ASSERT_TRUE (p.ok);
    // The short chain alone would stay near 4099, so the device decides: 5000 + 1 for audio, and
    // 4000 + 200 + 1 for logic, where the control count is added to the logic count.
    EXPECT_EQ (p.audio, 5001);
    EXPECT_EQ (p.logic, 4201);
    EXPECT_EQ (schematic->audioIOBufferCount, 5001 - 4095);
}

TEST_F (SchematicPreCompileTest, SystemComponentsTakeTheirFixedNumbers)
{
    // The slots are filled anew for each processor type, because the same slot gets a different
    // number on each.
    for (int type : { QUELTO_DSP_PELORAND, QUELTO_DSP_VARNEL })
    {
        setFamily (type, 1, 1000);

        for (auto slot : { XSchematicContainer::C_cpuSlot, XSchematicContainer::C_hwSlot, XSchematicContainer::C_sysSlot,
                           XSchematicContainer::C_sysCore2Slot })
            schematic->XsetSystemComponent (slot, XObjectFactory::XcreateOwned<XDSPCompilableComponent> (DSPFixtures::gainID, nullptr));

        ASSERT_TRUE (preCompile().ok);
        const auto id = [this] (XSchematicContainer::XSystemSlot s) { return (int) schematic->XgetSystemComponent (s)->dynamicID; };

        if (type == QUELTO_DSP_PELORAND)
        {
            // Here the numbers lie around 512, and the second-core slot gets 0.
            EXPECT_EQ (id (XSchematicContainer::C_hwSlot), 513);
            EXPECT_EQ (id (XSchematicContainer::C_sysSlot), 511);
            EXPECT_EQ (id (XSchematicContainer::C_cpuSlot), 514);
            EXPECT_EQ (id (XSchematicContainer::C_sysCore2Slot), 0);
        }
        else
        {
            // Here they lie around 1024. The second-core slot gets 5119, which is 4096 + 1023, the
            // system number moved up by 4096.
            EXPECT_EQ (id (XSchematicContainer::C_hwSlot), 1025);
            EXPECT_EQ (id (XSchematicContainer::C_sysSlot), 1023);
            EXPECT_EQ (id (XSchematicContainer::C_cpuSlot), 1026);
            EXPECT_EQ (id (XSchematicContainer::C_sysCore2Slot), 5119);
        }
    }
}

TEST_F (SchematicPreCompileTest, ALongChainIsSequencedWithoutDeepCalls)
{
    setFamily (QUELTO_DSP_VARNEL, 3, 100000);
    // A thousand gains of cost 10 use 10000 of 100000, or 10 %, so load does not push them off
    // core 0. The length is the point: a sequencer that called itself once per link would nest
    // about a thousand levels deep.
    chain (1000, 10);
    const auto p = preCompile (false);

    ASSERT_TRUE (p.ok) << p.message;
    EXPECT_EQ (p.sequence.size(), 1002);
    // The chain's sink ends up on the last of the three cores, as in the short chain above.
    EXPECT_EQ (p.sequence.getLast()->coreNumber, 2);
}
