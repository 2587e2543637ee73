/*
 * Drives a frequency response graph through its real view and checks the plot's scales, the gain
 * boxes, the curve switches and the band handles. The helper graphOf binds a graph offline to the
 * fixture's gain module, and viewOf gives it a size and puts it in control mode; the tests then
 * press, drag or choose, and read the values back from the graph or the module. Values changed on
 * the model after a view is built reach that view through XobtainDataFromModel or
 * xdrawControlThumb. Drags run either through mouse events or straight through xapplyThumbDrag,
 * which needs a pressed handle.
 */
#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlGraphComponent.h"
#include "gui/widgets/XGUIControlGraphCurves.h"
#include "ids/XControlGraphID.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace WF = WidgetFixtures;

namespace
{
    // Adds graph building and a readable listing of handles to the common widget fixture. The
    // graphs of one test share the gain module, and with it the values and editing attributes
    // stored there.
    class XGUIControlGraphComponentTest : public WidgetFixtures::WidgetTest
    {
    protected:
        /** A graph on the gain module with graph bindings of the types given (test-module
            parameters: gain 1 = -100.0..100.0 dB in tenths, frequency 2 = 0..100 Hz, bandwidth
            3 = -10.00..10.00 in hundredths, angle 5), operated offline on the module. */
        XControlGraphComponent* graphOf (std::initializer_list<int> types, int bands)
        {
            auto* graph = addControl<XControlGraphComponent> (112010);
            bindGain (*graph);

            for (int type : types)
                graph->graphBindings[(size_t) type] = testGraphBinding (type, bands);

            graph->XsetNumberOfFrequencyBand ((juce::uint8) bands);
            graph->dataValueMode = QUELTO_CONTROL_OFFLINE;
            graph->xattachOfflineDSPModule (gain);
            return graph;
        }

        // The default size of 650 x 250 leaves a plot of 500 x 200 pixels, on which the drag
        // distances in the tests are based.
        XGUIControlGraphComponent* viewOf (XControlGraphComponent* graph, int w = 650, int h = 250)
        {
            auto* view = place<XGUIControlGraphComponent> (graph, 10, 10, w, h);
            view->setSize (w, h);
            view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
            return view;
        }

        // Lists the handles as text such as "0/2 kind 3 3": type, band from zero, kind and label.
        // Slots without a handle are skipped, so a missing handle shows as a missing line.
        static juce::StringArray handlesOf (XGUIControlGraphComponent& view)
        {
            juce::StringArray handles;

            for (int t = 0; t < XGUIControlGraphComponent::C_typeCount; ++t)
                for (int b = 0; b < XGUIControlGraphComponent::C_bandCount; ++b)
                    if (auto* thumb = view.XgetThumb (t, b))
                        handles.add (juce::String (t) + "/" + juce::String (b) + " kind " + juce::String (thumb->kind) + " " + thumb->label);

            return handles;
        }
    };
}

TEST_F (XGUIControlGraphComponentTest, PlotCoordinatesAndSidePanelFollowTheSize)
{
    auto* view = viewOf (graphOf ({ 0 }, 2));
    // The plot is 150 pixels narrower and 50 lower than the view. It starts at (30, 20), so 20 Hz
    // lies at x = 30 and 20 kHz at 30 + 500 = 530, while the gain runs upwards from y = 220 to y =
    // 20.
    EXPECT_EQ (view->plotWidth, 500);
    EXPECT_EQ (view->plotHeight, 200);
    EXPECT_EQ (view->XfrequencyToX (20.0), 30);
    EXPECT_EQ (view->XfrequencyToX (20000.0), 530);
    EXPECT_EQ (view->XgainToY (view->minimumGain), 220);
    EXPECT_EQ (view->XgainToY (view->maximumGain), 20);
    EXPECT_EQ (view->maximumGainBox.getBounds(), juce::Rectangle<int> (570, 70, 70, 20));
    EXPECT_EQ ((int) view->combinedMagnitude.size(), 500);

    // 150 wide: no plot and no arrays made anew; the side panel at x = 70.
    auto* narrow = viewOf (graphOf ({ 0 }, 2), 150, 250);
    // 150 - 150 leaves no width for the plot. The side panel keeps its distance of 80 pixels from
    // the right edge, so it moves from 570 to 70, and the painting below has to cope with a plot
    // of zero width.
    EXPECT_EQ (narrow->plotWidth, 0);
    EXPECT_EQ (narrow->magnitudeToggle.getX(), 70);
    TestImages::paintedImageOf (*narrow);
}

TEST_F (XGUIControlGraphComponentTest, GainBoxesPickTheLowestListedValueNotBelowTheRange)
{
    struct Case { double maximum, minimum; int maxItem, minItem; };
    // Limits that differ can share an item: 35 and 40 both choose item 5, and 0 and -5 both choose
    // item 9. A limit that is not listed therefore still selects an entry instead of leaving the
    // box empty.
    const Case cases[] = { { 95, -5, 4, 3 }, { 35, -35, 5, 3 }, { 0, -80, 9, 8 }, { -5, -85, 9, 8 }, { 40, -40, 5, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.maximum) + " " + juce::String (c.minimum));
        auto* graph = graphOf ({ 0 }, 1);
        // The range is set before the view is built, so the boxes take their first selection from
        // it.
        graph->XsetGraphEditingAttributes (c.maximum, c.minimum, 2, 2);
        auto* view = viewOf (graph);
        EXPECT_EQ (view->maximumGainBox.getSelectedId(), c.maxItem);
        EXPECT_EQ (view->minimumGainBox.getSelectedId(), c.minItem);
    }

    // A choice sets the range and is kept with the module, with the shown flags.
    auto* graph = graphOf ({ 0 }, 1);
    auto* view = viewOf (graph);
    // The synchronous notification runs the view's handlers before the call returns, so the fields
    // can be checked without a message loop.
    view->maximumGainBox.setSelectedId (2, juce::sendNotificationSync);
    view->minimumGainBox.setSelectedId (1, juce::sendNotificationSync);
    view->phaseToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (view->maximumGain, 70.0);
    EXPECT_EQ (view->minimumGain, -10.0);
    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (gain->editingAttributes.get());
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (attributes->graphMax, 70.0);
    EXPECT_EQ (attributes->graphMin, -10.0);
    // The flags are stored as 2 for shown and 1 for hidden; only the phase was switched off.
    EXPECT_EQ (attributes->graphShowMag, 2);
    EXPECT_EQ (attributes->graphShowPhase, 1);
}

TEST_F (XGUIControlGraphComponentTest, ShownCurvesDefaultByTheBoundTypes)
{
    // No editing attributes: a first-order all-pass alone shows its phase only, a PEQ or a FIR
    // its magnitude only, a high-pass both.
    struct Case { std::initializer_list<int> types; bool magnitude, phase; };
    const Case cases[] = { { { 3 }, false, true }, { { 0 }, true, false }, { { 5 }, true, true }, { { 8 }, true, false } };

    for (const auto& c : cases)
    {
        auto* view = viewOf (graphOf (c.types, 1));
        // Attributes kept with the module would decide which curves are shown. They are removed
        // and the model is read again, so the defaults have to come from the bound types alone.
        gain->editingAttributes.reset();
        view->XobtainDataFromModel();
        EXPECT_EQ (view->magnitudeShown, c.magnitude) << *c.types.begin();
        EXPECT_EQ (view->phaseShown, c.phase) << *c.types.begin();
        EXPECT_EQ (view->magnitudeToggle.getToggleState(), c.magnitude);
    }
}

TEST_F (XGUIControlGraphComponentTest, BandsGetHandlesOfTheirKindAndFIRsNone)
{
    auto* graph = graphOf ({ 0, 5, 8 }, 3);
    auto* view = viewOf (graph);
    const auto handles = handlesOf (*view);
    // The label of this type is the band number counted from one, so band 2 is labelled 3. The
    // high-pass in the next check but one has a fixed label instead.
    EXPECT_TRUE (handles.contains ("0/0 kind 3 1"));
    EXPECT_TRUE (handles.contains ("0/2 kind 3 3"));
    EXPECT_TRUE (handles.contains ("5/0 kind 1 HP"));

    for (auto& h : handles)
        EXPECT_FALSE (h.startsWith ("8/")) << h;

    // Fewer bands: the extra handles go.
    graph->XsetNumberOfFrequencyBand (1);
    view->XobtainDataFromModel();
    EXPECT_EQ (view->XgetThumb (0, 1), nullptr);
    EXPECT_NE (view->XgetThumb (0, 0), nullptr);
}

TEST_F (XGUIControlGraphComponentTest, HandlesSitOnTheirValuesAndDragsWriteTheModule)
{
    auto* graph = graphOf ({ 0, 5 }, 1);
    graph->XupdateGraphNetworkDSPValue (0, XControlGraphID::C_gainSlot, 0, -400); // -40.0 dB
    graph->XupdateGraphNetworkDSPValue (0, XControlGraphID::C_frequencySlot, 0, 100);
    auto* view = viewOf (graph);
    TestImages::paintedImageOf (*view);
    auto* peq = view->XgetThumb (0, 0);
    ASSERT_NE (peq, nullptr);
    // A raw gain of -400 is -40.0 dB, the lower end of the plotted range, hence y = 220.
    EXPECT_EQ (peq->position, juce::Point<int> (view->XfrequencyToX (100.0), 220)); // the minimum gain at the plot's bottom
    auto* highPass = view->XgetThumb (5, 0);
    ASSERT_NE (highPass, nullptr);
    EXPECT_EQ (highPass->position.y, view->zeroLine + 20);

    // A real press on the band's body and drags: the first step at once, later ones through
    // the filter; up to the top is +40.0 dB, left past the plot is 20 Hz.
    // Offsets from the band's place, wherever the handle's rectangle lies (selecting widens it).
    const auto at = [&] (int dx, int dy)
    {
        // The band's place is given in the view's coordinates, while mouse events need the
        // handle's own, so the handle's corner is subtracted. This is worked out at each call,
        // because the handle can move or widen between events.
        const auto centre = peq->position - peq->getPosition();
        return WF::mouseEvent (*peq, (centre + juce::Point<int> (dx, dy)).toFloat(), WF::leftButton);
    };
    peq->mouseDown (at (0, 0));
    EXPECT_TRUE (peq->selected);
    // The plot shows -40 to +40 dB over 200 pixels, or 0.4 dB a pixel, so 100 pixels up from -40.0
    // dB give 0.
    peq->mouseDrag (at (0, -100));
    EXPECT_EQ (graph->XgetBandValue (0, XControlGraphID::C_gainSlot, 0).raw, 0);
    peq->mouseDrag (at (-1000, -1000));
    EXPECT_TRUE (XMouseMoveEventFilter::XgetInstance()->XisEventPending());
    // The timer's callback is called by hand, which applies the waiting drag at once and spares
    // the test a real delay.
    XMouseMoveEventFilter::XgetInstance()->timerCallback();
    peq->mouseUp (at (-1000, -1000));
    EXPECT_EQ (graph->XgetBandValue (0, XControlGraphID::C_gainSlot, 0).raw, 400);
    EXPECT_EQ (graph->XgetBandValue (0, XControlGraphID::C_frequencySlot, 0).raw, 20);
    juce::var stored;
    // The value is also looked up in the gain module by the binding's key, which proves that the
    // drag reached the module's stored values and not just the graph.
    ASSERT_TRUE (gain->XgetCurrentValues()->XgetValue ((juce::int32) graph->XgetBandBindings (0, 0)[0]->XgenerateParamKey(), stored));
    EXPECT_EQ ((int) stored, 400);

    // A high-pass handle moves only along the frequency.
    view->dragOrigin = highPass->position.toDouble();
    highPass->pressed = true;
    view->xapplyThumbDrag (*highPass, 1000, -1000);
    EXPECT_EQ (graph->XgetBandValue (5, XControlGraphID::C_frequencySlot, 0).raw, 100); // the parameter's raw maximum
    EXPECT_EQ (graph->XgetBandValue (5, XControlGraphID::C_gainSlot, 0).raw, 0);
}

TEST_F (XGUIControlGraphComponentTest, SideHandlesSetTheBandwidthAndADoubleClickDragsFiner)
{
    auto* graph = graphOf ({ 0 }, 1);
    graph->XupdateGraphNetworkDSPValue (0, XControlGraphID::C_frequencySlot, 0, 50);
    auto* view = viewOf (graph);
    auto* peq = view->XgetThumb (0, 0);
    view->xselectControlThumb (0, 0);
    // Selecting widens the handle from 40 to 200 pixels to make room for the side handles, with
    // the band in the middle at x = 100. A point 25 pixels beyond the side handle no longer counts
    // as a hit.
    EXPECT_EQ (peq->getWidth(), 200);
    EXPECT_TRUE (peq->hitTest (100 + peq->handleOffset, 20));
    EXPECT_FALSE (peq->hitTest (100 + peq->handleOffset + 25, 20));

    // The right side handle pulled in past 30 pixels: 0.01 octave; far out: the raw maximum.
    const auto right = juce::Point<float> ((float) (100 + peq->handleOffset), 20.0f);
    peq->mouseDown (WF::mouseEvent (*peq, right, WF::leftButton));
    EXPECT_TRUE (peq->draggingSideHandle);
    EXPECT_TRUE (peq->rightHandle);
    view->xapplyThumbDrag (*peq, -200, 0);
    // The bandwidth is kept in hundredths, so raw 1 is 0.01 octave, and the 1000 reached below is
    // 10.00.
    EXPECT_EQ (graph->XgetBandValue (0, XControlGraphID::C_bandwidthSlot, 0).raw, 1);
    view->xapplyThumbDrag (*peq, 400, 0);
    EXPECT_EQ (graph->XgetBandValue (0, XControlGraphID::C_bandwidthSlot, 0).raw, 1000);
    peq->mouseUp (WF::mouseEvent (*peq, right, WF::leftButton));
    EXPECT_FALSE (peq->draggingSideHandle);

    // A double click: the body moves eight times more finely (80 pixels = 10 pixels = 4 dB).
    graph->XupdateGraphNetworkDSPValue (0, XControlGraphID::C_gainSlot, 0, 0);
    // The gain was changed on the graph, so the handle is placed again before its centre is taken
    // for the press.
    view->xdrawControlThumb();
    const auto centre = (peq->position - peq->getPosition()).toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand because it needs a click count of 2, the value before the last
    // argument.
    peq->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), centre, WF::leftButton, juce::MouseInputSource::defaultPressure,
                      juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                      juce::MouseInputSource::defaultTiltY, peq, peq, now, centre, now, 2, false });
    EXPECT_EQ (peq->dragDivisor, 8);
    view->xapplyThumbDrag (*peq, 0, -80);
    // 80 pixels divided by 8 are 10 pixels, which at 0.4 dB each give 4.0 dB, or raw 40 in tenths.
    EXPECT_EQ (graph->XgetBandValue (0, XControlGraphID::C_gainSlot, 0).raw, 40);
    peq->mouseUp (WF::mouseEvent (*peq, centre, WF::leftButton));
    // The finer step lasts for one drag only; the release restores the normal one.
    EXPECT_EQ (peq->dragDivisor, 1);

    // A press on the background deselects.
    view->mouseDown (WF::mouseEvent (*view, { 40.0f, 30.0f }, WF::leftButton));
    EXPECT_FALSE (peq->selected);
    EXPECT_EQ (peq->getWidth(), 40);
}
