#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The lookup shared by the label, message and tooltip tables: seven language columns per row,
    an empty cell shows the row's English text. */
namespace XTextTableLookup
{
    /** Columns, in the order of the settings' language names. */
    enum XLanguageColumn : int
    {
        C_english = 0,
        C_simplifiedChinese = 1,
        C_traditionalChinese = 2,
        C_german = 3,
        C_italian = 4,
        C_french = 5,
        C_spanish = 6
    };

    inline constexpr int C_numberOfLanguages = 7;

    /** Cell of a row in a language, or the English cell when that one is empty; rows outside the
        table give the table's fallback text. A language outside 0-6 reads as English, so a bad
        stored setting can never index past a row. No copy, no allocation. */
    inline const juce::String& XgetCell (const juce::String* table, int numberOfRows, int64_t row,
                                         int64_t language, const juce::String& unknownText) noexcept
    {
        if (row < 0 || row >= numberOfRows)
            return unknownText;

        const auto column = (language >= 0 && language < C_numberOfLanguages) ? language : 0;
        const auto& cell = table[row * C_numberOfLanguages + column];
        return cell.isEmpty() ? table[row * C_numberOfLanguages] : cell;
    }
}
