/*
 * Builds the workbooks of both exports with libxlsxwriter from a table of built-in layouts.
 * Preparing picks a layout, fills the header values and remakes the temporary folder; rows are
 * then gathered in memory per sheet, and nothing of the workbook is written until
 * XgenerateExcelFile runs. That call writes to a staging file and commits it over the target only
 * on success. The layout pointer, header values and rows are static and unlocked, so exports must
 * run one after another.
 */
#include "model/export/XMSExcelDocWriter.h"

#include "model/project/XProjectContainer.h"
#include "resources/XResourceLibrary.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XStagedWrite.h"
#include "services/XSystemSetting.h"

#include <xlsxwriter.h>


// Serves both as the resource name and as the name of the copy in the temporary folder.
const juce::String XMSExcelDocWriter::C_logoFileName ("WorkbookLogo.png");
// Null means that no export is prepared, and XgenerateExcelFile then refuses to run.
const XMSExcelDocWriter::WorkbookLayout* XMSExcelDocWriter::C_layout = nullptr;
juce::StringArray XMSExcelDocWriter::C_headerValues;
// Indexed by sheet, then by row, in the order of the layout's sheets.
std::vector<std::vector<XExcelRow>> XMSExcelDocWriter::C_sheetRows;

namespace XMSExcelLayouts
{
    // Label rows of the header cells.
    constexpr int companyLabel = 569, projectLabel = 298, authorLabel = 401;

    // Footer lines of every page: placeholders of ours until the maker's lines are known.
    const char* const footerCompany = "Zudazev";
    const char* const footerContact = "Contact: your system integrator";
    const char* const documentTitle = "Bill Of Material";

    // Sheet order matters, as callers address sheets by position: in the second workbook 0 is the
    // equipment list and 1 the cable list. Widths and headings both count from column A, so a new
    // column needs an entry in each and a matching cell from the exporter. A width of 0 keeps the
    // default width.
    const XMSExcelDocWriter::WorkbookLayout layouts[] = {
        { "ThirdParty_Excel_xlsx",
          { { "Control Elements", "3rd Party Control Configuration", true, 58,
              { 21, 10.90625, 24.26953125, 9.26953125, 9.26953125, 9.26953125, 30.08984375, 0, 15.36328125,
                13.81640625, 13.81640625, 13.81640625, 13.81640625, 16.6328125, 16.6328125 },
              true, 564, { 131, 506, 547, 548, 549, 550, 493, 494, 159, 474, 475, 495, 496, 497, 498 } } },
          "", "N/A", "Unknown" },
        { "BOM_Excel_xlsx",
          { { "Equipment List", "System Bill Of Material", true, 87,
              { 13.1796875, 28.08984375, 24.26953125, 23.81640625, 23.81640625, 18.453125, 18.453125 },
              true, 566, { 506, 131, 134, 152, 831, 555, 567 } },
            { "Cable List", "System Bill Of Material", false, 64,
              { 15.26953125, 22.7265625, 30, 18.08984375, 50.1796875 },
              false, 568, { 556, 557, 147, 558, 559 } } },
          " ", "  ", "   " },
    };

    /** The header and footer texts of a page: an ampersand of ours is doubled to stay a letter. */
    juce::String pageText (const juce::String& text) { return text.replace ("&", "&&"); }
}

//==============================================================================
juce::File XMSExcelDocWriter::XgetTempFolder (const juce::String& folderName)
{
    // Without an absolute base folder the result is an empty File, which XprepareTempDocument
    // rejects before it deletes or creates anything.
    const auto& base = XSystemSetting::C_Singleton.appDataFolder;
    return juce::File::isAbsolutePath (base) ? juce::File (base).getChildFile (folderName) : juce::File();
}

// The returned pointer refers to the static layout table, so it stays valid for later calls and
// nobody has to free it.
const XMSExcelDocWriter::WorkbookLayout* XMSExcelDocWriter::xfindLayout (const juce::String& templateName)
{
    for (auto& layout : XMSExcelLayouts::layouts)
        if (templateName == layout.templateName)
            return &layout;

    return nullptr;
}

juce::String XMSExcelDocWriter::XcellText (const juce::String& text)
{
    juce::String kept;
    int count = 0;
    bool cut = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++count)
    {
        const auto c = p.getAndAdvance();

        // Control characters are dropped before the length check, so they use up none of the
        // limit.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;

        // The cut is noticed only when a further character would have to be kept: a text of
        // exactly 32,767 characters passes whole and unlogged, one of 32,768 loses its last.
        if (kept.length() >= C_maxCellCharacters)
        {
            cut = true;
            break;
        }

        kept << juce::String::charToString (c);
    }

    if (cut)
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XcellText: text of " + juce::String (text.length())
                                       + " characters cut to " + juce::String (C_maxCellCharacters) + ": "
                                       + XLogger::XoutsideText (text.substring (0, 40)));

    return kept;
}

bool XMSExcelDocWriter::XprepareTempDocument (const juce::String& templateName, const juce::String& folderName,
                                              const juce::String& projectName, const juce::String& companyName,
                                              const juce::String& author)
{
    // Layout and rows are reset before anything can fail, so rows of an earlier export cannot slip
    // into this one.
    C_layout = xfindLayout (templateName);
    C_sheetRows.clear();

    if (C_layout == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XprepareTempDocument: Error unknown workbook: " + templateName);
        return false;
    }

    // One empty row list for each sheet. XaddRow checks its sheet number against this size, and
    // xwriteWorkbook relies on it when it indexes the rows by layout sheet.
    C_sheetRows.resize (C_layout->sheets.size());
    // The fallback texts come from the layout, so an empty company shows as "N/A" in the control
    // list but as two blanks in the bill of materials.
    C_headerValues = { projectName.isNotEmpty() ? projectName : juce::String (C_layout->emptyName),
                       companyName.isNotEmpty() ? companyName : juce::String (C_layout->emptyCompany),
                       author.isNotEmpty() ? author : juce::String (C_layout->emptyAuthor) };

    const auto folder = XgetTempFolder (folderName);
    const auto logo = XResourceLibrary::XgetResource (C_logoFileName);

    // The order of the tests counts: the empty path is ruled out first, then the old folder is
    // deleted with its contents, the new one created, and the picture copied in last. The first
    // failure skips the rest.
    if (folder == juce::File() || (folder.exists() && ! folder.deleteRecursively()) || ! folder.createDirectory()
        || logo.isEmpty() || ! folder.getChildFile (C_logoFileName).replaceWithData (logo.getData(), logo.getSize()))
    {
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XprepareTempDocument: Error preparing folder for " + templateName
                                       + ": " + folder.getFullPathName());
        // Withdraws the layout so that a later XgenerateExcelFile fails instead of writing without
        // its folder or picture.
        C_layout = nullptr;
        return false;
    }

    return true;
}

bool XMSExcelDocWriter::XprepareProjectDocument (const juce::String& templateName, const juce::String& folderName,
                                                 const XProjectContainer& project)
{
    return XprepareTempDocument (templateName, folderName, project.name, project.companyName, project.author);
}

void XMSExcelDocWriter::XaddTextRow (int sheet, const juce::StringArray& cells)
{
    XExcelRow row;

    for (auto& cell : cells)
        row.emplace_back (cell);

    XaddRow (sheet, std::move (row));
}

void XMSExcelDocWriter::XaddRow (int sheet, XExcelRow row)
{
    // Before the first successful layout lookup there are no sheets at all, so any row is refused
    // here.
    if (! juce::isPositiveAndBelow (sheet, (int) C_sheetRows.size()))
    {
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XaddRow: no sheet " + juce::String (sheet));
        return;
    }

    // Every text cell is cleaned here, whichever method added the row, so xwriteWorkbook can write
    // the texts as they are.
    for (auto& cell : row)
        if (! cell.isNumber)
            cell.text = XcellText (cell.text);

    C_sheetRows[(size_t) sheet].push_back (std::move (row));
}

// Writes every sheet of the prepared layout into the given file. Failures of single calls are
// remembered rather than returned at once, so that control still reaches the close at the end.
bool XMSExcelDocWriter::xwriteWorkbook (const juce::File& file, const juce::File& folder)
{
    using namespace XMSExcelLayouts;

    // The writer keeps its temporary files in the export's folder.
    juce::String tmpdir = folder.getFullPathName();
    // Zeroed first, so the options not set here keep the library's defaults.
    lxw_workbook_options options {};
    options.tmpdir = const_cast<char*> (tmpdir.toRawUTF8());
    lxw_workbook* book = workbook_new_opt (file.getFullPathName().toRawUTF8(), &options);

    if (book == nullptr)
        return false;

    lxw_doc_properties properties {};
    properties.title = const_cast<char*> (documentTitle);
    properties.company = const_cast<char*> (footerCompany);
    workbook_set_properties (book, &properties);

    // Formats belong to the workbook and are shared by its sheets; closing the book frees them.
    auto* title = workbook_add_format (book);          // section title: bold, underlined, 14 pt
    format_set_bold (title);
    format_set_underline (title, LXW_UNDERLINE_SINGLE);
    format_set_font_size (title, 14);
    auto* heading = workbook_add_format (book);        // column headings: bold on grey
    format_set_bold (heading);
    format_set_pattern (heading, LXW_PATTERN_SOLID);
    format_set_bg_color (heading, 0xD9D9D9);
    auto* label = workbook_add_format (book);          // header labels: bold 14 pt
    format_set_bold (label);
    format_set_font_size (label, 14);
    auto* author = workbook_add_format (book);         // author label: bold 12 pt
    format_set_bold (author);
    format_set_font_size (author, 12);

    // Held in a named string because the header options below take only a raw pointer to its
    // characters.
    const juce::String logoPath = folder.getChildFile (C_logoFileName).getFullPathName();
    bool written = true;
    // Once false, the result stays false: a later call that succeeds cannot hide an earlier error.
    auto check = [&written] (lxw_error error) { written = written && error == LXW_NO_ERROR; };
    auto text = [&check] (lxw_worksheet* sheet, int row, int column, const juce::String& value, lxw_format* format)
    {
        check (worksheet_write_string (sheet, (lxw_row_t) row, (lxw_col_t) column, value.toRawUTF8(), format));
    };

    for (size_t s = 0; s < C_layout->sheets.size(); ++s)
    {
        const auto& layout = C_layout->sheets[s];
        auto* sheet = workbook_add_worksheet (book, layout.name);

        if (sheet == nullptr)
        {
            written = false;
            break;
        }

        worksheet_set_page_view (sheet);
        worksheet_set_paper (sheet, 9);   // A4

        if (layout.landscape)
            worksheet_set_landscape (sheet);
        else
            worksheet_set_portrait (sheet);

        worksheet_set_print_scale (sheet, (uint16_t) layout.printScale);
        // One page wide and as many pages tall as needed. This has to follow the print scale,
        // because setting a scale switches fitting to pages off.
        worksheet_fit_to_pages (sheet, 1, 0);
        worksheet_set_default_row (sheet, 14.5, LXW_FALSE);

        // The size comes before the font: a size code runs on into digits of the text after it.
        const juce::String header = "&L&G&C&14&\"Calibri,Bold\"" + pageText (layout.title);
        lxw_header_footer_options headerOptions {};
        headerOptions.image_left = const_cast<char*> (logoPath.toRawUTF8());
        check (worksheet_set_header_opt (sheet, header.toRawUTF8(), &headerOptions));
        // The closing &R&P prints the page number on the right.
        const juce::String footer = "&L" + pageText (footerCompany) + "&C" + pageText (footerContact) + "&R&P";
        check (worksheet_set_footer (sheet, footer.toRawUTF8()));

        for (size_t c = 0; c < layout.columnWidths.size(); ++c)
            if (layout.columnWidths[c] > 0)
                check (worksheet_set_column (sheet, (lxw_col_t) c, (lxw_col_t) c, layout.columnWidths[c], nullptr));

        // Row numbers passed to the library count from zero, so these are sheet rows 1, 2, 4 and
        // 5. Row 4 gets its height only in layouts that use it.
        for (int row : { 0, 1, 3, 4 })
            if (row != 3 || layout.hasRow4)
                check (worksheet_set_row (sheet, (lxw_row_t) row, 18.5, nullptr));

        check (worksheet_set_row (sheet, 2, 15.5, nullptr));

        // The company comes first on the sheet but second in C_headerValues, hence the indexes 1,
        // 0, 2 down column B.
        text (sheet, 0, 0, XLabelText::XgetLabel (companyLabel), label);
        text (sheet, 0, 1, C_headerValues[1], nullptr);
        text (sheet, 1, 0, XLabelText::XgetLabel (projectLabel), label);
        text (sheet, 1, 1, C_headerValues[0], nullptr);
        text (sheet, 2, 0, XLabelText::XgetLabel (authorLabel), author);
        text (sheet, 2, 1, C_headerValues[2], nullptr);

        // A blank cell is stored only when it has a format; here it carries the section title's
        // format with no text.
        if (layout.hasRow4)
            check (worksheet_write_blank (sheet, 3, 0, title));

        text (sheet, 4, 0, XLabelText::XgetLabel (layout.sectionLabel), title);

        // Index 6 is sheet row 7; row 6 stays empty between the section title and the headings.
        for (size_t c = 0; c < layout.headingLabels.size(); ++c)
            text (sheet, 6, (int) c, XLabelText::XgetLabel (layout.headingLabels[c]), heading);

        // C_firstDataRow counts from one as the sheet does: 8 becomes index 7, directly below the
        // headings.
        int row = C_firstDataRow - 1;

        for (auto& cells : C_sheetRows[s])
        {
            // Empty texts are skipped, but the column comes from the cell's position, so the cells
            // after them keep their columns.
            for (size_t c = 0; c < cells.size(); ++c)
            {
                if (cells[c].isNumber)
                    check (worksheet_write_number (sheet, (lxw_row_t) row, (lxw_col_t) c, cells[c].number, nullptr));
                else if (cells[c].text.isNotEmpty())
                    text (sheet, row, (int) c, cells[c].text, nullptr);
            }

            // Advances even when all cells were empty, so each gathered row keeps its own line.
            ++row;
        }
    }

    // The book is freed by its close, whatever happened before.
    const auto closed = workbook_close (book);

    if (closed != LXW_NO_ERROR)
        XLogger::Xlog (XLOG_ERROR, juce::String ("XMSExcelDocWriter::XgenerateExcelFile: ") + juce::String (lxw_strerror (closed)));

    // Both parts are needed: the library puts the file together during the close, so a full disk
    // may show up only there, while a rejected cell shows up only in written.
    return written && closed == LXW_NO_ERROR;
}

// Requires a successful XprepareTempDocument with the same folderName. The gathered rows are left
// in place, and the next preparation clears them.
bool XMSExcelDocWriter::XgenerateExcelFile (const juce::File& target, const juce::String& folderName)
{
    const auto folder = XgetTempFolder (folderName);

    if (C_layout == nullptr || ! folder.isDirectory())
    {
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XgenerateExcelFile: directory does not exists: " + folderName);
        return false;
    }

    if (target == juce::File() || target.isDirectory())
    {
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XgenerateExcelFile: no file to write: " + target.getFullPathName());
        return false;
    }

    // The workbook writes its file by name: it is given the staging file, which the staged
    // write then syncs and moves over the real file.
    XStagedWrite staged (target);
    // The workbook is not started when the staging file already reports a failure.
    const bool built = staged.Xoutcome() && xwriteWorkbook (staged.XgetStagingFile(), folder);
    // The commit happens only for a completely built workbook. Otherwise the staging outcome is
    // taken, so the log below can add its reason if there is one.
    const auto written = built ? staged.Xcommit() : staged.Xoutcome();

    if (! built || ! written)
    {
        XLogger::Xlog (XLOG_ERROR, "XMSExcelDocWriter::XgenerateExcelFile: cannot write " + target.getFullPathName()
                                       + (written ? juce::String() : " (" + written.XlogText() + ")"));
        return false;
    }

    return true;
}

bool XMSExcelDocWriter::XsaveWorkbookAs (int chooserLiteral, int successLiteral, int failureLiteral,
                                         const std::function<bool (const juce::File&)>& generate)
{
    // A reference to the setting itself: assigning to it below changes where the next chooser
    // opens.
    auto& folder = XSystemSetting::C_Singleton.browseFolder;
    juce::File target;

    // When the chooser returns false the method ends quietly: no message appears, and the
    // remembered folder and any existing file stay as they were.
    if (! XMessageBox::XbrowseForFileToSave (XLiteral::XgetLiteral (chooserLiteral), folder, "*.xlsx", true, target))
        return false;

    // Remembered before the file is generated, so the folder is kept even if writing then fails.
    folder = target.getParentDirectory();
    // An empty target skips generate and leads to the failure message.
    const bool saved = target != juce::File() && generate (target);
    XMessageBox::XshowInfoMessage (saved ? XLiteral::XgetLiteral (successLiteral) + target.getFullPathName()
                                         : XLiteral::XgetLiteral (failureLiteral));
    return saved;
}
