/*
 * Holds the cell arrays of the label, message, tooltip and time zone tables and fills them from
 * embedded resources, once per process. The load runs on first demand, or ahead of it on the
 * thread that XBackgroundLoad starts. A table that fails to load keeps its cells empty, and the
 * reason goes to stderr and into a list for later logging. The language is kept apart from the
 * texts as a column index per text table, so switching it reloads nothing.
 */
#include "services/XTextTables.h"

#include "services/XCLocale.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XTextTableLoader.h"
#include "services/XTimeZone.h"
#include "services/XTooltips.h"

#include <cstdio>

// The tables and the one-time load live in this one file so that the arrays are constructed
// before the load below fills them.

juce::String XLabelText::C_LabelText[XLabelText::C_numberOfRows * XTextTableLookup::C_numberOfLanguages];
std::atomic<int32_t> XLabelText::C_CurrentLanguage { 0 };
const juce::String XLabelText::d_UnknownLabel ("*** Unknown ***");

juce::String XLiteral::C_Literal[XLiteral::C_numberOfRows * XTextTableLookup::C_numberOfLanguages];
std::atomic<uint32_t> XLiteral::C_CurrentLanguage { 0 };
const juce::String XLiteral::d_LiteralUnknownMessage ("*** Unknown Message ***");

juce::String XTooltips::C_Tooltips[XTooltips::C_numberOfRows * XTextTableLookup::C_numberOfLanguages];
std::atomic<uint32_t> XTooltips::C_CurrentLanguage { 0 };
const juce::String XTooltips::d_TooltipsUnknownMessage ("*** Unknown Message ***");

juce::String XTimeZone::C_timeZoneList[XTimeZone::C_numberOfRows * XTimeZone::C_numberOfColumns];

const juce::String& XTimeZone::XgetCell (int row, int column)
{
    // Static because a reference to it is returned; a plain local would be gone by then.
    static const juce::String outside;
    XTextTables::XloadTextTables();

    if (row < 0 || row >= C_numberOfRows || column < 0 || column >= C_numberOfColumns)
        return outside;

    return C_timeZoneList[row * C_numberOfColumns + column];
}

const char* const XTextTables::C_labelTableFile = "LabelTextTable.tsv";
const char* const XTextTables::C_messageTableFile = "MessageTextTable.tsv";
const char* const XTextTables::C_tooltipTableFile = "TooltipTextTable.tsv";
const char* const XTextTables::C_timeZoneTableFile = "TimeZoneTable.tsv";

namespace XTextTablesLoading
{
    juce::StringArray& xloadErrors()
    {
        static juce::StringArray errors;
        return errors;
    }

    bool xloadAll()
    {
        struct Table { const char* file; int rows; int columns; juce::String* cells; };

        // Each file must match these counts exactly: a table of 7 columns needs 8 tab-separated
        // fields per line, as the row number comes first.
        const Table tables[] = {
            { XTextTables::C_labelTableFile, XLabelText::C_numberOfRows, XTextTableLookup::C_numberOfLanguages, XLabelText::C_LabelText },
            { XTextTables::C_messageTableFile, XLiteral::C_numberOfRows, XTextTableLookup::C_numberOfLanguages, XLiteral::C_Literal },
            { XTextTables::C_tooltipTableFile, XTooltips::C_numberOfRows, XTextTableLookup::C_numberOfLanguages, XTooltips::C_Tooltips },
            { XTextTables::C_timeZoneTableFile, XTimeZone::C_numberOfRows, XTimeZone::C_numberOfColumns, XTimeZone::C_timeZoneList },
        };

        bool allLoaded = true;

        for (const auto& table : tables)
        {
            juce::String error;

            // A failure does not end the loop, so one broken file costs only its own table's
            // texts.
            if (XTextTableLoader::XloadTableResource (table.file, table.rows, table.columns, table.cells, error))
                continue;

            allLoaded = false;
            const auto line = "XTextTables->XloadTextTables: " + error;
            xloadErrors().add (line);

            // This may run before the logger is set up; the kept line can be logged later.
            std::fprintf (stderr, "%s\n", line.toRawUTF8());
        }

        return allLoaded;
    }
}

bool XTextTables::XloadTextTables()
{
    // The first caller runs the load while callers on other threads block here until it is done.
    // The result is kept, so a failed load is not retried. Nothing under xloadAll may call back
    // into this function, as re-entering a static's initialisation is undefined.
    static const bool loaded = XTextTablesLoading::xloadAll();
    return loaded;
}

XTextTables::XBackgroundLoad::XBackgroundLoad()
    : thread (XCLocale::XstartThread ([] { XloadTextTables(); }))
{
}

XTextTables::XBackgroundLoad::~XBackgroundLoad()
{
    // Destruction blocks until the load has finished.
    if (thread.joinable())
        thread.join();
}

const juce::StringArray& XTextTables::XgetLoadErrors()
{
    // Complete only once the load is done (which may run on another thread).
    XloadTextTables();
    // Nothing adds to the list after the load, so the reference can be read without a lock.
    return XTextTablesLoading::xloadErrors();
}

void XTextTables::XsetCurrentLanguage (int language) noexcept
{
    // Out-of-range values select English: 6 stays 6, while 7 and -1 become 0.
    const auto column = (language >= 0 && language < XTextTableLookup::C_numberOfLanguages) ? language : 0;
    XLabelText::C_CurrentLanguage = (int32_t) column;
    XLiteral::C_CurrentLanguage = (uint32_t) column;
    XTooltips::C_CurrentLanguage = (uint32_t) column;
}
