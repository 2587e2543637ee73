/*
 * Drives slider thumbs with hand-made mouse events and checks what they report to their parent,
 * how they paint and which points they accept. A press, drag or release goes straight into the
 * thumb's mouse handler. The resulting thumb actions end up as strings in the recording parent,
 * while drag steps that are held back wait in the shared mouse-move filter until a test delivers
 * them by hand. The global GUI constants must be set up before a thumb is made, and the filter
 * must be emptied between tests because all thumbs share it.
 */
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUISizableComponent.h"
#include "gui/widgets/XControlSliderThumb.h"
#include "model/ModelFixtures.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace
{
    /** A whole number without decimals, else three of them. */
    juce::String num (double v)
    {
        // The expected strings in the divisor test are built with this same function, so both
        // sides format alike: 64 gives "64", 64 / 24 gives "2.667" and 0.5 gives "0.500".
        return v == std::floor (v) ? juce::String ((juce::int64) v) : juce::String (v, 3);
    }

    /** The thumb's parent: notes the thumb actions and the Ctrl/Command gestures it is given. */
    class RecordingParent : public XGUISizableComponent
    {
    public:
        RecordingParent() : XGUISizableComponent (nullptr) {}

        void XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int index) override
        {
            // Indexed by the numeric value of the action, so the order must match the enum: 0 is
            // the press, 1 the release, 2 the drag.
            const char* names[] = { "start", "end", "drag" };
            // The index is written for a press alone. A press of type 7 with index 1 reads "7
            // start 0 0 1", while a drag reads "7 drag 0 7".
            actions.add (juce::String ((int) type) + " " + names[(int) action] + " " + num (dx) + " " + num (dy)
                         + (action == QUELTO_THUMB_PRESS ? " " + juce::String (index) : juce::String()));
        }

        void XperformControlThumbAction (QueltoControlSelectThumbAction action, const juce::MouseEvent&) override
        {
            actions.add ("control " + juce::String ((int) action));
        }

        // Entries pile up in call order across all thumbs of one test, so a test that reads by
        // position clears the list first.
        juce::StringArray actions;
    };

    juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        // The component is both the event's target and its originator, so positions are in the
        // thumb's own coordinates, not the parent's.
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, clicks, false };
    }

    const juce::ModifierKeys plainLeft { juce::ModifierKeys::leftButtonModifier };
    // In JUCE the command modifier is the Ctrl flag on Windows and Linux and the Command key on
    // macOS, so this one constant covers both gestures.
    const juce::ModifierKeys commandLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier };

    class XControlSliderThumbTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            XGUIConstant::XinitializeConstant();
            parent.setSize (200, 200);
        }

        void TearDown() override
        {
            // The filter is a singleton and outlives the test. A step left waiting by a failed or
            // unfinished drag would otherwise leak into the next test. The thumbs are locals of
            // the test body and are already destroyed here.
            XMouseMoveEventFilter::XgetInstance()->XcancelEvent();
            XGUIConstant::XreleaseConstant();
            LoggedModelTest::TearDown();
        }

        std::unique_ptr<XControlSliderThumb> thumbOf (QueltoThumbType type, int w = 40, int h = 20, bool nonControllable = false)
        {
            // The returned pointer owns the thumb; the parent merely shows it. The parent is a
            // fixture member and so outlives every thumb that points to it.
            auto thumb = std::make_unique<XControlSliderThumb> (type, &parent, nonControllable);
            parent.addAndMakeVisible (*thumb);
            thumb->XplaceThumb ({ 10, 10, w, h });
            return thumb;
        }

        void press (XControlSliderThumb& t, juce::Point<float> at, int clicks = 1, juce::ModifierKeys mods = plainLeft)
        {
            t.mouseDown (eventOn (t, at, mods, at, clicks));
        }

        // The press position in the event is deliberately left at (0, 0), as in release. The thumb
        // has to remember the press itself: pressed at (5, 5) and dragged to (9, 30) it must
        // report 4 25, where the event's own origin would give 9 30.
        void drag (XControlSliderThumb& t, juce::Point<float> at, juce::ModifierKeys mods = plainLeft) { t.mouseDrag (eventOn (t, at, mods, {})); }
        void release (XControlSliderThumb& t, juce::Point<float> at, juce::ModifierKeys mods = plainLeft) { t.mouseUp (eventOn (t, at, mods, {})); }

        /** What the 40 ms timer would deliver now. */
        static void deliverFiltered()
        {
            // Calls the timer callback directly, so no test has to wait or run a message loop.
            // Without a pending step it does nothing, which lets a test call it to prove that
            // nothing more arrives.
            auto* filter = XMouseMoveEventFilter::XgetInstance();

            if (filter->XisEventPending())
                filter->timerCallback();
        }

        RecordingParent parent;
    };
}

TEST_F (XControlSliderThumbTest, DragsReachTheParentFromThePressPointFirstAtOnceThenThinnedAndDroppedAtRelease)
{
    auto thumb = thumbOf (QUELTO_THUMB_VERTICAL_SLIDER);
    press (*thumb, { 5, 5 });
    EXPECT_TRUE (thumb->pressed);

    // The first drag step is delivered at once; the next ones wait for the filter, only the
    // latest survives, offsets counted from the press point.
    drag (*thumb, { 5, 12 });
    drag (*thumb, { 5, 20 });
    drag (*thumb, { 9, 30 });
    EXPECT_EQ (parent.actions, juce::StringArray ({ "7 start 0 0 1", "7 drag 0 7" }));
    EXPECT_TRUE (XMouseMoveEventFilter::XgetInstance()->XisEventPending());
    deliverFiltered();
    EXPECT_EQ (parent.actions[2], "7 drag 4 25");

    // A step still pending at the release is dropped; the end carries no offsets.
    drag (*thumb, { 5, 40 });
    // Neither of these two steps goes out at once, although the filter was just emptied: the
    // immediate delivery belongs to the first step after a press.
    drag (*thumb, { 5, 44 });
    release (*thumb, { 5, 44 });
    EXPECT_FALSE (XMouseMoveEventFilter::XgetInstance()->XisEventPending());
    deliverFiltered();
    // The four entries are the start, the immediate step, the one thinned step and the end; a
    // leaked step would make five.
    EXPECT_EQ (parent.actions.size(), 4);
    EXPECT_EQ (parent.actions[3], "7 end 0 0");
    EXPECT_FALSE (thumb->pressed);
    // The thumb must leave the filter at the release, or the filter would keep a pointer to it
    // after its destruction.
    EXPECT_EQ (XMouseMoveEventFilter::XgetInstance()->listeners.size(), 0);

    // Shift at the press tells the parent 100.
    parent.actions.clear();
    press (*thumb, { 5, 5 }, 1, plainLeft.withFlags (juce::ModifierKeys::shiftModifier));
    release (*thumb, { 5, 5 });
    EXPECT_EQ (parent.actions[0], "7 start 0 0 100");
}

TEST_F (XControlSliderThumbTest, DoubleAndTripleClicksSlowTheDragAndTintTheCover)
{
    struct Case { QueltoThumbType type; int clicks; int divisor; juce::Colour cover; };
    // For the dial bar the divisor is 1 for one click and 8 * (clicks - 1) after that, so 2, 3 and
    // 4 clicks give 8, 16 and 24. The text dial level is eight times finer at each count: 8, 64
    // and 128. The tint stops changing at its 4x colour.
    const Case cases[] = {
        { QUELTO_THUMB_COMPACT_DIAL_BAR, 1, 1, XGUIConstant::C_controlButtonPressedCoverColour },
        { QUELTO_THUMB_COMPACT_DIAL_BAR, 2, 8, XGUIConstant::C_controlButtonPressedCoverColour2x },
        { QUELTO_THUMB_COMPACT_DIAL_BAR, 3, 16, XGUIConstant::C_controlButtonPressedCoverColour4x },
        { QUELTO_THUMB_COMPACT_DIAL_BAR, 4, 24, XGUIConstant::C_controlButtonPressedCoverColour4x },
        { QUELTO_THUMB_TEXT_DIAL_LEVEL, 1, 8, XGUIConstant::C_controlButtonPressedCoverColour2x },
        { QUELTO_THUMB_TEXT_DIAL_LEVEL, 2, 64, XGUIConstant::C_controlButtonPressedCoverColour4x },
        { QUELTO_THUMB_TEXT_DIAL_LEVEL, 3, 128, XGUIConstant::C_controlButtonPressedCoverColour4x },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.type) + " x" + juce::String (c.clicks));
        parent.actions.clear();
        auto thumb = thumbOf (c.type, 40, 20);
        thumb->positionRatio = 0.5f;
        press (*thumb, { 2, 2 }, c.clicks);
        EXPECT_EQ (thumb->dragDivisor, c.divisor);

        // The bar draws nothing but its cover, over the plainLeft half at ratio 0.5.
        if (c.type == QUELTO_THUMB_COMPACT_DIAL_BAR)
        {
            const auto image = TestImages::paintInto (40, 20, [&] (juce::Graphics& g) { thumb->paint (g); });
            const auto pixel = image.getPixelAt (5, 10);
            // The tolerance of 2 allows for rounding when a translucent colour is stored
            // premultiplied and read back. At ratio 0.5 the cover ends at x = 20 of 40, so x = 5
            // lies inside it and x = 25 outside.
            EXPECT_NEAR (pixel.getAlpha(), c.cover.getAlpha(), 2);
            EXPECT_NEAR (pixel.getRed(), c.cover.getRed(), 2);
            EXPECT_NEAR (pixel.getGreen(), c.cover.getGreen(), 2);
            EXPECT_EQ (image.getPixelAt (25, 10).getAlpha(), 0);
        }

        drag (*thumb, { 2, 2 + 64 });
        // The 64 pixels are divided before they are reported: divisor 8 gives 8, 24 gives 2.667
        // and 128 gives 0.500. Entry 0 is the start.
        EXPECT_EQ (parent.actions[1], juce::String ((int) c.type) + " drag 0 " + num (64.0 / c.divisor));
        release (*thumb, { 2, 66 });
        // The release resets the divisor, so a slow drag does not carry over into the next
        // gesture.
        EXPECT_EQ (thumb->dragDivisor, 1);
    }
}

TEST_F (XControlSliderThumbTest, CommandGesturesGoToTheWidgetAndAStoppedThumbStartsNothing)
{
    auto thumb = thumbOf (QUELTO_THUMB_HORIZONTAL_SLIDER);
    press (*thumb, { 5, 5 }, 2, commandLeft);
    drag (*thumb, { 25, 5 }, commandLeft);
    release (*thumb, { 25, 5 }, commandLeft);
    // The exact list also shows that no start, drag or end entry slips in, even though the press
    // is a double click.
    EXPECT_EQ (parent.actions, juce::StringArray ({ "control 1", "control 3", "control 0" }));
    EXPECT_EQ (thumb->dragDivisor, 1);
    EXPECT_FALSE (thumb->pressed);

    // Not controllable: the stop cursor, no value gesture, delivered drags ignored; Ctrl or
    // Command still reaches the widget.
    parent.actions.clear();
    thumb->XsetNonControllable (true);
    EXPECT_EQ (thumb->getMouseCursor(), XGUIConstant::XgetStopCursor());
    press (*thumb, { 5, 5 });
    drag (*thumb, { 25, 5 });
    // Stands for a step that was already waiting in the filter when the thumb was stopped: the
    // handler has to check the state again at delivery, not just at the press.
    thumb->XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_THUMB_DRAG, 20, 0, 0, 0);
    release (*thumb, { 25, 5 });
    press (*thumb, { 5, 5 }, 1, commandLeft);
    EXPECT_EQ (parent.actions, juce::StringArray ({ "control 1" }));

    thumb->XsetNonControllable (false);
    EXPECT_EQ (thumb->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}

TEST_F (XControlSliderThumbTest, RoundKnobsAreHitInsideTheirCircleAndTheirDotTurnsOverTheTop)
{
    auto knob = thumbOf (QUELTO_THUMB_ROUND_DIAL, 48, 48);
    EXPECT_TRUE (knob->hitTest (24, 24));
    // The point is 22 from the centre, inside the radius of 24. The corner points below are 22 off
    // on both axes, about 31 away, and fall outside.
    EXPECT_TRUE (knob->hitTest (24, 2));
    EXPECT_FALSE (knob->hitTest (2, 2));
    EXPECT_FALSE (knob->hitTest (46, 46));
    auto slider = thumbOf (QUELTO_THUMB_VERTICAL_SLIDER, 48, 48);
    EXPECT_TRUE (slider->hitTest (0, 0));

    // The green dot (8 x 8) sits at the lower right at ratio 0, the top at 0.5, the lower plainLeft at 1.
    const auto dotCentre = [&knob] (float ratio)
    {
        knob->positionRatio = ratio;
        const auto image = TestImages::paintInto (48, 48, [&] (juce::Graphics& g) { knob->paint (g); });
        juce::Point<int> sum;
        int count = 0;

        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getGreen() > 0x60 && c.getRed() < 0x30 && c.getBlue() < 0x30)
                {
                    sum += { x, y };
                    ++count;
                }

        // With no green pixel found the result is (-1, -1), which fails the comparisons below
        // instead of dividing by zero.
        return count > 0 ? sum / count : juce::Point<int> (-1, -1);
    };

    // R = (48 - 8) / 2 = 20: dot corners (34, 34), (20, 0), (5, 34); centres 4 further.
    const auto lowerRight = dotCentre (0.0f), top = dotCentre (0.5f), lowerLeft = dotCentre (1.0f);
    // At 45 degrees the corner is 20 + 20 * 0.707 = 34.1 on the right and 20 - 14.1 = 5.9 on the
    // left, cut to 34 and 5; half the dot's size then gives 38 and 9.
    EXPECT_NEAR (lowerRight.x, 38, 1);
    EXPECT_NEAR (lowerRight.y, 38, 1);
    EXPECT_NEAR (top.x, 24, 2);
    EXPECT_NEAR (top.y, 4, 1);
    EXPECT_NEAR (lowerLeft.x, 9, 1);
    EXPECT_NEAR (lowerLeft.y, 38, 1);
}

TEST_F (XControlSliderThumbTest, StepButtonsDrawTheirTrianglesAndAnUnknownTypeIsLogged)
{
    auto up = thumbOf (QUELTO_THUMB_STEP_UP, 30, 30);
    auto down = thumbOf (QUELTO_THUMB_STEP_DOWN, 30, 30);
    // A margin of 5 on each side of the 30 x 30 button leaves 20 x 20.
    EXPECT_EQ (up->upTrianglePath->getBounds(), juce::Rectangle<float> (5, 5, 20, 20));
    EXPECT_EQ (down->downTrianglePath->getBounds(), juce::Rectangle<float> (5, 5, 20, 20));
    const auto upImage = TestImages::paintInto (30, 30, [&] (juce::Graphics& g) { up->paint (g); });
    const auto downImage = TestImages::paintInto (30, 30, [&] (juce::Graphics& g) { down->paint (g); });
    EXPECT_GT (upImage.getPixelAt (15, 23).getAlpha(), 0);   // wide at the bottom
    // Near the tip at y = 7 the triangle is about 2 pixels wide around x = 15, so x = 7 must stay
    // empty; this tells up from down.
    EXPECT_EQ (upImage.getPixelAt (7, 7).getAlpha(), 0);
    EXPECT_GT (downImage.getPixelAt (15, 7).getAlpha(), 0);  // wide at the top
    EXPECT_EQ (downImage.getPixelAt (7, 23).getAlpha(), 0);

    // A horizontal knob of no height draws nothing.
    auto flat = thumbOf (QUELTO_THUMB_HORIZONTAL_SLIDER, 30, 0);
    // The image is 10 high although the thumb has no height, so stray drawing would have room to
    // show.
    const auto flatImage = TestImages::paintInto (30, 10, [&] (juce::Graphics& g) { flat->paint (g); });
    EXPECT_FALSE (TestImages::hasPixel (flatImage, [] (juce::Colour c) { return c.getAlpha() > 0; }));

    // An unsupported type is reported in the log, not refused: the thumb still exists and can be
    // painted, which logs a message of its own.
    auto unknown = thumbOf (QUELTO_THUMB_CONTROL_SELECT);
    EXPECT_EQ (countLog ("XControlSliderThumb->XControlSliderThumb: Invalid thumb type!"), 1);
    TestImages::paintInto (10, 10, [&] (juce::Graphics& g) { unknown->paint (g); });
    EXPECT_EQ (countLog ("XControlSliderThumb->paint: Invalid thumb type!"), 1);
}
