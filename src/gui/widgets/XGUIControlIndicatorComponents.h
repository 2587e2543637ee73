#pragma once

#include "gui/widgets/XGUIControlComponent.h"

class XControlLedComponent;
class XControlMeterComponent;
class XControlTouchPanelLEDComponent;

/** The view of an indicator lamp: lit while the value is at or above the threshold (below it
    when reversed), the threshold and its unit written beside it. Only the lamp is repainted, and
    only when it flips. */
class XGUIControlLedComponent : public XGUIControlComponent
{
public:
    explicit XGUIControlLedComponent (XComponent* model);

    void XobjectInitialize() override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;

    juce::Colour ledOnColour, ledOffColour;
    bool ledOn = false;

private:
    XControlLedComponent* xgetLed() const;
    void xreadColours (XControlLedComponent& led);
};

/** The view of a level meter: a bar of rounded segments lit from the bottom or the left in
    proportion to the value, a red peak segment held for two seconds after it was last raised
    (on the control-logic clock), and the value text below. Repaints cover only the segments
    between the old and the new level, the text only when it changed. */
class XGUIControlMeterComponent : public XGUIControlComponent,
                                  public juce::Timer
{
public:
    explicit XGUIControlMeterComponent (XComponent* model);
    ~XGUIControlMeterComponent() override;

    void XobjectInitialize() override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;
    void timerCallback() override;

    /** Segments lit by a value: none at or below the minimum (or for an empty range), all at or above the maximum. */
    int XgetLitCount (int value) const;
    /** Segment i (0 the first lit) in view coordinates. */
    juce::Rectangle<int> XgetSegmentBounds (int index) const;
    bool XisVertical() const noexcept { return meterType == 1 || meterType == 3; }
    bool XholdsPeak() const noexcept { return meterType == 3 || meterType == 4; }

    juce::int32 ledCount = 0;
    juce::int32 meterType = 0;
    juce::String maxLabel, minLabel;
    juce::int32 litCount = -1;
    juce::int32 peakSegment = -1;
    juce::int32 segmentWidth = 0, segmentHeight = 0, barWidth = 0, barHeight = 0, segmentCount = 0;
    juce::Colour onColour, offColour;
    juce::int64 peakEndTime = 0;

    static constexpr int C_peakHoldMs = 2000;

private:
    XControlMeterComponent* xgetMeter() const;
    juce::Rectangle<int> xtextStrip() const;
};

/** The view of one LED of a touch panel's LED page: its label on a face of its colour. It takes
    its binding from one dropped toggle or momentary button, and gives it up by "Clear Control". */
class XGUIControlTouchPanelLEDComponent : public XGUIControlComponent
{
public:
    explicit XGUIControlTouchPanelLEDComponent (XComponent* model);

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;
    bool xcheckDropOkay (XDragAndDropData* data) override;
    bool xperformDrop (XDragAndDropData* data) override;

private:
    XControlTouchPanelLEDComponent* xgetLED() const;
};
