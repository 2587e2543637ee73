// Feeds bytes from a 3rd-party device to the generic control codec. Every message of the
// protocol below (each field type, each checksum kind, terminated and fixed texts, lookup
// tables, key, proxy and hard-coded fields, processing proxies with bit masks) reads the bytes
// (after asking how many more bytes it wants) and hands its proxies' fields to a parameter;
// the same bytes are read as an amplifier multi-value message; and a value taken from the
// bytes (a number or a text) is written by every message.
#include "definitions/XGenericProtocolDescription.h"
#include "ids/XGenericParameterID.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"
#include "thirdparty/XGenericMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    // One value field of each kind after a one-byte key (the field tables of the codec's tests).
    const char* const valueFields[] = {
        "FIELD_D_TYPE=\"10\"", "FIELD_D_TYPE=\"11\"", "FIELD_D_TYPE=\"11\" BYTE_ORDER_LE=\"TRUE\"", "FIELD_D_TYPE=\"12\"",
        "FIELD_D_TYPE=\"13\" BYTE_ORDER_LE=\"TRUE\"", "FIELD_D_TYPE=\"14\"", "FIELD_D_TYPE=\"15\"", "FIELD_D_TYPE=\"16\"",
        "FIELD_D_TYPE=\"17\" BYTE_ORDER_LE=\"TRUE\"", "FIELD_D_TYPE=\"18\" VALUE_NUM_DEC=\"2\"", "FIELD_D_TYPE=\"19\" VALUE_NUM_DEC=\"1\"",
        "FIELD_D_TYPE=\"20\"", "FIELD_D_TYPE=\"21\"", "FIELD_D_TYPE=\"22\"", "FIELD_D_TYPE=\"30\"",
        "FIELD_D_TYPE=\"30\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"", "FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"3\"",
        "FIELD_D_TYPE=\"31\"", "FIELD_D_TYPE=\"32\" WIDTH=\"6\"", "FIELD_D_TYPE=\"33\"", "FIELD_D_TYPE=\"34\" WIDTH=\"4\" STR_FORMAT=\"%.2f\"",
        "FIELD_D_TYPE=\"34\" VALUE_NUM_DEC=\"1\"", "FIELD_D_TYPE=\"35\" WIDTH=\"2\" STR_FORMAT=\"%02d\"", "FIELD_D_TYPE=\"35\" TERM_BYTE=\"2c\"",
        "FIELD_D_TYPE=\"40\"", "FIELD_D_TYPE=\"41\"", "FIELD_D_TYPE=\"42\"", "FIELD_D_TYPE=\"0\" WIDTH=\"3\"", "FIELD_D_TYPE=\"0\"",
    };

    // Whole messages: texts with separators, checksums of each kind, sequence and proxy fields.
    const char* const wholeMessages[] = {
        "<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" WIDTH=\"3\" DEFINED_V=\"VAL\" VALIDATE=\"TRUE\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"33\" WIDTH=\"2\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>"
        "<FIELD ID=\"2\" FIELD_D_TYPE=\"30\" WIDTH=\"1\" DEFINED_V=\"=\" VALIDATE=\"TRUE\"/>"
        "<FIELD ID=\"3\" FIELD_D_TYPE=\"35\" IS_VALUE=\"TRUE\" TERM_BYTE=\"0d\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\"/>"
        "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"1\" VALUE_FIELD=\"3\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/>",

        "<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" WIDTH=\"9\" DEFINED_V=\"123456789\" CS_REQ=\"TRUE\" CS_TYPE=\"2\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"2\" BYTE_ORDER_LE=\"TRUE\"/>",

        "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"3\" DEFINED_V=\"01 02 ff\" CS_REQ=\"TRUE\" CS_TYPE=\"0\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"0\"/>",

        "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"3\" DEFINED_V=\"01 02 ff\" CS_REQ=\"TRUE\" CS_TYPE=\"1\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"1\" CS_TYPE=\"1\"/>",

        "<FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"15\" IS_VALUE=\"TRUE\" CS_REQ=\"TRUE\" CS_TYPE=\"3\"/>"
        "<FIELD ID=\"2\" FIELD_D_TYPE=\"100\" WIDTH=\"1\" CS_TYPE=\"3\"/>"
        "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"0\" VALUE_FIELD=\"1\" VALUE_BIT_MASK=\"f0\" VALUE_BIT_SHIFT=\"4\"/>",

        "<FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" IS_VALUE=\"TRUE\" PARAM_NUM=\"0\"/>"
        "<FIELD ID=\"1\" FIELD_D_TYPE=\"10\" IS_SEQUENCE_NUMBER=\"TRUE\"/>"
        "<FIELD ID=\"2\" FIELD_D_TYPE=\"16\" IS_PROXY=\"TRUE\"/>"
        "<FIELD ID=\"3\" FIELD_D_TYPE=\"30\" IS_PROXY=\"TRUE\" TERM_BYTE=\"00\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\"/>"
        "<FIELD ID=\"4\" FIELD_D_TYPE=\"42\" IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\"/>"
        "<FIELD ID=\"5\" FIELD_D_TYPE=\"11\" IS_DYNAMIC_UDP_PORT=\"TRUE\"/>"
        "<FIELD ID=\"6\" FIELD_D_TYPE=\"30\" IS_KEY=\"TRUE\" PARAM_NUM=\"2\"/>"
        "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"0 6\" VALUE_FIELD=\"2\">"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"16\" HARDCODED_VALUE=\"7\"/></PROCESS_PROXY>"
        "<PROCESS_PROXY ID=\"1\" KEY_FIELDS=\"0\" VALUE_FIELD=\"3\"/>",

        "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"0\"/><FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"0\" CS_TYPE=\"2\"/>"
        "<FIELD ID=\"2\" FIELD_D_TYPE=\"0\" WIDTH=\"4\" DEFINED_V=\"0a\" IS_VALUE=\"TRUE\"/>"
        "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"2\"/>",
    };

    // Writes the protocol as XML: the transport, three key parameters and a lookup table, then one
    // message for each row of the two tables above. A new row in either table becomes a message
    // without further changes here.
    juce::String protocolText()
    {
        // The rows refer to these ids: PARAM_NUM and PARAM_KEY_NUM name the key parameters 0 to 2,
        // and STRING_LOOKUP_TABLE names table 3. Changing an id here means changing the rows too.
        juce::String text ("<DEFINITION TRANSPORT=\"0\" REMOTE_PORT=\"5000\" FRAME_TYPE=\"4\">"
                           "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"1\"/>"
                           "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"8\" NAME=\"Bank\" DEFAULT=\"0\"/>"
                           "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"12\" NAME=\"Name\" DEFAULT=\"main\"/>"
                           "<STRING_TO_INT_TABLE TABLE_ID=\"3\"><ENTRY DSP_STR=\"LOW\" DSP_INT=\"1\"/>"
                           "<ENTRY DSP_STR=\"HIGH\" DSP_INT=\"2\"/></STRING_TO_INT_TABLE>");
        // Runs on through both loops so that no two messages share an id: the 29 value fields take
        // 1 to 29, the 7 whole messages 30 to 36.
        int id = 1;

        // The row's text goes in as further attributes of field 1, so a row must not repeat ID or
        // IS_VALUE: an XML element may hold an attribute only once. The proxy ties the key in
        // field 0 to the value in field 1.
        for (auto* field : valueFields)
            text << "<MSG ID=\"" << id++ << "\" NAME=\"Field\">"
                 << "<FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>"
                 << "<FIELD ID=\"1\" IS_VALUE=\"TRUE\" " << field << "/>"
                 << "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"0\" VALUE_FIELD=\"1\"/></MSG>";

        // These rows bring their own fields and proxies, so only the MSG element is put around
        // them.
        for (auto* fields : wholeMessages)
            text << "<MSG ID=\"" << id++ << "\" NAME=\"Whole\">" << fields << "</MSG>";

        return text + "</DEFINITION>";
    }

    // The parsed protocol and one codec object per message. It depends on the tables above and not
    // on the input, so a trap in its constructor means that the tables or the loading of them are
    // broken.
    struct Protocol
    {
        Protocol()
        {
            const auto element = XXMLUtility::XreadXMLText (protocolText(), "fuzz");

            if (element == nullptr)
                __builtin_trap();

            description.XloadXML (element.get());

            // The map hands out its entries in the order of its slots, so a message's place in the
            // vector is not its id.
            for (juce::HashMap<int, XGenericMessageDescription*>::Iterator i (description.messages); i.next();)
                messages.push_back (std::make_unique<XGenericMessage> (i.getValue()));

            // A description that loads only in part would leave messages untested without a sign
            // of it. With 29 and 7 rows, fewer than 36 messages stop the run at once.
            if (messages.size() < std::size (valueFields) + std::size (wholeMessages))
                __builtin_trap();
        }

        // The messages are built on pointers taken from the description, so it is declared before
        // them: members are destroyed in reverse order, and the description goes last.
        XGenericProtocolDescription description;
        std::vector<std::unique_ptr<XGenericMessage>> messages;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Built at the first input and used for all later ones, as parsing the XML each time would
    // slow the run. The message objects are therefore shared between inputs.
    static Protocol protocol;

    // New for each input but shared by all messages within it: keys that one message reads are
    // still there for the next and for the writing at the end.
    XDSPGenericParameterID parameter;
    protocol.description.XinitializeParameterIDData (&parameter);

    for (auto& message : protocol.messages)
    {
        // What a reader without a frame asks of the bytes before it reads them.
        if (message->XbytesStillWanted (data, (int) size) < 0)
            __builtin_trap();

        // Has to come before the proxies are read: they are given no bytes and work from what this
        // call left in the message. A message that refuses the bytes has nothing to hand over.
        if (! message->XinterpretMessageBuffer (data, (int) size))
            continue;

        for (auto* proxy : message->XgetDescription()->processingProxies)
        {
            juce::var value;
            message->XreadMessageProxyParam (proxy, &parameter, value);
            // The read may have put new key values into the parameter, so its key is built again
            // before the next proxy or message uses it.
            parameter.XregenerateProxyKey();
        }
    }

    int reports = 0;
    // Works on the same parameter as the proxies above, so it starts from the keys they left, and
    // what it changes is carried into the writing.
    XGenericMessage::XprocessMVMessage (&parameter, data, (unsigned int) size, [&reports] (juce::var&) { ++reports; });

    // The keys the reading left and a number or a text from the bytes, written by every message.
    if (size >= 8)
    {
        // Copied rather than read through a cast pointer, since the input need not be aligned for
        // a 64-bit number. The check for 8 bytes covers this copy and the single bytes 0 to 4 used
        // below.
        juce::int64 number = 0;
        std::memcpy (&number, data, sizeof (number));
        // Byte 4 picks the kind and is part of the number as well: 6 sends the whole number, 7 a
        // seventh of it as a double, 8 the text that starts at byte 8. With exactly 8 bytes that
        // text is empty.
        const juce::var sent = data[4] % 3 == 0 ? juce::var (number)
                             : data[4] % 3 == 1 ? juce::var ((double) number / 7.0)
                                                : juce::var (XUtility::XdecodeUTF8 (data + 8, size - 8));

        for (auto& message : protocol.messages)
        {
            // Made anew for each message, because they are handed over for the message to work on
            // and a change must not reach the next one. The first two bytes form the port, high
            // byte first: 0x13 and 0x88 give 19 * 256 + 136 = 5000.
            juce::var value (sent), port (data[0] * 256 + data[1]), first (sent), second ((int) data[2]);
            // Two values, as the message with proxy fields has two of them, a number and a text.
            // The array holds pointers to locals and is good for this round only.
            juce::Array<juce::var*> proxies { &first, &second };
            int sequence = data[3];

            // Bytes are generated only for a message that accepted the parameter and values; a
            // refusal is a valid outcome and just moves on to the next.
            if (message->XloadMessageParamID (&parameter, &proxies, value, port, sequence))
            {
                unsigned int length = 0;
                const auto* bytes = message->XgenerateMessageBuffer (length);

                // The length must stay within the codec's buffer, and a null pointer is accepted
                // only together with length 0, which is a message without bytes.
                if (length > (unsigned int) XGenericMessage::C_bufferSize || (bytes == nullptr && length != 0))
                    __builtin_trap();
            }
        }
    }

    return 0;
}
