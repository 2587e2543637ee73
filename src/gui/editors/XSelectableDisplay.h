#pragma once

#include "gui/editors/XSelectionList.h"
#include "gui/schematic/XGUIComponentListener.h"
#include "gui/schematic/XGUIThumb.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "model/core/QueltoBaseComponent.h"
#include "model/core/QueltoContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class XGUIComponent;
class XGUIIO;
class XGUILink;
class XGUISizableComponent;

/** Told by a canvas that it became the active one or asks for a zoom step (the titled panels). */
class XSelectableDisplayListener
{
public:
    virtual ~XSelectableDisplayListener() = default;
    virtual void XdisplaySelectedRequest (XBaseContainer* display) = 0;
    virtual void XdisplayPresetModifiedRequest (unsigned short presetID) { juce::ignoreUnused (presetID); }
    virtual void XdisplaySwipeRequest (int swipe) { juce::ignoreUnused (swipe); }
    virtual void XdisplayZoomChangeRequest (float step) { juce::ignoreUnused (step); }
};

/** The canvas every editor draws on. It mirrors one model container: for every model child that
    names a view it builds the view through the factory, keeps it as its own child (so views are
    found by component ID) and follows the container's child events. It keeps the selection of
    component, point and link views, answers the requests views send to their container, runs
    the rubber band and paints the editor background. Everything runs on the message thread; the
    model container must outlive the canvas. */
class XSelectableDisplay : public XBaseContainer,
                           public XComponent,
                           public XGUIComponentListener,
                           public XMouseFilterEventListener,
                           public XContainerListener,
                           public juce::Component,
                           public juce::Button::Listener,
                           public juce::DragAndDropContainer
{
public:
    explicit XSelectableDisplay (XBaseContainer* modelContainer);
    ~XSelectableDisplay() override;

    void XsetContainerSize (int width, int height) override;
    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;
    bool XacceptsChildObjectID (QueltoObjectID objectID) const override;

    /** Puts a view that stays over the boxes (a link, a thumb) on top of the canvas, shown or
        hidden; while the canvas is being built or an undo brings views back, it goes there when
        that ends. */
    void XaddOnTop (juce::Component& view, bool visible);

    /** Builds the views of the model container's children in display order, then their links. */
    virtual void XinstantiateContainerGUIComponent();
    virtual void XsetGUIContainerMode (QueltoGUIOperatingMode mode);
    virtual void XsetSupportDragAndDrop (bool support);
    virtual bool XprepareDisplayPopup (juce::PopupMenu* menu);
    virtual void XperformDisplayPopupAction (int itemID);

    void XguiAutoSelectNewlyCreatedComponentRequestHandler (bool autoSelect) override;
    void XguiContainerMultiObjectUndo (bool start) override;
    void XguiStartSelectRequestHandler() override;
    void XguiEndSelectRequestHandler() override;
    void XguiComponentDeSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentSingleSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentMultipleSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentToggleSelectRequestHandler (XBaseObject* view) override;
    void XguiIODeSelectRequestHandler (XBaseObject* point) override;
    void XguiIOSingleSelectRequestHandler (XBaseObject* point) override;
    void XguiIOMultipleSelectRequestHandler (XBaseObject* point) override;
    void XguiIOToggleSelectRequestHandler (XBaseObject* point) override;
    void XguiLinkDeSelectRequestHandler (XBaseObject* link) override;
    void XguiLinkSingleSelectRequestHandler (XBaseObject* link) override;
    void XguiLinkMultipleSelectRequestHandler (XBaseObject* link) override;
    void XguiLinkToggleSelectRequestHandler (XBaseObject* link) override;
    void XguiLinkStartEndSelectRequestHandler (XBaseObject* link) override;
    void XguiLinkStartEndDeSelectRequestHandler (XBaseObject* link) override;
    void XguiComponentClearSelectionHandler (XBaseObject* view) override;
    void XguiComponentClearIOSelectionHandler (XBaseObject* point) override;
    void XguiComponentClearLinkSelectionHandler (XBaseObject* link) override;
    void XguiComponentDoubleClickRequestHandler (XBaseObject* view) override;
    void XguiComponentSpecialActionRequestHandler (XBaseObject* view, QueltoGUIAction action) override;
    void XguiComponentDestroyChildEditorRequestHandler (XBaseObject* view) override;
    void XguiComponentCheckChildEditorOpenedHandler (XBaseObject* view, bool& opened) override;
    void XguiComponentDanteConnectionRequestHandler (XBaseObject* view, int x, int y) override;
    void XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject* view, int x, int y, XBaseObject*& found) override;
    void XguiComponentParentContainerRepaintRequestHandler() override;
    void XguiComponentParentSelectedComponentRequestHandler (juce::Array<XBaseObject*>& selected) override;
    void XguiComponentGainFocusRequestHandler() override;
    void XguiComponentStartMoveResizeRequestHandler() override;
    void XguiComponentEndMoveResizeRequestHandler() override;
    void XguiComponentDragRequestHandler (int dx, int dy, int dw, int dh) override;
    void XguiComponentDeleteRequestHandler() override;
    void XguiComponentCopyRequestHandler() override;
    void XguiComponentPasteRequestHandler() override;
    void XguiComponentMoveToTopRequestHandler() override;
    void XguiComponentMoveToBackRequestHandler() override;
    void XguiComponentCopyValueToPresetRequestHandler (unsigned short presetNumber) override;
    void XguiComponentRemovePresetRequestHandler (unsigned short presetNumber) override;

    void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override;

    void XchildAddedHandler (XBaseObject* child) override;
    void XchildRemovedHandler (XBaseObject* child) override;
    void XcontainerSizeChangedHandler (int width, int height) override;
    void XcontainerUndoOperationStart() override;
    void XcontainerUndoOperationEnd() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Deselects every view (marks and lists) without notifying anybody. */
    void xdeSelectAll();

    /** Tells the display listeners that this canvas is the active one. */
    void xsetDisplaySelected();

    void XaddDisplayListener (XSelectableDisplayListener* listener);
    void XremoveDisplayListener (XSelectableDisplayListener* listener);

    static void XpopupMenuCallback (int result, XSelectableDisplay* display);

    XBaseContainer* modelContainer = nullptr;
    QueltoGUIOperatingMode guiOperatingMode = QUELTO_GUI_DESIGN_MODE;
    bool printMode = false;
    bool supportDragAndDrop = true;
    bool autoSelectNewComponent = false;
    bool hostLinkViews = true;
    XSelectionList<XGUISizableComponent> selectedComponents;
    XSelectionList<XGUIIO> selectedIOs;
    XSelectionList<XGUILink> selectedLinks;
    XSelectionList<XGUILink> selectedLinkEnds;
    bool showTileBackground = false;
    bool blackTileBackground = false;
    bool showBackgroundColour = false;
    juce::Colour backgroundColour;
    bool upwardBandSelectsTouched = true;
    XGUIRectangle rubberBand;
    juce::Point<int> mouseDownPoint;
    juce::Array<XSelectableDisplayListener*> displayListeners;

protected:
    /** Closes the windows of a component that leaves the model container (its view still
        stands, the component not yet freed): by default the child-editor destroy request. */
    virtual void xcloseWindowsOfRemoved (XGUIComponent& view);

    /** Calls f on every display listener, the last added first; removals during a call are safe. */
    void xnotifyDisplayListeners (const std::function<void (XSelectableDisplayListener&)>& f);

    /** Builds, adds and shows the view of a model child; null when the child has none. */
    XGUIComponent* xcreateViewFor (XBaseObject* child);

    /** Sets the rubber band's rectangle; its outline is redrawn only when a corner changed. */
    void xsetRubberBand (int x, int y, int w, int h);

    /** Takes the points of boxes about to be removed out of the point selection, and the links
        that end on them out of the link-end selection, in one pass each (each leaving on its
        own took it out of a full list one at a time). Only boxes whose model the container
        holds: the others stay, and so do their points and links. */
    void xdropPointsAndLinkEndsFromSelection (const juce::Array<XGUISizableComponent*>& boxes);

    /** Takes every thumb off the canvas in one pass from its last child back, before the views
        that own them are deselected or deleted (their owners still delete them). Thumbs lie
        over the views, at the end of the canvas's children; a thumb deleted while still on the
        canvas is searched for in the whole child list and the children after it shifted, which
        for thousands of selected views grew with their square. */
    void xtakeThumbsOffCanvas();

    /** Takes the canvas's children that the test picks off the canvas, keeping the stacking
        of the others (only the children from index `from` on are tested), in time that grows
        with the children from the first one picked on (a view deleted while on the canvas
        searches the whole child list for itself, and one taken off where it lies shifts every
        child after it). */
    void xtakeOffCanvas (const std::function<bool (juce::Component&)>& leaving, int from = 0);

    /** Takes the children at the marked places off the canvas in time that grows with them
        alone: the child list is reordered in place, those that leave moved above the others
        (their order and the others' kept), and each then leaves from the top with the
        framework's own removal (its repaint, focus, hierarchy and children-changed calls). The
        children that stay keep their parent and their order, so nothing of theirs is called
        or touched; taking them off and back too (xtakeOffCanvas) cost each of them two hierarchy
        calls, a refit of a link and a repaint. */
    void xtakeOffCanvasAlone (const std::vector<bool>& leavesAt);

    /** Views taken off the canvas in one pass before what they show is deleted, so that each
        deletion neither searches the canvas's children for its view nor shifts those after it;
        those still standing at the end that the caller keeps go back to their places. */
    class XViewsOffCanvas
    {
    public:
        /** How the views leave: with every child above the first of them taken off and put
            back (the children above each one that leaves are off by then), or alone. */
        enum class Leaving { withTheChildrenAbove, alone };

        /** Takes off those of the views that are the canvas's children. */
        XViewsOffCanvas (XSelectableDisplay& canvas, std::vector<juce::Component*> views, Leaving how = Leaving::withTheChildrenAbove);

        /** Puts back each view taken off that still stands, stands nowhere else and that the
            test keeps, above the same children that stay as before. */
        void putBack (const std::function<bool (juce::Component&)>& kept);

    private:
        struct TakenOff
        {
            juce::Component::SafePointer<juce::Component> view;
            int stayingBelow;   // children below it that were not taken off
        };

        XSelectableDisplay& canvas;
        std::vector<TakenOff> takenOff;   // in their stacking order, the backmost first
    };

private:
    /** The standard cursors its views take, held while the canvas lives. The window system
        makes a standard cursor again each time the last view that uses it lets it go, and
        views come and go in step: an undone deletion built each box's points with one cursor
        and selected them, switching all to another, so the first was made again for every box. */
    const std::vector<juce::MouseCursor> viewCursors { juce::MouseCursor::PointingHandCursor, juce::MouseCursor::CopyingCursor,
                                                       juce::MouseCursor::UpDownLeftRightResizeCursor,
                                                       juce::MouseCursor::TopLeftCornerResizeCursor, juce::MouseCursor::TopRightCornerResizeCursor,
                                                       juce::MouseCursor::BottomLeftCornerResizeCursor, juce::MouseCursor::BottomRightCornerResizeCursor };

    /** Set while the canvas deletes its views: requests from views going away are ignored. */
    bool destroyingViews = false;

    /** While the canvas builds the views of its model, or an undo brings views back, the views
        that stay on top (links and thumbs) made on the way wait here and go onto the canvas
        after the last box, in the order they came: each box view goes in below them, which
        shifted every one made before it (growing with the square of the boxes). */
    std::optional<std::vector<juce::Component::SafePointer<juce::Component>>> heldOnTopViews;

    /** Set while an undo holds the views it brings back (XcontainerUndoOperationEnd places them). */
    bool holdingOnTopViewsForUndo = false;

    /** Puts the held views onto the canvas, as XaddOnTop does one at a time, and ends the hold. */
    void xplaceHeldOnTopViews();

    /** Where a new child that is not always on top goes: the index of the first child that is. */
    int xfirstAlwaysOnTopChild() const;

    /** The index of a child of the canvas (-1 for none), looked for from the top of its layer down. */
    int xindexOnCanvas (const juce::Component& child) const;

    /** Set from the start to the end of an undo of the model. The views it removes one after
        another renumber the canvas once, at its end or before a view is added, as the delete
        does: each renumbered every view, which for an undone paste of thousands of boxes grew
        with their square. */
    bool undoInProgress = false;
    std::optional<XBaseContainer::XBatchRemoval> undoRemovals;

    /** When an undo takes many children out of the model in one pass (an undone paste), their
        views leave the canvas and its child list in one pass too, at the first removal, until
        the undo ends or a view is added: each view removed alone searched both lists and
        shifted every child above it (each box all the links). */
    void xtakeOutViewsOfModelTakeOut();
    void xendViewsTakeOut();
    const std::vector<XBaseObject*>* servedModelTakeOut = nullptr;
    std::optional<XViewsOffCanvas> undoViewsOff;
    std::optional<XBaseContainer::XTakeOut> undoViewsOut;

    template <typename ViewType>
    void xselectionRequest (XSelectionList<ViewType>& list, XBaseObject* object, int kind, const char* operation);
};
