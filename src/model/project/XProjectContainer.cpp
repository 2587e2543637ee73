/*
 * Builds, edits, loads and saves a project: a document whose children are devices and which owns,
 * beside them, a preset list, a schedule container and a control-logic schematic. XloadXML() lets
 * the base class read attributes and children while XseeChildElement() notes the elements of the
 * owned members, and only then reads those members and relinks the devices. Adding or removing a
 * child also settles the scheduler and controller options, the served control devices and their
 * undo steps, and the loading and undoing flags hold parts of that back. Questions about 3rd-party
 * controls, modules and addresses are passed on to the devices.
 */
#include "model/project/XProjectContainer.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/QueltoDevice.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/project/XProjectSchedules.h"
#include "model/project/XProjectUndoRecords.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

// Every element a child of the project is written as: one left out is lost on the next open.
const juce::String XProjectContainer::C_allowedXMLNode[C_allowedXMLNodeCount] = {
    "COMPONENT", "PELORAND_DEVICE", "PELPANEL_MINI_DEVICE", "PELPANEL_TOUCH_DEVICE", "PELPANEL_PC_DEVICE",
    "PELORAND_SITE_MASTER_DEVICE", "DANTE_DEVICE", "GENERIC_DEVICE", "PELZIDADID_DEVICE", "VARNEL_DSP_DEVICE",
    "VARNEL_CONTROL_DEVICE", "ZORUM_DEVICE", "VARNEL_QVT_IO_DEVICE", "QVT_DORVE_DEVICE", "BRIMCASTEL_DSP_DEVICE",
    "THIRD_PARTY_DEVICE"
};

// The leading space and the opening quote are part of the text, as in the literal tags of
// XupdateXMLAttribute(). The name inside must stay the one XloadXMLAttribute() reads, or a saved
// power-on preset is not found again.
const juce::String XProjectContainer::C_powerOnPresetTag (" POWERON_PRESET=\"");

namespace XProjectContainerText
{
    // Row of the label that stands for "no power-on preset" in property 113;
    // XupdatePropertyAttributes() compares the entered text with it.
    constexpr int lastPowerOffValueRow = 696;
}

// Climbs the parent chain, starting with the object itself, so a project passed in returns itself.
// The const_cast gives callers that hold a const object a project they can change.
XProjectContainer* XProjectContainer::XgetEnclosingProject (const XBaseObject* object)
{
    for (auto* current = object; current != nullptr; current = current->parent)
    {
        if (auto* project = dynamic_cast<const XProjectContainer*> (current))
            return const_cast<XProjectContainer*> (project);

        // The project test has to come first. Any other object that is not a component ends the
        // climb, even if a project stands further up, so objects inside such a parent count as
        // having no project.
        if (dynamic_cast<const XComponent*> (current) == nullptr)
            return nullptr;
    }

    return nullptr;
}

XProjectContainer::XProjectContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = C_allowedXMLNodeCount;
    containerType = 1; // its editors show the system components in the palette
    growsOnPaste = true;
    separateDrawing = true;
    // Only the address of the references member is handed over, so the destructor has to take it
    // back before that member dies.
    idReservations = &references;

    // The owned members get their object ID and parent before XobjectInitialize() runs. They are
    // held by their own pointers, not added as children here, which is why saving, loading and the
    // modified state deal with them separately.
    presetContainer = std::make_unique<XProjectPresetContainer>();
    presetContainer->objectID = 78100;
    presetContainer->parent = static_cast<XBaseObject*> (this);
    presetContainer->XobjectInitialize();
    presetContainer->viewObjectID = C_noObjectID;
    // Makes the project hear of changes to the preset list, so that XpresetModified() can drop a
    // power-on preset that is gone.
    presetContainer->XaddListener (this);

    scheduler = XObjectFactory::XcreateOwned<XProjectScheduleContainer> (130017, this);

    controlSchematic = std::make_unique<XControlSchematicContainer>();
    controlSchematic->objectID = 130022;
    controlSchematic->parent = static_cast<XBaseObject*> (this);
    controlSchematic->XobjectInitialize();
    controlSchematic->viewObjectID = C_noObjectID;
}

XProjectContainer::~XProjectContainer()
{
    // Members are destroyed before the base class destructors run, so a pointer left here would
    // name a dead references object during the rest of the teardown.
    idReservations = nullptr;
    // Released by hand while the project is still a complete object, since these members hold it
    // as their parent.
    presetContainer.reset();
    scheduler.reset();
    controlSchematic.reset();
    configListeners.clear();
}

bool XProjectContainer::XallowComponentPaste (unsigned int pasteTargetMask)
{
    // Other bits are ignored: a mask of 3 passes (3 & 1 is 1), a mask of 2 does not.
    return (pasteTargetMask & C_pasteBit) != 0;
}

void XProjectContainer::XgetProjectFrameTexts (juce::String& company, juce::String& address, juce::String& writer) const
{
    // A project without a company name shows its own name instead; the other two texts may come
    // out empty.
    company = companyName.isNotEmpty() ? companyName : name;
    address = companyAddress;
    writer = author;
}

void XProjectContainer::XreGenerateProjectID()
{
    // Two calls within the same millisecond give the same ID. Unlike XsetProjectKey(), this does
    // not mark the project modified, so that is left to the caller.
    projectID = juce::String (juce::Time::currentTimeMillis());
}

void XProjectContainer::XsetProjectKey (const juce::String& newKey)
{
    key = newKey;
    XpropagateParentModifiedState (true);
}

bool XProjectContainer::XpropagateChildModifiedState (bool newModified)
{
    XNamedContainer::XpropagateChildModifiedState (newModified);

    // The owned members have to be told explicitly. XloadXML() relies on this to clear the state
    // of the whole project with one call.
    if (presetContainer != nullptr)
        presetContainer->XpropagateChildModifiedState (newModified);

    if (scheduler != nullptr)
        scheduler->XpropagateChildModifiedState (newModified);

    if (controlSchematic != nullptr)
        controlSchematic->XpropagateChildModifiedState (newModified);

    return true;
}

//==============================================================================
bool XProjectContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XDocumentContainer::XloadPropertyAttributes (list, editing, layout);

    // The power-on preset is offered only for project type 1. Its value is shown as the preset's
    // name, not its number, so XupdatePropertyAttributes() has to turn a name back into an ID.
    if (projectType == 1 && presetContainer != nullptr)
    {
        list.XsetPropertyOptions (113, presetContainer->optionNames, presetContainer->optionIDs);
        list.XaddPropertyData (113, (editing && layout) ? nonEditable : true,
                               juce::var (presetContainer->XgetPresetName (powerOnPreset)));
    }

    return true;
}

bool XProjectContainer::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The base class has the first say; only a property it does not take gets as far as the test
    // for 113.
    if (XDocumentContainer::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 113 || presetContainer == nullptr)
        return false;

    const auto text = value.toString();
    juce::uint16 preset = XProjectPreset::C_noPresetID;

    // The preset starts as "none" and stays so for the label text. A name that no preset bears
    // ends the same way, so an unknown text clears the power-on preset.
    if (text != XLabelText::XgetLabel (XProjectContainerText::lastPowerOffValueRow))
    {
        for (auto* child : presetContainer->children)
        {
            if (auto* candidate = dynamic_cast<XProjectPreset*> (child); candidate != nullptr && candidate->name == text)
            {
                // The first preset with the name wins, so of two presets with equal names the
                // later one cannot be chosen by this property.
                preset = candidate->presetID;
                break;
            }
        }
    }

    // False here means that nothing changed, and the project is not marked modified. The same
    // answer is given for a property that is not handled.
    if (preset == powerOnPreset)
        return false;

    powerOnPreset = preset;
    XpropagateParentModifiedState (true);
    return true;
}

void XProjectContainer::XpresetModified (XBaseObject* presetList)
{
    auto* list = dynamic_cast<XProjectPresetContainer*> (presetList);

    if (list == nullptr || powerOnPreset == XProjectPreset::C_noPresetID)
        return;

    // The preset is stored by ID only, so once the list no longer holds that ID it would point at
    // nothing and is set back to "none". A renamed preset keeps its ID and stays chosen.
    if (list->XgetProjectPreset (powerOnPreset) == nullptr)
        powerOnPreset = XProjectPreset::C_noPresetID;
}

//==============================================================================
void XProjectContainer::XfillProject3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list)
{
    // A child has to pass both tests, the DSP class and XisDSPDevice(). xfind3rdPartyTarget() uses
    // the same two, so the devices listed here are the ones that requests can reach.
    for (auto* child : children)
        if (auto* device = dynamic_cast<XBaseDevice*> (child))
            if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (child); dsp != nullptr && device->XisDSPDevice())
                dsp->XfillDevice3rdPartyControlConfigList (list);
}

void XProjectContainer::XregenerateMissingPresetEntry()
{
    if (presetContainer == nullptr)
        return;

    for (juce::uint16 n = 0; n < XProjectPreset::C_slotCount; ++n)
    {
        if (presetContainer->XgetProjectPreset (n) != nullptr)
            continue;

        // One device that defines the number is enough; the search stops there, so a number is
        // added once however many devices use it.
        for (auto* child : children)
        {
            auto* dsp = dynamic_cast<XDSPBaseDevice*> (child);

            if (dsp != nullptr && dsp->XhasPresetDefined (n))
            {
                // Preset numbers count from 0 but their names from 1: number 4 becomes "Preset 5".
                presetContainer->XaddProjectPresetData (n, "Preset " + juce::String (n + 1), true);
                break;
            }
        }
    }
}

XDSPBaseDevice* XProjectContainer::xfind3rdPartyTarget (juce::uint16 deviceComponentID) const
{
    // The first matching child in child order is taken. A device with the right component ID that
    // is not a DSP device is passed over, and the callers treat the null result as a refusal or a
    // count of 0.
    for (auto* child : children)
    {
        auto* device = dynamic_cast<XBaseDevice*> (child);
        auto* dsp = dynamic_cast<XDSPBaseDevice*> (child);

        if (device != nullptr && dsp != nullptr && device->XisDSPDevice() && child->componentID == deviceComponentID)
            return dsp;
    }

    return nullptr;
}

XSchematicDesignDevice* XProjectContainer::xfindDesignDevice (juce::uint16 deviceComponentID)
{
    // The cast also covers a missing child: a null from the lookup stays null, so callers have one
    // case to test.
    return dynamic_cast<XSchematicDesignDevice*> (XgetChildComponent (deviceComponentID));
}

juce::String XProjectContainer::XgetProjectDeviceModuleName (juce::uint16 deviceComponentID, juce::uint16 moduleID)
{
    auto* device = xfindDesignDevice (deviceComponentID);
    return device != nullptr ? device->XgetDSPModuleName (moduleID) : juce::String();
}

juce::String XProjectContainer::XgetProjectDeviceModuleParamName (juce::uint16 deviceComponentID, juce::uint16 moduleID, juce::uint8 parameterID)
{
    auto* device = xfindDesignDevice (deviceComponentID);
    return device != nullptr ? device->XgetDSPModuleParamName (moduleID, parameterID) : juce::String();
}

void XProjectContainer::XgetProjectDeviceModuleParamRange (juce::uint16 deviceComponentID, juce::uint16 moduleID, juce::uint8 parameterID,
                                                           double& minimum, double& maximum, int& rawMinimum, int& rawMaximum,
                                                           juce::String& unit)
{
    minimum = maximum = 0.0;
    rawMinimum = rawMaximum = 0;
    unit = {};

    if (auto* device = xfindDesignDevice (deviceComponentID))
        device->XgetDSPModuleParameterRange (moduleID, parameterID, minimum, maximum, rawMinimum, rawMaximum, unit);
}

void XProjectContainer::xtell3rdPartyConfigListeners()
{
    // The listeners are plain pointers that the project does not own, so a listener has to remove
    // itself before it is destroyed.
    XcallListenersLastFirst (configListeners, [] (XProject3rdPartyConfigListener& l) { l.X3rdPartyConfigModified(); });
}

bool XProjectContainer::XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16 deviceComponentID, juce::String& controlName)
{
    auto* target = xfind3rdPartyTarget (deviceComponentID);
    return target != nullptr && target->Xcheck3rdPartyControlConfigName (controlName);
}

int XProjectContainer::XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16 deviceComponentID)
{
    auto* target = xfind3rdPartyTarget (deviceComponentID);
    // 0 is the answer both for a device without configurations and for an ID that names no DSP
    // device; a caller cannot tell the two apart.
    return target != nullptr ? (int) target->Xget3rdPartyControlConfigCount() : 0;
}

bool XProjectContainer::XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID, juce::String& controlName)
{
    auto* target = xfind3rdPartyTarget (deviceComponentID);

    // Listeners are told only after the device has accepted the change; an unknown device or a
    // refusal returns false and stays silent.
    if (target == nullptr || ! target->Xset3rdPartyControlConfig (index, controlID, controlName))
        return false;

    xtell3rdPartyConfigListeners();
    return true;
}

bool XProjectContainer::XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID)
{
    auto* target = xfind3rdPartyTarget (deviceComponentID);

    if (target == nullptr || ! target->Xremove3rdPartyControlConfig (index, controlID))
        return false;

    xtell3rdPartyConfigListeners();
    return true;
}

bool XProjectContainer::XpropagateParentCheckConfigIPUsedRequest (juce::String& address, juce::String& message)
{
    // Stops at the first device that reports the address as used, so devices after it are not
    // asked. Devices without control mapping are skipped.
    for (auto* child : children)
        if (auto* device = dynamic_cast<XBaseDevice*> (child))
            if (device->XisSupportControlMapping() && device->XcheckConfigIPUsed (address, message))
                return true;

    return false;
}

//==============================================================================
bool XProjectContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XDocumentContainer::XloadXMLAttribute (element);
    projectType = XXMLUtility::XreadInt (element, "PROJECT_TYPE");
    projectID = XXMLUtility::XreadText (element, "PROJECT_ID");
    companyName = XXMLUtility::XreadText (element, "COMPANY_NAME");
    companyAddress = XXMLUtility::XreadText (element, "COMPANY_ADDRESS");
    author = XXMLUtility::XreadText (element, "AUTHOR");
    description = XXMLUtility::XreadText (element, "DESC");
    note = XXMLUtility::XreadText (element, "NOTE");
    key = XXMLUtility::XreadText (element, "KEY");
    // C_noPresetID is the value for which XupdateXMLAttribute() leaves this attribute out.
    powerOnPreset = XProjectPreset::XreadPresetID (element, "POWERON_PRESET", XProjectPreset::C_noPresetID, true);
    return true;
}

bool XProjectContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    auto text = [stream] (const char* tag, const juce::String& value)
    {
        // An empty text is left out of the file and counts as success, so it does not break the
        // chain below.
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };

    // The chain stops at the first write that fails, and the attributes after it are not written.
    // The order here is the order in the file.
    return XDocumentContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && text (" COMPANY_NAME=\"", companyName)
        && XXMLUtility::XappendTagValue (stream, " PROJECT_TYPE=\"", projectType)
        && text (" PROJECT_ID=\"", projectID)
        && text (" COMPANY_ADDRESS=\"", companyAddress)
        && text (" AUTHOR=\"", author)
        && text (" DESC=\"", description)
        && text (" NOTE=\"", note)
        && text (" KEY=\"", key)
        && (powerOnPreset == XProjectPreset::C_noPresetID
            || XXMLUtility::XappendTagValue (stream, C_powerOnPresetTag, (int) powerOnPreset));
}

bool XProjectContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The start tag is left unfinished here for the attributes to follow. Children come next, then
    // presets, scheduler and schematic, and the end tag last. A failed step skips all later ones,
    // the end tag included, so after a false result the stream holds an incomplete document.
    return XXMLUtility::XappendText (stream, "\n<PROJECT")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && (presetContainer == nullptr || presetContainer->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        && (scheduler == nullptr || scheduler->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        && (controlSchematic == nullptr || controlSchematic->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        && XXMLUtility::XappendText (stream, "\n</PROJECT>");
}

bool XProjectContainer::XacceptsChildObjectID (QueltoObjectID objectID) const
{
    QueltoObjectFamily family;

    // The family is read only when the lookup succeeded; otherwise it has no value yet. An ID the
    // factory does not know is left to the base class to judge.
    if (XObjectFactory::XgetObjectFamily (objectID, family) && family == QueltoObjectFamily::container)
        return false;

    return XDocumentContainer::XacceptsChildObjectID (objectID);
}

void XProjectContainer::XseeChildElement (juce::XmlElement& child)
{
    // Outside the first part of XloadXML() there is nowhere to note the elements, and the call
    // does nothing.
    if (loadingMembers == nullptr)
        return;

    auto& members = *loadingMembers;

    if (XXMLUtility::XtagIs (&child, "PROJECT_PRESET_LIST"))
    {
        // Only the first list is kept, but further ones are still counted: with two lists the
        // count reaches 2 and XloadXML() refuses the file.
        if (members.presetLists++ == 0)
            members.presetList = &child;
    }
    else if (XXMLUtility::XtagIs (&child, "PROJECT_PRESET"))
    {
        // Pointers into the caller's XML tree are stored, not copies, so the tree has to stay
        // alive until XloadXML() has read the members.
        members.loosePresets.add (&child);
    }
    else if (XXMLUtility::XtagIs (&child, "SCHEDULER"))
    {
        members.schedulers.add (&child);
    }
    else if (XXMLUtility::XtagIs (&child, "CTL_SCHEMATIC"))
    {
        members.schematics.add (&child);
    }
}

bool XProjectContainer::XloadXML (juce::XmlElement* element)
{
    if (element == nullptr)
        return false;

    // Attributes and components, read without recording undo steps. They come first: a
    // document still being read hands its components over as each is read, and the members
    // below are found on the way, by their element names in any letter case (a large project
    // has tens of thousands of children: a walk of its own read them all from memory again).
    MemberElements members;

    {
        // Unset however the load ends: a later load of children alone sees nothing here.
        const juce::ScopedValueSetter<MemberElements*> seeing (loadingMembers, &members);

        // The children are in the project once this returns true. A failure further down returns
        // false without taking them out again, so the caller must not go on using a project that
        // failed to load.
        if (! XSizableComponent::XloadXML (element))
            return false;
    }

    // One preset list is read; a second one, or presets of the older loose form beside the
    // list, would be dropped on the next save, so such a file is refused.
    const int presetLists = members.presetLists;
    const int loosePresets = members.loosePresets.size();

    // One list alone passes, and so do three loose presets without a list, or neither. Two lists,
    // or one list with one loose preset, are refused.
    if (presetLists > 1 || (presetLists == 1 && loosePresets > 0))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XloadXML: " + juce::String (presetLists) + " preset lists and "
                                       + juce::String (loosePresets) + " presets outside them; one list is read");
        return false;
    }

    if (members.presetList != nullptr)
    {
        if (! presetContainer->XloadXML (members.presetList))
            return false;
    }
    else
    {
        for (auto* child : members.loosePresets)
        {
            // Loose presets are set up by hand, with the preset list as parent. The unique_ptr
            // owns a preset until it has loaded, so the early return below frees it.
            auto preset = std::make_unique<XProjectPreset>();
            preset->objectID = 78101;
            preset->parent = static_cast<XBaseObject*> (presetContainer.get());
            preset->XobjectInitialize();
            preset->viewObjectID = C_noObjectID;

            if (! preset->XloadXML (child))
                return false;

            // Ownership passes to the preset list here, after the preset has read its own data.
            presetContainer->XaddChild (preset.release());
        }

        // The presets were added one by one, so the option names and IDs that property 113 shows
        // are rebuilt once at the end. This also runs when the file holds no presets at all.
        presetContainer->xregeneratePresetOptionNameIDList();
    }

    for (auto* child : members.schedulers)
    {
        if (scheduler != nullptr)
        {
            // The container is cleared before each element, so of several SCHEDULER elements the
            // last one stays; unlike a second preset list, this does not refuse the file. The
            // schematics below work the same way.
            scheduler->XclearContainer();

            if (! scheduler->XloadXML (child))
                return false;
        }
    }

    for (auto* child : members.schematics)
    {
        if (controlSchematic != nullptr)
        {
            controlSchematic->XclearContainer();

            if (! controlSchematic->XloadXML (child))
                return false;
        }
    }

    // The served control devices are known by component ID in the file.
    XClassRunCast<XVarnelDSPDevice> asDSPDevice;

    // This has to wait until the children are loaded, because a DSP device can stand in the file
    // before the control device it serves.
    for (auto* child : children)
        if (auto* dsp = asDSPDevice (child))
            dsp->XreGenerateAssociatedControlDeviceObject();

    // Reading changes the objects, so the modified state is cleared as the last step; anything
    // added after this line could leave a freshly opened project marked as modified.
    XpropagateChildModifiedState (false);
    return true;
}

//==============================================================================
bool XProjectContainer::XaddChild (XBaseObject* child)
{
    if (! XDocumentContainer::XaddChild (child))
        return false;

    // During a load the options read from the file stand. The rules below are for devices placed,
    // pasted or brought back later.
    if (loading)
        return true;

    // A device brought back (an undo) is what its bindings name again.
    references.XtargetsChanged();

    // A newly placed Varnel DSP device takes the scheduler and the controller when its model
    // offers them and no other device has them (the scheduler not beside a site manager).
    if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child); dsp != nullptr && dsp->newlyCreated)
    {
        auto* device = dsp->XgetDeviceDefinition();
        // The new device is already among the children, so it has to be left out of the search or
        // its own option would count as taken. If the first device took both options, a second one
        // gets neither. A device without a definition gets both switched off.
        const bool schedule = device != nullptr && device->SCHEDULER && ! xoptionTakenBesides (0, dsp) && ! XcheckSiteManagerDeviceExists();
        const bool control = device != nullptr && device->CONTROLLER && ! xoptionTakenBesides (1, dsp);

        if (dsp->scheduleOption != schedule || dsp->controllerOption != control)
        {
            dsp->scheduleOption = schedule;
            dsp->controllerOption = control;
            dsp->XpropagateParentModifiedState (true);
        }
    }

    // A site manager runs the project's scheduler from now on; the undo of its placement gives
    // the scheduler back.
    if (auto* siteMaster = dynamic_cast<XPelorandSMDevice*> (child))
        for (auto* other : children)
            if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (other); dsp != nullptr && dsp->scheduleOption)
            {
                dsp->scheduleOption = false;
                dsp->XpropagateParentModifiedState (true);

                // While an undo runs, a new record would add a step to the history being undone,
                // so the option is switched off without one.
                if (! undoing)
                    XpushUndoRecord (std::make_unique<XScheduleOptionRecord> (*this, *dsp, *siteMaster));
            }

    return true;
}

void XProjectContainer::XremoveChild (XBaseObject* child)
{
    // The DSP devices stop serving a control device that leaves the project; the removal's undo
    // serves it again where it was served.
    std::vector<std::unique_ptr<XUndoRecord>> served;

    if (auto* device = dynamic_cast<XBaseDevice*> (child))
        for (auto* other : children)
            if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (other); dsp != nullptr && other != child)
            {
                // The position has to be read before the device is taken off the list below; the
                // undo record keeps it to put the device back in the same place. It is -1 when
                // this DSP device does not serve the child.
                const int position = dsp->XgetAssociatedControlDeviceIDList().indexOf (child->componentID);

                // A record needs both the ID in the list and the linked device object. None is
                // made while loading or undoing, though the device is still unlinked in both
                // cases.
                if (position >= 0 && dsp->XgetAssociatedControlDeviceList().contains (device) && ! loading && ! undoing)
                    served.push_back (std::make_unique<XServedControllerRecord> (*this, *dsp, *device, position));

                dsp->XremoveAssoicatedControlDevice (device);
            }

    XDocumentContainer::XremoveChild (child);

    // Pushed after the base class has done the removal, so these steps follow whatever it records
    // itself.
    for (auto& record : served)
        XpushUndoRecord (std::move (record));

    references.XtargetsChanged();
}

bool XProjectContainer::xoptionTakenBesides (int option, const XBaseObject* besides) const
{
    // Option 0 asks for the scheduler; any other number asks for the controller. A null "besides"
    // leaves nobody out, which is how XcheckProjectOptionComponentExists() asks about the whole
    // project.
    for (auto* child : children)
        if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child); dsp != nullptr && child != besides)
            if (option == 0 ? dsp->scheduleOption : dsp->controllerOption)
                return true;

    return false;
}

bool XProjectContainer::XcheckProjectOptionComponentExists (int option) const
{
    return xoptionTakenBesides (option, nullptr);
}

XBaseDevice* XProjectContainer::XgetProjectOptionComponentDevice (int) const
{
    // Its one caller asks for the unit that runs the control logic.
    for (auto* child : children)
        if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child); dsp != nullptr && dsp->controllerOption)
            return dsp;

    return nullptr;
}

bool XProjectContainer::XcheckSiteManagerDeviceExists (const XBaseObject* besides) const
{
    for (auto* child : children)
    {
        if (child == besides)
            continue;

        if (dynamic_cast<XPelorandSMDevice*> (child) != nullptr)
            return true;

        // A console counts only while its compile type is the site manager one, so the answer can
        // change without a device being added or removed.
        if (auto* console = dynamic_cast<XPelZidadidDevice*> (child))
            if (console->XgetCompileType() == XPelZidadidDevice::C_compileSiteManager)
                return true;
    }

    return false;
}
