/*
 * Shows one wire between two point views on the canvas, as a drawn route or, in tag mode, as two
 * short stubs with labels. Route data is copied from the model link, completed by the automatic
 * router when it has no shape yet, turned into a path, and written back after routing or a move.
 * Corners alternate: the first and last segments are horizontal, and corner 0 to 1 is vertical. So
 * routeKind 1 has no corners, 2 has two and 3 has four, and code that changes one of routeKind and
 * cornerCount must change the other. Mouse input sets the corner flags first and then sends
 * selection, drag and delete requests to the listeners. The drag flags are static and so shared
 * between links.
 */
#include "gui/schematic/XGUILink.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XLink.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

// True while a corner or split drag is running on some link. mouseDrag then forwards offsets
// instead of trying to start a split.
bool XGUILink::C_splittingLink = false;
// Set when a press lands on a corner. Together with C_splittingLink it makes XupdatePathPosition
// move the existing thumbs along with the route.
bool XGUILink::C_movingSingleCorner = false;
// The last parent found not to be a drawable composite, kept to spare the cast on later calls. As
// a SafePointer it turns null when that parent is deleted, so a later component at the same
// address isn't mistaken for it.
juce::Component::SafePointer<juce::Component> XGUILink::C_plainParent;
// The link that set the static drag flags. The destructor compares it with this, so that deleting
// some other link leaves a running drag alone.
XGUILink* XGUILink::C_dragStateOwner = nullptr;

namespace XGUILinkDetail
{
    constexpr int deleteItem = 40, breakIntoTagItem = 110, resumeWireItem = 111;
    constexpr int deleteLabel = 89, breakIntoTagLabel = 887, resumeWireLabel = 888;
    constexpr int tagNameTitleLiteral = 430, tagNamePromptLiteral = 431, tagNameUsedLiteral = 432;
    constexpr QueltoPropertyID tagNameProperty = 199;
    // Distances in canvas units, inclusive on both sides. With a corner at (100, 50), a press at
    // (105, 47) takes the corner and one at (106, 50) does not.
    constexpr int segmentTolerance = 3, cornerTolerance = 5;

    // Accepts the bounds in either order and excludes both: 5 lies between 10 and 0, but 10 does
    // not.
    bool strictlyBetween (int v, int a, int b) { return juce::jmin (a, b) < v && v < juce::jmax (a, b); }
    // Includes both bounds and needs a <= b: within (5, 10, 0) is false.
    bool within (int v, int a, int b)          { return a <= v && v <= b; }

    /** The model point a link starts at, or null. */
    RUZ* sourcePoint (const XLink* link)
    {
        // The cast gives null for a missing component as well as for one that has no connection
        // points, so both cases end in the same null result.
        auto* component = link != nullptr ? dynamic_cast<XConnectivityComponent*> (link->sourceComponent) : nullptr;

        if (component == nullptr)
            return nullptr;

        // Behaviour 0 means that the wire leaves an output. Other values start at a point kept in
        // the input list, which is also where in/out points are found.
        const auto& list = link->behavior == 0 ? component->outputPoints : component->inputPoints;
        // A stored index that is negative or past the end yields null instead of an invalid array
        // access.
        return juce::isPositiveAndBelow (link->sourceIndex, list.size()) ? list[link->sourceIndex] : nullptr;
    }

    // The model point a link ends at, or null. The end is looked up among the input points
    // whatever the link's behaviour is.
    RUZ* destinationPoint (const XLink* link)
    {
        auto* component = link != nullptr ? dynamic_cast<XConnectivityComponent*> (link->destinationComponent) : nullptr;

        if (component == nullptr)
            return nullptr;

        return juce::isPositiveAndBelow (link->destinationIndex, component->inputPoints.size()) ? component->inputPoints[link->destinationIndex] : nullptr;
    }
}

XGUILink::XGUILink (XComponent* m)
    : XGUIComponent (m)
{
    // A drawable paints unclipped by default: its fill and stroke would each be rasterised
    // over the whole region being repainted (the whole canvas when it is painted at once)
    // instead of over the route's own bounds.
    setPaintingIsUnclipped (false);
}

// Tells whether this link must place itself. Inside a DrawableComposite the framework's own origin
// handling applies; under an ordinary component, or with no parent yet, xfitToRoute does the work.
bool XGUILink::xinPlainParent()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || parent == C_plainParent.getComponent())
        return true;

    if (dynamic_cast<juce::DrawableComposite*> (parent) != nullptr)
        return false;

    C_plainParent = parent;
    return true;
}

// Makes the component just large enough for the drawn route. It reads the current drawable bounds,
// so path and strokePath must be up to date before the call.
void XGUILink::xfitToRoute()
{
    // Outside a drawable the origin is the bounds' top left, as the framework would set it.
    const auto fitted = getDrawableBounds().getSmallestIntegerContainer();
    // The path is kept in canvas coordinates, and this offset moves it into the component. Bounds
    // starting at (118, 38) give an origin of (-118, -38), so a path point at (120, 40) is painted
    // at local (2, 2).
    originRelativeToComponent = -fitted.getPosition();
    setBounds (fitted);
}

void XGUILink::parentHierarchyChanged()
{
    if (! xinPlainParent())
    {
        juce::DrawablePath::parentHierarchyChanged();
        return;
    }

    const auto fitted = getDrawableBounds().getSmallestIntegerContainer();

    // Bounds and origin are compared together, because either may be stale after a change of
    // parent. When both already fit, no resize is triggered.
    if (getBounds() != fitted || originRelativeToComponent != -fitted.getPosition())
        xfitToRoute();
}

// Installs a new route and refits the component. The direct way handles a plain solid stroke under
// an ordinary parent; dashes or a composite parent need the framework's setPath.
void XGUILink::xsetRoutePath (juce::Path&& route)
{
    if (! dashLengths.isEmpty() || ! xinPlainParent())
    {
        setPath (std::move (route));
        return;
    }

    // The framework's own steps for a new path, with its stroke accuracy.
    path = std::move (route);
    strokePath.clear();
    strokeType.createStrokedPath (strokePath, path, {}, 4.0f);
    // Must come after the stroke is rebuilt, since the drawable bounds take in the stroke outline.
    // Fitting earlier would size the component for the previous route.
    xfitToRoute();
    repaint();
}

// Takes the link out of the places that still point at it before its memory goes: the property
// display, the drag state, the selection and the end box's points.
XGUILink::~XGUILink()
{
    XObjectPropertyDisplay::XforgetView (this);

    // A link deleted in the middle of a corner or split drag ends that drag.
    if (C_dragStateOwner == this)
    {
        C_splittingLink = false;
        C_movingSingleCorner = false;
        C_dragStateOwner = nullptr;
    }

    // The canvas must not keep a deleted link in its selection.
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentClearLinkSelectionHandler (this); });

    // The end point refers to this link without owning it; every point of the end box is
    // checked, since the stored index may have changed since the link was attached.
    if (destinationView != nullptr)
    {
        for (auto* point : destinationView->inputPoints)
        {
            if (point == nullptr)
                continue;

            if (point->inputLink == this)
                point->inputLink = nullptr;

            // In/out points keep their links in an array instead of the single inputLink, so both
            // places are cleaned.
            point->inOutDestLinks.removeAllInstancesOf (this);
        }
    }

    // Labels and thumbs are children of the editor but owned here. Resetting them deletes them,
    // and a deleted component leaves its parent by itself. The thumbs were also created with this
    // link as their target, so they must not outlive it.
    startLabel.reset();
    endLabel.reset();

    for (auto& thumb : cornerThumbs)
        thumb.reset();
}

// Null when there is no model or when it is of another type, so callers test the result before
// they use it.
XLink* XGUILink::XgetModelLink() const
{
    return dynamic_cast<XLink*> (model);
}

XBaseEditor* XGUILink::XgetGUIEditor()
{
    return dynamic_cast<XBaseEditor*> (XgetGUIContainerComponent());
}

// Finds the canvas through the logical parent, not through the component hierarchy. A hit is
// cached for the life of the link, while a null result is looked up again on the next call, so
// calling this too early does no lasting harm.
XComponent* XGUILink::XgetGUIContainerComponent()
{
    if (cachedContainer == nullptr)
        if (auto* start = dynamic_cast<XGUIComponent*> (const_cast<XBaseObject*> (parent)))
            cachedContainer = start->XgetGUIContainerComponent();

    return cachedContainer;
}

void XGUILink::xsetStrokeStyle (juce::Colour colour, float thickness)
{
    setStrokeFill (juce::FillType (colour));
    setStrokeThickness (thickness);
    repaint();
}

//==============================================================================
void XGUILink::XobjectInitialize()
{
    // A route is an open path, and a visible fill would paint the area enclosed by its bends. With
    // a transparent fill just the stroke shows.
    setFill (juce::FillType (juce::Colours::transparentBlack));
    setStrokeThickness (1.0f);
    setInterceptsMouseClicks (true, false);
    setAlwaysOnTop (true);

    // Puts the view into an empty, unrouted state. Ends and corners are left at 0 here; they
    // arrive with XobtainDataFromModel or the router.
    wholeLinkSelected = false;
    startKind = routeKind = 0;
    startX = startY = endX = endY = 0;
    cornerCount = 0;

    for (int i = 0; i < C_maxCorners; ++i)
    {
        cornerX[i] = cornerY[i] = 0;
        cornerSelected[i] = false;
        cornerThumbs[(size_t) i].reset();
    }

    tagMode = false;
    tagText = {};
    startSelected = endSelected = false;
    startLabel.reset();
    endLabel.reset();
    minX = minY = 0;
    routed = false;
    rememberedRoute = {};
    snapshot = {};
    sourceView = destinationView = nullptr;

    if (auto* link = XgetModelLink())
    {
        sourceComponentID = link->sourceComponentID;
        destinationComponentID = link->destinationComponentID;
        sourcePointIndex = link->sourceIndex;
        destinationPointIndex = link->destinationIndex;
    }

    // The model's identifiers are copied before the base reset, so that the link already knows its
    // ends when that call runs.
    xresetGUIComponent();
}

void XGUILink::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUILink::XobjectClone: Does NOT support object clone for GUI Link!");
}

// Copies the route from the model into the view's own fields, and so overwrites any shape that has
// not been saved with XupdateToDataModel. The path itself is not rebuilt; callers follow up with
// XupdatePathPosition.
void XGUILink::XobtainDataFromModel()
{
    if (auto* link = XgetModelLink())
    {
        sourceComponentID = link->sourceComponentID;
        destinationComponentID = link->destinationComponentID;
        sourcePointIndex = link->sourceIndex;
        destinationPointIndex = link->destinationIndex;
        startKind = link->behavior;
        routeKind = link->linkType;
        startX = link->startX;
        startY = link->startY;
        endX = link->endX;
        endY = link->endY;
        routed = link->hasRoutePoints;
        // The count is forced into the range of the fixed arrays: a negative count becomes 0 and
        // one above C_maxCorners becomes C_maxCorners. Later loops rely on this limit.
        cornerCount = juce::jlimit (0, C_maxCorners, link->routePointCount);

        for (int i = 0; i < C_maxCorners; ++i)
        {
            cornerX[i] = link->routeX[i];
            cornerY[i] = link->routeY[i];
        }

        minX = juce::jmin (startX, endX);
        minY = juce::jmin (startY, endY);

        // Only the corners in use may widen the minimum. The slots behind them can hold zeros,
        // which would pull it to the canvas origin.
        for (int i = 0; i < cornerCount; ++i)
        {
            minX = juce::jmin (minX, cornerX[i]);
            minY = juce::jmin (minY, cornerY[i]);
        }

        tagMode = link->isTag;
        tagText = link->tagName;

        // Updates labels that already exist. Creating or removing them is left to
        // XupdatePathPosition.
        for (auto* label : { startLabel.get(), endLabel.get() })
            if (label != nullptr && tagMode)
            {
                label->setText (tagText, juce::dontSendNotification);
                label->setTooltip (tagText);
            }
    }

    // The corners may have changed in number as well as in place, so the thumbs are rebuilt
    // according to the current selection state.
    xsetThumbVisible (selectState);
}

// Writes the view's route back to the model, without sending a change message or marking the
// document as modified.
void XGUILink::XupdateToDataModel()
{
    if (auto* link = XgetModelLink())
    {
        link->startX = startX;
        link->startY = startY;
        link->endX = endX;
        link->endY = endY;
        link->linkType = routeKind;
        // The saved count is derived from the kind and not from cornerCount, so the two must agree
        // by the time this runs.
        link->routePointCount = XcornerCountOfKind (routeKind);
        link->behavior = startKind;
        // Saved so that a reloaded link keeps the user's shape: the router leaves a route marked
        // this way alone unless it no longer fits its end points.
        link->hasRoutePoints = routed;

        for (int i = 0; i < juce::jmin (cornerCount, C_maxCorners); ++i)
        {
            link->routeX[i] = cornerX[i];
            link->routeY[i] = cornerY[i];
        }
    }
}

void XGUILink::XinstantiateGUIChildObject()
{
    // The model data must come first, because a routeKind of 0 in it means that no route has been
    // made and the router has to choose one.
    XobtainDataFromModel();

    if (routeKind == 0)
        xautoRouteLink();

    XupdatePathPosition();
}

void XGUILink::XunInstantiateGUIChildObject() {}

void XGUILink::XrefreshGUIObject()
{
    // Both updates are run before the test; joining the calls with || would skip the end point
    // whenever the start point succeeded. Each one redraws the path itself on success, so the
    // extra redraw below is needed only if neither did.
    const bool startMoved = XupdateStartPointPosition();
    const bool endMoved = XupdateEndPointPosition();

    if (! startMoved && ! endMoved)
        XupdatePathPosition();
}

void XGUILink::XtriggerContainerAutoSelectNewComponent (bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUILink::XtriggerContainerAutoSelectNewComponent: Should not be called. Programming error!");
}

void XGUILink::XtriggerContainerMultiObjectUndo (bool)
{
    XLogger::Xlog (XLOG_ERROR, "XGUILink::XtriggerContainerMultiObjectUndo: Should not be called. Programming error!");
}

//==============================================================================
void XGUILink::xautoRouteLink()
{
    using namespace XGUILinkDetail;

    // Routing needs the live position of both points, so a link with just one connected end keeps
    // whatever coordinates it has.
    if (sourceView == nullptr || destinationView == nullptr)
        return;

    auto* link = XgetModelLink();

    // The model's index is read again, since the point may have changed its place in the list
    // since the link was attached.
    if (link != nullptr)
        destinationPointIndex = link->destinationIndex;

    int ex = 0, ey = 0, sx = 0, sy = 0;

    if (! destinationView->XgetInputPointContainerPosition (destinationPointIndex, ex, ey))
        return;

    if (link != nullptr)
        sourcePointIndex = link->sourceIndex;

    const bool found = startKind == 0 ? sourceView->XgetOutputPointContainerPosition (sourcePointIndex, sx, sy)
                                      : sourceView->XgetInputPointContainerPosition (sourcePointIndex, sx, sy);

    if (! found)
        return;

    // The ends are rounded down to the grid before they are compared, so that points within the
    // same grid step count as level and get a straight wire.
    startX = sx = XsnapDown (sx);
    startY = sy = XsnapDown (sy);
    endX = ex = XsnapDown (ex);
    endY = ey = XsnapDown (ey);

    bool reRoute = ! routed;

    // An existing route is kept unless its kind contradicts its ends: a two-corner wire whose ends
    // have become level, or a straight wire whose ends no longer are.
    if (routed)
    {
        if (routeKind == 2 && sy == ey)
        {
            // The bent shape is stored before it is flattened, so that it can come back once the
            // ends are moved apart again. If the end lies left of the start, the straight case
            // below does not apply and the shape is restored in this same call.
            rememberedRoute.kind = 2;
            rememberedRoute.count = cornerCount;

            for (int i = 0; i < C_maxCorners; ++i)
            {
                rememberedRoute.cornerX[i] = cornerX[i];
                rememberedRoute.cornerY[i] = cornerY[i];
                rememberedRoute.selected[i] = cornerSelected[i];
            }

            reRoute = true;
        }
        else if (routeKind == 1 && sy != ey)
        {
            reRoute = true;
        }
    }

    if (reRoute)
    {
        // Replaces kind and corners together. The number of corners given must match the kind, two
        // for kind 2 and four for kind 3, because saving derives the count from the kind.
        auto setCorners = [this] (int kind, std::initializer_list<juce::Point<int>> corners)
        {
            routeKind = kind;
            cornerCount = 0;

            for (auto c : corners)
            {
                cornerX[cornerCount] = c.x;
                cornerY[cornerCount] = c.y;
                ++cornerCount;
            }
        };

        // True when one of the view's input points already reports the lane as used. A vertical
        // lane is an x position and a horizontal lane a y position.
        auto inputsOfUse = [] (XGUIConnectivityComponent* view, int lane, bool vertical)
        {
            for (auto* point : view->inputPoints)
                if (point != nullptr && (vertical ? point->XisVerticalPositionUsed (lane) : point->XisHorizontalPositionUsed (lane)))
                    return true;

            return false;
        };

        // Level ends with room to the right take a straight wire. This is tested before the
        // remembered route, which therefore stays stored while the wire is flat.
        if (sy == ey && sx < ex)
        {
            setCorners (1, {});
        }
        else if (rememberedRoute.kind != 0)
        {
            routeKind = rememberedRoute.kind;
            cornerCount = rememberedRoute.count;

            for (int i = 0; i < C_maxCorners; ++i)
            {
                cornerX[i] = rememberedRoute.cornerX[i];
                cornerY[i] = rememberedRoute.cornerY[i];
                cornerSelected[i] = rememberedRoute.selected[i];
            }

            if (cornerCount > 0)
            {
                // The ends may have moved since the shape was stored. The first and last corners
                // take the new heights to keep the outer segments horizontal.
                cornerY[0] = sy;
                cornerY[cornerCount - 1] = ey;
            }

            // A stored route is used once. If it stayed, it would take precedence over the lane
            // search in later calls.
            rememberedRoute = {};
        }
        else if (sx < ex && startKind == 0)
        {
            // The bend goes into a free vertical lane, searched from 20 right of the output. With
            // a start at (100, 50), an end at (300, 90) and a lane at 120, the corners are (120,
            // 50) and (120, 90).
            int c = sourceView->XgetNextOutputVerticalPosition (sx + 20);

            // At most 32 steps are tried so that a crowded canvas cannot stall the loop; after
            // that the last lane is taken even if it is in use.
            for (int i = 0; i < 32 && inputsOfUse (destinationView, c, true); ++i)
                c = sourceView->XgetNextOutputVerticalPosition (c);

            setCorners (2, { { c, sy }, { c, ey } });
        }
        else if (sx < ex)
        {
            // A wire that starts at an input-side point leaves to the left, so the search begins
            // 20 left of the start instead of right of it.
            int c = sourceView->XgetNextInputVerticalPosition (sx - 20);

            for (int i = 0; i < 32 && inputsOfUse (destinationView, c, true); ++i)
                c = sourceView->XgetNextInputVerticalPosition (c);

            setCorners (2, { { c, sy }, { c, ey } });
        }
        else if (startKind == 0)
        {
            // The end lies at or left of an output, so the wire has to turn back. It leaves on the
            // right at p, runs along the horizontal lane h and comes down or up at q. From (300,
            // 50) to (100, 200) with p = 320, h = 120 and q = 80 the corners are (320, 50), (320,
            // 120), (80, 120) and (80, 200).
            const int p = sourceView->XgetNextOutputVerticalPositionRight (sx + 20);
            const bool above = ey < sy;
            // The lane lies above the source box when the end is higher than the start, otherwise
            // below it. The -1 starts the search, and later steps continue from the lane just
            // tried.
            int h = above ? sourceView->XgetNextOutputHorizontalPositionAbove (-1) : sourceView->XgetNextOutputHorizontalPositionBelow (-1);

            for (int i = 0; i < 32 && inputsOfUse (destinationView, h, false); ++i)
                h = above ? sourceView->XgetNextOutputHorizontalPositionAbove (h) : sourceView->XgetNextOutputHorizontalPositionBelow (h);

            // Which side the last vertical run uses depends on whether the horizontal lane falls
            // strictly between the two heights.
            const int q = strictlyBetween (h, sy, ey) ? destinationView->XgetNextInputVerticalPositionRight (0)
                                                      : destinationView->XgetNextInputVerticalPositionLeft (0);
            setCorners (3, { { p, sy }, { p, h }, { q, h }, { q, ey } });
        }
        else
        {
            // Here the wire starts at an input-side point and the end is not to its right. The
            // lane is asked of the destination view and checked against the source's inputs, the
            // reverse of the cases above.
            int c = destinationView->XgetNextInputVerticalPosition (sx - 20);

            for (int i = 0; i < 32 && inputsOfUse (sourceView, c, true); ++i)
                c = destinationView->XgetNextInputVerticalPosition (c);

            setCorners (2, { { c, sy }, { c, ey } });
        }

        routed = true;
    }

    // This also runs for routes that were kept or restored. xsplitLink compares coordinates for
    // exact equality with a snapped press position, so corners off the grid could not be split.
    for (int i = 0; i < C_maxCorners; ++i)
    {
        cornerX[i] = XsnapNearest (cornerX[i]);
        cornerY[i] = XsnapNearest (cornerY[i]);
    }

    XupdateToDataModel();
}

// Moves the start to where its point now is, then redraws and saves. Returns false, with the link
// unchanged on screen, when the view or the point is missing; XrefreshGUIObject uses that to
// decide on its own redraw.
bool XGUILink::XupdateStartPointPosition()
{
    if (sourceView == nullptr)
        return false;

    // The point may have moved along its side since the link was attached.
    if (auto* link = XgetModelLink())
        sourcePointIndex = link->sourceIndex;

    int sx = 0, sy = 0;
    const bool found = startKind == 0 ? sourceView->XgetOutputPointContainerPosition (sourcePointIndex, sx, sy)
                                      : sourceView->XgetInputPointContainerPosition (sourcePointIndex, sx, sy);

    if (! found)
        return false;

    startX = XsnapDown (sx);
    startY = XsnapDown (sy);

    // Corner 0 follows the height of the start, as the first segment must stay horizontal. Its x
    // is kept, so the user's vertical run stays in place.
    if (cornerCount > 0)
        cornerY[0] = startY;

    // The move may have made the kind wrong for the ends: a two-corner wire gone level or a
    // straight one gone slanted. The router then picks a new shape before the path is drawn.
    if ((routeKind == 2 && startY == endY) || (routeKind == 1 && startY != endY))
        xautoRouteLink();

    XupdatePathPosition();
    XupdateToDataModel();
    return true;
}

// Counterpart of XupdateStartPointPosition for the other end. The destination is looked up among
// the inputs whatever startKind is.
bool XGUILink::XupdateEndPointPosition()
{
    if (destinationView == nullptr)
        return false;

    if (auto* link = XgetModelLink())
        destinationPointIndex = link->destinationIndex;

    int ex = 0, ey = 0;

    if (! destinationView->XgetInputPointContainerPosition (destinationPointIndex, ex, ey))
        return false;

    endX = XsnapDown (ex);
    endY = XsnapDown (ey);

    // The last corner takes the end's height so that the final segment stays horizontal.
    if (cornerCount > 0)
        cornerY[cornerCount - 1] = endY;

    if ((routeKind == 2 && startY == endY) || (routeKind == 1 && startY != endY))
        xautoRouteLink();

    XupdatePathPosition();
    XupdateToDataModel();
    return true;
}

// Rebuilds what is seen from the current ends, corners and tag mode. Call it after changing any of
// them; the model is not touched.
void XGUILink::XupdatePathPosition()
{
    minX = juce::jmin (startX, endX);
    minY = juce::jmin (startY, endY);
    auto* editor = XgetGUIEditor();

    if (editor == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUILink->XupdatePathPosition : Null container to show label");
        return;
    }

    juce::Path path;

    if (tagMode)
    {
        // A tagged wire is drawn as two separate stubs, 10 long, at the ends. Its corners stay
        // stored, so leaving tag mode brings the old route back.
        path.startNewSubPath ((float) startX, (float) startY);
        path.lineTo ((float) (startX + 10), (float) startY);
        path.startNewSubPath ((float) (endX - 10), (float) endY);
        path.lineTo ((float) endX, (float) endY);

        for (auto* slot : { &startLabel, &endLabel })
        {
            // Labels are created on first use and then kept, so repeated updates only change their
            // text and place.
            if (*slot == nullptr)
            {
                *slot = std::make_unique<juce::Label>();
                (*slot)->setColour (juce::Label::backgroundColourId, juce::Colours::red);
                (*slot)->setColour (juce::Label::textColourId, juce::Colours::white);
                (*slot)->setJustificationType (juce::Justification::centred);
                (*slot)->setInterceptsMouseClicks (false, false);
                // The labels become children of the editor and not of the link, which is why their
                // bounds below are in canvas coordinates.
                editor->addAndMakeVisible (slot->get());
            }

            (*slot)->setText (tagText, juce::dontSendNotification);
            (*slot)->setTooltip (tagText);
        }

        // Each label touches the inner end of its stub. With a start at (100, 50) it covers x 110
        // to 160 and y 45 to 55; with an end at (300, 80) it covers x 240 to 290.
        startLabel->setBounds (startX + 10, startY - 5, 50, 10);
        endLabel->setBounds (endX - 60, endY - 5, 50, 10);
    }
    else
    {
        path.startNewSubPath ((float) startX, (float) startY);

        for (int i = 0; i < cornerCount; ++i)
        {
            path.lineTo ((float) cornerX[i], (float) cornerY[i]);
            minX = juce::jmin (minX, cornerX[i]);
            minY = juce::jmin (minY, cornerY[i]);
        }

        path.lineTo ((float) endX, (float) endY);
        startLabel.reset();
        endLabel.reset();
    }

    // Rounding affects the drawing alone. Hit tests and moves go on using the square corners in
    // cornerX and cornerY.
    xsetRoutePath (path.createPathWithRoundedCorners (10.0f));

    // Outside a drag the thumbs are rebuilt by xsetThumbVisible. During one the existing thumbs
    // are just moved, so the link's handles follow the route.
    if (C_splittingLink || C_movingSingleCorner)
        xupdateThumbPosition();
}

void XGUILink::XshowLinkLoop (bool on)
{
    xshowLoopStyle (on, juce::Colours::black);
}

void XGUILink::xshowSelectionStyle (juce::Colour plain)
{
    // The highlight needs the whole link to be selected. With just some of its corners selected
    // the wire keeps its plain look and the thumbs show the selection.
    if (selectState && wholeLinkSelected)
        xsetStrokeStyle (XGUIConstant::C_highlightedLinkColour, 4.0f);
    else
        xsetStrokeStyle (plain, 1.0f);
}

void XGUILink::xshowLoopStyle (bool inLoop, juce::Colour plain)
{
    xsetStrokeStyle (inLoop ? juce::Colour (juce::Colours::red) : plain, inLoop ? 4.0f : 1.0f);
}

//==============================================================================
bool XGUILink::XreConnectGUILinks()
{
    auto* editor = XgetGUIEditor();

    if (editor == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUILink::XreConnectGUILinks: Error connecting GUI link. No editor found!");
        return false;
    }

    auto* link = XgetModelLink();

    if (link != nullptr)
        sourceComponentID = link->sourceComponentID;

    // A source that cannot be found isn't an error here: the previous sourceView stays as it is.
    if (sourceComponentID != 0)
        if (auto* view = dynamic_cast<XGUIConnectivityComponent*> (editor->XgetChildComponent (sourceComponentID)))
        {
            if (sourceView != nullptr && sourceView != view)
                XLogger::Xlog (XLOG_WARNING, "XGUILink::XreConnectGUILinks: Reconnecting with a different source object");

            sourceView = view;
        }

    if (link != nullptr)
        destinationComponentID = link->destinationComponentID;

    auto* view = destinationComponentID != 0 ? dynamic_cast<XGUIConnectivityComponent*> (editor->XgetChildComponent (destinationComponentID)) : nullptr;

    // The destination box may not be on the canvas, and the link then stays open at that end. This
    // counts as success, unlike a box whose point cannot be found.
    if (view == nullptr)
        return true;

    if (destinationView != nullptr && destinationView != view)
        XLogger::Xlog (XLOG_WARNING, "XGUILink::XreConnectGUILinks: Reconnecting with a different destination object");

    if (link != nullptr)
        destinationPointIndex = link->destinationIndex;

    auto* connectivity = dynamic_cast<XConnectivityComponent*> (view->model);
    // The model's count is preferred, and the number of inputs shown in the view stands in when
    // the box has no such model.
    const int modelInputs = connectivity != nullptr ? connectivity->inputCount : view->shownInputCount;
    const int index = destinationPointIndex;
    auto* point = (index <= modelInputs && juce::isPositiveAndBelow (index, view->inputPoints.size())) ? view->inputPoints[index] : nullptr;

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUILink::XreConnectGUILinks: Input point index Not found for ID :" + juce::String ((int) destinationComponentID));
        return false;
    }

    auto* pointModel = point->XgetModelPoint();
    // The model point decides the direction, with the view's own value as a fallback. 2 attaches
    // the link to an in/out point and 0 to an input; other directions are refused as a
    // destination.
    const int pointBehaviour = pointModel != nullptr ? pointModel->direction : point->behaviour;

    if (pointBehaviour == 2)
    {
        if (! view->XconnectInOutDestPoint (index, this))
        {
            XLogger::Xlog (XLOG_ERROR, "XGUILink::XreConnectGUILinks: Error connecting inout for destination object :" + juce::String ((int) destinationComponentID));
            return false;
        }
    }
    else if (pointBehaviour == 0)
    {
        if (! view->XconnectInputPoint (index, this))
        {
            XLogger::Xlog (XLOG_ERROR, "XGUILink::XreConnectGUILinks: Error connecting inputs for destination object :" + juce::String ((int) destinationComponentID));
            return false;
        }
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XGUILink::XreConnectGUILinks: Invlid type. Error connecting inputs for destination ID :" + juce::String ((int) destinationComponentID));
        return false;
    }

    // Set only after the point has accepted the link. An earlier failure returns with the previous
    // destination still in place.
    destinationView = view;
    return true;
}

// Detaches the view from both points. The model link keeps its identifiers, so a later
// XreConnectGUILinks can read them again. An end that fails to detach is logged, and its fields
// are cleared all the same.
void XGUILink::XdisconnectGUIComponent()
{
    if (destinationView != nullptr)
    {
        auto* point = juce::isPositiveAndBelow (destinationPointIndex, destinationView->inputPoints.size())
                          ? destinationView->inputPoints[destinationPointIndex] : nullptr;

        // Links of startKind 1 are held in the in/out lists of their points, so they are removed
        // by a different call than an ordinary input wire.
        if (startKind == 1)
        {
            if (point == nullptr || ! point->XremoveInOutDestLink (this))
            {
                if (point != nullptr)
                    XLogger::Xlog (XLOG_ERROR, "XGUIIO::XremoveInOutDestLink: Cannot remove input and output link");

                XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XdisconnectInOutDestPoint: Error disconnecting Output Point index:" + juce::String (destinationPointIndex));
            }
        }
        else if (point != nullptr)
        {
            point->XremoveInputLink (this);
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XdisconnectInputPoint: Error disconnecting Input Point index:" + juce::String (destinationPointIndex));
        }

        if (point != nullptr)
            point->repaint();

        // Cleared last, because the lookup and the log messages above need the index. With a null
        // view, later position updates return early and the destructor has no end box to visit.
        destinationComponentID = 0;
        destinationPointIndex = 0;
        destinationView = nullptr;
    }

    if (sourceView != nullptr)
    {
        const auto& list = startKind == 1 ? sourceView->inputPoints : sourceView->outputPoints;
        auto* point = juce::isPositiveAndBelow (sourcePointIndex, list.size()) ? list[sourcePointIndex] : nullptr;
        // A missing point counts as not removed. The test for null comes first, so neither remove
        // call is made through a null pointer.
        const bool removed = point != nullptr && (startKind == 1 ? point->XremoveInOutSourceLink (this) : point->XremoveOutputLink (this));

        if (! removed)
        {
            if (point != nullptr)
                XLogger::Xlog (XLOG_ERROR, startKind == 1 ? "XGUIIO::XremoveInOutSourceLink: Cannot remove input and output link"
                                                          : "XGUIIO::XremoveOutputLink: Cannot remove output link");

            XLogger::Xlog (XLOG_ERROR, juce::String (startKind == 1 ? "XGUIConnectivityComponent::XdisconnectInOutSourcePoint: Error disconnecting Output Point index:"
                                                                    : "XGUIConnectivityComponent::XdisconnectOutputPoint: Error disconnecting Output Point index:")
                                           + juce::String (sourcePointIndex));
        }

        if (point != nullptr)
            point->repaint();

        sourceComponentID = 0;
        sourcePointIndex = 0;
        sourceView = nullptr;
    }
}

//==============================================================================
juce::Point<int> XGUILink::xtoCanvas (juce::Point<float> local) const
{
    // Mouse positions arrive relative to the component, whose top left is fitted to the route. A
    // local (2, 2) in a link placed at (118, 38) is canvas (120, 40).
    return local.roundToInt() + getPosition();
}

bool XGUILink::xisOnlySelectedLink()
{
    auto* editor = XgetGUIEditor();
    // Tests just that the editor's selection holds one link; the entry itself is not compared with
    // this one.
    return editor != nullptr && editor->selectedLinks.size() == 1;
}

bool XGUILink::xisNearAnyEnd (int px, int py) const
{
    using namespace XGUILinkDetail;
    // The area around an end or corner is a square, not a circle: both distances are compared
    // separately.
    auto near = [px, py] (int cx, int cy) { return std::abs (px - cx) <= cornerTolerance && std::abs (py - cy) <= cornerTolerance; };

    if (near (startX, startY) || near (endX, endY))
        return true;

    for (int i = 0; i < cornerCount; ++i)
        if (near (cornerX[i], cornerY[i]))
            return true;

    return false;
}

// Tells whether a canvas position lies on the route, and through nearCorner whether a corner is
// close enough to grab. nearCorner has a meaning only when the result is true, so callers set it
// to false first.
bool XGUILink::xhitSegments (int px, int py, bool& nearCorner) const
{
    using namespace XGUILinkDetail;
    const int t = segmentTolerance, c = cornerTolerance, n = cornerCount;

    if (n == 0)
    {
        // A straight wire has no corners, and its ends get no slack in x.
        nearCorner = false;
        return std::abs (py - startY) <= t && within (px, juce::jmin (startX, endX), juce::jmax (startX, endX));
    }

    // First segment, with slack on the corner side only.
    if (std::abs (py - startY) <= t
        && (startX <= cornerX[0] ? within (px, startX, cornerX[0] + t) : within (px, cornerX[0] - t, startX)))
    {
        // With a start at x 100 and corner 0 at 150, positions from 100 to 153 are on this
        // segment, and those from 145 on also count as near the corner.
        nearCorner = std::abs (px - cornerX[0]) <= c;
        return true;
    }

    if (std::abs (py - endY) <= t
        && (cornerX[n - 1] <= endX ? within (px, cornerX[n - 1] - t, endX) : within (px, endX, cornerX[n - 1] + t)))
    {
        nearCorner = std::abs (px - cornerX[n - 1]) <= c;
        return true;
    }

    bool hit = false;

    for (int i = 0; i <= n - 2; ++i)
    {
        const int a = i, b = i + 1;

        // Segments between corners alternate: an odd i starts a horizontal one, an even i a
        // vertical one. The loop does not stop at a hit, so where two segments meet the later one
        // decides nearCorner.
        if (i % 2 == 1)
        {
            if (std::abs (py - cornerY[b]) <= t
                && within (px, juce::jmin (cornerX[a], cornerX[b]) - t, juce::jmax (cornerX[a], cornerX[b]) + t))
            {
                hit = true;
                nearCorner = std::abs (px - cornerX[a]) <= c || std::abs (px - cornerX[b]) <= c;
            }
        }
        else if (std::abs (px - cornerX[b]) <= t
                 && within (py, juce::jmin (cornerY[a], cornerY[b]) - t, juce::jmax (cornerY[a], cornerY[b]) + t))
        {
            hit = true;
            nearCorner = std::abs (py - cornerY[a]) <= c || std::abs (py - cornerY[b]) <= c;
        }
    }

    return hit;
}

bool XGUILink::hitTest (int localX, int localY)
{
    // Reporting a miss lets the mouse reach what lies beneath the wire.
    if (XGUIIO::XisLookingThroughCables())
        return false;

    const auto p = xtoCanvas ({ (float) localX, (float) localY });
    const int px = p.x, py = p.y;

    if (tagMode)
    {
        // The area covers stub and label together: for a start at (100, 50) that is x 100 to 160
        // and y 45 to 55. The gap between the two tags does not react.
        const bool hit = (std::abs (py - startY) <= 5 && startX <= px && px <= startX + 60)
                      || (std::abs (py - endY) <= 5 && endX - 60 <= px && px <= endX);

        if (hit)
            setMouseCursor (wholeLinkSelected ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);

        return hit;
    }

    bool nearCorner = false;

    if (! xhitSegments (px, py, nearCorner))
        return false;

    // The copying cursor announces that a drag would split the segment. The end test uses the last
    // press and not the current position, the same test that mouseDrag makes.
    if (xisOnlySelectedLink() && ! nearCorner && routeKind >= 1 && routeKind <= 3 && ! xisNearAnyEnd (pressAnchor.x, pressAnchor.y))
        setMouseCursor (juce::MouseCursor::CopyingCursor);
    else if (nearCorner || wholeLinkSelected)
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    return true;
}

void XGUILink::xsendSingleSelect()
{
    // The selection is changed by the listeners, not here. The start and end requests enclose the
    // select request, which lets a listener treat them as one change.
    xsendRequest ([this] (XGUIComponentListener& l)
    {
        l.XguiStartSelectRequestHandler();
        l.XguiLinkSingleSelectRequestHandler (this);
        l.XguiEndSelectRequestHandler();
    });
}

void XGUILink::xclaimDragState()
{
    C_dragStateOwner = this;
}

void XGUILink::mouseDown (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (e.mods.isRightButtonDown())
    {
        // Selecting comes before the menu, because the delete item sends a request that names no
        // link.
        xsendSingleSelect();
        juce::PopupMenu menu;

        // The menu runs asynchronously. forComponent watches the link and passes null to the
        // callback if it has been deleted by then.
        if (XpreparePopup (&menu))
            menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (XpopupMenuCallback, this));

        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        // selectState still holds the state before the toggle, so its opposite is what the flags
        // should become. They are set before the request because XsetSelectState derives
        // wholeLinkSelected from them.
        for (int i = 0; i < C_maxCorners; ++i)
            cornerSelected[i] = ! selectState;

        xsendRequest ([this] (XGUIComponentListener& l)
        {
            l.XguiStartSelectRequestHandler();
            l.XguiLinkToggleSelectRequestHandler (this);
            l.XguiEndSelectRequestHandler();
        });
        return;
    }

    const auto p = xtoCanvas (e.position);
    bool anyCorner = false;

    // Runs over the full array so that flags of unused slots are cleared too. Corners lying close
    // together can be caught by the same press.
    for (int i = 0; i < C_maxCorners; ++i)
    {
        cornerSelected[i] = i < cornerCount && std::abs (p.x - cornerX[i]) <= XGUILinkDetail::cornerTolerance
                            && std::abs (p.y - cornerY[i]) <= XGUILinkDetail::cornerTolerance;
        anyCorner = anyCorner || cornerSelected[i];
    }

    // Snapped to the grid so that it can match a segment exactly. A press 2 off the line is still
    // a hit, but xsplitLink wants the very same coordinate.
    pressAnchor = { XsnapNearest (p.x), XsnapNearest (p.y) };
    snapshot.anchorX = pressAnchor.x;
    snapshot.anchorY = pressAnchor.y;

    if (anyCorner)
    {
        // A press on a corner begins the move at once, without waiting for a minimum distance as a
        // split does.
        C_splittingLink = true;
        xclaimDragState();
        xsendSingleSelect();
        xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentStartMoveResizeRequestHandler(); });
        C_movingSingleCorner = true;
        xsetThumbVisible (true);
        return;
    }

    // A press on a segment means the whole wire. The corners are flagged before the request so
    // that XsetSelectState sees a whole link and not a partial one.
    for (int i = 0; i < cornerCount; ++i)
        cornerSelected[i] = true;

    xsendSingleSelect();
}

void XGUILink::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    const auto d = e.getOffsetFromDragStart();

    if (C_splittingLink)
    {
        // The offset is the total since the press. XdragMoveResize adds it to the snapshot, so the
        // offsets of single events must not be summed.
        xsendRequest ([d] (XGUIComponentListener& l) { l.XguiComponentDragRequestHandler (d.x, d.y, 0, 0); });
        return;
    }

    // A split starts only after moving more than 5 along one axis, which keeps a shaky click from
    // bending the wire. An offset of (5, 5) does nothing, (6, 0) does. Presses near an end or
    // corner are left out.
    if (! xisOnlySelectedLink() || routeKind < 1 || routeKind > 3 || (std::abs (d.x) <= 5 && std::abs (d.y) <= 5)
        || xisNearAnyEnd (pressAnchor.x, pressAnchor.y))
        return;

    C_splittingLink = true;
    xclaimDragState();

    if (xsplitLink (pressAnchor.x, pressAnchor.y, XsnapNearest (pressAnchor.x + d.x), XsnapNearest (pressAnchor.y + d.y)))
    {
        xsetThumbVisible (true);
        // The start request is sent after the split, so the move begins from the corners just
        // inserted.
        xsendRequest ([this] (XGUIComponentListener& l)
        {
            l.XguiStartSelectRequestHandler();
            l.XguiLinkMultipleSelectRequestHandler (this);
            l.XguiEndSelectRequestHandler();
            l.XguiComponentStartMoveResizeRequestHandler();
        });
    }
}

void XGUILink::mouseUp (const juce::MouseEvent& e)
{
    // In a mouse-up event the modifiers still include the button being released, so this test
    // holds for the left button.
    if (e.mods.isLeftButtonDown() && C_splittingLink)
    {
        C_splittingLink = false;
        xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });
        pressAnchor = {};
    }

    C_movingSingleCorner = false;

    // Ownership is given up once no drag is running, so a later deletion of this link doesn't
    // reset flags that another link has set since.
    if (C_dragStateOwner == this && ! C_splittingLink)
        C_dragStateOwner = nullptr;
}

// Inserts two corners where the segment was pressed at (ax, ay), offset towards (nx, ny). Returns
// false and leaves the route unchanged when the press is on no segment or the arrays are full.
bool XGUILink::xsplitLink (int ax, int ay, int nx, int ny)
{
    using namespace XGUILinkDetail;

    if (routeKind == 1)
    {
        if (ay != startY || ! strictlyBetween (ax, startX, endX))
            return false;

        const int sy = startY;
        // The straight wire gets a step aside. Pressed at (60, 50) and dragged to (100, 80), it
        // passes (60, 50), (60, 80), (100, 80) and (100, 50). Corner 2, the one under the mouse,
        // is selected.
        const int xs[] = { ax, ax, nx, nx }, ys[] = { sy, ny, ny, sy };

        for (int i = 0; i < 4; ++i)
        {
            cornerX[i] = xs[i];
            cornerY[i] = ys[i];
        }

        routeKind = 3;
        cornerCount = 4;
        cornerSelected[2] = true;
        return true;
    }

    if (routeKind != 2 && routeKind != 3)
        return false;

    const int n = cornerCount;
    // The index at which the new corners go in: 0 for the first segment, n for the last, i + 1 for
    // the one between corners i and i + 1.
    int f = -1;
    bool vertical = false;

    if (ay == startY && strictlyBetween (ax, startX, cornerX[0]))
        f = 0;
    else if (ay == endY && strictlyBetween (ax, cornerX[n - 1], endX))
        f = n;
    else
    {
        for (int i = 0; i <= n - 2; ++i)
        {
            if (i % 2 == 1 && ay == cornerY[i] && strictlyBetween (ax, cornerX[i], cornerX[i + 1]))
            {
                f = i + 1;
                vertical = false;
            }
            else if (i % 2 == 0 && ax == cornerX[i] && strictlyBetween (ay, cornerY[i], cornerY[i + 1]))
            {
                f = i + 1;
                vertical = true;
            }
        }
    }

    if (f < 0 || n + 2 > C_maxCorners)
        return false;

    // Copied from the top down, as going upwards would overwrite corners that have not been moved
    // yet.
    for (int j = n - 1; j >= f; --j)
    {
        cornerX[j + 2] = cornerX[j];
        cornerY[j + 2] = cornerY[j];
        cornerSelected[j + 2] = cornerSelected[j];
    }

    int selected = 0;

    if (f == 0)
    {
        // For a wire from (0, 50) over (100, 50) and (100, 120), a press at (40, 50) dragged to y
        // 80 gives (40, 50), (40, 80), (100, 80), (100, 120). The old first corner, now at index
        // 2, takes the new height.
        cornerX[0] = ax; cornerY[0] = ay;
        cornerX[1] = ax; cornerY[1] = ny;
        cornerY[2] = ny;
        selected = 1;
    }
    else if (f == n)
    {
        // Mirror case at the end: with the same wire ending at (200, 120), a press at (150, 120)
        // dragged to y 90 gives (100, 50), (100, 90), (150, 90), (150, 120).
        cornerY[n - 1] = ny;
        cornerX[n] = ax; cornerY[n] = ny;
        cornerX[n + 1] = ax; cornerY[n + 1] = ay;
        selected = n;
    }
    else
    {
        cornerX[f] = ax;
        cornerY[f] = ay;

        if (vertical)
        {
            // The part of the vertical run behind the press shifts sideways. With corners (100,
            // 50) and (100, 120), a press at (100, 80) dragged to x 130 gives (100, 50), (100,
            // 80), (130, 80), (130, 120).
            cornerX[f + 1] = nx; cornerY[f + 1] = ay;
            cornerX[f + 2] = nx;
            // A drag in the direction in which the wire runs overall selects the second new
            // corner; otherwise the first one is selected.
            selected = ((nx - ax > 0 && endX - startX > 0) || (nx - ax < 0 && endX - startX < 0)) ? f + 1 : f;
        }
        else
        {
            cornerX[f + 1] = ax; cornerY[f + 1] = ny;
            cornerY[f + 2] = ny;
            selected = ((ny - ay > 0 && endY - startY > 0) || (ny - ay < 0 && endY - startY < 0)) ? f + 1 : f;
        }
    }

    // Two more corners raise the kind by one, which keeps kind equal to cornerCount / 2 + 1.
    routeKind += 1;
    cornerCount = n + 2;

    for (int i = 0; i < C_maxCorners; ++i)
        cornerSelected[i] = i == selected;

    return true;
}

//==============================================================================
void XGUILink::XstartMoveResize()
{
    xhideShowThumbs (false);

    if (auto* link = XgetModelLink())
    {
        snapshot.sourceIndex = link->sourceIndex;
        snapshot.destinationIndex = link->destinationIndex;
    }

    // Drags are calculated from this copy and not from the current corners, so rounding and
    // repeated events cannot add up. XendMoveResize compares against it to see whether anything
    // moved.
    snapshot.startX = startX;
    snapshot.startY = startY;
    snapshot.endX = endX;
    snapshot.endY = endY;

    for (int i = 0; i < C_maxCorners; ++i)
    {
        snapshot.cornerX[i] = cornerX[i];
        snapshot.cornerY[i] = cornerY[i];
    }
}

// Places the selected corners at snapshot plus offset and pulls unselected neighbours along so
// that segments stay horizontal or vertical. With update false the coordinates change but the path
// is not redrawn.
void XGUILink::XdragMoveResize (int dx, int dy, int, int, bool update)
{
    const int n = cornerCount;

    if (n < 1)
        return;

    const auto& s = snapshot;
    bool moved = false;

    if (cornerSelected[0])
    {
        // Corner 0 moves only sideways, because its height belongs to the start point. Corner 1
        // shares the vertical segment and must take the same x.
        cornerX[0] = s.cornerX[0] + dx;

        if (n >= 2 && ! cornerSelected[1])
            cornerX[1] = s.cornerX[1] + dx;

        moved = true;
    }

    for (int k = 1; k < n; ++k)
    {
        if (! cornerSelected[k])
            continue;

        moved = true;
        cornerX[k] = s.cornerX[k] + dx;
        // Corners pair up by x as 0-1, 2-3 and by y as 1-2, 3-4. In a four-corner wire, moving
        // corner 2 by (10, 5) from (100, 80) puts it at (110, 85), sets the x of corner 3 to 110
        // and the y of corner 1 to 85.
        const int sharesX = (k % 2 == 1) ? k - 1 : k + 1;

        if (sharesX < n && ! cornerSelected[sharesX])
            cornerX[sharesX] = s.cornerX[sharesX] + dx;

        // The last corner keeps the height of the end point, just as corner 0 keeps that of the
        // start. The range check on sharesY protects both.
        if (k != n - 1)
        {
            cornerY[k] = s.cornerY[k] + dy;
            const int sharesY = (k % 2 == 1) ? k + 1 : k - 1;

            if (sharesY >= 1 && sharesY < n - 1 && ! cornerSelected[sharesY])
                cornerY[sharesY] = s.cornerY[sharesY] + dy;
        }
    }

    if (moved && update)
        XupdatePathPosition();
}

// Finishes a move: marks the document if something changed, removes corners that no longer bend
// the wire, and saves the result.
void XGUILink::XendMoveResize()
{
    bool changed = startX != snapshot.startX || startY != snapshot.startY || endX != snapshot.endX || endY != snapshot.endY;

    for (int i = 0; i < C_maxCorners; ++i)
        changed = changed || cornerX[i] != snapshot.cornerX[i] || cornerY[i] != snapshot.cornerY[i];

    // A press and release without movement leaves the coordinates equal to the snapshot and does
    // not mark the document as modified.
    if (changed && model != nullptr)
        model->XpropagateParentModifiedState (true);

    if (routeKind != 1)
    {
        // Level means that both ends and the corners in use share one height, so the wire is
        // straight and can drop its corners.
        bool level = startY == endY;

        for (int i = 0; i < cornerCount; ++i)
            level = level && cornerY[i] == startY;

        bool reshaped = false;

        if (level)
        {
            for (int i = 0; i < C_maxCorners; ++i)
            {
                cornerX[i] = cornerY[i] = 0;
                cornerSelected[i] = false;
            }

            cornerCount = 0;
            routeKind = 1;
            reshaped = true;
        }
        else if (cornerCount > 2)
        {
            int n = cornerCount;

            for (int i = 0; i < n - 2; ++i)
            {
                // Three corners in a row on one line mean that the segment running across them has
                // no length. The coordinate tested depends on i, as the direction of the segments
                // alternates.
                const bool inLine = (i % 2 == 1) ? (cornerY[i] == cornerY[i + 1] && cornerY[i + 1] == cornerY[i + 2])
                                                 : (cornerX[i] == cornerX[i + 1] && cornerX[i + 1] == cornerX[i + 2]);

                if (! inLine)
                    continue;

                // Two corners are removed, not one, to keep the alternation. (100, 50), (100, 80),
                // (100, 80), (100, 120) has the same x throughout, so it becomes (100, 50), (100,
                // 120) and kind 2.
                for (int j = i + 1; j + 2 < n; ++j)
                {
                    cornerX[j] = cornerX[j + 2];
                    cornerY[j] = cornerY[j + 2];
                    cornerSelected[j] = cornerSelected[j + 2];
                }

                n -= 2;

                for (int j = n; j < C_maxCorners; ++j)
                {
                    cornerX[j] = cornerY[j] = 0;
                    cornerSelected[j] = false;
                }

                reshaped = true;
            }

            if (reshaped)
            {
                cornerCount = n;
                routeKind = n / 2 + 1;
            }
        }

        if (reshaped)
            XupdatePathPosition();
    }

    // Must follow the clean-up, so that the model receives the reduced route with a matching kind.
    XupdateToDataModel();

    // A selected link gets new thumbs, since XstartMoveResize hid the old ones and the number of
    // corners may have dropped.
    if (selectState)
        xsetThumbVisible (true);
    else
        xupdateThumbPosition();

    snapshot.startX = snapshot.startY = snapshot.endX = snapshot.endY = 0;

    for (int i = 0; i < C_maxCorners; ++i)
        snapshot.cornerX[i] = snapshot.cornerY[i] = 0;
}

// A thumb does not move its corner itself. It sends the same requests as a drag on the wire, and
// the cornerSelected flags decide what moves.
void XGUILink::XperformThumbAction (QueltoThumbType, QueltoThumbAction action, double dx, double dy, int)
{
    switch (action)
    {
        case QUELTO_THUMB_PRESS:
            xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentStartMoveResizeRequestHandler(); });
            return;

        case QUELTO_THUMB_RELEASE:
            xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });
            return;

        case QUELTO_THUMB_DRAG:
        {
            // Fractions are cut off towards zero: 7.9 becomes 7 and -7.9 becomes -7.
            const int ix = (int) dx, iy = (int) dy;
            xsendRequest ([ix, iy] (XGUIComponentListener& l) { l.XguiComponentDragRequestHandler (ix, iy, 0, 0); });
            return;
        }

        default:
            XLogger::Xlog (XLOG_ERROR, "XGUILink->XperformThumbAction : Invalid Thumb action:" + juce::String ((int) action));
            return;
    }
}

//==============================================================================
void XGUILink::XsetSelectState (bool selected)
{
    // A repeated call with the same state does nothing, so wholeLinkSelected and the thumbs are
    // not recalculated if just the corner flags have changed.
    if (selected == selectState)
        return;

    selectState = selected;

    if (selected)
    {
        // The link counts as whole when each corner in use is flagged. A straight wire has none
        // and is therefore whole as soon as it is selected.
        wholeLinkSelected = true;

        for (int i = 0; i < cornerCount; ++i)
            wholeLinkSelected = wholeLinkSelected && cornerSelected[i];

        xsetThumbVisible (true);
    }
    else
    {
        for (auto& flag : cornerSelected)
            flag = false;

        wholeLinkSelected = false;
        xsetThumbVisible (false);
    }

    xselectStateChanged();
}

void XGUILink::xselectStateChanged()
{
    repaint();
}

void XGUILink::XtriggerContainerSelect()
{
    // Flagged before the request, so that the selection is taken as the whole link and not as
    // single corners.
    for (int i = 0; i < cornerCount; ++i)
        cornerSelected[i] = true;

    xsendSingleSelect();
}

void XGUILink::XtriggerContainerToggleSelect()
{
    for (auto& flag : cornerSelected)
        flag = ! selectState;

    xsendRequest ([this] (XGUIComponentListener& l)
    {
        l.XguiStartSelectRequestHandler();
        l.XguiLinkToggleSelectRequestHandler (this);
        l.XguiEndSelectRequestHandler();
    });
}

void XGUILink::XtriggerContainerDeSelect()
{
    for (auto& flag : cornerSelected)
        flag = false;

    xsendRequest ([this] (XGUIComponentListener& l)
    {
        l.XguiStartSelectRequestHandler();
        l.XguiLinkDeSelectRequestHandler (this);
        l.XguiEndSelectRequestHandler();
    });
}

void XGUILink::XtriggerContainerMulitpleSelect()
{
    // The corner flags are left as they are, so a partial choice of corners survives being added
    // to the selection.
    xsendRequest ([this] (XGUIComponentListener& l)
    {
        l.XguiStartSelectRequestHandler();
        l.XguiLinkMultipleSelectRequestHandler (this);
        l.XguiEndSelectRequestHandler();
    });
}

void XGUILink::XtriggerContainerStartMultipleSelect()
{
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiStartSelectRequestHandler(); });
}

void XGUILink::XtriggerContainerEndMultipleSelect()
{
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiEndSelectRequestHandler(); });
}

// Tests the wire against a selection rectangle, flags the corners caught and asks to be added to
// the selection. The rectangle must be ordered, with left <= right and top <= bottom.
bool XGUILink::XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole)
{
    using namespace XGUILinkDetail;
    bool caught = false;
    const int n = cornerCount;
    auto inside = [=] (int px, int py) { return within (px, left, right) && within (py, top, bottom); };

    if (n == 0)
    {
        // A straight wire is caught when both ends are inside or, unless whole is set, when a side
        // of the rectangle cuts it. A wire from x 0 to 200 at y 50 is cut by a box from 80 to 120
        // that spans y 50.
        caught = (inside (startX, startY) && inside (endX, endY))
              || (! whole && within (startY, top, bottom) && (within (left, startX, endX) || within (right, startX, endX)));
    }
    else
    {
        bool anyInside = false;

        for (int i = 0; i < n; ++i)
            if (inside (cornerX[i], cornerY[i]))
            {
                cornerSelected[i] = true;
                anyInside = true;
            }

        // One corner inside is enough, even with whole set, and then just the corners inside are
        // flagged. Crossing segments are looked at only when no corner was caught.
        if (whole || anyInside)
        {
            caught = anyInside;
        }
        else
        {
            bool crossed = (within (startY, top, bottom) && (within (left, startX, cornerX[0]) || within (right, startX, cornerX[0])))
                        || (within (endY, top, bottom) && (within (left, cornerX[n - 1], endX) || within (right, cornerX[n - 1], endX)));

            for (int i = 0; i <= n - 2 && ! crossed; ++i)
            {
                if (i % 2 == 1)
                    crossed = within (cornerY[i], top, bottom)
                           && (within (left, cornerX[i], cornerX[i + 1]) || within (right, cornerX[i], cornerX[i + 1]));
                else
                    crossed = within (cornerX[i], left, right)
                           && (within (top, cornerY[i], cornerY[i + 1]) || within (bottom, cornerY[i], cornerY[i + 1]));
            }

            // A wire crossed between its corners is selected as a whole, as there is no single
            // corner to pick.
            if (crossed)
                for (int i = 0; i < n; ++i)
                    cornerSelected[i] = true;

            caught = crossed;
        }
    }

    // Sent without the enclosing start and end requests that a mouse selection uses; those have
    // methods of their own.
    if (caught)
        xsendRequest ([this] (XGUIComponentListener& l) { l.XguiLinkMultipleSelectRequestHandler (this); });

    return caught;
}

void XGUILink::XcalculateBoundingBox (int& minBoxX, int& minBoxY, int& maxBoxX, int& maxBoxY, int&, int&, int&, int&)
{
    if (startSelected)
    {
        minBoxX = juce::jmin (minBoxX, startX);
        minBoxY = juce::jmin (minBoxY, startY);
    }

    for (int i = 0; i < cornerCount; ++i)
        if (cornerSelected[i])
        {
            minBoxX = juce::jmin (minBoxX, cornerX[i]);
            minBoxY = juce::jmin (minBoxY, cornerY[i]);
        }

    if (endSelected)
    {
        maxBoxX = juce::jmax (maxBoxX, endX);
        maxBoxY = juce::jmax (maxBoxY, endY);
    }
}

//==============================================================================
void XGUILink::xsetThumbVisible (bool on)
{
    auto* editor = XgetGUIEditor();

    if (editor == nullptr)
    {
        // Hiding thumbs without an editor is harmless, so the error is logged only when they
        // should be shown.
        if (on)
            XLogger::Xlog (XLOG_ERROR, "XGUILink->xsetThumbVisible : Null container to show Thumb");

        for (auto& thumb : cornerThumbs)
            thumb.reset();

        return;
    }

    // A tagged wire shows no corners to grab. The label colour tells the selection state instead:
    // red when on, firebrick when off.
    if (tagMode)
    {
        for (auto& thumb : cornerThumbs)
            thumb.reset();

        for (auto* label : { startLabel.get(), endLabel.get() })
            if (label != nullptr)
                label->setColour (juce::Label::backgroundColourId, on ? juce::Colours::red : juce::Colours::firebrick);

        return;
    }

    for (int i = 0; i < C_maxCorners; ++i)
    {
        auto& thumb = cornerThumbs[(size_t) i];
        // The thumbs are built anew because the number of corners may differ from the last call.
        // Slots beyond cornerCount stay empty.
        thumb.reset();

        if (! on || i >= cornerCount)
            continue;

        thumb = std::make_unique<XGUIThumb> (QUELTO_THUMB_LINK_SEGMENT, juce::Colours::red, 8, 8, this);
        thumb->index = i;
        // The thumb is 8 by 8, so the 4 centres it on the corner: a corner at (100, 50) puts it at
        // (96, 46).
        thumb->XsetThumbPosition (cornerX[i] - 4, cornerY[i] - 4);
        editor->XaddOnTop (*thumb, cornerSelected[i]);
    }
}

// Moves the existing thumbs without creating or deleting any, so a thumb that is being dragged
// stays alive. xsetThumbVisible is the one that rebuilds them.
void XGUILink::xupdateThumbPosition()
{
    for (int i = 0; i < C_maxCorners; ++i)
    {
        auto* thumb = cornerThumbs[(size_t) i].get();

        if (thumb == nullptr)
            continue;

        if (i >= cornerCount)
        {
            thumb->setVisible (false);
            continue;
        }

        thumb->setVisible (cornerSelected[i]);
        thumb->XsetThumbPosition (cornerX[i] - 4, cornerY[i] - 4);
    }
}

void XGUILink::xhideShowThumbs (bool show)
{
    for (int i = 0; i < C_maxCorners; ++i)
        if (auto* thumb = cornerThumbs[(size_t) i].get())
            thumb->setVisible (show && cornerSelected[i]);
}

//==============================================================================
bool XGUILink::XpreparePopup (juce::PopupMenu* menu)
{
    using namespace XGUILinkDetail;

    // Without editing rights or in control mode the menu gets no items. The result is true in this
    // case too, so it doesn't tell whether anything was added.
    if (menu == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE || ! editFlag)
        return true;

    auto* link = XgetModelLink();
    auto* source = sourcePoint (link);
    auto* destination = destinationPoint (link);

    // Tagging is offered for one selected link that runs from a point of direction 1 to one of
    // direction 0. Links with other directions can just be deleted from here.
    if (xisOnlySelectedLink() && source != nullptr && source->direction == 1 && destination != nullptr && destination->direction == 0)
    {
        if (tagMode)
            menu->addItem (resumeWireItem, XLabelText::XgetLabel (resumeWireLabel));
        else
            menu->addItem (breakIntoTagItem, XLabelText::XgetLabel (breakIntoTagLabel));

        menu->addSeparator();
    }

    menu->addItem (deleteItem, XLabelText::XgetLabel (deleteLabel));
    return true;
}

void XGUILink::xshowDuplicateTagWarning (const juce::String& name)
{
    XMessageBox::XshowWarningMessage ("\"" + name + "\" " + XLiteral::XgetLiteral (XGUILinkDetail::tagNameUsedLiteral));
}

void XGUILink::XperformPopupAction (int itemID)
{
    using namespace XGUILinkDetail;
    auto* link = XgetModelLink();

    switch (itemID)
    {
        case resumeWireItem:
            if (link != nullptr)
            {
                // Only the model is changed. The view's own tagMode and tagText follow with the
                // next XobtainDataFromModel.
                link->isTag = false;
                link->tagName = {};
                link->sendChangeMessage();
            }
            return;

        case breakIntoTagItem:
        {
            if (link == nullptr)
                return;

            auto* source = sourcePoint (link);
            juce::String existing;

            // Every wire tagged from one output shares its name; a point that is no output
            // logs and is asked like any other.
            if (source != nullptr && source->XhasLinkTag (existing))
            {
                link->tagName = existing;
                link->isTag = true;
                link->sendChangeMessage();
                return;
            }

            juce::String name;

            // A cancelled box leaves the link an ordinary wire.
            if (! XMessageBox::XgetUserStringInput (XLiteral::XgetLiteral (tagNameTitleLiteral), XLiteral::XgetLiteral (tagNamePromptLiteral), name, false))
                return;

            if (XgetModelLink() != link)
                return;   // the link went away while the box was open

            if (link->XcheckLinkTagName (name))
            {
                link->tagName = name;
                link->isTag = true;
                link->sendChangeMessage();
            }
            else
            {
                xshowDuplicateTagWarning (name);
            }

            return;
        }

        case deleteItem:
            // The request carries no link, so what is deleted depends on the selection, which the
            // right click has already set to this link.
            xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentDeleteRequestHandler(); });
            return;

        default:
            XGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

// Receives the menu result later, with a null link if the view was deleted meanwhile. A dismissed
// menu gives 0, which goes on to the base class like other unknown items.
void XGUILink::XpopupMenuCallback (int result, XGUILink* link)
{
    if (link != nullptr)
        link->XperformPopupAction (result);
}

bool XGUILink::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    auto* link = XgetModelLink();

    // Other properties belong to the model link, so its answer is returned as it is.
    if (property != XGUILinkDetail::tagNameProperty)
        return link != nullptr && link->XupdatePropertyAttributes (property, value);

    if (link == nullptr)
        return false;

    auto name = value.toString();
    auto* source = XGUILinkDetail::sourcePoint (link);

    // The name is checked before it is applied, and it is applied through the source point, as
    // wires tagged from one output share a name.
    if (link->XcheckLinkTagName (name) && source != nullptr && source->XapplyLinkTagName (name))
    {
        link->XpropagateParentModifiedState (true);
        return true;
    }

    xshowDuplicateTagWarning (name);
    // A refused name also returns true: the property counts as handled, and the warning tells the
    // user.
    return true;
}
