/*
 * Converts between text and the program's other forms of data: numbers, time stamps, IP and MAC
 * addresses, JSON and script strings, var values, hex dumps and fixed-size char fields. The public
 * methods are mostly thin layers over shared helpers: generalText writes numbers, atoiUpTo reads
 * integers, formatMac writes MAC addresses and XhexOfBytes writes hex. Apart from the C library's
 * time zone, which XreadLocalTimeZone refreshes, the methods keep no state between calls. Input
 * that cannot be read mostly yields 0, an empty string or false rather than an exception.
 */
#include "services/XUtility.h"

#include "services/XCLocale.h"

#include <charconv>
#include <cmath>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace XUtilityConversionsDetail
{
    /** The significant digits of the shortest text that reads back as the number. */
    template <typename Number>
    int shortestDigits (Number value) noexcept
    {
        // to_chars writes no terminating null, so the returned end pointer is what bounds the loop
        // below.
        char text[32];
        const auto* end = std::to_chars (text, text + sizeof (text), value, std::chars_format::scientific).ptr;
        int digits = 0;

        // Stops at the exponent so that its digits are not counted: 1234.5678 is written as
        // 1.2345678e+03 and counts 8.
        for (const auto* p = text; p < end && *p != 'e'; ++p)
            digits += (*p >= '0' && *p <= '9') ? 1 : 0;

        return digits;
    }

    /** The general format (printf's g in the classic locale) with the fewest significant digits
        from six up to mostDigits whose text reads back as the same number: six where they do,
        as the program has always written, so files and netlists of such numbers keep their
        bytes; else as many as the shortest text that reads back has. A float reads back
        through a double, as the readers take one. */
    template <typename Number>
    size_t generalText (char (&text)[32], Number value, int mostDigits) noexcept
    {
        // Widening a float to double is exact, so the text is made from the very same number.
        const auto wide = (double) value;

        // Worked example: 1234567 first becomes "1.23457e+06", which reads back as 1234570; its
        // shortest text has 7 digits, and the second pass writes "1234567". The digit count grows
        // with each pass, so mostDigits ends the loop.
        for (int digits = 6;;)
        {
            const auto written = std::to_chars (text, text + sizeof (text), wide, std::chars_format::general, digits);
            const auto length = (size_t) (written.ptr - text);

            // With mostDigits at 6 the first text is returned without being checked. Infinity and
            // NaN leave here too, since NaN never equals itself and would fail the comparison
            // below on every pass.
            if (digits >= mostDigits || ! std::isfinite (wide))
                return length;

            double back = 0.0;
            std::from_chars (text, written.ptr, back);

            // Compared in the number's own type: the float nearest 0.1 differs from the double
            // 0.1, yet "0.1" narrows back to that same float and is accepted.
            if ((Number) back == value)
                return length;

            // Six digits have just failed, hence the lower bound of 7. Should the text at the
            // shortest count still miss, digits are added one at a time.
            digits = digits == 6 ? juce::jlimit (7, mostDigits, shortestDigits (value)) : digits + 1;
        }
    }

    /** One part of a dotted IPv4 text: digits with an optional leading minus, value 0..255. */
    bool parseIPPart (const juce::String& part, unsigned char& byte)
    {
        if (part.isEmpty() || ! part.containsOnly (XUtility::C_validDecimalChar))
            return false;

        // A minus is allowed only as the first character, so "1-2" is refused here instead of
        // being read as 1.
        if (part.lastIndexOfChar ('-') > 0)
            return false;

        // A negative number wraps to a huge unsigned one, -5 becoming 4294967291, so the single
        // upper test refuses it as well.
        const auto value = (juce::uint32) XUtility::XatoiText (part);

        if (value > 255)
            return false;

        byte = (unsigned char) value;
        return true;
    }

    /** C's atoi over the characters from p up to end (or up to the text's end when end is
        null): leading white space, an optional sign, then decimal digits; saturates. */
    int atoiUpTo (juce::CharPointer_UTF8 p, const char* end)
    {
        // The end is tested before the character is read, so nothing at or past it influences the
        // result.
        const auto inside = [&p, end] { return end == nullptr || p.getAddress() < end; };

        while (inside() && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;

        if (inside() && (*p == '-' || *p == '+'))
        {
            negative = (*p == '-');
            ++p;
        }

        juce::int64 value = 0;

        while (inside() && *p >= '0' && *p <= '9')
        {
            value = value * 10 + (int) (*p - '0');

            // Held at 2147483648, one above INT_MAX, so that the lowest int can still be reached
            // once the sign is applied. The cap also keeps the next multiplication by ten far
            // inside 64 bits, however many digits follow.
            if (value > (juce::int64) INT_MAX + 1)
                value = (juce::int64) INT_MAX + 1;

            ++p;
        }

        if (negative)
            value = -value;

        // Brings an unsigned 2147483648 down to INT_MAX, while -2147483648 passes unchanged.
        return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, value);
    }

    /** A hex digit's value; 0 for any other character. */
    int hexDigitValue (unsigned char c) noexcept
    {
        // The framework returns -1 for a character that is not a hex digit.
        return juce::jmax (0, juce::CharacterFunctions::getHexDigitValue (c));
    }

    // Reads six bytes from mac and writes them as upper-case pairs, with the separator between
    // pairs but not at the ends. A null mac gives an empty string.
    juce::String formatMac (const unsigned char* mac, const char* separator)
    {
        if (mac == nullptr)
            return {};

        juce::String result;

        for (int i = 0; i < 6; ++i)
        {
            // Two digits and the terminating null.
            char pair[3];
            std::snprintf (pair, sizeof (pair), "%02X", (unsigned int) mac[i]);

            if (i > 0)
                result << separator;

            result << pair;
        }

        return result;
    }
}

//==============================================================================
juce::String XUtility::XgetCurrentTimeStamp()
{
    // The clock is read once, so the seconds and the milliseconds belong to the same instant.
    const auto now = juce::Time::getCurrentTime();
    return now.formatted (C_timeFormat) + juce::String::formatted (".%03d", now.getMilliseconds());
}

juce::String XUtility::XgetCurrentTimeStampUpToSecond()
{
    // Refreshes the zone first, so that a time zone changed while the program runs shows in the
    // stamp. XgetCurrentTimeStamp does not do this.
    XreadLocalTimeZone();
    return juce::Time::getCurrentTime().formatted (C_timeFormat);
}

// Makes the C library work out the local time zone again. That setting is shared by the whole
// process, so later local time conversions elsewhere are affected too.
void XUtility::XreadLocalTimeZone()
{
    // The C library takes its own lock: safe on any thread.
    ::tzset();
}

//==============================================================================
int XUtility::XatoiText (const juce::String& text)
{
    // Numbers as the writers put them, an optional sign and ASCII digits, are read straight
    // from the bytes; eighteen digits cannot overflow 64 bits. Any other text as before.
    const auto* s = text.getCharPointer().getAddress();
    const bool negative = (*s == '-');

    if (*s == '-' || *s == '+')
        ++s;

    if (*s >= '0' && *s <= '9')
    {
        const auto* digits = s;
        juce::uint64 value = 0;

        // A very long run of digits may wrap here, which is well defined for an unsigned type; the
        // length test below then discards the value.
        for (; *s >= '0' && *s <= '9'; ++s)
            value = value * 10 + (juce::uint64) (*s - '0');

        // The count includes leading zeros, so a small number padded to twenty digits takes the
        // slower path and gives the same result.
        if (s - digits <= 18)
            return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX,
                                       negative ? -(juce::int64) value : (juce::int64) value);
    }

    // Reached by texts with leading white space, without digits, or with more than eighteen of
    // them. A text without a number gives 0.
    return XUtilityConversionsDetail::atoiUpTo (text.getCharPointer(), nullptr);
}

// Out-of-range numbers saturate at the 64-bit limits, text after the digits is ignored, and a text
// without a number gives 0.
juce::int64 XUtility::XatollText (const juce::String& text)
{
    return (juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10);
}

// strtoull accepts a minus and negates in unsigned arithmetic, so "-1" gives 18446744073709551615.
// Numbers too large saturate at the maximum.
juce::uint64 XUtility::XatoullText (const juce::String& text)
{
    return (juce::uint64) std::strtoull (text.toRawUTF8(), nullptr, 10);
}

// Marks out the longest decimal number at the front of the text and hands only that piece to the
// reader. Whatever follows is ignored, and a text that does not begin with a number gives 0.
double XUtility::XatofText (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    // Set before the sign is skipped, so the sign is part of the piece that is read.
    auto start = p;

    if (*p == '-' || *p == '+')
        ++p;

    // Only a text that begins like a number is read; "inf" and "nan" are not numbers here.
    if (! (juce::CharacterFunctions::isDigit (*p) || (*p == '.' && juce::CharacterFunctions::isDigit (p[1]))))
        return 0.0;

    // The decimal number at the start, and no more: the C library's reader would also take
    // hexadecimal ("0x1A") where the program has always read 0.
    const auto skipDigits = [&p] { while (juce::CharacterFunctions::isDigit (*p)) ++p; };
    skipDigits();

    if (*p == '.')
    {
        ++p;
        skipDigits();
    }

    if (*p == 'e' || *p == 'E')
    {
        // Looks ahead with a copy and moves p only if a digit follows: "2.5em" is read as 2.5,
        // while "2.5e3m" is read as 2500.
        auto exponent = p + 1;

        if (*exponent == '-' || *exponent == '+')
            ++exponent;

        if (juce::CharacterFunctions::isDigit (*exponent))
        {
            p = exponent;
            skipDigits();
        }
    }

    // The C library's reader: the framework's overflows on a long exponent ("1e45645678956").
    const auto digits = juce::String (start, p).toStdString();
    return XCLocale::XreadDouble (digits.c_str());
}

// With quotes set, white space inside double quotes does not split a token.
juce::StringArray XUtility::XsplitTokens (const juce::String& text, bool quotes)
{
    return juce::StringArray::fromTokens (text, " \t\r\n", quotes ? "\"" : "");
}

// Stores at most capacity numbers and returns how many were stored; further tokens are dropped.
// Neighbouring separators enclose an empty token that counts as 0, so "1  2" with two spaces
// stores 1, 0, 2, and "5 " stores 5, 0.
int XUtility::XreadIntTokens (const juce::String& text, juce::int32* target, int capacity)
{
    if (text.isEmpty() || target == nullptr)
        return 0;

    // The separators are single bytes that never occur inside a multi-byte character.
    const auto isSeparator = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const char* token = text.toRawUTF8();
    int stored = 0;

    while (stored < capacity)
    {
        const char* end = token;

        while (*end != 0 && ! isSeparator (*end))
            ++end;

        // The end bound matters for empty tokens: without it the reader would skip the separator
        // as white space and take the next token's number.
        target[stored++] = XUtilityConversionsDetail::atoiUpTo (juce::CharPointer_UTF8 (token), end);

        if (*end == 0)
            break;

        token = end + 1;
    }

    return stored;
}

// Fills four bytes in the order they are written. On failure the address is all zeros, never half
// filled, because parts are stored as they are parsed and fail clears them again.
bool XUtility::XconvertStringToIPAddress (const juce::String& text, unsigned char* address)
{
    using namespace XUtilityConversionsDetail;

    if (address == nullptr)
        return false;

    std::memset (address, 0, 4);

    const auto fail = [address]
    {
        std::memset (address, 0, 4);
        return false;
    };

    int start = 0;

    for (int part = 0; part < 4; ++part)
    {
        juce::String partText;

        if (part < 3)
        {
            const auto dot = text.indexOfChar (start, '.');

            // Refuses a missing dot as well as an empty part, as in "1..2.3".
            if (dot < 0 || dot == start)
                return fail();

            partText = text.substring (start, dot);
            start = dot + 1;
        }
        else
        {
            partText = text.substring (start);
        }

        if (! parseIPPart (partText, address[part]))
            return fail();
    }

    return true;
}

unsigned int XUtility::XconvertStringToIPAddress (const juce::String& text)
{
    unsigned char bytes[4] = {};

    if (! XconvertStringToIPAddress (text, bytes))
        return 0;

    // The casts come before the shifts because 192 shifted left by 24 does not fit a signed int.
    return ((unsigned int) bytes[0] << 24) | ((unsigned int) bytes[1] << 16)
         | ((unsigned int) bytes[2] << 8) | (unsigned int) bytes[3];
}

juce::String XUtility::XconvertIpAddressToString (const unsigned char* address)
{
    if (address == nullptr)
        return C_stringEmpty;

    return juce::String ((int) address[0]) + "." + juce::String ((int) address[1]) + "."
         + juce::String ((int) address[2]) + "." + juce::String ((int) address[3]);
}

// Expects six groups at fixed byte offsets 0, 3, 6 and so on: two hex digits, then a separator.
// Bytes after the sixth pair are not looked at. On failure mac is set to zeros.
bool XUtility::XconvertStringToMacAddress (const juce::String& text, unsigned char* mac)
{
    if (mac == nullptr)
        return false;

    const auto utf8 = text.toUTF8();
    const auto* bytes = reinterpret_cast<const unsigned char*> (utf8.getAddress());
    const auto length = (int) text.getNumBytesAsUTF8();

    const auto isIn = [] (unsigned char c, const juce::String& set)
    {
        // Bytes from 0x80 up are parts of multi-byte characters and must not be looked up as
        // characters of their own.
        return c < 0x80 && set.containsChar ((juce::juce_wchar) c);
    };

    for (int i = 0; i < 6; ++i)
    {
        const int p = 3 * i;

        if (p >= length)
        {
            std::memset (mac, 0, 6);
            return false;
        }

        // Only a text that ends after one digit gives a single-digit group. That works for the
        // sixth group, where a final "5" becomes 0x05; earlier, the next group finds no text and
        // the whole conversion fails.
        const int pairLength = (p + 1 < length) ? 2 : 1;
        bool valid = true;

        for (int k = 0; k < pairLength; ++k)
            valid = valid && isIn (bytes[p + k], C_validHexChar);

        if (valid && i < 5 && p + 2 < length)
            valid = isIn (bytes[p + 2], C_validMacSeparacter);

        if (! valid)
        {
            std::memset (mac, 0, 6);
            return false;
        }

        mac[i] = (unsigned char) juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + p), pairLength).getHexValue32();
    }

    return true;
}

juce::String XUtility::XconvertMacAddressToString (const unsigned char* mac)
{
    return XUtilityConversionsDetail::formatMac (mac, "-");
}

juce::String XUtility::XconvertMacAddressToFileNameUse (const unsigned char* mac)
{
    return XUtilityConversionsDetail::formatMac (mac, "");
}

// Turns the form made by XconvertMacAddressToFileNameUse into the one made by
// XconvertMacAddressToString: "001A2B3C4D5E" becomes "00-1A-2B-3C-4D-5E". Only the length is
// tested.
juce::String XUtility::XconvertMacFileNameToMacAddressString (const juce::String& text)
{
    if (text.length() != 12)
        return C_stringEmpty;

    juce::StringArray groups;

    for (int i = 0; i < 12; i += 2)
        groups.add (text.substring (i, i + 2));

    return groups.joinIntoString ("-");
}

//==============================================================================
juce::String XUtility::XunescapeString (const juce::String& text)
{
    auto result = text;

    // A lone quote both starts and ends the text, so it is handled apart and gives an empty
    // string.
    if (result.startsWithChar ('"') && result.endsWithChar ('"'))
        result = result.length() <= 1 ? juce::String() : result.substring (1, result.length() - 1);

    return result.replace ("\\\"", "\"");
}

// Escapes the content only; the surrounding quotes are left to the caller. Characters beyond ASCII
// pass through as they are.
juce::String XUtility::XconvertTextForJSON (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto c : text)
    {
        switch (c)
        {
            case '"':  result << "\\\""; break;
            case '\\': result << "\\\\"; break;
            case '\n': result << "\\n"; break;
            case '\r': result << "\\r"; break;
            case '\t': result << "\\t"; break;
            case '\b': result << "\\b"; break;
            case '\f': result << "\\f"; break;
            default:
                if (c < 0x20)
                    result << juce::String::formatted ("\\u%04x", (int) c);
                else
                    result += juce::String::charToString (c);
        }
    }

    return result;
}

juce::String XUtility::XconvertTextForJSString (const juce::String& text)
{
    // These replacements must follow the JSON step, which would otherwise double their
    // backslashes. U+2028 and U+2029 count as line ends in older script engines, and an escaped
    // "<" keeps "</script>" in the text from closing a script element.
    return XconvertTextForJSON (text).replace (juce::String::charToString (0x2028), "\\u2028")
                                     .replace (juce::String::charToString (0x2029), "\\u2029")
                                     .replace ("<", "\\u003c");
}

juce::String XUtility::XreplaceEscapedCRtoStringCR (const juce::String& text)
{
    return text.replace (C_escapedCr, C_cr);
}

juce::String XUtility::XconvertLabelStringToWebLabelString (const juce::String& text)
{
    return text.replace ("\n", " ");
}

// Different names can end up equal: "a-b" and "a.b" both become "a_b".
juce::String XUtility::XconvertFileNameToResourceName (const juce::String& name)
{
    return name.replaceCharacter ('-', '_').replaceCharacter ('.', '_');
}

// Removes only the last extension, so "a.tar.gz" gives "a.tar". A name that is nothing but an
// extension, such as ".profile", gives an empty string.
juce::String XUtility::XgetFileName (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto extension = file.getFileExtension();

    if (extension.length() < name.length())
        return name.substring (0, name.length() - extension.length());

    return C_stringEmpty;
}

// Takes two hex characters, the high digit first: '1' and 'A' give 26. A character that is not a
// hex digit counts as 0.
unsigned char XUtility::XconvertHexToNum (unsigned char high, unsigned char low)
{
    using XUtilityConversionsDetail::hexDigitValue;
    return (unsigned char) (16 * hexDigitValue (high) + hexDigitValue (low));
}

//==============================================================================
void XUtility::XconvertStringToVarDataValue (juce::var& value, QueltoValueDataType type, const juce::String& text)
{
    // A type not listed leaves value as it was.
    switch (type)
    {
        case QUELTO_VALUE_INTEGER:
            value = XatoiText (text);
            break;

        case QUELTO_VALUE_BOOLEAN:
            value = (text == C_string1);
            break;

        case QUELTO_VALUE_DOUBLE:
            value = XatofText (text);
            break;

        case QUELTO_VALUE_STRING:
            value = text;
            break;

        case QUELTO_VALUE_BINARY:
        {
            juce::MemoryBlock block;
            block.loadFromHexString (text);
            value = block;
            break;
        }

        default:
            break;
    }
}

// Stays at six digits even where that loses precision: 1234567 gives "1.23457e+06".
juce::String XUtility::XformatGeneralDouble (double value)
{
    char text[32];
    return juce::String (text, XUtilityConversionsDetail::generalText (text, value, 6));
}

juce::String XUtility::XformatDoubleValue (double value)
{
    char text[32];
    // The array is still empty when its address is passed, but both arguments are evaluated before
    // the string reads it. 17 significant digits are enough for any double to read back exactly.
    return juce::String (text, XUtilityConversionsDetail::generalText (text, value, 17));
}

juce::String XUtility::XformatFloatValue (float value)
{
    char text[32];
    // Nine significant digits are enough for any float.
    return juce::String (text, XUtilityConversionsDetail::generalText (text, value, 9));
}

// Without a given format, to_chars picks the shorter of fixed and scientific notation, so 100000
// becomes "1e+05" where XformatDoubleValue writes "100000".
juce::String XUtility::XformatShortestDouble (double value)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

// The counterpart of XconvertStringToVarDataValue, using the same texts for booleans and plain hex
// for binary data.
juce::String XUtility::XconvertVarDataValueToString (const juce::var& value, QueltoValueDataType type)
{
    switch (type)
    {
        case QUELTO_VALUE_INTEGER:  return juce::String ((int) value);
        case QUELTO_VALUE_BOOLEAN:  return (bool) value ? C_string1 : C_string0;
        case QUELTO_VALUE_DOUBLE:   return XformatDoubleValue ((double) value);
        case QUELTO_VALUE_STRING:   return value.toString();

        case QUELTO_VALUE_BINARY:
            // The pointer is null when the var holds something other than binary data; the result
            // is then empty.
            if (const auto* block = value.getBinaryData())
                return XhexOfBytes (block->getData(), block->getSize(), "");

            return C_stringEmpty;

        default:
            return C_stringEmpty;
    }
}

//==============================================================================
juce::String XUtility::XhexOfBytes (const void* data, size_t size, const char* separator)
{
    // Tested before the separator is measured. For other input the separator must not be null,
    // though it may be empty.
    if (data == nullptr || size == 0)
        return C_stringEmpty;

    static const char digits[] = "0123456789abcdef";
    const auto separatorLength = std::strlen (separator);
    std::string text;
    text.reserve (size * (2 + separatorLength));

    const auto* bytes = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < size; ++i)
    {
        if (i > 0)
            text.append (separator, separatorLength);

        text.push_back (digits[bytes[i] >> 4]);
        text.push_back (digits[bytes[i] & 0x0f]);
    }

    return juce::String (text);
}

// Shows the UTF-8 bytes, not the characters: a single "é" gives "c3 a9".
juce::String XUtility::XconvertStringToHexDisplayStirng (const juce::String& text)
{
    return XhexOfBytes (text.toRawUTF8(), text.getNumBytesAsUTF8(), " ");
}

juce::String XUtility::XconvertMemoryBlockToDisplayString (const juce::MemoryBlock& block)
{
    return XhexOfBytes (block.getData(), block.getSize(), " ");
}

// Zero bytes are left out, so the text can be shorter than the block and positions need not match:
// the bytes 41 00 42 0a give "AB.".
juce::String XUtility::XconvertByteToASCII (const juce::MemoryBlock& block)
{
    if (block.getData() == nullptr || block.getSize() == 0)
        return C_stringEmpty;

    std::string text;
    text.reserve (block.getSize());

    for (size_t i = 0; i < block.getSize(); ++i)
    {
        const auto b = (unsigned char) block[i];

        if (b == 0)
            continue;

        // Replacing bytes from 0x80 up keeps the text pure ASCII. Control characters other than CR
        // and LF, such as tab, are kept.
        text.push_back ((b >= 0x80 || b == 0x0d || b == 0x0a) ? '.' : (char) b);
    }

    return juce::String (text);
}

// The text is checked before the block is touched, so a refused text leaves the old contents in
// place.
bool XUtility::XloadMemoryBlockWithHexString (const juce::String& text, juce::MemoryBlock& block)
{
    if (text.isEmpty() || ! text.containsOnly (C_validHexCharWithSpace))
        return false;

    block.loadFromHexString (text);
    return true;
}

//==============================================================================
void XUtility::XfillCharArrayWithString (char* field, int size, const juce::String& text)
{
    if (field == nullptr || size <= 0)
        return;

    const auto* utf8 = text.toRawUTF8();
    const auto copied = (int) XwholeCharacterBytes (utf8, text.getNumBytesAsUTF8(), (size_t) size);
    std::memcpy (field, utf8, (size_t) copied);

    // The rest of the field is zeroed, so no old bytes remain. A text that fills the field exactly
    // gets no terminating zero, so readers must respect the size.
    if (copied < size)
        std::memset (field + copied, 0, (size_t) (size - copied));
}

// Reads back what XfillCharArrayWithString writes, including a full field without a terminator,
// since size bounds the scan.
juce::String XUtility::XcreateStringFromCharArray (const char* field, int size)
{
    if (field == nullptr || size <= 0)
        return C_stringEmpty;

    int length = 0;

    // 0xff ends the text as well; that byte never occurs in valid UTF-8, so no real character is
    // cut off by it.
    while (length < size && (unsigned char) field[length] != 0x00 && (unsigned char) field[length] != 0xff)
        ++length;

    if (length == 0)
        return C_stringEmpty;

    return XdecodeUTF8 (field, (size_t) length);
}
