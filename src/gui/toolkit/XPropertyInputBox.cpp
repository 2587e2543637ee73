/*
 * Places and shows a property's control, reports changes to its listeners, and runs text editing
 * for strings and whole numbers. Each edit is validated as it happens: valid text is kept in
 * lastValidText, invalid text is replaced by it. Nothing is reported until Return, loss of focus
 * or XtakeTypedText hands the text to xacceptInput, which compares it with the current value.
 * Setters update the remembered texts before they touch the editor, so that the change message
 * they cause is not taken for typing.
 */
#include "gui/toolkit/XPropertyInputBox.h"

#include "gui/toolkit/XLookAndFeel.h"

const juce::Colour XPropertyInputBox::C_enabledBackgroundColour { 0xffededed };
const juce::Colour XPropertyInputBox::C_disabledBackgroundColour { 0xff9a9a9a };

void XPropertyInputBox::XsetVisible (bool shown)
{
    // Remembered even when there is no control yet to apply it to.
    visible = shown;

    if (auto* ui = XgetPropertyUI())
        ui->setVisible (shown);
}

void XPropertyInputBox::XsetSizeAndPosition (int newX, int newY, int newWidth, int newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // Virtual, so a box made of several controls can lay them out itself; the setters must store
    // the geometry first because it is read from the members.
    xapplyBounds();
}

void XPropertyInputBox::XsetSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    xapplyBounds();
}

void XPropertyInputBox::XsetPosition (int newX, int newY)
{
    x = newX;
    y = newY;
    xapplyBounds();
}

void XPropertyInputBox::xapplyBounds()
{
    if (auto* ui = XgetPropertyUI())
        ui->setBounds (x, y, width, height);
}

// Walks backwards and clamps the index each round, because a listener may remove itself or others
// while it is called. With three listeners, if the call at index 2 removes two, the next index 1
// is clamped to 0; if it removes all, the clamp gives -1 and the loop ends. The list is read again
// after each call, so a listener must not delete this box.
void XPropertyInputBox::xreportChange (juce::var value)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = listeners[i])
            listener->XpropertyDataChangedHandler (propertyID, value);
    }
}

//==============================================================================
XBaseInputTextBox::XBaseInputTextBox()
{
    editor.addListener (this);
    lastValidText = {};
    editor.setText ({}, true);
    editor.setColour (juce::TextEditor::backgroundColourId, C_enabledBackgroundColour);
    editor.setFont (juce::Font (XLookAndFeel::C_fontSizeMedium));
}

XBaseInputTextBox::~XBaseInputTextBox()
{
    editor.removeListener (this);
}

void XBaseInputTextBox::XsetEnable (bool enabled)
{
    editor.setEnabled (enabled);
    editor.setColour (juce::TextEditor::backgroundColourId, enabled ? C_enabledBackgroundColour : C_disabledBackgroundColour);
}

void XBaseInputTextBox::XsetMultipleDataValue()
{
    typedText = false;
    // Both texts take the marker, so that Escape and a rejected key bring the marker back and not
    // an older value.
    committedText = lastValidText = C_differingValues;
    editor.setText (C_differingValues, true);
}

void XBaseInputTextBox::XsetTextValue (const juce::String& text)
{
    if (xshowDifferingValuesIfAny())
        return;

    xshowText (text);
}

void XBaseInputTextBox::xshowText (const juce::String& text)
{
    // Equal text is left alone, which keeps the caret where it is. While committedText is the
    // marker the text is set regardless, to end the differing state.
    if (text == lastValidText && committedText != C_differingValues)
        return;

    typedText = false;
    // Has to precede setText: the change message then finds the text equal to lastValidText and
    // stops, leaving typedText false.
    committedText = lastValidText = text;
    editor.setText (text, true);
}

void XBaseInputTextBox::textEditorTextChanged (juce::TextEditor&)
{
    const auto text = editor.getText();

    // The marker is never validated; a number box would refuse its characters.
    if (text == C_differingValues)
        return;

    // The first key typed into a box that shows the marker replaces the marker.
    auto candidate = text.replace (C_differingValues, {});

    if (candidate == lastValidText)
        return;

    // The validator sees the text without the marker: "<-->7" is tested as "7", stored, and
    // written back to the editor. In a number box "12a" fails and "12" returns. The change message
    // from either rewrite ends at the comparison above.
    if (xvalidateInput (candidate))
    {
        lastValidText = candidate;
        typedText = true;

        if (candidate != text)
            editor.setText (lastValidText, true);
    }
    else
    {
        editor.setText (lastValidText, true);
    }
}

void XBaseInputTextBox::textEditorReturnKeyPressed (juce::TextEditor& source)
{
    // Return is often followed by a loss of focus, which accepts the same text again; the
    // comparison in xacceptInput keeps that from being reported twice.
    typedText = false;
    xacceptInput (source);
}

void XBaseInputTextBox::textEditorFocusLost (juce::TextEditor& source)
{
    typedText = false;
    xacceptInput (source);
}

// For callers that need a pending edit now, while the editor still has the focus. Without valid
// typing since the last acceptance it does nothing.
void XBaseInputTextBox::XtakeTypedText()
{
    if (! typedText)
        return;

    typedText = false;
    xacceptInput (editor);
}

void XBaseInputTextBox::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Goes back to the text last put in by a setter, and reports nothing.
    editor.setText (committedText, true);
    typedText = false;
}

//==============================================================================
void XStringInputTextBox::XsetValue (const juce::String& value)
{
    if (XshowsDifferingValues())
    {
        XsetMultipleDataValue();
        // Forgets the earlier text, so that the same string arriving once the objects agree is
        // shown and not skipped as unchanged.
        currentText = C_differingValues;
        return;
    }

    if (value == currentText && currentText != C_differingValues)
        return;

    currentText = value;
    xshowText (value);
}

void XStringInputTextBox::XsetMasked (bool masked)
{
    // Masks with the Unicode bullet, and 0 turns masking off. Only the drawing changes: getText
    // still returns the real text, so validation and reports work as before.
    editor.setPasswordCharacter (masked ? (juce::juce_wchar) 0x2022 : 0);
}

void XStringInputTextBox::xacceptInput (juce::TextEditor& source)
{
    const auto text = source.getText();

    if (text == C_differingValues)
        return;

    // While the objects differ, even unchanged text is reported, to give them all the same value.
    if (text != currentText || XshowsDifferingValues())
    {
        currentText = text;
        xreportChange (text);
    }
}

XMultilineInputTextBox::XMultilineInputTextBox()
{
    editor.setMultiLine (true, true);
    // Return now inserts a line break and no longer reaches textEditorReturnKeyPressed, so the
    // text is accepted on loss of focus or by XtakeTypedText.
    editor.setReturnKeyStartsNewLine (true);
}

//==============================================================================
const juce::String XNumberInputTextBox::C_validNumber ("+-0123456789");

// Reads an optional sign and decimal digits; value is written only on success. Empty text and a
// lone sign succeed as 0, which lets the user clear the box or begin with "-".
bool XNumberInputTextBox::XparseNumber (const juce::String& text, juce::int64& value)
{
    auto p = text.getCharPointer();
    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    juce::uint64 magnitude = 0;
    // The negative range reaches one further than the positive, so its limit is
    // 9223372036854775808 against 9223372036854775807.
    const juce::uint64 limit = negative ? (juce::uint64) std::numeric_limits<juce::int64>::max() + 1
                                        : (juce::uint64) std::numeric_limits<juce::int64>::max();

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            return false;

        const auto digit = (juce::uint64) (c - '0');

        // Tested before multiplying, so magnitude never passes the limit. At 922337203685477580 a
        // following 7 still fits the positive limit, while 8 is refused.
        if (magnitude > (limit - digit) / 10)
            return false;

        magnitude = magnitude * 10 + digit;
    }

    // The subtraction is done unsigned, as negating the largest negative magnitude in signed
    // arithmetic would overflow.
    value = negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
    return true;
}

bool XNumberInputTextBox::xvalidateInput (juce::String& candidate)
{
    if (! candidate.containsOnly (C_validNumber))
        return false;

    // A sign only in front.
    if (candidate.length() > 1 && candidate.substring (1).containsAnyOf ("+-"))
        return false;

    juce::int64 value = 0;
    // The range applies to each intermediate text, not just the finished one: with a lowest value
    // of 10, the "1" of "15" would be refused. Clearing the box needs 0 to be in range.
    return XparseNumber (candidate, value) && value <= highestValue && value >= lowestValue;
}

XInt32InputTextBox::XInt32InputTextBox()
{
    // The value is stored in 32 bits: a wider text would wrap.
    highestValue = std::numeric_limits<juce::int32>::max();
    lowestValue = std::numeric_limits<juce::int32>::min();
}

// noValue stands for "no number shown". The marker sets it, so the next number is displayed even
// if it equals the one before, and a number equal to noValue itself is never skipped.
template <typename Number>
void XNumberInputTextBox::xshowNumber (Number value, Number& current, Number noValue)
{
    if (xshowDifferingValuesIfAny())
    {
        current = noValue;
        return;
    }

    if (value == current && current != noValue)
        return;

    current = value;
    xshowText (juce::String (value));
}

template <typename Number>
void XNumberInputTextBox::xacceptNumber (juce::TextEditor& source, Number& current)
{
    const auto text = source.getText();
    juce::int64 value = 0;

    // Checked again because the editor may hold text that did not come through validation. Empty
    // text counts as 0 here too: clearing a 5 and leaving the box reports 0 when the range allows
    // it.
    if (text == C_differingValues || ! XparseNumber (text, value) || value > highestValue || value < lowestValue)
        return;

    // Numbers are compared, not texts, so "007" over a current 7 reports nothing. The cast keeps
    // the value as long as the limits fit the type, as the 32-bit constructor arranges.
    if ((Number) value != current || XshowsDifferingValues())
    {
        current = (Number) value;
        xreportChange (current);
    }
}

void XInt32InputTextBox::XsetValue (juce::int32 value)
{
    xshowNumber (value, currentValue, C_noValue);
}

void XInt32InputTextBox::xacceptInput (juce::TextEditor& source)
{
    xacceptNumber (source, currentValue);
}

void XInt64InputTextBox::XsetValue (juce::int64 value)
{
    xshowNumber (value, currentValue, C_noValue);
}

void XInt64InputTextBox::xacceptInput (juce::TextEditor& source)
{
    xacceptNumber (source, currentValue);
}
