#pragma once

#include "definitions/XGenericLookupTables.h"
#include "definitions/XGenericMessageDescription.h"
#include "definitions/XGenericParameterIDDescription.h"
#include "definitions/XGenericProtocolTypes.h"

#include <juce_core/juce_core.h>

class XDSPGenericParameterID;
class XDeviceGenericParameterID;

/** One entry of an outgoing message list (OUT_MESSAGE); -1 marks a number not given. */
class XGenericOutgoingMessageDescription
{
public:
    void XloadXML (const juce::XmlElement* element);
    bool XupdateXML (juce::OutputStream* stream) const;

    /** The message of the same description that MESSAGE_ID names; not owned. */
    XGenericMessageDescription* message = nullptr;
    int MESSAGE_ID = -1;
    int PERIODIC_TIME = -1;
    int MSG_START_OFFSET = -1;
    int MSG_SEND_GAP = -1;
};

/** How to talk to one kind of 3rd-party device: transport and ports, framing, key and device
    parameter IDs, lookup tables, messages and the messages sent on a new TCP connection and
    periodically. It owns everything in it; the process list and the outgoing entries only
    refer to messages of its message table. Read once, then only read. */
class XGenericProtocolDescription
{
public:
    XGenericProtocolDescription() = default;
    ~XGenericProtocolDescription();

    /** Reads the protocol attributes and children of a DEFINITION element. A byte list value
        above 0xFF ends the load there; duplicate tables and messages are logged and dropped. */
    void XloadXML (const juce::XmlElement* element);

    /** Writes the protocol attributes, ">" and the child elements into an open DEFINITION
        start tag (the end tag is the caller's); false at the first failed write. */
    bool XupdateXML (juce::OutputStream* stream) const;

    /** Empties the parameter ID's attribute lists and gives it the protocol's key attributes
        in order, each of its type with its default value. */
    void XinitializeParameterIDData (XDSPGenericParameterID* parameter) const;

    /** Empties the device attributes and gives them the protocol's device attributes in order,
        each of its type with its default value. */
    void XinitializeDeviceParameterIDData (XDeviceGenericParameterID* device) const;

    /** Frees messages, tables, parameter-ID entries and outgoing entries; the settings, the byte
        lists and the process list stay. */
    void xcleanup();

    /** The framing that the network transport reads. */
    int XgetFrameType() const noexcept { return FRAME_TYPE; }
    void XsetFrameType (int type) noexcept { FRAME_TYPE = type; }
    const juce::MemoryBlock& XgetStartBytes() const noexcept { return START_BYTES; }
    const juce::MemoryBlock& XgetStopBytes() const noexcept { return STOP_BYTES; }
    void XsetStartBytes (const void* data, size_t size) { START_BYTES.replaceAll (data, size); }
    void XsetStopBytes (const void* data, size_t size) { STOP_BYTES.replaceAll (data, size); }

    int TRANSPORT = X_TRANSPORT_TCP;
    int REMOTE_PORT = 0;
    int LOCAL_UDP_PORT = 0;
    bool TCP_KEEP = true;
    bool NEED_UDP_SERVER = false;
    int UDP_SERVER_PORT = 0;
    int FRAME_TYPE = X_USE_IP_FRAME;
    juce::MemoryBlock START_BYTES;
    juce::MemoryBlock STOP_BYTES;
    int FIXED_LENGTH = 0;
    int LENGTH_SIZE = 0;
    int LENGTH_START = -1;
    juce::OwnedArray<XGenericParameterIDDescription> keyParameterIDs;
    juce::OwnedArray<XGenericParameterIDDescription> deviceParameterIDs;
    /** Message ID to message; owned. */
    juce::HashMap<int, XGenericMessageDescription*> messages;
    juce::Array<XGenericMessageDescription*> processMessages;
    juce::OwnedArray<XGenericOutgoingMessageDescription> tcpStartMessages;
    juce::OwnedArray<XGenericOutgoingMessageDescription> tcpPeriodicMessages;
    juce::OwnedArray<XGenericOutgoingMessageDescription> udpPeriodicMessages;
    /** Table ID to table; owned. */
    juce::HashMap<int, XGenericValueTable*> valueTables;
    juce::HashMap<int, XGenericStringToValueTable*> stringTables;
    bool MV_SPECIAL_HANDLE = false;

private:
    /** Reads a byte list attribute; false when a byte above 0xFF ends the load. */
    static bool xreadByteList (const juce::XmlElement* element, const char* name, juce::MemoryBlock& target);

    JUCE_DECLARE_NON_COPYABLE (XGenericProtocolDescription)
};
