/*
 * Drives the evaluation driver directly: what it refuses to open, how large its buffer table
 * becomes, which block a network address reaches, and what closing leaves behind. Most tests fill
 * a block's bufferTable by hand, with inputs from index 0 and outputs from index 64. The latch
 * test instead links placed blocks, compiles them step by step and opens the schematic, so buffers
 * and order come from the compile. The driver has to be open before a pass runs, and a second open
 * needs a close first.
 */
#include "model/logic/LogicFixtures.h"

#include "model/logic/XCTLByteCodec.h"

using namespace LogicFixtures;

class XCTLEvaluationDriverTest : public LogicTest {};

TEST_F (XCTLEvaluationDriverTest, ACraftedBufferTableIsRefusedBeforeAnyPass)
{
    // One number lies above the 16-bit range and one below zero, so both ends of the check are
    // met.
    for (auto crafted : { 70000, -5 })
    {
        auto element = juce::parseXML ("<COMPONENT DEF_ID=\"800102\" NUM_IN=\"1\" NUM_IN_IO=\"1\" NUM_OUT_IO=\"1\" IN_BUF_0=\""
                                       + juce::String (crafted) + "\"/>");
        auto gate = make<XCTLCompilableComponent> (C_not);
        ASSERT_TRUE (gate->XloadXML (element.get()));
        // Loading keeps the number as written. Wrapped to 16 bits, 70000 would turn into the valid
        // buffer 4464 and the open could not notice it.
        EXPECT_EQ (gate->bufferTable[0], crafted);

        EXPECT_FALSE (driver.XopenEvaluation ({ gate.get() }, 10));
        EXPECT_FALSE (driver.XisOpen());
        EXPECT_FALSE (driver.XrunPass());
        EXPECT_EQ (countLog ("names logic buffer " + juce::String (crafted) + " outside 0 to 65535. Evaluation not started"), 1);
    }
}

TEST_F (XCTLEvaluationDriverTest, TheTableCoversEveryBufferABlockNamesWhateverMaxIOBufSays)
{
    auto* gate = block (C_not);
    gate->bufferTable[0] = 2;
    gate->bufferTable[64] = 65535;
    // The 3 passed here is far too small for the output at 65535. The table grows to the highest
    // buffer named plus one, 65536, and a read just past it gives a void value.
    ASSERT_TRUE (driver.XopenEvaluation ({ gate }, 3));
    EXPECT_EQ (driver.XgetTableSize(), 65536);
    pass ({ { 2, true } });
    EXPECT_FALSE ((bool) value (65535));
    EXPECT_EQ (value (65536).isVoid(), true);
}

TEST_F (XCTLEvaluationDriverTest, ValuesFromOutsideReachTheBlockTheTargetNames)
{
    auto* first = block (C_nconst, 1, 7);
    auto* second = block (C_nconst, 1, 8);
    first->bufferTable[64] = 20;
    second->bufferTable[64] = 21;
    ASSERT_TRUE (open());
    // This pass takes up the reports due after the open, so the next list holds the update alone.
    pass();

    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NCONST_C/8/9/0/0/0", "4.5"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/0=4.5" }));
    EXPECT_EQ (fullChanges[0], "/CTL/NCONST_C/8/9/0/0/0=4.5");

    // Apart from the empty text, each address departs from the accepted one in one place: an
    // absent component 9, a block name that is not component 8's, another root, a missing last
    // number, a number out of range (256, 70000) or a letter.
    for (auto target : { "/CTL/NCONST_C/9/9/0/0/0", "/CTL/AND____C/8/9/0/0/0", "/DSP/NCONST_C/8/9/0/0/0", "/CTL/NCONST_C/8/9/0/0",
                         "/CTL/NCONST_C/8/9/0/0/256", "/CTL/NCONST_C/70000/9/0/0/0", "/CTL/NCONST_C/8/9/0/0/x", "" })
        EXPECT_FALSE (driver.XupdateParameterFromNetwork (target, "1")) << target;
}

TEST_F (XCTLEvaluationDriverTest, ACompiledSchematicEvaluatesInItsOrderFromItsOwnTable)
{
    // NCONST -> NTOL -> OR input 1; OR input 0 from the feedback of its own output: a latch.
    auto* constant = place (C_nconst, 1);
    // The updates below address NTOL as component 2 and OR as 3, which matches the order of
    // placing. A block placed before them would shift these numbers.
    auto* compare = place (C_ntol, 1);
    auto* gate = place (C_or, 2);
    auto* feedback = place (C_lfb, 1);
    ASSERT_NE (ModelFixtures::linkPoints (constant, 0, compare, 0), nullptr);
    ASSERT_NE (ModelFixtures::linkPoints (compare, 0, gate, 1), nullptr);
    ASSERT_NE (ModelFixtures::linkPoints (gate, 0, feedback, 0), nullptr);
    ASSERT_NE (ModelFixtures::linkPoints (feedback, 0, gate, 0), nullptr);
    constant->XgetCurrentValues()->XsetValue (9, 0, 0, 0, 2.0);

    // The compile as the control schematic runs it.
    {
        XUniqueVarnelAudioIOBufferID audio (0, 1, 2);
        XUniqueVarnelLogicIOBufferID logic (0, 1, 2);
        // Declared after the two allocators it points to, so it is destroyed before them. The
        // evaluation further down runs without any of the three.
        XIOBufferAllocatorScope scope (&audio, &logic);
        juce::uint16 audioMax = 0, logicMax = 0;
        juce::Array<XCTLCompilableComponent*> all { constant, compare, gate, feedback };

        for (auto* b : all)
            ASSERT_TRUE (b->XcompileInitialization());

        // Compiling starts at the sources alone, yet the sequence must end up with four blocks, so
        // this step has to give the blocks downstream their hop counts too.
        for (auto* b : all)
            if (b->XisSource())
                b->XcompileObject();

        juce::Array<XCTLCompilableComponent*> sequence;

        // Four blocks need at most four hops. Within a hop the order of the list holds, and a
        // block left without a hop count is never added, which the size check below catches.
        for (int hop = 1; hop <= all.size(); ++hop)
            for (auto* b : all)
                if (b->hopCount == hop)
                {
                    b->readyForAssignment = true;
                    b->XassignIOBuffer (hop, audioMax, logicMax);
                    sequence.add (b);
                }

        // Numbered once every buffer is placed: the feedback block, sequenced first, gets the
        // buffer of its input only when the gate upstream takes its outputs.
        ASSERT_EQ (sequence.size(), 4);

        for (int position = 0; position < sequence.size(); ++position)
            sequence[position]->XsetCompiledPosition ((juce::uint16) position);
        // The highest logic buffer handed out. Buffers count from 0, so the driver's table must
        // have one entry more.
        schematic->maxIOBuffer = logicMax;
    }

    ASSERT_TRUE (driver.XopenEvaluation (*schematic));
    EXPECT_EQ (driver.XgetTableSize(), schematic->maxIOBuffer + 1);

    // Pass 1: the feedback puts out its initial 0 and the constant 2 gives NTOL (2 = 0) false.
    pass();
    EXPECT_FALSE ((bool) value (gate->XgetOutputBuffer (0)));
    EXPECT_TRUE (fullChanges.contains ("/CTL/OR_____C/3/9/255/0/1=0")) << fullChanges.joinIntoString (",");

    // "Not Equal" makes NTOL true: the gate turns on, and one pass later so does the feedback's
    // output, which holds the gate on after NTOL turns false again.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NTOL___C/2/0/255/0/2", "1"));
    pass();
    EXPECT_TRUE ((bool) value (gate->XgetOutputBuffer (0)));
    // The feedback is evaluated before the gate, so in this pass it still puts out the gate's 0
    // from the pass before.
    EXPECT_FALSE ((bool) value (feedback->XgetOutputBuffer (0)));
    pass();
    EXPECT_TRUE ((bool) value (feedback->XgetOutputBuffer (0)));

    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NTOL___C/2/0/255/0/2", "0"));
    pass();
    // With NTOL at 0 again, OR input 1 is off, so a gate that stays on can be held by the feedback
    // alone.
    EXPECT_FALSE ((bool) value (compare->XgetOutputBuffer (0)));
    EXPECT_TRUE ((bool) value (gate->XgetOutputBuffer (0)));
}

TEST_F (XCTLEvaluationDriverTest, ClosingCleansEveryBlockUpAndAnotherOpenStartsAfresh)
{
    auto* gate = block (C_and, 2);
    wire (*gate);
    ASSERT_TRUE (open());
    // The refused second open must leave the running evaluation as it was; the pass after it still
    // works on the first one.
    EXPECT_FALSE (open());
    EXPECT_EQ (countLog ("XCTLEvaluationDriver::XopenEvaluation: Evaluation already open"), 1);
    pass ({ { in (0), true }, { in (1), true } });
    driver.XcloseEvaluation();
    EXPECT_TRUE (dynamic_cast<XCTLLogicCombinerComponent*> (gate)->inputTargets.isEmpty());
    EXPECT_FALSE (driver.XrunPass());

    ASSERT_TRUE (open());
    // Both inputs were true in the first run, so this buffer held a value then. Finding it invalid
    // shows that the table was made anew.
    EXPECT_FALSE (valid (out (0)));
    EXPECT_EQ (driver.XgetPassCount(), 0);
}
