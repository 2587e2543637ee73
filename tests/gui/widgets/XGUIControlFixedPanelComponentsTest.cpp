/*
 * Checks what can be dragged onto panel controls, what a control turns into after its first drop,
 * and how the controls paint and answer clicks. The helper sourceView builds a bound button or
 * dial to drag, panelControl builds the target, and accepts asks the target's design thumb whether
 * it would take the drag; itemDropped then does the binding and the tests read the outcome from
 * the model. Placement counters and parameter definitions live in the fixture object, so they
 * start anew for each test. The second fixture derives from the first and adds label bitmaps,
 * image files and property edits. Since a first drop leaves its target bound, tests of several
 * first drops make a new target for each.
 */
#include "WidgetFixtures.h"

#include "definitions/XParameterDefinition.h"
#include "gui/widgets/XGUIControlButtonComponent.h"
#include "gui/widgets/XGUIControlDialComponent.h"
#include "gui/widgets/XGUIControlFixedPanelComponents.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "model/core/XObjectFactory.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XPropertyDataList.h"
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
            // The defaults describe a dial on parameter 0 of a Pelorand module, marked with mini
            // type 2. Tests lean on this: Source {} is a widget that a mini key accepts, and a
            // case names only the leading fields it changes.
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
            // The base pointer lets the binding code below serve both kinds of widget, while the
            // kind is chosen again at the end because the view class must match the control class.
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
            // The binding is held by an owner until the control has accepted it. On success
            // release() hands it over to the control; on refusal it is destroyed at the end of
            // this function, so neither path leaks or frees it twice.
            auto binding = parameter ("Level__0", gain->componentID, s.parameterID, s.device);
            // The module type has to be on the binding before it is offered to the control, since
            // it is part of what the drag targets judge later.
            binding->XsetDSPType (s.dspType);

            // Other kinds keep other classes of binding: such a widget ends up unbound.
            if (control->XaddDSPParameter (binding.get()))
                binding.release();
            else
                EXPECT_NE (s.kind, QUELTO_CONTROL_DSP);

            // The control's minimum (-10) and the definition's raw minimum (-20) differ on
            // purpose, so a test on the value sent can tell which of the two was used.
            control->controlMin = -10;
            // The fixture's array owns the definition and the control gets a plain pointer to it,
            // so the definition has to outlive this function.
            auto& definition = *definitions.add (new XDSPParameterDefinition());
            definition.miniControlType = s.miniType;
            definition.rawMinimum = -20;
            control->definitionCache = &definition;
            // Each source goes 40 pixels below the one before it (y = 10, 50, 90), and with a
            // height of 30 they do not overlap.
            const int at = 10 + 40 * sources++;

            if (s.buttonType > 0)
                return place<XGUIControlButtonComponent> (control, 500, at, 60, 30);

            return place<XGUIControlDialComponent> (control, 500, at, 60, 30);
        }

        // Makes a control of the given model class and ID and places the matching view for it.
        // Targets stand in a column at x = 10 with a step of 70 for a height of 60 (y = 10, 80,
        // 150), well to the left of the sources at x = 500.
        template <typename Control, typename View>
        View* panelControl (QueltoObjectID id)
        {
            auto* control = addControl<Control> (id);
            return place<View> (control, 10, 10 + 70 * controls++, 80, 60);
        }

        // Only asks the question and drops nothing, so the target keeps its binding state and can
        // be asked again with the next source.
        static bool accepts (XGUIControlComponent& target, std::initializer_list<XGUIControlComponent*> views)
        {
            return target.designThumb->isInterestedInDragSource (widgetDrag (views));
        }

        // Owns the definitions that the source controls point to through definitionCache.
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
    // The views are dereferenced from here on, so a failed creation has to end the test at this
    // point.
    ASSERT_TRUE (miniButton != nullptr && miniDial != nullptr && canButton != nullptr && canDial != nullptr);
    const auto own = canButton->XgetControlModel()->XgetAssociatedDeviceProjectID();
    // The sum is an int and is cast back to the 16-bit device ID. Even if it wrapped from 65535 to
    // 0 it would still differ from the panel's own ID, which is what the "other" case needs.
    const auto other = (juce::uint16) (own + 1);
    using S = Source;
    // The four flags are the expected answers of the four targets to the same source. In the rows,
    // mini type 1 suits knobs, 2 suits keys, 3 suits both and 0 suits neither; the module type
    // then decides between the mini pair and the CAN pair, and the CAN pair also wants a binding
    // to the panel's own device.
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

    // One set of targets serves all the rows. They stay unbound because the loop never drops
    // anything, so a row's result does not depend on the rows before it.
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
    // This is set on the model directly, and the next question already has to see it. The default
    // source is a Pelorand key, which this target accepts in the table above as well, so the flag
    // must not turn that answer around.
    miniButton->XgetControlModel()->nonControllable = true;
    EXPECT_TRUE (accepts (*miniButton, { sourceView (S {}) }));

    // Bound: only parameters of a similar kind (the same parameter of the module) are taken.
    auto* key = sourceView (S {});
    // This drop changes the rules for the target: from here on the bound parameter, not just the
    // mini type, decides. A second widget on parameter 0 is accepted, while one on parameter 5 is
    // refused although its module and mini type are the same.
    miniButton->designThumb->itemDropped (widgetDrag ({ key }));
    EXPECT_EQ (miniButton->XgetControlModel()->XgetParameterCount(), 1);
    EXPECT_TRUE (accepts (*miniButton, { sourceView (S {}) }));
    EXPECT_FALSE (accepts (*miniButton, { sourceView (S { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 2, 5 }) }));
}

TEST_F (XGUIControlFixedPanelComponentsTest, MiniKeysBecomeTogglesActionKeysOrPresetRecalls)
{
    // Returns a new, unbound key with its model at each call. The three cases below each need a
    // first drop, which a key that is already bound could not show.
    const auto miniButton = [this]
    {
        auto* view = panelControl<XControlMiniButtonComponent, XGUIControlMiniButtonComponent> (113000);
        return std::make_pair (view, dynamic_cast<XControlMiniButtonComponent*> (view->model));
    };

    // A colour toggle button: a toggle key.
    auto [toggleView, toggle] = miniButton();
    // The last value, 5, makes sourceView build a button instead of a dial; module, mini type and
    // parameter are the same as in the default source. The different outcome in the next case
    // therefore comes from the widget and not from the parameter.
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
    // The drag data is given the address of the local preset, which therefore has to stay alive
    // through the check and the drop, and through the refused checks at the end of the test.
    XDragAndDropData presetDrag (QUELTO_DRAG_PRESET, &preset);
    auto [presetView, recall] = miniButton();
    ASSERT_TRUE (presetView->xcheckDropOkay (&presetDrag));
    ASSERT_TRUE (presetView->xperformDrop (&presetDrag));
    EXPECT_TRUE (recall->actAsAction);
    EXPECT_TRUE (recall->toAllDevices);
    EXPECT_EQ (recall->actionValue, 7);
    // The parameter comes back as a base pointer and the module name is read from the derived
    // class. A null result ends the test before it is used.
    auto* bound = dynamic_cast<XDSPQueltoParameterID*> (recall->XgetFirstParameter());
    ASSERT_NE (bound, nullptr);
    EXPECT_EQ (bound->XgetModuleDefinitionName(), "CPU____0");

    // Refused on a bound key, a mini knob and a CAN control.
    EXPECT_FALSE (presetView->xcheckDropOkay (&presetDrag));
    // Both of these controls are new and unbound, so their refusal comes from their kind, unlike
    // that of the key above, which took the same preset a moment ago.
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
    // Paints the view directly into an 80 x 60 image at each call and reads one pixel near the
    // corner, so the result shows the binding state at that moment. The callers compare only red
    // against green, which leaves the exact shade of the wash free to change.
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

    // Mini type 1 is needed here: the target is a knob, and the default source with type 2 would
    // be refused.
    view->designThumb->itemDropped (widgetDrag ({ sourceView (Source { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 1 }) }));
    ASSERT_EQ (control->XgetParameterCount(), 1);
    const auto greenish = washOf();
    EXPECT_GT (greenish.getGreen(), greenish.getRed());

    view->XperformPopupAction (XGUIControlFixedPanelComponent::C_clearControlItem);
    EXPECT_EQ (control->XgetParameterCount(), 0);

    // The control is unbound again at this point, the state in which the first menu listed the
    // entry as "(off)". In control mode the entry has to be missing altogether, so the loop looks
    // for its number with no regard to the text after it.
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
    // release() gives the new recall parameter to the button; without a parameter the button would
    // have nothing to write to.
    button->XaddDSPParameter (XControlBaseComponent::XnewPresetRecallParameter().release());
    auto* view = place<XGUIControlPresetButtonComponent> (button, 10, 10, 120, 40);
    // The returned proxy records the values written, which lets the test tell a press from a
    // release and count what was sent.
    auto* proxy = operateOnline (*view, *button);
    // Bounds are used instead of an exact colour, so a slightly different red still counts as the
    // frame.
    const auto red = [] (juce::Colour c) { return c.getRed() > 0xE0 && c.getGreen() < 0x30 && c.getBlue() < 0x30; };

    // The button recalls preset 3. A displayed value of 2 is another preset and gives no frame,
    // while 3 equals presetID and turns the left edge at half height red.
    button->displayRawValue = 2;
    EXPECT_FALSE (red (TestImages::paintedImageOf (*view).getPixelAt (1, 20)));
    button->displayRawValue = 3;
    EXPECT_TRUE (red (TestImages::paintedImageOf (*view).getPixelAt (1, 20)));

    view->xcontrolMouseDown (WidgetFixtures::mouseEvent (*view, { 5.0f, 5.0f }, WidgetFixtures::leftButton));
    EXPECT_TRUE (view->pressed);
    EXPECT_TRUE (proxy->written.isEmpty());
    // A displayed value of 0 does not match preset 3, so the pressed picture is taken without the
    // red frame. Its pixel at the bottom centre is then compared with the same pixel after the
    // release.
    button->displayRawValue = 0;
    const auto covered = TestImages::paintedImageOf (*view).getPixelAt (60, 35);
    // The release lies at x = 500, far outside the 120 pixel wide button, and still sends the
    // preset once. Nothing was written at the press, so the single value 3 comes from this call.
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

//==============================================================================
namespace
{
    /** Items of a wall-controller panel (on the fixture's page), their label bitmaps and files. */
    class XGUIControlZorumComponentTest : public XGUIControlFixedPanelComponentsTest
    {
    protected:
        // Makes a new unbound item and returns the view with its model. The model is null if the
        // view could not be made or has another class, so testing the control alone covers both.
        std::pair<XGUIControlZorumComponent*, XControlZorumControlComponent*> item()
        {
            auto* view = panelControl<XControlZorumControlComponent, XGUIControlZorumComponent> (113003);
            return { view, dynamic_cast<XControlZorumControlComponent*> (view != nullptr ? view->model : nullptr) };
        }

        /** A label bitmap with the pixels of a rectangle set, as the device reads it. */
        static juce::MemoryBlock bitmapOf (juce::Rectangle<int> dark)
        {
            // The bitmap is 128 x 24 pixels with one bit each: 16 bytes a row times 24 rows gives
            // 384 bytes, all cleared at the start.
            juce::MemoryBlock bits (384, true);

            for (int r = dark.getY(); r < dark.getBottom(); ++r)
                for (int c = dark.getX(); c < dark.getRight(); ++c)
                    bits[(size_t) (r * 16 + c / 8)] |= (char) (0x80 >> (c % 8));

            return bits;
        }

        juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto file = folder.child (name);
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        bool setProperty (XGUIControlComponent& view, int property, const juce::var& value)
        {
            // The call works on a copy, so whatever it does to the value cannot reach the caller's
            // argument.
            juce::var v = value;
            return view.XupdatePropertyAttributes (property, v);
        }

        // Gives an empty string if no message box was requested, since back() must not be called
        // on an empty container.
        juce::String lastWarning() const { return boxes.requests.empty() ? juce::String() : boxes.requests.back().message; }
    };
}

TEST_F (XGUIControlZorumComponentTest, LabelsOfTenCharactersBecomeFullBitmapsAndLongerOnesAreRefused)
{
    auto [view, control] = item();
    ASSERT_NE (control, nullptr);
    control->labelImage = true;

    // Here literal is the number of the expected warning text and is read only for refused rows.
    // The accented text has ten characters in twenty bytes, so it is taken only if the limit
    // counts characters. Literal 473 is followed by the limit, "10".
    struct Case { juce::String text; bool taken; int literal; };
    const Case cases[] = {
        { "ABCDEFGHIJ", true, 0 },
        { "ABCDEFGHIJK", false, 473 },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8\xc3\xaa")), true, 0 },
        { "", false, 474 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Taken anew in each pass, because an accepted row changes both. The empty text in the
        // last row, for example, has to leave the accented label and its bitmap in place.
        const auto before = control->imageData;
        const auto label = control->label;
        EXPECT_EQ (setProperty (*view, 206, c.text), c.taken);

        if (c.taken)
        {
            EXPECT_EQ (control->label, c.text);
            EXPECT_EQ (control->imageData.getSize(), 384u);
        }
        else
        {
            EXPECT_EQ (control->label, label);
            EXPECT_EQ (control->imageData, before);
            EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (c.literal) + (c.literal == 473 ? "10" : ""));
        }
    }

    // A wide text is black on white across the whole width: every byte column holds a dark bit.
    juce::MemoryBlock wide;
    XGUIControlZorumComponent::xconvertPNGImageFromLabel ("MMMMMMMMMM", wide);
    ASSERT_EQ (wide.getSize(), 384u);

    // Each of the 16 byte columns covers 8 pixels over 24 rows, and one set bit anywhere in it is
    // enough. A text drawn too narrow or shifted to one side would leave a column at the edge
    // empty.
    for (int column = 0; column < 16; ++column)
    {
        bool any = false;

        for (int row = 0; row < 24; ++row)
            any = any || wide[(size_t) (row * 16 + column)] != 0;

        EXPECT_TRUE (any) << column;
    }

    // Darkness: the brightest component under half, alpha not looked at.
    EXPECT_TRUE (XGUIControlZorumComponent::XisDarkPixel (juce::Colour (0x00000000)));
    EXPECT_TRUE (XGUIControlZorumComponent::XisDarkPixel (juce::Colour (0xFF7F7F7F)));
    EXPECT_FALSE (XGUIControlZorumComponent::XisDarkPixel (juce::Colour (0xFF008000)));
    EXPECT_FALSE (XGUIControlZorumComponent::XisDarkPixel (juce::Colour (0x00FFFFFF)));
}

TEST_F (XGUIControlZorumComponentTest, ImageFilesAreCentredIntoTheBitmapWithinTheirLimits)
{
    auto [view, control] = item();
    ASSERT_NE (control, nullptr);
    control->labelImage = true;
    // Placing the item may have marked the project already, so the mark is cleared to make sure
    // that the later check sees the effect of loading a picture.
    clearModified (control);

    // Golden bitmaps: a full picture fills every bit; a 100 x 10 one sits at column 14, row 7.
    const auto full = writeFile ("full.png", WidgetFixtures::pngOf (128, 24, juce::Colours::black));
    ASSERT_TRUE (setProperty (*view, 207, full.getFullPathName()));
    EXPECT_EQ (control->imageData, bitmapOf ({ 0, 0, 128, 24 }));
    EXPECT_EQ (control->imageName, full.getFullPathName());
    EXPECT_TRUE (project->modified);

    // The spare space is halved on each axis: (128 - 100) / 2 = 14 and (24 - 10) / 2 = 7. The
    // exact comparison also proves that the bits of the full picture loaded before are gone.
    const auto small = writeFile ("small.png", WidgetFixtures::pngOf (100, 10, juce::Colours::black));
    ASSERT_TRUE (setProperty (*view, 207, small.getFullPathName()));
    EXPECT_EQ (control->imageData, bitmapOf ({ 14, 7, 100, 10 }));

    // A cleared picture counts as dark; a white one sets nothing.
    const auto clear = writeFile ("clear.png", WidgetFixtures::pngOf (8, 2, juce::Colours::transparentBlack));
    // An 8 x 2 picture lands at (128 - 8) / 2 = 60 and (24 - 2) / 2 = 11.
    ASSERT_TRUE (setProperty (*view, 207, clear.getFullPathName()));
    EXPECT_EQ (control->imageData, bitmapOf ({ 60, 11, 8, 2 }));

    // Refused, with the bitmap and the name kept: too large pictures, files over 2 MiB, and
    // names that are no file (missing, relative, a folder).
    const auto kept = control->imageData;
    const auto sizeWarning = XLiteral::XgetLiteral (476) + "128 X 24";
    // The same block serves both files, so the order matters: limit.png is written at exactly
    // 2097152 bytes, and only then does the extra byte make over.png one byte too large.
    juce::MemoryBlock limit (2097152, true);
    const auto atLimit = writeFile ("limit.png", limit);
    limit.append ("x", 1);
    const auto overLimit = writeFile ("over.png", limit);

    struct Case { juce::String name; juce::String warning; };
    // The two pictures each exceed one limit by a single pixel. "small.png" does exist in the test
    // folder, so its refusal shows that a bare name is not looked up there. The size warning ends
    // with the real byte count, 2097153.
    const Case cases[] = {
        { writeFile ("wide.png", WidgetFixtures::pngOf (129, 24, juce::Colours::black)).getFullPathName(), sizeWarning },
        { writeFile ("tall.png", WidgetFixtures::pngOf (128, 25, juce::Colours::black)).getFullPathName(), sizeWarning },
        { overLimit.getFullPathName(), XLiteral::XgetLiteral (81) + "2097153" },
        { folder.child ("missing.png").getFullPathName(), XLiteral::XgetLiteral (80) + folder.child ("missing.png").getFullPathName() },
        { "small.png", XLiteral::XgetLiteral (80) + "small.png" },
        { "../small.png", XLiteral::XgetLiteral (80) + "../small.png" },
        { folder.get().getFullPathName(), XLiteral::XgetLiteral (80) + folder.get().getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (setProperty (*view, 207, c.name));
        EXPECT_EQ (lastWarning(), c.warning);
        EXPECT_EQ (control->imageData, kept);
        // The name is still that of the last picture accepted, so name and bitmap keep belonging
        // together after a refusal.
        EXPECT_EQ (control->imageName, clear.getFullPathName());
    }

    // Exactly 2 MiB passes the size test; bytes that are no picture give a clear bitmap.
    ASSERT_TRUE (setProperty (*view, 207, atLimit.getFullPathName()));
    EXPECT_EQ (control->imageData, juce::MemoryBlock (384, true));

    // Clearing the name empties the bitmap; clearing it again finds nothing to clear.
    EXPECT_TRUE (setProperty (*view, 207, juce::String()));
    EXPECT_TRUE (control->imageData.isEmpty());
    EXPECT_TRUE (control->imageName.isEmpty());
    EXPECT_FALSE (setProperty (*view, 207, juce::String()));
    EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (80));
}

TEST_F (XGUIControlZorumComponentTest, PropertyRowsFollowTheBitmapSwitch)
{
    auto [view, control] = item();
    ASSERT_NE (control, nullptr);
    control->label = "Lights";

    // Loads a new property list at each call, so rows from an earlier state cannot linger. The
    // capture view = view is needed because view is a structured binding, which C++17 does not
    // allow a lambda to capture directly.
    const auto rows = [&, view = view] (bool editing, bool layout)
    {
        XPropertyDataList list;
        EXPECT_TRUE (view->XloadPropertyAttributes (list, editing, layout));
        return list;
    };

    auto text = rows (true, true);
    // With the bitmap switch off, the label is offered as plain text under 33 and the bitmap text
    // row 206 is left out.
    EXPECT_TRUE (text.XgetPropertyData (205).present);
    EXPECT_FALSE ((bool) text.XgetPropertyData (205).value);
    EXPECT_EQ (text.XgetPropertyData (33).value.toString(), "Lights");
    EXPECT_FALSE (text.XgetPropertyData (206).present);
    EXPECT_FALSE (text.XgetPropertyData (205).readOnly);

    clearModified (control);
    // The switch is off already, so setting it to false reports no change; the next line shows
    // that a real change is reported and marks the project.
    EXPECT_FALSE (setProperty (*view, 205, false)) << "unchanged";
    EXPECT_TRUE (setProperty (*view, 205, true));
    EXPECT_TRUE (control->labelImage);
    EXPECT_TRUE (project->modified);

    // The layout argument is false this time. The rows are still listed, but the switch and the
    // label text become read-only.
    auto bitmap = rows (true, false);
    EXPECT_EQ (bitmap.XgetPropertyData (206).value.toString(), "Lights");
    EXPECT_TRUE (bitmap.XgetPropertyData (207).present);
    EXPECT_TRUE (bitmap.XgetPropertyData (205).readOnly);
    EXPECT_TRUE (bitmap.XgetPropertyData (206).readOnly);
}

TEST_F (XGUIControlZorumComponentTest, TheFirstDropDecidesTheItemsKindAndClearControlUndoesIt)
{
    // A colour toggle button: an on/off switch.
    auto [toggleView, toggle] = item();
    toggleView->designThumb->itemDropped (widgetDrag ({ sourceView (Source { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 2, 0, 0, 5 }) }));
    EXPECT_EQ (toggle->actionType, 1);
    EXPECT_EQ (toggle->actionValue, -1);
    EXPECT_EQ (toggle->XgetParameterCount(), 1);

    // A push button with action value 3: an action key sending 3.
    auto* push = sourceView (Source { QUELTO_CONTROL_DSP, QUELTO_DSP_VARNEL, 2, 0, 0, 1 });
    // The value has to be on the push button before the drop, because the item takes it over at
    // that moment.
    push->XgetControlModel()->actionValue = 3;
    auto [actionView, action] = item();
    actionView->designThumb->itemDropped (widgetDrag ({ push }));
    EXPECT_EQ (action->actionType, 2);
    EXPECT_EQ (action->actionValue, 3);

    // A slider (any other widget): a slider; a dissimilar parameter is refused afterwards.
    auto [sliderView, slider] = item();
    sliderView->designThumb->itemDropped (widgetDrag ({ sourceView (Source {}) }));
    EXPECT_EQ (slider->actionType, 3);
    // The slider is bound to parameter 0, so a widget on parameter 1 of the same module type is
    // refused, while another one on parameter 0 is still accepted.
    EXPECT_FALSE (accepts (*sliderView, { sourceView (Source { QUELTO_CONTROL_DSP, QUELTO_DSP_PELORAND, 2, 1 }) }));
    EXPECT_TRUE (accepts (*sliderView, { sourceView (Source {}) }));

    // An option dial of the generic protocol: a list of the dial's options.
    auto* dialView = sourceView (Source { QUELTO_CONTROL_GENERIC });
    auto* dial = dynamic_cast<XControlDialComponent*> (dialView->XgetControlModel());
    dial->dialType = 7;
    // The comma inside the quotes does not split the option: the text yields three options, and
    // the third keeps its quotes.
    dial->optionLabel = "Low,Mid,'High, loud'";
    auto [listView, list] = item();
    list->nonControllable = true;
    // The flag was changed on the model behind the view's back, so the view reads the model again
    // before it is asked about the drag.
    listView->XobtainDataFromModel();
    ASSERT_TRUE (accepts (*listView, { dialView })) << "a non-controllable item still takes drops";
    listView->designThumb->itemDropped (widgetDrag ({ dialView }));
    EXPECT_EQ (list->actionType, 4);
    EXPECT_EQ (list->options, juce::StringArray ({ "Low", "Mid", "'High, loud'" }));

    // A project preset on an unbound item: an action key recalling it on every unit.
    XProjectPreset preset;
    preset.presetID = 12;
    XDragAndDropData presetDrag (QUELTO_DRAG_PRESET, &preset);
    auto [presetView, recall] = item();
    ASSERT_TRUE (presetView->xcheckDropOkay (&presetDrag));
    ASSERT_TRUE (presetView->xperformDrop (&presetDrag));
    EXPECT_EQ (recall->actionType, 2);
    EXPECT_EQ (recall->actionValue, 12);
    EXPECT_TRUE (recall->toAllDevices);
    EXPECT_FALSE (presetView->xcheckDropOkay (&presetDrag)) << "refused once bound";

    // "Clear Control": greyed while unbound, absent in operation; it resets item 5 completely.
    toggle->controllerID = 4;
    toggle->advanceOnly = true;
    juce::PopupMenu menu;
    toggleView->XpreparePopup (&menu);
    EXPECT_TRUE (TestMenus::describe (menu).contains ("90 " + XLabelText::XgetLabel (283)));
    toggleView->XperformPopupAction (XGUIControlComponent::C_clearControlItem);
    EXPECT_EQ (toggle->XgetParameterCount(), 0);
    EXPECT_EQ (toggle->label, "Item 5");
    EXPECT_EQ (toggle->actionType, 0);
    EXPECT_FALSE (toggle->advanceOnly);
    EXPECT_FALSE (toggle->toAllDevices);
    EXPECT_EQ (toggle->actionValue, -1);
    // The range is opened as wide as it goes. The lower end is the negated maximum, one above the
    // smallest int, so both ends have the same size.
    EXPECT_EQ (toggle->controlMax, 2147483647);
    EXPECT_EQ (toggle->controlMin, -2147483647);
    EXPECT_EQ (toggle->controlStep, 2147483647);
    juce::PopupMenu unbound;
    toggleView->XpreparePopup (&unbound);
    EXPECT_TRUE (TestMenus::describe (unbound).contains ("90 " + XLabelText::XgetLabel (283) + " (off)"));
    toggleView->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    juce::PopupMenu operating;
    toggleView->XpreparePopup (&operating);

    for (auto& line : TestMenus::describe (operating))
        EXPECT_FALSE (line.startsWith ("90 ")) << line;
}

TEST_F (XGUIControlZorumComponentTest, TheMockUpShowsTheKindAndTheLabelBitmap)
{
    auto [view, control] = item();
    ASSERT_NE (control, nullptr);
    control->label = "Zone";
    const juce::Colour paleGreen (0xFF98FB98), lightGrey (0xFFD3D3D3), darkGrey (0xFF555555);
    view->setSize (200, 60);
    // Paints the view anew at each call, so a change made directly to the model shows in the next
    // image. Both lambdas rename view in their captures because it is a structured binding.
    const auto paint = [&, view = view] { return TestImages::paintInto (200, 60, [view = view] (juce::Graphics& g) { view->paint (g); }); };

    // Points inside each kind's shapes (the lower half starts at 30) and clear of their texts.
    struct Case { int type; juce::Point<int> at; juce::Colour colour; };
    // Kinds 9 and -1 are not among those a drop sets, and they show the same light grey as kind 0.
    // The other kinds are told apart mostly by points in the lower half, where their mock-up
    // controls are drawn.
    const Case cases[] = {
        { 0, { 4, 4 }, lightGrey },   { 9, { 4, 4 }, lightGrey },   { -1, { 4, 55 }, lightGrey },
        { 1, { 4, 25 }, paleGreen },  { 1, { 79, 33 }, juce::Colours::white }, { 1, { 96, 33 }, lightGrey },
        { 2, { 96, 32 }, lightGrey }, { 2, { 140, 45 }, paleGreen },
        { 3, { 150, 45 }, darkGrey }, { 3, { 14, 34 }, juce::Colours::white },
        { 4, { 96, 32 }, lightGrey }, { 5, { 95, 32 }, lightGrey },  { 5, { 50, 45 }, paleGreen },
    };

    for (const auto& c : cases)
    {
        control->actionType = c.type;
        EXPECT_EQ (paint().getPixelAt (c.at.x, c.at.y), c.colour) << "type " << c.type << " at " << c.at.toString();
    }

    // The bitmap label, pixel for pixel from the corner; a short one draws only what it holds.
    control->actionType = 2;
    control->labelImage = true;
    // One bit is set, in byte 12 * 16 + 7 = 199 with mask 0x08. The neighbour at x = 61 stays pale
    // green, so clear bits leave the background visible and are not painted white.
    control->imageData = bitmapOf ({ 60, 12, 1, 1 });
    auto image = paint();
    EXPECT_EQ (image.getPixelAt (60, 12), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (61, 12), paleGreen);

    auto shortBitmap = bitmapOf ({ 6, 5, 1, 1 });
    // This sets the bit for column 40 in row 5, in byte 85. Cutting the block to 81 bytes then
    // drops it but keeps byte 80, which holds the pixel at (6, 5), so the data ends in the middle
    // of a row.
    shortBitmap[(size_t) (5 * 16 + 40 / 8)] = (char) 0x80;
    shortBitmap.setSize (5 * 16 + 1);
    control->imageData = shortBitmap;
    image = paint();
    EXPECT_EQ (image.getPixelAt (6, 5), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (40, 5), paleGreen) << "a bit past the data is never read";

    // Without data the text is drawn instead; the factory builds the view for its ID.
    control->imageData.reset();
    image = paint();
    EXPECT_TRUE (TestImages::hasPixel (image, [] (juce::Colour c) { return c.getBrightness() < 0.25f; }, { 5, 3, 40, 20 }));
    auto built = XObjectFactory::XcreateOwned<XGUIControlZorumComponent> (501319, nullptr, static_cast<XBaseObject*> (control));
    EXPECT_NE (built, nullptr);
}
