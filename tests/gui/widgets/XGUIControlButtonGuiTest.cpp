#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlButtonComponent.h"
#include "model/panels/XControlButtonComponent.h"
#include "support/TestImages.h"

// A panel page in a real window: the editor makes the button's view through the factory; a real
// click through the window's peer selects it while the page is designed.

using XGUIControlButtonGuiTest = WidgetFixtures::WidgetWindowTest;

TEST_F (XGUIControlButtonGuiTest, ARealClickTogglesTheModuleValueAndTheFaceShowsIt)
{
    auto* button = addControl<XControlButtonComponent> (112005);
    bindGain (*button);
    button->buttonType = 4;
    button->x = 40;
    button->y = 30;
    button->width = 120;
    button->height = 60;
    button->controlMax = 1;
    button->controlMin = 0;
    button->offText.clear();
    button->onText.clear();
    button->dataValueMode = QUELTO_CONTROL_OFFLINE;
    button->xattachOfflineDSPModule (gain);
    button->XupdateNetworkDSPValue (0);

    editor->XinstantiateContainerGUIComponent();
    auto* view = dynamic_cast<XGUIControlButtonComponent*> (editor->XgetChildComponent (button->componentID));
    ASSERT_NE (view, nullptr);
    showWindow();
    const auto centre = window->getLocalPoint (view, view->getLocalBounds().getCentre());
    const auto area = window->getLocalArea (view, view->getLocalBounds());
    const auto brightRed = [] (juce::Colour c) { return c.getRed() > 0xC0 && c.getGreen() < 0x40 && c.getBlue() < 0x40; };
    const auto faceLit = [&] { return TestImages::hasPixel (window->createComponentSnapshot (window->getLocalBounds()), brightRed, area); };

    // Designing: the click selects the button and changes nothing.
    click (centre);
    EXPECT_TRUE (editor->selectedComponents.contains (view));
    EXPECT_EQ (button->displayRawValue, 0);

    // Operating: pressing and releasing switches the toggle on (the module holds 1), the next
    // time off again; the face is bright red when on and darkened by its cover when off.
    editor->xdeSelectAll();
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    EXPECT_FALSE (faceLit());
    const auto toggle = [&]
    {
        view->mouseDown (WidgetFixtures::mouseEvent (*view, view->getLocalBounds().getCentre().toFloat(), WidgetFixtures::leftButton));
        view->mouseUp (WidgetFixtures::mouseEvent (*view, view->getLocalBounds().getCentre().toFloat(), WidgetFixtures::leftButton));
    };

    toggle();
    EXPECT_EQ (button->displayRawValue, 1);
    EXPECT_EQ ((int) moduleValue (*button), 1);
    ASSERT_TRUE (pumpUntil (faceLit));

    toggle();
    EXPECT_EQ (button->displayRawValue, 0);
    EXPECT_EQ ((int) moduleValue (*button), 0);
    EXPECT_FALSE (faceLit());
}
