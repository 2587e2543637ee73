/*
 * Runs the compile steps of DSP modules by hand on small schematics and checks what each step
 * leaves behind. The helper sequence takes the schematic's modules through initialisation,
 * compilation and ordering under a pair of buffer allocators; the tests then use that order for
 * counting per core and for renumbering buffers. Counters, maps and next IDs are passed by
 * reference and add up from module to module, so their starting values matter. Renumbering needs
 * two full passes, first for buffers that cross cores and then for the rest.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/dsp/QueltoDSP.h"

using namespace DSPFixtures;

class XDSPModuleCompilationTest : public SchematicTest
{
protected:
    XDSPCompilableComponent* add (QueltoObjectID id, int inputs = 1, int outputs = 1, int core = 0)
    {
        auto* m = addModule<XDSPCompilableComponent> (id, inputs, outputs);

        if (m != nullptr)
            m->coreNumber = core;

        return m;
    }

    /** Initialises, sequences and assigns every module of the schematic as the compiler does. */
    juce::Array<XDSPCompilableComponent*> sequence (XUniqueAudioIOBufferID& audio, XUniqueLogicIOBufferID& logic)
    {
        XIOBufferAllocatorScope scope (&audio, &logic);
        juce::Array<XDSPCompilableComponent*> modules, order;
        juce::uint16 moduleCount = 0, pins = 0, a = 0, b = 0;

        for (auto* child : document->children)
            if (auto* m = dynamic_cast<XDSPCompilableComponent*> (child))
                if (m->XcompileInitialization (moduleCount, pins))
                    modules.add (m);

        // Initialisation resets hop counts and flags, so it has to be over for all modules before
        // the first one is compiled.
        for (auto* m : modules)
            m->XcompileObject();

        int count = 0;

        // A chain cannot have more hops than there are modules, which bounds the loop; it ends
        // sooner once count shows that every module has its place.
        for (int hop = 1; hop <= moduleCount && count < modules.size(); ++hop)
            for (auto* m : modules)
                m->XfillInSequenceArray (hop, order, count, a, b);

        return order;
    }

    static juce::uint16 outBuffer (XCompilableComponent* m, int i) { return dynamic_cast<XCompilableIO*> (m->outputPoints[i])->bufferID; }
};

TEST_F (XDSPModuleCompilationTest, InitialisationCountsModulesAndPinsAndResetsEverything)
{
    struct Case { QueltoObjectID id; int inputs, outputs; int pins; };
    const Case cases[] = {
        { sinkID, 2, 0, 2 + 2 + 1 },     // no outputs: the inputs count twice
        { mixerID, 3, 4, 3 + 4 + 1 },
        { sourceID, 3, 0, 3 + 3 + 1 },   // no inputs: the outputs count twice
    };

    for (auto& c : cases)
    {
        auto* m = add (c.id, c.inputs, c.outputs);
        m->hopCount = 7;
        // Stale values in the fields make the reset visible.
        m->compiled = m->readyForAssignment = true;
        m->mips = 900;
        m->mipsPercentage = 9;
        // Starting pins at 0xFFFF shows the 16-bit wrap: the sink adds 2 + 2 + 1 = 5 and leaves 4.
        juce::uint16 modules = 10, pins = 0xFFFF;

        ASSERT_TRUE (m->XcompileInitialization (modules, pins));
        EXPECT_EQ (modules, 11);
        EXPECT_EQ (pins, (juce::uint16) (0xFFFF + c.pins));
        EXPECT_EQ (m->hopCount, -1);
        EXPECT_FALSE (m->compiled || m->readyForAssignment);
        EXPECT_EQ (m->mips, 0u);
        EXPECT_EQ (m->mipsPercentage, 0.0);
    }

    // Without a DSP definition nothing is counted.
    auto* orphan = add (gainID);
    orphan->definition = nullptr;
    juce::uint16 modules = 0, pins = 0;
    EXPECT_FALSE (orphan->XcompileInitialization (modules, pins));
    EXPECT_EQ (modules, 0);
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XcompileInitialization: Connot obtain module definition!"), 1);

    // A declared count beside a list of another length is only logged; a declared count of 0
    // leaves the list alone.
    auto* gain = add (gainID, 2, 2);
    gain->outputCount = 3;
    EXPECT_TRUE (gain->XcompileInitialization (modules, pins));
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XcompileInitialization: Output point array size invalid"), 1);
    gain->inputCount = 0;
    gain->outputCount = 2;
    EXPECT_TRUE (gain->XcompileInitialization (modules, pins));
    EXPECT_TRUE (gain->inputHopCountKnown);
    // This shorter text also matches the message logged before, so 1 means the second run added
    // none.
    EXPECT_EQ (countLog ("point array size invalid"), 1);

    // A point that holds a foreign link stops the initialisation.
    auto* source = add (sourceID);
    XLink foreign;
    source->outputPoints[0]->outputLinks.add (&foreign);
    EXPECT_FALSE (source->XcompileInitialization (modules, pins));
    // foreign is a local object, so the point must give it up before the test ends.
    source->outputPoints[0]->outputLinks.removeLast();
    EXPECT_EQ (countLog ("XCompilableIO::XcompileInitialization: Error initialize link object"), 1);
}

TEST_F (XDSPModuleCompilationTest, SequencedModulesTakeBuffersAndCountOnTheirCores)
{
    auto* source = add (sourceID, 1, 1);
    auto* gain = add (gainID, 1, 1, 1);
    auto* sink = add (sinkID, 1, 1, 1);
    connect (source, 0, gain, 0);
    connect (gain, 0, sink, 0);

    // The arguments are the empty input buffer, the empty output buffer and the first ID to hand
    // out.
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    auto order = sequence (audio, logic);
    ASSERT_EQ (order.size(), 3);
    EXPECT_EQ (order[0], source);
    EXPECT_EQ (order[2], sink);

    // Another hop level leaves the sequence as it is.
    int count = 3;
    juce::uint16 a = 0, b = 0;
    source->XfillInSequenceArray (2, order, count, a, b);
    EXPECT_EQ (count, 3);

    std::vector<juce::uint16> modules (3, 0), pins (3, 0);

    for (auto* m : order)
        EXPECT_TRUE (m->XupdateModuleCountAndIOPin (modules, pins));

    // Core 0 has the source alone and core 1 the gain and the sink. Each module has 3 pins: the
    // gain 1 + 1 + 1, the one-sided source and sink their single side twice plus 1.
    EXPECT_EQ (modules, (std::vector<juce::uint16> { 1, 2, 0 }));
    EXPECT_EQ (pins, (std::vector<juce::uint16> { 3, 6, 0 }));

    // A core number the counters do not have is logged, not written.
    sink->coreNumber = 5;
    EXPECT_TRUE (sink->XupdateModuleCountAndIOPin (modules, pins));
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XupdateModuleCountAndIOPin: Invalid core number :5"), 1);
}

TEST_F (XDSPModuleCompilationTest, BuffersCrossingCoresAreNumberedFirstAndEachOnce)
{
    // core 0: a fans out to b and c on core 1; d's first link stays on core 0, its second
    // crosses; e feeds only its own core.
    auto* a = add (sourceID, 1, 1, 0);
    auto* b = add (gainID, 1, 1, 1);
    auto* c = add (gainID, 1, 1, 1);
    auto* d = add (sourceID, 1, 1, 0);
    auto* local = add (sinkID, 1, 1, 0);
    auto* remote = add (sinkID, 1, 1, 1);
    auto* e = add (sourceID, 1, 1, 0);
    auto* own = add (sinkID, 1, 1, 0);
    connect (a, 0, b, 0);
    connect (a, 0, c, 0);
    connect (d, 0, local, 0);
    connect (d, 0, remote, 0);
    connect (e, 0, own, 0);

    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    auto order = sequence (audio, logic);
    ASSERT_EQ (order.size(), 8);

    // The two empty buffers map to themselves from the start, so neither pass gives them a new
    // number.
    XDSPCompilableComponent::XRemapTable audioMap { { 4096, 4096 }, { 4097, 4097 } }, logicMap;
    juce::uint16 nextAudio = 4098, nextLogic = 4098;

    // The first pass must be finished for all modules before the second starts; that keeps the
    // crossing buffers in one block, here 4098 for a and 4099 for d. The two links of a lead from
    // one buffer and take one number.
    for (auto* m : order)
        m->XreMapInterCoreIOBuffers (audioMap, nextAudio, logicMap, nextLogic);

    EXPECT_EQ (nextAudio, 4100);
    // Lookups use the ID as a signed 16-bit key, so one from 0x8000 up turns negative.
    EXPECT_EQ (audioMap[(juce::int16) outBuffer (a, 0)], 4098);
    EXPECT_EQ (audioMap[(juce::int16) outBuffer (d, 0)], 4099);
    // count is used since operator[] would insert an entry for e, and the second pass would then
    // take its buffer as already numbered.
    EXPECT_EQ (audioMap.count ((juce::int16) outBuffer (e, 0)), 0u);

    for (auto* m : order)
        m->XreMapOtherIOBuffers (audioMap, nextAudio, logicMap, nextLogic);

    // e's buffer and the gains' outputs (unconnected: the empty buffer, already known) follow.
    EXPECT_EQ (audioMap[(juce::int16) outBuffer (e, 0)], 4100);
    EXPECT_EQ (audioMap[(juce::int16) outBuffer (a, 0)], 4098);
    EXPECT_EQ (audioMap[4097], 4097);
    EXPECT_TRUE (logicMap.empty());
}
