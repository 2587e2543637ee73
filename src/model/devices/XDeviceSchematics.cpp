/*
 * Works on the schematics among a device's children: sizes them, looks up modules, handles presets
 * and third-party configurations, exports and imports designs, and carries port labels across. The
 * static functions take the child list and keep no state. XSchematicDesignDevice is mixed into a
 * device class; it holds the configuration names and their count, and forwards to the static
 * functions when the device holds a design. Module lookups, export and labelling of the schematic
 * use the first child only, while presets and configurations go through all schematics.
 */
#include "model/devices/XDeviceSchematics.h"

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XParameterDefinition.h"
#include "definitions/XPelorandDeviceDefinition.h"
#include "ids/XUniqueName.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/core/XNamedComponent.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XMessageRows.h"

// Keeps the order of the children and skips other kinds. The pointers are borrowed; the device
// goes on owning the schematics.
juce::Array<XSchematicContainer*> XDeviceSchematics::XgetSchematics (const Children& children)
{
    juce::Array<XSchematicContainer*> schematics;

    for (auto* child : children)
        if (auto* schematic = dynamic_cast<XSchematicContainer*> (child))
            schematics.add (schematic);

    return schematics;
}

// Looks at the first child only. If that is something else the result is null, even when a
// schematic follows, so the design has to stand first in the list.
XSchematicContainer* XDeviceSchematics::XgetFirstSchematic (const Children& children)
{
    return children.isEmpty() ? nullptr : dynamic_cast<XSchematicContainer*> (children.getFirst());
}

//==============================================================================
XDeviceSchematics::XSetup XDeviceSchematics::XsetupOf (const XDeviceUnitFields& unit, juce::uint16 micPreampChannels,
                                                       juce::uint16 hardwareLogicOutputs, const XDeviceProcessorDefinition* processor)
{
    XSetup setup;
    setup.hardwarePanelName = unit.HW_PANEL_NAME;
    setup.hardwareChannels = unit.MAX_HW_CHNL;
    setup.micPreampChannels = micPreampChannels;
    setup.hardwareLogicOutputs = hardwareLogicOutputs;
    setup.systemChannels = unit.MAX_SYS_CHNL;
    setup.cpuChannels = unit.MAX_CPU_CHNL;
    setup.dspType = unit.DSP_D_TYPE;
    setup.inputs = unit.NUM_IN;
    setup.outputs = unit.NUM_OUT;
    setup.networkInputs = unit.NUM_NET_IN;
    setup.networkOutputs = unit.NUM_NET_OUT;
    setup.logicInputs = unit.NUM_LOG_IN;
    setup.logicOutputs = unit.NUM_LOG_OUT;
    setup.cores = 1;

    // Without a processor the setup has one core, and the limits set in this block keep the
    // defaults of XSetup.
    if (processor != nullptr)
    {
        setup.cores = juce::jmax (1, (int) processor->numberOfCores);
        // Negative values are raised to 0 before the conversion, because -1 would become
        // 4294967295 as an unsigned limit.
        setup.maxMIPS = (juce::uint32) juce::jmax (0, processor->maxMIPS);

        for (int k = 0; k < 7; ++k)
            setup.memory[k] = (juce::uint32) juce::jmax (0, processor->memorySizes[k]);

        setup.maxAudioIO = processor->maxAudioIO;
        setup.maxNetworkIO = processor->maxNetworkIO;
        setup.samplingRates.addArray (processor->samplingRates);
    }

    return setup;
}

XDeviceSchematics::XSetup XDeviceSchematics::XsetupOf (const XPelorandDeviceDefinition& definition)
{
    // Reuses the overload for unit fields without a processor; the limits come from the definition
    // itself below.
    auto setup = XsetupOf (definition, 0, 0, nullptr);
    // 0 tells XapplySetup to leave the schematic's core count alone, so the 1 set by the other
    // overload must not stay.
    setup.cores = 0;
    setup.maxMIPS = (juce::uint32) juce::jmax (0, definition.maxMIPS);

    for (int k = 0; k < 7; ++k)
        setup.memory[k] = (juce::uint32) juce::jmax (0, definition.memorySizes[k]);

    setup.maxAudioIO = definition.maxIO;
    setup.maxNetworkIO = definition.maxNetworkIO;
    setup.samplingRates.addArray (definition.samplingRates);
    return setup;
}

// Brings each schematic into line with the unit. The DSP type is held in the schematic, in its
// system modules and in its DSP modules, so all of them are set together. The resource limits go
// to the first schematic only.
void XDeviceSchematics::XapplySetup (const Children& children, const XSetup& setup)
{
    const auto schematics = XgetSchematics (children);

    for (auto* schematic : schematics)
    {
        schematic->hwPanelName = setup.hardwarePanelName;

        // Sets the count before the points are rebuilt, so the rebuild runs with the new number.
        // False means that the slot is empty.
        auto channels = [] (XDSPCompilableComponent* module, int count)
        {
            if (module == nullptr)
                return false;

            module->inputChannelCount = count;
            module->XreConstructIOPointsFromDefinition();
            return true;
        };

        // The result of the call doubles as the null test for hardware, which is used only inside
        // this branch.
        if (auto* hardware = schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot); channels (hardware, setup.hardwareChannels))
        {
            hardware->micPreampChannelCount = (juce::uint16) setup.micPreampChannels;
            hardware->hardwareLogicOutputCount = (juce::uint16) setup.hardwareLogicOutputs;
        }

        // The results are not needed here, as an empty slot is simply passed over. Both system
        // slots get the same channel count.
        channels (schematic->XgetSystemComponent (XSchematicContainer::C_cpuSlot), setup.cpuChannels);
        channels (schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot), setup.systemChannels);
        channels (schematic->XgetSystemComponent (XSchematicContainer::C_sysCore2Slot), setup.systemChannels);

        schematic->dspType = setup.dspType;

        // A setup made from an XPelorandDeviceDefinition carries 0 and keeps the present number.
        if (setup.cores > 0)
            schematic->numDSPCore = (juce::uint32) setup.cores;

        // The list of system modules can hold null entries, hence the test. The loop after it
        // covers the DSP modules among the children.
        for (auto* system : schematic->XgetSystemComponents())
            if (system != nullptr)
                system->dspType = setup.dspType;

        for (auto* child : schematic->children)
            if (auto* module = dynamic_cast<XDSPModuleComponent*> (child))
                module->dspType = setup.dspType;

        // Type 4 receives the unit's own inputs and outputs, type 2 the network ones and type 5
        // the logic ones. For another DSP type the schematic keeps what it had.
        if (setup.dspType == QUELTO_DSP_PELORAND)
        {
            schematic->XsetAvailablePhysicalIO (4, setup.inputs, setup.outputs);
            schematic->XsetAvailablePhysicalIO (2, setup.networkInputs, setup.networkOutputs);
            schematic->XsetAvailablePhysicalIO (5, setup.logicInputs, setup.logicOutputs);
        }
    }

    // getFirst gives null for an empty array, so a device without schematics is skipped.
    if (auto* first = schematics.getFirst())
        first->XsetDeviceResource (setup.maxMIPS, setup.memory, setup.maxAudioIO, setup.maxNetworkIO, setup.samplingRates);
}

//==============================================================================
namespace XDeviceSchematicsDetail
{
    // Null stands for a missing schematic, an unknown module ID or a child that is no DSP module,
    // so callers need just one test.
    XDSPModuleComponent* moduleOf (const XDeviceSchematics::Children& children, juce::uint16 moduleID)
    {
        auto* schematic = XDeviceSchematics::XgetFirstSchematic (children);
        return schematic != nullptr ? dynamic_cast<XDSPModuleComponent*> (schematic->XgetChildComponent (moduleID)) : nullptr;
    }

    // Stops at the first refusal and takes nothing back: with three schematics and a refusal by
    // the second, the first stays changed and the third is not asked. True when there are no
    // schematics.
    template <typename Operation>
    bool all (const XDeviceSchematics::Children& children, Operation&& operation)
    {
        for (auto* schematic : XDeviceSchematics::XgetSchematics (children))
            if (! operation (*schematic))
                return false;

        return true;
    }

    // Stops at the first schematic that answers yes. False when there are no schematics.
    template <typename Operation>
    bool any (const XDeviceSchematics::Children& children, Operation&& operation)
    {
        for (auto* schematic : XDeviceSchematics::XgetSchematics (children))
            if (operation (*schematic))
                return true;

        return false;
    }
}

juce::String XDeviceSchematics::XgetModuleName (const Children& children, juce::uint16 moduleID)
{
    auto* schematic = XgetFirstSchematic (children);
    return schematic != nullptr ? schematic->XgetChildComponentName (moduleID) : juce::String();
}

juce::String XDeviceSchematics::XgetModuleParameterName (const Children& children, juce::uint16 moduleID, juce::uint8 parameterID)
{
    // Each step passes a null on to the next, so an unknown module or parameter ends in an empty
    // name.
    auto* module = XDeviceSchematicsDetail::moduleOf (children, moduleID);
    auto* definition = module != nullptr ? module->XgetDSPModuleDefinition() : nullptr;
    auto* parameter = definition != nullptr ? definition->XgetParameterDefinition (parameterID) : nullptr;
    return parameter != nullptr ? parameter->name : juce::String();
}

void XDeviceSchematics::XgetModuleParameterRange (const Children& children, juce::uint16 moduleID, juce::uint8 parameterID, double& minimum,
                                                  double& maximum, int& rawMinimum, int& rawMaximum, juce::String& unit)
{
    // When the module is not found the output arguments stay as they were, so the caller has to
    // give them starting values.
    if (auto* module = XDeviceSchematicsDetail::moduleOf (children, moduleID))
        XCompilableComponent::XgetModuleParameterRange (module->XgetDSPModuleDefinition(), parameterID, maximum, minimum, rawMaximum,
                                                        rawMinimum, unit);
}

bool XDeviceSchematics::XhasPresetDefined (const Children& children, juce::uint16 slot)
{
    return XDeviceSchematicsDetail::any (children, [slot] (XSchematicContainer& s) { return s.XhasPresetDefined (slot); });
}

bool XDeviceSchematics::Xhas3rdPartyConfigDefined (const Children& children)
{
    return XDeviceSchematicsDetail::any (children, [] (XSchematicContainer& s) { return s.Xhas3rdPartyConfigDefined(); });
}

bool XDeviceSchematics::XsetCurrentValueToPreset (const Children& children, juce::uint16 slot)
{
    return XDeviceSchematicsDetail::all (children, [slot] (XSchematicContainer& s) { return s.XsetCurrentValueToPreset (slot); });
}

bool XDeviceSchematics::XcopyPresetValues (const Children& children, juce::uint16 source, juce::uint16 target)
{
    return XDeviceSchematicsDetail::all (children, [source, target] (XSchematicContainer& s) { return s.XcopyPresetValues (source, target); });
}

void XDeviceSchematics::XremovePresetValues (const Children& children, juce::uint16 slot)
{
    for (auto* schematic : XgetSchematics (children))
        schematic->XremovePresetValues (slot);
}

void XDeviceSchematics::XapplyOfflinePreset (const Children& children, juce::uint16 slot)
{
    for (auto* schematic : XgetSchematics (children))
        schematic->XapplyOfflinePreset (slot);
}

// count is not reset here; XrecountDesignConfigurations sets it to 0 before the call.
void XDeviceSchematics::Xcheck3rdPartyControlConfigCount (const Children& children, juce::uint32& count)
{
    for (auto* schematic : XgetSchematics (children))
        schematic->Xcheck3rdPartyControlConfigCount (count);
}

void XDeviceSchematics::XregenerateNames (const Children& children, XUniqueName& names)
{
    // Cleared once, ahead of the loop, so the list ends up with the names of all schematics.
    // Clearing per schematic would leave only those of the last.
    names.XclearNames();

    for (auto* schematic : XgetSchematics (children))
        schematic->Xregenerate3rdPartyControlNameChecker (names);
}

void XDeviceSchematics::XfillConfigList (const Children& children, juce::Array<XDSP3rdPartyConfigData*>& list, juce::uint16 deviceID,
                                         const juce::String& deviceName)
{
    // One counter serves all schematics of the device.
    int counter = 0;

    for (auto* schematic : XgetSchematics (children))
        schematic->XfillSchematic3rdPartyControlConfigList (list, counter, deviceID, deviceName);
}

void XDeviceSchematics::XfillPresetList (const Children& children, juce::Array<XModuleValue*>& list, juce::uint16 slot, const juce::String& deviceName)
{
    for (auto* schematic : XgetSchematics (children))
        schematic->XfillSchematicPresetList (list, slot, deviceName);
}

bool XDeviceSchematics::XsetConfig (const Children& children, int index, juce::uint16 moduleID, const juce::String& configName,
                                    XUniqueName& names, juce::uint32& count)
{
    // The lambda captures by reference, so the schematics work on the caller's own name list and
    // count, not on copies.
    return XDeviceSchematicsDetail::all (children, [&] (XSchematicContainer& s)
                                         { return s.Xset3rdPartyControlConfig (index, moduleID, configName, names, count); });
}

bool XDeviceSchematics::XremoveConfig (const Children& children, int index, juce::uint16 moduleID, XUniqueName& names, juce::uint32& count)
{
    return XDeviceSchematicsDetail::all (children, [&] (XSchematicContainer& s)
                                         { return s.Xremove3rdPartyControlConfig (index, moduleID, names, count); });
}

bool XDeviceSchematics::XvalidateAll (const Children& children, XBaseDevice* device, QueltoResultStatus& status, juce::String& message)
{
    // The first schematic that fails ends the check, so message says nothing about the ones after
    // it.
    return XDeviceSchematicsDetail::all (children, [&] (XSchematicContainer& s) { return s.XvalidateSchematic (device, status, message); });
}

// Values the unit did not give are a warning, not a failure: the result is still true, and callers
// learn of them through status and message. The names are gathered over all schematics into one
// line; device "Amp 1" with "Gain" and "Mute" missing adds "Amp 1: Gain, Mute".
bool XDeviceSchematics::XreadValuesFromUnit (const Children& children, juce::uint64 deviceID, const juce::String& deviceName,
                                            QueltoResultStatus& status, juce::String& message,
                                            const XUnitValueSource& source, int* taken)
{
    juce::StringArray notGiven;

    for (auto* schematic : XgetSchematics (children))
        notGiven.addArray (schematic->XsetCurrentValueFromPhysicalDevice (deviceID, source, taken));

    if (! notGiven.isEmpty())
    {
        message << "\n" << deviceName << ": " << notGiven.joinIntoString (", ");
        XraiseStatus (status, QUELTO_RESULT_WARNING);
    }

    return true;
}

// Compares one compiled preset slot with the unit by hash. The slot takes the unit's name first,
// so a slot that differs in its name alone still counts as equal. This changes the compiled image,
// so pass one that is not needed with its own names afterwards.
bool XDeviceSchematics::XslotAsOnUnit (XDSPQueltoPreset* compiled, juce::uint16 slot, const juce::String& nameOnUnit, const juce::String& hashOnUnit)
{
    if (compiled == nullptr)
        return false;

    if (nameOnUnit.isNotEmpty())
        compiled->XsetSlotName (slot, nameOnUnit);

    return compiled->XgenerateHash (slot) == hashOnUnit;
}

bool XDeviceSchematics::XexportFirst (const Children& children, const juce::File& file)
{
    auto* schematic = XgetFirstSchematic (children);
    return schematic != nullptr && schematic->XsaveSchematicXML (file, true);
}

// The file is loaded into a separate design and checked before the device is touched, so each
// false return leaves the children as they were. After the checks the order matters: old children
// out, new design in, setUp, then the project's preset entries and bindings.
bool XDeviceSchematics::Ximport (XBaseContainer& device, const juce::File& file, int expectedDSPType, juce::String& message,
                                 const std::function<void()>& setUp)
{
    auto* owner = device.XgetContainerObject();
    // design is owned here until release hands it to XaddChild, so the early returns destroy it.
    auto design = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, owner);

    if (design == nullptr)
    {
        message = XLiteral::XgetLiteral (140);
        return false;
    }

    if (! design->XloadSchematicXML (file))
    {
        message = XLiteral::XgetLiteral (260);
        return false;
    }

    // The type can be compared only after loading. A design made for another DSP type is refused.
    if (design->dspType != expectedDSPType)
    {
        message = XLiteral::XgetLiteral (261);
        return false;
    }

    // Runs over a copy of the list, because removing a child changes device.children during the
    // loop. All children go, not just schematics.
    for (auto* child : juce::Array<XBaseObject*> (device.children))
        device.XremoveChild (child);

    device.XaddChild (design.release());

    // Must follow XaddChild: a setup such as XapplySetup finds the schematics through the child
    // list and would miss the new design before that.
    if (setUp)
        setUp();

    // When the owner is no component or belongs to no project, this part is skipped and the import
    // still succeeds.
    if (auto* component = dynamic_cast<XComponent*> (owner))
    {
        if (auto* project = dynamic_cast<XProjectContainer*> (component->XgetContainerProject()))
        {
            project->XregenerateMissingPresetEntry();

            // The bindings to modules the new design holds as they name them stay (a design read
            // back from the unit keeps its panels bound); the others dangle, named once.
            const auto left = project->XgetReferences().XfollowReplacedDesign (*owner);

            // Bindings that lost their module are reported to the user but do not make the import
            // fail.
            if (! left.isEmpty())
                XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::importedDesignLeavesBindings, { left.joinIntoString ("\n") }));
        }
    }

    return true;
}

//==============================================================================
bool XDeviceSchematics::XlabelPortFromSchematic (XConnectivityComponent& device, XComponent* source, bool byOrdinal, const juce::String& label)
{
    auto* point = dynamic_cast<RUZ*> (source);

    if (point == nullptr || (point->direction != 0 && point->direction != 1))
        return false;

    auto& list = point->direction == 0 ? device.inputPoints : device.outputPoints;
    RUZ* target = nullptr;

    // pointNumber has two readings. By ordinal it counts only points of the same type, otherwise
    // it is an index into the whole list. For a list with types 4, 2, 4, 2 and a source of type 2
    // with number 1, the ordinal way picks the fourth point and the other way the second.
    if (byOrdinal)
    {
        int ordinal = 0;

        for (auto* candidate : list)
        {
            if (candidate == nullptr || candidate->pointType != point->pointType)
                continue;

            // The comparison also advances the count, and only points of the right type get this
            // far.
            if (ordinal++ == point->pointNumber)
            {
                target = candidate;
                break;
            }
        }
    }
    else if (juce::isPositiveAndBelow (point->pointNumber, list.size()))
    {
        target = list[point->pointNumber];
    }

    // One test covers both ways: no match, an index out of range, or a null entry in the list.
    if (target == nullptr)
        return false;

    // A blank label is stored as empty, which lets code that falls back to baseLabel show the
    // default name.
    target->label = label.trim().isEmpty() ? juce::String() : label;
    // Sent once the label is in place; JUCE delivers it later on the message thread, so listeners
    // find the new label.
    device.sendChangeMessage();
    return true;
}

void XDeviceSchematics::XlabelSchematicFromPort (XConnectivityComponent& device, const Children& children, XComponent* source,
                                                 const juce::String& label)
{
    auto* point = dynamic_cast<RUZ*> (source);
    auto* schematic = XgetFirstSchematic (children);

    if (point == nullptr || schematic == nullptr || (point->direction != 0 && point->direction != 1))
        return;

    // Turns the port's place in the list into its rank among points of the same type. In a list
    // with types 4, 2, 4 the third point gets rank 1.
    int before = 0;

    for (auto* candidate : point->direction == 0 ? device.inputPoints : device.outputPoints)
    {
        // Tested before counting, so the port does not count itself. A point that is not in the
        // device's list changes nothing.
        if (candidate == point)
        {
            schematic->XsetIOModulePointLabel (point->pointType, point->direction, before, label);
            return;
        }

        if (candidate != nullptr && candidate->pointType == point->pointType)
            ++before;
    }
}

//==============================================================================
XSchematicDesignDevice::XSchematicDesignDevice() : thirdPartyConfigNames (std::make_unique<XUniqueName>()) {}

XSchematicDesignDevice::~XSchematicDesignDevice()
{
    thirdPartyConfigNames->XclearNames();
}

// Reaches the container through a cross-cast, because this class does not derive from it. The
// concrete device has to derive from XBaseContainer, and from XBaseDevice for xdevice. Neither may
// be called from this class's constructor or destructor, where the object is not yet, or no
// longer, of the concrete type.
XBaseContainer& XSchematicDesignDevice::xcontainer() { return *dynamic_cast<XBaseContainer*> (this); }
XBaseDevice& XSchematicDesignDevice::xdevice()       { return *dynamic_cast<XBaseDevice*> (this); }

juce::String XSchematicDesignDevice::xdeviceName()
{
    // A device without a name is allowed, unlike one without a container, and gives an empty text.
    auto* named = dynamic_cast<XNamedComponent*> (this);
    return named != nullptr ? named->name : juce::String();
}

// The count is set to 0 first because the call after it does nothing when no design is held, so
// such a device ends at 0 and not at an old number.
void XSchematicDesignDevice::XrecountDesignConfigurations()
{
    thirdPartyConfigCount = 0;
    Xcheck3rdPartyControlConfigCount (thirdPartyConfigCount);
    Xregenerate3rdPartyControlNameChecker();
}

bool XSchematicDesignDevice::XexportSchematic (const juce::File& file)
{
    return xholdsDesign() && XDeviceSchematics::XexportFirst (xcontainer().children, file);
}

bool XSchematicDesignDevice::XimportSchematic (const juce::File& file, juce::String& message)
{
    // -1 stands for a device without a design. A negative type from xdesignDSPType is refused in
    // the same way, before the file is opened.
    const int type = xholdsDesign() ? xdesignDSPType() : -1;

    if (type < 0)
    {
        message = XLiteral::XgetLiteral (140);
        return false;
    }

    // The lambda is called inside Ximport, once the new design is among the children.
    return XDeviceSchematics::Ximport (xcontainer(), file, type, message, [this] { xupdateSchematicPhysicalIO(); });
}

juce::String XSchematicDesignDevice::XgetDSPModuleName (juce::uint16 moduleID)
{
    return xholdsDesign() ? XDeviceSchematics::XgetModuleName (xcontainer().children, moduleID) : juce::String();
}

juce::String XSchematicDesignDevice::XgetDSPModuleParamName (juce::uint16 moduleID, juce::uint8 parameterID)
{
    return xholdsDesign() ? XDeviceSchematics::XgetModuleParameterName (xcontainer().children, moduleID, parameterID) : juce::String();
}

void XSchematicDesignDevice::XgetDSPModuleParameterRange (juce::uint16 moduleID, juce::uint8 parameterID, double& minimum, double& maximum,
                                                          int& rawMinimum, int& rawMaximum, juce::String& unit)
{
    if (xholdsDesign())
        XDeviceSchematics::XgetModuleParameterRange (xcontainer().children, moduleID, parameterID, minimum, maximum, rawMinimum, rawMaximum, unit);
}

// Having nothing to recall is no failure: without a design, or online without a mapped DSP unit,
// the answer is true. Online, the recall goes to the unit and the schematics are not changed here;
// offline, the preset is applied to the schematics.
bool XSchematicDesignDevice::XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName)
{
    if (! xholdsDesign())
        return true;

    if (online)
    {
        auto* unit = dynamic_cast<XPelorandDSPPhysicalDevice*> (xdevice().mappedUnit);
        return unit == nullptr || unit->XrecallDevicePreset (preset, presetName);
    }

    XDeviceSchematics::XapplyOfflinePreset (xcontainer().children, preset);
    return true;
}

// True also when there is nothing to compare, that is without a design or a mapped DSP unit.
// unitName is set only together with false.
bool XSchematicDesignDevice::XunitHoldsPreset (juce::uint16 preset, const juce::String&, juce::String& unitName)
{
    auto& device = xdevice();
    auto* unit = dynamic_cast<XPelorandDSPPhysicalDevice*> (device.mappedUnit);

    if (! xholdsDesign() || unit == nullptr)
        return true;

    // The images a load would take, compiled now into images of their own.
    XDSPQueltoNetlist::Ptr netlist;
    XDSPQueltoPreset::Ptr presets;
    XDSPQueltoSchematic::Ptr schematic;
    XDSPQuelto3rdPartyControlConfig::Ptr config;
    auto status = QUELTO_RESULT_OK;
    juce::String message;

    // The compile has to come first, since it fills presets. If it fails the preset counts as not
    // held, and its status and message stay local. XslotAsOnUnit then renames the slot in this
    // image only, not in the design.
    if (XPelorandDSPDevice::XcompileDesign (device, xcontainer().children, xdeviceName(), unit, device.mappedDeviceID, netlist, presets,
                                            schematic, config, status, message)
        && XDeviceSchematics::XslotAsOnUnit (presets.get(), preset, unit->XgetPhysicalDevicePresetName (preset),
                                             unit->XgetPhysicalDevicePresetHash (preset)))
        return true;

    unitName = unit->XgetNameAndAddress();
    return false;
}

bool XSchematicDesignDevice::XhasPresetDefined (juce::uint16 preset)
{
    return xholdsDesign() && XDeviceSchematics::XhasPresetDefined (xcontainer().children, preset);
}

bool XSchematicDesignDevice::Xhas3rdPartyConfigDefined()
{
    return xholdsDesign() && XDeviceSchematics::Xhas3rdPartyConfigDefined (xcontainer().children);
}

bool XSchematicDesignDevice::XsetCurrentValueToPreset (juce::uint16 preset)
{
    return xholdsDesign() && XDeviceSchematics::XsetCurrentValueToPreset (xcontainer().children, preset);
}

bool XSchematicDesignDevice::XcopyPresetValues (juce::uint16 source, juce::uint16 target)
{
    // Copying in a device without a design counts as done, as removing does below, whereas
    // XsetCurrentValueToPreset above reports false in that case.
    return ! xholdsDesign() || XDeviceSchematics::XcopyPresetValues (xcontainer().children, source, target);
}

bool XSchematicDesignDevice::XremovePresetValues (juce::uint16 preset)
{
    if (xholdsDesign())
        XDeviceSchematics::XremovePresetValues (xcontainer().children, preset);

    return true;
}

// True means that the name is free. The answer is only as current as the name list, which
// Xregenerate3rdPartyControlNameChecker rebuilds from the schematics. Without a design no name is
// accepted.
bool XSchematicDesignDevice::Xcheck3rdPartyControlConfigName (juce::String& controlName)
{
    return xholdsDesign() && ! thirdPartyConfigNames->XisNameUsed (controlName);
}

void XSchematicDesignDevice::Xcheck3rdPartyControlConfigCount (juce::uint32& count)
{
    if (xholdsDesign())
        XDeviceSchematics::Xcheck3rdPartyControlConfigCount (xcontainer().children, count);
}

void XSchematicDesignDevice::Xregenerate3rdPartyControlNameChecker()
{
    if (xholdsDesign())
        XDeviceSchematics::XregenerateNames (xcontainer().children, *thirdPartyConfigNames);
}

void XSchematicDesignDevice::XfillDevice3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list)
{
    // The list entries get the device's component ID and name, so the cast needs a concrete class
    // that derives from XBaseObject.
    if (xholdsDesign())
        XDeviceSchematics::XfillConfigList (xcontainer().children, list, dynamic_cast<XBaseObject*> (this)->componentID, xdeviceName());
}

void XSchematicDesignDevice::XfillDevicePresetList (juce::Array<XModuleValue*>& list, juce::uint16 preset)
{
    if (xholdsDesign())
        XDeviceSchematics::XfillPresetList (xcontainer().children, list, preset, xdeviceName());
}

// Gives the stored number without counting again. XrecountDesignConfigurations has to run after
// the design changes by another way than the set and remove calls.
juce::uint32 XSchematicDesignDevice::Xget3rdPartyControlConfigCount()
{
    return xholdsDesign() ? thirdPartyConfigCount : 0;
}

bool XSchematicDesignDevice::Xset3rdPartyControlConfig (int index, juce::uint16 moduleID, juce::String& configName)
{
    // The name list and the count go in by reference, so the schematics can update both along with
    // the configuration.
    return xholdsDesign()
        && XDeviceSchematics::XsetConfig (xcontainer().children, index, moduleID, configName, *thirdPartyConfigNames, thirdPartyConfigCount);
}

bool XSchematicDesignDevice::Xremove3rdPartyControlConfig (int index, juce::uint16 moduleID)
{
    // Needs the same name list and count as setting a configuration, so that a removed name and
    // its place in the count can be given up.
    return xholdsDesign() && XDeviceSchematics::XremoveConfig (xcontainer().children, index, moduleID, *thirdPartyConfigNames, thirdPartyConfigCount);
}
