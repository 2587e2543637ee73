/*
 * Implements text components: an editor that selects its text on focus, labels that report clicks,
 * and labels drawn turned. The editor works through a one-shot timer started on focus. The turned
 * labels draw as if upright and leave the turning to a component transform set in resized.
 */
#include "gui/toolkit/XLabels.h"

void XTextEditor::focusGained (FocusChangeType cause)
{
    // Delayed because the mouse press that brings the focus also places the caret, which would
    // undo a selection made at once.
    if (selectAllOnFocus)
        startTimer (C_selectAllDelayMs);

    juce::TextEditor::focusGained (cause);
}

void XTextEditor::focusLost (FocusChangeType cause)
{
    setHighlightedRegion ({ 0, 0 });
    juce::TextEditor::focusLost (cause);
}

void XTextEditor::timerCallback()
{
    // JUCE timers repeat until stopped; this one must fire once.
    stopTimer();

    if (! isEmpty())
        setHighlightedRegion ({ 0, getTotalNumChars() });
}

//==============================================================================
void XClickableLabel::XaddClickListener (XClickableLabelListener* listener)
{
    if (listener != nullptr)
        clickListeners.addIfNotAlreadyThere (listener);
}

void XClickableLabel::mouseDown (const juce::MouseEvent& e)
{
    // Runs backwards so that a listener may remove itself during its call without another being
    // skipped.
    for (int i = clickListeners.size(); --i >= 0;)
        clickListeners.getUnchecked (i)->XclickableLabelMouseDown (e);
}

void XClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    for (int i = clickListeners.size(); --i >= 0;)
        clickListeners.getUnchecked (i)->XclickableLabelMouseUp (e);
}

juce::TextEditor* XClickableLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();

    if (multiLineEditing && editor != nullptr)
    {
        editor->setMultiLine (true, true);
        editor->setReturnKeyStartsNewLine (true);
    }

    return editor;
}

bool XsetTextUnlessEdited (juce::Label& label, const juce::String& text)
{
    if (label.isBeingEdited())
        return false;

    // Sends no notification, so a value shown by the program is not taken for a user's edit.
    label.setText (text, juce::dontSendNotification);
    return true;
}

//==============================================================================
void XRotatableLabel::resized()
{
    // A new rotation takes effect only when this runs, so set it before the size. At the parent's
    // origin, a 100 by 20 label with rotation 1 maps (0, 0) to (0, 100) and (100, 0) to (0, 0): it
    // reads upwards, 20 wide and 100 tall.
    const auto w = (float) getWidth(), h = (float) getHeight();

    switch (rotation)
    {
        case 1: setTransform (juce::AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, w)); break;
        case 2: setTransform (juce::AffineTransform (-1.0f, 0.0f, w, 0.0f, -1.0f, h)); break;
        case 3: setTransform (juce::AffineTransform (0.0f, -1.0f, w, 1.0f, 0.0f, 0.0f)); break;
        default: break;
    }
}

juce::Justification XRotatableLabel::xhorizontalJustification() const
{
    return alignment == 0 ? juce::Justification::centred : alignment == 1 ? juce::Justification::centredLeft
                                                                         : juce::Justification::centredRight;
}

void XRotatableLabel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setFont (fontHeight);
    g.setColour (textColour);
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), xhorizontalJustification(), 100);
}

void XRotatableLabelList::paint (juce::Graphics& g)
{
    if (rowNames == nullptr || rowCount < 1)
        return;

    const int w = getWidth();
    g.setColour (backgroundColour);

    // Each row is one pixel short, leaving a gap to the next.
    for (int i = 0; i < rowCount; ++i)
        g.fillRect (1, i * rowHeight, w - 2, rowHeight - 1);

    g.setFont ((float) rowHeight);
    g.setColour (textColour);

    for (int i = 0; i < rowCount; ++i)
    {
        // Both arrays are indexed up to rowCount - 1, so each one set must hold that many strings.
        const auto& name = (replacementNames != nullptr && replacementNames[i].isNotEmpty()) ? replacementNames[i] : rowNames[i];
        g.drawText (name, 5, i * rowHeight, w - 10, rowHeight, xhorizontalJustification(), true);
    }
}
