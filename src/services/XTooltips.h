#pragma once

#include "services/XTextTableLookup.h"
#include "services/XTextTables.h"

#include <atomic>
#include <cstdint>

/** The tooltip table: explanatory texts of buttons, status icons, tree items and property editors
    in seven languages. Filled from its embedded file once, by the first lookup at the latest (see
    XTextTables), and never changed. */
class XTooltips
{
public:
    static constexpr int C_numberOfRows = 237;

    /** Row r, language c is element r * 7 + c. */
    static juce::String C_Tooltips[C_numberOfRows * XTextTableLookup::C_numberOfLanguages];

    /** Column every lookup uses, written together with the label and message tables'. */
    static std::atomic<uint32_t> C_CurrentLanguage;

    /** "*** Unknown Message ***", shown for a row beyond the table (tree items store their row). */
    static const juce::String d_TooltipsUnknownMessage;

    /** The tooltip of a row in the current language (English where that language has none). */
    static const juce::String& XgetTooltip (int row) noexcept
    {
        XTextTables::XloadTextTables();
        return XTextTableLookup::XgetCell (C_Tooltips, C_numberOfRows, row,
                                           C_CurrentLanguage.load (std::memory_order_relaxed), d_TooltipsUnknownMessage);
    }
};
