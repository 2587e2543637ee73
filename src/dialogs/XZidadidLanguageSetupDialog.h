#pragma once

#include "dialogs/XBaseDialog.h"

/** A one-choice set-up dialog: a message, a list and "Ok", which ends it with the chosen item
    ID minus 1. The language and region dialogs are of this form. */
class XZidadidChoiceSetupDialog : public XBaseDialog,
                                  public juce::Component,
                                  public juce::Button::Listener
{
public:
    ~XZidadidChoiceSetupDialog() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Label messageLabel;
    juce::ComboBox choiceBox;
    juce::TextButton okButton;

protected:
    explicit XZidadidChoiceSetupDialog (const juce::String& message);

    /** Lists the names with item ID = index + 1, leaving out the one not offered and empty
        names, and selects the first. */
    void xlistChoices (const juce::String* names, int count, int notOffered);
};

/** The language choice: every language of the text tables but Italian; the result is the index
    of the chosen language column. */
class XZidadidLanguageSetupDialog : public XZidadidChoiceSetupDialog
{
public:
    static XZidadidLanguageSetupDialog* XgetInstance();
    ~XZidadidLanguageSetupDialog() override;

    /** Lists the languages and selects the first. */
    void XloadDialogData();

    static XZidadidLanguageSetupDialog* C_Singleton;

private:
    XZidadidLanguageSetupDialog();
};
