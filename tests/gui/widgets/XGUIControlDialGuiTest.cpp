#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlDialComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "support/TestImages.h"

// A slider on a panel page in a real window, operated offline: its knob dragged (the drag steps
// reach the view through the mouse-move filter and its timer) sets the module's value.

using XGUIControlDialGuiTest = WidgetFixtures::WidgetWindowTest;

TEST_F (XGUIControlDialGuiTest, DraggingTheKnobSetsTheModuleValueAndMovesTheKnob)
{
    auto* dial = addControl<XControlDialComponent> (112000);
    bindGain (*dial);
    dial->dialType = 2;
    dial->fontSize = 10;
    dial->x = 40;
    dial->y = 60;
    dial->width = 80;
    dial->height = 160;
    dial->objectColourName = "white";
    dial->dataValueMode = QUELTO_CONTROL_OFFLINE;
    dial->xattachOfflineDSPModule (gain);

    editor->XinstantiateContainerGUIComponent();
    auto* view = dynamic_cast<XGUIControlDialComponent*> (editor->XgetChildComponent (dial->componentID));
    ASSERT_NE (view, nullptr);
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    dial->XupdateNetworkDSPValue (view->minRawValue);
    showWindow();
    ASSERT_TRUE (pumpUntil ([&] { return view->mainThumb->getY() == view->trackBounds.getBottom() - view->thumbBounds.getHeight(); }));

    // Up past the top: the maximum, in the module too; the knob is drawn at the top.
    const auto knobDrag = [&] (int dy, const std::function<bool()>& reached)
    {
        auto& knob = *view->mainThumb;
        const auto centre = knob.getLocalBounds().getCentre().toFloat();

        knob.mouseDown (WidgetFixtures::mouseEvent (knob, centre, WidgetFixtures::leftButton));

        for (int i = 1; i <= 6; ++i)
            knob.mouseDrag (WidgetFixtures::mouseEvent (knob, centre + juce::Point<float> (0.0f, (float) (dy * i / 6)), WidgetFixtures::leftButton));

        const bool ok = pumpUntil (reached);
        knob.mouseUp (WidgetFixtures::mouseEvent (knob, centre + juce::Point<float> (0.0f, (float) dy), WidgetFixtures::leftButton));
        return ok;
    };
    ASSERT_TRUE (knobDrag (-300, [&] { return dial->displayRawValue == view->maxRawValue; }));
    EXPECT_EQ (moduleValue (*dial), dial->dspValue);
    ASSERT_TRUE (pumpUntil ([&] { return view->mainThumb->getY() == 3; }));
    const auto dark = [] (juce::Colour c) { return c.getRed() < 0x40 && c.getGreen() < 0x60 && c.getBlue() < 0x60; };
    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_TRUE (TestImages::hasPixel (snapshot, dark, window->getLocalArea (view, view->mainThumb->getBounds())));
    EXPECT_FALSE (TestImages::hasPixel (snapshot, dark, window->getLocalArea (view, view->mainThumb->getBounds().withY (view->trackBounds.getBottom() - view->thumbBounds.getHeight()))));

    // Down to the bottom: the minimum again.
    ASSERT_TRUE (knobDrag (300, [&] { return dial->displayRawValue == view->minRawValue; }));
    EXPECT_EQ (moduleValue (*dial), dial->dspValue);
}
