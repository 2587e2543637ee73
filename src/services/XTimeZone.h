#pragma once

#include <juce_core/juce_core.h>

/** The time zones offered for a unit's clock: per row the display name, the daylight-saving mark
    ("true" means daylight saving, anything else none) and the POSIX TZ rule sent to the unit. Row 0
    is "Custom TimeZone" with an empty rule. Not translated. Filled from its embedded file once,
    by the first lookup at the latest (see XTextTables), and never changed. */
class XTimeZone
{
public:
    static constexpr int C_numberOfRows = 100;
    static constexpr int C_numberOfColumns = 3;

    /** Row r, column c is element r * 3 + c: 0 display name, 1 mark, 2 rule. */
    static juce::String C_timeZoneList[C_numberOfRows * C_numberOfColumns];

    /** A cell of the table, the table loaded first; a row or column outside it gives an empty
        text. */
    static const juce::String& XgetCell (int row, int column);
};
