#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XLabels.h"

/** Asks for one line of text. The opener sets the prompt, the text box and the result text, shows
    the dialog and reads the result text when it ends: 0 confirmed, 1 cancelled. */
class XAsyncUserInputDialog : public XBaseDialog,
                              public juce::Component,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener
{
public:
    static XAsyncUserInputDialog* XgetInstance();
    ~XAsyncUserInputDialog() override;

    /** Stores the size, the row height and the font size of the prompt and the text box, and
        takes the new size. */
    void XsetDialogSize (int width, int height, int rowHeight, int textFontSize);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    juce::String resultText;
    int dialogWidth = 400;
    int dialogHeight = 200;
    int fontSize = 0;
    int rowHeight = 25;
    juce::Label promptLabel;
    XTextEditor textBox;
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    static constexpr int C_confirmed = 0, C_cancelled = 1;
    static XAsyncUserInputDialog* C_Singleton;

private:
    XAsyncUserInputDialog();
};

/** The prompt of the one-question dialogs: left-justified dark grey text of the font size. */
void XsetupOneQuestionPrompt (juce::Component& dialog, juce::Label& prompt, int fontSize);

/** The layout the one-question dialogs share: the prompt above the entry widget, both centred. */
void XlayoutOneQuestionDialog (juce::Component& dialog, int rowHeight, juce::Component& prompt, juce::Component& entry,
                               juce::Button& ok, juce::Button& cancel);
