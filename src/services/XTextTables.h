#pragma once

#include <juce_core/juce_core.h>

#include <thread>

/** Loading and language of the program's text tables (XLabelText, XLiteral, XTooltips and
    XTimeZone). The tables are read from their embedded files once, by the first lookup or by a
    load started ahead of it (XBackgroundLoad); a lookup meanwhile waits for the load. Code that
    reads a table's cells directly calls XloadTextTables first. */
class XTextTables
{
public:
    /** File names of the embedded table files. */
    static const char* const C_labelTableFile;
    static const char* const C_messageTableFile;
    static const char* const C_tooltipTableFile;
    static const char* const C_timeZoneTableFile;

    /** Loads the four tables from their embedded files; only the first call does the work, later
        calls return its result (a call while another thread loads waits for it). A table whose
        file is broken stays empty (its lookups give empty texts) and the reason is kept in
        XgetLoadErrors. */
    static bool XloadTextTables();

    /** Loads the tables on a thread of its own, so that the load (a few milliseconds) is done
        when the first text is needed: the program starts one before it makes its window, which
        waits mostly on the windowing system. Its end waits for the load. */
    class XBackgroundLoad
    {
    public:
        XBackgroundLoad();
        ~XBackgroundLoad();

    private:
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (XBackgroundLoad)
    };

    /** Reasons the loading failed, one line per broken table, each beginning with class and
        method name; empty after a clean load. */
    static const juce::StringArray& XgetLoadErrors();

    /** Sets the current language of the label, message and tooltip tables together, as the
        LANGUAGE setting changes: 0 English, 1 Simplified Chinese, 2 Traditional Chinese, 3 German,
        4 Italian, 5 French, 6 Spanish; any other value gives English. */
    static void XsetCurrentLanguage (int language) noexcept;
};
