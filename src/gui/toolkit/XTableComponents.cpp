/*
 * Wraps a combo box, a button or a text editor as a live table cell and hands its edits to the
 * owning screen with the cell's row and column. For the combo box and the editor the screen's
 * answer decides: an accepted value becomes currentValue, a refused one is overwritten in the
 * control with currentValue. A button has no value and just asks the screen to perform its action.
 */
#include "gui/toolkit/XTableComponents.h"

void XBaseTableComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colours::grey);
    g.drawLine (0.0f, h, w, h);
    g.drawLine (w, 0.0f, w, h);
}

void XBaseTableComponent::resized()
{
    // The inset of two pixels keeps the control off the grid lines that paint draws along the
    // right and bottom edges.
    if (auto* ui = XgetUIComponent())
        ui->setBounds (getLocalBounds().reduced (2));
}

//==============================================================================
XComboBoxTableComponent::XComboBoxTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner)
    : XBaseTableComponent (cellRow, cellColumn, owner)
{
    combo.addListener (this);
    addAndMakeVisible (combo);
}

XComboBoxTableComponent::~XComboBoxTableComponent()
{
    combo.removeListener (this);
}

void XComboBoxTableComponent::XsetOptions (const juce::String* texts, int* ids, int count)
{
    combo.clear();

    for (int i = 0; i < count && texts != nullptr && ids != nullptr; ++i)
        if (ids[i] != 0 && texts[i].isNotEmpty())
            combo.addItem (texts[i], ids[i]);
}

void XComboBoxTableComponent::comboBoxChanged (juce::ComboBox*)
{
    const int id = combo.getSelectedId();

    if (id == C_unselectableID)
    {
        // The notification is asynchronous, so comboBoxChanged runs again from the message loop;
        // the ID then equals currentValue and the screen is not asked.
        combo.setSelectedId (currentValue, juce::sendNotificationAsync);
        return;
    }

    // Without a screen the choice is simply taken. With one, an ID equal to currentValue is no
    // edit, which also ends the echo of a rollback.
    if (screen == nullptr || id == currentValue)
    {
        currentValue = id;
        return;
    }

    if (screen->XupdateComboBoxValue (row, column, id))
        currentValue = id;
    else
        combo.setSelectedId (currentValue, juce::sendNotificationAsync);
}

//==============================================================================
XButtonTableComponent::XButtonTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner, const juce::String& caption,
                                              QueltoTableAction tableAction)
    : XBaseTableComponent (cellRow, cellColumn, owner), button (caption), action (tableAction)
{
    button.addListener (this);
    addAndMakeVisible (button);
}

XButtonTableComponent::~XButtonTableComponent()
{
    button.removeListener (this);
}

void XButtonTableComponent::buttonClicked (juce::Button* clicked)
{
    if (clicked == &button && screen != nullptr)
        screen->XperformAction (row, column, action);
}

//==============================================================================
XTextEditorTableComponent::XTextEditorTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner)
    : XBaseTableComponent (cellRow, cellColumn, owner)
{
    editor.selectAllOnFocus = true;
    editor.addListener (this);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (editor);
}

XTextEditorTableComponent::~XTextEditorTableComponent()
{
    editor.removeListener (this);
}

void XTextEditorTableComponent::xaccept()
{
    auto text = editor.getText();

    // The screen may rewrite the text; what it leaves is what the cell keeps.
    if (screen == nullptr || screen->XupdateStringValue (row, column, text))
        currentValue = text;
    else
        editor.setText (currentValue, true);
}

void XTextEditorTableComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Return and focus loss go through xaccept; Escape drops the typing without asking the screen.
    editor.setText (currentValue, false);
}
