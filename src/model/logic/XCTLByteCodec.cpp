/*
 * Converts between numbers, raw bytes and decimal text, finds fields inside byte strings and takes
 * control targets apart. The number encoder and decoder mirror each other: both go through an
 * unsigned bit pattern and explicit shifts, with the least significant byte first unless swapped.
 * The field functions only compute positions and lengths, and the caller does the copying.
 * Lengths, ranges and digits are checked before they are used as an index or in arithmetic, and
 * the functions keep nothing between calls.
 */
#include "model/logic/XCTLByteCodec.h"

#include "services/XCLocale.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
    template <typename Int>
    Int truncateHeld (double x) noexcept
    {
        // NaN fails both range comparisons below and would reach the cast, whose result is then
        // undefined.
        if (std::isnan (x))
            return 0;

        constexpr auto low = (double) std::numeric_limits<Int>::min();
        // For 64 bits the maximum is not representable as a double and rounds up to 2^63, which no
        // longer fits the type. The test must therefore be >= so that this value is held instead
        // of cast.
        constexpr auto high = (double) std::numeric_limits<Int>::max();

        if (x <= low)
            return std::numeric_limits<Int>::min();

        if (x >= high)
            return std::numeric_limits<Int>::max();

        return (Int) std::trunc (x);
    }

    // Sets the block to exactly size bytes, replacing its previous length. With swap and size 4,
    // source byte 0 lands at index 3.
    void appendOrdered (juce::MemoryBlock& out, const void* bytes, size_t size, bool swap)
    {
        out.setSize (size);
        auto* target = static_cast<unsigned char*> (out.getData());
        const auto* source = static_cast<const unsigned char*> (bytes);

        // Little-endian without swap: the host order of the machines we run on is turned
        // into an explicit order here, so the result does not depend on the host.
        for (size_t i = 0; i < size; ++i)
        {
            const auto k = swap ? size - 1 - i : i;
            target[k] = source[i];
        }
    }

    template <typename Value>
    juce::MemoryBlock encodeLittleEndian (Value value, bool swap)
    {
        unsigned char bytes[sizeof (Value)];

        if constexpr (std::is_floating_point_v<Value>)
        {
            using Bits = std::conditional_t<sizeof (Value) == 4, juce::uint32, juce::uint64>;
            // Copying the bits into an integer of the same width gives the pattern without reading
            // the value through a wrong pointer type. 1.0 in single precision is 0x3F800000,
            // stored as 00 00 80 3F.
            Bits bits;
            std::memcpy (&bits, &value, sizeof (bits));

            for (size_t i = 0; i < sizeof (Value); ++i)
                bytes[i] = (unsigned char) (bits >> (8 * i));
        }
        else
        {
            // Shifting the unsigned form keeps the bits of negative numbers well defined: 16-bit
            // -2 is 0xFFFE, stored as FE FF.
            const auto bits = (std::make_unsigned_t<Value>) value;

            for (size_t i = 0; i < sizeof (Value); ++i)
                bytes[i] = (unsigned char) (bits >> (8 * i));
        }

        juce::MemoryBlock out;
        appendOrdered (out, bytes, sizeof (Value), swap);
        return out;
    }

    // The caller must provide width readable bytes, at most 8. Bytes 34 12 give 0x1234, or 0x3412
    // with swap. Each byte is widened before the shift, as shifts of 32 and more would not fit an
    // int.
    juce::uint64 readOrdered (const unsigned char* bytes, size_t width, bool swap) noexcept
    {
        juce::uint64 bits = 0;

        for (size_t i = 0; i < width; ++i)
        {
            const auto byte = (juce::uint64) bytes[swap ? width - 1 - i : i];
            bits |= byte << (8 * i);
        }

        return bits;
    }

    bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
}

juce::int32 XCTLByteCodec::XtoInt32 (double x) noexcept { return truncateHeld<juce::int32> (x); }
juce::int64 XCTLByteCodec::XtoInt64 (double x) noexcept { return truncateHeld<juce::int64> (x); }

juce::MemoryBlock XCTLByteCodec::XencodeNumber (double x, int dataType, bool swap)
{
    const auto integer = XtoInt32 (x);

    switch (dataType)
    {
        // The narrow types keep the low bits of the 32-bit value and are not held to their own
        // range: 300 is stored as 44, and 200 as C8, which decodes as -56.
        case 0:  return encodeLittleEndian ((juce::int8) (juce::uint8) (juce::uint32) integer, swap);
        case 1:  return encodeLittleEndian ((juce::int16) (juce::uint16) (juce::uint32) integer, swap);
        case 2:  return encodeLittleEndian (integer, swap);
        case 3:  return encodeLittleEndian ((float) x, swap);
        case 4:  return encodeLittleEndian (x, swap);
        default: return {};
    }
}

bool XCTLByteCodec::XdecodeNumber (const void* data, size_t size, int dataType, bool swap, double& value) noexcept
{
    if (data == nullptr || size == 0)
        return false;

    static constexpr size_t widths[] = { 1, 2, 4, 4, 8 };

    // Must come before the table lookup, which dataType indexes directly.
    if (dataType < 0 || dataType > 4)
    {
        value = 0.0;
        return true;
    }

    const auto width = widths[dataType];

    if (size < width)
        return false;

    // Only the first width bytes are read; anything after them is ignored.
    const auto bits = readOrdered (static_cast<const unsigned char*> (data), width, swap);

    switch (dataType)
    {
        // Going through the unsigned type of the same width and then the signed one restores the
        // sign: FF becomes -1.
        case 0:  value = (double) (juce::int8) (juce::uint8) bits; break;
        case 1:  value = (double) (juce::int16) (juce::uint16) bits; break;
        case 2:  value = (double) (juce::int32) (juce::uint32) bits; break;
        case 3:
        {
            const auto narrow = (juce::uint32) bits;
            float f;
            std::memcpy (&f, &narrow, sizeof (f));
            value = (double) f;
            break;
        }
        default:
        {
            double d;
            std::memcpy (&d, &bits, sizeof (d));
            value = d;
            break;
        }
    }

    return true;
}

double XCTLByteCodec::XparseNumberText (const void* data, size_t size, int dataType)
{
    if (data == nullptr || size == 0 || dataType < 0 || dataType > 4)
        return 0.0;

    const auto* bytes = static_cast<const char*> (data);
    // The bytes need not end in a zero, so the search is bounded by size and every later read by
    // length.
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size));
    const auto length = zero != nullptr ? (size_t) (zero - bytes) : size;

    size_t p = 0;

    while (p < length && isBlank (bytes[p]))
        ++p;

    const auto numberStart = p;
    bool negative = false;

    if (p < length && (bytes[p] == '+' || bytes[p] == '-'))
        negative = bytes[p++] == '-';

    if (dataType <= 2)
    {
        juce::int64 magnitude = 0;

        // Holding the magnitude at 2^32 keeps the multiplication far from overflow for any number
        // of digits, yet stays outside the 32-bit range. So 99999999999 ends as 2147483647, and
        // with a minus sign as -2147483648.
        for (; p < length && isDigit (bytes[p]); ++p)
            magnitude = juce::jmin ((juce::int64) 1 << 32, magnitude * 10 + (bytes[p] - '0'));

        const auto signedValue = negative ? -magnitude : magnitude;
        return (double) juce::jlimit ((juce::int64) std::numeric_limits<juce::int32>::min(),
                                      (juce::int64) std::numeric_limits<juce::int32>::max(), signedValue);
    }

    // The longest prefix in the form [sign] digits [. digits] [e [sign] digits], with at least
    // one digit before the exponent.
    size_t digits = 0;

    // Digits on both sides of the point share one count, so "5." and ".5" are numbers while "."
    // alone gives 0.
    for (; p < length && isDigit (bytes[p]); ++p)
        ++digits;

    if (p < length && bytes[p] == '.')
        for (++p; p < length && isDigit (bytes[p]); ++p)
            ++digits;

    if (digits == 0)
        return 0.0;

    std::string text (bytes + numberStart, p - numberStart);

    // The exponent is read here and written back held to four digits: longer exponents would
    // overflow the framework's reader, and every double lies well within them.
    if (p < length && (bytes[p] == 'e' || bytes[p] == 'E'))
    {
        // A separate position looks ahead, because the exponent counts only if a digit follows:
        // "2e+" is read as 2. "1.5E+003" is rebuilt as "1.5e3".
        auto q = p + 1;
        const bool negativeExponent = q < length && bytes[q] == '-';

        if (q < length && (bytes[q] == '+' || bytes[q] == '-'))
            ++q;

        if (q < length && isDigit (bytes[q]))
        {
            int exponent = 0;

            for (; q < length && isDigit (bytes[q]); ++q)
                exponent = juce::jmin (9999, exponent * 10 + (bytes[q] - '0'));

            text += (negativeExponent ? "e-" : "e") + std::to_string (exponent);
        }
    }

    juce::CharPointer_ASCII cursor (text.c_str());
    const auto parsed = juce::CharacterFunctions::readDoubleValue (cursor);
    return dataType == 3 ? (double) (float) parsed : parsed;
}

juce::MemoryBlock XCTLByteCodec::XformatNumberText (double x, int decimals, int width, bool leftJustify)
{
    decimals = juce::jlimit (0, C_maxDecimals, decimals);
    width = juce::jlimit (0, C_maxTextWidth, width);

    // Width 8 and 2 decimals with left justification give "%-8.2f"; width 0 leaves the number out.
    const auto format = juce::String (leftJustify ? "%-" : "%") + (width > 0 ? juce::String (width) : juce::String())
                      + "." + juce::String (decimals) + "f";
    // The first call has no buffer and only measures. The second needs one byte more for the
    // closing zero, which the returned block leaves out.
    const auto needed = XCLocale::Xprint (nullptr, 0, format.toRawUTF8(), x);

    if (needed <= 0)
        return {};

    juce::HeapBlock<char> text ((size_t) needed + 1);
    XCLocale::Xprint (text.get(), (size_t) needed + 1, format.toRawUTF8(), x);
    return juce::MemoryBlock (text.get(), (size_t) needed);
}

void XCTLByteCodec::XfixedField (size_t length, juce::int64 first, juce::int64 last, size_t& start, size_t& count) noexcept
{
    start = 0;
    count = 0;

    // Negative values are ruled out before the comparison with the unsigned length, where they
    // would appear huge.
    if (last < first || first < 0 || (juce::uint64) first >= length)
        return;

    // One is added only when last lies below length, so even the largest last cannot overflow.
    // Length 10 with 8 to 20 gives end 10 and count 2.
    const auto end = (juce::uint64) last >= length ? (juce::uint64) length : (juce::uint64) last + 1;
    start = (size_t) first;
    count = (size_t) (end - (juce::uint64) first);
}

size_t XCTLByteCodec::XnextField (const void* data, size_t size, size_t position, bool variable, juce::uint32 width,
                                  juce::uint8 terminator) noexcept
{
    // Returning here also keeps the subtraction below from wrapping around.
    if (data == nullptr || position >= size)
        return 0;

    const auto left = size - position;

    if (! variable)
        return juce::jmin ((size_t) width, left);

    const auto* from = static_cast<const unsigned char*> (data) + position;
    const auto* found = static_cast<const unsigned char*> (std::memchr (from, terminator, left));
    // "AB;C" from position 0 with ';' gives 2; without a terminator the field takes all the
    // remaining bytes.
    return found != nullptr ? (size_t) (found - from) : left;
}

bool XCTLByteCodec::XparseControlTarget (const juce::String& target, juce::String& name, juce::uint16& componentID,
                                         juce::uint8& moduleType, juce::uint8& channel, juce::uint8& aux, juce::uint8& parameter)
{
    if (! target.startsWith ("/CTL/"))
        return false;

    const auto parts = juce::StringArray::fromTokens (target.substring (5), "/", {});

    // "/CTL/unit/12/9/0/0/3" splits into the name and five numbers; any other count of parts is
    // refused.
    if (parts.size() != 6 || parts[0].isEmpty())
        return false;

    juce::uint32 numbers[5] {};
    static constexpr juce::uint32 limits[5] = { 65535, 255, 255, 255, 255 };

    for (int k = 0; k < 5; ++k)
    {
        const auto& part = parts[k + 1];

        // At most five digits and no sign, so the conversion cannot overflow before the limit
        // check; 65536 passes here and fails there.
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return false;

        numbers[k] = (juce::uint32) part.getLargeIntValue();

        if (numbers[k] > limits[k])
            return false;
    }

    // The results are assigned only after every check has passed, so a refused target leaves the
    // caller's variables unchanged.
    name = parts[0];
    componentID = (juce::uint16) numbers[0];
    moduleType = (juce::uint8) numbers[1];
    channel = (juce::uint8) numbers[2];
    aux = (juce::uint8) numbers[3];
    parameter = (juce::uint8) numbers[4];
    return true;
}
