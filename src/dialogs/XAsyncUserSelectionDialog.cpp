/*
 * Runs a reusable dialog that offers a list of entries in a combo box. XsetOptionList fills the
 * box and preselects the first entry before the dialog is shown. The choice is read from the box
 * only when OK is clicked, and Cancel sets the index to -1. The prompt setup, layout and closing
 * step are shared with the other dialogs.
 */
#include "dialogs/XAsyncUserSelectionDialog.h"

#include "dialogs/XAsyncUserInputDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"

XAsyncUserSelectionDialog* XAsyncUserSelectionDialog::C_Singleton = nullptr;

XAsyncUserSelectionDialog* XAsyncUserSelectionDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XAsyncUserSelectionDialog();

    return C_Singleton;
}

XAsyncUserSelectionDialog::XAsyncUserSelectionDialog()
{
    // Closing the window must end as a cancel; the inherited 0 would mean confirmed.
    cancelResult = C_cancelled;
    fontSize = (int) XLookAndFeel::C_fontSizeTitle;

    XsetupOneQuestionPrompt (*this, promptLabel, fontSize);

    optionBox.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
    addAndMakeVisible (optionBox);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);

    setSize (dialogWidth, dialogHeight);
}

XAsyncUserSelectionDialog::~XAsyncUserSelectionDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XAsyncUserSelectionDialog::XsetOptionList (const juce::String& prompt, const juce::StringArray& options)
{
    promptLabel.setText (prompt, juce::dontSendNotification);
    optionBox.clear (juce::dontSendNotification);

    // Item IDs start at 1 because a combo box reserves 0 for no selection. Skipped empty options
    // leave gaps in the IDs but not in the indexes: "A", "", "C" gives IDs 1 and 3 at indexes 0
    // and 1. selectedIndex therefore counts the entries shown, not positions in options.
    for (int i = 0; i < options.size(); ++i)
        if (options[i].isNotEmpty())
            optionBox.addItem (options[i], i + 1);

    if (optionBox.getNumItems() > 0)
    {
        selectedIndex = 0;
        optionBox.setSelectedItemIndex (0, juce::dontSendNotification);
    }
    else
    {
        selectedIndex = -1;
    }
}

void XAsyncUserSelectionDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

void XAsyncUserSelectionDialog::resized()
{
    XlayoutOneQuestionDialog (*this, rowHeight, promptLabel, optionBox, okButton, cancelButton);
}

void XAsyncUserSelectionDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // Taken before XexitDialog, whose listeners may read it at once; it is -1 when nothing is
        // selected.
        selectedIndex = optionBox.getSelectedItemIndex();
        XexitDialog (C_confirmed);
    }
    else if (button == &cancelButton)
    {
        selectedIndex = -1;
        XexitDialog (C_cancelled);
    }
}
