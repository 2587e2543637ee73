#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** One cell of a workbook row: a text, or a plain number where the column counts. */
struct XExcelCell
{
    XExcelCell (const juce::String& t = {}) : text (t) {}
    XExcelCell (const char* t) : text (t) {}
    static XExcelCell XnumberCell (double value) { XExcelCell c; c.isNumber = true; c.number = value; return c; }

    juce::String text;
    double number = 0.0;
    bool isNumber = false;
};

using XExcelRow = std::vector<XExcelCell>;

class XProjectContainer;

/** The shared part of the two workbook exports (3rd-party control list, bill of materials): the
    built-in workbook layouts, the temporary folder, the rows gathered for each sheet and the
    writing of the workbook. All state is static: one export at a time, on the message thread.

    An export is: XprepareTempDocument (the layout and the header values), the rows of each sheet,
    then XgenerateExcelFile. The workbook is written beside the target under a staging name and
    renamed over it only when it is complete, so a failed export keeps the file that was there. */
class XMSExcelDocWriter
{
public:
    /** The layout of one sheet: its name, page set-up, columns and the label rows of its headings. */
    struct SheetLayout
    {
        const char* name;
        const char* title;          // page header title
        bool landscape;
        int printScale;
        std::vector<double> columnWidths;   // from column A
        bool hasRow4;               // the empty underlined row between the header and the section title
        int sectionLabel;           // A5 (label row)
        std::vector<int> headingLabels;     // row 7 from column A (label rows)
    };

    /** A workbook: its sheets and the header texts of rows 1 to 3 used when a project value is empty. */
    struct WorkbookLayout
    {
        const char* templateName;
        std::vector<SheetLayout> sheets;
        const char* emptyName;
        const char* emptyCompany;
        const char* emptyAuthor;
    };

    /** Starts an export of the built-in workbook named templateName: the temporary folder
        (folderName under the application data folder) is made anew with the header picture in it,
        the header values are taken and every sheet's rows are emptied. False (logged) for an
        unknown workbook or a folder that cannot be made. */
    static bool XprepareTempDocument (const juce::String& templateName, const juce::String& folderName,
                                      const juce::String& projectName, const juce::String& companyName,
                                      const juce::String& author);

    /** XprepareTempDocument with the name, company and author of the project. */
    static bool XprepareProjectDocument (const juce::String& templateName, const juce::String& folderName,
                                         const XProjectContainer& project);

    /** Appends one row to the sheet (0 the first); its cells go from column A. */
    static void XaddRow (int sheet, XExcelRow row);

    /** Appends one row of texts to the sheet. */
    static void XaddTextRow (int sheet, const juce::StringArray& cells);

    /** Writes the prepared workbook to the target, through a staging file beside it renamed over
        it at the end; false (logged) when anything fails, the target then unchanged. */
    static bool XgenerateExcelFile (const juce::File& target, const juce::String& folderName);

    /** The last three steps of both exports: the save chooser (the title a message row), the
        last-used folder, generate, and the message that tells how it went. */
    static bool XsaveWorkbookAs (int chooserLiteral, int successLiteral, int failureLiteral,
                                 const std::function<bool (const juce::File&)>& generate);

    /** The folder an export of that name keeps its temporary files in. */
    static juce::File XgetTempFolder (const juce::String& folderName);

    /** The text as a cell can hold it: control characters other than TAB, LF and CR dropped,
        cut to the 32,767 characters of a cell (logged). */
    static juce::String XcellText (const juce::String& text);

    static constexpr int C_maxCellCharacters = 32767;
    static constexpr int C_firstDataRow = 8;
    static const juce::String C_logoFileName;

private:
    static const WorkbookLayout* xfindLayout (const juce::String& templateName);
    static bool xwriteWorkbook (const juce::File& file, const juce::File& folder);

    static const WorkbookLayout* C_layout;
    static juce::StringArray C_headerValues;   // project name, company, author
    static std::vector<std::vector<XExcelRow>> C_sheetRows;
};
