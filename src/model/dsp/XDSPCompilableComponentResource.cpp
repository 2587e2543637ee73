/*
 * Works out what one module costs on a DSP core: a MIPS figure and one figure per memory kind,
 * each with its share of the core's capacity. Channel and band counts are first folded into a
 * single channel figure n, which drives either a linear formula or, where the definition is
 * flagged as hardcoded, a lookup in the tables below. Scaling by sampling rate and rounding to
 * even follow, and the results stay in the object's own fields.
 */
#include "model/dsp/XDSPCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "services/XLogger.h"

// The MIPS and memory cost of a module on one DSP core, from its definition's cost model for
// the device family, its channel and band counts and the sampling rate.

const juce::int32 XDSPCompilableComponent::C_roomCombinerMIPs[3][32] = {
    { 0, 3515, 5213, 7175, 9401, 11891, 14645, 17663, 20945, 24491, 28301, 32375, 36713, 41315, 46181, 51311,
      57600, 63000, 69000, 75600, 82200, 88800, 96000, 103800, 111000, 118800, 127200, 135600, 144600, 153600, 162600, 172200 },
    { 0, 12028, 13049, 14474, 16256, 18566, 21113, 24182, 26924, 29768, 32846, 36158, 39704, 43065, 46586, 50705,
      57600, 63000, 69000, 75000, 81600, 88800, 95400, 103200, 110400, 118200, 126600, 135000, 143400, 152400, 161400, 170400 },
    { 0, 12028, 13049, 14474, 16256, 18566, 21113, 24182, 26924, 29768, 32846, 36158, 39704, 43065, 46586, 50705,
      57600, 63000, 69000, 75000, 81600, 88800, 95400, 103200, 110400, 118200, 126600, 135000, 143400, 152400, 161400, 170400 }
};

// One row serves all three values of dspType. Column n - 1 belongs to channel figure n, so n = 4
// reads 650.
#define XROOM_COMBINER_DATA_MEMORY { 0, 458, 548, 650, 764, 890, 1028, 1178, 1340, 1514, 1700, 1898, 2108, 2330, 2564, 2810, \
                                     3068, 3338, 3620, 3914, 4220, 4538, 4868, 5210, 5564, 5930, 6308, 6698, 7100, 7514, 7940, 8378 }

const juce::int32 XDSPCompilableComponent::C_roomCombinerDM[3][32] = { XROOM_COMBINER_DATA_MEMORY, XROOM_COMBINER_DATA_MEMORY,
                                                                       XROOM_COMBINER_DATA_MEMORY };
#undef XROOM_COMBINER_DATA_MEMORY

// Columns stand for band counts here, not channels, and the looked-up figure is multiplied by n on
// use. The empty braces zero-fill row 0, so a lookup for dspType 0 yields 0.
const juce::int32 XDSPCompilableComponent::C_firMIPs[3][12] = {
    {},
    { 4578, 8674, 12770, 16866, 20962, 25058, 33250, 66018, 98786, 131554, 131554, 131554 },
    { 4578, 8674, 12770, 16866, 20962, 25058, 33250, 66018, 98786, 131554, 131554, 131554 }
};

const juce::int32 XDSPCompilableComponent::C_firDM[3][12] = {
    {},
    { 147, 275, 403, 531, 659, 787, 1043, 2067, 3091, 4115, 4115, 4115 },
    { 147, 275, 403, 531, 659, 787, 1043, 2067, 3091, 4115, 4115, 4115 }
};

const juce::int32 XDSPCompilableComponent::C_firPM[3][12] = {
    {},
    { 134, 262, 390, 518, 646, 774, 1030, 2054, 3078, 4102, 4102, 4102 },
    { 134, 262, 390, 518, 646, 774, 1030, 2054, 3078, 4102, 4102, 4102 }
};

void XDSPCompilableComponent::XcalculateModuleResource (juce::uint32 mipsCapacity, const juce::uint32* memoryCapacity, int samplingRate)
{
    if (moduleDefinition == nullptr)
        moduleDefinition = XgetDSPModuleDefinition();

    auto* dsp = moduleDefinition;

    if (dsp == nullptr)
    {
        // Nothing has been written yet, so the figures and percentages keep what they held before
        // the call.
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XcalculateModuleResource: Connot obtain module definition!");
        return;
    }

    // The clamp keeps every [t] index below within the three rows, whatever dspType holds.
    const int t = juce::jlimit (0, 2, dspType);
    const auto atLeastOne = [] (int v) { return (juce::uint32) (v < 2 ? 1 : v); };

    juce::uint32 n = (juce::uint32) juce::jmax (0, inputChannelCount);

    // Output and band counts below 2 act as 1, so they cannot zero the product. With 2 inputs, 3
    // outputs and 4 bands n is 24; a channelOnly definition keeps it at 2.
    if (! dsp->channelOnly[t])
        n = n * atLeastOne (outputChannelCount) * atLeastOne (numFrequencyBands);

    const int bands = numFrequencyBands;
    // Both tests are needed, since a channelOnly definition can have n = 1 with several bands.
    // This case is taken before the hardcoded ones, so a one-channel, one-band FIR uses its
    // definition's figures and not the tables.
    const bool single = n <= 1 && bands <= 1;
    const bool roomCombiner = dsp->ID == 125;
    const bool fir = dsp->ID == 65 || dsp->ID == 66;

    // The tables cover channel figures 1 to 32 and band counts 1 to 12. Outside them the
    // figure of the cost formula stands, so a module never carries a figure of an earlier run
    // or reads before a table.
    const bool roomInTable = n >= 1 && n <= 32;
    const bool firInTable = bands >= 1 && bands <= 12;
    // The first unit costs first + base and each further one costs added: 100, 20 and 10 with n =
    // 24 give 100 + 20 + 23 * 10 = 350.
    const auto formula = [n] (juce::int32 first, juce::int32 base, juce::int32 added)
    {
        return (juce::uint32) first + (juce::uint32) base + (n - 1) * (juce::uint32) added;
    };

    const auto roomMessage = [n]
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XcalculateModuleResource: Room combiner exceed number of channels :!" + juce::String (n));
    };
    const auto firMessage = [bands]
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XcalculateModuleResource: FIR exceed number of Frequency Band :!" + juce::String (bands));
    };

    // MIPS.
    const auto mipsFormula = formula (dsp->mipsFirstChannel[t], dsp->mipsBase[t], dsp->mipsAdditionalChannel[t]);

    if (single)
        mips = (juce::uint32) dsp->mipsFirstChannel[t] + (juce::uint32) dsp->mipsBase[t];
    else if (! dsp->mipsHardcoded[t])
        mips = mipsFormula;
    else if (roomCombiner)
    {
        if (! roomInTable)
            roomMessage();

        mips = roomInTable ? (juce::uint32) C_roomCombinerMIPs[t][n - 1] : mipsFormula;
    }
    else if (fir)
    {
        if (! firInTable)
            firMessage();

        // The table only knows the band count: row 1 with 3 bands and n = 2 gives 12770 * 2 =
        // 25540.
        mips = firInTable ? (juce::uint32) C_firMIPs[t][bands - 1] * n : mipsFormula;
    }
    else
    {
        mips = mipsFormula;
    }

    // samplingRate is a code, not a frequency: 1 doubles the figure, 2 quadruples it, and other
    // values leave it alone. Table figures are scaled here too.
    if (samplingRate == 1)
        mips <<= 1;
    else if (samplingRate == 2)
        mips <<= 2;

    // With a capacity of 0 there is nothing to divide by, and the percentage keeps its earlier
    // value.
    if (mipsCapacity != 0)
        mipsPercentage = (double) mips / (double) mipsCapacity * 100.0;

    // Memory.
    for (int i = 0; i < C_memoryKindCount; ++i)
    {
        const auto memoryFormula = formula (dsp->memoryFirstChannel[t][i], dsp->memoryBase[t][i], dsp->memoryAdditionalChannel[t][i]);
        juce::uint32 figure = 0;
        bool formulaCase = false;

        if (single)
        {
            figure = (juce::uint32) dsp->memoryFirstChannel[t][i] + (juce::uint32) dsp->memoryBase[t][i];
            formulaCase = true;
        }
        else if (dsp->dataMemoryHardcoded[t] && i == 0 && roomCombiner)
        {
            if (! roomInTable)
                roomMessage();

            figure = roomInTable ? (juce::uint32) C_roomCombinerDM[t][n - 1] : memoryFormula;
        }
        else if (dsp->dataMemoryHardcoded[t] && (i == 0 || i == 2) && fir)
        {
            if (! firInTable)
                firMessage();

            figure = firInTable ? (juce::uint32) (i == 0 ? C_firDM : C_firPM)[t][bands - 1] * n : memoryFormula;
        }
        else
        {
            figure = memoryFormula;
            formulaCase = true;
        }

        // Kind 6 is the only memory scaled by sampling rate. The table branches take kinds 0 and 2
        // alone, so kind 6 always comes from the formula.
        if (formulaCase && i == 6)
        {
            if (samplingRate == 1)
                figure <<= 1;
            else if (samplingRate == 2)
                figure <<= 2;
        }

        // Rounded up to even before it is stored and turned into a percentage: a FIR table figure
        // of 275 becomes 276.
        if ((figure & 1u) != 0)
            ++figure;

        memoryUse[i] = figure;

        if (memoryCapacity != nullptr && memoryCapacity[i] != 0)
            memoryPercentage[i] = (double) figure / (double) memoryCapacity[i] * 100.0;
    }
}
