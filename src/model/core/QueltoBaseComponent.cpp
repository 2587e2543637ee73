/*
 * Supplies what model components share: attributes in XML, override texts, and state and requests
 * that travel along the parent chain. A modified flag climbs until it meets an ancestor already in
 * that state, while a request climbs until an override answers it or the chain ends and a default
 * is returned. The definition pointer is derived from the object ID, so it has to be looked up
 * again whenever that ID changes. Attributes are written only when they differ from what loading
 * assumes for an absent one, which keeps saving and loading in step.
 */
#include "model/core/QueltoBaseComponent.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/XDocumentContainer.h"
#include "services/XCopyText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

const juce::String XComponent::C_blackColourName ("black");
const juce::String XComponent::C_whiteColourName ("white");
const juce::String XComponent::C_darkGreyColourName ("darkslategrey");
const juce::String XComponent::C_limeColourName ("lime");
const juce::String XComponent::C_transparentBlackName ("transparentBlack");
const juce::String XComponent::C_transparentWhiteName ("transparentWhite");
const juce::String XComponent::C_transparentName ("transparent");
// Each tag starts with the blank that separates it from the previous attribute and ends with the
// opening quote, so the value has to follow directly.
const juce::String XComponent::C_componentIDTag (" COMP_ID=\"");
const juce::String XComponent::C_displayOrderTag (" DISPLAY_ORDER=\"");
const juce::String XComponent::C_nonEditTag (" NON_EDITABLE=\"");
const juce::String XComponent::C_overrideModelTag (" O_MODEL=\"");
const juce::String XComponent::C_overrideManufacturerTag (" O_MANUFACTURER=\"");

// Subclass parts are already destroyed when the listeners are told, so a handler can rely only on
// the XComponent part of the pointer and virtual calls on it end in this class.
XComponent::~XComponent()
{
    // Last to first; a listener may take itself or others off the list while it is told.
    XcallListenersLastFirst (destroyedListeners, [this] (XComponentDestroyedListener& l) { l.XcomponentDestroyedHandler (this); });

    destroyedListeners.clear();
    removeAllChangeListeners();
}

void XComponent::xlookUpDefinition()
{
    definition = XDefinitionLibraryManager::XgetDefinition ((juce::uint32) objectID);
}

// The object ID must be set before this runs, because the definition is looked up from it. The
// component ID is left alone here and in the base.
void XComponent::XobjectInitialize()
{
    modified = false;
    xlookUpDefinition();
    // A virtual call: null from this class, the container from a subclass that overrides it.
    containerComponent = XgetContainerComponent();
    overrideModel = {};
    overrideManufacturer = {};
    nonEditable = false;
    XBaseObject::XobjectInitialize();
}

void XComponent::XobjectClone (XBaseObject* target, bool deep)
{
    // The base part comes first, so a target that fails the class check below has still received
    // component ID, display order and view object ID. The modified flag, the container and the
    // listeners are not copied.
    XBaseObject::XobjectClone (target, deep);

    if (auto* component = XsameClassCast (target, *this))
    {
        component->definition = definition;
        component->nonEditable = nonEditable;
        XcopyText (component->overrideModel, overrideModel);
        XcopyText (component->overrideManufacturer, overrideManufacturer);
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XComponent::XobjectClone: Invalid object type!");
    }
}

bool XComponent::XloadXML (juce::XmlElement* element)
{
    return XloadXMLAttribute (element);
}

bool XComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    // An absent ID becomes 0, for which XaddChild picks a free number. The cast keeps 16 bits, so
    // 65537 would turn into 1; XloadContainerXML refuses such numbers before a child gets here.
    componentID = (juce::uint16) XXMLUtility::XreadInt (element, "COMP_ID", 0);
    // An absent order becomes -1, which XaddChild replaces with the place after the highest one
    // used so far.
    displayOrder = XXMLUtility::XreadInt (element, "DISPLAY_ORDER", -1);
    nonEditable = XXMLUtility::XreadFlag (element, "NON_EDITABLE");
    overrideModel = XXMLUtility::XreadText (element, "O_MODEL");
    overrideManufacturer = XXMLUtility::XreadText (element, "O_MANUFACTURER");
    return true;
}

bool XComponent::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    return XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm);
}

// The base writes DEF_ID first, and the first failed write ends the method with false, leaving the
// attributes written so far in the stream.
bool XComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool, bool)
{
    if (! XBaseObject::XupdateXMLAttribute (stream, false, false))
        return false;

    if (componentID != 0 && ! XXMLUtility::XappendTagValue (stream, C_componentIDTag, (int) componentID))
        return false;

    // 0 is a real place and is written; only a negative order, meaning no place yet, is left out.
    if (displayOrder >= 0 && ! XXMLUtility::XappendTagValue (stream, C_displayOrderTag, displayOrder))
        return false;

    if (nonEditable && ! XXMLUtility::XappendTagValue (stream, C_nonEditTag, "TRUE"))
        return false;

    // The override texts are free input and may hold quotes or ampersands, which would break the
    // element if written unescaped.
    if (overrideModel.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_overrideModelTag, overrideModel))
        return false;

    if (overrideManufacturer.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_overrideManufacturerTag, overrideManufacturer))
        return false;

    return true;
}

namespace XComponentText
{
    juce::String typeOf (const XObjectDefinition* definition)
    {
        return definition != nullptr ? definition->description : juce::String ("Unknown");
    }
}

// Does not call the base, which would add entry 0 a second time.
bool XComponent::XloadPropertyAttributes (XPropertyDataList& list, bool, bool)
{
    list.XaddPropertyData (0, true, juce::var ((int) componentID));
    list.XaddPropertyData (2, true, juce::var (XComponentText::typeOf (definition)));
    return true;
}

juce::String XComponent::XgetTypeAndIDText() const
{
    return XComponentText::typeOf (definition) + " " + juce::String ((int) componentID);
}

// Property 20 is the manufacturer and 42 the model. False means that nothing was stored, either
// because the property is not one of these two or because the text is the same as before, so
// re-entering an unchanged text does not mark the document modified.
bool XComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    juce::String* field = property == 20 ? &overrideManufacturer
                        : property == 42 ? &overrideModel
                                         : nullptr;

    if (field == nullptr)
        return false;

    auto text = value.toString();

    if (text == *field)
        return false;

    *field = text;
    XpropagateParentModifiedState (true);
    return true;
}

bool XComponent::XreMapObjectID (QueltoObjectID newObjectID)
{
    // The new ID has to be stored before the lookup, which reads it; otherwise the old definition
    // would stay in place.
    objectID = newObjectID;
    xlookUpDefinition();
    return true;
}

// Advances exactly one of the two counters and stamps both on the entry. Starting from item 4 and
// cable 2, a new item gets 5 and 2, and a following call without newItem gets 5 and 3. The
// counters advance even when add is false; in that case added keeps the value the caller gave it.
void XComponent::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XComponent::XfillBOMList: null bomData");
        added = false;
        return;
    }

    if (newItem)
        ++itemNumber;
    else
        ++cableNumber;

    data->itemNumber = itemNumber;
    data->cableNumber = cableNumber;

    if (add)
    {
        added = true;
        list.add (data);
    }
}

bool XComponent::XallowDelete() { return true; }
bool XComponent::XallowCopy()   { return true; }

XComponent* XComponent::XgetParentComponent() const
{
    // Points, links and components ask for their parent all the time, and parents are of few
    // classes: the checked cast walks the parent's whole class tree.
    thread_local XClassRunCast<XComponent, 4> asComponent;
    // The parent is stored as pointer to const, but the climbing calls change its state, hence the
    // const_cast.
    return asComponent (const_cast<XBaseObject*> (parent));
}

// Every call with true sends a change message, but the climb goes on only when the flag flipped.
// With a clean component in a clean page of a modified document, the first edit flips component
// and page, and the document sends its message and stops. A second edit sends the component's
// message alone. Clearing climbs by the same rule without messages.
void XComponent::XpropagateParentModifiedState (bool newModified)
{
    const bool changed = modified != newModified;
    modified = newModified;

    if (newModified)
        sendChangeMessage();

    if (changed)
        if (auto* parentComponent = XgetParentComponent())
            parentComponent->XpropagateParentModifiedState (newModified);
}

// Nothing is answered at this level: the request goes to the parent until an override handles it,
// and false comes back when the chain ends. The other requests below follow this pattern with
// their own default.
bool XComponent::XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16 deviceComponentID, juce::String& name)
{
    auto* p = XgetParentComponent();
    return p != nullptr && p->XpropagateParentCheck3rdPartyControlConfigNameRequest (deviceComponentID, name);
}

int XComponent::XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16 deviceComponentID)
{
    auto* p = XgetParentComponent();
    return p != nullptr ? p->XpropagateParentCheck3rdPartyControlConfigCountRequest (deviceComponentID) : 0;
}

bool XComponent::XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID, juce::String& name)
{
    auto* p = XgetParentComponent();
    return p != nullptr && p->XpropagateParentSet3rdPartyControlConfigRequest (index, deviceComponentID, controlID, name);
}

bool XComponent::XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID)
{
    auto* p = XgetParentComponent();
    return p != nullptr && p->XpropagateParentRemove3rdPartyControlConfigRequest (index, deviceComponentID, controlID);
}

bool XComponent::XpropagateParentCheckConfigIPUsedRequest (juce::String& address, juce::String& owner)
{
    auto* p = XgetParentComponent();
    return p != nullptr && p->XpropagateParentCheckConfigIPUsedRequest (address, owner);
}

// Sets this object's flag only and goes neither up nor down. The result tells whether the flag
// flipped.
bool XComponent::XpropagateChildModifiedState (bool newModified)
{
    const bool changed = modified != newModified;
    modified = newModified;

    if (newModified)
        sendChangeMessage();

    return changed;
}

void XComponent::XtriggerSizableComponentDataModelUpdatedCallback()
{
    if (auto* p = XgetParentComponent())
        p->XtriggerSizableComponentDataModelUpdatedCallback();
}

bool XComponent::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& label, juce::String& message)
{
    auto* p = XgetParentComponent();
    return p != nullptr && p->XtriggerConnectivityComponentCheckLabelName (propagate, source, excluded, label, message);
}

bool XComponent::XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& label)
{
    auto* p = XgetParentComponent();
    return p != nullptr && p->XtriggerConnectivityComponentLabelChange (propagate, source, excluded, flag, label);
}

// Unlike the label check and the label change above, this one answers true when there is no
// parent, so having nobody to do the processing does not count as a failure.
bool XComponent::XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& label)
{
    auto* p = XgetParentComponent();
    return p == nullptr || p->XtriggerConnectivityComponentPostLabelChangeProcessing (propagate, source, excluded, label);
}

XComponent* XComponent::XgetContainerComponent()
{
    return nullptr;
}

// Climbs along containerComponent instead of parent; 0 means that no container gave an ID.
juce::uint16 XComponent::XgetAssociatedDeviceProjectID()
{
    return containerComponent != nullptr ? containerComponent->XgetAssociatedDeviceProjectID() : 0;
}

// XBaseContainer::XremoveChild calls XdisconnectComponent on sizable children before taking them
// out; this default has nothing to disconnect.
void XComponent::XdisconnectComponent() {}

void XComponent::XupdateParentContainer (XComponent* container)
{
    containerComponent = container;
}

void XComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Sets the flag directly, without the climb of XpropagateParentModifiedState, and passes the
    // change on to this object's own listeners. JUCE delivers that message asynchronously.
    modified = true;
    sendChangeMessage();
}

void XComponent::actionListenerCallback (const juce::String& message)
{
    XLogger::Xlog (XLOG_ERROR, "XComponent::actionListenerCallback: Unhandled Action:" + message);
}

// Tests the component itself, then each parent. For a component on a page of a project, the first
// round rejects component and page, and the second finds the project as the page's parent.
XComponent* XComponent::XgetContainerProject()
{
    XComponent* current = this;

    while (current != nullptr)
    {
        if (XDocumentContainer::XisProjectDocument (current))
            return current;

        auto* parentObject = const_cast<XBaseObject*> (current->parent);

        if (parentObject == nullptr)
            return nullptr;

        if (XDocumentContainer::XisProjectDocument (parentObject))
            return dynamic_cast<XComponent*> (parentObject);

        // A parent that is not a component turns current into null, which ends the walk with no
        // project found.
        current = dynamic_cast<XComponent*> (parentObject);
    }

    return nullptr;
}

void XComponent::XaddDestroyedListener (XComponentDestroyedListener* listener)
{
    if (listener != nullptr)
        destroyedListeners.add (listener);
}

void XComponent::XremoveDestroyedListener (XComponentDestroyedListener* listener)
{
    destroyedListeners.remove (listener);
}

bool XComponent::xshowWarningMessage (const juce::String& text)
{
    return XMessageBox::XshowWarningMessage (text);
}

bool XComponent::xshowYesNoMessage (const juce::String& text)
{
    return XMessageBox::XshowYesNoMessage (text);
}
