/*
 * Checks how a dial view lays out its children, turns drags, clicks, typed text and list choices
 * into parameter values, and shows the values that come back. operatedDial builds a control, its
 * view and a recording proxy, and leaves the fixture pointing at that newest set. A gesture enters
 * through act, a mouse event or a child component, and takeSent then reads what reached the proxy;
 * report goes the other way, from proxy to control. The record is shared by all steps of a test,
 * so setup that sets a value is followed by takeSent before the gesture under test. Expected
 * numbers follow from the view's size, the font and the parameter's range, so changing one of
 * these changes them.
 */
#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlDialComponent.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlDialComponent.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace WF = WidgetFixtures;

namespace
{
    // takeSent and report use the proxy without a null check, so a test calls operatedDial before
    // either of them.
    class XGUIControlDialComponentTest : public WidgetFixtures::WidgetTest
    {
    protected:
        /** A dial of a style bound to a parameter of the test module, operating online, with a
            recording proxy taking what it sends (parameter 9: -200..200 step 1). */
        XGUIControlDialComponent* operatedDial (int style, int parameterID = 9, int w = 80, int h = 120,
                                                std::function<void (XControlDialComponent&)> prepare = {})
        {
            control = addControl<XControlDialComponent> (112000);
            bindTest (*control, parameterID);
            control->dialType = style;
            control->fontSize = 10;

            // Runs after the binding and the default style, so what it assigns wins over them, and
            // before the view is placed, so the view is built from the final settings.
            if (prepare)
                prepare (*control);

            auto* view = place<XGUIControlDialComponent> (control, 10, 10, w, h);
            proxy = operateOnline (*view, *control);
            return view;
        }

        /** The values the proxy was given, oldest first, and forgets them. */
        juce::String takeSent()
        {
            // An empty record gives "", which is how the tests state that nothing was sent. Three
            // writes of 0, 200 and -200 give "0 200 -200".
            juce::StringArray values;

            for (auto& v : proxy->written)
                values.add (v.toString());

            proxy->written.clear();
            return values.joinIntoString (" ");
        }

        /** A value the unit reports for the dial's parameter, as it reaches the control through
            its proxy (the proxy online, its value valid). */
        void report (int value)
        {
            // The proxy is online and holds a valid value before the control hears of it. The
            // listener callback is called directly, so the control has handled the value when this
            // returns, with no message loop to run.
            juce::var reported (value);
            proxy->XsetProxyOnlineStatus (true);
            proxy->XupdateUIObject (reported);
            proxy->XsetValueValid();
            control->changeListenerCallback (proxy);
        }

        // dx and dy are the whole offset since the press, not the step since the last drag. The
        // call goes straight to the view, so no thumb mouse handling takes part.
        static void act (XGUIControlDialComponent& view, QueltoThumbType type, QueltoThumbAction action, double dx = 0, double dy = 0)
        {
            view.XperformThumbAction (type, action, dx, dy, 1);
        }

        // Each entry is "text=id", so one comparison covers both what the user reads and the id
        // that a choice is worked out from.
        static juce::StringArray itemsOf (juce::ComboBox& box)
        {
            juce::StringArray items;

            for (int i = 0; i < box.getNumItems(); ++i)
                items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

            return items;
        }

        /** A text typed into the value label, in the label's order: the editor shown, hidden,
            then the changed text. */
        static void typeInto (XGUIControlDialComponent& view, const juce::String& text)
        {
            // The label must exist, so styles without one cannot be used here. A juce::Label
            // notifies its listeners only when the text differs from what it holds; typing the
            // text already shown would test nothing.
            auto& label = *view.valueLabel;
            juce::TextEditor editor;
            view.editorShown (&label, editor);
            view.editorHidden (&label, editor);
            label.setText (text, juce::sendNotificationSync);
        }

        // Each operatedDial call points both at the new dial. After a second call in one test,
        // control, takeSent and report no longer concern the first view.
        XControlDialComponent* control = nullptr;
        PanelFixtures::PanelRecordingDSPProxy* proxy = nullptr;
    };
}

TEST_F (XGUIControlDialComponentTest, SliderKnobsFollowTheValueAndDragsPinToTheLimits)
{
    // 80 x 120, font 10: label height 15, track (3, 3, 74, 102), knob 44 x 30 at x 18.
    auto* view = operatedDial (2);
    ASSERT_NE (view->mainThumb, nullptr);
    // The y is masked because it follows the value. The x centres the knob: (80 - 44) / 2 = 18.
    EXPECT_EQ (view->thumbBounds.withY (0), juce::Rectangle<int> (18, 0, 44, 30));

    control->XupdateNetworkDSPValue (200);
    // The bounds are read after a paint, so that the knob has taken up the place for the new
    // value.
    TestImages::paintedImageOf (*view);
    EXPECT_EQ (view->mainThumb->getBounds(), juce::Rectangle<int> (18, 3, 44, 30));
    control->XupdateNetworkDSPValue (-200);
    TestImages::paintedImageOf (*view);
    // The knob's top stops at 75, so its bottom edge meets the track's bottom at 105.
    EXPECT_EQ (view->mainThumb->getY(), 3 + 102 - 30);
    takeSent();

    // From the minimum: half the knob's travel (72) up gives the middle, 1000 pixels either way
    // pin to the limits; the release sends nothing.
    act (*view, QUELTO_THUMB_VERTICAL_SLIDER, QUELTO_THUMB_PRESS);
    // 36 of 72 pixels is half of the 400 range: -200 + 200 = 0.
    act (*view, QUELTO_THUMB_VERTICAL_SLIDER, QUELTO_THUMB_DRAG, 0, -36);
    act (*view, QUELTO_THUMB_VERTICAL_SLIDER, QUELTO_THUMB_DRAG, 0, -1000);
    act (*view, QUELTO_THUMB_VERTICAL_SLIDER, QUELTO_THUMB_DRAG, 0, 1000);
    act (*view, QUELTO_THUMB_VERTICAL_SLIDER, QUELTO_THUMB_RELEASE);
    EXPECT_EQ (takeSent(), "0 200 -200");
    EXPECT_FALSE (view->dragging);

    // Horizontal: rightwards raises; 80 x 60 gives track (3, 3, 74, 42), knob 29 wide.
    auto* horizontal = operatedDial (3, 9, 80, 60);
    // The y is fixed here and the x follows the value. The knob is 36 high and centred in the
    // track: 3 + (42 - 36) / 2 = 6.
    EXPECT_EQ (horizontal->thumbBounds.withX (0), juce::Rectangle<int> (0, 6, 29, 36));
    control->XupdateNetworkDSPValue (-200);
    takeSent();
    TestImages::paintedImageOf (*horizontal);
    act (*horizontal, QUELTO_THUMB_HORIZONTAL_SLIDER, QUELTO_THUMB_PRESS);
    // At the minimum the knob sits at the track's left edge, so the drag starts from x 3.
    EXPECT_EQ (horizontal->dragOrigin.x, 3);
    // The travel is 74 - 29 = 45 pixels, so 45 covers the whole range and gives 200. The next
    // offset, -5, counts from the press and pins to -200; counted from the last position it would
    // give about 156.
    act (*horizontal, QUELTO_THUMB_HORIZONTAL_SLIDER, QUELTO_THUMB_DRAG, 45, 0);
    act (*horizontal, QUELTO_THUMB_HORIZONTAL_SLIDER, QUELTO_THUMB_DRAG, -5, 0);
    EXPECT_EQ (takeSent(), "200 -200");
}

TEST_F (XGUIControlDialComponentTest, RoundDialsSweepTheRangeOverTheTrackHeightClockwise)
{
    // The ratio runs against the value: 1 at the minimum and 0 at the maximum.
    auto* view = operatedDial (1);
    control->XupdateNetworkDSPValue (-200);
    TestImages::paintedImageOf (*view);
    EXPECT_FLOAT_EQ (view->mainThumb->positionRatio, 1.0f); // the dot at the lower left
    takeSent();

    // The full range takes the track height of 102 pixels, so 51 up from -200 gives 0 and 102
    // gives 200. The release adds no third value.
    act (*view, QUELTO_THUMB_ROUND_DIAL, QUELTO_THUMB_PRESS);
    act (*view, QUELTO_THUMB_ROUND_DIAL, QUELTO_THUMB_DRAG, 0, -51);
    act (*view, QUELTO_THUMB_ROUND_DIAL, QUELTO_THUMB_DRAG, 0, -102);
    act (*view, QUELTO_THUMB_ROUND_DIAL, QUELTO_THUMB_RELEASE);
    EXPECT_EQ (takeSent(), "0 200");
    TestImages::paintedImageOf (*view);
    EXPECT_FLOAT_EQ (view->mainThumb->positionRatio, 0.0f); // the lower right

    // The text dial's level line and the compact dial's bar.
    auto* text = operatedDial (4);
    control->XupdateNetworkDSPValue (-200);
    takeSent();
    act (*text, QUELTO_THUMB_TEXT_DIAL_LEVEL, QUELTO_THUMB_PRESS);
    // The line is 2 pixels thick in an area of 120 - 6 = 114, which leaves 112 of travel. Half of
    // that, 56 up, goes from -200 to 0.
    act (*text, QUELTO_THUMB_TEXT_DIAL_LEVEL, QUELTO_THUMB_DRAG, 0, -(114 - 2) / 2.0);
    EXPECT_EQ (takeSent(), "0");

    auto* compact = operatedDial (8);
    control->XupdateNetworkDSPValue (0);
    takeSent();
    act (*compact, QUELTO_THUMB_COMPACT_DIAL_BAR, QUELTO_THUMB_PRESS);
    // The bar is 80 - 6 = 74 wide, so the value 0, halfway through the range, starts the drag at
    // 37. Another 37 to the right reaches the end and gives 200.
    EXPECT_EQ (compact->dragOrigin.x, 37);
    act (*compact, QUELTO_THUMB_COMPACT_DIAL_BAR, QUELTO_THUMB_DRAG, 37, 0);
    EXPECT_EQ (takeSent(), "200");
}

TEST_F (XGUIControlDialComponentTest, StylesLayTheirChildrenOut)
{
    // 100 x 80, font 10 (label height 15).
    struct Case { int style; juce::StringArray expected; };
    // Entries are name, x, y, width and height, with a star for a coordinate that follows the
    // value. Style 6 shows the sums: the inner 94 x 74 splits into rows of 51 and 23, the upper
    // one into 18 + 58 + 18, the lower into three buttons of 94 / 3 = 31. Style 12 has none of
    // these children.
    const Case cases[] = {
        { 1, { "thumb 3 3 62 62", "label 0 65 100 15" } },
        { 2, { "thumb 18 * 64 44", "label 0 65 100 15" } },
        { 3, { "thumb * 6 43 56", "label 0 65 100 15" } },
        { 4, { "thumb 87 3 10 74", "label 3 3 84 74" } },
        { 5, { "up 3 3 18 74", "down 79 3 18 74", "label 21 3 58 74" } },
        { 6, { "up 3 3 18 51", "down 79 3 18 51", "1x 3 54 31 23", "5x 34 54 31 23", "10x 65 54 31 23", "label 21 3 58 51" } },
        { 7, { "box 3 3 94 74" } },
        { 8, { "bar 3 3 94 74", "label 3 3 94 74" } },
        { 12, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        auto* view = operatedDial (c.style, 5, 100, 80);
        juce::StringArray laidOut;
        // Absent children add no entry, so the comparison also fails when a style creates a child
        // too many or too few.
        const auto add = [&laidOut] (const char* name, juce::Component* child, bool anyX = false, bool anyY = false)
        {
            if (child != nullptr)
                laidOut.add (juce::String (name) + " " + (anyX ? "*" : juce::String (child->getX())) + " "
                             + (anyY ? "*" : juce::String (child->getY())) + " " + juce::String (child->getWidth()) + " "
                             + juce::String (child->getHeight()));
        };

        // A horizontal slider's x and a vertical slider's y depend on the current value, which
        // this test does not set.
        add ("thumb", view->mainThumb.get(), c.style == 3, c.style == 2);
        add ("up", view->stepUpThumb.get());
        add ("down", view->stepDownThumb.get());
        add ("1x", view->scale1xThumb.get());
        add ("5x", view->scale5xThumb.get());
        add ("10x", view->scale10xThumb.get());
        add ("box", view->optionBox.get());
        add ("bar", view->compactThumb.get());
        add ("label", view->valueLabel.get());
        EXPECT_EQ (laidOut, c.expected);
    }
}

TEST_F (XGUIControlDialComponentTest, OptionBoxesListTheValuesUpTo501AndSendTheChoice)
{
    // Unbound dials: the control's own limits.
    struct Case { int maximum, minimum, step; int count; juce::String first, last; };
    // The count is (maximum - minimum) / step + 1. For 0 to 1000 by 1 that is 1001, over the
    // limit, so a heading and the first 501 values remain: 502 items ending at 500. By 2 it is
    // exactly 501 and fits without a heading. Ids are the position plus one, as 0 would mean no
    // selection in a juce::ComboBox.
    const Case cases[] = {
        { 100, 0, 1, 101, "0=1", "100=101" },
        { 1000, 0, 1, 502, "Too many items=-99999999", "500=501" },
        { 1000, 0, 2, 501, "0=1", "1000=1001" },
        { 5, 5, 1, 1, "5=1", "5=1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.maximum) + "/" + juce::String (c.minimum) + "/" + juce::String (c.step));
        auto* dial = addControl<XControlDialComponent> (112000);
        dial->dialType = 7;
        dial->controlMax = c.maximum;
        dial->controlMin = c.minimum;
        dial->controlStep = c.step;
        auto* view = place<XGUIControlDialComponent> (dial, 10, 10, 100, 30);
        ASSERT_NE (view->optionBox, nullptr);
        const auto items = itemsOf (*view->optionBox);
        EXPECT_EQ (items.size(), c.count);
        EXPECT_EQ (items[0], c.first);
        EXPECT_EQ (items[items.size() - 1], c.last);
    }

    // Bound to the three-way mode: its texts; a choice sends its value, the heading nothing.
    auto* view = operatedDial (7, 5, 100, 30);
    EXPECT_EQ (itemsOf (*view->optionBox), juce::StringArray ({ "Off=1", "Low=2", "High=3" }));
    // The value sent is one less than the id here: id 3 sends 2 and id 1 sends 0.
    view->optionBox->setSelectedId (3, juce::sendNotificationSync);
    view->optionBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (takeSent(), "2 0");

    // The unit's value picks the item, without sending it back.
    report (1);
    // The same mapping backwards: value 1 selects id 2.
    EXPECT_EQ (view->optionBox->getSelectedId(), 2);
    EXPECT_EQ (takeSent(), "");
}

TEST_F (XGUIControlDialComponentTest, OptionLabelsNameTheFirstItemsAndARefreshRebuildsThem)
{
    // The limits replace the parameter's -200..200, which leaves five values for three labels.
    auto* view = operatedDial (7, 9, 100, 30, [] (XControlDialComponent& d)
    {
        d.controlMin = 0;
        d.controlMax = 4;
        d.optionLabel = "Red,'Deep, Blue',Green";
    });
    auto items = itemsOf (*view->optionBox);
    ASSERT_EQ (items.size(), 5);
    EXPECT_EQ (items[0], "Red=1");
    // The quotes keep the comma from splitting the label, and they stay in the item's text.
    EXPECT_EQ (items[1], "'Deep, Blue'=2");
    EXPECT_EQ (items[2], "Green=3");
    // Values beyond the last label fall back to the control's own display text.
    EXPECT_EQ (items[3], control->XgetDSPDisplayStirngFromDisplayRawValue (3) + "=4");
    EXPECT_EQ (items[4], control->XgetDSPDisplayStirngFromDisplayRawValue (4) + "=5");

    control->optionLabel = "Up,Down";
    // The new labels reach the box through this refresh. The third item must lose "Green", since
    // the new list has two entries.
    view->XobtainDataFromModel();
    items = itemsOf (*view->optionBox);
    EXPECT_EQ (items[0], "Up=1");
    EXPECT_EQ (items[1], "Down=2");
    EXPECT_EQ (items[2], control->XgetDSPDisplayStirngFromDisplayRawValue (2) + "=3");
}

TEST_F (XGUIControlDialComponentTest, StepButtonsAddTheirScaledStepUpToTheLimits)
{
    // Parameter 2: 0..100 step 5. The real buttons: a left press on the thumb.
    auto* view = operatedDial (6, 2, 100, 80);
    control->XupdateNetworkDSPValue (0);
    takeSent();
    // Press and release at the same point make a plain click, which goes through the thumb's own
    // mouse handling, unlike act.
    const auto press = [] (XControlSliderThumb& t)
    {
        t.mouseDown (WF::mouseEvent (t, { 2, 2 }, WF::leftButton));
        t.mouseUp (WF::mouseEvent (t, { 2, 2 }, WF::leftButton));
    };

    // The 1x scale is active from the start, so the first click adds one plain step of 5.
    EXPECT_TRUE (view->scale1xThumb->scaleSelected);
    press (*view->stepUpThumb);
    EXPECT_EQ (takeSent(), "5");
    press (*view->scale10xThumb);
    EXPECT_EQ (view->stepScale, 10);
    // The scale buttons exclude each other: choosing one clears the mark on the former.
    EXPECT_FALSE (view->scale1xThumb->scaleSelected);
    EXPECT_TRUE (view->scale10xThumb->scaleSelected);

    // At 10x a click adds 50: 5 becomes 55, then 105 is pinned to 100, and the third click changes
    // nothing. At 5x the step down is 25, giving 75.
    for (int i = 0; i < 3; ++i)
        press (*view->stepUpThumb);

    press (*view->scale5xThumb);
    press (*view->stepDownThumb);
    EXPECT_EQ (takeSent(), "55 100 75"); // a press at the maximum sends nothing
}

TEST_F (XGUIControlDialComponentTest, TypedNumbersAreConvertedAndOtherTextsRestoreTheValue)
{
    // Parameter 1: -100.0..100.0 dB in tenths.
    auto* view = operatedDial (2, 1);
    control->XupdateNetworkDSPValue (0);
    takeSent();
    ASSERT_NE (view->valueLabel, nullptr);
    EXPECT_TRUE (view->valueLabel->isEditableOnDoubleClick());
    EXPECT_FALSE (view->valueLabel->isEditableOnSingleClick());

    typeInto (*view, "12.5");
    // The text is read in display units and sent in raw tenths: 12.5 becomes 125.
    EXPECT_EQ (takeSent(), "125");
    EXPECT_EQ (view->valueLabel->getText(), control->XgetDisplayString());
    // The label shows the control's formatted text afterwards, not the characters typed.
    EXPECT_NE (view->valueLabel->getText(), "12.5");
    const auto shown = view->valueLabel->getText();

    // A leading number is not enough; the whole text must be a number, or the former text returns.
    typeInto (*view, "12abc");
    EXPECT_EQ (takeSent(), "");
    EXPECT_EQ (view->valueLabel->getText(), shown);

    // A number beyond the limits is refused, whereas a drag beyond them is pinned.
    typeInto (*view, "5000");
    EXPECT_EQ (takeSent(), "");
    EXPECT_EQ (view->valueLabel->getText(), shown);

    // No typing when the control says so.
    control->noTextInput = true;
    // The label picks up the changed setting at this refresh.
    view->XobtainDataFromModel();
    EXPECT_FALSE (view->valueLabel->isEditableOnDoubleClick());
}

TEST_F (XGUIControlDialComponentTest, EndLabelsShowOnlyAtTheirEnd)
{
    auto* view = operatedDial (2, 9, 80, 120, [] (XControlDialComponent& d)
    {
        d.maxLabel = "Full";
        d.minLabel = "Off";
    });

    struct Case { int value; juce::String text; };

    // 199 is one step below the maximum and must still show its value, so the label belongs to the
    // exact limit. An empty text in a case stands for the control's normal display string.
    for (const auto& c : { Case { 200, "Full" }, Case { -200, "Off" }, Case { 0, {} }, Case { 199, {} } })
    {
        report (c.value);
        EXPECT_EQ (view->valueLabel->getText(), c.text.isNotEmpty() ? c.text : control->XgetDisplayString()) << c.value;
    }
}

TEST_F (XGUIControlDialComponentTest, RadioButtonsWriteTheirValueAndShowWhetherItIsOn)
{
    // Parameter 5: 0..2; the radio stands for 2.
    auto* view = operatedDial (12, 5, 80, 40, [] (XControlDialComponent& d)
    {
        d.actionValue = 2;
        d.radioLabel = "High";
        d.objectColourName = "white";
    });
    report (0);
    // One pixel near the left edge, at half height, is compared between the off and on states, so
    // the test depends on no exact colour.
    const auto brightness = [view] { return TestImages::paintedImageOf (*view).getPixelAt (5, 20).getBrightness(); };
    const float off = brightness();

    view->mouseDown (WF::mouseEvent (*view, { 5, 20 }, WF::leftButton));
    EXPECT_TRUE (view->pressed);
    view->mouseUp (WF::mouseEvent (*view, { 5, 20 }, WF::leftButton));
    EXPECT_EQ (takeSent(), "2");
    // The lit look is checked after the unit has reported the value 2, the one this radio stands
    // for.
    report (2);
    EXPECT_GT (brightness(), off + 0.1f);

    // Not controllable: no pressed look and nothing written.
    control->nonControllable = true;
    view->XobtainDataFromModel();
    // Goes back to a value other than the radio's own, so a write of 2 would be a real change.
    report (0);
    view->mouseDown (WF::mouseEvent (*view, { 5, 20 }, WF::leftButton));
    EXPECT_FALSE (view->pressed);
    view->mouseUp (WF::mouseEvent (*view, { 5, 20 }, WF::leftButton));
    EXPECT_EQ (takeSent(), "");
}

TEST_F (XGUIControlDialComponentTest, AnEmptyRangeMapsEveryGestureToItsOneValue)
{
    // With minimum and maximum both 50 the range is zero, so a position worked out by dividing by
    // the range needs its own case. Painting and dragging both go through that mapping.
    for (int style : { 1, 2, 3, 4, 8 })
    {
        SCOPED_TRACE (style);
        auto* view = operatedDial (style, 9, 80, 120, [] (XControlDialComponent& d) { d.controlMin = d.controlMax = 50; });
        TestImages::paintedImageOf (*view);
        // The compact dial has no main thumb, so its type is named here; the other styles tell
        // theirs.
        const auto type = view->mainThumb != nullptr ? view->mainThumb->thumbType : QUELTO_THUMB_COMPACT_DIAL_BAR;
        act (*view, type, QUELTO_THUMB_PRESS);
        // Moving on both axes reaches vertical and horizontal styles alike.
        act (*view, type, QUELTO_THUMB_DRAG, 30, -30);
        act (*view, type, QUELTO_THUMB_RELEASE);
        // The whole gesture sends 50 once, from the drag; press and release add nothing.
        EXPECT_EQ (takeSent(), "50");
        TestImages::paintedImageOf (*view);
    }

    auto* view = operatedDial (2);
    // 7 is not a known action; it must be logged once with its number.
    act (*view, QUELTO_THUMB_VERTICAL_SLIDER, (QueltoThumbAction) 7);
    EXPECT_EQ (countLog ("XGUIControlDialComponent->XperformThumbAction : Invalid Thumb action:7"), 1);
}

TEST_F (XGUIControlDialComponentTest, DetailConfigIsOfferedForDeviceBindingsOnly)
{
    // The setting is a singleton shared across the process, so its value is kept here and written
    // back after the loop.
    const bool superUser = XSystemSetting::C_Singleton.superUser;
    struct Case { const char* binding; bool superUser; bool offered; };
    // The dsp binding gets no offer even for a super user, the 3rd one gets it without that right,
    // and the generic one depends on it.
    const Case cases[] = { { "dsp", true, false }, { "3rd", false, true }, { "generic", false, false }, { "generic", true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.binding) + (c.superUser ? " super" : ""));
        XSystemSetting::C_Singleton.superUser = c.superUser;
        auto* dial = addControl<XControlDialComponent> (112000);

        if (juce::String (c.binding) == "dsp")
        {
            bindTest (*dial, 9);
        }
        else if (juce::String (c.binding) == "3rd")
        {
            dial->bindingType = QUELTO_CONTROL_3RD_PARTY;
            dial->parameters.add (new XDSP3rdPartyParameterID());
        }
        else
        {
            dial->bindingType = QUELTO_CONTROL_GENERIC;
            dial->parameters.add (new XDSPGenericParameterID());
        }

        auto* view = place<XGUIControlDialComponent> (dial, 10, 10);
        XPropertyDataList list;
        ASSERT_TRUE (view->XloadPropertyAttributes (list, true, false));
        // The property's present flag tells whether the list offers it.
        EXPECT_EQ (list.XgetPropertyData (XGUIControlComponent::C_detailConfigProperty).present, c.offered);
    }

    XSystemSetting::C_Singleton.superUser = superUser;
}
