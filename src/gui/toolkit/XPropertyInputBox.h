#pragma once

#include "gui/toolkit/XLabels.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Told of every edit made in a property widget (the property sheet). */
class XPropertyInputBoxListener
{
public:
    virtual ~XPropertyInputBoxListener() = default;
    virtual void XpropertyDataChangedHandler (int propertyID, juce::var& value) = 0;
};

/** The interface of the property sheet's widgets. A widget owns its property UI, which the sheet
    places in its own tree; the sheet writes the property ID and the merge flags of the entry and
    shows a value or the differing-values marker "<-->". Edits are reported to the listeners,
    the last added first. */
class XPropertyInputBox
{
public:
    virtual ~XPropertyInputBox() = default;

    virtual void XsetVisible (bool shown);
    virtual void XsetSizeAndPosition (int newX, int newY, int newWidth, int newHeight);
    virtual void XsetSize (int newWidth, int newHeight);
    virtual void XsetPosition (int newX, int newY);
    virtual void XsetEnable (bool enabled) = 0;
    virtual juce::Component* XgetPropertyUI() = 0;
    virtual void XsetMultipleDataValue() = 0;

    /** Whether the selected objects disagree: several of them, not the same value. */
    bool XshowsDifferingValues() const noexcept { return severalObjects && ! sameValue; }

    juce::int32 propertyID = -1;
    bool severalObjects = false;
    bool sameValue = true;
    bool visible = false;
    int x = 0, y = 0, width = 0, height = 0;
    juce::Array<XPropertyInputBoxListener*> listeners;

    static const juce::Colour C_enabledBackgroundColour;
    static const juce::Colour C_disabledBackgroundColour;

    static inline const juce::String C_differingValues { "<-->" };

protected:
    /** Reports an edit to every listener, the last added first; a listener may leave meanwhile. */
    void xreportChange (juce::var value);

    /** With differing values shows the marker and returns true. */
    bool xshowDifferingValuesIfAny()
    {
        if (! XshowsDifferingValues())
            return false;

        XsetMultipleDataValue();
        return true;
    }

    /** Places the property UI at the stored bounds (widgets with children lay them out too). */
    virtual void xapplyBounds();
};

/** The base of the text boxes: the text editor as property UI, the committed text Escape
    returns to and the last text that passed validation while typing. */
class XBaseInputTextBox : public XPropertyInputBox,
                          public juce::TextEditor::Listener
{
public:
    XBaseInputTextBox();
    ~XBaseInputTextBox() override;

    void XsetEnable (bool enabled) override;
    juce::Component* XgetPropertyUI() override { return &editor; }
    void XsetMultipleDataValue() override;

    /** Shows a text (the owner's way); with differing values the marker instead. */
    void XsetTextValue (const juce::String& text);

    /** Takes what was typed since the box last showed a value, as Return or the loss of the
        focus would: the owner calls it before it shows other objects, since the framework
        tells of the focus loss only later, when the text would go to those. */
    void XtakeTypedText();

    /** Whether text was typed since the box last showed a value or took its text. */
    bool XhasTypedText() const noexcept { return typedText; }

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    XTextEditor editor;
    juce::String committedText;
    juce::String lastValidText;

protected:
    virtual bool xvalidateInput (juce::String& candidate) = 0;
    virtual void xacceptInput (juce::TextEditor& source) = 0;

    /** The steps of XsetTextValue after its differing-values test. */
    void xshowText (const juce::String& text);

private:
    bool typedText = false;
};

/** Free text. A masked box shows bullets instead of the characters (passwords). */
class XStringInputTextBox : public XBaseInputTextBox
{
public:
    XStringInputTextBox() = default;

    /** Shows a value the owner's way: the marker for differing values, else the text. */
    void XsetValue (const juce::String& value);

    /** Shows every character as a bullet; the text itself is unchanged. */
    void XsetMasked (bool masked);
    bool XisMasked() const { return editor.getPasswordCharacter() != 0; }

    juce::String currentText;

protected:
    bool xvalidateInput (juce::String&) override { return true; }
    void xacceptInput (juce::TextEditor& source) override;
};

/** Several lines; Return starts a new line, so the text is taken when the focus leaves. */
class XMultilineInputTextBox : public XStringInputTextBox
{
public:
    XMultilineInputTextBox();
};

/** Shows a date text; never reports. */
class XDateSelectorBox : public XStringInputTextBox
{
protected:
    void xacceptInput (juce::TextEditor&) override {}
};

/** Shows a time text; never reports. */
class XTimeSelectorBox : public XStringInputTextBox
{
protected:
    void xacceptInput (juce::TextEditor&) override {}
};

/** Whole numbers typed with an optional leading sign, within a range. */
class XNumberInputTextBox : public XBaseInputTextBox
{
public:
    /** The value of a number text; the empty text and a lone sign are 0. False when the digits
        do not fit 64 bits. */
    static bool XparseNumber (const juce::String& text, juce::int64& value);

    juce::int64 highestValue = 1152921504606846975LL;
    juce::int64 lowestValue = -1152921504606846975LL;

    static const juce::String C_validNumber;

protected:
    bool xvalidateInput (juce::String& candidate) override;

    /** Shows a value, or the differing-values text (and no value) while that is shown. */
    template <typename Number>
    void xshowNumber (Number value, Number& current, Number noValue);
    /** Takes a typed value within the range and reports it when it changed. */
    template <typename Number>
    void xacceptNumber (juce::TextEditor& source, Number& current);
};

/** A 32-bit integer: text outside the 32-bit range is refused while typing. */
class XInt32InputTextBox : public XNumberInputTextBox
{
public:
    XInt32InputTextBox();

    void XsetValue (juce::int32 value);

    static constexpr juce::int32 C_noValue = -2147483647;
    juce::int32 currentValue = C_noValue;

protected:
    void xacceptInput (juce::TextEditor& source) override;
};

/** A 64-bit integer. */
class XInt64InputTextBox : public XNumberInputTextBox
{
public:
    void XsetValue (juce::int64 value);

    static constexpr juce::int64 C_noValue = -2147483647;
    juce::int64 currentValue = C_noValue;

protected:
    void xacceptInput (juce::TextEditor& source) override;
};
