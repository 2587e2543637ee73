/*
 * Draws the handle of a dial or slider and turns mouse gestures on it into press, drag and release
 * calls on the parent view. The base class measures a drag from the press point and posts its
 * steps to a shared mouse-move filter, which calls back into XmouseFilterEventHandler; there the
 * distance is divided by a factor set from the click count and passed on. Painting and hit testing
 * use the size stored by XsetSize, so that has to run first. With the command key down, gestures
 * go to a sizable parent instead.
 */
#include "gui/widgets/XControlSliderThumb.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUISizableComponent.h"
#include "services/XLogger.h"

#include <cmath>
#include <optional>

namespace
{
    constexpr juce::uint32 darkgrey = 0xFF555555, darkslategrey = 0xFF2F4F4F, green = 0xFF008000;

    /** The knob, triangle and scale thumbs look the same whatever the value: drawn once into an image. */
    bool isCachedType (QueltoThumbType type) noexcept
    {
        // The range tests rely on the order of the enum: a type inserted between two ends becomes
        // cached as well. A type whose look follows positionRatio does not belong here, because
        // its picture changes with the value.
        return (type >= QUELTO_THUMB_VERTICAL_SLIDER && type <= QUELTO_THUMB_HORIZONTAL_SLIDER)
               || (type >= QUELTO_THUMB_STEP_UP && type <= QUELTO_THUMB_SCALE_10X)
               || type == QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER || type == QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER;
    }

    bool isRoundKnob (QueltoThumbType type) noexcept
    {
        return type == QUELTO_THUMB_ROUND_DIAL || type == QUELTO_THUMB_CUSTOM_ROUND_DIAL;
    }

    /** The cursor of a type, or none for a type that is no dial handle. */
    std::optional<juce::MouseCursor::StandardCursorType> cursorOf (QueltoThumbType type)
    {
        // This switch is also the list of valid types, since XisSliderThumbType only asks whether
        // there is a cursor. A new type without a case here is reported as invalid by the
        // constructor.
        switch (type)
        {
            case QUELTO_THUMB_VERTICAL_SLIDER:
            case QUELTO_THUMB_ROUND_DIAL:
            case QUELTO_THUMB_TEXT_DIAL_LEVEL:
            case QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER:
            case QUELTO_THUMB_CUSTOM_ROUND_DIAL:        return juce::MouseCursor::UpDownResizeCursor;
            case QUELTO_THUMB_HORIZONTAL_SLIDER:
            case QUELTO_THUMB_COMPACT_DIAL_BAR:
            case QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER: return juce::MouseCursor::LeftRightResizeCursor;
            case QUELTO_THUMB_STEP_UP:
            case QUELTO_THUMB_STEP_DOWN:
            case QUELTO_THUMB_SCALE_1X:
            case QUELTO_THUMB_SCALE_5X:
            case QUELTO_THUMB_SCALE_10X:                return juce::MouseCursor::PointingHandCursor;
            default:                                    return std::nullopt;
        }
    }

    void logInvalidType (const char* where)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XControlSliderThumb->") + where + ": Invalid thumb type!");
    }

    void fillRounded (juce::Graphics& g, int x, int y, int w, int h, float corner)
    {
        g.fillRoundedRectangle ((float) x, (float) y, (float) w, (float) h, corner);
    }

    /** The frame and dark body of the two plain slider knobs (size s = the knob's size, at least
        the minimum of its kind). */
    void paintKnobBody (juce::Graphics& g, int w, int h, int sw, int sh)
    {
        // The frame is uneven: 4 pixels thick at the left and top, 1 pixel at the right and
        // bottom. The gradient is radial around the top left corner, so the body darkens towards
        // the lower right.
        g.setColour (juce::Colour (darkgrey));
        fillRounded (g, 0, 0, 4, sh, 5.0f);
        fillRounded (g, 0, 0, sw, 4, 5.0f);
        fillRounded (g, w - 1, 0, 1, sh, 5.0f);
        fillRounded (g, 0, h - 1, sw, 1, 5.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (darkslategrey), 0.0f, 0.0f, juce::Colours::black, (float) sw, (float) sh, true));
        fillRounded (g, 2, 2, sw - 3, sh - 3, 2.0f);
    }
}

//==============================================================================
XControlDragThumb::~XControlDragThumb()
{
    // A thumb can be deleted in the middle of a drag; if it stayed registered, the shared filter
    // would call an object that is gone.
    XMouseMoveEventFilter::XremoveListenerIfAny (this);
}

void XControlDragThumb::xbeginDrag (const juce::MouseEvent& e, juce::Component* reference)
{
    XMouseMoveEventFilter::XgetInstance()->XaddListener (this);
    // Later offsets are taken from this point and not from the previous step, so a step that the
    // filter leaves out loses no distance.
    pressPoint = e.getEventRelativeTo (reference).position;
    firstDragPending = true;
}

void XControlDragThumb::xcontinueDrag (const juce::MouseEvent& e, juce::Component* reference)
{
    const auto now = e.getEventRelativeTo (reference).position;
    const int dx = juce::roundToInt (now.x - pressPoint.x), dy = juce::roundToInt (now.y - pressPoint.y);

    // The first step after a press is not delayed; later ones are thinned to one per 40 ms.
    if (firstDragPending)
    {
        firstDragPending = false;
        // The direct call enters the same handler that the filter calls, so a subclass treats both
        // routes alike.
        XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_THUMB_DRAG, dx, dy, 0, 0);
        return;
    }

    XMouseMoveEventFilter::XgetInstance()->XpostEvent (QUELTO_MOUSE_EVENT_THUMB_DRAG, dx, dy, 0, 0);
}

void XControlDragThumb::xendDrag()
{
    auto* filter = XMouseMoveEventFilter::XgetInstance();
    // Cancelling comes before leaving the filter, so that a step still waiting is not delivered
    // after the end of the drag.
    filter->XcancelEvent();
    filter->XremoveListener (this);
    firstDragPending = false;
}

//==============================================================================
XControlSliderThumb::XControlSliderThumb (QueltoThumbType type, XGUIComponent* parent, bool notControllable)
    : thumbType (type), parentView (parent), nonControllable (notControllable)
{
    // A drawable lets clicks through by default; a thumb takes them.
    setInterceptsMouseClicks (true, true);

    // An unknown type is logged but the thumb still exists, without image cache, type cursor or
    // triangle.
    if (! XisSliderThumbType (type))
    {
        logInvalidType ("XControlSliderThumb");
    }
    else
    {
        setBufferedToImage (isCachedType (type));

        // Only the two step arrows need a path. It stays empty until XsetSize knows the
        // dimensions, and paint skips an empty one.
        if (type == QUELTO_THUMB_STEP_UP)
            upTrianglePath = std::make_unique<juce::Path>();
        else if (type == QUELTO_THUMB_STEP_DOWN)
            downTrianglePath = std::make_unique<juce::Path>();

        xsetTypeCursor();
    }

    // Comes last so that the stop cursor replaces the one of the type.
    if (nonControllable)
        setMouseCursor (XGUIConstant::XgetStopCursor());
}

XControlSliderThumb::~XControlSliderThumb() = default;

bool XControlSliderThumb::XisSliderThumbType (QueltoThumbType type) noexcept
{
    return cursorOf (type).has_value();
}

void XControlSliderThumb::xsetTypeCursor()
{
    if (auto cursor = cursorOf (thumbType))
        setMouseCursor (*cursor);
}

void XControlSliderThumb::XsetSize (int w, int h)
{
    // paint and hitTest work with these stored values and not with the component's bounds, so a
    // caller that sets the bounds itself has to call this as well.
    paintWidth = w;
    paintHeight = h;

    // The triangle keeps 5 pixels from the edges. At 30 x 20 the up arrow has the corners (5, 15),
    // (15, 5) and (25, 15), the down arrow (5, 5), (25, 5) and (15, 15).
    if (thumbType == QUELTO_THUMB_STEP_UP && upTrianglePath != nullptr)
    {
        upTrianglePath->clear();
        upTrianglePath->addTriangle (5.0f, (float) (h - 5), (float) (w / 2), 5.0f, (float) (w - 5), (float) (h - 5));
    }
    else if (thumbType == QUELTO_THUMB_STEP_DOWN && downTrianglePath != nullptr)
    {
        downTrianglePath->clear();
        downTrianglePath->addTriangle (5.0f, 5.0f, (float) (w - 5), 5.0f, (float) (w / 2), (float) (h - 5));
    }
}

void XControlSliderThumb::XplaceThumb (juce::Rectangle<int> area)
{
    // A JUCE drawable rectangle works out its own bounds when its shape is set, so the exact
    // bounds are put on afterwards.
    setRectangle (juce::Parallelogram<float> (area.toFloat()));
    setBounds (area);
    XsetSize (area.getWidth(), area.getHeight());
}

void XControlSliderThumb::XsetNonControllable (bool notControllable)
{
    // The gesture methods test this flag on every event, so a change takes effect at once, even
    // during a drag. The rest of the method only keeps cursor and image cache in step with it.
    nonControllable = notControllable;

    if (nonControllable)
    {
        setMouseCursor (XGUIConstant::XgetStopCursor());
        return;
    }

    if (! XisSliderThumbType (thumbType))
    {
        logInvalidType ("XsetNonControllable");
        return;
    }

    xsetTypeCursor();

    if (isCachedType (thumbType))
        setBufferedToImage (true);
}

//==============================================================================
// Gestures.

bool XControlSliderThumb::xpassControlGesture (QueltoControlSelectThumbAction action, const juce::MouseEvent& e)
{
    // True means the gesture is used up and the caller must stop. It needs both the command
    // modifier (Ctrl outside macOS) and a sizable parent; otherwise the event counts as a normal
    // one. The position is converted to the parent's coordinates because the parent does the work.
    auto* sizable = dynamic_cast<XGUISizableComponent*> (parentView);

    if (! e.mods.isCommandDown() || sizable == nullptr)
        return false;

    sizable->XperformControlThumbAction (action, e.getEventRelativeTo (sizable));
    return true;
}

void XControlSliderThumb::mouseDown (const juce::MouseEvent& e)
{
    if (! nonControllable)
    {
        // A double click slows the drag down eightfold, a triple click sixteenfold; the text
        // dial's level line is eight times slower still.
        const int clicks = e.getNumberOfClicks();
        // One, two and three clicks give 1, 8 and 16, or 8, 64 and 128 on the text dial.
        dragDivisor = clicks <= 1 ? 1 : 8 * (clicks - 1);

        if (thumbType == QUELTO_THUMB_TEXT_DIAL_LEVEL)
            dragDivisor *= 8;
    }

    // This test precedes the one for nonControllable, so a thumb whose value is blocked can still
    // pass on command gestures.
    if (parentView == nullptr || xpassControlGesture (QUELTO_CONTROL_THUMB_PRESS, e))
        return;

    if (nonControllable || ! e.mods.isLeftButtonDown())
        return;

    // The thumb itself is the reference, so if the parent moves it during the drag, the origin of
    // the measurement moves along.
    xbeginDrag (e, this);
    // The last argument is 100 with Shift held and 1 without; drag and release pass 0.
    parentView->XperformThumbAction (thumbType, QUELTO_THUMB_PRESS, 0.0, 0.0, e.mods.isShiftDown() ? 100 : 1);
    pressed = true;
    // For a cached type the repaint also renews the stored image, without which the pressed cover
    // would not appear.
    repaint();
}

void XControlSliderThumb::mouseDrag (const juce::MouseEvent& e)
{
    if (parentView == nullptr || xpassControlGesture (QUELTO_CONTROL_THUMB_DRAG, e))
        return;

    // pressed ties the drag to an accepted press: when the command key was down at the press and
    // is let go on the way, the movement does not turn into a value drag.
    if (e.mods.isLeftButtonDown() && ! nonControllable && pressed)
        xcontinueDrag (e, this);
}

void XControlSliderThumb::mouseUp (const juce::MouseEvent& e)
{
    if (parentView == nullptr)
        return;

    if (xpassControlGesture (QUELTO_CONTROL_THUMB_RELEASE, e))
    {
        dragDivisor = 1;
        return;
    }

    // JUCE still reports the released button as down in a mouse-up event, so this asks whether it
    // was the left one that was let go.
    if (! e.mods.isLeftButtonDown() || nonControllable)
        return;

    // A step not delivered yet is dropped: the end follows the last step the parent saw.
    xendDrag();
    parentView->XperformThumbAction (thumbType, QUELTO_THUMB_RELEASE, 0.0, 0.0, 0);
    pressed = false;
    dragDivisor = 1;
    repaint();
}

void XControlSliderThumb::XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int, int)
{
    // Tested again here because a delayed step can arrive after the thumb has been blocked.
    if (type != QUELTO_MOUSE_EVENT_THUMB_DRAG || nonControllable || parentView == nullptr)
        return;

    // The cast comes before the division, so slow drags keep their fractions: 12 pixels at a
    // divisor of 8 become 1.5.
    parentView->XperformThumbAction (thumbType, QUELTO_THUMB_DRAG, (double) a / dragDivisor, (double) b / dragDivisor, 0);
}

bool XControlSliderThumb::hitTest (int x, int y)
{
    if (! isRoundKnob (thumbType))
        return true;

    // A round knob reacts only inside a circle of half its width. At 40 x 40 the point (2, 2) lies
    // about 25.5 from the centre, more than 20, so the click falls through to what is behind.
    const int cx = paintWidth / 2, cy = paintHeight / 2;
    return (double) cx > std::hypot ((double) (x - cx), (double) (y - cy));
}

//==============================================================================
// Drawing.

void XControlSliderThumb::xpaintDot (juce::Graphics& g) const
{
    const double pi = 3.1415927410125732, quarterPi = 0.7853981852531433;
    // The dot travels three quarters of a circle: a ratio of 0 gives -45 degrees, at the lower
    // right, 0.5 gives 90 degrees, at the top, and 1 gives 225 degrees, at the lower left.
    const double angle = positionRatio * 1.5 * pi - quarterPi;
    // The dot's own 8 pixels are taken off first, so that it stays inside the knob: at a width of
    // 40 its left edge runs up to 32.
    const int radius = (paintWidth - 8) / 2;
    g.setColour (juce::Colour (green));
    g.fillEllipse ((float) (int) (radius * (1.0 + std::cos (angle))), (float) (int) (radius * (1.0 - std::sin (angle))), 8.0f, 8.0f);
}

void XControlSliderThumb::paint (juce::Graphics& g)
{
    const int w = paintWidth, h = paintHeight;

    switch (thumbType)
    {
        case QUELTO_THUMB_VERTICAL_SLIDER:
        {
            // The minimum sizes keep the shapes inside drawable: at a width of 14 the white mark
            // is 14 - 13 = 1 wide, and at a height of 4 the body is 4 - 3 = 1 high.
            const int sw = juce::jmax (w, 14), sh = juce::jmax (h, 4);
            paintKnobBody (g, w, h, sw, sh);
            g.setColour (juce::Colours::white);
            fillRounded (g, 7, (h - 3) / 2, sw - 13, 4, 2.0f);
            break;
        }
        case QUELTO_THUMB_HORIZONTAL_SLIDER:
        {
            if (h < 1)
                break;

            const int sw = juce::jmax (w, 4), sh = juce::jmax (h, 14);
            paintKnobBody (g, w, h, sw, sh);

            // A knob lower than 14 pixels has no room for the mark and shows only its body.
            if (h >= 14)
            {
                g.setColour (juce::Colours::white);
                fillRounded (g, (w - 3) / 2, 7, 4, sh - 13, 2.0f);
            }
            break;
        }
        case QUELTO_THUMB_ROUND_DIAL:
        case QUELTO_THUMB_CUSTOM_ROUND_DIAL:
        {
            // With at least 17 pixels the inner disc, inset by 8 on each side, keeps a size of 1
            // or more.
            const int sw = juce::jmax (w, 17), sh = juce::jmax (h, 17);
            const bool custom = thumbType == QUELTO_THUMB_CUSTOM_ROUND_DIAL;
            g.setColour (custom ? railColour : juce::Colour (darkgrey));
            g.fillEllipse (2.0f, 2.0f, (float) (sw - 4), (float) (sh - 4));

            if (custom)
                g.setColour (knobColour);
            else
                g.setGradientFill (juce::ColourGradient (juce::Colour (darkslategrey), 0.0f, 0.0f, juce::Colours::black, (float) sw, (float) sh, true));

            g.fillEllipse (8.0f, 8.0f, (float) (sw - 16), (float) (sh - 16));
            xpaintDot (g);
            break;
        }
        case QUELTO_THUMB_TEXT_DIAL_LEVEL:
            g.setColour (juce::Colour (green));
            // A ratio of 1 puts the line at the top and 0 at the bottom, where its 2 pixels still
            // fit: at a height of 102 and a ratio of 0.25 it starts at 0.75 * 100 = 75.
            g.fillRect (0, (int) ((1.0f - positionRatio) * (float) (h - 2)), w < 2 ? 1 : w, 2);
            break;
        // Nothing is drawn at rest; the bar appears only as the pressed cover below.
        case QUELTO_THUMB_COMPACT_DIAL_BAR:
            break;
        case QUELTO_THUMB_STEP_UP:
        case QUELTO_THUMB_STEP_DOWN:
        {
            auto* path = thumbType == QUELTO_THUMB_STEP_UP ? upTrianglePath.get() : downTrianglePath.get();

            if (path != nullptr && ! path->isEmpty())
            {
                g.setColour (juce::Colour (darkslategrey));
                g.fillPath (*path);
            }
            break;
        }
        case QUELTO_THUMB_SCALE_1X:
        case QUELTO_THUMB_SCALE_5X:
        case QUELTO_THUMB_SCALE_10X:
        {
            // This type is kept as an image, so a change of scaleSelected shows only after a
            // repaint.
            g.setColour (scaleSelected ? juce::Colour (darkslategrey) : juce::Colours::black);
            fillRounded (g, 0, 0, w, h, 2.0f);
            g.setColour (juce::Colours::white);
            g.setFont ((float) (h - 3));
            const char* text = thumbType == QUELTO_THUMB_SCALE_1X ? "1x" : thumbType == QUELTO_THUMB_SCALE_5X ? "5x" : "10x";
            g.drawText (text, juce::Rectangle<int> (juce::jmax (w, 1), juce::jmax (h, 1)), juce::Justification::centred, true);
            break;
        }
        case QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER:
        case QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER:
        {
            const int sw = juce::jmax (w, 3), sh = juce::jmax (h, 3);
            g.setColour (knobColour);
            fillRounded (g, 0, 0, sw, sh, 6.0f);
            g.setColour (railColour);
            g.drawRoundedRectangle (1.0f, 1.0f, (float) (sw - 2), (float) (sh - 2), 6.0f, 0.7f);
            break;
        }
        default:
            logInvalidType ("paint");
            break;
    }

    if (! pressed)
        return;

    // The cover's colour tells the user how fine the drag is. The text dial starts at a divisor of
    // 8, so even a single click there gets the second colour.
    g.setColour (dragDivisor == 1 ? XGUIConstant::C_controlButtonPressedCoverColour
                 : dragDivisor < 9 ? XGUIConstant::C_controlButtonPressedCoverColour2x
                                   : XGUIConstant::C_controlButtonPressedCoverColour4x);

    // The cover follows the shape of the thumb; on the compact bar it reaches only as far as the
    // value, 50 of 200 pixels at a ratio of 0.25.
    if (isRoundKnob (thumbType))
        g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    else if (thumbType == QUELTO_THUMB_COMPACT_DIAL_BAR)
        g.fillRect (0, 0, (int) ((float) w * positionRatio), h);
    else
        fillRounded (g, 0, 0, w, h, 2.0f);
}
