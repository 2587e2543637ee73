/*
 * Checks the time zone table first as text and then by behaviour. Its three columns are a display
 * name, a daylight-saving mark and a POSIX TZ rule; the offset parsed from the display name is the
 * reference for the row order in the first test and for the C library's results in the second.
 * Both loops start at row 1, because row 0 is the custom entry and has neither an offset nor a
 * rule.
 */
#include <gtest/gtest.h>

#include "services/XTimeZone.h"
#include "support/TestTimeZone.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

namespace
{
    const juce::String& timeZoneCell (int row, int column) { return XTimeZone::XgetCell (row, column); }

    /** Offset east of UTC in seconds that a display name such as "(UTC-03:30) Newfoundland" gives. */
    std::optional<long> timeZoneDisplayOffset (const juce::String& name)
    {
        // A zone at UTC itself may be written without digits, so it has to be handled before the
        // fixed positions below are read.
        if (name.startsWith ("(UTC) "))
            return 0L;

        // The name is read by position: sign at 4, hours at 5 and 6, colon at 7, minutes at 8 and
        // 9, then ") " at 10. Any other layout gives no value instead of a wrong offset.
        if (! name.startsWith ("(UTC") || name.length() < 11 || name.substring (10, 12) != ") ")
            return std::nullopt;

        const auto sign = name[4];
        const auto hours = name.substring (5, 7).getIntValue();
        const auto minutes = name.substring (8, 10).getIntValue();

        if ((sign != '+' && sign != '-') || name[7] != ':')
            return std::nullopt;

        // The sign applies to hours and minutes together: -03:30 is -(10800 + 1800) = -12600.
        // Applied to the hours alone it would give -9000.
        return (sign == '+' ? 1L : -1L) * (hours * 3600L + minutes * 60L);
    }

    // The offset is in seconds east of UTC, like the parsed one. The zone name is copied into a
    // string because tm_zone points to storage of the C library, which a later change of zone may
    // alter.
    struct TimeZoneSample { bool daylight; long offset; std::string zone; };

    // Gives the local view of noon UTC on the 15th, for whichever zone is in force, so the zone
    // must be set before the call. timegm ignores the local zone, which makes the instant the same
    // for each rule.
    TimeZoneSample timeZoneSampleAt (int month)
    {
        std::tm utc {};
        utc.tm_year = 2021 - 1900;
        utc.tm_mon = month - 1;
        utc.tm_mday = 15;
        utc.tm_hour = 12;
        const auto when = timegm (&utc);

        std::tm local {};
        localtime_r (&when, &local);
        return { local.tm_isdst > 0, local.tm_gmtoff, local.tm_zone != nullptr ? local.tm_zone : "" };
    }
}

TEST (XTimeZone, ListsTheHundredZonesWithTheirMarksAndRules)
{
    EXPECT_EQ (timeZoneCell (0, 0), "Custom TimeZone");
    EXPECT_EQ (timeZoneCell (0, 1), "none");
    EXPECT_TRUE (timeZoneCell (0, 2).isEmpty());
    EXPECT_EQ (timeZoneCell (1, 0), "(UTC-12:00) International Date Line West");
    // POSIX rules count offsets west of UTC, so the signs are the reverse of the display names:
    // EST+05 is UTC-05:00 and AEST-10 is UTC+10:00.
    EXPECT_EQ (timeZoneCell (15, 2), "EST+05:00:00EDT+04:00:00,M3.2.0,M11.1.0");
    EXPECT_EQ (timeZoneCell (88, 2), "AEST-10AEDT-11,M10.1.0,M4.1.0/3");
    EXPECT_EQ (timeZoneCell (94, 2), "NZST-12:00NZDT-13:00:00");
    EXPECT_EQ (timeZoneCell (97, 0), "(UTC+13:00) Nuku'alofa");
    EXPECT_EQ (timeZoneCell (99, 2), "LINT-14:00:00");

    // Mended rows: Saskatchewan's rule began with a stray ">", which the TZ parser refuses;
    // the other three had a daylight-saving mark that their rule contradicts.
    EXPECT_EQ (timeZoneCell (13, 2), "CST+06:00:00");
    EXPECT_EQ (timeZoneCell (29, 1), "none");
    EXPECT_EQ (timeZoneCell (33, 1), "true");
    EXPECT_EQ (timeZoneCell (95, 1), "true");

    std::map<juce::String, juce::String> markOfRule;
    int daylightRows = 0;
    // Starts below the first real offset of -12 hours, so row 1 passes. Equal offsets are allowed,
    // as several zones can share one.
    long previousOffset = -13 * 3600L;

    for (int row = 1; row < XTimeZone::C_numberOfRows; ++row)
    {
        SCOPED_TRACE (row);
        const auto offset = timeZoneDisplayOffset (timeZoneCell (row, 0));
        // Has to stop the test here, since the next line reads the value.
        ASSERT_TRUE (offset.has_value()) << timeZoneCell (row, 0);
        EXPECT_GE (*offset, previousOffset) << "rows run from UTC-12:00 to UTC+14:00";
        previousOffset = *offset;

        EXPECT_TRUE (timeZoneCell (row, 1) == "true" || timeZoneCell (row, 1) == "none");
        daylightRows += timeZoneCell (row, 1) == "true" ? 1 : 0;

        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE (timeZoneCell (row, column).containsOnly (
                " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~"));

        // Rows that share a rule share the mark.
        auto [it, inserted] = markOfRule.emplace (timeZoneCell (row, 2), timeZoneCell (row, 1));
        // emplace keeps the mark stored by the first row with this rule, so later rows are
        // compared with that one. A new rule is compared with itself and passes.
        EXPECT_EQ (it->second, timeZoneCell (row, 1)) << timeZoneCell (row, 2);
    }

    EXPECT_EQ (daylightRows, 42);
    EXPECT_EQ (timeZoneCell (5, 2), timeZoneCell (6, 2));
    EXPECT_EQ (timeZoneCell (75, 2), timeZoneCell (80, 2));
}

TEST (XTimeZone, EveryRuleReadsThroughTheCLibraryAsItsDisplayNameSays)
{
    ScopedTimeZone tz;

    for (int row = 1; row < XTimeZone::C_numberOfRows; ++row)
    {
        const auto& rule = timeZoneCell (row, 2);
        SCOPED_TRACE (juce::String (row) + " " + rule);

        tz.set (rule);
        // January and July fall in opposite seasons, so a zone with daylight saving shows it in
        // one of the two, whichever hemisphere it lies in.
        const TimeZoneSample samples[] = { timeZoneSampleAt (1), timeZoneSampleAt (7) };

        // The abbreviation of standard time is the rule's leading letters: a rule the parser
        // refuses would read as UTC without it.
        const auto standardName = rule.initialSectionContainingOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const auto expectedOffset = *timeZoneDisplayOffset (timeZoneCell (row, 0));
        int standardSamples = 0, daylightSamples = 0;

        for (const auto& sample : samples)
        {
            if (sample.daylight)
            {
                ++daylightSamples;
                // Daylight time must be exactly one hour ahead of the display name, which states
                // standard time. For -05:00 that means -18000 in standard time and -14400 in
                // daylight time.
                EXPECT_EQ (sample.offset, expectedOffset + 3600);
            }
            else
            {
                ++standardSamples;
                EXPECT_EQ (sample.offset, expectedOffset);
                EXPECT_EQ (juce::String (sample.zone), standardName);
            }
        }

        // A row marked "true" must give one standard sample and one daylight sample, a row marked
        // "none" two standard ones. A rule that contradicts its mark fails here.
        EXPECT_EQ (standardSamples, 1 + (timeZoneCell (row, 1) == "true" ? 0 : 1));
        EXPECT_EQ (daylightSamples > 0, timeZoneCell (row, 1) == "true") << "the mark says " << timeZoneCell (row, 1);
    }
}
