#pragma once

#include <juce_core/juce_core.h>

struct XDSP3rdPartyConfigData;
class XProjectContainer;

/** The 3rd-party control list workbook: one sheet ("Control Elements", columns A to O) of the
    project's 3rd-party control configurations below the project's header. */
class XMSExcel3rdPartyDocWriter
{
public:
    /** Starts the workbook (the built-in layout templateName, temporary folder folderName) with
        the project's name, company (or "N/A") and author (or "Unknown") in its header. */
    static bool Xprepare3rdPartyTempDocument (const juce::String& templateName, const juce::String& folderName,
                                              const XProjectContainer& project);

    /** Appends one row: the texts of columns A to O. */
    static void Xadd3rdPartyRow (const juce::StringArray& cells);

    /** Writes the workbook to the target (false, logged, keeps the target when anything fails). */
    static bool Xgenerate3rdPartyExcelFile (const juce::File& target, const juce::String& folderName);

    /** The 15 texts of a row of the list, columns A to O, in the current language: the device
        and module only where they change from the row before (the same device: the same device
        component; the same module: the same module of it). */
    static juce::StringArray XgetRowTexts (const juce::Array<XDSP3rdPartyConfigData*>& rows, int index);

    /** The whole export: the rows, the save chooser, the file and the message telling the user
        how it went; true when a workbook was written. Message thread. */
    static bool XexportControlList (XProjectContainer* project, const juce::Array<XDSP3rdPartyConfigData*>& rows);

    static const juce::String C_templateName;
    static const juce::String C_tempFolderName;
    static constexpr int C_columnCount = 15;
};
