/*
 * Fills the netlist from a pre-compiled schematic: module records, parameters of the system
 * components, action triggers for a Varnel design, parameters of the modules, and last a header
 * per core. Parameters and meters are counted as one running total across system components and
 * modules, while modules and pins are counted per core. A write that fails or a limit that is
 * passed ends the work with an error status and a message. Nothing already written is taken back,
 * so the netlist is usable only after a true return.
 */
#include "model/dsp/XSchematicContainer.h"

#include "definitions/XDSPModuleDefinition.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "model/dsp/XDSPActionTriggerCompilableComponent.h"
#include "model/dsp/XModulePreset.h"
#include "model/dsp/XDSPTextRows.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

namespace
{
    /** The limits of a DSP family; other types take the first family's, with its meter limit. */
    struct XNetlistLimits
    {
        // An exclusive limit, unlike the parameter and meter limits: a result equal to it is
        // already refused.
        juce::uint16 bytesPerCore;
        juce::uint32 parameters;
        juce::uint32 meters;
        // Added to the buffer counts in the core headers, in 16-bit arithmetic.
        juce::uint16 bufferOffset;
    };

    XNetlistLimits limitsOf (int dspType)
    {
        if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
            return { 8188, 16384, 2048, 0xF000 };

        if (dspType == QUELTO_DSP_PELORAND)
            return { 4092, 4094, 1024, 0 };

        return { 4092, 4094, 2048, 0 };
    }

    // Inclusive: 1536 pins on a core pass, 1537 are refused.
    constexpr juce::uint16 maximumPinsPerCore = 1536;

    /** The cause of a refused parameter write: the count that went beyond its limit, or an
        internal error with the code. The parameter count is named only when it is above its
        limit, so a refusal at exactly the limit goes on to the meters. */
    void reportParameterFailure (juce::uint32 parameters, juce::uint32 meters, const XNetlistLimits& limits, const char* code,
                                 juce::String& message)
    {
        // For a Varnel design, 16385 parameters are reported as the parameter count; 16384
        // parameters with 2049 meters are reported as the meter count; 16384 with 2048 end in the
        // internal error, as neither is above its limit.
        if (parameters > limits.parameters)
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerateSchematicNetlist: Parameter count exceed system limit. Count is:"
                                       + juce::String (parameters));
            message << XLiteral::XgetLiteral (XDSPTextRows::parameterCount) << juce::String (parameters) << "\n"
                    << XLiteral::XgetLiteral (XDSPTextRows::reachedMaximum) << juce::String (limits.parameters) << "\n";
        }
        else if (meters > limits.meters)
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerateSchematicNetlist: Meter count exceed system limit. Count is:"
                                       + juce::String (meters));
            message << XLiteral::XgetLiteral (XDSPTextRows::meterCount) << juce::String (meters) << "\n"
                    << XLiteral::XgetLiteral (XDSPTextRows::reachedMaximum) << juce::String (limits.meters) << "\n";
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerateSchematicNetlist: Unknown compile error!");
            message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << code << "\n";
        }
    }

    // Always returns false, so the caller can return it directly. There is no count to report
    // here, hence the plain internal error code.
    bool failActionTrigger (QueltoResultStatus& status, juce::String& message)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerateSchematicNetlist: error generating action trigger parameter!");
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0008\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }
}

bool XSchematicContainer::xgenerateSchematicNetlist (XBaseDevice*, XModuleList& sequence, XModuleList& componentOrder,
                                                     XDSPQueltoNetlist* netlist, juce::uint32 coreCount, juce::uint16 audioCounter,
                                                     juce::uint16 logicCounter, juce::uint16& interCoreAudio, juce::uint16&,
                                                     bool multiCore, XRemapTable& audioMap, XRemapTable& logicMap,
                                                     QueltoResultStatus& status, juce::String& message)
{
    const auto limits = limitsOf (dspType);
    // At least one element is kept, so the counting below has an entry to work with even for a
    // core count of 0.
    std::vector<juce::uint16> moduleCounts (juce::jmax ((size_t) 1, (size_t) coreCount), 0);
    std::vector<juce::uint16> pinCounts (moduleCounts.size(), 0);
    // Both totals are passed on through the system components and then the modules, without a
    // reset in between. The limits thus apply to the whole design, not to one component.
    juce::uint32 parameters = 0, meters = 0;

    // Module records, in sequence order.
    for (auto* module : sequence)
    {
        // False means the module has no record to write. It still takes part in the parameter step
        // if it is in componentOrder.
        if (! module->XupdateModuleCountAndIOPin (moduleCounts, pinCounts))
            continue;

        // The size is known only once the record has been written, so the overflow is found after
        // the write. With the limit 8188, a result of 8187 passes and 8188 fails.
        if (module->XwriteNetlistData (netlist, multiCore, audioMap, logicMap) >= limits.bytesPerCore)
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerateSchematicNetlist: Netlist overflow");
            message << XLiteral::XgetLiteral (XDSPTextRows::designTooLarge) << "\n";
            status = QUELTO_RESULT_ERROR;
            return false;
        }
    }

    // Parameters of the system components.
    for (auto slot : { C_cpuSlot, C_hwSlot, C_sysSlot, C_sysCore2Slot })
    {
        auto* system = XgetSystemComponent (slot);

        if (system != nullptr && ! system->XwriteNetlistParam (parameters, meters, netlist))
        {
            // The totals are reported as the refused write left them, which is how the message can
            // name the count that went too far.
            reportParameterFailure (parameters, meters, limits, "SCH0005", message);
            status = QUELTO_RESULT_ERROR;
            return false;
        }
    }

    // Action triggers of a Varnel design, held by its CPU component.
    if (dspType == QUELTO_DSP_VARNEL)
        if (auto* trigger = dynamic_cast<XDSPActionTriggerCompilableComponent*> (XgetSystemComponent (C_cpuSlot)))
            if (! trigger->XwriteActionTriggerSection (netlist))
                return failActionTrigger (status, message);

    // Parameters of the modules, in component-ID order.
    for (auto* module : componentOrder)
    {
        // System components first, then modules by component ID, is also the order of the preset
        // and control data, so a change here has to be weighed against those two steps.
        if (! module->XwriteNetlistParam (parameters, meters, netlist))
        {
            reportParameterFailure (parameters, meters, limits, "SCH0006", message);
            status = QUELTO_RESULT_ERROR;
            return false;
        }
    }

    // I/O pins per core.
    for (size_t core = 0; core < pinCounts.size(); ++core)
    {
        // Pins were counted while the records were written, so this test needs the sequence loop
        // to be finished. The first core above the limit ends the check.
        if (pinCounts[core] > maximumPinsPerCore)
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerateSchematicNetlist: Maximum # of IO pin has reached per core limit!");
            message << XLiteral::XgetLiteral (XDSPTextRows::pinCount) << juce::String (pinCounts[core]) << "\n"
                    << XLiteral::XgetLiteral (XDSPTextRows::reachedMaximum) << juce::String (maximumPinsPerCore) << "\n";
            status = QUELTO_RESULT_ERROR;
            return false;
        }
    }

    // Core headers: every core the same buffer counts and sampling rate.
    for (juce::uint32 core = 0; core < coreCount; ++core)
    {
        // The bounds tests give 0 for a core without an entry in the counts.
        const auto modules = core < moduleCounts.size() ? moduleCounts[core] : (juce::uint16) 0;
        const auto pins = core < pinCounts.size() ? pinCounts[core] : (juce::uint16) 0;
        netlist->XsetHeaderNumOfModule (core, modules);
        // The cast to 16 bits matters: adding 0xF000 and dropping the carry takes 4096 off, the
        // first of the fixed IDs of the Varnel and Brimcastel allocators. A counter of 4100 gives
        // 4101 + 61440 = 65541, stored as 5. With offset 0, a counter of 100 is stored as 101.
        netlist->XsetHeaderNumOfAudioIOBuffer (core, (juce::uint16) (audioCounter + 1 + limits.bufferOffset));
        netlist->XsetHeaderNumOfLogicIOBuffer (core, (juce::uint16) (logicCounter + 1 + limits.bufferOffset));
        netlist->XsetHeaderNumOfIOPin (core, pins);
        netlist->XsetHeaderNumOfEQ (core, 0);
        netlist->XsetHeaderNumOfBand (core, 0);
        netlist->XsetHeaderNumOfInterCoreAudioBuffer (core, (juce::uint16) (interCoreAudio + 1 + limits.bufferOffset));
        netlist->XsetHeaderNumOfIIR (core, 0);
        netlist->XsetHeaderNumOfFIR (core, 0);
        // The header field holds one byte, so only the low eight bits of the rate are kept.
        netlist->XsetHeaderSamplingRate (core, (juce::uint8) (samplingRate & 0xFF));
    }

    return true;
}
