/*
 * Ties a view to its data model. The view registers with the model when built, reads it again and
 * refreshes whenever the model reports a change, and passes property edits on to it. Once the
 * model is destroyed, or if there was none, the pointer is null, so the methods that use it test
 * it first. Many of the other methods do nothing here and leave the work to subclasses.
 */
#include "gui/schematic/XGUIComponent.h"

#include "services/XLogger.h"

XGUIComponent::XGUIComponent (XComponent* m)
    : model (m)
{
    objectID = C_noObjectID;
    parent = nullptr;
    componentID = 0;

    if (model != nullptr)
    {
        model->XaddDestroyedListener (this);
        model->addChangeListener (this);
    }

    iconFlag = true;
}

XGUIComponent::~XGUIComponent()
{
    xdetachFromModel();
    listeners.clear();
    icon = {};
}

// Undoes both registrations made by the constructor; otherwise the model would later call a view
// that is gone. A second call finds null and does nothing.
void XGUIComponent::xdetachFromModel()
{
    if (model != nullptr)
    {
        model->XremoveDestroyedListener (this);
        model->removeChangeListener (this);
        model = nullptr;
    }
}

// Returns the view to design mode, editable and unselected, but keeps the model and the
// registrations with it.
void XGUIComponent::xresetGUIComponent()
{
    operatingMode = QUELTO_GUI_DESIGN_MODE;
    editFlag = true;
    cachedContainer = nullptr;
    selectState = false;
    presetHighlight = false;
    thirdPartyControlHighlight = false;
    componentID = model != nullptr ? model->componentID : (juce::uint16) 0;
    displayOrder = -1;
    viewObjectID = C_noObjectID;
    undoHold = false;
}

void XGUIComponent::XobjectInitialize()
{
    xresetGUIComponent();
}

void XGUIComponent::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUIComponent::XobjectClone: Does NOT support object clone for GUI Component!");
}

bool XGUIComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    // With no model, loading counts as done and the list stays as it is, whereas an update without
    // a model reports failure.
    return model != nullptr ? model->XloadPropertyAttributes (list, editing, layout) : true;
}

bool XGUIComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return model != nullptr && model->XupdatePropertyAttributes (property, value);
}

XComponent* XGUIComponent::XgetGUIContainerComponent()
{
    // The cast is made on first use and kept, so a parent set later is noticed only after
    // xresetGUIComponent clears the cache. A failed cast stays null and is tried again at the next
    // call.
    if (cachedContainer == nullptr)
        cachedContainer = dynamic_cast<XComponent*> (const_cast<XBaseObject*> (parent));

    return cachedContainer;
}

void XGUIComponent::XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable)
{
    operatingMode = mode;
    editFlag = editable;
}

void XGUIComponent::XsetSelectState (bool selected)            { selectState = selected; }
void XGUIComponent::XsetPresetHighlightState (bool highlighted) { presetHighlight = highlighted; }
void XGUIComponent::Xset3rdPartyControlHighlightState (bool highlighted) { thirdPartyControlHighlight = highlighted; }
// Changes none of its arguments, so the caller's box stays as it was.
void XGUIComponent::XcalculateBoundingBox (int&, int&, int&, int&, int&, int&, int&, int&) {}
bool XGUIComponent::XcheckMultipleSelect (int, int, int, int, bool) { return false; }
void XGUIComponent::XstartMoveResize() {}
void XGUIComponent::XendMoveResize() {}
void XGUIComponent::XdragMoveResize (int, int, int, int, bool) {}
void XGUIComponent::XperformThumbAction (QueltoThumbType, QueltoThumbAction, double, double, int) {}
bool XGUIComponent::XpreparePopup (juce::PopupMenu*) { return false; }

void XGUIComponent::XperformPopupAction (int itemID)
{
    // JUCE returns 0 for a menu closed without a choice, so that is no error.
    if (itemID != 0)
        XLogger::Xlog (XLOG_ERROR, "XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=" + juce::String (itemID));
}

void XGUIComponent::XupdateToDataModel() {}
void XGUIComponent::XobtainDataFromModel() {}
void XGUIComponent::XdisconnectGUIComponent() {}

// Once the pointer is null, the destructor's xdetachFromModel leaves the dead model alone.
void XGUIComponent::XcomponentDestroyedHandler (XComponent* component)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The model is going: its lists are cleared by its own destructor.
    if (component == model)
        model = nullptr;
}

// The data is fetched before the refresh, so the new values are what gets drawn. JUCE may merge
// several change messages into one call.
void XGUIComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    JUCE_ASSERT_MESSAGE_THREAD
    XobtainDataFromModel();
    XrefreshGUIObject();
}

void XGUIComponent::XaddGUIComponentListener (XGUIComponentListener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void XGUIComponent::XremoveGUIComponentListener (XGUIComponentListener* listener)
{
    listeners.remove (listener);
}

// The transparent names are caught before the lookup, so they cannot end in the fallback; even
// transparent white becomes transparent black. An empty name counts as transparent too, and only
// an unknown name gives the fallback.
juce::Colour XGUIComponent::xconvertColourName (const juce::String& name, juce::Colour fallback)
{
    if (name.isEmpty() || name.equalsIgnoreCase (XComponent::C_transparentBlackName)
        || name.equalsIgnoreCase (XComponent::C_transparentWhiteName) || name.equalsIgnoreCase (XComponent::C_transparentName))
        return juce::Colours::transparentBlack;

    return juce::Colours::findColourForName (name, fallback);
}
