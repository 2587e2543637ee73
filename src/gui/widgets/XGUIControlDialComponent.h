#pragma once

#include "gui/toolkit/XLabels.h"
#include "gui/widgets/XControlSliderThumb.h"
#include "gui/widgets/XGUIControlComponent.h"

class XControlDialComponent;

/** The view of a dial control in its twelve styles: round dials, sliders (plain and custom),
    a text dial with its level line, up/down dials (with 1x/5x/10x scale buttons), a compact dial,
    an option box and a radio button. It builds the handles of the style, maps their gestures to
    raw values it hands to the control (XupdateNetworkDSPValue), takes typed numbers through its
    value label, and repaints only what moves when the control's value changes. Limits where the
    range, a track or the step is empty map to the lower limit instead of dividing by nothing. */
class XGUIControlDialComponent : public XGUIControlComponent,
                                 public juce::Label::Listener,
                                 public juce::ComboBox::Listener,
                                 public XClickableLabelListener
{
public:
    explicit XGUIControlDialComponent (XComponent* model);
    ~XGUIControlDialComponent() override;

    void XobjectInitialize() override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int index) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void xcontrolMouseDown (const juce::MouseEvent& e) override;
    void xcontrolMouseUp (const juce::MouseEvent& e) override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;
    void xregenerateControlThumb() override;
    void XclickableLabelMouseUp (const juce::MouseEvent& e) override;
    void XclickableLabelMouseDown (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The control's value kept within the limits. */
    int XgetShownValue() const;

    juce::int32 dialType = 0;
    bool pressed = false;
    juce::String maxLabel, minLabel, optionLabelText;
    bool noTextInput = false;
    juce::int32 stepScale = 1;
    juce::StringArray optionLabels;
    juce::int32 lastShownPosition = C_noPosition;
    juce::Rectangle<int> labelBounds, trackBounds, thumbBounds;
    bool dragging = false;
    juce::Point<int> dragOrigin;
    juce::Colour knobColour { 0xFF555555 };
    juce::Colour railColour { 0xFFFFFFFF };
    std::unique_ptr<XClickableLabel> valueLabel;
    std::unique_ptr<XControlSliderThumb> mainThumb;
    std::unique_ptr<XControlComboBox> optionBox;
    std::unique_ptr<XControlSliderThumb> stepUpThumb, stepDownThumb, scale1xThumb, scale5xThumb, scale10xThumb, compactThumb;

    static constexpr juce::int32 C_noPosition = 2147483647;
    static constexpr int C_tooManyItemsID = -99999999;
    static constexpr int C_maxOptionCount = 500;

private:
    XControlDialComponent* xgetDial() const;
    void xdestroyChildren();
    void xupdate (int value);
    /** Where the value lies between the limits, 0..1 (0 for an empty range). */
    double xratioOf (int value) const;
    /** The raw value at p of a track of length L (p from the lower end); the lower limit for an empty track. */
    int xvalueAlong (double p, double length) const;
    /** The knob's offset along its track for a value (sliders), from the maximum (vertical) or the minimum (horizontal). */
    int xknobOffset (int value) const;
    void xrefreshLabelText();
    void xsyncOptionSelection (int value);
    void xbuildOptionBox (XControlDialComponent& dial);
    void xsetLabelEditable();
    void xreadColours (XControlDialComponent& dial);
    juce::Array<XControlSliderThumb*> xthumbs() const;
    bool xisVerticalSlider() const noexcept { return dialType == 2 || dialType == 9; }
    bool xisHorizontalSlider() const noexcept { return dialType == 3 || dialType == 10; }
    bool xisRoundDial() const noexcept { return dialType == 1 || dialType == 11; }
    bool xhasValueLabel() const noexcept { return dialType >= 1 && dialType <= 11 && dialType != 7; }
    juce::Rectangle<int> xradioArea() const;
};
