/*
 * Checks the label, message, tooltip and time zone tables by two routes: reading cells straight
 * from the arrays, and calling the lookups that choose a cell by the current language. The text
 * tables are flat arrays with seven language cells per row, English first, so a cell sits at row *
 * 7 + language; the time zone table has three cells per row. The current language is static state
 * shared by the tests, which is why the fixture loads the tables and resets the language around
 * each one. The last test does without the fixture, because it has to make its first lookups while
 * a background load is still running.
 */
#include <gtest/gtest.h>

#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XTextTableLoader.h"
#include "services/XTextTables.h"
#include "services/XTimeZone.h"
#include "services/XTooltips.h"
#include "resources/XResourceLibrary.h"

#include <set>
#include <vector>

namespace
{
    // The expected texts hold accented and Chinese characters as UTF-8 bytes, which juce::String's
    // plain const char* constructor does not decode. Comparing through this helper keeps a
    // multi-byte character one character.
    juce::String textTablesUtf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Names the table a case belongs to, as the same row number means a different text in each
    // table. Row 0 is "Network View" as a label and "Device not Online." as a tooltip.
    enum class TextTableKind { label, message, tooltip };

    // Takes no language: the result depends on the last XsetCurrentLanguage call. It returns the
    // reference it gets from the lookup, so tests can compare addresses as well as texts. The
    // tooltip case leaves the switch for the final return, which gives the function a result on
    // every path while the switch still names each kind.
    const juce::String& textTablesLookup (TextTableKind kind, int row)
    {
        switch (kind)
        {
            case TextTableKind::label:   return XLabelText::XgetLabel (row);
            case TextTableKind::message: return XLiteral::XgetLiteral (row);
            case TextTableKind::tooltip: break;
        }
        return XTooltips::XgetTooltip (row);
    }

    // Reads one cell with no fallback and no range check, so callers must keep row inside the
    // table and language within 0 to 6. Label row 2 in language 5 is cell 2 * 7 + 5 = 19,
    // "Fichier". An empty result here means that the table has no text for that language.
    const juce::String& textTablesCell (TextTableKind kind, int row, int language)
    {
        switch (kind)
        {
            case TextTableKind::label:   return XLabelText::C_LabelText[row * 7 + language];
            case TextTableKind::message: return XLiteral::C_Literal[row * 7 + language];
            case TextTableKind::tooltip: break;
        }
        return XTooltips::C_Tooltips[row * 7 + language];
    }

    // Both ends of a range count: { 221, 236 } with { 38, 38 } gives 16 + 1 = 17 rows. Overlapping
    // ranges merge in the set, and a range whose last is below its first adds nothing.
    std::set<int> textTablesRows (std::initializer_list<std::pair<int, int>> ranges)
    {
        std::set<int> rows;
        for (auto [first, last] : ranges)
            for (int r = first; r <= last; ++r)
                rows.insert (r);
        return rows;
    }

}

/** Every test starts and ends in English. */
class TextTablesTest : public ::testing::Test
{
protected:
    // The tests read cells directly too: the tables are loaded before each.
    void SetUp() override    { ASSERT_TRUE (XTextTables::XloadTextTables()); XTextTables::XsetCurrentLanguage (0); }
    // The language outlives the fixture object, so without this a test that ends in Italian would
    // pass its language on to whatever runs next in the same process.
    void TearDown() override { XTextTables::XsetCurrentLanguage (0); }
};

TEST_F (TextTablesTest, AreLoadedFromFilesWithExactlyTheirRows)
{
    // SetUp has already loaded the tables, so this also requires a repeated call to report success
    // and leave no errors behind.
    EXPECT_TRUE (XTextTables::XloadTextTables());
    EXPECT_TRUE (XTextTables::XgetLoadErrors().isEmpty()) << XTextTables::XgetLoadErrors().joinIntoString ("\n");

    // std::size counts cells, not rows: 1010 rows of 7 make 7070. The row limits written out in
    // the tests below rest on these sizes, so a table that grows needs them changed together.
    EXPECT_EQ (std::size (XLabelText::C_LabelText), 1010u * 7u);
    EXPECT_EQ (std::size (XLiteral::C_Literal), (size_t) XMessageRow::C_end * 7u);
    EXPECT_EQ (std::size (XTooltips::C_Tooltips), 237u * 7u);
    EXPECT_EQ (std::size (XTimeZone::C_timeZoneList), 100u * 3u);

    // Each file holds exactly its table's rows: one row fewer or more is refused.
    struct File { const char* name; int rows; int columns; };
    for (const auto& file : { File { XTextTables::C_labelTableFile, 1010, 7 }, File { XTextTables::C_messageTableFile, XMessageRow::C_end, 7 },
                              File { XTextTables::C_tooltipTableFile, 237, 7 }, File { XTextTables::C_timeZoneTableFile, 100, 3 } })
    {
        SCOPED_TRACE (file.name);
        // The cells go to a scratch buffer, so the probing loads do not write into the live
        // tables. It has room for one row more than the file should hold, because the last call
        // below asks for that many: 1011 * 7 = 7077 cells for the labels.
        std::vector<juce::String> cells ((size_t) ((file.rows + 1) * file.columns));
        juce::String error;
        EXPECT_TRUE (XTextTableLoader::XloadTableResource (file.name, file.rows, file.columns, cells.data(), error)) << error;
        // Asking for one row fewer means the file has a row too many for the request; the next
        // call is the opposite case. Together they pin the row count from both sides.
        EXPECT_FALSE (XTextTableLoader::XloadTableResource (file.name, file.rows - 1, file.columns, cells.data(), error));
        EXPECT_FALSE (XTextTableLoader::XloadTableResource (file.name, file.rows + 1, file.columns, cells.data(), error));
    }

    // The last rows of each table are in place.
    EXPECT_EQ (XLabelText::C_LabelText[1002 * 7], "Searching for Varnel Device...");
    // Only the first 31 characters are compared, which is enough to tell that the right text
    // landed in this row.
    EXPECT_EQ (XLiteral::C_Literal[495 * 7].substring (0, 31), "Note that the maximum phantom p");
    EXPECT_EQ (XTooltips::C_Tooltips[236 * 7], "Log files are available to download");
    EXPECT_EQ (XTimeZone::C_timeZoneList[99 * 3], "(UTC+14:00) Kiritimati");
}

// Leading and trailing blanks, line breaks and quotes count in these comparisons. Several entries
// are fragments to be joined with other text, such as "Device \"" in message row 12 and the text
// in row 229 that starts with the closing quote, so a trimmed cell would spoil the joined
// sentence.
TEST_F (TextTablesTest, HoldTheEnglishTextsExactly)
{
    struct Case { TextTableKind kind; int row; const char* text; };

    const Case cases[] = {
        { TextTableKind::label, 0, "Network View" },
        { TextTableKind::label, 21, "Mac Addr. :" },
        { TextTableKind::label, 161, "Data Mem " },
        { TextTableKind::label, 177, "Drag & Move Device to change display order.\nRight mouse click on device to setup." },
        { TextTableKind::label, 184, "You can Drag & Drop single or multiple IO points to connect up Dante flow.\n\nOr you can click on the matrix point to connect or disconnect flow" },
        { TextTableKind::label, 298, "Project: " },
        { TextTableKind::label, 346, "-   Zoom   +" },
        { TextTableKind::label, 499, "Change 3rd Party Control Object Name : \"" },
        { TextTableKind::label, 504, "Read Only" },
        { TextTableKind::label, 505, "Remove All 3rd Party Control Configuration" },
        { TextTableKind::label, 517, "Start \"Network View\"" },
        { TextTableKind::label, 624, "FIRMWARE UPDATE IN PROGRESS.\nThis may take up to 10 minutes.\nDO NOT power off the device. When complete,\ndevice will come back online.\n \n " },
        { TextTableKind::label, 675, "    WARNING       Device Physical card configuration does not match with Design." },
        { TextTableKind::label, 826, "Edit ZYBTouch Design : " },
        { TextTableKind::label, 996, "Kiv Processors" },
        { TextTableKind::message, 0, "Please select the project file to open." },
        { TextTableKind::message, 8, "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry.\n\n" },
        { TextTableKind::message, 12, "Device \"" },
        { TextTableKind::message, 20, "Starting Application.\n\nPlease Wait... " },
        { TextTableKind::message, 100, " to " },
        { TextTableKind::message, 229, "\" is password protected. Before loading the design to the device you must first log into the device. From the Network View, Right-click on the device and choose \"Login to Device\"." },
        { TextTableKind::message, 401, "Cannot open file : " },
        { TextTableKind::message, 414, "." },
        { TextTableKind::tooltip, 0, "Device not Online." },
        { TextTableKind::tooltip, 21, "Arrange opened windows in Tile mode\n(Available only when opened windows is less than or equal to 4)" },
        { TextTableKind::tooltip, 24, "Detected outdated firmware version, may still be compatible with the software, recommend to upgrade device firmware.\n" },
        { TextTableKind::tooltip, 84, "DSP processing resource usage (MIPS) in core " },
        { TextTableKind::tooltip, 173, "Treat this button as an action button. When pressed, it will send out a specific target control value. Otherwise, it will be treated as an toggle button which send '0' or '1' to the target." },
        { TextTableKind::tooltip, 236, "Log files are available to download" },
    };

    // Reads column 0 directly, so the result does not depend on the current language or the
    // fallback.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (textTablesCell (c.kind, c.row, 0), textTablesUtf8 (c.text));
    }

    // Non-ASCII and long texts: the apostrophes of row 493 are typographic ones.
    const auto& recovery = XLiteral::C_Literal[493 * 7];
    EXPECT_TRUE (recovery.contains (textTablesUtf8 ("the device’s file system")));
    EXPECT_TRUE (recovery.endsWith (" or provided by ZYB Support."));
    EXPECT_TRUE (XLiteral::C_Literal[172 * 7].contains ("\n\n\"YES\"-\n         This option will overwrite"));
    // The sign takes two bytes in UTF-8, but substring counts characters, so one character is the
    // whole sign.
    EXPECT_EQ (XLabelText::C_LabelText[939 * 7].substring (0, 1), textTablesUtf8 ("©"));

    // Line breaks are kept in every filled column of the rows that have them.
    for (int row : { 177, 184, 274, 275, 533, 624, 654, 723, 726, 727, 731, 741, 757, 778 })
    {
        SCOPED_TRACE (row);
        for (int language = 0; language < 7; ++language)
        {
            const auto& cell = XLabelText::C_LabelText[row * 7 + language];
            // A language without a text here is allowed, as its lookup falls back to English. Only
            // a filled cell that has lost its line breaks is an error.
            if (cell.isNotEmpty())
            {
                EXPECT_TRUE (cell.containsChar ('\n')) << language;
            }
        }
    }

    // Keeping nothing but the line breaks makes the length their count. Row 184 has the pair
    // between its two paragraphs, hence 2; a break that was dropped or doubled on loading would
    // change the number.
    for (auto [row, breaks] : { std::pair { 177, 1 }, { 184, 2 }, { 274, 1 }, { 275, 2 } })
        EXPECT_EQ (XLabelText::C_LabelText[row * 7].retainCharacters ("\n").length(), breaks) << row;
}

// Reads the translated columns directly, so a missing translation shows up as an empty cell
// instead of being hidden by the English fallback.
TEST_F (TextTablesTest, HoldTheTranslatedCellsExactly)
{
    // Judging by the texts, languages 1 and 2 are simplified and traditional Chinese, 3 is German,
    // 4 Italian, 5 French and 6 Spanish.
    struct Case { TextTableKind kind; int row; int language; const char* text; };

    // The cells are compared as they stand, uneven spacing included: row 160 is "% MIPs" in French
    // but "MIPs %" in German, and row 675 starts with a tab in Chinese. Tidying such a text in the
    // table means changing its case here as well.
    const Case cases[] = {
        { TextTableKind::label, 0, 5, "Vue Réseau" },
        { TextTableKind::label, 2, 5, "Fichier" },
        { TextTableKind::label, 35, 5, "Effacer" },
        { TextTableKind::label, 160, 5, "% MIPs" },
        { TextTableKind::label, 160, 3, "MIPs %" },
        { TextTableKind::label, 334, 5, "RS-232" },
        { TextTableKind::label, 335, 1, "RS485" },
        { TextTableKind::label, 346, 1, "-   放大   +" },
        { TextTableKind::label, 533, 2, "檢測到這是應用程序的初始安裝！\n\n請選擇您所在的區域。" },
        { TextTableKind::label, 569, 1, "公司名称：" },
        { TextTableKind::label, 569, 3, "Firmen :" },
        { TextTableKind::label, 569, 4, "Firma : " },
        { TextTableKind::label, 569, 5, "Société :" },
        { TextTableKind::label, 569, 6, "Empresa :" },
        { TextTableKind::label, 583, 3, "Quelto" },
        { TextTableKind::label, 624, 6, "¡Actualización de Firmware en curso!\n\n¡¡¡NO APAGUE el dispositivo." },
        { TextTableKind::label, 675, 1, "\t警告！！！！ 设备物理卡配置与设计不匹配！" },
        { TextTableKind::label, 731, 3, "Mapped to\n Physikalisches Gerät" },
        { TextTableKind::label, 741, 3, " Firmware\nDownload Manager" },
        { TextTableKind::label, 757, 3, "Lade aktuellste \nSoftware" },
        { TextTableKind::label, 828, 3, "ZYBTouch Design auf folgendem DSP speichern…" },
        { TextTableKind::label, 837, 3, "Passwort für das gespeicherte Tavlin Design " },
        { TextTableKind::label, 997, 4, "Ferlin" },
        { TextTableKind::message, 0, 3, "Bitte wählen Sie das Projekt aus, das geöffnet werden soll" },
        { TextTableKind::message, 12, 1, "设备 \"" },
        { TextTableKind::message, 15, 5, "\" n'est PAS encore mappé à un Appareil physique ! Veuillez effectuer ce mapping. " },
        { TextTableKind::message, 15, 6, " ¡NO está mapeado aún a un dispositivo físico! Por favor mapee el dispositivo a un dispositivo físico." },
        { TextTableKind::message, 217, 5, "Erreur de synchronisation de l'horloge de l'Appareil" },
        { TextTableKind::message, 414, 2, ". 無法在卡中添加更多模擬點。" },
        { TextTableKind::tooltip, 0, 6, "¡Dispositivo no OnLine." },
        { TextTableKind::tooltip, 27, 3, "Gerät beschäftigt" },
        { TextTableKind::tooltip, 38, 1, "最大化窗口" },
        { TextTableKind::tooltip, 72, 2, "包含圖像（PNG格式）的文件。" },
    };

    for (const auto& c : cases)
    {
        // A row can occur in several languages, so the trace gives both numbers, for example
        // "569/4".
        SCOPED_TRACE (juce::String (c.row) + "/" + juce::String (c.language));
        EXPECT_EQ (textTablesCell (c.kind, c.row, c.language), textTablesUtf8 (c.text));
    }
}

TEST_F (TextTablesTest, LookUpTheCurrentLanguageWithTheEnglishTextAsFallback)
{
    struct Case { TextTableKind kind; int language; int row; const char* text; };

    // Several rows appear with both outcomes. Label 757 has its own text in language 1, while
    // language 2 has none and gets the English one; label 35 is "Effacer" in French but "Clear" in
    // German.
    const Case cases[] = {
        { TextTableKind::label, 5, 0, "Vue Réseau" },
        { TextTableKind::label, 5, 35, "Effacer" },
        { TextTableKind::label, 5, 103, "Network IO" },
        { TextTableKind::label, 3, 35, "Clear" },
        { TextTableKind::label, 1, 35, "Clear" },
        { TextTableKind::label, 3, 996, "Kiv Processors" },
        { TextTableKind::label, 2, 757, "Download Latest\nSoftware" },
        { TextTableKind::label, 1, 757, "下载最新\n软件" },
        { TextTableKind::label, 5, 726, "Online\nStatus" },
        { TextTableKind::label, 3, 726, "Online\nStatus" },
        { TextTableKind::label, 4, 569, "Firma : " },
        { TextTableKind::label, 4, 997, "Ferlin" },
        { TextTableKind::message, 1, 217, "Error Synchronize device clock" },
        { TextTableKind::message, 3, 401, "Cannot open file : " },
        { TextTableKind::message, 0, 414, "." },
        { TextTableKind::message, 1, 414, ". 无法在卡中添加更多模拟点。" },
        { TextTableKind::tooltip, 2, 38, "Maximize Window" },
        { TextTableKind::tooltip, 3, 72, "Image file in O/S that contains the image (PNG format)." },
        { TextTableKind::tooltip, 1, 221, "To identify a device, the front panel of the device will start flashing and it will stop front panel flashing of all other devices in the network." },
        { TextTableKind::tooltip, 5, 0, "Appareil pas Online." },
        { TextTableKind::tooltip, 6, 34, "Edit Project Web Interface Configuration" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + "/" + juce::String (c.language));
        // Must come before the lookup, which reads the language at the time of the call.
        XTextTables::XsetCurrentLanguage (c.language);
        EXPECT_EQ (textTablesLookup (c.kind, c.row), textTablesUtf8 (c.text));
    }

    // A lookup hands out the table's own cell: no copy.
    XTextTables::XsetCurrentLanguage (5);
    // Comparing addresses is stricter than comparing texts, since a copy with equal text would
    // fail. Label 0 has a French text and yields cell 5; label 103 has none, so the lookup must
    // yield the English cell itself, 103 * 7 = 721.
    EXPECT_EQ (&XLabelText::XgetLabel (0), &XLabelText::C_LabelText[5]);
    EXPECT_EQ (&XLabelText::XgetLabel (103), &XLabelText::C_LabelText[103 * 7]);
    EXPECT_EQ (&XLiteral::XgetLiteral (12), &XLiteral::C_Literal[12 * 7 + 5]);

    // Italian has text only in four label rows: every other row shows its English text.
    XTextTables::XsetCurrentLanguage (4);
    for (auto kind : { TextTableKind::label, TextTableKind::message, TextTableKind::tooltip })
    {
        const int rows = kind == TextTableKind::label ? 1010 : kind == TextTableKind::message ? XMessageRow::C_end : 237;
        for (int row = 0; row < rows; ++row)
        {
            // The four exceptions are label rows only; the same numbers in another table would get
            // no exemption.
            if (! (kind == TextTableKind::label && (row == 569 || row == 997 || row == 1007 || row == 1008)))
            {
                // Equal addresses prove that the English cell was chosen, even where two cells
                // hold the same text. ASSERT ends the test at the first wrong row, so a broken
                // fallback does not report the rows one after another.
                ASSERT_EQ (&textTablesLookup (kind, row), &textTablesCell (kind, row, 0)) << row;
            }
        }
    }
}

// Keeps two cases apart: a row inside the table that has no text gives an empty string, while a
// row number outside the table gives a visible placeholder.
TEST_F (TextTablesTest, GiveEmptyRowsAndTheFallbackTextsForRowsBeyondTheTables)
{
    for (int language = 0; language < 7; ++language)
    {
        XTextTables::XsetCurrentLanguage (language);
        // These rows are empty in English too, so the fallback finds nothing either, and the
        // result must stay empty in all seven languages.
        for (int row : { 108, 110, 125, 157, 158, 169, 303, 843, 951, 1003, 1009 })
            EXPECT_TRUE (XLabelText::XgetLabel (row).isEmpty()) << row << "/" << language;
        for (int row : { 171, 212, 219, 297, 367, 370, 374, 380, 438 })
            EXPECT_TRUE (XLiteral::XgetLiteral (row).isEmpty()) << row << "/" << language;
    }

    // 1010 is the first row number past the labels and -1 the last one before them. Labels have a
    // placeholder of their own; messages and tooltips share the other wording.
    EXPECT_EQ (XLabelText::XgetLabel (1010), "*** Unknown ***");
    EXPECT_EQ (XLabelText::XgetLabel (-1), "*** Unknown ***");
    EXPECT_EQ (XLiteral::XgetLiteral (XMessageRow::C_end), "*** Unknown Message ***");
    EXPECT_EQ (XTooltips::XgetTooltip (237), "*** Unknown Message ***");
    // Row 236 is the last valid tooltip and 237 the first invalid one, so the pair catches a limit
    // that is off by one.
    EXPECT_EQ (XTooltips::XgetTooltip (236), "Log files are available to download");
}

// The three classes each keep their own current language, so one call has to change all of them;
// otherwise labels and messages could appear in different languages.
TEST_F (TextTablesTest, SetTheThreeLanguagesTogetherAndReadAnUnknownLanguageAsEnglish)
{
    XTextTables::XsetCurrentLanguage (5);
    EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 5);
    // The label language is signed, the other two are unsigned, hence the differing literals.
    EXPECT_EQ (XLiteral::C_CurrentLanguage.load(), 5u);
    EXPECT_EQ (XTooltips::C_CurrentLanguage.load(), 5u);
    EXPECT_EQ (XLabelText::XgetLabel (2), "Fichier");

    // 7 is the first number past the valid 0 to 6. -1 matters because storing it unchecked in an
    // unsigned variable would turn it into a huge index.
    for (int bad : { 7, 42, -1 })
    {
        XTextTables::XsetCurrentLanguage (bad);
        EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 0) << bad;
        EXPECT_EQ (XLiteral::C_CurrentLanguage.load(), 0u) << bad;
        EXPECT_EQ (XTooltips::C_CurrentLanguage.load(), 0u) << bad;
    }

    // Written directly (as a settings file may hold any number), the lookups stay inside the row.
    XLabelText::C_CurrentLanguage = 7;
    // These assignments bypass the check in XsetCurrentLanguage, so each lookup has to check the
    // value itself. Added to row 495 unchecked, 1000 would give cell 3465 + 1000 = 4465, far past
    // that row's seven cells.
    XLiteral::C_CurrentLanguage = 1000u;
    XTooltips::C_CurrentLanguage = 0xffffffffu;
    // With language 7 used as it is, label row 0 would yield cell 7, the English text of row 1: a
    // valid cell, but the wrong one. The address shows that cell 0 was taken.
    EXPECT_EQ (&XLabelText::XgetLabel (0), &XLabelText::C_LabelText[0]);
    EXPECT_EQ (&XLiteral::XgetLiteral (495), &XLiteral::C_Literal[495 * 7]);
    EXPECT_EQ (&XTooltips::XgetTooltip (236), &XTooltips::C_Tooltips[236 * 7]);
    XLabelText::C_CurrentLanguage = -3;
    // An unchecked -3 would give 7063 - 3 = 7060, which is the Italian cell of row 1008. The row
    // must fall back to its own English cell, which is empty.
    EXPECT_EQ (&XLabelText::XgetLabel (1009), &XLabelText::C_LabelText[1009 * 7]);
}

TEST_F (TextTablesTest, LeaveEmptyTheCellsOfLanguagesThatHaveNoText)
{
    // Texts may only be added later where a language has one: these cells must stay empty.
    struct Rule { TextTableKind kind; int language; std::set<int> emptyRows; };

    // Serves as the list of label rows for the last loop, not as a rule.
    const auto everyLabel = textTablesRows ({ { 0, 1009 } });
    // For language 0 the set is exact: the listed rows are empty and the rest are filled, so the
    // empty set for tooltips demands an English text in all 237 rows. For the other languages it
    // names only rows that must be empty; an unlisted row may be filled or not.
    const Rule rules[] = {
        { TextTableKind::label, 0, { 108, 110, 125, 157, 158, 169, 303, 808, 809, 810, 813, 814, 815, 818, 843, 951, 1003, 1004, 1005, 1006, 1009 } },
        { TextTableKind::message, 0, { 171, 212, 219, 297, 367, 368, 369, 370, 374, 375, 376, 377, 378, 379, 380, 438 } },
        { TextTableKind::message, 3, textTablesRows ({ { 401, 495 } }) },
        { TextTableKind::message, 5, textTablesRows ({ { 281, 495 } }) },
        { TextTableKind::message, 6, textTablesRows ({ { 281, 495 } }) },
        { TextTableKind::message, 4, textTablesRows ({ { 0, 495 } }) },
        { TextTableKind::tooltip, 0, {} },
        { TextTableKind::tooltip, 1, textTablesRows ({ { 221, 236 } }) },
        { TextTableKind::tooltip, 2, textTablesRows ({ { 221, 236 }, { 38, 38 } }) },
        { TextTableKind::tooltip, 4, textTablesRows ({ { 0, 236 } }) },
        { TextTableKind::tooltip, 5, textTablesRows ({ { 34, 236 } }) },
        { TextTableKind::tooltip, 6, textTablesRows ({ { 34, 236 } }) },
    };

    for (const auto& rule : rules)
    {
        SCOPED_TRACE (rule.language);
        const int rows = rule.kind == TextTableKind::label ? 1010 : rule.kind == TextTableKind::message ? XMessageRow::C_end : 237;

        for (int row = 0; row < rows; ++row)
        {
            const bool mustBeEmpty = rule.emptyRows.count (row) > 0;
            if (rule.language == 0)
            {
                // Comparing the two flags fails both when an English text is lost and when one
                // turns up in a row meant to be empty. The branch below checks one direction only,
                // since a missing translation is covered by the fallback.
                EXPECT_EQ (textTablesCell (rule.kind, row, 0).isEmpty(), mustBeEmpty) << row;
            }
            else if (mustBeEmpty)
            {
                EXPECT_TRUE (textTablesCell (rule.kind, row, rule.language).isEmpty()) << row;
            }
        }
    }

    // Italian labels exist in four rows only; a row empty in English is empty in every language.
    for (int row : everyLabel)
    {
        if (row != 569 && row != 997 && row != 1007 && row != 1008)
        {
            EXPECT_TRUE (XLabelText::C_LabelText[row * 7 + 4].isEmpty()) << row;
        }

        // With a translation but no English text, a row would show something in one language and
        // nothing in those that fall back, so a row without English must have no text at all.
        if (XLabelText::C_LabelText[row * 7].isEmpty())
        {
            for (int language = 1; language < 7; ++language)
                EXPECT_TRUE (XLabelText::C_LabelText[row * 7 + language].isEmpty()) << row;
        }
    }
}

// A suite of its own, so a process of its own: the tables are loaded once per process, and here
// the first lookups race the load started beside them, as the program's start-up has them.
TEST (TextTablesBackgroundLoad, LookupsWhileTheLoadRunsGetTheWholeTables)
{
    // Declared outside the block so that the texts outlive the loader object and can be compared
    // after it is gone.
    juce::StringArray whileLoading;

    {
        // A named object lives to the end of the block, so it spans the four lookups; an unnamed
        // temporary would be destroyed before the first of them.
        XTextTables::XBackgroundLoad load;
        // The rows asked for lie at or near the end of their tables, where a lookup answering from
        // a partly filled table would be likely to find nothing. The test sets no language and
        // therefore relies on English being the initial one.
        whileLoading.add (XLabelText::XgetLabel (1002));
        whileLoading.add (XLiteral::XgetLiteral (495));
        whileLoading.add (XTooltips::XgetTooltip (236));
        whileLoading.add (XTimeZone::XgetCell (99, 0));
    }

    // Direct reads bypass the lookups, so they are made only after the loader's block has ended.
    juce::StringArray loaded;
    loaded.add (XLabelText::C_LabelText[1002 * 7]);
    loaded.add (XLiteral::C_Literal[495 * 7]);
    loaded.add (XTooltips::C_Tooltips[236 * 7]);
    loaded.add (XTimeZone::C_timeZoneList[99 * 3]);
    EXPECT_EQ (whileLoading, loaded);
    // The comparison above would also hold if both lists contained nothing but empty strings.
    // Fixed texts for the first and last entry rule that out.
    EXPECT_EQ (whileLoading[0], "Searching for Varnel Device...");
    EXPECT_EQ (whileLoading[3], "(UTC+14:00) Kiritimati");
    EXPECT_TRUE (XTextTables::XgetLoadErrors().isEmpty());

    // Cells outside the time zone table read as empty, not past its end.
    for (const auto& [row, column] : { std::pair { -1, 0 }, { 100, 0 }, { 0, -1 }, { 0, 3 } })
        EXPECT_TRUE (XTimeZone::XgetCell (row, column).isEmpty()) << row << ", " << column;
}
