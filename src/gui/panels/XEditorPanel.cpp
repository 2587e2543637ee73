/*
 * Runs a title bar window that shows one editor and owns the windows opened from it, so that
 * windows form a tree and each panel looks after its direct children. Requests from the editor
 * arrive here as listener calls; they open, reuse or delete child windows, which are kept in maps
 * by integer key beside the container or device each one serves. Mode, selection, highlights and
 * network synchronization travel down that tree, while selection and preset requests from children
 * are passed up to this panel's own listeners. Editor and child windows are raw pointers, so
 * deletion follows ownsEditor for the editor and the maps for the children. Layout keeps the
 * editor at its container's size and applies the zoom as a transform, with the scrolled content
 * sized to match.
 */
#include "gui/panels/XEditorPanel.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XSchematicEditor.h"
#include "model/core/XEditingAttributes.h"
#include "model/core/XUndoableContainer.h"
#include "model/devices/QueltoDevice.h"
#include "gui/panels/XControlPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/panels/XSiteManagerEditorPanel.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

XEditorPanel::XEditorPanel (XBaseTitleBarPanel* parent, QueltoTitleBarTypes type)
    : XBaseTitleBarPanel (parent, type)
{
}

// Teardown runs from the outside in: listener links first, then child windows and the documents
// they show, and the editor last.
XEditorPanel::~XEditorPanel()
{
    // An editor that is not owned outlives this panel, so the three registrations made in
    // xenableEditor are undone first; otherwise it would go on calling a deleted object.
    if (editor != nullptr)
    {
        editor->XremoveEditorListener (this);
        editor->XremoveDisplayListener (this);
        editor->removeChangeListener (this);
    }

    // The maps hold plain pointers and delete nothing themselves. Clearing waits until after the
    // loop because the iterator walks the live table.
    for (juce::HashMap<int, XEditorPanel*>::Iterator i (childEditorPanels); i.next();)
        delete i.getValue();

    childEditorPanels.clear();
    childEditorContainers.clear();

    // A control panel's display leaves its document before the document goes.
    for (juce::HashMap<int, XControlPanel*>::Iterator i (childControlPanels); i.next();)
        delete i.getValue();

    // These expandable containers belong to this panel, unlike the entries of
    // childEditorContainers and the two device maps, which are only forgotten.
    for (juce::HashMap<int, XExpandableControlPanelContainer*>::Iterator i (childControlContainers); i.next();)
        delete i.getValue();

    for (juce::HashMap<int, XMultiPageControlPanel*>::Iterator i (deviceControlPanels); i.next();)
        delete i.getValue();

    childControlPanels.clear();
    childControlContainers.clear();
    childControlDevices.clear();
    deviceControlPanels.clear();
    deviceControlDevices.clear();

    // The editor is detached before the ownership test, so one that survives is not left as a
    // child of a content component about to go.
    if (editor != nullptr && contentComponent != nullptr)
        contentComponent->removeChildComponent (editor);

    if (ownsEditor)
        delete editor;

    editor = nullptr;
}

//==============================================================================
void XEditorPanel::XsetEditor (XBaseEditor* newEditor)
{
    // A null editor leaves the current one in place; XclearEditor is the way to empty the panel.
    if (newEditor == nullptr || contentComponent == nullptr)
        return;

    // This detaches the old views without deleting them. The previous editor is still registered
    // and is released later in xenableEditor, where XclearEditor allows for its having no parent
    // any more.
    contentComponent->removeAllChildren();
    newEditor->XinstantiateContainerGUIComponent();
    xenableEditor (newEditor);
}

// Installs an editor whose views already exist, replacing and, if owned, deleting the one before.
// XsetEditor builds the views first and then comes here; child windows of a single editor come
// here directly.
void XEditorPanel::xenableEditor (XBaseEditor* newEditor)
{
    // Installing the same editor twice would clear it and, if owned, delete it just before using
    // it again, so that case ends here.
    if (newEditor == nullptr || contentComponent == nullptr || newEditor == editor)
        return;

    // XclearEditor sets the editor field to null, so the old pointer is kept in a local to be
    // deleted after its listeners are gone.
    if (auto* previous = editor)
    {
        XclearEditor();

        if (ownsEditor)
            delete previous;
    }

    editor = newEditor;
    editor->XaddEditorListener (this);
    editor->XaddDisplayListener (this);
    editor->addChangeListener (this);
    editor->xupdatePropertyEditor (editor->editingState);

    if (titleBar != nullptr)
    {
        if (editor->zoomable)
            titleBar->XshowSlider();
        else
            titleBar->XhideSlider();
    }

    contentComponent->addAndMakeVisible (editor);

    // The plain size is set here too because xlayOutEditor does nothing without a scroll window.
    if (auto* container = editor->modelContainer)
        editor->setBounds (0, 0, container->containerWidth, container->containerHeight);

    xlayOutEditor (XgetTitleBarZoom());
}

// Detaches the editor but never deletes it; the caller decides that from ownsEditor.
void XEditorPanel::XclearEditor()
{
    if (contentComponent == nullptr || editor == nullptr)
        return;

    // The parent is checked because XsetEditor may already have emptied the content component.
    if (editor->getParentComponent() == contentComponent)
        contentComponent->removeChildComponent (editor);

    // Deselection comes before the listeners are removed, so anything it reports can still reach
    // this panel.
    editor->xdeSelectAll();
    editor->XremoveEditorListener (this);
    editor->XremoveDisplayListener (this);
    editor->removeChangeListener (this);
    editor = nullptr;
}

//==============================================================================
void XEditorPanel::XpanelCloseHandler (juce::Component* child)
{
    if (auto* panel = dynamic_cast<XBaseTitleBarPanel*> (child))
    {
        // The keys it held come back to this window's canvas, as a click on it would take
        // them: hidden, it leaves them with a component that acts on none.
        const bool heldKeys = panel->hasKeyboardFocus (true);
        // Focus is read before this call, since a hidden component can no longer show that it or
        // one of its children held the keys.
        panel->XhidePanel();

        if (heldKeys && editor != nullptr)
            editor->XtakeKeyboardFocus();

        // The palette and the property sheet served the window just closed (or one inside it):
        // this window's editor takes them back instead of leaving them on an editor no longer
        // shown. The close itself still goes no further than this panel.
        auto* sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
        const auto* source = sheet != nullptr ? sheet->sourceEditor : nullptr;

        // isParentOf looks through all levels, so an editor in a window nested inside the closed
        // one counts as well. A sheet serving some other window is left alone.
        if (editor != nullptr && source != nullptr && panel->isParentOf (source))
            editor->xupdatePropertyEditor (editor->editingState);
    }

    // The count goes down even when the child is not a title bar panel, and stops at zero: from 1
    // it goes to 0, and a further close leaves it at 0.
    openChildCount = juce::jmax (0, openChildCount - 1);
}

// The child is passed on unchanged, so a listener further up receives the window that asked and
// not the panels in between.
void XEditorPanel::XpanelSelectedRequestHandler (juce::Component* child)
{
    xtellListeners ([child] (XPanelListener& l) { l.XpanelSelectedRequestHandler (child); });
}

void XEditorPanel::XpanelPresetModifiedRequestHandler (juce::uint16 presetID)
{
    xtellListeners ([presetID] (XPanelListener& l) { l.XpanelPresetModifiedRequestHandler (presetID); });
}

//==============================================================================
void XEditorPanel::xchildDeviceOf (XBaseContainer* container, juce::int64& deviceID, XDeviceGenericParameterID*& parameter, bool update) const
{
    // A device answers for itself both on opening and on a mode change, so update plays no part in
    // this branch.
    if (auto* device = dynamic_cast<XBaseDevice*> (container))
    {
        deviceID = device->mappedDeviceID;
        parameter = device->XgetGenericControlDeviceParameter();
        return;
    }

    // The control logic runs on the unit of the Varnel DSP device that hosts it; a mode change
    // passes that unit on without the device's parameter.
    if (dynamic_cast<XControlSchematicContainer*> (container) != nullptr)
    {
        // The editor's project is preferred; without one, the project is sought from the container
        // itself. If no host device is found, the general rules below apply.
        auto* project = editor != nullptr ? editor->projectContainer : nullptr;

        if (project == nullptr)
            project = XProjectContainer::XgetEnclosingProject (dynamic_cast<const XBaseObject*> (container));

        if (auto* host = project != nullptr ? project->XgetProjectOptionComponentDevice (1) : nullptr)
        {
            deviceID = host->mappedDeviceID;
            parameter = update ? nullptr : host->XgetGenericControlDeviceParameter();
            return;
        }
    }

    if (update)
    {
        // Changed modes reach other children without a unit of their own.
        deviceID = 0;
        parameter = nullptr;
        return;
    }

    // On opening, any other container takes over the unit and parameter held by this panel.
    deviceID = mappedDeviceID;
    parameter = genericParameter;
}

// Opens the window for a container, or brings back the one it already has. A new window is built,
// placed, connected and given its mode before it is shown; an existing one only gets its maximum
// size, title and visibility refreshed.
void XEditorPanel::XeditContainerRequest (juce::uint16 componentID, QueltoContainerComponentType kind, XBaseContainer* container, int)
{
    if (container == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditContainerRequest: Cannot edit child container component.");
        return;
    }

    const auto place = xchildPlace (dynamic_cast<XSizableComponent*> (container));

    const int key = XchildKey (kind, componentID);

    // A window belongs to its container, not to the key another container of the ID may take.
    if (childEditorPanels.contains (key) && childEditorContainers[key] != container)
        XdeleteChildEditorPanel (key);

    // If the key belonged to another container, its window has just been deleted, so this lookup
    // gives null and a new one is built.
    XEditorPanel* child = childEditorPanels.contains (key) ? childEditorPanels[key] : nullptr;

    if (child != nullptr)
    {
        child->XupdateMaximumPanelSize();
    }
    else
    {
        // The current editor is handed to the container's factory and supplies the project further
        // down, so no child can be built without it.
        if (editor == nullptr)
            return;

        int panelType = -1;
        juce::Array<XBaseObject*> editors;

        if (! container->XcreateObjectEditor (editor, panelType, editors))
            return;

        auto* first = editors.isEmpty() ? nullptr : dynamic_cast<XBaseEditor*> (editors.getFirst());
        // Deletes the editors from the given index to the end and takes them out of the list. With
        // three editors and from = 1, the second and third are deleted and the first remains for
        // the window.
        auto dropEditors = [&editors] (int from)
        {
            for (int i = from; i < editors.size(); ++i)
                delete editors[i];

            editors.removeRange (from, editors.size() - from);
        };

        // Types 1 and 5 receive the whole list and can do without a first XBaseEditor; the
        // remaining types need one, and without it everything created is discarded.
        if (panelType != 1 && panelType != 5 && first == nullptr)
        {
            dropEditors (0);
            return;
        }

        // Default attributes are made only on a container's first opening; later windows start
        // from the stored ones.
        if (container->XgetEditingAttributes() == nullptr)
        {
            auto attributes = std::make_unique<XContainerEditingAttributes>();
            attributes->objectID = 231001;
            attributes->XobjectInitialize();
            attributes->viewObjectID = 9999999;
            const auto placed = xzoomedPlace (place);
            attributes->x = placed.x;
            attributes->y = placed.y;
            // The width is capped before 20 is added: a container 300 wide gives 320, one 1000
            // wide gives 400. The height is capped at 400 with nothing added.
            attributes->width = juce::jmin (container->containerWidth, 380) + 20;
            attributes->height = juce::jmin (container->containerHeight, 400);
            attributes->scale = 1.0;
            // Ownership moves to the container here, which is why the attributes are fetched again
            // through XgetEditingAttributes below.
            container->XsetEditingAttributes (std::move (attributes));
        }

        switch (panelType)
        {
            case 0:
            case 3:
            case 4:
                // A single editor, whose views the container built already.
                dropEditors (1);
                child = new XEditorPanel (this, 0);
                child->xenableEditor (first);
                break;

            case 1:
            case 5:
            {
                auto* pages = panelType == 5 ? new XMultiPageTundrikEditorPanel (this, 0) : new XMultiPageEditorPanel (this, 0);
                child = pages;
                pages->XsetMultiPageEditors (editor, editors, container);
                break;
            }

            case 2:
            {
                auto* siteManager = new XSiteManagerEditorPanel (this, 0);
                child = siteManager;
                siteManager->XsetSiteManagerEditors (editor, editors, container);
                break;
            }

            // A type outside 0 to 5 has no window to take over the editors, so they are deleted
            // before leaving.
            default:
                dropEditors (0);
                XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XcreateChildEditorPanel: Invalid panelType");
                return;
        }

        if (auto* schematicEditor = dynamic_cast<XSchematicEditor*> (first))
            if (auto* device = dynamic_cast<XBaseDevice*> (container); device != nullptr && panelType == 0)
            {
                auto model = device->XgetDevicePhysicalModelName();
                auto processor = device->XgetDevicePhysicalProcessorName();
                schematicEditor->XsetEditingDeviceModelName (model, processor);
                // Dragging is refused only for a device of fixed architecture, and even then a
                // superUser setting allows it.
                schematicEditor->XsetSupportDragAndDrop (XSystemSetting::C_Singleton.superUser || ! device->XisDeviceFixedArchitecture());
            }

        // Both maps are filled under the same key and must stay in step: deletion requires both
        // entries, and mode changes look up the container by the window's key.
        childEditorPanels.set (key, child);
        childEditorContainers.set (key, container);

        auto* attributes = container->XgetEditingAttributes();
        addAndMakeVisible (child);
        child->XsetSizeAndPosition (attributes->x, attributes->y, attributes->width, attributes->height);
        child->XsetContentZoomScale ((float) attributes->scale);
        // The container still owns these attributes; the window merely keeps a pointer to them.
        child->editingAttributes = attributes;
        // From here on the child's close, selection and preset requests arrive at this panel's
        // handlers.
        child->XaddPanelListener (this);

        juce::int64 deviceID = 0;
        XDeviceGenericParameterID* parameter = nullptr;
        xchildDeviceOf (container, deviceID, parameter, false);
        // The mode is set after the editor has been installed, because XsetPanelOperatingMode also
        // passes it to the editor.
        child->XsetPanelOperatingMode (operatingMode, deviceID, parameter);
        child->XsynchronizePanel3rdPartyControlDataFromNetwork();

        if (auto* project = editor->projectContainer)
            if (auto* presets = project->XgetPresetContainer())
                child->XsetPanelComponentPresetHighlightState (operatingMode == 1 ? presets->lastOnlinePreset : presets->lastOfflinePreset);

        child->XsetPanelComponent3rdPartyControlConfigHighlightState();
    }

    // The title is worked out on every opening, so a renamed container shows its new name when
    // reopened. The two fixed titles are tested first and win over a name; with no match the title
    // is empty.
    juce::String title;

    if (dynamic_cast<XProjectScheduleContainer*> (container) != nullptr)
        title = "Project Schedule Editor";
    else if (dynamic_cast<XControlSchematicContainer*> (container) != nullptr)
        title = "Project Controller Editor";
    else if (auto* named = dynamic_cast<XNamedComponent*> (container))
        title = named->name;

    child->XsetPanelName (title);
    child->XshowPanel();
    ++openChildCount;
}

// Removes one child window and tells whether there was one. The container it showed is not
// deleted.
bool XEditorPanel::XdeleteChildEditorPanel (int key)
{
    if (! childEditorPanels.contains (key) || ! childEditorContainers.contains (key))
        return false;

    auto* child = childEditorPanels[key];

    if (child != nullptr && child->getParentComponent() == this)
        removeChildComponent (child);

    // The entries go before the window is deleted, so nothing run by its destructor can find it
    // through the maps.
    childEditorPanels.remove (key);
    childEditorContainers.remove (key);
    delete child;
    return true;
}

void XEditorPanel::XdestroyContainerEditorRequest (juce::uint16 componentID, XBaseContainer* container)
{
    XdeleteChildEditorPanel (XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, componentID));
    XdeleteChildEditorPanel (XchildKey (QUELTO_CONTAINER_COMPONENT_HELD, componentID));

    // A container also opens under another component's key (a control device from the menu of
    // the DSP device that serves it): its window goes too.
    if (container == nullptr)
        return;

    // Keys are gathered first because XdeleteChildEditorPanel removes entries from the map the
    // iterator is walking.
    juce::Array<int> keys;

    for (juce::HashMap<int, XBaseContainer*>::Iterator i (childEditorContainers); i.next();)
        if (i.getValue() == container)
            keys.add (i.getKey());

    for (auto key : keys)
        XdeleteChildEditorPanel (key);
}

void XEditorPanel::XeditComponentRemoveRequest (juce::uint16 componentID)
{
    // Both results are stored before being tested, since joining the two calls with || would leave
    // the held window open whenever the first one was found.
    const bool own = XdeleteChildEditorPanel (XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, componentID));
    const bool held = XdeleteChildEditorPanel (XchildKey (QUELTO_CONTAINER_COMPONENT_HELD, componentID));

    if (own || held || XdeleteChildControlPanel (componentID))
        return;

    // Device control panels are tried last, once no editor window and no child control panel
    // matched the ID.
    if (deviceControlPanels.contains (componentID) && deviceControlDevices.contains (componentID))
        XdestroyDeviceControlContainerRequest (componentID, deviceControlDevices[componentID]);
    else
        XLogger::Xlog (XLOG_DEBUG, "XEditorPanel::XeditComponentRemoveRequest: component editing panel not found. ID:" + juce::String (componentID));
}

void XEditorPanel::XeditorResized (int width, int height)
{
    if (contentComponent == nullptr || scrollWindow == nullptr)
        return;

    // An unchanged size ends here and spares a needless layout.
    if (contentComponent->getWidth() == width && contentComponent->getHeight() == height)
        return;

    // Resizing the content can shift the viewport, so the scroll position is read first and put
    // back afterwards.
    const auto view = scrollWindow->getViewPosition();
    contentComponent->setBounds (0, 0, width, height);
    scrollWindow->setViewPosition (view);
}

// Scrolls the view while something is dragged near its edge, one step per call, with each axis
// handled separately.
void XEditorPanel::XeditorDragAndDropMousePosition (int x, int y)
{
    if (scrollWindow == nullptr || contentComponent == nullptr)
        return;

    const double z = XgetTitleBarZoom();
    auto view = scrollWindow->getViewPosition();
    const int vw = scrollWindow->getViewWidth(), vh = scrollWindow->getViewHeight();
    const int cw = contentComponent->getWidth(), ch = contentComponent->getHeight();

    // With v = 100, visible = 300 and content = 1000, a pointer at 115 is within 19 of the near
    // edge and gives 80; one at 390 is past 380 and gives 120. The final limit trims overshoot:
    // 690 would become 710 and is held at 700. Content smaller than the view stays at 0.
    auto step = [] (int& v, int visible, int content, double at)
    {
        if (v >= 1 && at - v <= 19)
            v -= 20;
        else if (v + visible < content && v + visible - 20 < at)
            v += 20;

        v = juce::jlimit (0, juce::jmax (0, content - visible), v);
    };

    // The pointer comes in unzoomed editor units while the view position is in zoomed content
    // units, hence the multiplication.
    step (view.x, vw, cw, x * z);
    step (view.y, vh, ch, y * z);
    scrollWindow->setViewPosition (view);
}

void XEditorPanel::XpageChangeRequestHandler (const juce::String& page)
{
    if (page == "Quelto_MicPrePanel")
        if (auto* schematicEditor = dynamic_cast<XSchematicEditor*> (editor))
            schematicEditor->XeditMicPreParameters();
}

//==============================================================================
namespace
{
    /** The device resource monitor of a schematic's window: every listener of its editor (this
        panel among them), the last added first, is asked for the resource panel of the
        schematic's system modules. A schematic without its first system module has none. */
    void requestDeviceResourcePanel (XBaseEditor* editor)
    {
        auto* schematicEditor = dynamic_cast<XSchematicEditor*> (editor);
        auto* schematic = schematicEditor != nullptr ? dynamic_cast<XSchematicContainer*> (schematicEditor->modelContainer) : nullptr;
        auto* first = schematic != nullptr ? schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot) : nullptr;

        // Each cast above yields null for the wrong kind of editor or model, so this single test
        // also covers windows that show no schematic.
        if (first == nullptr)
            return;

        auto* second = schematic->XgetSystemComponent (XSchematicContainer::C_sysCore2Slot);
        // A listener may add or remove others while it is called, so the walk uses a copy and
        // checks the live list before each call. The second module may be null and is passed on as
        // such.
        const auto listeners = schematicEditor->editorListeners;

        for (int i = listeners.size(); --i >= 0;)
            if (schematicEditor->editorListeners.contains (listeners[i]))
                listeners[i]->XeditSystemMIPsRequest (first->componentID, first, second);
    }
}

void XEditorPanel::XtitleButtonActionHandler (int button)
{
    switch (button)
    {
        case QUELTO_TITLE_BUTTON_SAVE:
            xtellListeners ([this] (XPanelListener& l) { l.XpanelSaveHandler (this); });

            // The flag is cleared after the listeners return, so they still see the container as
            // modified while handling the save.
            if (editor != nullptr)
                if (auto* named = dynamic_cast<XNamedContainer*> (editor->modelContainer))
                    named->modified = false;
            break;

        case QUELTO_TITLE_BUTTON_MUTE:
        case QUELTO_TITLE_BUTTON_UNMUTE:
            // Mute buttons do nothing here and are kept from the base class; in a child window
            // their arrival is logged as an error.
            if (isChild)
                XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XtitleButtonActionHandler: Unexpected title bar button ID:" + juce::String (button));
            break;

        case QUELTO_TITLE_BUTTON_RESOURCE:
            requestDeviceResourcePanel (editor);
            break;

        default:
            XBaseTitleBarPanel::XtitleButtonActionHandler (button);
            break;
    }
}

// A window counts as shown only if neither it nor any panel above it is hidden, because a hidden
// parent hides its children without changing their own flags.
bool XEditorPanel::xisShownUpwards() const
{
    for (auto* panel = static_cast<const XBaseTitleBarPanel*> (this); panel != nullptr; panel = panel->parentPanel)
        if (panel->hidden)
            return false;

    return true;
}

// Subscriptions need both a window shown all the way up and control mode. Child control panels are
// rechecked as well, since their visibility depends on this panel.
void XEditorPanel::xrecheckSubscriptions()
{
    if (auto* panelEditor = dynamic_cast<XControlPanelEditor*> (editor))
        panelEditor->XcheckEditorVarnelSubscriptionState (xisShownUpwards(), operatingMode == QUELTO_GUI_CONTROL_MODE);

    XrecheckChildControlPanelVisibility();
}

void XEditorPanel::XshowPanel()
{
    // The base class goes first so that the recheck reads the hidden flags as they stand after the
    // change; XhidePanel keeps the same order.
    XBaseTitleBarPanel::XshowPanel();
    xrecheckSubscriptions();
}

void XEditorPanel::XhidePanel()
{
    XBaseTitleBarPanel::XhidePanel();
    xrecheckSubscriptions();
}

// Returns a snapshot of the direct children with null entries left out, so callers can use each
// pointer untested. The panels stay owned by the maps.
juce::Array<XBaseTitleBarPanel*> XEditorPanel::xchildPanels (bool withDevicePanels) const
{
    juce::Array<XBaseTitleBarPanel*> panels;

    for (juce::HashMap<int, XEditorPanel*>::Iterator i (childEditorPanels); i.next();)
        if (i.getValue() != nullptr)
            panels.add (i.getValue());

    for (juce::HashMap<int, XControlPanel*>::Iterator i (childControlPanels); i.next();)
        if (i.getValue() != nullptr)
            panels.add (i.getValue());

    if (withDevicePanels)
        for (juce::HashMap<int, XMultiPageControlPanel*>::Iterator i (deviceControlPanels); i.next();)
            if (i.getValue() != nullptr)
                panels.add (i.getValue());

    return panels;
}

void XEditorPanel::XsetPanelSelected (XBaseTitleBarPanel* panel)
{
    // The same pointer goes through the whole tree and each panel compares it with itself, so
    // selecting one window deselects the others.
    XsetSelectState (panel == this);

    for (auto* child : xchildPanels())
        child->XsetPanelSelected (panel);

    if (panel != this && editor != nullptr)
        editor->xdeSelectAll();
}

void XEditorPanel::XsetPanelComponentPresetHighlightState (unsigned short presetID)
{
    if (editor != nullptr)
        editor->XsetEditorComponentPresetHighlightState (presetID);

    // Device control panels keep their own presets.
    for (auto* child : xchildPanels (false))
        child->XsetPanelComponentPresetHighlightState (presetID);
}

void XEditorPanel::XsetPanelComponent3rdPartyControlConfigHighlightState()
{
    if (editor != nullptr)
        editor->XsetEditorComponent3rdPartyControlConfigHighlightState();

    for (auto* child : xchildPanels (false))
        child->XsetPanelComponent3rdPartyControlConfigHighlightState();
}

// Switches this window and everything below it to a mode. Subscriptions are dropped before the
// editor leaves control mode and taken up only after it has entered it, so the two checks stand on
// either side of the change.
void XEditorPanel::XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    auto* panelEditor = dynamic_cast<XControlPanelEditor*> (editor);

    if (panelEditor != nullptr && mode != QUELTO_GUI_CONTROL_MODE)
        panelEditor->XcheckEditorVarnelSubscriptionState (xisShownUpwards(), false);

    XBaseTitleBarPanel::XsetPanelOperatingMode (mode, deviceID, parameter);

    // The resource button is offered only on schematic windows outside design mode; the title bar
    // is laid out again to close or open the gap.
    if (dynamic_cast<XSchematicEditor*> (editor) != nullptr && titleBar != nullptr)
    {
        if (mode == QUELTO_GUI_DESIGN_MODE)
            titleBar->XhideButton (QUELTO_TITLE_BUTTON_RESOURCE);
        else
            titleBar->XshowButton (QUELTO_TITLE_BUTTON_RESOURCE);

        titleBar->resized();
    }

    if (editor != nullptr)
    {
        editor->XsetGUIContainerMode (mode);
        editor->XsetEditingState (mode == QUELTO_GUI_DESIGN_MODE);
    }

    if (panelEditor != nullptr && mode == QUELTO_GUI_CONTROL_MODE)
        panelEditor->XcheckEditorVarnelSubscriptionState (xisShownUpwards(), true);

    for (juce::HashMap<int, XEditorPanel*>::Iterator i (childEditorPanels); i.next();)
    {
        juce::int64 childDevice = 0;
        XDeviceGenericParameterID* childParameter = nullptr;
        // With update set, a device child gets its own unit, while a child that is neither a
        // device nor control logic gets unit 0 and no parameter instead of this panel's.
        xchildDeviceOf (childEditorContainers[i.getKey()], childDevice, childParameter, true);

        if (i.getValue() != nullptr)
            i.getValue()->XsetPanelOperatingMode (mode, childDevice, childParameter);
    }

    // A simple device's panel acts on that device's unit, the others on this panel's.
    for (juce::HashMap<int, XControlPanel*>::Iterator i (childControlPanels); i.next();)
    {
        auto* device = childControlDevices.contains (i.getKey()) ? childControlDevices[i.getKey()] : nullptr;

        if (i.getValue() != nullptr)
            i.getValue()->XsetPanelOperatingMode (mode, device != nullptr ? device->mappedDeviceID : deviceID, device != nullptr ? nullptr : parameter);
    }

    for (juce::HashMap<int, XMultiPageControlPanel*>::Iterator i (deviceControlPanels); i.next();)
    {
        auto* device = deviceControlDevices.contains (i.getKey()) ? deviceControlDevices[i.getKey()] : nullptr;

        // These panels are addressed by controlDeviceID rather than mappedDeviceID, and one
        // without a recorded device keeps its present mode.
        if (i.getValue() != nullptr && device != nullptr)
            i.getValue()->XsetPanelOperatingMode (mode, (juce::int64) device->controlDeviceID, device->XgetGenericControlDeviceParameter());
    }
}

void XEditorPanel::XsynchronizePanel3rdPartyControlDataFromNetwork()
{
    for (auto* child : xchildPanels())
        child->XsynchronizePanel3rdPartyControlDataFromNetwork();
}

void XEditorPanel::XsetContentModified()
{
    if (editor != nullptr)
        if (auto* named = dynamic_cast<XNamedContainer*> (editor->modelContainer))
            named->XpropagateParentModifiedState (true);
}

// Fits editor and content to a zoom factor. The editor keeps its container's size and is scaled by
// the transform, while the content takes the scaled size as whole pixels: 801 by 600 at 0.5 gives
// 400 by 300.
void XEditorPanel::xlayOutEditor (double zoom)
{
    if (editor == nullptr || scrollWindow == nullptr || contentComponent == nullptr || editor->modelContainer == nullptr)
        return;

    // The scroll position is saved because the new content bounds can move the view.
    const auto view = scrollWindow->getViewPosition();
    const int w = editor->modelContainer->containerWidth, h = editor->modelContainer->containerHeight;
    editor->setTransform (juce::AffineTransform::scale ((float) zoom, (float) zoom));
    editor->setBounds (0, 0, w, h);
    contentComponent->setBounds (0, 0, (int) (w * zoom), (int) (h * zoom));
    scrollWindow->setViewPosition (view);
}

void XEditorPanel::XsetContentZoomScale (float scale)
{
    // The new scale is passed directly instead of being read from the title bar, as the base class
    // is told of it only afterwards.
    xlayOutEditor (scale);
    XBaseTitleBarPanel::XsetContentZoomScale (scale);
}

void XEditorPanel::resized()
{
    // The zoom is read before the base class lays out the window, so the editor keeps the factor
    // it had before the resize.
    const double zoom = XgetTitleBarZoom();
    XBaseTitleBarPanel::resized();
    xlayOutEditor (zoom);

    for (auto* child : xchildPanels())
    {
        // Every child's size limit is refreshed after this window's new layout, but only visible
        // children are tiled again, and only in tile mode.
        child->XupdateMaximumPanelSize();

        if (tileMode && child->isVisible())
            child->XrepositionTilePanel();
    }
}

// Only direct children are examined; a maximized window further down does not count.
bool XEditorPanel::XisAnyChildPanelMaximized() const
{
    for (auto* child : xchildPanels())
        if (child->maximized)
            return true;

    return false;
}
