#include "services/XNumberScales.h"
#include "services/XUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>

namespace
{
    constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
    constexpr auto int64Min = std::numeric_limits<juce::int64>::min();

    /** C's "%g", the text numbers have always been written with. */
    juce::String printfG (double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%g", value);
        return text;
    }

    double fromBits (juce::uint64 bits)
    {
        double value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
}

//==============================================================================
TEST (XNumberText, AValueIsWrittenAsBeforeWhereThatReadsBackElseWithTheFewestDigitsThatDo)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        { 0.5, "0.5" }, { 100000.0, "100000" }, { 0.00001, "1e-05" }, { -2.25, "-2.25" }, { 1e300, "1e+300" }, { 0.0, "0" },
        { 1234567.0, "1234567" }, { 2147483647.0, "2147483647" }, { 0.1234567, "0.1234567" }, { 1e-7, "1e-07" },
        { 123456789012.0, "123456789012" }, { 1.5e-10, "1.5e-10" }, { 0.1 + 0.2, "0.30000000000000004" },
        { -1234.567, "-1234.567" }, { 1e23, "1e+23" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XUtility::XformatDoubleValue (c.value), c.text);
        EXPECT_EQ (XUtility::XatofText (XUtility::XformatDoubleValue (c.value)), c.value) << c.text;
    }

    // Six digits stay the measure's text, as before.
    EXPECT_EQ (XUtility::XformatGeneralDouble (1234567.0), "1.23457e+06");
    EXPECT_EQ (XUtility::XformatGeneralDouble (0.1234567), "0.123457");

    // Floats are read back as floats: 0.1f keeps its short text, 16777217 cannot be one.
    EXPECT_EQ (XUtility::XformatFloatValue (0.1f), "0.1");
    EXPECT_EQ (XUtility::XformatFloatValue (0.25f), "0.25");
    EXPECT_EQ (XUtility::XformatFloatValue (1234567.0f), "1234567");
    EXPECT_EQ (XUtility::XformatFloatValue (16777216.0f), "16777216");
    EXPECT_EQ (XUtility::XformatFloatValue (0.123456789f), "0.12345679");
}

TEST (XNumberText, EveryTextThatReadBackKeepsItsBytesAndEveryDoubleComesBack)
{
    // Today's text is C's "%g": wherever that reads back, the value text is exactly it (files,
    // netlists and their hashes of such numbers stay as they were); elsewhere the value still
    // reads back.
    std::mt19937_64 random (20240611);
    int sixDigitTexts = 0;

    const auto check = [&sixDigitTexts] (double value)
    {
        const auto text = XUtility::XformatDoubleValue (value);
        const auto old = printfG (value);
        ASSERT_EQ (XUtility::XformatGeneralDouble (value), old);
        ASSERT_EQ (XUtility::XatofText (text), value) << text;

        if (XUtility::XatofText (old) == value)
        {
            ++sixDigitTexts;
            ASSERT_EQ (text, old);
        }
    };

    for (int i = 0; i < 20000; ++i)
    {
        const auto bits = random();
        const auto value = fromBits (bits);

        if (std::isfinite (value))
            check (value);

        check ((double) (juce::int32) bits);                     // integers
        check ((double) (juce::int32) (bits >> 32) / 1000.0);    // three decimals
        check ((double) (juce::int16) bits / 100.0);             // two decimals
    }

    EXPECT_GT (sixDigitTexts, 20000);

    // Floats read back through a double.
    for (int i = 0; i < 20000; ++i)
    {
        const auto wide = fromBits (random());
        const auto value = (float) wide;

        if (std::isfinite (value))
            ASSERT_EQ ((float) XUtility::XatofText (XUtility::XformatFloatValue (value)), value) << value;
    }
}

//==============================================================================
TEST (XNumberScales, ADecimalLandsOnItsScaleAsWrittenCutOnlyBeyondTheScale)
{
    struct Case { const char* text; int decimals; juce::int64 cut; };
    const Case cases[] = {
        { "0.29", 2, 29 }, { "-1.15", 2, -115 }, { "0.45", 1, 4 }, { "-0.45", 1, -4 }, { "2.3", 1, 23 }, { "1", 4, 10000 },
        { " +2.5e-1 dB", 1, 2 }, { "1e3", 0, 1000 }, { "1.5E+2x", 1, 1500 }, { "12e", 0, 12 }, { "-.5", 1, -5 },
        { "0.0001", 4, 1 }, { "0.00009", 4, 0 }, { "123.456", -1, 12 }, { "007.50", 2, 750 },
        { "abc", 2, 0 }, { ".", 2, 0 }, { "-", 0, 0 }, { "", 3, 0 }, { "0x1A", 0, 0 },
        { "12345678901234567890123", 0, int64Max }, { "-1e400", 0, int64Min }, { "1e-400", 4, 0 },
        { "9223372036854775807", 0, int64Max }, { "-9223372036854775808", 0, int64Min },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XNumberScales::XtruncatedOfText (juce::String (c.text), c.decimals), c.cut) << c.text << " at " << c.decimals;
        EXPECT_EQ (XNumberScales::Xtruncated (XUtility::XatofText (c.text), c.decimals), c.cut) << c.text << " as a double";
    }

    // Digits past the 19th significant one are cut; a reply's bytes end where their length says.
    EXPECT_EQ (XNumberScales::XtruncatedOfText (juce::String ("0.12345678901234567890123"), 19), 1234567890123456789);
    const char reply[] = "12.75;999";
    EXPECT_EQ (XNumberScales::XtruncatedOfText (reply, reply + 4, 2), 1270);

    // A received float is the decimal of its own shortest text: 0.29f is 0.2899999916553497 as a double.
    EXPECT_EQ (XNumberScales::Xtruncated (0.29f, 2), 29);
    EXPECT_EQ (XNumberScales::Xtruncated ((double) 0.29f, 2), 28);
    EXPECT_EQ (XNumberScales::Xtruncated (std::numeric_limits<double>::quiet_NaN(), 2), 0);
    EXPECT_EQ (XNumberScales::Xtruncated (-std::numeric_limits<double>::infinity(), 0), int64Min);
}

TEST (XNumberScales, RoundingTakesTheDecimalAndAHalfGoesUp)
{
    struct Case { double value; int decimals; juce::int64 rounded; };
    const Case cases[] = {
        { 4.35, 1, 44 }, { 1.005, 2, 101 }, { 0.29, 2, 29 }, { -0.25, 1, -2 }, { -0.26, 1, -3 }, { 2.5, 0, 3 }, { -2.5, 0, -2 },
        { 0.049, 1, 0 }, { -0.05, 1, 0 }, { 12.34, 1, 123 }, { 1e-30, 4, 0 }, { 5e18, 1, int64Max }, { -5e18, 1, int64Min },
        { std::numeric_limits<double>::quiet_NaN(), 2, 0 }, { std::numeric_limits<double>::infinity(), 0, int64Max },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XNumberScales::Xrounded (c.value, c.decimals), c.rounded) << c.value << " at " << c.decimals;
}

TEST (XNumberScales, EveryScaledIntegerComesBackFromItsDoubleAndItsText)
{
    // The whole two-decimal range of 0..100, and every scaled integer of -100000..100000 on
    // each scale of 0 to 4 decimals: the way back (the double) and the way there (cut, or
    // rounded, on the decimal it reads as) are each other's inverse, also through the text.
    for (int n = 0; n <= 10000; ++n)
    {
        const auto value = XNumberScales::XdecimalOf (n, 2);
        const auto text = XUtility::XformatDoubleValue (value);
        ASSERT_EQ (XNumberScales::XtruncatedOfText (text, 2), n) << text;
        ASSERT_EQ (XNumberScales::Xtruncated (XUtility::XatofText (text), 2), n) << text;
    }

    for (int decimals = 0; decimals <= 4; ++decimals)
        for (int n = -100000; n <= 100000; ++n)
        {
            const auto value = XNumberScales::XdecimalOf (n, decimals);
            ASSERT_EQ (XNumberScales::Xtruncated (value, decimals), n) << value;
            ASSERT_EQ (XNumberScales::Xrounded (value, decimals), n) << value;
            ASSERT_EQ (XNumberScales::Xtruncated ((float) value, decimals), n) << value;
        }

    // The 32-bit extremes on the finest scales.
    for (juce::int64 n : { (juce::int64) 2147483647, (juce::int64) -2147483648LL })
        for (int decimals : { 0, 4, 9 })
            EXPECT_EQ (XNumberScales::XtruncatedOfText (XUtility::XformatDoubleValue (XNumberScales::XdecimalOf (n, decimals)), decimals), n)
                << n << " at " << decimals;

    EXPECT_EQ (XNumberScales::XdecimalOf (1234567, 3), 1234.567);
    EXPECT_EQ (XNumberScales::XdecimalOf (15, -2), 1500.0);
    EXPECT_EQ (XNumberScales::XdecimalOf (7, 400), 0.0);
    EXPECT_EQ (XNumberScales::XdecimalOf (int64Max, 30), std::strtod ("9223372036854775807e-30", nullptr));
    EXPECT_EQ (XNumberScales::XdecimalOf ((juce::int64) 9007199254740993LL, 0), 9007199254740992.0);
}

//==============================================================================
TEST (XNumberScales, ADecimalRangeMapsOntoAnIntegerRangeOnItsDecimals)
{
    // Every one-decimal value of 0..10 over 0..100 (in binary 22.999... for 2.3, 8 of 101 low).
    for (int n = 0; n <= 100; ++n)
        ASSERT_EQ (XNumberScales::XmapDecimal (XNumberScales::XdecimalOf (n, 1), 0.0, 10.0, 0, 100), n) << n;

    struct Case { double x, from, to; juce::int64 low, high, mapped; };
    const Case cases[] = {
        { 2.3, 0.0, 10.0, 0, 100, 23 },
        { 0.5, -1.0, 1.0, -100, 100, 50 },
        { -0.005, -1.0, 1.0, -100, 100, 0 },         // the sum cut as a whole: 99.5 - 100 is -0.5, cut to 0
        { -0.01, -1.0, 1.0, -100, 100, -1 },
        { 7.0, 7.0, 7.0, 3, 9, 3 },                  // an empty range gives low
        { 0.1, 0.0, 0.3, 0, 3, 1 },
        { 1e300, 0.0, 1.0, 0, 10, 9200000000000000000 },    // beyond the exact decimals: as before, held
        { std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0, 0, 10, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 10.0, 20.0, 0, 100, 0 },   // not read as 0 and mapped to -100
        { 5.0, std::numeric_limits<double>::quiet_NaN(), 20.0, 0, 100, 0 },
        { 5.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 0, 100, 0 },
        { 1.0e-25, 0.0, 1.0, 0, 100, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XNumberScales::XmapDecimal (c.x, c.from, c.to, c.low, c.high), c.mapped) << c.x;
}

TEST (XNumberScales, TheWayBackOfALinearMappingIsTheValueSentAsIt)
{
    struct Range { juce::int64 lo, hi, a, b; };
    const Range ranges[] = {
        { 0, 100, 0, 255 }, { 0, 100, 0, 65535 }, { 0, 255, 0, 100 }, { -100, 100, 0, 1000 }, { 0, 100, 255, 0 },
        { 100, 0, 0, 255 }, { -50, 50, -32768, 32767 }, { 0, 65535, 0, 255 }, { 0, 1000, -3, 3 }, { 0, 100, 0, 101 },
    };

    for (const auto& r : ranges)
    {
        SCOPED_TRACE (juce::String (r.lo) + ".." + juce::String (r.hi) + " over " + juce::String (r.a) + ".." + juce::String (r.b));
        const auto step = r.lo <= r.hi ? 1 : -1;

        // Every display value comes back from the device value it is sent as, where no other
        // display value is sent as the same one.
        std::map<juce::int32, int> senders;

        for (auto v = r.lo; v != r.hi + step; v += step)
            ++senders[XNumberScales::XlinearOut (v, r.lo, r.hi, r.a, r.b)];

        for (auto v = r.lo; v != r.hi + step; v += step)
        {
            const auto d = XNumberScales::XlinearOut (v, r.lo, r.hi, r.a, r.b);
            const auto back = XNumberScales::XlinearBack (d, r.lo, r.hi, r.a, r.b);
            ASSERT_EQ (XNumberScales::XlinearOut (back, r.lo, r.hi, r.a, r.b), d) << v;

            if (senders[d] == 1)
                ASSERT_EQ (back, v);
        }

        // Every device value of the range comes back as a display value sent as it, or, where
        // none is, as the display value nearest the exact inverse.
        const auto deviceStep = r.a <= r.b ? 1 : -1;

        for (auto d = r.a; d != r.b + deviceStep; d += deviceStep)
        {
            const auto back = XNumberScales::XlinearBack (d, r.lo, r.hi, r.a, r.b);
            const double exact = (double) r.lo + (double) (d - r.a) * (double) (r.hi - r.lo) / (double) (r.b - r.a);

            if (senders.count ((juce::int32) d) != 0)
                ASSERT_EQ (XNumberScales::XlinearOut (back, r.lo, r.hi, r.a, r.b), d) << d;
            else
                ASSERT_LE (std::abs ((double) back - exact), 0.5) << d;
        }
    }

    // 50 on 0..100 goes out to 0..255 as 127 (the quotient cut) and comes back as 50.
    EXPECT_EQ (XNumberScales::XlinearOut (50, 0, 100, 0, 255), 127);
    EXPECT_EQ (XNumberScales::XlinearBack (127, 0, 100, 0, 255), 50);

    // Empty ranges, values beyond the range and the 32-bit extremes.
    EXPECT_EQ (XNumberScales::XlinearOut (5, 5, 5, 10, 20), 10);
    EXPECT_EQ (XNumberScales::XlinearBack (15, 5, 5, 10, 20), 5);
    EXPECT_EQ (XNumberScales::XlinearBack (7, 0, 100, 7, 7), 0);
    EXPECT_EQ (XNumberScales::XlinearBack (510, 0, 100, 0, 255), 200);
    EXPECT_EQ (XNumberScales::XlinearBack (-77, -2147483647, 2147483647, -2147483647, 2147483647), -77);
    EXPECT_EQ (XNumberScales::XlinearOut (2147483647, -2147483647, 2147483647, -2147483647, 2147483647), 2147483647);
}
