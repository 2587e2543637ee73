/*
 * Presents Dante routing as receive and transmit labels with a grid between them, and turns
 * clicks, drops and link removals into commands for the mapped units. A click on a grid bar asks
 * the listeners for the point belonging to that canvas position and hands it to XhandleDropItem,
 * which decides which side transmits. A new subscription is first marked in the receive channel's
 * model and drawn as a pending square, until the real link connects and clears it. Hovering works
 * through the models too: the highlighted flag is set there and announced by a change message, so
 * the bars, labels and links needn't know one another.
 */
#include "gui/schematic/XGUISystemDanteConnectionDetail.h"

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/core/XConnectivityComponent.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XSystemIO.h"
#include "model/project/XSystemLink.h"
#include "net/dante/XDanteRefusals.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

using C = XGUIConstant;

namespace XGUIDanteDetail
{
    constexpr int rateMismatchLiteral = 220;

    XSystemDanteConnectionDetailIO* channelOf (XBaseObject* object)
    {
        return dynamic_cast<XSystemDanteConnectionDetailIO*> (object);
    }

    // A channel's device is its parent object. A null channel, or a parent of another kind, gives
    // null, so callers can pass on an unchecked result of channelOf.
    XDanteConnectionDetailDevice* deviceOf (const XSystemDanteConnectionDetailIO* channel)
    {
        return channel != nullptr ? const_cast<XDanteConnectionDetailDevice*> (dynamic_cast<const XDanteConnectionDetailDevice*> (channel->parent))
                                  : nullptr;
    }

    RUZ* pointAt (const juce::Array<RUZ*>& points, int index)
    {
        // Negative and too large indexes both give null, so an index taken from a link can be
        // passed in unchecked.
        return juce::isPositiveAndBelow (index, points.size()) ? points[index] : nullptr;
    }
}

//==============================================================================
XGUISystemDanteConnectionDetailIO::XGUISystemDanteConnectionDetailIO (XComponent* m)
    : XGUISystemIO (m)
{
}

XGUISystemDanteConnectionDetailIO::~XGUISystemDanteConnectionDetailIO()
{
    // A view deleted under the cursor may get no mouseExit, so it has to leave the filter here or
    // the filter would go on calling it.
    XMouseMoveEventFilter::XremoveListenerIfAny (this);

    if (pendingSquare != nullptr)
        removeChildComponent (pendingSquare.get());

    pendingSquare.reset();
}

void XGUISystemDanteConnectionDetailIO::XclearPendingLinkIndicator (XBaseObject* point)
{
    // The marker is cleared in the model, not in a view, so this can be called for an object that
    // is no channel or is null; nothing happens then.
    if (auto* channel = XGUIDanteDetail::channelOf (point))
        channel->XclearPendingSubscription();
}

void XGUISystemDanteConnectionDetailIO::XsetHover (XBaseObject* point, bool on)
{
    auto* channel = XGUIDanteDetail::channelOf (point);

    // An unchanged state sends no message, which spares the listeners needless work while the
    // mouse moves within one cell.
    if (channel == nullptr || channel->highlighted == on)
        return;

    channel->highlighted = on;
    channel->sendSynchronousChangeMessage();
}

juce::Point<int> XGUISystemDanteConnectionDetailIO::XgetCanvasPosition (juce::Point<int> local) const
{
    // Adds up the offsets of box, point and cursor: a box at 200,50, a point at 10,30 and a local
    // position of 4,2 give 214,82. Without a parent box the local position comes back unchanged.
    if (auto* box = XgetParentView())
        return { box->x + x + local.x, box->y + y + local.y };

    return local;
}

//==============================================================================
void XGUISystemDanteConnectionDetailIO::XobtainDataFromModel()
{
    auto* channel = XGUIDanteDetail::channelOf (model);

    // Pending squares belong to receive bars, the grid points with direction 0; the others go
    // straight to the base class.
    if (layoutOrientation == C_grid && channel != nullptr && channel->direction == 0)
    {
        // The marker is both flag and position. Below 1 nothing is pending; otherwise it is the
        // square's x within the bar, so 120 draws it from 120 to 132.
        const int p = channel->pendingSubscriptionMarker;

        if (p < 1)
        {
            if (pendingSquare != nullptr)
                removeChildComponent (pendingSquare.get());

            pendingSquare.reset();
        }
        else
        {
            juce::Path square;
            square.addRoundedRectangle ((float) p, 0.0f, 12.0f, 12.0f, 4.0f);

            // A square that already exists just gets the new path, keeping its colour, cursor and
            // place among the children.
            if (pendingSquare != nullptr)
                pendingSquare->setPath (square);
            else
            {
                pendingSquare = std::make_unique<juce::DrawablePath>();
                pendingSquare->setFill (juce::FillType (C::C_danteConnectionLinkInProgressColour));
                pendingSquare->setStrokeThickness (1.0f);
                // The square takes the clicks that fall on it, so they don't reach the bar beneath
                // and ask for the same subscription again.
                pendingSquare->setInterceptsMouseClicks (true, false);
                pendingSquare->setMouseCursor (juce::MouseCursor::PointingHandCursor);
                pendingSquare->setPath (square);
                addAndMakeVisible (pendingSquare.get());
                pendingSquare->toFront (false);
            }
        }
    }

    XGUIIO::XobtainDataFromModel();
}

void XGUISystemDanteConnectionDetailIO::XinstantiateGUIChildObject()
{
    if (layoutOrientation == C_grid)
    {
        XGUIIO::XinstantiateGUIChildObject();
        return;
    }

    // Labels show no links, so those already built are deleted. The lists are copied and emptied
    // first, so a link that looks at them from its destructor finds them empty and can't disturb
    // the loop.
    auto built = outputLinks;
    built.addArray (inOutSourceLinks);
    outputLinks.clear();
    inOutSourceLinks.clear();

    for (auto* link : built)
        delete link;
}

bool XGUISystemDanteConnectionDetailIO::XisDropOkay (const RUZ* other)
{
    if (! XGUIIO::XisDropOkay (other))
        return false;

    // A receive channel takes one subscription.
    return behaviour != 0 || connectionNames.isEmpty();
}

// Sorts the two points into transmitter and receiver, marks the receiver as pending, checks sample
// rates and names, and sends the subscription if nothing speaks against it. A refusal after the
// marker is set has to clear it again, or the square would stay without a subscription behind it.
void XGUISystemDanteConnectionDetailIO::XhandleDropItem (XGUIIO* other)
{
    using namespace XGUIDanteDetail;
    auto* own = channelOf (model);
    auto* otherView = dynamic_cast<XGUISystemDanteConnectionDetailIO*> (other);

    if (own == nullptr || otherView == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUISystemDanteConnectionDetailIO::XhandleDropItem: Invalid IO point");
        return;
    }

    XGUISystemDanteConnectionDetailIO* transmitter = nullptr;
    XGUISystemDanteConnectionDetailIO* receiver = nullptr;

    // Only this point's direction is looked at, and the other point is taken for the opposite
    // side. Callers therefore have to pass a point from across the grid.
    if (own->direction == 1)
    {
        transmitter = this;
        receiver = otherView;
    }
    else if (own->direction == 0)
    {
        transmitter = otherView;
        receiver = this;
    }
    else
        return;

    auto* transmitChannel = channelOf (transmitter->model);
    auto* receiveChannel = channelOf (receiver->model);
    auto* transmitDevice = deviceOf (transmitChannel);
    auto* receiveDevice = deviceOf (receiveChannel);

    // Tested before the marker is set, so leaving here needs no clean-up.
    if (transmitDevice == nullptr || receiveDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUISystemDanteConnectionDetailIO::XhandleDropItem: Error obtaining IO information. Dante Config Abort!");
        return;
    }

    // The square marks the subscription until the units report it.
    int position = transmitter->x;

    // A transmit label's x counts within its own container, so it is converted first; a grid bar's
    // x can be used as it is. The y result is dropped because the marker holds a column only.
    if (transmitter->layoutOrientation == C_transmitLabel)
    {
        int cy = 0;
        transmitter->XgetContainerBasedPosition (position, cy);
    }

    receiveChannel->pendingSubscriptionMarker = position;
    receiveChannel->sendSynchronousChangeMessage();

    auto* transmitUnit = transmitDevice->mappedUnit;
    auto* receiveUnit = receiveDevice->mappedUnit;

    if (transmitUnit != nullptr && receiveUnit != nullptr)
    {
        const auto t = transmitUnit->XgetDanteDeviceSRate();
        const auto r = receiveUnit->XgetDanteDeviceSRate();

        // A rate of 0 counts as unknown and doesn't block: 48000 against 0 goes on, 48000 against
        // 96000 is refused.
        if (t != 0 && r != 0 && t != r)
        {
            XLogger::Xlog (XLOG_ERROR, "XGUISystemDanteConnectionDetailIO::XhandleDropItem: mismatch on sampling rate :"
                                       + juce::String (t) + "->" + juce::String (r));
            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (rateMismatchLiteral) + juce::String (t) + " -- " + juce::String (r));
            // Either point may be the receiver, depending on which was dropped on which, so both
            // are cleared instead of working it out again.
            XclearPendingLinkIndicator (model);
            XclearPendingLinkIndicator (other->model);
            return;
        }
    }

    const int transmitIndex = transmitChannel->pointNumber;
    const int receiveIndex = receiveChannel->pointNumber;
    const auto deviceName = transmitUnit != nullptr ? transmitUnit->XgetDanteDeviceName() : juce::String();
    const auto channelName = transmitUnit != nullptr ? transmitUnit->XgetDanteTransmitChannelName (transmitIndex) : juce::String();

    // A name another device carries now would bring that device's audio: nothing is sent.
    if (transmitUnit != nullptr && receiveUnit != nullptr)
    {
        // The form is channel@device, for example "Left@Stage". It is passed to the name check
        // only if the receiver holds exactly this subscription already; otherwise the check gets
        // an empty string.
        const auto subscription = channelName + "@" + deviceName;
        const auto held = receiveUnit->XgetDanteReceiveConnectionName (receiveIndex) == subscription ? subscription : juce::String();

        if (const auto why = transmitUnit->XwhyDanteNameReachesAnother (held); why.isNotEmpty())
        {
            XclearPendingLinkIndicator (model);
            XclearPendingLinkIndicator (other->model);
            // The receiving side is named in the refusal, since its channel is the one that stays
            // without the subscription.
            XDanteRefusals::XtellChannelRefused (receiveUnit->XgetDanteDeviceName(), receiveIndex, DANTE_CHANNEL_RX_CONNECTION, why);
            return;
        }
    }

    XDanteConnectionDetailDevice::XconfigConnectDeviceReceiveChannel (receiveUnit, receiveIndex, deviceName, channelName);
}

//==============================================================================
void XGUISystemDanteConnectionDetailIO::RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex,
                                                                                      juce::uint16 destinationID, int destinationIndex)
{
    // Here and in the three handlers below, link events are passed on for grid points alone.
    // Labels drop their link views in XinstantiateGUIChildObject, and passing these on would let
    // the base class handle links they don't show.
    if (layoutOrientation == C_grid)
        XGUIIO::RUZNewInputAndOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
}

void XGUISystemDanteConnectionDetailIO::RUZNewOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex,
                                                                              juce::uint16 destinationID, int destinationIndex)
{
    if (layoutOrientation == C_grid)
        XGUIIO::RUZNewOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
}

void XGUISystemDanteConnectionDetailIO::RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject* link)
{
    if (layoutOrientation == C_grid)
        XGUIIO::RUZInputAndOutputSourceLinkDeletedHandler (link);
}

void XGUISystemDanteConnectionDetailIO::RUZOutputSourceLinkDeletedHandler (XBaseObject* link)
{
    if (layoutOrientation == C_grid)
        XGUIIO::RUZOutputSourceLinkDeletedHandler (link);
}

void XGUISystemDanteConnectionDetailIO::RUZClearDanteConnectionName()
{
    JUCE_ASSERT_MESSAGE_THREAD
    connectionNames.clear();
    repaint();
}

// Names collect one per line: "A" followed by "B" gives two lines, which the receive label's
// tooltip shows as they are. A caller replacing the names has to call RUZClearDanteConnectionName
// first.
void XGUISystemDanteConnectionDetailIO::RUZAddDanteConnectionName (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    connectionNames = connectionNames.isEmpty() ? name : connectionNames + "\n" + name;
    repaint();
}

//==============================================================================
bool XGUISystemDanteConnectionDetailIO::XisDropTargetFor (const SourceDetails& details)
{
    // Grid bars are operated by clicks, so drops are accepted on labels only.
    return layoutOrientation != C_grid && XGUIIO::XisDropTargetFor (details);
}

void XGUISystemDanteConnectionDetailIO::paint (juce::Graphics& g)
{
    if (layoutOrientation == C_grid)
    {
        g.fillAll (C::C_danteViewConnectionDetailIOColour);
        return;
    }

    auto* channel = XGUIDanteDetail::channelOf (model);
    const juce::Path* shape = channel == nullptr ? nullptr
                            : channel->direction == 1 ? C::C_danteDetailTransmitPath
                            : channel->direction == 0 ? C::C_danteDetailReceivePath : nullptr;

    // Reached without a channel or with a direction other than 0 and 1. Past this block channel
    // can't be null, which the colour choice below relies on.
    if (shape == nullptr)
    {
        g.setColour (selectState ? juce::Colours::red : juce::Colours::white);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
        return;
    }

    juce::Colour colour = C::C_danteConnectionIOColour;

    // The order is the priority: a drop in progress hides the hover colour, hover hides selection,
    // and selection hides the connected state.
    if (dropHighlight)
        colour = C::C_danteConnectionIOHighlightColour;
    else if (channel->highlighted)
        colour = juce::Colours::red;
    else if (selectState)
        colour = C::C_danteConnectionIOHighlightColour;
    else if (channel->connected)
        colour = C::C_datneConnectionIOConnectedColour;

    g.setColour (colour);
    g.fillPath (*shape);

    if (channel->direction == 0 && connectionNames.isNotEmpty())
    {
        const float w = (float) width, h = (float) height;
        g.setColour (juce::Colours::lightgrey);
        // The arrow runs leftwards from the right edge: at 30 by 12 it goes from 30,6 to 10,6,
        // with a head 6 wide and 10 long.
        g.drawArrow ({ w, h / 2.0f, w / 3.0f, h / 2.0f }, 1.0f, h / 2.0f, w / 3.0f);
    }
}

XGUISystemDanteConnectionDetailIO* XGUISystemDanteConnectionDetailIO::xlocate (juce::Point<int> canvas)
{
    XBaseObject* found = nullptr;
    // The listeners deliver their answer through the captured reference, so they have to run
    // before xsendIORequest returns. If none finds a point, found stays null.
    xsendIORequest ([this, canvas, &found] (XGUIIOListener& l) { l.XguiIODanteLocateIOObjectRequestHandler (this, canvas.x, canvas.y, found); });
    return dynamic_cast<XGUISystemDanteConnectionDetailIO*> (found);
}

void XGUISystemDanteConnectionDetailIO::mouseDown (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (layoutOrientation != C_grid)
    {
        XGUIIO::mouseDown (e);
        return;
    }

    if (XGUIDanteDetail::channelOf (model) == nullptr)
        return;

    XBaseObject* found = nullptr;
    const auto canvas = XgetCanvasPosition (e.getPosition());
    xsendIORequest ([this, canvas, &found] (XGUIIOListener& l) { l.XguiIODanteLocateIOObjectRequestHandler (this, canvas.x, canvas.y, found); });

    // A click in a cell ends in the same method as a dropped label, so the marker and the checks
    // are shared. An empty spot does nothing.
    if (auto* point = dynamic_cast<XGUIIO*> (found))
        XhandleDropItem (point);
}

void XGUISystemDanteConnectionDetailIO::mouseDrag (const juce::MouseEvent& e)
{
    xnoteDragPointer (e);

    if (layoutOrientation == C_grid || ! e.mods.isLeftButtonDown() || C_draggingIO)
        return;

    // Set before the points are collected, so the drag events that keep coming neither start a
    // second drag nor repeat a collection that failed.
    C_draggingIO = true;

    if (! XcollectDraggingPoints())
        return;

    // The names of the other side lie in another editor: the drag belongs to the outermost
    // container above this point (the Dante view holding both sides), so the drop is looked
    // for in all of it. Held by this point's own editor, it looked only inside that editor and
    // never reached a name of the other side; an image on the desktop instead made a window of
    // its own, which the window system could end the drag through and which could outlive the
    // program's windows.
    juce::DragAndDropContainer* container = this;

    // The walk goes on to the top instead of stopping at the first container, so the last match,
    // the outermost one, remains. This point itself is the fallback.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* outer = dynamic_cast<juce::DragAndDropContainer*> (parent))
            container = outer;

    xstartAim (*container);
    xnoteDragPointer (e);
    container->startDragging (juce::var (new XDragAndDropData (XDragAndDropData::C_kindIOPoints, &C_draggingPoints)), this,
                              juce::ScaledImage(), false);
}

//==============================================================================
void XGUISystemDanteConnectionDetailIO::xhover (XGUISystemDanteConnectionDetailIO* found)
{
    // The old point is switched off before the new one is switched on, so passing the same point
    // again still leaves it highlighted.
    if (hoveredPoint != nullptr)
        XsetHover (hoveredPoint->model, false);

    hoveredPoint = found;

    if (found != nullptr)
        XsetHover (found->model, true);
}

void XGUISystemDanteConnectionDetailIO::mouseEnter (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (layoutOrientation != C_grid)
        return;

    // The bar under the cursor is highlighted as well as the point found for that position, so
    // both sides of the cell stand out.
    XsetHover (model, true);

    if (auto* found = xlocate (XgetCanvasPosition (e.getPosition())); found != nullptr && found != hoveredPoint.getComponent())
        xhover (found);

    // From here until mouseExit the filter can report moves to XmouseFilterEventHandler, so the
    // two calls have to stay paired.
    XMouseMoveEventFilter::XgetInstance()->XaddListener (this);
}

void XGUISystemDanteConnectionDetailIO::mouseMove (const juce::MouseEvent& e)
{
    if (layoutOrientation != C_grid)
        return;

    const auto canvas = XgetCanvasPosition (e.getPosition());
    // The move is posted to the filter instead of being looked up here. Canvas coordinates are
    // sent because the handler passes them to xlocate without converting them.
    XMouseMoveEventFilter::XgetInstance()->XpostEvent (QUELTO_MOUSE_EVENT_MOVE_RESIZE, canvas.x, canvas.y, 0, 0);
}

void XGUISystemDanteConnectionDetailIO::XmouseFilterEventHandler (QueltoMouseEventType, int a, int b, int, int)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* found = xlocate ({ a, b });

    // Moves within one cell find the same point and change nothing.
    if (found != hoveredPoint.getComponent())
        xhover (found);
}

void XGUISystemDanteConnectionDetailIO::mouseExit (const juce::MouseEvent&)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (layoutOrientation != C_grid)
        return;

    // Reads the singleton directly and accepts null, as there is nothing to leave when no filter
    // exists.
    if (auto* filter = XMouseMoveEventFilter::C_Singleton)
    {
        // A move still waiting could highlight a point again after the cursor has left, so it is
        // cancelled before the highlights are cleared below.
        filter->XcancelEvent();
        filter->XremoveListener (this);
    }

    XsetHover (model, false);
    xhover (nullptr);
}

juce::String XGUISystemDanteConnectionDetailIO::getTooltip()
{
    return layoutOrientation == C_receiveLabel ? connectionNames : juce::String();
}

//==============================================================================
XGUISystemDanteConnectionDetailLink::XGUISystemDanteConnectionDetailLink (XComponent* m)
    : XGUISystemLink (m)
{
}

void XGUISystemDanteConnectionDetailLink::xsetFillColour (juce::Colour colour, float thickness)
{
    setFill (juce::FillType (colour));
    setStrokeFill (juce::FillType (colour));
    setStrokeThickness (thickness);
    repaint();
}

void XGUISystemDanteConnectionDetailLink::xapplyDanteFill()
{
    // A link whose removal has been requested keeps the in-progress colour for as long as
    // removalPending is set in its model.
    if (auto* link = dynamic_cast<XSystemDanteConnectionDetailLink*> (model))
        xsetFillColour (link->removalPending != 0 ? C::C_danteConnectionLinkInProgressColour : C::C_danteConnectionLinkColour, 1.0f);
}

void XGUISystemDanteConnectionDetailLink::XobjectInitialize()
{
    XGUILink::XobjectInitialize();
    // Follows the base initialisation, so the Dante colours replace any that it sets.
    xapplyDanteFill();
    setStrokeThickness (1.0f);
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void XGUISystemDanteConnectionDetailLink::XrefreshGUIObject()
{
    xapplyDanteFill();
    XGUILink::XrefreshGUIObject();
}

void XGUISystemDanteConnectionDetailLink::XupdatePathPosition()
{
    if (sourceView == nullptr || destinationView == nullptr)
        return;

    // The indexes are read from the model again, so a link that has moved to another channel is
    // drawn at its new crossing.
    if (auto* link = XgetModelLink())
    {
        sourcePointIndex = link->sourceIndex;
        destinationPointIndex = link->destinationIndex;
    }

    auto* source = juce::isPositiveAndBelow (sourcePointIndex, sourceView->outputPoints.size()) ? sourceView->outputPoints[sourcePointIndex] : nullptr;
    auto* destination = juce::isPositiveAndBelow (destinationPointIndex, destinationView->inputPoints.size()) ? destinationView->inputPoints[destinationPointIndex] : nullptr;

    // If either end is missing, the failure is logged and the square keeps its previous path.
    if (source == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XgetOutputPointContainerStartPosition: Error getting Output Point index:" + juce::String (sourcePointIndex));
        return;
    }

    if (destination == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XgetInputPointContainerStartPosition: Error getting input Point index:" + juce::String (destinationPointIndex));
        return;
    }

    juce::Path square;
    // The square lies where the column of the source crosses the row of the destination: a source
    // box at x 200 with a point at 40, and a destination box at y 100 with a point at 24, give
    // 240,124.
    square.addRoundedRectangle ((float) (sourceView->x + source->x), (float) (destinationView->y + destination->y),
                                (float) C_squareSize, (float) C_squareSize, 4.0f);
    setPath (square);
}

bool XGUISystemDanteConnectionDetailLink::XreConnectGUILinks()
{
    // The base class connects the ends first. If that fails, the pending square stays, because no
    // link is there yet to take its place.
    const bool connected = XGUILink::XreConnectGUILinks();

    // Once the subscription shows, the receive bar's pending square goes.
    if (connected && destinationView != nullptr && juce::isPositiveAndBelow (destinationPointIndex, destinationView->inputPoints.size()))
        if (auto* bar = dynamic_cast<XGUISystemDanteConnectionDetailIO*> (destinationView->inputPoints[destinationPointIndex]))
            XGUISystemDanteConnectionDetailIO::XclearPendingLinkIndicator (bar->model);

    return connected;
}

void XGUISystemDanteConnectionDetailLink::XsetSelectState (bool selected)
{
    // Compared before the base call, which may already change selectState; afterwards the
    // difference would be lost.
    const bool changed = selected != selectState;
    XGUISystemLink::XsetSelectState (selected);

    if (changed)
        xsetFillColour (wholeLinkSelected ? C::C_highlightedLinkColour : C::C_networkLinkColour, wholeLinkSelected ? 4.0f : 1.0f);
}

// Press and drag are left empty so that the base class's link handling doesn't start; a click
// takes effect on release, in mouseUp.
void XGUISystemDanteConnectionDetailLink::mouseDown (const juce::MouseEvent&) {}
void XGUISystemDanteConnectionDetailLink::mouseDrag (const juce::MouseEvent&) {}
// The whole bounds react to the mouse, including the small areas outside the rounded corners.
bool XGUISystemDanteConnectionDetailLink::hitTest (int, int) { return true; }

// Clicking a square asks the receiving unit to drop the subscription. The link is not deleted
// here, just marked as being removed.
void XGUISystemDanteConnectionDetailLink::mouseUp (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! e.mods.isLeftButtonDown())
        return;

    auto* link = dynamic_cast<XSystemDanteConnectionDetailLink*> (model);
    auto* destination = link != nullptr ? dynamic_cast<XConnectivityComponent*> (link->destinationComponent) : nullptr;
    const int d = link != nullptr ? (int) link->destinationIndex : -1;
    // With no link, d is -1; it passes the count test, but pointAt would turn it into null. The
    // index is checked against inputCount and against the size of the array.
    auto* channel = destination != nullptr && d < destination->inputCount
                  ? XGUIDanteDetail::channelOf (XGUIDanteDetail::pointAt (destination->inputPoints, d)) : nullptr;
    auto* device = XGUIDanteDetail::deviceOf (channel);

    // Each lookup above hands null on to the next, so this one test covers a missing link,
    // destination, channel or device. Below it link can't be null.
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUISystemDanteConnectionDetailLink::mouseUp: Cannot obtain dante information to remove link. Abort!");
        return;
    }

    // The command goes out only if a Dante capable unit is mapped to the device; the marking below
    // happens in either case.
    if (auto* unit = device->mappedUnit; unit != nullptr && unit->XisDanteCapable())
        unit->XconfigClearDeviceReceiveChannel (d);

    link->removalPending = 1;
    link->sendSynchronousChangeMessage();
}

void XGUISystemDanteConnectionDetailLink::xhoverEnds (bool on)
{
    auto* link = XgetModelLink();

    if (link == nullptr)
        return;

    // With behavior 1 the source index counts among the source's input points, otherwise among its
    // outputs. Looking in the wrong list would highlight an unrelated channel.
    if (auto* source = dynamic_cast<XConnectivityComponent*> (link->sourceComponent))
        XGUISystemDanteConnectionDetailIO::XsetHover (
            XGUIDanteDetail::pointAt (link->behavior == 1 ? source->inputPoints : source->outputPoints, link->sourceIndex), on);

    if (auto* destination = dynamic_cast<XConnectivityComponent*> (link->destinationComponent))
        XGUISystemDanteConnectionDetailIO::XsetHover (XGUIDanteDetail::pointAt (destination->inputPoints, link->destinationIndex), on);
}

// Entering and leaving look up the ends in the same way, so leaving switches off the two channels
// that entering switched on, as long as the link's indexes haven't changed in between.
void XGUISystemDanteConnectionDetailLink::mouseEnter (const juce::MouseEvent&) { xhoverEnds (true); }
void XGUISystemDanteConnectionDetailLink::mouseExit (const juce::MouseEvent&)  { xhoverEnds (false); }
