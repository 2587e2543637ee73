#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlIndicatorComponents.h"
#include "model/logic/XCTLClock.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "support/TestImages.h"

// A peak meter on a panel page in a real window: the red segment marks the highest level for two
// seconds of the control-logic clock after it was last raised.

using XGUIControlIndicatorGuiTest = WidgetFixtures::WidgetWindowTest;

TEST_F (XGUIControlIndicatorGuiTest, PeakMetersHoldTheirPeakTwoSecondsAfterItRose)
{
    XCTLClock::XScopedManualClock clock;
    auto* meter = addControl<XControlMeterComponent> (112003);
    meter->meterType = 3;
    meter->segmentCount = 10;
    meter->controlMin = -100;
    meter->controlMax = 0;
    meter->controlStep = 1;
    meter->fontSize = 10;
    meter->x = 40;
    meter->y = 20;
    meter->width = 40;
    meter->height = 200;
    meter->displayRawValue = -100;
    meter->objectColourName = "black";

    editor->XinstantiateContainerGUIComponent();
    auto* view = dynamic_cast<XGUIControlMeterComponent*> (editor->XgetChildComponent (meter->componentID));
    ASSERT_NE (view, nullptr);
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    showWindow();
    ASSERT_TRUE (pumpUntil ([&] { return view->litCount == 0; }));

    const auto red = [] (juce::Colour c) { return c.getRed() > 0xE0 && c.getGreen() < 0x30 && c.getBlue() < 0x30; };
    const auto peakShown = [&]
    {
        return TestImages::hasPixel (window->createComponentSnapshot (window->getLocalBounds()), red, window->getLocalArea (view, view->getLocalBounds()));
    };
    const auto setLevel = [&] (int value)
    {
        meter->displayRawValue = value;
        view->XcontrolComponentValueChangedHandler (meter);
    };

    setLevel (-55);
    EXPECT_EQ (view->peakSegment, 4);
    ASSERT_TRUE (pumpUntil ([&] { return view->litCount == 4; }));
    EXPECT_TRUE (peakShown());

    // Lower levels leave the peak; 1.999 s later it still shows.
    setLevel (-95);
    ASSERT_TRUE (pumpUntil ([&] { return view->litCount == 0; }));
    clock.XadvanceMs (1999);
    view->timerCallback();
    EXPECT_EQ (view->peakSegment, 4);

    // A higher level raises it and restarts the hold.
    setLevel (-5);
    EXPECT_EQ (view->peakSegment, 9);
    ASSERT_TRUE (pumpUntil ([&] { return view->litCount == 9; }));
    setLevel (-100);
    ASSERT_TRUE (pumpUntil ([&] { return view->litCount == 0; }));
    clock.XadvanceMs (1999);
    view->timerCallback();
    EXPECT_EQ (view->peakSegment, 9);
    EXPECT_TRUE (peakShown());
    clock.XadvanceMs (1);
    view->timerCallback();
    EXPECT_EQ (view->peakSegment, -1);
    EXPECT_TRUE (pumpUntil ([&] { return ! peakShown(); }));
}
