#include "services/XNumberScales.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace XNumberScalesDetail
{
    using Wide = __int128;

    constexpr juce::int64 int64Max = std::numeric_limits<juce::int64>::max();
    constexpr juce::int64 int64Min = std::numeric_limits<juce::int64>::min();

    /** At most 19 significant digits are kept: any 19 fit 64 bits. */
    constexpr int keptDigits = 19;

    constexpr juce::uint64 powersOfTen[20] = {
        1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull,
        10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull,
        10000000000000000ull, 100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull
    };

    /** A decimal number: (negative ? -1 : 1) x digits x 10^exponent. */
    struct Decimal
    {
        juce::uint64 digits = 0;
        int exponent = 0;
        bool negative = false;
    };

    /** Exponents beyond this say only that the number is out of every scale. */
    constexpr int exponentBound = 100000;

    /** The decimal number at the start of the text, as XUtility::XatofText reads one; digits
        past the 19th significant one are cut. */
    Decimal parse (const char* p, const char* end) noexcept
    {
        Decimal d;

        if (p == nullptr)
            return d;

        const auto inside = [end] (const char* q) { return end == nullptr ? *q != 0 : q < end; };
        const auto digitAt = [&inside] (const char* q) { return inside (q) && *q >= '0' && *q <= '9'; };

        while (inside (p) && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
            ++p;

        if (inside (p) && (*p == '-' || *p == '+'))
            d.negative = (*p++ == '-');

        if (! (digitAt (p) || (inside (p) && *p == '.' && digitAt (p + 1))))
            return {};

        int kept = 0;
        long exponent = 0;

        const auto take = [&] (int digit, bool fraction)
        {
            if (d.digits == 0 && digit == 0)
            {
                exponent -= fraction ? 1 : 0;
                return;
            }

            if (kept < keptDigits)
            {
                d.digits = d.digits * 10 + (juce::uint64) digit;
                ++kept;
                exponent -= fraction ? 1 : 0;
            }
            else if (! fraction)
            {
                ++exponent;
            }
        };

        for (; digitAt (p); ++p)
            take (*p - '0', false);

        if (inside (p) && *p == '.')
            for (++p; digitAt (p); ++p)
                take (*p - '0', true);

        if (inside (p) && (*p == 'e' || *p == 'E'))
        {
            auto q = p + 1;
            bool negativeExponent = false;

            if (inside (q) && (*q == '-' || *q == '+'))
                negativeExponent = (*q++ == '-');

            long written = 0;

            for (; digitAt (q); ++q)
                written = juce::jmin ((long) exponentBound, written * 10 + (*q - '0'));

            exponent += negativeExponent ? -written : written;
        }

        d.exponent = (int) juce::jlimit ((long) -exponentBound, (long) exponentBound, exponent);

        if (d.digits == 0)
            d.exponent = 0;

        return d;
    }

    /** A double or float as its shortest text. NaN is 0; an infinity is beyond every scale. */
    template <typename Number>
    Decimal decimalOf (Number value) noexcept
    {
        if (std::isnan (value))
            return {};

        if (std::isinf (value))
            return { 1, exponentBound, value < 0 };

        char text[48];
        const auto written = std::to_chars (text, text + sizeof (text), value);
        return parse (text, written.ptr);
    }

    enum class Landing { cut, round };

    /** d x 10^decimals as a 64-bit integer; exact is false where it had to be held at a limit. */
    juce::int64 land (const Decimal& d, int decimals, Landing landing, bool* exact = nullptr) noexcept
    {
        if (exact != nullptr)
            *exact = true;

        if (d.digits == 0)
            return 0;

        const long shift = (long) d.exponent + decimals;
        juce::uint64 magnitude = 0;
        bool up = false;

        if (shift >= 0)
        {
            const auto limit = d.negative ? (juce::uint64) int64Max + 1 : (juce::uint64) int64Max;
            const bool fits = shift < 20 && (unsigned __int128) d.digits * powersOfTen[shift] <= limit;

            if (! fits)
            {
                if (exact != nullptr)
                    *exact = false;

                return d.negative ? int64Min : int64Max;
            }

            magnitude = d.digits * powersOfTen[shift];
        }
        else if (-shift < 20)
        {
            const auto divisor = powersOfTen[-shift];
            magnitude = d.digits / divisor;
            const auto twiceRest = (unsigned __int128) (d.digits % divisor) * 2;

            // floor (x + 0.5): a half rounds a positive number up and a negative one toward zero.
            up = landing == Landing::round && (d.negative ? twiceRest > divisor : twiceRest >= divisor);
        }
        // else: every kept digit lies beyond the scale, and less than a tenth of its unit is left.

        if (up)
            ++magnitude;

        return d.negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
    }

    /** The places after the point of a decimal's digits. */
    int placesOf (const Decimal& d) noexcept
    {
        return d.digits == 0 ? 0 : juce::jmax (0, -d.exponent);
    }

    juce::int64 held (Wide value) noexcept
    {
        return value > (Wide) int64Max ? int64Max : value < (Wide) int64Min ? int64Min : (juce::int64) value;
    }

    /** a + (b - a) x (v - lo) / (hi - lo), the quotient cut toward zero; a for an empty range. */
    Wide outOf (Wide v, Wide lo, Wide hi, Wide a, Wide b) noexcept
    {
        if (hi == lo)
            return a;

        return a + (b - a) * (v - lo) / (hi - lo);
    }

    Wide magnitudeOf (Wide n) noexcept
    {
        return n < 0 ? -n : n;
    }

    Wide floorDivision (Wide n, Wide d) noexcept
    {
        const auto q = n / d;
        return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
    }
}

using namespace XNumberScalesDetail;

//==============================================================================
juce::int64 XNumberScales::XtruncatedOfText (const char* text, const char* end, int decimals) noexcept
{
    return land (parse (text, end), decimals, Landing::cut);
}

juce::int64 XNumberScales::XtruncatedOfText (const juce::String& text, int decimals) noexcept
{
    return XtruncatedOfText (text.toRawUTF8(), nullptr, decimals);
}

juce::int64 XNumberScales::Xtruncated (double value, int decimals) noexcept
{
    return land (decimalOf (value), decimals, Landing::cut);
}

juce::int64 XNumberScales::Xtruncated (float value, int decimals) noexcept
{
    return land (decimalOf (value), decimals, Landing::cut);
}

juce::int64 XNumberScales::Xrounded (double value, int decimals) noexcept
{
    return land (decimalOf (value), decimals, Landing::round);
}

double XNumberScales::XdecimalOf (juce::int64 scaled, int decimals) noexcept
{
    // Both factors exact: one correctly rounded division or product.
    constexpr juce::int64 exactInteger = (juce::int64) 1 << 53;
    static const double exactPowers[23] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

    if (scaled >= -exactInteger && scaled <= exactInteger && decimals >= -22 && decimals <= 22)
        return decimals >= 0 ? (double) scaled / exactPowers[decimals] : (double) scaled * exactPowers[-decimals];

    // Otherwise the reader of the decimal's text rounds once.
    char text[48];
    auto* end = std::to_chars (text, text + 24, scaled).ptr;
    *end++ = 'e';
    end = std::to_chars (end, text + sizeof (text), -(juce::int64) decimals).ptr;
    double value = 0.0;
    const auto read = std::from_chars (text, end, value);

    if (read.ec == std::errc::result_out_of_range)
        return decimals > 0 ? 0.0 * (double) scaled : (scaled < 0 ? -HUGE_VAL : HUGE_VAL);

    return value;
}

juce::int64 XNumberScales::XmapDecimal (double x, double from, double to, juce::int64 low, juce::int64 high) noexcept
{
    if (from == to)
        return low;

    // Not a number has no decimal; the exact path would read it as 0 and map that.
    if (std::isnan (x) || std::isnan (from) || std::isnan (to))
        return 0;

    // In the decimals' own scale, where they are integers, when they fit and their products
    // stay within 128 bits.
    constexpr juce::int64 rangeBound = (juce::int64) 1 << 40;
    const Decimal decimals[3] = { decimalOf (x), decimalOf (from), decimalOf (to) };
    const int places = juce::jmax (placesOf (decimals[0]), placesOf (decimals[1]), placesOf (decimals[2]));

    if (places <= 18 && magnitudeOf ((Wide) high - low) <= rangeBound && magnitudeOf (low) <= rangeBound)
    {
        bool exact[3] = {};
        const Wide v = land (decimals[0], places, Landing::cut, &exact[0]);
        const Wide f = land (decimals[1], places, Landing::cut, &exact[1]);
        const Wide t = land (decimals[2], places, Landing::cut, &exact[2]);

        if (exact[0] && exact[1] && exact[2] && t != f)
            return held (((v - f) * ((Wide) high - low) + (Wide) low * (t - f)) / (t - f));
    }

    const double mapped = (x - from) * ((double) high - (double) low) / (to - from) + (double) low;

    if (std::isnan (mapped))
        return 0;

    return (juce::int64) juce::jlimit (-9.2e18, 9.2e18, std::trunc (mapped));
}

juce::int32 XNumberScales::XlinearOut (juce::int64 v, juce::int64 lo, juce::int64 hi, juce::int64 a, juce::int64 b) noexcept
{
    return (juce::int32) held (outOf (v, lo, hi, a, b));
}

juce::int32 XNumberScales::XlinearBack (juce::int64 d, juce::int64 lo, juce::int64 hi, juce::int64 a, juce::int64 b) noexcept
{
    if (hi == lo || b == a)
        return (juce::int32) lo;

    // The exact inverse is lo + n / m. The values whose way out is d lie in one stretch that
    // reaches to it, so the nearest of them, if any, is the whole number just below or above.
    Wide n = ((Wide) d - a) * ((Wide) hi - lo), m = (Wide) b - a;

    if (m < 0)
    {
        n = -n;
        m = -m;
    }

    const auto quotient = floorDivision (n, m);
    const auto rest = n - quotient * m;
    const auto below = (Wide) lo + quotient;
    const auto above = rest == 0 ? below : below + 1;

    // A tie goes toward lo, as the quotient cut toward zero went.
    const bool nearerBelow = rest * 2 < m || (rest * 2 == m && n >= 0);
    const bool belowGives = outOf (below, lo, hi, a, b) == d;
    const bool aboveGives = outOf (above, lo, hi, a, b) == d;
    Wide back;

    if (belowGives && aboveGives)
        back = nearerBelow ? below : above;
    else if (belowGives || aboveGives)
        back = belowGives ? below : above;
    else
        back = nearerBelow ? below : above;

    return (juce::int32) held (back);
}
