#include "gui/editors/XBaseEditor.h"

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "model/core/XLink.h"
#include "model/core/XUndoableContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

juce::OwnedArray<XSizableComponent> XBaseEditor::C_globalCopyBuffer;
int XBaseEditor::C_nextPasteOffset = 1;

XBaseEditor::XBaseEditor (XBaseContainer* container)
    : XSelectableDisplay (container)
{
    showTileBackground = true;
    showBackgroundColour = true;
    backgroundColour = XGUIConstant::C_editorColour;
    setWantsKeyboardFocus (true);

    // The project that holds the container, directly or several levels up.
    for (auto* object = dynamic_cast<XBaseObject*> (container); object != nullptr;)
    {
        if (auto* project = dynamic_cast<XProjectContainer*> (object))
        {
            projectContainer = project;
            break;
        }

        if (dynamic_cast<XComponent*> (object) == nullptr)
            break;

        object = const_cast<XBaseObject*> (object->parent);
    }
}

XBaseEditor::~XBaseEditor()
{
    XMouseMoveEventFilter::XremoveListenerIfAny (this);
    moveOutlines.clear();
}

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

bool XBaseEditor::xisMovable (XGUISizableComponent* view) const
{
    auto* sizable = view != nullptr ? dynamic_cast<XSizableComponent*> (view->model) : nullptr;
    return sizable != nullptr && ! sizable->nonEditable;
}

void XBaseEditor::XcontainerSizeChangedHandler (int width, int height)
{
    setBounds (0, 0, width, height);
}

bool XBaseEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseEditor::XdropOrPasteComponentToContainer: Errro data Model Container is NULL");
        return false;
    }

    modelContainer->XaddChild (component);
    return true;
}

//==============================================================================
void XBaseEditor::XguiComponentStartMoveResizeRequestHandler()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (moveState == 0)
        moveState = 1;

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const int simplify = XSystemSetting::C_Singleton.editingSimplifyCount;
    outlineMode = simplify >= 1 && selectedComponents.size() > simplify;

    for (auto* link : selectedLinks)
        link->XstartMoveResize();

    for (auto* link : selectedLinkEnds)
        if (! selectedLinks.contains (link))
            link->XstartMoveResize();

    for (auto* view : selectedComponents)
    {
        if (outlineMode)
        {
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

    XMouseMoveEventFilter::XgetInstance()->XaddListener (this);
}

void XBaseEditor::XguiComponentDragRequestHandler (int dx, int dy, int dw, int dh)
{
    if (! editingState || ! supportDragAndDrop)
        return;

    const auto& b = moveBounds;

    if (dx < 0 && b.left + dx < 0)
        dx = -b.left;
    else if (dx > 0 && b.right + dx > b.width)
        dx = b.width - b.right;

    if (dy < 0 && b.top + dy < 0)
        dy = -b.top;
    else if (dy > 0 && b.bottom + dy > b.height)
        dy = b.height - b.bottom;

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

    auto grid = [] (int v) { return v / 10 * 10; };
    dx = grid (dx);
    dy = grid (dy);
    dw = grid (dw);
    dh = grid (dh);

    if (dx == lastMoveOffset[0] && dy == lastMoveOffset[1] && dw == lastMoveOffset[2] && dh == lastMoveOffset[3])
        return;

    XMouseMoveEventFilter::XgetInstance()->XpostEvent (QUELTO_MOUSE_EVENT_MOVE_RESIZE, dx, dy, dw, dh);
}

void XBaseEditor::XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (type == QUELTO_MOUSE_EVENT_RUBBER_BAND)
        XSelectableDisplay::XmouseFilterEventHandler (type, a, b, c, d);
    else if (type == QUELTO_MOUSE_EVENT_MOVE_RESIZE)
        xapplyMoveStep (a, b, c, d);
}

void XBaseEditor::xapplyMoveStep (int dx, int dy, int dw, int dh)
{
    if (moveState == 1)
    {
        moveState = 2;

        // The first step of a gesture records where everything that moves was before it.
        if (auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer))
        {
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

    for (auto* link : selectedLinks)
        link->XdragMoveResize (dx, dy, dw, dh, ! selectedLinkEnds.contains (link));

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
            const bool found = link->startKind == 0 ? link->sourceView->XgetOutputPointContainerPosition (link->sourcePointIndex, px, py)
                                                    : link->sourceView->XgetInputPointContainerPosition (link->sourcePointIndex, px, py);

            if (found)
            {
                link->startX = XGUILink::XsnapDown (px);
                link->startY = XGUILink::XsnapDown (py);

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

        if ((link->routeKind == 1 && link->startY != link->endY) || (link->routeKind == 2 && link->startY == link->endY))
            link->xautoRouteLink();

        link->XupdatePathPosition();
    }
}

void XBaseEditor::XguiComponentEndMoveResizeRequestHandler()
{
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
    XMouseMoveEventFilter::XremoveListenerIfAny (this);
}

//==============================================================================
void XBaseEditor::XguiComponentDeleteRequestHandler()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! editingState || ! supportDragAndDrop || modelContainer == nullptr)
        return;

    auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer);

    if (undoable != nullptr)
    {
        undoable->XpushUndoBufferStart();
        undoable->grouping = true;
    }

    auto links = selectedLinks;

    for (auto* link : links)
    {
        if (! selectedLinks.contains (link))
            continue;   // went away with an earlier one

        auto* box = link->sourceView;
        const auto& side = link->startKind != 0 ? (box != nullptr ? &box->inputPoints : nullptr) : (box != nullptr ? &box->outputPoints : nullptr);
        auto* pointView = side != nullptr && juce::isPositiveAndBelow (link->sourcePointIndex, side->size()) ? (*side)[link->sourcePointIndex] : nullptr;
        auto* point = pointView != nullptr ? pointView->XgetModelPoint() : nullptr;
        auto* linkModel = link->XgetModelLink();
        const bool outputForm = link->startKind == 0;

        if (point != nullptr && linkModel != nullptr)
        {
            linkModel->XdisconnectComponent();
            // The point's views delete the link view when they hear of it.
            point->XnotifyLinkDeleted (linkModel, outputForm);
            point->XpropagateParentModifiedState (true);

            if (! linkModel->undoHold)
                delete linkModel;
        }

        selectedLinkEnds.removeAllInstancesOf (link);
    }

    selectedLinks.clear();
    auto components = selectedComponents;

    for (auto* view : components)
    {
        if (! selectedComponents.contains (view))
            continue;

        auto* component = dynamic_cast<XComponent*> (view->model);

        if (component == nullptr || component->nonEditable || ! component->XallowDelete())
            continue;

        const auto id = view->XgetComponentID();
        selectedComponents.removeAllInstancesOf (view);
        modelContainer->XremoveChild (id);
    }

    xdeSelectAll();

    if (undoable != nullptr)
        undoable->grouping = false;
}

void XBaseEditor::XguiComponentCopyRequestHandler()
{
    XcopySelectedDataModelComponents();
}

void XBaseEditor::XcopySelectedDataModelComponents()
{
    C_globalCopyBuffer.clear();
    C_nextPasteOffset = 1;

    for (auto* view : selectedComponents)
    {
        auto* sizable = dynamic_cast<XSizableComponent*> (view->model);

        if (sizable == nullptr || ! sizable->XallowCopy())
            continue;

        auto* object = XBaseObject::XcreateObject (sizable->objectID, nullptr, nullptr);
        auto* clone = dynamic_cast<XSizableComponent*> (object);

        if (clone == nullptr)
            delete object;
        else
        {
            sizable->XobjectClone (clone, true);

            auto* sourceContainer = dynamic_cast<XBaseContainer*> (sizable);
            auto* cloneContainer = dynamic_cast<XBaseContainer*> (clone);

            if (sourceContainer != nullptr && cloneContainer != nullptr)
                sourceContainer->XcontainerClone (cloneContainer);
        }

        C_globalCopyBuffer.add (clone);
    }
}

void XBaseEditor::XguiComponentMoveToTopRequestHandler()
{
    if (! editingState || ! supportDragAndDrop || modelContainer == nullptr)
        return;

    for (auto* view : selectedComponents)
    {
        if (auto* child = modelContainer->XgetChildComponent (view->XgetComponentID()))
            child->displayOrder = ++modelContainer->highestDisplayOrder;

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
