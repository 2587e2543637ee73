/*
 * Loads protocol descriptions from XML text and checks both the resulting objects and the exact
 * text they write back. The usual path is to parse an element, load it, look at its fields and
 * links, write it again and compare, in places with a second load of the written text. A bare
 * description writes its attributes, the closing bracket and its children, so the tag name and the
 * end tag come from whoever embeds it. Later tests cover the definition that wraps a description,
 * the parameter ID entries and the data type labels of the builder.
 */
#include "definitions/DefinitionsTestSupport.h"
#include "definitions/XGUIBuilderMessageField.h"
#include "ids/XGenericParameterID.h"

class XGenericProtocolDescriptionTest : public DefinitionsFixture
{
protected:
    // The parsed element is gone once this returns, so the tests see a description that has to
    // stand without its XML.
    std::unique_ptr<XGenericProtocolDescription> read (const juce::String& text)
    {
        auto description = std::make_unique<XGenericProtocolDescription>();
        auto element = parse (text);
        description->XloadXML (element.get());
        return description;
    }

    static juce::String written (const XGenericProtocolDescription& description)
    {
        juce::MemoryOutputStream stream;
        // A failed write is recorded here but does not end the helper; whatever was written up to
        // then is still returned for the comparison.
        EXPECT_TRUE (description.XupdateXML (&stream));
        return stream.toString();
    }

    // toHexString puts a blank between the bytes and uses small letters, so the bytes 0x0D 0x0A
    // come out as "0d 0a".
    static juce::String bytes (const juce::MemoryBlock& block) { return juce::String::toHexString (block.getData(), (int) block.getSize()); }
};

TEST_F (XGenericProtocolDescriptionTest, SettingsAndByteLists)
{
    // Loading does not keep the constructor's values for absent attributes: FRAME_TYPE goes from 4
    // to 0 and LENGTH_START from -1 to 0.
    auto empty = read ("<DEFINITION/>");
    EXPECT_EQ (empty->TRANSPORT, 0);
    EXPECT_EQ (empty->FRAME_TYPE, 0);
    EXPECT_FALSE (empty->TCP_KEEP);
    EXPECT_EQ (empty->LENGTH_START, 0);
    EXPECT_EQ (XGenericProtocolDescription().FRAME_TYPE, 4);
    EXPECT_EQ (XGenericProtocolDescription().LENGTH_START, -1);
    // The flag needs the value TRUE in capitals under the exact attribute name. Here that name
    // holds "true", and the small-letter twin holding "TRUE" does not turn the flag on.
    EXPECT_FALSE (read ("<DEFINITION TCP_KEEP=\"true\" tcp_keep=\"TRUE\"/>")->TCP_KEEP);

    struct Case { const char* value; const char* expected; };
    // Bytes are hexadecimal, parted by blanks, with or without 0x. Text that is no number still
    // gives one byte, 00, and a double blank adds none. Ten bytes are the limit: with an eleventh
    // the list ends up empty instead of being cut to ten.
    const Case cases[] = { { "7e", "7e" }, { "0d 0a", "0d 0a" }, { "0x02", "02" }, { "zz", "00" }, { "7E  0x7e", "7e 7e" },
                           { "01 02 03 04 05 06 07 08 09 0a", "01 02 03 04 05 06 07 08 09 0a" },
                           { "01 02 03 04 05 06 07 08 09 0a 0b", "" } };

    for (auto& c : cases)
        EXPECT_EQ (bytes (read ("<DEFINITION STOP_BYTES=\"" + juce::String (c.value) + "\"/>")->STOP_BYTES), c.expected) << c.value;

    // A byte above 0xFF ends the load: nothing after it is read.
    auto cut = read ("<DEFINITION START_BYTES=\"02\" STOP_BYTES=\"1FF\" LENGTH_START=\"9\"><MSG ID=\"1\"/><VALUE_TABLE TABLE_ID=\"0\"/></DEFINITION>");
    EXPECT_EQ (bytes (cut->START_BYTES), "02");
    EXPECT_EQ (cut->STOP_BYTES.getSize(), 0u);
    // The value is -1 from the constructor, not the 9 in the text and not the 0 of an absent
    // attribute, which shows that the load stopped before reaching it. 1FF is 511, too large for a
    // byte.
    EXPECT_EQ (cut->LENGTH_START, -1);
    EXPECT_EQ (cut->messages.size(), 0);
    EXPECT_EQ (cut->valueTables.size(), 0);
}

TEST_F (XGenericProtocolDescriptionTest, ChildrenResolveWhateverTheirOrder)
{
    // References come before the things they name: the start and periodic messages precede the
    // messages, and field 0 precedes string table 3. Links therefore cannot depend on the order of
    // the elements. Element names also load in small letters, as msg and tcp_periodic_message
    // show.
    auto d = read (
        "<DEFINITION REMOTE_PORT=\"10001\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" PROCESS_MESSAGE_ID_LIST=\"5  7 99 7\">"
        "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"5\"/><ANY MESSAGE_ID=\"42\"/></TCP_START_MESSAGE>"
        "<tcp_periodic_message><OUT_MESSAGE MESSAGE_ID=\"7\" PERIODIC_TIME=\"5000\" MSG_SEND_GAP=\"100\"/></tcp_periodic_message>"
        "<msg ID=\"5\" DESC=\"Five\" IN_OUT=\"1\"><FIELD ID=\"0\" FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"3\"/></msg>"
        "<MSG ID=\"7\" DESC=\"Seven\" IN_OUT=\"1\" LOOKUP_TABLE=\"0\"/>"
        "<MSG ID=\"5\" DESC=\"again\"/><MSG DESC=\"no id\"/>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"3\"><ENTRY DSP_STR=\"LOW\" DSP_INT=\"1\"/><ENTRY DSP_STR=\"HIGH\" DSP_INT=\"2\"/>"
        "<ENTRY DSP_STR=\"low\" DSP_INT=\"3\"/><ENTRY DSP_STR=\"OTHER\" DSP_INT=\"2\"/><ENTRY DSP_STR=\"\" DSP_INT=\"9\"/></STRING_TO_INT_TABLE>"
        "<VALUE_TABLE TABLE_ID=\"0\" NUM_DECIMAL=\"9\"><ENTRY DSP=\"0\" UI=\"0\" DS=\"Off\"/><ENTRY DSP=\"1\" UI=\"1\" DS=\"On\"/>"
        "<ENTRY DSP=\"1\" UI=\"2\"/></VALUE_TABLE>"
        "<VALUE_TABLE TABLE_ID=\"0\"/><VALUE_TABLE/>"
        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Name\"/><KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"0\"/>"
        "<KEY_PARAM_ID ID=\"4\" NAME=\"Twice\"/><KEY_PARAM_ID ID=\"-5\"/><KEY_PARAM_ID ID=\"abc\"/><KEY_PARAM_ID NAME=\"none\"/>"
        "</DEFINITION>");

    ASSERT_EQ (d->messages.size(), 2);
    // The first message with an ID wins; the later one described as "again" does not replace it.
    EXPECT_EQ (d->messages[5]->DESC, "Five");
    EXPECT_EQ (d->messages[5]->fields[0]->stringLookupTable, d->stringTables[3]);
    // The list "5  7 99 7" becomes 5, 7, 7. The unknown 99 and the gap between the two blanks
    // leave no entry, while the repeated 7 is kept.
    ASSERT_EQ (d->processMessages.size(), 3);
    EXPECT_EQ (d->processMessages[2], d->messages[7]);
    ASSERT_EQ (d->tcpStartMessages.size(), 2);
    EXPECT_EQ (d->tcpStartMessages[0]->message, d->messages[5]);
    // An entry naming an unknown message stays in the list with a null message, unlike in the
    // process list, so users of these entries must expect null. The child's own tag name does not
    // matter: ANY is taken like OUT_MESSAGE.
    EXPECT_EQ (d->tcpStartMessages[1]->message, nullptr);
    EXPECT_EQ (d->tcpPeriodicMessages[0]->PERIODIC_TIME, 5000);
    EXPECT_EQ (d->tcpPeriodicMessages[0]->MSG_START_OFFSET, -1);
    EXPECT_EQ (d->keyParameterIDs.size(), 3);
    EXPECT_EQ (d->deviceParameterIDs.size(), 1);
    // The 9 in the text is above what the table takes and ends up as 4, which is also what gets
    // written back.
    EXPECT_EQ (d->valueTables[0]->NUM_DECIMAL, 4);
    // DSP value 1 appears twice. The first entry keeps its text "On", but the second still adds
    // its own way back, so UI 2 leads to DSP 1 as well.
    EXPECT_EQ (d->valueTables[0]->dspToText[1], "On");
    EXPECT_EQ (d->valueTables[0]->uiToDSP[2], 1);
    EXPECT_EQ (d->valueTables[0]->numberToUI[0][0], 0);
    // OTHER is a new text, yet it is refused because its value 2 already belongs to HIGH; the log
    // line below names both.
    EXPECT_EQ (d->stringTables[3]->valueToText.size(), 3);
    EXPECT_EQ (countLog ("XGenericProtocolDescription->XloadXML: Duplicate message ID :5"), 1);
    // There is no other message 0 here. A message without an ID reads as 0 and is turned away with
    // the same log line as a repeated one.
    EXPECT_EQ (countLog ("XGenericProtocolDescription->XloadXML: Duplicate message ID :0"), 1);
    EXPECT_EQ (countLog ("XGenericProtocolDescription->XloadXML: Duplicate value lookup table ID :0"), 1);
    // For value tables 0 is a usable ID, so a missing TABLE_ID reads as -1 and is reported under
    // that number.
    EXPECT_EQ (countLog ("XGenericProtocolDescription->XloadXML: Duplicate value lookup table ID :-1"), 1);
    EXPECT_EQ (countLog ("XGenericValueTable::XloadXML: Duplicate table entry:1"), 1);
    EXPECT_EQ (countLog ("XGenericStringToValueTable::XloadXML: Duplicate table entry:OTHER : 2"), 1);

    // Written and read back (xmllint reads the written element too).
    const auto text = written (*d);
    EXPECT_TRUE (text.startsWith (" REMOTE_PORT=\"10001\" TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" PROCESS_MESSAGE_ID_LIST=\""));
    // MSG_START_OFFSET still holds -1, the value for an absent attribute, and is left out. The
    // element name comes back in capitals although it was read in small letters.
    EXPECT_TRUE (text.contains ("\n<TCP_PERIODIC_MESSAGE>\n<OUT_MESSAGE MESSAGE_ID=\"7\" PERIODIC_TIME=\"5000\" MSG_SEND_GAP=\"100\"></OUT_MESSAGE>\n</TCP_PERIODIC_MESSAGE>"));
    EXPECT_TRUE (text.contains ("\n<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"0\"></KEY_PARAM_ID>"));
    EXPECT_TRUE (text.contains ("<VALUE_TABLE TABLE_ID=\"0\" NUM_DECIMAL=\"4\">\n<ENTRY DSP=\"0\" UI=\"0\" DS=\"Off\"></ENTRY>\n<ENTRY DSP=\"1\" UI=\"1\" DS=\"On\"></ENTRY>"));
    const auto file = folder.child ("protocol.xml");
    // The description's text begins with its attributes, so the tag name and the end tag are added
    // here to make a whole document.
    file.replaceWithText ("<DEFINITION" + text + "\n</DEFINITION>");
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "count(//MSG)"), "2");

    auto again = read (file.loadFileAsString());
    EXPECT_EQ (written (*again), text);
    // The first load kept 7 twice and had three entries. Writing names it once, so the reloaded
    // list has two, and the text stays the same from then on.
    EXPECT_EQ (again->processMessages.size(), 2);
}

TEST_F (XGenericProtocolDescriptionTest, WrittenFormFollowsTheTransportAndFrame)
{
    auto udp = read ("<DEFINITION TRANSPORT=\"1\" TCP_KEEP=\"TRUE\" NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"0\" FRAME_TYPE=\"4\" STOP_BYTES=\"0d\" "
                     "FIXED_LENGTH=\"9\" MV_SPECIAL_HANDLE=\"TRUE\"><UDP_PERIODIC_MESSAGE><OUT_MESSAGE/></UDP_PERIODIC_MESSAGE></DEFINITION>");
    // What gets written depends on the settings in force. With transport 1 and frame type 4, the
    // TCP_KEEP, STOP_BYTES and FIXED_LENGTH given above do not come back, so loading and saving
    // drops them. The two UDP ports are written even when they are 0.
    EXPECT_EQ (written (*udp), " REMOTE_PORT=\"0\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"0\" UDP_SERVER_PORT=\"0\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"4\""
                               " MV_SPECIAL_HANDLE=\"TRUE\">\n<UDP_PERIODIC_MESSAGE>\n<OUT_MESSAGE></OUT_MESSAGE>\n</UDP_PERIODIC_MESSAGE>");

    auto framed = read ("<DEFINITION FRAME_TYPE=\"1\" START_BYTES=\"02\" STOP_BYTES=\"03 0a\"/>");
    EXPECT_EQ (written (*framed), " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"1\" START_BYTES=\"02\" STOP_BYTES=\"03 0a\">");

    // The first attribute with its leading blank takes 16 characters and fits into 20. The next,
    // TRANSPORT, needs 14 more and does not fit, so writing stops there and reports failure
    // without leaving half an attribute.
    LimitedOutputStream limited (20);
    EXPECT_FALSE (framed->XupdateXML (&limited));
    EXPECT_EQ (limited.text(), " REMOTE_PORT=\"0\"");
}

TEST_F (XGenericProtocolDescriptionTest, FieldsProxiesAndDefinedValues)
{
    auto d = read (
        "<DEFINITION><MSG ID=\"1\" NAME=\"N&amp;\" DESC=\"D\">"
        "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" DEFINED_V=\"0A 30 32 33\"/>"
        "<FIELD ID=\"1\" DEFINED_V=\"99\"/>"
        "<FIELD ID=\"2\" FIELD_D_TYPE=\"20\" DEFINED_V=\"true\" IS_KEY=\"true\"/>"
        "<FIELD ID=\"3\" FIELD_D_TYPE=\"33\" DEFINED_V=\"12\" PARAM_NUM=\"300\" IS_KEY=\"TRUE\" TERM_BYTE=\"0D\" READ_TERM=\"TRUE\"/>"
        "<FIELD ID=\"4\" FIELD_D_TYPE=\"30\" WIDTH=\"0\" TERM_BYTE=\"0D\" WRITE_TERM=\"TRUE\" STR_FORMAT=\"%02d\"/>"
        "<FIELD ID=\"5\" FIELD_D_TYPE=\"30\" WIDTH=\"4\" TERM_BYTE=\"0D\" IS_PROXY=\"TRUE\">"
        "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"00\" VALUE_WIDTH=\"2\"/>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"PresetInfo\" VALUE_WIDTH=\"10\"/>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"-1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\"/></FIELD_PROXY>"
        "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"9\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"09\"/></FIELD_PROXY></FIELD>"
        "<FIELD ID=\"6\" FIELD_D_TYPE=\"100\" CS_TYPE=\"2\" WIDTH=\"2\"/>"
        "<PROCESS_PROXY ID=\"7\" KEY_FIELDS=\"1 -1  3\" VALUE_FIELD=\"2\" CREATE_PROXY_IF_NEEDED=\"TRUE\" VALUE_BIT_MASK=\"0x01\">"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"leveli\" VALUE_WIDTH=\"3\"/></PROCESS_PROXY>"
        "</MSG></DEFINITION>");

    auto* message = d->messages[1];
    ASSERT_NE (message, nullptr);
    // The PROCESS_PROXY child is not counted as a field; it goes to processingProxies.
    ASSERT_EQ (message->fields.size(), 7);
    auto& f = message->fields;
    EXPECT_EQ (bytes (f[0]->definedValue), "0a 30 32 33");
    EXPECT_TRUE (f[0]->definedValueFlag);
    // A field without FIELD_D_TYPE gets 1000, and with that type its DEFINED_V of "99" is
    // discarded, text included.
    EXPECT_EQ (f[1]->FIELD_D_TYPE, 1000);
    EXPECT_FALSE (f[1]->definedValueFlag);
    EXPECT_TRUE (f[1]->DEFINED_V.isEmpty());
    // A boolean is held as a 32-bit integer, so "true" becomes four bytes with the value 1. IS_KEY
    // on the same field is stricter: its "true" in small letters does not count.
    EXPECT_EQ (f[2]->definedValue.getSize(), 4u);
    EXPECT_EQ (*static_cast<const juce::int32*> (f[2]->definedValue.getData()), 1);
    EXPECT_FALSE (f[2]->IS_KEY);
    // Type 33 reads decimal text into a byte: "12" is 12, not 0x12.
    EXPECT_EQ ((int) f[3]->definedValue[0], 12);
    // PARAM_NUM keeps eight bits, so 300 becomes 300 - 256 = 44, and 44 is what is written later.
    // TERM_BYTE is read as hexadecimal: 0D is 13.
    EXPECT_EQ (f[3]->PARAM_NUM, 44);
    EXPECT_EQ (f[3]->TERM_BYTE, 13);
    EXPECT_EQ (f[3]->WIDTH, -1);
    EXPECT_FALSE (f[4]->fixedWidth);
    ASSERT_NE (f[5]->fieldProxy, nullptr);
    // Widths come from the values, not from VALUE_WIDTH: "00" is one byte although 2 was given,
    // and "PresetInfo" has 10 characters. The entry with key -1 and the one without a type and
    // value are left out, and so is the second FIELD_PROXY.
    EXPECT_EQ (f[5]->fieldProxy->widths, juce::Array<int> ({ 1, 10 }));
    EXPECT_EQ (message->dynamicProxyFields, juce::Array<XGenericFieldDescription*> ({ f[5] }));
    // Rebuilding must start from an empty list, otherwise field 5 would be in it twice.
    message->xregenerateDynamicProxyFieldList();
    EXPECT_EQ (message->dynamicProxyFields.size(), 1);

    auto* proxy = message->processingProxies[0];
    EXPECT_EQ (proxy->ID, 7);
    // Here an empty place between two blanks does count and reads as 0, unlike in the byte lists
    // and the process list. The -1 is kept too.
    EXPECT_EQ (proxy->KEY_FIELDS, juce::Array<int> ({ 1, -1, 0, 3 }));
    EXPECT_EQ (proxy->VALUE_BIT_MASK, 1);
    EXPECT_EQ (proxy->widths, juce::Array<int> ({ 6 }));

    const auto text = written (*d);
    EXPECT_TRUE (text.contains ("\n<MSG ID=\"1\" NAME=\"N&amp;\" DESC=\"D\" IN_OUT=\"0\">"));
    // The defined value is written as the text that was read, capitals included, whereas TERM_BYTE
    // below is made anew from its number and comes out as 0d.
    EXPECT_TRUE (text.contains ("\n<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" DEFINED_V=\"0A 30 32 33\"></FIELD>"));
    EXPECT_TRUE (text.contains ("\n<FIELD ID=\"1\" FIELD_D_TYPE=\"1000\"></FIELD>"));
    EXPECT_TRUE (text.contains ("\n<FIELD ID=\"3\" IS_KEY=\"TRUE\" PARAM_NUM=\"44\" READ_TERM=\"TRUE\" TERM_BYTE=\"0d\" FIELD_D_TYPE=\"33\" DEFINED_V=\"12\"></FIELD>"));
    // WIDTH 0 is written because it was given; field 3, whose width is -1, has no WIDTH attribute.
    EXPECT_TRUE (text.contains ("\n<FIELD ID=\"4\" WIDTH=\"0\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"0d\" STR_FORMAT=\"%02d\" FIELD_D_TYPE=\"30\"></FIELD>"));
    // TERM_BYTE was given for this field but is not written, as neither READ_TERM nor WRITE_TERM
    // is set. VALUE_WIDTH shows the computed widths, 1 instead of the 2 that was read.
    EXPECT_TRUE (text.contains ("\n<FIELD ID=\"5\" IS_PROXY=\"TRUE\" WIDTH=\"4\" FIELD_D_TYPE=\"30\">\n<FIELD_PROXY>"
                                "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"00\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID>"
                                "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"PresetInfo\" VALUE_WIDTH=\"10\"></HARDCODE_PARAM_ID>"
                                "\n</FIELD_PROXY></FIELD>"));
    EXPECT_TRUE (text.contains ("\n<FIELD ID=\"6\" WIDTH=\"2\" FIELD_D_TYPE=\"100\" CS_TYPE=\"2\"></FIELD>"));
    EXPECT_TRUE (text.contains ("\n<PROCESS_PROXY ID=\"7\" KEY_FIELDS=\"1 -1 0 3\" VALUE_FIELD=\"2\" VALUE_BIT_MASK=\"01\" CREATE_PROXY_IF_NEEDED=\"TRUE\">"
                                "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"leveli\" VALUE_WIDTH=\"6\"></HARDCODE_PARAM_ID>\n</PROCESS_PROXY>"));

    // A copy equals its source in what it writes.
    auto copy = message->XcreateCopy();
    juce::MemoryOutputStream a, b;
    EXPECT_TRUE (message->XupdateXML (&a) && copy->XupdateXML (&b));
    EXPECT_EQ (a.toString(), b.toString());
}

TEST_F (XGenericProtocolDescriptionTest, ProtocolDefinitionsCopyLookUpAndList)
{
    auto element = parse (
        "<DEFINITION ID=\"2000300\" NAME=\"P\" CUSTOM=\"TRUE\" REMOTE_PORT=\"9\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" MV_SPECIAL_HANDLE=\"TRUE\">"
        "<MSG ID=\"10\" DESC=\"write\"/><MSG ID=\"11\" DESC=\"write reply\" LOOKUP_TABLE=\"5\"/>"
        "<MSG ID=\"20\" DESC=\"read\" LOOKUP_TABLE=\"3\" IN_OUT=\"1\"><FIELD ID=\"0\" FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"1\"/></MSG>"
        "<MSG ID=\"21\" DESC=\"read reply\" LOOKUP_TABLE=\"77\"/>"
        "<VALUE_TABLE TABLE_ID=\"3\" NUM_DECIMAL=\"1\"><ENTRY DSP=\"0\" UI=\"0\" DS=\"0.3\"/><ENTRY DSP=\"1\" UI=\"1\" DS=\"0.4\"/></VALUE_TABLE>"
        "<VALUE_TABLE TABLE_ID=\"5\"/><STRING_TO_INT_TABLE TABLE_ID=\"1\"><ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"/></STRING_TO_INT_TABLE>"
        "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"10\"/></TCP_START_MESSAGE><KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Key\"/>"
        "</DEFINITION>");
    XGenericProtocolDefinition protocol;
    ASSERT_EQ (protocol.XloadXML (element.get()), 2000300u);
    EXPECT_TRUE (protocol.custom);

    auto* table3 = protocol.protocol.valueTables[3];
    // Messages 11 and 20 both name an existing table, 5 and 3. The table of the read message is
    // preferred to that of the write reply.
    EXPECT_EQ (protocol.XgetLookupTable (10, 11, 20, 21), table3);
    // Message 21 names table 77, which does not exist, so the search falls back to table 5 of
    // message 11. With 21 alone the result is null.
    EXPECT_EQ (protocol.XgetLookupTable (0, 11, 0, 21), protocol.protocol.valueTables[5]);
    EXPECT_EQ (protocol.XgetLookupTable (0, 0, 0, 21), nullptr);
    EXPECT_EQ (protocol.XgetLookupTable (0, 0, 0, 0), nullptr);

    // Old contents are put in first to show that the call replaces both lists instead of adding to
    // them. The lists run in parallel, so an index found in ids is valid in texts.
    juce::Array<juce::int32> ids { 99 };
    juce::StringArray texts { "old" };
    protocol.XgetMessageDescriptionList (ids, texts);
    EXPECT_EQ (ids.size(), 4);
    EXPECT_EQ (texts[ids.indexOf (20)], "read");
    XGenericProtocolDefinition().XgetMessageDescriptionList (ids, texts);
    EXPECT_TRUE (ids.isEmpty() && texts.isEmpty());

    // The whole element written, with CUSTOM between the base and the protocol attributes.
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (protocol.XupdateXML (&stream));
    // The base attributes are written even when empty, in this fixed order.
    EXPECT_TRUE (stream.toString().startsWith ("\n<DEFINITION ID=\"2000300\" NAME=\"P\" DESC=\"\" CAT1=\"\" CAT2=\"\" MANUFACTURER=\"\" OEM=\"\" REGION=\"\" CUSTOM=\"TRUE\" REMOTE_PORT=\"9\""));
    EXPECT_TRUE (stream.toString().endsWith ("\n</DEFINITION>"));

    // A copy carries the whole description, value table entries included.
    XGenericProtocolDefinition copy;
    protocol.XcloneObject (&copy);
    juce::MemoryOutputStream copied;
    EXPECT_TRUE (copy.XupdateXML (&copied));
    EXPECT_EQ (copied.toString(), stream.toString());
    EXPECT_TRUE (copy.protocol.MV_SPECIAL_HANDLE);
    // The text "0.4" belongs to UI 1; with one decimal it is found at [1][4].
    EXPECT_EQ (copy.protocol.valueTables[3]->numberToUI[1][4], 1);
    // The links in the copy must lead to the copy's own tables and messages. Pointers into the
    // source would dangle once the source is gone.
    EXPECT_EQ (copy.protocol.messages[20]->fields[0]->stringLookupTable, copy.protocol.stringTables[1]);
    EXPECT_EQ (copy.protocol.tcpStartMessages[0]->message, copy.protocol.messages[10]);
    EXPECT_EQ (copy.protocol.processMessages.size(), protocol.protocol.processMessages.size());

    // Into another class only the manufacturer part is copied.
    XLuaDeviceDriverDefinition driver;
    protocol.XcloneObject (&driver);
    EXPECT_EQ (driver.name, "P");
    EXPECT_TRUE (driver.custom);
    EXPECT_TRUE (driver.deviceParameters.isEmpty());

    XGenericProtocolDefinition plain;
    // CUSTOM also needs capitals, and a flag that is off is left out of the text.
    auto lower = parse ("<DEFINITION ID=\"1\" CUSTOM=\"true\"/>");
    plain.XloadXML (lower.get());
    juce::MemoryOutputStream plainText;
    EXPECT_TRUE (plain.XupdateXML (&plainText));
    EXPECT_FALSE (plainText.toString().contains ("CUSTOM"));
}

TEST_F (XGenericProtocolDescriptionTest, ParameterIDEntriesAndDeviceAttributes)
{
    XGenericParameterIDDescription entry;
    auto element = parse ("<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"a&lt;&quot;b\" DEFAULT=\"300\"/>");
    EXPECT_EQ (entry.XloadXML (element.get()), 4);
    juce::MemoryOutputStream stream;
    // The caller chooses the tag name, so an entry read as a key parameter can be written as a
    // device parameter. DEFAULT stays text here; 300 is cut to a byte only when an attribute is
    // made from it.
    EXPECT_TRUE (entry.XupdateXML (&stream, "DEVICE_PARAM_ID"));
    EXPECT_EQ (stream.toString(), "\n<DEVICE_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"a&lt;&quot;b\" DEFAULT=\"300\"></DEVICE_PARAM_ID>");

    struct Case { int type; const char* text; int attributeType; const char* hex; };
    // An attribute type of -1 marks a case that adds no attribute. Type 1 takes hexadecimal bytes
    // and keeps the low eight bits, so 1FF gives ff; empty text gives one 00, blanks alone give
    // nothing. Type 2 turns 300 into 2c, which is 44. Type 8 reads the leading digits of "12abc"
    // and stores 12 in four bytes, lowest first. Type 11 goes by the number, so "true" gives 00.
    const Case cases[] = { { 1, "1F 02 3", 1, "1f 02 03" }, { 1, "1FF", 1, "ff" }, { 1, "", 1, "00" }, { 1, "  ", -1, "" },
                           { 2, "300", 2, "2c" }, { 8, "12abc", 8, "0c 00 00 00" }, { 11, "01", 11, "01" }, { 11, "true", 11, "00" },
                           { 12, "ab", 12, "61 62" }, { 0, "1", -1, "" }, { 14, "1", -1, "" }, { 5, "18446744073709551615", 5, "ff ff ff ff ff ff ff ff" } };

    for (auto& c : cases)
    {
        XGenericParameterIDDescription d;
        d.PARAM_ID_D_TYPE = c.type;
        d.DEFAULT = c.text;
        XDeviceGenericParameterID image;
        d.XappendDeviceAttribute (image);
        SCOPED_TRACE (juce::String (c.type) + " " + c.text);

        if (c.attributeType < 0)
        {
            EXPECT_EQ (image.deviceAttributes.XgetCount(), 0);
            continue;
        }

        // This has to hold before attribute 0 is read below.
        ASSERT_EQ (image.deviceAttributes.XgetCount(), 1);
        EXPECT_EQ (image.deviceAttributes.XgetType (0), c.attributeType);
        EXPECT_EQ (juce::String::toHexString (image.deviceAttributes.XgetValue (0), (int) image.deviceAttributes.XgetValueLength (0)), c.hex);
    }
}

TEST_F (XGenericProtocolDescriptionTest, FieldDataTypeLabelsOfTheBuilder)
{
    // The value types in their offered order; the amplifier series' types and the unknown
    // type have no label.
    const std::pair<int, const char*> labels[] = {
        { 0, "Binary Data" }, { 10, "uint8" }, { 11, "uint16" }, { 12, "uint32" }, { 13, "uint64" }, { 14, "int8" },
        { 15, "int16" }, { 16, "int32" }, { 17, "int64" }, { 18, "double" }, { 19, "float" },
        { 20, "boolean (True/False)" }, { 21, "boolean (Yes/No)" }, { 22, "boolean (On/off)" }, { 30, "ASCII" },
        { 31, "Quoted ASCII" }, { 32, "Double Quoted ASCII" }, { 33, "ASCII (Hex Byte)" }, { 34, "ASCII (Double)" },
        { 35, "ASCII (int32)" }, { 100, "CheckSum" }, { 40, "" }, { 41, "" }, { 42, "" }, { 1000, "" }
    };

    for (int i = 0; i < (int) std::size (labels); ++i)
    {
        EXPECT_EQ (XGUIBuilderMessageField::XgetDataTypeName (labels[i].first), labels[i].second) << labels[i].first;

        // The first twenty rows mirror the builder's two parallel arrays index by index, so the
        // value types must stay at the top of the table in this order. CheckSum and the rows
        // without a label are looked up by code alone.
        if (i < 20)
        {
            EXPECT_EQ (XGUIBuilderMessageField::C_valueDataTypeName[i], labels[i].second);
            EXPECT_EQ (XGUIBuilderMessageField::C_valueDataTypeCode[i], labels[i].first);
        }
    }

    EXPECT_EQ (XGUIBuilderMessageField::C_valueDataTypeName.size(), 20);
    EXPECT_EQ (XGUIBuilderMessageField::C_checksumDataTypeName, juce::StringArray ("CheckSum"));
    // Names and codes pair up by position: "Binary Data" with 0 and "ASCII" with 30.
    EXPECT_EQ (XGUIBuilderMessageField::C_hardcodeDataTypeName, juce::StringArray ("Binary Data", "ASCII"));
    EXPECT_EQ (XGUIBuilderMessageField::C_hardcodeDataTypeCode, juce::Array<int> (0, 30));
}
