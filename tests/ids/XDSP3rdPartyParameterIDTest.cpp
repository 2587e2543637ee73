/*
 * Checks how a third-party control turns text patterns into message bytes, recognises replies and
 * reads values from them, and how it derives its keys and its XML element. A pattern is split by
 * the string format, framed with start and end bytes, and then gets its checksum written over
 * placeholder bytes. A reply is compared with the expected reply, which is built by the same
 * steps, except where the value and the checksum stand. Positions of the value and checksum fields
 * count from 1 and include the start byte. Keys are derived from the messages and the address, so
 * the order of setter calls matters.
 */
#include "ids/ParameterIDTestSupport.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/images/ImageTestSupport.h"
#include "services/XUtility.h"

#include <gtest/gtest.h>

using namespace ParameterIDTestSupport;

namespace XDSP3rdPartyParameterIDTestDetail
{
    // The tables fill this by position, so the member order must not change. For example, { 1, 0,
    // 0, 0, 0, 1, 4, 2 } means string format 1, no start or end bytes, and checksum kind 1 in a
    // field of two bytes from position 4. A start or length left out is -1.
    struct Framing
    {
        int stringFormat = 0, startType = 0, startByte = 0, endType = 0, endByte = 0, checkSum = 0, start = -1, length = -1;
    };

    // The checksum kind is set before its start and length because choosing kind 3 overwrites the
    // length. The changed flag is not looked at here.
    void frame (XDSP3rdPartyParameterID& id, const Framing& f)
    {
        bool changed = false;
        id.XsetStringFormat (f.stringFormat, changed);
        id.XsetStartBytesCustom ((juce::uint8) f.startByte, changed);
        id.XsetStartByteType (f.startType, changed);
        id.XsetEndBytesCustom ((juce::uint8) f.endByte, changed);
        id.XsetEndByteType (f.endType, changed);
        id.XsetCheckSumType (f.checkSum, changed);
        id.XsetCheckSumStart (f.start, changed);
        id.XsetCheckSumLength (f.length, changed);
    }

    // JUCE puts a blank between bytes and uses lower-case digits, so the expected texts in the
    // tables must have the form "01 0a ff".
    juce::String hexOf (const juce::MemoryBlock& block)
    {
        return juce::String::toHexString (block.getData(), (int) block.getSize());
    }

    // The values are ints so that bytes from 0x80 up can be listed without a narrowing error; the
    // cast then keeps the low eight bits.
    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const auto b = (char) v;
            block.append (&b, 1);
        }

        return block;
    }
}

TEST (XDSP3rdPartyParameterIDTest, PatternsBecomeMessages)
{
    using namespace XDSP3rdPartyParameterIDTestDetail;
    struct Case { const char* name; Framing framing; const char* text; bool built; const char* hex; };
    // Kind 3 overwrites the last payload byte, in front of any end bytes, with sum % 256 % 96 +
    // 32. "AB?" gives 0x41 + 0x42 = 131, then 35, then 67 or 0x43. "FF FF 20 00" sums to 542,
    // which gives 30 and then 0x3E; without the step to 256 it would give 0x5E. Kind 1 counts the
    // start byte, AA + 01 + 02 = AD, and kind 2 leaves it out, giving 03. Bytes add up unsigned:
    // 90 + 20 + 30 is 00 E0, where a signed 0x90 would give FF E0.
    const Case cases[] = {
        { "hex blanks", { 1 }, "01 0A FF", true, "01 0a ff" },
        { "two blanks", { 1 }, "01  02", true, "01 02" },
        { "0x and commas", { 2 }, "0x1F,1f,,2", true, "1f 1f 02" },
        { "hex above 255", { 1 }, "100", false, "" },
        { "decimal above 255", { 3 }, "256", false, "" },
        { "decimal negative", { 4 }, "1,-2", false, "" },
        { "decimal", { 4 }, "1,2,,255", true, "01 02 ff" },
        { "unknown format", { 5 }, "1", false, "" },
        { "empty takes no framing", { 0, 1, 2, 3, 0, 3 }, "", true, "" },
        { "start, CR LF", { 0, 1, 2, 3 }, "AB", true, "02 41 42 0d 0f" },
        { "LF is 0x0F", { 0, 0, 0, 2 }, "A", true, "41 0f" },
        { "custom end", { 0, 0, 0, 4, 0x7E }, "A", true, "41 7e" },
        { "printable, CR", { 0, 0, 0, 1, 0, 3 }, "AB?", true, "41 42 43 0d" },
        { "printable, CR LF", { 0, 0, 0, 3, 0, 3 }, "AB?", true, "41 42 43 0d 0f" },
        { "printable, sum of 256 and more", { 1, 0, 0, 0, 0, 3 }, "FF FF 20 00", true, "ff ff 20 3e" },
        { "printable, too short", { 0, 0, 0, 0, 0, 3 }, "AB", false, "" },
        { "sum of one byte", { 1, 0, 0, 0, 0, 1, 4, 1 }, "10 20 30 00", true, "10 20 30 60" },
        { "sum as unsigned bytes, big-endian", { 1, 0, 0, 0, 0, 1, 4, 2 }, "90 20 30 00 00", true, "90 20 30 00 e0" },
        { "including the start byte", { 1, 1, 0xAA, 0, 0, 1, 4, 1 }, "01 02 00", true, "aa 01 02 ad" },
        { "excluding the start byte", { 1, 1, 0xAA, 0, 0, 2, 4, 1 }, "01 02 00", true, "aa 01 02 03" },
        { "four bytes and more", { 1, 0, 0, 0, 0, 1, 2, 5 }, "FF 00 00 00 00 00", true, "ff 00 00 00 00 ff" },
        { "field over the start byte", { 1, 1, 0xAA, 0, 0, 1, 1, 1 }, "01 02", false, "" },
        { "field into the end bytes", { 1, 0, 0, 1, 0, 1, 3, 1 }, "01 02", false, "" },
    };

    for (const auto& c : cases)
    {
        XDSP3rdPartyParameterID id;
        frame (id, c.framing);
        juce::MemoryBlock out ("kept", 4);
        juce::StringArray pieces;
        // Framing or a checksum field that cannot be placed fails the call: position 1 is taken by
        // the start byte in one row, and position 3 by the CR behind "01 02" in another. Empty
        // text succeeds with no bytes at all, in spite of its framing.
        EXPECT_EQ (id.xconvertStringToBinary (c.text, out, pieces, false), c.built) << c.name;

        if (c.built)
        {
            EXPECT_EQ (hexOf (out), c.hex) << c.name;
        }
    }

    // A checksum that does not fit leaves the message built without it; too long a pattern, or
    // a bad token, leaves the old bytes.
    XDSP3rdPartyParameterID id;
    // The checksum belongs at position 3, but the pattern yields one byte, so the call returns
    // false with that byte already stored. A false result therefore does not mean that the output
    // is untouched.
    frame (id, { 1, 0, 0, 0, 0, 1, 3, 1 });
    juce::MemoryBlock out ("kept", 4);
    juce::StringArray pieces;
    EXPECT_FALSE (id.xconvertStringToBinary ("01", out, pieces, false));
    EXPECT_EQ (hexOf (out), "01");
    out = juce::MemoryBlock ("kept", 4);
    EXPECT_FALSE (id.xconvertStringToBinary (juce::String::repeatedString ("1", 1025), out, pieces, false));
    EXPECT_FALSE (id.xconvertStringToBinary ("01 1FF", out, pieces, false));
    // Neither failed call may have touched the block: 1025 characters are too long, and 1FF is
    // above 255 although the token before it is valid.
    EXPECT_EQ (out.toString(), "kept");

    frame (id, { 1 });
    // With the last argument true the call also lists the pieces it used: tokens for a hex
    // pattern, characters for plain text. The empty token between the two blanks is skipped.
    EXPECT_TRUE (id.xconvertStringToBinary ("01  0A", out, pieces, true));
    EXPECT_EQ (pieces.joinIntoString ("|"), "01|0A");
    frame (id, { 0 });
    EXPECT_TRUE (id.xconvertStringToBinary ("AB", out, pieces, true));
    EXPECT_EQ (pieces.joinIntoString ("|"), "A|B");
    // The list still holds A and B from the call before, so this shows that it is cleared even
    // when no pieces are asked for.
    EXPECT_TRUE (id.xconvertStringToBinary ("AB", out, pieces, false));
    EXPECT_TRUE (pieces.isEmpty());
}

TEST (XDSP3rdPartyParameterIDTest, BuiltMessagesMatchAsReplies)
{
    using namespace XDSP3rdPartyParameterIDTestDetail;

    // Sums kinds: every field length, a byte of 0x80 or more in the value, with and without a
    // start byte. The device's reply is built like a message; the expected reply has
    // placeholders where the value and the checksum go.
    for (int kind : { 1, 2 })
        for (int length : { 1, 2, 4 })
            for (int start : { 0, 1 })
            {
                const auto name = "kind " + juce::String (kind) + ", field " + juce::String (length) + ", start " + juce::String (start);
                XDSP3rdPartyParameterID id;
                // Two payload bytes come before the checksum field, so it starts at position 3, or
                // at 4 when a start byte shifts everything by one.
                frame (id, { 1, start, 0x55, 1, 0, kind, 3 + start, length });
                const auto field = juce::String::repeatedString (" 00", length);
                bool changed = false;
                id.XsetValueFormat (X3RDPARTY_VALUE_INT8);
                // The value is the second payload byte, hence the same shift by one. In the reply
                // it is 0x85 = 133, which read as a signed byte is 133 - 256 = -123.
                id.XsetReadResultValueField (2 + start, 1);
                id.XsetReadEnable (true, changed);
                id.XsetReadResultRawString ("A0 00" + field + " 7F", changed);

                juce::MemoryBlock reply;
                juce::StringArray pieces;
                ASSERT_TRUE (id.xconvertStringToBinary ("A0 85" + field + " 7F", reply, pieces, false)) << name;
                int value = 0;
                EXPECT_TRUE (id.XinterpretReadResultString (reply, value)) << name << ": " << hexOf (reply);
                EXPECT_EQ (value, -123) << name;

                auto* b = static_cast<unsigned char*> (reply.getData());
                // This flips the lowest bit of the field's last byte, here with an index from 0.
                // With a start byte and a field of two bytes the index is 2 + 1 + 2 - 1 = 4,
                // behind 55 A0 85 and the field's first byte. The value is unchanged, so only the
                // checksum can cause the refusal.
                b[2 + start + length - 1] ^= 1;
                EXPECT_FALSE (id.XinterpretReadResultString (reply, value)) << name << ": a wrong checksum";
            }

    // The printable kind with 0, 1 and 2 end bytes and a sum of 256 or more.
    for (int end : { 0, 1, 3 })
    {
        XDSP3rdPartyParameterID id;
        frame (id, { 1, 0, 0, end, 0, 3 });
        bool changed = false;
        id.XsetValueFormat (X3RDPARTY_VALUE_UINT16);
        id.XsetReadResultValueField (2, 2);
        id.XsetReadEnable (true, changed);
        id.XsetReadResultRawString ("FF 00 00 20", changed);

        juce::MemoryBlock reply;
        juce::StringArray pieces;
        ASSERT_TRUE (id.xconvertStringToBinary ("FF 12 34 20", reply, pieces, false));
        // The checksum takes the fourth payload byte whatever the number of end bytes, so the
        // index stays 3 for 0, 1 and 2 of them.
        const auto slot = 3;
        // The sum is 255 + 18 + 52 = 325; 325 % 256 = 69, 69 % 96 = 69, and 69 + 32 = 101 or 0x65.
        EXPECT_EQ (static_cast<unsigned char*> (reply.getData())[slot], (0xFF + 0x12 + 0x34) % 256 % 96 + 32) << end;
        int value = 0;
        EXPECT_TRUE (id.XinterpretReadResultString (reply, value)) << end << ": " << hexOf (reply);
        EXPECT_EQ (value, 0x1234);
        static_cast<unsigned char*> (reply.getData())[slot] ^= 1;
        EXPECT_FALSE (id.XinterpretReadResultString (reply, value)) << end;
    }
}

TEST (XDSP3rdPartyParameterIDTest, RepliesAgainstTheExpectedReply)
{
    using namespace XDSP3rdPartyParameterIDTestDetail;
    XDSP3rdPartyParameterID id;
    bool changed = false;
    frame (id, { 1, 0, 0, 1, 0, 3 });
    id.XsetReadEnable (true, changed);
    id.XsetReadResultRawString ("41 42 00", changed);
    // Starting at 7 makes the later check meaningful: after the refused replies the value must be
    // 0, so a caller cannot count on its old value surviving a false result.
    int value = 7;
    EXPECT_FALSE (id.XinterpretReadResultString (bytes ({ 0x41, 0x42, 0x42, 0x0D }), value)) << "the checksum must be 0x43";
    id.XsetValueFormat (X3RDPARTY_VALUE_NONE);
    EXPECT_FALSE (id.XinterpretReadResultString (bytes ({ 0x41, 0x42, 0x43, 0x0D }), value)) << "no value format, no value";
    EXPECT_EQ (value, 0);

    // A two-byte sum field: the reply's other bytes sum to 291.
    XDSP3rdPartyParameterID sum;
    frame (sum, { 1, 0, 0, 0, 0, 1, 5, 2 });
    sum.XsetValueFormat (X3RDPARTY_VALUE_INT8);
    sum.XsetReadResultValueField (1, 1);
    sum.XsetReadEnable (true, changed);
    sum.XsetReadResultRawString ("00 64 64 5B 00 00", changed);
    // 0x64 + 0x64 + 0x5B = 100 + 100 + 91 = 291 = 0x0123, stored high byte first as 01 23. The
    // same two bytes swapped are refused below.
    EXPECT_TRUE (sum.XinterpretReadResultString (bytes ({ 0x00, 0x64, 0x64, 0x5B, 0x01, 0x23 }), value));
    EXPECT_EQ (value, 0);
    EXPECT_FALSE (sum.XinterpretReadResultString (bytes ({ 0x00, 0x64, 0x64, 0x5B, 0x23, 0x01 }), value));

    // Longer than expected never matches; shorter matches while the value fits.
    XDSP3rdPartyParameterID plain;
    plain.XsetValueFormat (X3RDPARTY_VALUE_INT8);
    // Byte 2 is the value, so the B of the expected reply is a placeholder and Z is accepted in
    // its place. The A is fixed, which is why XZ is refused.
    plain.XsetReadResultValueField (2, 1);
    plain.XsetReadEnable (true, changed);
    plain.XsetReadResultRawString ("AB", changed);
    EXPECT_FALSE (plain.XinterpretReadResultString (juce::MemoryBlock ("AB!", 3), value));
    EXPECT_TRUE (plain.XinterpretReadResultString (juce::MemoryBlock ("AZ", 2), value));
    EXPECT_EQ (value, 'Z');
    EXPECT_FALSE (plain.XinterpretReadResultString (juce::MemoryBlock ("A", 1), value)) << "the value field lies beyond";
    EXPECT_FALSE (plain.XinterpretReadResultString (juce::MemoryBlock ("XZ", 2), value));
    EXPECT_FALSE (plain.XinterpretReadResultString ({}, value));

    // Values by format.
    struct Case { int format, decimals; juce::MemoryBlock data; bool taken; int value; };
    // Base 96 digits are offset by 32: 33 and 65 stand for 1 and 33, so the value is 1 * 96 + 33 =
    // 129. Decimal text is scaled by the decimals and cut off, not rounded: 12.345 with two gives
    // 1234, and -3.75 with one gives -37. Yet 0.29 must give 29, although 0.29 * 100 in doubles is
    // slightly below 29. Decimal text ends at a zero byte or at a byte that cannot belong to the
    // number.
    const Case cases[] = {
        { X3RDPARTY_VALUE_UINT16, 0, bytes ({ 0xFF, 0xFE }), true, 65534 },
        { X3RDPARTY_VALUE_INT8, 0, bytes ({ 0xFE }), true, -2 },
        { X3RDPARTY_VALUE_INT32, 0, bytes ({ 0xFF, 0xFF, 0xFF, 0xFE }), true, -2 },
        { X3RDPARTY_VALUE_INT32, 0, bytes ({ 0xFF, 0xFE }), false, 99 },
        { X3RDPARTY_VALUE_BASE96, 0, bytes ({ 33, 65 }), true, 129 },
        { X3RDPARTY_VALUE_DECIMAL_TEXT, 2, juce::MemoryBlock ("12.345", 6), true, 1234 },
        { X3RDPARTY_VALUE_DECIMAL_TEXT, 2, juce::MemoryBlock ("0.29", 4), true, 29 },
        { X3RDPARTY_VALUE_DECIMAL_TEXT, 0, juce::MemoryBlock ("12.345", 6), true, 12 },
        { X3RDPARTY_VALUE_DECIMAL_TEXT, 1, juce::MemoryBlock ("-3.75\0" "9", 7), true, -37 },
        { X3RDPARTY_VALUE_DECIMAL_TEXT, 0, bytes ({ 0xC3, '1' }), true, 0 },
        { X3RDPARTY_VALUE_DECIMAL_TEXT, 0, bytes ({ ' ', '-', '7', 0xFF }), true, -7 },
        { 9, 0, bytes ({ 1 }), false, 99 },
    };

    for (const auto& c : cases)
    {
        XDSP3rdPartyParameterID format;
        format.XsetDecimals (c.decimals);
        // 99 stands for an untouched value: an INT32 of two bytes and the unknown format 9 must
        // return false and leave it as it is.
        int v = 99;
        EXPECT_EQ (format.xobtainValue (c.format, static_cast<const unsigned char*> (c.data.getData()), (int) c.data.getSize(), v), c.taken);
        EXPECT_EQ (v, c.value) << c.format;
    }
}

TEST (XDSP3rdPartyParameterIDTest, ConversionsSettersAndKeys)
{
    using namespace XDSP3rdPartyParameterIDTestDetail;
    EXPECT_EQ (XDSP3rdPartyParameterID::XconvertUIRawToUIString (1, 1234), "123.4");
    EXPECT_EQ (XDSP3rdPartyParameterID::XconvertUIRawToUIString (3, -1234), "-1.234");
    // One to three decimals place a point, as the lines above show for one and three; with 4 the
    // number is printed as a plain integer.
    EXPECT_EQ (XDSP3rdPartyParameterID::XconvertUIRawToUIString (4, 1234), "1234");

    XDSP3rdPartyParameterID id;
    id.XsetValueFormat (X3RDPARTY_VALUE_INT32);
    // INT32 takes the number without scaling and cuts towards zero, so -2.5 becomes -2. Decimal
    // text first multiplies by 10 to the number of decimals: 1.23456 with two becomes 123.
    EXPECT_EQ (id.XconvertDSPDoubleToDSPRaw (-2.5), -2);
    EXPECT_EQ (id.XconvertDSPRawToDSPString (1234), "1234");
    id.XsetValueFormat (X3RDPARTY_VALUE_DECIMAL_TEXT);
    id.XsetDecimals (2);
    EXPECT_EQ (id.XconvertDSPDoubleToDSPRaw (1.23456), 123);
    EXPECT_EQ (id.XconvertDSPRawToDSPString (1234), "12.34");

    // The flag starts as true so that the check proves the setter writes it even when nothing
    // changes.
    bool changed = true;
    id.XsetCheckSumType (0, changed);
    EXPECT_FALSE (changed);
    id.XsetCheckSumLength (2, changed);
    id.XsetCheckSumType (1, changed);
    EXPECT_TRUE (changed);
    EXPECT_EQ (id.XgetCheckSumLength(), 2);
    // Kind 1 kept the length of 2 set before it; kind 3 has a checksum of one byte and forces the
    // length to 1.
    id.XsetCheckSumType (3, changed);
    EXPECT_EQ (id.XgetCheckSumLength(), 1);

    // A shorter expected reply that ends before the value field clears the field.
    id.XsetReadResultValueField (4, 2);
    id.XsetReadResultRawString ("ABCDE", changed);
    EXPECT_EQ (id.XgetReadResultValueStart(), 4);
    id.XsetReadResultRawString ("AB", changed);
    EXPECT_EQ (id.XgetReadResultValueStart(), -1);
    EXPECT_EQ (id.XgetReadResultValueLength(), -1);

    // Keys: the block hashes of the read request (of the write message without one).
    juce::MemoryBlock abc ("abc", 3);
    EXPECT_EQ (XUtility::Xgenerate32BitHashForMemoryBlock (abc), 0xF4585A1Bu);
    EXPECT_EQ ((juce::uint64) XUtility::Xgenerate64BitHashForMemoryBlock (abc), 0x8EE10FFC0877558Bull);
    // Python works the two hashes out independently: the MD5 digest as lower-case hex text, folded
    // character by character with factor 31 modulo 2^32 and factor 101 modulo 2^64.
    EXPECT_EQ (ImageTestSupport::python ("import hashlib; t=hashlib.md5(b'abc').hexdigest(); h=0; g=0\n"
                                         "for c in t: h=(h*31+ord(c))%2**32; g=(g*101+ord(c))%2**64\n"
                                         "print('%08X %016X' % (h, g))"),
               "F4585A1B 8EE10FFC0877558B");

    XDSP3rdPartyParameterID keyed;
    bool c = false;
    keyed.XsetCheckSumType (0, c);
    keyed.XsetWriteRawString ("abc", c);
    keyed.IP = "192.168.1.20";
    keyed.PORT = 4001;
    EXPECT_EQ ((juce::uint64) keyed.XgenerateProxyKey(), 0x8EE10FFC0877558Bull) << "the write message without a read one";
    // The upper half comes from the address: 192, 1 and 20 give C0, 01 and 14, and the second byte
    // is FF. The lower half is the port, 4001 = 0xFA1.
    EXPECT_EQ (keyed.XgetDevicePhysicalID(), 0xC0FF011400000FA1ull);
    EXPECT_EQ (keyed.XgenerateParamKey(), XUtility::Xgenerate32BitHashForMemoryBlock (nullptr, 0));

    // Reading is switched on before the request is set, so the stored proxy key now comes from the
    // read message xyz instead of the write message abc.
    keyed.XsetReadEnable (true, c);
    keyed.IP = "not an address";
    keyed.XsetReadRawString ("xyz", c);
    EXPECT_EQ ((juce::uint64) keyed.XgetStoredProxyKey(), (juce::uint64) XUtility::Xgenerate64BitHashForMemoryBlock (juce::MemoryBlock ("xyz", 3)));
    // Text that is no address gives zeros where its numbers would go, while the FF and the port
    // stay.
    EXPECT_EQ (keyed.XgetDevicePhysicalID(), 0x00FF000000000FA1ull);
    keyed.IP = "10.0.0.1";
    // IP is a plain field, so assigning it refreshes nothing by itself; setting the read pattern
    // again does, even though the flag reports no change.
    keyed.XsetReadRawString ("xyz", c);
    EXPECT_FALSE (c);
    EXPECT_EQ (keyed.XgetDevicePhysicalID(), 0x0AFF000100000FA1ull) << "the same text still regenerates the keys";

    // Copies carry the keys; the same keys make the same value.
    XDSP3rdPartyParameterID copy;
    copy.XcopyFromIDObject (&keyed);
    EXPECT_TRUE (copy.XisTheSame (&keyed));
    EXPECT_TRUE (copy.XisTheSameDevice (&keyed));
    EXPECT_EQ (copy.XgetReadMessage().toString(), "xyz");
    copy.IP = "10.0.0.2";
    EXPECT_FALSE (copy.XisTheSameDevice (&keyed));
}

TEST (XDSP3rdPartyParameterIDTest, ElementsRoundTripWithMarkupInTheirTexts)
{
    using namespace XDSP3rdPartyParameterIDTestDetail;
    XDSP3rdPartyParameterID id;
    bool changed = false;
    // The text gets the start byte 2 and the custom end byte 0x7E, written below as 126. Checksum
    // position 2 is the first payload byte, right behind the start byte.
    frame (id, { 0, 1, 2, 4, 0x7E, 1, 2, 1 });
    id.IP = "10.1.2.3 \"&<";
    id.PORT = 4001;
    id.TRANSPORT = 1;
    id.XsetReadEnable (true, changed);
    id.XsetWriteRawString ("SET \"&<'> 0", changed);
    id.XsetReadRawString ("GET <x>", changed);
    id.XsetReadResultRawString ("VAL & 0", changed);
    id.XsetReadResultValueField (7, 1);
    id.XsetDecimals (1);
    id.DSP_MAX = 100;
    id.DSP_MIN = -5;
    id.WRITE_VALUE_START = 13;
    id.WRITE_VALUE_LENGTH = 1;
    bool unitChanged = false;
    id.XsetDisplayUnit ("dB \"x\"", unitChanged);
    id.XsetParameterDescriptionName ("Level <1>");

    // The element holds the raw patterns as entered, with markup escaped, not the framed bytes.
    // Start byte, end byte and checksum settings have attributes of their own, from which a load
    // can rebuild the messages.
    EXPECT_EQ (elementOf (id),
               "\n<THIRD_PARTY_CONTROL IP=\"10.1.2.3 &quot;&amp;&lt;\" PORT=\"4001\" TRANSPORT=\"1\" TCP_KEEP=\"TRUE\""
               " CHECK_SUM=\"1\" CHECK_SUM_START=\"2\" CHECK_SUM_LENGTH=\"1\" WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\""
               " STRING_FORMAT=\"0\" VALUE_FORMAT=\"0\" DSP_MAX=\"100\" DSP_MIN=\"-5\" DSP_DECIMAL=\"1\" DSP_UNIT=\"dB &quot;x&quot;\""
               " START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"4\" END_RAW=\"126\" WRITE_RAW=\"SET &quot;&amp;&lt;&apos;&gt; 0\""
               " WRITE_VALUE_START=\"13\" WRITE_VALUE_LENGTH=\"1\" READ_RAW=\"GET &lt;x&gt;\" READ_RESULT_RAW=\"VAL &amp; 0\""
               " READ_RESULT_VALUE_START=\"7\" READ_RESULT_VALUE_LENGTH=\"1\" DESC_NAME=\"Level &lt;1&gt;\">\n</THIRD_PARTY_CONTROL>");

    ScopedTestFolder folder;
    XDSP3rdPartyParameterID back;
    writeAndReload (id, back, folder.child ("ThirdParty.xml"));
    EXPECT_EQ (back.IP, id.IP);
    // Equal messages show that loading converted the patterns again with the loaded framing, since
    // the file carries no built bytes.
    EXPECT_EQ (back.XgetWriteMessage(), id.XgetWriteMessage());
    EXPECT_EQ (back.XgetReadMessage(), id.XgetReadMessage());
    EXPECT_EQ (back.XgetReadResultMessage(), id.XgetReadResultMessage());
    EXPECT_EQ (back.XgetDisplayUnit(), "dB \"x\"");
    EXPECT_EQ (back.XgetParameterDescriptionName(), "Level <1>");
    // Both sides regenerate their keys before the comparison, so that it does not depend on when
    // each of them last did so.
    id.XregenerateProxyKey();
    back.XregenerateProxyKey();
    EXPECT_TRUE (back.XisTheSame (&id));
    EXPECT_EQ (back.XgetDevicePhysicalID(), id.XgetDevicePhysicalID());

    // Unset switches read as off; a disabled direction and no checksum leave their attributes
    // out; a pattern that does not convert is logged and the load goes on.
    const auto element = parseElement ("<THIRD_PARTY_CONTROL IP=\"1.2.3.4\" STRING_FORMAT=\"1\" READ_ENABLE=\"TRUE\" READ_RAW=\"1FF\"/>");
    XDSP3rdPartyParameterID loaded;
    EXPECT_TRUE (loaded.XloadDSPParamXML (element.get()));
    EXPECT_FALSE (loaded.TCP_KEEP);
    EXPECT_FALSE (loaded.WRITE_ENABLE);
    // Not every missing attribute reads as off or zero: periodic reading stays on, and a missing
    // value format loads as decimal text, whereas the record above, which was not loaded, wrote
    // format 0.
    EXPECT_TRUE (loaded.PERIODIC_READ);
    EXPECT_EQ (loaded.XgetValueFormat(), X3RDPARTY_VALUE_DECIMAL_TEXT);
    // The pattern 1FF is above 255 and yields no message, yet its text is kept and written back,
    // so a load and save does not lose what was entered.
    EXPECT_EQ (elementOf (loaded), "\n<THIRD_PARTY_CONTROL IP=\"1.2.3.4\" PORT=\"0\" TRANSPORT=\"0\" READ_ENABLE=\"TRUE\""
                                   " STRING_FORMAT=\"1\" VALUE_FORMAT=\"1\" READ_RAW=\"1FF\">\n</THIRD_PARTY_CONTROL>");
}
