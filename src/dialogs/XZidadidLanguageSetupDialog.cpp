/*
 * Asks the user to pick one name from a list and ends the dialog with the index which that name
 * has in the caller's array. The base constructor builds the widgets, xlistChoices fills the list,
 * and the Ok click turns the item ID back into the index. The language dialog is one shared
 * instance, and XloadDialogData has to fill it before it is shown, because its constructor leaves
 * the list empty.
 */
#include "dialogs/XZidadidLanguageSetupDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XSystemSetting.h"

namespace LanguageText
{
    constexpr XLabelTextID languageMessageRow = 715;
    constexpr int italian = 4;
}

XZidadidChoiceSetupDialog::XZidadidChoiceSetupDialog (const juce::String& message)
{
    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    messageLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (messageLabel);

    choiceBox.setJustificationType (juce::Justification::centred);
    choiceBox.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
    addAndMakeVisible (choiceBox);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (500, 230);
}

void XZidadidChoiceSetupDialog::xlistChoices (const juce::String* names, int count, int notOffered)
{
    choiceBox.clear (juce::dontSendNotification);

    // The IDs start at 1 because a ComboBox reserves 0 for "nothing selected". A skipped name
    // leaves a gap: with index 4 left out, name 5 sits at list position 4 but has ID 6, so Ok
    // still returns 5.
    for (int i = 0; i < count; ++i)
        if (i != notOffered && names[i].isNotEmpty())
            choiceBox.addItem (names[i], i + 1);

    // Selects by list position and not by ID, so it works when index 0 was skipped.
    choiceBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
}

void XZidadidChoiceSetupDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidChoiceSetupDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    messageLabel.setBounds (0, 20, w, 90);
    choiceBox.setBounds (50, 110, w - 100, 25);
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void XZidadidChoiceSetupDialog::buttonClicked (juce::Button* button)
{
    // With an empty list the selected ID is 0 and the result is -1.
    if (button == &okButton)
        XexitDialog (choiceBox.getSelectedId() - 1);
}

//==============================================================================
XZidadidLanguageSetupDialog* XZidadidLanguageSetupDialog::C_Singleton = nullptr;

XZidadidLanguageSetupDialog* XZidadidLanguageSetupDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidLanguageSetupDialog();

    return C_Singleton;
}

XZidadidLanguageSetupDialog::XZidadidLanguageSetupDialog()
    : XZidadidChoiceSetupDialog (XLabelText::XgetLabel (LanguageText::languageMessageRow))
{
}

XZidadidLanguageSetupDialog::~XZidadidLanguageSetupDialog()
{
    // Clears the shared pointer so that the next XgetInstance builds a new dialog.
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidLanguageSetupDialog::XloadDialogData()
{
    xlistChoices (XSystemSetting::C_languageName, XSystemSetting::C_languageCount, LanguageText::italian);
}
