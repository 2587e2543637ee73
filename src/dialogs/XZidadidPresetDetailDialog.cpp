/*
 * Draws a table of module values in a singleton dialog whose one button closes it. The preset
 * manager first calls XresetList, then appends pointers to values and finally calls updateContent
 * on the table. Painting reads through those pointers, so the objects must outlive their time in
 * the list. A cell's text depends on its own entry and on the row above, which is how repeated
 * device and module names are blanked.
 */
#include "dialogs/XZidadidPresetDetailDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/dsp/XModuleValue.h"
#include "services/XLogger.h"

namespace PresetDetailText
{
    // The value caption (563) lies outside the run 546 to 551, so a caption cannot be computed
    // from its column number. notApplicableRow is no caption: it fills cells without a channel or
    // band.
    constexpr XLabelTextID deviceRow = 546, moduleRow = 547, inputChannelRow = 548, channelBandRow = 549, parameterRow = 550,
                           notApplicableRow = 551, valueRow = 563;
}

XZidadidPresetDetailDialog* XZidadidPresetDetailDialog::C_Singleton = nullptr;
XZidadidPresetDetailScreen* XZidadidPresetDetailDialog::C_presetDetailScreen = nullptr;
XScrollWindow* XZidadidPresetDetailDialog::C_presetDetailScroll = nullptr;

// Selection is tested first and so wins over the stripe. Rows count from 0, so rows 1, 3 and 5 are
// tinted, while an unselected even row paints nothing.
void XpaintDialogTableRow (juce::Graphics& g, int row, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0xFFADD8E6));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xFFEEEEEE));
}

void XpaintDialogTableCell (juce::Graphics& g, int width, int height, const juce::String& text, juce::Justification justification)
{
    g.setColour (juce::Colours::grey);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
    g.drawLine ((float) width, 0.0f, (float) width, (float) height);
    g.drawText (text, 2, 0, width - 4, height, justification, true);
}

//==============================================================================
XZidadidPresetDetailScreen::XZidadidPresetDetailScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setOutlineThickness (1);

    // The widths add up to 700; the table is 740 - 20 = 720 wide, which leaves 20 pixels over.
    const std::pair<XLabelTextID, int> columns[] = { { PresetDetailText::deviceRow, 180 }, { PresetDetailText::moduleRow, 180 }, { PresetDetailText::inputChannelRow, 60 },
                                                     { PresetDetailText::channelBandRow, 60 }, { PresetDetailText::parameterRow, 100 }, { PresetDetailText::valueRow, 120 } };
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;

    // Column IDs are i + 1 because a table header does not accept 0 as an ID. They must match the
    // Column enum (device = 1 to value = 6), so the array and the enum have to change together.
    for (int i = 0; i < 6; ++i)
        table.getHeader().addColumn (XLabelText::XgetLabel (columns[i].first), i + 1, columns[i].second, 40, -1, flags);

    addAndMakeVisible (table);
    setSize (740, 530);
}

XZidadidPresetDetailScreen::~XZidadidPresetDetailScreen()
{
    // Detaches the model first, so that the table cannot call back into a screen that is being
    // torn down.
    table.setModel (nullptr);
}

// Clearing drops only the pointers and deletes no value. The table is not told, so the caller runs
// updateContent once the list is filled.
void XZidadidPresetDetailScreen::XresetList (XProjectContainer* newProject)
{
    project = newProject;
    values.clear();
}

void XZidadidPresetDetailScreen::resized()
{
    table.setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

void XZidadidPresetDetailScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    XpaintDialogTableRow (g, row, selected);
}

bool XZidadidPresetDetailScreen::XgetCellText (int row, int columnID, juce::String& text) const
{
    // A row out of range, a null entry and an entry of another type all end as nullptr here and
    // share one error path; text is then left untouched.
    auto* entry = juce::isPositiveAndBelow (row, values.size()) ? dynamic_cast<XQueltoModuleValue*> (values[row]) : nullptr;

    if (entry == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadidPresetDetailScreen::paintCell: Invalid row number");
        return false;
    }

    if (columnID < device || columnID > value)
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadidPresetDetailScreen::paintCell: Invalid Column ID");
        return false;
    }

    auto* previous = row > 0 ? dynamic_cast<XQueltoModuleValue*> (values[row - 1]) : nullptr;
    const bool sameDevice = previous != nullptr && previous->groupName.has_value() && entry->groupName.has_value()
                         && *previous->groupName == *entry->groupName;
    // A module counts as repeated only within the same device. For rows (A, EQ), (A, EQ), (B, EQ)
    // the second shows neither name, while the third shows both B and EQ. A missing name never
    // counts as equal.
    const bool sameModule = sameDevice && previous->moduleLabel.has_value() && entry->moduleLabel.has_value()
                         && *previous->moduleLabel == *entry->moduleLabel;

    switch (columnID)
    {
        case device:       text = sameDevice ? juce::String() : entry->groupName.value_or (juce::String()); break;
        case module:       text = sameModule ? juce::String() : entry->moduleLabel.value_or (juce::String()); break;
        // Stored numbers count from 0 and are shown from 1: channel 0 reads "1", 254 reads "255",
        // and from 255 on the not-applicable text appears. For the band, a negative number means
        // not applicable.
        case inputChannel: text = entry->channelForSort < 255 ? juce::String (entry->channelForSort + 1) : XLabelText::XgetLabel (PresetDetailText::notApplicableRow); break;
        case channelBand:  text = entry->auxForSort >= 0 ? juce::String (entry->auxForSort + 1) : XLabelText::XgetLabel (PresetDetailText::notApplicableRow); break;
        case parameter:    text = entry->parameterName.value_or (juce::String()); break;
        default:           text = entry->displayText; break;
    }

    return true;
}

void XZidadidPresetDetailScreen::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    juce::String text;

    if (! XgetCellText (row, columnID, text))
        text = {};

    XpaintDialogTableCell (g, width, height, text, juce::Justification::centredLeft);
}

//==============================================================================
XZidadidPresetDetailDialog* XZidadidPresetDetailDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidPresetDetailDialog();

    return C_Singleton;
}

XZidadidPresetDetailDialog::XZidadidPresetDetailDialog()
{
    cancelResult = C_ok;
    C_presetDetailScreen = new XZidadidPresetDetailScreen();
    C_presetDetailScroll = XattachScreen (*this, *C_presetDetailScreen);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (760, 580);
}

XZidadidPresetDetailDialog::~XZidadidPresetDetailDialog()
{
    XdeleteScreen (C_presetDetailScroll, C_presetDetailScreen);

    // The constructor is public, so only the registered instance clears the pointer; the next
    // XgetInstance then builds a new dialog.
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidPresetDetailDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidPresetDetailDialog::resized()
{
    XlayoutScreenDialog (*this, C_presetDetailScroll, C_presetDetailScreen, 680, &okButton, nullptr);
}

void XZidadidPresetDetailDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (C_ok);
}
