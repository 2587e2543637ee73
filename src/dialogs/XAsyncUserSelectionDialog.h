#pragma once

#include "dialogs/XBaseDialog.h"

/** Asks the user to pick one entry of a list. The opener calls XsetOptionList, shows the dialog
    and reads the selected index when it ends: 0 confirmed, 1 cancelled (index -1). */
class XAsyncUserSelectionDialog : public XBaseDialog,
                                  public juce::Component,
                                  public juce::Button::Listener
{
public:
    static XAsyncUserSelectionDialog* XgetInstance();
    ~XAsyncUserSelectionDialog() override;

    /** Sets the prompt and the entries: every non-empty option, item ID its position + 1. The
        first entry shown is selected (index 0); an empty list selects nothing (index -1). */
    void XsetOptionList (const juce::String& prompt, const juce::StringArray& options);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    int selectedIndex = -1;
    int dialogWidth = 400;
    int dialogHeight = 200;
    int fontSize = 0;
    int rowHeight = 25;
    juce::Label promptLabel;
    juce::ComboBox optionBox;
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    static constexpr int C_confirmed = 0, C_cancelled = 1;
    static XAsyncUserSelectionDialog* C_Singleton;

private:
    XAsyncUserSelectionDialog();
};
