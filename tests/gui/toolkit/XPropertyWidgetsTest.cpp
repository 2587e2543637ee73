/*
 * Drives the combo boxes, buttons, file box and percentage bar directly and compares what they
 * show and report with fixed values. WiredWidget hooks a WidgetReports listener to a widget;
 * acting on the inner JUCE control makes the widget call that listener, which keeps "id=value"
 * strings in call order. Values given through XsetValue come from the owner's side, and the tests
 * keep them apart from the user's picks. Part of the work arrives through the message queue, so
 * drainMessageQueue() has to run before such results are read.
 */
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XPropertyButtons.h"
#include "gui/toolkit/XPropertyComboBoxes.h"
#include "services/XSystemSetting.h"
#include "support/TestFolders.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
    // Turns the value into text at the moment of the call, so a later change to the var behind the
    // reference cannot alter what was recorded.
    struct WidgetReports : XPropertyInputBoxListener
    {
        void XpropertyDataChangedHandler (int id, juce::var& value) override { values.add (juce::String (id) + "=" + value.toString()); }
        juce::StringArray values;
    };

    template <typename Box>
    struct WiredWidget
    {
        // The queue is emptied last, so messages left over from building the box are delivered
        // before the test acts. The id 7 is the prefix of the expected reports.
        WiredWidget() { box.propertyID = 7; box.listeners.add (&reports); drainMessageQueue(); }
        Box box;
        WidgetReports reports;
    };

    /** The user picks the item at an index (the marker is 0). */
    void pick (XBaseComboBox& box, int index)
    {
        // The synchronous notification runs the box's change handler before this call returns, so
        // a report can be checked without draining the queue. JUCE sends nothing when the item is
        // already the selected one.
        box.combo.setSelectedItemIndex (index, juce::sendNotificationSync);
    }
}

TEST (XPropertyComboBoxesTest, OptionsAndChoices)
{
    WiredWidget<XNumberComboBox> number;
    number.box.XsetOptions ({ "Five", "Seven" }, { 5, 7 });
    // Two options plus the marker in front of them: option 0 sits at combo index 1, option 1 at
    // index 2.
    ASSERT_EQ (number.box.combo.getNumItems(), 3);
    EXPECT_FALSE (number.box.combo.isItemEnabled (XBaseComboBox::C_markerID));
    pick (number.box, 2);
    pick (number.box, 2);   // the same item again: nothing
    // The left 7 is the property id, the right one the ID of "Seven", not its index 2.
    EXPECT_EQ (number.reports.values, juce::StringArray { "7=7" });

    // The same options keep the selection; a changed ID rebuilds and shows none.
    number.box.XsetOptions ({ "Five", "Seven" }, { 5, 7 });
    EXPECT_EQ (number.box.combo.getSelectedItemIndex(), 2);
    // The names stay equal and just one ID differs, so comparing names alone would miss this
    // change. Index -1 means nothing is selected, which is not the same as 0, the marker.
    number.box.XsetOptions ({ "Five", "Seven" }, { 5, 8 });
    drainMessageQueue();
    EXPECT_EQ (number.box.combo.getSelectedItemIndex(), -1);
    EXPECT_EQ (number.box.currentIndex, 0);

    // A name that is no option shows the marker and reports nothing.
    WiredWidget<XStringComboBox> text;
    text.box.XsetOptions ({ "Low", "High" }, { 1, 2 });
    text.box.XsetValue ("High");
    drainMessageQueue();
    EXPECT_EQ (text.box.combo.getSelectedItemIndex(), 2);
    text.box.XsetValue ("Middle");
    drainMessageQueue();
    EXPECT_EQ (text.box.combo.getSelectedItemIndex(), 0);
    // XsetValue was called twice and the queue drained each time, yet the listener heard nothing:
    // showing a value is not a choice by the user.
    EXPECT_TRUE (text.reports.values.isEmpty());
}

TEST (XPropertyComboBoxesTest, BooleanAndColourCombos)
{
    WiredWidget<XBooleanComboBox> flag;
    EXPECT_EQ (flag.box.combo.getText(), "False");
    pick (flag.box, 1);
    pick (flag.box, 1);
    EXPECT_EQ (flag.reports.values, juce::StringArray { "7=1" });

    WiredWidget<XColorComboBox> colour;
    ASSERT_EQ (colour.box.optionNames.size(), 140);
    EXPECT_EQ (colour.box.optionNames[0], "DEFAULT");
    EXPECT_EQ (colour.box.optionNames[68], "LightGrey");
    EXPECT_EQ (colour.box.optionNames[69], "LightGreen");
    EXPECT_EQ (colour.box.optionIDs[139], 140);

    // Lower-case red selects "Red"; with differing values choosing the first object's colour reports it.
    colour.box.XsetValue ("red");
    drainMessageQueue();
    EXPECT_EQ (colour.box.combo.getText(), "Red");
    // Both flags are set before XsetValue, which then shows the marker instead of the name. As the
    // combo now stands on the marker, picking "Red" is a real change although it is the value just
    // set.
    colour.box.severalObjects = true;
    colour.box.sameValue = false;
    colour.box.XsetValue ("red");
    drainMessageQueue();
    EXPECT_EQ (colour.box.combo.getText(), "<-->");
    // The marker takes index 0, so index 114 is optionNames[113].
    pick (colour.box, 114);   // "Red"
    EXPECT_EQ (colour.reports.values, juce::StringArray { "7=Red" });

    // The swatch of "DEFAULT" is black, that of "Red" red.
    EXPECT_EQ (XColourThumb ("DEFAULT").getFill().colour, juce::Colours::black);
    EXPECT_EQ (XColourThumb ("Red").getFill().colour, juce::Colours::red);
}

TEST (XPropertyButtonsTest, CheckBoxActionButtonAndList)
{
    WiredWidget<XBooleanCheckBox> check;
    check.box.XsetMultipleDataValue();
    EXPECT_EQ (check.box.toggle.getButtonText(), "<-->");
    // JUCE notifies only when the toggle state changes, so this also relies on the marker leaving
    // the toggle off.
    check.box.toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (check.reports.values, juce::StringArray { "7=1" });
    EXPECT_EQ (check.box.toggle.getButtonText(), "ON");

    WiredWidget<XBaseActionButton> action;
    action.box.XsetValue ("Detail Config");
    // triggerClick() merely posts the click, hence the drain before the check. Both presses are
    // reported with the same value: unlike the combos, the button does not hold back repeats.
    action.box.button.triggerClick();
    action.box.button.triggerClick();
    drainMessageQueue();
    EXPECT_EQ (action.reports.values, (juce::StringArray { "7=Detail Config", "7=Detail Config" }));

    WiredWidget<XBaseActionList> list;
    // Keeps the delete button of a sole remaining row disabled, even after XsetEnable (true). With
    // forty rows the last one, row 39, can be deleted, so the rule concerns the number of rows and
    // not the last position.
    list.box.keepLastRow = true;
    juce::Array<juce::var> one { "first" };
    list.box.XsetRows (&one);
    list.box.XsetEnable (true);
    EXPECT_FALSE (list.box.rowButtons[0]->isEnabled());
    EXPECT_EQ (list.box.rowButtons[0]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff9a9a9a));

    juce::Array<juce::var> forty;

    for (int i = 0; i < 40; ++i)
        forty.add ("row " + juce::String (i));

    // Every row of forty has its delete button, in a list as tall as the forty.
    list.box.XsetRows (&forty);
    list.box.XsetEnable (true);
    EXPECT_TRUE (list.box.rowButtons[1]->isEnabled());
    EXPECT_EQ (list.box.rowButtons[1]->findColour (juce::TextButton::buttonColourId), juce::Colours::pink);
    ASSERT_EQ (list.box.rowButtons.size(), 40);
    EXPECT_EQ (list.box.getHeight(), 35 * 40 + 18);
    // The width is set here because the buttons are placed from the right edge: x = 200 - 32 =
    // 168. The y is 18 + 35 * row, so row 2 starts at 88 and row 39 at 1383, inside the height of
    // 1418.
    list.box.setSize (200, list.box.getHeight());
    EXPECT_EQ (list.box.rowButtons[2]->getBounds(), juce::Rectangle<int> (168, 18 + 70, 30, 18));
    EXPECT_EQ (list.box.rowButtons[39]->getBounds(), juce::Rectangle<int> (168, 18 + 35 * 39, 30, 18));
    EXPECT_TRUE (list.box.rowButtons[39]->isVisible() && list.box.rowButtons[39]->isEnabled());
    list.box.buttonClicked (list.box.rowButtons[2]);
    list.box.buttonClicked (list.box.rowButtons[39]);
    EXPECT_EQ (list.reports.values, (juce::StringArray { "7=2", "7=39" }));

    // A shorter list again: the rows past it hide.
    list.box.XsetRows (&one);
    EXPECT_EQ (list.box.getHeight(), 35 + 18);
    // The button object is still there to be asked: surplus rows are hidden, not deleted.
    EXPECT_FALSE (list.box.rowButtons[1]->isVisible());
}

TEST (XPropertyButtonsTest, FileBoxLayoutAndChoices)
{
    ScopedTestFolder folder;
    const auto image = folder.child ("logo.png");
    // The file has to exist, since a chosen path without a file is not reported.
    ASSERT_TRUE (image.replaceWithText ("png"));
    TestMessageBoxes boxes;
    WiredWidget<XFileSelectionBox> file;

    file.box.XsetSizeAndPosition (0, 0, 200, 40);
    EXPECT_EQ (file.box.fileName.getBounds(), juce::Rectangle<int> (0, 0, 200, 20));
    // The buttons share the width right of x = 30: (200 - 30) / 2 = 85 each, so the second starts
    // at 115 and ends at 200.
    EXPECT_EQ (file.box.selectButton.getBounds(), juce::Rectangle<int> (30, 21, 85, 19));
    EXPECT_EQ (file.box.clearButton.getBounds(), juce::Rectangle<int> (115, 21, 85, 19));

    // The chooser starts in the last-used folder, looks for PNG files, and remembers the folder.
    XSystemSetting::C_Singleton.browseFolder = folder.get().getParentDirectory();
    boxes.answer (1, image.getFullPathName());
    file.box.buttonClicked (&file.box.selectButton);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::openFile);
    EXPECT_EQ (boxes.requests[0].pattern, "*.png");
    EXPECT_EQ (boxes.requests[0].title, "Please select the property file.");
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, folder.get());
    EXPECT_EQ (file.reports.values, juce::StringArray { "7=" + image.getFullPathName() });

    // The same file again, a missing file or a cancel report nothing; clear reports every time.
    boxes.answer (1, image.getFullPathName());
    file.box.buttonClicked (&file.box.selectButton);
    boxes.answer (1, folder.child ("gone.png").getFullPathName());
    file.box.buttonClicked (&file.box.selectButton);
    // No answer of its own is queued for this press; it stands for the cancel.
    file.box.buttonClicked (&file.box.selectButton);
    file.box.buttonClicked (&file.box.clearButton);
    file.box.buttonClicked (&file.box.clearButton);
    EXPECT_EQ (file.reports.values, (juce::StringArray { "7=" + image.getFullPathName(), "7=", "7=" }));
}

TEST (XPropertyButtonsTest, PercentageBarColours)
{
    XBasePercentageBar bar;
    // The levels are fractions while XsetValue takes percent: 95.0 becomes 0.95, past 0.9 but
    // below 0.999, so yellow. 120.0 is capped at 0.9999, which still lies above the alarm level.
    bar.warningLevel = 0.9;
    bar.alarmLevel = 0.999;

    struct Case { double percent; const char* text; double progress; juce::Colour colour; };
    const Case cases[] = {
        { 120.0, "120.00%", 0.9999, juce::Colours::red },
        { 95.0, "95.00%", 0.95, juce::Colours::yellow },
        { 89.9, "89.90%", 0.899, juce::Colours::grey },
        { 99.95, "99.95%", 0.9995, juce::Colours::red },
    };

    for (const auto& c : cases)
    {
        bar.XsetValue (c.percent);
        EXPECT_NEAR (bar.progress, c.progress, 1e-9) << c.percent;
        EXPECT_EQ (bar.bar.findColour (juce::ProgressBar::foregroundColourId), c.colour) << c.percent;
    }
}
