/*
 * Keeps the input and output point views of a box in step with the model's point arrays, and
 * sizes, places, paints and selects them. XobjectInitialize makes the first views;
 * XobtainDataFromModel later reuses, adds or deletes views, after which XinstantiateGUIChildObject
 * makes them children and resized places them. The shared rule is that entry i of inputPoints or
 * outputPoints stands for model point i, with null where a point has no view. Layout modes and
 * offsets must be set before the shown counts and the minimum size are worked out from them.
 * Requests coming from the points are passed on to the box's own listeners, and the last part
 * answers questions about link ends, free lanes and link loops.
 */
#include "gui/schematic/XGUIConnectivityComponent.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XNamedComponent.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

//==============================================================================
void XGUIModuleConnectivityComponent::xreopenEditorAfterShapeEdit (QueltoPropertyID property)
{
    // Among the property edits, just the three count properties matter here; after other edits the
    // editor is left alone.
    if (property != C_inputCountProperty && property != C_outputCountProperty && property != C_bandCountProperty)
        return;

    // The listeners answer through this reference. It starts false, so with no listener, or none
    // that sets it, nothing is reopened.
    bool opened = false;
    xsendRequest ([this, &opened] (XGUIComponentListener& l) { l.XguiComponentCheckChildEditorOpenedHandler (this, opened); });

    if (opened)
        xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentDoubleClickRequestHandler (this); });
}

void XGUIModuleConnectivityComponent::xsetModuleBoxLayout (int leastW, int leastH)
{
    // The caller picks the smallest size; the largest is fixed at 300 by 400 for these boxes.
    xsetBoxLayout (leastW, leastH, 300, 400);
}

void XGUIModuleConnectivityComponent::xaddCopyAndDeleteItems (juce::PopupMenu& menu)
{
    constexpr int copyLabel = 87, deleteLabel = 89;
    menu.addSeparator();
    // The third argument is the enabled flag, so a forbidden copy or delete stays in the menu but
    // is greyed out.
    menu.addItem (C_copyItem, XLabelText::XgetLabel (copyLabel), XallowCopy());
    menu.addItem (C_deleteItem, XLabelText::XgetLabel (deleteLabel), XallowDelete());
}

void XGUIModuleConnectivityComponent::xpaintFeedbackBar (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey);
    // The bar is 10 pixels thick, centred across the box, and runs from y = 20 down to 3 pixels
    // above the bottom edge.
    g.drawLine ((float) (width / 2), 20.0f, (float) (width / 2), (float) (height - 3), 10.0f);
}

//==============================================================================
const juce::String& XGUINamedComponent::XgetComponentName()
{
    // The cast gives null both when the model is gone and when it has no name, so both cases end
    // in the log line and the shared empty string. The returned reference points into the model,
    // so do not keep it longer than the model lives.
    if (auto* named = dynamic_cast<XNamedComponent*> (model))
        return named->name;

    XLogger::Xlog (XLOG_ERROR, "XGUINamedComponent::XgetComponentName : Null data model");
    return XUtility::C_stringEmpty;
}

// The icon and its two sizes change together. If the resource cannot be loaded, the view keeps the
// icon it had.
void XGUINamedComponent::xloadIcon (const juce::String& resourceName)
{
    const auto image = XGUIConstant::XloadImageResource (resourceName);

    if (! image.isValid())
        return;

    icon = image;
    iconWidth = image.getWidth();
    iconHeight = image.getHeight();
}

// Draws the base box, then the icon and the name strip. layoutCursor is the y position reached so
// far: each part that takes vertical room moves it down, so code drawing afterwards, such as the
// connectivity paint, can continue below.
void XGUINamedComponent::paint (juce::Graphics& g)
{
    XGUISizableComponent::paint (g);
    auto* named = dynamic_cast<XNamedComponent*> (model);

    if (named == nullptr)
        return;

    // Draws the icon centred at full size if it fits with a margin, otherwise shrunk to the width
    // less 2 in the same proportions. A 60 by 30 icon in a 42 wide view is drawn 40 by 20. The
    // full icon height, here 30, is returned in both cases, so the cursor moves the same distance
    // whatever the width.
    auto drawIcon = [this, &g] (int top)
    {
        if (width > iconWidth + 2)
        {
            g.drawImage (icon, (width - iconWidth) / 2, top, iconWidth, iconHeight, 0, 0, icon.getWidth(), icon.getHeight());
            return iconHeight;
        }

        const int scaledWidth = juce::jmax (0, width - 2);
        const int scaledHeight = iconWidth > 0 ? iconHeight * scaledWidth / iconWidth : 0;
        g.drawImage (icon, 1, top, scaledWidth, scaledHeight, 0, 0, icon.getWidth(), icon.getHeight());
        return iconHeight;
    };

    // The icon is skipped while the view is being moved. The tests for up to 15 and from 16 pixels
    // exclude each other, so an icon is drawn once: a low one before the name strip, a taller one
    // after it at y = 18.
    const bool hasIcon = ! moving && icon.isValid();

    if (hasIcon && iconHeight <= 15)
        layoutCursor += drawIcon (3) + 3;
    else
        layoutCursor += 2;

    juce::Rectangle<int> bar;

    // Style 1 is a strip across the view at the cursor, 2 a strip down the left side and 3 one
    // down the right side. Other styles leave the rectangle empty, and then neither strip nor name
    // is drawn. A view too small for its strip, such as width 6 in style 1, ends the same way.
    switch (namedViewPaintStyle)
    {
        case 1: bar = { 3, layoutCursor, width - 6, 15 }; break;
        case 2: bar = { 3, 3, 15, height - 6 }; break;
        case 3: bar = { width - 18, 3, 15, height - 6 }; break;
        default: break;
    }

    if (! bar.isEmpty())
    {
        g.setColour (bodyColour);
        g.fillRoundedRectangle (bar.toFloat(), 5.0f);
        g.setColour (textColour);
        g.setFont (juce::Font ((float) named->fontSize));
        g.drawText (named->name, bar, juce::Justification::centred, true);

        // The side strips stand beside the content, so style 1 alone uses up vertical room.
        if (namedViewPaintStyle == 1)
            layoutCursor += 15;
    }

    if (hasIcon && iconHeight >= 16)
        layoutCursor += drawIcon (18) + 3;
}

//==============================================================================
XGUIConnectivityComponent::XGUIConnectivityComponent (XComponent* m)
    : XGUINamedComponent (m)
{
}

// The box owns its point views. The arrays are copied and emptied first, so that anything reached
// while a point is being destroyed finds empty arrays and not pointers to deleted views. Null
// entries need no test, as deleting null does nothing.
XGUIConnectivityComponent::~XGUIConnectivityComponent()
{
    auto inputs = inputPoints;
    auto outputs = outputPoints;
    inputPoints.clear();
    outputPoints.clear();

    for (auto* point : inputs)
        delete point;

    for (auto* point : outputs)
        delete point;
}

// Gives null when the model has been destroyed or is of another type, so callers must test the
// result.
XConnectivityComponent* XGUIConnectivityComponent::xgetConnectivityModel() const
{
    return dynamic_cast<XConnectivityComponent*> (model);
}

// Makes the view for one model point, or returns null if the point is null, names no view object
// or yields an object that is not a point view. The caller takes ownership, and has to store the
// view at the point's index and listen to it.
XGUIIO* XGUIConnectivityComponent::xcreatePointView (RUZ* point)
{
    if (point == nullptr || point->viewObjectID == C_noObjectID)
        return nullptr;

    auto* object = XBaseObject::XcreateObject (point->viewObjectID, this, static_cast<XBaseObject*> (point));
    auto* view = dynamic_cast<XGUIIO*> (object);

    if (view == nullptr)
    {
        // The factory did make something in this case, perhaps, but of the wrong type; nobody else
        // holds it, so it is deleted here.
        delete object;
        return nullptr;
    }

    // Size mode 1 gives upright points of 12 by 20 and mode 2 flat ones of 20 by 12. In other
    // modes the view keeps the size it was created with.
    view->layoutOrientation = pointSizeMode;

    if (pointSizeMode == 1)
    {
        view->width = 12;
        view->height = 20;
    }
    else if (pointSizeMode == 2)
    {
        view->width = 20;
        view->height = 12;
    }

    return view;
}

namespace XGUIConnectivityDetail
{
    /** Puts the view at its point's index, keeping "entry i is point i" (gaps are null). */
    void place (juce::Array<XGUIIO*>& points, int index, XGUIIO* view)
    {
        if (index < 0)
            return;

        // Fills the gap up to the index with nulls. Placing at 3 in an array of one entry adds
        // null at 1 and 2 and then appends the view as entry 3. An entry that is overwritten is
        // not deleted, so the caller must have dealt with it.
        while (points.size() < index)
            points.add (nullptr);

        if (index < points.size())
            points.set (index, view);
        else
            points.add (view);
    }

    // Drops the last digit, rounding towards zero: 57 becomes 50 and -7 becomes 0.
    int cutToTen (int v) { return v / 10 * 10; }
}

// Stores a new view and makes the box its listener, which is how requests from the point reach the
// relay handlers below. Null is accepted and recorded as a gap.
void XGUIConnectivityComponent::xaddInputPoints (int index, XGUIIO* point)
{
    XGUIConnectivityDetail::place (inputPoints, index, point);

    if (point != nullptr)
        point->XaddIOListener (this);
}

void XGUIConnectivityComponent::xaddOutputPoints (int index, XGUIIO* point)
{
    XGUIConnectivityDetail::place (outputPoints, index, point);

    if (point != nullptr)
        point->XaddIOListener (this);
}

// Takes down and deletes a point view of either side, in spite of its name. It does not touch
// inputPoints or outputPoints, so the caller must have taken the pointer out of them before the
// call.
void XGUIConnectivityComponent::xremoveOutputPoints (XGUIIO* point)
{
    if (point == nullptr)
        return;

    point->XunInstantiateGUIChildObject();
    point->XdisconnectGUIComponent();
    point->XremoveIOListener (this);

    if (point->getParentComponent() == this)
    {
        // Containers must drop the point from their selection while the pointer is still valid,
        // hence before the removal and the delete.
        xsendRequest ([point] (XGUIComponentListener& l) { l.XguiComponentClearIOSelectionHandler (point); });
        removeChildComponent (point);
    }

    delete point;
}

void XGUIConnectivityComponent::XobjectInitialize()
{
    // Builds the first set of point views from the model. The layout modes must already be set,
    // because mode 0 means the side is not shown: its count stays 0 and no views are made.
    physicalInputCount = physicalOutputCount = 0;
    shownInputCount = shownOutputCount = 0;
    auto* connectivity = xgetConnectivityModel();

    if (connectivity != nullptr)
    {
        shownInputCount = inputLayoutMode != 0 ? connectivity->inputCount : 0;
        shownOutputCount = outputLayoutMode != 0 ? connectivity->outputCount : 0;

        for (int side = 0; side < 2; ++side)
        {
            const bool inputs = side == 0;
            const int count = inputs ? shownInputCount : shownOutputCount;
            auto& modelPoints = inputs ? connectivity->inputPoints : connectivity->outputPoints;

            for (int i = 0; i < count; ++i)
            {
                // The model's count can be larger than its array. The loop then stops early while
                // the shown count keeps the model's value, which is why other loops also test the
                // size of the view array.
                if (i >= modelPoints.size())
                    break;

                // A point without a view keeps its (null) entry, so entry i stays point i.
                auto* view = xcreatePointView (modelPoints[i]);

                if (inputs)
                    xaddInputPoints (i, view);
                else
                    xaddOutputPoints (i, view);
            }
        }
    }

    // Needs the shown counts set above, so it cannot move before the loops.
    xcomputeMinimumSize();
    XGUISizableComponent::XobjectInitialize();
    ioPointNameColour = juce::Colours::white;
}

// Sets the standard box: name strip on top, inputs in a column on the left (mode 3), outputs in a
// column on the right (mode 4), first row at y = 35. The least sizes are kept apart from the
// minimum sizes, since xcomputeMinimumSize recalculates the latter and uses the former as a floor.
// extraHeight is reset here, so a subclass that wants some must set it after this call.
void XGUIConnectivityComponent::xsetBoxLayout (int leastW, int leastH, int maxW, int maxH)
{
    leastWidth = minimumWidth = leastW;
    leastHeight = minimumHeight = leastH;
    maximumWidth = maxW;
    maximumHeight = maxH;
    extraHeight = 0;
    inputLayoutMode = 3;
    outputLayoutMode = 4;
    firstPointOffsetX = 3;
    firstPointOffsetY = 35;
    pointSizeMode = 0;
    namedViewPaintStyle = 1;
}

void XGUIConnectivityComponent::xaddCanvasItems (juce::PopupMenu& menu)
{
    constexpr int copyLabel = 87, deleteLabel = 89, moveToTopLabel = 438, moveToBackLabel = 439;
    menu.addItem (C_copyItem, XLabelText::XgetLabel (copyLabel));
    menu.addItem (C_deleteItem, XLabelText::XgetLabel (deleteLabel));
    menu.addSeparator();
    menu.addItem (C_moveToTopItem, XLabelText::XgetLabel (moveToTopLabel));
    menu.addItem (C_moveToBackItem, XLabelText::XgetLabel (moveToBackLabel));
}

// Handles the items added by xaddCanvasItems. The requests name no view, so the container decides
// what they apply to. False tells the caller that the item belongs to someone else.
bool XGUIConnectivityComponent::xperformCanvasItem (int itemID)
{
    switch (itemID)
    {
        case C_deleteItem:     xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentDeleteRequestHandler(); }); return true;
        case C_copyItem:       xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentCopyRequestHandler(); }); return true;
        case C_moveToTopItem:  xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentMoveToTopRequestHandler(); }); return true;
        case C_moveToBackItem: xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentMoveToBackRequestHandler(); }); return true;
        default:               return false;
    }
}

// Works out the smallest size that holds the shown points. Points in a row (modes 1 and 2) need
// width and points in a column (modes 3 and 4) need height; modes 0 and 5 add no need of their
// own.
void XGUIConnectivityComponent::xcomputeMinimumSize()
{
    const int p = XgetPitch();
    int needW = 0, needH = 0;

    for (int side = 0; side < 2; ++side)
    {
        const int mode = side == 0 ? inputLayoutMode : outputLayoutMode;
        const int n = side == 0 ? shownInputCount : shownOutputCount;

        if (mode == 1 || mode == 2)
            needW = juce::jmax (needW, XGUIConnectivityDetail::cutToTen (p * (n + 1) + firstPointOffsetX + 9));
        else if (mode == 3 || mode == 4)
            needH = juce::jmax (needH, XGUIConnectivityDetail::cutToTen (p * (n + 1) + firstPointOffsetY + 9));
    }

    minimumWidth = juce::jmax (needW, leastWidth, xwidthForNames());
    // extraHeight is added after the maximum is taken, so it comes on top of the least height as
    // well and cannot be swallowed by it.
    minimumHeight = juce::jmax (needH, leastHeight) + extraHeight;
}

juce::String XGUIConnectivityComponent::XioPointName (XGUIIO* point)
{
    auto* ruz = point != nullptr ? point->XgetModelPoint() : nullptr;

    if (ruz == nullptr)
        return {};

    // The point's own label wins, and baseLabel is used when it is empty. A gap in the array gives
    // an empty text, which paint skips.
    return ruz->label.isNotEmpty() ? ruz->label : ruz->baseLabel;
}

// Gives the strip for the name in row k, between the point column and the middle of the box. With
// width 100, offset 3 and points 15 wide, the left strip covers 18 to 47 and the right one 50 to
// 81, just short of the right column starting at 82.
juce::Rectangle<int> XGUIConnectivityComponent::XioNameArea (bool left, int k) const
{
    const int W = width, pw = xfirstPointSize().x, offX = firstPointOffsetX;
    const int top = firstPointOffsetY - 1 + k * XgetPitch();

    if (left)
        return { offX + pw, top, W / 2 - (offX + pw) - 3, 10 };

    return { W / 2, top, W - W / 2 - pw - 4, 10 };
}

// Entry 0 stands for the whole side. The inputs are asked first, then the outputs, and 15 by 10 is
// used when neither has a view in that place.
juce::Point<int> XGUIConnectivityComponent::xfirstPointSize() const
{
    if (! inputPoints.isEmpty() && inputPoints[0] != nullptr)
        return { inputPoints[0]->width, inputPoints[0]->height };

    if (! outputPoints.isEmpty() && outputPoints[0] != nullptr)
        return { outputPoints[0]->width, outputPoints[0]->height };

    return { 15, 10 };
}

//==============================================================================
void XGUIConnectivityComponent::resized()
{
    const bool inputsShown = inputLayoutMode != 0 && shownInputCount > 0;
    const bool outputsShown = outputLayoutMode != 0 && shownOutputCount > 0;

    if (! inputsShown && ! outputsShown)
        return;

    const int currentW = getWidth(), currentH = getHeight();
    // Points are laid out for at least the minimum size, so a box that is momentarily too small
    // does not push its right column or bottom row over the opposite one.
    const int W = juce::jmax (currentW, minimumWidth), H = juce::jmax (currentH, minimumHeight);
    const auto pointSize = xfirstPointSize();
    const int pw = pointSize.x, ph = pointSize.y, pitch = XgetPitch();

    for (int side = 0; side < 2; ++side)
    {
        const bool inputs = side == 0;
        const int mode = inputs ? inputLayoutMode : outputLayoutMode;
        const int count = inputs ? shownInputCount : shownOutputCount;
        auto& points = inputs ? inputPoints : outputPoints;

        if (mode == 0 || count <= 0)
            continue;

        int px = 0, py = 0, stepX = 0, stepY = 0;

        // Modes 1 and 2 are rows along the top and bottom, 3 and 4 columns on the left and right.
        // In mode 4 a 120 wide box with offset 3 and points 15 wide puts the column at 120 - 3 -
        // 15 = 102. Mode 5 is a grid: inputs are lanes running across the box and outputs lanes
        // running down it.
        switch (mode)
        {
            case 1: px = firstPointOffsetX; py = firstPointOffsetY; stepX = pitch; break;
            case 2: px = firstPointOffsetX; py = H - firstPointOffsetY - ph; stepX = pitch; break;
            case 3: px = firstPointOffsetX; py = firstPointOffsetY; stepY = pitch; break;
            case 4: px = W - firstPointOffsetX - pw; py = firstPointOffsetY; stepY = pitch; break;
            case 5:
                if (inputs) { px = 0; py = firstPointOffsetY; stepY = pitch; }
                else        { px = firstPointOffsetX; py = 0; stepX = pitch; }
                break;
            default: continue;
        }

        for (int i = 0; i < count && i < points.size(); ++i)
        {
            auto* point = points[i];

            if (point == nullptr)
                continue;

            // The view's own x and y must match its component bounds, because hit tests and link
            // ends are calculated from these fields.
            point->x = px;
            point->y = py;

            if (mode == 5)
            {
                // Grid lanes are 12 thick and follow the current size of the box, not the enlarged
                // one used for the other modes.
                point->width = inputs ? currentW - 10 : 12;
                point->height = inputs ? 12 : currentH - 10;
            }

            point->setBounds (px, py, point->width, point->height);
            px += stepX;
            py += stepY;
        }
    }
}

//==============================================================================
bool XGUIConnectivityComponent::xreConstructIOPoints (QueltoIOBehavior behaviour, int count, juce::Array<XGUIIO*>& points,
                                                      juce::Array<XGUIIO*>& kept, bool& changed)
{
    // Brings one side in line with the model while reusing the views that still fit, so their
    // links stay attached. A rebuild starts when the number of entries differs or a view has lost
    // its model. It sets changed, collects the reused views in kept, and returns false if the
    // model has no point at a wanted index.
    auto* connectivity = xgetConnectivityModel();
    const int wanted = juce::jmax (0, count);
    bool unchanged = wanted == points.size();

    for (auto* view : points)
        if (view != nullptr && view->model == nullptr)
            unchanged = false;

    if (unchanged)
        return true;

    // From here the working copy holds the old views while the member array is refilled from index
    // 0. Each view must either move back into the member array or be deleted through
    // removeRemaining.
    auto working = points;
    points.clearQuick();
    changed = true;

    auto removeRemaining = [this, &working] (int from)
    {
        for (int j = from; j < working.size(); ++j)
            if (auto* view = working[j])
            {
                // The slot is emptied before the view is deleted, so no later pass can meet the
                // pointer again.
                working.set (j, nullptr);
                xremoveOutputPoints (view);
            }
    };

    if (connectivity == nullptr)
    {
        removeRemaining (0);
        return true;
    }

    auto& modelPoints = behaviour == 1 ? connectivity->outputPoints : connectivity->inputPoints;
    const bool outputs = behaviour == 1;
    // Old views and model points are walked in the same order, so one forward pass is enough. From
    // old A, B, C and model A, C with B's model destroyed, A is reused, B is deleted on the way
    // and C is reused.
    int searchFrom = 0;

    for (int k = 0; k < wanted; ++k)
    {
        auto* point = k < modelPoints.size() ? modelPoints[k] : nullptr;

        if (point == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::xreConstructIOPoints: Datamodel array has nullpot");
            // A stopped rebuild deletes the views it did not reuse, so none is lost.
            removeRemaining (0);
            return false;
        }

        XGUIIO* reused = nullptr;

        for (int j = searchFrom; j < working.size(); ++j)
        {
            auto* view = working[j];

            if (view == nullptr)
                continue;

            if (view->model == nullptr)
            {
                working.set (j, nullptr);
                xremoveOutputPoints (view);
                continue;
            }

            if (view->model == point)
            {
                reused = view;
                working.set (j, nullptr);
                searchFrom = j + 1;
            }

            // The first living view that does not match ends the search but stays in place for the
            // next point. With old A, B and model A, X, B, the view of B stops the search for X, X
            // gets a new view, and B is then matched.
            break;
        }

        if (reused != nullptr)
        {
            // A reused view already has the box as its listener, so it is placed directly and not
            // through xaddInputPoints or xaddOutputPoints.
            XGUIConnectivityDetail::place (points, k, reused);
            kept.add (reused);
            continue;
        }

        if (auto* view = xcreatePointView (point))
        {
            if (outputs)
                xaddOutputPoints (k, view);
            else
                xaddInputPoints (k, view);
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::xreConstructIOPoints: Error creating GUI IO object");
            // A failed creation is logged but does not stop the rebuild; the null entry keeps the
            // later indices right.
            XGUIConnectivityDetail::place (points, k, nullptr);
        }
    }

    // What is left belongs to points that are gone or have changed their order.
    removeRemaining (0);
    return true;
}

void XGUIConnectivityComponent::XobtainDataFromModel()
{
    juce::Array<XGUIIO*> kept;
    bool changed = false;

    if (auto* connectivity = xgetConnectivityModel())
    {
        // The counts are read once, so the rebuild and the shown counts below use the same values.
        // If a rebuild fails, the method returns before the shown counts and the base data are
        // refreshed.
        const int inputs = connectivity->inputCount, outputs = connectivity->outputCount;

        if (inputLayoutMode != 0 && ! xreConstructIOPoints (0, inputs, inputPoints, kept, changed))
        {
            XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XobtainDataFromModel: Error reconstructing input array");
            return;
        }

        if (outputLayoutMode != 0 && ! xreConstructIOPoints (1, outputs, outputPoints, kept, changed))
        {
            XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XobtainDataFromModel: Error reconstructing output array");
            return;
        }

        shownInputCount = inputLayoutMode != 0 ? inputs : 0;
        shownOutputCount = outputLayoutMode != 0 ? outputs : 0;
        xcomputeMinimumSize();
    }

    XGUISizableComponent::XobtainDataFromModel();

    if (! changed)
        return;

    // This calls XobtainDataFromModel again. The nested call finds as many views as points, leaves
    // changed false and returns early, which ends the recursion.
    XinstantiateGUIChildObject();
    // Called directly because setBounds does not trigger resized() when the size stays the same,
    // and the points would then not be placed.
    resized();

    // The reused views may have moved to another row, so their links are redrawn to the new place,
    // after resized() has set it. Output and in/out source links start at the point; input and
    // in/out destination links end there.
    for (auto* point : kept)
    {
        for (auto* link : point->outputLinks)
            if (auto* l = dynamic_cast<XGUILink*> (link))
                l->XupdateStartPointPosition();

        for (auto* link : point->inOutSourceLinks)
            if (auto* l = dynamic_cast<XGUILink*> (link))
                l->XupdateStartPointPosition();

        if (auto* l = dynamic_cast<XGUILink*> (point->inputLink))
            l->XupdateEndPointPosition();

        for (auto* link : point->inOutDestLinks)
            if (auto* l = dynamic_cast<XGUILink*> (link))
                l->XupdateEndPointPosition();
    }
}

void XGUIConnectivityComponent::XupdateToDataModel()
{
    XGUISizableComponent::XupdateToDataModel();
}

//==============================================================================
void XGUIConnectivityComponent::xforEachPoint (bool shownOnly, const std::function<void (XGUIIO&, bool input)>& action)
{
    // Visits the inputs first, then the outputs, and skips gaps, so the action can take a
    // reference. With shownOnly set, entries beyond the shown count are left out.
    for (const bool input : { true, false })
    {
        auto& points = input ? inputPoints : outputPoints;
        int count = points.size();

        if (shownOnly)
            count = juce::jmin (count, input ? shownInputCount : shownOutputCount);

        for (int i = 0; i < count; ++i)
            if (auto* point = points[i])
                action (*point, input);
    }
}

// Can be called repeatedly: a point that is already a child is not added again, but its own
// children are still brought up.
void XGUIConnectivityComponent::XinstantiateGUIChildObject()
{
    xforEachPoint (true, [this] (XGUIIO& point, bool)
    {
        if (point.getParentComponent() != this)
        {
            point.setVisible (true);
            addAndMakeVisible (point);
            point.toFront (false);
        }

        point.XinstantiateGUIChildObject();
    });

    // Picks up model changes made while the view was not shown; this may rebuild the points just
    // added.
    XobtainDataFromModel();
    setBounds (x, y, width, height);
}

// Takes the points off the box without deleting them. They stay in the arrays, so
// XinstantiateGUIChildObject can show them again.
void XGUIConnectivityComponent::XunInstantiateGUIChildObject()
{
    xforEachPoint (true, [this] (XGUIIO& point, bool)
    {
        point.XunInstantiateGUIChildObject();

        if (point.getParentComponent() == this)
        {
            auto* shown = &point;
            xsendRequest ([shown] (XGUIComponentListener& l) { l.XguiComponentClearIOSelectionHandler (shown); });
            removeChildComponent (shown);
        }
    });

    xsetThumbVisible (false);
}

void XGUIConnectivityComponent::XrefreshGUIObject()
{
    XinstantiateGUIChildObject();
    setBounds (x, y, width, height);
    xupdateThumbPosition();
    repaint();
}

void XGUIConnectivityComponent::XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable)
{
    XGUISizableComponent::XsetGUIOperatingMode (mode, editable);

    // Passes the mode to points that are not shown too, so none is left in the old mode.
    xforEachPoint (false, [mode, editable] (XGUIIO& point, bool) { point.XsetGUIOperatingMode (mode, editable); });
}

void XGUIConnectivityComponent::XdisconnectGUIComponent()
{
    xforEachPoint (false, [] (XGUIIO& point, bool) { point.XdisconnectGUIComponent(); });
}

// Sends one request for each point. Selecting uses the multiple-select request, as the points are
// to be selected together.
void XGUIConnectivityComponent::xforwardPointSelection (bool select)
{
    xforEachPoint (false, [this, select] (XGUIIO& point, bool)
    {
        auto* p = &point;

        if (select)
            xsendRequest ([p] (XGUIComponentListener& l) { l.XguiIOMultipleSelectRequestHandler (p); });
        else
            xsendRequest ([p] (XGUIComponentListener& l) { l.XguiIODeSelectRequestHandler (p); });
    });
}

void XGUIConnectivityComponent::XsetSelectState (bool selected)
{
    // Without this test a repeated call with the same state would send all the point requests
    // again.
    if (selected == selectState)
        return;

    XGUISizableComponent::XsetSelectState (selected);
    xforwardPointSelection (selected);
}

// If the box itself is hit, all its points are selected with it. Otherwise each point is tested on
// its own. The return value tells whether anything was hit.
bool XGUIConnectivityComponent::XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole)
{
    const bool boxHit = XGUISizableComponent::XcheckMultipleSelect (left, top, right, bottom, whole);
    bool any = boxHit;

    xforEachPoint (false, [&] (XGUIIO& view, bool input)
    {
        auto* point = &view;

        // Point positions are relative to the box, the rectangle is in the canvas's coordinates: a
        // point at 82 in a box at 200 is tested at 282.
        if (boxHit || xrectangleHit (left, top, right, bottom, whole, x + point->x, y + point->y, point->width, point->height))
        {
            xsendRequest ([point] (XGUIComponentListener& l) { l.XguiIOMultipleSelectRequestHandler (point); });
            any = true;
        }

        // The direction comes from the model point, or from the view's behaviour when the model is
        // gone. The point's own check runs for outputs and in/out points, and is not skipped when
        // something has already been hit.
        const bool inOut = point->XgetModelPoint() != nullptr ? point->XgetModelPoint()->direction == 2 : point->behaviour == 2;

        if ((! input || inOut) && point->XcheckMultipleSelect (left, top, right, bottom, whole))
            any = true;
    });

    return any;
}

// Hides the points during the drag, just as paint leaves out the names. XendMoveResize must
// follow, or the points stay hidden.
void XGUIConnectivityComponent::XstartMoveResize()
{
    XGUISizableComponent::XstartMoveResize();

    for (auto* points : { &inputPoints, &outputPoints })
        for (auto* point : *points)
            if (point != nullptr)
                point->setVisible (false);
}

void XGUIConnectivityComponent::XendMoveResize()
{
    XGUISizableComponent::XendMoveResize();

    for (auto* points : { &inputPoints, &outputPoints })
        for (auto* point : *points)
            if (point != nullptr)
                point->setVisible (true);
}

//==============================================================================
void XGUIConnectivityComponent::paint (juce::Graphics& g)
{
    XGUINamedComponent::paint (g);

    // While the box moves, the named base painting is all that is drawn.
    if (moving)
        return;

    const int W = width, H = height;
    const int pw = xfirstPointSize().x;
    const int pitch = XgetPitch();
    const int offX = firstPointOffsetX, offY = firstPointOffsetY;
    // The band marks the leading rows that are physical points. XobjectInitialize sets both
    // physical counts to 0, so no band appears unless they are raised after that.
    const bool inputBand = physicalInputCount > 0 && inputLayoutMode == 3;
    const bool outputBand = physicalOutputCount > 0 && outputLayoutMode == 4;
    const bool band = inputBand || outputBand;

    if (band)
    {
        // The cast selects the overload that takes 0 to 255, where 0x80 is about half opaque.
        g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) 0x80));
        // The band fills the space between the point columns: with width 100, offset 3 and points
        // 15 wide it starts at 18 and is 64 wide. Four physical rows make it 42 high, unless the
        // bottom edge of the box cuts it shorter.
        g.fillRoundedRectangle ((float) (offX + pw), (float) (offY - 1), (float) (W - 2 * (offX + pw)),
                                (float) juce::jmin (10 * juce::jmax (physicalInputCount, physicalOutputCount) + 2, H - offY - 3), 4.0f);
    }

    g.setFont (juce::Font (XLookAndFeel::C_fontSizeSmall));

    // A block may carry a thousand rows a side: only the rows the repaint reaches are drawn.
    const auto clip = g.getClipBounds();

    auto drawSide = [&] (juce::Array<XGUIIO*>& points, int count, int physicalCount, bool left)
    {
        for (int k = 0; k < count && k < points.size(); ++k)
        {
            const auto area = XioNameArea (left, k);

            if (! area.intersects (clip))
                continue;

            const auto text = XioPointName (points[k]);

            if (text.isEmpty())
                continue;

            g.setColour (band && k < physicalCount ? juce::Colours::lime : ioPointNameColour);
            g.drawText (text, area, left ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
        }
    };

    if (inputLayoutMode == 3)
        drawSide (inputPoints, shownInputCount, physicalInputCount, true);

    if (outputLayoutMode == 4)
        drawSide (outputPoints, shownOutputCount, physicalOutputCount, false);

    // Moves the cursor below the longer side for whatever is drawn next. With 3 inputs, 5 outputs,
    // a pitch of 10 and an offset of 35 it advances by 35 + 50 = 85. Hidden and grid sides count
    // as 0, and if both do, the cursor stays.
    const int inputTerm = (inputLayoutMode == 0 || inputLayoutMode == 5) ? 0 : 10 * shownInputCount;
    const int outputTerm = (outputLayoutMode == 0 || outputLayoutMode == 5) ? 0 : pitch * shownOutputCount;

    if (inputTerm > 0 || outputTerm > 0)
        layoutCursor += offY + juce::jmax (inputTerm, outputTerm);
}

//==============================================================================
void XGUIConnectivityComponent::xrelayIORequest (const std::function<void (XGUIComponentListener&)>& request)
{
    // Point requests are handed on unchanged. The box makes no selection decision itself, so the
    // container has the last word on points and boxes alike.
    xsendRequest (request);
}

void XGUIConnectivityComponent::XguiIOStartSelectRequestHandler()
{
    xrelayIORequest ([] (XGUIComponentListener& l) { l.XguiStartSelectRequestHandler(); });
}

void XGUIConnectivityComponent::XguiIOEndSelectRequestHandler()
{
    xrelayIORequest ([] (XGUIComponentListener& l) { l.XguiEndSelectRequestHandler(); });
}

void XGUIConnectivityComponent::XguiIODeSelectRequestHandler (XBaseObject* point)
{
    xrelayIORequest ([point] (XGUIComponentListener& l) { l.XguiIODeSelectRequestHandler (point); });
}

void XGUIConnectivityComponent::XguiIOSingleSelectRequestHandler (XBaseObject* point)
{
    xrelayIORequest ([point] (XGUIComponentListener& l) { l.XguiIOSingleSelectRequestHandler (point); });
}

void XGUIConnectivityComponent::XguiIOMultipleSelectRequestHandler (XBaseObject* point)
{
    xrelayIORequest ([point] (XGUIComponentListener& l) { l.XguiIOMultipleSelectRequestHandler (point); });
}

void XGUIConnectivityComponent::XguiIOToggleSelectRequestHandler (XBaseObject* point)
{
    xrelayIORequest ([point] (XGUIComponentListener& l) { l.XguiIOToggleSelectRequestHandler (point); });
}

void XGUIConnectivityComponent::XguiIOClearLinkSelectionHandler (XBaseObject* link)
{
    xrelayIORequest ([link] (XGUIComponentListener& l) { l.XguiComponentClearLinkSelectionHandler (link); });
}

void XGUIConnectivityComponent::XguiIODanteConnectionSelectRequestHandler (XBaseObject* point, int px, int py)
{
    xrelayIORequest ([=] (XGUIComponentListener& l) { l.XguiComponentDanteConnectionRequestHandler (point, px, py); });
}

void XGUIConnectivityComponent::XguiIODanteLocateIOObjectRequestHandler (XBaseObject* point, int px, int py, XBaseObject*& found)
{
    // Captured by reference so that a listener's answer in found reaches the caller. This works
    // because the request is sent before this method returns.
    xrelayIORequest ([&] (XGUIComponentListener& l) { l.XguiComponentDanteLocateIOObjectRequestHandler (point, px, py, found); });
}

//==============================================================================
XGUIIO* XGUIConnectivityComponent::XgetInputPointAtPosition (int position, int)
{
    if (pointSizeMode != 3)
        return nullptr;

    const int start = firstPointOffsetY, n = shownInputCount;

    if (position < start || position > start + 13 * n)
        return nullptr;

    // In size mode 3 the lanes are 13 pixels apart. With a start of 35, position 60 gives 25 / 13
    // = 1 and position 61 gives 2. The size test catches the position just behind the last lane.
    const int k = (position - start) / 13;
    return (position <= start + 13 * k + 12 && k < inputPoints.size()) ? inputPoints[k] : nullptr;
}

XGUIIO* XGUIConnectivityComponent::XgetOutputPointAtPosition (int position, int)
{
    if (pointSizeMode != 3)
        return nullptr;

    // Outputs are counted along x from the horizontal offset, where the inputs above are counted
    // along y.
    const int start = firstPointOffsetX, n = shownOutputCount;

    if (position < start || position > start + 13 * n)
        return nullptr;

    const int k = (position - start) / 13;
    return (position <= start + 13 * k + 12 && k < outputPoints.size()) ? outputPoints[k] : nullptr;
}

//==============================================================================
bool XGUIConnectivityComponent::XgetInputPointContainerPosition (int index, int& px, int& py)
{
    auto* point = juce::isPositiveAndBelow (index, inputPoints.size()) ? inputPoints[index] : nullptr;

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XgetInputPointContainerPosition: Error getting input Point index:" + juce::String (index));
        return false;
    }

    // An incoming link ends at the left edge of the point, 10 below its top, in the coordinates of
    // the container. On failure px and py keep their old values.
    px = x + point->x;
    py = y + point->y + 10;
    return true;
}

bool XGUIConnectivityComponent::XgetOutputPointContainerPosition (int index, int& px, int& py)
{
    auto* point = juce::isPositiveAndBelow (index, outputPoints.size()) ? outputPoints[index] : nullptr;

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XgetOutputPointContainerPosition: Error getting Output Point index:" + juce::String (index));
        return false;
    }

    // An outgoing link starts 8 beyond the right edge. A box at 200, 100 with a point at 82, 35
    // and width 15 gives 305, 145.
    px = x + point->x + point->width + 8;
    py = y + point->y + 10;
    return true;
}

// A lane is the x of a vertical or the y of a horizontal stretch of a link. The points of the
// given side are asked, so links attached elsewhere do not count.
bool XGUIConnectivityComponent::xisLaneUsed (const juce::Array<XGUIIO*>& side, int lane, bool vertical) const
{
    for (auto* point : side)
        if (point != nullptr && (vertical ? point->XisVerticalPositionUsed (lane) : point->XisHorizontalPositionUsed (lane)))
            return true;

    return false;
}

namespace XGUILaneSearch
{
    constexpr int maxTries = 32;

    int snap (int v) { return v / 10 * 10; }

    /** Steps from the first candidate while the lane is used; after 32 used candidates the
        answer is the candidate 32 steps on. */
    template <typename Used>
    int open (int first, int step, Used used)
    {
        int c = first;

        for (int i = 0; i < maxTries; ++i, c += step)
            if (! used (c))
                return c;

        return first + step * maxTries;
    }

    /** As open, but stops at the end (or, stepping down, the bottom) of a band. */
    template <typename Used>
    int bounded (int first, int step, int limit, Used used)
    {
        // The limit is tested before the lane is, so the lane at the limit is returned even if it
        // is in use. This gives a crowded band a definite answer.
        auto reached = [step, limit] (int c) { return step > 0 ? c >= limit : c <= limit; };
        int c = first;

        if (reached (c))
            return c;

        for (int i = 0; i < maxTries; ++i)
        {
            if (! used (c))
                return c;

            c += step;

            if (reached (c))
                return c;
        }

        return c;
    }
}

int XGUIConnectivityComponent::XgetNextOutputVerticalPosition (int a)
{
    using namespace XGUILaneSearch;
    // Takes the next multiple of ten to the right of a: both 40 and 48 give 50, while 49 gives 60.
    const int first = snap (a + 1) + 10;

    if (outputPoints.isEmpty())
        return first;

    return open (first, 10, [this] (int c) { return xisLaneUsed (outputPoints, c, true); });
}

int XGUIConnectivityComponent::XgetNextOutputVerticalPositionRight (int a)
{
    using namespace XGUILaneSearch;
    // A negative a means there is no earlier lane to continue from, and the search starts just
    // right of the box. For x = 200 and width 120 that is 330.
    const int first = a < 0 ? snap (x + width + 10) : snap (a + 1) + 10;

    if (outputPoints.isEmpty())
        return first;

    // The band has room for one lane per output: with four outputs in the example above it ends at
    // 370.
    const int end = snap (x + width + 10 * outputPoints.size() + 10);
    return bounded (first, 10, end, [this] (int c) { return xisLaneUsed (outputPoints, c, true); });
}

int XGUIConnectivityComponent::XgetNextInputVerticalPosition (int a)
{
    using namespace XGUILaneSearch;
    // With no earlier lane the search starts one lane per input to the left of the box: x = 200
    // with four inputs gives 160. The result is held at 0 or above, so a box near the left edge
    // gets no negative lane.
    const int first = a < 0 ? snap (x - 10 * inputPoints.size()) : snap (a - 1) - 10;

    if (inputPoints.isEmpty())
        return juce::jmax (0, first);

    return juce::jmax (0, open (first, 10, [this] (int c) { return xisLaneUsed (inputPoints, c, true); }));
}

int XGUIConnectivityComponent::XgetNextInputVerticalPositionRight (int)
{
    using namespace XGUILaneSearch;
    // Starts at the outermost lane and moves towards the box, stopping at x - 10. With x = 200 and
    // four inputs it runs from 160 to 190.
    const int first = snap (x - 10 * inputPoints.size());

    if (inputPoints.isEmpty())
        return juce::jmax (0, first);

    const int end = snap (x - 10);
    return juce::jmax (0, bounded (first, 10, end, [this] (int c) { return xisLaneUsed (inputPoints, c, true); }));
}

int XGUIConnectivityComponent::XgetNextInputVerticalPositionLeft (int)
{
    using namespace XGUILaneSearch;
    // The reverse search: it starts next to the box and moves outwards, in the same example from
    // 190 down to 150.
    const int first = snap (x - 10);

    if (inputPoints.isEmpty())
        return juce::jmax (0, first);

    const int bottom = snap (x - 10 - 10 * inputPoints.size());
    return juce::jmax (0, bounded (first, -10, bottom, [this] (int c) { return xisLaneUsed (inputPoints, c, true); }));
}

int XGUIConnectivityComponent::XgetNextOutputHorizontalPositionAbove (int a)
{
    using namespace XGUILaneSearch;
    // Steps upwards from just above the box, or from an earlier lane. Unlike the input lanes the
    // result is not held at 0, so it can be negative.
    const int first = a < 0 ? snap (y - 10) : snap (a - 1) - 10;

    if (outputPoints.isEmpty())
        return first;

    return open (first, -10, [this] (int c) { return xisLaneUsed (outputPoints, c, false); });
}

int XGUIConnectivityComponent::XgetNextOutputHorizontalPositionBelow (int a)
{
    using namespace XGUILaneSearch;
    const int first = a < 0 ? snap (y + height + 10) : snap (a + 1) + 10;

    if (outputPoints.isEmpty())
        return first;

    return open (first, 10, [this] (int c) { return xisLaneUsed (outputPoints, c, false); });
}

bool XGUIConnectivityComponent::XconnectInputPoint (int index, XGUIComponent* link)
{
    auto* point = juce::isPositiveAndBelow (index, inputPoints.size()) ? inputPoints[index] : nullptr;

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XconnectInputPoint: Error conencting Input Point index:" + juce::String (index)
                                       + " Available points:" + juce::String (inputPoints.size()));
        return false;
    }

    // An input takes one link, and the first one keeps its place. A second link is logged and not
    // stored, yet the result is true: false means that there is no such point.
    if (point->inputLink != nullptr && point->inputLink != link)
        XLogger::Xlog (XLOG_WARNING, "XGUIIO::XaddInputLink: Adding input link to IO points that already has input connected");
    else
        point->inputLink = link;

    return true;
}

bool XGUIConnectivityComponent::XconnectInOutDestPoint (int index, XGUIComponent* link)
{
    // Links arriving at an in/out point are looked up in the input array. Unlike a plain input it
    // can hold several links, each stored once.
    auto* point = juce::isPositiveAndBelow (index, inputPoints.size()) ? inputPoints[index] : nullptr;

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIConnectivityComponent::XconnectInOutDestPoint: Error conencting INOUT Point index:" + juce::String (index));
        return false;
    }

    if (point->inOutDestLinks.contains (link))
        XLogger::Xlog (XLOG_WARNING, "XGUIIO::XaddInOutDestLink: IO point already has the link added");
    else
        point->inOutDestLinks.add (link);

    return true;
}

void XGUIConnectivityComponent::XcheckLinkLoop (XGUIComponent* source, bool, unsigned int stamp)
{
    auto* connectivity = xgetConnectivityModel();
    auto* sourceModel = source != nullptr ? source->model : nullptr;

    // The stamp marks boxes already visited in this search, so a loop of links cannot make the
    // walk run for ever. Each search needs a new stamp, otherwise boxes marked by the previous one
    // are passed over.
    if (connectivity == nullptr || connectivity->XcheckLinkLoop (sourceModel, false, stamp) || loopStamp == stamp)
        return;

    loopStamp = stamp;

    // The walk has come back to its source, so there is nothing further to follow from here.
    if (source == this)
        return;

    // Carries the search on through the outputs, and stops at the first one that returns false.
    for (auto* point : outputPoints)
        if (point != nullptr && ! point->XhighlightLinkLoop (source, false, stamp))
            break;
}
