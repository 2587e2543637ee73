/*
 * Checks the MIPS and memory figures that XcalculateModuleResource stores in a module, using cost
 * definitions that SetUp builds as XML text. The tests create modules through one helper that sets
 * family type and band count before the calculation, then compare the stored figures with sums
 * worked out by hand. Some costs come from tables, the others from a formula: one-channel cost
 * plus base cost plus (N - 1) times the added-channel cost, where N is the channel figure. Rates
 * 0, 1 and 2 multiply the MIPS by 1, 2 and 4.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/dsp/QueltoDSP.h"

using namespace DSPFixtures;

class XModuleResourceTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        const juce::String io = "<IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>";
        const juce::String bands = "<DSP_FREQUENCY FRQ_1=\"TRUE\" FRQ_3=\"TRUE\" FRQ_7=\"TRUE\" FRQ_12=\"TRUE\" FRQ_13=\"TRUE\"/>";
        // These formula costs lie far from the table costs, so the two sources cannot be confused:
        // 8 channels give 10 + 7 + 7 x 5 = 52 MIPS by formula, while the table test expects 24182.
        // CH_ONLY makes N the input count alone, without outputs or bands.
        const juce::String hard = " MIPS_HARDCODE=\"TRUE\" DM_HARDCODE=\"TRUE\" CH_ONLY=\"TRUE\" MIPS_BASE=\"7\" MIPS_1_CH=\"10\" MIPS_ADD_CH=\"5\""
                                  " MEM_BASE=\"1 1 1 1 1 1 1\" MEM_1_CH=\"2 2 2 2 2 2 2\" MEM_ADD_CH=\"3 3 3 3 3 3 3\"";

        for (auto [id, name] : { std::pair { 125, "ROOM" }, std::pair { 65, "FIR" } })
            addDSPDefinition ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + bands
                              + "<DSP_PELORAND_MIPS" + hard + "/><DSP_VARNEL_MIPS" + hard + "/><DSP_BRIMCASTEL_MIPS" + hard + "/></DEFINITION>");

        // Only a Varnel cost element is present, so modules with this ID have to be created with
        // type 1.
        addDSPDefinition ("<DEFINITION ID=\"22\" NAME=\"Formula\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + bands
                          + "<DSP_VARNEL_MIPS MIPS_BASE=\"1\" MIPS_1_CH=\"100\" MIPS_ADD_CH=\"10\" MEM_BASE=\"1 0 0 0 0 0 5\" MEM_1_CH=\"100 2 2 2 2 2 10\""
                            " MEM_ADD_CH=\"0 0 0 0 0 0 1\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"23\" NAME=\"ChOnly\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + bands
                          + "<DSP_VARNEL_MIPS CH_ONLY=\"TRUE\" MIPS_1_CH=\"100\" MIPS_ADD_CH=\"10\"/></DEFINITION>");
    }

    XDSPCompilableComponent* module (QueltoObjectID id, int type, int inputs, int outputs, int bands)
    {
        auto* m = addModule<XDSPCompilableComponent> (id, inputs, outputs);
        m->dspType = type;
        m->XsetBandCount (bands);
        return m;
    }

    // One capacity for each memoryUse index. The 0 at index 6 covers the case where no percentage
    // can be computed.
    const juce::uint32 memory[7] = { 10000, 10000, 10000, 10000, 10000, 10000, 0 };
};

TEST_F (XModuleResourceTest, HardCodedCostsComeFromTheTablesOfTheFamily)
{
    struct Case { QueltoObjectID id; int type, inputs, outputs, bands, rate; juce::uint32 mips, dataA, programA, dataB; };
    // The last three columns are checked against memoryUse indexes 0, 2 and 1, in that order. In
    // the last row the FIR cost counts once per input and four times for rate 2, 131554 x 2 x 4 =
    // 1052432, while the memory grows with the inputs only, 4115 x 2 = 8230.
    const Case cases[] = {
        { 125, 1, 8, 1, 1, 0, 24182, 1178, 24, 24 },
        { 125, 1, 8, 1, 1, 1, 48364, 1178, 24, 24 },
        { 125, 0, 8, 1, 1, 0, 17663, 1178, 24, 24 },
        { 65, 1, 2, 1, 7, 0, 66500, 2086, 2060, 6 },
        { 65, 0, 2, 1, 7, 0, 0, 0, 0, 6 },
        { 65, 2, 2, 1, 12, 2, 131554u * 2 * 4, 4115 * 2, 4102 * 2, 6 },
    };

    for (auto& c : cases)
    {
        auto* m = module (c.id, c.type, c.inputs, c.outputs, c.bands);
        m->XcalculateModuleResource (1000000, memory, c.rate);
        EXPECT_EQ (m->mips, c.mips) << c.id << " type " << c.type << " rate " << c.rate;
        EXPECT_EQ (m->memoryUse[0], c.dataA) << c.id;
        EXPECT_EQ (m->memoryUse[2], c.programA) << c.id;
        EXPECT_EQ (m->memoryUse[1], c.dataB) << c.id;  // not hard-coded: 2 + 1 + 3 x (N - 1), even
    }
}

TEST_F (XModuleResourceTest, FormulaFiguresScaleWithChannelsAndRateAndAreEvenInMemory)
{
    // 4 inputs, 2 outputs, 3 bands: the channel figure is 24 unless the inputs alone count.
    auto* formula = module (22, 1, 4, 2, 3);
    // N is 4 x 2 x 3 = 24, so the MIPS are 331, or 33.1 percent of the capacity of 1000 passed
    // here.
    formula->XcalculateModuleResource (1000, memory, 0);
    EXPECT_EQ (formula->mips, 100u + 1u + 23u * 10u);
    EXPECT_DOUBLE_EQ (formula->mipsPercentage, 33.1);
    EXPECT_EQ (formula->memoryUse[0], 102u);                // 101 rounded up to even
    EXPECT_EQ (formula->memoryUse[6], 10u + 5u + 23u);
    EXPECT_EQ (formula->memoryPercentage[6], 0.0);          // no capacity: the percentage stays

    // The second run on the same module must replace the figures, not add to them. Rate 2 raises
    // index 6 from 38 to 152 but leaves index 0 at 102, so the rate does not apply to every kind
    // of memory.
    formula->XcalculateModuleResource (1000, memory, 2);
    EXPECT_EQ (formula->mips, (100u + 1u + 230u) * 4u);
    EXPECT_EQ (formula->memoryUse[6], 38u * 4u);
    EXPECT_EQ (formula->memoryUse[0], 102u);

    auto* channelsOnly = module (23, 1, 4, 2, 3);
    channelsOnly->XcalculateModuleResource (1000, memory, 0);
    // N is the 4 inputs here. With outputs and bands counted it would be 24 and the result 330
    // instead of 130.
    EXPECT_EQ (channelsOnly->mips, 100u + 3u * 10u);

    // A single module: one channel and at most one band, whatever the hard-coded tables say.
    auto* single = module (125, 1, 1, 0, 1);
    // With N = 1 the added-channel cost drops out: 10 + 7 = 17 MIPS, and 2 + 1 = 3 words of memory
    // rounded up to 4.
    single->XcalculateModuleResource (1000, memory, 0);
    EXPECT_EQ (single->mips, 17u);
    EXPECT_EQ (single->memoryUse[0], 4u);

    // A MIPS figure of 101 stays odd.
    auto* odd = module (22, 1, 1, 0, 1);
    odd->XcalculateModuleResource (1000, memory, 0);
    EXPECT_EQ (odd->mips, 101u);
}

TEST_F (XModuleResourceTest, CasesOutsideTheTablesTakeTheFormulaEveryTime)
{
    // 33 channels of a room combiner, 13 bands of a FIR module, and a room combiner whose
    // channel figure is 0 with three bands: logged, computed by the formula, never a table read
    // outside the tables nor the figure of an earlier run.
    struct Case { QueltoObjectID id; int inputs, bands; juce::uint32 mips; const char* log; };
    // The mips column holds the figure for rate 0, and the loop runs at rate 1, so 177, 22 and 12
    // are expected as 354, 44 and 24. In the last row N - 1 is -1, which takes one added-channel
    // cost away.
    const Case cases[] = {
        { 125, 33, 1, 10 + 7 + 32 * 5, "XDSPCompilableComponent::XcalculateModuleResource: Room combiner exceed number of channels :!33" },
        { 65, 2, 13, 10 + 7 + 5, "XDSPCompilableComponent::XcalculateModuleResource: FIR exceed number of Frequency Band :!13" },
        { 125, 0, 3, 10u + 7u - 5u, "XDSPCompilableComponent::XcalculateModuleResource: Room combiner exceed number of channels :!0" },
    };

    for (auto& c : cases)
    {
        clearLog();
        auto* m = module (c.id, 1, c.inputs, 1, c.bands);
        // No case yields this number, so a run that leaves the field untouched is caught.
        m->mips = 999999;

        for (int run = 0; run < 2; ++run)
        {
            m->XcalculateModuleResource (1000, memory, 1);
            EXPECT_EQ (m->mips, c.mips * 2) << c.log;
        }

        // Each of the two runs has to log; a result remembered from the first run would leave only
        // one message.
        EXPECT_GE (countLog (c.log), 2) << c.log;
    }

    auto* orphan = module (22, 1, 1, 1, 1);
    orphan->definition = nullptr;
    juce::uint16 modules = 0, pins = 0;
    orphan->XcompileInitialization (modules, pins);
    // Set after the initialization, so finding 5 again shows that the failed calculation left the
    // field alone.
    orphan->mips = 5;
    orphan->XcalculateModuleResource (1000, memory, 0);
    EXPECT_EQ (orphan->mips, 5u);
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XcalculateModuleResource: Connot obtain module definition!"), 1);
}
