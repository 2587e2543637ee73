// The Varnel DSP device's compile and push.

#include "model/devices/XVarnelDSPDevice.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/devices/XControlDeviceSupport.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectReferences.h"
#include "model/project/XSystemIO.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XInstanceHome.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// The name is the ID followed directly by the fixed ending, so ID 42 gives
// "42temp_TavlinConfig.xml". The same ID gives the same name each time, which is how a later step
// can find the file from the unit's ID alone.
juce::File XVarnelDSPDevice::XgetTouchPanelConfigFile (juce::int64 unitID)
{
    return XInstanceHome::XgetCompileFile (juce::String (unitID) + "temp_TavlinConfig.xml");
}

XProjectContainer* XVarnelDSPDevice::xgetProjectForCompile (QueltoResultStatus& status)
{
    auto* project = xgetProject();

    // xcompileImages uses the preset list and the definition without testing them again, so a
    // caller must get its project from here before compiling.
    if (project != nullptr && project->XgetPresetContainer() != nullptr && XgetDeviceDefinition() != nullptr)
        return project;

    XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDevice::XcompileDevice: No project, preset list or definition for device " + name);
    XraiseStatus (status, QUELTO_RESULT_ERROR);
    return nullptr;
}

// False means that the images could not be made. True also covers a device that takes no part and
// a unit that is offline; in both cases online and modifiedType keep the values the caller gave
// them.
bool XVarnelDSPDevice::XcompileDevice (juce::HashMap<short, long long>&, juce::HashMap<short, long long>& dspDeviceIDs,
                                       juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&,
                                       bool& included, juce::String& target, bool& online, QueltoDSPNetlistModifiedType& modifiedType,
                                       juce::String& message, QueltoResultStatus& status)
{
    auto* unit = dynamic_cast<XVarnelDSPPhysicalDevice*> (mappedUnit);

    // unit is used without a null test further down, so this step has to end the compile when it
    // is told that no Varnel DSP unit is mapped.
    if (XDeviceCompileStep::XtakePart (*this, unit != nullptr, included, target, status) == nullptr)
        return true;

    auto* project = xgetProjectForCompile (status);

    if (project == nullptr)
        return false;

    juce::String touchPanelHash;

    if (! xcompileImages (*project, unit, dspDeviceIDs, touchPanelHash, status, message))
        return false;

    // An offline unit has nothing to compare with. The fresh images stay in the device, ready for
    // a push.
    if (! unit->XisUnitOnline())
        return true;

    online = true;

    // The rate is tested before the hashes because it has a result of its own: a design that
    // differs in both rate and content is reported as a rate difference.
    if (XgetSchematicSamplingRate() != unit->XgetPhysicalDeviceSamplingRate())
    {
        modifiedType = QUELTO_NETLIST_SAMPLING_RATE_DIFFERENT;
        return true;
    }

    // One differing hash is enough, and the presets are then not looked at. touchPanelHash is
    // empty when the device serves no control devices, so the unit must report an empty hash as
    // well to count as equal.
    if (netlistImage->XgetHashText() != unit->XgetPhysicalDeviceNetlistHash()
        || schematicImage->XgetHashText() != unit->XgetPhysicalDeviceSchematicHash()
        || touchPanelHash != unit->XgetPhysicalTavlinConfigFileHash())
    {
        modifiedType = QUELTO_NETLIST_DIFFERENT;
        return true;
    }

    // The preset hashes are generated only here, once the cheaper comparisons have passed, and
    // must exist before the loop reads them.
    presetImage->XgenerateAllHash();
    modifiedType = QUELTO_NETLIST_SAME;

    // Slots 0 to 199 are all compared, including those the compile cleared, until the first
    // mismatch turns the result from same to different.
    for (int slot = 0; slot < C_presetSlotCount; ++slot)
        if (presetImage->XgetHash ((juce::uint16) slot) != unit->XgetPhysicalDevicePresetHash (slot))
        {
            modifiedType = QUELTO_NETLIST_DIFFERENT;
            break;
        }

    return true;
}

XDSPQueltoPreset::Ptr XVarnelDSPDevice::xcompilePresetsNow (XPhysicalDevice& unit)
{
    // xcompileImages writes its results into the device's own image members. These counted
    // references keep the images waiting for a push alive while the members are overwritten.
    const auto netlist = netlistImage;
    const auto presets = presetImage;
    const auto schematic = schematicImage;
    const auto config = thirdPartyConfigImage;

    // Only the presets of this compile are kept, so the schematic image can do without the
    // project's group IDs.
    juce::HashMap<short, long long> noGroups;
    juce::String touchPanelHash, message;
    auto status = QUELTO_RESULT_OK;
    XDSPQueltoPreset::Ptr compiled;

    // The last argument, false, leaves out the served control devices, so the file written for a
    // pending push is not overwritten. Status and message stay local: the caller sees a failure
    // only as a null result.
    if (auto* project = xgetProjectForCompile (status);
        project != nullptr && xcompileImages (*project, &unit, noGroups, touchPanelHash, status, message, false))
        compiled = presetImage;

    // Runs after success and failure alike, since a failed xcompileImages has dropped the members.
    // The new presets live on through compiled.
    netlistImage = netlist;
    presetImage = presets;
    schematicImage = schematic;
    thirdPartyConfigImage = config;
    return compiled;
}

// xcompileImages calls this first and then fills in the headers through the base image types, so
// an override must set both members.
void XVarnelDSPDevice::xmakeFamilyImages()
{
    netlistImage = new XDSPVarnelNetlist();
    presetImage = new XDSPVarnelPreset();
}

bool XVarnelDSPDevice::xcompileImages (XProjectContainer& project, XPhysicalDevice* unit, juce::HashMap<short, long long>& dspDeviceIDs,
                                       juce::String& touchPanelHash, QueltoResultStatus& status, juce::String& message, bool forPush)
{
    auto* device = XgetDeviceDefinition();
    auto* presetList = project.XgetPresetContainer();
    const auto id = (juce::uint64) mappedDeviceID;

    juce::Array<juce::int64> groupIDs;

    // Only the values of the map are passed on; its short keys are not needed here.
    for (juce::HashMap<short, long long>::Iterator it (dspDeviceIDs); it.next();)
        groupIDs.add ((juce::int64) it.getValue());

    xmakeFamilyImages();
    // The core count is at least 1: a definition without a processor gives 1, a count of 0 is
    // raised to 1, and 4 stays 4.
    netlistImage->XinitializeNetlistHeader (id, device->processor != nullptr ? (juce::uint32) juce::jmax (1, (int) device->processor->numberOfCores) : 1u);
    presetImage->XinitializePresetHeader (id);
    schematicImage = new XDSPQueltoSchematic();
    schematicImage->XsetDeviceID (id, project.projectID, project.powerOnPreset);
    schematicImage->XsetProjectGroupID (groupIDs);
    thirdPartyConfigImage = new XDSPVarnel3rdPartyControlConfig();
    thirdPartyConfigImage->deviceID = id;
    thirdPartyConfigImage->XinitializeBuffer();

    // Each slot is either enabled or cleared, so none is left undecided. A slot needs both a name
    // and a preset; with just one of them it counts as empty.
    for (juce::uint16 slot = 0; slot < C_presetSlotCount; ++slot)
    {
        const auto& slotName = presetList->XgetSlotName (slot);
        auto* preset = presetList->XgetProjectPreset (slot);

        if (slotName.isNotEmpty() && preset != nullptr)
            presetImage->XenablePreset (slot, slotName, preset->noMute);
        else
            presetImage->XclearPreset (slot);
    }

    // Must come before the compile below, which writes the controllers' pages to the file: they
    // have to carry the ID of the unit mapped now.
    if (builtInController != nullptr)
        xretargetControllerPages (*builtInController, id);

    auto* logic = project.XgetControlSchematic();
    juce::uint32 parameters = 0, meters = 0;
    // An empty list makes XgenericCompileDSPDevice return before it touches the file, with an
    // empty hash.
    juce::Array<XBaseDevice*> noControlDevices;

    // The project's control logic goes into the netlist before the schematic does, and its failure
    // skips the schematic compile. A controller device in a project without control logic passes
    // over this step and does not fail.
    if ((controllerOption && logic != nullptr && ! logic->XgenerateNetlistParam (parameters, meters, netlistImage.get(), status, message, name))
        || ! XgenericCompileDSPDevice (this, children, name, unit, netlistImage.get(), presetImage.get(), schematicImage.get(),
                                       thirdPartyConfigImage.get(), forPush ? associatedControlDevices : noControlDevices, touchPanelHash,
                                       status, message))
    {
        // No partly filled image may stay behind: the push takes images that are present as
        // complete, and refuses when one is null.
        xdropImages();
        return false;
    }

    netlistImage->webOption = webOption ? 1 : 0;
    netlistImage->scheduleOption = scheduleOption ? 1 : 0;
    netlistImage->controllerOption = controllerOption ? 1 : 0;
    xgenerateDeviceCardConfigInfo (netlistImage.get());
    return true;
}

bool XVarnelDSPDevice::XgenericCompileDSPDevice (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                                 XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                 XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                 juce::Array<XBaseDevice*>& controlDevices, juce::String& touchPanelHash,
                                                 QueltoResultStatus& status, juce::String& message)
{
    if (! XisDesignUnit (unit))
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    if (! XPelorandDSPDevice::XcompileSchematicImages (device, children, deviceName, unit, netlist, presets, schematic, config, status, message))
        return false;

    // Cleared before the early return, so a hash the caller passed in cannot survive for a device
    // that serves nothing.
    touchPanelHash = {};

    if (controlDevices.isEmpty())
        return true;

    // The served control devices' elements, in one file the push leaves to the unit's proxy.
    auto* proxy = unit->XgetDeviceProxy();
    // Without a proxy the ID is 0, so all such units share one file name.
    const auto file = XgetTouchPanelConfigFile (proxy != nullptr ? (juce::int64) proxy->XgetDeviceIDNumber() : 0);
    // Not used by name: it is a scope object that has to exist before the elements are written and
    // lasts until the function returns.
    const XProjectReferences::XWritingUnitImage forUnit;

    const bool written = XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_GENERAL, [&controlDevices] (juce::OutputStream* stream)
    {
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);

        // Entries that are null or of another class are skipped. XupdateXML needs a file stream,
        // so another kind of stream fails the write as soon as there is a controller to write.
        for (auto* controlDevice : controlDevices)
            if (auto* controller = dynamic_cast<XVarnelControlDevice*> (controlDevice))
                if (fileStream == nullptr || ! controller->XupdateXML (fileStream, true, false, false))
                    return false;

        return true;
    });

    if (! written)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDevice::XgenericCompileDSPDevice: Error writing the control devices of device " + deviceName);
        return false;
    }

    // Taken from the finished file, since XcompileDevice compares it with the hash the unit
    // reports for its own copy.
    touchPanelHash = XUtility::XgenerateFileHashCode (file);
    return true;
}

void XVarnelDSPDevice::xgenerateDeviceCardConfigInfo (XDSPQueltoNetlist* netlist)
{
    auto* varnel = dynamic_cast<XDSPVarnelNetlist*> (netlist);
    auto* device = XgetDeviceDefinition();

    // Other netlist types, and models whose cards are neither configurable nor fixed, keep their
    // card data untouched.
    if (varnel == nullptr || device == nullptr || ! (device->IOCARD_CONFIGURABLE || device->hardcodedCards))
        return;

    // Clearing comes first so that the early return below leaves an image without cards.
    varnel->XclearCardConfigInfo();

    if (device->hardcodedCards)
    {
        // A list longer than the image holds sends no cards at all.
        if (device->hardcodedCardList.size() > XDSPVarnelNetlist::C_cardSlotCount)
            return;

        for (int k = 0; k < device->hardcodedCardList.size(); ++k)
            varnel->cardIDs[k] = (juce::uint32) device->hardcodedCardList[k];

        varnel->cardCount = (juce::uint32) device->hardcodedCardList.size();
        return;
    }

    // The smaller limit wins, so neither the model's slot count nor the image's array is overrun.
    const int slots = juce::jmin (device->IOCARD_MAX, XDSPVarnelNetlist::C_cardSlotCount);

    for (int k = 0; k < slots; ++k)
    {
        // The index is the slot number, so an empty slot is written as C_noObjectID and not
        // skipped: with a card only in slot 2, entries 0 and 1 are still sent.
        auto* card = slotCards[k] != nullptr ? slotCards[k]->cardDefinition : nullptr;
        varnel->cardIDs[k] = card != nullptr ? (juce::uint32) card->ID : (juce::uint32) C_noObjectID;
    }

    // A negative IOCARD_MAX would turn into a huge unsigned count; jmax makes it 0.
    varnel->cardCount = (juce::uint32) juce::jmax (0, slots);
}

//==============================================================================
void XVarnelDSPDevice::xcompleteNetlistForPush()
{
    // A null image gives null here too, so a push without a compile passes through and is refused
    // later by its own check.
    auto* netlist = dynamic_cast<XDSPCardNetlist*> (netlistImage.get());

    if (netlist == nullptr)
        return;

    // Each kind has its own running index, which is the table entry and not the input's number.
    // Inputs of the kinds logic, control, logic fill logic entries 0 and 1 and control entry 0.
    int logic = 0, control = 0;
    bool tooMany = false;

    for (int i = 0; i < inputCount; ++i)
    {
        juce::uint64 unitID = 0;
        juce::int32 point = 0;

        if (auto* logicPoint = dynamic_cast<XSystemNetworkLogicIO*> (inputPoints[i]))
        {
            if (logic < XDSPCardNetlist::C_networkTableEntries)
            {
                logicPoint->XgetConnectedNetworkGPIOInfo (unitID, point);
                netlist->XsetNetworkLogicConfig (logic++, unitID, point);
            }
            else
            {
                tooMany = true;
            }
        }
        else if (auto* controlPoint = dynamic_cast<XSystemNetworkControlIO*> (inputPoints[i]))
        {
            if (control < XDSPCardNetlist::C_networkTableEntries)
            {
                controlPoint->XgetConnectedNetworkGPIOInfo (unitID, point);
                netlist->XsetNetworkControlConfig (control++, unitID, point);
            }
            else
            {
                tooMany = true;
            }
        }
    }

    // The unit's tables hold 64 points of each kind; say so once rather than drop points unseen.
    if (tooMany)
        XLogger::Xlog (XLOG_WARNING, "XVarnelDSPDevice::XpushProjectToPhysicalDevice: Device \"" + name
                                         + "\" has more than 64 network logic or network control points; the unit takes the first 64 of each");

    // Both tables are always written to the end, so no entry keeps an older value: with 3 logic
    // points, entries 3 to 63 become unit 0, point 0.
    for (; logic < XDSPCardNetlist::C_networkTableEntries; ++logic)
        netlist->XsetNetworkLogicConfig (logic, 0, 0);

    for (; control < XDSPCardNetlist::C_networkTableEntries; ++control)
        netlist->XsetNetworkControlConfig (control, 0, 0);

    auto* project = xgetProject();
    auto* controlLogic = project != nullptr ? project->XgetControlSchematic() : nullptr;

    // The GPIO tables above are for every device with a card netlist; protocols and drivers go
    // only with the project controller.
    if (! controllerOption || controlLogic == nullptr)
        return;

    juce::Array<QueltoObjectID> protocols;
    controlLogic->XdetermineGenericProtocol (protocols);
    // Starts from an empty buffer, which is what the unit gets when the logic uses no protocols or
    // their export yields nothing.
    netlist->XcreateGenericProtocolBuffer (0);
    juce::MemoryBlock bytes;

    // The buffer is created at exactly the exported size within the copy itself, and only once
    // that size is known to be above 0.
    if (! protocols.isEmpty() && XControlDeviceSupport::XexportGenericProtocols (mappedDeviceID, protocols, bytes) && bytes.getSize() > 0)
        std::memcpy (netlist->XcreateGenericProtocolBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());

    juce::Array<juce::uint32> drivers;
    controlLogic->XgetListOfLocallyInstalledLuaDriverID (drivers);

    if (! drivers.isEmpty())
        netlist->XsetLuaDriverList (XControlDeviceSupport::XjoinIDs (drivers));
}

bool XVarnelDSPDevice::xstartPush (juce::String& message, juce::String& projectPath)
{
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        xdropImages();
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    xcompleteNetlistForPush();
    auto* project = xgetProject();
    projectPath = project != nullptr ? project->projectFilePath : juce::String();
    return true;
}

bool XVarnelDSPDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message)
{
    juce::String projectPath;

    if (! xstartPush (message, projectPath))
        return false;

    bool pushed = false;

    // xstartPush has only made sure that some unit is mapped; its type, the four images and the
    // schematic are tested here. Each refusal adds its own line to message and leaves pushed
    // false.
    if (dynamic_cast<XVarnelDSPPhysicalDevice*> (mappedUnit) == nullptr)
        message << XDevicePushStep::XnotMappedText (name);
    else if (netlistImage == nullptr || presetImage == nullptr || schematicImage == nullptr || thirdPartyConfigImage == nullptr)
        message << XDevicePushStep::XlineFor (68, name);
    else if (xgetSchematic() == nullptr)
        message << XDevicePushStep::XlineFor (69, name);
    else
        pushed = XDevicePushStep::XstartCommand (dynamic_cast<XVarnelDSPDeviceProxy*> (mappedUnit->XgetDeviceProxy()), mappedUnit,
                                                 fullLoad ? C_proxyCommandForceLoadDesign : C_proxyCommandLoadDesign,
                                                 { juce::var (netlistImage.get()), juce::var (schematicImage.get()), juce::var (presetImage.get()),
                                                   juce::var (thirdPartyConfigImage.get()), juce::var (! associatedControlDevices.isEmpty()),
                                                   juce::var (name), juce::var (projectPath) },
                                                 units, XLiteral::XgetLiteral (67), name, message);

    // The images serve one push, started or refused, so the next one needs a new compile. A
    // started command is not harmed: juce::var holds a counted reference to each image it was
    // given.
    xdropImages();

    if (! pushed)
        return false;

    // Reached only after the download was started. The base class gets false for fullLoad even in
    // a forced load, and its result does not change the one returned here.
    XVarnelDevice::XpushProjectToPhysicalDevice (units, false, skipDante, message);
    return true;
}
