#include "definitions/XGenericProtocolDefinition.h"

#include "services/XXMLUtility.h"

juce::uint32 XGenericProtocolDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XManufacturerDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    custom = XXMLUtility::XreadFlag (element, "CUSTOM");
    protocol.XloadXML (element);
    return result;
}

bool XGenericProtocolDefinition::XupdateXML (juce::OutputStream* stream)
{
    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + "DEFINITION")
        && XManufacturerDefinition::XupdateXML (stream)
        && (! custom || XXMLUtility::XappendAttribute (stream, "CUSTOM", XXMLUtility::C_strue))
        && protocol.XupdateXML (stream)
        && XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + "</DEFINITION>");
}

void XGenericProtocolDefinition::XcloneObject (XObjectDefinition* target)
{
    XManufacturerDefinition::XcloneObject (target);
    auto* other = dynamic_cast<XGenericProtocolDefinition*> (target);

    if (other == nullptr || other == this)
        return;

    auto& from = protocol;
    auto& to = other->protocol;
    other->custom = custom;
    to.TRANSPORT = from.TRANSPORT;
    to.REMOTE_PORT = from.REMOTE_PORT;
    to.LOCAL_UDP_PORT = from.LOCAL_UDP_PORT;
    to.TCP_KEEP = from.TCP_KEEP;
    to.NEED_UDP_SERVER = from.NEED_UDP_SERVER;
    to.UDP_SERVER_PORT = from.UDP_SERVER_PORT;
    to.FRAME_TYPE = from.FRAME_TYPE;
    to.FIXED_LENGTH = from.FIXED_LENGTH;
    to.LENGTH_SIZE = from.LENGTH_SIZE;
    to.LENGTH_START = from.LENGTH_START;
    to.MV_SPECIAL_HANDLE = from.MV_SPECIAL_HANDLE;
    to.START_BYTES = juce::MemoryBlock (from.START_BYTES.getData(), from.START_BYTES.getSize());
    to.STOP_BYTES = juce::MemoryBlock (from.STOP_BYTES.getData(), from.STOP_BYTES.getSize());
    to.xcleanup();

    const auto copyIDs = [] (const juce::OwnedArray<XGenericParameterIDDescription>& source, juce::OwnedArray<XGenericParameterIDDescription>& target)
    {
        for (auto* entry : source)
            if (entry != nullptr)
                target.add (new XGenericParameterIDDescription (*entry));
    };

    copyIDs (from.keyParameterIDs, to.keyParameterIDs);
    copyIDs (from.deviceParameterIDs, to.deviceParameterIDs);

    for (juce::HashMap<int, XGenericStringToValueTable*>::Iterator it (from.stringTables); it.next();)
    {
        auto* table = new XGenericStringToValueTable();
        table->TABLE_ID = it.getValue()->TABLE_ID;
        table->valueOrder = it.getValue()->valueOrder;

        for (auto value : table->valueOrder)
        {
            const auto text = it.getValue()->valueToText[value];
            table->valueToText.set (value, text);
            table->textHashToValue.set (XGenericStringToValueTable::XtextHash (text), value);
        }

        to.stringTables.set (table->TABLE_ID, table);
    }

    for (juce::HashMap<int, XGenericMessageDescription*>::Iterator it (from.messages); it.next();)
    {
        auto copy = it.getValue()->XcreateCopy();

        for (auto* field : copy->fields)
            field->stringLookupTable = field->STRING_LOOKUP_TABLE >= 0 ? to.stringTables[field->STRING_LOOKUP_TABLE] : nullptr;

        const auto id = copy->ID;
        to.messages.set (id, copy.release());
    }

    to.processMessages.clear();

    for (auto* message : from.processMessages)
        to.processMessages.add (message != nullptr ? to.messages[message->ID] : nullptr);

    const auto copyOutgoing = [&to] (const juce::OwnedArray<XGenericOutgoingMessageDescription>& source,
                                     juce::OwnedArray<XGenericOutgoingMessageDescription>& target)
    {
        for (auto* entry : source)
        {
            auto* copy = target.add (new XGenericOutgoingMessageDescription (*entry));
            copy->message = to.messages[copy->MESSAGE_ID];
        }
    };

    copyOutgoing (from.tcpStartMessages, to.tcpStartMessages);
    copyOutgoing (from.tcpPeriodicMessages, to.tcpPeriodicMessages);
    copyOutgoing (from.udpPeriodicMessages, to.udpPeriodicMessages);

    // Value tables are copied whole, entries included, so that a copy converts as its source.
    for (juce::HashMap<int, XGenericValueTable*>::Iterator it (from.valueTables); it.next();)
    {
        auto* source = it.getValue();
        auto* table = new XGenericValueTable();
        table->TABLE_ID = source->TABLE_ID;
        table->NUM_DECIMAL = source->NUM_DECIMAL;
        table->dspOrder = source->dspOrder;

        for (juce::HashMap<int, int>::Iterator e (source->dspToUI); e.next();)
            table->dspToUI.set (e.getKey(), e.getValue());

        for (juce::HashMap<int, juce::String>::Iterator e (source->dspToText); e.next();)
            table->dspToText.set (e.getKey(), e.getValue());

        for (juce::HashMap<int, int>::Iterator e (source->uiToDSP); e.next();)
            table->uiToDSP.set (e.getKey(), e.getValue());

        for (int k = 0; k < 5; ++k)
            for (juce::HashMap<int, int>::Iterator e (source->numberToUI[k]); e.next();)
                table->numberToUI[k].set (e.getKey(), e.getValue());

        to.valueTables.set (table->TABLE_ID, table);
    }
}

XGenericValueTable* XGenericProtocolDefinition::XgetLookupTable (juce::uint32 writeMessage, juce::uint32 writeReply,
                                                                 juce::uint32 readMessage, juce::uint32 readReply) const
{
    for (auto id : { writeMessage, readMessage, writeReply, readReply })
    {
        if (id == 0)
            continue;

        if (auto* message = protocol.messages[(int) id]; message != nullptr && message->LOOKUP_TABLE >= 0)
            if (auto* table = protocol.valueTables[message->LOOKUP_TABLE])
                return table;
    }

    return nullptr;
}

void XGenericProtocolDefinition::XgetMessageDescriptionList (juce::Array<juce::int32>& messageIDs, juce::StringArray& descriptions) const
{
    messageIDs.clear();
    descriptions.clear();

    for (juce::HashMap<int, XGenericMessageDescription*>::Iterator it (protocol.messages); it.next();)
    {
        messageIDs.add (it.getValue()->ID);
        descriptions.add (it.getValue()->DESC);
    }
}

//==============================================================================
bool XGenericProtocolDefinitionLibrary::xaddDefinition (XObjectDefinition* definition)
{
    const auto held = XObjectDefinitionLibrary::xaddDefinition (definition);

    if (held)
        names.XaddName (definition->name);

    return held;
}

void XGenericProtocolDefinitionLibrary::xremoveDefinition (XObjectDefinition* definition)
{
    if (definition != nullptr)
        names.XreleaseName (definition->name);

    XObjectDefinitionLibrary::xremoveDefinition (definition);
}

void XGenericProtocolDefinitionLibrary::XcleanupLibraries()
{
    XObjectDefinitionLibrary::XcleanupLibraries();
    names.XclearNames();
}
