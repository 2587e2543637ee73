/*
 * Checks the panel title bar, the project bar and the tab row: where their parts are placed, what
 * they show and which events they send. TitleEvents turns each callback into a short string, so a
 * test can compare content and order at once. The fixture sets up the XGUIConstant values before a
 * bar exists and releases them after the test's bars are gone. Slider notices come through the
 * message queue, so the tests drain it and clear the log before counting.
 */
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XTitleBars.h"
#include "support/TestGui.h"
#include "services/XLabelText.h"
#include "support/TextFit.h"

#include <gtest/gtest.h>

namespace
{
    // The scale is written with two decimals, so 0.3 is logged as "zoom 0.30", the exact string
    // the slider test waits for.
    struct TitleEvents : XTitleBarListener
    {
        void XtitleDragStartHandler() override { events.add ("start"); }
        void XtitleDragEndHandler() override { events.add ("end"); }
        void XtitleDragEventHandler (int dx, int dy) override { events.add ("drag " + juce::String (dx) + "," + juce::String (dy)); }
        void XtitleDoubleClickedHandler() override { events.add ("double"); }
        void XtitleSelectedHandler() override { events.add ("selected"); }
        void XtitleButtonActionHandler (int button) override { events.add ("button " + juce::String (button)); }
        void XtitleComboBoxActionHandler (int item) override { events.add ("item " + juce::String (item)); }
        void XtitleZoomScaleChangedHandler (double scale) override { events.add ("zoom " + juce::String (scale, 2)); }
        juce::StringArray events;
    };
}


struct TitleBarTest : ::testing::Test
{
    // Must run before a bar is built. Bars are locals of the test body, so they are destroyed
    // before TearDown releases the constants.
    void SetUp() override { XGUIConstant::XinitializeConstant(); }
    void TearDown() override { XGUIConstant::XreleaseConstant(); }

    // Builds a single-click event by hand. The drag distance comes from the difference between at
    // and down, so a drag needs the original press position in down.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> down)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, false };
    }
};

TEST_F (TitleBarTest, ButtonsLineUpFromTheRightAndTheSliderFollows)
{
    XTitleBar bar;
    TitleEvents events;
    bar.listeners.add (&events);
    bar.setSize (300, 15);
    bar.XshowButton (QUELTO_TITLE_BUTTON_CLOSE);
    bar.XshowButton (QUELTO_TITLE_BUTTON_MAXIMIZE);
    // Neither of these two values creates a button on this bar: slots 11 and 12 stay null.
    bar.XshowButton (QUELTO_TITLE_BUTTON_NONE);
    bar.XshowButton (QUELTO_TITLE_BUTTON_SWITCH);
    bar.XshowSlider();
    bar.resized();
    drainMessageQueue();   // the new slider announces its first value
    events.events.clear();

    // Each button takes 14 pixels from the right: 300 - 14 = 286, then 272. The slider ends one
    // pixel before the last button: 272 - 1 - 70 = 201.
    EXPECT_EQ (bar.buttons[0]->getPosition(), juce::Point<int> (286, 1));
    EXPECT_EQ (bar.buttons[8]->getPosition(), juce::Point<int> (272, 1));
    EXPECT_EQ (bar.buttons[11], nullptr);
    EXPECT_EQ (bar.buttons[12], nullptr);
    EXPECT_EQ (bar.slider->getBounds(), juce::Rectangle<int> (201, 1, 70, 10));
    EXPECT_EQ (bar.buttons[0]->getTooltip(), "Close Window");

    // Narrow: the slider starts at 40.
    bar.setSize (130, 15);
    // At width 130 the left button stands at 130 - 28 = 102. A full slider would start at 102 - 71
    // = 31, so it is held at 40 and shortened to 61, keeping the gap of one pixel.
    EXPECT_EQ (bar.slider->getBounds(), juce::Rectangle<int> (40, 1, 102 - 41, 10));

    // Clicks report the slot; unknown buttons are logged.
    bar.buttonClicked (bar.buttons[8].get());
    EXPECT_EQ (events.events, juce::StringArray { "button 8" });

    // The scale is kept within 0.3 and 1.0; setting the slider's own value tells nobody.
    bar.XsetSliderScale (2.0);
    EXPECT_EQ (bar.zoomScale, 1.0);
    drainMessageQueue();
    EXPECT_EQ (events.events.size(), 1);
    bar.XsetSliderScale (0.1);
    EXPECT_EQ (bar.zoomScale, 0.3);
    ASSERT_TRUE (pumpUntil ([&] { return events.events.contains ("zoom 0.30"); }));
    bar.listeners.remove (&events);
}

TEST_F (TitleBarTest, PressesSelectAndDragThePanelWithTheLeftButtonOnly)
{
    XTitleBar bar;
    TitleEvents events;
    bar.listeners.add (&events);
    bar.setSize (300, 15);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> down (20.0f, 5.0f);

    bar.mouseDown (event (bar, down, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), down));
    EXPECT_TRUE (events.events.isEmpty());
    bar.mouseDown (event (bar, down, left, down));
    // The offset is measured from the press and rounded, not cut: 12.6 gives 13 and -3.4 gives -3.
    bar.mouseDrag (event (bar, down + juce::Point<float> (12.6f, -3.4f), left, down));
    bar.mouseUp (event (bar, down, left, down));
    EXPECT_EQ (events.events, (juce::StringArray { "selected", "start", "drag 13,-3", "end" }));
    EXPECT_TRUE (bar.selected);
    bar.listeners.remove (&events);
}

TEST_F (TitleBarTest, TheProjectBarSwapsItsButtonsAndFillsThePresetPicker)
{
    XProjectTitleBar bar;
    TitleEvents events;
    bar.listeners.add (&events);
    bar.setSize (1000, 30);

    bar.XshowButton (QUELTO_TITLE_BUTTON_TILE);
    EXPECT_EQ (bar.tileButton->getParentComponent(), &bar);
    // Tile and tile-resume replace each other, as do mute and unmute. The replaced button is taken
    // off the bar but kept as an object, so its parent is null while the pointer stays valid.
    bar.XshowButton (QUELTO_TITLE_BUTTON_TILE_RESUME);
    EXPECT_EQ (bar.tileButton->getParentComponent(), nullptr);
    EXPECT_EQ (bar.tileResumeButton->getParentComponent(), &bar);
    bar.XshowButton (QUELTO_TITLE_BUTTON_MUTE);
    bar.XshowButton (QUELTO_TITLE_BUTTON_UNMUTE);
    EXPECT_EQ (bar.muteButton->getParentComponent(), nullptr);
    bar.XshowButton (QUELTO_TITLE_BUTTON_SAVE);
    EXPECT_EQ (bar.saveButton->getBounds(), juce::Rectangle<int> (956, 2, 25, 25));
    // Directly left of the save button, 956 - 25 = 931, although it was shown earlier: the places
    // do not follow the order of the calls.
    EXPECT_EQ (bar.tileResumeButton->getBounds(), juce::Rectangle<int> (931, 2, 25, 25));

    bar.XsetOnlineState (false);
    // The button names what a press will do, the label the mode the bar is in now.
    EXPECT_EQ (bar.switchButton.getButtonText(), "Load Design to Device(s)");
    EXPECT_EQ (bar.modeLabel.getText(), "Design Mode");
    bar.XsetOnlineState (true);
    EXPECT_EQ (bar.switchButton.getButtonText(), "Go Back to Design Mode");
    EXPECT_EQ (bar.modeLabel.findColour (juce::Label::backgroundColourId), juce::Colours::red);

    bar.buttonClicked (&bar.switchButton);
    bar.buttonClicked (bar.unmuteButton.get());
    EXPECT_EQ (events.events, (juce::StringArray { "button 12", "button 7" }));

    // No named preset: one item; preset 3 named and current 2: "Select Preset" and (3) - Hall.
    juce::String* none[200] {};
    bar.XsetPresetItems (none, 5);
    EXPECT_EQ (bar.presetPicker.getNumItems(), 1);
    EXPECT_EQ (bar.presetPicker.getItemText (0), "No Preset Defined");
    EXPECT_EQ (bar.currentPreset, 1000);

    juce::String hall ("Hall");
    juce::String* names[200] {};
    // The array counts from 0, captions and item IDs from 1: index 2 appears as "(3) - Hall" with
    // ID 3, and the current index 2 selects that ID. "Select Preset" has ID 201, one past the IDs
    // of the 200 entries.
    names[2] = &hall;
    bar.XsetPresetItems (names, 2);
    ASSERT_EQ (bar.presetPicker.getNumItems(), 2);
    EXPECT_EQ (bar.presetPicker.getItemText (0), "Select Preset");
    EXPECT_EQ (bar.presetPicker.getItemId (0), 201);
    EXPECT_EQ (bar.presetPicker.getItemText (1), "(3) - Hall");
    EXPECT_EQ (bar.presetPicker.getSelectedId(), 3);
    drainMessageQueue();

    // Picking the selected item again sends nothing; picking "Select Preset" sends its ID.
    events.events.clear();
    bar.presetPicker.setSelectedId (3, juce::sendNotificationSync);
    bar.presetPicker.setSelectedId (201, juce::sendNotificationSync);
    EXPECT_EQ (events.events, juce::StringArray { "item 201" });
    // currentPreset is the item ID less one: 201 gives 200, an index just past the array, so it
    // must not be used to look up a name.
    EXPECT_EQ (bar.currentPreset, 200);
    bar.listeners.remove (&events);
}

TEST_F (TitleBarTest, TheTabRowReportsThePickedTab)
{
    struct Picks : XTabSelectionTitleBarListener
    {
        void XtitleBarSelectionChanged (int index, const juce::String& name) override { picked.add (juce::String (index) + " " + name); }
        juce::StringArray picked;
    } picks;

    juce::Array<juce::String> names { "Devices", "Controls" };
    XTabSelectionTitleBar tabs (names, 0, juce::Colours::grey);
    tabs.tabListeners.add (&picks);
    EXPECT_EQ (tabs.getTabBarDepth(), 25);
    tabs.setCurrentTabIndex (1);
    // The listener was added after the row was built, and the pick arrives during
    // setCurrentTabIndex, so no drain is needed.
    EXPECT_EQ (picks.picked[picks.picked.size() - 1], "1 Controls");
    EXPECT_EQ (tabs.currentIndex, 1);
    tabs.tabListeners.remove (&picks);
}

TEST_F (TitleBarTest, TheProjectCaptionAndANewProjectsNameShowWholeInEveryLanguage)
{
    for (int language : TextFit::offeredLanguages())
    {
        // Declared before the bar, so the bar is built, measured and destroyed while this language
        // is active.
        TextFit::InLanguage speaking (language);
        XProjectTitleBar bar;
        bar.setSize (1000, 30);
        const auto [caption, title] = bar.XcaptionAndTitleAreas();
        const juce::Font font (XLookAndFeel::C_fontSizeLarge);

        EXPECT_TRUE (TextFit::drawnWhole (font, XProjectTitleBar::XprojectCaption(), caption.getWidth())) << XSystemSetting::C_languageName[language];
        // Ties the caption to label 298, so a translation that changes one without the other fails
        // here.
        EXPECT_TRUE (XLabelText::XgetLabel (298).startsWith (XProjectTitleBar::XprojectCaption()));
        EXPECT_TRUE (TextFit::drawnWhole (font, XLabelText::XgetLabel (8), title.getWidth())) << XSystemSetting::C_languageName[language];
        // The title may start where the caption ends but not before, or two texts that each fit
        // could still overlap.
        EXPECT_GE (title.getX(), caption.getRight());
    }
}
