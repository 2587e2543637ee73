/*
 * Checks the binary records that XwriteNetlistData appends to a netlist, one record per module. A
 * record is a row of 16-bit words: module ID, input count, output count and band count, then the
 * buffer numbers of the pins. The tests set buffer numbers on the module's points, write the
 * record into the block of the module's core and read the words back. Physical modules with card
 * or converter channels also take numbers from the allocators that a scope object makes current
 * during the write.
 */
#include "model/dsp/DSPFixtures.h"

#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/QueltoDSP.h"

using namespace DSPFixtures;

class XNetlistRecordTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        const juce::String counts = " IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"";
        addDSPDefinition ("<DEFINITION ID=\"11\" NAME=\"MatrixM\"><IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"137\" NAME=\"KRXNIN\" IS_SIGNAL_OUTPUT=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\" IS_KRX_NETWORK_IO=\"TRUE\">"
                          "<IO G_1_T_0_IN=\"1\"" + counts + "/></DEFINITION>");
        // Type 1 points carry logic and type 0 points audio; the tests tell them apart by bit 15
        // of the written number.
        addDSPDefinition ("<DEFINITION ID=\"119\" NAME=\"OutLVrn\" IS_SIGNAL_OUTPUT=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\">"
                          "<IO G_1_T_1_IN=\"1\" G_1_T_15_OUT=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"116\" NAME=\"InAVrn\" IS_SIGNAL_SOURCE=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\">"
                          "<IO G_1_T_14_IN=\"1\" G_1_T_0_OUT=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"65527\" NAME=\"ACardIn\" IS_PHYSICAL_IO=\"TRUE\" NO_PRESET=\"TRUE\"><IO G_1_T_14_OUT=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"3\" NAME=\"InAnlg\" IS_SIGNAL_SOURCE=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_0_OUT=\"1\" G_1_T_1_OUT=\"1\"" + counts + "/></DEFINITION>");
    }

    template <typename T = XDSPCompilableComponent>
    T* add (QueltoObjectID id, int inputs, int outputs, int type = 1)
    {
        auto* m = addModule<T> (id, inputs, outputs);

        if (m != nullptr)
            m->dspType = type;

        return m;
    }

    /** Sets the buffers of the module's points: inputs from inBase, outputs from outBase. */
    static void buffers (XCompilableComponent& m, int inBase, int outBase)
    {
        // The number follows the position in the list, so a point of another class is skipped but
        // still uses up its number.
        for (int i = 0; i < m.inputPoints.size(); ++i)
            if (auto* p = dynamic_cast<XCompilableIO*> (m.inputPoints[i]))
                p->bufferID = (juce::uint16) (inBase + i);

        for (int i = 0; i < m.outputPoints.size(); ++i)
            if (auto* p = dynamic_cast<XCompilableIO*> (m.outputPoints[i]))
                p->bufferID = (juce::uint16) (outBase + i);
    }

    /** The 16-bit words of core block c from the first record on. */
    static juce::Array<int> words (XDSPQueltoNetlist& netlist, int core = 0)
    {
        juce::Array<int> result;
        // Each core has its own block of equal size in one buffer, and the write position is kept
        // per core.
        const auto* block = netlist.XgetBuffer() + core * netlist.XgetBlockSize();

        // Records start at byte 24. If nothing was written to the core, the position gives no
        // further bytes and the result is empty.
        for (int at = 24; at < netlist.XgetNetlistPos ((juce::uint32) core); at += 2)
            result.add ((block[at] << 8) | block[at + 1]);

        return result;
    }

    // Old buffer number to new one, for netlists with several cores. The single-core tests pass
    // them empty.
    XDSPCompilableComponent::XRemapTable audioMap, logicMap;
};

TEST_F (XNetlistRecordTest, RecordsCarryTypeCountsBandsAndPinsByGroup)
{
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);

    auto* mixer = add (11, 4, 2);
    mixer->numFrequencyBands = 3;
    buffers (*mixer, 0x1000, 0x1234);
    // The return value is the byte position after the record: ten words of two bytes after the
    // first 24 bytes give 44.
    EXPECT_EQ (mixer->XwriteNetlistData (&netlist, false, audioMap, logicMap), 24 + 2 * 10);
    EXPECT_EQ (words (netlist), (juce::Array<int> { 11, 4, 2, 3, 0x1000, 0x1001, 0x1002, 0x1003, 0x1234, 0x1235 }));

    // On one core buffers keep their numbers, logic ones marked with bit 15.
    XDSPVarnelNetlist logic;
    logic.XinitializeNetlistHeader (1, 1);
    auto* out = add (119, 1, 0);
    buffers (*out, 0x1234, 0);
    // The allocators are declared before the scope that refers to them, so they are destroyed
    // after it.
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logicBuffers (0x0F00, 0x0F01, 0x0F02);
    XIOBufferAllocatorScope scope (&audio, &logicBuffers);
    out->XwriteNetlistData (&logic, false, audioMap, logicMap);

    // A logic channel without a card: the logic allocator's empty output, marked.
    EXPECT_EQ (words (logic), (juce::Array<int> { 119, 1, 1, 0, 0x9234, 0x8F01 }));
}

TEST_F (XNetlistRecordTest, MultiCoreRecordsRenumberBuffersFrom0x1000)
{
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 3);

    auto* mixer = add (11, 2, 1);
    // Selects the block the record goes to; the checks below expect it in block 1 and nothing in
    // block 0.
    mixer->coreNumber = 1;
    auto* in0 = dynamic_cast<XCompilableIO*> (mixer->inputPoints[0]);
    auto* in1 = dynamic_cast<XCompilableIO*> (mixer->inputPoints[1]);
    auto* out = dynamic_cast<XCompilableIO*> (mixer->outputPoints[0]);
    in0->bufferID = 0x0FFF;       // below 0x1000: unchanged even when the map knows it
    in1->bufferID = 0x1005;       // not in the map: 0
    out->bufferID = 0x1006;
    // The entry for 0x0FFF is there to be ignored: if the lower bound were not respected, 0x0100
    // would appear in the record.
    audioMap = { { 0x0FFF, 0x0100 }, { 0x1006, 0x1001 } };

    mixer->XwriteNetlistData (&netlist, true, audioMap, logicMap);
    // Seven words are 14 bytes, so the last 0 is padding, while the 0 after 0x0FFF is the buffer
    // that the map does not know.
    EXPECT_EQ (words (netlist, 1), (juce::Array<int> { 11, 2, 1, 0, 0x0FFF, 0, 0x1001, 0 }));
    EXPECT_TRUE (words (netlist, 0).isEmpty());
}

TEST_F (XNetlistRecordTest, PhysicalChannelEntriesComeFromCardsNetworkNumbersOrAllocators)
{
    // A KRX network output module of 8 channels: each input pin, then 0x40 + channel.
    XDSPVarnelNetlist krx;
    krx.XinitializeNetlistHeader (1, 1);
    auto* network = add (137, 8, 0);
    buffers (*network, 0x1100, 0);
    network->XwriteNetlistData (&krx, false, audioMap, logicMap);
    auto w = words (krx);
    // Four header words, then two words for each of the 8 channels. The size is asserted first
    // because the loop below indexes up to word 19.
    ASSERT_EQ (w.size(), 4 + 16);

    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ (w[4 + 2 * j], 0x1100 + j);
        EXPECT_EQ (w[5 + 2 * j], 0x40 + j);
    }

    // A card-based input module reads the card channel its physical point is linked from.
    XDSPVarnelNetlist varnel;
    varnel.XinitializeNetlistHeader (1, 1);
    auto card = XObjectFactory::XcreateOwned<XDSPPhysicalIOCardComponent> (65527, document.get());
    card->XsetCardSlotNumber (2, 4);
    auto* cardPlaced = card.get();
    // The document takes ownership here and the smart pointer becomes empty, which is why the raw
    // pointer is fetched beforehand.
    document->XaddChild (card.release());
    auto* input = add (116, 2, 0);
    buffers (*input, 0, 0x1200);
    // Only the second channel is linked, so the same record shows both a linked and an unlinked
    // channel.
    ASSERT_NE (connect (cardPlaced, 3, input, 1), nullptr);

    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    {
        // The inner block ends this scope before the Pelorand allocators are put in place further
        // down.
        XIOBufferAllocatorScope scope (&audio, &logic);
        input->XwriteNetlistData (&varnel, false, audioMap, logicMap);
    }

    // Channel 0 has no card link: the empty input; channel 1 reads card channel 3 of slot 2.
    EXPECT_EQ (words (varnel), (juce::Array<int> { 116, 2, 2, 0, 4096, 0x1200, (2 - 1) * 4 + 3, 0x1201 }));

    // A Pelorand input module takes a new analog (or logic) input ID per channel.
    XDSPPelorandNetlist pelorand;
    pelorand.XinitializeNetlistHeader (1, 1);
    // Two channels with an audio and a logic output each make four points, so both counts in the
    // record are 4.
    auto* analog = add (3, 2, 0, 0);
    buffers (*analog, 0, 0x100);
    XUniquePelorandAudioIOBufferID pelorandAudio (4, 2, 0);
    XUniquePelorandLogicIOBufferID pelorandLogic (4, 0, 0);
    {
        XIOBufferAllocatorScope scope (&pelorandAudio, &pelorandLogic);
        analog->XwriteNetlistData (&pelorand, false, audioMap, logicMap);
    }

    // Each pair is an input ID and the output buffer. Audio and logic IDs are counted separately
    // from 0, and logic words have bit 15 set on both sides: ID 1 becomes 0x8001 and buffer 0x103
    // becomes 0x8103.
    EXPECT_EQ (words (pelorand), (juce::Array<int> { 3, 4, 4, 0, 0, 0x100, 0x8000, 0x8101, 1, 0x102, 0x8001, 0x8103 }));
}

TEST_F (XNetlistRecordTest, RecordsArePaddedToFourBytes)
{
    struct Case { int inputs; int padded; };
    // Four header words plus the inputs: an odd number of 16-bit words needs one more to reach a
    // multiple of four bytes. One input gives 5 words, padded to 6, and the record ends at byte 24
    // + 12 = 36.
    const Case cases[] = { { 1, 1 }, { 2, 0 }, { 3, 1 } };   // 5 entries, 6 entries, 7 entries

    for (auto& c : cases)
    {
        XDSPVarnelNetlist netlist;
        netlist.XinitializeNetlistHeader (1, 1);
        auto* sink = add (sinkID, c.inputs, 0);
        buffers (*sink, 0x1000, 0);
        const auto end = sink->XwriteNetlistData (&netlist, false, audioMap, logicMap);
        EXPECT_EQ (end % 4, 0);
        EXPECT_EQ (end, 24 + 2 * (4 + c.inputs + c.padded)) << c.inputs;
    }

    // A null netlist is reported in the log and gives position 0, which no written record can
    // return because records start at 24.
    EXPECT_EQ (add (sinkID, 1, 0)->XwriteNetlistData (nullptr, false, audioMap, logicMap), 0);
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XwriteNetlistData: null netlist parameter"), 1);
}
