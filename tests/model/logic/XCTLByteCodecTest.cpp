/*
 * Calls the codec's static functions directly, without blocks or a driver, and pins their results
 * at the edges: values out of range, input that is too short, malformed text and fields past the
 * end. The field cases reuse the bytes of the variable extractor test, so both show the same
 * splitting rule.
 */
#include "model/logic/XCTLByteCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    juce::String codecHexOf (const juce::MemoryBlock& block)
    {
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 0);
    }

    juce::MemoryBlock codecBytesOf (const char* text)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (text);
        return block;
    }
}

TEST (XCTLByteCodecTest, IntegerConversionsHoldToTheirRangeAndNaNGivesZero)
{
    const auto inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero, so -3.9 gives -3 and not -4. Values beyond the range stop at
    // its limits, because a plain C++ cast of such a double is undefined.
    EXPECT_EQ (XCTLByteCodec::XtoInt32 (3.9), 3);
    EXPECT_EQ (XCTLByteCodec::XtoInt32 (-3.9), -3);
    EXPECT_EQ (XCTLByteCodec::XtoInt32 (1.0e20), std::numeric_limits<juce::int32>::max());
    EXPECT_EQ (XCTLByteCodec::XtoInt32 (-inf), std::numeric_limits<juce::int32>::min());
    EXPECT_EQ (XCTLByteCodec::XtoInt32 (std::nan ("")), 0);
    EXPECT_EQ (XCTLByteCodec::XtoInt64 (1.0e300), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (XCTLByteCodec::XtoInt64 (std::nan ("")), 0);
}

TEST (XCTLByteCodecTest, DecodingNeedsTheWholeWidthOfTheType)
{
    // The 99 is a marker: a failed decode must leave the caller's value untouched.
    double value = 99.0;
    EXPECT_FALSE (XCTLByteCodec::XdecodeNumber (nullptr, 0, 2, false, value));
    EXPECT_FALSE (XCTLByteCodec::XdecodeNumber ("\x01\x02", 2, 2, false, value));
    EXPECT_EQ (value, 99.0);
    // Without the swap the low byte comes first: 1 + 2 * 256 = 513. With it the high byte does: 1
    // * 256 + 2 = 258.
    EXPECT_TRUE (XCTLByteCodec::XdecodeNumber ("\x01\x02", 2, 1, false, value));
    EXPECT_EQ (value, 513.0);
    EXPECT_TRUE (XCTLByteCodec::XdecodeNumber ("\x01\x02", 2, 1, true, value));
    EXPECT_EQ (value, 258.0);
    EXPECT_TRUE (XCTLByteCodec::XdecodeNumber ("\xff\xff\xff\xff", 4, 2, false, value));
    EXPECT_EQ (value, -1.0);

    // Every encoded number decodes to itself (within the type).
    for (int type = 0; type <= 4; ++type)
        for (bool swap : { false, true })
        {
            // -7 is exact in each of the five types, so a lost sign or a byte order that differs
            // between encoding and decoding would show.
            const auto bytes = XCTLByteCodec::XencodeNumber (-7.0, type, swap);
            ASSERT_TRUE (XCTLByteCodec::XdecodeNumber (bytes.getData(), bytes.getSize(), type, swap, value));
            EXPECT_EQ (value, -7.0) << type << " " << swap;
        }
}

TEST (XCTLByteCodecTest, DecimalTextIsReadUpToTheFirstZeroByte)
{
    // The size is given apart from the text because a case may hold a zero byte, where a length
    // taken from the C string would end early.
    struct Case { const char* text; size_t size; int type; double expected; };
    // Types 0 and 2 give whole numbers, so -12.5 becomes -12 and 99999999999 stops at 2147483647,
    // while type 3 rounds to float. An exponent without digits is ignored (1e gives 1), and huge
    // exponents must end in infinity or zero instead of wrapping. The literal "3\0" "4" is split
    // so that the 4 does not join the octal escape.
    const Case cases[] = {
        { "  -12.5abc", 10, 0, -12.0 }, { "  -12.5abc", 10, 3, -12.5 }, { "1e3", 3, 4, 1000.0 }, { "1e", 2, 4, 1.0 },
        { "3\0" "4", 3, 0, 3.0 }, { "x1", 2, 0, 0.0 }, { ".5", 2, 4, 0.5 }, { "-", 1, 4, 0.0 }, { "nan", 3, 4, 0.0 },
        { "99999999999", 11, 2, 2147483647.0 }, { "0.1", 3, 3, (double) 0.1f }, { "5", 1, 7, 0.0 },
        { "2e152888888888888", 17, 4, std::numeric_limits<double>::infinity() }, { "2e-99999999999", 14, 4, 0.0 } };

    for (auto& c : cases)
        EXPECT_EQ (XCTLByteCodec::XparseNumberText (c.text, c.size, c.type), c.expected) << c.text << " " << c.type;
}

TEST (XCTLByteCodecTest, FormattedTextHoldsWidthAndDecimalsToTheirLimits)
{
    // Two decimals make 3.14, four characters, so width 6 adds two spaces (20): in front for
    // false, behind for true.
    EXPECT_EQ (codecHexOf (XCTLByteCodec::XformatNumberText (3.14159, 2, 6, false)), "2020332e3134");
    EXPECT_EQ (codecHexOf (XCTLByteCodec::XformatNumberText (3.14159, 2, 6, true)), "332e31342020");
    EXPECT_EQ (XCTLByteCodec::XformatNumberText (1.0, 100000, 100000, false).getSize(), (size_t) XCTLByteCodec::C_maxTextWidth);
    // Negative decimals and width act as zero, leaving no fraction and no padding.
    EXPECT_EQ (XCTLByteCodec::XformatNumberText (1.0, -4, -4, false).toString(), "1");
}

TEST (XCTLByteCodecTest, FieldsNeverReachOutsideTheInput)
{
    struct Case { size_t length; juce::int64 first, last; size_t start, count; };
    // Both ends are inclusive: 2..10 in five bytes ends at 4, which leaves 3 bytes. A negative
    // first byte empties the field instead of being raised to 0, and the largest 64-bit last byte
    // must not overflow when the count is worked out.
    const Case cases[] = { { 5, 2, 10, 2, 3 }, { 5, 5, 9, 0, 0 }, { 5, 2, 1, 0, 0 }, { 5, -3, 2, 0, 0 }, { 0, 0, 0, 0, 0 },
                           { 5, 0, std::numeric_limits<juce::int64>::max(), 0, 5 } };

    for (auto& c : cases)
    {
        // Starting from 99 shows that both results are written for an empty field too, as 0 and 0.
        size_t start = 99, count = 99;
        XCTLByteCodec::XfixedField (c.length, c.first, c.last, start, count);
        EXPECT_EQ (start, c.start) << c.first << ".." << c.last;
        EXPECT_EQ (count, c.count) << c.first << ".." << c.last;
    }

    const auto input = codecBytesOf ("414200434400");
    // The result is the length without the terminator: 2 from offset 0, but 0 from offset 2, where
    // the 00 itself stands. A fixed width is cut to the bytes left, and a terminator that never
    // occurs (7f) takes the whole rest.
    EXPECT_EQ (XCTLByteCodec::XnextField (input.getData(), input.getSize(), 0, true, 1, 0), 2u);
    EXPECT_EQ (XCTLByteCodec::XnextField (input.getData(), input.getSize(), 2, true, 1, 0), 0u);
    EXPECT_EQ (XCTLByteCodec::XnextField (input.getData(), input.getSize(), 2, false, 3, 0), 3u);
    EXPECT_EQ (XCTLByteCodec::XnextField (input.getData(), input.getSize(), 5, false, 100, 0), 1u);
    EXPECT_EQ (XCTLByteCodec::XnextField (input.getData(), input.getSize(), 6, true, 1, 0), 0u);
    EXPECT_EQ (XCTLByteCodec::XnextField (input.getData(), input.getSize(), 3, true, 1, 0x7f), 3u);
}

TEST (XCTLByteCodecTest, ControlTargetsSplitIntoTheirNumbers)
{
    juce::String name;
    juce::uint16 id = 0;
    juce::uint8 m = 0, c = 0, a = 0, p = 0;
    ASSERT_TRUE (XCTLByteCodec::XparseControlTarget ("/CTL/AND____C/5/9/255/0/1", name, id, m, c, a, p));
    EXPECT_EQ (name, "AND____C");
    EXPECT_EQ (id, 5);
    // The cast makes a failure print a number, since an 8-bit value would be printed as a
    // character.
    EXPECT_EQ ((int) m, 9);
    EXPECT_EQ ((int) c, 255);
    EXPECT_EQ ((int) a, 0);
    EXPECT_EQ ((int) p, 1);

    // Each target breaks one rule: an empty name, too few or too many parts, a number too large
    // for 16 or 8 bits, a sign, a space, or no leading slash. The ID 000001 is refused for its
    // length, although its value would fit.
    for (auto bad : { "/CTL//5/9/255/0/1", "/CTL/A/5/9/255/0", "/CTL/A/5/9/255/0/1/2", "/CTL/A/65536/9/255/0/1", "/CTL/A/5/9/256/0/1",
                      "/CTL/A/5/-9/255/0/1", "/CTL/A/5/9/2 5/0/1", "CTL/A/5/9/255/0/1", "/CTL/A/000001/9/255/0/1" })
        EXPECT_FALSE (XCTLByteCodec::XparseControlTarget (bad, name, id, m, c, a, p)) << bad;
}
