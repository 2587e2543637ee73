/*
 * Checks generic parameter IDs, whose key and device attributes lie as typed values in packed byte
 * lists. The tests follow those bytes from the typed add calls, XML elements or protocol defaults
 * to the written element and to the hash keys made from them. Other tests cover the conversion
 * between typed, UI and DSP values, with a value table or by range. Many expectations are hex
 * dumps of the used bytes, padding included, so a change to slot size, byte order or padding shows
 * up in several tests.
 */
#include "definitions/XGenericLookupTables.h"
#include "definitions/XGenericProtocolDescription.h"
#include "ids/ParameterIDTestSupport.h"
#include "ids/XGenericParameterID.h"
#include "ids/images/ImageTestSupport.h"
#include "services/XUtility.h"

#include <gtest/gtest.h>

namespace XGenericParameterIDTestSupport
{
    juce::String usedBytes (const XGenericAttributeList& list)
    {
        // An empty list has no first value to point at, so it is answered before XgetValue is
        // called. Otherwise the dump runs from the first slot over the used length, which works
        // because the slots lie one after another.
        return list.XgetCount() == 0 ? juce::String()
                                     : juce::String::toHexString (list.XgetValue (0), (int) list.XgetUsedLength());
    }
}

using XGenericParameterIDTestSupport::usedBytes;

TEST (XGenericParameterIDTest, AttributesSitInSlotsOfFourBytes)
{
    XDSPGenericParameterID id;
    // Three bytes are padded to 4 and the seven letters of Default to 8, which makes 12 used
    // bytes. The padding is zero and counts as used.
    const unsigned char three[] = { 1, 2, 3 };
    id.XaddKeyAttr (three, 3);
    id.XaddKeyAttr (juce::String ("Default"));
    EXPECT_EQ (id.keyAttributes.XgetUsedLength(), 12u);
    EXPECT_EQ (usedBytes (id.keyAttributes), "01 02 03 00 44 65 66 61 75 6c 74 00");

    // A longer first value moves the second one; its position follows.
    const unsigned char five[] = { 9, 9, 9, 9, 9 };
    // Five bytes need a slot of 8, so the second value now starts at offset 8 and the total is 8 +
    // 8 = 16.
    id.XreplaceKeyAttr (0, five, 5);
    EXPECT_EQ (id.keyAttributes.XgetUsedLength(), 16u);
    juce::String text;
    EXPECT_TRUE (id.XreadKeyAttr (1, text));
    EXPECT_EQ (text, "Default");
    EXPECT_EQ (id.keyAttributes.XgetValue (1) - id.keyAttributes.XgetValue (0), 8);

    // Wrong types and indexes change nothing.
    EXPECT_FALSE (id.XreplaceKeyAttr (0, juce::String ("x")));
    EXPECT_FALSE (id.XreplaceKeyAttr (5, juce::String ("x")));
    EXPECT_FALSE (id.XreadKeyAttr (0, text));
    EXPECT_EQ (text, "Default");
    // A shorter value gives room back: Hi needs 4 bytes instead of 8, so 16 falls to 12.
    EXPECT_TRUE (id.XreplaceKeyAttr (1, juce::String ("Hi")));
    EXPECT_EQ (id.keyAttributes.XgetUsedLength(), 12u);

    // An empty text takes no room; a long one grows the buffer in steps of 128 bytes.
    XDeviceGenericParameterID device;
    device.XaddDeviceAttr (juce::String());
    EXPECT_EQ (device.deviceAttributes.XgetSlotLength (0), 0u);
    device.XaddDeviceAttr (juce::String::repeatedString ("x", 300));
    EXPECT_GE (device.deviceAttributes.XgetCapacity(), 304u);
    // For 300 bytes the smallest multiple of 128 that fits is 384.
    EXPECT_EQ (device.deviceAttributes.XgetCapacity() % 128, 0u);
    // The value length stays at the type's 2 bytes while the slot takes 4. The double below fills
    // its 8 bytes without padding.
    device.XaddDeviceAttr ((unsigned short) 0x1234);
    EXPECT_EQ (device.deviceAttributes.XgetValueLength (2), 2u);
    EXPECT_EQ (device.deviceAttributes.XgetSlotLength (2), 4u);
    device.XaddDeviceAttr (1.5);
    EXPECT_EQ (device.deviceAttributes.XgetType (3), X_DOUBLE);
    EXPECT_EQ (device.deviceAttributes.XgetSlotLength (3), 8u);

    id.XaddDeviceAttr (true);
    // On the derived class this empties both lists; the last test calls the base class version,
    // which spares the keys.
    id.XclearData();
    EXPECT_EQ (id.keyAttributes.XgetCount(), 0);
    EXPECT_EQ (id.deviceAttributes.XgetCount(), 0);
    // The names are indexed by type number, and 3 is the number an unsigned short carries in the T
    // attribute.
    EXPECT_EQ (XDeviceGenericParameterID::C_paramTypeName[3], "Unsigend 16 bit Integer");
}

//==============================================================================
namespace XGenericParameterIDXMLTestDetail
{
    /** The key attributes an element holding the given KEY_ATTR lines loads. */
    juce::String keyBytesOf (const juce::String& children, XDSPGenericParameterID& id)
    {
        // The lines under test are wrapped in a complete parameter element, because attributes are
        // loaded through their parent. Loading has to succeed even where a line holds an unusable
        // value.
        const auto element = ParameterIDTestSupport::parseElement ("<GENERIC_CONTROL IP=\"1.2.3.4\">" + children + "</GENERIC_CONTROL>");
        EXPECT_TRUE (id.XloadDSPParamXML (element.get()));
        return usedBytes (id.keyAttributes);
    }
}

TEST (XGenericParameterIDTest, KeyAttributesOfEveryType)
{
    using namespace XGenericParameterIDXMLTestDetail;
    using ParameterIDTestSupport::elementOf;

    struct Case { const char* element; const char* bytes; const char* written; };
    // Integers are cut to their type's width and stored low byte first: 300 as one byte is 300 -
    // 256 = 44, or 2c, and 4660 becomes 34 12. For -2 in one byte the rest of the slot is zero,
    // not filled with the sign. The element name matches in any case, but the attribute names do
    // not, so lower-case t and v give type 0 without a value. An unsupported type keeps its number
    // and loses its value.
    const Case cases[] = {
        { "<KEY_ATTR T=\"2\" V=\"300\"/>", "2c 00 00 00", "\n<KEY_ATTR T=\"2\" V=\"44\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"1\" V=\"0A 1b  ff\"/>", "0a 1b ff 00", "\n<KEY_ATTR T=\"1\" V=\"0a 1b ff\" > </KEY_ATTR>" },
        { "<key_attr T=\"12\" V=\"\"/>", "", "\n<KEY_ATTR T=\"12\" V=\"\" > </KEY_ATTR>" },
        { "<Key_Attr t=\"2\" v=\"5\"/>", "", "\n<KEY_ATTR T=\"0\" V=\"\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"1\" V=\" \"/>", "", "\n<KEY_ATTR T=\"1\" V=\"\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"14\" V=\"5\"/>", "", "\n<KEY_ATTR T=\"14\" V=\"\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"3\" V=\"4660\"/>", "34 12 00 00", "\n<KEY_ATTR T=\"3\" V=\"4660\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"4\" V=\"-1\"/>", "ff ff ff ff", "\n<KEY_ATTR T=\"4\" V=\"4294967295\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"5\" V=\"18446744073709551615\"/>", "ff ff ff ff ff ff ff ff", "\n<KEY_ATTR T=\"5\" V=\"18446744073709551615\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"6\" V=\"-2\"/>", "fe 00 00 00", "\n<KEY_ATTR T=\"6\" V=\"-2\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"7\" V=\"-2\"/>", "fe ff 00 00", "\n<KEY_ATTR T=\"7\" V=\"-2\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"8\" V=\"-2\"/>", "fe ff ff ff", "\n<KEY_ATTR T=\"8\" V=\"-2\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"9\" V=\"-2\"/>", "fe ff ff ff ff ff ff ff", "\n<KEY_ATTR T=\"9\" V=\"-2\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"10\" V=\"2.0\"/>", "00 00 00 00 00 00 00 40", "\n<KEY_ATTR T=\"10\" V=\"2\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"10\" V=\"1234567\"/>", "00 00 00 00 87 d6 32 41", "\n<KEY_ATTR T=\"10\" V=\"1234567\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"10\" V=\"1.23457e+06\"/>", "00 00 00 00 8a d6 32 41", "\n<KEY_ATTR T=\"10\" V=\"1.23457e+06\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"13\" V=\"0.1\"/>", "cd cc cc 3d", "\n<KEY_ATTR T=\"13\" V=\"0.1\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"13\" V=\"1234567\"/>", "38 b4 96 49", "\n<KEY_ATTR T=\"13\" V=\"1234567\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"11\" V=\"TRUE\"/>", "01 00 00 00", "\n<KEY_ATTR T=\"11\" V=\"TRUE\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"11\" V=\"1\"/>", "00 00 00 00", "\n<KEY_ATTR T=\"11\" V=\"FALSE\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"12\" V=\"a&amp;&lt;\"/>", "61 26 3c 00", "\n<KEY_ATTR T=\"12\" V=\"a&amp;&lt;\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"13\" V=\"0.25\"/>", "00 00 80 3e", "\n<KEY_ATTR T=\"13\" V=\"0.25\" > </KEY_ATTR>" },
        { "<KEY_ATTR T=\"2\"/>", "00 00 00 00", "\n<KEY_ATTR T=\"2\" V=\"0\" > </KEY_ATTR>" },
    };

    // Floating-point values are written in a short form that reads back to the same number: 2.0
    // becomes 2, while 1234567 is not shortened to 1.23457e+06, which is a different value. For
    // booleans only TRUE counts, so 1 reads as FALSE. Raw bytes accept uneven blanks and capital
    // digits and come out in lower case with single blanks.
    for (const auto& c : cases)
    {
        XDSPGenericParameterID id;
        EXPECT_EQ (keyBytesOf (c.element, id), c.bytes) << c.element;
        // The expected element holds the loaded IP and exactly one attribute line, so an unusable
        // attribute must still be written and not dropped.
        EXPECT_EQ (elementOf (id), "\n<GENERIC_CONTROL IP=\"1.2.3.4\">" + juce::String (c.written) + "\n</GENERIC_CONTROL>") << c.element;
    }

    // A long text grows the buffer in one request.
    XDSPGenericParameterID longText;
    keyBytesOf ("<KEY_ATTR T=\"12\" V=\"" + juce::String::repeatedString ("x", 300) + "\"/>", longText);
    EXPECT_EQ (longText.keyAttributes.XgetValueLength (0), 300u);
    EXPECT_GE (longText.keyAttributes.XgetCapacity(), 300u);

    // Numbers are added by their own type, as the protocol descriptions need them.
    XDSPGenericParameterID typed;
    typed.XaddKeyAttr ((unsigned char) 5);
    typed.XaddKeyAttr (-3.5);
    // C++ prefers turning a char pointer into a bool over building a juce::String, so the check
    // for X_STRING makes sure that a plain literal is stored as text.
    typed.XaddKeyAttr ("name");
    EXPECT_EQ (typed.keyAttributes.XgetType (0), X_UINT8);
    EXPECT_EQ (typed.keyAttributes.XgetType (1), X_DOUBLE);
    EXPECT_EQ (typed.keyAttributes.XvalueText (1), "-3.5");
    EXPECT_EQ (typed.keyAttributes.XgetType (2), X_STRING);
}

// A text attribute holds bytes from outside (device replies, files): malformed UTF-8 reads as
// replacement characters, and nothing past the attribute's own bytes is read.
TEST (XGenericParameterIDTest, TextAttributesOfMalformedBytesReadAsReplacementCharacters)
{
    const auto r = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    struct Case { const char* what; std::string bytes; juce::String text; };
    // Each byte of a malformed sequence yields one replacement character, and decoding resumes
    // with the next byte: a three-byte form cut after two bytes gives two of them. In the last row
    // the literal is split because the letter a is a hex digit and would be absorbed by the
    // escape.
    const Case cases[] = {
        { "well formed", "caf\xc3\xa9", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")) },
        { "lead byte at the end", "ab\xc3", "ab" + r },
        { "three-byte form cut short", "x\xe2\x82", "x" + r + r },
        { "overlong form", "\xc0\xafz", r + r + "z" },
        { "surrogate", "\xed\xa0\x80", r + r + r },
        { "lone continuation byte", "\x80q", r + "q" },
        { "four-byte form cut short, then a letter", "\xf0\x9f\x98" "a", r + r + r + "a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XGenericAttributeList list;
        list.XaddAttribute (X_UINT8, "\x07", 1);
        // The length is passed without a terminator, so the reader has to rely on the stored
        // length. The attributes on either side would reveal a wrong start or an overrun.
        list.XaddAttribute (X_STRING, c.bytes.data(), (juce::uint32) c.bytes.size());
        list.XaddAttribute (X_STRING, "\xe2\x82\xac", 3);

        juce::String text;
        ASSERT_TRUE (list.XreadText (1, text));
        EXPECT_EQ (text, c.text);
        EXPECT_EQ (list.XvalueText (1), c.text);
        EXPECT_TRUE (list.XreadText (2, text));
        EXPECT_EQ (text, juce::String::charToString ((juce::juce_wchar) 0x20ac)) << "the next attribute is untouched";
    }
}

TEST (XGenericParameterIDTest, KeysFollowTheKeyAttributesOnly)
{
    using ParameterIDTestSupport::elementOf;
    XDSPGenericParameterID fresh;
    EXPECT_EQ (elementOf (fresh), "\n<GENERIC_CONTROL IP=\"\">\n</GENERIC_CONTROL>");

    XDSPGenericParameterID a, b;
    const unsigned char channel[] = { 1, 2, 3 };

    for (auto* id : { &a, &b })
    {
        id->XaddKeyAttr (channel, 3);
        id->XaddKeyAttr (juce::String ("Default"));
    }

    a.IP = "10.1.2.3";
    b.IP = "10.1.2.4";
    EXPECT_EQ (a.XgenerateProxyKey(), b.XgenerateProxyKey());
    EXPECT_EQ (a.XgenerateParamKey(), b.XgenerateParamKey());
    EXPECT_EQ (a.XgetDevicePhysicalID(), 0x0F0000000A010203ull);
    EXPECT_EQ (b.XgetDevicePhysicalID(), 0x0F0000000A010204ull);
    EXPECT_TRUE (a.XisTheSame (&b));
    EXPECT_FALSE (a.XisTheSameDevice (&b));

    // The hashes of the used key bytes, padding included, as python3 folds them.
    EXPECT_EQ (ImageTestSupport::python ("import hashlib; t=hashlib.md5(bytes.fromhex('010203004465666175 6c7400'.replace(' ',''))).hexdigest(); h=0; g=0\n"
                                         "for c in t: h=(h*31+ord(c))%2**32; g=(g*101+ord(c))%2**64\n"
                                         "print('%08X %016X' % (h, g))"),
               juce::String::formatted ("%08X %016llX", a.XgenerateParamKey(), (unsigned long long) a.XgenerateProxyKey()));

    // A text that is no address counts as 0.0.0.0. The key is regenerated between the change and
    // the check, so that nothing worked out for the earlier address is read.
    a.IP = "no address";
    a.XregenerateProxyKey();
    EXPECT_EQ (a.XgetDevicePhysicalID(), 0x0F00000000000000ull);
    // The number is split into its four bytes, C0 A8 01 05, and written back into IP as
    // 192.168.1.5.
    a.XsetDevicePhysicalID (0xC0A80105);
    EXPECT_EQ (a.IP, "192.168.1.5");
    EXPECT_EQ (a.XgetDevicePhysicalID(), 0x0F000000C0A80105ull);

    // Similar: the same protocol, messages and range.
    a.PROTOCOL = b.PROTOCOL = 3;
    a.READ_MSG_ID = b.READ_MSG_ID = 9;
    EXPECT_TRUE (a.XisSimilarModuleParamType (&b));
    // One differing decimal count is enough to break the similarity, although protocol and
    // messages still match.
    b.DSP_DECIMAL = 1;
    EXPECT_FALSE (a.XisSimilarModuleParamType (&b));
}

TEST (XGenericParameterIDTest, ValuesConvertThroughTheTableOrTheRange)
{
    XDSPGenericParameterID id;
    // Without a table the decimals alone set the scale: two of them mean a factor of 100 in either
    // direction.
    id.DSP_DECIMAL = 2;
    EXPECT_EQ (id.XconvertUIRawToUIString (1234), "12.34");
    EXPECT_EQ (id.XconvertUIDoubleToUIRaw (5.0), 500);
    id.DSP_MAX = 100;
    // The arguments are UI maximum, UI minimum and raw value. With a DSP range of 0 to 100 mapped
    // to 0 to 10, 50 gives 5, and 55 lies at 5.5, halfway, so it goes down to 5.
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 0, 50), "5");
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 0, 55), "5");
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 0, -55), "-5") << "a tie goes toward the UI minimum";
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 0, 56), "6") << "else the nearest";
    id.DSP_MAX = 255;
    // Here 127 of 255 on a scale of 100 is about 49.8, which has to round back to the 50 it was
    // sent for.
    EXPECT_EQ (id.XconvertDSPRawToUIString (100, 0, 127), "50") << "50 is sent as 127";
    id.DSP_MAX = 100;
    // Equal limits would mean dividing by a range of zero, so this case needs an answer of its
    // own.
    id.DSP_MAX = id.DSP_MIN = 7;
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 3, 7), "3") << "an empty range gives the UI minimum";

    XGenericValueTable table;
    const auto element = ParameterIDTestSupport::parseElement ("<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"1\">"
                                                               "<ENTRY DSP=\"10\" UI=\"0\" DS=\"0.3\"/><ENTRY DSP=\"20\" UI=\"1\" DS=\"0.4\"/></VALUE_TABLE>");
    table.XloadXML (element.get());
    id.valueTable = &table;
    // With a table the typed value is cut to the table's one decimal and looked up by its text:
    // 0.45 becomes 0.4 and finds key 1. If no entry matches, the parameter's two decimals apply,
    // so 3.0 gives 300 and 4.355 gives 435.5, rounded to 436.
    EXPECT_EQ (id.XconvertUIDoubleToUIRaw (0.4), 1);
    EXPECT_EQ (id.XconvertUIDoubleToUIRaw (0.45), 1);
    EXPECT_EQ (id.XconvertUIDoubleToUIRaw (3.0), 300) << "no entry: the parameter's own decimals";
    EXPECT_EQ (id.XconvertUIDoubleToUIRaw (4.355), 436) << "rounded on the decimal typed";
    EXPECT_EQ (id.XconvertUIRawToUIString (1), "0.4");
    // Unlike a typed value, a raw UI or DSP value without an entry has no fallback and gives an
    // empty text.
    EXPECT_EQ (id.XconvertUIRawToUIString (5), "");
    // With a table the DSP value 20 is looked up directly, and the UI limits passed in play no
    // part.
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 0, 20), "0.4");
    EXPECT_EQ (id.XconvertDSPRawToUIString (10, 0, 30), "");
}

TEST (XGenericParameterIDTest, EveryTypedValueFindsTheEntryOfItsOwnText)
{
    // Two-decimal tables, the keys cut from their texts and the typed values from the decimals
    // they read as: 0.00 .. 1.00 and the 10,001 values of 0 .. 100 (in binary, 0.29 x 100 is
    // 28.999... and 573 of them landed one key low).
    for (int entries : { 101, 10001 })
    {
        juce::MemoryOutputStream xml;
        xml << "<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"2\">";

        // The texts are put together from whole numbers, so no floating-point rounding gets into
        // the table: entry 5 reads 0.05 and entry 29 reads 0.29. The DSP value is shifted by 1000
        // so that it cannot be mistaken for the UI key.
        for (int n = 0; n < entries; ++n)
            xml << "<ENTRY DSP=\"" << n + 1000 << "\" UI=\"" << n << "\" DS=\"" << juce::String (n / 100) << "."
                << juce::String (n % 100).paddedLeft ('0', 2) << "\"/>";

        xml << "</VALUE_TABLE>";
        XGenericValueTable table;
        const auto element = ParameterIDTestSupport::parseElement (xml.toString());
        table.XloadXML (element.get());
        XDSPGenericParameterID id;
        id.DSP_DECIMAL = 2;
        id.valueTable = &table;
        int found = 0;

        for (int n = 0; n < entries; ++n)
        {
            // The typed value goes through the same text as the entry, so it is the nearest double
            // to that decimal. Multiplying it by 100 and cutting would turn 0.29 into 28.
            const double typed = XUtility::XatofText (juce::String (n / 100) + "." + juce::String (n % 100).paddedLeft ('0', 2));
            found += id.XconvertUIDoubleToUIRaw (typed) == n ? 1 : 0;
        }

        EXPECT_EQ (found, entries);
        EXPECT_EQ (id.XconvertUIDoubleToUIRaw (0.29), 29);
        EXPECT_EQ (id.XconvertUIRawToUIString (29), "0.29");
        // Rounding would give 0.30 and key 30, so this separates cutting from rounding.
        EXPECT_EQ (id.XconvertUIDoubleToUIRaw (0.299), 29) << "digits beyond the table's are cut";
    }
}

TEST (XGenericParameterIDTest, ElementsRoundTripWithMarkupInTheirTexts)
{
    XDSPGenericParameterID id;
    // A fresh parameter writes nothing but IP, so each field set from here on leaves its default
    // and has to appear in the element.
    id.IP = "10.0.0.9\"&<";
    id.PERIODIC_READ = false;
    id.DEVICE_PERM_ID = 7;
    id.PROTOCOL = 900001;
    id.WRITE_MSG_ID = 1;
    id.WRITE_REPLY_ID = 2;
    id.READ_MSG_ID = 3;
    id.READ_REPLY_ID = 4;
    id.DSP_MAX = 10;
    id.DSP_MIN = -10;
    id.DSP_DECIMAL = 1;
    id.DSP_UNIT = "\"&<'>";
    id.XsetParameterDescriptionName ("Zone <A>");
    id.XaddKeyAttr (juce::String ("path/\"x\"&<"));
    const unsigned char raw[] = { 0xDE, 0xAD };
    id.XaddKeyAttr (raw, 2);
    id.XaddDeviceAttr ((unsigned short) 0x1234);
    id.XaddDeviceAttr (juce::String ("<dev>"));

    // The text is compared as a whole, which also fixes the blanks: a key line has one before its
    // closing bracket, a device line has two after its name. Key lines come before device lines,
    // and 0x1234 is written as 4660.
    EXPECT_EQ (ParameterIDTestSupport::elementOf (id),
               "\n<GENERIC_CONTROL IP=\"10.0.0.9&quot;&amp;&lt;\" PERIODIC_READ=\"FALSE\" DEVICE_PERM_ID=\"7\" PROTOCOL=\"900001\""
               " WRITE_MSG_ID=\"1\" WRITE_REPLY_ID=\"2\" READ_MSG_ID=\"3\" READ_REPLY_ID=\"4\" DSP_MAX=\"10\" DSP_MIN=\"-10\""
               " DSP_DECIMAL=\"1\" DSP_UNIT=\"&quot;&amp;&lt;&apos;&gt;\" DESC_NAME=\"Zone &lt;A&gt;\">"
               "\n<KEY_ATTR T=\"12\" V=\"path/&quot;x&quot;&amp;&lt;\" > </KEY_ATTR>\n<KEY_ATTR T=\"1\" V=\"de ad\" > </KEY_ATTR>"
               "\n<DEV_ATTR  T=\"3\" V=\"4660\"> </DEV_ATTR>\n<DEV_ATTR  T=\"12\" V=\"&lt;dev&gt;\"> </DEV_ATTR>\n</GENERIC_CONTROL>");

    ScopedTestFolder folder;
    XDSPGenericParameterID back;
    const auto file = ParameterIDTestSupport::writeAndReload (id, back, folder.child ("Generic.xml"));
    // xmllint has to return the original characters, which shows that the escaping is valid XML
    // and not just readable to this program.
    EXPECT_EQ (xmllintXPath (file, "string(//GENERIC_CONTROL/KEY_ATTR[1]/@V)"), "path/\"x\"&<");
    // Both sides generate their keys before they are compared. The copy further down is compared
    // without such a call.
    id.XgenerateProxyKey();
    back.XgenerateProxyKey();
    EXPECT_TRUE (back.XisTheSame (&id));
    EXPECT_EQ (back.IP, id.IP);
    EXPECT_EQ (back.DSP_UNIT, id.DSP_UNIT);
    EXPECT_EQ (back.PROTOCOL, 900001);
    EXPECT_FALSE (back.PERIODIC_READ);
    EXPECT_EQ (usedBytes (back.deviceAttributes), usedBytes (id.deviceAttributes));
    EXPECT_EQ (back.XgetParameterDescriptionName(), "Zone <A>");

    XDSPGenericParameterID copy;
    copy.XcopyFromIDObject (&back);
    EXPECT_TRUE (copy.XisTheSame (&id));
    EXPECT_EQ (usedBytes (copy.keyAttributes), usedBytes (id.keyAttributes));
    EXPECT_EQ (usedBytes (copy.deviceAttributes), usedBytes (id.deviceAttributes));
    juce::String text;
    // Reading by index on the copy needs types and positions as well as bytes, so this goes
    // further than the dumps above.
    EXPECT_TRUE (copy.XreadKeyAttr (0, text));
    EXPECT_EQ (text, "path/\"x\"&<");
}

TEST (XGenericParameterIDTest, ProtocolDescriptionsFillNewParameterIDs)
{
    XGenericProtocolDescription protocol;
    // The data types use the same numbers as T in a key line: 2 is one byte, 12 text, 1 raw bytes
    // and 3 two bytes. Zone fills its slot of 4 exactly, so no zero byte separates it from the 0a
    // that follows.
    const auto element = ParameterIDTestSupport::parseElement (
        "<DEFINITION><KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" DEFAULT=\"7\"/><KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"12\" DEFAULT=\"Zone\"/>"
        "<KEY_PARAM_ID ID=\"3\" PARAM_ID_D_TYPE=\"1\" DEFAULT=\"0A 0B\"/><DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"3\" DEFAULT=\"4660\"/></DEFINITION>");
    protocol.XloadXML (element.get());

    XDSPGenericParameterID id;
    // These old values are there to be removed; left in place, they would raise the counts and
    // shift the bytes checked below.
    id.XaddKeyAttr (juce::String ("old"));
    id.XaddDeviceAttr (1.0);
    protocol.XinitializeParameterIDData (&id);
    ASSERT_EQ (id.keyAttributes.XgetCount(), 3);
    EXPECT_EQ (usedBytes (id.keyAttributes), "07 00 00 00 5a 6f 6e 65 0a 0b 00 00");
    EXPECT_EQ (id.keyAttributes.XgetType (0), X_UINT8);
    // The device part is set up with the keys: its old attribute gives way to the default.
    ASSERT_EQ (id.deviceAttributes.XgetCount(), 1);
    EXPECT_EQ (usedBytes (id.deviceAttributes), "34 12 00 00");

    // The qualified call picks the base class version, which clears the device attributes alone.
    // The device-only setup then has to restore them without touching the three keys.
    id.XDeviceGenericParameterID::XclearData();
    protocol.XinitializeDeviceParameterIDData (&id);
    EXPECT_EQ (id.keyAttributes.XgetCount(), 3) << "the keys stay";
    EXPECT_EQ (usedBytes (id.deviceAttributes), "34 12 00 00");
    // A null parameter has to be accepted and ignored.
    protocol.XinitializeParameterIDData (nullptr);
}
