#pragma once

#include "gui/widgets/XGUIControlComponent.h"

class XControlButtonComponent;

/** The view of a panel button, in its thirteen types: push buttons that send their one value on
    release, toggles that flip between the lower and the upper limit, and momentary buttons that
    hold the upper limit (the lower one when reversed) while pressed, at least for their hold time,
    optionally pulsing at their repeat period. Looks: a plain or colour gradient, a round lamp, a
    picture, or a flat colour. Timing follows the monotonic clock of control logic, so a step of
    the wall clock neither holds a button on nor cuts a hold short. */
class XGUIControlButtonComponent : public XGUIControlComponent,
                                   public juce::Timer
{
public:
    explicit XGUIControlButtonComponent (XComponent* model);
    ~XGUIControlButtonComponent() override;

    void XobjectInitialize() override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void xcontrolMouseDown (const juce::MouseEvent& e) override;
    void xcontrolMouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    /** Decodes the normal picture (into the view's icon) and, for types 8 and 12, the on picture. */
    void xprepareImageCache();

    /** The limits and the two values a press and a release send. */
    int XgetLowValue() const;
    int XgetHighValue() const;
    int XgetPressValue() const;
    int XgetReleaseValue() const;
    /** On: the value is not the lower limit (is it, when reversed). */
    bool XisOn() const;

    juce::int32 buttonType = 0;
    bool pressed = false;
    juce::Image onImage;
    juce::int32 onImageWidth = 0, onImageHeight = 0;
    juce::int32 minHoldTime = 50;
    juce::int32 repeatTime = 0;
    juce::Colour offColour;
    juce::int64 holdEndTime = 0;
    juce::int64 nextPressTime = 0;
    juce::int64 nextReleaseTime = 0;

private:
    XControlButtonComponent* xgetButton() const;
    void xreadTypeSettings (XControlButtonComponent& button);
    void xsetCursor();
    void xsend (int value);
    /** Starts the next repeat period: the press value now, its release and the next press later. */
    void xstartPulse (juce::int64 now);
    void xrestartTimer (juce::int64 delay);
    void xlogUnknownType (const char* where) const;
};
