#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text editor that can select its whole text shortly (50 ms) after it gains the focus. */
class XTextEditor : public juce::TextEditor,
                    public juce::Timer
{
public:
    explicit XTextEditor (const juce::String& name = {}) : juce::TextEditor (name) {}
    ~XTextEditor() override = default;

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void timerCallback() override;

    bool selectAllOnFocus = false;

    static constexpr int C_selectAllDelayMs = 50;
};

/** Told of presses and releases on a clickable label. */
class XClickableLabelListener
{
public:
    virtual ~XClickableLabelListener() = default;
    virtual void XclickableLabelMouseUp (const juce::MouseEvent& e) = 0;
    virtual void XclickableLabelMouseDown (const juce::MouseEvent&) {}
};

/** A label that reports presses and releases (which then start no editing) and can edit its text
    over several lines. */
class XClickableLabel : public juce::Label
{
public:
    XClickableLabel() : juce::Label ({}, {}) {}
    ~XClickableLabel() override = default;

    /** Adds a listener once; null is ignored. */
    void XaddClickListener (XClickableLabelListener* listener);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::Array<XClickableLabelListener*> clickListeners;
    bool multiLineEditing = false;

protected:
    juce::TextEditor* createEditorComponent() override;
};

/** Shows a text in a label unless the user is typing into it: a value that arrives meanwhile (an
    answer of the unit, a periodic read) would close the editor and lose what was typed. The
    caller shows the value once the editor has gone. False when the text was held back. */
bool XsetTextUnlessEdited (juce::Label& label, const juce::String& text);

/** A label drawn turned by a quarter (1 anticlockwise, 3 clockwise) or half (2) turn. */
class XRotatableLabel : public juce::Component
{
public:
    XRotatableLabel() = default;
    XRotatableLabel (juce::Colour background, juce::Colour text) : textColour (text), backgroundColour (background) {}
    ~XRotatableLabel() override = default;

    void resized() override;
    void paint (juce::Graphics& g) override;

    int rotation = 0;
    int alignment = 0;   // 0 centred, 1 left, other right
    juce::Colour textColour { juce::Colours::black };
    juce::Colour backgroundColour { juce::Colours::white };
    int rowHeight = 20;
    juce::String text;
    float fontHeight = 20.0f;

protected:
    juce::Justification xhorizontalJustification() const;
};

/** A column of equally tall text rows drawn the same way (channel names). */
class XRotatableLabelList : public XRotatableLabel
{
public:
    XRotatableLabelList (juce::Colour background, juce::Colour text) : XRotatableLabel (background, text) {}
    ~XRotatableLabelList() override = default;

    void paint (juce::Graphics& g) override;

    int rowCount = 0;
    juce::String* rowNames = nullptr;         // not owned
    juce::String* replacementNames = nullptr; // not owned; a non-empty one is drawn instead
};
