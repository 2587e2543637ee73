#include "gui/toolkit/XPropertyInputBox.h"
#include "support/TestGui.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace
{
    /** Records what a widget reports. */
    struct TextBoxReports : XPropertyInputBoxListener
    {
        void XpropertyDataChangedHandler (int id, juce::var& value) override { values.add (juce::String (id) + "=" + value.toString()); }
        juce::StringArray values;
    };

    /** Replaces the editor's text as a keystroke would and lets the box react. */
    void type (XBaseInputTextBox& box, const juce::String& text)
    {
        box.editor.setText (text, true);
        drainMessageQueue();
    }

    /** Types the characters one by one at the end. */
    void typeKeys (XBaseInputTextBox& box, const juce::String& keys)
    {
        for (auto c : keys)
            type (box, box.editor.getText() + juce::String::charToString (c));
    }

    template <typename Box>
    struct WiredTextBox
    {
        WiredTextBox() { box.propertyID = 3; box.listeners.add (&reports); }
        Box box;
        TextBoxReports reports;
    };
}

TEST (XPropertyTextBoxesTest, NumberBoxesUndoInvalidKeystrokes)
{
    struct Case { const char* typed; const char* left; };
    const Case int64Cases[] = {
        { "1", "1" }, { "12", "12" }, { "12a", "12" }, { "-12", "-12" }, { "-12-", "-12" }, { "1-", "1" },
        { "+", "+" }, { "", "" }, { "1152921504606846975", "1152921504606846975" },
        { "1152921504606846976", "115292150460684697" }, { "99999999999999999999999", "999999999999999999" },
    };

    for (const auto& c : int64Cases)
    {
        WiredTextBox<XInt64InputTextBox> w;
        typeKeys (w.box, c.typed);
        EXPECT_EQ (w.box.editor.getText(), juce::String (c.left)) << c.typed;
    }

    // The 32-bit box refuses what would not fit 32 bits.
    const Case int32Cases[] = { { "2147483647", "2147483647" }, { "2147483648", "" }, { "-2147483648", "-2147483648" }, { "-2147483649", "" } };

    for (const auto& c : int32Cases)
    {
        WiredTextBox<XInt32InputTextBox> w;
        type (w.box, c.typed);   // pasted whole
        EXPECT_EQ (w.box.editor.getText(), juce::String (c.left)) << c.typed;
    }
}

TEST (XPropertyTextBoxesTest, TheMarkerIsReplacedByTheFirstKeyAndEscapeBringsItBack)
{
    WiredTextBox<XInt32InputTextBox> w;
    w.box.severalObjects = true;
    w.box.sameValue = false;
    w.box.XsetValue (5);
    EXPECT_EQ (w.box.editor.getText(), "<-->");

    w.box.textEditorReturnKeyPressed (w.box.editor);   // an unchanged marker reports nothing
    EXPECT_TRUE (w.reports.values.isEmpty());

    type (w.box, "<-->7");
    EXPECT_EQ (w.box.editor.getText(), "7");
    w.box.textEditorEscapeKeyPressed (w.box.editor);
    drainMessageQueue();
    EXPECT_EQ (w.box.editor.getText(), "<-->");

    // With differing values a value equal to the first object's is still reported.
    w.box.currentValue = 7;
    type (w.box, "7");
    w.box.textEditorReturnKeyPressed (w.box.editor);
    EXPECT_EQ (w.reports.values, juce::StringArray { "3=7" });
}

TEST (XPropertyTextBoxesTest, TextBoxesReportChangedTextOnly)
{
    WiredTextBox<XStringInputTextBox> w;
    w.box.XsetValue ("Hall");
    EXPECT_EQ (w.box.editor.getText(), "Hall");
    w.box.textEditorReturnKeyPressed (w.box.editor);
    EXPECT_TRUE (w.reports.values.isEmpty());

    type (w.box, "Foyer");
    w.box.textEditorFocusLost (w.box.editor);
    w.box.textEditorReturnKeyPressed (w.box.editor);
    EXPECT_EQ (w.reports.values, juce::StringArray { "3=Foyer" });

    // XsetTextValue with the shown text does nothing, except after the marker.
    w.box.XsetTextValue ("Hall");
    EXPECT_EQ (w.box.editor.getText(), "Hall");
    w.box.XsetMultipleDataValue();
    w.box.XsetTextValue ("Hall");
    EXPECT_EQ (w.box.editor.getText(), "Hall");

    // A multi-line box keeps Return for new lines and takes the text when the focus leaves.
    WiredTextBox<XMultilineInputTextBox> lines;
    EXPECT_TRUE (lines.box.editor.getReturnKeyStartsNewLine());
    type (lines.box, "line 1\nline 2");
    lines.box.textEditorFocusLost (lines.box.editor);
    EXPECT_EQ (lines.reports.values, juce::StringArray { "3=line 1\nline 2" });

    // Date and time boxes never report.
    WiredTextBox<XDateSelectorBox> date;
    type (date.box, "2024-01-01");
    date.box.textEditorReturnKeyPressed (date.box.editor);
    WiredTextBox<XTimeSelectorBox> time;
    type (time.box, "12:00");
    time.box.textEditorFocusLost (time.box.editor);
    EXPECT_TRUE (date.reports.values.isEmpty());
    EXPECT_TRUE (time.reports.values.isEmpty());
}

TEST (XPropertyTextBoxesTest, TypedTextIsTakenOnceAndOnlyUntilTheOwnerShowsAnotherValue)
{
    WiredTextBox<XMultilineInputTextBox> w;
    w.box.XsetValue ("Hall");
    w.box.XtakeTypedText();
    EXPECT_TRUE (w.reports.values.isEmpty());

    // Typed and taken before the focus loss the framework tells of later: reported once.
    typeKeys (w.box, "\nEast");
    EXPECT_TRUE (w.box.XhasTypedText());
    w.box.XtakeTypedText();
    w.box.XtakeTypedText();
    w.box.textEditorFocusLost (w.box.editor);
    EXPECT_EQ (w.reports.values, juce::StringArray { "3=Hall\nEast" });

    // Once the owner shows another value, or Escape brings the shown one back, nothing is
    // left to take.
    w.reports.values.clear();
    typeKeys (w.box, " wing");
    w.box.XsetValue ("Foyer");
    EXPECT_FALSE (w.box.XhasTypedText());
    typeKeys (w.box, "!");
    w.box.textEditorEscapeKeyPressed (w.box.editor);
    w.box.XtakeTypedText();
    EXPECT_TRUE (w.reports.values.isEmpty());

    // A number box takes its typed value the same way.
    WiredTextBox<XInt32InputTextBox> number;
    number.box.XsetValue (5);
    typeKeys (number.box, "2");
    number.box.XtakeTypedText();
    EXPECT_EQ (number.reports.values, juce::StringArray { "3=52" });
}

TEST (XPropertyTextBoxesTest, AMaskedBoxShowsBulletsButReportsTheText)
{
    WiredTextBox<XStringInputTextBox> w;
    w.box.XsetMasked (true);
    EXPECT_TRUE (w.box.XisMasked());
    EXPECT_EQ (w.box.editor.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    type (w.box, "secret");
    w.box.textEditorReturnKeyPressed (w.box.editor);
    EXPECT_EQ (w.reports.values, juce::StringArray { "3=secret" });

    // Painted, the text is not there in clear: the masked box differs from a plain one until
    // it is unmasked.
    WiredTextBox<XStringInputTextBox> plain;
    type (plain.box, "secret");
    w.box.editor.setSize (100, 20);
    plain.box.editor.setSize (100, 20);
    EXPECT_FALSE (TestImages::sameImage (TestImages::paintedImageOf (w.box.editor), TestImages::paintedImageOf (plain.box.editor)));
    w.box.XsetMasked (false);
    EXPECT_FALSE (w.box.XisMasked());
    EXPECT_TRUE (TestImages::sameImage (TestImages::paintedImageOf (w.box.editor), TestImages::paintedImageOf (plain.box.editor)));
}

TEST (XPropertyTextBoxesTest, PlacementAndEnabling)
{
    WiredTextBox<XStringInputTextBox> w;
    w.box.XsetSizeAndPosition (10, 20, 200, 24);
    EXPECT_EQ (w.box.editor.getBounds(), juce::Rectangle<int> (10, 20, 200, 24));
    w.box.XsetPosition (5, 6);
    w.box.XsetSize (50, 60);
    EXPECT_EQ (w.box.editor.getBounds(), juce::Rectangle<int> (5, 6, 50, 60));
    w.box.XsetVisible (true);
    EXPECT_TRUE (w.box.editor.isVisible());

    w.box.XsetEnable (false);
    EXPECT_FALSE (w.box.editor.isEnabled());
    EXPECT_EQ (w.box.editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff9a9a9a));
    w.box.XsetEnable (true);
    EXPECT_EQ (w.box.editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffededed));
}
