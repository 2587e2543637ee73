/*
 * Shows one connection point of a box, keeps the views of its links, and turns a drag between
 * points into new links. The point creates and deletes the views of links that leave it, while
 * arriving links are entered as references to views made by the point at the other end. Creation
 * goes through the model: a drop asks the model point for a link, and the listener callbacks then
 * build the view and put it in the editor. A drag runs through shared static state: mouseDrag
 * collects the selected points, XaimDrag finds and lights the destinations, and XdropOnAim links
 * them. Aiming must end through XendAim or a drop, or the highlights stay on.
 */
#include "gui/schematic/XGUIIO.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

#include <algorithm>

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUILink.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XLink.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

// Set by the first drag event of a gesture and cleared by the left button's release, so the drag
// events in between start nothing.
bool XGUIIO::C_draggingIO = false;
juce::Array<XGUIIO*> XGUIIO::C_draggingPoints;
// Filled by XisDropTargetFor with one destination for each dragged point, in the order of
// C_draggingPoints; xclearDropHighlights relies on it to know which points to unlight.
juce::Array<XGUIIO*> XGUIIO::C_draggingDestPoints;
// The aim is held in safe pointers, which turn null when their component is deleted, so a box that
// goes away in the middle of a drag leaves no dangling target.
juce::Component::SafePointer<XGUIIO> XGUIIO::C_aimSource;
juce::Component::SafePointer<juce::Component> XGUIIO::C_aimArea;
// In screen coordinates; xaimedPoint converts it to the window's own.
juce::Point<float> XGUIIO::C_aimPointer;
juce::Component::SafePointer<XGUIIO> XGUIIO::C_aimedPoint;
bool XGUIIO::C_lookingThroughCables = false;

namespace XGUIIODetail
{
    // Number of the warning text shown when a drop would close a signal loop.
    constexpr int signalLoopLiteral = 163;

    // Gives null for a null view as well as for a view of another type, so callers need one test
    // only.
    XGUILink* asLink (XGUIComponent* c) { return dynamic_cast<XGUILink*> (c); }
}

XGUIIO::XGUIIO (XComponent* m)
    : XGUIComponent (m)
{
    // The point listens to its model so that links made or deleted there gain or lose their views
    // here; the destructor takes the listener off again.
    if (auto* point = dynamic_cast<RUZ*> (m))
        point->XaddListener (this);
}

XGUIIO::~XGUIIO()
{
    XObjectPropertyDisplay::XforgetView (this);

    // No drag state may keep a deleted point.
    C_draggingPoints.removeAllInstancesOf (this);
    C_draggingDestPoints.removeAllInstancesOf (this);

    // Links that end here belong to other points: they must not reach back into this box.
    if (auto* link = XGUIIODetail::asLink (inputLink))
        link->destinationView = nullptr;

    for (auto* c : inOutDestLinks)
        if (auto* link = XGUIIODetail::asLink (c))
            link->destinationView = nullptr;

    inputLink = nullptr;
    inOutDestLinks.clear();

    // The lists are copied and emptied before the first delete, so a link view that calls back
    // while it is being deleted finds no entry for itself.
    auto owned = outputLinks;
    owned.addArray (inOutSourceLinks);
    outputLinks.clear();
    inOutSourceLinks.clear();

    for (auto* link : owned)
        delete link;

    if (auto* point = XgetModelPoint())
        point->XremoveListener (this);

    ioListeners.clear();
}

RUZ* XGUIIO::XgetModelPoint() const
{
    return dynamic_cast<RUZ*> (model);
}

XGUIConnectivityComponent* XGUIIO::XgetParentView() const
{
    return dynamic_cast<XGUIConnectivityComponent*> (const_cast<XBaseObject*> (parent));
}

XBaseEditor* XGUIIO::XgetGUIEditor()
{
    return dynamic_cast<XBaseEditor*> (XgetGUIContainerComponent());
}

// Gives each loop walk a stamp different from the one before, even within one millisecond. With
// the counter at 5000 and the last stamp also 5000, the result is 5001; another call in the same
// millisecond gives 5002. Walks recognise visited boxes by their stamp, so a repeated value would
// make them skip boxes not yet visited.
unsigned int XGUIIO::XnextLoopStamp()
{
    static unsigned int last = 0;
    last = juce::jmax (juce::Time::getMillisecondCounter(), last + 1);
    return last;
}

//==============================================================================
XGUIComponent* XGUIIO::xcreateLinkView (XBaseObject* link)
{
    if (link == nullptr || link->viewObjectID == C_noObjectID)
        return nullptr;

    // The view's type comes from the ID stored in the link model. An object that turns out not to
    // be a view is deleted here, since nobody else would hold it.
    auto* object = XBaseObject::XcreateObject (link->viewObjectID, this, link);
    auto* view = dynamic_cast<XGUIComponent*> (object);

    if (view == nullptr)
        delete object;

    return view;
}

void XGUIIO::XobjectInitialize()
{
    // The point takes clicks itself, but none go to child components.
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    inputLink = nullptr;
    dropHighlight = false;
    outputLinks.clear();
    inOutSourceLinks.clear();
    inOutDestLinks.clear();

    if (auto* point = XgetModelPoint())
    {
        behaviour = point->direction;

        // Link views are built at the end the link leaves: an output (1) builds its output links,
        // an in/out point (2) its source links. An input (0) builds none, otherwise a link would
        // get two views.
        if (behaviour == 1)
        {
            for (auto* link : point->outputLinks)
                if (auto* view = xcreateLinkView (link))
                    outputLinks.add (view);
        }
        else if (behaviour == 2)
        {
            for (auto* link : point->inOutSourceLinks)
                if (auto* view = xcreateLinkView (link))
                    inOutSourceLinks.add (view);
        }
    }

    xresetGUIComponent();
}

void XGUIIO::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUIIO::XobjectClone: Does NOT support object clone for GUI IO!");
}

void XGUIIO::XobtainDataFromModel()
{
    if (auto* point = XgetModelPoint())
        behaviour = point->direction;
}

void XGUIIO::XupdateToDataModel() {}

int XGUIIO::XgetPointIndex() const
{
    auto* point = XgetModelPoint();
    return point != nullptr ? point->pointNumber : 0;
}

// Adds the box's position to the point's own: a point at 5, 20 in a box at 100, 50 gives 105, 70.
// Without a box both results are 0.
void XGUIIO::XgetContainerBasedPosition (int& cx, int& cy)
{
    if (auto* box = XgetParentView())
    {
        cx = box->x + x;
        cy = box->y + y;
        return;
    }

    cx = cy = 0;
}

//==============================================================================
void XGUIIO::XaddIOListener (XGUIIOListener* listener)
{
    if (listener != nullptr)
        ioListeners.addIfNotAlreadyThere (listener);
}

void XGUIIO::XremoveIOListener (XGUIIOListener* listener)
{
    ioListeners.removeAllInstancesOf (listener);
}

// Calls the listeners from last to first and tolerates removals made during a call. With three
// listeners, if the call at index 2 removes two of them, the next index, 1, is pulled down to 0
// and the remaining one is still called. If none remain, the index becomes -1 and the loop ends.
void XGUIIO::xsendIORequest (const std::function<void (XGUIIOListener&)>& request)
{
    for (int i = ioListeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, ioListeners.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = ioListeners[i])
            request (*listener);
    }
}

void XGUIIO::XtriggerContainerAutoSelectNewComponent (bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUIIO::XtriggerContainerAutoSelectNewComponent: Should not be called. Programming error!");
}

void XGUIIO::XtriggerContainerMultiObjectUndo (bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUIIO::XtriggerContainerMultiObjectUndo: Should not be called. Programming error!");
}

void XGUIIO::XtriggerContainerSelect()
{
    // Each listener gets the start, the selection and the end in one go before the next listener
    // is called.
    xsendIORequest ([this] (XGUIIOListener& l) { l.XguiIOStartSelectRequestHandler(); l.XguiIOSingleSelectRequestHandler (this); l.XguiIOEndSelectRequestHandler(); });
}

void XGUIIO::XtriggerContainerToggleSelect()
{
    xsendIORequest ([this] (XGUIIOListener& l) { l.XguiIOStartSelectRequestHandler(); l.XguiIOToggleSelectRequestHandler (this); l.XguiIOEndSelectRequestHandler(); });
}

void XGUIIO::XtriggerContainerDeSelect()
{
    xsendIORequest ([this] (XGUIIOListener& l) { l.XguiIOStartSelectRequestHandler(); l.XguiIODeSelectRequestHandler (this); l.XguiIOEndSelectRequestHandler(); });
}

// First of three steps: the caller opens the selection here, adds points with
// XtriggerContainerMulitpleSelect, and closes it with XtriggerContainerEndMultipleSelect.
void XGUIIO::XtriggerContainerStartMultipleSelect()
{
    xsendIORequest ([] (XGUIIOListener& l) { l.XguiIOStartSelectRequestHandler(); });
}

void XGUIIO::XtriggerContainerMulitpleSelect()
{
    xsendIORequest ([this] (XGUIIOListener& l) { l.XguiIOMultipleSelectRequestHandler (this); });
}

void XGUIIO::XtriggerContainerEndMultipleSelect()
{
    xsendIORequest ([] (XGUIIOListener& l) { l.XguiIOEndSelectRequestHandler(); });
}

//==============================================================================
XComponent* XGUIIO::XgetGUIContainerComponent()
{
    // The container is looked up through the box once and then kept. While there is no box the
    // result stays null, and the next call looks again.
    if (cachedContainer == nullptr)
        if (auto* box = XgetParentView())
            cachedContainer = box->XgetGUIContainerComponent();

    return cachedContainer;
}

// Puts the link views into the editor rather than into this point, because a link runs between
// boxes and would be clipped to the point's bounds. Arriving links are left to the point they
// leave, so none is added twice.
void XGUIIO::XinstantiateGUIChildObject()
{
    auto* editor = XgetGUIEditor();

    if (editor == nullptr)
        return;

    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : *list)
        {
            editor->XaddChild (link);
            link->XinstantiateGUIChildObject();
        }
}

// Returns a fresh array, so a caller can take links off the point's lists while going through the
// result. Leaving links come first, then the input link, then the arriving in/out links.
juce::Array<XGUIComponent*> XGUIIO::XgetLinkViews() const
{
    juce::Array<XGUIComponent*> all (outputLinks);
    all.addArray (inOutSourceLinks);

    if (inputLink != nullptr)
        all.add (inputLink);

    all.addArray (inOutDestLinks);
    return all;
}

// Takes leaving and arriving links out of the editor, as no link can be shown with one end gone.
// The views stay in the lists and are not deleted; XdisconnectGUIComponent does that.
void XGUIIO::XunInstantiateGUIChildObject()
{
    auto* editor = XgetGUIEditor();

    for (auto* link : XgetLinkViews())
    {
        link->XunInstantiateGUIChildObject();
        // The selection must drop the link while its view still exists and sits in the editor.
        xsendIORequest ([link] (XGUIIOListener& l) { l.XguiIOClearLinkSelectionHandler (link); });

        if (editor != nullptr)
            editor->XremoveChild (link);
    }
}

// Deletes the views of leaving and arriving links alike, even those made by a point of another
// box. Going through the copy from XgetLinkViews keeps the loop valid while the lists shrink.
void XGUIIO::XdisconnectGUIComponent()
{
    for (auto* link : XgetLinkViews())
    {
        // Detaching takes the link off both of its points' lists before it goes.
        link->XdisconnectGUIComponent();
        outputLinks.removeAllInstancesOf (link);
        inOutSourceLinks.removeAllInstancesOf (link);
        inOutDestLinks.removeAllInstancesOf (link);

        if (inputLink == link)
            inputLink = nullptr;

        delete link;
    }

    outputLinks.clear();
    inOutSourceLinks.clear();
    inOutDestLinks.clear();
    inputLink = nullptr;
}

void XGUIIO::XrefreshGUIObject()
{
    repaint();
}

void XGUIIO::XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable)
{
    XGUIComponent::XsetGUIOperatingMode (mode, editable);

    // Passed on along leaving links, so a link between two points does not get the mode from both
    // of its ends.
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : *list)
            link->XsetGUIOperatingMode (mode, editable);
}

bool XGUIIO::XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole)
{
    bool any = false;

    // The call stands before "|| any" on purpose: in the other order, the first hit would
    // short-circuit the test and the remaining links would not update their selection.
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : *list)
            any = link->XcheckMultipleSelect (left, top, right, bottom, whole) || any;

    return any;
}

void XGUIIO::XsetSelectState (bool selected)
{
    // An unchanged state ends here, so the links are not announced again to their listeners.
    if (selected == selectState)
        return;

    selectState = selected;

    // A link counts as selected while either of its ends is. If both ends are selected and this
    // one is let go, the other flag is still set, so a select request goes out and not a deselect.
    // The flag of this end must therefore be written before the call.
    auto announce = [] (XGUILink* link)
    {
        const bool anyEnd = link->startSelected || link->endSelected;
        link->xsendRequest ([link, anyEnd] (XGUIComponentListener& l)
        {
            if (anyEnd)
                l.XguiLinkStartEndSelectRequestHandler (link);
            else
                l.XguiLinkStartEndDeSelectRequestHandler (link);
        });
    };

    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* c : *list)
            if (auto* link = XGUIIODetail::asLink (c))
            {
                link->startSelected = selected;
                announce (link);
            }

    // For arriving links this point is the far end, so endSelected is set instead of
    // startSelected.
    juce::Array<XGUIComponent*> ending (inOutDestLinks);

    if (inputLink != nullptr)
        ending.insert (0, inputLink);

    for (auto* c : ending)
        if (auto* link = XGUIIODetail::asLink (c))
        {
            link->endSelected = selected;
            announce (link);
        }

    setMouseCursor (selected ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

//==============================================================================
bool XGUIIO::XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    auto* point = XgetModelPoint();

    if (point == nullptr || point->XcreateNewOutputLink (sourceID, sourceIndex, destinationID, destinationIndex) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIIO::XcreateNewOutputLink: Error adding output GUI link! Data Model or Editor does not exists");
        return false;
    }

    return true;
}

bool XGUIIO::xcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    auto* point = XgetModelPoint();

    if (point == nullptr || point->XcreateNewInputAndOutputSourceLink (sourceID, sourceIndex, destinationID, destinationIndex) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIIO::XcreateNewInputAndOutputSourceLink: Error adding output GUI link! Data Model or Editor does not exists");
        return false;
    }

    return true;
}

void XGUIIO::XaddOutputLink (XGUIComponent* link)
{
    // A view entered twice would be deleted twice by the destructor, so a duplicate is logged and
    // left out.
    if (outputLinks.contains (link))
        XLogger::Xlog (XLOG_WARNING, "XGUIIO::XaddOutputLink: IO point already has the link added");
    else
        outputLinks.add (link);
}

void XGUIIO::XaddInOutSourceLink (XGUIComponent* link)
{
    if (inOutSourceLinks.contains (link))
        XLogger::Xlog (XLOG_WARNING, "XGUIIO::XaddInOutSourceLink: IO point already has the link added");
    else
        inOutSourceLinks.add (link);
}

// Takes the view off the list without deleting it; false tells the caller that it was not listed
// here.
bool XGUIIO::XremoveOutputLink (XGUIComponent* link)
{
    if (! outputLinks.contains (link))
        return false;

    outputLinks.removeAllInstancesOf (link);
    return true;
}

bool XGUIIO::XremoveInOutSourceLink (XGUIComponent* link)
{
    if (! inOutSourceLinks.contains (link))
        return false;

    inOutSourceLinks.removeAllInstancesOf (link);
    return true;
}

bool XGUIIO::XremoveInOutDestLink (XGUIComponent* link)
{
    if (! inOutDestLinks.contains (link))
        return false;

    inOutDestLinks.removeAllInstancesOf (link);
    return true;
}

void XGUIIO::XremoveInputLink (XGUIComponent* link)
{
    if (inputLink != link)
        XLogger::Xlog (XLOG_WARNING, "XGUIIO::XremoveInputLink: Link object does not match.");

    inputLink = nullptr;
}

//==============================================================================
bool XGUIIO::XisVerticalPositionUsed (int lane) const
{
    return xisLaneUsed (lane, true);
}

bool XGUIIO::XisHorizontalPositionUsed (int lane) const
{
    return xisLaneUsed (lane, false);
}

// Tells whether a link of this point already runs along a lane, which is an x for verticals and a
// y for horizontals. Take a link with the corners (40,10), (40,60), (90,60) and (90,30). Seen from
// its start, the lanes in use are x 40 and y 60; seen from its end, x 90 and y 60.
bool XGUIIO::xisLaneUsed (int lane, bool vertical) const
{
    using namespace XGUIIODetail;

    // A link leaving this point: its first vertical, or its middle horizontal.
    auto leaves = [lane, vertical] (XGUIComponent* c)
    {
        auto* link = asLink (c);

        if (link == nullptr)
            return false;

        // The corner count is tested first, since corners beyond it hold no part of the route; a
        // middle horizontal exists from four corners on.
        return vertical ? link->cornerCount >= 1 && link->cornerX[0] == lane
                        : link->cornerCount >= 4 && link->cornerY[1] == lane;
    };

    // The link arriving here: its last vertical, or its last but one horizontal.
    auto arrives = [lane, vertical] (XGUIComponent* c)
    {
        auto* link = asLink (c);

        // Also the case of a point without an input link: null uses no lane.
        if (link == nullptr)
            return false;

        const int n = link->cornerCount;
        return vertical ? n >= 2 && link->cornerX[n - 1] == lane
                        : n >= 4 && link->cornerY[n - 2] == lane;
    };

    auto anyLeaves = [&leaves] (const juce::Array<XGUIComponent*>& list)
    {
        return std::any_of (list.begin(), list.end(), leaves);
    };

    if (behaviour != 0 && behaviour != 2)
        return anyLeaves (outputLinks) || anyLeaves (inOutSourceLinks);

    return arrives (inputLink) || anyLeaves (inOutDestLinks);
}

//==============================================================================
bool XGUIIO::XhighlightLinkLoop (XGUIComponent* target, bool on, unsigned int stamp)
{
    // An explicit stack instead of recursion: a chain of a thousand boxes must not exhaust
    // the thread's stack. Each frame walks the output points of one view; the link that led
    // to a frame is shown in the loop style when the target is found below it.
    struct Frame
    {
        juce::Array<XGUIIO*> points;
        int pointIndex = 0;
        int linkIndex = 0;
        XGUILink* via = nullptr;
    };

    std::vector<Frame> stack;

    if (behaviour == 1)
    {
        // An output starts with itself alone. Its own box is not stamped here, so the caller does
        // that beforehand.
        stack.push_back ({ { this }, 0, 0, nullptr });
    }
    else
    {
        // Other points let the signal into the box, so the walk goes on from all of the box's
        // outputs.
        auto* own = XgetParentView();

        if (own == nullptr || own->loopStamp == stamp)
            return true;

        own->loopStamp = stamp;

        if (own == target)
            return false;

        stack.push_back ({ own->outputPoints, 0, 0, nullptr });
    }

    while (! stack.empty())
    {
        // This reference is valid only until the push_back at the end of the loop, which may move
        // the frames; nothing uses it after that.
        auto& frame = stack.back();

        if (frame.pointIndex >= frame.points.size())
        {
            stack.pop_back();
            continue;
        }

        auto* point = frame.points[frame.pointIndex];

        if (point == nullptr || frame.linkIndex >= point->outputLinks.size())
        {
            ++frame.pointIndex;
            frame.linkIndex = 0;
            continue;
        }

        // The index moves on before the walk descends, so when the deeper frame is popped this one
        // continues with the following link.
        auto* link = XGUIIODetail::asLink (point->outputLinks[frame.linkIndex++]);
        auto* next = link != nullptr ? link->destinationView : nullptr;

        if (next == nullptr || next->loopStamp == stamp)
            continue;

        // Stamped before descending, so a box reached by two routes is walked once and a ring of
        // links cannot keep the walk going forever.
        next->loopStamp = stamp;

        if (next == target)
        {
            // The frames on the stack are the path to here. For A to B to C with C as target, this
            // link is B to C, and the frame of B holds A to B; the first frame has no link.
            link->XshowLinkLoop (on);

            for (auto& f : stack)
                if (f.via != nullptr)
                    f.via->XshowLinkLoop (on);

            return false;
        }

        stack.push_back ({ next->outputPoints, 0, 0, link });
    }

    return true;
}

// Ties the leaving links to their points again. One failure does not stop the others: it is
// logged, and the result becomes false.
bool XGUIIO::XreConnectGUIIOLinks()
{
    bool ok = true;

    for (auto* list : { &outputLinks, &inOutSourceLinks })
    {
        for (int i = 0; i < list->size(); ++i)
        {
            auto* link = XGUIIODetail::asLink ((*list)[i]);

            if (link == nullptr || ! link->XreConnectGUILinks())
            {
                XLogger::Xlog (XLOG_ERROR, "XGUIIO::XreConnectGUIIOLinks: Error reconnecting GUI link number:" + juce::String (i));
                ok = false;
                continue;
            }

            // A link stored before it was ever routed is routed once both ends are known.
            if (link->routeKind == 0)
            {
                // Routing sets the corners and the position update follows from them, so the two
                // calls must stay in this order.
                link->xautoRouteLink();
                link->XupdatePathPosition();
            }
        }
    }

    return ok;
}

//==============================================================================
void XGUIIO::xlinkCreated (XBaseObject* link, bool inOutForm)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto failure = inOutForm ? "XGUIIO::RUZNewInputAndOutputSourceLinkCreatedHandler: Error adding output GUI link! Data Model or Editor does not exists"
                                   : "XGUIIO::RUZNewOutputSourceLinkCreatedHandler: Error adding output GUI link! Data Model or Editor does not exists";
    auto* editor = XgetGUIEditor();
    auto* linkModel = dynamic_cast<XComponent*> (link);

    if (XgetModelPoint() == nullptr || editor == nullptr || linkModel == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, failure);
        return;
    }

    // A link model without a view type is no error: it gets no view, and nothing is logged.
    if (linkModel->viewObjectID == C_noObjectID)
        return;

    auto* view = xcreateLinkView (linkModel);

    if (view == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, failure);
        return;
    }

    // The view enters the point's list before it is reconnected and shown, so from here on the
    // point owns it and deletes it.
    if (inOutForm)
        XaddInOutSourceLink (view);
    else
        XaddOutputLink (view);

    if (auto* linkView = XGUIIODetail::asLink (view))
        linkView->XreConnectGUILinks();

    view->XinstantiateGUIChildObject();
    editor->XaddChild (view);
}

// Finds the view by its model pointer, takes it out of the editor, detaches it from both points
// and then deletes it. The model is compared but not read.
void XGUIIO::xlinkDeleted (XBaseObject* link, bool inOutForm)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& list = inOutForm ? inOutSourceLinks : outputLinks;

    for (auto* view : list)
    {
        if (view->model != link)
            continue;

        view->XunInstantiateGUIChildObject();
        view->XdisconnectGUIComponent();
        // Changing the list invalidates the loop's iterators, so the method must return right
        // after this match.
        list.removeAllInstancesOf (view);
        delete view;
        return;
    }

    XLogger::Xlog (XLOG_ERROR, inOutForm ? "XGUIIO::RUZInputAndOutputSourceLinkDeletedHandler: Error deleting Output GUI link object!"
                                         : "XGUIIO::RUZOutputSourceLinkDeletedHandler: Error deleting Output GUI link object!");
}

void XGUIIO::RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16, int, juce::uint16, int)
{
    xlinkCreated (link, true);
}

void XGUIIO::RUZNewOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16, int, juce::uint16, int)
{
    xlinkCreated (link, false);
}

void XGUIIO::RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject* link)
{
    xlinkDeleted (link, true);
}

void XGUIIO::RUZOutputSourceLinkDeletedHandler (XBaseObject* link)
{
    xlinkDeleted (link, false);
}

//==============================================================================
void XGUIIO::mouseDown (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())
        return;

    // A plain click selects this point singly; with Ctrl or Command it toggles the point, which is
    // how several are gathered for one drag.
    const bool toggle = e.mods.isCtrlDown() || e.mods.isCommandDown();
    xsendIORequest ([this, toggle] (XGUIIOListener& l)
    {
        l.XguiIOStartSelectRequestHandler();

        if (toggle)
            l.XguiIOToggleSelectRequestHandler (this);
        else
            l.XguiIOSingleSelectRequestHandler (this);

        l.XguiIOEndSelectRequestHandler();
    });
}

// Collects the selected points on the dragged point's side of the box, in list order, and gives
// each its distance from the first one. With inputs 2, 4 and 5 selected the offsets are 0, 2 and
// 3, whichever of them was pressed. The drop applies the same spacing on the other side.
bool XGUIIO::XcollectDraggingPoints()
{
    auto* box = XgetParentView();

    if (box == nullptr || XgetModelPoint() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIIO->mouseDrag : Dragging IO from non Connectivity component! Abort Operation!");
        return false;
    }

    C_draggingPoints.clear();
    const juce::Array<XGUIIO*>* side = nullptr;

    // In/out points sit in the same list as the inputs.
    if (behaviour == 0 || behaviour == 2)
        side = &box->inputPoints;
    else if (behaviour == 1)
        side = &box->outputPoints;
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XgetSelectedIOPointInfo: Error invalid IO Behavior :" + juce::String (behaviour));
        return true;
    }

    int anchor = -1;

    for (int i = 0; i < side->size(); ++i)
    {
        auto* point = (*side)[i];

        if (point == nullptr || ! point->selectState || point->XgetModelPoint() == nullptr)
            continue;

        if (anchor < 0)
            anchor = i;

        point->dragOffset = i - anchor;
        C_draggingPoints.add (point);
    }

    return true;
}

void XGUIIO::xnoteDragPointer (const juce::MouseEvent& e)
{
    // Events of other points must not move the aim of the running drag.
    if (C_aimSource == this)
        C_aimPointer = e.source.getScreenPosition();
}

// Ends any earlier aim first, so its highlights go out. If the container is no component the area
// stays null, and xaimedPoint falls back to the point that was asked.
void XGUIIO::xstartAim (juce::DragAndDropContainer& container)
{
    XendAim();
    C_aimSource = this;
    C_aimArea = dynamic_cast<juce::Component*> (&container);
}

void XGUIIO::mouseDrag (const juce::MouseEvent& e)
{
    xnoteDragPointer (e);

    if (! e.mods.isLeftButtonDown() || C_draggingIO)
        return;

    // Set before the points are collected: if that fails, the following drag events do not try
    // again and log again until the button is released.
    C_draggingIO = true;

    if (! XcollectDraggingPoints())
        return;

    // Repeats the drag event every 50 milliseconds even while the pointer rests.
    beginDragAutoRepeat (50);

    // The drag runs in the canvas's container, so that it reaches the points of other boxes (a
    // container keeps its drag image, and looks for targets, inside its own bounds).
    juce::DragAndDropContainer* container = XgetGUIEditor();

    if (container == nullptr)
        container = this;

    xstartAim (*container);
    // Noted a second time because the call at the top did nothing while this point was not yet the
    // aim's source.
    xnoteDragPointer (e);

    // An empty image of one screen pixel at the canvas's zoom: one canvas unit drawn at 0.3 is
    // no pixel at all, and the framework's fade of the image at the drop cannot be made of it.
    const auto zoom = juce::jmin (1.0f, juce::Component::getApproximateScaleFactorForComponent (dynamic_cast<juce::Component*> (container)));
    // The scale is pixels per canvas unit: at zoom 0.3 the one pixel covers about 3.3 units, which
    // is one screen pixel again. Above zoom 1 the scale stays at 1.
    juce::Image nothing (juce::Image::ARGB, 1, 1, true);
    container->startDragging (juce::var (new XDragAndDropData (XDragAndDropData::C_kindIOPoints, &C_draggingPoints)), this,
                              juce::ScaledImage (nothing, (double) zoom), false);
}

void XGUIIO::mouseUp (const juce::MouseEvent& e)
{
    // The drop follows this release: it is aimed where the button was let go.
    xnoteDragPointer (e);

    if (e.mods.isLeftButtonDown())
        C_draggingIO = false;
}

bool XGUIIO::hitTest (int px, int py)
{
    // The whole rectangle answers to the pointer, whatever shape is painted in it.
    return px >= 0 && px <= width && py >= 0 && py <= height;
}

void XGUIIO::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, width, height);
}

// The drop highlight outranks the selection, and the selection outranks the connected state, so a
// lit destination stays recognisable even when it is selected.
juce::Colour XGUIIO::xpinColour (juce::Colour plain, juce::Colour connected) const
{
    if (dropHighlight)
        return XGUIConstant::C_allowDropIOColour;

    if (selectState)
        return XGUIConstant::C_highlightedIOColour;

    auto* point = XgetModelPoint();
    return point != nullptr && point->connected ? connected : plain;
}

// Picks the path by the model's direction: 0 input, 1 output, 2 in/out. Returns false with nothing
// drawn when there is no model, the direction is another one, or the caller gave null for that
// shape.
bool XGUIIO::xfillPinShape (juce::Graphics& g, const juce::Path* input, const juce::Path* output, const juce::Path* inputOutput,
                            juce::Colour plain, juce::Colour connected)
{
    auto* point = XgetModelPoint();

    if (point == nullptr)
        return false;

    const juce::Path* shape = point->direction == 0 ? input : point->direction == 1 ? output : point->direction == 2 ? inputOutput : nullptr;

    if (shape == nullptr)
        return false;

    g.setColour (xpinColour (plain, connected));
    g.fillPath (*shape);
    return true;
}

void XGUIIO::xpaintPinShape (juce::Graphics& g, const juce::Path* input, const juce::Path* output, const juce::Path* inputOutput,
                             juce::Colour plain, juce::Colour connected)
{
    // The class name is needed here: an unqualified paint would call the override of a derived
    // pin, which may itself have called this method.
    if (! xfillPinShape (g, input, output, inputOutput, plain, connected))
        XGUIIO::paint (g);
}

//==============================================================================
bool XGUIIO::XisDropOkay (const RUZ* other)
{
    auto* own = XgetModelPoint();

    if (own == nullptr || other == nullptr || own->pointType != other->pointType)
        return false;

    switch (own->direction)
    {
        case 0:  return (other->direction == 1 || other->direction == 2) && ! own->connected;
        case 1:  return other->direction == 0 || other->direction == 2;
        // An in/out point takes any number of inputs and in/out partners, but an output only while
        // it has no input link yet.
        case 2:  return ! (other->direction == 1 && inputLink != nullptr);
        default: return false;
    }
}

bool XGUIIO::XisDropParentOkay (XBaseObject* draggedParent, XBaseObject* targetParent)
{
    return draggedParent != targetParent;
}

// Finds the partner of a dragged point that lies the given offset from the first. Dropped on point
// 3, the offsets 0, 2 and 3 lead to points 3, 5 and 6; if the side has entries 0 to 5, the last is
// refused. The result can also be null without a refusal, when the list entry is empty, so callers
// test both.
XGUIIO* XGUIIO::xdestinationFor (int offset, bool& refused)
{
    refused = false;

    if (offset == 0)
        return this;

    auto* box = XgetParentView();
    auto* connectivity = box != nullptr ? dynamic_cast<XConnectivityComponent*> (box->model) : nullptr;

    if (box == nullptr || (behaviour != 0 && behaviour != 1 && behaviour != 2))
    {
        refused = true;
        return nullptr;
    }

    const bool inputs = behaviour == 0 || behaviour == 2;
    const auto& side = inputs ? box->inputPoints : box->outputPoints;
    const int count = connectivity != nullptr ? (inputs ? connectivity->inputCount : connectivity->outputCount) : side.size();
    const int index = XgetPointIndex() + offset;

    if (index < 0 || index > count || index >= side.size())
    {
        refused = true;
        return nullptr;
    }

    return side[index];
}

XGUIIO* XGUIIO::xaimedPoint (const SourceDetails& details, XGUIIO* asked)
{
    auto* area = C_aimArea.getComponent();

    // A drag that was not started through xstartAim, or whose source or area is gone, is judged by
    // the point the framework asked.
    if (C_aimSource == nullptr || details.sourceComponent.get() != C_aimSource.getComponent() || area == nullptr)
        return asked;

    // What the window shows under the pointer, as for a click there: a pin covered by another
    // window of the canvas is not aimed at. Another cable's segment or corner over the port
    // is looked through: the drop takes the port.
    auto* window = area->getTopLevelComponent();
    const juce::ScopedValueSetter<bool> lookingThrough (C_lookingThroughCables, true);

    // The component under the pointer may be a child of a pin, so the search climbs through the
    // parents until it meets a pin or the drag's area. A pin outside that area gives null.
    for (auto* c = window->getComponentAt (window->getLocalPoint (nullptr, C_aimPointer)); c != nullptr && c != area; c = c->getParentComponent())
        if (auto* point = dynamic_cast<XGUIIO*> (c))
            return area->isParentOf (point) ? point : nullptr;

    return nullptr;
}

// Drops the previous aim before testing the new one. The order matters: XisDropTargetFor empties
// the shared destination list, and XendAim needs that list to unlight the previous destinations.
// True means that highlights are now on and a drop or XendAim must follow.
bool XGUIIO::XaimDrag (const SourceDetails& details, XGUIIO* asked)
{
    JUCE_ASSERT_MESSAGE_THREAD
    XendAim();
    auto* aimed = xaimedPoint (details, asked);

    if (aimed == nullptr || ! aimed->XisDropTargetFor (details))
        return false;

    C_aimedPoint = aimed;
    return true;
}

// Aims once more at the moment of release, since the pointer may have moved after the last drag
// event, and drops there. False means nothing was linked.
bool XGUIIO::XdropOnAim (const SourceDetails& details, XGUIIO* asked)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! XaimDrag (details, asked))
        return false;

    // Taken off first: the drop may run a box's loop, in which the drag's end asks again.
    auto* target = C_aimedPoint.getComponent();
    C_aimedPoint = nullptr;
    target->xdropDraggedPoints (details);
    return true;
}

void XGUIIO::XendAim()
{
    // Null when nothing is aimed at or the aimed point has been deleted, so calling this
    // repeatedly does no harm.
    if (auto* lit = C_aimedPoint.getComponent())
        lit->xclearDropHighlights();

    C_aimedPoint = nullptr;
}

// Accepts or refuses the dragged points as a group: one without a fitting partner refuses them
// all. As it goes it fills C_draggingDestPoints, and on success it lights the destinations, so
// this is more than a query.
bool XGUIIO::XisDropTargetFor (const SourceDetails& details)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* data = XDragAndDropData::XfromDescription (details.description);
    C_draggingDestPoints.clear();

    if (! editFlag || data == nullptr || data->dragKind != XDragAndDropData::C_kindIOPoints || XgetParentView() == nullptr)
        return false;

    const auto& dragged = C_draggingPoints;

    if (! dragged.isEmpty())
    {
        // Testing the first point's owner is enough, because XcollectDraggingPoints takes them
        // from a single box.
        auto* first = dragged.getFirst();
        auto* firstParent = first->XgetModelPoint() != nullptr ? const_cast<XBaseObject*> (first->XgetModelPoint()->parent) : nullptr;
        auto* ownParent = XgetModelPoint() != nullptr ? const_cast<XBaseObject*> (XgetModelPoint()->parent) : nullptr;

        if (! XisDropParentOkay (firstParent, ownParent))
            return false;
    }

    for (auto* d : dragged)
    {
        bool refused = false;
        // The same lookup is repeated at the drop, so the lit points and the linked points agree.
        auto* destination = xdestinationFor (d->dragOffset, refused);

        if (refused || destination == nullptr || destination == d)
        {
            C_draggingDestPoints.clear();
            return false;
        }

        const bool bothInOut = d->behaviour == 2 && destination->behaviour == 2;
        const bool accepted = bothInOut ? (d->XisDropOkay (destination->XgetModelPoint()) && destination->XisDropOkay (d->XgetModelPoint()))
                                        : (destination->XisDropOkay (d->XgetModelPoint()) && d->XisDropOkay (destination->XgetModelPoint()));

        if (! accepted)
        {
            C_draggingDestPoints.clear();
            return false;
        }

        C_draggingDestPoints.add (destination);
    }

    dropHighlight = true;
    repaint();

    for (auto* destination : C_draggingDestPoints)
    {
        destination->dropHighlight = true;
        destination->repaint();
    }

    return true;
}

void XGUIIO::xclearDropHighlights()
{
    dropHighlight = false;
    repaint();

    for (auto* destination : C_draggingDestPoints)
    {
        destination->dropHighlight = false;
        destination->repaint();
    }

    C_draggingDestPoints.clear();
}

// Makes the links of a drop as one undo step, unless the first pairing would close a signal loop.
// In that case the loop is lit while the warning is shown, and nothing is linked.
void XGUIIO::xdropDraggedPoints (const SourceDetails& details)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* data = XDragAndDropData::XfromDescription (details.description);
    auto* box = XgetParentView();

    if (! editFlag || data == nullptr || data->dragKind != XDragAndDropData::C_kindIOPoints || box == nullptr)
    {
        xclearDropHighlights();
        return;
    }

    // Works on a copy, so changes to the shared list during the warning or the link creation do
    // not disturb the loop below.
    auto dragged = C_draggingPoints;
    box->XtriggerContainerMultiObjectUndo (true);
    bool loopRefused = false;

    if ((behaviour == 0 || behaviour == 1) && ! dragged.isEmpty())
    {
        auto* other = dragged.getFirst()->XgetParentView();
        // Sorted by signal flow and not by drag direction: dragging an output of A onto an input
        // of B, or that input onto the output, gives B as destination and A as source. A loop
        // would arise if A can already be reached from B.
        auto* destinationView = behaviour == 0 ? box : other;
        auto* sourceView = behaviour == 0 ? other : box;
        auto* destinationModel = destinationView != nullptr ? dynamic_cast<XConnectivityComponent*> (destinationView->model) : nullptr;
        const auto stamp = XnextLoopStamp();

        if (destinationModel != nullptr && sourceView != nullptr
            && ! destinationModel->XcheckLinkLoop (sourceView->model, true, stamp))
        {
            loopRefused = true;

            if (destinationView->loopStamp != stamp)
            {
                // The box is stamped here because the walk from an output does not stamp its
                // starting box. The outputs share one stamp, so boxes already searched from one
                // are not searched again from the next.
                destinationView->loopStamp = stamp;

                // With both ends on the same box there is no existing link to light.
                if (destinationView != sourceView)
                    for (auto* point : destinationView->outputPoints)
                        if (point != nullptr && ! point->XhighlightLinkLoop (sourceView, true, stamp))
                            break;
            }

            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XGUIIODetail::signalLoopLiteral));
            // Runs after the warning and takes the loop style off again. It needs a new stamp,
            // because the boxes still carry the old one and would be passed over.
            destinationView->XcheckLinkLoop (sourceView, false, XnextLoopStamp());
        }
    }

    if (! loopRefused)
    {
        box->XtriggerContainerAutoSelectNewComponent (true);

        int targetY = 0, firstY = 0, unusedX = 0;
        XgetContainerBasedPosition (unusedX, targetY);

        if (! dragged.isEmpty())
            dragged.getFirst()->XgetContainerBasedPosition (unusedX, firstY);

        const bool targetIsOutput = behaviour == 1;
        // True when the source end lies above the destination end, whichever was dragged. With
        // outputs dragged from y 100 onto an input at y 200, three points are linked in the order
        // 2, 1, 0; from y 300 the order is 0, 1, 2.
        const bool backwards = (targetY < firstY && targetIsOutput) || (firstY < targetY && ! targetIsOutput);

        for (int n = 0; n < dragged.size(); ++n)
        {
            auto* d = dragged[backwards ? dragged.size() - 1 - n : n];
            bool refused = false;
            auto* destination = xdestinationFor (d->dragOffset, refused);

            // A point without a partner is skipped, and the remaining ones are still linked.
            if (destination != nullptr && ! refused)
                destination->XhandleDropItem (d);
        }

        box->XtriggerContainerAutoSelectNewComponent (false);
    }

    // Closed on the refused path too, since the undo group was opened before the loop check.
    box->XtriggerContainerMultiObjectUndo (false);
    xclearDropHighlights();
}

// Links one dragged point with this one, always from source to destination. Output 3 of component
// 12 and input 1 of component 20 give the arguments 12, 3, 20, 1, whichever of the two was
// dragged. The source's behaviour picks the form: 1 makes an output link, 2 an in/out link.
void XGUIIO::XhandleDropItem (XGUIIO* dragged)
{
    if (dragged == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIIO->XhandleDropItem : Cannot create link");
        return;
    }

    auto idOf = [] (XGUIIO* p) { auto* m = p->XgetModelPoint(); return m != nullptr ? m->XgetOwnerComponentID() : (juce::uint16) 0; };
    const int a = behaviour, b = dragged->behaviour;
    auto invalid = [] { XLogger::Xlog (XLOG_ERROR, "XGUIIO->XhandleDropItem : Invalid Drop IO type. Add aborted!"); };

    auto outputLink = [&] (XGUIIO* from, XGUIIO* to)
    {
        from->XcreateNewOutputLink (idOf (from), from->XgetPointIndex(), idOf (to), to->XgetPointIndex());
    };

    auto inOutLink = [&] (XGUIIO* from, XGUIIO* to)
    {
        from->xcreateNewInputAndOutputSourceLink (idOf (from), from->XgetPointIndex(), idOf (to), to->XgetPointIndex());
    };

    switch (a)
    {
        case 1:
            if (b == 0 || b == 2) outputLink (this, dragged);
            else invalid();
            return;

        case 0:
            if (b == 1) outputLink (dragged, this);
            else if (b == 2) inOutLink (dragged, this);
            else invalid();
            return;

        case 2:
            if (b == 0) inOutLink (this, dragged);
            else if (b == 1) outputLink (dragged, this);
            else if (b == 2) inOutLink (dragged, this);
            else invalid();
            return;

        default:
            invalid();
            return;
    }
}
