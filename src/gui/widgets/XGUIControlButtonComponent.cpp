/*
 * Draws a panel button and turns mouse presses into values for its control model. Settings are
 * copied from the model on initialisation and on each refresh, while the on or off look is worked
 * out at paint time from the model's displayed value. Push and toggle types send their value on
 * mouse up; momentary types send one on mouse down and another for the release. For the momentary
 * types the mouse handlers and timerCallback share holdEndTime, nextPressTime and nextReleaseTime,
 * where zero means nothing is due, and a single timer rearmed for the next of them.
 */
#include "gui/widgets/XGUIControlButtonComponent.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/widgets/XGUIDrawingComponents.h"
#include "services/XMonotonicClock.h"
#include "model/panels/XControlButtonComponent.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"

namespace
{
    bool isPush (int type)      { return XControlButtonComponent::XisPushKind (type); }
    bool isToggle (int type)    { return type == 4 || type == 5 || type == 6 || type == 8 || type == 10; }
    bool isMomentary (int type) { return XControlButtonComponent::XisMomentaryKind (type); }
    bool isRound (int type)     { return type == 3 || type == 6 || type == 11; }
    bool isKnown (int type)     { return type >= 1 && type <= 13; }
    bool isFlat (int type)      { return type == 9 || type == 10 || type == 13; }
}

XGUIControlButtonComponent::XGUIControlButtonComponent (XComponent* m)
    : XGUIControlComponent (m)
{
}

XGUIControlButtonComponent::~XGUIControlButtonComponent()
{
    // Stopped before the members go, so that no callback can run on a view that is being taken
    // apart.
    stopTimer();
    onImage = {};
}

XControlButtonComponent* XGUIControlButtonComponent::xgetButton() const
{
    return dynamic_cast<XControlButtonComponent*> (model);
}

//==============================================================================
// Values.

int XGUIControlButtonComponent::XgetLowValue() const
{
    // Without a control model the range stays 0 to 0, so both limits read as 0.
    int low = 0, high = 0, step = 0;

    if (auto* control = XgetControlModel())
        control->XgetEffectiveRange (low, high, step);

    return low;
}

int XGUIControlButtonComponent::XgetHighValue() const
{
    int low = 0, high = 0, step = 0;

    if (auto* control = XgetControlModel())
        control->XgetEffectiveRange (low, high, step);

    return high;
}

int XGUIControlButtonComponent::XgetPressValue() const
{
    auto* button = xgetButton();
    // Reversing swaps the two ends: in a range of 0 to 1 a press gives 1 and a release 0, and with
    // invert set a press gives 0 and a release 1. XgetReleaseValue has to stay the mirror of this,
    // because timerCallback tells the two phases apart by comparing the displayed value with both.
    return button != nullptr && button->invert ? XgetLowValue() : XgetHighValue();
}

int XGUIControlButtonComponent::XgetReleaseValue() const
{
    auto* button = xgetButton();
    return button != nullptr && button->invert ? XgetHighValue() : XgetLowValue();
}

bool XGUIControlButtonComponent::XisOn() const
{
    auto* button = xgetButton();

    if (button == nullptr)
        return false;

    // Any value off the lower limit counts as on: in a range of 0 to 100, 40 is on. When reversed,
    // on means exactly the lower limit, so 40 is off.
    const bool atLow = button->displayRawValue == XgetLowValue();
    return button->invert ? atLow : ! atLow;
}

void XGUIControlButtonComponent::xsend (int value)
{
    if (auto* control = XgetControlModel())
        control->XupdateNetworkDSPValue (value);
}

//==============================================================================
// Model.

void XGUIControlButtonComponent::xreadTypeSettings (XControlButtonComponent& button)
{
    // Stored first, because the lines below and xprepareImageCache choose by the view's own type.
    // A button that is not momentary gets a hold of 50 ms and no repeat, whatever the model holds.
    buttonType = button.buttonType;
    offColour = button.offColour.isEmpty() ? bodyColour : juce::Colours::findColourForName (button.offColour, bodyColour);
    minHoldTime = isMomentary (buttonType) ? button.minimumHoldTime : 50;
    repeatTime = isMomentary (buttonType) ? button.repeatTime : 0;
}

void XGUIControlButtonComponent::xsetCursor()
{
    if (nonControllable && XGUIConstant::C_customStopCursorPtr != nullptr)
        setMouseCursor (*XGUIConstant::C_customStopCursorPtr);
    else
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void XGUIControlButtonComponent::XobjectInitialize()
{
    XGUIControlComponent::XobjectInitialize();
    pressed = false;
    gradient = true;
    gradientSideColour = juce::Colour (0xFF000000);
    baseColour = juce::Colour (0xFFFF0000);
    offColour = bodyColour;
    minHoldTime = 50;
    repeatTime = 0;
    holdEndTime = nextPressTime = nextReleaseTime = 0;
    buttonType = 0;

    if (auto* button = xgetButton())
    {
        xreadTypeSettings (*button);
        xprepareImageCache();
        gradient = ! isFlat (buttonType);
    }

    xsetCursor();
}

void XGUIControlButtonComponent::XobtainDataFromModel()
{
    offColour = bodyColour;
    auto* button = xgetButton();
    bool typeChanged = false;

    if (button != nullptr)
    {
        // Compared before xreadTypeSettings overwrites buttonType; afterwards the two would be
        // equal and a change of type would bring no new layout.
        typeChanged = button->buttonType != buttonType;
        xreadTypeSettings (*button);
        xprepareImageCache();
    }

    XGUIControlComponent::XobtainDataFromModel();

    // The off colour follows the body colour the base has just read.
    if (button != nullptr)
        offColour = button->offColour.isEmpty() ? bodyColour : juce::Colours::findColourForName (button->offColour, bodyColour);

    xsetCursor();

    if (typeChanged)
    {
        resized();
        repaint();
    }

    if (button != nullptr)
        gradient = ! isFlat (buttonType);
}

//==============================================================================
// Pictures.

void XGUIControlButtonComponent::xprepareImageCache()
{
    auto* button = xgetButton();

    if (button == nullptr || ! XControlButtonComponent::XisImageKind (buttonType))
        return;

    // The old picture is let go before the next one is decoded, so the view does not hold both at
    // once. An invalid picture has a size of 0 by 0, and paint then draws nothing for it.
    icon = {};
    icon = XGUIDrawingImageComponent::XpictureOf (button->offImageName, button->offImageData, button->offImageChanged, button->offImageNameChosen);
    iconWidth = icon.getWidth();
    iconHeight = icon.getHeight();

    if (XControlButtonComponent::XhasOnImage (buttonType))
    {
        onImage = {};
        onImage = XGUIDrawingImageComponent::XpictureOf (button->onImageName, button->onImageData, button->onImageChanged, button->onImageNameChosen);
        onImageWidth = onImage.getWidth();
        onImageHeight = onImage.getHeight();
    }
}

//==============================================================================
// Drawing.

bool XGUIControlButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    return xloadPropertiesWithDetailConfig (list, editing, layout);
}

bool XGUIControlButtonComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return xupdatePropertiesWithDetailConfig (property, value);
}

void XGUIControlButtonComponent::xlogUnknownType (const char* where) const
{
    XLogger::Xlog (XLOG_ERROR, juce::String ("XGUIControlButtonComponent->") + where + ": Unknown button type :" + juce::String (buttonType));
}

void XGUIControlButtonComponent::paint (juce::Graphics& g)
{
    auto* button = xgetButton();

    if (button == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    const bool bordered = borderColour != juce::Colours::transparentBlack && borderColour != juce::Colours::transparentWhite;
    const int inset = bordered ? 1 : 0;
    const auto r = juce::Rectangle<int> (inset, inset, w - 2 * inset, h - 2 * inset).toFloat();
    const bool on = XisOn();

    // The inherited colours are chosen before the base paints below. Round and picture types make
    // them transparent, since their lamp or picture is drawn here afterwards; the flat types 9, 10
    // and 13 leave the gradient side colour alone.
    switch (buttonType)
    {
        case 1:  baseColour = juce::Colour (0xFF008000); gradientSideColour = juce::Colours::white; break;
        case 2:  baseColour = bodyColour; gradientSideColour = juce::Colours::white; break;
        case 3: case 6: case 7: case 8: case 11: case 12:
                 baseColour = gradientSideColour = juce::Colours::transparentBlack; break;
        case 4:  baseColour = XGUIConstant::C_controlToggleButtonCenterColour; gradientSideColour = XGUIConstant::C_controlToggleButtonEdgeColour; break;
        case 5:  baseColour = on ? bodyColour : offColour; gradientSideColour = juce::Colours::white; break;
        case 9:  baseColour = bodyColour; break;
        case 10: case 13: baseColour = on ? bodyColour : offColour; break;
        default: xlogUnknownType ("paint"); break;
    }

    XGUIControlComponent::paint (g);

    if (isRound (buttonType))
    {
        // The radial gradient runs from the centre to the bottom left corner, not to the rim. In a
        // view of 60 by 60 that is about 42 pixels against a radius of 30, so the rim is some 70 %
        // of the way to white.
        g.setGradientFill (juce::ColourGradient (on ? bodyColour : offColour, (float) w / 2.0f, (float) h / 2.0f,
                                                 juce::Colours::white, 0.0f, (float) h, true));
        g.fillEllipse (r);
    }

    // The off cover: a toggle that is off, a push button whose value is not the current one.
    g.setColour (XGUIConstant::C_controlButtonOffCoverColour);

    // Painted before the caption, so the text is not dimmed. For types 1, 2, 3 and 9 an action
    // value of -1 means that no cover is drawn, whatever value is displayed.
    if (buttonType == 4 && ! on)
        g.fillRoundedRectangle (r, 5.0f);
    else if ((buttonType == 1 || buttonType == 2 || buttonType == 9) && button->actionValue != -1 && button->displayRawValue != button->actionValue)
        g.fillRoundedRectangle (r, 5.0f);
    else if (buttonType == 3 && button->actionValue != -1 && button->displayRawValue != button->actionValue)
        g.fillEllipse (r);

    if (buttonType == 7 || buttonType == 8 || buttonType == 12)
    {
        // Type 7 keeps one picture for both states, while 8 and 12 change to the on picture. The
        // picture is stretched over the whole view, without the border inset and without keeping
        // its proportions.
        const auto& picture = (buttonType != 7 && on) ? onImage : icon;

        if (picture.isValid())
            g.drawImage (picture, 0, 0, w, h, 0, 0, picture.getWidth(), picture.getHeight());
    }
    else
    {
        const bool stateful = ! isPush (buttonType);
        g.setColour (textColour);
        g.setFont ((float) button->fontSize);
        g.drawFittedText (stateful && on ? button->onText : button->offText, r.toNearestInt(), juce::Justification::centred, 10);
    }

    if (pressed)
    {
        g.setColour (XGUIConstant::C_controlButtonPressedCoverColour);

        if (isRound (buttonType))
            g.fillEllipse (r);
        else if (isKnown (buttonType))
            g.fillRoundedRectangle (r, 5.0f);
        else
            xlogUnknownType ("paint");
    }
}

//==============================================================================
// Press, release and the momentary timing.

void XGUIControlButtonComponent::xrestartTimer (juce::int64 delay)
{
    // A due time that has just passed gives a zero or negative delay, which becomes 1 ms, and a
    // delay too long for an int is cut to its maximum.
    startTimer ((int) juce::jlimit<juce::int64> (1, std::numeric_limits<int>::max(), delay));
}

void XGUIControlButtonComponent::xstartPulse (juce::int64 now)
{
    const juce::int64 hold = minHoldTime, period = repeatTime;
    // Both phases last at least the hold time. With a hold of 50 and a period of 200 the release
    // comes after 150 ms and the next press after 200; with a period of 60 the release comes after
    // 50 and the next press after 100, so a short period is stretched to twice the hold.
    nextReleaseTime = period < 2 * hold ? now + hold : now + period - hold;
    nextPressTime = now + juce::jmax (period, 2 * hold);
    xrestartTimer (nextReleaseTime - now);
}

void XGUIControlButtonComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    if (nonControllable)
        return;

    pressed = true;

    if (isMomentary (buttonType))
    {
        const auto now = XMonotonicClock::XnowMs();
        xsend (XgetPressValue());
        stopTimer();
        // Without a repeat time no timer runs while the button is down; xcontrolMouseUp compares
        // this time with the clock to decide when the release may go out.
        holdEndTime = now + minHoldTime;

        if (repeatTime > 0)
            xstartPulse (now);
    }
    else if (! isKnown (buttonType))
    {
        xlogUnknownType ("xcontrolMouseDown");
    }

    repaint();
}

void XGUIControlButtonComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    if (nonControllable)
        return;

    pressed = false;
    auto* button = xgetButton();

    if (button != nullptr && isPush (buttonType))
    {
        xsend (button->actionValue);
    }
    else if (button != nullptr && isToggle (buttonType))
    {
        // A value that is at neither limit goes to the lower one: in a range of 0 to 100, 0
        // becomes 100 and 40 becomes 0.
        xsend (button->displayRawValue == XgetLowValue() ? XgetHighValue() : XgetLowValue());
    }
    else if (button != nullptr && isMomentary (buttonType))
    {
        stopTimer();
        // Clearing the pulse times ends the repetition and sends a later callback straight to the
        // hold check at its end. With a hold of 50 ms, a press at 1000 and a mouse up at 1020 arm
        // 30 ms and release at 1050, while a mouse up at 1080 releases at once.
        nextPressTime = nextReleaseTime = 0;
        const auto now = XMonotonicClock::XnowMs();

        if (button->displayRawValue != XgetReleaseValue())
        {
            if (now < holdEndTime)
            {
                xrestartTimer (holdEndTime - now);
            }
            else
            {
                xsend (XgetReleaseValue());
                holdEndTime = 0;
            }
        }
    }
    else
    {
        xlogUnknownType ("xcontrolMouseUp");
    }

    repaint();
}

void XGUIControlButtonComponent::timerCallback()
{
    const auto now = XMonotonicClock::XnowMs();
    stopTimer();
    auto* button = xgetButton();

    if (button == nullptr)
        return;

    const int v = button->displayRawValue;
    const int released = XgetReleaseValue(), held = XgetPressValue();

    if (v == released && nextPressTime > 0)
    {
        // The off phase of a pulse. If the callback comes before the due time by this clock, the
        // rest is waited out; otherwise the press value goes out and xstartPulse plans the next
        // period from now.
        if (nextPressTime > now)
        {
            xrestartTimer (nextPressTime - now);
            return;
        }

        xsend (held);
        holdEndTime = now + minHoldTime;
        xstartPulse (now);
        repaint();
        return;
    }

    if (v == held && nextReleaseTime > 0)
    {
        if (nextReleaseTime > now)
        {
            xrestartTimer (nextReleaseTime - now);
            return;
        }

        xsend (released);
        // The on phase is over, but nextPressTime is kept: it marks the pulse as still running and
        // is what the timer waits for next.
        holdEndTime = nextReleaseTime = 0;
        xrestartTimer (nextPressTime - now);
        repaint();
        return;
    }

    // Reached after mouse up, when the pulse times are zero, or when the displayed value is at
    // neither limit. With the release value shown or no hold pending there is nothing to send, and
    // the timer stays stopped.
    if (v == released || holdEndTime <= 0)
        return;

    if (holdEndTime > now)
    {
        xrestartTimer (holdEndTime - now);
        return;
    }

    xsend (released);
    holdEndTime = nextPressTime = nextReleaseTime = 0;
    repaint();
}
