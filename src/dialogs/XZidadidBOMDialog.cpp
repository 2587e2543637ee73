#include "dialogs/XZidadidBOMDialog.h"

#include "dialogs/XZidadidPresetDetailDialog.h"
#include "model/devices/QueltoDevice.h"
#include "model/export/XMSExcelBOMDocWriter.h"
#include "model/project/QueltoSystem.h"
#include "model/project/XProjectContainer.h"
#include "services/XLogger.h"

namespace BOMText
{
    constexpr XLabelTextID exportRow = 565;
    constexpr std::pair<XLabelTextID, int> columns[] = { { 506, 40 }, { 131, 180 }, { 134, 120 }, { 152, 150 }, { 831, 150 },
                                                         { 555, 120 }, { 556, 50 }, { 557, 80 }, { 147, 80 }, { 558, 80 },
                                                         { 559, 100 } };

    juce::String textOf (const juce::String* reference) { return reference != nullptr ? *reference : juce::String(); }
}

XZidadidBOMDialog* XZidadidBOMDialog::C_Singleton = nullptr;
XZidadidBOMScreen* XZidadidBOMDialog::C_BOMScreen = nullptr;
XScrollWindow* XZidadidBOMDialog::C_BOMScroll = nullptr;

//==============================================================================
XZidadidBOMScreen::XZidadidBOMScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setOutlineThickness (1);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;

    for (int i = 0; i < (int) std::size (BOMText::columns); ++i)
        table.getHeader().addColumn (XLabelText::XgetLabel (BOMText::columns[i].first), i + 1, BOMText::columns[i].second, 40, -1, flags);

    addAndMakeVisible (table);
    exportButton.setButtonText (XLabelText::XgetLabel (BOMText::exportRow));
    exportButton.addListener (this);
    exportButton.setEnabled (false);
    addAndMakeVisible (exportButton);
    setSize (880, 530);
}

XZidadidBOMScreen::~XZidadidBOMScreen()
{
    table.setModel (nullptr);
    xclearRows();
}

void XZidadidBOMScreen::xclearRows()
{
    for (auto* row : rows)
        delete row;

    rows.clear();
}

void XZidadidBOMScreen::XbuildRows (XProjectContainer* newProject)
{
    project = newProject;
    xclearRows();

    if (project != nullptr)
    {
        int item = 0, cable = 0;
        bool added = false;

        for (auto* child : project->children)
        {
            auto* component = dynamic_cast<XComponent*> (child);

            if (component == nullptr || (dynamic_cast<XBaseDevice*> (child) == nullptr && dynamic_cast<XSystemComponent*> (child) == nullptr))
                continue;

            auto record = std::make_unique<XBOMData>();
            component->XfillBOMList (record.get(), true, added, rows, true, item, cable);

            // The list owns what was added to it.
            if (rows.contains (record.get()))
                record.release();
        }
    }

    exportButton.setEnabled (! rows.isEmpty());
    table.updateContent();
    table.repaint();
}

void XZidadidBOMScreen::resized()
{
    exportButton.setBounds (getWidth() - 110, 10, 100, 30);
    table.setBounds (10, 50, getWidth() - 20, getHeight() - 60);
}

void XZidadidBOMScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    XpaintDialogTableRow (g, row, selected);
}

bool XZidadidBOMScreen::XgetCellText (int row, int columnID, juce::String& text) const
{
    text = {};

    if (! juce::isPositiveAndBelow (row, rows.size()))
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadidBOMScreen::paintCell: Invalid row number");
        return false;
    }

    if (columnID < items || columnID > description)
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadidBOMScreen::paintCell: Invalid Column ID");
        return false;
    }

    auto* record = rows[row];

    if (record == nullptr)
        return false;

    auto* previous = row > 0 ? rows[row - 1] : nullptr;
    const bool sameItem = previous != nullptr && previous->itemNumber == record->itemNumber;
    const bool noCable = record->cableNumber < 1;

    switch (columnID)
    {
        case items:            text = sameItem ? juce::String() : juce::String (record->itemNumber); break;
        case deviceName:       text = sameItem ? juce::String() : BOMText::textOf (record->deviceName); break;
        case manufacturer:     text = sameItem ? juce::String() : BOMText::textOf (record->manufacturer); break;
        case model:            text = sameItem ? juce::String() : BOMText::textOf (record->model); break;
        case deviceOptions:    text = sameItem ? juce::String() : record->deviceOptions; break;
        case inputConnections: text = record->inputConnections; break;
        case cableNumber:
            text = noCable || (previous != nullptr && previous->cableNumber == record->cableNumber) ? juce::String() : juce::String (record->cableNumber);
            break;
        case wireType:         text = noCable ? juce::String() : BOMText::textOf (record->wireType); break;
        case cableID:          text = noCable ? juce::String() : BOMText::textOf (record->cableID); break;
        case cableLength:      text = noCable ? juce::String() : BOMText::textOf (record->cableLength); break;
        default:               text = noCable ? juce::String() : BOMText::textOf (record->description); break;
    }

    return true;
}

void XZidadidBOMScreen::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    juce::String text;
    XgetCellText (row, columnID, text);
    const bool centred = columnID == items || columnID == cableNumber;
    XpaintDialogTableCell (g, width, height, text, centred ? juce::Justification::centred : juce::Justification::centredLeft);
}

void XZidadidBOMScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton && project != nullptr)
        XMSExcelBOMDocWriter::XexportBOM (project, rows);
}

//==============================================================================
XZidadidBOMDialog* XZidadidBOMDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidBOMDialog();

    return C_Singleton;
}

XZidadidBOMDialog::XZidadidBOMDialog()
{
    cancelResult = C_ok;
    C_BOMScreen = new XZidadidBOMScreen();
    C_BOMScroll = XattachScreen (*this, *C_BOMScreen);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (900, 580);
}

XZidadidBOMDialog::~XZidadidBOMDialog()
{
    XdeleteScreen (C_BOMScroll, C_BOMScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidBOMDialog::XsetupDialog (XProjectContainer* project)
{
    XgetInstance();
    C_BOMScreen->XbuildRows (project);
}

void XZidadidBOMDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidBOMDialog::resized()
{
    XlayoutScreenDialog (*this, C_BOMScroll, C_BOMScreen, 880, &okButton, nullptr);
}

void XZidadidBOMDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (C_ok);
}
