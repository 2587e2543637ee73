#pragma once

#include "services/XMessageRows.h"
#include "services/XTextTableLookup.h"
#include "services/XTextTables.h"

#include <atomic>
#include <cstdint>

/** The message table: errors, warnings, questions, progress notes and prompts in seven languages.
    Many rows are fragments that callers join with other rows and run-time values. Filled from its
    embedded file once, by the first lookup at the latest (see XTextTables), and never changed. */
class XLiteral
{
public:
    static constexpr int C_numberOfRows = XMessageRow::C_end;

    /** Row r, language c is element r * 7 + c. */
    static juce::String C_Literal[C_numberOfRows * XTextTableLookup::C_numberOfLanguages];

    /** Column every lookup uses, written together with the label and tooltip tables'. */
    static std::atomic<uint32_t> C_CurrentLanguage;

    /** "*** Unknown Message ***", the text of a row beyond the table. */
    static const juce::String d_LiteralUnknownMessage;

    /** The message of a row in the current language (English where that language has none). */
    static const juce::String& XgetLiteral (int row) noexcept
    {
        XTextTables::XloadTextTables();
        return XTextTableLookup::XgetCell (C_Literal, C_numberOfRows, row,
                                           C_CurrentLanguage.load (std::memory_order_relaxed), d_LiteralUnknownMessage);
    }

    /** The message of a row with its place holders %1, %2 ... replaced by the values in order,
        for rows whose words stand around a value in another order in another language. */
    static juce::String XformatLiteral (int row, std::initializer_list<juce::String> values)
    {
        // One pass over the row's text: a value that holds "%2" (a name the user typed) stays
        // as it is, it is not taken for a place holder.
        const auto& text = XgetLiteral (row);
        juce::String result;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto index = (int) *p - '1';

            if (c == '%' && index >= 0 && index < (int) values.size() && index < 9)
            {
                result << *(values.begin() + index);
                ++p;
            }
            else
            {
                result << juce::String::charToString (c);
            }
        }

        return result;
    }
};
