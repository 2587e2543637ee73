/*
 * Edits the components of a model container on a canvas: dropping, moving, resizing, deleting,
 * undoing and reordering them. A move is a gesture: the start handler measures the selection into
 * moveBounds, the drag handler clamps each offset and posts it through the mouse filter,
 * xapplyMoveStep applies it and the end handler resets the state. Arrow keys run the same gesture
 * in one go. Drops, gestures, deletions and mouse releases end by refilling the property sheet
 * from the selection through xupdatePropertyEditor. Moves and deletions are grouped for undo when
 * the container is an XUndoableContainer.
 */
#include "gui/editors/XBaseEditor.h"

#include "definitions/XObjectDefinition.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XLinkDeletionPrefetch.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/core/XLink.h"
#include "model/core/XNamedComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/core/XUndoableContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include <algorithm>
#include <vector>


XBaseEditor::XBaseEditor (XBaseContainer* container)
    : XSelectableDisplay (container)
{
    showTileBackground = true;
    showBackgroundColour = true;
    backgroundColour = XGUIConstant::C_editorColour;
    setWantsKeyboardFocus (true);
    // The desktop keeps a plain pointer to this listener, so the destructor has to take it off
    // again.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    projectContainer = XProjectContainer::XgetEnclosingProject (dynamic_cast<XBaseObject*> (container));
}

XBaseEditor::~XBaseEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    XObjectPropertyDisplay::XforgetEditor (this);
    XMouseMoveEventFilter::XremoveListenerIfAny (this);
    moveOutlines.clear();
    editorListeners.clear();
}

// The sheet is refilled only after the base class has built the views, so that it shows the
// container as it now stands.
void XBaseEditor::XinstantiateContainerGUIComponent()
{
    XSelectableDisplay::XinstantiateContainerGUIComponent();
    xupdatePropertyEditor (editingState);
}

void XBaseEditor::XaddEditorListener (XEditorListener* listener)
{
    if (listener != nullptr)
        editorListeners.addIfNotAlreadyThere (listener);
}

void XBaseEditor::XremoveEditorListener (XEditorListener* listener)
{
    editorListeners.removeFirstMatchingValue (listener);
}

// Walks backwards and clamps the index before each call, so a listener may remove itself or others
// while it is being told. With three listeners, if the call at index 2 removes two, the next index
// 1 is clamped to 0 and the one left is still reached; if all go, the index becomes -1 and the
// loop stops.
void XBaseEditor::xnotifyEditorListeners (const std::function<void (XEditorListener&)>& f)
{
    for (int i = editorListeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, editorListeners.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = editorListeners[i])
            f (*listener);
    }
}

// The tiles show only while the editor is both editable and open to drag and drop. This setter and
// XsetSupportDragAndDrop each work that out from both flags, so they can be called in either
// order.
void XBaseEditor::XsetEditingState (bool editable)
{
    editingState = editable;
    showTileBackground = editable ? supportDragAndDrop : false;
}

void XBaseEditor::XsetSupportDragAndDrop (bool support)
{
    supportDragAndDrop = support;
    showTileBackground = support && editingState;
}

// The start, step and end of a gesture all ask this same question, so a view hidden or started at
// the beginning is also shown and ended at the close. A null view, or one whose model is not an
// XSizableComponent, counts as fixed.
bool XBaseEditor::xisMovable (XGUISizableComponent* view) const
{
    auto* sizable = view != nullptr ? dynamic_cast<XSizableComponent*> (view->model) : nullptr;
    return sizable != nullptr && ! sizable->nonEditable;
}

void XBaseEditor::XcontainerSizeChangedHandler (int width, int height)
{
    setBounds (0, 0, width, height);
    xnotifyEditorListeners ([width, height] (XEditorListener& l) { l.XeditorResized (width, height); });
}

bool XBaseEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseEditor::XdropOrPasteComponentToContainer: Errro data Model Container is NULL");
        return false;
    }

    return modelContainer->XaddChild (component);
}

// Pulls a component that sticks out over the right or bottom edge back inside. On a page 800 wide,
// a component at x 750 with width 100 goes to 700. Only a component that was moved is put on the
// grid; one that already fits keeps its exact position.
void XBaseEditor::xkeepOnPage (XSizableComponent& component) const
{
    if (modelContainer == nullptr)
        return;

    const int W = modelContainer->containerWidth, H = modelContainer->containerHeight;
    bool moved = false;

    if (component.x + component.width > W)
    {
        component.x = W - component.width;
        moved = true;

        if (component.y + component.height > H)
            component.y = H - component.height;
    }
    else if (component.y + component.height > H)
    {
        component.y = H - component.height;
        moved = true;
    }

    if (moved)
    {
        component.x = xgrid (component.x);
        component.y = xgrid (component.y);
    }
}

// Opens a drop and has to be paired with xendDrop, which turns autoSelectNewComponent off again.
// The old selection is cleared before the flag goes on, so that it does not mix with what the drop
// adds.
void XBaseEditor::xbeginDrop()
{
    xsetDisplaySelected();
    xdeSelectAll();
    autoSelectNewComponent = true;
}

void XBaseEditor::xendDrop()
{
    autoSelectNewComponent = false;
    xupdatePropertyEditor (editingState);
    xholdKeyboardFocus();
}

void XBaseEditor::xholdKeyboardFocus()
{
    // JUCE expects a component to be showing when it asks for the focus, so a hidden editor leaves
    // both the focus and the flag alone.
    if (! isShowing())
        return;

    // Set before the grab: if the focus lands on the window instead, globalFocusChanged finds the
    // flag set and takes the focus back for the editor.
    heldFocusLast = true;
    grabKeyboardFocus();
}

// Remembers in heldFocusLast whether the editor, or something inside it, was the last part of its
// window to have the focus. When the window itself receives the focus, the editor claims it only
// if that flag is set. Focus going to nothing or to another window leaves the flag as it was, so
// coming back restores the editor; focus on a different part of the same window, such as a text
// box beside the canvas, clears it.
void XBaseEditor::globalFocusChanged (juce::Component* focused)
{
    auto* window = getTopLevelComponent();

    if (focused == nullptr || window == nullptr || window == this)
        return;

    if (focused == window)
    {
        if (heldFocusLast && isShowing())
            grabKeyboardFocus();
    }
    else if (window->isParentOf (focused))
    {
        heldFocusLast = focused == this || isParentOf (focused);
    }
}

XSizableComponent* XBaseEditor::xdropNewComponent (XObjectDefinition& definition, juce::Point<int> where)
{
    return xdropMadeComponent (XObjectFactory::XcreateOwned (definition.ID, modelContainer != nullptr ? modelContainer->XgetContainerObject() : nullptr),
                               definition.name, where);
}

// The unique_ptr owns the object until the container has accepted it, and component is only a
// second pointer to the same object. If the container refuses it, or it is not an
// XSizableComponent, the object is destroyed on return and the caller gets null. Name and position
// are set before the add, so the container receives a finished component.
XSizableComponent* XBaseEditor::xdropMadeComponent (std::unique_ptr<XBaseObject> object, const juce::String& name, juce::Point<int> where)
{
    auto* component = dynamic_cast<XSizableComponent*> (object.get());

    if (component == nullptr)
        return nullptr;

    xbeginDrop();

    if (auto* named = dynamic_cast<XNamedComponent*> (component))
        named->XsetName (name);

    component->x = xgrid (where.x);
    component->y = xgrid (where.y);
    const bool placed = XdropOrPasteComponentToContainer (component);

    // From here the container owns the component. Without the release it would be deleted at the
    // end of this function while still listed as a child.
    if (placed)
        object.release();

    xendDrop();
    return placed ? component : nullptr;
}

// The sheet asks the editor for its container's own properties when nothing is selected. A
// container that is null or has no name adds nothing and still reports true.
bool XBaseEditor::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    if (auto* named = dynamic_cast<XNamedContainer*> (modelContainer))
        return static_cast<XNamedComponent*> (named)->XloadPropertyAttributes (list, editing, layout);

    return true;
}

bool XBaseEditor::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (auto* named = dynamic_cast<XNamedContainer*> (modelContainer))
        return static_cast<XNamedComponent*> (named)->XupdatePropertyAttributes (property, value);

    return false;
}

void XBaseEditor::XguiEndSelectRequestHandler()
{
    xupdatePropertyEditor (editingState);
}

void XBaseEditor::mouseUp (const juce::MouseEvent& e)
{
    // The base class goes first because the release can change the selection, which the sheet is
    // then filled from.
    XSelectableDisplay::mouseUp (e);
    xupdatePropertyEditor (editingState);
    xholdKeyboardFocus();
}

//==============================================================================
void XBaseEditor::xupdatePropertyEditor (bool)
{
    // The argument is ignored: the editing state is read from the member. The palette is switched
    // first, so it follows the container's type even when there is no sheet to fill.
    JUCE_ASSERT_MESSAGE_THREAD
    auto* sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
    auto* palettePanel = XComponentSelectionPanel::XgetInstance();

    if (modelContainer != nullptr && palettePanel->selectionDisplay != nullptr)
        palettePanel->selectionDisplay->XsetSelectionTree ((QueltoSelectionPanelTreeItems) modelContainer->containerType);

    if (sheet == nullptr)
        return;

    // Text typed into the sheet goes to the objects it was typed for before the sheet leaves
    // them: a click on the page tells the box of its lost focus only after this refill.
    sheet->XtakeTypedText();

    // One source of properties: the component views, else the link views, else the point views,
    // else the editor's own container.
    sheet->sourceEditor = this;
    // Null when the container keeps no undo record. It is set anew on each refill, so the sheet
    // never holds on to the undo container of the editor it showed before.
    sheet->undoContainer = dynamic_cast<XUndoableContainer*> (modelContainer);
    sheet->selectedComponentViews.clearQuick();
    sheet->selectedLinkViews.clearQuick();
    sheet->selectedIOViews.clearQuick();
    sheet->editor = nullptr;

    // The first selection that is not empty wins, and the others are left out. With two boxes and
    // five links selected, the sheet shows the two boxes and no link.
    if (! selectedComponents.isEmpty())
        sheet->selectedComponentViews.addArray (selectedComponents.views());
    else if (! selectedLinks.isEmpty())
        sheet->selectedLinkViews.addArray (selectedLinks.views());
    else if (! selectedIOs.isEmpty())
        sheet->selectedIOViews.addArray (selectedIOs.views());
    else
        sheet->editor = this;

    sheet->editingState = editingState;
    sheet->supportDragAndDrop = supportDragAndDrop;
    // The list and both sets of flags are emptied before loading, because the loads below only add
    // to the list: entries of the earlier selection would otherwise stay among the new ones.
    sheet->propertyList.XclearAll();
    sheet->groupVisible.fill (false);
    sheet->propertyShown.fill (false);

    auto load = [sheet] (XBaseObject* view)
    {
        if (view != nullptr)
            view->XloadPropertyAttributes (sheet->propertyList, sheet->editingState, sheet->supportDragAndDrop);
    };

    // At most one of these three lists has entries, and all views in it load into the same
    // property list in turn.
    for (auto* view : sheet->selectedComponentViews) load (view);
    for (auto* view : sheet->selectedLinkViews) load (view);
    for (auto* view : sheet->selectedIOViews) load (view);

    if (sheet->editor != nullptr)
        XloadPropertyAttributes (sheet->propertyList, editingState, supportDragAndDrop);

    sheet->xshowPropertyList();
}

//==============================================================================
bool XBaseEditor::isInterestedInDragSource (const SourceDetails&)
{
    return false;
}

void XBaseEditor::itemDropped (const SourceDetails&) {}

bool XBaseEditor::xaimPointDrag (const SourceDetails& details)
{
    XGUIIO::XaimDrag (details);
    return true;
}

void XBaseEditor::xdropPointDrag (const SourceDetails& details)
{
    XGUIIO::XdropOnAim (details);
}

void XBaseEditor::itemDragExit (const SourceDetails& details)
{
    // Only a drag of points has an aim to end; any other drag, or a description that holds no drag
    // data, passes through without effect.
    if (auto* data = XDragAndDropData::XfromDescription (details.description); data != nullptr && data->dragKind == QUELTO_DRAG_IO_POINTS)
        XGUIIO::XendAim();
}

void XBaseEditor::itemDragMove (const SourceDetails& details)
{
    const auto at = details.localPosition;
    xnotifyEditorListeners ([at] (XEditorListener& l) { l.XeditorDragAndDropMousePosition (at.x, at.y); });
}

//==============================================================================
bool XBaseEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning true tells JUCE the key is used up, so it is not offered to the parents.
    JUCE_ASSERT_MESSAGE_THREAD
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        xdeSelectAll();
        return true;
    }

    // Every key stops here; a read-only editor acts on none but Escape.
    if (! editingState)
        return true;

    // The step of 10 matches the grid that XguiComponentDragRequestHandler rounds to, so the keys
    // and the mouse move by the same unit.
    if (code == juce::KeyPress::upKey)         xkeyboardMove (0, -10);
    else if (code == juce::KeyPress::downKey)  xkeyboardMove (0, 10);
    else if (code == juce::KeyPress::leftKey)  xkeyboardMove (-10, 0);
    else if (code == juce::KeyPress::rightKey) xkeyboardMove (10, 0);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        XguiComponentDeleteRequestHandler();
    else if (key.getModifiers().getRawFlags() == juce::ModifierKeys::commandModifier)
    {
        // Letters compare without case: bit 5 cleared.
        switch (code & ~32)
        {
            // The raw modifier flags have to equal the command modifier exactly, so adding shift
            // or alt makes the key do nothing. Clearing the bit turns 'c', 99, into 67, which is
            // 'C'.
            case 'C': XcopySelectedDataModelComponents(); break;
            case 'V': XpasteSelectedDataModelComponents(); break;
            // Copying has to come before deleting, since the deletion empties the selection that
            // is copied.
            case 'X': XcopySelectedDataModelComponents(); XguiComponentDeleteRequestHandler(); break;
            case 'Z': xundo(); break;
            default: break;
        }
    }

    return true;
}

// Runs a whole gesture for one key press. The step is applied directly and not posted, because the
// end handler below resets the state at once. The move is the full 10 or nothing: with the
// selection's right edge at 795 on a page 800 wide, the right key does not move it. The end
// handler is called even then, to undo what the start handler set up.
void XBaseEditor::xkeyboardMove (int dx, int dy)
{
    XguiComponentStartMoveResizeRequestHandler();
    const auto& b = moveBounds;
    const bool room = (dy < 0 && b.top >= 10) || (dy > 0 && b.bottom + 10 <= b.height)
                   || (dx < 0 && b.left >= 10) || (dx > 0 && b.right + 10 <= b.width);

    if (room)
        XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_MOVE_RESIZE, dx, dy, 0, 0);

    XguiComponentEndMoveResizeRequestHandler();
}

void XBaseEditor::xundo()
{
    if (auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer))
        undoable->XperformUndoAction();
}

//==============================================================================
bool XBaseEditor::XprepareDisplayPopup (juce::PopupMenu* menu)
{
    if (! editingState || menu == nullptr)
        return true;

    menu->addItem (C_pasteMenuItem, XLabelText::XgetLabel (88), ! C_globalCopyBuffer.isEmpty());
    menu->addSeparator();

    auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer);
    menu->addItem (C_undoMenuItem, XLabelText::XgetLabel (526), undoable != nullptr && undoable->XcanUndo());
    return true;
}

// Handles the two items added by XprepareDisplayPopup and passes any other ID on to the base
// class.
void XBaseEditor::XperformDisplayPopupAction (int itemID)
{
    if (itemID == C_undoMenuItem)
        xundo();
    else if (itemID == C_pasteMenuItem)
        XguiComponentPasteRequestHandler();
    else
        XSelectableDisplay::XperformDisplayPopupAction (itemID);
}

//==============================================================================
void XBaseEditor::XguiComponentStartMoveResizeRequestHandler()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A press on a box, a thumb or a link: the framework's own focus on the click goes to the
    // window instead when the window gets the focus back only after the press.
    xholdKeyboardFocus();

    // 0 means no gesture, 1 started but not yet moved, 2 moved and recorded for undo. A second
    // start during a gesture leaves the state alone, so the undo record is not made twice.
    if (moveState == 0)
        moveState = 1;

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    // Above this count, plain outlines are dragged in place of the real views. With 20, a
    // selection of 20 still moves its views and one of 21 uses outlines; 0 or less turns outlines
    // off.
    const int simplify = XSystemSetting::C_Singleton.editingSimplifyCount;
    outlineMode = simplify >= 1 && selectedComponents.size() > simplify;

    for (auto* link : selectedLinks)
        link->XstartMoveResize();

    // A link whose end moves with a box may itself be selected too. Skipping those here starts
    // each link once; the end handler skips them in the same way.
    for (auto* link : selectedLinkEnds)
        if (! selectedLinks.contains (link))
            link->XstartMoveResize();

    for (auto* view : selectedComponents)
    {
        if (outlineMode)
        {
            // Each selected view gets an outline, even one that cannot move, because
            // xapplyMoveStep pairs moveOutlines[i] with selectedComponents[i]. Leaving some out
            // would shift the pairs.
            auto* outline = moveOutlines.add (new XGUIRectangle());
            outline->XsetRectangle (view->x, view->y, view->width, view->height);
            outline->startX = view->x;
            outline->startY = view->y;
            outline->startWidth = view->width;
            outline->startHeight = view->height;
            addAndMakeVisible (outline);
            outline->toFront (false);
        }

        if (xisMovable (view))
        {
            if (outlineMode)
                view->setVisible (false);

            view->XstartMoveResize();
        }
    }

    if (modelContainer != nullptr)
    {
        // The bounds start turned inside out, left at the page width and right at 0, so that the
        // views' own edges can replace them. The growth limits start at 0 and the shrink limits at
        // minus the page size; the drag handler later holds dw and dh between them.
        auto& b = moveBounds;
        b.width = modelContainer->containerWidth;
        b.height = modelContainer->containerHeight;
        b.left = b.width;
        b.top = b.height;
        b.right = b.bottom = 0;
        b.growW = b.growH = 0;
        b.shrinkW = -b.width;
        b.shrinkH = -b.height;

        for (auto* view : selectedComponents)
            view->XcalculateBoundingBox (b.left, b.top, b.right, b.bottom, b.growW, b.growH, b.shrinkW, b.shrinkH);

        for (auto* link : selectedLinks)
            link->XcalculateBoundingBox (b.left, b.top, b.right, b.bottom, b.growW, b.growH, b.shrinkW, b.shrinkH);
    }

    // From here the offsets posted by the drag handler come back to XmouseFilterEventHandler,
    // until the end handler removes the listener.
    XMouseMoveEventFilter::XgetInstance()->XaddListener (this);
}

void XBaseEditor::XguiComponentDragRequestHandler (int dx, int dy, int dw, int dh)
{
    if (! editingState || ! supportDragAndDrop)
        return;

    // The selection is limited as one block, so its parts keep their distances. With its left edge
    // at 30, a dx of -50 becomes -30; with its right edge at 760 on a page 800 wide, a dx of 70
    // becomes 40.
    const auto& b = moveBounds;

    if (dx < 0 && b.left + dx < 0)
        dx = -b.left;
    else if (dx > 0 && b.right + dx > b.width)
        dx = b.width - b.right;

    if (dy < 0 && b.top + dy < 0)
        dy = -b.top;
    else if (dy > 0 && b.bottom + dy > b.height)
        dy = b.height - b.bottom;

    // Growth is limited twice: first the selection may not become larger than the page, then, when
    // its left or top edge stays put, its right or bottom edge may not pass the page's edge. With
    // the right edge at 760 of 800 and dx 0, a dw of 60 becomes 40.
    if (dw > 0 && (b.right - b.left) + dw > b.width)
        dw = b.width - (b.right - b.left);

    if (dh > 0 && (b.bottom - b.top) + dh > b.height)
        dh = b.height - (b.bottom - b.top);

    if (dw > 0 && dx == 0 && b.right + dw > b.width)
        dw = b.width - b.right;

    if (dh > 0 && dy == 0 && b.bottom + dh > b.height)
        dh = b.height - b.bottom;

    dw = juce::jmax (juce::jmin (dw, b.growW), b.shrinkW);
    dh = juce::jmax (juce::jmin (dh, b.growH), b.shrinkH);

    // Integer division rounds towards zero, so 37 gives 30 and -37 gives -30. An offset only gets
    // smaller in size, which is why rounding after the limits cannot push anything back over them.
    auto grid = [] (int v) { return v / 10 * 10; };
    dx = grid (dx);
    dy = grid (dy);
    dw = grid (dw);
    dh = grid (dh);

    // Compares with the offset last applied, which is all zeros when a gesture begins. A pull of
    // less than 10 therefore posts nothing, and a plain click leaves no undo record.
    if (dx == lastMoveOffset[0] && dy == lastMoveOffset[1] && dw == lastMoveOffset[2] && dh == lastMoveOffset[3])
        return;

    XMouseMoveEventFilter::XgetInstance()->XpostEvent (QUELTO_MOUSE_EVENT_MOVE_RESIZE, dx, dy, dw, dh);
}

void XBaseEditor::XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d)
{
    // Rubber band events belong to the selection code of the base class; a move goes to
    // xapplyMoveStep, and other types are ignored.
    JUCE_ASSERT_MESSAGE_THREAD

    if (type == QUELTO_MOUSE_EVENT_RUBBER_BAND)
        XSelectableDisplay::XmouseFilterEventHandler (type, a, b, c, d);
    else if (type == QUELTO_MOUSE_EVENT_MOVE_RESIZE)
        xapplyMoveStep (a, b, c, d);
}

// The offsets count from the start of the gesture, not from the step before. An outline that
// started at 100 and gets 10, 20 and then 30 ends at 130, so a step that is skipped does no harm.
void XBaseEditor::xapplyMoveStep (int dx, int dy, int dw, int dh)
{
    if (moveState == 1)
    {
        moveState = 2;

        // The first step of a gesture records where everything that moves was before it.
        if (auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer))
        {
            // This has to come before the loops below, which change what is recorded. Later steps
            // find moveState at 2 and add nothing, so a long drag leaves one group of records that
            // holds the positions before it.
            undoable->XpushUndoBufferStart();
            undoable->grouping = true;

            for (auto* link : selectedLinks)
                if (link->model != nullptr)
                    undoable->XpushUndoBuffer (C_undoModified, link->model);

            for (auto* link : selectedLinkEnds)
                if (! selectedLinks.contains (link) && link->model != nullptr)
                    undoable->XpushUndoBuffer (C_undoModified, link->model);

            for (auto* view : selectedComponents)
                if (view->model != nullptr)
                    undoable->XpushUndoBuffer (C_undoModified, view->model);

            undoable->grouping = false;
        }
    }

    lastMoveOffset[0] = dx;
    lastMoveOffset[1] = dy;
    lastMoveOffset[2] = dw;
    lastMoveOffset[3] = dh;

    for (int i = 0; i < selectedComponents.size(); ++i)
    {
        auto* view = selectedComponents[i];

        if (outlineMode)
            if (auto* outline = moveOutlines[i])
                outline->XsetRectangle (outline->startX + dx, outline->startY + dy, outline->startWidth + dw, outline->startHeight + dh);

        if (xisMovable (view))
            view->XdragMoveResize (dx, dy, dw, dh, true);
    }

    // A link that is in both selections passes false here; xfollowLinkEnds then sets its moving
    // ends and updates its path.
    for (auto* link : selectedLinks)
        link->XdragMoveResize (dx, dy, dw, dh, ! selectedLinkEnds.contains (link));

    // Comes last because it reads the positions of the boxes' points, which are only right once
    // the boxes have moved.
    xfollowLinkEnds();
}

void XBaseEditor::xfollowLinkEnds()
{
    for (auto* link : selectedLinkEnds)
    {
        bool updated = false;
        int px = 0, py = 0;

        if (link->startSelected && link->sourceView != nullptr)
        {
            // A start kind of 0 looks for the point among the box's outputs, any other kind among
            // its inputs. The far end is always looked up among inputs.
            const bool found = link->startKind == 0 ? link->sourceView->XgetOutputPointContainerPosition (link->sourcePointIndex, px, py)
                                                    : link->sourceView->XgetInputPointContainerPosition (link->sourcePointIndex, px, py);

            if (found)
            {
                link->startX = XGUILink::XsnapDown (px);
                link->startY = XGUILink::XsnapDown (py);

                // The first corner takes the height of the start, and below the last corner takes
                // that of the end, so the pieces next to the boxes stay level.
                if (link->cornerCount > 0)
                    link->cornerY[0] = link->startY;

                updated = true;
            }
        }

        if (link->endSelected && link->destinationView != nullptr
            && link->destinationView->XgetInputPointContainerPosition (link->destinationPointIndex, px, py))
        {
            link->endX = XGUILink::XsnapDown (px);
            link->endY = XGUILink::XsnapDown (py);

            if (link->cornerCount > 0)
                link->cornerY[link->cornerCount - 1] = link->endY;

            updated = true;
        }

        if (! updated)
            continue;

        // Kind 1 fits only ends at the same height and kind 2 only ends at different heights. If a
        // kind 1 link runs from 100 to 100 and its end moves to 120, it no longer fits and is
        // routed again. Otherwise the route is kept and only its path is updated.
        if ((link->routeKind == 1 && link->startY != link->endY) || (link->routeKind == 2 && link->startY == link->endY))
            link->xautoRouteLink();

        link->XupdatePathPosition();
    }
}

void XBaseEditor::XguiComponentEndMoveResizeRequestHandler()
{
    // Undoes everything the start handler set up, whether or not a step was applied in between.
    // outlineMode may be reset only after the loop below, which needs it to show the hidden views
    // again.
    JUCE_ASSERT_MESSAGE_THREAD
    moveState = 0;

    for (auto* view : selectedComponents)
    {
        if (xisMovable (view))
        {
            if (outlineMode)
                view->setVisible (true);

            view->XendMoveResize();
        }
    }

    for (auto* link : selectedLinks)
        link->XendMoveResize();

    for (auto* link : selectedLinkEnds)
        if (! selectedLinks.contains (link))
            link->XendMoveResize();

    moveOutlines.clear();
    outlineMode = false;
    lastMoveOffset[0] = lastMoveOffset[1] = lastMoveOffset[2] = lastMoveOffset[3] = 0;
    // Refilled after the views have ended their move, so the sheet is loaded from the final
    // positions and sizes.
    xupdatePropertyEditor (editingState);
    XMouseMoveEventFilter::XremoveListenerIfAny (this);

    // Again at the release: by then the window holds the focus it took back after the press.
    xholdKeyboardFocus();
}

//==============================================================================
void XBaseEditor::xdeleteSelectedLinks()
{
    // Each link that goes takes itself out of the selection: in one pass at the end, not one
    // search and shift of the whole selection per link.
    const XSelectionList<XGUILink>::XDeferredRemoval deferLinks (selectedLinks), deferLinkEnds (selectedLinkEnds);
    const auto links = selectedLinks.views();

    // Gives the model point a link starts from, or null when the box view is missing, the index is
    // outside its list of points or that entry is empty. A link without such a point is neither
    // taken off the canvas nor deleted below.
    auto startPoint = [] (XGUILink& link) -> RUZ*
    {
        auto* box = link.sourceView;
        const auto& side = link.startKind != 0 ? (box != nullptr ? &box->inputPoints : nullptr) : (box != nullptr ? &box->outputPoints : nullptr);
        auto* pointView = side != nullptr && juce::isPositiveAndBelow (link.sourcePointIndex, side->size()) ? (*side)[link.sourcePointIndex] : nullptr;
        return pointView != nullptr ? pointView->XgetModelPoint() : nullptr;
    };

    // The views of the links that go leave the canvas in one pass first: each deleted on the
    // canvas searched its whole child list for itself, which grew with the square of the links.
    // They leave alone: the links and boxes that stay are not taken off and put back. A view
    // still there at the end (its link was kept) goes back on the canvas.
    std::vector<juce::Component*> leaving;

    for (auto* link : links)
        if (startPoint (*link) != nullptr && link->XgetModelLink() != nullptr)
            leaving.push_back (link);

    XViewsOffCanvas offCanvas (*this, leaving, XViewsOffCanvas::Leaving::alone);
    XLinkDeletionPrefetch fetchAhead (links, selectedLinks);

    for (int i = 0; i < links.size(); ++i)
    {
        auto* link = links.getUnchecked (i);
        fetchAhead.before ((size_t) i);

        if (! selectedLinks.contains (link))
            continue;   // went away with an earlier one

        // The point, the model and the start kind are all read before the link is disconnected,
        // because the notification below deletes the view they come from.
        auto* point = startPoint (*link);
        auto* linkModel = link->XgetModelLink();
        const bool outputForm = link->startKind == 0;

        if (point != nullptr && linkModel != nullptr)
        {
            linkModel->XdisconnectComponent();
            // The point's views delete the link view when they hear of it.
            point->XnotifyLinkDeleted (linkModel, outputForm);
            point->XpropagateParentModifiedState (true);

            // A model with undoHold set is left alive; any other ends here, so linkModel must not
            // be used after this.
            if (! linkModel->undoHold)
                delete linkModel;
        }

        // The view may already be gone; only the pointer's value is compared, and nothing is read
        // through it.
        selectedLinkEnds.removeAllInstancesOf (link);
    }

    offCanvas.putBack ([] (juce::Component&) { return true; });
}

void XBaseEditor::XguiComponentDeleteRequestHandler()
{
    // Links go first and boxes second, inside one undo group. Nothing between opening that group
    // and the last lines returns early; a return added there would leave grouping on, and later
    // records would be made as if they belonged to this deletion.
    JUCE_ASSERT_MESSAGE_THREAD

    if (! editingState || ! supportDragAndDrop || modelContainer == nullptr)
        return;

    auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer);

    if (undoable != nullptr)
    {
        undoable->XpushUndoBufferStart();
        undoable->grouping = true;
    }

    // The selection is gone at the end: its thumbs leave the canvas in one pass now, not one
    // by one with each deleted box and link.
    xtakeThumbsOffCanvas();
    // Runs while the boxes still stand, since each link's start point is found through its source
    // box.
    xdeleteSelectedLinks();

    selectedLinks.clear();
    juce::Array<XGUISizableComponent*> deleted;

    for (auto* view : selectedComponents)
    {
        // A view stays on the canvas if its model is not an XComponent, is marked nonEditable or
        // refuses through XallowDelete.
        auto* component = dynamic_cast<XComponent*> (view->model);

        if (component != nullptr && ! component->nonEditable && component->XallowDelete())
            deleted.add (view);
    }

    xdropPointsAndLinkEndsFromSelection (deleted);

    // When only links went, the boxes keep their places: nothing to renumber or take off (the
    // renumbering walked every box and view of the canvas).
    if (! deleted.isEmpty())
    {
        // Renumbered and fitted once for the whole deletion; an undo puts the boxes back at
        // the places they had before it.
        const XBaseContainer::XBatchRemoval removal (*modelContainer);
        // The editor is itself a container, of views, so both it and the model container are put
        // into a batch. Both batches last to the end of this block, past the putBack call.
        const XBaseContainer::XBatchRemoval viewRemoval (*this);
        const XSelectionList<XGUISizableComponent>::XDeferredRemoval deferComponents (selectedComponents);

        // The views of the boxes that go and of their links leave the canvas in one pass first,
        // as those of deleted links do; a box view still among the canvas's views at the end
        // (its box stayed) and a link view still standing go back.
        std::vector<juce::Component*> leaving (deleted.begin(), deleted.end());

        for (auto* view : deleted)
            if (auto* box = dynamic_cast<XGUIConnectivityComponent*> (view))
                for (auto* points : { &box->inputPoints, &box->outputPoints })
                    for (auto* point : *points)
                        if (point != nullptr)
                            for (auto* link : point->XgetLinkViews())
                                leaving.push_back (dynamic_cast<juce::Component*> (link));

        XViewsOffCanvas offCanvas (*this, std::move (leaving));

        // The boxes and their views leave both child lists in one pass each, too.
        juce::Array<XBaseObject*> leavingModels, leavingViews;

        for (auto* view : deleted)
        {
            leavingViews.add (view);

            // A view and its model share one component ID, which is how the model for each view is
            // found.
            if (auto* model = modelContainer->XgetChildComponent (view->XgetComponentID()))
                leavingModels.add (model);
        }

        {
            // The inner braces end both take-outs before putBack runs, because its test asks which
            // views are still in children.
            const XBaseContainer::XTakeOut modelsOut (*modelContainer, leavingModels);
            const XBaseContainer::XTakeOut viewsOut (*this, leavingViews);

            for (auto* view : deleted)
            {
                if (! selectedComponents.contains (view))
                    continue;   // went away with an earlier one

                // The canvas's removal handler closes the component's windows.
                selectedComponents.removeAllInstancesOf (view);
                // The ID is read before the call starts, and the view is not touched afterwards,
                // since its removal may already have destroyed it.
                modelContainer->XremoveChild (view->XgetComponentID());
            }
        }

        offCanvas.putBack ([this] (juce::Component& view)
        {
            // A link view goes back whenever it still stands. A box view goes back only if it is
            // still a child of the editor.
            auto* object = dynamic_cast<XBaseObject*> (&view);
            return dynamic_cast<XGUISizableComponent*> (object) == nullptr || children.contains (object);
        });
    }

    // Boxes that could not be deleted lose their selection here as well, so the refill below finds
    // nothing selected.
    xdeSelectAll();

    // The sheet lets the deleted objects go and shows the canvas's own container.
    xupdatePropertyEditor (editingState);

    if (undoable != nullptr)
        undoable->grouping = false;
}

void XBaseEditor::XguiComponentMoveToTopRequestHandler()
{
    if (! editingState || ! supportDragAndDrop || modelContainer == nullptr)
        return;

    // Each view gets the next number above the highest, in the order of the selection, so the
    // later one ends on top. With a highest order of 7, two selected boxes get 8 and 9.
    for (auto* view : selectedComponents)
    {
        if (auto* child = modelContainer->XgetChildComponent (view->XgetComponentID()))
            child->displayOrder = ++modelContainer->highestDisplayOrder;

        // False brings the view forward without giving it the keyboard focus.
        view->toFront (false);
    }

    modelContainer->XreArrangeChildDisplayOrder();

    if (auto* named = dynamic_cast<XNamedContainer*> (modelContainer))
        named->XpropagateParentModifiedState (true);
}

void XBaseEditor::XguiComponentMoveToBackRequestHandler()
{
    if (! editingState || ! supportDragAndDrop || modelContainer == nullptr)
        return;

    // Each pass lifts the other children by one and puts its own at 0. With A, B and C at 0, 1 and
    // 2, sending C back gives A 1, B 2 and C 0. If B follows in the same selection, it takes 0 and
    // C rises to 1, so the last one selected ends lowest. Children with a negative order are left
    // as they are.
    for (auto* view : selectedComponents)
    {
        auto* target = modelContainer->XgetChildComponent (view->XgetComponentID());

        for (auto* child : modelContainer->children)
            if (child != target && child->displayOrder >= 0)
                ++child->displayOrder;

        if (target != nullptr)
            target->displayOrder = 0;

        view->toBack();
    }

    modelContainer->XreArrangeChildDisplayOrder();

    if (auto* named = dynamic_cast<XNamedContainer*> (modelContainer))
        named->XpropagateParentModifiedState (true);
}
