/*
 * Shows one numeric control in one of twelve styles (round dials, sliders, level bars, step
 * buttons, option list, radio button) and turns gestures into new raw values. The style copied
 * into dialType decides which children xregenerateControlThumb builds, how resized places them and
 * what paint draws, so children must be rebuilt for a new style before resized runs. Gestures,
 * typed text and list choices become raw values within the cached limits and reach the control
 * through xupdate; the view then redraws from what the control holds. The pixel rectangles and the
 * last shown position and value are shared by layout, drawing and change handling, and tell how
 * little needs repainting.
 */
#include "gui/widgets/XGUIControlDialComponent.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/panels/XControlDialComponent.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cmath>

namespace
{
    // Opaque fallbacks that xreadColours uses when the control's colour name is empty or unknown.
    const juce::Colour defaultKnobColour { 0xFF555555 };
    const juce::Colour defaultRailColour { 0xFFFFFFFF };

    // Splits the gestures in XperformThumbAction: types accepted here are handled by this class,
    // and the rest go to the base class.
    bool isOwnThumb (QueltoThumbType type) noexcept
    {
        return XControlSliderThumb::XisSliderThumbType (type);
    }
}

XGUIControlDialComponent::XGUIControlDialComponent (XComponent* m)
    : XGUIControlComponent (m)
{
    // At this width the vertical slider still gets a 34 pixel track (40 - 6) and a 20 pixel knob
    // (60 percent of 34, cut to an integer).
    minimumWidth = 40;
    minimumHeight = 30;
}

XGUIControlDialComponent::~XGUIControlDialComponent() = default;

// Null when there is no model or it is another kind of control, so callers test the result before
// using it.
XControlDialComponent* XGUIControlDialComponent::xgetDial() const
{
    return dynamic_cast<XControlDialComponent*> (model);
}

// Collects the thumbs the current style has, so that visibility and the non-controllable state can
// be applied without knowing the style. The pointers are borrowed and dangle after
// xdestroyChildren.
juce::Array<XControlSliderThumb*> XGUIControlDialComponent::xthumbs() const
{
    juce::Array<XControlSliderThumb*> thumbs;

    for (auto* t : { mainThumb.get(), stepUpThumb.get(), stepDownThumb.get(), scale1xThumb.get(), scale5xThumb.get(),
                     scale10xThumb.get(), compactThumb.get() })
        if (t != nullptr)
            thumbs.add (t);

    return thumbs;
}

void XGUIControlDialComponent::xreadColours (XControlDialComponent& dial)
{
    knobColour = XcolourOfName (dial.knobColour, defaultKnobColour);
    railColour = XcolourOfName (dial.railColour, defaultRailColour);
}

// Deleting a JUCE component also takes it off its parent, so no separate removal is needed. The
// members are null afterwards, while dialType keeps its value; a caller must rebuild or reset it
// before the next layout.
void XGUIControlDialComponent::xdestroyChildren()
{
    valueLabel.reset();
    mainThumb.reset();
    optionBox.reset();
    stepUpThumb.reset();
    stepDownThumb.reset();
    scale1xThumb.reset();
    scale5xThumb.reset();
    scale10xThumb.reset();
    compactThumb.reset();
}

void XGUIControlDialComponent::XobjectInitialize()
{
    xdestroyChildren();
    // Style 0 has no children and no layout, which fits the children just destroyed. It also makes
    // the next XobtainDataFromModel see a changed style and build them again.
    dialType = 0;
    maxLabel = minLabel = optionLabelText = {};
    optionLabels.clear();
    noTextInput = dragging = pressed = false;
    knobColour = defaultKnobColour;
    railColour = defaultRailColour;
    XGUIControlComponent::XobjectInitialize();
    lastShownPosition = C_noPosition;
    labelBounds = trackBounds = thumbBounds = {};
    dragOrigin = {};
    stepScale = 1;

    if (auto* dial = xgetDial())
        xreadColours (*dial);
}

//==============================================================================
// Values.

int XGUIControlDialComponent::XgetShownValue() const
{
    auto* dial = xgetDial();
    const int v = dial != nullptr ? dial->displayRawValue : minRawValue;
    // The control's value may lie outside the cached limits, so it is clamped before any geometry
    // uses it. With limits 0 to 100, 120 shows as 100 and -5 as 0.
    return v > maxRawValue ? maxRawValue : (v < minRawValue ? minRawValue : v);
}

// Place of a value in the limits, 0 at the minimum and 1 at the maximum. The subtraction is done
// in double because the span of two ints can exceed an int; an empty range gives 0 instead of a
// division by zero.
double XGUIControlDialComponent::xratioOf (int value) const
{
    const double range = (double) maxRawValue - (double) minRawValue;
    return range > 0.0 ? ((double) value - minRawValue) / range : 0.0;
}

// Turns a distance from the minimum end of a track into a raw value. With limits -100 to 0, p = 30
// on a length of 120 gives -100 + 25 = -75. Distances beyond either end are clamped, and a track
// without length gives the minimum.
int XGUIControlDialComponent::xvalueAlong (double p, double length) const
{
    if (length <= 0.0)
        return minRawValue;

    p = juce::jlimit (0.0, length, p);
    return minRawValue + (int) (((double) maxRawValue - (double) minRawValue) * p / length);
}

// Knob position in view pixels, including the 3 pixel inset of the track. A vertical slider counts
// from the maximum because y grows downwards: limits 0 to 100, value 75, track 120 and knob 20
// give 25 * 100 / 100 + 3 = 28. It needs trackBounds and the knob's size to be set already.
int XGUIControlDialComponent::xknobOffset (int value) const
{
    const double range = (double) maxRawValue - (double) minRawValue;

    if (range <= 0.0)
        return 3;

    if (xisVerticalSlider())
        return (int) (((double) maxRawValue - value) * (trackBounds.getHeight() - thumbBounds.getHeight()) / range + 3.0);

    return (int) (((double) value - minRawValue) * (trackBounds.getWidth() - thumbBounds.getWidth()) / range + 3.0);
}

// The one way by which this class writes a value; without a control the write is dropped. Callers
// keep the value within the limits themselves.
void XGUIControlDialComponent::xupdate (int value)
{
    if (auto* dial = xgetDial())
        dial->XupdateNetworkDSPValue (value);
}

//==============================================================================
// Children.

void XGUIControlDialComponent::xsetLabelEditable()
{
    // Double-click edits; losing the focus takes the typed text.
    if (valueLabel != nullptr)
        valueLabel->setEditable (false, ! nonControllable && ! noTextInput, false);
}

// Replaces all children by those of the control's current style. The new ones have no bounds yet,
// so resized has to follow, as it does in XobtainDataFromModel.
void XGUIControlDialComponent::xregenerateControlThumb()
{
    xdestroyChildren();

    auto* dial = xgetDial();

    if (dial == nullptr)
        return;

    dialType = dial->dialType;

    // An unknown style gets no children, only its covers. The number stays in dialType, and
    // resized leaves through its default case.
    if (dialType < 1 || dialType > 12)
    {
        XGUIControlComponent::xregenerateControlThumb();
        return;
    }

    // The label first: the compact dial's bar lies over it.
    if (xhasValueLabel())
    {
        valueLabel = std::make_unique<XClickableLabel>();
        valueLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        valueLabel->setColour (juce::Label::textColourId, textColour);
        valueLabel->setJustificationType (juce::Justification::centred);
        valueLabel->setFont ((float) dial->fontSize);
        valueLabel->setText (dial->XgetDisplayString(), juce::dontSendNotification);
        xsetLabelEditable();
        valueLabel->addListener (this);
        valueLabel->XaddClickListener (this);
        addAndMakeVisible (*valueLabel);
    }

    // Thumbs are added hidden and shown together further down, once their colours are set.
    auto make = [this] (QueltoThumbType type)
    {
        auto thumb = std::make_unique<XControlSliderThumb> (type, this, nonControllable);
        addChildComponent (*thumb);
        return thumb;
    };

    // Style 12 has no case here: paint draws it directly, and the view's own mouse handlers
    // operate it.
    switch (dialType)
    {
        case 1:  mainThumb = make (QUELTO_THUMB_ROUND_DIAL); break;
        case 2:  mainThumb = make (QUELTO_THUMB_VERTICAL_SLIDER); break;
        case 3:  mainThumb = make (QUELTO_THUMB_HORIZONTAL_SLIDER); break;
        case 4:  mainThumb = make (QUELTO_THUMB_TEXT_DIAL_LEVEL); break;
        case 9:  mainThumb = make (QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER); break;
        case 10: mainThumb = make (QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER); break;
        case 11: mainThumb = make (QUELTO_THUMB_CUSTOM_ROUND_DIAL); break;
        case 8:  compactThumb = make (QUELTO_THUMB_COMPACT_DIAL_BAR); break;
        case 5:
        case 6:
            stepUpThumb = make (QUELTO_THUMB_STEP_UP);
            stepDownThumb = make (QUELTO_THUMB_STEP_DOWN);

            if (dialType == 6)
            {
                scale1xThumb = make (QUELTO_THUMB_SCALE_1X);
                scale5xThumb = make (QUELTO_THUMB_SCALE_5X);
                scale10xThumb = make (QUELTO_THUMB_SCALE_10X);
                // New buttons show "1x" chosen, and the steps follow what they show.
                scale1xThumb->scaleSelected = true;
                stepScale = 1;
            }
            break;
        case 7:
            xbuildOptionBox (*dial);
            break;
        default:
            break;
    }

    // The level thumb of style 4 is left out and keeps its own colours.
    if (mainThumb != nullptr && dialType != 4)
    {
        mainThumb->knobColour = knobColour;
        mainThumb->railColour = railColour;
        mainThumb->repaint();
    }

    for (auto* t : xthumbs())
        t->setVisible (true);

    // Last, because the covers must lie above the children just added; otherwise a new thumb would
    // take the mouse from the design cover.
    XGUIControlComponent::xregenerateControlThumb();
}

// Fills the list with one entry for each step of the effective range. An entry's ID is its
// distance from the low end plus 1, since JUCE keeps ID 0 for "nothing selected". Range 10 to 30
// with step 10 gives the values 10, 20, 30 under the IDs 1, 11, 21.
void XGUIControlDialComponent::xbuildOptionBox (XControlDialComponent& dial)
{
    optionBox = std::make_unique<XControlComboBox> (this);
    optionBox->setColour (juce::ComboBox::backgroundColourId, bodyColour);
    optionBox->setColour (juce::ComboBox::textColourId, textColour);

    int low = 0, high = 0, step = 0;
    dial.XgetEffectiveRange (low, high, step);

    // A step of nothing offers the one value there is.
    juce::int64 count = step > 0 ? ((juce::int64) high - low) / step : 0;

    // The notice comes first in the list and has its own ID, which comboBoxChanged ignores. The
    // loop below includes its end, so a capped list still offers C_maxOptionCount + 1 values.
    if (count > C_maxOptionCount)
    {
        optionBox->addItem ("Too many items", C_tooManyItemsID);
        count = C_maxOptionCount;
    }

    for (juce::int64 i = 0; i <= count; ++i)
    {
        // Computed in 64 bits so that the product of index and step cannot overflow before the low
        // end is added. The labels are matched by position in the list, not by value.
        const int value = (int) (low + i * (juce::int64) step);
        auto text = i < optionLabels.size() ? optionLabels[(int) i] : dial.XgetDSPDisplayStirngFromDisplayRawValue (value);

        // JUCE does not add an item with an empty text, so the bare number stands in and the value
        // stays selectable.
        if (text.isEmpty())
            text = juce::String (value);

        optionBox->addItem (text, (int) (i * step + 1));
    }

    xsyncOptionSelection (XgetShownValue());
    optionBox->setEnabled (! nonControllable);
    optionBox->setMouseCursor (nonControllable ? XGUIConstant::XgetStopCursor() : juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    optionBox->addListener (this);
    addAndMakeVisible (*optionBox);
}

// Selects the entry of a value without notifying, so that a change coming from the control is not
// written back to it by comboBoxChanged. In this style lastShownPosition holds a raw value, not a
// pixel position.
void XGUIControlDialComponent::xsyncOptionSelection (int value)
{
    if (optionBox == nullptr)
        return;

    if (lastShownPosition == C_noPosition || lastShownPosition != value)
    {
        lastShownPosition = value;

        // Reverses the ID rule: with a minimum of 10, value 20 is ID 11. This matches the entries
        // as long as the list starts at minRawValue.
        if (optionBox->getSelectedId() + minRawValue - 1 != value)
            optionBox->setSelectedId (value - minRawValue + 1, juce::dontSendNotification);
    }
}

//==============================================================================
// Model refresh.

void XGUIControlDialComponent::XobtainDataFromModel()
{
    auto* dial = xgetDial();

    if (dial == nullptr)
        return;

    // Compared before the rebuild, because xregenerateControlThumb overwrites dialType.
    const bool styleChanged = dial->dialType != dialType;
    bool rebuild = false;

    if (maxLabel != dial->maxLabel)
        maxLabel = dial->maxLabel;

    if (minLabel != dial->minLabel)
        minLabel = dial->minLabel;

    // The text is split again only when it changed. The entries already in an option box carry the
    // old labels, hence the rebuild.
    if (optionLabelText != dial->optionLabel)
    {
        optionLabelText = dial->optionLabel;
        optionLabels.clear();

        if (optionLabelText.isNotEmpty())
            optionLabels.addTokens (optionLabelText, XControlBaseComponent::C_optionStringTokens, XControlBaseComponent::C_optionStringQuotes);

        rebuild = true;
    }

    noTextInput = dial->noTextInput;

    // Options that follow a module's channel count or labels are rebuilt on every refresh.
    if (dial->dialType == 7 && (dial->maxFromInputs || dial->maxFromOutputs || dial->maxFromBands || dial->namesFromInputLabels
                                || dial->namesFromOutputLabels))
        rebuild = true;

    xreadColours (*dial);
    // Runs before the rebuild and the child updates below, which read the inherited limits,
    // colours, text height and nonControllable flag.
    XGUIControlComponent::XobtainDataFromModel();

    if (valueLabel != nullptr)
        valueLabel->setColour (juce::Label::textColourId, textColour);

    // A rebuild gives the label its font, so only a label that was kept needs the size set again.
    if (styleChanged || rebuild)
    {
        xregenerateControlThumb();
        resized();
    }
    else if (valueLabel != nullptr)
    {
        valueLabel->setFont ((float) dial->fontSize);
    }

    // Forgets what was drawn, so that the next paint sets label, knob and selection anew. The
    // option box depends on this: if its value equals the old lastShownPosition, the call made
    // while building it selects nothing.
    lastShownPosition = C_noPosition;
    lastShownValue = C_noValueShown;

    if (optionBox != nullptr)
    {
        optionBox->setEnabled (! nonControllable);
        optionBox->setMouseCursor (nonControllable ? XGUIConstant::XgetStopCursor() : juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        optionBox->setColour (juce::ComboBox::backgroundColourId, bodyColour);
        optionBox->setColour (juce::ComboBox::textColourId, textColour);
    }

    // Styles 9 to 11 take new knob and rail colours here, without being rebuilt.
    if (mainThumb != nullptr && dialType >= 9 && dialType <= 11)
    {
        mainThumb->knobColour = knobColour;
        mainThumb->railColour = railColour;
        mainThumb->repaint();
    }

    for (auto* t : xthumbs())
        t->XsetNonControllable (nonControllable);

    xsetLabelEditable();
    repaint();
}

//==============================================================================
// Layout and drawing.

void XGUIControlDialComponent::resized()
{
    // Computes the track, thumb and label rectangles of the style, with a 3 pixel inset from the
    // edges. Styles 5 to 8 use their children without a null check and rely on
    // xregenerateControlThumb having run for this dialType.
    XGUIControlComponent::resized();

    if (xgetDial() == nullptr)
        return;

    const int W = getWidth(), H = getHeight(), LH = textHeight;
    const juce::Rectangle<int> belowLabel (0, H - LH, W, LH);

    switch (dialType)
    {
        case 1:
        case 11:
        {
            trackBounds = { 3, 3, W - 6, H - LH - 3 };
            // The round dial is a square at the upper left of its track. A view of 80 by 100 with
            // a 20 pixel label has a track of 74 by 77 and a dial of 74 by 74.
            const int side = juce::jmin (trackBounds.getWidth(), trackBounds.getHeight());
            thumbBounds = { 3, 3, side, side };
            labelBounds = belowLabel;
            break;
        }
        case 2:
        case 9:
        {
            trackBounds = { 3, 3, W - 6, H - LH - 3 };
            const int trackWidth = trackBounds.getWidth();
            int tw = (int) (0.6 * trackWidth);

            // Keeps the free space beside the knob, both sides together, between 6 and 30 pixels.
            // With W = 106 the track is 100 and the knob starts at 60; 40 free pixels are too
            // many, so it becomes 70 and sits at x = 15 + 3 = 18.
            if (trackWidth - tw < 6)
                tw = W - 12;
            else if (trackWidth - tw >= 31)
                tw = W - 36;

            int th = juce::jmax (15, (int) (tw * (dialType == 2 ? 0.7 : 0.4)));

            if (th > trackBounds.getHeight())
                th = trackBounds.getHeight() - 2;

            thumbBounds = { (trackWidth - tw) / 2 + 3, 3, tw, th };
            // The rectangle is built with a provisional y first, because xknobOffset reads the
            // knob's height from thumbBounds.
            thumbBounds.setY (xknobOffset (XgetShownValue()));
            labelBounds = belowLabel;
            break;
        }
        case 3:
        case 10:
        {
            trackBounds = { 3, 3, W - 6, H - LH - 3 };
            // The knob's width follows the track's height, with at least 15 pixels to grab; a
            // track narrower than that limits it again below.
            int tw = juce::jmax (15, (int) (trackBounds.getHeight() * (dialType == 3 ? 0.7 : 0.4)));

            if (tw > trackBounds.getWidth())
                tw = W - 8;

            thumbBounds = { 3, 6, tw, H - LH - 9 };
            thumbBounds.setX (xknobOffset (XgetShownValue()));
            labelBounds = belowLabel;
            break;
        }
        case 4:
            // The level strip is 10 pixels wide at the right, and the label takes the rest. With W
            // = 100 the label spans x 3 to 87 and the strip 87 to 97.
            trackBounds = thumbBounds = { W - 13, 3, 10, H - 6 };
            labelBounds = { 3, 3, W - 16, H - 6 };
            break;
        case 5:
        {
            trackBounds = { 3, 3, W - 6, H - 6 };
            // Each step button takes a fifth of the inner width: with W = 106, step up spans x 3
            // to 23, the label 23 to 83 and step down 83 to 103.
            const int bw = (int) (0.2 * (W - 6));
            thumbBounds = { 3, 3, bw, H - 6 };
            stepUpThumb->XplaceThumb (thumbBounds);
            stepDownThumb->XplaceThumb ({ W - 3 - bw, 3, bw, H - 6 });
            labelBounds = { bw + 3, 3, W - 2 * bw - 6, H - 6 };
            break;
        }
        case 6:
        {
            // The upper 70 percent holds the step buttons and the label, the lower rest the three
            // scale buttons. The integer division can leave up to two pixels free at the right.
            const int bh = (int) (0.7 * (H - 6)), bw = (int) (0.2 * (W - 6)), sw = (W - 6) / 3;
            trackBounds = { 3, 3, W - 6, bh };
            thumbBounds = { 3, 3, bw, bh };
            stepUpThumb->XplaceThumb (thumbBounds);
            stepDownThumb->XplaceThumb ({ W - 3 - bw, 3, bw, bh });
            scale1xThumb->XplaceThumb ({ 3, bh + 3, sw, H - 6 - bh });
            scale5xThumb->XplaceThumb ({ 3 + sw, bh + 3, sw, H - 6 - bh });
            scale10xThumb->XplaceThumb ({ 3 + 2 * sw, bh + 3, sw, H - 6 - bh });
            labelBounds = { bw + 3, 3, W - 6 - 2 * bw, bh };
            break;
        }
        case 7:
            trackBounds = { 3, 3, W - 6, H - 6 };
            optionBox->setBounds (trackBounds);
            break;
        case 8:
            // Bar and label share one rectangle, which is why the order in which the children are
            // added matters for this style.
            trackBounds = thumbBounds = labelBounds = { 3, 3, W - 6, H - 6 };
            compactThumb->XplaceThumb (thumbBounds);
            break;
        default:
            return;
    }

    if (mainThumb != nullptr)
        mainThumb->XplaceThumb (thumbBounds);

    if (valueLabel != nullptr)
    {
        // For the styles with a label below the track this stores the height just read, so
        // repeated layouts do not drift.
        textHeight = labelBounds.getHeight();
        valueLabel->setBounds (labelBounds);
    }

    // A position measured in the old geometry cannot be compared with a new one; the next change
    // repaints the whole track.
    lastShownPosition = C_noPosition;
}

juce::Rectangle<int> XGUIControlDialComponent::xradioArea() const
{
    // Both transparent constants are compared because they differ in their colour channels
    // although neither is visible. A visible border keeps its one pixel frame free of the radio
    // covers.
    const bool bordered = borderColour != juce::Colours::transparentBlack && borderColour != juce::Colours::transparentWhite;
    return bordered ? juce::Rectangle<int> (1, 1, getWidth() - 2, getHeight() - 2) : getLocalBounds();
}

void XGUIControlDialComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
    auto* dial = xgetDial();

    if (dial == nullptr)
        return;

    const int v = XgetShownValue();
    const double r = xratioOf (v);

    switch (dialType)
    {
        // Both limits being equal is handled apart: xratioOf returns 0 there, and 1 - r would put
        // the dot at the other end.
        case 1:
        case 11:
            // The minimum puts the dot at the lower left; it turns clockwise as the value rises.
            mainThumb->positionRatio = maxRawValue > minRawValue ? (float) (1.0 - r) : 0.0f;
            break;
        case 2:
        case 9:
        case 3:
        case 10:
        {
            g.setColour (railColour);

            // The rail is shorter than the track by one knob length, half at each end, so its ends
            // meet the knob's centre at the minimum and maximum.
            if (xisVerticalSlider())
                g.fillRoundedRectangle ((float) (trackBounds.getX() + (trackBounds.getWidth() - 3) / 2),
                                        (float) (trackBounds.getY() + thumbBounds.getHeight() / 2), 3.0f,
                                        (float) (trackBounds.getHeight() - thumbBounds.getHeight()), 2.0f);
            else
                g.fillRoundedRectangle ((float) (trackBounds.getX() + thumbBounds.getWidth() / 2),
                                        (float) (trackBounds.getY() + (trackBounds.getHeight() - 3) / 2),
                                        (float) (trackBounds.getWidth() - thumbBounds.getWidth()), 3.0f, 2.0f);

            // The knob is moved here, while drawing, and not when the value changes.
            // lastShownPosition therefore tells where the knob was last drawn, which the change
            // handler needs for its repaint strip.
            const int position = xknobOffset (v);
            auto moved = xisVerticalSlider() ? thumbBounds.withY (position) : thumbBounds.withX (position);
            lastShownPosition = position;

            if (moved != thumbBounds)
            {
                thumbBounds = moved;
                mainThumb->XplaceThumb (thumbBounds);
            }
            break;
        }
        case 4:
            // XcontrolComponentValueChangedHandler uses the same formula, as does style 8 below.
            // The two places must stay equal, or a moved level is not recognised correctly.
            lastShownPosition = (int) ((1.0 - r) * (trackBounds.getHeight() - 2));
            mainThumb->positionRatio = (float) r;
            break;
        case 8:
            lastShownPosition = (int) ((1.0 - r) * trackBounds.getHeight());
            compactThumb->positionRatio = (float) r;
            break;
        case 7:
            xsyncOptionSelection (v);
            break;
        case 12:
        {
            const auto area = xradioArea().toFloat();

            // The off cover lies over the body whenever the control holds another value than this
            // button's actionValue. The pressed cover goes on top of it, and the text is drawn
            // last so that neither dims it.
            if (v != actionValue)
            {
                g.setColour (XGUIConstant::C_controlButtonOffCoverColour);
                g.fillRoundedRectangle (area, 5.0f);
            }

            if (pressed)
            {
                g.setColour (XGUIConstant::C_controlButtonPressedCoverColour);
                g.fillRoundedRectangle (area, 5.0f);
            }

            g.setColour (textColour);
            g.setFont ((float) dial->fontSize);
            const auto text = dial->radioLabel.isNotEmpty() ? dial->radioLabel : dial->XgetDSPDisplayStringFromDSPValue (actionValue);
            g.drawFittedText (text, xradioArea(), juce::Justification::centred, 10);
            break;
        }
        default:
            break;
    }

    xrefreshLabelText();
}

// Writes the value into the label, unless the same value is already there. It runs from both paint
// and the change handler, so the early return keeps repeated calls cheap.
void XGUIControlDialComponent::xrefreshLabelText()
{
    auto* dial = xgetDial();

    if (valueLabel == nullptr || dial == nullptr)
        return;

    if (dial->displayValue == lastShownValue && lastShownValue != C_noValueShown)
        return;

    const int v = XgetShownValue();
    // The texts for the ends replace the number at the limits: with a maximum of 100 and a
    // maxLabel set, 100 shows that label and 99 the number. If both limits are equal, maxLabel is
    // tried first.
    const auto& text = v >= maxRawValue && maxLabel.isNotEmpty()   ? maxLabel
                       : v <= minRawValue && minLabel.isNotEmpty() ? minLabel
                                                                   : dial->XgetDisplayString();

    // Held back while the value is typed; the drawing after the editor goes shows it.
    if (XsetTextUnlessEdited (*valueLabel, text))
        lastShownValue = dial->displayValue;
}

void XGUIControlDialComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    if (xgetDial() == nullptr)
        return;

    // From here on the handler works out the smallest area to redraw. It also runs after the
    // view's own gestures, and it ignores the source it is given.
    const int v = XgetShownValue();

    if (dialType == 12)
    {
        repaint();
        return;
    }

    if (dialType == 7)
    {
        xsyncOptionSelection (v);
        return;
    }

    xrefreshLabelText();
    const double r = xratioOf (v);

    // Unknown old place: the whole track; else the strip between the old and the new knob.
    auto repaintIfMoved = [this] (int position, bool column, bool vertical)
    {
        // lastShownPosition is only compared here, not updated. Several changes before the next
        // paint are thus all measured from the place that is really on screen.
        if (position == lastShownPosition)
            return;

        // The level styles pass false for column: their fill changes along the track, so no
        // knob-sized strip would describe it.
        if (lastShownPosition == C_noPosition || ! column)
        {
            repaint (trackBounds);
            return;
        }

        // Covers the old and the new knob in one strip. From 28 to 53 with a knob height of 20 it
        // starts at 28 and is 20 + 25 = 45 high, ending at 73 where the new knob ends.
        const int from = juce::jmin (position, lastShownPosition), span = std::abs (position - lastShownPosition);
        repaint (vertical ? juce::Rectangle<int> (thumbBounds.getX(), from, thumbBounds.getWidth(), thumbBounds.getHeight() + span)
                          : juce::Rectangle<int> (from, thumbBounds.getY(), thumbBounds.getWidth() + span, thumbBounds.getHeight()));
    };

    switch (dialType)
    {
        // Drawing a round dial records no position, so there is nothing to compare and the track
        // is redrawn at each change.
        case 1:
        case 11:
            repaint (trackBounds);
            break;
        case 2:
        case 9:
        {
            repaintIfMoved (xknobOffset (v), true, true);
            break;
        }
        case 3:
        case 10:
        {
            repaintIfMoved (xknobOffset (v), true, false);
            break;
        }
        case 4:
            repaintIfMoved ((int) ((1.0 - r) * (trackBounds.getHeight() - 2)), false, true);
            break;
        case 8:
            repaintIfMoved ((int) ((1.0 - r) * trackBounds.getHeight()), false, true);
            break;
        // The step button styles show their value in the label alone, which is already refreshed.
        default:
            break;
    }
}

//==============================================================================
// Gestures.

void XGUIControlDialComponent::XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int index)
{
    if (! isOwnThumb (type))
    {
        XGUIControlComponent::XperformThumbAction (type, action, dx, dy, index);
        return;
    }

    if (xgetDial() == nullptr)
        return;

    const int v = XgetShownValue();
    const juce::int64 range = (juce::int64) maxRawValue - minRawValue;
    // Turns a part of the range into pixels. 64 bits hold the product of part and length, and an
    // empty range gives 0.
    auto scaled = [range] (juce::int64 part, int length) { return range > 0 ? (int) (part * length / range) : 0; };

    switch (action)
    {
        case QUELTO_THUMB_PRESS:
            switch (type)
            {
                case QUELTO_THUMB_VERTICAL_SLIDER:
                case QUELTO_THUMB_HORIZONTAL_SLIDER:
                case QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER:
                case QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER:
                    dragging = true;
                    // The origin stays fixed during the whole drag, so dx and dy have to be
                    // offsets from the press, not from the previous step.
                    dragOrigin = mainThumb != nullptr ? mainThumb->getPosition() : thumbBounds.getPosition();
                    break;
                case QUELTO_THUMB_ROUND_DIAL:
                case QUELTO_THUMB_CUSTOM_ROUND_DIAL:
                    dragging = true;
                    // A round dial has no knob position to start from, so one is derived from the
                    // value. With limits 0 to 100, value 75 and a track height of 80 it is 25 * 80
                    // / 100 + 3 = 23. The drag step takes the 3 off again; the two level styles
                    // neither add nor remove it.
                    dragOrigin.y = scaled ((juce::int64) maxRawValue - v, trackBounds.getHeight()) + 3;
                    break;
                case QUELTO_THUMB_TEXT_DIAL_LEVEL:
                    dragging = true;
                    dragOrigin.y = scaled ((juce::int64) maxRawValue - v, trackBounds.getHeight() - 2);
                    break;
                case QUELTO_THUMB_COMPACT_DIAL_BAR:
                    dragging = true;
                    dragOrigin.x = scaled ((juce::int64) v - minRawValue, trackBounds.getWidth());
                    break;
                case QUELTO_THUMB_STEP_UP:
                    // Summed in 64 bits and then capped, so a large step cannot wrap around: 98
                    // plus 5 times a step of 1 gives 100 at a maximum of 100.
                    xupdate ((int) juce::jmin ((juce::int64) v + (juce::int64) stepScale * stepRawValue, (juce::int64) maxRawValue));
                    break;
                case QUELTO_THUMB_STEP_DOWN:
                    xupdate ((int) juce::jmax ((juce::int64) v - (juce::int64) stepScale * stepRawValue, (juce::int64) minRawValue));
                    break;
                default:
                {
                    // A scale button sends no value. It only sets the factor for later step
                    // presses, and the three buttons then show exactly one of them as chosen.
                    stepScale = type == QUELTO_THUMB_SCALE_1X ? 1 : type == QUELTO_THUMB_SCALE_5X ? 5 : 10;

                    if (scale1xThumb != nullptr && scale5xThumb != nullptr && scale10xThumb != nullptr)
                    {
                        scale1xThumb->scaleSelected = type == QUELTO_THUMB_SCALE_1X;
                        scale5xThumb->scaleSelected = type == QUELTO_THUMB_SCALE_5X;
                        scale10xThumb->scaleSelected = type == QUELTO_THUMB_SCALE_10X;

                        for (auto* t : { scale1xThumb.get(), scale5xThumb.get(), scale10xThumb.get() })
                            t->repaint();
                    }
                    break;
                }
            }
            break;

        case QUELTO_THUMB_DRAG:
        {
            // Each step computes the value afresh from the press origin, so rounding does not add
            // up over a drag. Continuing the round dial above, dy = -8 gives p = 23 - 8 - 3 = 12,
            // and 80 - 12 = 68 of 80 pixels is the value 85.
            const double th = thumbBounds.getHeight(), tw = thumbBounds.getWidth();
            const double trackH = trackBounds.getHeight(), trackW = trackBounds.getWidth();
            int value = 0;

            // Upwards and rightwards raise the value; p is measured from the upper or left end.
            auto upwards = [this, &value] (double p, double length) { value = xvalueAlong (length - juce::jlimit (0.0, juce::jmax (0.0, length), p), length); };
            auto rightwards = [this, &value] (double p, double length) { value = xvalueAlong (p, length); };

            switch (type)
            {
                // The travel is the track less the knob, the same length xknobOffset uses, so the
                // knob follows the pointer. If the knob fills the track, the travel is 0 and the
                // result is the minimum.
                case QUELTO_THUMB_VERTICAL_SLIDER:
                case QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER:   upwards (dragOrigin.y + dy - 3, trackH - th); break;
                case QUELTO_THUMB_HORIZONTAL_SLIDER:
                case QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER: rightwards (dragOrigin.x + dx - 3, trackW - tw); break;
                case QUELTO_THUMB_ROUND_DIAL:
                case QUELTO_THUMB_CUSTOM_ROUND_DIAL:        upwards (dragOrigin.y + dy - 3, trackH); break;
                case QUELTO_THUMB_TEXT_DIAL_LEVEL:          upwards (dragOrigin.y + dy, trackH - 2); break;
                case QUELTO_THUMB_COMPACT_DIAL_BAR:         rightwards (dragOrigin.x + dx, trackW); break;
                default:                                    return; // buttons ignore drags
            }

            xupdate (value);
            break;
        }

        case QUELTO_THUMB_RELEASE:
            // No value at release: the last one sent is that of the last delivered drag step.
            dragging = false;
            xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });
            break;

        default:
            XLogger::Xlog (XLOG_ERROR, "XGUIControlDialComponent->XperformThumbAction : Invalid Thumb action:" + juce::String ((int) action));
            return;
    }

    // Reads the control's value again, so the view shows what the control holds now rather than
    // the number that was sent.
    XcontrolComponentValueChangedHandler (this);
}

void XGUIControlDialComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    if (nonControllable)
        return;

    pressed = true;
    repaint();
}

void XGUIControlDialComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    if (nonControllable)
        return;

    pressed = false;

    // The radio style writes its value at the release; between press and release only the pressed
    // cover changes.
    if (dialType == 12)
        xupdate (actionValue);

    repaint();
}

// The label lies over the view and receives the mouse itself. A press with Ctrl (Command on macOS)
// is therefore handed on as a selection gesture, in the view's coordinates; the release below
// completes the pair.
void XGUIControlDialComponent::XclickableLabelMouseDown (const juce::MouseEvent& e)
{
    if (! nonControllable && e.mods.isCommandDown())
        XperformControlThumbAction (QUELTO_CONTROL_THUMB_PRESS, e.getEventRelativeTo (this));
}

void XGUIControlDialComponent::XclickableLabelMouseUp (const juce::MouseEvent& e)
{
    if (! nonControllable && e.mods.isCommandDown())
        XperformControlThumbAction (QUELTO_CONTROL_THUMB_RELEASE, e.getEventRelativeTo (this));
}

//==============================================================================
// Typed values and the option box.

void XGUIControlDialComponent::labelTextChanged (juce::Label* label)
{
    auto* dial = xgetDial();

    if (dial == nullptr || label != valueLabel.get())
        return;

    const auto text = label->getText();

    // Text that is no number is replaced by the current value. The label is set without a
    // notification, as otherwise this method would be called again.
    if (! XUtility::XisDoubleNumberString (text))
    {
        label->setText (dial->XgetDisplayString(), juce::dontSendNotification);
        return;
    }

    // The control answers a number outside its limits with the current value.
    const int v = XgetShownValue();
    int raw = dial->XconvertDisplayDoubleToDisplayRawValue (XUtility::XatofText (text));
    raw = raw > maxRawValue ? maxRawValue : (raw < minRawValue ? minRawValue : raw);

    // Typed text that converts to the value already shown causes no write to the control.
    if (raw != v)
        xupdate (raw);

    // JUCE calls editorHidden before labelTextChanged, so lastShownValue is already cleared and
    // the typed text is replaced by the control's own formatting, even if the value stayed the
    // same.
    XcontrolComponentValueChangedHandler (this);
}

// Gives the editor the label's look, so that the text does not change size or colour when typing
// starts.
void XGUIControlDialComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* dial = xgetDial())
        editor.setFont ((float) dial->fontSize);

    editor.setScrollToShowCursor (true);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::highlightedTextColourId, textColour);
}

void XGUIControlDialComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    // The next refresh rewrites the label even when the value did not change.
    lastShownValue = C_noValueShown;
}

void XGUIControlDialComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != optionBox.get() || xgetDial() == nullptr)
        return;

    const int id = box->getSelectedId();

    if (id == C_tooManyItemsID)
        return;

    // Reverses the ID rule of xbuildOptionBox: with a minimum of 10, ID 11 writes 20. ID 0, no
    // selection, writes the minimum. The sum is made in 64 bits and capped at the maximum.
    xupdate (id > 0 ? (int) juce::jmin ((juce::int64) id + minRawValue - 1, (juce::int64) maxRawValue) : minRawValue);
    repaint();
}

//==============================================================================
bool XGUIControlDialComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    return xloadPropertiesWithDetailConfig (list, editing, layout);
}

// Belongs together with XloadPropertyAttributes: both use the base helpers for "Detail Config", so
// the entry that loading may add is also understood when it is edited.
bool XGUIControlDialComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return xupdatePropertiesWithDetailConfig (property, value);
}
