/*
 * Exports a bill of materials as a workbook with an equipment sheet and a cable sheet. XexportBOM
 * prepares the document, has XaddBOMRows spread each record over the two sheets, and leaves
 * choosing the file, writing it and reporting to XMSExcelDocWriter. The rows collect in that
 * class's static state, so the document must be prepared first, and no other workbook export may
 * start before this one is finished.
 */
#include "model/export/XMSExcelBOMDocWriter.h"

#include "model/export/XMSExcelDocWriter.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"

const juce::String XMSExcelBOMDocWriter::C_templateName ("BOM_Excel_xlsx");
const juce::String XMSExcelBOMDocWriter::C_tempFolderName ("BOM_Excel_temp");

namespace XMSExcelBOMRows
{
    // Positions of the sheets in the layout's sheet list; reordering that list means changing
    // these too.
    constexpr int equipmentSheet = 0, cableSheet = 1;
    constexpr int chooserLiteral = 186, successLiteral = 187, failureLiteral = 188;

    // The record's texts are pointers that may be null; a null one becomes an empty cell.
    juce::String textOf (const juce::String* reference) { return reference != nullptr ? *reference : juce::String(); }
}

bool XMSExcelBOMDocWriter::XprepareBOMTempDocument (const juce::String& templateName, const juce::String& folderName,
                                                    const XProjectContainer& project)
{
    return XMSExcelDocWriter::XprepareProjectDocument (templateName, folderName, project);
}

void XMSExcelBOMDocWriter::XaddBOMEquipmentRow (const juce::StringArray& cells)
{
    XMSExcelDocWriter::XaddTextRow (XMSExcelBOMRows::equipmentSheet, cells);
}

void XMSExcelBOMDocWriter::XaddBOMCableRow (int cableNumber, const juce::String& wireType, const juce::String& cableID,
                                            const juce::String& length, const juce::String& description)
{
    // Only column A is a number cell, so a spreadsheet can sort and calculate with it. The strings
    // turn into text cells through XExcelCell's converting constructor.
    XMSExcelDocWriter::XaddRow (XMSExcelBOMRows::cableSheet,
                                { XExcelCell::XnumberCell (cableNumber), wireType, cableID, length, description });
}

// Each row is compared with the last non-null one. Take three rows of item 1 fed by cables 1, 1
// and 2, wire types set: the first equipment row is full, the next two fill only F and G, and the
// cable sheet gets one row for cable 1 and one for cable 2. Only neighbours are compared, so a
// cable number returning after another one is listed again.
void XMSExcelBOMDocWriter::XaddBOMRows (const XBOMList& rows)
{
    using XMSExcelBOMRows::textOf;
    const XBOMData* previous = nullptr;

    for (auto* record : rows)
    {
        if (record == nullptr)
            continue;

        // An item number that returns after a different item counts as new and gets its full texts
        // again.
        const bool newItem = previous == nullptr || previous->itemNumber != record->itemNumber;
        // Only a cable fills in the cable texts: a device without connected inputs carries the
        // number of the cable counted before it, and names no cable.
        const bool hasCable = record->cableNumber >= 1 && record->wireType != nullptr;

        const auto cable = hasCable ? "Cable " + juce::String (record->cableNumber) : juce::String();

        if (newItem)
            XaddBOMEquipmentRow ({ juce::String (record->itemNumber), textOf (record->deviceName), textOf (record->manufacturer),
                                   textOf (record->model), record->deviceOptions, record->inputConnections, cable });
        else
            XaddBOMEquipmentRow ({ juce::String(), juce::String(), juce::String(), juce::String(), juce::String(),
                                   record->inputConnections, cable });

        // One cable feeding several inputs in a row is listed once.
        if (hasCable && (previous == nullptr || previous->cableNumber != record->cableNumber))
            XaddBOMCableRow (record->cableNumber, textOf (record->wireType), textOf (record->cableID),
                             textOf (record->cableLength), textOf (record->description));

        // Reached for rows without a cable too, but not for null records, so a null between two
        // rows of one item does not break the item up.
        previous = record;
    }
}

bool XMSExcelBOMDocWriter::XgenerateBOMExcelFile (const juce::File& target, const juce::String& folderName)
{
    return XMSExcelDocWriter::XgenerateExcelFile (target, folderName);
}

bool XMSExcelBOMDocWriter::XexportBOM (XProjectContainer* project, const XBOMList& rows)
{
    using namespace XMSExcelBOMRows;
    JUCE_ASSERT_MESSAGE_THREAD

    if (project == nullptr)
        return false;

    // Preparing also empties the rows of the previous export, so it has to come before
    // XaddBOMRows. On failure the user gets the message at once and no save chooser opens.
    if (! XprepareBOMTempDocument (C_templateName, C_tempFolderName, *project))
    {
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (failureLiteral));
        return false;
    }

    XaddBOMRows (rows);
    // The callback runs only after a target has been chosen. It must name the same temporary
    // folder as the preparation above, because the header picture is read from there.
    return XMSExcelDocWriter::XsaveWorkbookAs (chooserLiteral, successLiteral, failureLiteral,
                                               [] (const juce::File& target) { return XgenerateBOMExcelFile (target, C_tempFolderName); });
}
