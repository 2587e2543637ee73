/*
 * Turns the schematic's modules into an ordered sequence and places each one on a DSP core,
 * refusing designs that break a limit. Modules are counted, ranked by hop level and sequenced; the
 * buffer counts follow from the counters, and an estimate from xreGenerateSchematicResource gives
 * the average load that placement aims at. Placement walks the sequence once, never returning to
 * an earlier core, and leaves per-core percentages in resourceUsage for the final checks. Each
 * stage builds on the results of those before it, so their order is fixed.
 */
#include "model/dsp/XSchematicContainer.h"

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/dsp/XDSPTextRows.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

namespace
{
    // Hard ceiling for the busiest core, in percent of its MIPS. Between 100 and this ceiling the
    // user is asked instead: 115 on QUELTO_DSP_VARNEL brings up the question, 135 is refused
    // unless superUser is set. With the default of 100 there is no such middle zone.
    int mipsLimitPercent (int dspType)
    {
        switch (dspType)
        {
            case QUELTO_DSP_PELORAND:   return 120;
            case QUELTO_DSP_VARNEL:
            case QUELTO_DSP_BRIMCASTEL: return XSystemSetting::C_Singleton.superUser ? 300 : 130;
            default:                    return 100;
        }
    }

    bool noInputConnected (XDSPCompilableComponent& module)
    {
        for (auto* point : module.inputPoints)
            if (point != nullptr && point->connected)
                return false;

        return true;
    }

    void clearAllocators()
    {
        XCompilableComponent::C_audioIOBufferSequencePtr = nullptr;
        XCompilableComponent::C_logicIOBufferSequencePtr = nullptr;
    }
}

// On failure returns false, sets status and appends a line to message; on success status keeps the
// caller's value. audioCounter and logicCounter are read as well as written: their entry values
// are where the inter-core numbering starts.
bool XSchematicContainer::xpreCompileSchematic (XBaseDevice* device, XModuleList& sequence, juce::uint16& moduleCount,
                                                juce::uint16& pinCount, juce::uint16& audioCounter, juce::uint16& logicCounter,
                                                juce::uint16& interCoreAudio, juce::uint16& interCoreLogic, bool& multiCore,
                                                XRemapTable& audioMap, XRemapTable& logicMap, bool check,
                                                QueltoResultStatus& status, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Stage 1: entry.
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xpreCompileSchematic: Null device passed in. Abort!");
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0001\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    const int limitPercent = mipsLimitPercent (dspType);
    // Kept because sequencing and the device floors move the counters on, while the remapping in
    // stage 10 numbers again from these values.
    const juce::uint16 entryAudio = audioCounter;
    const juce::uint16 entryLogic = logicCounter;
    const auto modules = xcompilableChildren();

    // Stage 2: every module counts itself and forgets the last compile.
    moduleCount = 0;
    pinCount = 0;

    for (auto* module : modules)
        module->XcompileInitialization (moduleCount, pinCount);

    // Stage 3: hop counts along the links from the modules that start the signal flow; outputs
    // and feedback modules go last.
    for (auto* module : modules)
        if (module->XisSource() || module->inputPoints.isEmpty() || noInputConnected (*module))
            module->XcompileObject();

    for (auto* module : modules)
        if (module->XisFeedback() || module->XisOutput())
            module->hopCount = moduleCount;

    // Stage 4: sequencing, hop level by hop level, each level in child order.
    int sequenced = 0;

    if (moduleCount > 0 && ! children.isEmpty())
        XCompilableComponent::XvisitByHopLevel (modules, (int) moduleCount,
                                                [&] (XDSPCompilableComponent& module, int hop)
                                                { module.XfillInSequenceArray (hop, sequence, sequenced, audioCounter, logicCounter); },
                                                [&] { return sequenced >= (int) moduleCount; });

    // A buffer pool that ran dry handed out 0xFFFF: no netlist can be built from that.
    const bool buffersExhausted = audioCounter == XUniqueIOBufferID::C_noBuffer || logicCounter == XUniqueIOBufferID::C_noBuffer;

    // Stage 5: the physical I/O of the device floors the counters.
    const auto audioFloor = (juce::uint16) (device->XgetDeviceMaxAudioIO() + device->XgetDeviceMaxNetworkAudioIO());
    const auto logicFloor = (juce::uint16) (device->XgetDeviceMaxLogicIO() + device->XgetDeviceMaxControlIO()
                                            + device->XgetDeviceMaxTriggerIO());

    if (audioFloor >= audioCounter)
        audioCounter = (juce::uint16) (audioFloor + 1);

    if (logicFloor >= logicCounter)
        logicCounter = (juce::uint16) (logicFloor + 1);

    // Stage 6: every module must have found its place.
    if (sequenced != (int) moduleCount || sequence.size() != (int) moduleCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xpreCompileSchematic: Invalid Sequence!");
        clearAllocators();
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0002\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    if (buffersExhausted)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xpreCompileSchematic: I/O buffer IDs exhausted!");
        message << XLiteral::XgetLiteral (XDSPTextRows::designTooLarge) << "\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    // Stage 7: buffer counts and the fixed IDs of the system components.
    const auto setSystemIDs = [this] (juce::uint16 hw, juce::uint16 sys, juce::uint16 cpu, int sysCore2)
    {
        if (auto* c = XgetSystemComponent (C_hwSlot))  c->dynamicID = hw;
        if (auto* c = XgetSystemComponent (C_sysSlot)) c->dynamicID = sys;
        if (auto* c = XgetSystemComponent (C_cpuSlot)) c->dynamicID = cpu;

        if (sysCore2 >= 0)
            if (auto* c = XgetSystemComponent (C_sysCore2Slot))
                c->dynamicID = (juce::uint16) sysCore2;
    };

    if (dspType == QUELTO_DSP_PELORAND)
    {
        audioIOBufferCount = audioCounter + 1;
        logicIOBufferCount = logicCounter + 1;
        setSystemIDs (513, 511, 514, -1);
    }
    else if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
    {
        // Same count as above, but for counters that run 4096 higher: 4196 gives 101 here, as 100
        // does for QUELTO_DSP_PELORAND. Other families keep their earlier counts and IDs.
        audioIOBufferCount = audioCounter - 4095;
        logicIOBufferCount = logicCounter - 4095;
        setSystemIDs (1025, 1023, 1026, 5119);
    }

    // Stage 8: design totals and the starting point of the placement.
    juce::uint32 totalMIPS = 0;
    juce::uint32 totalMemory[C_memoryKindCount] {};
    // Without the flag xreGenerateSchematicResource returns at once and the totals stay 0. The
    // call also resets coreNumber in the modules, so it has to come before placement.
    resourceUpdateNeeded = true;
    xreGenerateSchematicResource (true, audioIOBufferCount, logicIOBufferCount, totalMIPS, totalMemory);

    const juce::uint32 audioReserve = audioIOBufferCount > 0 ? (juce::uint32) audioIOBufferCount : maxAudioIO + maxNetworkAudioIO;
    const juce::uint32 logicReserve = logicIOBufferCount > 0 ? (juce::uint32) logicIOBufferCount : 0;
    // 100 audio and 20 logic buffers reserve 6420. xreGenerateSchematicResource uses the same
    // formula, and the two must agree for their percentages to be comparable.
    const juce::uint32 reserve = 64 * audioReserve + logicReserve;
    const auto reserveMIPS = (juce::uint32) ((double) maxMIPSPerCore * XgetSystemReserveFraction (dspType));
    // resourceUsage[0] still holds the even-spread estimate here, for example 60 percent of 1000
    // MIPS, giving 600. The read cannot move further down, since showReserveOnly is about to
    // overwrite the figure.
    const auto averageMIPS = (juce::uint32) (resourceUsage[0] * (double) maxMIPSPerCore / 100.0);
    const int resultCores = (int) juce::jmin (numDSPCore, (juce::uint32) C_resourceCoreCount);
    // With numDSPCore at 0 this is -1, so core 0 already counts as the last one and takes every
    // module.
    const int lastCore = (int) numDSPCore - 1;

    const auto showReserveOnly = [&] (int core)
    {
        if (core >= resultCores)
            return;

        if (maxMIPSPerCore != 0)
            resourceUsage[(size_t) core] = (double) reserveMIPS * 100.0 / (double) maxMIPSPerCore;

        for (int kind = 0; kind < C_memoryKindCount; ++kind)
            if (maxMemoryPerCore[(size_t) kind] != 0)
                resourceUsage[XmemoryUsageIndex (core, kind)] = 0.0;
    };

    for (int core = 0; core < resultCores; ++core)
        showReserveOnly (core);

    // This pass's own report; earlier lines of the message (other devices) stay.
    juce::String passText;
    XCoreBooking booking;
    xinitialObjectPerCoreLimit();

    int core = 0;
    juce::uint64 coreMIPS = reserveMIPS;
    juce::uint64 coreMemory[C_memoryKindCount] {};
    juce::uint64 remaining[C_memoryKindCount];
    std::vector<bool> closed ((size_t) juce::jmax (1, (int) numDSPCore), false);
    juce::uint16 nextDynamicID = 0;
    bool tooMany = false;

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
        remaining[kind] = totalMemory[kind];

    // Writes the final percentages of a core, so it must run before coreMIPS and coreMemory are
    // reset for the next one. A capacity of 0 skips the figure, as it would be the divisor.
    const auto closeCore = [&] (int c)
    {
        if (c < resultCores)
        {
            if (maxMIPSPerCore != 0)
                resourceUsage[(size_t) c] = (double) coreMIPS * 100.0 / (double) maxMIPSPerCore;

            for (int kind = 0; kind < C_memoryKindCount; ++kind)
                if (maxMemoryPerCore[(size_t) kind] != 0)
                    resourceUsage[XmemoryUsageIndex (c, kind)] = xmemoryUsagePercent (kind, (double) coreMemory[kind], reserve);
        }

        if (juce::isPositiveAndBelow (c, (int) closed.size()))
            closed[(size_t) c] = true;
    };

    // Stage 9: placement.
    for (auto* module : sequence)
    {
        bool newCore = false;

        // Tested before the cost is taken, so that a restarted booking charges shared groups again
        // for the new core.
        if (xcheckOverObjectPerCoreLimit (module, booking))
        {
            booking.XstartNewCore();
            newCore = true;

            // No core is left to move to. Placement still runs to the end on the last core, and
            // the failure is returned after the other checks; a later module over its limit
            // replaces the text.
            if (core == lastCore)
            {
                auto* definition = module->XgetDSPModuleDefinition();
                passText = XLiteral::XgetLiteral (XDSPTextRows::tooManyOfType) + (definition != nullptr ? definition->name : juce::String())
                        + XLiteral::XgetLiteral (XDSPTextRows::reduceModulesOfType);
                tooMany = true;
            }
        }

        juce::uint32 mipsCost = 0;
        juce::uint32 memoryCost[C_memoryKindCount] {};
        xobtainComponentResource (module, false, mipsCost, memoryCost, booking);

        if (! newCore)
        {
            if (mipsCost != 0 && coreMIPS > averageMIPS)
            {
                // Move on only when the rest of the design, with a margin, fits the later cores.
                const auto laterCores = (juce::uint64) juce::jmax (0, (int) numDSPCore - core - 1);
                bool restFits = true;

                // remaining still includes this module. With 1000 left of a kind and a capacity of
                // 600, two later cores offer 1200 and cover the required 1100, so the core is
                // left; a single later core offers 600, which is too little.
                for (int kind = 0; kind < C_memoryKindCount && restFits; ++kind)
                    restFits = (double) remaining[kind] * 1.1 <= (double) (xmemoryCapacity (kind, reserve) * laterCores);

                newCore = restFits;
            }
            else
            {
                // Up to the average load, or for a module without MIPS cost, the core is left only
                // when it would be overfilled: at a limit of 1000, a load of 550 plus 500 moves
                // on. The rule is off when the average itself reaches the limit.
                newCore = maxMIPSPerCore > averageMIPS && coreMIPS + mipsCost > maxMIPSPerCore && core < (int) numDSPCore;
            }
        }

        // The comparison is strict: 900 used plus 100 does not fit a capacity of 1000. When the
        // I/O reserve takes all of the first kind, its capacity is 0 and not even a module that
        // costs nothing fits.
        bool memoryFits = true;

        if (! newCore)
            for (int kind = 0; kind < C_memoryKindCount && memoryFits; ++kind)
                if (maxMemoryPerCore[(size_t) kind] != 0)
                    memoryFits = coreMemory[kind] + memoryCost[kind] < xmemoryCapacity (kind, reserve);

        const bool fits = ! newCore && memoryFits;
        const auto takeRemaining = [&] (int firstKind)
        {
            // Placement charges a shared group again on each core it starts, so the costs can add
            // up to more than the totals; the clamp keeps the unsigned value from wrapping.
            for (int kind = firstKind; kind < C_memoryKindCount; ++kind)
                remaining[kind] -= juce::jmin (remaining[kind], (juce::uint64) memoryCost[kind]);
        };

        // Feedback modules stay on the current core even when they do not fit, an output otherwise
        // stays only on the last core, and the last core takes whatever is left. An overload there
        // shows up in the percentages checked in stage 10.
        if ((fits && ! module->XisOutput()) || module->XisFeedback() || core >= lastCore)
        {
            for (int kind = 0; kind < C_memoryKindCount; ++kind)
                coreMemory[kind] += memoryCost[kind];

            coreMIPS += mipsCost;
            takeRemaining (1);
        }
        else
        {
            closeCore (core);

            for (int kind = 0; kind < C_memoryKindCount; ++kind)
                coreMemory[kind] = memoryCost[kind];

            coreMIPS = (juce::uint64) mipsCost + reserveMIPS;
            takeRemaining (1);
            booking.XstartNewCore();
            ++core;

            // An output moves on to the last core; the cores it passes keep the reserve alone.
            if (module->XisOutput())
            {
                // With four cores and an output met on core 0, that core is closed, cores 1 and 2
                // show the reserve, and the output lands on core 3. coreMIPS and coreMemory
                // already hold its cost and are carried along.
                while (core < lastCore)
                {
                    showReserveOnly (core);
                    closed[(size_t) core] = true;
                    ++core;
                }
            }

            // Each core has a block of 4096 IDs: core 3 starts at 12288 and its second module gets
            // 12289.
            nextDynamicID = (juce::uint16) (core * 4096);
        }

        // Booked only now, after any XstartNewCore, so that the module counts against the core it
        // ended up on.
        xassignObjectPerCoreLimit (module, booking);
        remaining[0] -= juce::jmin (remaining[0], (juce::uint64) memoryCost[0]);
        module->coreNumber = core;
        module->dynamicID = nextDynamicID++;
    }

    // The loop closes a core on leaving it, so the one where placement ended still lacks its
    // figures; for an empty sequence that is core 0 with the reserve alone.
    if (! (juce::isPositiveAndBelow (core, (int) closed.size()) && closed[(size_t) core]))
        closeCore (core);

    // Keeps a later xreGenerateSchematicResource call from replacing the per-core figures with
    // even-spread ones until something sets the flag again.
    resourceUpdateNeeded = false;

    // Stage 10: buffers that cross cores, then the checks.
    multiCore = false;
    interCoreAudio = audioCounter;
    interCoreLogic = logicCounter;

    if (numDSPCore > 1)
    {
        multiCore = true;
        juce::uint16 nextAudio = entryAudio;
        juce::uint16 nextLogic = entryLogic;

        // Two complete passes: crossing buffers are numbered first, from the entry values, and the
        // others continue from where that numbering ended.
        for (auto* module : sequence)
            module->XreMapInterCoreIOBuffers (audioMap, nextAudio, logicMap, nextLogic);

        interCoreAudio = (juce::uint16) (nextAudio - 1);
        interCoreLogic = (juce::uint16) (nextLogic - 1);

        for (auto* module : sequence)
            module->XreMapOtherIOBuffers (audioMap, nextAudio, logicMap, nextLogic);

        // Every audio buffer that crosses between cores costs 300 MIPS on each core.
        if (maxMIPSPerCore != 0)
        {
            // interCoreAudio is the last ID, not the next free one, hence the extra 300: from
            // 4096, three crossing buffers end at 4098 and give 2 * 300 + 300 = 900; with none it
            // is 4095 and the result is 0.
            const auto crossing = (double) (((int) interCoreAudio - (int) entryAudio) * 300 + 300);

            for (int c = 0; c < resultCores; ++c)
                resourceUsage[(size_t) c] += crossing / (double) maxMIPSPerCore * 100.0;
        }
    }

    double busiestMIPS = 0.0;
    double busiestMemory[C_memoryKindCount] {};

    for (int c = 0; c < resultCores; ++c)
    {
        busiestMIPS = juce::jmax (busiestMIPS, resourceUsage[(size_t) c]);

        for (int kind = 0; kind < C_memoryKindCount; ++kind)
            busiestMemory[kind] = juce::jmax (busiestMemory[kind], resourceUsage[XmemoryUsageIndex (c, kind)]);
    }

    if (check)
    {
        // The ceiling comes before the question, so the user is not asked about a load that is
        // refused anyway. Without check neither applies.
        if (busiestMIPS > (double) limitPercent)
        {
            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XDSPTextRows::mipsOverMaximum) + XUtility::XformatShortestDouble (busiestMIPS) + "%\n\n"
                                              + XLiteral::XgetLiteral (XDSPTextRows::cannotLoadDesign));
            status = QUELTO_RESULT_ERROR;
            message << XLiteral::XgetLiteral (XDSPTextRows::designExceedsDevice) << "\n";
            return false;
        }

        if (busiestMIPS > 100.0 && ! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (XDSPTextRows::mipsAboveRecommended)))
        {
            status = QUELTO_RESULT_ERROR;
            message << XLiteral::XgetLiteral (XDSPTextRows::designExceedsDevice) << "\n";
            return false;
        }

        bool memoryOver = false;

        for (auto usage : busiestMemory)
            memoryOver = memoryOver || usage > 100.0;

        if (memoryOver)
        {
            // Each name carries the percent sign that closes the figure before it, as in "Data Mem
            // A 40% : Data Mem B 12.5"; the last sign is added after the loop. The order must
            // match the kind index.
            static const char* const kindNames[C_memoryKindCount] = {
                "Data Mem A ", "% : Data Mem B ", "% : Program Mem A ", "% : Program Mem B ",
                "% : Instruction Mem A ", "% : Instruction Mem B ", "% : External Mem "
            };

            juce::String text = XLiteral::XgetLiteral (XDSPTextRows::memoryOverMaximum);

            for (int kind = 0; kind < C_memoryKindCount; ++kind)
                text << kindNames[kind] << XUtility::XformatShortestDouble (busiestMemory[kind]);

            text << "%\n\n" << XLiteral::XgetLiteral (XDSPTextRows::cannotLoadDesign);
            XMessageBox::XshowWarningMessage (text);
            status = QUELTO_RESULT_ERROR;
            message << XLiteral::XgetLiteral (XDSPTextRows::designExceedsDevice) << "\n";
            return false;
        }
    }

    if (tooMany)
    {
        status = QUELTO_RESULT_ERROR;
        message << passText << "\n";
        return false;
    }

    // Phantom power: the share of the device's phantom-power channels switched on.
    phantomPowerUsage = -1.0;

    // The -1 stays for other devices and when the definition gives no limit. Otherwise 12 powered
    // channels out of 48 give 25. A compile that failed earlier leaves the previous figure in
    // place.
    if (auto* varnel = dynamic_cast<XVarnelBaseDevice*> (device))
    {
        auto* hardware = XgetSystemComponent (C_hwSlot);
        const auto powered = hardware != nullptr ? hardware->XcheckNumberOfLimitedPowerDSPParameter() : 0;
        auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (varnel->definition);
        const auto limit = definition != nullptr ? (int) definition->MAX_PHANTOM : 0;

        if (limit != 0)
            phantomPowerUsage = (double) powered * 100.0 / (double) limit;
    }

    return true;
}
