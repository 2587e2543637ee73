/*
 * Draws a response plot of combined magnitude and phase curves and lets the user drag one handle
 * per band to change its values. Band values stay in the graph model; the view keeps one magnitude
 * and one phase array per graph type, with one entry per pixel column, and xcombine merges them. A
 * drag runs from the handle through xapplyThumbDrag to xsendBandValue, after which the type is
 * replotted, the curves combined and the handles placed again. Plotting needs presence, band
 * counts and a plot width first, so xplotType does nothing until resized has supplied a width.
 */
#include "gui/widgets/XGUIControlGraphComponent.h"

#include "definitions/XParameterDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/widgets/XGUIControlGraphCurves.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

#include <cmath>

namespace
{
    constexpr XLabelTextID magnitudeRow = 318, phaseRow = 319, maxGainRow = 320, minGainRow = 321;
    // Origin of the plot inside the view. XfrequencyToX and XgainToY add these margins and
    // xapplyThumbDrag subtracts them, so both directions have to use the same values.
    constexpr int plotLeft = 30, plotTop = 20;

    /** The graph control's band values as the curve plotting reads them. */
    class GraphBandValues : public XControlGraphBandValues
    {
    public:
        // Holds only a reference to the graph, so an adapter must not outlive it; xplotType makes
        // one on the stack for a single plotting call.
        explicit GraphBandValues (XControlGraphComponent& g) : graph (g) {}

        double XgetBandDisplayValue (int t, int slot, int band) const override { return graph.XgetBandValue (t, slot, band).display; }
        juce::int32 XgetBandRawValue (int t, int slot, int band) const override { return graph.XgetBandValue (t, slot, band).raw; }
        const juce::MemoryBlock& XgetBandBlockValue (int t, int slot, int band) const override { return graph.XgetBandValue (t, slot, band).data; }

        // Plotting can write through this adapter as well as read: a frequency set here goes into
        // the graph's own band value.
        void XsetBandFrequency (int t, int band, double hz) override
        {
            graph.XsetBandDisplayValue (t, XControlGraphID::C_frequencySlot, band, hz);
        }

    private:
        XControlGraphComponent& graph;
    };

    juce::MouseCursor::StandardCursorType cursorOfKind (int kind)
    {
        switch (kind)
        {
            case 0:  return juce::MouseCursor::UpDownResizeCursor;
            case 2:
            case 3:  return juce::MouseCursor::UpDownLeftRightResizeCursor;
            default: return juce::MouseCursor::LeftRightResizeCursor;
        }
    }

    // Kind 0 moves gain only, kinds 1, 4 and 5 frequency only, kinds 2 and 3 both. The cursor, the
    // arrow heads and the drag code all have to agree on this split.
    bool movesGain (int kind) noexcept { return kind == 0 || kind == 2 || kind == 3; }
    bool movesFrequency (int kind) noexcept { return kind >= 1 && kind <= 5; }

    bool within (juce::Point<int> a, juce::Point<int> b, int distance)
    {
        return a.getDistanceFrom (b) <= (float) distance;
    }
}

// Each text table runs parallel to its value table, and a box's item id is the index plus one. The
// values must stay in descending order, because the search for the initial item walks them from
// the end.
const char* const XGUIControlGraphComponent::C_maxGainString[9] = { "+80dB", "+70dB", "+60dB", "+50dB", "+40dB", "+30dB", "+20dB", "+10dB", "  0dB" };
const double XGUIControlGraphComponent::C_maxGainValues[9] = { 80, 70, 60, 50, 40, 30, 20, 10, 0 };
const char* const XGUIControlGraphComponent::C_minGainString[8] = { "-10dB", "-20dB", "-30dB", "-40dB", "-50dB", "-60dB", "-70dB", "-80dB" };
const double XGUIControlGraphComponent::C_minGainValues[8] = { -10, -20, -30, -40, -50, -60, -70, -80 };
// Indexed by graph type, so the order must follow the type numbers. Type 3 gets kind 4, whose side
// handles set an angle, and type 7 gets kind 0, which moves up and down only.
const int XGUIControlGraphComponent::C_graphThumbType[C_typeCount] = { 3, 3, 3, 4, 5, 1, 1, 0, 1, 1 };

//==============================================================================
XControlGraphThumb::XControlGraphThumb (int k, int type, juce::uint8 b, XGUIControlGraphComponent* o, bool notControllable)
    : kind (k), graphType (type), band (b), owner (o), nonControllable (notControllable)
{
    label = type == QUELTO_GRAPH_HIGH_PASS ? "HP" : type == QUELTO_GRAPH_LOW_PASS ? "LP" : juce::String (b + 1);
    // The handle is drawn from a cached image, so a change of state such as selection or press
    // shows only after repaint().
    setBufferedToImage (true);
    setInterceptsMouseClicks (true, true);

    if (nonControllable)
        setMouseCursor (XGUIConstant::XgetStopCursor());
    else if (kind >= 0 && kind <= 5)
        setMouseCursor (cursorOfKind (kind));
    else
        XLogger::Xlog (XLOG_ERROR, "XControlGraphThumb->XControlGraphThumb: Invalid thumb type!");
}

XControlGraphThumb::~XControlGraphThumb() = default;

// Centres the rectangle on the position: at x = 100 a width of 42 puts the left edge at 79.
// Whoever changes the size must call this or set geometryDirty, otherwise the bounds keep the old
// width.
void XControlGraphThumb::XrebuildGeometry()
{
    const juce::Rectangle<int> area (position.x - size.x / 2, position.y - size.y / 2, size.x, size.y);
    setRectangle (juce::Parallelogram<float> (area.toFloat()));
    setBounds (area);
    geometryDirty = false;
}

// A selected handle's rectangle can be 200 pixels wide, but only the circles around its centre and
// its side handles take the mouse. Clicks between them fall through to whatever lies underneath.
bool XControlGraphThumb::hitTest (int x, int y)
{
    const juce::Point<int> p (x, y), c = xcentre();

    if (! selected)
        return within (p, c, size.y / 2);

    return within (p, c, 20)
           || (XhasSideHandles() && (within (p, c + juce::Point<int> (handleOffset, 0), 20) || within (p, c - juce::Point<int> (handleOffset, 0), 20)));
}

void XControlGraphThumb::mouseDown (const juce::MouseEvent& e)
{
    if (nonControllable || owner == nullptr)
        return;

    // Repeated clicks give a finer drag: one click divides by 1, a double click by 8, a triple
    // click by 16. After a double click, 40 pixels of mouse travel therefore count as 5.
    const int clicks = e.getNumberOfClicks();
    dragDivisor = clicks <= 1 ? 1 : 8 * (clicks - 1);

    if (e.mods.isLeftButtonDown())
    {
        // Offsets count in the view: selecting widens the handle's rectangle.
        xbeginDrag (e, owner);
        const auto click = e.position.roundToInt();
        const auto c = xcentre();

        // The body selects the band; a selected band's side handles set its width or angle.
        if (! XhasSideHandles() || within (click, c, 20))
        {
            // Selecting comes first because it may place the handle anew; the origin is then taken
            // from the resulting position, in the view's coordinates. It stays fixed during the
            // drag, and offsets are added to it.
            owner->xselectControlThumb (graphType, band);
            owner->dragOrigin = position.toDouble();
        }
        else if (within (click, c + juce::Point<int> (handleOffset, 0), 20) || within (click, c - juce::Point<int> (handleOffset, 0), 20))
        {
            draggingSideHandle = true;
            rightHandle = within (click, c + juce::Point<int> (handleOffset, 0), 20);
            // The side handle's distance at the moment of the grab. The drag offset is added to
            // it, so the handle does not jump when first moved.
            offsetAtGrab = handleOffset;
        }

        pressed = true;
        toFront (false);
    }

    repaint();
}

void XControlGraphThumb::mouseDrag (const juce::MouseEvent& e)
{
    if (! nonControllable && owner != nullptr && pressed && e.mods.isLeftButtonDown())
        xcontinueDrag (e, owner);
}

// The first two numbers are passed on as the horizontal and vertical offset of the drag. Without a
// preceding left press on a controllable handle nothing is applied.
void XControlGraphThumb::XmouseFilterEventHandler (QueltoMouseEventType, int a, int b, int, int)
{
    if (owner != nullptr && pressed && ! nonControllable)
        owner->xapplyThumbDrag (*this, a, b);
}

void XControlGraphThumb::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button as down in mouseUp, so this test lets the end of a
    // left drag through and ignores other buttons.
    if (! e.mods.isLeftButtonDown() || nonControllable)
        return;

    xendDrag();

    if (owner != nullptr)
        owner->dragOrigin = {};

    pressed = false;
    draggingSideHandle = false;
    dragDivisor = 1;
    repaint();
}

void XControlGraphThumb::paint (juce::Graphics& g)
{
    const auto c = xcentre().toFloat();
    const juce::Colour lime (0xB200FF00);
    // The colour tells how fine the drag is: divisor 1 has the plain pressed colour, 8 (double
    // click) the second one, 16 and above the third.
    const auto pressedColour = dragDivisor == 1 ? XGUIConstant::C_controlButtonPressedCoverColour
                               : dragDivisor < 9 ? XGUIConstant::C_controlButtonPressedCoverColour2x
                                                 : XGUIConstant::C_controlButtonPressedCoverColour4x;
    const auto disc = [&g] (juce::Point<float> at, float diameter)
    {
        g.fillEllipse (at.x - diameter / 2, at.y - diameter / 2, diameter, diameter);
    };

    if (! selected)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        disc (c, 40.0f);
        g.setColour (juce::Colours::lightgrey);
        disc (c, 16.0f);
    }
    else
    {
        g.setColour (pressed && ! draggingSideHandle ? pressedColour : lime);
        disc (c, 40.0f);

        if (XhasSideHandles())
        {
            const char* caption = kind == 4 ? "Angle" : "Bandwidth";

            for (float side : { -1.0f, 1.0f })
            {
                const auto at = c + juce::Point<float> (side * (float) handleOffset, 0.0f);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (pressed ? 0x80 : 0xB2)));
                g.drawLine (c.x, c.y, at.x, at.y, 1.0f);
                const bool grabbed = draggingSideHandle && (side > 0) == rightHandle;
                g.setColour (grabbed ? pressedColour : lime);
                disc (at, 20.0f);
                g.setColour (juce::Colours::lightgrey);
                g.setFont (XLookAndFeel::C_fontSizeTinny);
                g.drawText (caption, juce::Rectangle<float> (at.x - 20.0f, at.y + 10.0f, 40.0f, 10.0f), juce::Justification::centred, false);
            }
        }

        // Arrow heads where the band may go.
        g.setColour (juce::Colours::darkgreen);
        // Takes a unit direction. Swapping its components gives the offset across the arrow: for
        // (0, -1) the tip lies 14 pixels above the centre and the two strokes end 10 pixels above
        // it, 4 pixels to either side.
        const auto arrow = [&g, c] (float tx, float ty)
        {
            const juce::Point<float> tip (c.x + tx * 14.0f, c.y + ty * 14.0f), base (c.x + tx * 10.0f, c.y + ty * 10.0f);
            const juce::Point<float> across (ty * 4.0f, tx * 4.0f);
            g.drawLine ({ tip, base + across }, 1.0f);
            g.drawLine ({ tip, base - across }, 1.0f);
        };

        if (movesGain (kind))
        {
            arrow (0.0f, -1.0f);
            arrow (0.0f, 1.0f);
        }

        if (movesFrequency (kind))
        {
            arrow (-1.0f, 0.0f);
            arrow (1.0f, 0.0f);
        }
    }

    g.setColour (juce::Colours::red);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (label, juce::Rectangle<float> (c.x - 15.0f, c.y - 10.0f, 30.0f, 20.0f), juce::Justification::centred, false);
}

//==============================================================================
XGUIControlGraphComponent::XGUIControlGraphComponent (XComponent* m)
    : XGUIControlComponent (m)
{
    minimumWidth = 200;
    minimumHeight = 150;

    if (auto* graph = XgetGraph())
        graph->XaddGraphListener (this);
}

XGUIControlGraphComponent::~XGUIControlGraphComponent()
{
    if (auto* graph = XgetGraph())
        graph->XremoveGraphListener (this);

    // Handles keep a plain pointer to this view and are its child components, so they are deleted
    // here while the view still exists.
    for (auto& type : thumbs)
        for (auto& t : type)
            t.reset();

    xfreeAllDataBuffer();
}

XControlGraphComponent* XGUIControlGraphComponent::XgetGraph() const
{
    // Gives null when there is no model or it is not a graph control, which is why callers test
    // the result before using it.
    return dynamic_cast<XControlGraphComponent*> (model);
}

XControlGraphThumb* XGUIControlGraphComponent::XgetThumb (int t, int b) const
{
    return t >= 0 && t < C_typeCount && b >= 0 && b < C_bandCount ? thumbs[t][b].get() : nullptr;
}

void XGUIControlGraphComponent::xfreeAllDataBuffer()
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        magnitude[(size_t) t] = {};
        phase[(size_t) t] = {};
    }

    combinedMagnitude = {};
    combinedPhase = {};
}

void XGUIControlGraphComponent::XobjectInitialize()
{
    // A width of 0 keeps xplotType and xcombine idle until the first layout. It also differs from
    // any usable width, so resized will then plot.
    plotWidth = plotHeight = 0;
    maximumGain = 40.0;
    minimumGain = -40.0;
    magnitudeShown = phaseShown = true;

    for (int t = 0; t < C_typeCount; ++t)
    {
        present[t] = false;
        bandCounts[t] = 0;
    }

    xfreeAllDataBuffer();
    XGUIControlComponent::XobjectInitialize();
}

void XGUIControlGraphComponent::xreadPresence (XControlGraphComponent& graph)
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        present[t] = graph.graphBindings[(size_t) t] != nullptr;
        bandCounts[t] = graph.bandCounts[t];
    }
}

//==============================================================================
// Curves.

void XGUIControlGraphComponent::xplotType (int t)
{
    auto* graph = XgetGraph();

    if (graph == nullptr || t < 0 || t >= C_typeCount || ! present[t] || plotWidth < 1)
        return;

    auto& mag = magnitude[(size_t) t];
    auto& ph = phase[(size_t) t];

    // The arrays are allocated again only when their length differs from the plot width; otherwise
    // the new curve overwrites the old one in place. Both arrays change size together, so checking
    // one is enough.
    if ((int) mag.size() != plotWidth)
    {
        mag.assign ((size_t) plotWidth, 0.0);
        ph.assign ((size_t) plotWidth, 0.0);
    }

    GraphBandValues values (*graph);
    XGUIControlGraphCurves::XplotIndividualGraph (values, (QueltoControlGraphType) t, bandCounts[t], plotWidth, mag.data(), ph.data());
}

void XGUIControlGraphComponent::xplotAllTypes()
{
    for (int t = 0; t < C_typeCount; ++t)
        xplotType (t);
}

void XGUIControlGraphComponent::xcombine()
{
    if (plotWidth < 1)
        return;

    if ((int) combinedMagnitude.size() != plotWidth)
    {
        combinedMagnitude.assign ((size_t) plotWidth, 0.0);
        combinedPhase.assign ((size_t) plotWidth, 0.0);
    }

    // A type contributes only with arrays of the current width.
    bool contributes[C_typeCount] {};
    const double* mags[C_typeCount] {};
    const double* phases[C_typeCount] {};

    for (int t = 0; t < C_typeCount; ++t)
    {
        contributes[t] = present[t] && (int) magnitude[(size_t) t].size() == plotWidth;
        mags[t] = contributes[t] ? magnitude[(size_t) t].data() : nullptr;
        phases[t] = contributes[t] ? phase[(size_t) t].data() : nullptr;
    }

    // Types that do not contribute are passed with a false flag and null pointers, so the flag has
    // to be tested before an array is read.
    XGUIControlGraphCurves::XplotFinalGraph (contributes, mags, phases, plotWidth, minimumGain, maximumGain, combinedMagnitude.data(),
                                             combinedPhase.data());
}

//==============================================================================
// Children and model.

void XGUIControlGraphComponent::XinstantiateGUIChildObject()
{
    XGUIControlComponent::XinstantiateGUIChildObject();

    // The boxes are emptied first so that a second call does not add every item twice.
    maximumGainBox.clear (juce::dontSendNotification);
    minimumGainBox.clear (juce::dontSendNotification);

    for (int i = 0; i < 9; ++i)
        maximumGainBox.addItem (C_maxGainString[i], i + 1);

    for (int i = 0; i < 8; ++i)
        minimumGainBox.addItem (C_minGainString[i], i + 1);

    // The lowest listed value not below the gain; none listed: +50 dB and -30 dB.
    int maxItem = 4, minItem = 3;

    // Searching upwards from the smallest value, a gain of 40 stops at index 4 and selects item 5,
    // "+40dB". A gain of 35 passes 30 and ends at the same item.
    for (int i = 8; i >= 0; --i)
        if (C_maxGainValues[i] >= maximumGain)
        {
            maxItem = i + 1;
            break;
        }

    for (int i = 7; i >= 0; --i)
        if (C_minGainValues[i] >= minimumGain)
        {
            minItem = i + 1;
            break;
        }

    // The notification arrives after this method has returned, when the listeners added below are
    // in place. comboBoxChanged then takes over the listed value, so a gain of 35 becomes 40 and
    // is stored.
    maximumGainBox.setSelectedId (maxItem, juce::sendNotificationAsync);
    minimumGainBox.setSelectedId (minItem, juce::sendNotificationAsync);

    magnitudeToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::pink);
    magnitudeToggle.setButtonText (XLabelText::XgetLabel (magnitudeRow));
    magnitudeToggle.setToggleState (magnitudeShown, juce::dontSendNotification);
    phaseToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::yellow);
    phaseToggle.setButtonText (XLabelText::XgetLabel (phaseRow));
    phaseToggle.setToggleState (phaseShown, juce::dontSendNotification);

    for (auto* box : { &maximumGainBox, &minimumGainBox })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    for (auto* toggle : { &magnitudeToggle, &phaseToggle })
    {
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
    }

    // Presence must be read before plotting, since xplotType skips types not marked as present.
    if (auto* graph = XgetGraph())
        xreadPresence (*graph);

    xplotAllTypes();
    xcombine();
    xregenerateControlThumb();
}

void XGUIControlGraphComponent::XobtainDataFromModel()
{
    auto* graph = XgetGraph();

    if (graph == nullptr)
        return;

    xreadPresence (*graph);
    auto* module = graph->attachedModule;
    auto* attributes = module != nullptr ? dynamic_cast<XDSPComponentEditingAttributes*> (module->editingAttributes.get()) : nullptr;
    // Defaults for a module without a stored choice: types 3 and 4 ask for phase only, 5 and 6 for
    // both curves, the remaining types for magnitude only. One present type is enough to switch a
    // curve on.
    const bool magnitudeByDefault = present[0] || present[1] || present[2] || present[5] || present[6] || present[7] || present[8] || present[9];
    const bool phaseByDefault = present[3] || present[4] || present[5] || present[6];
    // A stored 2 means shown and 1 means hidden; other values, such as the 0 passed when there are
    // no attributes, fall back to the default.
    const auto shown = [] (juce::int32 attribute, bool byDefault) { return attribute == 2 ? true : attribute == 1 ? false : byDefault; };

    if (attributes != nullptr)
    {
        maximumGain = attributes->graphMax;
        minimumGain = attributes->graphMin;
    }

    magnitudeShown = shown (attributes != nullptr ? attributes->graphShowMag : 0, magnitudeByDefault);
    phaseShown = shown (attributes != nullptr ? attributes->graphShowPhase : 0, phaseByDefault);
    // The toggles are set without notification, so loading from the model does not run
    // buttonClicked and write the same state back.
    magnitudeToggle.setToggleState (magnitudeShown, juce::dontSendNotification);
    phaseToggle.setToggleState (phaseShown, juce::dontSendNotification);

    XGUIControlComponent::XobtainDataFromModel();
    xplotAllTypes();
    xcombine();
    // Handles are created or removed after the band counts have been read, and only then placed by
    // xdrawControlThumb.
    xregenerateGraphThumbs (nonControllable);
    xdrawControlThumb();
    repaint();
}

void XGUIControlGraphComponent::XcontrolGraphComponentValueChangedHandler (XBaseObject*, juce::uint32 type)
{
    auto* graph = XgetGraph();

    if (graph == nullptr)
        return;

    // C_noType announces a change to the whole graph, so band counts are copied and every present
    // type is plotted. Otherwise only the named type is plotted, and xcombine reuses the stored
    // arrays of the others.
    if (type == (juce::uint32) C_noType)
    {
        for (int t = 0; t < C_typeCount; ++t)
            bandCounts[t] = graph->bandCounts[t];

        xplotAllTypes();
    }
    else
    {
        xplotType ((int) type);
    }

    xcombine();
    xdrawControlThumb();
    repaint();
}

void XGUIControlGraphComponent::xstoreEditingAttributes()
{
    // Visibility is written as 2 or 1, never 0, so that XobtainDataFromModel reads it back as an
    // explicit choice and not as a request for the default.
    if (auto* graph = XgetGraph())
        graph->XsetGraphEditingAttributes (maximumGain, minimumGain, magnitudeShown ? 2 : 1, phaseShown ? 2 : 1);
}

void XGUIControlGraphComponent::buttonClicked (juce::Button* button)
{
    if (button == &magnitudeToggle || button == &phaseToggle)
    {
        (button == &magnitudeToggle ? magnitudeShown : phaseShown) = button->getToggleState();
        xstoreEditingAttributes();
    }

    xdrawControlThumb();
    repaint();
}

void XGUIControlGraphComponent::comboBoxChanged (juce::ComboBox* box)
{
    // The id is 0 when nothing is selected; the range checks then leave both gains as they are and
    // keep the table index valid.
    const int item = box->getSelectedId();

    if (box == &maximumGainBox && item >= 1 && item <= 9)
        maximumGain = C_maxGainValues[item - 1];
    else if (box == &minimumGainBox && item >= 1 && item <= 8)
        minimumGain = C_minGainValues[item - 1];

    xdrawControlThumb();
    repaint();
    xstoreEditingAttributes();
}

void XGUIControlGraphComponent::mouseDown (const juce::MouseEvent& e)
{
    // A click on a handle goes to the handle itself, so a left click arriving here hit the
    // background and clears the selection.
    if (e.mods.isLeftButtonDown())
        xselectControlThumb (C_noType, 0);

    if (e.mods.isCommandDown())
        XGUISizableComponent::mouseDown (e);
}

//==============================================================================
// Handles.

void XGUIControlGraphComponent::xregenerateGraphThumbs (bool notControllable)
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        // Absent types and those from QUELTO_GRAPH_FIR upwards get no handles. If a type's count
        // drops from 5 to 3, the handles of bands 3 and 4 are deleted below.
        const int count = present[t] && t < (int) QUELTO_GRAPH_FIR ? juce::jmin ((int) bandCounts[t], (int) C_bandCount) : 0;

        for (int b = 0; b < C_bandCount; ++b)
        {
            auto& thumb = thumbs[t][b];

            if (b >= count)
            {
                thumb.reset();
                continue;
            }

            // Existing handles are kept, so selection and a drag in progress survive a refresh.
            // notControllable is therefore applied only to handles created here.
            if (thumb == nullptr)
            {
                thumb = std::make_unique<XControlGraphThumb> (C_graphThumbType[t], t, (juce::uint8) b, this, notControllable);
                addAndMakeVisible (*thumb);
            }
        }
    }

    // The covers stay on top of the handles.
    XGUIControlComponent::xregenerateControlThumb();
}

int XGUIControlGraphComponent::XfrequencyToX (double hz) const
{
    // Positions are logarithmic in frequency. Zero and negative values have no logarithm and are
    // put at the left edge of the plot.
    const double lg = hz > 0.0 ? std::log10 (hz) : XGUIControlGraphCurves::C_freqLowLog10;
    return (int) (plotWidth * (lg - XGUIControlGraphCurves::C_freqLowLog10) / XGUIControlGraphCurves::C_freqRangeLog10 + plotLeft);
}

int XGUIControlGraphComponent::XgainToY (double gain) const
{
    const double range = maximumGain - minimumGain;
    // With a plot height of 200 and a range of -40 to 40, a gain of 20 gives 200 * 20 / 80 + 20 =
    // 70. An empty range returns the top edge and avoids a division by zero. Gains outside the
    // range land outside the plot, so callers clamp where it matters.
    return range > 0.0 ? (int) (plotHeight * (maximumGain - gain) / range + plotTop) : plotTop;
}

void XGUIControlGraphComponent::xdrawControlThumb()
{
    auto* graph = XgetGraph();

    if (graph == nullptr)
        return;

    for (int t = 0; t < C_typeCount; ++t)
    {
        if (! present[t] || bandCounts[t] == 0)
            continue;

        for (int b = 0; b < C_bandCount; ++b)
        {
            auto* thumb = thumbs[t][b].get();

            if (thumb == nullptr)
                continue;

            double hz = graph->XgetBandValue (t, XControlGraphID::C_frequencySlot, b).display;
            // Handles that do not move in gain sit on the zero line. paint computes that line,
            // which is why it calls this method again at its end.
            int y = zeroLine + plotTop;

            if (movesGain (thumb->kind))
            {
                // For handles that move gain, a frequency under 20 Hz is raised to 20 in the model
                // as well, so placing the handles can change a band value.
                if (hz < 20.0)
                {
                    hz = 20.0;
                    graph->XsetBandDisplayValue (t, XControlGraphID::C_frequencySlot, b, hz);
                }

                y = XgainToY (graph->XgetBandValue (t, XControlGraphID::C_gainSlot, b).display);
            }

            // plotWidth and plotHeight are negative while the view is smaller than its margins;
            // jmax keeps the upper limit from falling below the lower one.
            const juce::Point<int> position (juce::jlimit (plotLeft, plotLeft + juce::jmax (0, plotWidth), XfrequencyToX (hz)),
                                             juce::jlimit (plotTop, plotTop + juce::jmax (0, plotHeight), y));

            if (thumb->selected && thumb->XhasSideHandles())
            {
                // Maps an angle of 0 to 179.9 or a bandwidth of 0.01 to 4.00 onto 0 to 1, and from
                // there to 30 to 85 pixels from the centre. A bandwidth of 2.005 gives 0.5 and an
                // offset of 57.
                const double fraction = thumb->kind == 4 ? graph->XgetBandValue (t, XControlGraphID::C_angleSlot, b).display / 179.9
                                                         : (graph->XgetBandValue (t, XControlGraphID::C_bandwidthSlot, b).display - 0.01) / 3.99;

                if (fraction != thumb->handleFraction)
                {
                    thumb->handleFraction = fraction;
                    thumb->handleOffset = (int) (fraction * 55.0 + 30.0);
                    thumb->repaint();
                }
            }

            // geometryDirty is tested too because selecting changes the width without moving the
            // handle. Unchanged handles are left alone, so calling this from paint does not keep
            // causing repaints.
            if (position != thumb->position || thumb->geometryDirty)
            {
                thumb->position = position;
                thumb->XrebuildGeometry();
            }
        }
    }
}

void XGUIControlGraphComponent::xselectControlThumb (int type, int band)
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        for (int b = 0; b < C_bandCount; ++b)
        {
            auto* thumb = thumbs[t][b].get();

            if (thumb == nullptr)
                continue;

            if (t == type && b == band)
            {
                if (! thumb->selected)
                {
                    thumb->selected = true;
                    // A fraction below the normal range of 0 to 1 makes xdrawControlThumb see a
                    // difference and compute the side handle offset afresh.
                    thumb->handleFraction = -1.0; // refreshed below
                    thumb->size.x = thumb->XhasSideHandles() ? 200 : 42;
                    thumb->geometryDirty = true;
                }
            }
            else if (thumb->selected)
            {
                // Whatever is not the requested handle loses its selection, so at most one is
                // selected. It is rebuilt at once, whereas the newly selected one waits for
                // xdrawControlThumb below.
                thumb->selected = false;
                thumb->size.x = 40;
                thumb->XrebuildGeometry();
                thumb->repaint();
            }
        }
    }

    // The selected handle's side handles and rectangle follow its values.
    xdrawControlThumb();

    if (auto* thumb = XgetThumb (type, band))
        thumb->repaint();
}

void XGUIControlGraphComponent::xsendBandValue (int t, int slot, int band, double value)
{
    auto* graph = XgetGraph();

    if (graph == nullptr)
        return;

    juce::int32 raw = 0;

    if (auto* definition = graph->XgetBandDefinition (t, slot))
    {
        // The raw value is a whole number scaled by the definition's precision, rounded to
        // nearest: with one decimal, 12.34 becomes 123 and -3.26 becomes -33. It is limited to the
        // raw range before the cast, so the conversion cannot overflow.
        const double scaled = std::floor (value * std::pow (10.0, (double) definition->precision) + 0.5);
        raw = (juce::int32) juce::jlimit ((double) definition->rawMinimum, (double) definition->rawMaximum, scaled);
    }
    else
    {
        raw = (juce::int32) std::round (value);
    }

    graph->XupdateGraphNetworkDSPValue (t, slot, band, raw);
}

void XGUIControlGraphComponent::xapplyThumbDrag (XControlGraphThumb& thumb, double dx, double dy)
{
    if (XgetGraph() == nullptr)
        return;

    const int t = thumb.graphType, b = thumb.band;
    dx /= thumb.dragDivisor;
    dy /= thumb.dragDivisor;

    if (thumb.draggingSideHandle)
    {
        // The left handle mirrors the movement, so pulling either handle outwards increases the
        // value. Grabbed at 50 and pulled 10 pixels to the left, the left handle gives 60.
        const double offset = dx * (thumb.rightHandle ? 1.0 : -1.0) + thumb.offsetAtGrab;
        const double e = juce::jlimit (0.0, 100.0, (offset - 30.0) / 55.0);

        if (thumb.kind == 4)
            xsendBandValue (t, XControlGraphID::C_angleSlot, b, e * 179.9);
        else
            xsendBandValue (t, XControlGraphID::C_bandwidthSlot, b, e * 3.99 + 0.01);
    }
    else
    {
        // An empty plot moves nothing.
        if (movesGain (thumb.kind) && plotHeight > 0)
        {
            // The target is held inside the plot, so dragging past an edge stops at the gain
            // limit. With a height of 200 and a range of -40 to 40, y = 50 sends 40 - 80 * 50 /
            // 200 = 20 dB.
            const double y = juce::jlimit (0.0, (double) plotHeight, dy + dragOrigin.y - plotTop);
            xsendBandValue (t, XControlGraphID::C_gainSlot, b, maximumGain - (maximumGain - minimumGain) * y / plotHeight);
        }

        if (movesFrequency (thumb.kind) && plotWidth > 0)
        {
            const double x = juce::jlimit (0.0, (double) plotWidth, dx + dragOrigin.x - plotLeft);
            // The inverse of XfrequencyToX: the fraction of the width is turned back into a
            // logarithm and then into hertz. Changing one formula without the other would make
            // handles drift from the mouse.
            xsendBandValue (t, XControlGraphID::C_frequencySlot, b,
                            std::pow (10.0, x * XGUIControlGraphCurves::C_freqRangeLog10 / plotWidth + XGUIControlGraphCurves::C_freqLowLog10));
        }
    }

    // Only the dragged type has new values, so the others keep their arrays. It must be plotted
    // before xcombine, which reads those arrays.
    xplotType (t);
    xcombine();
    xdrawControlThumb();
    repaint();
}

//==============================================================================
// Layout and drawing.

void XGUIControlGraphComponent::resized()
{
    XGUIControlComponent::resized();
    // The margins are 30 pixels on the left and 120 on the right for the phase scale and the
    // controls; the height loses 20 above and 30 below for the frequency labels.
    const int newWidth = getWidth() - 150;
    plotHeight = getHeight() - 50;

    // Curves hold one value per pixel column, so only a new width requires plotting. A new height
    // changes just the scaling done while drawing.
    if (newWidth != plotWidth)
    {
        plotWidth = newWidth;

        // From 151 pixels on the plot has at least one column; below that the arrays are left
        // untouched.
        if (getWidth() >= 151)
        {
            xfreeAllDataBuffer();
            xplotAllTypes();
            xcombine();
            xregenerateGraphThumbs (nonControllable);
        }
    }

    const int side = plotWidth + 70;
    magnitudeToggle.setBounds (side, 30, 70, 20);
    maximumGainBox.setBounds (side, 70, 70, 20);
    minimumGainBox.setBounds (side, 110, 70, 20);
    phaseToggle.setBounds (side, 145, 70, 20);
    xdrawControlThumb();
    repaint();
}

void XGUIControlGraphComponent::paint (juce::Graphics& g)
{
    XGUIControlComponent::paint (g);
    const int N = plotWidth, PH = plotHeight;
    const double range = maximumGain - minimumGain;

    g.setColour (juce::Colours::pink);
    g.drawRoundedRectangle ((float) (N + 65), 25.0f, 80.0f, 110.0f, 5.0f, 1.0f);
    g.setColour (juce::Colours::yellow);
    g.drawRoundedRectangle ((float) (N + 65), 140.0f, 80.0f, 30.0f, 5.0f, 1.0f);
    g.setColour (juce::Colours::lightgrey);
    g.drawText (XLabelText::XgetLabel (maxGainRow), N + 70, 50, 70, 20, juce::Justification::centredLeft);
    g.drawText (XLabelText::XgetLabel (minGainRow), N + 70, 90, 70, 20, juce::Justification::centredLeft);

    if (N >= 1)
    {
        g.setColour (juce::Colours::white);
        g.drawRect (plotLeft, plotTop, N, PH, 1);
    }

    if (magnitudeShown && range > 0.0)
    {
        g.setColour (juce::Colours::pink);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        const int step = (int) (PH * 10 / range);
        int k = 0;

        for (int gain = (int) maximumGain; gain >= minimumGain; gain -= 10, ++k)
        {
            const int y = plotTop + k * step;
            g.fillRect (plotLeft, y, N, 1);
            g.drawText (juce::String (gain), 5, y - 10, 23, 20, juce::Justification::centredRight);
        }
    }

    if (phaseShown)
    {
        g.setColour (juce::Colours::yellow);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        const int q = PH / 4;
        const char* labels[] = { "-180", "-90", "0", "90", "180" };

        for (int i = 0; i < 5; ++i)
        {
            g.fillRect (plotLeft, plotTop + i * q, N, 1);
            g.drawText (labels[i], N + 35, plotTop + i * q - 10, 30, 20, juce::Justification::centredLeft);
        }
    }

    // Offset of 0 dB from the top of the plot: a height of 200 with limits of 80 and -40 gives
    // 133. With magnitude hidden the middle is used. It must be set before the magnitude curve and
    // the handles, which both rely on it.
    zeroLine = magnitudeShown && range > 0.0 ? (int) (PH - (0.0 - minimumGain) * PH / range) : phaseShown ? PH - PH / 2 : PH / 2;

    g.setColour (juce::Colours::white);

    for (double decade : { 20.0, 200.0, 2000.0, 20000.0 })
    {
        const int x = XfrequencyToX (decade);
        g.fillRect (x, plotTop, 1, PH);
        g.drawText (juce::String ((int) decade), x - 20, PH + plotTop, 40, 20, juce::Justification::centred);

        // Vertical lines from 1 to 5 times the start value in half steps: for 20 these are 20, 30,
        // 40 and so on up to 100. The last labelled frequency gets none, as they would lie beyond
        // the scale.
        if (decade < 20000.0)
            for (double m = 1.0; m <= 5.0; m += 0.5)
                g.drawLine ((float) XfrequencyToX (decade * m), (float) plotTop, (float) XfrequencyToX (decade * m), (float) (plotTop + PH), 1.0f);
    }

    // Arrays of another width, or none yet, are not drawn, since the loops below read one entry
    // for each column.
    if (N >= 1 && (int) combinedMagnitude.size() == N)
    {
        if (magnitudeShown)
        {
            // The outline starts and ends on the zero line, so the fill covers the area between it
            // and the curve. The end point N + 29 is the last column, plotLeft + N - 1.
            juce::Path curve;
            curve.startNewSubPath ((float) plotLeft, (float) (zeroLine + plotTop));

            for (int i = 0; i < N; ++i)
                curve.lineTo ((float) (plotLeft + i), (float) XgainToY (combinedMagnitude[(size_t) i]));

            curve.lineTo ((float) (N + 29), (float) (zeroLine + plotTop));
            curve.closeSubPath();
            g.setColour (juce::Colours::pink.withAlpha ((juce::uint8) 0x80));
            g.fillPath (curve);
            g.setColour (juce::Colours::red);
            g.strokePath (curve, juce::PathStrokeType (1.0f));
        }

        if (phaseShown)
        {
            juce::Path curve;
            curve.startNewSubPath ((float) plotLeft, (float) (PH / 2 + plotTop));

            // Phase is in radians and a full turn spans the plot height, so a phase of zero falls
            // on the middle line where this outline starts and closes.
            for (int i = 0; i < N; ++i)
                curve.lineTo ((float) (plotLeft + i),
                              (float) (plotTop + PH * (3.1415998935699463 - combinedPhase[(size_t) i]) / 6.283199787139893));

            curve.lineTo ((float) (N + 29), (float) (PH / 2 + plotTop));
            curve.closeSubPath();
            g.setColour (juce::Colours::yellow.withAlpha ((juce::uint8) 0x80));
            g.fillPath (curve);
            g.setColour (juce::Colours::white);
            g.strokePath (curve, juce::PathStrokeType (1.0f));
        }
    }

    // Placed last because zeroLine has just been recomputed, and handles without gain movement
    // take their height from it.
    xdrawControlThumb();
}
