#include "definitions/XGenericProtocolDescription.h"

#include "ids/XGenericParameterID.h"

#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XGenericProtocolDescriptionDetail
{
    bool writeOutgoingList (juce::OutputStream* stream, const char* tag,
                            const juce::OwnedArray<XGenericOutgoingMessageDescription>& list)
    {
        if (list.isEmpty())
            return true;

        if (! XXMLUtility::XappendText (stream, juce::String ("\n<") + tag + ">"))
            return false;

        for (auto* entry : list)
            if (! entry->XupdateXML (stream))
                return false;

        return XXMLUtility::XappendText (stream, juce::String ("\n</") + tag + ">");
    }

    template <typename Table>
    void fileTable (juce::HashMap<int, Table*>& map, std::unique_ptr<Table> table, const char* what)
    {
        if (table->TABLE_ID < 0 || map.contains (table->TABLE_ID))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XGenericProtocolDescription->XloadXML: Duplicate ") + what
                                           + " lookup table ID :" + juce::String (table->TABLE_ID));
            return;
        }

        const auto id = table->TABLE_ID;
        map.set (id, table.release());
    }

    template <typename Table>
    void deleteAll (juce::HashMap<int, Table*>& map)
    {
        for (typename juce::HashMap<int, Table*>::Iterator it (map); it.next();)
            delete it.getValue();

        map.clear();
    }
}

//==============================================================================
void XGenericOutgoingMessageDescription::XloadXML (const juce::XmlElement* element)
{
    MESSAGE_ID = XXMLUtility::XreadInt (element, "MESSAGE_ID", -1);
    PERIODIC_TIME = XXMLUtility::XreadInt (element, "PERIODIC_TIME", -1);
    MSG_START_OFFSET = XXMLUtility::XreadInt (element, "MSG_START_OFFSET", -1);
    MSG_SEND_GAP = XXMLUtility::XreadInt (element, "MSG_SEND_GAP", -1);
}

bool XGenericOutgoingMessageDescription::XupdateXML (juce::OutputStream* stream) const
{
    const auto number = [stream] (int value, const char* name) { return value == -1 || XXMLUtility::XappendAttribute (stream, name, juce::String (value)); };

    return XXMLUtility::XappendText (stream, "\n<OUT_MESSAGE")
        && number (MESSAGE_ID, "MESSAGE_ID")
        && number (PERIODIC_TIME, "PERIODIC_TIME")
        && number (MSG_SEND_GAP, "MSG_SEND_GAP")
        && number (MSG_START_OFFSET, "MSG_START_OFFSET")
        && XXMLUtility::XappendText (stream, "></OUT_MESSAGE>");
}

//==============================================================================
XGenericProtocolDescription::~XGenericProtocolDescription()
{
    xcleanup();
}

void XGenericProtocolDescription::xcleanup()
{
    using namespace XGenericProtocolDescriptionDetail;
    deleteAll (messages);
    deleteAll (valueTables);
    deleteAll (stringTables);
    keyParameterIDs.clear();
    deviceParameterIDs.clear();
    tcpStartMessages.clear();
    tcpPeriodicMessages.clear();
    udpPeriodicMessages.clear();
}

bool XGenericProtocolDescription::xreadByteList (const juce::XmlElement* element, const char* name, juce::MemoryBlock& target)
{
    target.reset();
    const auto text = XXMLUtility::XreadText (element, name);

    // Longer values (more than 15 bytes) are not byte lists of this format.
    if (text.getNumBytesAsUTF8() > 30)
        return true;

    juce::MemoryBlock bytes;
    juce::StringArray tokens;
    tokens.addTokens (text, " ", {});

    for (auto& token : tokens)
    {
        if (token.isEmpty())
            continue;

        const auto value = (juce::uint32) token.getHexValue32();

        if (value > 0xff)
            return false;

        const auto byte = (juce::uint8) value;
        bytes.append (&byte, 1);
    }

    target = std::move (bytes);
    return true;
}

void XGenericProtocolDescription::XloadXML (const juce::XmlElement* element)
{
    using namespace XGenericProtocolDescriptionDetail;

    if (element == nullptr)
        return;

    REMOTE_PORT = XXMLUtility::XreadInt (element, "REMOTE_PORT");
    LOCAL_UDP_PORT = XXMLUtility::XreadInt (element, "LOCAL_UDP_PORT");
    UDP_SERVER_PORT = XXMLUtility::XreadInt (element, "UDP_SERVER_PORT");
    TRANSPORT = XXMLUtility::XreadInt (element, "TRANSPORT");
    NEED_UDP_SERVER = XXMLUtility::XreadFlag (element, "NEED_UDP_SERVER");
    TCP_KEEP = XXMLUtility::XreadFlag (element, "TCP_KEEP");
    FRAME_TYPE = XXMLUtility::XreadInt (element, "FRAME_TYPE");
    MV_SPECIAL_HANDLE = XXMLUtility::XreadFlag (element, "MV_SPECIAL_HANDLE");

    if (! xreadByteList (element, "START_BYTES", START_BYTES) || ! xreadByteList (element, "STOP_BYTES", STOP_BYTES))
        return;

    FIXED_LENGTH = XXMLUtility::XreadInt (element, "FIXED_LENGTH");
    LENGTH_SIZE = XXMLUtility::XreadInt (element, "LENGTH_SIZE");
    LENGTH_START = XXMLUtility::XreadInt (element, "LENGTH_START");

    const bool hasChildren = element->getFirstChildElement() != nullptr;

    // Parameter IDs, tables and messages first, whatever their place in the document, so that
    // everything a later element refers to is in place.
    if (hasChildren)
    {
        for (auto* list : { &keyParameterIDs, &deviceParameterIDs })
        {
            const auto* tag = (list == &keyParameterIDs) ? "KEY_PARAM_ID" : "DEVICE_PARAM_ID";

            for (auto* child : element->getChildIterator())
            {
                if (! XXMLUtility::XtagIs (child, tag))
                    continue;

                auto entry = std::make_unique<XGenericParameterIDDescription>();

                if (entry->XloadXML (child) >= 0)
                    list->add (entry.release());
            }
        }

        for (auto* child : element->getChildIterator())
        {
            if (XXMLUtility::XtagIs (child, "VALUE_TABLE"))
            {
                auto table = std::make_unique<XGenericValueTable>();
                table->XloadXML (child);
                fileTable (valueTables, std::move (table), "value");
            }
        }

        for (auto* child : element->getChildIterator())
        {
            if (XXMLUtility::XtagIs (child, "STRING_TO_INT_TABLE"))
            {
                auto table = std::make_unique<XGenericStringToValueTable>();
                table->XloadXML (child);
                fileTable (stringTables, std::move (table), "string");
            }
        }

        for (auto* child : element->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (child, "MSG"))
                continue;

            auto message = std::make_unique<XGenericMessageDescription>();
            message->XloadXML (child);

            if (message->ID <= 0 || messages.contains (message->ID))
            {
                XLogger::Xlog (XLOG_ERROR, "XGenericProtocolDescription->XloadXML: Duplicate message ID :" + juce::String (message->ID));
                continue;
            }

            for (auto* field : message->fields)
                field->stringLookupTable = field->STRING_LOOKUP_TABLE >= 0 ? stringTables[field->STRING_LOOKUP_TABLE] : nullptr;

            const auto id = message->ID;
            messages.set (id, message.release());
        }
    }

    for (auto& token : XUtility::XsplitTokens (XXMLUtility::XreadText (element, "PROCESS_MESSAGE_ID_LIST")))
    {
        if (token.isEmpty())
            continue;

        if (auto* message = messages[XUtility::XatoiText (token)])
            processMessages.add (message);
    }

    if (! hasChildren)
        return;

    const std::pair<const char*, juce::OwnedArray<XGenericOutgoingMessageDescription>*> lists[] = {
        { "TCP_START_MESSAGE", &tcpStartMessages },
        { "TCP_PERIODIC_MESSAGE", &tcpPeriodicMessages },
        { "UDP_PERIODIC_MESSAGE", &udpPeriodicMessages }
    };

    for (auto& [tag, list] : lists)
    {
        for (auto* child : element->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (child, tag))
                continue;

            // Every child of a list element is an entry, whatever its name.
            for (auto* item : child->getChildIterator())
            {
                if (item->isTextElement())
                    continue;

                auto* entry = list->add (new XGenericOutgoingMessageDescription());
                entry->XloadXML (item);
                entry->message = messages[entry->MESSAGE_ID];
            }
        }
    }
}

bool XGenericProtocolDescription::XupdateXML (juce::OutputStream* stream) const
{
    using namespace XGenericProtocolDescriptionDetail;

    bool ok = XXMLUtility::XappendAttribute (stream, "REMOTE_PORT", juce::String (REMOTE_PORT))
           && XXMLUtility::XappendAttribute (stream, "TRANSPORT", juce::String (TRANSPORT));

    if (ok && TRANSPORT != X_TRANSPORT_TCP)
        ok = XXMLUtility::XappendAttribute (stream, "LOCAL_UDP_PORT", juce::String (LOCAL_UDP_PORT))
          && XXMLUtility::XappendAttribute (stream, "UDP_SERVER_PORT", juce::String (UDP_SERVER_PORT))
          && (! NEED_UDP_SERVER || XXMLUtility::XappendAttribute (stream, "NEED_UDP_SERVER", XXMLUtility::C_strue));
    else if (ok)
        ok = ! TCP_KEEP || XXMLUtility::XappendAttribute (stream, "TCP_KEEP", XXMLUtility::C_strue);

    ok = ok && XXMLUtility::XappendAttribute (stream, "FRAME_TYPE", juce::String (FRAME_TYPE));

    if (ok && FRAME_TYPE == X_START_STOP_BYTE)
        ok = XXMLUtility::XappendAttribute (stream, "START_BYTES", XUtility::XformatHexStringData (START_BYTES.getData(), (unsigned int) START_BYTES.getSize()));

    if (ok && (FRAME_TYPE == X_START_STOP_BYTE || FRAME_TYPE == X_STOP_BYTE_ONLY))
        ok = XXMLUtility::XappendAttribute (stream, "STOP_BYTES", XUtility::XformatHexStringData (STOP_BYTES.getData(), (unsigned int) STOP_BYTES.getSize()));

    if (! ok)
        return false;

    // The processed messages are written as the set of incoming messages of the table.
    juce::StringArray incoming;

    for (juce::HashMap<int, XGenericMessageDescription*>::Iterator it (messages); it.next();)
        if (it.getValue() != nullptr && it.getValue()->IN_OUT == 1)
            incoming.add (juce::String (it.getValue()->ID));

    if (! ((incoming.isEmpty() || XXMLUtility::XappendAttribute (stream, "PROCESS_MESSAGE_ID_LIST", incoming.joinIntoString (" ")))
           && (! MV_SPECIAL_HANDLE || XXMLUtility::XappendAttribute (stream, "MV_SPECIAL_HANDLE", XXMLUtility::C_strue))
           && XXMLUtility::XappendText (stream, ">")
           && writeOutgoingList (stream, "TCP_START_MESSAGE", tcpStartMessages)
           && writeOutgoingList (stream, "TCP_PERIODIC_MESSAGE", tcpPeriodicMessages)
           && writeOutgoingList (stream, "UDP_PERIODIC_MESSAGE", udpPeriodicMessages)))
        return false;

    for (auto* entry : keyParameterIDs)
        if (entry != nullptr && ! entry->XupdateXML (stream, "KEY_PARAM_ID"))
            return false;

    for (auto* entry : deviceParameterIDs)
        if (entry != nullptr && ! entry->XupdateXML (stream, "DEVICE_PARAM_ID"))
            return false;

    for (juce::HashMap<int, XGenericValueTable*>::Iterator it (valueTables); it.next();)
        if (it.getValue() != nullptr && ! it.getValue()->XupdateXML (stream))
            return false;

    for (juce::HashMap<int, XGenericStringToValueTable*>::Iterator it (stringTables); it.next();)
        if (it.getValue() != nullptr && ! it.getValue()->XupdateXML (stream))
            return false;

    for (juce::HashMap<int, XGenericMessageDescription*>::Iterator it (messages); it.next();)
        if (it.getValue() != nullptr && ! it.getValue()->XupdateXML (stream))
            return false;

    return true;
}

void XGenericProtocolDescription::XinitializeParameterIDData (XDSPGenericParameterID* parameter) const
{
    if (parameter == nullptr)
        return;

    parameter->XclearData();

    for (auto* key : keyParameterIDs)
        if (key != nullptr)
            key->XappendAttribute (parameter->keyAttributes);

    // The parameter carries its device's part too: without it a device default goes out as
    // whatever the part held before.
    XinitializeDeviceParameterIDData (parameter);
}

void XGenericProtocolDescription::XinitializeDeviceParameterIDData (XDeviceGenericParameterID* device) const
{
    if (device == nullptr)
        return;

    device->XDeviceGenericParameterID::XclearData();

    for (auto* attribute : deviceParameterIDs)
        if (attribute != nullptr)
            attribute->XappendDeviceAttribute (*device);
}
