#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XLabels.h"

/** Asks for the size of a control-panel page: one of the predefined sizes, or (where the page
    allows it) a custom width and height from 200 to 3000. The answer is width and height when it
    ends: 0 confirmed, 1 cancelled (both 0). */
class XAsyncControlPageSizeDialog : public XBaseDialog,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::TextEditor::Listener,
                                    public juce::ComboBox::Listener
{
public:
    static XAsyncControlPageSizeDialog* XgetInstance();
    ~XAsyncControlPageSizeDialog() override;

    /** Fills the dialog for one use: the predefined sizes (the arrays stay the opener's and must
        live while the dialog is shown), their names, whether a custom size is offered, and the
        current size, whose entry is selected (else the custom entry); the boxes show the current
        size and are enabled only for the custom entry. */
    void XloadDialogData (int count, const int* widths, const int* heights, const juce::StringArray& names,
                          bool allowCustom, int currentWidth, int currentHeight);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    /** The value of a page-size text: digits only, 200 to 3000; -1 otherwise. */
    static int XparsePageSize (const juce::String& text);

    int dialogWidth = 400;
    int dialogHeight = 180;
    juce::Label headingLabel;
    juce::Label widthLabel;
    juce::Label heightLabel;
    juce::ComboBox sizeBox;
    XTextEditor widthBox;
    XTextEditor heightBox;
    juce::TextButton okButton;
    juce::TextButton cancelButton;
    int predefinedCount = 0;
    const int* predefinedWidths = nullptr;  // not owned
    const int* predefinedHeights = nullptr; // not owned
    int width = 0;
    int height = 0;

    static constexpr int C_customItemID = 10000;
    static constexpr int C_minimumSize = 200, C_maximumSize = 3000;
    static constexpr int C_confirmed = 0, C_cancelled = 1;
    static XAsyncControlPageSizeDialog* C_Singleton;

private:
    XAsyncControlPageSizeDialog();
    void xcommitText (juce::TextEditor& editor);
    void xshowSizes();
};
