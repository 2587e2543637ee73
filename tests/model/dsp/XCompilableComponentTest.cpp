/*
 * Exercises how components get hop counts, how buffer ids are assigned and reused, how link loops
 * are found, and how presets survive loading, saving and cloning. Compiling goes in two stages:
 * XcompileObject spreads hop counts along the links, then XassignIOBuffer hands out ids hop by
 * hop. The second stage uses allocators reached through static pointers, which an
 * XIOBufferAllocatorScope must hold. Tests that sequence by hand therefore reset the compile state
 * first, and those that assign buffers open a scope.
 */
#include "model/dsp/DSPFixtures.h"

using namespace DSPFixtures;

// Adds a small compile driver and two buffer readers to the shared fixture, which supplies
// document, add and connect.
class XCompilableComponentTest : public CompilableTest
{
protected:
    /** Runs the sequencing and assignment as the schematic compiler does: initialise, sequence
        from the modules that start the flow, then assign hop level by hop level in child order. */
    juce::Array<TestCompilable*> compile (XUniqueAudioIOBufferID& audio, XUniqueLogicIOBufferID& logic,
                                          juce::uint16& highestAudio, juce::uint16& highestLogic)
    {
        // Holds the static allocator pointers until this function returns; calls made afterwards
        // find them null again.
        XIOBufferAllocatorScope scope (&audio, &logic);
        EXPECT_TRUE (scope.XisHeld());
        juce::Array<TestCompilable*> modules, sequence;

        for (auto* child : document->children)
            if (auto* m = dynamic_cast<TestCompilable*> (child))
                modules.add (m);

        // Every module is reset before the first one is sequenced, because sequencing one module
        // also reaches those after it.
        for (auto* m : modules)
            m->resetCompileState();

        for (auto* m : modules)
        {
            bool anyConnected = false;

            for (auto* p : m->inputPoints)
                anyConnected = anyConnected || (p != nullptr && p->connected);

            // A module with connected inputs is left out here, as it is reached from its sources.
            // The result is ignored: false can just mean that a destination still waits for
            // another source.
            if (m->XisSource() || m->inputCount == 0 || ! anyConnected)
                m->XcompileObject();
        }

        // Outputs move to the last hop, whatever their distance from the source. The buffers they
        // read therefore stay in use until the end.
        for (auto* m : modules)
            if (m->XisOutput())
                m->hopCount = modules.size();

        // A chain of n modules needs at most n hops, so the module count is a sufficient bound. A
        // module left at hop -1 is never picked and makes the sequence shorter than the list.
        for (int hop = 1; hop <= modules.size() && sequence.size() < modules.size(); ++hop)
        {
            for (auto* m : modules)
            {
                if (m->hopCount != hop)
                    continue;

                // Must be set before the assignment, which otherwise only logs and gives out no
                // ids.
                m->readyForAssignment = true;
                sequence.add (m);
                m->XassignIOBuffer (hop, highestAudio, highestLogic);
            }
        }

        return sequence;
    }

    // Reads the id from an output point; the point must exist and be compilable, as the cast is
    // not checked.
    static juce::uint16 outBuffer (XCompilableComponent* m, int i) { return dynamic_cast<XCompilableIO*> (m->outputPoints[i])->bufferID; }
    static juce::uint16 inBuffer (XCompilableComponent* m, int i)  { return dynamic_cast<XCompilableIO*> (m->inputPoints[i])->bufferID; }
};

TEST_F (XCompilableComponentTest, SequencingGivesEachModuleOneHopMoreThanItsHighestInput)
{
    auto* source = add (sourceID);
    auto* a = add (gainID);
    auto* b = add (gainID);
    auto* c = add (gainID);
    auto* mixer = add (mixerID, 2, 1);
    auto* loose = add (gainID);   // no connected input: starts the flow itself

    connect (source, 0, a, 0);
    connect (a, 0, b, 0);
    connect (b, 0, c, 0);
    connect (a, 0, mixer, 0);
    connect (c, 0, mixer, 1);

    for (auto* child : document->children)
        dynamic_cast<TestCompilable*> (child)->resetCompileState();

    // The mixer's second input is not sequenced yet: it cannot be sequenced.
    a->compiled = true;
    dynamic_cast<XCompilableIO*> (mixer->inputPoints[0])->hopCount = 3;
    EXPECT_FALSE (mixer->XcompileObject());
    EXPECT_EQ (mixer->hopCount, -1);
    EXPECT_FALSE (mixer->inputHopCountKnown);
    a->compiled = false;

    // This one call numbers the whole connected group: a, b and c follow at 2, 3 and 4. The mixer
    // reads a at 2 and c at 4, and the higher one counts, which gives 5.
    EXPECT_TRUE (source->XcompileObject());
    EXPECT_TRUE (loose->XcompileObject());
    EXPECT_EQ (source->hopCount, 1);
    EXPECT_EQ (a->hopCount, 2);
    EXPECT_EQ (b->hopCount, 3);
    EXPECT_EQ (c->hopCount, 4);
    EXPECT_EQ (mixer->hopCount, 5);
    EXPECT_EQ (loose->hopCount, 1);

    // A sequenced module changes nothing when asked again.
    mixer->hopCount = 99;
    EXPECT_TRUE (mixer->XcompileObject());
    EXPECT_EQ (mixer->hopCount, 99);
}

TEST_F (XCompilableComponentTest, ModuleWaitingForAnInputIsSequencedWhenItsLastSourceFinishes)
{
    auto* first = add (sourceID);
    auto* second = add (sourceID);
    auto* mixer = add (mixerID, 2, 1);
    auto* after = add (gainID);
    connect (first, 0, mixer, 0);
    connect (second, 0, mixer, 1);
    connect (mixer, 0, after, 0);

    for (auto* child : document->children)
        dynamic_cast<TestCompilable*> (child)->resetCompileState();

    // The mixer still lacks its second input, so the failure travels back and leaves the first
    // source unfinished as well.
    EXPECT_FALSE (first->XcompileObject());
    EXPECT_FALSE (first->compiled);
    EXPECT_FALSE (dynamic_cast<XCompilableIO*> (first->outputPoints[0])->destinationsCompiled);
    EXPECT_EQ (mixer->hopCount, -1);

    // With both inputs known, the mixer gets 1 + 1 = 2 and the module behind it 3, within this
    // same call.
    EXPECT_TRUE (second->XcompileObject());
    EXPECT_EQ (mixer->hopCount, 2);
    EXPECT_EQ (after->hopCount, 3);

    // The first source is tried again and now finds its destinations done.
    EXPECT_TRUE (first->XcompileObject());
}

TEST_F (XCompilableComponentTest, BuffersAreReusedOnceEveryReaderHasItsOwnOutputs)
{
    auto* source = add (sourceID);
    auto* a = add (gainID);
    auto* b = add (gainID);
    auto* c = add (gainID);
    auto* sink = add (sinkID);
    auto* fanned = add (sinkID);
    connect (source, 0, a, 0);
    connect (a, 0, b, 0);
    connect (b, 0, c, 0);
    connect (c, 0, sink, 0);
    connect (source, 0, fanned, 0);   // the source's buffer is read by the last hop too

    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    juce::uint16 highestAudio = 0, highestLogic = 0;
    // Six modules put both sinks at hop 6, so fanned reads the source's buffer long after a has
    // done so.
    auto sequence = compile (audio, logic, highestAudio, highestLogic);

    ASSERT_EQ (sequence.size(), 6);
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, nullptr);

    // source 4098 (held until the fanned sink is assigned), a 4099, b 4100 (a's buffer is free
    // again once b has its own), c 4099.
    EXPECT_EQ (outBuffer (source, 0), 4098);
    EXPECT_EQ (outBuffer (a, 0), 4099);
    // While b is given its output it still reads 4099, and 4098 is held for the fanned sink, so a
    // third id is needed.
    EXPECT_EQ (outBuffer (b, 0), 4100);
    EXPECT_EQ (outBuffer (c, 0), 4099);
    EXPECT_EQ (inBuffer (sink, 0), 4099);
    EXPECT_EQ (inBuffer (fanned, 0), 4098);
    // This is the highest id ever given out. It stays at 4100 although the allocator's own largest
    // id has dropped back to 4098 after the releases.
    EXPECT_EQ (highestAudio, 4100);
    EXPECT_TRUE (source->released.contains (4098));
    EXPECT_EQ (audio.XgetLargestIOBufferID(), 4098);

    // Assignment at another hop does nothing; before the driver took the module it only logs.
    b->readyForAssignment = false;
    b->XassignIOBuffer (1, highestAudio, highestLogic);
    EXPECT_EQ (countLog ("XCompilableComponent::XassignIOBuffer: Module not ready for assignment"), 0);
    b->XassignIOBuffer (b->hopCount, highestAudio, highestLogic);
    EXPECT_EQ (countLog ("XCompilableComponent::XassignIOBuffer: Module not ready for assignment"), 1);
}

TEST_F (XCompilableComponentTest, UnconnectedPointsTakeTheEmptyBuffersOfTheirType)
{
    auto* logicModule = add (logicID);
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    // The logic ids differ from the audio ids, so a point served by the wrong allocator would show
    // at once.
    XUniqueVarnelLogicIOBufferID logic (100, 101, 102);
    juce::uint16 highestAudio = 0, highestLogic = 0;
    compile (audio, logic, highestAudio, highestLogic);

    EXPECT_EQ (logicModule->hopCount, 1);
    EXPECT_EQ (inBuffer (logicModule, 0), 100);
    EXPECT_EQ (outBuffer (logicModule, 0), 101);
    // Both outputs share 101: the empty buffer is common to all unconnected outputs and is not
    // reserved for one point.
    EXPECT_EQ (outBuffer (logicModule, 1), 101);
    EXPECT_EQ (highestLogic, 101);
    EXPECT_EQ (highestAudio, 0);
}

TEST_F (XCompilableComponentTest, OnlyOneCompileHoldsTheAllocators)
{
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    {
        XIOBufferAllocatorScope outer (&audio, &logic);
        ASSERT_TRUE (outer.XisHeld());
        // The pointers are already taken, so the second scope gets nothing, even with the very
        // same allocators.
        XIOBufferAllocatorScope inner (&audio, &logic);
        EXPECT_FALSE (inner.XisHeld());
    }
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, nullptr);
    EXPECT_EQ (XCompilableComponent::C_logicIOBufferSequencePtr, nullptr);
}

TEST_F (XCompilableComponentTest, LinkLoopCheckFindsTheTargetDownstreamOnly)
{
    auto* a = add (gainID);
    auto* b = add (gainID);
    auto* c = add (gainID);
    connect (a, 0, b, 0);
    connect (b, 0, c, 0);

    // False means that the target was found, and a module counts as its own target. True means
    // that it does not lie downstream: nothing follows c, so a is not found from there. Each
    // separate question gets a new mark.
    EXPECT_FALSE (a->XcheckLinkLoop (a, false, 1));
    EXPECT_TRUE (c->XcheckLinkLoop (a, false, 2));
    EXPECT_FALSE (a->XcheckLinkLoop (c, false, 3));

    // With the same pass mark a module is walked once: the second check stops at once.
    EXPECT_TRUE (a->XcheckLinkLoop (document.get(), false, 4));
    EXPECT_EQ (c->linkLoopMark, 4u);
    // c does lie downstream of a, yet the answer is true, because a already carries mark 4 and is
    // not walked again. A caller that reuses a mark for an unrelated check gets such a stale
    // answer.
    EXPECT_TRUE (a->XcheckLinkLoop (c, false, 4));
}

TEST_F (XCompilableComponentTest, LongChainsSequenceAndCheckWithoutCallDepth)
{
    // The steps run on a thread with a small stack: one nested call per module of the chain
    // would overflow it long before the end.
    constexpr int length = 3000;
    XLogger::C_CurrentLogLevel = XLOG_ERROR;
    auto* first = add (sourceID);
    XCompilableComponent* previous = first;

    // Starts at 1 because the source is already in the chain, so the last module ends at hop 3000.
    for (int i = 1; i < length; ++i)
    {
        auto* next = add (gainID, 1, 1, "C" + juce::String (i));
        ASSERT_NE (next, nullptr);
        ASSERT_NE (connect (previous, 0, next, 0), nullptr);
        previous = next;
    }

    for (auto* child : document->children)
        dynamic_cast<TestCompilable*> (child)->resetCompileState();

    // 128 KB shared by 3000 nested calls would leave about 43 bytes for each.
    struct SmallStack : juce::Thread
    {
        explicit SmallStack (std::function<void()> f) : juce::Thread ("small stack", 128 * 1024), work (std::move (f)) {}
        void run() override { work(); }
        std::function<void()> work;
    };

    // Each flag starts with the opposite of its expected value, so work that never ran cannot
    // pass. The expectations themselves are checked after the thread has ended.
    bool loopFromEnd = false, loopFromStart = true, sequenced = false;
    juce::uint16 a = 0, b = 0;
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);

    SmallStack thread ([&]
    {
        loopFromEnd = previous->XcheckLinkLoop (first, false, 7);
        // This is the long walk: the target is the last module, so the check passes along the
        // whole chain.
        loopFromStart = first->XcheckLinkLoop (previous, false, 8);
        sequenced = first->XcompileObject();

        XIOBufferAllocatorScope scope (&audio, &logic);

        // Children were added in chain order, so each module is assigned after the one it reads
        // from.
        for (auto* child : document->children)
        {
            auto* m = dynamic_cast<TestCompilable*> (child);
            m->readyForAssignment = true;
            m->XassignIOBuffer (m->hopCount, a, b);
        }
    });

    thread.startThread();
    ASSERT_TRUE (thread.waitForThreadToExit (60000));

    EXPECT_TRUE (loopFromEnd);
    EXPECT_FALSE (loopFromStart);
    EXPECT_TRUE (sequenced);
    EXPECT_EQ (previous->hopCount, length);

    // Two buffers serve the whole chain.
    EXPECT_EQ (a, 4099);
}

TEST_F (XCompilableComponentTest, LoadPlacesPresetsByIDAndRefusesForeignOrBadChildren)
{
    // One load: the child elements, whether it succeeds, whether the current value is -3, what
    // slot 70 holds and which message is logged.
    struct Case { int dspType; const char* children; bool loads; bool currentIsMinus3; int slotSeventy; const char* log; };
    // slotSeventy: the value slot 70 holds, 0 for no preset there.
    const Case cases[] = {
        { 0, "<PRESET ID=\"70\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"-3\"/></PRESET>", true, true, 0, nullptr },
        { 1, "<PRESET ID=\"70\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"-3\"/></PRESET>", true, false, -3, nullptr },
        // Slot 70 beside current values of its own is a stored preset, whichever comes first.
        { 0, "<PRESET ID=\"1000\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"-3\"/></PRESET><PRESET ID=\"70\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"-9\"/></PRESET>", true, true, -9, nullptr },
        { 0, "<PRESET ID=\"70\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"-9\"/></PRESET><PRESET ID=\"1000\"><DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"-3\"/></PRESET>", true, true, -9, nullptr },
        { 1, "<PRESET ID=\"200\"/>", false, false, 0, "XCompilableComponent->XloadXML: Invalid Preset id:200" },
        { 1, "<EDIT_ATTR DEF_ID=\"2\"/>", false, false, 0, "XCompilableComponent->XloadXML: Error loading Editing Attriubte!" },
        { 1, "<EDIT_ATTR/>", false, false, 0, "XCompilableComponent->XloadXML: Error loading Editing Attriubte!" },
    };

    for (auto& c : cases)
    {
        // Cleared for each case, since two of them expect the same message exactly once.
        clearLog();
        auto xml = juce::String ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"1\" NUM_OUT=\"1\" DSP_TYPE=\"") + juce::String (c.dspType) + "\">" + c.children + "</COMPONENT>";
        auto element = juce::parseXML (xml);
        auto module = XObjectFactory::XcreateOwned<TestCompilable> (gainID, document.get());
        ASSERT_NE (module, nullptr);

        EXPECT_EQ (module->XloadXML (element.get()), c.loads) << xml;
        // Checked before the failing cases are left, so the type must be read even when a child is
        // refused.
        EXPECT_EQ (module->dspType, c.dspType);

        if (c.log != nullptr)
        {
            EXPECT_EQ (countLog (c.log), 1) << c.log;
        }

        if (! c.loads)
            continue;

        juce::var out;
        ASSERT_NE (module->XgetCurrentValues(), nullptr);
        // Values that came from preset 70 are renumbered too: the current values always carry id
        // 1000.
        EXPECT_EQ (module->XgetCurrentValues()->presetID, 1000);
        EXPECT_EQ (module->XgetCurrentValues()->XgetValue (0, 0, 0, 0, out) && (int) out == -3, c.currentIsMinus3);
        auto* seventy = module->XgetPreset (70);
        EXPECT_EQ (seventy != nullptr, c.slotSeventy != 0) << xml;

        if (seventy != nullptr)
        {
            EXPECT_EQ (seventy->presetID, 70);
            EXPECT_TRUE (seventy->XgetValue (0, 0, 0, 0, out) && (int) out == c.slotSeventy) << xml;
        }
    }
}

TEST_F (XCompilableComponentTest, LoadWithoutCurrentValuesBuildsDefaultsAndWithThemKeepsThem)
{
    auto without = XObjectFactory::XcreateOwned<TestCompilable> (gainID, document.get());
    auto element = juce::parseXML ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"3\" NUM_OUT=\"3\" DSP_TYPE=\"1\"/>");
    ASSERT_TRUE (without->XloadXML (element.get()));
    ASSERT_NE (without->XgetCurrentValues(), nullptr);
    EXPECT_EQ (without->XgetCurrentValues()->XgetValueCount(), 4);   // Gain on 3 channels, Mute once
    EXPECT_EQ (without->currentValueInputCount, 3);

    auto with = XObjectFactory::XcreateOwned<TestCompilable> (gainID, document.get());
    element = juce::parseXML ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"2\" NUM_OUT=\"1\" DSP_TYPE=\"1\">"
                              "<PRESET ID=\"1000\"><DSP_V MT=\"0\" C=\"7\" A=\"0\" P=\"0\" V=\"1\"/></PRESET></COMPONENT>");
    ASSERT_TRUE (with->XloadXML (element.get()));
    // The stored value names channel 7 of a two-channel module and is kept all the same; no
    // defaults are added beside it.
    EXPECT_EQ (with->XgetCurrentValues()->XgetValueCount(), 1);
    EXPECT_EQ (with->currentValueInputCount, 2);
    EXPECT_EQ (with->currentValueOutputCount, 1);
    // Two parameters are counted although a single value was stored, so this number does not come
    // from the values.
    EXPECT_EQ (with->currentValueParameterCount, 2);
}

TEST_F (XCompilableComponentTest, SavedModuleReloadsAndRewritesIdentically)
{
    // The name contains characters that XML must escape, so a missing escape would break the
    // reload or the comparison.
    auto* gain = add (gainID, 2, 2, "Gain & <1>");
    gain->dspType = 1;
    gain->XgetCurrentValues()->XsetValue (0, 1, 0, 0, juce::var (-200));
    gain->XgetCurrentValues()->XsetValue (0, 255, 0, 1, juce::var (true));
    // The slot has to be created first, because XgetPreset gives null for an empty one. Slot 199
    // is left without values to show that an empty preset is saved as well.
    gain->xcreateEmptyPreset (0);
    gain->XgetPreset (0)->XcopyPreset (gain->XgetCurrentValues());
    gain->xcreateEmptyPreset (199);
    auto attributes = std::make_unique<XComponentEditingAttributes>();
    attributes->objectID = 231000;
    gain->editingAttributes = std::move (attributes);

    auto first = writeElement (*gain, "first.xml").loadFileAsString();
    auto reloaded = writeAndReload<TestCompilable> (*gain, gainID, "first.xml");
    ASSERT_NE (reloaded, nullptr);
    EXPECT_NE (reloaded->XgetPreset (0), nullptr);
    EXPECT_NE (reloaded->XgetPreset (199), nullptr);
    EXPECT_EQ (reloaded->XgetPreset (1), nullptr);
    EXPECT_EQ (reloaded->dspType, 1);
    // Comparing the two texts covers every attribute written, including those not checked one by
    // one above.
    EXPECT_EQ (writeElement (*reloaded, "second.xml").loadFileAsString(), first);

    // Without children the element holds the points only.
    auto file = folder.child ("bare.xml");
    {
        // The stream lives in its own block, so it is flushed and closed before the file is read.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (gain->XupdateXML (&stream, false, false, false));
    }
    auto bare = file.loadFileAsString();
    EXPECT_FALSE (bare.contains ("<PRESET"));
    EXPECT_FALSE (bare.contains ("<EDIT_ATTR"));
    EXPECT_TRUE (bare.contains (" DSP_TYPE=\"1\""));
}

TEST_F (XCompilableComponentTest, CloneCopiesPresetsSlotBySlot)
{
    auto* source = add (gainID, 1, 1);
    auto* target = add (gainID, 1, 1);
    source->dspType = 2;
    source->numFrequencyBands = 3;
    source->xcreateEmptyPreset (4);
    source->XgetPreset (4)->XsetValue (0, 0, 0, 0, juce::var (12));
    // Exists only in the target and must be gone after the clone: empty source slots clear the
    // target's instead of being skipped.
    target->xcreateEmptyPreset (5);

    source->XobjectClone (target, true);
    EXPECT_EQ (target->dspType, 2);
    EXPECT_EQ (target->numFrequencyBands, 3);
    ASSERT_NE (target->XgetPreset (4), nullptr);
    EXPECT_EQ (target->XgetPreset (4)->presetID, 4);
    EXPECT_EQ (target->XgetPreset (5), nullptr);
    ASSERT_NE (target->XgetCurrentValues(), nullptr);
    EXPECT_EQ (target->XgetCurrentValues()->XgetValueCount(), source->XgetCurrentValues()->XgetValueCount());
    // The values are equal in number but held in separate objects, so editing one module leaves
    // the other alone.
    EXPECT_NE (target->XgetCurrentValues(), source->XgetCurrentValues());

    XComponentEditingAttributes other;
    source->XobjectClone (&other, true);
    EXPECT_EQ (countLog ("XCompilableComponent::XobjectClone: Invalid object type!"), 1);
}
