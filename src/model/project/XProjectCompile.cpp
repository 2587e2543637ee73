#include "model/project/XProjectContainer.h"

#include "model/core/XObjectIDTable.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/project/XMissingProtocols.h"
#include "model/project/XProjectSchedules.h"
#include "ids/XGenericParameterID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XInstanceHome.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XProjectContainer::C_schedulerFileName ("systemScheduler.conf");
const juce::String XProjectContainer::C_controlSchematicFileName ("ProjectControlSchematic.xml");

namespace
{
    /** True when the object table builds the object as one of the classes (the device and unit
        classes of the families are told apart by the class the table names for their IDs). */
    bool builtAs (const XBaseObject* object, std::initializer_list<const char*> classNames)
    {
        const auto* row = object != nullptr ? XObjectIDTable::XfindRow (object->objectID) : nullptr;

        if (row == nullptr)
            return false;

        const juce::String className (row->className);

        for (auto* name : classNames)
            if (className == name)
                return true;

        return false;
    }

    /** The control devices compile first: the Varnel control device and its room-controller kind. */
    bool isControlDevice (const XBaseObject* object)
    {
        return builtAs (object, { "XVarnelControlDevice", "XTundrikControlDevice" });
    }

    /** A file a load reads later: in this instance's own folder, which no other instance writes. */
    juce::File compiledFile (const juce::String& name)
    {
        return XInstanceHome::XgetCompileFile (name);
    }
}

bool XProjectContainer::xcompileProject (juce::Array<XBaseDevice*>& devices, juce::Array<juce::String>& names,
                                         juce::Array<bool>& included, juce::Array<juce::String>& texts, juce::Array<bool>& onlineFlags,
                                         juce::Array<bool>& includedAgain, juce::Array<QueltoDSPNetlistModifiedType>& modifiedTypes,
                                         juce::Array<bool>& pushFlags, juce::Array<bool>& backupFlags, juce::String& backupMessage,
                                         bool& backupAllowed, juce::String& message, QueltoResultStatus& status)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Schedules are compiled in the computer's time zone as it is now.
    XUtility::XreadLocalTimeZone();

    const int firstCompiled = devices.size();
    const auto deviceChildren = xdeviceChildren();
    XDeviceCompileMaps maps;
    juce::Array<XBaseDevice*> mapped;
    xfillDeviceMaps (deviceChildren, maps, mapped);

    // Two passes in child order: the control devices, then every other device.
    for (const bool controlPass : { true, false })
    {
        for (auto [child, device] : deviceChildren)
        {
            if (isControlDevice (child) != controlPass)
                continue;

            bool first = false, second = false;
            juce::String text;
            auto modified = QUELTO_NETLIST_NOT_COMPARED;

            if (! device->XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes, first, text, second,
                                          modified, message, status))
                return false;

            auto* named = dynamic_cast<XVarnelBaseDevice*> (device);
            devices.add (device);
            names.add (named != nullptr ? named->name : juce::String());
            included.add (first);
            texts.add (text);
            onlineFlags.add (second);
            includedAgain.add (first);
            modifiedTypes.add (modified);
            pushFlags.add (modified != QUELTO_NETLIST_SAME);
            backupFlags.add (false);
        }
    }

    // A unit's load replaces its protocols by those it is sent: none is loaded while a
    // protocol the designs use is missing here.
    if (! XMissingProtocols::XcheckBeforeLoad (*this, devices, included, message, status))
        return false;

    juce::String schedulerHash, controlHash;

    if (XgetScheduler() != nullptr && ! xcompileScheduler (schedulerHash))
        return false;

    if (XgetControlSchematic() != nullptr && ! xcompileControlSchematic (maps, controlHash, message, status))
        return false;

    backupAllowed = XcheckProjectBackupFileSizeLimit (backupMessage);
    xcheckProjectOptions (devices, firstCompiled, schedulerHash, controlHash, backupAllowed, pushFlags, backupFlags);

    // What was left out for binding to nothing is said once, on the way online.
    references.XreportForCompile (message, status);
    return true;
}

void XProjectContainer::xcheckProjectOptions (const juce::Array<XBaseDevice*>& devices, int first, const juce::String& schedulerHash,
                                              const juce::String& controlHash, bool backupAllowed, juce::Array<bool>& pushFlags,
                                              juce::Array<bool>& backupFlags)
{
    for (int i = first; i < devices.size(); ++i)
    {
        auto* device = devices[i];
        auto* options = dynamic_cast<XDSPBaseDevice*> (device);

        if (options == nullptr || ! builtAs (dynamic_cast<XBaseObject*> (device), { "XVarnelDSPDevice", "XVarnelQVTIODevice", "XBrimcastelDSPDevice" }))
            continue;

        const bool schedule = options->XhasScheduleOption();
        const bool controller = options->XhasControllerOption();
        auto* unit = device->mappedUnit;

        if (! pushFlags[i] && device->mappedDeviceID != 0 && builtAs (unit, { "XVarnelDSPPhysicalDevice", "XVarnelQVTIOPhysicalDevice" }))
        {
            // A unit without a proxy or record runs neither role and holds no role file.
            auto* proxy = unit->XgetDeviceProxy();
            const auto snapshot = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;
            const auto* record = dynamic_cast<const XVarnelDeviceID*> (snapshot.get());
            const bool unitSchedules = record != nullptr && record->schedulerEnabled;
            const bool unitControls = record != nullptr && record->controllerEnabled;
            const juce::String unitSchedulerHash = record != nullptr ? record->schedulerHash : juce::String();
            const juce::String unitControlHash = record != nullptr ? record->controllerHash : juce::String();

            if (schedule != unitSchedules || (schedule && schedulerHash != unitSchedulerHash)
                || controller != unitControls || (controller && controlHash != unitControlHash))
                pushFlags.set (i, true);
        }

        // The project backup goes to the scheduler master.
        if (backupAllowed && schedule)
            backupFlags.set (i, true);
    }
}

bool XProjectContainer::xcompileScheduler (juce::String& hash)
{
    const auto file = compiledFile (C_schedulerFileName);
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<SCHEDULE_LIST>\n";

    for (auto* child : XgetScheduler()->children)
        if (auto* entry = dynamic_cast<XProjectScheduleComponent*> (child))
            entry->XgenerateScheduleConfigFile (&text);

    text << "</SCHEDULE_LIST>\n</QUELTO>";

    // Staged and renamed: a failed write leaves the previous file for the units.
    if (! XUtility::XreplaceFileWithData (file, text.getData(), text.getDataSize()))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectScheduleContainer::XcompileScheduler: Cannot create config files. Scheduler NOT saved!");
        return false;
    }

    hash = XUtility::XgenerateFileHashCode (file);
    return true;
}

bool XProjectContainer::xcompileControlSchematic (XDeviceCompileMaps& maps, juce::String& hash, juce::String& message,
                                                  QueltoResultStatus& status)
{
    auto* logic = XgetControlSchematic();
    juce::Array<XCompilableComponent*> sequence;
    juce::uint16 logicCounter = 0;

    if (! logic->XpreCompileForProject (sequence, logicCounter, status, message))
        return false;

    // The bridged parameters address the units the project's devices are mapped to now.
    for (auto* module : sequence)
    {
        auto* bridge = dynamic_cast<XCTLIOModuleComponent*> (module);
        auto* parameter = bridge != nullptr ? bridge->XgetDSPParameter() : nullptr;

        if (parameter == nullptr)
            continue;

        const auto device = (short) parameter->XgetDeviceProjectPermID();

        if (device == 0)
            continue;

        // A block bound to what the project no longer holds reaches no unit.
        if (references.XcheckReference (XReference::XofParameter (*parameter), *bridge) == XProjectReferences::State::dangles)
        {
            parameter->XsetDevicePhysicalID (0);

            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter))
                generic->deviceAttributes.XclearData();

            continue;
        }

        parameter->XsetDevicePhysicalID ((juce::uint64) maps.deviceIDs[device]);

        if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter); generic != nullptr && maps.genericParameters.contains (device))
            generic->XcopyFromDeviceIDObject (maps.genericParameters[device]);
    }

    // Execution order and buffer tables, as the units run the blocks.
    juce::uint16 position = 0;

    for (auto* module : sequence)
        if (auto* block = dynamic_cast<XCTLCompilableComponent*> (module))
            block->XsetCompiledPosition (position++);

    logic->maxIOBuffer = logicCounter;

    juce::Array<QueltoObjectID> drivers;
    logic->XdetermineGenericProtocol (drivers);
    logic->installedDriverIDs.clearQuick();

    for (auto id : drivers)
        logic->installedDriverIDs.add ((juce::uint32) id);

    const auto file = compiledFile (C_controlSchematicFileName);
    enum class Stage { staging, body, done } stage = Stage::staging;

    const bool written = XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_DSP_SCHEMATIC, [logic, &stage] (juce::OutputStream* stream)
    {
        stage = Stage::body;
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);

        if (fileStream == nullptr || ! logic->XupdateXML (fileStream, true, false, false))
            return false;

        stage = Stage::done;
        return true;
    });

    if (! written)
    {
        XLogger::Xlog (XLOG_ERROR, stage == Stage::staging ? "XControlSchematicContainer::XsaveControlSchematicXML: Error creating temp file"
                                 : stage == Stage::body    ? "XControlSchematicContainer::XsaveControlSchematicXML: Error writing schematic XML"
                                                           : "XControlSchematicContainer::XsaveControlSchematicXML: Error copying temp file");
        return false;
    }

    logic->XpropagateChildModifiedState (false);
    hash = XUtility::XgenerateFileHashCode (file);
    return true;
}
