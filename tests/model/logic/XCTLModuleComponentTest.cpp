/*
 * Drives logic blocks of the model directly and checks buffer numbering, XML save and reload,
 * property edits and the netlist text they produce. Blocks come from the fixture helpers or from a
 * COMPONENT element given as text. What they write is read back through a second block, or through
 * xmllint, which looks at the file without the model's own parser. Refusals are checked twice
 * where possible, by the return value and by counting log lines. Several tests build on state left
 * by their earlier steps, so the order of statements within a test matters.
 */
#include "model/logic/LogicFixtures.h"

#include "ids/XGenericParameterID.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "services/XPropertyDataList.h"

using namespace LogicFixtures;

namespace
{
    /** The value of one attribute of the file's root element, as xmllint reads it. */
    juce::String attributeOf (const juce::File& file, const juce::String& attribute)
    {
        // Starts as a failure, so the text is used only if the run reports exit code 0.
        int exitCode = -1;
        const auto text = runProgram ({ "xmllint", "--xpath", "string(/COMPONENT/@" + attribute + ")", file.getFullPathName() }, exitCode);
        return exitCode == 0 ? text.trim() : juce::String ("<none>");
    }
}

// Adds a loader for hand-written elements, for cases that saving a block would not produce, such
// as missing attributes, too many points or numbers in an older notation.
class XCTLModuleComponentTest : public LogicTest
{
protected:
    /** A block read from a COMPONENT element given as text. */
    std::unique_ptr<XCTLCompilableComponent> load (QueltoObjectID id, const juce::String& xml, bool expectLoad = true)
    {
        // parseXML gives null for malformed text. The checks below are EXPECT because ASSERT
        // cannot be used in a function that returns a value, so the null case needs its own return
        // before the pointers are used.
        auto element = juce::parseXML (xml);
        auto loaded = make<XCTLCompilableComponent> (id);
        EXPECT_NE (element, nullptr);
        EXPECT_NE (loaded, nullptr);

        if (element == nullptr || loaded == nullptr)
            return nullptr;

        // The block is returned whatever the result of the read, so a caller can still inspect it.
        // The log is added to the failure message because it may hold the reason for a refused
        // read.
        EXPECT_EQ (loaded->XloadXML (element.get()), expectLoad) << logLines().joinIntoString ("\n");
        return loaded;
    }
};

// Types 17, 18 and 19 draw from one shared run of logic numbers; their neighbours 16 and 20 are
// refused without using a number.
TEST_F (XCTLModuleComponentTest, BufferRequestsTakeLogicBuffersFromTheCompileAndRefuseOtherPointTypes)
{
    auto* gate = block (C_not);
    XUniqueVarnelAudioIOBufferID audio (0, 1, 2);
    XUniqueVarnelLogicIOBufferID logic (0, 1, 2);
    juce::uint16 audioMax = 0, logicMax = 0;

    // Outside a compile there is no allocator to ask.
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audioMax, logicMax), 0);
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XgetNextIOBuffer: No compile in progress!"), 1);

    // From here until it is cleared, this scope supplies the two allocators that the block's
    // requests reach.
    XIOBufferAllocatorScope scope (&audio, &logic);
    ASSERT_TRUE (scope.XisHeld());

    for (QueltoIOType type : { 16, 20 })
    {
        EXPECT_EQ (gate->XgetNextIOBuffer (type, audioMax, logicMax), 0);
        EXPECT_EQ (gate->XgetEmptyInputIOBuffer (type, audioMax, logicMax), 0);
        EXPECT_EQ (gate->XgetEmptyOutputIOBuffer (type, audioMax, logicMax), 0);
        gate->XreleaseIOBuffer (type, 7);
    }

    // Two lines per method, one for type 16 and one for type 20. The release returns nothing, so
    // the log is its only sign of refusal.
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XgetNextIOBuffer: Invalid point type!"), 2);
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XgetEmptyInputIOBuffer: Invalid point type!"), 2);
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XgetEmptyOutputIOBuffer: Invalid point type!"), 2);
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XreleaseIOBuffer: Invalid point type!"), 2);

    // The first number is 2, the start value given to the allocator, which shows that the refused
    // requests above consumed nothing. Numbers 0 and 1 are the empty input and the empty output.
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audioMax, logicMax), 2);
    EXPECT_EQ (gate->XgetNextIOBuffer (19, audioMax, logicMax), 3);
    gate->XreleaseIOBuffer (18, 2);   // never handed back during a compile
    EXPECT_EQ (gate->XgetNextIOBuffer (18, audioMax, logicMax), 4);
    EXPECT_EQ (gate->XgetEmptyInputIOBuffer (17, audioMax, logicMax), 0);
    EXPECT_EQ (gate->XgetEmptyOutputIOBuffer (17, audioMax, logicMax), 1);
    // The maximum follows the highest number handed out, 4, and is not pulled back by the later
    // requests that returned 0 and 1. The audio maximum stays 0 because only logic types were
    // accepted.
    EXPECT_EQ (logicMax, 4);
    EXPECT_EQ (audioMax, 0);

    // An allocator with two general buffers left is exhausted at the third request.
    scope.XclearAllocators();
    XUniqueVarnelLogicIOBufferID nearlyFull (0, 1, 65522);
    XIOBufferAllocatorScope second (&audio, &nearlyFull);
    ASSERT_TRUE (second.XisHeld());
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audioMax, logicMax), 65522);
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audioMax, logicMax), 65523);
    // 65522 and 65523 were the last two numbers. The third request returns 65535, which is also
    // stored as the maximum, so a caller can detect exhaustion from either one.
    EXPECT_EQ (gate->XgetNextIOBuffer (17, audioMax, logicMax), 65535);
    EXPECT_EQ (logicMax, 65535);
    EXPECT_EQ (countLog ("Object ID exceed maximum count"), 1);
}

// Walks through the numbering by hand: initialize the blocks, propagate hop counts, assign buffers
// in hop order, then set positions.
TEST_F (XCTLModuleComponentTest, TheNumberingStepGivesEvaluationOrderAndTheBufferTableFromThePoints)
{
    auto* first = place (C_not, 1);
    auto* second = place (C_and, 2);
    // Output 0 of the first block feeds input 1 of the second, so input 0 of the second stays
    // unconnected.
    ASSERT_NE (ModelFixtures::linkPoints (first, 0, second, 1), nullptr);

    XUniqueVarnelAudioIOBufferID audio (0, 1, 2);
    XUniqueVarnelLogicIOBufferID logic (0, 1, 2);
    XIOBufferAllocatorScope scope (&audio, &logic);
    juce::uint16 audioMax = 0, logicMax = 0;

    for (auto* b : { first, second })
        ASSERT_TRUE (b->XcompileInitialization());

    // Called on the first block only. The second gets hop count 2 through the link, one more than
    // the block that feeds it.
    EXPECT_TRUE (first->XcompileObject());
    EXPECT_EQ (first->hopCount, 1);
    EXPECT_EQ (second->hopCount, 2);

    juce::Array<XCTLCompilableComponent*> sequence;

    // Hops run in the outer loop so that the first block is assigned before the second, which
    // reads its output, whatever the order of the blocks in the inner list.
    for (int hop = 1; hop <= 2; ++hop)
        for (auto* b : { first, second })
            if (b->hopCount == hop)
            {
                // The step that normally decides readiness is not part of this walk, so the flag
                // is set by hand before the assignment.
                b->readyForAssignment = true;
                b->XassignIOBuffer (hop, audioMax, logicMax);
                sequence.add (b);
            }

    // The position in the sequence becomes the block's dynamicID, here 0 for hop 1 and 1 for hop
    // 2.
    for (int position = 0; position < sequence.size(); ++position)
        sequence[position]->XsetCompiledPosition ((juce::uint16) position);

    EXPECT_EQ (first->dynamicID, 0);
    EXPECT_EQ (second->dynamicID, 1);
    EXPECT_EQ (first->XgetInputBuffer (0), 0);    // unconnected input: the empty input
    EXPECT_EQ (first->XgetOutputBuffer (0), 2);   // the link's buffer
    EXPECT_EQ (second->XgetInputBuffer (0), 0);
    EXPECT_EQ (second->XgetInputBuffer (1), 2);
    EXPECT_EQ (second->XgetOutputBuffer (0), 1);  // unconnected output: the empty output
    // Just one general buffer was needed, number 2 for the link; the unconnected points share 0
    // and 1.
    EXPECT_EQ (logicMax, 2);

    // A block without a definition is refused before the compile.
    first->definition = nullptr;
    EXPECT_FALSE (first->XcompileInitialization());
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XcompileInitialization: Connot obtain module definition!"), 1);
}

TEST_F (XCTLModuleComponentTest, ANewBlockWritesZeroIDsAndNoBufferAttributesAndAReadBackBlockKeepsItsTable)
{
    auto* gate = block (C_and, 3);
    const auto fresh = writeElement (*gate, "fresh.xml");
    EXPECT_EQ (attributeOf (fresh, "COMPILED_ID"), "0");
    EXPECT_EQ (attributeOf (fresh, "DYNAMIC_ID"), "0");
    EXPECT_EQ (attributeOf (fresh, "DSP_TYPE"), "1");
    // Searching for the bare prefix covers every index at once. A table of zeros leaves no entries
    // in the file.
    EXPECT_FALSE (fresh.loadFileAsString().contains ("IN_BUF")) << fresh.loadFileAsString();
    EXPECT_FALSE (fresh.loadFileAsString().contains ("OUT_BUF"));

    gate->compiledID = 17;
    gate->dynamicID = 4;
    // Entry 1 stays zero between two filled ones, to show that entries are stored by index and not
    // packed together. Entry 64 lies past the 64 inputs a block can have, and 65535 is the largest
    // value 16 bits hold.
    gate->bufferTable[0] = 12;
    gate->bufferTable[2] = 65535;
    gate->bufferTable[64] = 9;
    auto reloaded = writeAndReload<XCTLCompilableComponent> (*gate, C_and, "compiled.xml");
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->compiledID, 17);
    EXPECT_EQ (reloaded->dynamicID, 4);
    EXPECT_EQ (reloaded->inputCount, 3);
    EXPECT_EQ (std::vector<int> (reloaded->bufferTable, reloaded->bufferTable + 3), (std::vector<int> { 12, 0, 65535 }));
    EXPECT_EQ (reloaded->bufferTable[64], 9);
    EXPECT_EQ (attributeOf (folder.child ("compiled.xml"), "IN_BUF_2"), "65535");
    // Entry 1 is zero and finds nothing in the file, yet it reads back as 0 above.
    EXPECT_EQ (attributeOf (folder.child ("compiled.xml"), "IN_BUF_1"), "");
}

TEST_F (XCTLModuleComponentTest, BridgeRangesRoundTripAndEntriesBeyondThePointsAreIgnored)
{
    auto* bridge = block<XCTLIOModuleComponent> (C_nin);
    const auto file = writeElement (*bridge, "bridge.xml");

    // Written as the numbers they are: six digits (2.14748e+09) would reopen as 2147480000.
    for (auto name : { "UI_MAX", "UI_STEP" })
        EXPECT_EQ (attributeOf (file, name), "2147483647");

    // The lower limit mirrors the upper one, so it is one above the smallest 32-bit integer,
    // -2147483648.
    EXPECT_EQ (attributeOf (file, "UI_MIN"), "-2147483647");
    EXPECT_EQ (attributeOf (file, "DSP_MAX"), "2147483647");
    EXPECT_EQ (attributeOf (file, "DSP_MIN"), "-2147483647");

    // These fractions are exact in binary, so they can be compared for equality after the trip
    // through text.
    bridge->uiMaximum = 100.5;
    bridge->uiMinimum = -3.25;
    bridge->uiStep = 0.5;
    bridge->dspMaximum = 1000;
    bridge->dspMinimum = -20;
    auto reloaded = writeAndReload<XCTLIOModuleComponent> (*bridge, C_nin, "ranges.xml");
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->uiMaximum, 100.5);
    EXPECT_EQ (reloaded->uiMinimum, -3.25);
    EXPECT_EQ (reloaded->uiStep, 0.5);
    EXPECT_EQ (reloaded->dspMaximum, 1000);
    EXPECT_EQ (reloaded->dspMinimum, -20);

    // An element without the range attributes reads the new-block values; an IN_BUF beyond the
    // block's points is not taken.
    auto sparse = load (C_lin, "<COMPONENT DEF_ID=\"800000\" NUM_IN_IO=\"1\" NUM_OUT_IO=\"1\" IN_BUF_0=\"5\" IN_BUF_1=\"6\" IN_BUF_64=\"7\"/>");
    // The loader asks for the base type, and this cast proves that the ID alone produced a bridge.
    auto* sparseBridge = dynamic_cast<XCTLIOModuleComponent*> (sparse.get());
    ASSERT_NE (sparseBridge, nullptr);
    EXPECT_EQ (sparseBridge->uiMaximum, 2147483647.0);
    EXPECT_EQ (sparseBridge->dspMinimum, -2147483647);

    // A file saved before reads as it always has.
    auto older = load (C_nin, "<COMPONENT DEF_ID=\"800001\" NUM_IN_IO=\"1\" NUM_OUT_IO=\"1\" UI_MAX=\"2.14748e+09\" UI_STEP=\"0.5\"/>");
    auto* olderBridge = dynamic_cast<XCTLIOModuleComponent*> (older.get());
    ASSERT_NE (olderBridge, nullptr);
    // The shortened text is taken literally as 2147480000 and is not corrected to the new-block
    // value 2147483647.
    EXPECT_EQ (olderBridge->uiMaximum, 2147480000.0);
    EXPECT_EQ (olderBridge->uiStep, 0.5);
    EXPECT_EQ (sparseBridge->bufferTable[0], 5);
    EXPECT_EQ (sparseBridge->bufferTable[1], 0);
}

TEST_F (XCTLModuleComponentTest, AnElementWithSeveralReferencesKeepsTheLastAndABadReferenceFailsTheRead)
{
    // Two references of different kinds in one element; the later GENERIC_CONTROL replaces the
    // DSP_CONTROL before it.
    auto both = load (C_nin, "<COMPONENT DEF_ID=\"800001\" NUM_IN_IO=\"1\" NUM_OUT_IO=\"1\">"
                             "<DSP_CONTROL DESC_NAME=\"Gain\" MOD_DEF_NAME=\"GAIN\"/>"
                             "<GENERIC_CONTROL DESC_NAME=\"Volume\" IP=\"10.0.0.9\"/></COMPONENT>");
    ASSERT_NE (both, nullptr);
    auto* generic = dynamic_cast<XDSPGenericParameterID*> (both->XgetDSPParameter());
    ASSERT_NE (generic, nullptr);
    EXPECT_EQ (generic->XgetParameterDescriptionName(), "Volume");

    auto reloaded = writeAndReload<XCTLCompilableComponent> (*both, C_nin, "reference.xml");
    ASSERT_NE (reloaded, nullptr);
    EXPECT_NE (dynamic_cast<XDSPGenericParameterID*> (reloaded->XgetDSPParameter()), nullptr);
    EXPECT_TRUE (folder.child ("reference.xml").loadFileAsString().contains ("<GENERIC_CONTROL"));

    // A second parameter is refused; a copy carries the reference as a parameter of its own.
    XDSPQueltoParameterID other;
    // The block already holds the parameter it loaded, so the second one is turned down and the
    // first stays for the copy below.
    EXPECT_FALSE (both->XaddDSPParameter (&other));
    auto copy = make<XCTLCompilableComponent> (C_nin);
    both->XobjectClone (copy.get(), true);
    ASSERT_NE (dynamic_cast<XDSPGenericParameterID*> (copy->XgetDSPParameter()), nullptr);
    // Two distinct objects, so the copy does not depend on the lifetime of the source's parameter.
    EXPECT_NE (copy->XgetDSPParameter(), both->XgetDSPParameter());

    auto fresh = make<XCTLCompilableComponent> (C_lin);
    // The same object that was refused above is accepted by a block with no parameter yet. It is
    // declared before this block and therefore outlives it.
    EXPECT_TRUE (fresh->XaddDSPParameter (&other));
    EXPECT_NE (dynamic_cast<XDSPQueltoParameterID*> (fresh->XgetDSPParameter()), nullptr);
}

// Cloning a bridge carries the base state, but the ranges stay those of the target.
TEST_F (XCTLModuleComponentTest, CopiesCarryCompiledIDAndTableButABridgeKeepsItsOwnRanges)
{
    auto* source = block<XCTLIOModuleComponent> (C_nin);
    source->compiledID = 9;
    source->bufferTable[0] = 33;
    source->bufferTable[64] = 34;
    source->uiMaximum = 50.0;

    auto copy = make<XCTLIOModuleComponent> (C_nin);
    source->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->compiledID, 9);
    EXPECT_EQ (copy->bufferTable[0], 33);
    EXPECT_EQ (copy->bufferTable[64], 34);
    // The target keeps its new-block maximum although the source was set to 50.
    EXPECT_EQ (copy->uiMaximum, 2147483647.0);

    // A plain gate is not a bridge, so cloning into it is reported in the log.
    auto gate = make<XCTLCompilableComponent> (C_and);
    source->XobjectClone (gate.get(), true);
    EXPECT_EQ (countLog ("XCTLIOModuleComponent::XobjectClone: Invalid object type!"), 1);
}

// A row shows its count plus one, so a shown 1 means no points of that kind. Rows 193, 195 and 197
// set the input counts for types 17, 18 and 19.
TEST_F (XCTLModuleComponentTest, UserCountRowsShowTheCountPlusOneAndAnUnchangedEditChangesNothing)
{
    auto* script = block (C_lua);
    ASSERT_TRUE (script->userPoints);
    XPropertyDataList rows;
    script->XloadPropertyAttributes (rows, true, true);
    // A block whose points are set by the user offers its per-type rows in place of rows 10 and
    // 11.
    EXPECT_FALSE (rows.XgetPropertyData (10).present);
    EXPECT_FALSE (rows.XgetPropertyData (11).present);

    for (int property = 193; property <= 198; ++property)
    {
        EXPECT_TRUE (rows.XgetPropertyData (property).present) << property;
        EXPECT_EQ ((int) rows.XgetPropertyData (property).value, 1) << property;
        EXPECT_FALSE (rows.XgetPropertyData (property).readOnly);
    }

    juce::var shown (1);
    // Shown 1 equals the present count of 0, so nothing changes and the result is false.
    EXPECT_FALSE (script->XupdatePropertyAttributes (193, shown));
    EXPECT_EQ (script->inputCount, 0);

    juce::var three (3), four (4), huge (70);
    // Shown 3 gives 2 inputs of type 17 and shown 4 gives 3 of type 19, 5 in total. The point at
    // index 4, the last one, is therefore of type 19.
    EXPECT_TRUE (script->XupdatePropertyAttributes (193, three));
    EXPECT_TRUE (script->XupdatePropertyAttributes (197, four));
    EXPECT_EQ (script->userInputCounts[17], 2);
    EXPECT_EQ (script->userInputCounts[19], 3);
    EXPECT_EQ (script->inputCount, 5);
    EXPECT_EQ (script->inputPoints[4]->pointType, 19);

    // Points beyond what the buffer table holds are refused and the counts stay.
    EXPECT_FALSE (script->XupdatePropertyAttributes (195, huge));
    EXPECT_EQ (script->userInputCounts[18], 0);
    EXPECT_EQ (script->inputCount, 5);
    EXPECT_EQ (countLog ("exceed the 64 a block can have"), 1);
}

// This block has one input more than it has channels, so 63 channels fill the 64 input points. An
// edit beyond that is refused outright, while a file beyond it still loads, with its counts cut
// down.
TEST_F (XCTLModuleComponentTest, ChannelEditsBeyondTheTableAreRefusedAndFilesBeyondItLoadClamped)
{
    auto* holder = block (C_nbuffer, 2);
    EXPECT_EQ (holder->inputCount, 3);
    juce::var sixtyFour (64), sixtyThree (63);
    // 64 channels would need 65 inputs. The refusal leaves the block at its 3 inputs, and 63
    // channels then give exactly 64.
    EXPECT_FALSE (holder->XupdatePropertyAttributes (10, sixtyFour));
    EXPECT_EQ (holder->inputCount, 3);
    EXPECT_TRUE (holder->XupdatePropertyAttributes (10, sixtyThree));
    EXPECT_EQ (holder->inputCount, 64);

    // The definitions offer the holders and selectors at most 63 channels.
    auto* definition = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) C_nbuffer));
    ASSERT_NE (definition, nullptr);
    EXPECT_EQ (definition->inCountList.getLast(), 63);

    juce::String points;

    // One more input element than a block can have, matching the NUM_IN_IO of 65 below.
    for (int i = 0; i < 65; ++i)
        points << "<CN_IN DEF_ID=\"280018\" IDX=\"" << i << "\"/>";

    auto crafted = load (C_nbuffer, "<COMPONENT DEF_ID=\"800311\" NUM_IN=\"64\" NUM_IN_IO=\"65\" NUM_OUT_IO=\"64\" CH_OFFSET_DONE=\"TRUE\">"
                                    + points + "</COMPONENT>");
    ASSERT_NE (crafted, nullptr);
    EXPECT_LE (crafted->inputCount, 64);
    // The file asks for 64 channels and gets 63, the same limit that applies to edits. The read
    // itself still succeeds, with one log line.
    EXPECT_EQ (crafted->inputChannelCount, 63);
    EXPECT_EQ (countLog ("exceeds the 64 points per direction a block can have"), 1);
}

// The bridge is tried with no flag set and the feedback block with every flag set, the inputs
// least likely to give the expected answers.
TEST_F (XCTLModuleComponentTest, BridgesAlwaysAskForEvaluationAndFeedbackBlocksNever)
{
    auto* bridge = block (C_lin);
    auto* feedback = block (C_lfb);
    auto* gate = block (C_and);
    // The empty braces set every element to false; the other array has no such short form for true
    // and is filled below.
    bool none[300] {};
    bool all[300];
    std::fill (std::begin (all), std::end (all), true);

    EXPECT_TRUE (bridge->XneedToProcessModule (none));
    EXPECT_FALSE (feedback->XneedToProcessModule (all));
    EXPECT_FALSE (gate->XneedToProcessModule (none));
    // The gate has just declined the same all-false flags, so the change to true comes from this
    // call alone.
    gate->XinitializeProcessControl();
    EXPECT_TRUE (gate->XneedToProcessModule (none));   // update-pending
    EXPECT_TRUE (feedback->XcheckLinkLoop (gate, false, 1));
}

// Each entry ends in a colon and its start value. The fields before it hold the block's name and
// number, then the target, whose second field is the channel or 255.
TEST_F (XCTLModuleComponentTest, NetlistParametersAreWrittenPerChannelWithTheirTargetsAndStartValues)
{
    auto* gate = block (C_and, 2);
    auto* delay = block (800104, 1, 6);
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (42, 1);
    // Both blocks add to the same counters. The gate contributes 3 parameters, one for each of its
    // two channels and one under 255, and the delay contributes 4, of which 2 are polled.
    juce::uint32 parameters = 0, polled = 0;

    ASSERT_TRUE (gate->XwriteNetlistParam (netlist, parameters, polled));
    ASSERT_TRUE (delay->XwriteNetlistParam (netlist, parameters, polled));
    EXPECT_EQ (parameters, 3u + 4u);
    EXPECT_EQ (polled, 3u + 2u);

    juce::String section;

    // Entries are closed by zero bytes, which would end the string early, so they are made visible
    // as a bar.
    for (juce::uint32 i = 0; i < netlist.XgetParameterFill(); ++i)
        section << (netlist.XgetParameterSection()[i] == 0 ? '|' : (char) netlist.XgetParameterSection()[i]);

    for (auto pair : { "/CTL/AND____C/5/9/0/0/0:0", "/CTL/AND____C/5/9/1/0/0:0", "/CTL/AND____C/5/9/255/0/1:0",
                       "/CTL/LDELAY_C/6/0/255/0/2:200", "/CTL/LDELAY_C/6/9/0/0/1:0" })
        EXPECT_TRUE (section.contains (pair)) << pair << " in " << section;

    gate->definition = nullptr;
    EXPECT_FALSE (gate->XwriteNetlistParam (netlist, parameters, polled));
    EXPECT_EQ (countLog ("XCTLCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed"), 1);
}

TEST_F (XCTLModuleComponentTest, NumericConstantsKeepEveryDigitThroughSaveReopenAndNetlist)
{
    // The parameter section of a block's netlist, zero bytes shown as "|".
    const auto netlistOf = [] (XCTLCompilableComponent& b, juce::String& hash)
    {
        // A new netlist and new counters for each call, so text from one block cannot leak into
        // the next result.
        XDSPVarnelNetlist netlist;
        netlist.XinitializeNetlistHeader (42, 1);
        juce::uint32 parameters = 0, polled = 0;
        EXPECT_TRUE (b.XwriteNetlistParam (netlist, parameters, polled));
        // Handed out through the reference because the netlist is gone when the lambda returns.
        hash = netlist.XgenerateHash();
        juce::String section;

        for (juce::uint32 i = 0; i < netlist.XgetParameterFill(); ++i)
            section << (netlist.XgetParameterSection()[i] == 0 ? '|' : (char) netlist.XgetParameterSection()[i]);

        return section;
    };

    // Typed, saved, reopened and sent with every digit: six digits made 1234567 "1.23457e+06",
    // which reopens as 1234570.
    auto* constant = block (C_nconst, 5);
    // Covers seven significant digits, a plain fraction, a round number that must not turn into an
    // exponent, a small one that keeps its exponent, and seven digits after the point.
    const double typed[] = { 1234567.0, 0.5, 100000.0, 1e-05, 0.1234567 };

    for (int c = 0; c < 5; ++c)
        ASSERT_TRUE (constant->XgetCurrentValues()->XsetValue (9, (juce::uint8) c, 0, 0, typed[c]));

    auto reloaded = writeAndReload<XCTLCompilableComponent> (*constant, C_nconst, "constants.xml");
    ASSERT_NE (reloaded, nullptr);
    int exitCode = -1;
    // The value sits in a nested element, one per channel, so the root attribute helper cannot
    // reach it and the query picks channel 0.
    const auto stored = runProgram ({ "xmllint", "--xpath", "string(/COMPONENT/PRESET/DSP_V[@C='0']/@V)",
                                      folder.child ("constants.xml").getFullPathName() }, exitCode);
    EXPECT_EQ (stored.trim(), "1234567");

    for (int c = 0; c < 5; ++c)
    {
        juce::var value;
        ASSERT_TRUE (reloaded->XgetCurrentValues()->XgetValue (9, (juce::uint8) c, 0, 0, value));
        // Exact equality is intended: the stored text must give back the very same double.
        EXPECT_EQ ((double) value, typed[c]) << c;
    }

    juce::String hash;
    // The five entries are separated by semicolons and the last is followed by a carriage return.
    // The fields after the block number are the arguments given to XsetValue: 9, the channel, 0
    // and 0.
    EXPECT_EQ (netlistOf (*reloaded, hash), "/CTL/NCONST_C/5/9/0/0/0:1234567|;/CTL/NCONST_C/5/9/1/0/0:0.5|;/CTL/NCONST_C/5/9/2/0/0:100000|;"
                                            "/CTL/NCONST_C/5/9/3/0/0:1e-05|;/CTL/NCONST_C/5/9/4/0/0:0.1234567|\r");

    // A project saved before opens with the values it held and sends the netlist it sent, to
    // the byte and the hash.
    auto older = load (C_nconst, "<COMPONENT DEF_ID=\"800300\" COMP_ID=\"5\" NUM_OUT_IO=\"3\" NUM_IN=\"3\" DSP_TYPE=\"1\">"
                                 "<CN_OUT DEF_ID=\"280018\" GT=\"1\" PT=\"18\" IO=\"1\"/><CN_OUT DEF_ID=\"280018\" GT=\"1\" GI=\"1\" PT=\"18\" IO=\"1\" NU=\"1\"/>"
                                 "<CN_OUT DEF_ID=\"280018\" GT=\"1\" GI=\"2\" PT=\"18\" IO=\"1\" NU=\"2\"/><PRESET DEF_ID=\"230000\" ID=\"1000\">"
                                 "<DSP_V MT=\"9\" C=\"0\" A=\"0\" P=\"0\" VT=\"2\" V=\"1.23457e+06\"/><DSP_V MT=\"9\" C=\"1\" A=\"0\" P=\"0\" VT=\"2\" V=\"0.5\"/>"
                                 "<DSP_V MT=\"9\" C=\"2\" A=\"0\" P=\"0\" VT=\"2\" V=\"0.123457\"/></PRESET></COMPONENT>");
    ASSERT_NE (older, nullptr);
    juce::var value;
    ASSERT_TRUE (older->XgetCurrentValues()->XgetValue (9, 0, 0, 0, value));
    EXPECT_EQ ((double) value, 1234570.0);
    // 1234570 goes out as 1.23457e+06, while 1234567 above goes out in full. Writing the longer
    // form here would keep the value but change the bytes, and with them the hash.
    EXPECT_EQ (netlistOf (*older, hash), "/CTL/NCONST_C/5/9/0/0/0:1.23457e+06|;/CTL/NCONST_C/5/9/1/0/0:0.5|;/CTL/NCONST_C/5/9/2/0/0:0.123457|\r");
    EXPECT_EQ (hash, "84e3fcf5b882d4e289633f18df1c79d8") << "the hash the same element's netlist had before";
}
