#include "WidgetFixtures.h"

#include "definitions/XParameterDefinition.h"
#include "gui/widgets/XGUIControlButtonComponent.h"
#include "gui/widgets/XGUIControlFixedPanelComponents.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace
{
    /** Mini and CAN keys and knobs, and preset buttons, on the page of the fixture's DSP device. */
    class XGUIControlFixedPanelComponentsTest : public WidgetFixtures::WidgetTest
    {
    protected:
        /** What a dragged widget is bound to. */
        struct Source
        {
            QueltoControlBindingType kind = QUELTO_CONTROL_DSP;
            int dspType = QUELTO_DSP_PELORAND;
            int miniType = 2;
            int parameterID = 0;
            juce::uint16 device = 0;
            int buttonType = 0;   // 0: a dial
        };

        /** A widget view bound as described, to drag onto the panel controls. */
        XGUIControlComponent* sourceView (const Source& s)
        {
            XControlBaseComponent* control = nullptr;

            if (s.buttonType > 0)
            {
                auto* button = addControl<XControlButtonComponent> (112005);
                button->buttonType = s.buttonType;
                control = button;
            }
            else
            {
                control = addControl<XControlDialComponent> (112000);
            }

            control->bindingType = s.kind;
            auto binding = parameter ("Level__0", gain->componentID, s.parameterID, s.device);
            binding->XsetDSPType (s.dspType);

            // Other kinds keep other classes of binding: such a widget ends up unbound.
            if (control->XaddDSPParameter (binding.get()))
                binding.release();
            else
                EXPECT_NE (s.kind, QUELTO_CONTROL_DSP);

            control->controlMin = -10;
            auto& definition = *definitions.add (new XDSPParameterDefinition());
            definition.miniControlType = s.miniType;
            definition.rawMinimum = -20;
            control->definitionCache = &definition;
            const int at = 10 + 40 * sources++;

            if (s.buttonType > 0)
                return place<XGUIControlButtonComponent> (control, 500, at, 60, 30);

            return place<XGUIControlDialComponent> (control, 500, at, 60, 30);
        }

        template <typename Control, typename View>
        View* panelControl (QueltoObjectID id)
        {
            auto* control = addControl<Control> (id);
            return place<View> (control, 10, 10 + 70 * controls++, 80, 60);
        }

        static bool accepts (XGUIControlComponent& target, std::initializer_list<XGUIControlComponent*> views)
        {
            return target.designThumb->isInterestedInDragSource (widgetDrag (views));
        }

        juce::OwnedArray<XDSPParameterDefinition> definitions;
        int sources = 0, controls = 0;
    };
}

TEST_F (XGUIControlFixedPanelComponentsTest, MiniAndCANControlsTakeOnlyTheirMarkedParameters)
{
    auto* miniButton = panelControl<XControlMiniButtonComponent, XGUIControlMiniButtonComponent> (113000);
    auto* miniDial = panelControl<XControlMiniDialComponent, XGUIControlMiniDialComponent> (113001);
    auto* canButton = panelControl<XControlCANButtonComponent, XGUIControlCANButtonComponent> (113004);
    auto* canDial = panelControl<XControlCANDialComponent, XGUIControlCANDialComponent> (113005);
    ASSERT_TRUE (miniButton != nullptr && miniDial != nullptr && canButton != nullptr && canDial != nullptr);
    const auto own = canButton->XgetControlModel()->XgetAssociatedDeviceProjectID();
    const auto other = (juce::uint16) (own + 1);
    using S = Source;
    struct Case { const char* what; S source; bool miniButton, miniDial, canButton, canDial; };
    const Case cases[] = {
        { "Pelorand key",         S { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 2 },        true, false, false, false },
        { "Pelorand knob",        S { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 1 },        false, true, false, false },
        { "Pelorand both",        S { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 3 },        true, true, false, false },
        { "Pelorand unmarked",    S { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 0 },        false, false, false, false },
        { "card key, own device", S { QUELTO_CONTROL_DSP, QUELTO_DSP_VARNEL, 2, 0, own },  false, false, true, false },
        { "card both, own",       S { QUELTO_CONTROL_DSP, QUELTO_DSP_BRIMCASTEL, 3, 0, own }, false, false, true, true },
        { "card key, other",      S { QUELTO_CONTROL_DSP, QUELTO_DSP_VARNEL, 2, 0, other }, false, false, false, false },
        { "generic binding",      S { QUELTO_CONTROL_GENERIC, QUELTO_DSP_PELORAND, 3 },    false, false, false, false },
        { "Lua driver binding",   S { QUELTO_CONTROL_LUA_DRIVER, QUELTO_DSP_PELORAND, 3 }, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* view = sourceView (c.source);
        EXPECT_EQ (accepts (*miniButton, { view }), c.miniButton);
        EXPECT_EQ (accepts (*miniDial, { view }), c.miniDial);
        EXPECT_EQ (accepts (*canButton, { view }), c.canButton);
        EXPECT_EQ (accepts (*canDial, { view }), c.canDial);
    }

    // An unbound widget is refused; a non-controllable control still takes a drop.
    auto* unbound = place<XGUIControlDialComponent> (addControl<XControlDialComponent> (112000), 600, 10, 60, 30);
    EXPECT_FALSE (accepts (*miniButton, { unbound }));
    miniButton->XgetControlModel()->nonControllable = true;
    EXPECT_TRUE (accepts (*miniButton, { sourceView (S {}) }));

    // Bound: only parameters of a similar kind (the same parameter of the module) are taken.
    auto* key = sourceView (S {});
    miniButton->designThumb->itemDropped (widgetDrag ({ key }));
    EXPECT_EQ (miniButton->XgetControlModel()->XgetParameterCount(), 1);
    EXPECT_TRUE (accepts (*miniButton, { sourceView (S {}) }));
    EXPECT_FALSE (accepts (*miniButton, { sourceView (S { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 2, 5 }) }));
}

TEST_F (XGUIControlFixedPanelComponentsTest, MiniKeysBecomeTogglesActionKeysOrPresetRecalls)
{
    const auto miniButton = [this]
    {
        auto* view = panelControl<XControlMiniButtonComponent, XGUIControlMiniButtonComponent> (113000);
        return std::make_pair (view, dynamic_cast<XControlMiniButtonComponent*> (view->model));
    };

    // A colour toggle button: a toggle key.
    auto [toggleView, toggle] = miniButton();
    toggleView->designThumb->itemDropped (widgetDrag ({ sourceView (Source { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 2, 0, 0, 5 }) }));
    EXPECT_FALSE (toggle->actAsAction);
    EXPECT_EQ (toggle->actionValue, -1);
    EXPECT_EQ (toggle->XgetParameterCount(), 1);

    // A dial of MIN -10 over a definition starting at -20: an action key sending -10.
    auto [actionView, action] = miniButton();
    actionView->designThumb->itemDropped (widgetDrag ({ sourceView (Source {}) }));
    EXPECT_TRUE (action->actAsAction);
    EXPECT_EQ (action->actionValue, -10);

    // A project preset on an unbound key: the recall of preset 7 on every unit.
    XProjectPreset preset;
    preset.presetID = 7;
    XDragAndDropData presetDrag (QUELTO_DRAG_PRESET, &preset);
    auto [presetView, recall] = miniButton();
    ASSERT_TRUE (presetView->xcheckDropOkay (&presetDrag));
    ASSERT_TRUE (presetView->xperformDrop (&presetDrag));
    EXPECT_TRUE (recall->actAsAction);
    EXPECT_TRUE (recall->toAllDevices);
    EXPECT_EQ (recall->actionValue, 7);
    auto* bound = dynamic_cast<XDSPQueltoParameterID*> (recall->XgetFirstParameter());
    ASSERT_NE (bound, nullptr);
    EXPECT_EQ (bound->XgetModuleDefinitionName(), "CPU____0");

    // Refused on a bound key, a mini knob and a CAN control.
    EXPECT_FALSE (presetView->xcheckDropOkay (&presetDrag));
    auto* knob = panelControl<XControlMiniDialComponent, XGUIControlMiniDialComponent> (113001);
    auto* canKey = panelControl<XControlCANButtonComponent, XGUIControlCANButtonComponent> (113004);
    EXPECT_FALSE (knob->xcheckDropOkay (&presetDrag));
    EXPECT_FALSE (canKey->xcheckDropOkay (&presetDrag));
}

TEST_F (XGUIControlFixedPanelComponentsTest, WashAndClearControlFollowTheBinding)
{
    auto* view = panelControl<XControlMiniDialComponent, XGUIControlMiniDialComponent> (113001);
    auto* control = dynamic_cast<XControlMiniControlComponent*> (view->model);
    control->miniLabel = "VOL";
    const auto washOf = [&]
    {
        const auto image = TestImages::paintInto (80, 60, [&] (juce::Graphics& g) { view->paint (g); });
        return image.getPixelAt (3, 3);
    };
    const auto pinkish = washOf();
    EXPECT_GT (pinkish.getRed(), pinkish.getGreen());

    juce::PopupMenu unboundMenu;
    view->XpreparePopup (&unboundMenu);
    EXPECT_TRUE (TestMenus::describe (unboundMenu).contains ("90 " + XLabelText::XgetLabel (283) + " (off)"));

    view->designThumb->itemDropped (widgetDrag ({ sourceView (Source { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 1 }) }));
    ASSERT_EQ (control->XgetParameterCount(), 1);
    const auto greenish = washOf();
    EXPECT_GT (greenish.getGreen(), greenish.getRed());

    view->XperformPopupAction (XGUIControlFixedPanelComponent::C_clearControlItem);
    EXPECT_EQ (control->XgetParameterCount(), 0);

    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    juce::PopupMenu operatingMenu;
    view->XpreparePopup (&operatingMenu);

    for (auto& line : TestMenus::describe (operatingMenu))
        EXPECT_FALSE (line.startsWith ("90 ")) << line;
}

TEST_F (XGUIControlFixedPanelComponentsTest, PresetButtonsFrameTheirPresetAndSendItOnRelease)
{
    auto* button = addControl<XControlPresetButtonComponent> (112012);
    button->presetID = 3;
    button->XsetPresetName ("Evening");
    button->XaddDSPParameter (XGUIControlComponent::XnewPresetRecallParameter().release());
    auto* view = place<XGUIControlPresetButtonComponent> (button, 10, 10, 120, 40);
    auto* proxy = operateOnline (*view, *button);
    const auto red = [] (juce::Colour c) { return c.getRed() > 0xE0 && c.getGreen() < 0x30 && c.getBlue() < 0x30; };

    button->displayRawValue = 2;
    EXPECT_FALSE (red (TestImages::paintedImageOf (*view).getPixelAt (1, 20)));
    button->displayRawValue = 3;
    EXPECT_TRUE (red (TestImages::paintedImageOf (*view).getPixelAt (1, 20)));

    view->xcontrolMouseDown (WidgetFixtures::mouseEvent (*view, { 5.0f, 5.0f }, WidgetFixtures::leftButton));
    EXPECT_TRUE (view->pressed);
    EXPECT_TRUE (proxy->written.isEmpty());
    button->displayRawValue = 0;
    const auto covered = TestImages::paintedImageOf (*view).getPixelAt (60, 35);
    view->xcontrolMouseUp (WidgetFixtures::mouseEvent (*view, { 500.0f, 5.0f }, WidgetFixtures::leftButton));
    EXPECT_FALSE (view->pressed);
    EXPECT_NE (TestImages::paintedImageOf (*view).getPixelAt (60, 35), covered);
    ASSERT_EQ (proxy->written.size(), 1);
    EXPECT_EQ ((int) proxy->written[0], 3);

    // The update key shows its colours and takes no click.
    auto* update = addControl<XControlPresetUpdateComponent> (112015);
    update->objectColourName = "blue";
    auto* updateView = place<XGUIControlPresetUpdateComponent> (update, 10, 60, 80, 40);
    EXPECT_TRUE (TestImages::hasColour (TestImages::paintedImageOf (*updateView), juce::Colours::blue));
}
