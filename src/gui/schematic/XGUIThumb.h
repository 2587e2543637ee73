#pragma once

#include "gui/schematic/XGUIComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XGUIComponent;

/** An 8 x 8 handle on the canvas, above every view: the corner handles of a selected box and the
    corner handles of a link. Its presses, drags and releases go to its owner as thumb actions.
    A plain component filled with its colour: a selection of thousands of boxes and links makes,
    moves and deletes tens of thousands of them, and a drawable rectangle built a path, stroked it
    and fitted its bounds again (asking whether the canvas is a drawable, a cast through its whole
    class tree) at every making and move, holding twice the memory. */
class XGUIThumb final : public juce::Component
{
public:
    /** The two integers are not used: a thumb is always 8 x 8. */
    XGUIThumb (QueltoThumbType type, juce::Colour colour, int unusedWidth, int unusedHeight, XGUIComponent* owner);
    ~XGUIThumb() override = default;

    /** Places the thumb's top-left corner on the canvas. */
    void XsetThumbPosition (int x, int y);

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    QueltoThumbType thumbType;
    XGUIComponent* owner = nullptr;
    juce::Colour fillColour;
    int width = 8;
    int height = 8;
    int index = -1;

    static constexpr int C_size = 8;
};

/** An outline rectangle the canvas draws: the rubber band and the outlines of a large move. The
    canvas keeps the current and start rectangles in the integer fields. */
class XGUIRectangle : public juce::DrawableRectangle
{
public:
    XGUIRectangle();
    ~XGUIRectangle() override = default;

    /** Sets the current rectangle and redraws the outline when a corner changed. */
    void XsetRectangle (int newX, int newY, int newWidth, int newHeight);

    int x = 0, y = 0, width = 0, height = 0;
    int startX = 0, startY = 0, startWidth = 0, startHeight = 0;
};
