#include "dialogs/XAsyncControlPageSizeDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"

namespace PageSizeText
{
    constexpr XLabelTextID selectPanelSizeRow = 423, widthRow = 118, heightRow = 119, customSizeRow = 424;
}

XAsyncControlPageSizeDialog* XAsyncControlPageSizeDialog::C_Singleton = nullptr;

XAsyncControlPageSizeDialog* XAsyncControlPageSizeDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XAsyncControlPageSizeDialog();

    return C_Singleton;
}

XAsyncControlPageSizeDialog::XAsyncControlPageSizeDialog()
{
    cancelResult = C_cancelled;
    const float font = XLookAndFeel::C_fontSizeLarge;

    auto setupLabel = [this, font] (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, juce::Colours::darkgrey);
        label.setJustificationType (justification);
        addAndMakeVisible (label);
    };

    setupLabel (headingLabel, XLabelText::XgetLabel (PageSizeText::selectPanelSizeRow), juce::Justification::centredLeft);
    setupLabel (widthLabel, XLabelText::XgetLabel (PageSizeText::widthRow) + " :", juce::Justification::centredRight);
    setupLabel (heightLabel, XLabelText::XgetLabel (PageSizeText::heightRow) + " :", juce::Justification::centredRight);

    sizeBox.setJustificationType (juce::Justification::centred);
    sizeBox.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
    sizeBox.addListener (this);
    addAndMakeVisible (sizeBox);

    for (auto* box : { &widthBox, &heightBox })
    {
        XsetupTextBox (*box, font);
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);

    setSize (dialogWidth, dialogHeight);
}

XAsyncControlPageSizeDialog::~XAsyncControlPageSizeDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XAsyncControlPageSizeDialog::XloadDialogData (int count, const int* widths, const int* heights, const juce::StringArray& names,
                                                   bool allowCustom, int currentWidth, int currentHeight)
{
    predefinedCount = count;
    predefinedWidths = widths;
    predefinedHeights = heights;
    width = currentWidth;
    height = currentHeight;

    sizeBox.clear (juce::dontSendNotification);

    for (int i = 0; i < count; ++i)
        sizeBox.addItem (names[i], i + 1);

    if (allowCustom)
        sizeBox.addItem (XLabelText::XgetLabel (PageSizeText::customSizeRow), C_customItemID);

    int selected = allowCustom ? C_customItemID : 0;

    for (int i = 0; widths != nullptr && heights != nullptr && i < count; ++i)
        if (widths[i] == currentWidth && heights[i] == currentHeight)
        {
            selected = i + 1;
            break;
        }

    sizeBox.setSelectedId (selected, juce::dontSendNotification);
    xshowSizes();
}

void XAsyncControlPageSizeDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

void XAsyncControlPageSizeDialog::resized()
{
    const int w = getWidth();
    const int c = juce::jmin (w, 460) - 60;
    const int x = (w - c) / 2;
    const int q = c / 4;
    headingLabel.setBounds (x, 20, c, 20);
    sizeBox.setBounds (x, 45, c, 20);
    widthLabel.setBounds (x, 85, q, 20);
    widthBox.setBounds (x + q, 85, q, 20);
    heightLabel.setBounds (x + 2 * q, 85, q, 20);
    heightBox.setBounds (x + 3 * q, 85, q, 20);
    XplaceButtonRow (*this, &okButton, &cancelButton);
}

void XAsyncControlPageSizeDialog::xshowSizes()
{
    const bool custom = sizeBox.getSelectedId() == C_customItemID;
    widthBox.setText (juce::String (width), juce::dontSendNotification);
    heightBox.setText (juce::String (height), juce::dontSendNotification);

    for (auto* box : { &widthBox, &heightBox })
    {
        box->setEnabled (custom);
        box->setColour (juce::TextEditor::backgroundColourId, custom ? XGUIConstant::C_dialogEditorBackgroundColour
                                                                     : XGUIConstant::C_dialogEditorDisabledBackgroundColour);
        box->repaint();
    }
}

void XAsyncControlPageSizeDialog::comboBoxChanged (juce::ComboBox*)
{
    const int id = sizeBox.getSelectedId();

    if (id != C_customItemID && id >= 1 && id <= predefinedCount && predefinedWidths != nullptr && predefinedHeights != nullptr)
    {
        width = predefinedWidths[id - 1];
        height = predefinedHeights[id - 1];
    }

    xshowSizes();
}

int XAsyncControlPageSizeDialog::XparsePageSize (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return -1;

    // Leading zeros are allowed; more digits than a page can have are not worth reading.
    const auto digits = text.trimCharactersAtStart ("0");

    if (digits.length() > 4)
        return -1;

    const int value = digits.getIntValue();
    return value >= C_minimumSize && value <= C_maximumSize ? value : -1;
}

void XAsyncControlPageSizeDialog::xcommitText (juce::TextEditor& editor)
{
    int& stored = &editor == &widthBox ? width : height;
    const int value = XparsePageSize (editor.getText());

    if (value > 0)
        stored = value;

    editor.setText (juce::String (stored), juce::dontSendNotification);
}

void XAsyncControlPageSizeDialog::textEditorReturnKeyPressed (juce::TextEditor& editor) { xcommitText (editor); }
void XAsyncControlPageSizeDialog::textEditorFocusLost (juce::TextEditor& editor)        { xcommitText (editor); }

void XAsyncControlPageSizeDialog::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    editor.setText (juce::String (&editor == &widthBox ? width : height), juce::dontSendNotification);
}

void XAsyncControlPageSizeDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        XexitDialog (C_confirmed);
    }
    else if (button == &cancelButton)
    {
        width = 0;
        height = 0;
        XexitDialog (C_cancelled);
    }
}
