/*
 * Turns mouse work on small square handles into actions of the component that owns them, and draws
 * an outline rectangle that lets the mouse through. A thumb holds no editing logic: left-button
 * presses, drags and releases become XperformThumbAction calls carrying its type and index, by
 * which the owner can tell its thumbs apart. The owner is a raw pointer tested only for null, so
 * it has to outlive the thumb.
 */
#include "gui/schematic/XGUIThumb.h"

#include "gui/schematic/XGUIComponent.h"
#include "gui/schematic/XGUIIO.h"

XGUIThumb::XGUIThumb (QueltoThumbType type, juce::Colour colour, int, int, XGUIComponent* thumbOwner)
    : thumbType (type), owner (thumbOwner), fillColour (colour)
{
    setSize (C_size, C_size);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, false);

    // A type without a case here keeps the default cursor.
    switch (type)
    {
        case QUELTO_THUMB_TOP_LEFT:     setMouseCursor (juce::MouseCursor::TopLeftCornerResizeCursor); break;
        case QUELTO_THUMB_TOP_RIGHT:    setMouseCursor (juce::MouseCursor::TopRightCornerResizeCursor); break;
        case QUELTO_THUMB_BOTTOM_LEFT:  setMouseCursor (juce::MouseCursor::BottomLeftCornerResizeCursor); break;
        case QUELTO_THUMB_BOTTOM_RIGHT: setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor); break;
        case QUELTO_THUMB_LINK_SEGMENT: setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor); break;
        default: break;
    }
}

void XGUIThumb::XsetThumbPosition (int newX, int newY)
{
    setTopLeftPosition (newX, newY);
}

void XGUIThumb::paint (juce::Graphics& g)
{
    // Filled as the path of its square, as a drawable rectangle is: the rasteriser gives such a
    // path's right edge a coverage a little below full, which a filled rectangle would not show.
    static const juce::Path square = []
    {
        // Built at the first paint and shared by all thumbs, which works because C_size is the
        // same for each of them.
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, (float) C_size, (float) C_size);
        return path;
    }();

    g.setColour (fillColour);
    g.fillPath (square);
}

bool XGUIThumb::hitTest (int px, int py)
{
    // A cable being drawn aims through the thumbs at the port below.
    return ! XGUIIO::XisLookingThroughCables() && juce::Component::hitTest (px, py);
}

void XGUIThumb::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && owner != nullptr)
        owner->XperformThumbAction (thumbType, QUELTO_THUMB_PRESS, 0.0, 0.0, index);
}

void XGUIThumb::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && owner != nullptr)
    {
        // The offset counts from the press, not from the last drag event: a mouse moved 4 and then
        // 6 pixels right reports 4, then 10. The owner must not add the offsets up.
        const auto distance = e.getOffsetFromDragStart();
        owner->XperformThumbAction (thumbType, QUELTO_THUMB_DRAG, (double) distance.x, (double) distance.y, index);
    }
}

void XGUIThumb::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers of a mouseUp, so this test holds for
    // a left release.
    if (e.mods.isLeftButtonDown() && owner != nullptr)
        owner->XperformThumbAction (thumbType, QUELTO_THUMB_RELEASE, 0.0, 0.0, index);
}

XGUIRectangle::XGUIRectangle()
{
    setFill (juce::FillType (juce::Colours::transparentBlack));
    setStrokeFill (juce::FillType (juce::Colours::red));
    setStrokeThickness (2.0f);
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (false);
}

void XGUIRectangle::XsetRectangle (int newX, int newY, int newWidth, int newHeight)
{
    const bool changed = newX != x || newY != y || newWidth != width || newHeight != height || getRectangle().isEmpty();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;

    // Three corners fix the shape: x 10, y 20, width 30 and height 40 give (10, 20), (40, 20) and
    // (10, 60).
    if (changed)
        setRectangle (juce::Parallelogram<float> ({ (float) x, (float) y }, { (float) (x + width), (float) y },
                                                  { (float) x, (float) (y + height) }));
}
