/*
 * Runs a reusable dialog that asks for one line of text. Its single instance is built by
 * XgetInstance on first use. The OK button and the Return key store the typed text in resultText,
 * while Cancel and Escape empty it; the outcome then goes to XexitDialog. The two free functions
 * set up the prompt and the layout, and the selection dialog uses them too.
 */
#include "dialogs/XAsyncUserInputDialog.h"

#include "gui/toolkit/XLookAndFeel.h"

XAsyncUserInputDialog* XAsyncUserInputDialog::C_Singleton = nullptr;

XAsyncUserInputDialog* XAsyncUserInputDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XAsyncUserInputDialog();

    return C_Singleton;
}

XAsyncUserInputDialog::XAsyncUserInputDialog()
{
    // The base class default of 0 equals C_confirmed here, so without this line closing the window
    // would count as a confirmation.
    cancelResult = C_cancelled;
    fontSize = (int) XLookAndFeel::C_fontSizeTitle;

    XsetupOneQuestionPrompt (*this, promptLabel, fontSize);

    XsetupTextBox (textBox, (float) fontSize);
    textBox.addListener (this);
    addAndMakeVisible (textBox);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);

    setSize (dialogWidth, dialogHeight);
}

XAsyncUserInputDialog::~XAsyncUserInputDialog()
{
    // XdeleteAllDialogs may delete the instance; the reset makes the next XgetInstance build a new
    // one instead of returning a dangling pointer.
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XAsyncUserInputDialog::XsetDialogSize (int width, int height, int newRowHeight, int textFontSize)
{
    dialogWidth = width;
    dialogHeight = height;
    rowHeight = newRowHeight;
    fontSize = textFontSize;
    promptLabel.setFont ((float) fontSize);
    // setFont affects only text entered later, so text already in the box needs this call as well.
    textBox.applyFontToAllText ((float) fontSize);
    textBox.setFont ((float) fontSize);
    setSize (width, height);
    // setSize lays out again only when the size changes; this call applies a new row height at an
    // unchanged size.
    resized();
}

void XAsyncUserInputDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

void XsetupOneQuestionPrompt (juce::Component& dialog, juce::Label& prompt, int fontSize)
{
    prompt.setJustificationType (juce::Justification::centredLeft);
    prompt.setColour (juce::Label::textColourId, juce::Colours::darkgrey);
    prompt.setFont ((float) fontSize);
    dialog.addAndMakeVisible (prompt);
}

void XlayoutOneQuestionDialog (juce::Component& dialog, int rowHeight, juce::Component& prompt, juce::Component& entry,
                               juce::Button& ok, juce::Button& cancel)
{
    const int w = dialog.getWidth(), h = dialog.getHeight();
    // The entry width stops growing at 400, which leaves 30 pixels on each side below 460. At 400
    // x 200 with rows of 25, e is 340, x is 30, the prompt's y is 42 and the entry's y is 79.
    const int e = w < 460 ? w - 60 : 400;
    const int x = (w - e) / 2;
    const int y = (h - 3 * rowHeight - 40) / 2;
    prompt.setBounds (x, y, e, rowHeight);
    entry.setBounds (x, y + 3 * rowHeight / 2, e, rowHeight);
    XBaseDialog::XplaceButtonRow (dialog, &ok, &cancel);
}

void XAsyncUserInputDialog::resized()
{
    XlayoutOneQuestionDialog (*this, rowHeight, promptLabel, textBox, okButton, cancelButton);
}

void XAsyncUserInputDialog::mouseDown (const juce::MouseEvent&)
{
    juce::Component::unfocusAllComponents();
}

void XAsyncUserInputDialog::buttonClicked (juce::Button* button)
{
    juce::Component::unfocusAllComponents();

    if (button == &okButton)
    {
        // Stored before XexitDialog, because outside a window that call runs the result listeners
        // at once and they may read it.
        resultText = textBox.getText();
        XexitDialog (C_confirmed);
    }
    else if (button == &cancelButton)
    {
        resultText = {};
        XexitDialog (C_cancelled);
    }
}

void XAsyncUserInputDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    resultText = editor.getText();
    juce::Component::unfocusAllComponents();
    XexitDialog (C_confirmed);
}

void XAsyncUserInputDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    resultText = {};
    XexitDialog (C_cancelled);
}
