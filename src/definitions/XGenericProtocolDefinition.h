#pragma once

#include "definitions/XGenericProtocolDescription.h"
#include "definitions/XObjectDefinitionLibrary.h"
#include "ids/XUniqueName.h"

/** The catalogue entry of one 3rd-party control protocol: the definition frame around its
    protocol description. */
class XGenericProtocolDefinition : public XManufacturerDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** Writes the whole DEFINITION element; false at the first failed write. */
    bool XupdateXML (juce::OutputStream* stream) override;

    /** Makes the target, when it is a protocol definition, a full copy of this one. */
    void XcloneObject (XObjectDefinition* target) override;

    /** The value table of the first of the write message, read message, write reply and read
        reply (0: none) whose LOOKUP_TABLE names a table of the protocol; null when none does. */
    XGenericValueTable* XgetLookupTable (juce::uint32 writeMessage, juce::uint32 writeReply,
                                         juce::uint32 readMessage, juce::uint32 readReply) const;

    /** Empties both lists, then lists every message's ID and DESC in the message table's order. */
    void XgetMessageDescriptionList (juce::Array<juce::int32>& messageIDs, juce::StringArray& descriptions) const;

    /** Whether a definition ID lies in the range of protocol definitions. */
    static bool XisProtocolID (juce::int64 id) noexcept { return id >= C_firstProtocolID && id <= C_lastProtocolID; }

    static constexpr juce::int64 C_firstProtocolID = 2000000;
    static constexpr juce::int64 C_lastProtocolID = 3999999;

    XGenericProtocolDescription protocol;
    /** A user-made protocol (CUSTOM="TRUE"). */
    bool custom = false;
};

/** The protocol definitions, with their names also kept without regard to case. */
class XGenericProtocolDefinitionLibrary : public XDefinitionLibraryOf<XGenericProtocolDefinition>
{
public:
    XGenericProtocolDefinitionLibrary() : XDefinitionLibraryOf ("XGenericProtocolDefinitionLibrary") {}

    bool xaddDefinition (XObjectDefinition* definition) override;
    void xremoveDefinition (XObjectDefinition* definition) override;
    void XcleanupLibraries() override;

    XUniqueName names;
};
