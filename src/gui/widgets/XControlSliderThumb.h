#pragma once

#include "gui/schematic/XGUIComponentListener.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XGUIComponent;

/** A handle whose drags reach its owner first at once and then through the mouse-move filter
    (at most one step per 40 ms, the latest): offsets count from the press point in the owner's
    coordinates, and a release drops a step not delivered yet. */
class XControlDragThumb : public XMouseFilterEventListener,
                          public juce::DrawableRectangle
{
public:
    ~XControlDragThumb() override;

protected:
    /** A press: listens to the filter and marks the first step as due at once. */
    void xbeginDrag (const juce::MouseEvent& e, juce::Component* reference);
    /** A drag: the offsets to the handler now (first step) or through the filter. */
    void xcontinueDrag (const juce::MouseEvent& e, juce::Component* reference);
    /** A release: the pending step dropped, the filter left. */
    void xendDrag();

    bool firstDragPending = false;

private:
    juce::Point<float> pressPoint;
};

/** The draggable handle a dial widget puts on its control: a slider knob, a round knob, the level
    line of a text dial, the bar of a compact dial, the step buttons and their scale buttons. It
    turns gestures into thumb actions for its parent (offsets from the press point, divided by the
    drag divisor of a double or triple click) and knows nothing of values: the parent tells it
    where to draw its marker through positionRatio. Drag steps after the first go through the
    mouse-move filter, so the parent sees at most one every 40 ms, always the latest. Ctrl or
    Command gestures go to the parent's control-thumb actions (select, move the widget). */
class XControlSliderThumb : public XControlDragThumb
{
public:
    XControlSliderThumb (QueltoThumbType type, XGUIComponent* parent, bool nonControllable);
    ~XControlSliderThumb() override;

    void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** The size the thumb draws and hit-tests with (the parent places it); the step buttons
        rebuild their triangles. */
    void XsetSize (int w, int h);
    void XsetNonControllable (bool nonControllable);
    /** Places the thumb in its parent and sizes it for drawing. */
    void XplaceThumb (juce::Rectangle<int> area);

    /** Whether the type is one of the dial handles (7-16, 18-20). */
    static bool XisSliderThumbType (QueltoThumbType type) noexcept;

    QueltoThumbType thumbType;
    XGUIComponent* parentView = nullptr;
    bool nonControllable = false;
    juce::int32 paintWidth = 0, paintHeight = 0;
    float positionRatio = 0.0f;
    bool pressed = false;
    bool scaleSelected = false;
    std::unique_ptr<juce::Path> upTrianglePath, downTrianglePath;
    juce::int32 dragDivisor = 1;
    juce::Colour knobColour { 0xFF555555 };
    juce::Colour railColour { 0xFFFFFFFF };

private:
    /** Passes a Ctrl or Command gesture to a sizable parent; true when it did. */
    bool xpassControlGesture (QueltoControlSelectThumbAction action, const juce::MouseEvent& e);
    void xsetTypeCursor();
    void xpaintDot (juce::Graphics& g) const;
};
