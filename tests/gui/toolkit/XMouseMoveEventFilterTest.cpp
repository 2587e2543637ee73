/*
 * Covers the mouse event filter, which merges a burst of posts into one delayed delivery, and then
 * the text editor and label components. The filter is a singleton that keeps the latest post until
 * its timer fires and passes it to the listeners. Most tests call timerCallback by hand so that
 * nothing depends on timing; where the real timer matters, pumpUntil runs the message loop until a
 * condition holds.
 */
#include "gui/toolkit/XLabels.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "support/TestGui.h"

#include <gtest/gtest.h>

namespace
{
    struct FilterRecorder : XMouseFilterEventListener
    {
        void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override
        {
            // One entry per call, written as type:a,b,c,d.
            calls.add (juce::String ((int) type) + ":" + juce::String (a) + "," + juce::String (b) + "," + juce::String (c) + "," + juce::String (d));

            // Runs after the call is logged, so a listener that removes itself here still shows
            // its own delivery.
            if (onCall)
                onCall();
        }

        juce::StringArray calls;
        std::function<void()> onCall;
    };

}

struct FilterTest : ::testing::Test
{
    // Pending events and listeners live in the singleton, so it is deleted after each test.
    void TearDown() override { XMouseMoveEventFilter::XdeleteInstance(); }
    // Google Test builds a new fixture for each test, so this fetches a new instance each time.
    // The reference is dead once XdeleteInstance has run.
    XMouseMoveEventFilter& filter = *XMouseMoveEventFilter::XgetInstance();
};

TEST_F (FilterTest, TenPostsGiveOneDeliveryOfTheLastValues)
{
    FilterRecorder r;
    filter.XaddListener (&r);
    filter.XaddListener (&r);   // once only

    for (int i = 1; i <= 10; ++i)
        filter.XpostEvent (QUELTO_MOUSE_EVENT_MOVE_RESIZE, i, 2 * i, 0, 0);

    EXPECT_TRUE (filter.isTimerRunning());
    filter.timerCallback();
    filter.timerCallback();   // nothing left
    // The last post, with i = 10, gives 10 and 20. A single entry shows three things: the nine
    // earlier posts were replaced, the second registration was ignored, and the second callback
    // had nothing to deliver.
    EXPECT_EQ (r.calls, juce::StringArray { "1:10,20,0,0" });
    EXPECT_FALSE (filter.isTimerRunning());

    // The real timer delivers too, within its period.
    filter.XpostEvent (QUELTO_MOUSE_EVENT_THUMB_DRAG, 3, 4, 0, 0);
    filter.XpostEvent (QUELTO_MOUSE_EVENT_MOVE_RESIZE, 5, 6, 0, 0);   // the type of the latest post
    // The count is 2 because the entry from the manual delivery is still in the list.
    ASSERT_TRUE (pumpUntil ([&] { return r.calls.size() == 2; }));
    EXPECT_EQ (r.calls[1], "1:5,6,0,0");
    // The recorder is destroyed before TearDown deletes the filter, so it has to be taken off the
    // list first.
    filter.XremoveListener (&r);
}

TEST_F (FilterTest, ACancelDropsThePendingEvent)
{
    FilterRecorder r;
    filter.XaddListener (&r);
    filter.XpostEvent (QUELTO_MOUSE_EVENT_RUBBER_BAND, 1, 2, 3, 4);
    filter.XcancelEvent();
    EXPECT_FALSE (filter.isTimerRunning());
    EXPECT_EQ (XMouseMoveEventFilter::C_mouseEventType, QUELTO_MOUSE_EVENT_NONE);
    // Stands in for a tick that arrives after the cancel; it must find nothing to deliver.
    filter.timerCallback();
    EXPECT_TRUE (r.calls.isEmpty());
    filter.XremoveListener (&r);
}

TEST_F (FilterTest, AListenerLeavingDuringDeliveryDoesNotStopTheOthers)
{
    FilterRecorder first, leaving, last;
    // It sits in the middle of three, so a plain forward loop over the shrinking list would skip
    // the last one.
    leaving.onCall = [&] { filter.XremoveListener (&leaving); };
    filter.XaddListener (&first);
    filter.XaddListener (&leaving);
    filter.XaddListener (&last);
    filter.XpostEvent (QUELTO_MOUSE_EVENT_MOVE_RESIZE, 1, 1, 1, 1);
    filter.timerCallback();
    EXPECT_EQ (first.calls.size(), 1);
    EXPECT_EQ (leaving.calls.size(), 1);
    EXPECT_EQ (last.calls.size(), 1);
    EXPECT_EQ (filter.listeners.size(), 2);

    // Removing without an instance makes none.
    filter.XremoveListener (&first);
    filter.XremoveListener (&last);
    // From here on the filter reference must not be used. TearDown deletes once more, so
    // XdeleteInstance has to cope with there being no instance.
    XMouseMoveEventFilter::XdeleteInstance();
    XMouseMoveEventFilter::XremoveListenerIfAny (&first);
    // The static pointer is read directly, since XgetInstance could create the very instance whose
    // absence is being checked.
    EXPECT_EQ (XMouseMoveEventFilter::C_Singleton, nullptr);
}

TEST (XTextEditorTest, SelectsAllShortlyAfterGainingTheFocusAndClearsTheSelectionWhenLosingIt)
{
    XTextEditor editor;
    editor.selectAllOnFocus = true;
    editor.setText ("channel", false);
    // Called directly, so the editor needs neither a window nor real keyboard focus.
    editor.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (editor.isTimerRunning());
    // "channel" has 7 letters, so a length of 7 means the whole text is selected.
    ASSERT_TRUE (pumpUntil ([&] { return editor.getHighlightedRegion().getLength() == 7; }));
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());

    // An empty text selects nothing; without the flag no timer runs.
    editor.setText ({}, false);
    editor.focusGained (juce::Component::focusChangedDirectly);
    editor.timerCallback();
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    editor.selectAllOnFocus = false;
    editor.focusGained (juce::Component::focusChangedDirectly);
    // This would also fail if the timer from the earlier focus were still running.
    EXPECT_FALSE (editor.isTimerRunning());
}

TEST (XLabelsTest, ClickableLabelsReportPressesOnceAndRotatedLabelsTurn)
{
    struct Clicks : XClickableLabelListener
    {
        void XclickableLabelMouseUp (const juce::MouseEvent&) override { ++ups; }
        void XclickableLabelMouseDown (const juce::MouseEvent&) override { ++downs; }
        int ups = 0, downs = 0;
    } clicks;

    XClickableLabel label;
    label.XaddClickListener (&clicks);
    label.XaddClickListener (&clicks);
    label.XaddClickListener (nullptr);
    const auto now = juce::Time::getCurrentTime();
    // A hand-made single left click without a drag, with the label as both target and origin.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier, 1.0f,
                              0.0f, 0.0f, 0.0f, 0.0f, &label, &label, now, {}, now, 1, false);
    label.mouseDown (e);
    label.mouseUp (e);
    EXPECT_EQ (clicks.downs, 1);
    EXPECT_EQ (clicks.ups, 1);
    // A single click reports to the listeners without opening the label's editor.
    EXPECT_FALSE (label.isBeingEdited());

    XRotatableLabel turned;
    turned.rotation = 1;
    turned.setSize (100, 20);
    auto t = turned.getTransform();
    auto map = [&t] (float x, float y) { t.transformPoint (x, y); return juce::Point<float> (x, y); };
    // A quarter turn anticlockwise that takes (x, y) to (y, 100 - x): the text starts at the
    // bottom left and runs upwards, and the 100 by 20 label covers an area 20 wide and 100 high.
    EXPECT_EQ (map (0, 0), juce::Point<float> (0, 100));
    EXPECT_EQ (map (100, 0), juce::Point<float> (0, 0));

    // A list of three rows 20 high: rows filled from x 1 with 1-unit gaps.
    juce::String names[] = { "A", "B", "C" };
    XRotatableLabelList list (juce::Colours::blue, juce::Colours::white);
    list.rowCount = 3;
    list.rowNames = names;
    list.setSize (100, 60);
    // The image starts out cleared, so an alpha of 0 below means that nothing was painted there.
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        // The inner block ends the Graphics object before the pixels are read.
        juce::Graphics g (image);
        list.paint (g);
    }
    // Each row is 60 / 3 = 20 high, and its last line stays empty: y 19 for the first row, y 39
    // for the second.
    EXPECT_EQ (image.getPixelAt (50, 19).getAlpha(), 0);    // the gap
    EXPECT_EQ (image.getPixelAt (50, 39).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);     // one unit in from the edge
    EXPECT_EQ (image.getPixelAt (1, 10), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (98, 50), juce::Colours::blue);
}
