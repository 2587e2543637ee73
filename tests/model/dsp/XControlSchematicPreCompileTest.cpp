/*
 * Tests the pre-compile of a control schematic, which puts the blocks in execution order, gives
 * logic outputs their buffers and counts blocks and pins. Definitions 20 to 23 provide a start
 * block, a pass-through, an output and a block that is source and output at once; add() places
 * them and link() joins their first points. preCompile() passes the fixture's members in, so they
 * hold the results afterwards. The last test saves a project instead, where a failed sequence
 * keeps the file from being written.
 */
#include <gtest/gtest.h>

#include "model/dsp/DSPFixtures.h"

#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XDSPTextRows.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"

/** A control-logic block of the test: logic points of the control schematic. */
class ControlSchematicTestBlock : public DSPFixtures::TestCompilable
{
public:
    void XobjectInitialize() override
    {
        // The base class runs first, so that the logic tags set after it are the ones that remain.
        TestCompilable::XobjectInitialize();
        allowedInputTags = RUZ::C_CTLAllowedInputIO;
        allowedOutputTags = RUZ::C_CTLAllowedOutputIO;
        allowedInOutTags = RUZ::C_CTLAllowedInputOutputIO;
        allowedTagCount = 3;
    }
};

class ControlSchematicPreCompileTest : public ModelFixtures::LoggedModelTest
{
protected:
    static constexpr QueltoObjectID startID = 20, passID = 21, endID = 22, loopbackID = 23;

    void SetUp() override
    {
        LoggedModelTest::SetUp();
        const juce::String counts = " IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"";
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"20\" NAME=\"Start\"><IO G_0_T_17_OUT=\"1\"" + counts + "/></DEFINITION>");
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"21\" NAME=\"Pass\"><IO G_1_T_17_IN=\"1\" G_1_T_17_OUT=\"1\"" + counts + "/></DEFINITION>");
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"22\" NAME=\"End\" IS_SIGNAL_OUTPUT=\"TRUE\"><IO G_1_T_17_IN=\"1\" G_1_T_17_OUT=\"1\"" + counts + "/></DEFINITION>");
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"23\" NAME=\"Loopback\" IS_SIGNAL_SOURCE=\"TRUE\" IS_SIGNAL_OUTPUT=\"TRUE\"><IO G_1_T_17_IN=\"1\" G_1_T_17_OUT=\"1\"" + counts + "/></DEFINITION>");
        classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new ControlSchematicTestBlock(); });
        schematic = make<XControlSchematicContainer> (130022);
        ASSERT_NE (schematic, nullptr);
    }

    ControlSchematicTestBlock* add (QueltoObjectID id, int inputs)
    {
        auto block = XObjectFactory::XcreateOwned<ControlSchematicTestBlock> (id, schematic.get());
        block->inputChannelCount = inputs;
        block->outputChannelCount = 1;
        block->XreConstructIOPointsFromDefinition();
        auto* placed = block.get();
        schematic->XaddChild (block.release());
        return placed;
    }

    static void link (XConnectivityComponent* from, XConnectivityComponent* to)
    {
        ModelFixtures::linkPoints (from, 0, to, 0);
    }

    static int buffer (RUZ* point) { return dynamic_cast<XCompilableIO*> (point)->bufferID; }

    /** The pre-compile as the project runs it: control-schematic allocators from 2. */
    bool preCompile()
    {
        XUniqueVarnelAudioIOBufferID audio (0, 1, 2);
        XUniqueVarnelLogicIOBufferID logic (0, 1, 2);
        // The allocators are locals, and the scope is declared after them so that it ends first:
        // the static pointers are cleared before the allocators are gone. The checks that
        // C_logicIOBufferSequencePtr is null after a run depend on this.
        XIOBufferAllocatorScope scope (&audio, &logic);
        sequence.clear();
        return schematic->xpreCompileSchematic (sequence, blocks, pins, audioCounter, logicCounter, status, message);
    }

    DSPFixtures::ScopedClasses classes;
    std::unique_ptr<XControlSchematicContainer> schematic;
    juce::Array<XCompilableComponent*> sequence;
    // The starting values show what a run resets: blocks, pins and logicCounter begin at 99 and
    // must be overwritten, while audioCounter must still be 7 after a schematic that holds only
    // logic.
    juce::uint16 blocks = 99, pins = 99, audioCounter = 7, logicCounter = 99;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
};

TEST_F (ControlSchematicPreCompileTest, AnEmptySchematicSequencesNothing)
{
    EXPECT_TRUE (preCompile());
    EXPECT_EQ (blocks, 0);
    EXPECT_EQ (pins, 0);
    EXPECT_EQ (logicCounter, 0);
    EXPECT_TRUE (sequence.isEmpty());
    EXPECT_EQ (status, QUELTO_RESULT_OK);
}

TEST_F (ControlSchematicPreCompileTest, AChainTakesItsBuffersInExecutionOrder)
{
    // Child order C, B, A: the sequence follows the links.
    auto* c = add (endID, 1);
    auto* b = add (passID, 1);
    auto* a = add (startID, 0);
    link (a, b);
    link (b, c);

    ASSERT_TRUE (preCompile()) << message;
    EXPECT_EQ (sequence, juce::Array<XCompilableComponent*> ({ a, b, c }));
    EXPECT_EQ (a->hopCount, 1);
    EXPECT_EQ (b->hopCount, 2);
    EXPECT_EQ (c->hopCount, 3);
    // a takes 2, the first ID of the allocator; b reads it and writes to 3. c is an output block
    // (IS_SIGNAL_OUTPUT) and gets 1, which lies below the allocator's start.
    EXPECT_EQ (buffer (a->outputPoints[0]), 2);
    EXPECT_EQ (buffer (b->inputPoints[0]), 2);
    EXPECT_EQ (buffer (b->outputPoints[0]), 3);
    EXPECT_EQ (buffer (c->outputPoints[0]), 1);
    EXPECT_EQ (logicCounter, 3);
    EXPECT_EQ (audioCounter, 7);
    EXPECT_EQ (blocks, 3);
    EXPECT_EQ (pins, 1 + 1 + 1 + 3 + 3);   // (0 in: the outputs twice) + 1, then 1 + 1 + 1 twice

    // Every block added here is of the Varnel family.
    EXPECT_EQ (a->dspType, QUELTO_DSP_VARNEL);
}

TEST_F (ControlSchematicPreCompileTest, ALoopNoSourceReachesIsRefused)
{
    // Each block waits for the other, so neither gets a hop count.
    auto* a = add (passID, 1);
    auto* b = add (passID, 1);
    link (a, b);
    link (b, a);
    message = "earlier\n";

    EXPECT_FALSE (preCompile());
    EXPECT_EQ (a->hopCount, -1);
    EXPECT_EQ (b->hopCount, -1);
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    // The error text is appended, so a message from an earlier step stays in front.
    EXPECT_EQ (message, "earlier\n" + XLiteral::XgetLiteral (XDSPTextRows::internalError) + "CTL0002\n");
    EXPECT_EQ (countLog ("XControlSchematicContainer::xpreCompileSchematic: Invalid Sequence!"), 1);
    EXPECT_EQ (XCompilableComponent::C_logicIOBufferSequencePtr, nullptr);
}

TEST_F (ControlSchematicPreCompileTest, AFeedbackOutputKeepsItsHopAndOutputsGoLast)
{
    auto* a = add (startID, 0);
    auto* feedback = add (loopbackID, 1);
    auto* end = add (endID, 1);
    add (passID, 1);   // unconnected: hop 1
    // By this link alone feedback would follow a with hop 2, but its definition also marks it as a
    // source.
    link (a, feedback);
    juce::ignoreUnused (end);

    ASSERT_TRUE (preCompile()) << message;
    EXPECT_EQ (feedback->hopCount, 1);   // a source: hop 1, never moved
    // Nothing is linked to end, so links alone would leave it at hop 1. Being an output and no
    // source, it is moved behind the rest, here to 4 with four blocks placed.
    EXPECT_EQ (end->hopCount, 4);
    EXPECT_EQ (sequence.getLast(), end);
}

TEST_F (ControlSchematicPreCompileTest, BlocksWithoutDefinitionAreLeftOutAndExhaustedBuffersFail)
{
    auto* lost = add (passID, 1);
    lost->definition = nullptr;
    add (startID, 0);
    // A block without its definition is logged and left out but does not fail the run: blocks is 1
    // although two were placed.
    ASSERT_TRUE (preCompile());
    EXPECT_EQ (blocks, 1);
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XcompileInitialization: Connot obtain module definition!"), 1);

    struct Exhausted : public ControlSchematicTestBlock
    {
        // Gives 0xFFFF, the bufferID of a point without a buffer, both as the result and through
        // b, so the blocks can be sequenced but the buffer assignment fails.
        juce::uint16 XgetNextIOBuffer (QueltoIOType, juce::uint16&, juce::uint16& b) override { return b = 0xFFFF; }
    };

    classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new Exhausted(); });
    auto* a = add (startID, 0);
    link (a, add (endID, 1));
    EXPECT_FALSE (preCompile());
    EXPECT_EQ (message, XLiteral::XgetLiteral (XDSPTextRows::internalError) + "CTL0003\n");
}

TEST_F (ControlSchematicPreCompileTest, OnlyControlLogicBlocksArePasted)
{
    EXPECT_TRUE (schematic->XallowComponentPaste (256));
    EXPECT_FALSE (schematic->XallowComponentPaste (2));
}

TEST_F (ControlSchematicPreCompileTest, InstalledDriversAreAddedOnce)
{
    schematic->installedDriverIDs = { 7, 3, 7, 9 };
    // 9 is already listed and the second 7 repeats the first, so only 7 and 3 are added, in the
    // order they are installed.
    juce::Array<juce::uint32> list { 9, 1 };
    schematic->XgetListOfLocallyInstalledLuaDriverID (list);
    EXPECT_EQ (list, juce::Array<juce::uint32> ({ 9, 1, 7, 3 }));
}

TEST_F (ControlSchematicPreCompileTest, AProjectWhoseLogicCannotBeSequencedIsNotSaved)
{
    auto project = make<XProjectContainer> (130001);
    ASSERT_NE (project, nullptr);
    auto* logic = project->XgetControlSchematic();
    // Does what add() does, but on the project's own control schematic and with one input and one
    // output.
    auto addTo = [logic] (QueltoObjectID id)
    {
        auto block = XObjectFactory::XcreateOwned<ControlSchematicTestBlock> (id, logic);
        block->inputChannelCount = block->outputChannelCount = 1;
        block->XreConstructIOPointsFromDefinition();
        auto* placed = block.get();
        logic->XaddChild (block.release());
        return placed;
    };

    auto* a = addTo (passID);
    auto* b = addTo (passID);
    link (a, b);
    const auto target = folder.child ("site.xml");
    // The open chain saves, so the link added below, which closes the loop, is what causes the
    // later refusal.
    ASSERT_TRUE (project->XsaveProjectXML (target)) << logLines().joinIntoString ("\n");
    EXPECT_EQ (XCompilableComponent::C_logicIOBufferSequencePtr, nullptr);

    link (b, a);
    target.replaceWithText ("previous");
    // The reply has to be set before the save, because the box is requested while the save runs.
    boxes.answer (1);
    EXPECT_FALSE (project->XsaveProjectXML (target));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (boxes.requests[0].message.contains ("CTL0002"));
    // The text put there above is still in the file, so a refused save leaves the previous project
    // file as it was.
    EXPECT_EQ (target.loadFileAsString(), "previous");
    EXPECT_EQ (XCompilableComponent::C_logicIOBufferSequencePtr, nullptr);
}
