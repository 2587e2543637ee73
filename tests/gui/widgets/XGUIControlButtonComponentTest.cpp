#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlButtonComponent.h"
#include "services/XMonotonicClock.h"
#include "model/panels/XControlButtonComponent.h"

#include <gtest/gtest.h>

namespace WF = WidgetFixtures;

namespace
{
    class XGUIControlButtonComponentTest : public WidgetFixtures::WidgetTest
    {
    protected:
        /** A button of a type on the test module's parameter 2 (0..100 step 5), operating, with
            a recording proxy taking what it sends. */
        XGUIControlButtonComponent* operatedButton (int type, bool reverse = false, int hold = 50, int repeat = 0)
        {
            control = addControl<XControlButtonComponent> (112005);
            bindTest (*control, 2);
            control->buttonType = type;
            control->invert = reverse;
            control->minimumHoldTime = hold;
            control->repeatTime = repeat;
            control->actionValue = 40;
            control->offText = "Off";
            control->onText = "On";
            auto* view = place<XGUIControlButtonComponent> (control, 10, 10, 80, 40);
            proxy = operateOnline (*view, *control);
            return view;
        }

        void press (XGUIControlButtonComponent& view)   { view.mouseDown (WF::mouseEvent (view, { 5.0f, 5.0f }, WF::leftButton)); }
        void release (XGUIControlButtonComponent& view) { view.mouseUp (WF::mouseEvent (view, { 5.0f, 5.0f }, WF::leftButton)); }

        /** Advances the clock and runs the timer when it is due, as the message loop would. */
        void after (XGUIControlButtonComponent& view, int ms)
        {
            clock.XadvanceMs (ms);

            if (view.isTimerRunning())
                view.timerCallback();
        }

        juce::String sent() const
        {
            juce::StringArray values;

            for (auto& v : proxy->written)
                values.add (v.toString());

            return values.joinIntoString (" ");
        }

        XMonotonicClock::XScopedManualClock clock;
        XControlButtonComponent* control = nullptr;
        PanelFixtures::PanelRecordingDSPProxy* proxy = nullptr;
    };
}

TEST_F (XGUIControlButtonComponentTest, PushToggleAndMomentarySendTheirValues)
{
    // Push types send VALUE on release; toggles flip between the limits, and a value between
    // them goes to the lower one; momentary buttons send the upper limit on press and the lower
    // on release (the other way round when reversed), here after the hold time has passed.
    struct Case { int type; bool reverse; int start; const char* expected; };

    for (auto c : { Case { 1, false, 0, "40" }, Case { 9, false, 0, "40" }, Case { 7, false, 0, "40" },
                    Case { 4, false, 0, "100" }, Case { 10, false, 100, "0" }, Case { 5, false, 55, "0" },
                    Case { 6, true, 0, "100" },
                    Case { 13, false, 0, "100 0" }, Case { 11, true, 100, "0 100" } })
    {
        auto* view = operatedButton (c.type, c.reverse);
        control->displayRawValue = c.start;
        proxy->written.clear();

        press (*view);
        EXPECT_TRUE (view->pressed) << c.type;
        clock.XadvanceMs (60);
        release (*view);
        EXPECT_FALSE (view->pressed) << c.type;
        EXPECT_EQ (sent(), c.expected) << c.type << " reverse " << (int) c.reverse;
    }

    // A button that cannot be operated ignores both.
    auto* locked = operatedButton (4);
    locked->nonControllable = true;
    press (*locked);
    release (*locked);
    EXPECT_FALSE (locked->pressed);
    EXPECT_EQ (sent(), "");
}

TEST_F (XGUIControlButtonComponentTest, MomentaryHoldAndRepeatFollowTheClock)
{
    // Released within the hold time: the press value stays until the hold time has passed.
    auto* view = operatedButton (13, false, 80);
    press (*view);
    after (*view, 30);
    release (*view);
    EXPECT_EQ (sent(), "100");
    EXPECT_TRUE (view->isTimerRunning());
    after (*view, 20);
    EXPECT_EQ (sent(), "100");
    after (*view, 30);
    EXPECT_EQ (sent(), "100 0");
    EXPECT_FALSE (view->isTimerRunning());

    // Reversed: the release value (the upper limit) still follows the hold time.
    auto* reversed = operatedButton (12, true, 80);
    control->displayRawValue = 100;
    press (*reversed);
    release (*reversed);
    after (*reversed, 80);
    EXPECT_EQ (sent(), "0 100");

    // Repeat 100 / hold 50: 50 ms pressed, 50 ms released; repeat 300: 250 and 50.
    struct Case { int repeat; int pressedFor, releasedFor; };

    for (auto c : { Case { 100, 50, 50 }, Case { 300, 250, 50 } })
    {
        auto* pulsing = operatedButton (11, false, 50, c.repeat);
        control->displayRawValue = 0;
        press (*pulsing);
        EXPECT_EQ (sent(), "100") << c.repeat;

        for (int period = 0; period < 3; ++period)
        {
            after (*pulsing, c.pressedFor - 1);
            EXPECT_EQ (control->displayRawValue, 100) << c.repeat << " period " << period;
            after (*pulsing, 1);
            EXPECT_EQ (control->displayRawValue, 0) << c.repeat << " period " << period;
            after (*pulsing, c.releasedFor - 1);
            EXPECT_EQ (control->displayRawValue, 0) << c.repeat << " period " << period;
            after (*pulsing, 1);
            EXPECT_EQ (control->displayRawValue, 100) << c.repeat << " period " << period;
        }

        // Letting go ends the pulses with the release value once the hold time is over.
        after (*pulsing, 50);
        release (*pulsing);
        EXPECT_EQ (control->displayRawValue, 0) << c.repeat;
        EXPECT_FALSE (pulsing->isTimerRunning()) << c.repeat;
    }
}

TEST_F (XGUIControlButtonComponentTest, TypesChooseTheirColoursGradientAndPictures)
{
    auto* view = operatedButton (1);
    EXPECT_TRUE (view->gradient);

    // A type change in the sheet re-reads the type; the flat types have no gradient.
    for (int type : { 9, 10, 13 })
    {
        control->buttonType = type;
        control->sendSynchronousChangeMessage();
        EXPECT_EQ (view->buttonType, type);
        EXPECT_FALSE (view->gradient) << type;
    }

    // The off colour is the named colour, or the body colour for none or an unknown name.
    control->offColour = "yellow";
    control->sendSynchronousChangeMessage();
    EXPECT_EQ (view->offColour, juce::Colours::yellow);
    control->offColour = "no such colour";
    control->sendSynchronousChangeMessage();
    EXPECT_EQ (view->offColour, view->bodyColour);

    // An image toggle without pictures shows the blank picture in both states.
    control->buttonType = 8;
    control->offImageName.clear();
    control->onImageName.clear();
    control->sendSynchronousChangeMessage();
    ASSERT_TRUE (view->icon.isValid());
    ASSERT_TRUE (view->onImage.isValid());
    EXPECT_EQ (view->onImageWidth, 32);

    // Picture data that decodes is kept; data that does not gives an empty picture.
    control->offImageData = WF::pngOf (12, 7, juce::Colours::red);
    control->offImageChanged = false;
    control->sendSynchronousChangeMessage();
    EXPECT_EQ (view->iconWidth, 12);
    control->offImageData = juce::MemoryBlock ("not a picture", 13);
    control->sendSynchronousChangeMessage();
    EXPECT_FALSE (view->icon.isValid());
}
