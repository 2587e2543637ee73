/*
 * Runs the project side of a DSP unit: it owns a schematic, may own a built-in controller and a
 * CAN controller, and keeps the schematic's card modules in step with the device's cards. Both
 * controllers sit beside the children, so loading, saving, cloning and undo handle them by name.
 * Associated control devices are kept as a saved list of IDs and a list of pointers rebuilt from
 * it. The built-in controller stands in the ID list under a reserved ID, which has to be settled
 * before the pointers are rebuilt. Presets and live values go through the mapped unit.
 */
#include "model/devices/XVarnelDSPDevice.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/core/XDxfDocWriter.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XCardExchangeRecord.h"
#include "model/devices/XControlDeviceSupport.h"
#include "model/devices/XDeviceEditors.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectContainer.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XXMLUtility.h"

#include <set>

const juce::String XVarnelDSPDevice::C_elementName ("VARNEL_DSP_DEVICE");
const juce::String XVarnelDSPDevice::C_allowedXMLNode[1] = { "SCHEMATIC" };
const juce::String XVarnelDSPDevice::C_webOptionTag (" WEB_OPTION=\"");
const juce::String XVarnelDSPDevice::C_scheduleOptionTag (" SCHEDULE_OPTION=\"");
const juce::String XVarnelDSPDevice::C_controllerOptionTag (" CONTROLLER_OPTION=\"");
const juce::String XVarnelDSPDevice::C_tavlinAssocTag (" TAVLIN_ID=\"");

namespace XVarnelDSPDeviceText
{
    const juce::String trueText ("TRUE");
    constexpr int enableAsMasterLabel = 721, disableLabel = 269;
    // These numbers tie the rows added by XloadPropertyAttributes to the test in
    // XupdatePropertyAttributes.
    constexpr int schedulerRow = 166, controllerRow = 167;

    // Card-module slots of the schematic.
    constexpr juce::uint32 danteSlot = 31, presetTriggerSlot = 32, networkLogicSlot = 33, networkControlSlot = 34;
    constexpr QueltoObjectID presetTriggerModule = 65520;
    constexpr juce::uint32 presetTriggerPoints = 8;

    // Null for an empty name and for a definition of another kind, so callers can use the result
    // directly as their condition and skip a slot without a board.
    const RUZBoardDefinition* board (const juce::String& name)
    {
        return name.isEmpty() ? nullptr : dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition (name));
    }

    /** The count within the board's range (unsigned comparisons, as the unit does). */
    juce::int32 clampToBoard (juce::int32 count, const RUZBoardDefinition& card)
    {
        // With a range of 8 to 64, a count of 4 becomes 8 and 100 becomes 64. A count of -1 turns
        // into a huge unsigned number and so becomes 64, not 8.
        if ((juce::uint32) count < (juce::uint32) card.MIN_NUM_OF_POINTS)
            return card.MIN_NUM_OF_POINTS;

        if ((juce::uint32) count > (juce::uint32) card.NUM_OF_POINTS)
            return card.NUM_OF_POINTS;

        return count;
    }
}

XVarnelDSPDevice::XVarnelDSPDevice (XPhysicalDevice* unit) : XSchematicChildDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    width = 250;
    height = 120;
}

XVarnelDSPDevice::~XVarnelDSPDevice()
{
    // The controllers were created with this device as their parent, so they go first, while the
    // device's other members still exist.
    builtInController.reset();
    canController.reset();
    xdropImages();
}

void XVarnelDSPDevice::xdropImages()
{
    netlistImage = nullptr;
    presetImage = nullptr;
    schematicImage = nullptr;
    thirdPartyConfigImage = nullptr;
}

// Works on the first schematic only and gives null when there is none, a state the callers have to
// allow for.
XSchematicContainer* XVarnelDSPDevice::xgetSchematic() const
{
    return XDeviceSchematics::XgetFirstSchematic (children);
}

// Null while the device does not stand in a project, for example before it is added; the option
// switch and the list rebuilds test for that.
XProjectContainer* XVarnelDSPDevice::xgetProject()
{
    return dynamic_cast<XProjectContainer*> (XgetContainerProject());
}

//==============================================================================
void XVarnelDSPDevice::XobjectInitialize()
{
    webOption = scheduleOption = controllerOption = false;
    // Stays true until attributes are loaded, which tells a fresh device from one read from a
    // file.
    newlyCreated = true;
    associatedControlDeviceIDs.clear();
    associatedControlDevices.clear();
    builtInController.reset();
    canController.reset();

    XVarnelDevice::XobjectInitialize();
    width = 250;
    height = 120;

    auto* device = XgetDeviceDefinition();

    // Only a model whose definition has CAN gets this controller. It is created here with the
    // device as its parent but is not added to the children.
    if (device != nullptr && device->CAN)
    {
        canController = XObjectFactory::XcreateOwned<XCANControllerContainer> (130025, this);

        if (canController != nullptr)
            canController->viewObjectID = C_noObjectID;
    }
}

// Points the pages' controls at this device by its componentID, so the ID must already be the
// final one when this runs.
void XVarnelDSPDevice::xretargetControllerPages (XVarnelControlDevice& controller, juce::uint64 deviceID)
{
    for (auto* page : controller.XgetPanelPages())
        page->XupdateVarnelControlObjectTargetDeviceID (componentID, deviceID);
}

// Copies the options, then builds new controllers for the target instead of sharing the source's.
// The target's old controllers are dropped first, so a source without one leaves the target
// without one too.
void XVarnelDSPDevice::XobjectClone (XBaseObject* target, bool deep)
{
    XVarnelDevice::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XVarnelDSPDevice*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDevice::XobjectClone: Invalid object type!");
        return;
    }

    copy->webOption = webOption;
    copy->scheduleOption = scheduleOption;
    copy->controllerOption = controllerOption;
    copy->builtInController.reset();
    copy->canController.reset();

    if (builtInController != nullptr)
    {
        // Made from the same definition ID, but with the copy as its parent.
        auto controller = XObjectFactory::XcreateOwned<XVarnelControlDevice> (builtInController->objectID, copy);

        if (controller != nullptr)
        {
            // Two calls are needed: the first copies the object's own data, the second what it
            // contains as a container.
            builtInController->XobjectClone (controller.get(), true);
            builtInController->XcontainerClone (controller.get());
            copy->builtInController = std::move (controller);

            // The copied pages came from controls bound to the source device. They are moved to
            // the copy's ID, so that the copy's controller works on the copy.
            for (auto* page : copy->builtInController->XgetPanelPages())
                page->XupdateVarnelControlObjectTargetDeviceID (copy->componentID, 0);
        }
    }

    // Settles the reserved entry now that it is known whether the copy has a controller; the
    // pointer lists are rebuilt after that.
    copy->xaddDefaultControlDeviceToAssociateList();

    if (auto* project = xgetProject())
        for (auto* child : project->children)
            if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child))
                dsp->XreGenerateAssociatedControlDeviceObject();

    auto* device = XgetDeviceDefinition();

    // Needs both a model with CAN and a controller in the source; otherwise the copy keeps the
    // null set above.
    if (device != nullptr && device->CAN && canController != nullptr)
    {
        copy->canController = XObjectFactory::XcreateOwned<XCANControllerContainer> (130025, copy);

        if (copy->canController != nullptr)
        {
            copy->canController->viewObjectID = C_noObjectID;
            canController->XobjectClone (copy->canController.get(), true);
            canController->XcontainerClone (copy->canController.get());
        }
    }
}

void XVarnelDSPDevice::XcontainerClone (XBaseContainer* target)
{
    XVarnelDevice::XcontainerClone (target);
    auto* copy = dynamic_cast<XVarnelDSPDevice*> (target);

    // Runs only when both sides have a controller. The test against this keeps a device from being
    // cloned onto itself.
    if (copy != nullptr && builtInController != nullptr && copy->builtInController != nullptr && copy != this)
        builtInController->XcontainerClone (copy->builtInController.get());

    if (copy != nullptr && copy != this)
    {
        // The IDs are taken over as they are and then corrected: if the source has the reserved ID
        // and 12 but the copy has no controller, the copy ends with 12 alone. Only then can the
        // pointers be rebuilt.
        copy->associatedControlDeviceIDs = associatedControlDeviceIDs;
        copy->xaddDefaultControlDeviceToAssociateList();
        copy->XreGenerateAssociatedControlDeviceObject();
    }
}

// Lets a visitor see and change each associated device ID. An ID set to 0 drops the entry, and one
// changed to an ID already kept is merged with it. With 5 and 7 in the list and 7 changed to 5,
// only one 5 remains.
void XVarnelDSPDevice::XforEachReference (const XReferenceVisit& visit)
{
    juce::Array<unsigned short> kept;
    bool changed = false;

    for (auto id : associatedControlDeviceIDs)
    {
        // The reserved ID names no device of the project, so it is kept without being shown to the
        // visitor.
        if (id == C_builtInControllerID)
        {
            kept.add (id);
            continue;
        }

        XReference reference;
        reference.kind = XReference::Kind::device;
        reference.deviceID = id;
        reference.exclusive = true;
        visit (reference);
        changed = changed || reference.deviceID != id;

        if (reference.deviceID != 0 && ! kept.contains (reference.deviceID))
            kept.add (reference.deviceID);
    }

    // Without a change the list, the pointers and the modified mark are left alone, so merely
    // looking at the references does not touch the project.
    if (! changed)
        return;

    associatedControlDeviceIDs = kept;
    XreGenerateAssociatedControlDeviceObject();
    XpropagateParentModifiedState (true);
}

// Shows the containers that a walk over the children would miss. Another document held beside the
// children would have to be added here as well.
void XVarnelDSPDevice::XforEachDocumentBeside (const std::function<void (XBaseContainer&)>& visit)
{
    if (builtInController != nullptr)
        visit (*builtInController);

    if (canController != nullptr)
        visit (*canController);
}

bool XVarnelDSPDevice::xloadBuiltInController (juce::XmlElement& element)
{
    // The definition ID comes from the element, with a fixed fallback when the attribute is
    // missing.
    const auto definitionID = (QueltoObjectID) element.getStringAttribute ("DEF_ID", "9999999").getLargeIntValue();
    auto controller = XObjectFactory::XcreateOwned<XVarnelControlDevice> (definitionID, this);

    if (controller == nullptr || ! controller->XloadXML (&element))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDevice::XloadXML: Cannot load the built-in controller of device \"" + name + "\"");
        return false;
    }

    // Taken over only after a complete load, so a failed one leaves builtInController as the
    // caller set it. The pages are then bound to this device, whichever device they were written
    // for.
    builtInController = std::move (controller);
    xretargetControllerPages (*builtInController, 0);
    return true;
}

bool XVarnelDSPDevice::XloadXML (juce::XmlElement* element)
{
    // The base must come first: it creates the children, and the steps below set up and count the
    // schematics among them.
    if (! XVarnelDevice::XloadXML (element))
        return false;

    xupdateSchematicPhysicalIO();
    XrecountDesignConfigurations();
    builtInController.reset();

    // Takes the first controller element, with the tag compared without regard to case, and then
    // leaves the loop. A controller that cannot be loaded fails the whole device.
    for (auto* child : element->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (XVarnelControlDevice::C_elementName))
        {
            if (! xloadBuiltInController (*child))
                return false;

            break;
        }

    // The file does not hold the reserved ID, so it is put back here, at the front of the list,
    // when a controller was loaded.
    xaddDefaultControlDeviceToAssociateList();
    canController.reset();
    auto* device = XgetDeviceDefinition();

    if (device != nullptr && device->CAN)
    {
        for (auto* child : element->getChildIterator())
        {
            if (! child->getTagName().equalsIgnoreCase ("CAN_CONTROLLER"))
                continue;

            // Only the last CAN element's controller stays.
            canController = XObjectFactory::XcreateOwned<XCANControllerContainer> (130025, this);

            // A CAN element that does not load fails the whole device, and the half-loaded
            // controller is removed first.
            if (canController == nullptr || ! canController->XloadXML (child))
            {
                canController.reset();
                return false;
            }

            canController->viewObjectID = C_noObjectID;
        }
    }

    return true;
}

bool XVarnelDSPDevice::XloadXMLAttribute (juce::XmlElement* element)
{
    XVarnelDevice::XloadXMLAttribute (element);
    using XVarnelDSPDeviceText::trueText;

    webOption = XXMLUtility::XreadText (element, "WEB_OPTION") == trueText;
    scheduleOption = XXMLUtility::XreadText (element, "SCHEDULE_OPTION") == trueText;
    controllerOption = XXMLUtility::XreadText (element, "CONTROLLER_OPTION") == trueText;
    // Cleared before reading, so loading into a used device replaces its associations instead of
    // adding to them.
    associatedControlDeviceIDs.clear();

    // The reader gives wider numbers than the list holds; componentID values are 16 bits wide,
    // hence the cast.
    for (auto id : XControlDeviceSupport::XreadUnsignedIDs (XXMLUtility::XreadText (element, "TAVLIN_ID")))
        associatedControlDeviceIDs.add ((unsigned short) id);

    newlyCreated = false;
    return true;
}

bool XVarnelDSPDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    auto* device = XgetDeviceDefinition();

    // The opening tag is left without its closing bracket, because the base call goes on with the
    // attributes. The order of the chain is the order in the file, so both controllers land inside
    // the device's element, and the first failed write ends it.
    return XXMLUtility::XappendText (stream, "\n<" + C_elementName)
        && XVarnelDevice::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && (builtInController == nullptr || builtInController->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        && (device == nullptr || ! device->CAN || canController == nullptr
            || canController->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        && XXMLUtility::XappendText (stream, "\n</" + C_elementName + ">");
}

bool XVarnelDSPDevice::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    using XVarnelDSPDeviceText::trueText;

    // Options are written only when on; the loader reads a missing one as off, so a round trip
    // keeps both states.
    if (! XVarnelDevice::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        || ! (! webOption || XXMLUtility::XappendTagValue (stream, C_webOptionTag, trueText))
        || ! (! scheduleOption || XXMLUtility::XappendTagValue (stream, C_scheduleOptionTag, trueText))
        || ! (! controllerOption || XXMLUtility::XappendTagValue (stream, C_controllerOptionTag, trueText)))
        return false;

    // The built-in controller's entry comes back from the rule after a load.
    juce::Array<juce::uint32> ids;

    for (auto id : associatedControlDeviceIDs)
        if (id != C_builtInControllerID)
            ids.add (id);

    // An empty list writes no attribute and still counts as success, as with a device that has
    // only its built-in controller.
    return ids.isEmpty() || XXMLUtility::XappendTagValue (stream, C_tavlinAssocTag, XControlDeviceSupport::XjoinIDs (ids));
}

//==============================================================================
bool XVarnelDSPDevice::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    using namespace XVarnelDSPDeviceText;
    XVarnelDevice::XloadPropertyAttributes (list, editing, layout);

    const bool readOnly = (editing && layout) ? nonEditable : true;
    // The row shows a label text, not a bool. XupdatePropertyAttributes compares with the same
    // label, so the two have to use the same number.
    auto text = [] (bool on) { return juce::var (XLabelText::XgetLabel (on ? enableAsMasterLabel : disableLabel)); };

    if (auto* device = XgetDeviceDefinition())
    {
        // A row exists only when the definition offers the option, even if the stored flag is on.
        if (device->SCHEDULER)
            list.XaddPropertyData (schedulerRow, readOnly, text (scheduleOption));

        if (device->CONTROLLER)
            list.XaddPropertyData (controllerRow, readOnly, text (controllerOption));
    }

    return true;
}

// Option 0 is the scheduler and 1 the controller. When one is switched on it is cleared on the
// project's other DSP devices, so at most one of them holds it. True means that the option has
// changed.
bool XVarnelDSPDevice::xswitchProjectOption (int option, bool on)
{
    auto* project = xgetProject();
    // A reference to the chosen flag, so the code below serves both options and the assignment at
    // the end reaches the member itself.
    bool& field = option == 0 ? scheduleOption : controllerOption;

    // Choosing the value already set is no change: it asks nothing and leaves the project
    // unmarked.
    if (project == nullptr || on == field)
        return false;

    if (on)
    {
        // A site manager device rules out a scheduler, so this is refused outright. The question
        // below can be answered with yes.
        if (option == 0 && project->XcheckSiteManagerDeviceExists())
        {
            xshowWarningMessage (XLiteral::XgetLiteral (286));
            return false;
        }

        // Asked before anything is changed, so a "no" leaves each device as it was.
        if (project->XcheckProjectOptionComponentExists (option) && ! xshowYesNoMessage (XLiteral::XgetLiteral (option == 0 ? 282 : 283)))
            return false;

        for (auto* child : project->children)
        {
            auto* other = dynamic_cast<XVarnelDSPDevice*> (child);
            bool* otherField = other == nullptr ? nullptr : (option == 0 ? &other->scheduleOption : &other->controllerOption);

            if (otherField != nullptr && *otherField && other != this)
            {
                *otherField = false;
                // The device that loses the option is marked as well, because its saved attributes
                // have changed too.
                other->XpropagateParentModifiedState (true);
            }
        }
    }

    field = on;
    XpropagateParentModifiedState (true);
    return true;
}

bool XVarnelDSPDevice::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    using namespace XVarnelDSPDeviceText;

    if (XCardConnectivityComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != schedulerRow && property != controllerRow)
        return false;

    // Any text other than the enabling label counts as off.
    const bool on = value.toString() == XLabelText::XgetLabel (enableAsMasterLabel);
    return xswitchProjectOption (property == schedulerRow ? 0 : 1, on);
}

bool XVarnelDSPDevice::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                           unsigned int& handle, unsigned int colour)
{
    XVarnelDevice::XprintDXFAttribute (stream, origin, second, handle, colour);
    auto* device = XgetDeviceDefinition();

    if (origin == nullptr || device == nullptr)
        return true;

    // Centres a badge 90 wide: for a width of 250 the offset is (250 - 90) / 2 = 80.
    const auto corner = XdxfPointOf (*origin, ((juce::int64) width - 90) / 2, height);
    const int left = corner.x;
    const int bottom = corner.y;
    int top = bottom + 29;

    // Draws at the current height and then moves up for the next badge. The first sits at bottom +
    // 29 and the second at bottom + 46, which leaves 2 between boxes 15 high. A lone scheduler
    // badge takes the first place.
    auto badge = [&] (const juce::String& caption)
    {
        XDxfDocWriter::XwriteFillRectangle (stream, handle, { left, top }, 90, 15, 2, 0x808080);
        XDxfDocWriter::XwriteString (stream, handle, caption, { left, top }, 90, 15, 5.0f, C_dxfMiddleCentre, 0x0A0A0A);
        top = bottom + 46;
    };

    if (device->CONTROLLER && controllerOption)
        badge ("Project Controller");

    if (device->SCHEDULER && scheduleOption)
        badge ("Project Scheduler");

    return true;
}

//==============================================================================
bool XVarnelDSPDevice::XpropagateChildModifiedState (bool modified)
{
    XVarnelDevice::XpropagateChildModifiedState (modified);

    // The base does not know the controller beside the children, so it is told separately;
    // otherwise its pages would keep their old marks.
    if (builtInController != nullptr)
        builtInController->XpropagateChildModifiedState (modified);

    return true;
}

void XVarnelDSPDevice::XrejoinAfterUndo (juce::StringArray& notRestored)
{
    // The base restores the children first, then the two documents beside them follow. What cannot
    // be rejoined is gathered in the one list.
    XSchematicChildDevice<XVarnelDevice>::XrejoinAfterUndo (notRestored);

    if (builtInController != nullptr)
        XUndoableContainer::XrejoinAfterUndo (*builtInController, notRestored);

    if (canController != nullptr)
        XUndoableContainer::XrejoinAfterUndo (*canController, notRestored);
}

bool XVarnelDSPDevice::XtriggerConnectivityComponentLabelChange (bool, XComponent* point, XComponent*, bool byOrdinal, juce::String& label)
{
    // When the schematic gives no label for the point, the method returns false and the listeners
    // hear nothing.
    if (! XDeviceSchematics::XlabelPortFromSchematic (*this, point, byOrdinal, label))
        return false;

    sendChangeMessage();
    return true;
}

QueltoDSPSamplingRate XVarnelDSPDevice::XgetSchematicSamplingRate() const
{
    auto schematics = XDeviceSchematics::XgetSchematics (children);
    // Without a schematic the result is 0, which is also a rate index in its own right, so 0 does
    // not prove that a schematic is missing.
    return schematics.isEmpty() ? 0 : schematics.getFirst()->samplingRate;
}

//==============================================================================
void XVarnelDSPDevice::xupdateSchematicPhysicalIO()
{
    // Hands the definition's limits and processor to the schematics. It works on the children, so
    // a new schematic must have been added before this is called.
    if (auto* device = XgetDeviceDefinition())
        XDeviceSchematics::XapplySetup (children, XDeviceSchematics::XsetupOf (*device, device->MAX_HW_MIC_PRE_CHNL, device->MAX_HW_LOGIC_OUT_CHNL,
                                                                               device->processor));
}

void XVarnelDSPDevice::xpostCardSlotChangedAction (unsigned int slot, QueltoObjectID cardModule, int points)
{
    if (auto* schematic = xgetSchematic())
        schematic->XreplaceCardModuleToSchematic (cardModule, slot, (juce::uint32) points);
}

void XVarnelDSPDevice::xchangeSlotsAsStep (const std::function<void()>& change)
{
    // With a schematic, the change is recorded together with its effect on the design as one step.
    // Without one there is nothing to pair it with, and the change simply runs.
    if (auto* schematic = xgetSchematic())
        XCardExchangeRecord::XchangeAsStep (*this, *schematic, change);
    else
        change();
}

// Brings an undo snapshot up to the cards now fitted, because those changes have steps of their
// own in the design. Otherwise, undoing something else would also take a card out. Equal cards
// need no work.
void XVarnelDSPDevice::XkeepThroughUndoSnapshot (XBaseObject& snapshot)
{
    auto* copy = dynamic_cast<XCardConnectivityComponent*> (&snapshot);

    // Without a design the snapshot is what takes a card change back.
    if (copy == nullptr || xgetSchematic() == nullptr || copy->XgetSlotCards() == XgetSlotCards())
        return;

    // Weak references, because restoring the cards may delete some of these points; the deleted
    // ones then read as null.
    juce::Array<juce::WeakReference<XComponent>> pointsBefore;

    for (auto* list : { &copy->inputPoints, &copy->outputPoints })
        for (auto* point : *list)
            pointsBefore.add (point);

    copy->XrestoreSlotCards (XgetSlotCards());

    // The points the snapshot gains stand for cards fitted since, in the design: they keep the
    // labels typed on them meanwhile (the step being undone never saw them); those it had
    // take back what they had before the step.
    std::set<const XComponent*> kept;

    // Whatever is still alive belonged to the snapshot before the restore. If it had A and B and
    // the cards add C and D, the set holds A and B, and only C and D can take a live label.
    for (auto& point : pointsBefore)
        if (point != nullptr)
            kept.insert (point.get());

    auto follow = [&kept] (juce::Array<RUZ*>& copied, const juce::Array<RUZ*>& live)
    {
        // Points are paired by position, which means nothing when the lists differ in length, so
        // the labels are then left alone.
        if (copied.size() != live.size())
            return;

        for (int i = 0; i < copied.size(); ++i)
        {
            auto* gained = copied[i];
            auto* now = live[i];

            // The same place is not enough: the object, direction and slot must match too, or the
            // label could come from another card's point.
            if (gained != nullptr && now != nullptr && kept.count (gained) == 0 && gained->objectID == now->objectID
                && gained->direction == now->direction && gained->cardSlot == now->cardSlot)
                gained->label = now->label;
        }
    };

    follow (copy->inputPoints, inputPoints);
    follow (copy->outputPoints, outputPoints);
}

void XVarnelDSPDevice::xplaceNetworkCardModule (juce::uint32 slot, QueltoObjectID cardModule, int points)
{
    auto* device = XgetDeviceDefinition();
    auto* schematic = xgetSchematic();

    // A fixed architecture has no network card modules.
    if (device != nullptr && ! device->FIXED_ARCHI && schematic != nullptr)
        schematic->XreplaceNetworkCardModuleToSchematic (cardModule, slot, (juce::uint32) points);
}

void XVarnelDSPDevice::xpostDanteCardSlotChangedAction (QueltoObjectID cardModule, int points)
{
    // This hook and the two below differ only in the slot they fill. The preset trigger slot
    // between them is not a network slot and is filled with the default or imported modules.
    xplaceNetworkCardModule (XVarnelDSPDeviceText::danteSlot, cardModule, points);
}

void XVarnelDSPDevice::xpostNetworkLogicCardSlotChangedAction (QueltoObjectID cardModule, int points)
{
    xplaceNetworkCardModule (XVarnelDSPDeviceText::networkLogicSlot, cardModule, points);
}

void XVarnelDSPDevice::xpostNetworkControlCardSlotChangedAction (QueltoObjectID cardModule, int points)
{
    xplaceNetworkCardModule (XVarnelDSPDeviceText::networkControlSlot, cardModule, points);
}

bool XVarnelDSPDevice::xconstructCardPoints (XDeviceIOCard* card, unsigned int limit, int slot, QueltoIOCardAvailableType kind, QueltoIOType type,
                                             QueltoIOBehavior behaviour, juce::Array<RUZ*>& oldPoints, juce::Array<RUZ*>& newPoints,
                                             int& oldIndex, int& newCount)
{
    XVarnelDevice::xconstructCardPoints (card, limit, slot, kind, type, behaviour, oldPoints, newPoints, oldIndex, newCount);
    // The base has just rebuilt the card's points, so the schematics get their setup again
    // afterwards.
    xupdateSchematicPhysicalIO();
    return true;
}

// Gives a new schematic the modules its model starts with. Without allModules it stops after the
// Dante part.
void XVarnelDSPDevice::xaddDefaultCardModules (XSchematicContainer& schematic, bool allModules)
{
    using namespace XVarnelDSPDeviceText;
    auto* device = XgetDeviceDefinition();

    if (device == nullptr)
        return;

    // Only models without a Dante option have a default card here; where Dante is an option, no
    // Dante module is placed by this method.
    if (! device->DANTE_OPTION_AVAILABLE)
    {
        // The rate picks one of three default cards. A rate outside 0 to 2 falls back to card 0,
        // so a rate of 5 does not read past the table.
        const int rate = schematic.samplingRate >= 0 && schematic.samplingRate < 3 ? schematic.samplingRate : 0;

        if (auto* dante = board (device->defaultDanteCards[rate]))
        {
            // The limited count is stored in the device even for a fixed architecture, where only
            // the module is left out. The logic and control counts below are stored in the same
            // way before their modules are placed.
            dantePointCount = clampToBoard (dantePointCount, *dante);

            if (! device->FIXED_ARCHI)
                schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) dante->CARD_MODULE_ID, danteSlot, (juce::uint32) dantePointCount);
        }
    }

    if (! allModules)
        return;

    if (! device->FIXED_ARCHI && device->NETWORK_GPIO_AVAILABLE)
    {
        if (auto* logic = board (device->NETWORK_LOGIC_TYPE))
        {
            networkLogicPointCount = clampToBoard (networkLogicPointCount, *logic);
            schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) logic->CARD_MODULE_ID, networkLogicSlot, (juce::uint32) networkLogicPointCount);
        }

        if (auto* control = board (device->NETWORK_VOLTAGE_TYPE))
        {
            networkControlPointCount = clampToBoard (networkControlPointCount, *control);
            schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) control->CARD_MODULE_ID, networkControlSlot,
                                                            (juce::uint32) networkControlPointCount);
        }
    }

    // Depends on FIXED_MODS, not on FIXED_ARCHI as the network modules do, so a model can have one
    // without the other.
    if (! device->FIXED_MODS && device->PRESET_TRIGGER)
        schematic.XreplaceCardModuleToSchematic (presetTriggerModule, presetTriggerSlot, presetTriggerPoints);
}

// Fills an imported design with the modules of the cards this device has. XexportSchematic removes
// the card modules unless the model's cards are fixed, and the early return here is the
// counterpart of that exception.
void XVarnelDSPDevice::xaddImportedCardModules (XSchematicContainer& schematic)
{
    using namespace XVarnelDSPDeviceText;
    auto* device = XgetDeviceDefinition();

    if (device == nullptr || device->hardcodedCards)
        return;

    // Names are counted from 0 and schematic slots from 1, so the card at index 0 goes into slot
    // 1. An empty slot has no board and is skipped.
    for (int k = 0; k < C_slotCount; ++k)
        if (auto* card = board (slotCardNames[k]))
            schematic.XreplaceCardModuleToSchematic ((QueltoObjectID) card->CARD_MODULE_ID, (juce::uint32) k + 1, (juce::uint32) card->NUM_OF_POINTS);

    if (! device->FIXED_ARCHI)
    {
        // Where Dante is an option, the fitted card and its stored count are used. Otherwise the
        // default card for the design's rate goes in with its full number of points.
        if (device->DANTE_OPTION_AVAILABLE)
        {
            if (auto* dante = board (danteCardName))
                schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) dante->CARD_MODULE_ID, danteSlot, (juce::uint32) dantePointCount);
        }
        else
        {
            const int rate = schematic.samplingRate >= 0 && schematic.samplingRate < 3 ? schematic.samplingRate : 0;

            if (auto* dante = board (device->defaultDanteCards[rate]))
                schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) dante->CARD_MODULE_ID, danteSlot, (juce::uint32) dante->NUM_OF_POINTS);
        }

        if (device->NETWORK_GPIO_AVAILABLE)
        {
            if (auto* logic = board (device->NETWORK_LOGIC_TYPE))
                schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) logic->CARD_MODULE_ID, networkLogicSlot, (juce::uint32) networkLogicPointCount);

            if (auto* control = board (device->NETWORK_VOLTAGE_TYPE))
                schematic.XreplaceNetworkCardModuleToSchematic ((QueltoObjectID) control->CARD_MODULE_ID, networkControlSlot,
                                                                (juce::uint32) networkControlPointCount);
        }
    }

    if (! device->FIXED_MODS && device->PRESET_TRIGGER)
        schematic.XreplaceCardModuleToSchematic (presetTriggerModule, presetTriggerSlot, presetTriggerPoints);
}

bool XVarnelDSPDevice::XcreateDefaultChild()
{
    auto schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, this);
    auto* device = XgetDeviceDefinition();

    // The definition is tested before its CHILD name is used, and an empty name is refused before
    // the resource is looked up. On failure the schematic is still owned locally and goes away
    // with it.
    if (schematic == nullptr || device == nullptr || device->CHILD.isEmpty()
        || ! schematic->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDevice::XcreateDefaultChild: Error creating child schematic");
        return false;
    }

    // Fetched before release, which empties the owning pointer. The schematic becomes a child
    // before the setup, since the setup only reaches children.
    auto* added = schematic.get();
    XaddChild (schematic.release());
    xupdateSchematicPhysicalIO();
    xaddDefaultCardModules (*added, true);
    return true;
}

bool XVarnelQVTIODevice::XcreateDefaultChild()
{
    auto schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, this);
    auto* device = XgetDeviceDefinition();

    if (schematic == nullptr || device == nullptr || device->CHILD.isEmpty()
        || ! schematic->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelQVTIODevice::XcreateDefaultChild: Error creating child schematic");
        return false;
    }

    auto* added = schematic.get();
    XaddChild (schematic.release());
    xupdateSchematicPhysicalIO();
    // Passes false, so this device gets only the default Dante module and neither the network nor
    // the preset trigger modules.
    xaddDefaultCardModules (*added, false);
    return true;
}

void XVarnelDSPDevice::XgetSystemModules (XDSPCompilableComponent*& hardware, XDSPCompilableComponent*& system, XDSPCompilableComponent*& cpu)
{
    // Cleared first, so a device without a schematic gives three nulls and not the caller's old
    // values.
    hardware = system = cpu = nullptr;

    if (auto* schematic = xgetSchematic())
    {
        hardware = schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot);
        system = schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot);
        cpu = schematic->XgetSystemComponent (XSchematicContainer::C_cpuSlot);
    }
}

//==============================================================================
bool XVarnelDSPDevice::XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message)
{
    return XDeviceSchematics::XvalidateAll (children, this, status, message);
}

bool XVarnelDSPDevice::XisDesignUnit (const XPhysicalDevice* unit)
{
    // Null gives false, so callers may pass an unmapped device's unit directly.
    return dynamic_cast<const XVarnelDSPPhysicalDevice*> (unit) != nullptr || dynamic_cast<const XBrimcastelDSPPhysicalDevice*> (unit) != nullptr;
}

bool XVarnelDSPDevice::XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message)
{
    // With no fitting unit online there is nothing to read, which counts as success. The test on
    // the left also protects the use of mappedUnit.
    return ! (XisDesignUnit (mappedUnit) && mappedUnit->XisUnitOnline())
        || XDeviceSchematics::XreadValuesFromUnit (children, (juce::uint64) mappedDeviceID, name, status, message);
}

bool XVarnelDSPDevice::XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message)
{
    // Unlike the method above it does not ask whether the unit is online, as it serves a unit that
    // has gone. When the unit is of another kind, taken is left untouched.
    return ! XisDesignUnit (mappedUnit)
        || XDeviceSchematics::XreadValuesFromUnit (children, (juce::uint64) mappedDeviceID, name, status, message,
                                                   XUnitValueSource::XunitGone (givenAfter), &taken);
}

//==============================================================================
void XVarnelDSPDevice::XaddAssociatedControlDevice (XBaseDevice* device, int position)
{
    auto* controller = dynamic_cast<XVarnelControlDevice*> (device);

    // Anything but a control device is refused, and so is one already present in either list,
    // which keeps an association from being entered twice.
    if (controller == nullptr || associatedControlDevices.contains (device) || associatedControlDeviceIDs.contains (controller->componentID))
        return;

    // The end of the list is a valid place too: with three entries 0 to 3 are kept, while -1 or 7
    // becomes 3.
    if (! juce::isPositiveAndBelow (position, associatedControlDeviceIDs.size() + 1))
        position = associatedControlDeviceIDs.size();

    // Both lists are changed at the same position, since an ID and its pointer belong together by
    // index.
    associatedControlDevices.insert (position, device);
    associatedControlDeviceIDs.insert (position, controller->componentID);
    sendChangeMessage();
    XpropagateParentModifiedState (true);
}

void XVarnelDSPDevice::XremoveAssoicatedControlDevice (XBaseDevice* device)
{
    auto* controller = dynamic_cast<XVarnelControlDevice*> (device);

    if (controller == nullptr || ! associatedControlDevices.contains (device) || ! associatedControlDeviceIDs.contains (controller->componentID))
        return;

    associatedControlDevices.removeFirstMatchingValue (device);
    associatedControlDeviceIDs.removeFirstMatchingValue (controller->componentID);
    sendChangeMessage();
    XpropagateParentModifiedState (true);
}

void XVarnelDSPDevice::XreGenerateAssociatedControlDeviceObject()
{
    auto* container = dynamic_cast<XBaseContainer*> (const_cast<XBaseObject*> (parent));

    // Without a parent container the IDs cannot be looked up, so the pointers stay as they are.
    if (container == nullptr)
        return;

    associatedControlDevices.clear();

    // Adds one entry for each ID, null when the device is not found, so that positions in the two
    // lists keep matching. Readers of the pointer list have to expect null.
    for (auto id : associatedControlDeviceIDs)
    {
        if (id == C_builtInControllerID)
            associatedControlDevices.add (builtInController.get());
        else
            associatedControlDevices.add (dynamic_cast<XBaseDevice*> (container->XgetChildComponent (id)));
    }
}

// Makes the ID list agree with whether a controller exists. A new entry goes to the front, and one
// already present keeps its place. Only the IDs change here; the pointers need
// XreGenerateAssociatedControlDeviceObject afterwards.
void XVarnelDSPDevice::xaddDefaultControlDeviceToAssociateList()
{
    if (builtInController != nullptr)
    {
        if (! associatedControlDeviceIDs.contains (C_builtInControllerID))
            associatedControlDeviceIDs.insert (0, C_builtInControllerID);
    }
    else
    {
        associatedControlDeviceIDs.removeFirstMatchingValue (C_builtInControllerID);
    }
}

//==============================================================================
bool XVarnelDSPDevice::XexportSchematic (const juce::File& file)
{
    auto* schematic = xgetSchematic();

    if (schematic == nullptr)
        return false;

    // The export works on a copy, because the card modules are removed from it below and the
    // device's own schematic must keep them.
    auto copy = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, this);

    if (copy == nullptr)
        return false;

    schematic->XobjectClone (copy.get(), true);
    schematic->XcontainerClone (copy.get());
    auto* device = XgetDeviceDefinition();

    // A design carries no cards unless the model's cards are fixed.
    if (device == nullptr || ! device->hardcodedCards)
        copy->XclearAllCardModuleFromSchematic();

    // Set inside the writer, so that the log can tell a failure in the content from one in
    // handling the file.
    bool bodyFailed = false;
    const bool written = XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_DSP_SCHEMATIC, [&] (juce::OutputStream* stream)
    {
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);
        // The controller is written next to the schematic, where XimportSchematic looks for it. A
        // device without one writes just the schematic.
        bodyFailed = fileStream == nullptr || ! copy->XupdateXML (fileStream, true, false, false)
                  || (builtInController != nullptr && ! builtInController->XupdateXML (fileStream, true, false, false));
        return ! bodyFailed;
    });

    if (! written)
        XLogger::Xlog (XLOG_ERROR, bodyFailed ? "XVarnelDSPDevice::XexportSchematic: Error writing schematic XML"
                                              : "XVarnelDSPDevice::XexportSchematic: Error copying temp file");

    return written;
}

bool XVarnelDSPDevice::XimportSchematic (const juce::File& file, juce::String& message)
{
    if (XgetDeviceDefinition() == nullptr)
    {
        message = XLiteral::XgetLiteral (140);
        return false;
    }

    // Read before the import replaces the design, because setUp compares the new schematic's rate
    // with it.
    const auto rate = XgetComponentSamplingRate();
    // Handed to the import as its setup step. The schematic is fetched inside, so that the lambda
    // works on the imported one.
    auto setUp = [this, rate]
    {
        xupdateSchematicPhysicalIO();
        auto* schematic = xgetSchematic();

        if (schematic == nullptr)
            return;

        xaddImportedCardModules (*schematic);

        // The design runs at the device's rate; cards and modules follow it.
        if (schematic->samplingRate != rate)
        {
            // The rate is set before the cards are sorted out and the resources rebuilt, so both
            // work with the device's rate.
            schematic->samplingRate = rate;
            XremoveReplaceInvalidIOCardConfig (rate);
            // The call needs somewhere to put its figures; they are not used afterwards.
            juce::uint32 mips = 0, memory[8] {};
            schematic->xreGenerateSchematicResource (true, schematic->audioIOBufferCount, schematic->logicIOBufferCount, mips, memory);
            juce::String warning;

            // Modules that do not suit the processor only cause a warning, and the import goes on.
            if (! schematic->XreValidateDSPModule (XgetDevicePhysicalProcessorName(), warning))
                xshowWarningMessage (warning);
        }
    };

    if (! XDeviceSchematics::Ximport (*this, file, QUELTO_DSP_VARNEL, message, setUp))
        return false;

    // The controller comes from the design too, or there is none.
    builtInController.reset();
    // The file is parsed again here for the controller, which belongs to the device and not to the
    // schematic.
    auto xml = file.existsAsFile() ? juce::parseXML (file) : nullptr;
    auto* element = xml != nullptr ? xml->getChildByName (XVarnelControlDevice::C_elementName) : nullptr;

    if (xml != nullptr)
        for (auto* child : xml->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (XVarnelControlDevice::C_elementName))
            {
                element = child;
                break;
            }

    // A missing controller is logged, but the import still succeeds and the device is left without
    // one.
    if (element == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDevice::XimportSchematic: No controller in design file " + file.getFullPathName());
    else
        xloadBuiltInController (*element);

    xaddDefaultControlDeviceToAssociateList();

    // The controller object may have been replaced, so the pointer lists are rebuilt, after the ID
    // rule above has settled the reserved entry.
    if (auto* project = xgetProject())
        for (auto* child : project->children)
            if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child))
                dsp->XreGenerateAssociatedControlDeviceObject();

    XrecountDesignConfigurations();
    return true;
}

bool XVarnelDSPDevice::XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName)
{
    // The template arguments name the unit and proxy classes that this device's preset command
    // works with.
    return xactivatePreset<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (online, preset, presetName);
}

bool XVarnelDSPDevice::XunitHoldsPreset (juce::uint16 preset, const juce::String&, juce::String& unitName)
{
    auto* unit = dynamic_cast<XVarnelDSPPhysicalDevice*> (mappedUnit);

    // Without a unit of this kind there is nothing to differ from, so the answer is true and
    // unitName stays as it was.
    if (unit == nullptr)
        return true;

    // Presets are compiled at the moment of the question, so edits made since the last push count
    // in the comparison with the name and hash the unit reports. Only a mismatch fills unitName.
    const auto compiled = xcompilePresetsNow (*unit);

    if (XDeviceSchematics::XslotAsOnUnit (compiled.get(), preset, unit->XgetPhysicalDevicePresetName (preset), unit->XgetPhysicalDevicePresetHash (preset)))
        return true;

    unitName = unit->XgetNameAndAddress();
    return false;
}
