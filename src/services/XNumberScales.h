#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/** How a number lands on a decimal scale and back, and how one integer range maps linearly
    onto another. The text of a number is XUtility::XformatDoubleValue.

    A scaled integer n on the scale of d decimals stands for the decimal n / 10^d. A number is
    landed on a scale as the decimal it reads as: a text as written, a double or a float as its
    shortest text (0.29, not 0.28999999999999998). Only the digits beyond the scale are cut (or
    rounded): in binary, 0.29 x 100 is 28.999999999999996 and truncates to 28. The way back,
    XdecimalOf, is the double nearest n / 10^d, whose shortest text has at most d decimals, so
    every scaled integer comes back from its double unchanged.

    Results that do not fit are held at the 64-bit limits; no operation is undefined for NaN,
    infinities or any number of decimals. */
class XNumberScales
{
public:
    XNumberScales() = delete;

    /** The decimal number at the start of the text, read as XUtility::XatofText reads it
        (white space, an optional sign, digits with an optional point, an optional exponent;
        no number gives 0), times 10^decimals, cut toward zero. end may be null for a text
        that ends with a zero byte. */
    static juce::int64 XtruncatedOfText (const char* text, const char* end, int decimals) noexcept;
    static juce::int64 XtruncatedOfText (const juce::String& text, int decimals) noexcept;

    /** value as its shortest text, times 10^decimals, cut toward zero. */
    static juce::int64 Xtruncated (double value, int decimals) noexcept;
    static juce::int64 Xtruncated (float value, int decimals) noexcept;

    /** value as its shortest text, times 10^decimals, rounded as floor (x + 0.5) (a half goes
        up: 4.35 on one decimal gives 44, -0.25 gives -2). */
    static juce::int64 Xrounded (double value, int decimals) noexcept;

    /** The way back: the double nearest scaled / 10^decimals. */
    static double XdecimalOf (juce::int64 scaled, int decimals) noexcept;

    /** A scaled integer held within the 32-bit range. */
    static int XheldInt (juce::int64 scaled) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), scaled);
    }

    /** x of the range from..to mapped linearly onto low..high and cut toward zero as a whole:
        (x - from) x (high - low) / (to - from) + low, on the decimals the three numbers read
        as (2.3 of 0..10 over 0..100 gives 23). An empty range (from == to) gives low. */
    static juce::int64 XmapDecimal (double x, double from, double to, juce::int64 low, juce::int64 high) noexcept;

    /** x as landed on an integer scale (landed, by XmapDecimal), or the neighbour of it whose way
        back is x. A value that is an integer's way back (one read back from a device, or the
        rounded text a control shows of it) comes out as that integer, although its decimal may
        lie just beside it and be cut to the one before (raw 11 of 0..255 reads as
        4.313725490196078 of 0..100, whose decimal maps to 10.99...). Neighbours outside
        lowest..highest are not taken; landed stays when no neighbour's way back is x. */
    template <typename WayBack>
    static juce::int64 XlandOnOwnValue (double x, juce::int64 landed, juce::int64 lowest, juce::int64 highest, WayBack&& wayBack)
    {
        if (wayBack (landed) == x)
            return landed;

        for (const auto next : { landed - 1, landed + 1 })
            if (next >= lowest && next <= highest && wayBack (next) == x)
                return next;

        return landed;
    }

    /** The way out of an integer mapping: a + (b - a) x (v - lo) / (hi - lo), the quotient cut
        toward zero; an empty source range (lo == hi) gives a. Kept in 32 bits as the low 32
        bits of the result. */
    static juce::int32 XlinearOut (juce::int64 v, juce::int64 lo, juce::int64 hi, juce::int64 a, juce::int64 b) noexcept;

    /** The way back of XlinearOut with the same ranges: the v whose way out is d, the one
        nearest the exact inverse when several are; when none is, the v nearest the exact
        inverse (a tie toward lo). An empty range on either side gives lo. Kept in 32 bits as
        XlinearOut. */
    static juce::int32 XlinearBack (juce::int64 d, juce::int64 lo, juce::int64 hi, juce::int64 a, juce::int64 b) noexcept;
};
