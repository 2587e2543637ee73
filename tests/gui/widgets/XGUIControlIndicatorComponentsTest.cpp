/*
 * Checks the lamp, meter and touch-panel LED views against the models behind them. Each test adds
 * a model control, sets its fields, places a view for it and then drives that view through a
 * refresh, a value change, a paint, a drop or a menu action. Results are read both from the view's
 * fields and from the pixels it paints. A meter's litCount is brought up to date by painting, so
 * an image has to be made before that field is read.
 */
#include "WidgetFixtures.h"

#include "dialogs/XZidadid3rdPartyDialog.h"
#include "gui/widgets/XGUIControlButtonComponent.h"
#include "gui/widgets/XGUIControlIndicatorComponents.h"
#include "model/panels/XControlButtonComponent.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "services/XLabelText.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using XGUIControlIndicatorComponentsTest = WidgetFixtures::WidgetTest;

    // A lit lamp passes, while red at alpha 0x4C fails on any plain ground: unblended its alpha is
    // too low, over white its green is about 179, and over black its red is about 76.
    bool brightRed (juce::Colour c) { return c.getRed() > 0xC0 && c.getGreen() < 0x40 && c.getBlue() < 0x40 && c.getAlpha() == 0xFF; }
}

TEST_F (XGUIControlIndicatorComponentsTest, LampsLightAtTheThresholdOrBelowItWhenReversed)
{
    struct Case { bool reverse; int value; bool lit; };
    // The threshold itself belongs to the upper side: 100 lights a normal lamp and leaves a
    // reversed one dark.
    const Case cases[] = { { false, 99, false }, { false, 100, true }, { true, 99, true }, { true, 100, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.reverse ? " reversed" : ""));
        auto* led = addControl<XControlLedComponent> (112006);
        bindTest (*led, 9);
        led->threshold = 100;
        led->invert = c.reverse;
        auto* view = place<XGUIControlLedComponent> (led, 10, 10, 100, 30);
        view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
        led->displayRawValue = c.value;
        view->XobtainDataFromModel();
        EXPECT_EQ (view->ledOn, c.lit);

        // The lamp: full red when lit, red at alpha 0x4C when dark (no colour named).
        EXPECT_EQ (view->ledOnColour, juce::Colours::red);
        EXPECT_EQ (view->ledOffColour, juce::Colours::red.withAlpha ((juce::uint8) 0x4C));
        // The search is limited to a small area by the left edge, so red elsewhere in the view
        // cannot count as a lit lamp.
        EXPECT_EQ (TestImages::hasPixel (TestImages::paintedImageOf (*view), brightRed, { 5, 5, 15, 20 }), c.lit);
    }

    // A named colour; a value change flips the lamp without a refresh.
    auto* led = addControl<XControlLedComponent> (112006);
    bindTest (*led, 9);
    led->threshold = 0;
    led->ledColour = "blue";
    auto* view = place<XGUIControlLedComponent> (led, 10, 60, 100, 30);
    EXPECT_EQ (view->ledOnColour, juce::Colours::blue);
    led->displayRawValue = -5;
    // The handler is called directly and XobtainDataFromModel is not, so the handler alone must
    // work out the new state.
    view->XcontrolComponentValueChangedHandler (led);
    EXPECT_FALSE (view->ledOn);
    led->displayRawValue = 5;
    view->XcontrolComponentValueChangedHandler (led);
    EXPECT_TRUE (view->ledOn);
}

TEST_F (XGUIControlIndicatorComponentsTest, MeterSegmentsFitTheBar)
{
    // 40 x 200, font 10 (text strip 15): bar 30 x 175.
    struct Case { int type, leds; int width, height; int count, segmentWidth, segmentHeight; };
    // Segments are 2 apart, with no gap after the last, hence the + 2 before dividing. In the
    // first case 16 x 9 + 15 x 2 = 174, which fits into 175. When a segment would be thinner than
    // 2, it is fixed at 2 and takes 4 with its gap, and the count is reduced to what fits.
    const Case cases[] = {
        { 1, 0, 40, 200, 16, 30, 9 },     // none given: 16; (175 - 32 + 2) / 16 = 9
        { 3, 10, 40, 200, 10, 30, 15 },   // (175 - 20 + 2) / 10 = 15
        { 1, 32, 40, 60, 8, 30, 2 },      // bar 35: (35 - 64 + 2) / 32 < 2: 35 / 4 = 8 segments of 2
        { 2, 10, 200, 40, 10, 17, 15 },   // (200 - 20 - 8) / 10 = 17, bar 15 high
        { 4, 32, 60, 40, 12, 2, 15 },     // (60 - 64 - 8) / 32 < 2: 50 / 4 = 12 of 2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.leds));
        auto* meter = addControl<XControlMeterComponent> (112003);
        meter->meterType = c.type;
        meter->segmentCount = c.leds;
        meter->fontSize = 10;
        auto* view = place<XGUIControlMeterComponent> (meter, 10, 10, c.width, c.height);
        // The view keeps its own count, which can differ from the one asked for in the model, as
        // with 8 instead of 32.
        EXPECT_EQ (view->segmentCount, c.count);
        EXPECT_EQ (view->segmentWidth, c.segmentWidth);
        EXPECT_EQ (view->segmentHeight, c.segmentHeight);
    }
}

TEST_F (XGUIControlIndicatorComponentsTest, MetersLightInProportionAndNameTheirEnds)
{
    // -100..0 over 10 segments: -55 lights 4 ((-55 + 100) x 10 / 100 = 4.5), -100 none, 20 all.
    auto* meter = addControl<XControlMeterComponent> (112003);
    meter->meterType = 1;
    meter->segmentCount = 10;
    meter->controlMin = -100;
    meter->controlMax = 0;
    meter->controlStep = 1;
    meter->maxLabel = "CLIP";
    auto* view = place<XGUIControlMeterComponent> (meter, 10, 10, 40, 200);
    EXPECT_EQ (view->XgetLitCount (-55), 4);
    EXPECT_EQ (view->XgetLitCount (-100), 0);
    EXPECT_EQ (view->XgetLitCount (20), 10);

    // Lit segments in the on colour from the bottom, the others in the off colour.
    meter->displayRawValue = -55;
    // The value was set without telling the view, so painting must fetch it and update litCount.
    const auto image = TestImages::paintedImageOf (*view);
    EXPECT_EQ (view->litCount, 4);
    // Segments are numbered from the bottom, so index 3 is the fourth and last lit one and index 4
    // the first dark one. An x of 20 is the middle of the 40 wide view.
    EXPECT_EQ (image.getPixelAt (20, view->XgetSegmentBounds (3).getCentreY()), XGUIConstant::C_componentMeterLedOnColour);
    EXPECT_EQ (image.getPixelAt (20, view->XgetSegmentBounds (4).getCentreY()), XGUIConstant::C_componentMeterLedOffColour);

    // Above the maximum: the maximum's value is what the strip stands for.
    meter->displayRawValue = 20;
    // Painted for its effect on the view; the image is not needed.
    TestImages::paintedImageOf (*view);
    EXPECT_EQ (view->litCount, 10);
    EXPECT_EQ (view->lastShownValue, meter->XconvertDisplayRawValueToDisplayDouble (0));

    // An empty range lights nothing.
    meter->controlMin = meter->controlMax = 5;
    view->XobtainDataFromModel();
    EXPECT_EQ (view->XgetLitCount (5), 0);
}

TEST_F (XGUIControlIndicatorComponentsTest, TouchPanelLedsFollowOneDroppedSwitchingButton)
{
    auto* led = addControl<XControlTouchPanelLEDComponent> (113006);
    led->ledColour = 3; // "Green"
    led->XupdataLEDLabelName();
    auto* ledView = place<XGUIControlTouchPanelLEDComponent> (led, 300, 10, 80, 40);
    // Makes a bound button of the given type at its own height, so the three differ just in type
    // and position.
    const auto buttonView = [this] (int type, int at)
    {
        auto* button = addControl<XControlButtonComponent> (112005);
        bindTest (*button, 5);
        button->buttonType = type;
        return place<XGUIControlButtonComponent> (button, 10, at, 80, 30);
    };

    auto* push = buttonView (1, 10);
    auto* toggle = buttonView (4, 50);
    auto* momentary = buttonView (11, 90);
    EXPECT_FALSE (ledView->designThumb->isInterestedInDragSource (widgetDrag ({ push })));
    // The toggle is accepted alone further down, so it is the number of buttons that is refused
    // here.
    EXPECT_FALSE (ledView->designThumb->isInterestedInDragSource (widgetDrag ({ toggle, momentary })));

    // Unbound: grey face, "Clear Control" greyed out.
    EXPECT_TRUE (TestImages::hasColour (TestImages::paintedImageOf (*ledView), juce::Colour (0xFFD3D3D3)));
    juce::PopupMenu menu;
    ledView->XpreparePopup (&menu);
    EXPECT_TRUE (TestMenus::describe (menu).contains ("90 " + XLabelText::XgetLabel (283) + " (off)"));

    auto drag = widgetDrag ({ toggle });
    ASSERT_TRUE (ledView->designThumb->isInterestedInDragSource (drag));
    // The drop is made by hand, after the same question that a real drag would ask first.
    ledView->designThumb->itemDropped (drag);
    EXPECT_EQ (led->XgetParameterCount(), 1);
    EXPECT_EQ (led->actionValue, -1);
    EXPECT_NE (led->ledLabel, "Priority : " + juce::String ((int) led->ledID + 1));
    // Calling paint directly leaves out the child components, so the green must come from the
    // LED's own face.
    EXPECT_TRUE (TestImages::hasColour (TestImages::paintInto (80, 40, [&] (juce::Graphics& g) { ledView->paint (g); }), juce::Colours::green));

    // Bound: every further drop refused until "Clear Control" (design mode only).
    EXPECT_FALSE (ledView->designThumb->isInterestedInDragSource (widgetDrag ({ momentary })));
    juce::PopupMenu designMenu;
    ledView->XpreparePopup (&designMenu);
    EXPECT_TRUE (TestMenus::describe (designMenu).contains ("90 " + XLabelText::XgetLabel (283)));
    ledView->XperformPopupAction (XGUIControlTouchPanelLEDComponent::C_clearControlItem);
    EXPECT_EQ (led->XgetParameterCount(), 0);
    // Clearing must also undo the range taken over with the binding, not just remove the
    // parameter.
    EXPECT_EQ (led->controlMax, XControlBaseComponent::C_unset);
    EXPECT_TRUE (ledView->designThumb->isInterestedInDragSource (widgetDrag ({ momentary })));

    ledView->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    juce::PopupMenu operatingMenu;
    ledView->XpreparePopup (&operatingMenu);

    for (auto& line : TestMenus::describe (operatingMenu))
        EXPECT_FALSE (line.startsWith ("90 ")) << line;
}

TEST_F (XGUIControlIndicatorComponentsTest, DetailConfigOfA3rdPartyMeterOpensTheDeviceDialogForIt)
{
    auto* meter = addControl<XControlMeterComponent> (112003);
    meter->bindingType = QUELTO_CONTROL_3RD_PARTY;
    meter->parameters.add (new XDSP3rdPartyParameterID());
    auto* view = place<XGUIControlMeterComponent> (meter, 10, 10, 40, 200);
    XPropertyDataList list;
    ASSERT_TRUE (view->XloadPropertyAttributes (list, true, false));
    ASSERT_TRUE (list.XgetPropertyData (XGUIControlComponent::C_detailConfigProperty).present);

    // The dialog shows the meter's parameter; its Ok result marks the project modified.
    project->modified = false;
    // The answer is set before the edit, because the dialog is requested from within it and the
    // result is handled as the message queue is drained.
    boxes.answer (XZidadid3rdPartyDialog::C_accepted);
    juce::var edit (XLabelText::XgetLabel (470));
    EXPECT_TRUE (view->XupdatePropertyAttributes (XGUIControlComponent::C_detailConfigProperty, edit));
    drainMessageQueue();
    // An assertion rather than an expectation, since the lines below read the first request.
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (boxes.requests[0].resultType, XGUIControlComponent::C_3rdPartyDeviceDialog);
    EXPECT_EQ (boxes.requests[0].title, XLabelText::XgetLabel (427));
    ASSERT_NE (XZidadid3rdPartyDialog::C_3rdPartyScreen, nullptr);
    EXPECT_EQ (XZidadid3rdPartyDialog::C_3rdPartyScreen->controlComponent, meter);
    EXPECT_TRUE (meter->modified || project->modified);

    // An own-DSP binding has no device dialog.
    auto* plain = addControl<XControlMeterComponent> (112003);
    bindTest (*plain, 9);
    auto* plainView = place<XGUIControlMeterComponent> (plain, 60, 10, 40, 200);
    EXPECT_FALSE (plainView->XupdatePropertyAttributes (XGUIControlComponent::C_detailConfigProperty, edit));
    // The count is still 1, so the refused edit asked for no further dialog.
    EXPECT_EQ (boxes.requests.size(), 1u);
    // The device screen still points at the meter, so the dialogs are removed while the controls
    // exist.
    XBaseDialog::XdeleteAllDialogs();
}

TEST_F (XGUIControlIndicatorComponentsTest, MetersAtTheEndsOfTheirNumbersLightNoneOrAll)
{
    // Ranges as wide as the numbers go, and values at their very ends: painted, changed and
    // repainted without a wrong count.
    constexpr int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    struct Case { int min, max, value, lit; };
    // From bottom to top the range is 4294967295, too large for an int, as is its product with the
    // 16 segments. The value -1 gives 2147483647 x 16 / 4294967295, just under 8, so 7 are lit;
    // likewise top - 1 stays just under 16. The pair 5, 5 must light nothing even for values far
    // above it, so the empty range comes before the test for the maximum.
    const Case cases[] = {
        { -top, top, bottom, 0 },  { -top, top, top, 16 },    { -top, top, 0, 8 },    { -top, top, -top, 0 },
        { bottom, top, bottom, 0 }, { bottom, top, top, 16 }, { bottom, top, -1, 7 }, { 0, top, top - 1, 15 },
        { top - 1, top, top, 16 },  { bottom, bottom + 1, bottom, 0 }, { -100, 0, top, 16 }, { -100, 0, bottom, 0 },
        { 5, 5, top, 0 },           { 5, 5, bottom, 0 },
    };

    for (int type = 1; type <= 4; ++type)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("type " + juce::String (type) + ": " + juce::String (c.min) + ".." + juce::String (c.max) + " at " + juce::String (c.value));
            auto* meter = addControl<XControlMeterComponent> (112003);
            meter->meterType = type;
            meter->controlMin = c.min;
            meter->controlMax = c.max;
            meter->controlStep = 1;
            meter->fontSize = 10;
            // Odd types are given a tall view and even types a wide one, so the bar is long enough
            // for all 16 segments.
            auto* view = place<XGUIControlMeterComponent> (meter, 10, 10, type % 2 == 1 ? 40 : 200, type % 2 == 1 ? 200 : 40);
            view->setVisible (true);
            EXPECT_EQ (view->XgetLitCount (c.value), c.lit);

            meter->displayRawValue = c.value;
            // Setting the raw value by hand does not pass through a binding, so the display value
            // is set to match it.
            meter->displayValue = meter->XconvertDisplayRawValueToDisplayDouble (c.value);
            TestImages::paintedImageOf (*view);
            EXPECT_EQ (view->litCount, c.lit);

            // From the other end and back: the partial repaints and the peak hold.
            meter->displayRawValue = c.value == bottom ? top : bottom;
            view->XcontrolComponentValueChangedHandler (meter);
            TestImages::paintedImageOf (*view);
            meter->displayRawValue = c.value;
            view->XcontrolComponentValueChangedHandler (meter);
            view->timerCallback();
            TestImages::paintedImageOf (*view);
            EXPECT_EQ (view->litCount, c.lit);
        }
    }
}
