/*
 * Puts a control display inside a titled, scrollable panel and keeps its selection, zoom, unit
 * binding and network subscription in step with the panel. Showing, hiding, a mode change and a
 * page change end in the same subscription call, which depends on whether the panel and its
 * parents are visible and on the operating mode. Binding comes before subscribing, and a display
 * is detached from the panel before it is deleted. The multi-page variant reuses the single-page
 * code for the shown page, then repeats the binding, zoom and size for its whole page list, so
 * that a page change only has to swap displays and move the subscription.
 */
#include "gui/panels/XControlPanel.h"

#include "gui/editors/XControlDisplay.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/core/XEditingAttributes.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "services/XLogger.h"

namespace
{
    // Preset IDs 0 to 199 can mark controls; 200 and above match none, so every mark is cleared.
    constexpr unsigned short presetCount = 200;

    /** Calls the function on every control view of the page with the control it shows. */
    template <typename Function>
    void forEachControlView (XControlDisplay& page, Function&& call)
    {
        // Children that are not control views are skipped. The control passed on is null when the
        // view's model is of another kind, so callbacks must test it.
        for (auto* child : page.children)
            if (auto* view = dynamic_cast<XGUIControlComponent*> (child))
                call (*view, dynamic_cast<XControlBaseComponent*> (view->model));
    }

    /** A control reading a 3rd-party or generic value the network does not broadcast. */
    bool readsPeriodically (const XControlBaseComponent& control)
    {
        // The first parameter alone decides for the whole control. A null one, or one whose type
        // does not fit the binding, fails the cast and ends in false.
        auto* first = control.XgetFirstParameter();

        if (control.bindingType == QUELTO_CONTROL_GENERIC)
            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (first))
                return generic->PERIODIC_READ;

        if (control.bindingType == QUELTO_CONTROL_3RD_PARTY)
            if (auto* thirdParty = dynamic_cast<XDSP3rdPartyParameterID*> (first))
                return thirdParty->PERIODIC_READ;

        return false;
    }
}

//==============================================================================
XControlPanel::XControlPanel (XBaseTitleBarPanel* parent, QueltoTitleBarTypes type)
    : XBaseTitleBarPanel (parent, type)
{
}

XControlPanel::~XControlPanel()
{
    // Lets go of the display through the same path as a replacement, so an owned one is deleted
    // here as well.
    XsetDisplay (nullptr);
}

// Walks from this panel up through parentPanel. A panel that is not hidden itself still counts as
// not shown when one further up is hidden, and then its values need no subscription.
bool XControlPanel::XisShownUpwards() const
{
    for (auto* panel = static_cast<const XBaseTitleBarPanel*> (this); panel != nullptr; panel = panel->parentPanel)
        if (panel->hidden)
            return false;

    return true;
}

void XControlPanel::XsetDisplay (XControlDisplay* newDisplay)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* previous = display)
    {
        // Runs backwards because each removal shifts the indices of the children after it.
        if (contentComponent != nullptr)
            for (int i = contentComponent->getNumChildComponents(); --i >= 0;)
                contentComponent->removeChildComponent (i);

        previous->removeChangeListener (this);
        previous->XremoveDisplayListener (this);
        // Cleared before the model children are removed, so code that reaches this panel during
        // the removal finds no display instead of one being taken apart.
        display = nullptr;

        if (ownsDisplay)
        {
            // The page's elements go with the page: the model children of its views leave
            // the document (their IDs first, as a removal takes its view with it).
            if (auto* document = previous->modelContainer)
            {
                juce::Array<juce::uint16> componentIDs;
                // Drops the selection while the selected views still exist.
                previous->xdeSelectAll();

                for (auto* child : juce::Array<XBaseObject*> (previous->children))
                    if (auto* view = dynamic_cast<XGUISizableComponent*> (child))
                        componentIDs.add (view->XgetComponentID());

                for (auto id : componentIDs)
                    document->XremoveChild (id);
            }

            delete previous;
        }
    }

    display = newDisplay;

    if (display == nullptr)
        return;

    // Without a scroll window and content component the display is held but neither shown nor
    // listened to.
    if (scrollWindow != nullptr && contentComponent != nullptr)
    {
        display->addChangeListener (this);
        display->XaddDisplayListener (this);

        if (titleBar != nullptr)
        {
            if (display->zoomable)
                titleBar->XshowSlider();
            else
                titleBar->XhideSlider();
        }

        // A JUCE parent component does not own its children, which is why the owning panel has to
        // delete the display itself.
        contentComponent->addAndMakeVisible (display);
    }

    // A display the factory made shows its views already.
    if (ownsDisplay && display->children.isEmpty())
        display->XinstantiateContainerGUIComponent();

    // The stored zoom is applied outside control mode only, and only when the panel has editing
    // attributes to read it from.
    if (operatingMode != QUELTO_GUI_CONTROL_MODE && editingAttributes != nullptr)
        display->setTransform (juce::AffineTransform::scale ((float) editingAttributes->scale));
}

//==============================================================================
void XControlPanel::XshowPanel()
{
    XBaseTitleBarPanel::XshowPanel();

    // Asked after the base call, so that XisShownUpwards reads the hidden flag as that call left
    // it.
    if (display != nullptr)
        display->XcheckControlDisplayVarnelSubscriptionState (XisShownUpwards(), operatingMode == QUELTO_GUI_CONTROL_MODE);
}

void XControlPanel::XhidePanel()
{
    XBaseTitleBarPanel::XhidePanel();

    if (display != nullptr)
        display->XcheckControlDisplayVarnelSubscriptionState (XisShownUpwards(), operatingMode == QUELTO_GUI_CONTROL_MODE);
}

void XControlPanel::XsetPanelSelected (XBaseTitleBarPanel* panel)
{
    XsetSelectState (panel == this);

    // When another panel is selected, this one also gives up the selection inside its display.
    if (panel != this && display != nullptr)
        display->xdeSelectAll();
}

// Each control view is set to either true or false, so going from one preset to another also
// removes the marks of the first without a clearing call in between.
void XControlPanel::XsetPanelComponentPresetHighlightState (unsigned short presetID)
{
    if (display == nullptr)
        return;

    forEachControlView (*display, [presetID] (XGUIControlComponent& view, XControlBaseComponent* control)
    {
        // Values broadcast by the network (meters) are never part of a preset; 200 clears.
        view.XsetPresetHighlightState (presetID < presetCount && control != nullptr && ! control->periodicBroadcast
                                       && control->XhasPresetDefined (presetID));
    });

}

void XControlPanel::XsetPanelComponent3rdPartyControlConfigHighlightState()
{
    if (display == nullptr)
        return;

    forEachControlView (*display, [] (XGUIControlComponent& view, XControlBaseComponent* control)
    {
        view.Xset3rdPartyControlHighlightState (control != nullptr && control->Xhas3rdPartyConfigDefined());
    });
}

void XControlPanel::xbindDisplay (XControlDisplay& page, QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    // Outside control mode the device passed in is replaced by 0, so a caller may hand over a
    // device ID in any mode without binding the page to it.
    page.XsetDisplayAssociatedDevice (mode == QUELTO_GUI_CONTROL_MODE ? deviceID : 0, parameter);
}

void XControlPanel::XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    // Control mode with device 0 counts as unbound: the page then shows its offline values and
    // subscribes to nothing.
    const bool bound = mode == QUELTO_GUI_CONTROL_MODE && deviceID != 0;

    // The subscription is dropped while the display still has its former binding; further down,
    // the new binding is made before subscribing again.
    if (display != nullptr && ! bound)
        display->XcheckControlDisplayVarnelSubscriptionState (XisShownUpwards(), false);

    XBaseTitleBarPanel::XsetPanelOperatingMode (mode, deviceID, parameter);

    if (display == nullptr)
        return;

    xbindDisplay (*display, mode, deviceID, parameter);

    if (bound)
        display->XcheckControlDisplayVarnelSubscriptionState (XisShownUpwards(), true);
}

void XControlPanel::XsetContentModified()
{
    // The display is the only way to the document and its modules, so without one there is nothing
    // to mark.
    if (display == nullptr)
        return;

    // A zoom kept in a module's attributes marks the project that holds the module.
    if (auto* expandable = dynamic_cast<XExpandableControlPanelContainer*> (display->modelContainer))
        for (auto* module : expandable->moduleList)
            if (module != nullptr)
                module->XpropagateParentModifiedState (true);
}

void XControlPanel::xscaleDisplay (XControlDisplay& page, float scale) const
{
    auto* document = page.modelContainer;
    const int width = document != nullptr ? document->containerWidth : 0;
    const int height = document != nullptr ? document->containerHeight : 0;
    page.setTransform (juce::AffineTransform::scale (scale));
    page.setBounds (0, 0, width, height);

    if (contentComponent != nullptr)
        contentComponent->setBounds (0, 0, (int) ((float) width * scale), (int) ((float) height * scale));
}

void XControlPanel::xstoreZoom (float scale)
{
    // The slider follows the zoom in every mode, even when the value is not stored.
    if (titleBar != nullptr)
        titleBar->XsetSliderScale (scale);

    if (editingAttributes == nullptr || operatingMode != QUELTO_GUI_DESIGN_MODE)
        return;

    // Steps under 1 % are neither kept nor reported.
    const auto step = (float) ((editingAttributes->scale - (double) scale) * 100.0);

    // The step is measured from the stored scale, not from the last zoom, so small changes add up.
    // From a stored 1.0, a zoom to 1.006 gives -0.6 and is dropped; a further one to 1.012 gives
    // -1.2 and is stored.
    if (step >= 1.0f || step <= -1.0f)
    {
        editingAttributes->scale = scale;
        XsetContentModified();
    }
}

void XControlPanel::XsetContentZoomScale (float scale)
{
    if (display != nullptr && scrollWindow != nullptr)
    {
        // The scroll position is read before the content is resized and put back afterwards. It is
        // the same pixel offset, not one scaled with the zoom.
        const auto view = scrollWindow->getViewPosition();
        xscaleDisplay (*display, scale);
        scrollWindow->setViewPosition (view);
    }

    xstoreZoom (scale);
}

void XControlPanel::resized()
{
    XBaseTitleBarPanel::resized();
}

//==============================================================================
XMultiPageControlPanel::XMultiPageControlPanel (XBaseTitleBarPanel* parent, QueltoTitleBarTypes type)
    : XControlPanel (parent, type)
{
    // The pages array owns the displays. With this flag false, XsetDisplay only detaches the
    // former page and leaves it and its document's children intact for a later return.
    ownsDisplay = false;
}

XMultiPageControlPanel::~XMultiPageControlPanel()
{
    // Detaches the shown page before the loop deletes it. The base destructor makes the same call
    // again, finds display null and does nothing.
    XsetDisplay (nullptr);

    for (auto* page : pages)
        delete page;

    pages.clear();
    pageNames.clear();
    currentPage = -1;
}

// The y value is the title bar height plus 2: 15 + 2 = 17 for type 0, 30 + 2 = 32 for types 1 and
// 2, and 2 where there is no title bar.
juce::Point<int> XMultiPageControlPanel::XpageOrigin (QueltoTitleBarTypes type)
{
    switch (type)
    {
        case 0:  return { 2, 17 };
        case 1:
        case 2:  return { 2, 32 };
        default: return { 2, 2 };
    }
}

void XMultiPageControlPanel::xchangePage (int page)
{
    if (page < 0 || page >= pages.size())
    {
        XLogger::Xlog (XLOG_ERROR, "XMultiPageControlPanel->xchangePage: Invalid Page Number" + juce::String (page));
        return;
    }

    currentPage = page;

    // Asking for the page already shown leaves its display and subscription untouched.
    if (auto* next = dynamic_cast<XControlDisplay*> (pages[page]); next != nullptr && next != display)
    {
        // Only the page shown keeps its values subscribed.
        const bool shown = XisShownUpwards();

        if (display != nullptr)
            display->XcheckControlDisplayVarnelSubscriptionState (shown, false);

        // No binding is needed here, since XsetPanelOperatingMode has bound the hidden pages too.
        XsetDisplay (next);
        next->XcheckControlDisplayVarnelSubscriptionState (shown, operatingMode == QUELTO_GUI_CONTROL_MODE && mappedDeviceID != 0);
    }
}

// The index of the name is used as the page index, so pageNames and pages must keep the same
// order. Case is ignored, the first of two equal names wins, and an unknown name changes nothing.
void XMultiPageControlPanel::XpageChangeRequestHandler (const juce::String& pageName)
{
    for (int i = 0; i < pageNames.size(); ++i)
    {
        if (pageNames[i].equalsIgnoreCase (pageName))
        {
            xchangePage (i);
            return;
        }
    }
}

void XMultiPageControlPanel::XsetPanelSelected (XBaseTitleBarPanel* panel)
{
    XControlPanel::XsetPanelSelected (panel);

    // The base call clears the shown page only; hidden pages may still hold a selection from when
    // they were shown.
    if (panel != this)
        for (auto* page : pages)
            if (auto* shown = dynamic_cast<XControlDisplay*> (page))
                shown->xdeSelectAll();
}

void XMultiPageControlPanel::XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    XControlPanel::XsetPanelOperatingMode (mode, deviceID, parameter);

    for (auto* page : pages)
        if (auto* other = dynamic_cast<XControlDisplay*> (page))
            xbindDisplay (*other, mode, deviceID, parameter);
}

// Goes through the model's controls rather than the views, and through hidden pages as well as the
// shown one. Controls without parameters are passed over before readsPeriodically looks at the
// first.
void XMultiPageControlPanel::XsynchronizePanel3rdPartyControlDataFromNetwork()
{
    for (auto* page : pages)
    {
        auto* shown = dynamic_cast<XControlDisplay*> (page);

        if (shown == nullptr || dynamic_cast<XControlPanelContainer*> (shown->modelContainer) == nullptr)
            continue;

        for (auto* child : shown->modelContainer->children)
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                if (control->XgetParameterCount() > 0 && readsPeriodically (*control))
                    control->XsynchronizeWithRemoteDSPValue();
    }
}

void XMultiPageControlPanel::XsetContentZoomScale (float scale)
{
    // Zooms the shown page, sizes the content and stores the value; the loop then gives the other
    // pages the same scale, so a page swapped in later already has it.
    XControlPanel::XsetContentZoomScale (scale);

    for (auto* page : pages)
    {
        if (auto* other = dynamic_cast<XControlDisplay*> (page))
        {
            auto* document = other->modelContainer;
            other->setTransform (juce::AffineTransform::scale (scale));
            other->setBounds (0, 0, document != nullptr ? document->containerWidth : 0, document != nullptr ? document->containerHeight : 0);
        }
    }
}

void XMultiPageControlPanel::resized()
{
    XControlPanel::resized();

    for (auto* page : pages)
    {
        if (auto* other = dynamic_cast<XControlDisplay*> (page))
        {
            auto* document = other->modelContainer;
            // The bounds are the unscaled page size; the zoom stays in the transform, which is not
            // touched here.
            other->setBounds (0, 0, document != nullptr ? document->containerWidth : 0, document != nullptr ? document->containerHeight : 0);
        }
    }
}
