#pragma once

#include "services/XTextTableLookup.h"
#include "services/XTextTables.h"

#include <atomic>
#include <cstdint>

/** Row number of the label table, 0 to 1009. Rows have no names; code names them by number. */
using XLabelTextID = int32_t;

/** The label table: captions, menu entries, field labels and button texts in seven languages.
    Filled from its embedded file once, by the first lookup at the latest (see XTextTables), and
    never changed. */
class XLabelText
{
public:
    static constexpr int C_numberOfRows = 1010;

    /** Row r, language c is element r * 7 + c. */
    static juce::String C_LabelText[C_numberOfRows * XTextTableLookup::C_numberOfLanguages];

    /** Column every lookup uses, written together with the message and tooltip tables'. */
    static std::atomic<int32_t> C_CurrentLanguage;

    /** "*** Unknown ***", the label of a row beyond the table. */
    static const juce::String d_UnknownLabel;

    /** The label of a row in the current language (English where that language has none). The
        reference stays valid for the life of the program. */
    static const juce::String& XgetLabel (XLabelTextID row) noexcept
    {
        XTextTables::XloadTextTables();
        return XTextTableLookup::XgetCell (C_LabelText, C_numberOfRows, row,
                                           C_CurrentLanguage.load (std::memory_order_relaxed), d_UnknownLabel);
    }
};
