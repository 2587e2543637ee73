/*
 * Keeps a working copy of the model's rectangle in the view's own fields, copies it in both
 * directions and raises undersized values to the minimums. Presses, drags and thumb actions don't
 * move the view directly: they go out as requests, and the geometry changes when XstartMoveResize,
 * XdragMoveResize and XendMoveResize are called, in that order, because a drag is measured from
 * the start values recorded by the first. The four corner thumbs are owned here but lie on the
 * editor's canvas, so they are placed in canvas coordinates and have to follow when the view
 * moves. Painting takes the size from the model again and chooses fill, highlight and border from
 * the clip and the selection flags.
 */
#include "gui/schematic/XGUISizableComponent.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "services/XLogger.h"

XGUISizableComponent::XGUISizableComponent (XComponent* m)
    : XGUIComponent (m)
{
    // With a model, position and size both follow it. Without one both flags are false, and the
    // methods below work from the view's own fields instead.
    positionFromModel = sizeFromModel = (m != nullptr);
    extraHeight = 0;
}

XGUISizableComponent::~XGUISizableComponent()
{
    XObjectPropertyDisplay::XforgetView (this);

    // The thumbs were built with a pointer to this view, so they go while the view still exists.
    for (auto& thumb : thumbs)
        thumb.reset();
}

XSizableComponent* XGUISizableComponent::xgetSizableModel() const
{
    // The cast gives null for a missing model as well as for one of another kind, which is why
    // callers test the result before using it.
    return dynamic_cast<XSizableComponent*> (model);
}

XBaseEditor* XGUISizableComponent::XgetGUIEditor()
{
    return dynamic_cast<XBaseEditor*> (XgetGUIContainerComponent());
}

void XGUISizableComponent::xreadModelColours()
{
    // Without a sizable model the three colours keep what they had, which after XobjectInitialize
    // means the defaults.
    if (auto* sizable = xgetSizableModel())
    {
        juce::String body, border, text;
        sizable->XgetComponentColourName (body, border, text);
        bodyColour = xconvertColourName (body, XGUIConstant::C_componentDefaultBodyColour);
        borderColour = xconvertColourName (border, XGUIConstant::C_componentDefaultBorderColour);
        textColour = xconvertColourName (text, XGUIConstant::C_componentDefaultTextColour);
    }
}

// Sets defaults first and lays the model's values over them, so a view without a model still ends
// up with a usable rectangle and colours.
void XGUISizableComponent::XobjectInitialize()
{
    setEnabled (true);
    setVisible (true);
    bodyColour = XGUIConstant::C_componentDefaultBodyColour;
    borderColour = XGUIConstant::C_componentDefaultBorderColour;
    textColour = XGUIConstant::C_componentDefaultTextColour;
    baseColour = XGUIConstant::C_componentDefaultBaseColour;
    gradientSideColour = XGUIConstant::C_componentDefaultGradientSideColour;
    moving = false;
    startX = startY = startWidth = startHeight = 0;
    gradient = false;
    // Ten pixels is the floor for the minimums themselves: a minimum of 0 becomes 10, one of 80
    // stays 80.
    minimumWidth = juce::jmax (10, minimumWidth);
    minimumHeight = juce::jmax (10, minimumHeight);

    if (auto* sizable = xgetSizableModel())
    {
        x = sizable->x;
        y = sizable->y;
        // A model 4 wide under a minimum of 10 gives a view 10 wide. The test below then sees 4 <
        // 10 and writes the enlarged rectangle back, so model and view agree from the start.
        width = juce::jmax (sizable->width, minimumWidth);
        height = juce::jmax (sizable->height, minimumHeight);

        if (sizable->width < minimumWidth || sizable->height < minimumHeight)
            XupdateToDataModel();

        xreadModelColours();
    }
    else
    {
        x = y = 0;
        width = minimumWidth;
        height = minimumHeight;
    }

    for (auto& thumb : thumbs)
        thumb.reset();

    // The base class comes last, when geometry and colours are already in place for whatever it
    // does with them.
    XGUIComponent::XobjectInitialize();
}

// Takes from the model the parts that the two flags assign to it, then applies the minimums to the
// result, whichever side the size came from.
void XGUISizableComponent::XobtainDataFromModel()
{
    auto* sizable = xgetSizableModel();

    if (sizable == nullptr)
        return;

    if (sizeFromModel)
    {
        width = sizable->width;
        height = sizable->height;
    }

    if (positionFromModel)
    {
        x = sizable->x;
        y = sizable->y;
    }

    width = juce::jmax (width, minimumWidth);
    height = juce::jmax (height, minimumHeight);
    xreadModelColours();

    // Corrects a model smaller than the minimums. The whole rectangle is written, so x and y go
    // back too; with positionFromModel off these are the view's own values.
    if (sizeFromModel && (width != sizable->width || height != sizable->height))
        XupdateToDataModel();
}

// Writes the four fields whatever the two flags say and doesn't mark anything as modified.
// XendMoveResize reports a user's change separately.
void XGUISizableComponent::XupdateToDataModel()
{
    if (auto* sizable = xgetSizableModel())
    {
        sizable->x = x;
        sizable->y = y;
        sizable->width = width;
        sizable->height = height;
    }
}

//==============================================================================
void XGUISizableComponent::XtriggerContainerAutoSelectNewComponent (bool autoSelect)
{
    xsendRequest ([autoSelect] (XGUIComponentListener& l) { l.XguiAutoSelectNewlyCreatedComponentRequestHandler (autoSelect); });
}

void XGUISizableComponent::XtriggerContainerMultiObjectUndo (bool start)
{
    xsendRequest ([start] (XGUIComponentListener& l) { l.XguiContainerMultiObjectUndo (start); });
}

void XGUISizableComponent::XtriggerContainerSelect()
{
    // Asks for the selection without changing the view; the visible state follows when
    // XsetSelectState is called.
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentSingleSelectRequestHandler (this); });
}

void XGUISizableComponent::XtriggerContainerToggleSelect()
{
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentToggleSelectRequestHandler (this); });
}

void XGUISizableComponent::XtriggerContainerStartMultipleSelect()
{
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiStartSelectRequestHandler(); });
}

void XGUISizableComponent::XtriggerContainerMulitpleSelect()
{
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentMultipleSelectRequestHandler (this); });
}

void XGUISizableComponent::XtriggerContainerEndMultipleSelect()
{
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiEndSelectRequestHandler(); });
}

void XGUISizableComponent::XtriggerContainerDeSelect()
{
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentDeSelectRequestHandler (this); });
}

//==============================================================================
void XGUISizableComponent::XinstantiateGUIChildObject()
{
    // The model is read first, since setBounds works from the view's fields and would otherwise
    // place the component at an outdated rectangle.
    XobtainDataFromModel();
    setBounds (x, y, width, height);
}

void XGUISizableComponent::XunInstantiateGUIChildObject()
{
    // The thumbs were added to the editor and aren't children of this view, so taking the view
    // away wouldn't remove them.
    xsetThumbVisible (false);
}

void XGUISizableComponent::XrefreshGUIObject()
{
    // Works from the view's fields and doesn't read the model's position. After a change to that
    // position, XobtainDataFromModel has to run before this.
    setBounds (x, y, width, height);
    xupdateThumbPosition();
    repaint();
}

void XGUISizableComponent::XsetSelectState (bool selected)
{
    // Besides saving a repaint, this keeps a repeated selection from building four new thumbs,
    // because xsetThumbVisible creates them afresh on each call with true.
    if (selected == selectState)
        return;

    selectState = selected;
    xsetThumbVisible (selected);
    setMouseCursor (selected ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void XGUISizableComponent::XsetPresetHighlightState (bool highlighted)
{
    if (highlighted == presetHighlight)
        return;

    presetHighlight = highlighted;
    repaint();
}

void XGUISizableComponent::Xset3rdPartyControlHighlightState (bool highlighted)
{
    if (highlighted == thirdPartyControlHighlight)
        return;

    thirdPartyControlHighlight = highlighted;
    repaint();
}

void XGUISizableComponent::XcalculateBoundingBox (int& minX, int& minY, int& maxX, int& maxY, int& growW, int& growH, int& shrinkW, int& shrinkH)
{
    // Folds this view into running totals, so the same references can be passed through several
    // views and the values they hold at the start count as well.
    minX = juce::jmin (minX, x);
    maxX = juce::jmax (maxX, x + width);
    minY = juce::jmin (minY, y);
    maxY = juce::jmax (maxY, y + height);
    growW = juce::jmax (growW, maximumWidth - width);
    growH = juce::jmax (growH, maximumHeight - height);
    // The shrink limits are negative size changes, and the larger one is the stricter. A view 80
    // wide with a minimum of 10 gives -70, one 30 wide gives -20; -20 is kept, so neither view
    // would fall below its minimum.
    shrinkW = juce::jmax (shrinkW, minimumWidth - width);
    shrinkH = juce::jmax (shrinkH, minimumHeight - height);
}

bool XGUISizableComponent::xrectangleHit (int left, int top, int right, int bottom, bool whole, int rx, int ry, int rw, int rh)
{
    // A rectangle wholly inside the band is a hit in both modes. This expects left <= right and
    // top <= bottom, since a band with swapped sides can't enclose a rectangle.
    if (left <= rx && rx + rw <= right && top <= ry && ry + rh <= bottom)
        return true;

    if (whole)
        return false;

    // Both helpers include the end points, so a band that merely touches the rectangle's edge
    // counts as meeting it.
    auto within = [] (int v, int a, int b) { return a <= v && v <= b; };
    auto meet = [] (int a1, int b1, int a2, int b2) { return a1 <= b2 && a2 <= b1; };

    // A partial hit needs one side of the band to run through the rectangle's span on one axis
    // while the spans overlap on the other. For a band of 0..50 on both axes and a rectangle at
    // 40,40 sized 30 by 30, the right side 50 lies within 40..70 and 0..50 meets 40..70, so it is
    // hit.
    return ((within (left, rx, rx + rw) || within (right, rx, rx + rw)) && meet (ry, ry + rh, top, bottom))
        || ((within (top, ry, ry + rh) || within (bottom, ry, ry + rh)) && meet (rx, rx + rw, left, right));
}

bool XGUISizableComponent::XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole)
{
    // A miss sends nothing, so a view outside the band leaves the selection as it is.
    if (! xrectangleHit (left, top, right, bottom, whole, x, y, width, height))
        return false;

    XtriggerContainerMulitpleSelect();
    return true;
}

//==============================================================================
void XGUISizableComponent::XstartMoveResize()
{
    auto* sizable = xgetSizableModel();

    // Reads one model field through a member pointer. A missing model is logged under the getter's
    // name and yields 0, so the move can still begin.
    auto modelValue = [sizable] (int XSizableComponent::* field, const char* getter)
    {
        if (sizable != nullptr)
            return sizable->*field;

        XLogger::Xlog (XLOG_ERROR, juce::String ("XGUISizableComponent->") + getter + " : Null data model");
        return 0;
    };

    if (positionFromModel)
    {
        startX = modelValue (&XSizableComponent::x, "XgetComponentX");
        startY = modelValue (&XSizableComponent::y, "XgetComponentY");
    }
    else
    {
        startX = x;
        startY = y;
    }

    if (sizeFromModel)
    {
        // Starts from the size on screen, not the raw model value: a model width of 4 with a
        // minimum of 10 starts at 10, and a drag of 5 gives 15 rather than 10.
        startWidth = juce::jmax (modelValue (&XSizableComponent::width, "XgetComponentWidth"), minimumWidth);
        startHeight = juce::jmax (modelValue (&XSizableComponent::height, "XgetComponentHeight"), minimumHeight);
    }
    else
    {
        startWidth = width;
        startHeight = height;
    }

    // The thumbs are hidden, not deleted, because XdragMoveResize doesn't move them along and
    // because one of them may be the component being dragged. XendMoveResize shows them again.
    for (auto& thumb : thumbs)
        if (thumb != nullptr)
            thumb->setVisible (false);

    moving = true;
}

void XGUISizableComponent::XdragMoveResize (int dx, int dy, int dw, int dh, bool apply)
{
    // With apply false neither the view nor the model changes.
    if (! apply)
        return;

    // The deltas are totals since XstartMoveResize, not steps since the last call. With startX
    // 100, calls with dx 5 and then 8 give 105 and 108, so a skipped call does no harm.
    x = startX + dx;
    y = startY + dy;
    width = juce::jmax (startWidth + dw, minimumWidth);
    height = juce::jmax (startHeight + dh, minimumHeight);

    // This flag governs the size as well as the position here: the model receives the whole
    // rectangle during the drag, or nothing until XendMoveResize.
    if (positionFromModel)
    {
        auto* sizable = xgetSizableModel();

        if (sizable == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XGUISizableComponent->XsetComponentSizeAndPosition : Null data model");
            return;
        }

        sizable->x = x;
        sizable->y = y;
        sizable->width = width;
        sizable->height = height;
    }

    setBounds (x, y, width, height);
}

void XGUISizableComponent::XendMoveResize()
{
    // Has to run before the start values are cleared below. A press and release without movement
    // finds them equal and leaves the modified state alone.
    if (auto* sizable = xgetSizableModel())
        if (x != startX || y != startY || width != startWidth || height != startHeight)
            sizable->XpropagateParentModifiedState (true);

    moving = false;
    startX = startY = startWidth = startHeight = 0;

    for (auto& thumb : thumbs)
        if (thumb != nullptr)
            thumb->setVisible (true);

    xupdateThumbPosition();
    repaint();
    // Brings the model up to date for a view whose positionFromModel is off, where the drag itself
    // didn't write to it.
    XupdateToDataModel();
}

void XGUISizableComponent::XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int)
{
    // A thumb sends the same start, drag and end requests as the body of the view, so both kinds
    // of drag arrive through one path. The drag alone differs, since it also carries size changes.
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
            // The casts cut towards zero: 3.7 becomes 3 and -3.7 becomes -3.
            const int ix = (int) dx, iy = (int) dy;
            int mx = 0, my = 0, dw = 0, dh = 0;

            switch (type)
            {
                // The corner opposite the thumb stays put. Dragging the top left by 5,3 gives a
                // move of 5,3 and a size change of -5,-3, so a box at x 100 and 80 wide goes to x
                // 105 and 75 wide, with its right edge still at 180.
                case QUELTO_THUMB_TOP_LEFT:     mx = ix; my = iy; dw = -ix; dh = -iy; break;
                case QUELTO_THUMB_TOP_RIGHT:    my = iy; dw = ix; dh = -iy; break;
                case QUELTO_THUMB_BOTTOM_LEFT:  mx = ix; dw = -ix; dh = iy; break;
                case QUELTO_THUMB_BOTTOM_RIGHT: dw = ix; dh = iy; break;
                default:
                    XLogger::Xlog (XLOG_ERROR, "XGUISizableComponent->XperformThumbAction : Invalid Thumb type:" + juce::String ((int) type));
                    return;
            }

            xsendRequest ([=] (XGUIComponentListener& l) { l.XguiComponentDragRequestHandler (mx, my, dw, dh); });
            return;
        }

        default:
            XLogger::Xlog (XLOG_ERROR, "XGUISizableComponent->XperformThumbAction : Invalid Thumb action:" + juce::String ((int) action));
            return;
    }
}

void XGUISizableComponent::XperformControlThumbAction (QueltoControlSelectThumbAction, const juce::MouseEvent&) {}

//==============================================================================
void XGUISizableComponent::xsetThumbVisible (bool visible)
{
    if (! visible)
    {
        // Deleting a thumb takes it off the canvas.
        for (auto& thumb : thumbs)
            thumb.reset();

        return;
    }

    auto* editor = XgetGUIEditor();

    // A view that isn't on an editor is still selected, but it has no canvas to put thumbs on.
    if (editor == nullptr)
        return;

    // The corner index also serves as the thumb type, so the order of the corners in
    // xupdateThumbPosition has to match the numbering of QueltoThumbType.
    for (int corner = 0; corner < 4; ++corner)
        thumbs[(size_t) corner] = std::make_unique<XGUIThumb> ((QueltoThumbType) corner, juce::Colours::red, 8, 8, this);

    // At their corners before they go on the canvas: a thumb shown at the canvas's top left
    // and moved after had a showing canvas repaint that corner too at every selection.
    xupdateThumbPosition();

    for (auto& thumb : thumbs)
        editor->XaddOnTop (*thumb, true);
}

void XGUISizableComponent::xupdateThumbPosition()
{
    const int s = XGUIThumb::C_size;
    // Thumbs lie inside the rectangle, so the right and lower ones are set back by their own size.
    // At x 100 and width 80, a size of 8 would put the right column at 172.
    const juce::Point<int> corners[] = { { x, y }, { x + width - s, y }, { x, y + height - s }, { x + width - s, y + height - s } };

    for (size_t corner = 0; corner < 4; ++corner)
        if (thumbs[corner] != nullptr)
            thumbs[corner]->XsetThumbPosition (corners[corner].x, corners[corner].y);
}

//==============================================================================
void XGUISizableComponent::resized() {}

void XGUISizableComponent::paint (juce::Graphics& g)
{
    auto* sizable = xgetSizableModel();

    if (sizable == nullptr)
        return;

    layoutCursor = 0;

    // A size changed in the model is picked up at the next paint, but the component's bounds
    // aren't touched here.
    if (sizeFromModel)
    {
        width = juce::jmax (sizable->width, minimumWidth);
        height = juce::jmax (sizable->height, minimumHeight);
    }

    const auto clip = g.getClipBounds();
    const int cx = clip.getX(), cy = clip.getY(), cw = clip.getWidth(), ch = clip.getHeight();
    // Tells whether the clip reaches one of the 5 by 5 corner squares. In a box of 80 by 60, a
    // clip at 10,10 sized 20 by 20 reaches none, while one at 70,50 sized 10 by 10 does, since 80
    // > 75 and 60 > 55.
    const bool touchesCorner = (cx < 5 && cy < 5) || (cx < 5 && cy + ch > height - 5)
                            || (cx + cw > width - 5 && cy < 5) || (cx + cw > width - 5 && cy + ch > height - 5);
    const auto isTransparent = [] (juce::Colour c) { return c == juce::Colours::transparentBlack || c == juce::Colours::transparentWhite; };

    if (! isTransparent (baseColour))
    {
        if (gradient)
            g.setGradientFill (juce::ColourGradient (baseColour, (float) (width / 2), (float) (height / 2),
                                                     gradientSideColour, 0.0f, (float) height, true));
        else
            g.setColour (baseColour);

        // Away from the corners, filling the clip alone is enough. At a corner a plain fill would
        // paint over the rounding, so the whole rounded shape is drawn.
        if (touchesCorner)
            g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
        else
            g.fillRect (clip);
    }

    // Selection wins over the preset highlight when both are set, and the thick outline takes the
    // place of the normal border.
    if (selectState || presetHighlight)
    {
        g.setColour (selectState ? juce::Colours::orange : juce::Colours::red);
        g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f, 5.0f);
        return;
    }

    // A repaint in the middle of the box, such as for a child component, doesn't reach the border
    // and skips drawing it.
    const bool strictlyInside = cx > 0 && cy > 0 && cx + cw < width && cy + ch < height;

    if (! isTransparent (borderColour) && (touchesCorner || ! strictlyInside))
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), 3.0f, 1.0f);
    }
}

//==============================================================================
void XGUISizableComponent::mouseDown (const juce::MouseEvent& e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (e.mods.isRightButtonDown())
    {
        // The selection is requested before the menu opens, so commands chosen there can work on a
        // selection that includes this view.
        xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentSingleSelectRequestHandler (this); });
        xshowPopupMenu();
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
        xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentToggleSelectRequestHandler (this); });
    else
        xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentSingleSelectRequestHandler (this); });

    // Sent after the selection request, so the move starts from the selection this press has just
    // produced.
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentStartMoveResizeRequestHandler(); });
}

void XGUISizableComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // The offset is counted from the press, which matches the totals XdragMoveResize expects. The
    // two zeros leave the size alone.
    const auto d = e.getOffsetFromDragStart();
    xsendRequest ([d] (XGUIComponentListener& l) { l.XguiComponentDragRequestHandler (d.x, d.y, 0, 0); });
}

void XGUISizableComponent::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers of mouseUp, so this test is true for
    // the end of a left drag.
    if (e.mods.isLeftButtonDown())
        xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });
}

void XGUISizableComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only the left button's double click opens the view's editor: two quick right-clicks are
    // two menus asked for, never an editor opened over the second one.
    if (! e.mods.isLeftButtonDown())
        return;

    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentDoubleClickRequestHandler (this); });
}

void XGUISizableComponent::xshowPopupMenu()
{
    juce::PopupMenu menu;

    // The menu answers later, when the view may already be deleted. forComponent refers to it
    // weakly and then passes null to the callback.
    if (XpreparePopup (&menu))
        menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (XpopupMenuCallback, this));
}

void XGUISizableComponent::XpopupMenuCallback (int result, XGUISizableComponent* view)
{
    // Closing the menu without a choice arrives here as result 0 and is passed on like an item id.
    if (view != nullptr)
        view->XperformPopupAction (result);
}

//==============================================================================
void XGUISizableComponent::XsetComponentPosition (int newX, int newY)
{
    x = newX;
    y = newY;

    if (positionFromModel)
    {
        auto* sizable = xgetSizableModel();

        if (sizable == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XGUISizableComponent->XsetComponentPosition : Null data model");
            return;
        }

        sizable->x = x;
        sizable->y = y;
        width = sizable->width;
        height = sizable->height;
    }

    // The size may just have been taken unchecked from the model, so the minimums are applied to
    // the bounds at this point.
    setBounds (x, y, juce::jmax (width, minimumWidth), juce::jmax (height, minimumHeight));

    // The thumbs aren't children of the view and don't move with setBounds.
    if (selectState)
        xupdateThumbPosition();
}

void XGUISizableComponent::XsetComponentSize (int newWidth, int newHeight)
{
    width = juce::jmax (newWidth, minimumWidth);
    height = juce::jmax (newHeight, minimumHeight);

    if (positionFromModel)
    {
        auto* sizable = xgetSizableModel();

        if (sizable == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XGUISizableComponent->XsetComponentSize : Null data model");
            return;
        }

        sizable->width = width;
        sizable->height = height;
        // While positionFromModel is set the model decides where the view lies, so its position is
        // used here and not the view's own x and y.
        setBounds (sizable->x, sizable->y, width, height);
        return;
    }

    setBounds (x, y, width, height);
}
