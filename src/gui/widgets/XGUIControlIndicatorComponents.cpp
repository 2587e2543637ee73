/*
 * Draws three panel widgets, a lamp, a level meter and a touch-panel LED, from the model object
 * that each reaches by a cast. In the lamp and the meter, settings come in through
 * XobtainDataFromModel; a later value change goes through XcontrolComponentValueChangedHandler,
 * which compares the model with what the view last showed and marks the area that differs. In the
 * meter, litCount, peakSegment and lastShownValue carry that memory between paint, the value
 * handler and the peak timer, so the three have to be kept in agreement. Segment sizes come from
 * resized, which has to run before the meter paints its bar.
 */
#include "gui/widgets/XGUIControlIndicatorComponents.h"

#include "definitions/XParameterDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XMonotonicClock.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlIndicatorComponents.h"

namespace
{
    /** The one dragged widget's control when the drag holds exactly one widget view. */
    XControlBaseComponent* singleDraggedControl (XDragAndDropData* data)
    {
        // The payload is an untyped pointer, so the kind has to be checked before the cast below
        // gives it a type.
        if (data == nullptr || data->dragKind != XDragAndDropData::C_kindComponents || data->payload == nullptr)
            return nullptr;

        const auto& dragged = *static_cast<juce::Array<XBaseObject*>*> (data->payload);
        auto* view = dragged.size() == 1 ? dynamic_cast<XGUIControlComponent*> (dragged.getFirst()) : nullptr;
        return view != nullptr ? view->XgetControlModel() : nullptr;
    }
}

//==============================================================================
XGUIControlLedComponent::XGUIControlLedComponent (XComponent* m)
    : XGUIControlComponent (m)
{
}

XControlLedComponent* XGUIControlLedComponent::xgetLed() const
{
    return dynamic_cast<XControlLedComponent*> (model);
}

void XGUIControlLedComponent::xreadColours (XControlLedComponent& led)
{
    ledOnColour = XcolourOfName (led.ledColour, juce::Colours::red);
    // The unlit lamp keeps the hue of the lit one at alpha 0x4C, 76 of 255 or about 30 percent.
    ledOffColour = ledOnColour.withAlpha ((juce::uint8) 0x4C);
}

void XGUIControlLedComponent::XobjectInitialize()
{
    if (auto* led = xgetLed())
        xreadColours (*led);

    XGUIControlComponent::XobjectInitialize();
    ledOn = false;
}

void XGUIControlLedComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();

    if (auto* led = xgetLed())
    {
        xreadColours (*led);
        ledOn = led->XisLit();
    }
}

void XGUIControlLedComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    auto* led = xgetLed();

    if (led == nullptr || led->XisLit() == ledOn)
        return;

    ledOn = ! ledOn;
    // The same 15 pixel wide box that paint fills; the two must be changed together, or a flip
    // would leave part of the old lamp on screen.
    repaint (juce::Rectangle<int> (5, 5, 15, getHeight() - 10).getIntersection (getLocalBounds()));
}

void XGUIControlLedComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
    auto* led = xgetLed();

    if (led == nullptr)
        return;

    g.setColour (ledOn ? ledOnColour : ledOffColour);
    g.fillRoundedRectangle (5.0f, 5.0f, 15.0f, (float) (getHeight() - 10), 5.0f);

    // The threshold text lies right of x = 21.
    if (g.getClipBounds().getRight() < 21)
        return;

    // A flip repaints x 5 to 20, so its clip ends before 21 and the return above has skipped the
    // text; a wider repaint gets here.
    const auto unit = led->definitionCache != nullptr ? led->definitionCache->unit : juce::String();
    g.setColour (textColour);
    g.setFont ((float) led->fontSize);
    g.drawText (led->XgetDSPDisplayStringFromDSPValue (led->threshold) + unit, 25, 5, getWidth() - 25, getHeight() - 10,
                juce::Justification::centredLeft, true);
}

bool XGUIControlLedComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    return xloadPropertiesWithDetailConfig (list, editing, layout);
}

bool XGUIControlLedComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return xupdatePropertiesWithDetailConfig (property, value);
}

//==============================================================================
XGUIControlMeterComponent::XGUIControlMeterComponent (XComponent* m)
    : XGUIControlComponent (m)
{
    minimumWidth = leastWidth = 20;
    minimumHeight = leastHeight = 40;
}

XGUIControlMeterComponent::~XGUIControlMeterComponent()
{
    // Stopped here and not left to the Timer base class, whose destructor runs after the members
    // that timerCallback uses are gone.
    stopTimer();
}

XControlMeterComponent* XGUIControlMeterComponent::xgetMeter() const
{
    return dynamic_cast<XControlMeterComponent*> (model);
}

void XGUIControlMeterComponent::XobjectInitialize()
{
    meterType = 0;
    maxLabel = minLabel = {};
    XGUIControlComponent::XobjectInitialize();
    litCount = peakSegment = -1;
    onColour = XGUIConstant::C_componentMeterLedOnColour;
    offColour = XGUIConstant::C_componentMeterLedOffColour;
}

void XGUIControlMeterComponent::XobtainDataFromModel()
{
    const int oldCount = ledCount, oldType = meterType;

    if (auto* meter = xgetMeter())
    {
        ledCount = meter->segmentCount;
        onColour = XcolourOfName (meter->ledColour, XGUIConstant::C_componentMeterLedOnColour);
        offColour = XcolourOfName (meter->ledOffColour, XGUIConstant::C_componentMeterLedOffColour);
        meterType = meter->meterType;
        maxLabel = meter->maxLabel;
        minLabel = meter->minLabel;
    }

    XGUIControlComponent::XobtainDataFromModel();

    // The sizes depend on the count and on the direction that the type gives, so they are worked
    // out again although the bounds of the view are unchanged.
    if (ledCount != oldCount || meterType != oldType)
        resized();

    // Forgets what was painted, so that the next paint draws the text again. A peak timer may
    // still be running; its callback finds peakSegment at -1 and stops there.
    litCount = peakSegment = -1;
    lastShownValue = C_noValueShown;
    repaint();
}

void XGUIControlMeterComponent::resized()
{
    XGUIControlComponent::resized();

    if (xgetMeter() == nullptr)
        return;

    const int W = getWidth(), H = getHeight();
    barWidth = W - 10;
    barHeight = H - textHeight - 10;
    segmentCount = ledCount > 0 ? ledCount : 16;
    const int s = segmentCount;

    if (XisVertical())
    {
        segmentWidth = barWidth;
        // s segments and s - 1 gaps of 2 pixels have to fit: a bar of 150 with 16 segments gives
        // (150 - 32 + 2) / 16 = 7, which uses 16 * 7 + 30 = 142 pixels.
        segmentHeight = (barHeight - 2 * s + 2) / s;

        if (segmentHeight <= 1)
        {
            // Too many segments for the space: each gets 2 pixels and a 2 pixel gap and the count
            // drops instead, so a bar of 40 shows 10. ledCount keeps the configured number.
            segmentHeight = 2;
            segmentCount = barHeight / 4;
        }
    }
    else if (meterType == 2 || meterType == 4)
    {
        segmentHeight = barHeight;
        segmentWidth = (W - 2 * s - 8) / s;

        if (segmentWidth <= 1)
        {
            segmentWidth = 2;
            segmentCount = barWidth / 4;
        }
    }
}

int XGUIControlMeterComponent::XgetLitCount (int value) const
{
    // An empty range lights nothing.
    if (maxRawValue <= minRawValue)
        return 0;

    // Worked in 64 bits, since the product can exceed 32. The division truncates: with a range of
    // 0 to 100 and 16 segments, 50 lights 8, 99 lights 15, and it takes 100 to light all 16.
    // Values outside the range are held to 0 or to the full count.
    const auto n = ((juce::int64) value - minRawValue) * segmentCount / ((juce::int64) maxRawValue - minRawValue);
    return (int) juce::jlimit<juce::int64> (0, segmentCount, n);
}

juce::Rectangle<int> XGUIControlMeterComponent::XgetSegmentBounds (int i) const
{
    // Vertical bars count upwards: with H = 200, T = 20 and segments 8 high, segment 0 starts at y
    // = 167 and segment 1 at 157. The value handler and the timer use the same sums for their
    // repaint areas, so a change here has to be made there too.
    const int H = getHeight(), T = textHeight;

    if (XisVertical())
        return { 5, H - T - 5 - segmentHeight - i * (segmentHeight + 2), segmentWidth, segmentHeight };

    return { 5 + i * (segmentWidth + 2), H - T - segmentHeight, segmentWidth, segmentHeight };
}

juce::Rectangle<int> XGUIControlMeterComponent::xtextStrip() const
{
    return { 5, getHeight() - textHeight - 1, getWidth() - 10, textHeight };
}

void XGUIControlMeterComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
    auto* meter = xgetMeter();

    if (meter == nullptr || meterType < 1 || meterType > 4)
        return;

    const int v = meter->displayRawValue;
    const int n = XgetLitCount (v);
    const auto clip = g.getClipBounds();

    for (int i = 0; i < segmentCount; ++i)
    {
        const auto segment = XgetSegmentBounds (i);

        if (segment.intersects (clip))
        {
            g.setColour (i < n ? onColour : offColour);
            g.fillRoundedRectangle (segment.toFloat(), 2.0f);
        }
    }

    // The value handler measures the next change from this painted level, not from the last value
    // it was told.
    litCount = n;

    // peakSegment is a count, so the peak sits at index peakSegment - 1 and is drawn over the bar.
    // It can be 0, when the first value after a reset lights nothing, and then there is no segment
    // to draw.
    if (XholdsPeak() && peakSegment > 0)
    {
        g.setColour (XGUIConstant::C_componentMeterLedPeakColour);
        g.fillRoundedRectangle (XgetSegmentBounds (peakSegment - 1).toFloat(), 2.0f);
    }

    double shown = meter->displayValue;
    juce::String text;

    if (v > maxRawValue || v < minRawValue)
    {
        const int limit = v > maxRawValue ? maxRawValue : minRawValue;
        shown = meter->XconvertDisplayRawValueToDisplayDouble (limit);
        text = meter->XgetDSPDisplayStirngFromDisplayRawValue (limit);
    }
    else
    {
        text = meter->XgetDisplayString();
    }

    const int W = getWidth(), H = getHeight(), T = textHeight;
    const bool stripInClip = clip.getX() < W && clip.getRight() > 0 && clip.getY() < H && clip.getBottom() > H - T;

    // An unchanged value needs no new text while the repaint stays clear of the strip. Once the
    // clip reaches the strip the text has to be drawn again, because the background there was
    // painted afresh.
    if (shown == lastShownValue && ! stripInClip)
        return;

    lastShownValue = shown;
    g.setColour (textColour);
    g.setFont ((float) meter->fontSize);
    const auto& label = v >= maxRawValue && maxLabel.isNotEmpty() ? maxLabel : v <= minRawValue && minLabel.isNotEmpty() ? minLabel : text;
    g.drawText (label, xtextStrip(), juce::Justification::centred, true);
}

void XGUIControlMeterComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    auto* meter = xgetMeter();

    if (meter == nullptr || ! isShowing())
        return;

    const int n = XgetLitCount (meter->displayRawValue);

    // The peak holds for two seconds after it was last raised.
    if (XholdsPeak() && n > litCount && n > peakSegment)
    {
        // A new peak has to pass both the painted level and the held peak: with a peak at 10, a
        // rise from 4 to 8 leaves it and its end time alone, while a rise to 12 moves both.
        peakSegment = n;
        peakEndTime = XMonotonicClock::XnowMs() + C_peakHoldMs;
        startTimer (C_peakHoldMs);
    }

    // Tested before the return for an unchanged level: with 0 to 100 on 16 segments, 51 and 55
    // both light 8 but need different text.
    if (lastShownValue == C_noValueShown || lastShownValue != meter->displayValue)
        repaint (xtextStrip().getIntersection (getLocalBounds()));

    if (n == litCount)
        return;

    // One segment more than the difference: a rise from 4 to 7 covers indexes 3 to 6. Index 3 was
    // lit already, but it may be showing the old peak, which has to return to the lit colour once
    // the peak moves up to 7.
    const int spanned = std::abs (n - litCount) + 1;
    const juce::Rectangle<int> changed = XisVertical()
        ? juce::Rectangle<int> (5, getHeight() - textHeight - 3 - (segmentHeight + 2) * juce::jmax (n, litCount), segmentWidth,
                                (segmentHeight + 2) * spanned)
        : juce::Rectangle<int> (5 + (segmentWidth + 2) * (juce::jmin (n, litCount) - 1), getHeight() - textHeight - segmentHeight,
                                (segmentWidth + 2) * spanned, segmentHeight);
    const auto area = changed.getIntersection (getLocalBounds());

    if (! area.isEmpty())
        repaint (area);
}

void XGUIControlMeterComponent::timerCallback()
{
    // A step of the wall clock does not cut the hold short: the control-logic clock decides.
    const auto now = XMonotonicClock::XnowMs();

    if (now < peakEndTime)
    {
        startTimer ((int) juce::jlimit<juce::int64> (1, C_peakHoldMs, peakEndTime - now));
        return;
    }

    stopTimer();

    if (peakSegment == -1)
        return;

    juce::Rectangle<int> area;

    if (meterType == 4)
        area = { 5 + (peakSegment - 1) * (segmentWidth + 2), getHeight() - segmentHeight - textHeight, segmentWidth + 2, segmentHeight };
    else if (meterType == 3)
        area = { 5, getHeight() - textHeight - 5 - peakSegment * (segmentHeight + 2), segmentWidth, segmentHeight + 2 };

    // Cleared after the area was worked out from it and before the repaint, so that paint no
    // longer draws the peak.
    peakSegment = -1;
    area = area.getIntersection (getLocalBounds());

    if (! area.isEmpty())
        repaint (area);
}

bool XGUIControlMeterComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    return xloadPropertiesWithDetailConfig (list, editing, layout);
}

bool XGUIControlMeterComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return xupdatePropertiesWithDetailConfig (property, value);
}

//==============================================================================
XGUIControlTouchPanelLEDComponent::XGUIControlTouchPanelLEDComponent (XComponent* m)
    : XGUIControlComponent (m)
{
}

XControlTouchPanelLEDComponent* XGUIControlTouchPanelLEDComponent::xgetLED() const
{
    return dynamic_cast<XControlTouchPanelLEDComponent*> (model);
}

bool XGUIControlTouchPanelLEDComponent::XpreparePopup (juce::PopupMenu* menu)
{
    xaddClearControlItem (menu);
    return XGUIControlComponent::XpreparePopup (menu);
}

void XGUIControlTouchPanelLEDComponent::XperformPopupAction (int itemID)
{
    auto* led = xgetLED();

    if (itemID != C_clearControlItem || led == nullptr)
    {
        XGUIControlComponent::XperformPopupAction (itemID);
        return;
    }

    led->XclearAllDSPControlParameters();
    led->XclearDynamicDisplayNames();
    led->XupdataLEDLabelName();
    repaint();
}

void XGUIControlTouchPanelLEDComponent::paint (juce::Graphics& g)
{
    XGUIControlComponent::paint (g);
    auto* led = xgetLED();

    if (led == nullptr)
        return;

    g.setFont (XLookAndFeel::C_fontSizeMedium);
    const bool bound = led->XgetParameterCount() > 0;
    // A bound LED has the colour its model names, or the default body colour when JUCE does not
    // know the name; an unbound one is grey.
    const auto face = bound ? juce::Colours::findColourForName (led->XgetColourName(), XGUIConstant::C_componentDefaultBodyColour)
                            : juce::Colour (0xFFD3D3D3);
    const auto frame = bound ? juce::Colours::black : juce::Colour (0xFF808080);
    g.setColour (face);
    g.fillRect (g.getClipBounds());
    g.setColour (frame);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) (getWidth() - 2), (float) (getHeight() - 2), 2.0f, 4.0f);
    g.drawFittedText (led->ledLabel, getLocalBounds(), juce::Justification::centred, 3);
}

bool XGUIControlTouchPanelLEDComponent::xcheckDropOkay (XDragAndDropData* data)
{
    auto* led = xgetLED();
    return led != nullptr && led->XgetParameterCount() == 0 && XisSwitchingButton (singleDraggedControl (data));
}

bool XGUIControlTouchPanelLEDComponent::xperformDrop (XDragAndDropData* data)
{
    auto* led = xgetLED();
    auto* source = singleDraggedControl (data);

    if (led == nullptr || source == nullptr || led->XgetParameterCount() > 0)
        return false;

    // A generic binding brings its range, narrowed by the LED's own definition.
    if (source->bindingType == QUELTO_CONTROL_GENERIC)
    {
        auto* own = led->definitionCache;
        auto* theirs = source->definitionCache;
        // The overlap of both ranges: a source of 0 to 10 dropped on a definition of 0 to 1 leaves
        // 0 to 1.
        led->controlMax = own != nullptr ? juce::jmin (source->XgetDSPMaxValue(), own->rawMaximum) : source->XgetDSPMaxValue();
        led->controlMin = own != nullptr ? juce::jmax (source->XgetDSPMinValue(), own->rawMinimum) : source->XgetDSPMinValue();
        // Ends as the largest of the source's step and the raw steps of both definitions: 1, 2 and
        // 5 give 5. C_unset is tested by itself because it marks a missing step and is no size to
        // compare.
        int step = source->controlStep;

        if (theirs != nullptr && (step == XControlBaseComponent::C_unset || step < theirs->rawStep))
            step = theirs->rawStep;

        if (own != nullptr && (step == XControlBaseComponent::C_unset || step < own->rawStep))
            step = own->rawStep;

        led->controlStep = step;
    }

    if (! XisSwitchingButton (source))
        return false;

    led->actionValue = -1;

    if (! XGUIControlComponent::xperformDrop (data))
        return false;

    led->XupdataLEDLabelName();
    repaint();
    return true;
}
