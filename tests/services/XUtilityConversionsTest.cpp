/*
 * Checks the conversions between text and addresses, numbers, typed values, hex, fixed-width byte
 * fields and time stamps. Most tests walk a table of inputs and put the input into the failure
 * message, so a broken row can be found without a debugger. Output buffers are filled with a
 * marker value first, which shows whether a conversion wrote, cleared or left alone each element.
 * Where a conversion has a counterpart, the tests also go back through it or compare two readers
 * of the same text. The tests share no state and can run in any order.
 */
#include "services/XUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    // The bytes start as 9 so that a refused text can be seen to clear them: the failing rows
    // expect zeros, and a parser that returned early without writing would leave nines.
    std::array<unsigned char, 4> ipBytes (const juce::String& text, bool& ok)
    {
        std::array<unsigned char, 4> bytes { 9, 9, 9, 9 };
        ok = XUtility::XconvertStringToIPAddress (text, bytes.data());
        return bytes;
    }

    // Works like ipBytes for six bytes, again with nines that a refused text must replace by
    // zeros.
    std::array<unsigned char, 6> macBytes (const juce::String& text, bool& ok)
    {
        std::array<unsigned char, 6> bytes { 9, 9, 9, 9, 9, 9 };
        ok = XUtility::XconvertStringToMacAddress (text, bytes.data());
        return bytes;
    }
}

TEST (XUtilityConversions, IPv4TextToBytes)
{
    struct Case { const char* text; bool ok; std::array<unsigned char, 4> bytes; };
    // An empty bytes list means four zeros. A leading zero does not switch to octal: "010" is 10,
    // not 8. The last row has a part too large for 32 bits, which must be refused rather than
    // wrapped into the range 0 to 255.
    const Case cases[] = {
        { "192.168.1.20", true, { 192, 168, 1, 20 } },
        { "0.0.0.0", true, { 0, 0, 0, 0 } },
        { "010.1.2.3", true, { 10, 1, 2, 3 } },
        { "255.255.255.255", true, { 255, 255, 255, 255 } },
        { ".1.2.3", false, {} },          // first dot first
        { "1..2.3", false, {} },          // two dots in a row
        { "1.2.3", false, {} },           // only two dots
        { "1.2.3.", false, {} },          // trailing dot
        { "1.2.3.4.5", false, {} },       // four dots
        { "1.2.256.4", false, {} },       // part above 255
        { "1.-1.2.3", false, {} },        // negative part
        { "1.2-.2.3", false, {} },        // minus after the first character
        { "1.2.3.x", false, {} },
        { "", false, {} },
        { "1.2.3.99999999999999", false, {} },
    };

    for (const auto& c : cases)
    {
        bool ok = false;
        // The helper sets ok through its reference, so it has to run in a statement of its own
        // before ok is compared.
        const auto bytes = ipBytes (c.text, ok);
        EXPECT_EQ (ok, c.ok) << c.text;
        EXPECT_EQ (bytes, c.bytes) << c.text;
    }

    // The first part lands in the highest byte: 192, 168, 1, 20 are C0, A8, 01, 14 in hex.
    EXPECT_EQ (XUtility::XconvertStringToIPAddress ("192.168.1.20"), 0xC0A80114u);
    EXPECT_EQ (XUtility::XconvertStringToIPAddress ("0.0.0.0"), 0u);
    EXPECT_EQ (XUtility::XconvertStringToIPAddress ("1.2.3"), 0u);
    // The address itself is valid here, so the false comes from the null destination alone.
    EXPECT_FALSE (XUtility::XconvertStringToIPAddress ("1.2.3.4", nullptr));

    const unsigned char address[] = { 10, 0, 0, 254 };
    EXPECT_EQ (XUtility::XconvertIpAddressToString (address), "10.0.0.254");
    EXPECT_EQ (XUtility::XconvertIpAddressToString (nullptr), "");
}

TEST (XUtilityConversions, MacTextToBytesAndBack)
{
    struct Case { const char* text; bool ok; std::array<unsigned char, 6> bytes; };
    // Colon and dash may be mixed within one address, but a dot is refused, and so is a text
    // without separators. What follows the sixth part after a separator is ignored, while five
    // parts are too few.
    const Case cases[] = {
        { "00:1C:B3:09:85:15", true, { 0x00, 0x1c, 0xb3, 0x09, 0x85, 0x15 } },
        { "00-1c-b3-09-85-15", true, { 0x00, 0x1c, 0xb3, 0x09, 0x85, 0x15 } },
        { "00:1c-b3:09-85:15", true, { 0x00, 0x1c, 0xb3, 0x09, 0x85, 0x15 } },
        { "00:1c:b3:09:85:5", true, { 0x00, 0x1c, 0xb3, 0x09, 0x85, 0x05 } },       // one digit last
        { "00:1c:b3:09:85:15:ignored", true, { 0x00, 0x1c, 0xb3, 0x09, 0x85, 0x15 } },
        { "001CB3098515", false, {} },
        { "00:1C:B3:09:85", false, {} },
        { "00:1C:B3:0G:85:15", false, {} },
        { "00.1C.B3.09.85.15", false, {} },
        { "", false, {} },
    };

    for (const auto& c : cases)
    {
        bool ok = false;
        const auto bytes = macBytes (c.text, ok);
        EXPECT_EQ (ok, c.ok) << c.text;
        EXPECT_EQ (bytes, c.bytes) << c.text;
    }

    // The text forms are written in upper case with two digits per byte, so 0x09 becomes "09". The
    // display form uses dashes, and the file name form has no separators.
    const unsigned char mac[] = { 0x00, 0x1c, 0xb3, 0x09, 0x85, 0x15 };
    EXPECT_EQ (XUtility::XconvertMacAddressToString (mac), "00-1C-B3-09-85-15");
    EXPECT_EQ (XUtility::XconvertMacAddressToFileNameUse (mac), "001CB3098515");
    EXPECT_EQ (XUtility::XconvertMacFileNameToMacAddressString ("001CB3098515"), "00-1C-B3-09-85-15");
    // Eleven digits instead of twelve give an empty text, not an address with a part missing.
    EXPECT_EQ (XUtility::XconvertMacFileNameToMacAddressString ("001CB309851"), "");
    EXPECT_EQ (XUtility::XconvertMacAddressToString (nullptr), "");
    EXPECT_EQ (XUtility::XconvertMacAddressToFileNameUse (nullptr), "");
}

TEST (XUtilityConversions, TextCleanUps)
{
    // The outer quotes go only as a pair, so an opening quote without a closing one stays. A
    // single quote character is both the first and the last one and leaves an empty text.
    EXPECT_EQ (XUtility::XunescapeString ("\"abc\""), "abc");
    EXPECT_EQ (XUtility::XunescapeString ("\"abc"), "\"abc");
    EXPECT_EQ (XUtility::XunescapeString ("\""), "");
    // The input holds a backslash before each inner quote, and the backslashes are dropped while
    // the quotes stay.
    EXPECT_EQ (XUtility::XunescapeString ("say \\\"hi\\\""), "say \"hi\"");

    // The input has a backslash followed by the letter r, two characters, which become one
    // carriage return.
    EXPECT_EQ (XUtility::XreplaceEscapedCRtoStringCR ("a\\rb\\r"), "a\rb\r");
    EXPECT_EQ (XUtility::XconvertLabelStringToWebLabelString ("two\nlines"), "two lines");
    EXPECT_EQ (XUtility::XconvertFileNameToResourceName ("logo-small.png"), "logo_small_png");

    // Just the last extension is cut, so a dot inside the name survives.
    EXPECT_EQ (XUtility::XgetFileName (juce::File ("/tmp/project.v2.pjxml")), "project.v2");
    EXPECT_EQ (XUtility::XgetFileName (juce::File ("/tmp/noextension")), "noextension");

    // The first digit counts sixteen: 2 * 16 + 10 = 42. A character that is no hex digit counts as
    // 0, so 'x' and '7' give 7 and no error.
    EXPECT_EQ (XUtility::XconvertHexToNum ('2', 'A'), 0x2a);
    EXPECT_EQ (XUtility::XconvertHexToNum ('f', 'f'), 0xff);
    EXPECT_EQ (XUtility::XconvertHexToNum ('x', '7'), 0x07);
}

TEST (XUtilityConversions, AtoiFollowsTheCLibrary)
{
    // Values beyond 32 bits stop at the nearest limit instead of wrapping. A sign must be followed
    // directly by a digit, so "- 1" and "--1" read as 0. The lowest int is written as -2147483647
    // - 1 because the literal 2147483648 does not fit an int.
    const std::pair<const char*, int> cases[] = {
        { "42", 42 }, { " 42abc", 42 }, { "-7", -7 }, { "+5", 5 }, { "abc", 0 }, { "", 0 },
        { "2147483647", 2147483647 }, { "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 },
        { "\t\v\f\r\n 9", 9 }, { "- 1", 0 }, { "--1", 0 }, { "2147483648", 2147483647 }, { "-2147483648", -2147483647 - 1 },
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (XUtility::XatoiText (text), value) << text;
}

TEST (XUtilityConversions, AtoiReadsEveryFormAsTheWideReaderClampedTo32Bits)
{
    // Signs and blanks before, bodies around 32 bits and around the eighteen digits read
    // straight from the bytes, and what may stop a number after it.
    const char* befores[] = { "", "-", "+", " ", " -", "\t+", "--", "\xc3\xa9" };
    // The empty body matters as well: then the text after it becomes the number, as in "" + "" + "
    // 5", which reads 5, or "-" + "" + "-3", which has two signs and reads 0.
    const char* bodies[] = { "", "0", "7", "123456789", "999999999", "1234567890", "2147483647", "2147483648",
                             "000000000012", "999999999999999999", "9999999999999999999", "99999999999999999999",
                             "0000000000000000000000042" };
    const char* afters[] = { "", "x", " 5", "\xc3\xa9", ".5", "-3" };

    for (const auto* before : befores)
    {
        for (const auto* body : bodies)
        {
            for (const auto* after : afters)
            {
                // The first operand has to be a std::string, since two plain char pointers cannot
                // be added.
                const auto text = std::string (before) + body + after;
                // strtoll itself stops at the 64-bit limits, so twenty nines give the largest long
                // long, and the clamp then brings that to INT_MAX. With a minus before it,
                // 2147483648 is exactly INT_MIN and passes unchanged.
                const auto wide = std::clamp (std::strtoll (text.c_str(), nullptr, 10), (long long) INT_MIN, (long long) INT_MAX);
                // The text goes in as UTF-8 because some pieces hold a two-byte character, which a
                // plain char pointer would not carry into a juce::String correctly.
                EXPECT_EQ (XUtility::XatoiText (juce::String (juce::CharPointer_UTF8 (text.c_str()))), (int) wide) << text;
            }
        }
    }
}

TEST (XUtilityConversions, NumberListsReadAsTheirTokensOneByOne)
{
    // Each list read in place must give what splitting it and reading every token gives.
    const char* lists[] = {
        "6 0 0 0 0 0 0", "26176 24252 12126 13004 0 4848 0", "6", "", " ", "6  0", " 6", "6 ", "1\t2\r3\n4", "-3 +4 12abc x 7",
        "\v5 \f6", "99999999999 -99999999999", "1 2 3 4 5 6 7 8 9", ("\xc2\xa0" "8 9"), "\xc3\xa9 2", "- + -0",
    };

    for (const auto* list : lists)
    {
        const juce::String text { juce::CharPointer_UTF8 (list) };
        // Empty tokens count: "6  0" splits into "6", "" and "0", so the list reader must store 6,
        // 0, 0 and not skip the gap.
        const auto tokens = XUtility::XsplitTokens (text);

        // Capacity 0 must write nothing, 3 and 7 cut the longer lists short, and 16 holds every
        // list here. The list of nine numbers therefore stores 0, 3, 7 and 9 of them.
        for (const int capacity : { 0, 3, 7, 16 })
        {
            std::array<juce::int32, 16> read;
            // No list contains -12345, so a slot that still holds it was not written.
            read.fill (-12345);
            const auto stored = XUtility::XreadIntTokens (text, read.data(), capacity);
            // The count returned is what was stored, not how many tokens the text has. A wrong
            // count ends the test here, because the loop below uses it to divide written slots
            // from untouched ones.
            ASSERT_EQ (stored, juce::jmin (tokens.size(), capacity)) << list << " " << capacity;

            // All sixteen slots are checked, so a write past the capacity shows up as a lost
            // marker.
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ (read[(size_t) k], k < stored ? XUtility::XatoiText (tokens[k]) : -12345) << list << " " << capacity << " " << k;
        }
    }
}

TEST (XUtilityConversions, WideNumbersFollowTheCLibrary)
{
    // The unsigned reader takes a minus sign and wraps the value, so " -7x" gives 2^64 - 7. A
    // number too large for 64 bits stops at the limit, and for the unsigned reader that is the
    // maximum even with a minus sign.
    const std::tuple<const char*, juce::int64, juce::uint64> integers[] = {
        { "42", 42, 42u }, { " -7x", -7, (juce::uint64) -7 }, { "+5", 5, 5u }, { "abc", 0, 0u }, { "", 0, 0u },
        { "4294967296", 4294967296LL, 4294967296ULL },
        { "99999999999999999999", std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::uint64>::max() },
        { "-99999999999999999999", std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::uint64>::max() },
    };

    for (const auto& [text, signedValue, unsignedValue] : integers)
    {
        EXPECT_EQ (XUtility::XatollText (text), signedValue) << text;
        EXPECT_EQ (XUtility::XatoullText (text), unsignedValue) << text;
    }

    // Here the reader is narrower than strtod: "inf", "nan" and the hex form "0x1A" all give 0. An
    // exponent without digits is dropped, so "1e+" is 1. The exponent 45645678956 does not fit 32
    // bits and still has to end in infinity or in 0, depending on its sign.
    const std::pair<const char*, double> reals[] = {
        { "1.5", 1.5 }, { "  -2.25e2 dB", -225.0 }, { ".5", 0.5 }, { "+3", 3.0 }, { "inf", 0.0 }, { "nan", 0.0 },
        { "-.x", 0.0 }, { "", 0.0 }, { "111112267e45645678956", std::numeric_limits<double>::infinity() },
        { "-1e45645678956", -std::numeric_limits<double>::infinity() }, { "1e-45645678956", 0.0 }, { "2.5e3x", 2500.0 },
        { "0x1A", 0.0 }, { "1e", 1.0 }, { "1e+", 1.0 }, { "7.e2", 700.0 }, { "-0.5E-1", -0.05 },
    };

    // The comparison is exact, so a result that is off in the last bit fails as well.
    for (const auto& [text, value] : reals)
        EXPECT_EQ (XUtility::XatofText (text), value) << text;
}

TEST (XUtilityConversions, TokensEndAtEverySeparator)
{
    // Each separator ends a token, so "\r\n" leaves an empty token between "3" and "4", and blanks
    // at either end add one there. An empty text has no tokens at all. With quotes respected, a
    // blank inside them does not split; the quote marks stay in the token, and an unclosed quote
    // runs to the end.
    const std::tuple<const char*, bool, juce::StringArray> cases[] = {
        { "", false, {} },
        { "1 2\t3\r\n4", false, { "1", "2", "3", "", "4" } },
        { " a  b ", false, { "", "a", "", "b", "" } },
        { "x \"a b\" y", false, { "x", "\"a", "b\"", "y" } },
        { "x \"a b\" y", true, { "x", "\"a b\"", "y" } },
        { "\"open end", true, { "\"open end" } },
    };

    for (const auto& [text, quotes, tokens] : cases)
        EXPECT_EQ (XUtility::XsplitTokens (text, quotes), tokens) << text;
}

TEST (XUtilityConversions, TypedValues)
{
    // One var is reused for all types, so each conversion also has to replace a value of another
    // type.
    juce::var value;

    XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_INTEGER, "-12x");
    EXPECT_TRUE (value.isInt());
    EXPECT_EQ ((int) value, -12);
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_INTEGER), "-12");

    // Booleans are stored as digits: "1" is true, while the word "true" reads as false.
    XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_BOOLEAN, "true");
    EXPECT_FALSE ((bool) value);
    XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_BOOLEAN, "1");
    EXPECT_TRUE ((bool) value);
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_BOOLEAN), "1");
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (juce::var (false), QUELTO_VALUE_BOOLEAN), "0");

    // Reading stops at the unit: 2.5e1 is 25 and "dB" is ignored.
    XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_DOUBLE, "2.5e1dB");
    EXPECT_DOUBLE_EQ ((double) value, 25.0);

    // Six significant digits where they read back as the same double, else as many as it takes:
    // 1234567 written as 1.23457e+06 would reopen as 1234570.
    const std::pair<double, const char*> doubles[] = { { 0.5, "0.5" }, { 100000.0, "100000" }, { 1234567.0, "1234567" }, { 0.00001, "1e-05" },
                                                       { 0.1234567, "0.1234567" }, { -2.5e-10, "-2.5e-10" } };

    for (const auto& [number, text] : doubles)
    {
        // Both directions are checked for each number: the exact text written, and that reading
        // this text gives back the identical double, without a tolerance.
        EXPECT_EQ (XUtility::XconvertVarDataValueToString (juce::var (number), QUELTO_VALUE_DOUBLE), text);
        XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_DOUBLE, text);
        EXPECT_EQ ((double) value, number) << text;
    }

    XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_STRING, "text");
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_STRING), "text");

    XUtility::XconvertStringToVarDataValue (value, QUELTO_VALUE_BINARY, "0aff");
    // A missing block must end the test here, since the next line dereferences the pointer.
    ASSERT_NE (value.getBinaryData(), nullptr);
    EXPECT_EQ (value.getBinaryData()->getSize(), 2u);
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_BINARY), "0aff");
    // A var that holds text and no binary block gives an empty string.
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (juce::var ("no block"), QUELTO_VALUE_BINARY), "");

    // With the type code 7 nothing is written to the var, so the old value survives, and the way
    // back gives an empty text.
    juce::var untouched ("keep");
    XUtility::XconvertStringToVarDataValue (untouched, (QueltoValueDataType) 7, "12");
    EXPECT_EQ (untouched.toString(), "keep");
    EXPECT_EQ (XUtility::XconvertVarDataValueToString (untouched, (QueltoValueDataType) 7), "");
}

TEST (XUtilityConversions, HexForms)
{
    const unsigned char bytes[] = { 0x01, 0xab };
    const juce::MemoryBlock block (bytes, sizeof (bytes));
    EXPECT_EQ (XUtility::XconvertMemoryBlockToDisplayString (block), "01 ab");
    EXPECT_EQ (XUtility::XconvertMemoryBlockToDisplayString (juce::MemoryBlock()), "");
    // The hex shows the UTF-8 bytes and not the characters, so two characters give three pairs.
    EXPECT_EQ (XUtility::XconvertStringToHexDisplayStirng (juce::String::fromUTF8 ("A\xc3\xa9")), "41 c3 a9");
    EXPECT_EQ (XUtility::XconvertStringToHexDisplayStirng (""), "");

    // The five bytes between the two letters come out as four dots, so the result is one character
    // shorter than the block and positions in it do not map one to one to bytes.
    const unsigned char mixed[] = { 'A', 0x00, '\r', '\n', 0x80, 0xff, 'z' };
    EXPECT_EQ (XUtility::XconvertByteToASCII (juce::MemoryBlock (mixed, sizeof (mixed))), "A....z");

    // The old content shows that a refused text, here a bad digit or an empty one, leaves the
    // block untouched. A valid text replaces the content and its size; blanks and both letter
    // cases are accepted.
    juce::MemoryBlock loaded ("old", 3);
    EXPECT_FALSE (XUtility::XloadMemoryBlockWithHexString ("0g", loaded));
    EXPECT_FALSE (XUtility::XloadMemoryBlockWithHexString ("", loaded));
    EXPECT_EQ (loaded.toString(), "old");
    EXPECT_TRUE (XUtility::XloadMemoryBlockWithHexString ("0A ff 10", loaded));
    EXPECT_EQ (loaded.getSize(), 3u);
    // The cast is needed because a plain char may be signed, in which case 0xff would compare as
    // -1.
    EXPECT_EQ ((unsigned char) loaded[1], 0xff);
}

TEST (XUtilityConversions, FixedWidthFields)
{
    char field[8];
    // The x bytes make missing padding visible: the short text has to overwrite the rest of the
    // field with zeros.
    std::memset (field, 'x', sizeof (field));
    XUtility::XfillCharArrayWithString (field, 8, "abc");
    EXPECT_EQ (std::memcmp (field, "abc\0\0\0\0\0", 8), 0);

    // A text that fills the field leaves no room for a terminating zero, so the field must be read
    // with its size and not as a C string.
    XUtility::XfillCharArrayWithString (field, 8, "0123456789");
    EXPECT_EQ (std::memcmp (field, "01234567", 8), 0);
    // A null field has to be ignored, and the check is that the call returns.
    XUtility::XfillCharArrayWithString (nullptr, 8, "abc");

    EXPECT_EQ (XUtility::XcreateStringFromCharArray (field, 8), "01234567");
    // The byte 0xff ends the text just as a zero would, so the 'c' behind it is not read. In the
    // first position it makes the whole field empty.
    const char erased[] = { 'a', 'b', (char) 0xff, 'c' };
    EXPECT_EQ (XUtility::XcreateStringFromCharArray (erased, 4), "ab");
    const char blank[] = { (char) 0xff, 'a' };
    EXPECT_EQ (XUtility::XcreateStringFromCharArray (blank, 2), "");

    // Malformed UTF-8 from a device never reads past the field.
    const char truncated[] = { 'o', 'k', (char) 0xe2, (char) 0x82 };
    EXPECT_EQ (XUtility::XcreateStringFromCharArray (truncated, 4), juce::String ("ok") + juce::String::charToString (0xfffd) + juce::String::charToString (0xfffd));
}

TEST (XUtilityConversions, FixedFieldsCutNamesOnlyBetweenCharacters)
{
    // A field of n bytes keeps the longest run of whole characters: never half a character, which
    // the unit would show as a replacement mark, and exactly what a longer field would begin with.
    struct Case { const char* text; int size; const char* kept; };
    // The literals are split before the d because a hex escape takes in every hex digit that
    // follows it, and d is one.
    const Case cases[] = {
        { "abc", 8, "abc" },
        { "0123456789", 8, "01234567" },
        { "S\xc3\xbc" "d", 2, "S" },                               // "Süd": the umlaut needs bytes 2-3
        { "S\xc3\xbc" "d", 3, "S\xc3\xbc" },
        { "\xe4\xb8\xad\xe6\x96\x87", 5, "\xe4\xb8\xad" },       // two Chinese characters, 3 bytes each
        { "\xe4\xb8\xad\xe6\x96\x87", 6, "\xe4\xb8\xad\xe6\x96\x87" },
        { "a\xf0\x9f\x8e\xb5", 4, "a" },                            // an emoji takes 4
        { "a\xf0\x9f\x8e\xb5", 5, "a\xf0\x9f\x8e\xb5" },
        { "\xe4\xb8\xad", 0, "" },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        // Names the text and the field size in any failure of this round, since several checks
        // below have no message of their own.
        SCOPED_TRACE (std::string (c.text) + " in " + std::to_string (c.size));
        EXPECT_EQ (XUtility::XtextFittingBytes (text, c.size), juce::String::fromUTF8 (c.kept));

        // With size 0 there is no field to fill, so just the cut text is checked.
        if (c.size == 0)
            continue;

        std::vector<char> field ((size_t) c.size, 'x');
        XUtility::XfillCharArrayWithString (field.data(), c.size, text);
        // Counts bytes, not characters: in a field of 3 the kept text of the second umlaut row has
        // two characters but three bytes.
        const auto keptBytes = std::strlen (c.kept);
        EXPECT_EQ (std::string (field.data(), keptBytes), std::string (c.kept));
        // The bytes a cut character would have used must be zero too. For the umlaut row of size 2
        // the field holds 'S' and one zero, not 'S' and half of the umlaut.
        for (size_t i = keptBytes; i < field.size(); ++i)
            EXPECT_EQ (field[i], 0) << "byte " << i;
        // Reading the field back gives the kept text without a replacement mark, which shows that
        // the cut fell between characters.
        EXPECT_EQ (XUtility::XcreateStringFromCharArray (field.data(), c.size), juce::String::fromUTF8 (c.kept));
    }
}

TEST (XUtilityConversions, UTF8Validation)
{
    // The second row joins characters of two, three and four bytes. The false rows break one rule
    // each, down to a continuation byte with no start before it.
    const std::pair<std::string, bool> cases[] = {
        { "plain", true },
        { "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", true },
        { "\xc3", false },                 // cut short
        { "\xc0\xaf", false },             // overlong
        { "\xed\xa0\x80", false },         // surrogate
        { "\xf4\x90\x80\x80", false },     // above U+10FFFF
        { "\xff", false },
        { "\x80", false },
    };

    // The size is passed along, so the check needs no terminating zero. The message shows hex
    // because the invalid bytes may not print.
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (XUtility::XisValidUTF8 (bytes.data(), bytes.size()), valid) << juce::String::toHexString (bytes.data(), (int) bytes.size());
}

TEST (XUtilityConversions, TimeStamps)
{
    const auto millis = XUtility::XgetCurrentTimeStamp();
    // The date takes 10 characters, the blank 1, the time 8 and the dot with milliseconds 4, which
    // makes 23.
    EXPECT_EQ (millis.length(), 23);
    // A question mark matches any character, so this checks the separators and their places but
    // not that digits stand between them. The backslashes keep sequences such as two question
    // marks and a dash from being read as trigraphs.
    EXPECT_TRUE (millis.matchesWildcard ("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?.\?\?\?", false)) << millis;

    // The same form without the dot and milliseconds, hence 23 - 4 = 19 characters.
    const auto seconds = XUtility::XgetCurrentTimeStampUpToSecond();
    EXPECT_EQ (seconds.length(), 19);
    EXPECT_TRUE (seconds.matchesWildcard ("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?", false)) << seconds;
}
