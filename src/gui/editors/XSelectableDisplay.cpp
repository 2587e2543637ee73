#include "gui/editors/XSelectableDisplay.h"

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/schematic/XGUIThumb.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/core/XNamedComponent.h"
#include "model/core/XUndoableContainer.h"
#include "services/XCachePrefetch.h"
#include "services/XLogger.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>
#include <vector>

XSelectableDisplay::XSelectableDisplay (XBaseContainer* container)
    : modelContainer (container)
{
    objectID = C_noObjectID;
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    rubberBand.setStrokeFill (juce::FillType (juce::Colours::blue));
    rubberBand.setStrokeThickness (1.0f);

    if (modelContainer != nullptr)
    {
        modelContainer->XaddContainerListener (this);
        modelContainer->XaddContainerRemovalListener (this);
        containerWidth = modelContainer->containerWidth;
        containerHeight = modelContainer->containerHeight;
    }
}

XSelectableDisplay::~XSelectableDisplay()
{
    xendViewsTakeOut();
    undoRemovals.reset();

    if (modelContainer != nullptr)
    {
        modelContainer->XremoveContainerListener (this);
        modelContainer->XremoveContainerRemovalListener (this);
        modelContainer = nullptr;
    }

    XMouseMoveEventFilter::XremoveListenerIfAny (this);
    displayListeners.clear();
    selectedComponents.clear();
    selectedIOs.clear();
    selectedLinks.clear();
    selectedLinkEnds.clear();

    // The views go while the canvas still stands whole, and tell it nothing on the way out.
    destroyingViews = true;
    auto views = children;
    children.clear();
    childIndex.clear();
    usedIDs.clear();

    // Off the canvas first, from its last child back: a view deleted while on it searched the
    // whole child list for itself and shifted the children after it, which for thousands of
    // boxes and links grew with their square.
    removeAllChildren();

    for (auto* view : views)
    {
        if (auto* guiView = dynamic_cast<XGUIComponent*> (view))
            guiView->XremoveGUIComponentListener (this);

        delete view;
    }

    removeChildComponent (&rubberBand);
}

//==============================================================================
void XSelectableDisplay::XsetContainerSize (int width, int height)
{
    XBaseContainer::XsetContainerSize (width, height);
    setSize (width, height);
}

bool XSelectableDisplay::XaddChild (XBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* view = dynamic_cast<XGUISizableComponent*> (child))
    {
        // The removals before it are renumbered first, as they would be one by one.
        xendViewsTakeOut();
        undoRemovals.reset();

        if (! XBaseContainer::XaddChild (view))
            return false;

        // A new box goes over the other boxes and under the links and thumbs, which stay on
        // top; the framework would find that place by walking back over every link.
        view->setVisible (true);

        if (view->getParentComponent() == this)
            view->toFront (false);
        else
            addAndMakeVisible (view, xfirstAlwaysOnTopChild());

        view->XaddGUIComponentListener (this);

        if (autoSelectNewComponent)
            XguiComponentMultipleSelectRequestHandler (view);

        return true;
    }

    if (auto* link = dynamic_cast<XGUILink*> (child))
    {
        if (! hostLinkViews)
            return false;

        xendViewsTakeOut();

        XaddOnTop (*link, true);

        link->XaddGUIComponentListener (this);

        if (autoSelectNewComponent)
        {
            for (int i = 0; i < link->cornerCount; ++i)
                link->cornerSelected[i] = true;

            link->startSelected = link->endSelected = true;
            XguiLinkStartEndSelectRequestHandler (link);
            XguiLinkStartEndSelectRequestHandler (link);
            XguiLinkMultipleSelectRequestHandler (link);
        }

        return true;
    }

    XLogger::Xlog (XLOG_ERROR, "XBaseEditor::XaddChild: Invalid GUI component type to add! Skipped!");
    return false;
}

int XSelectableDisplay::xindexOnCanvas (const juce::Component& child) const
{
    // Searched from the top of its own layer down: the boxes and links that go one at a time
    // (an undone paste, a deleted link) are mostly the newest, at the top of their layer, and
    // the framework's search from the bottom passed every box and link below them.
    const int top = child.isAlwaysOnTop() ? getNumChildComponents() : xfirstAlwaysOnTopChild();

    for (int i = top; --i >= 0;)
        if (getChildComponent (i) == &child)
            return i;

    for (int i = top; i < getNumChildComponents(); ++i)
        if (getChildComponent (i) == &child)
            return i;

    return -1;
}

int XSelectableDisplay::xfirstAlwaysOnTopChild() const
{
    // The children that stay on top always follow the others (the framework keeps that order),
    // so their first one is found by halving.
    int low = 0, high = getNumChildComponents();

    while (low < high)
    {
        const int middle = (low + high) / 2;

        if (getChildComponent (middle)->isAlwaysOnTop())
            high = middle;
        else
            low = middle + 1;
    }

    return low;
}

bool XSelectableDisplay::XacceptsChildObjectID (QueltoObjectID objectID) const
{
    // The canvas holds the views of the model's children (IDs the table does not list are
    // left to the factory, as in a model container).
    QueltoObjectFamily family;
    return ! XObjectFactory::XgetObjectFamily (objectID, family) || family == QueltoObjectFamily::view;
}

void XSelectableDisplay::XremoveChild (XBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* view = dynamic_cast<XGUISizableComponent*> (child))
    {
        // A view the deletion took off the canvas first is not searched for.
        if (view->getParentComponent() == this)
            removeChildComponent (xindexOnCanvas (*view));

        if (undoInProgress && ! undoRemovals.has_value())
            undoRemovals.emplace (*this);

        view->XremoveGUIComponentListener (this);
        XBaseContainer::XremoveChild (view);
        return;
    }

    if (auto* link = dynamic_cast<XGUILink*> (child))
    {
        if (! hostLinkViews)
            return;

        if (link->getParentComponent() == this)
            removeChildComponent (xindexOnCanvas (*link));
        else if (heldOnTopViews.has_value())
            std::erase_if (*heldOnTopViews, [link] (const auto& held) { return held == link; });

        link->XremoveGUIComponentListener (this);
        return;
    }

    XLogger::Xlog (XLOG_ERROR, "XBaseEditor::XremoveChild: Invalid GUI component type to remove! Skipped!");
}

XGUIComponent* XSelectableDisplay::xcreateViewFor (XBaseObject* child)
{
    if (child == nullptr || child->viewObjectID == C_noObjectID)
        return nullptr;

    auto* object = XBaseObject::XcreateObject (child->viewObjectID, static_cast<XComponent*> (this), child);
    auto* view = dynamic_cast<XGUIComponent*> (object);

    if (view == nullptr)
    {
        delete object;
        return nullptr;
    }

    XaddChild (view);
    return view;
}

void XSelectableDisplay::XinstantiateContainerGUIComponent()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (modelContainer == nullptr)
        return;

    // Views by display order: a child whose order is negative, taken, or beyond a gap gets none.
    // Their link views go onto the canvas after the last box (above the boxes, as they would).
    if (! heldOnTopViews.has_value())
        heldOnTopViews.emplace();

    const juce::ScopeGuard placeLinksOnThrow { [this] { xplaceHeldOnTopViews(); } };

    for (auto* child : modelContainer->XgetChildrenInDisplayOrder())
    {
        auto* view = xcreateViewFor (child);

        if (view == nullptr)
            continue;

        view->XinstantiateGUIChildObject();

        if (auto* sizableView = dynamic_cast<XGUISizableComponent*> (view))
        {
            if (auto* sizable = dynamic_cast<XSizableComponent*> (sizableView->model))
            {
                sizableView->x = sizable->x;
                sizableView->y = sizable->y;
                sizableView->width = juce::jmax (sizable->width, sizableView->minimumWidth);
                sizableView->height = juce::jmax (sizable->height, sizableView->minimumHeight);
                sizableView->setBounds (sizableView->x, sizableView->y, sizableView->width, sizableView->height);
            }
            else
            {
                XLogger::Xlog (XLOG_ERROR, "XGUIComponent->XobtainSizePositionFromDataModel : Null data model");
            }
        }
    }

    xplaceHeldOnTopViews();

    bool anyFailed = false;

    for (auto* child : children)
    {
        auto* box = dynamic_cast<XGUIConnectivityComponent*> (child);

        if (box == nullptr)
            continue;

        auto* connectivity = dynamic_cast<XConnectivityComponent*> (box->model);
        bool failed = false;

        for (int side = 0; side < 2; ++side)
        {
            auto& points = side == 0 ? box->outputPoints : box->inputPoints;
            const int modelCount = connectivity != nullptr ? (side == 0 ? connectivity->outputCount : connectivity->inputCount) : points.size();

            for (int k = 0; k < modelCount && k < points.size(); ++k)
            {
                if (points[k] != nullptr && ! points[k]->XreConnectGUIIOLinks())
                {
                    XLogger::Xlog (XLOG_ERROR, juce::String (side == 0 ? "XGUIConnectivityComponent::XreConnectGUIComponentLinks: Error conencting GUI Output Point index:"
                                                                       : "XGUIConnectivityComponent::XreConnectGUIComponentLinks: Error conencting Input Point index:")
                                                   + juce::String (k));
                    failed = true;
                }
            }
        }

        if (failed)
        {
            XLogger::Xlog (XLOG_ERROR, "XSelectableDisplay::XreConnectGUIChildComponentLinks: Error connecting component ID:"
                                           + juce::String ((int) box->XgetComponentID()) + " Component Name:" + box->XgetComponentName());
            anyFailed = true;
        }
    }

    if (anyFailed)
        XLogger::Xlog (XLOG_WARNING, "XSelectableDisplay::XinstantiateContainerGUIComponent: Cannot re-connect some links!");
}

void XSelectableDisplay::XaddOnTop (juce::Component& view, bool visible)
{
    view.setVisible (visible);

    if (heldOnTopViews.has_value())
    {
        heldOnTopViews->emplace_back (&view);
        return;
    }

    addChildComponent (view);
    view.toFront (false);
}

void XSelectableDisplay::xplaceHeldOnTopViews()
{
    if (! heldOnTopViews.has_value())
        return;

    const auto held = std::move (*heldOnTopViews);
    heldOnTopViews.reset();

    // One deleted meanwhile is gone from the list; one that went elsewhere stays there (it
    // would have left the canvas).
    for (const auto& view : held)
    {
        if (view != nullptr && (view->getParentComponent() == nullptr || view->getParentComponent() == this))
        {
            addChildComponent (*view);
            view->toFront (false);
        }
    }
}

void XSelectableDisplay::XsetGUIContainerMode (QueltoGUIOperatingMode mode)
{
    guiOperatingMode = mode;

    for (auto* child : children)
        if (auto* view = dynamic_cast<XGUIComponent*> (child))
            view->XsetGUIOperatingMode (mode, supportDragAndDrop);

    repaint();
}

void XSelectableDisplay::XsetSupportDragAndDrop (bool support)
{
    supportDragAndDrop = support;
}

bool XSelectableDisplay::XprepareDisplayPopup (juce::PopupMenu*)
{
    return false;
}

void XSelectableDisplay::XperformDisplayPopupAction (int itemID)
{
    if (itemID != 0)
        XLogger::Xlog (XLOG_ERROR, "XGUIComponent->XperformDisplayPopupAction : Invalid Popup menu action ID=" + juce::String (itemID));
}

void XSelectableDisplay::XpopupMenuCallback (int result, XSelectableDisplay* display)
{
    if (display != nullptr)
        display->XperformDisplayPopupAction (result);
}

//==============================================================================
void XSelectableDisplay::xnotifyDisplayListeners (const std::function<void (XSelectableDisplayListener&)>& f)
{
    for (int i = displayListeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, displayListeners.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = displayListeners[i])
            f (*listener);
    }
}

void XSelectableDisplay::xsetDisplaySelected()
{
    xnotifyDisplayListeners ([this] (XSelectableDisplayListener& l) { l.XdisplaySelectedRequest (this); });
}

void XSelectableDisplay::XaddDisplayListener (XSelectableDisplayListener* listener)
{
    if (listener != nullptr)
        displayListeners.addIfNotAlreadyThere (listener);
}

void XSelectableDisplay::XremoveDisplayListener (XSelectableDisplayListener* listener)
{
    displayListeners.removeFirstMatchingValue (listener);
}

void XSelectableDisplay::xtakeThumbsOffCanvas()
{
    // Thumbs stay on top, so only the children that do are looked at, and a thumb is known by
    // its exact class (it has no subclasses): a cast searched the whole class tree of every link.
    xtakeOffCanvas ([] (juce::Component& child) { return typeid (child) == typeid (XGUIThumb); }, xfirstAlwaysOnTopChild());
}

void XSelectableDisplay::xtakeOffCanvas (const std::function<bool (juce::Component&)>& leaving, int from)
{
    const int count = getNumChildComponents();
    std::vector<bool> leaves ((size_t) count);
    int first = count;

    // Each child's class is read from its own block, and on a large canvas those are out of
    // the cache: the child some places below is fetched while this one is looked at.
    constexpr int ahead = 16;
    const int lowest = juce::jmax (0, from);

    for (int i = count; --i >= lowest;)
    {
        if (i - ahead >= lowest)
            XprefetchBytes (getChildComponent (i - ahead), sizeof (void*));

        if (leaving (*getChildComponent (i)))
        {
            leaves[(size_t) i] = true;
            first = i;
        }
    }

    // A child taken off where it lies shifts every child after it: from the first leaving one
    // on, the children are taken off from the last back and those that stay are put back in
    // their order (the same stacking; always-on-top children still last). A child that stays
    // and holds the keyboard focus keeps its place, and the leaving ones go one by one.
    std::vector<juce::Component*> staying;
    bool focusStays = false;

    for (int i = first; i < count; ++i)
    {
        if (! leaves[(size_t) i])
        {
            staying.push_back (getChildComponent (i));
            focusStays = focusStays || staying.back()->hasKeyboardFocus (true);
        }
    }

    for (int i = count; --i >= first;)
        if (! focusStays || leaves[(size_t) i])
            removeChildComponent (i);

    if (! focusStays)
        for (auto* child : staying)
            addChildComponent (child);
}

void XSelectableDisplay::xtakeOffCanvasAlone (const std::vector<bool>& leavesAt)
{
    // The framework hands out its own child list (not a copy); only its order changes here,
    // between two of its calls, and every removal still goes through it.
    static_assert (std::is_lvalue_reference_v<decltype (getChildren())>, "the canvas reorders its own child list in place");
    auto& list = const_cast<juce::Array<juce::Component*>&> (getChildren());
    jassert (leavesAt.size() == (size_t) list.size());

    std::vector<juce::Component*> leaving;
    int kept = 0;

    for (int i = 0; i < list.size(); ++i)
    {
        if (i < (int) leavesAt.size() && leavesAt[(size_t) i])
            leaving.push_back (list.getUnchecked (i));
        else
            list.getReference (kept++) = list.getUnchecked (i);
    }

    std::copy (leaving.begin(), leaving.end(), list.begin() + kept);

    // From the top down; a removal's callbacks may have taken a view off or deleted it already.
    const std::vector<juce::Component::SafePointer<juce::Component>> going (leaving.begin(), leaving.end());

    // Each removal reads the view's own block (a link's route lies in it): the view a few
    // places further down is fetched while this one goes. The views that leave alone are links.
    constexpr size_t ahead = 4;

    for (auto it = going.rbegin(); it != going.rend(); ++it)
    {
        if ((size_t) (going.rend() - it) > ahead)
            XprefetchBytes (leaving[(size_t) (going.rend() - it) - 1 - ahead], sizeof (XGUILink));

        auto* view = it->getComponent();

        if (view == nullptr || view->getParentComponent() != this)
            continue;

        const int top = getNumChildComponents() - 1;
        removeChildComponent (getChildComponent (top) == view ? top : getIndexOfChildComponent (view));
    }
}

XSelectableDisplay::XViewsOffCanvas::XViewsOffCanvas (XSelectableDisplay& c, std::vector<juce::Component*> views, Leaving how)
    : canvas (c)
{
    std::sort (views.begin(), views.end());
    auto leaves = [&views] (juce::Component& child) { return std::binary_search (views.begin(), views.end(), &child); };
    int staying = 0;
    std::vector<bool> leavesAt;
    leavesAt.reserve ((size_t) canvas.getNumChildComponents());

    for (auto* child : canvas.getChildren())
        leavesAt.push_back (leaves (*child));

    // Keeping a weak pointer to a view reads its own block, out of the cache on a large
    // canvas: the views a few places further on are fetched while this one is kept.
    const auto& children = canvas.getChildren();
    constexpr int ahead = 8;

    for (int i = 0; i < children.size(); ++i)
    {
        if (i + ahead < children.size() && leavesAt[(size_t) (i + ahead)])
            XprefetchBytes (children.getUnchecked (i + ahead), sizeof (juce::Component));

        if (leavesAt[(size_t) i])
            takenOff.push_back ({ children.getUnchecked (i), staying });
        else
            ++staying;
    }

    if (takenOff.empty())
        return;

    if (how == Leaving::alone)
        canvas.xtakeOffCanvasAlone (leavesAt);
    else
        canvas.xtakeOffCanvas (leaves);
}

void XSelectableDisplay::XViewsOffCanvas::putBack (const std::function<bool (juce::Component&)>& kept)
{
    int back = 0;

    for (auto& entry : takenOff)
    {
        auto* view = entry.view.getComponent();

        if (view != nullptr && view->getParentComponent() == nullptr && kept (*view))
            canvas.addChildComponent (view, entry.stayingBelow + back++);
    }
}

void XSelectableDisplay::xdeSelectAll()
{
    // Every selected view loses its thumbs below.
    xtakeThumbsOffCanvas();

    // The lists are emptied first: deselecting a box reports its points and a point its link
    // ends, and each report would otherwise take its view out of a full list one at a time.
    // A link end such a report adds on the way (its other end not yet deselected) goes at the end.
    const auto components = selectedComponents.views();
    const auto points = selectedIOs.views();
    const auto links = selectedLinks.views();
    selectedComponents.clear();
    selectedIOs.clear();
    selectedLinks.clear();
    selectedLinkEnds.clear();

    for (auto* view : components)
        view->XsetSelectState (false);

    for (auto* point : points)
        point->XsetSelectState (false);

    for (auto* link : links)
        link->XsetSelectState (false);

    selectedIOs.clear();
    selectedLinks.clear();
    selectedLinkEnds.clear();
}

template <typename ViewType>
void XSelectableDisplay::xselectionRequest (XSelectionList<ViewType>& list, XBaseObject* object, int kind, const char* operation)
{
    enum { deselect, single, multiple, toggle };

    if (destroyingViews)
        return;

    auto* view = dynamic_cast<ViewType*> (object);

    if (view == nullptr)
    {
        if (kind != single)
            XLogger::Xlog (XLOG_ERROR, juce::String ("XBaseEditor::") + operation + ": Trying to handle non-GUI object. Skipped!");

        return;
    }

    const bool selected = list.contains (view);

    switch (kind)
    {
        case deselect:
            if (selected)
            {
                view->XsetSelectState (false);
                list.removeAllInstancesOf (view);
            }
            return;

        case single:
            if (selected)
                return;

            xdeSelectAll();
            view->XsetSelectState (true);
            list.add (view);
            xsetDisplaySelected();
            return;

        case multiple:
            if (selected)
                return;

            view->XsetSelectState (true);
            list.add (view);
            return;

        case toggle:
            if (selected)
            {
                view->XsetSelectState (false);
                list.removeAllInstancesOf (view);
            }
            else
            {
                view->XsetSelectState (true);
                list.add (view);
            }

            xsetDisplaySelected();
            return;

        default:
            return;
    }
}

void XSelectableDisplay::XguiComponentDeSelectRequestHandler (XBaseObject* v)      { xselectionRequest (selectedComponents, v, 0, "XguiComponentDeSelectRequestHandler"); }
void XSelectableDisplay::XguiComponentSingleSelectRequestHandler (XBaseObject* v)  { xselectionRequest (selectedComponents, v, 1, "XguiComponentSingleSelectRequestHandler"); }
void XSelectableDisplay::XguiComponentMultipleSelectRequestHandler (XBaseObject* v) { xselectionRequest (selectedComponents, v, 2, "XguiComponentMultipleSelectRequestHandler"); }
void XSelectableDisplay::XguiComponentToggleSelectRequestHandler (XBaseObject* v)  { xselectionRequest (selectedComponents, v, 3, "XguiComponentToggleSelectRequestHandler"); }
void XSelectableDisplay::XguiIODeSelectRequestHandler (XBaseObject* p)             { xselectionRequest (selectedIOs, p, 0, "XguiIODeSelectRequestHandler"); }
void XSelectableDisplay::XguiIOSingleSelectRequestHandler (XBaseObject* p)         { xselectionRequest (selectedIOs, p, 1, "XguiIOSingleSelectRequestHandler"); }
void XSelectableDisplay::XguiIOMultipleSelectRequestHandler (XBaseObject* p)       { xselectionRequest (selectedIOs, p, 2, "XguiIOMultipleSelectRequestHandler"); }
void XSelectableDisplay::XguiIOToggleSelectRequestHandler (XBaseObject* p)         { xselectionRequest (selectedIOs, p, 3, "XguiIOToggleSelectRequestHandler"); }
void XSelectableDisplay::XguiLinkDeSelectRequestHandler (XBaseObject* l)           { xselectionRequest (selectedLinks, l, 0, "XguiLinkDeSelectRequestHandler"); }
void XSelectableDisplay::XguiLinkSingleSelectRequestHandler (XBaseObject* l)       { xselectionRequest (selectedLinks, l, 1, "XguiLinkSingleSelectRequestHandler"); }
void XSelectableDisplay::XguiLinkMultipleSelectRequestHandler (XBaseObject* l)     { xselectionRequest (selectedLinks, l, 2, "XguiLinkMultipleSelectRequestHandler"); }
void XSelectableDisplay::XguiLinkToggleSelectRequestHandler (XBaseObject* l)       { xselectionRequest (selectedLinks, l, 3, "XguiLinkToggleSelectRequestHandler"); }

void XSelectableDisplay::XguiLinkStartEndSelectRequestHandler (XBaseObject* object)
{
    if (destroyingViews)
        return;

    if (auto* link = dynamic_cast<XGUILink*> (object))
        selectedLinkEnds.addIfNotAlreadyThere (link);
    else
        XLogger::Xlog (XLOG_ERROR, "XBaseEditor::XguiLinkStartEndSelectRequestHandler: Trying to handle non-GUI object. Skipped!");
}

void XSelectableDisplay::XguiLinkStartEndDeSelectRequestHandler (XBaseObject* object)
{
    if (destroyingViews)
        return;

    if (auto* link = dynamic_cast<XGUILink*> (object))
        selectedLinkEnds.removeAllInstancesOf (link);
    else
        XLogger::Xlog (XLOG_ERROR, "XBaseEditor::XguiLinkStartEndDeSelectRequestHandler: Trying to handle non-GUI object. Skipped!");
}

void XSelectableDisplay::XguiComponentClearSelectionHandler (XBaseObject* object)
{
    if (auto* view = dynamic_cast<XGUISizableComponent*> (object))
        selectedComponents.removeAllInstancesOf (view);
}

void XSelectableDisplay::XguiComponentClearIOSelectionHandler (XBaseObject* object)
{
    if (auto* point = dynamic_cast<XGUIIO*> (object))
        selectedIOs.removeAllInstancesOf (point);
}

void XSelectableDisplay::xdropPointsAndLinkEndsFromSelection (const juce::Array<XGUISizableComponent*>& boxes)
{
    if ((selectedIOs.isEmpty() && selectedLinkEnds.isEmpty()) || modelContainer == nullptr)
        return;

    XFlatPointerSet<XGUIConnectivityComponent> leavingBoxes;
    XFlatPointerSet<XGUIIO> leavingPoints;

    for (auto* view : boxes)
        if (auto* box = dynamic_cast<XGUIConnectivityComponent*> (view);
            box != nullptr && modelContainer->XgetChildComponent (box->XgetComponentID()) == box->model)
        {
            leavingBoxes.insert (box);

            for (auto* points : { &box->inputPoints, &box->outputPoints })
                leavingPoints.insert (points->begin(), points->end());
        }

    if (leavingBoxes.empty())
        return;

    selectedIOs.removeIf ([&leavingPoints] (XGUIIO* point) { return leavingPoints.contains (point); });
    selectedLinkEnds.removeIf ([&leavingBoxes] (XGUILink* link)
    {
        return leavingBoxes.contains (link->sourceView) || leavingBoxes.contains (link->destinationView);
    });
}

void XSelectableDisplay::XguiComponentClearLinkSelectionHandler (XBaseObject* object)
{
    if (auto* link = dynamic_cast<XGUILink*> (object))
    {
        selectedLinks.removeAllInstancesOf (link);
        selectedLinkEnds.removeAllInstancesOf (link);
    }
}

void XSelectableDisplay::XguiAutoSelectNewlyCreatedComponentRequestHandler (bool autoSelect) { autoSelectNewComponent = autoSelect; }

void XSelectableDisplay::XguiContainerMultiObjectUndo (bool start)
{
    if (auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer))
    {
        if (start)
        {
            undoable->XpushUndoBufferStart();
            undoable->grouping = true;
        }
        else
        {
            undoable->grouping = false;
        }
    }
}

void XSelectableDisplay::XguiStartSelectRequestHandler() {}
void XSelectableDisplay::XguiEndSelectRequestHandler() {}
void XSelectableDisplay::XguiComponentDoubleClickRequestHandler (XBaseObject*) {}
void XSelectableDisplay::XguiComponentSpecialActionRequestHandler (XBaseObject*, QueltoGUIAction) {}
void XSelectableDisplay::XguiComponentDestroyChildEditorRequestHandler (XBaseObject*) {}
void XSelectableDisplay::XguiComponentCheckChildEditorOpenedHandler (XBaseObject*, bool& opened) { opened = false; }
void XSelectableDisplay::XguiComponentDanteConnectionRequestHandler (XBaseObject*, int, int) {}
void XSelectableDisplay::XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject*, int, int, XBaseObject*& found) { found = nullptr; }
void XSelectableDisplay::XguiComponentParentContainerRepaintRequestHandler() { repaint(); }

void XSelectableDisplay::XguiComponentParentSelectedComponentRequestHandler (juce::Array<XBaseObject*>& selected)
{
    for (auto* view : selectedComponents)
        selected.addIfNotAlreadyThere (static_cast<XBaseObject*> (view));
}

void XSelectableDisplay::XguiComponentGainFocusRequestHandler() { xsetDisplaySelected(); }
void XSelectableDisplay::XguiComponentStartMoveResizeRequestHandler() {}
void XSelectableDisplay::XguiComponentEndMoveResizeRequestHandler() {}
void XSelectableDisplay::XguiComponentDragRequestHandler (int, int, int, int) {}
void XSelectableDisplay::XguiComponentDeleteRequestHandler() {}
void XSelectableDisplay::XguiComponentCopyRequestHandler() {}
void XSelectableDisplay::XguiComponentPasteRequestHandler() {}
void XSelectableDisplay::XguiComponentMoveToTopRequestHandler() {}
void XSelectableDisplay::XguiComponentMoveToBackRequestHandler() {}

//==============================================================================
void XSelectableDisplay::XchildAddedHandler (XBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (dynamic_cast<XSizableComponent*> (child) == nullptr)
        return;

    auto* view = xcreateViewFor (child);

    if (view == nullptr)
        return;

    view->XsetGUIOperatingMode (guiOperatingMode, supportDragAndDrop);
    view->XinstantiateGUIChildObject();

    // A component that comes back (an undone delete) brings its own links along.
    if (auto* box = dynamic_cast<XGUIConnectivityComponent*> (view))
        for (auto* points : { &box->outputPoints, &box->inputPoints })
            for (auto* point : *points)
                if (point != nullptr)
                    point->XreConnectGUIIOLinks();
}

void XSelectableDisplay::XchildRemovedHandler (XBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (dynamic_cast<XComponent*> (child) == nullptr)
        return;

    if (undoInProgress)
        xtakeOutViewsOfModelTakeOut();

    auto* view = dynamic_cast<XGUIComponent*> (XgetChildComponent (child->componentID));

    if (view == nullptr || view->model != child)
        return;

    // Whatever takes the component away (Delete, an undo, a card exchange), its windows and
    // those of everything it holds close before it may be freed.
    xcloseWindowsOfRemoved (*view);

    XguiComponentDeSelectRequestHandler (view);
    view->XunInstantiateGUIChildObject();

    if (dynamic_cast<XGUISizableComponent*> (view) != nullptr)
        view->XdisconnectGUIComponent();

    XremoveChild (view);
}

void XSelectableDisplay::xcloseWindowsOfRemoved (XGUIComponent& view)
{
    XguiComponentDestroyChildEditorRequestHandler (&view);
}

void XSelectableDisplay::xtakeOutViewsOfModelTakeOut()
{
    // Once per take-out of the model, at its first removal: the children removed after it are
    // not deleted yet, those before it may be.
    const auto* leaving = modelContainer != nullptr ? modelContainer->XgetChildrenTakenOut() : nullptr;

    if (leaving == nullptr || leaving == servedModelTakeOut || leaving->size() < 2)
        return;

    servedModelTakeOut = leaving;
    xendViewsTakeOut();
    std::vector<juce::Component*> views;
    juce::Array<XBaseObject*> listed;

    for (auto* model : *leaving)
    {
        auto* view = dynamic_cast<XGUISizableComponent*> (XgetChildComponent (model->componentID));

        if (view != nullptr && view->model == model)
        {
            views.push_back (view);
            listed.add (view);
        }
    }

    if (listed.isEmpty())
        return;

    undoViewsOff.emplace (*this, std::move (views));
    undoViewsOut.emplace (*this, listed);
}

void XSelectableDisplay::xendViewsTakeOut()
{
    // Those not removed meanwhile go back to the child list, then to their places on the canvas.
    undoViewsOut.reset();

    if (undoViewsOff.has_value())
    {
        undoViewsOff->putBack ([this] (juce::Component& view)
        {
            auto* object = dynamic_cast<XBaseObject*> (&view);
            return object != nullptr && children.contains (object);
        });

        undoViewsOff.reset();
    }
}

void XSelectableDisplay::XcontainerSizeChangedHandler (int width, int height)
{
    setBounds (0, 0, width, height);
}

void XSelectableDisplay::XcontainerUndoOperationStart()
{
    undoInProgress = true;
    xdeSelectAll();
    autoSelectNewComponent = true;

    // The links and thumbs an undo brings back wait, as while the canvas is built, and go on
    // top once it ends: each box that came back (selected, with its thumbs) went in below
    // them, shifting every one restored before it.
    if (! heldOnTopViews.has_value())
    {
        heldOnTopViews.emplace();
        holdingOnTopViewsForUndo = true;
    }
}

void XSelectableDisplay::XcontainerUndoOperationEnd()
{
    xendViewsTakeOut();

    if (holdingOnTopViewsForUndo)
    {
        holdingOnTopViewsForUndo = false;
        xplaceHeldOnTopViews();
    }

    servedModelTakeOut = nullptr;
    undoRemovals.reset();
    undoInProgress = false;
    autoSelectNewComponent = false;
}

void XSelectableDisplay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    modified = true;
    sendChangeMessage();
}

//==============================================================================
void XSelectableDisplay::paint (juce::Graphics& g)
{
    if (showTileBackground && guiOperatingMode == QUELTO_GUI_DESIGN_MODE && ! printMode)
    {
        const auto& tile = blackTileBackground ? XGUIConstant::C_editorTileBlackImageData : XGUIConstant::C_editorTileImageData;

        if (tile.isValid())
        {
            g.setTiledImageFill (tile, 0, 0, 1.0f);
            g.fillRect (g.getClipBounds());
        }
    }
    else if (showBackgroundColour && ! printMode)
    {
        g.setColour (backgroundColour);
        g.fillRect (g.getClipBounds());
    }

    if (printMode && modelContainer != nullptr)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (g.getClipBounds());
        g.setColour (juce::Colours::grey);
        g.drawRoundedRectangle (0.0f, 0.0f, (float) modelContainer->containerWidth, (float) modelContainer->containerHeight, 0.0f, 5.0f);
    }
}

void XSelectableDisplay::xsetRubberBand (int x, int y, int w, int h)
{
    rubberBand.XsetRectangle (x, y, w, h);
}

void XSelectableDisplay::mouseDown (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD
    XMouseMoveEventFilter::XgetInstance()->XaddListener (this);

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;

        if (XprepareDisplayPopup (&menu))
            menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (XpopupMenuCallback, this));

        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    mouseDownPoint = e.mouseDownPosition.roundToInt();
    xsetRubberBand (mouseDownPoint.x, mouseDownPoint.y, 1, 1);
    addAndMakeVisible (rubberBand);
    rubberBand.toFront (false);
}

void XSelectableDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    const auto d = e.getOffsetFromDragStart();
    XMouseMoveEventFilter::XgetInstance()->XpostEvent (QUELTO_MOUSE_EVENT_RUBBER_BAND, mouseDownPoint.x, mouseDownPoint.y, d.x, d.y);
}

void XSelectableDisplay::XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d)
{
    if (type == QUELTO_MOUSE_EVENT_RUBBER_BAND)
        xsetRubberBand (a, b, c, d);
}

void XSelectableDisplay::mouseUp (const juce::MouseEvent& e)
{
    XMouseMoveEventFilter::XremoveListenerIfAny (this);

    if (! e.mods.isLeftButtonDown())
        return;

    const auto d = e.getOffsetFromDragStart();
    removeChildComponent (&rubberBand);
    xdeSelectAll();

    if (std::abs (d.x) >= 10 && std::abs (d.y) >= 10)
    {
        const int left = juce::jmin (mouseDownPoint.x, mouseDownPoint.x + d.x), right = juce::jmax (mouseDownPoint.x, mouseDownPoint.x + d.x);
        const int top = juce::jmin (mouseDownPoint.y, mouseDownPoint.y + d.y), bottom = juce::jmax (mouseDownPoint.y, mouseDownPoint.y + d.y);
        const bool enclose = d.y > 0 || ! upwardBandSelectsTouched;
        auto views = children;

        for (auto* child : views)
            if (auto* view = dynamic_cast<XGUIComponent*> (child))
                view->XcheckMultipleSelect (left, top, right, bottom, enclose);
    }

    xsetDisplaySelected();
}

void XSelectableDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.isInertial)
        return;

    if ((e.mods.isCtrlDown() || e.mods.isCommandDown()) && wheel.deltaY != 0.0f)
    {
        const float step = wheel.deltaY > 0.0f ? 0.01f : -0.01f;
        xnotifyDisplayListeners ([step] (XSelectableDisplayListener& l) { l.XdisplayZoomChangeRequest (step); });
        return;
    }

    juce::Component::mouseWheelMove (e, wheel);
}
