/*
 * Lists the project's names in a table and changes them in the model at once, so the Ok button has
 * nothing left to apply. XsetupDialog sets the project, gathers the rows and enables the export
 * accordingly. The name and delete cells are components that are given the screen to call back,
 * through XupdateStringValue and XperformAction; the other cells are painted with the texts the
 * workbook export uses. The rows are pointers to records owned elsewhere, so they have to be
 * gathered again after a removal before the table uses them.
 */
#include "dialogs/XZidadid3rdPartyControlManagerDialog.h"

#include "dialogs/X3rdPartyControlNameRules.h"
#include "dialogs/XZidadidPresetDetailDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "ids/XUniqueName.h"
#include "model/dsp/XDSP3rdPartyControlList.h"
#include "model/export/XMSExcel3rdPartyDocWriter.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

namespace ControlManagerText
{
    constexpr XLabelTextID deleteRow = 89, exportRow = 565;
    constexpr int proceedLiteral = 36, emptyNameLiteral = 90, nameUsedLiteral = 155, setFailedLiteral = 152, removeFailedLiteral = 153,
                  helpLiteral = 183, noRowsLiteral = 184, removingLiteral = 185;

    // The hidden columns start out of sight and can be switched on from the header's menu.
    struct ColumnSpec { XLabelTextID header; int width, minimum; bool hidden; };
    // The order has to follow the Column enum: entry i becomes column ID i + 1, as JUCE does not
    // allow an ID of 0. Entry 6 is thus controlName (7) and entry 7 is remove (8).
    constexpr ColumnSpec columns[16] = {
        { 546, 180, 40, false }, { 506, 40, 20, false }, { 547, 180, 40, false }, { 548, 60, 40, false }, { 549, 60, 40, false },
        { 550, 60, 40, false }, { 493, 210, 40, false }, { 89, 40, 40, false }, { 494, 60, 40, false }, { 159, 100, 40, true },
        { 474, 60, 40, true }, { 475, 60, 40, true }, { 495, 60, 40, true }, { 496, 60, 40, true }, { 497, 60, 40, true },
        { 498, 60, 40, true },
    };
}

const juce::String XZidadid3rdPartyControlManagerScreen::C_excelTemplateName ("ThirdParty_Excel_xlsx");
const juce::String XZidadid3rdPartyControlManagerScreen::C_excelTempDirectoryName ("ThirdParty_Excel_temp");

XZidadid3rdPartyControlManagerDialog* XZidadid3rdPartyControlManagerDialog::C_Singleton = nullptr;
XScrollWindow* XZidadid3rdPartyControlManagerDialog::C_3rdPartyScroll = nullptr;
XZidadid3rdPartyControlManagerScreen* XZidadid3rdPartyControlManagerDialog::C_3rdPartyScreen = nullptr;

//==============================================================================
XZidadid3rdPartyControlManagerScreen::XZidadid3rdPartyControlManagerScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setOutlineThickness (1);
    // The sortable flag is left out, so a table row number stays a direct index into rows.
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;

    for (int i = 0; i < 16; ++i)
    {
        const auto& c = ControlManagerText::columns[i];
        // A maximum of 40, equal to its minimum, fixes the width of the remove column; -1 means no
        // maximum. A hidden column loses just the visible flag and so stays on the menu.
        table.getHeader().addColumn (XLabelText::XgetLabel (c.header), i + 1, c.width, c.minimum, i + 1 == remove ? 40 : -1,
                                     c.hidden ? flags & ~juce::TableHeaderComponent::visible : flags);
    }

    addAndMakeVisible (table);
    exportButton.setButtonText (XLabelText::XgetLabel (ControlManagerText::exportRow));
    exportButton.addListener (this);
    // Stays disabled until XsetupDialog has found rows to export.
    exportButton.setEnabled (false);
    addAndMakeVisible (exportButton);
    setSize (920, 530);
}

XZidadid3rdPartyControlManagerScreen::~XZidadid3rdPartyControlManagerScreen()
{
    // The table is a member and outlives this body, so it must not keep a model that is being
    // destroyed.
    table.setModel (nullptr);
}

void XZidadid3rdPartyControlManagerScreen::XgatherRows()
{
    // Cleared first, so without a project the table ends up empty instead of keeping old pointers.
    rows.clear();

    if (project != nullptr)
        project->XfillProject3rdPartyControlConfigList (rows);

    // updateContent() makes the table ask for the row count and refresh its cell components; the
    // repaint also covers cells whose text changed while the count did not.
    table.updateContent();
    table.repaint();
    // The hint drawn by paint() depends on whether there are rows, so the screen itself is
    // repainted too.
    repaint();
}

bool XZidadid3rdPartyControlManagerScreen::XgetCellText (int row, int columnID, juce::String& text) const
{
    text = {};

    if (! juce::isPositiveAndBelow (row, rows.size()) || rows[row] == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadid3rdPartyControlManagerScreen::paintCell: Invalid row number");
        return false;
    }

    if (columnID < device || columnID > supportIncrement)
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadid3rdPartyControlManagerScreen::paintCell: Invalid Column ID");
        return false;
    }

    // The table shows the texts the workbook gets; the control name is edited in its own cell.
    if (columnID != controlName && columnID != remove)
        text = XMSExcel3rdPartyDocWriter::XgetRowTexts (rows, row)[columnID < controlName ? columnID - 1 : columnID - 2];

    // The row texts have an entry for the name but none for the remove column, hence the two
    // offsets: parameter (6) reads index 5 and dataType (9) reads index 7. The name and remove
    // columns succeed with an empty text.
    return true;
}

void XZidadid3rdPartyControlManagerScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    XpaintDialogTableRow (g, row, selected);
}

void XZidadid3rdPartyControlManagerScreen::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    juce::String text;
    // The result can be ignored: a bad row or column leaves the text empty and an empty cell is
    // drawn.
    XgetCellText (row, columnID, text);
    XpaintDialogTableCell (g, width, height, text, columnID == items ? juce::Justification::centred : juce::Justification::centredLeft);
}

juce::Component* XZidadid3rdPartyControlManagerScreen::refreshComponentForCell (int row, int columnID, bool, juce::Component* existing)
{
    // JUCE hands over ownership of the existing component, so it has to be deleted here as well
    // before null is returned.
    if (! juce::isPositiveAndBelow (row, rows.size()))
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadid3rdPartyControlManagerScreen::refreshComponentForCell: Invalid row number");
        delete existing;
        return nullptr;
    }

    // Cells are rebuilt rather than reused, because row number and name are fixed when a cell is
    // made and may be out of date after rows are gathered again.
    delete existing;

    if (columnID == controlName)
    {
        auto* cell = new XTextEditorTableComponent (row, controlName, this);
        // Passing false fills the editor without a change message, so this is not taken for an
        // edit.
        cell->editor.setText (rows[row]->name, false);
        cell->currentValue = rows[row]->name;
        return cell;
    }

    if (columnID == remove)
    {
        auto* cell = new XButtonTableComponent (row, remove, this, XLabelText::XgetLabel (ControlManagerText::deleteRow), QUELTO_TABLE_DELETE);
        cell->button.setColour (juce::TextButton::buttonColourId, juce::Colours::pink);
        return cell;
    }

    // Null leaves the remaining columns to paintCell.
    return nullptr;
}

bool XZidadid3rdPartyControlManagerScreen::XupdateStringValue (int row, int, juce::String& text)
{
    if (project == nullptr || ! juce::isPositiveAndBelow (row, rows.size()))
        return false;

    auto& r = *rows[row];
    juce::String refusal;

    // The first test that applies decides. An empty name is refused, since deletion has its own
    // column, and an unchanged one succeeds without a request. XcheckName fills in the refusal
    // itself, so its branch is empty. A change of letter case alone skips the name-in-use check,
    // which the record's own name would otherwise fail. The store request comes last, once the
    // earlier tests have passed.
    if (text.isEmpty())
        refusal = XLiteral::XgetLiteral (ControlManagerText::emptyNameLiteral);
    else if (text == r.name)
        return true;
    else if (! X3rdPartyControlNameRules::XcheckName (text, refusal))
        ;
    else if (! XUniqueName::XisSameName (text, r.name) && ! project->XpropagateParentCheck3rdPartyControlConfigNameRequest (r.deviceID, text))
        refusal = XLiteral::XgetLiteral (ControlManagerText::nameUsedLiteral);
    else if (! project->XpropagateParentSet3rdPartyControlConfigRequest (r.XgenerateKey(), r.deviceID, r.moduleID, text))
        refusal = XLiteral::XgetLiteral (ControlManagerText::setFailedLiteral);
    else
        return true;

    // Reached with a refused name only; false tells the calling cell that the text was not taken.
    XMessageBox::XshowWarningMessage (refusal);
    return false;
}

bool XZidadid3rdPartyControlManagerScreen::XperformAction (int row, int, QueltoTableAction action)
{
    // Other actions are accepted without doing anything.
    if (action != QUELTO_TABLE_DELETE)
        return true;

    if (project == nullptr || ! juce::isPositiveAndBelow (row, rows.size()))
        return false;

    auto& r = *rows[row];

    // The question is built while the record still exists, as it quotes the name.
    if (! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (ControlManagerText::removingLiteral) + "\"" + r.name + "\".\n\n" + XLiteral::XgetLiteral (ControlManagerText::proceedLiteral)))
        return false;

    // The key and IDs are read from the record before the request runs; after a success r must not
    // be used again.
    if (! project->XpropagateParentRemove3rdPartyControlConfigRequest (r.XgenerateKey(), r.deviceID, r.moduleID))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (ControlManagerText::removeFailedLiteral));
        return false;
    }

    // The removed record is gone: the rows are gathered again at once (the cell that called
    // may go with its row; the framework lets a button be deleted by its own click).
    XgatherRows();
    return true;
}

void XZidadid3rdPartyControlManagerScreen::buttonClicked (juce::Button* button)
{
    // Exports the rows as last gathered, without asking the project again.
    if (button == &exportButton && project != nullptr)
        XMSExcel3rdPartyDocWriter::XexportControlList (project, rows);
}

void XZidadid3rdPartyControlManagerScreen::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::darkgrey);
    // At a width of 920 the hint runs from 10 to 700, clear of the export button, which starts at
    // 810.
    g.drawFittedText (XLiteral::XgetLiteral (rows.isEmpty() ? ControlManagerText::noRowsLiteral : ControlManagerText::helpLiteral), 10, 10, getWidth() - 230, 80,
                      juce::Justification::topLeft, 3);
}

void XZidadid3rdPartyControlManagerScreen::resized()
{
    exportButton.setBounds (getWidth() - 110, 50, 100, 30);
    // The table starts at 90, where the hint's area ends (10 + 80) and below the button, which
    // ends at 80.
    table.setBounds (10, 90, getWidth() - 20, getHeight() - 100);
}

//==============================================================================
XZidadid3rdPartyControlManagerDialog* XZidadid3rdPartyControlManagerDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadid3rdPartyControlManagerDialog();

    return C_Singleton;
}

XZidadid3rdPartyControlManagerDialog::XZidadid3rdPartyControlManagerDialog()
{
    // Edits are already stored, so there is no Cancel button and the cancel result equals that of
    // Ok.
    cancelResult = C_ok;
    C_3rdPartyScreen = new XZidadid3rdPartyControlManagerScreen();
    C_3rdPartyScroll = XattachScreen (*this, *C_3rdPartyScreen);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    // Triggers resized(), so the screen, its scroll window and the button have to exist by now.
    setSize (940, 580);
}

XZidadid3rdPartyControlManagerDialog::~XZidadid3rdPartyControlManagerDialog()
{
    XdeleteScreen (C_3rdPartyScroll, C_3rdPartyScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadid3rdPartyControlManagerDialog::XsetupDialog (XProjectContainer* project)
{
    // Creates the dialog if needed, and with it the screen dereferenced next.
    XgetInstance();
    auto& screen = *C_3rdPartyScreen;
    // The project must be set before the rows are gathered, and the button's state can be decided
    // only after that.
    screen.project = project;
    screen.XgatherRows();
    screen.exportButton.setEnabled (! screen.rows.isEmpty());
}

void XZidadid3rdPartyControlManagerDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadid3rdPartyControlManagerDialog::resized()
{
    // 920 matches the width the screen's constructor sets.
    XlayoutScreenDialog (*this, C_3rdPartyScroll, C_3rdPartyScreen, 920, &okButton, nullptr);
}

void XZidadid3rdPartyControlManagerDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (C_ok);
}
