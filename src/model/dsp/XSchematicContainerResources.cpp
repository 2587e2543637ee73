/*
 * Estimates the load of a design as MIPS and memory percentages per core.
 * xreGenerateSchematicResource adds up the modules and spreads the total evenly over the cores,
 * but only while resourceUpdateNeeded is set. For each module the calls must run in the order
 * xcheckOverObjectPerCoreLimit, xobtainComponentResource, xassignObjectPerCoreLimit, all on the
 * same XCoreBooking, which remembers what the current core has already been charged for.
 */
#include "model/dsp/XSchematicContainer.h"

#include "definitions/XDSPModuleDefinition.h"
#include "services/XLogger.h"

// 0.13f widens to a little less than 0.13, so with the truncation at the callers 1000 MIPS reserve
// 129 and not 130; a double constant would change the results.
double XSchematicContainer::XgetSystemReserveFraction (int type) noexcept
{
    // Single-precision constants widened, as the figures have always been computed.
    switch (type)
    {
        case QUELTO_DSP_PELORAND:   return (double) 0.13f;
        case QUELTO_DSP_VARNEL:
        case QUELTO_DSP_BRIMCASTEL: return (double) 0.15f;
        default:                    return 0.0;
    }
}

// The kind argument counts from 0, the comments from 1. With 10000 of the first kind, a reserve of
// 6420 leaves 3580 and one of 12000 leaves 0.
juce::uint64 XSchematicContainer::xmemoryCapacity (int kind, juce::uint32 reserve) const noexcept
{
    const auto capacity = maxMemoryPerCore[(size_t) kind];

    // Kind 1 keeps room for the I/O buffers. A reserve above the capacity leaves no room at
    // all (the capacity is not a wrapped, huge number).
    if (kind == 0)
        return capacity > reserve ? (juce::uint64) (capacity - reserve) : 0;

    return capacity;
}

// Callers must first rule out a 0 in maxMemoryPerCore, which would be the divisor. Example for the
// second case: capacity 10000, reserve 12000 and amount 500 give 125 percent.
double XSchematicContainer::xmemoryUsagePercent (int kind, double amount, juce::uint32 reserve) const noexcept
{
    const auto capacity = xmemoryCapacity (kind, reserve);

    if (capacity != 0)
        return amount * 100.0 / (double) capacity;

    // The buffers alone take all of kind 1: measured against the whole capacity, buffers
    // included, the figure comes out above 100 % as it must.
    return ((double) reserve + amount) * 100.0 / (double) maxMemoryPerCore[(size_t) kind];
}

void XSchematicContainer::XsetDeviceResource (juce::uint32 maxMIPS, const juce::uint32* maxMemory, juce::uint32 maxAudio,
                                              juce::uint32 maxNetworkAudio, const juce::Array<int>& rates)
{
    maxMIPSPerCore = maxMIPS;

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
        maxMemoryPerCore[(size_t) kind] = maxMemory != nullptr ? maxMemory[kind] : 0;

    supportedSamplingRates = rates;

    // A rate the device lacks is replaced by the first one it offers; an empty list leaves the
    // rate alone.
    if (! rates.isEmpty() && ! rates.contains (samplingRate))
        samplingRate = rates.getFirst();

    maxAudioIO = maxAudio;
    maxNetworkAudioIO = maxNetworkAudio;

    juce::uint32 totalMIPS = 0;
    juce::uint32 totalMemory[C_memoryKindCount] {};
    // Zero buffer counts make the reserve fall back on maxAudioIO and maxNetworkAudioIO, so those
    // are stored first.
    xreGenerateSchematicResource (true, 0, 0, totalMIPS, totalMemory);
}

// With the flag clear this returns without touching the totals, so callers start them at 0. When
// it does run, it also puts the modules back on core 0, undoing an earlier placement.
void XSchematicContainer::xreGenerateSchematicResource (bool recalculate, int audioBuffers, int logicBuffers,
                                                        juce::uint32& totalMIPS, juce::uint32* totalMemory)
{
    if (! resourceUpdateNeeded)
        return;

    const juce::uint32 audio = audioBuffers > 0 ? (juce::uint32) audioBuffers : maxAudioIO + maxNetworkAudioIO;
    const juce::uint32 logic = logicBuffers > 0 ? (juce::uint32) logicBuffers : 0;
    const juce::uint32 reserve = 64 * audio + logic;

    totalMIPS = (juce::uint32) ((double) maxMIPSPerCore * (double) numDSPCore * XgetSystemReserveFraction (dspType));

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
        totalMemory[kind] = 0;

    XCoreBooking booking;
    xinitialObjectPerCoreLimit();

    for (auto* child : children)
    {
        auto* module = dynamic_cast<XDSPCompilableComponent*> (child);

        if (module == nullptr)
            continue;

        if (xcheckOverObjectPerCoreLimit (module, booking))
            booking.XstartNewCore();

        juce::uint32 mipsCost = 0;
        juce::uint32 memoryCost[C_memoryKindCount] {};
        xobtainComponentResource (module, recalculate, mipsCost, memoryCost, booking);

        totalMIPS += mipsCost;

        for (int kind = 0; kind < C_memoryKindCount; ++kind)
            totalMemory[kind] += memoryCost[kind];

        xassignObjectPerCoreLimit (module, booking);
        module->coreNumber = 0;
    }

    const int cores = (int) juce::jmin (numDSPCore, (juce::uint32) C_resourceCoreCount);

    for (int core = 0; core < cores; ++core)
    {
        // Two cores of 1000 MIPS at a reserve fraction of 0.15 start at 300, and modules costing
        // 900 bring 1200, or 60 percent on each. With numDSPCore at 0 the loop does not run, so
        // nothing is divided by it.
        if (maxMIPSPerCore != 0)
            resourceUsage[(size_t) core] = (double) totalMIPS * 100.0 / (double) numDSPCore / (double) maxMIPSPerCore;

        for (int kind = 0; kind < C_memoryKindCount; ++kind)
        {
            if (maxMemoryPerCore[(size_t) kind] == 0)
                continue;

            resourceUsage[XmemoryUsageIndex (core, kind)]
                = xmemoryUsagePercent (kind, (double) totalMemory[kind] / (double) numDSPCore, reserve);
        }
    }

    resourceUpdateNeeded = false;
}

void XSchematicContainer::xobtainComponentResource (XDSPCompilableComponent* module, bool recalculate, juce::uint32& mipsCost,
                                                    juce::uint32* memoryCost, const XCoreBooking& booking)
{
    if (recalculate)
        module->XcalculateModuleResource (maxMIPSPerCore, maxMemoryPerCore.data(), samplingRate);

    mipsCost = module->mips;

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
        memoryCost[kind] = module->memoryUse[kind];

    auto* definition = module->XgetDSPModuleDefinition();

    if (definition == nullptr || ! juce::isPositiveAndBelow (dspType, XDSPModuleDefinition::C_familyCount))
        return;

    const auto t = (size_t) dspType;

    // The MIPS of a group are charged to its first member on a core; further members there cost 0.
    if (definition->singleMips[t] && definition->singleMipsGroup[t] != 0
        && booking.mipsGroups.contains ((juce::uint32) definition->singleMipsGroup[t]))
        mipsCost = 0;

    const auto group = definition->singleMemoryGroup[t];

    if (group == 0)
        return;

    const bool charged = booking.memoryGroups.contains ((juce::uint32) group);

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
    {
        const auto base = definition->singleMemoryBase[t][kind];

        // A base replaces the module's own figure: with a base of 512 the first member is charged
        // 512 and, once the group is booked, later ones 0. A kind without a base keeps the
        // module's own cost.
        if (base != 0)
            memoryCost[kind] = charged ? 0 : (juce::uint32) base;
    }
}

// Has to follow xobtainComponentResource: if the module's groups were entered first, they would
// count as already charged and the module itself would cost too little.
void XSchematicContainer::xassignObjectPerCoreLimit (XDSPCompilableComponent* module, XCoreBooking& booking)
{
    auto* definition = module->XgetDSPModuleDefinition();

    if (definition == nullptr || ! juce::isPositiveAndBelow (dspType, XDSPModuleDefinition::C_familyCount))
        return;

    const auto t = (size_t) dspType;
    const auto limit = (juce::uint32) juce::jmax (0, definition->perCoreLimit[t]);

    if (definition->limited && limit != 0)
    {
        auto remaining = limit;

        if (booking.perCore.contains (module->objectID))
        {
            const auto left = booking.perCore[module->objectID];

            if (left > 0)
                remaining = left;
            else
                XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xassignObjectPerCoreLimit: ***** Should not hit this case. Program error!");
        }

        // Counts down the places left on the core: a limit of 3 stores 2, 1 and then 0, at which
        // xcheckOverObjectPerCoreLimit reports the next such module as over.
        booking.perCore.set (module->objectID, remaining - 1);
    }

    if (definition->singleMips[t] && definition->singleMipsGroup[t] != 0)
        booking.mipsGroups.addIfNotAlreadyThere ((juce::uint32) definition->singleMipsGroup[t]);

    // Only a group whose base charges kind 1 is recorded (kept as the figures have always come
    // out: a group charging kinds 2 to 7 alone is charged again for every member).
    if (definition->singleMemoryBase[t][0] != 0 && definition->singleMemoryGroup[t] != 0)
        booking.memoryGroups.addIfNotAlreadyThere ((juce::uint32) definition->singleMemoryGroup[t]);
}

bool XSchematicContainer::xcheckOverObjectPerCoreLimit (XDSPCompilableComponent* module, const XCoreBooking& booking)
{
    auto* definition = module->XgetDSPModuleDefinition();

    if (definition == nullptr || ! juce::isPositiveAndBelow (dspType, XDSPModuleDefinition::C_familyCount))
        return false;

    // An object not yet booked on this core is not over, and a limit of 0 means no limit.
    return definition->limited && definition->perCoreLimit[(size_t) dspType] != 0
        && booking.perCore.contains (module->objectID) && booking.perCore[module->objectID] == 0;
}

bool XSchematicContainer::XapplySamplingRate (juce::int32 rate)
{
    if (rate == samplingRate)
        return false;

    samplingRate = rate;
    // Needed for the call below to do anything. Its even-spread figures then replace those of the
    // last placement until the next compile.
    resourceUpdateNeeded = true;
    juce::uint32 totalMIPS = 0;
    juce::uint32 totalMemory[C_memoryKindCount] {};
    xreGenerateSchematicResource (true, audioIOBufferCount, logicIOBufferCount, totalMIPS, totalMemory);
    return true;
}
