#pragma once

#include "definitions/XGenericProtocolTypes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class XDSPGenericParameterID;
class XGenericFieldDescription;
class XGenericMessageDescription;
class XGenericProxyParamDescription;
class XGenericStringToValueTable;

/** The codec of one message of a 3rd-party protocol. Sending: load a value for every field
    (from the parameter ID's keys, the value, a dynamic UDP port, a sequence number or a list of
    proxy values), then generate the wire bytes. Receiving: interpret a buffer field by field
    (true when it is this message), then transfer the fields a processing proxy names into a
    parameter ID and a value.

    Held values (what a field carries between the parameter and the wire, numbers in host
    order) and the wire bytes each fit 1024 bytes: a message or held values that would not fit
    fail with an error naming the message, and nothing is read or written past a buffer. One
    thread at a time uses an object. */
class XGenericMessage
{
public:
    explicit XGenericMessage (const XGenericMessageDescription* description);
    ~XGenericMessage();

    /** Fills the held values for sending; false for a missing description or parameter, or
        when the held values would exceed the value buffer. proxyValues may be null;
        sequenceNumber advances once per sequence-number field. */
    bool XloadMessageParamID (XDSPGenericParameterID* parameter, juce::Array<juce::var*>* proxyValues, juce::var& value,
                              juce::var& dynamicUdpPort, int& sequenceNumber);

    /** Writes the message from the held values: the wire bytes (owned here, valid until the
        next write) with length set, or null with length 0 when there is no description or the
        message would exceed the wire buffer. */
    const unsigned char* XgenerateMessageBuffer (unsigned int& length);

    /** Reads a received buffer field by field: true when it is this message (also for an empty
        buffer or a message without fields). */
    bool XinterpretMessageBuffer (const void* data, int length);

    /** How many more bytes the received bytes need to hold this whole message, for a reader
        that has no frame to end it: at least the count still to come while every field so far
        matches and one is unfinished (the rest of a fixed-size field, or 1 for a text or word
        field whose terminator has not come); 0 once the message is whole, or when the bytes
        cannot be this message (a field differs from its validated value, or needs more than
        the codec holds). Variable-width text ends at its terminator when it reads it
        (READ_TERM) or when a field that takes bytes follows; otherwise it ends with the bytes.
        Overwrites the held values as a read does. */
    int XbytesStillWanted (const void* data, int length);

    /** After a successful interpretation: writes the proxy's key fields into the parameter's
        key attributes and sets value from its value field; false only for a missing
        description, proxy or parameter. */
    bool XreadMessageProxyParam (const XGenericProxyParamDescription* proxy, XDSPGenericParameterID* parameter, juce::var& value);

    const XGenericMessageDescription* XgetDescription() const noexcept { return description; }
    /** The last message written. */
    const unsigned char* XgetWireBuffer() const noexcept { return wireBuffer; }
    int XgetWireLength() const noexcept { return wireLength; }

    /** Writes one field's held value into key attribute attributeIndex when its type fits. */
    static void XreplaceParamIDKeyAttribute (XDSPGenericParameterID* parameter, int type, unsigned int attributeIndex,
                                             const unsigned char* data, unsigned int length);

    /** A parameter value as the held value of a field type (with the parameter's decimals);
        length is set to the bytes written (at most C_bufferSize), unchanged for types that
        carry no value (0 for the checksum). False, with nothing written, for a text longer
        than C_bufferSize. */
    static bool xloadDataValue (const XDSPGenericParameterID* parameter, int type, const XGenericStringToValueTable* table,
                                unsigned char* destination, unsigned int& length, const juce::var& value);

    /** A held value as a parameter value; result is left alone for types without one. */
    static void xreadDataValue (int type, int decimals, const XGenericStringToValueTable* table, const unsigned char* data,
                                unsigned int length, juce::var& result);

    /** Reads a multi-value message of the amplifier series (01, two bytes, then tagged items:
        3-7 a device key of tag+1 bytes, 8-12 one byte (9-12 a key byte minus 0x20), 16-24 a number of tag-15
        base-96 digits, 31 reports the last number, 2 ends). Each report regenerates the
        parameter's proxy key and calls notify with the value; an item that would run past the
        data ends the message there. */
    static void XprocessMVMessage (XDSPGenericParameterID* parameter, const unsigned char* data, unsigned int length,
                                   const std::function<void (juce::var&)>& notify);

    /** The held-value size of a type: 1, 2, 4 or 8; 0 for any size (binary and text) or none. */
    static int xheldSize (int type) noexcept;

    static constexpr int C_bufferSize = 1024;

private:
    struct Checksum;

    /** The wire bytes of field i at position; false when they would not fit. */
    bool xwriteField (int index, const XGenericFieldDescription& field, int& position, Checksum& checksum);
    /** Decodes field i at offset; the bytes consumed, C_needsMore when the field needs more
        than remain, C_tooLong when it or the held values would pass C_bufferSize. */
    int xreadField (int index, const XGenericFieldDescription& field, const unsigned char* data, int offset, int length,
                    Checksum& checksum, bool& match);
    /** Empties the value buffer before a read: no field holds a value. */
    void xforgetHeldValues();
    /** Appends a held value for field i; false when it does not fit (nothing appended). */
    bool xstoreHeld (int index, const unsigned char* bytes, unsigned int length);
    void xlogTooLong (const char* operation) const;

    static constexpr int C_needsMore = -1;
    static constexpr int C_tooLong = -2;

    const XGenericMessageDescription* const description;
    unsigned char valueBuffer[C_bufferSize] = {};
    int valueLength = 0;
    std::vector<int> valueOffsets;
    std::vector<unsigned int> valueLengths;
    std::vector<int> wireLengths;
    unsigned char wireBuffer[C_bufferSize] = {};
    int wireLength = 0;
    /** A refused STR_FORMAT is logged once per message. */
    bool formatRefusedLogged = false;

    JUCE_DECLARE_NON_COPYABLE (XGenericMessage)
};
