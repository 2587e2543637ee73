#pragma once

#include "model/core/XBOMData.h"

class XProjectContainer;

/** The bill-of-materials workbook: the equipment sheet ("Equipment List", columns A to G) and
    the cable sheet ("Cable List", columns A to E) below the project's header. */
class XMSExcelBOMDocWriter
{
public:
    /** Starts the workbook (the built-in layout templateName, temporary folder folderName) with
        the project's name, company and author in its header (one, two, three blanks when empty). */
    static bool XprepareBOMTempDocument (const juce::String& templateName, const juce::String& folderName,
                                         const XProjectContainer& project);

    /** Appends one equipment row: the texts of columns A to G. */
    static void XaddBOMEquipmentRow (const juce::StringArray& cells);

    /** Appends one cable row: the cable number as a number in column A, then wire type, cable ID,
        length and description. */
    static void XaddBOMCableRow (int cableNumber, const juce::String& wireType, const juce::String& cableID,
                                 const juce::String& length, const juce::String& description);

    /** The equipment and cable rows of the bill of materials, in order: a row continuing the item
        above leaves A to E empty; every row fed by a cable names it in G; one cable row for each
        run of rows of one cable number. */
    static void XaddBOMRows (const XBOMList& rows);

    /** Writes the workbook to the target (false, logged, keeps the target when anything fails). */
    static bool XgenerateBOMExcelFile (const juce::File& target, const juce::String& folderName);

    /** The whole export: the rows, the save chooser, the file and the message telling the user
        how it went; true when a workbook was written. Message thread. */
    static bool XexportBOM (XProjectContainer* project, const XBOMList& rows);

    static const juce::String C_templateName;
    static const juce::String C_tempFolderName;
};
