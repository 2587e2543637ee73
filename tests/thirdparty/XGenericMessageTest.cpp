#include "definitions/DefinitionsTestSupport.h"
#include "definitions/XGenericProtocolDescription.h"
#include "ids/XGenericParameterID.h"
#include "thirdparty/XGenericMessage.h"

/** Messages read from protocol XML by the description reader, then sent and received. */
class XGenericMessageTest : public DefinitionsFixture
{
protected:
    /** A protocol whose message 1 has the given fields (and proxies). */
    XGenericMessageDescription& message (const juce::String& fields)
    {
        protocols.push_back (std::make_unique<XGenericProtocolDescription>());
        auto element = parse ("<DEFINITION><STRING_TO_INT_TABLE TABLE_ID=\"3\"><ENTRY DSP_STR=\"LOW\" DSP_INT=\"1\"/>"
                              "<ENTRY DSP_STR=\"HIGH\" DSP_INT=\"2\"/></STRING_TO_INT_TABLE><MSG ID=\"1\" NAME=\"Probe\">" + fields
                              + "</MSG></DEFINITION>");
        protocols.back()->XloadXML (element.get());
        return *protocols.back()->messages[1];
    }

    /** The bytes sent for the value (and the parameter's keys), as hex. */
    static juce::String sent (const XGenericMessageDescription& description, const juce::var& value, XDSPGenericParameterID& parameter,
                              int sequence = 0)
    {
        XGenericMessage m (&description);
        juce::var v (value), port;
        EXPECT_TRUE (m.XloadMessageParamID (&parameter, nullptr, v, port, sequence));
        unsigned int length = 0;
        const auto* bytes = m.XgenerateMessageBuffer (length);
        return bytes != nullptr ? hex (bytes, length) : juce::String ("null");
    }

    static juce::String sent (const XGenericMessageDescription& description, const juce::var& value, int decimals = 0)
    {
        XDSPGenericParameterID parameter;
        parameter.DSP_DECIMAL = decimals;
        return sent (description, value, parameter);
    }

    /** Interprets the hex bytes; on a match the value field 0 (through a proxy) as a var. */
    static bool received (const XGenericMessageDescription& description, const juce::String& hexBytes, juce::var& value,
                          int valueField = 0)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (hexBytes);
        XGenericMessage m (&description);

        if (! m.XinterpretMessageBuffer (bytes.getData(), (int) bytes.getSize()))
            return false;

        XGenericProxyParamDescription proxy;
        proxy.VALUE_FIELD = valueField;
        XDSPGenericParameterID parameter;
        return m.XreadMessageProxyParam (&proxy, &parameter, value);
    }

    static juce::String hex (const void* bytes, size_t length) { return juce::String::toHexString (bytes, (int) length, 0); }
    static juce::String hex (const juce::String& text) { return hex (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    std::vector<std::unique_ptr<XGenericProtocolDescription>> protocols;
};

TEST_F (XGenericMessageTest, FieldTypesBothWays)
{
    struct Case { const char* field; juce::var value; int decimals; const char* wire; juce::var readBack; };
    const Case cases[] = {
        { "FIELD_D_TYPE=\"40\"", 1000, 0, "12202a48", 1000 },
        { "FIELD_D_TYPE=\"40\"", 0, 0, "12202020", 0 },
        { "FIELD_D_TYPE=\"40\"", -1, 0, "1220201f", -1 },
        { "FIELD_D_TYPE=\"42\"", 1, 0, "20", 1 },
        { "FIELD_D_TYPE=\"42\"", 16, 0, "2f", 16 },
        { "FIELD_D_TYPE=\"41\"", 33, 0, "41", 33 },
        { "FIELD_D_TYPE=\"11\"", 0x1234, 0, "1234", 0x1234 },
        { "FIELD_D_TYPE=\"11\" BYTE_ORDER_LE=\"TRUE\"", 0x1234, 0, "3412", 0x1234 },
        { "FIELD_D_TYPE=\"15\"", -2, 0, "fffe", -2 },
        { "FIELD_D_TYPE=\"12\"", -1, 0, "ffffffff", -1 },
        { "FIELD_D_TYPE=\"17\" BYTE_ORDER_LE=\"TRUE\"", (juce::int64) -2, 0, "feffffffffffffff", (juce::int64) -2 },
        { "FIELD_D_TYPE=\"18\" VALUE_NUM_DEC=\"2\"", 1234, 2, "4028ae147ae147ae", 1234 },
        { "FIELD_D_TYPE=\"19\" VALUE_NUM_DEC=\"1\"", 15, 1, "3fc00000", 15 },
        { "FIELD_D_TYPE=\"32\" WIDTH=\"6\"", "ab", 0, "226162000022", "\"ab\0\0\"" },
        { "FIELD_D_TYPE=\"31\"", "ab", 0, "27616227", "'ab'" },
        { "FIELD_D_TYPE=\"30\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"", "ab", 0, "61620d", "ab" },
        { "FIELD_D_TYPE=\"30\"", 15, 1, "312e35", "1.5" },
        { "FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"3\"", 2, 0, "48494748", 2 },
        { "FIELD_D_TYPE=\"33\"", 10, 0, "3061", 10 },
        { "FIELD_D_TYPE=\"35\" WIDTH=\"2\" STR_FORMAT=\"%02d\"", 7, 0, "3037", 7 },
        { "FIELD_D_TYPE=\"35\" STR_FORMAT=\"%02d\"", 7, 0, "37", 7 },
        { "FIELD_D_TYPE=\"35\"", -42, 0, "2d3432", -42 },
        { "FIELD_D_TYPE=\"34\" WIDTH=\"4\" STR_FORMAT=\"%.2f\"", 125, 2, "312e3235", 1 },
        { "FIELD_D_TYPE=\"20\"", 5, 0, "54525545", 1 },
        { "FIELD_D_TYPE=\"21\"", 0, 0, "4e4f", 0 },
        { "FIELD_D_TYPE=\"22\"", 1, 0, "4f4e", 1 },
    };

    for (auto& c : cases)
    {
        auto& m = message ("<FIELD ID=\"0\" IS_VALUE=\"TRUE\" " + juce::String (c.field) + "/>");
        EXPECT_EQ (sent (m, c.value, c.decimals), c.wire) << c.field << " " << c.value.toString();

        juce::var value;
        ASSERT_TRUE (received (m, c.wire, value)) << c.field;
        EXPECT_TRUE (value.equalsWithSameType (c.readBack) || value == c.readBack) << c.field << ": " << value.toString();
    }
}

TEST_F (XGenericMessageTest, ReadingsOfReceivedTexts)
{
    struct Case { const char* field; const char* text; juce::var expected; };
    const Case cases[] = {
        { "FIELD_D_TYPE=\"33\"", "0A", 10 }, { "FIELD_D_TYPE=\"33\"", "a", 10 }, { "FIELD_D_TYPE=\"33\"", "x0a", 10 },
        { "FIELD_D_TYPE=\"20\"", "tRuE", 1 }, { "FIELD_D_TYPE=\"20\"", "1", 0 },
        { "FIELD_D_TYPE=\"35\"", "  -12abc", -12 }, { "FIELD_D_TYPE=\"34\" VALUE_NUM_DEC=\"1\"", "-2.55e1x", -255 },
    };

    for (auto& c : cases)
    {
        juce::var value;
        ASSERT_TRUE (received (message ("<FIELD ID=\"0\" " + juce::String (c.field) + "/>"), hex (c.text), value)) << c.text;
        EXPECT_EQ (value, c.expected) << c.field << " " << c.text;
    }

    // The double 0.29 at two decimals is 29 (in binary 0.29 x 100 is 28.999999999999996), -1.15 is -115.
    juce::var value;
    ASSERT_TRUE (received (message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"18\" VALUE_NUM_DEC=\"2\"/>"), "3fd28f5c28f5c28f", value));
    EXPECT_EQ ((int) value, 29);
    ASSERT_TRUE (received (message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"18\" VALUE_NUM_DEC=\"2\"/>"), "bff2666666666666", value));
    EXPECT_EQ ((int) value, -115);

    // An MV number reads the same whatever its first byte.
    ASSERT_TRUE (received (message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"40\"/>"), "99202a48", value));
    EXPECT_EQ ((int) value, 1000);

    // Variable text without a terminator takes the rest; without READ_TERM the terminator is the next field's.
    auto& two = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"2c\"/><FIELD ID=\"1\" FIELD_D_TYPE=\"30\"/>");
    ASSERT_TRUE (received (two, hex ("ab,cd"), value, 1));
    EXPECT_EQ (value.toString(), ",cd");
}

TEST_F (XGenericMessageTest, DecimalValuesComeBackAsTheyWereSentOverWholeRanges)
{
    // Every two-decimal value of -100 .. 100, sent as a double, a float and ASCII text and read
    // back at two decimals, is the value sent; only digits beyond the decimals are cut.
    const char* fields[] = { "FIELD_D_TYPE=\"18\" VALUE_NUM_DEC=\"2\"", "FIELD_D_TYPE=\"19\" VALUE_NUM_DEC=\"2\"",
                             "FIELD_D_TYPE=\"34\" VALUE_NUM_DEC=\"2\"" };

    for (auto* field : fields)
    {
        auto& m = message ("<FIELD ID=\"0\" IS_VALUE=\"TRUE\" " + juce::String (field) + "/>");
        int same = 0;

        for (int n = -10000; n <= 10000; ++n)
        {
            juce::var value;
            same += received (m, sent (m, n, 2), value) && (int) value == n ? 1 : 0;
        }

        EXPECT_EQ (same, 20001) << field;
    }

    // Numbers beyond the decimals are cut, not rounded: 0.459 at one decimal is 4.
    juce::var value;
    ASSERT_TRUE (received (message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"34\" VALUE_NUM_DEC=\"1\"/>"), hex ("0.459"), value));
    EXPECT_EQ ((int) value, 4);

    // Number texts keep every digit the value has: 1234567 with 3 decimals is 1234.567.
    auto& text = message ("<FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"30\"/>");
    EXPECT_EQ (sent (text, 1234567, 3), hex ("1234.567"));
    EXPECT_EQ (sent (text, 15, 1), hex ("1.5"));
    EXPECT_EQ (sent (text, 100000, 0), hex ("100000"));
    auto& ascii = message ("<FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"34\"/>");
    EXPECT_EQ (sent (ascii, 1234567, 3), hex ("1234.567"));
    EXPECT_EQ (sent (ascii, 1234567, 0), hex ("1234567"));
}

TEST_F (XGenericMessageTest, ChecksumsAreWrittenAndChecked)
{
    const juce::String digits ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" WIDTH=\"9\" DEFINED_V=\"123456789\" CS_REQ=\"TRUE\" CS_TYPE=\"2\"/>");
    const juce::String bytes ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"3\" DEFINED_V=\"01 02 ff\" CS_REQ=\"TRUE\" CS_TYPE=\"0\"/>");

    struct Case { juce::String fields; juce::var value; const char* wire; int checksumWidth; };
    const Case cases[] = {
        { digits + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"2\"/>", 0, "313233343536373839bb3d", 2 },
        { digits + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"2\" BYTE_ORDER_LE=\"TRUE\"/>", 0, "3132333435363738393dbb", 2 },
        { bytes + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"0\"/>", 0, "0102ff0102", 2 },
        { bytes + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"1\" CS_TYPE=\"1\"/>", 0, "0102ff22", 1 },
        // Key 5, value 0x0102, XOR over both: 05 01 02 06.
        { "<FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
          "<FIELD ID=\"1\" FIELD_D_TYPE=\"15\" IS_VALUE=\"TRUE\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
          "<FIELD ID=\"2\" FIELD_D_TYPE=\"100\" WIDTH=\"1\" CS_TYPE=\"3\"/>", 0x0102, "05010206", 1 },
    };

    for (auto& c : cases)
    {
        auto& m = message (c.fields);
        XDSPGenericParameterID parameter;
        parameter.XaddKeyAttr ((unsigned char) 5);
        EXPECT_EQ (sent (m, c.value, parameter), c.wire) << c.fields;

        juce::MemoryBlock wire;
        wire.loadFromHexString (c.wire);
        XGenericMessage reader (&m);
        EXPECT_TRUE (reader.XinterpretMessageBuffer (wire.getData(), (int) wire.getSize())) << c.wire;

        // One covered byte changed: the check fails. Cut before the checksum: the fields decoded so far decide.
        auto* first = static_cast<juce::uint8*> (wire.getData());
        first[0] ^= 0x04;
        EXPECT_FALSE (reader.XinterpretMessageBuffer (wire.getData(), (int) wire.getSize())) << c.wire;
        first[0] ^= 0x04;
        EXPECT_TRUE (reader.XinterpretMessageBuffer (wire.getData(), (int) wire.getSize() - c.checksumWidth)) << c.wire;
    }
}

TEST_F (XGenericMessageTest, LoadingTakesKeysSequencesAndProxyValuesInOrder)
{
    // Key beats value; two sequence numbers; proxy values one per field until a null entry.
    auto& m = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" IS_VALUE=\"TRUE\" PARAM_NUM=\"0\"/>"
                       "<FIELD ID=\"1\" FIELD_D_TYPE=\"10\" IS_SEQUENCE_NUMBER=\"TRUE\"/>"
                       "<FIELD ID=\"2\" FIELD_D_TYPE=\"10\" IS_SEQUENCE_NUMBER=\"TRUE\"/>"
                       "<FIELD ID=\"3\" FIELD_D_TYPE=\"10\" IS_PROXY=\"TRUE\"/>"
                       "<FIELD ID=\"4\" FIELD_D_TYPE=\"10\" IS_PROXY=\"TRUE\"/>"
                       "<FIELD ID=\"5\" FIELD_D_TYPE=\"10\" IS_PROXY=\"TRUE\"/>"
                       "<FIELD ID=\"6\" FIELD_D_TYPE=\"42\" IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\"/>"
                       "<FIELD ID=\"7\" FIELD_D_TYPE=\"11\" IS_DYNAMIC_UDP_PORT=\"TRUE\"/>");
    XDSPGenericParameterID parameter;
    parameter.XaddKeyAttr ((unsigned char) 9);
    parameter.XaddDeviceAttr ((unsigned char) 3);

    juce::var a (0x11), c (0x33), value (0x77), port (0x1F90);
    juce::Array<juce::var*> proxies { &a, nullptr, &c };
    int sequence = 7;
    XGenericMessage out (&m);
    ASSERT_TRUE (out.XloadMessageParamID (&parameter, &proxies, value, port, sequence));
    unsigned int length = 0;
    const auto* bytes = out.XgenerateMessageBuffer (length);
    EXPECT_EQ (hex (bytes, length), "09" "0708" "11" "0000" "22" "1f90");
    EXPECT_EQ (sequence, 9);

    // Null description or parameter: logged false.
    juce::var none;
    EXPECT_FALSE (out.XloadMessageParamID (nullptr, nullptr, none, none, sequence));
    XGenericMessage empty (nullptr);
    EXPECT_EQ (empty.XgenerateMessageBuffer (length), nullptr);
    EXPECT_EQ (length, 0u);
    EXPECT_FALSE (empty.XinterpretMessageBuffer (bytes, 2));
    EXPECT_EQ (countLog ("XGenericMessage::XloadMessageParamID: Null messsage description"), 1);
}

TEST_F (XGenericMessageTest, ReceivingValidatesAndTransfersIntoTheParameter)
{
    auto& m = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"4\" DEFINED_V=\"aa\" VALIDATE=\"TRUE\"/>"
                       "<FIELD ID=\"1\" FIELD_D_TYPE=\"11\" DEFINED_V=\"4660\" VALIDATE=\"TRUE\" BYTE_ORDER_LE=\"TRUE\"/>"
                       "<FIELD ID=\"2\" FIELD_D_TYPE=\"10\"/>"
                       "<FIELD ID=\"3\" FIELD_D_TYPE=\"10\"/>"
                       "<FIELD ID=\"4\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"/>"
                       "<FIELD ID=\"5\" FIELD_D_TYPE=\"42\"/>");

    struct Case { const char* wire; bool match; };
    const Case cases[] = {
        { "aa0000003412" "05" "a5" "6c6f770d" "22", true },
        { "aa0000013412", false },        // the header differs past the defined bytes (zero-padded)
        { "aa0000001234", false },        // the number's wire order
        { "aa000000", true },             // cut after the header: the fields decoded so far
        { "aa00", false },                // a fixed field longer than what remains
        { "", true },
    };

    for (auto& c : cases)
    {
        juce::MemoryBlock wire;
        wire.loadFromHexString (c.wire);
        XGenericMessage reader (&m);
        EXPECT_EQ (reader.XinterpretMessageBuffer (wire.getData(), (int) wire.getSize()), c.match) << c.wire;
    }

    juce::MemoryBlock wire;
    wire.loadFromHexString (cases[0].wire);
    XGenericMessage reader (&m);
    ASSERT_TRUE (reader.XinterpretMessageBuffer (wire.getData(), (int) wire.getSize()));

    // Keys: a uint8 into a 16-bit attribute stays; a uint8 into a uint8 attribute, text and a hard-coded binary key.
    XDSPGenericParameterID parameter;
    parameter.XaddKeyAttr ((unsigned short) 0x4242);
    parameter.XaddKeyAttr ((unsigned char) 0);
    parameter.XaddKeyAttr (juce::String ("xxxxx"));
    parameter.XaddKeyAttr ((int) 0);
    const unsigned char old[2] = { 0, 0 };
    parameter.XaddKeyAttr (old, 2);

    XGenericProxyParamDescription proxy;
    proxy.KEY_FIELDS = { 2, 2, 4, 5, -1, 99 };
    proxy.VALUE_FIELD = 3;
    proxy.VALUE_BIT_MASK = 0xF0;
    proxy.VALUE_BIT_SHIFT = 4;
    proxy.keyNumbers.add (4);
    const unsigned char hard[3] = { 1, 2, 3 };
    proxy.values.add (juce::MemoryBlock (hard, 3));
    proxy.widths.add (3);
    proxy.dataTypes.add (X_FIELD_BINARY);

    juce::var value;
    ASSERT_TRUE (reader.XreadMessageProxyParam (&proxy, &parameter, value));
    EXPECT_EQ ((int) value, 10);   // 0xA5 & 0xF0 >> 4
    EXPECT_EQ (parameter.keyAttributes.XvalueText (0), "16962");
    EXPECT_EQ (parameter.keyAttributes.XvalueText (1), "5");
    EXPECT_EQ (parameter.keyAttributes.XvalueText (2), "low");
    EXPECT_EQ (parameter.keyAttributes.XvalueText (3), "3");   // device number 2 + 1
    EXPECT_EQ (parameter.keyAttributes.XvalueText (4), "01 02 03");
    EXPECT_FALSE (reader.XreadMessageProxyParam (nullptr, &parameter, value));
}

TEST_F (XGenericMessageTest, BytesStillWantedFollowTheFieldsUntilTheMessageIsWholeOrCannotBeIt)
{
    // A reader without a frame asks how many more bytes the message wants: at least the rest of
    // the field being read (1 for a terminator still to come) and the fewest the fields after it
    // take; 0 once whole (then it reads as the message) or once it cannot be the message (then
    // it does not).
    auto& header = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"4\" DEFINED_V=\"aa bb cc dd\" VALIDATE=\"TRUE\"/>"
                            "<FIELD ID=\"1\" FIELD_D_TYPE=\"11\"/>"
                            "<FIELD ID=\"2\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"/>");
    auto& endsWithBytes = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" WIDTH=\"3\" DEFINED_V=\"VAL\" VALIDATE=\"TRUE\"/>"
                                   "<FIELD ID=\"1\" FIELD_D_TYPE=\"35\"/>");
    auto& leftForNext = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"3b\"/>"
                                 "<FIELD ID=\"1\" FIELD_D_TYPE=\"30\" WIDTH=\"1\" DEFINED_V=\";\" VALIDATE=\"TRUE\"/>"
                                 "<FIELD ID=\"2\" FIELD_D_TYPE=\"10\"/>");
    auto& greeting = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" DEFINED_V=\"HELLO\" VALIDATE=\"TRUE\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"/>");
    auto& number = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"35\" DEFINED_V=\"25\" VALIDATE=\"TRUE\" TERM_BYTE=\"3b\" READ_TERM=\"TRUE\"/>"
                            "<FIELD ID=\"1\" FIELD_D_TYPE=\"10\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
                            "<FIELD ID=\"2\" FIELD_D_TYPE=\"100\" WIDTH=\"1\" CS_TYPE=\"3\"/>");
    auto& tooWide = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"2000\"/>");
    auto& longText = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"/>");

    const auto text = [] (const char* t) { return hex (juce::String (t)); };
    struct Case { XGenericMessageDescription* message; juce::String wire; int wanted; bool reads; };
    const Case cases[] = {
        { &header, "", 7, false },                          // header, number, the text's terminator
        { &header, "aabb", 5, false },
        { &header, "aaff", 0, false },                      // the header differs before it is whole
        { &header, "ee", 0, false },
        { &header, "aabbccdd", 3, false },
        { &header, "aabbccdd00", 2, false },
        { &header, "aabbccdd0001", 1, false },              // the text and its terminator still to come
        { &header, "aabbccdd0001" "6869", 1, false },
        { &header, "aabbccdd0001" "68690d", 0, true },      // whole
        { &header, "aabbccdd0001" "68690d" "ffff", 0, true }, // and more: the fields decide
        { &endsWithBytes, text ("VA"), 1, false },
        { &endsWithBytes, text ("VX"), 0, false },
        { &endsWithBytes, text ("VAL"), 0, true },          // a last text without a terminator of its own ends with the bytes
        { &endsWithBytes, text ("VAL25"), 0, true },
        { &leftForNext, text ("ab"), 2, false },            // fields that take bytes follow: the terminator must come
        { &leftForNext, text ("ab;"), 1, false },           // the terminator is the next field's; the byte after it to come
        { &leftForNext, text ("ab;") + "07", 0, true },
        { &greeting, text ("HEL"), 1, false },              // a validated text that may still become its value
        { &greeting, text ("HEX"), 0, false },
        { &greeting, text ("HELLOS"), 0, false },           // longer than its value
        { &greeting, text ("HELLO"), 1, false },
        { &greeting, text ("HELLO\r"), 0, true },
        { &number, text ("2"), 3, false },                  // a word is compared once whole
        { &number, text ("25;"), 2, false },                // the byte and its checksum
        { &number, text ("25;") + "05", 1, false },
        { &number, text ("25;") + "0505", 0, true },
        { &number, text ("25;") + "0506", 0, false },       // whole, the checksum wrong
        { &number, text ("26;"), 0, false },
        { &tooWide, "00", 0, false },                         // more than the codec holds: never this message
        { &longText, hex (juce::String::repeatedString ("x", 1024)), 1, false },
        { &longText, hex (juce::String::repeatedString ("x", 1025)), 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("case " + std::to_string (&c - cases));
        juce::MemoryBlock wire;
        wire.loadFromHexString (c.wire);
        XGenericMessage reader (c.message);
        EXPECT_EQ (reader.XbytesStillWanted (wire.getData(), (int) wire.getSize()), c.wanted) << c.wire.substring (0, 40);

        if (c.wanted == 0)
            EXPECT_EQ (reader.XinterpretMessageBuffer (wire.getData(), (int) wire.getSize()), c.reads) << c.wire.substring (0, 40);
    }

    // Without a description nothing is wanted; asking logs nothing.
    XGenericMessage none (nullptr);
    EXPECT_EQ (none.XbytesStillWanted ("ab", 2), 0);
    EXPECT_EQ (countLog ("exceeds 1024 bytes"), 1) << "only the interpretation of the text past the codec's limit";
}

TEST_F (XGenericMessageTest, OversizedMessagesAndFormatsAreRefusedNamingTheMessage)
{
    // A field width beyond the wire buffer: no message, an error naming it.
    EXPECT_EQ (sent (message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"2000\"/>"), 0), "null");
    EXPECT_EQ (countLog ("XGenericMessage::XgenerateMessageBuffer: Message \"Probe\" (ID 1) exceeds 1024 bytes. Aborted!"), 1);

    // Held values beyond the value buffer fail the load.
    auto& texts = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" IS_VALUE=\"TRUE\"/><FIELD ID=\"1\" FIELD_D_TYPE=\"30\" IS_VALUE=\"TRUE\"/>");
    XGenericMessage m (&texts);
    XDSPGenericParameterID parameter;
    juce::var big (juce::String::repeatedString ("x", 800)), port;
    int sequence = 0;
    EXPECT_FALSE (m.XloadMessageParamID (&parameter, nullptr, big, port, sequence));
    EXPECT_EQ (countLog ("XGenericMessage::XloadMessageParamID: Message \"Probe\" (ID 1) exceeds 1024 bytes. Aborted!"), 1);

    // One value longer than the buffer, as the value, a key or a proxy value: the load fails
    // naming the message, where it used to send the first 1024 bytes as if they were the value.
    auto& one = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" IS_VALUE=\"TRUE\"/>");
    auto& key = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>");
    auto& proxied = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" IS_PROXY=\"TRUE\"/>");
    const auto longText = juce::String::repeatedString ("y", 1025);
    juce::MemoryBlock longBytes (1500, true);
    XDSPGenericParameterID keyed;
    keyed.XaddKeyAttr (static_cast<const unsigned char*> (longBytes.getData()), (juce::uint32) longBytes.getSize());

    for (int limit : { 1024, 1025 })
    {
        juce::var text (juce::String::repeatedString ("y", limit));
        XGenericMessage single (&one);
        EXPECT_EQ (single.XloadMessageParamID (&parameter, nullptr, text, port, sequence), limit == 1024) << limit;
    }

    XGenericMessage byKey (&key), byProxy (&proxied);
    juce::var proxyValue (longText), none;
    juce::Array<juce::var*> proxyValues { &proxyValue };
    EXPECT_FALSE (byKey.XloadMessageParamID (&keyed, nullptr, none, port, sequence));
    EXPECT_FALSE (byProxy.XloadMessageParamID (&parameter, &proxyValues, none, port, sequence));
    EXPECT_EQ (countLog ("XGenericMessage::XloadMessageParamID: Message \"Probe\" (ID 1) exceeds 1024 bytes. Aborted!"), 4);

    // A received text beyond 1024 bytes ends the match; nothing is read past the data.
    juce::MemoryBlock long_ (3000, true);
    long_.fillWith (0x41);
    XGenericMessage reader (&message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"30\"/>"));
    EXPECT_FALSE (reader.XinterpretMessageBuffer (long_.getData(), 3000));

    // WIDTH absent on a binary field: no bytes either way.
    EXPECT_EQ (sent (message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" DEFINED_V=\"01\"/><FIELD ID=\"1\" FIELD_D_TYPE=\"10\" IS_VALUE=\"TRUE\"/>"), 7), "07");

    // A format that is not one conversion of the field's kind sends the number text, logged once.
    for (auto* format : { "%s", "%d%d", "%n", "%ld", "%5.1f", "%%d" })
    {
        auto& f = message ("<FIELD ID=\"0\" FIELD_D_TYPE=\"35\" WIDTH=\"4\" IS_VALUE=\"TRUE\" STR_FORMAT=\"" + juce::String (format) + "\"/>");
        EXPECT_EQ (sent (f, 7), "37") << format;
    }

    EXPECT_EQ (countLog ("XGenericMessage::XgenerateMessageBuffer: Refused STR_FORMAT"), 6);
}

TEST_F (XGenericMessageTest, AParameterSetUpFromItsProtocolSendsTheDeviceDefault)
{
    XGenericProtocolDescription protocol;
    const auto element = parse ("<DEFINITION><KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" DEFAULT=\"4\"/>"
                                "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" DEFAULT=\"9\"/>"
                                "<MSG ID=\"1\" NAME=\"Probe\"><FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>"
                                "<FIELD ID=\"1\" FIELD_D_TYPE=\"10\" IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\"/></MSG></DEFINITION>");
    protocol.XloadXML (element.get());

    XDSPGenericParameterID parameter;
    protocol.XinitializeParameterIDData (&parameter);
    EXPECT_EQ (sent (*protocol.messages[1], 0, parameter), "0409");
}
