/*
 * Compiles a schematic into a netlist, preset data and third-party control data, and validates
 * schematics and their modules. A run object owns the buffer ID allocators and holds their scope
 * for as long as it lives, so a compile entered while another is running is refused. The
 * pre-compile fills the run's module sequence, counters and ID maps; the netlist step reads them,
 * and preset and control data follow in component-ID order. Validation ends with the pre-compile.
 * Compile steps stop at the first failure, while the module checks go on and collect a line for
 * each unsupported module.
 */
#include "model/dsp/XSchematicContainer.h"

#include "definitions/XDSPModuleDefinition.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "model/project/XProjectContainer.h"
#include "model/dsp/XDSPTextRows.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <algorithm>

namespace
{
    /** The first ID the allocator has not handed out, from its first general ID; 0 (logged)
        when every ID is taken. */
    juce::uint16 firstFreeID (const XUniqueIOBufferID& allocator)
    {
        return allocator.XgetLargestIOBufferID();
    }
}

//==============================================================================
/** The buffer allocators of one compile or validation, seeded from the device for the
    schematic's DSP type and installed for the pre-compile while the run lives. */
struct XSchematicContainer::XCompileRun
{
    // Construction can leave the run unusable: for a DSP type outside the three handled here no
    // allocator or scope is made, and the counters stay 0. Callers therefore test XisReady before
    // they use anything in the run.
    XCompileRun (XSchematicContainer& schematic, XBaseDevice& device)
    {
        // These device limits reach the Pelorand allocators only; the other two types are seeded
        // with fixed numbers.
        const auto a = device.XgetDeviceMaxAudioIO(), n = device.XgetDeviceMaxNetworkAudioIO(), r = device.XgetDeviceMaxReservedIO();
        const auto l = device.XgetDeviceMaxLogicIO(), c = device.XgetDeviceMaxControlIO(), t = device.XgetDeviceMaxTriggerIO();

        if (schematic.dspType == QUELTO_DSP_PELORAND)
        {
            audio = std::make_unique<XUniquePelorandAudioIOBufferID> (a, n, r);
            logic = std::make_unique<XUniquePelorandLogicIOBufferID> (l, c, t);
        }
        else if (schematic.dspType == QUELTO_DSP_VARNEL || schematic.dspType == QUELTO_DSP_BRIMCASTEL)
        {
            // 4096 and 4097 are also the two IDs that XcompileSchematic maps to themselves, so a
            // change here has to be made there as well. The buffer offset in the netlist headers
            // is tied to 4096 too.
            audio = std::make_unique<XUniqueVarnelAudioIOBufferID> (4096, 4097, 4098);
            logic = std::make_unique<XUniqueVarnelLogicIOBufferID> (4096, 4097, 4098);
        }

        if (audio != nullptr)
        {
            // The scope receives raw pointers; ownership of both allocators stays with the run.
            scope = std::make_unique<XIOBufferAllocatorScope> (audio.get(), logic.get());
            audioCounter = firstFreeID (*audio);
            logicCounter = firstFreeID (*logic);
        }
    }

    /** False when the schematic's DSP type has no allocators or another compile holds them. */
    bool XisReady() const noexcept { return scope != nullptr && scope->XisHeld(); }

    std::unique_ptr<XUniqueAudioIOBufferID> audio;
    std::unique_ptr<XUniqueLogicIOBufferID> logic;
    // Declared after the allocators on purpose: members are destroyed in reverse order, so the
    // scope ends before the objects it points to are freed.
    std::unique_ptr<XIOBufferAllocatorScope> scope;
    XRemapTable audioMap, logicMap;
    XModuleList sequence;
    juce::uint16 moduleCount = 0, pinCount = 0, audioCounter = 0, logicCounter = 0, interCoreAudio = 0, interCoreLogic = 0;
    bool multiCore = false;
};

namespace
{
    /** Refuses a run the allocators are not free for: a compile entered from a modal box's loop
        while another runs, or a schematic of a DSP type without allocators. */
    bool refuseRun (const char* operation, int dspType, QueltoResultStatus& status, juce::String& message)
    {
        // The range test relies on the three supported types being numbered in one block from
        // Pelorand to Brimcastel. A type inside the block always gets a scope, so its refusal can
        // only mean that the scope is not held.
        if (dspType < QUELTO_DSP_PELORAND || dspType > QUELTO_DSP_BRIMCASTEL)
            XLogger::Xlog (XLOG_ERROR, juce::String ("XSchematicContainer::") + operation + ": Invalid DSP type " + juce::String (dspType));
        else
            XLogger::Xlog (XLOG_ERROR, juce::String ("XSchematicContainer::") + operation + ": Another compile is running. Abort!");

        // Text is appended, so messages the caller has gathered earlier are kept. The result is
        // false in both cases, which lets callers return this call directly.
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0003\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }
}

// Runs the whole chain: pre-compile, netlist, preset data, control data, then size and hash.
// Outputs are written in place and nothing is rolled back, so after a false return the netlist,
// preset and config may be partly filled and must be discarded.
bool XSchematicContainer::XcompileSchematic (XBaseDevice* device, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* preset,
                                             XDSPQuelto3rdPartyControlConfig* config, QueltoResultStatus& status,
                                             juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (device == nullptr || netlist == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XcompileSchematic: Null device or netlist passed in. Abort!");
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0003\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    // Must stay a local of this function: the allocators remain installed until it goes out of
    // scope, on each return path.
    XCompileRun run (*this, *device);
    xupdatePhysicalIOCardIOBufferPosition();

    if (! run.XisReady())
        return refuseRun ("XcompileSchematic", dspType, status, message);

    // The two fixed buffers of the card-based families keep their IDs through the renumbering.
    if (dspType != QUELTO_DSP_PELORAND)
        for (auto* map : { &run.audioMap, &run.logicMap })
            for (juce::int16 id : { (juce::int16) 4096, (juce::int16) 4097 })
                (*map)[id] = id;

    // Validation calls the same pre-compile, but with false where this call passes true before the
    // status.
    if (! xpreCompileSchematic (device, run.sequence, run.moduleCount, run.pinCount, run.audioCounter, run.logicCounter,
                                run.interCoreAudio, run.interCoreLogic, run.multiCore, run.audioMap, run.logicMap, true, status,
                                message))
        return false;

    // Component-ID order: sorted by a stable sort, so modules of one ID keep their sequence order.
    XModuleList componentOrder (run.sequence);
    // Sorting a copy leaves run.sequence untouched, which the netlist step needs for its module
    // records. With IDs 7 (a), 3, 7 (b) the sequence stays as it is and the copy becomes 3, 7 (a),
    // 7 (b).
    std::stable_sort (componentOrder.begin(), componentOrder.end(),
                      [] (const XDSPCompilableComponent* a, const XDSPCompilableComponent* b) { return a->componentID < b->componentID; });

    if (! xgenerateSchematicNetlist (device, run.sequence, componentOrder, netlist, numDSPCore, run.audioCounter, run.logicCounter,
                                     run.interCoreAudio, run.interCoreLogic, run.multiCore, run.audioMap, run.logicMap, status,
                                     message))
    {
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    // The short circuit means that no control data is written once the preset data has failed.
    if (! xgeneratePresetData (componentOrder, preset, status, message)
        || ! xgenerate3rdPartyConfigData (componentOrder, config, status, message))
        return false;

    // Size and hash come last, when every step that writes to the netlist has succeeded; anything
    // written to it later would not be covered by them.
    netlist->XupdateNetlistSize();
    netlist->XgenerateHash();

    // The dump is a debugging aid: a core file that cannot be written is logged and does not
    // change the compile result.
    if (XSystemSetting::C_Singleton.logDSPDebug)
    {
        xdumpNetlistCores (netlist);
        netlist->XdumpParamSection();
    }

    return true;
}

// Writes one block of data per named preset slot, system components first and then the modules in
// the given order. The first component that fails ends the whole step, leaving earlier slots in
// the preset.
bool XSchematicContainer::xgeneratePresetData (XModuleList& componentOrder, XDSPQueltoPreset* preset, QueltoResultStatus& status,
                                               juce::String& message)
{
    XProjectContainer* project = nullptr;

    // Climbs the parent chain to the nearest project. The chain is const, hence the cast before
    // the project can be used.
    for (auto* p = parent; p != nullptr && project == nullptr; p = p->parent)
        project = dynamic_cast<XProjectContainer*> (const_cast<XBaseObject*> (p));

    // A schematic outside a project, or in one without a preset container, has no presets to
    // write. That counts as success, so it can still be compiled.
    if (project == nullptr || project->XgetPresetContainer() == nullptr)
        return true;

    // Slots are numbered from 0, so the last one is 69 for Pelorand and 199 for the other types.
    const int slots = dspType == QUELTO_DSP_PELORAND ? 70 : 200;

    for (int slot = 0; slot < slots; ++slot)
    {
        // An empty name marks a slot as unused; it adds nothing to the preset.
        if (project->XgetPresetContainer()->XgetSlotName ((juce::uint16) slot).isEmpty())
            continue;

        for (auto slotOrder : { C_cpuSlot, C_hwSlot, C_sysSlot, C_sysCore2Slot })
        {
            auto* system = XgetSystemComponent (slotOrder);

            // A system slot may be empty, in which case it is passed over without an error.
            if (system != nullptr && ! system->XwritePresetData ((juce::uint16) slot, preset))
            {
                XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgeneratePresetData: Error generating system module preset");
                message << XLiteral::XgetLiteral (XDSPTextRows::presetError) << "\n";
                status = QUELTO_RESULT_ERROR;
                return false;
            }
        }

        for (auto* module : componentOrder)
        {
            if (! module->XwritePresetData ((juce::uint16) slot, preset))
            {
                XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgeneratePresetData: Error generating DSP  module preset");
                message << XLiteral::XgetLiteral (XDSPTextRows::presetError) << "\n";
                status = QUELTO_RESULT_ERROR;
                return false;
            }
        }
    }

    return true;
}

// Uses the same component order as the preset data, but makes a single pass, since control data
// does not depend on preset slots.
bool XSchematicContainer::xgenerate3rdPartyConfigData (XModuleList& componentOrder, XDSPQuelto3rdPartyControlConfig* config,
                                                       QueltoResultStatus& status, juce::String& message)
{
    for (auto slotOrder : { C_cpuSlot, C_hwSlot, C_sysSlot, C_sysCore2Slot })
    {
        auto* system = XgetSystemComponent (slotOrder);

        if (system != nullptr && ! system->Xwrite3rdPartyControlConfigData (config))
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerate3rdPartyConfigData: Error generating system module config");
            message << XLiteral::XgetLiteral (XDSPTextRows::configError) << "\n";
            status = QUELTO_RESULT_ERROR;
            return false;
        }
    }

    for (auto* module : componentOrder)
    {
        if (! module->Xwrite3rdPartyControlConfigData (config))
        {
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xgenerate3rdPartyConfigData: Error generating DSP  module config");
            message << XLiteral::XgetLiteral (XDSPTextRows::configError) << "\n";
            status = QUELTO_RESULT_ERROR;
            return false;
        }
    }

    return true;
}

void XSchematicContainer::xdumpNetlistCores (XDSPQueltoNetlist* netlist) const
{
    const auto cores = netlist->XgetCoreCount();

    // The folder setting is tested because juce::File expects an absolute path; without one the
    // dump is skipped silently.
    if (cores == 0 || netlist->XgetBuffer() == nullptr || ! juce::File::isAbsolutePath (XSystemSetting::C_Singleton.appDataFolder))
        return;

    // The core area is taken as equal blocks laid end to end, so core 2 starts at twice the block
    // length.
    const auto blockLength = netlist->XgetCoreAreaSize() / cores;
    const juce::File folder (XSystemSetting::C_Singleton.appDataFolder);

    for (juce::uint32 core = 0; core < numDSPCore && core < cores; ++core)
    {
        const auto* block = netlist->XgetBuffer() + (size_t) core * blockLength;
        juce::MemoryOutputStream text;

        // Four bytes make one line: 1, 2, 3, 4 gives 0x01020304. Testing i + 3 keeps the last read
        // inside the block and drops an incomplete tail; with a length of 10, bytes 0 to 7 are
        // written and 8 and 9 are left out.
        for (juce::uint32 i = 0; i + 3 < blockLength; i += 4)
            text << juce::String::formatted ("0x%02x%02x%02x%02x,", block[i], block[i + 1], block[i + 2], block[i + 3]) << "\r\n";

        const auto file = folder.getChildFile ("DSP_debug_" + juce::String (core) + ".txt");

        if (! XUtility::XreplaceFileWithData (file, text.getData(), text.getDataSize()))
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XcompileSchematic: Cannot write " + file.getFullPathName());
    }
}

//==============================================================================
bool XSchematicContainer::XvalidateSchematic (XBaseDevice* device, QueltoResultStatus& status, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (device == nullptr)
    {
        // Without a device there is nothing to seed allocators from, so no run is made and the
        // pre-compile gets throwaway zeroed counters, in the order module, pin, audio, logic,
        // inter-core audio, inter-core logic.
        XModuleList sequence;
        XRemapTable audioMap, logicMap;
        juce::uint16 counts[6] {};
        bool multiCore = false;
        return xpreCompileSchematic (nullptr, sequence, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], multiCore,
                                     audioMap, logicMap, false, status, message);
    }

    XCompileRun run (*this, *device);
    xupdatePhysicalIOCardIOBufferPosition();

    if (! run.XisReady())
        return refuseRun ("XvalidateSchematic", dspType, status, message);

    return xpreCompileSchematic (device, run.sequence, run.moduleCount, run.pinCount, run.audioCounter, run.logicCounter,
                                 run.interCoreAudio, run.interCoreLogic, run.multiCore, run.audioMap, run.logicMap, false, status,
                                 message);
}

namespace
{
    /** The line of one unsupported module: its name, its kind and the reason. */
    juce::String unsupportedLine (XDSPModuleComponent& module, const juce::String& reason)
    {
        auto* definition = module.XgetDSPModuleDefinition();
        return "\"" + module.name + "\" -- " + XLiteral::XgetLiteral (XDSPTextRows::moduleType) + "\"" + (definition != nullptr ? definition->name : juce::String())
             + "\"" + reason;
    }

    // Sets the valid flag of the modules among the children and appends a line for each one
    // refused. It does not stop at the first refusal, so the user sees them all in one message.
    bool checkModules (juce::Array<XBaseObject*>& children, const juce::String& processor, int samplingRate, bool checkRate,
                       juce::String& message)
    {
        // Rates 0 to 2 index the name table; another value, such as 5, is shown as the plain
        // number instead of reading past the table.
        const auto rateName = juce::isPositiveAndBelow (samplingRate, 3) ? XSystemSetting::C_samplingRateName[samplingRate]
                                                                          : juce::String (samplingRate);
        bool result = true;

        for (auto* child : children)
        {
            auto* module = dynamic_cast<XDSPModuleComponent*> (child);

            if (module == nullptr)
                continue;

            // Clears the mark of an earlier check, so a module that is supported again after a
            // change of processor or rate becomes valid.
            module->valid = true;
            auto* definition = module->XgetDSPModuleDefinition();

            if (definition == nullptr || ! definition->XisModuleSupportByProcessor (processor))
            {
                if (definition != nullptr)
                    module->valid = false;

                message << unsupportedLine (*module, XLiteral::XgetLiteral (XDSPTextRows::notSupportedByModel)) << "\n";
                result = false;
                // Skips the rate check, so a module gets one line at most.
                continue;
            }

            if (checkRate && ! definition->XisModuleSupportSamplingRate (samplingRate))
            {
                module->valid = false;
                message << unsupportedLine (*module, XLiteral::XgetLiteral (XDSPTextRows::notSupportedForRate) + rateName) << "\n";
                result = false;
            }
        }

        return result;
    }
}

bool XSchematicContainer::XvalidateDSPModules (XBaseDevice* device, XPhysicalDevice*, juce::String& message)
{
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XvalidateDSPModules: Null device passed in. Abort!");
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0007\n";
        return false;
    }

    // For Pelorand the sampling rate is not a reason to refuse a module here.
    const bool checkRate = dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL;
    return checkModules (children, device->XgetDevicePhysicalProcessorName(), samplingRate, checkRate, message);
}

// Needs only a processor name, not a device, and checks the sampling rate whatever the DSP type.
bool XSchematicContainer::XreValidateDSPModule (const juce::String& processorName, juce::String& message)
{
    return checkModules (children, processorName, samplingRate, true, message);
}
