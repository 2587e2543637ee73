/*
 * Packs typed attribute values into one byte buffer, moves them to and from XML, and derives the
 * lookup keys and display texts of generic DSP parameters. XGenericAttributeList does the packing;
 * the device part holds one such list, and the DSP parameter adds a second one for its key
 * attributes. Hashing the key attributes' bytes gives the proxy key and the parameter key, which
 * are then kept. Loading or replacing key attributes does not renew kept keys, so the regenerate
 * methods have to run after such a change and before the keys are compared or used.
 */
#include "ids/XGenericParameterID.h"

#include "definitions/XGenericLookupTables.h"
#include "services/XNumberScales.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// The array size comes from X_PARAM_TYPE_MAX, so a surplus text fails to compile, while a missing
// one leaves an empty text at the end.
const juce::String XDeviceGenericParameterID::C_paramTypeName[X_PARAM_TYPE_MAX] = {
    "Unknown", "Binary Data (Hex)", "Unsigned 8 bit Integer", "Unsigend 16 bit Integer", "Unsigned 32 bit Integer",
    "Unsigned 64 bit Integer", "Signed 8 bit Integer", "Signed 16 bit Integer", "Signed 32 bit Integer",
    "Signed 64 bit Integer", "Double", "Boolean (0/1)", "String", "Float 32 bit"
};

const juce::String XDeviceGenericParameterID::C_attrTypeTag (" T=\"");
const juce::String XDeviceGenericParameterID::C_attrValueTag (" V=\"");

namespace XGenericParameterIDDetail
{
    juce::uint64 readLittleEndian (const unsigned char* bytes, juce::uint32 count)
    {
        juce::uint64 value = 0;

        // Starts at the last byte, which is the most significant: the bytes 0x34 0x12 give 0x12,
        // then 0x1234. With more than eight bytes the highest would be shifted out, so callers
        // limit the count. A count of 0 gives 0.
        for (juce::uint32 i = count; i > 0; --i)
            value = (value << 8) | bytes[i - 1];

        return value;
    }
}

//==============================================================================
XGenericAttributeList::XGenericAttributeList()
{
    buffer.calloc (capacity);
}

// Buffer and capacity stay allocated for the next fill. Old bytes remain in the buffer, which does
// no harm because XaddAttribute zeroes a slot before using it.
void XGenericAttributeList::XclearData()
{
    used = 0;
    count = 0;
    types.clearQuick();
    offsets.clearQuick();
    lengths.clearQuick();
    slots.clearQuick();
}

// The argument is the number of bytes needed beyond those in use, not a total. Growth goes in
// steps of 128: with capacity 256, 250 bytes used and 10 more needed, the capacity becomes 384.
void XGenericAttributeList::xensureCapacity (juce::uint32 need)
{
    if (used + need <= capacity)
        return;

    auto grown = capacity;

    while (used + need > grown)
        grown += 128;

    juce::HeapBlock<unsigned char> bigger (grown, true);
    std::memcpy (bigger.get(), buffer.get(), used);
    // After the swap the local block owns the old memory and frees it on return, so pointers into
    // the buffer taken before a call that may grow it are no longer valid.
    buffer.swapWith (bigger);
    capacity = grown;
}

void XGenericAttributeList::XaddAttribute (int type, const void* data, juce::uint32 length)
{
    const auto slot = XslotLengthOf (length);
    xensureCapacity (slot);

    // The slot can be longer than the value, and the padding is hashed with it for the keys.
    // Zeroing makes equal values give equal bytes, whatever the buffer held before.
    std::memset (buffer.get() + used, 0, slot);

    // Null data with a length above 0 records a value of that many zero bytes.
    if (length > 0 && data != nullptr)
        std::memcpy (buffer.get() + used, data, length);

    // Type, offset, length and slot of one attribute share an index across the four arrays, so
    // they are appended together. The offset has to be taken before the used count advances.
    types.add (type);
    offsets.add (used);
    lengths.add (length);
    slots.add (slot);
    used += slot;
    ++count;
}

void XGenericAttributeList::XaddValue (bool value)
{
    // Stored as one byte of 0 or 1, independent of how the platform lays out a bool.
    const unsigned char byte = value ? 1 : 0;
    XaddAttribute (X_BOOL, &byte, 1);
}

void XGenericAttributeList::XaddValue (const juce::String& value)
{
    // The length counts UTF-8 bytes without the terminating zero, so a two-letter text with one
    // accented letter can take three bytes.
    XaddAttribute (X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

bool XGenericAttributeList::XreplaceAttribute (juce::uint32 index, int type, const void* data, juce::uint32 length)
{
    // A replacement cannot change an attribute's type or append a new one. On false the list is
    // untouched.
    if ((int) index >= count || types[(int) index] != type)
        return false;

    const auto i = (int) index;
    const auto oldSlot = slots[i];
    const auto newSlot = XslotLengthOf (length);

    if (newSlot != oldSlot)
    {
        // Room is made before any address in the buffer is formed, because growing moves the
        // buffer. A shrinking slot needs none.
        if (newSlot > oldSlot)
            xensureCapacity (newSlot - oldSlot);

        // Everything after the slot moves so that it starts where the new slot ends.
        const auto tail = offsets[i] + oldSlot;
        // Source and target overlap, hence memmove. If three slots of 8 bytes start at 0, 8 and 16
        // and the first grows to 12, the 16 bytes from 8 move to 12, the later offsets become 12
        // and 20, and the used count goes from 24 to 28.
        std::memmove (buffer.get() + offsets[i] + newSlot, buffer.get() + tail, used - tail);
        used = used - oldSlot + newSlot;

        for (int k = i + 1; k < count; ++k)
            offsets.set (k, offsets[k] - oldSlot + newSlot);
    }

    // Clears what is left of the old value, so a shorter replacement gives the same bytes, and the
    // same key hash, as a list built with that value from the start.
    std::memset (buffer.get() + offsets[i], 0, newSlot);

    if (length > 0 && data != nullptr)
        std::memcpy (buffer.get() + offsets[i], data, length);

    lengths.set (i, length);
    slots.set (i, newSlot);
    return true;
}

bool XGenericAttributeList::XreadText (juce::uint32 index, juce::String& text) const
{
    // Another type or an index past the end leaves the caller's text unchanged.
    if ((int) index >= count || types[(int) index] != X_STRING)
        return false;

    text = XUtility::XdecodeUTF8 (XgetValue ((int) index), (size_t) lengths[(int) index]);
    return true;
}

void XGenericAttributeList::XcopyFrom (const XGenericAttributeList& other)
{
    if (&other == this)
        return;

    // The whole block is copied below, so both capacities must be equal first.
    if (capacity != other.capacity)
    {
        buffer.calloc (other.capacity);
        capacity = other.capacity;
    }

    std::memcpy (buffer.get(), other.buffer.get(), other.capacity);
    used = other.used;
    types = other.types;
    offsets = other.offsets;
    lengths = other.lengths;
    slots = other.slots;
    count = other.count;
}

//==============================================================================
void XGenericAttributeList::XloadAttributeXML (const juce::XmlElement* element)
{
    if (element == nullptr || ! element->hasAttribute ("T"))
    {
        // An element without a type still takes a place in the list, so the positions of the
        // attributes after it keep matching the order of the elements.
        XaddAttribute (X_INVALID, nullptr, 0);
        return;
    }

    const auto type = XXMLUtility::XreadInt (element, "T");
    const auto text = XXMLUtility::XreadText (element, "V");
    // Parsed once for the integer types of up to 32 bits and for signed 64 bit. Each case then
    // cuts it to its own width: 300 read as unsigned 8 bit becomes 44, and 200 read as signed 8
    // bit becomes -56.
    const auto whole = XUtility::XatollText (text);

    switch (type)
    {
        case X_BINARY:
        {
            juce::MemoryOutputStream bytes;

            // Bytes are hexadecimal tokens, the form XvalueText writes with blanks between them:
            // "0A FF" gives 10 and 255. A token of more than two digits keeps its low byte, so
            // "1FF" gives 255.
            for (const auto& token : XUtility::XsplitTokens (text))
                if (token.isNotEmpty())
                    bytes.writeByte ((char) (token.getHexValue32() & 0xff));

            XaddAttribute (X_BINARY, bytes.getData(), (juce::uint32) bytes.getDataSize());
            break;
        }

        case X_UINT8:  XaddValue ((unsigned char) whole); break;
        case X_UINT16: XaddValue ((unsigned short) whole); break;
        case X_UINT32: XaddValue ((unsigned int) whole); break;
        // Needs the unsigned parser, since the upper half of this range does not fit the signed
        // number read above.
        case X_UINT64: XaddValue ((unsigned long long) XUtility::XatoullText (text)); break;
        case X_INT8:   XaddValue ((signed char) whole); break;
        case X_INT16:  XaddValue ((short) whole); break;
        case X_INT32:  XaddValue ((int) whole); break;
        case X_INT64:  XaddValue ((long long) whole); break;
        case X_DOUBLE: XaddValue (XUtility::XatofText (text)); break;
        // The comparison is exact: text other than the writer's true word, "1" or a lower-case
        // spelling included, loads as false.
        case X_BOOL:   XaddValue (text == XXMLUtility::C_strue); break;
        case X_STRING: XaddValue (text); break;
        case X_FLOAT:  XaddValue ((float) XUtility::XatofText (text)); break;
        // A type number not handled above keeps its number and its place but gets no value.
        default:       XaddAttribute (type, nullptr, 0); break;
    }
}

juce::String XGenericAttributeList::XvalueText (int index) const
{
    using namespace XGenericParameterIDDetail;

    // An index out of range and an attribute without a value both give an empty text, so the XML
    // writer then puts out an empty V.
    if (index < 0 || index >= count || lengths[index] == 0)
        return {};

    const auto* value = XgetValue (index);
    const auto length = lengths[index];
    // Eight bytes are enough for the numeric types. Binary data and strings use the full value and
    // length instead.
    const auto bits = readLittleEndian (value, juce::jmin (length, (juce::uint32) 8));

    switch (types[index])
    {
        case X_BINARY: return XUtility::XhexOfBytes (value, length, " ");
        case X_UINT8:  return juce::String ((juce::uint32) (juce::uint8) bits);
        case X_UINT16: return juce::String ((juce::uint32) (juce::uint16) bits);
        case X_UINT32: return juce::String ((juce::uint32) bits);
        case X_UINT64: return juce::String ((juce::uint64) bits);
        // The narrowing cast restores the sign: a stored byte 0xC8 is 200 in the unsigned number
        // and prints as -56.
        case X_INT8:   return juce::String ((int) (juce::int8) bits);
        case X_INT16:  return juce::String ((int) (juce::int16) bits);
        case X_INT32:  return juce::String ((int) (juce::int32) bits);
        case X_INT64:  return juce::String ((juce::int64) bits);
        case X_BOOL:   return bits != 0 ? XXMLUtility::C_strue : XXMLUtility::C_sfalse;
        case X_STRING: return XUtility::XdecodeUTF8 (value, (size_t) length);

        case X_DOUBLE:
        {
            double number = 0;
            std::memcpy (&number, &bits, sizeof (number));
            // A value that is not exactly eight bytes long is no complete double and gives an
            // empty text instead of a number made from partial bits.
            return length == 8 ? XUtility::XformatDoubleValue (number) : juce::String();
        }

        case X_FLOAT:
        {
            float number = 0;
            // Cut to 32 bits before the copy, so the float's bits are taken from the low half on
            // any byte order.
            const auto low = (juce::uint32) bits;
            std::memcpy (&number, &low, sizeof (number));
            return length == 4 ? XUtility::XformatFloatValue (number) : juce::String();
        }

        default: return {};
    }
}

bool XGenericAttributeList::XupdateAttributesXML (juce::OutputStream* stream, const juce::String& tag, bool deviceForm) const
{
    for (int i = 0; i < count; ++i)
    {
        // The two forms differ in blanks alone: with deviceForm there are two before T and none
        // after V, otherwise one before T and one after V. The value text is escaped for XML. A
        // refused write ends the list, with the earlier elements already in the stream.
        const bool written = XXMLUtility::XappendText (stream, XXMLUtility::C_snewline)
                          && XXMLUtility::XappendText (stream, XXMLUtility::C_slt + tag)
                          && XXMLUtility::XappendText (stream, deviceForm ? "  " : " ")
                          && XXMLUtility::XappendText (stream, "T=\"" + juce::String (types[i]) + "\"")
                          && XXMLUtility::XappendText (stream, " ")
                          && XXMLUtility::XappendText (stream, "V=\"" + XXMLUtility::XconvertTextForXML (XvalueText (i)) + "\"")
                          && (deviceForm || XXMLUtility::XappendText (stream, " "))
                          && XXMLUtility::XappendText (stream, "> </" + tag + ">");

        if (! written)
            return false;
    }

    return true;
}

//==============================================================================
void XDeviceGenericParameterID::XclearData()
{
    deviceAttributes.XclearData();
}

void XDeviceGenericParameterID::XreplaceDeviceAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length)
{
    // The outcome is not reported: an index past the end, or an attribute that is not binary,
    // leaves the list as it was.
    deviceAttributes.XreplaceAttribute (index, X_BINARY, data, length);
}

void XDeviceGenericParameterID::XreplaceDeviceAttr (juce::uint32 index, const juce::String& value)
{
    deviceAttributes.XreplaceAttribute (index, X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

void XDeviceGenericParameterID::XloadDeviceParamXMLAttribute (const juce::XmlElement* element)
{
    // Cleared before the null test, so a missing element leaves an empty list and not the previous
    // attributes.
    deviceAttributes.XclearData();

    if (element == nullptr)
        return;

    for (auto* child : element->getChildIterator())
        if (XXMLUtility::XtagIs (child, "DEV_ATTR"))
            deviceAttributes.XloadAttributeXML (child);
}

bool XDeviceGenericParameterID::XupdateDeviceParamXML (juce::OutputStream* stream) const
{
    return deviceAttributes.XupdateAttributesXML (stream, "DEV_ATTR", true);
}

void XDeviceGenericParameterID::XcopyFromDeviceIDObject (const XDeviceGenericParameterID* other)
{
    if (other != nullptr)
        deviceAttributes.XcopyFrom (other->deviceAttributes);
}

//==============================================================================
void XDSPGenericParameterID::XclearData()
{
    // Empties the two attribute lists; the computed keys, the IP and the display range stay as
    // they are.
    keyAttributes.XclearData();
    XDeviceGenericParameterID::XclearData();
}

void XDSPGenericParameterID::XreplaceKeyAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length)
{
    keyAttributes.XreplaceAttribute (index, X_BINARY, data, length);
}

bool XDSPGenericParameterID::XreplaceKeyAttr (juce::uint32 index, const juce::String& value)
{
    // Works on an attribute that already is a string. Keys computed earlier still describe the old
    // bytes, so XregenerateProxyKey and XregenerateParamKey have to follow a successful
    // replacement.
    return keyAttributes.XreplaceAttribute (index, X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

bool XDSPGenericParameterID::XreadKeyAttr (juce::uint32 index, juce::String& text) const
{
    return keyAttributes.XreadText (index, text);
}

void XDSPGenericParameterID::XsetDisplayUnit (const juce::String& unit, bool& changed)
{
    // The comparison must come before the assignment. The flag is set both ways, so a true left by
    // an earlier call is overwritten.
    changed = DSP_UNIT != unit;
    DSP_UNIT = unit;
}

void XDSPGenericParameterID::XsetDevicePhysicalID (juce::uint64 id)
{
    // The low 32 bits are the IPv4 address and the upper bits of the argument are dropped in
    // favour of the marker. 0x0A000005 splits into the octets 10, 0, 0 and 5, so the IP text and
    // the physical ID agree.
    const auto address = (juce::uint32) id;
    devicePhysicalID = C_genericDeviceMarker | address;
    const unsigned char bytes[4] = { (unsigned char) (address >> 24), (unsigned char) (address >> 16),
                                     (unsigned char) (address >> 8), (unsigned char) address };
    IP = XUtility::XconvertIpAddressToString (bytes);
}

//==============================================================================
juce::int64 XDSPGenericParameterID::XregenerateProxyKey()
{
    unsigned char address[4] = {};
    // Set before the IP is parsed, so an unreadable IP text leaves the marker with a zero address
    // part.
    devicePhysicalID = C_genericDeviceMarker;

    // The octets are widened before shifting: an octet of 128 or more shifted by 24 as a plain int
    // would reach the sign bit and spill into the marker's half.
    if (XUtility::XconvertStringToIPAddress (IP, address))
        devicePhysicalID |= ((juce::uint64) address[0] << 24) | ((juce::uint64) address[1] << 16) | ((juce::uint64) address[2] << 8) | address[3];

    // The hash covers the packed key values with their padding, not the IP or the attribute types.
    proxyKey = (juce::uint64) XUtility::Xgenerate64BitHashForMemoryBlock (keyAttributes.XgetBuffer(), (int) keyAttributes.XgetUsedLength());
    return (juce::int64) proxyKey;
}

juce::int64 XDSPGenericParameterID::XgenerateProxyKey()
{
    // The constant stands for "not computed yet". Should a hash happen to equal it, the key is
    // merely computed again on each call, with the same result. The physical ID is refreshed only
    // when the key is computed.
    return proxyKey != C_keyNotComputed ? (juce::int64) proxyKey : XregenerateProxyKey();
}

juce::uint32 XDSPGenericParameterID::XregenerateParamKey()
{
    // Hashes the same bytes as the proxy key but to 32 bits, and leaves the physical ID alone.
    parameterKey = XUtility::Xgenerate32BitHashForMemoryBlock (keyAttributes.XgetBuffer(), (int) keyAttributes.XgetUsedLength());
    return parameterKey;
}

juce::uint32 XDSPGenericParameterID::XgenerateParamKey()
{
    return parameterKey != C_paramKeyNotComputed ? parameterKey : XregenerateParamKey();
}

//==============================================================================
bool XDSPGenericParameterID::XisTheSame (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPGenericParameterID*> (other);
    // Compares the stored keys without computing them, so both sides need their keys first; two
    // records still without one would count as the same. A null argument or another parameter
    // class gives false.
    return same != nullptr && same->proxyKey == proxyKey;
}

bool XDSPGenericParameterID::XisTheSameDevice (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPGenericParameterID*> (other);
    // Compares the IP texts as written, so two spellings of one address count as different
    // devices.
    return same != nullptr && same->IP == IP;
}

bool XDSPGenericParameterID::XisSimilarModuleParamType (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPGenericParameterID*> (other);
    // Compares protocol, message IDs and value range. Unit, IP, value table and key attributes may
    // differ.
    return same != nullptr && same->PROTOCOL == PROTOCOL && same->WRITE_MSG_ID == WRITE_MSG_ID
        && same->WRITE_REPLY_ID == WRITE_REPLY_ID && same->READ_MSG_ID == READ_MSG_ID && same->READ_REPLY_ID == READ_REPLY_ID
        && same->DSP_MAX == DSP_MAX && same->DSP_MIN == DSP_MIN && same->DSP_DECIMAL == DSP_DECIMAL;
}

void XDSPGenericParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    // The common part is copied from any kind of parameter; the fields below need a generic source
    // and otherwise keep their values.
    XDSPParameterID::XcopyFromIDObject (other);
    auto* source = dynamic_cast<const XDSPGenericParameterID*> (other);

    if (source == nullptr || source == this)
        return;

    IP = source->IP;
    PERIODIC_READ = source->PERIODIC_READ;
    DEVICE_PERM_ID = source->DEVICE_PERM_ID;
    // Both keys can be taken over without recomputing because the key attributes they were hashed
    // from are copied as well.
    proxyKey = source->proxyKey;
    parameterKey = source->parameterKey;
    devicePhysicalID = source->devicePhysicalID;
    valueTable = source->valueTable;
    PROTOCOL = source->PROTOCOL;
    WRITE_MSG_ID = source->WRITE_MSG_ID;
    WRITE_REPLY_ID = source->WRITE_REPLY_ID;
    READ_MSG_ID = source->READ_MSG_ID;
    READ_REPLY_ID = source->READ_REPLY_ID;
    DSP_MAX = source->DSP_MAX;
    DSP_MIN = source->DSP_MIN;
    DSP_DECIMAL = source->DSP_DECIMAL;
    DSP_UNIT = source->DSP_UNIT;
    keyAttributes.XcopyFrom (source->keyAttributes);
    XcopyFromDeviceIDObject (source);
}

//==============================================================================
bool XDSPGenericParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);

    IP = XXMLUtility::XreadText (element, "IP");
    // True unless the attribute says false, so a missing one means true. The writer relies on this
    // and leaves the attribute out when the flag is set.
    PERIODIC_READ = XXMLUtility::XreadText (element, "PERIODIC_READ") != XXMLUtility::C_sfalse;
    DEVICE_PERM_ID = (juce::uint16) XXMLUtility::XreadInt (element, "DEVICE_PERM_ID");
    PROTOCOL = XXMLUtility::XreadInt (element, "PROTOCOL");
    // Read as a 64-bit number and then cut to 32 bits, so an ID above 2147483647 keeps its bits.
    WRITE_MSG_ID = (juce::uint32) XUtility::XatollText (XXMLUtility::XreadText (element, "WRITE_MSG_ID"));
    WRITE_REPLY_ID = (juce::uint32) XUtility::XatollText (XXMLUtility::XreadText (element, "WRITE_REPLY_ID"));
    READ_MSG_ID = (juce::uint32) XUtility::XatollText (XXMLUtility::XreadText (element, "READ_MSG_ID"));
    READ_REPLY_ID = (juce::uint32) XUtility::XatollText (XXMLUtility::XreadText (element, "READ_REPLY_ID"));
    // The default of 1 has to match the value the writer leaves out; the other two numbers default
    // to 0 in the same way.
    DSP_MAX = XXMLUtility::XreadInt (element, "DSP_MAX", 1);
    DSP_MIN = XXMLUtility::XreadInt (element, "DSP_MIN");
    DSP_DECIMAL = XXMLUtility::XreadInt (element, "DSP_DECIMAL");
    DSP_UNIT = XXMLUtility::XreadText (element, "DSP_UNIT");

    keyAttributes.XclearData();

    if (element != nullptr)
        for (auto* child : element->getChildIterator())
            if (XXMLUtility::XtagIs (child, "KEY_ATTR"))
                keyAttributes.XloadAttributeXML (child);

    // Takes the DEV_ATTR children of this same element, after the loop above has picked out the
    // KEY_ATTR ones. Neither list disturbs the other, whatever order the children come in.
    XloadDeviceParamXMLAttribute (element);
    return true;
}

bool XDSPGenericParameterID::XupdateDSPParamXML (juce::OutputStream* stream)
{
    // The base class call sits between the tag name and the child elements, so it has to finish
    // the opening tag. Key attributes are written before device attributes, each list in its own
    // order, which the loader restores.
    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + "GENERIC_CONTROL")
        && XDSPParameterID::XupdateDSPParamXML (stream)
        && keyAttributes.XupdateAttributesXML (stream, "KEY_ATTR", false)
        && XupdateDeviceParamXML (stream)
        && XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + "</GENERIC_CONTROL>");
}

bool XDSPGenericParameterID::XupdateDSPParamXMLAttribute (juce::OutputStream* stream)
{
    // Zero is left out and counts as written, since the loader reads a missing ID as 0.
    auto id = [stream] (const char* name, juce::uint32 value)
    {
        return value == 0 || XXMLUtility::XappendAttribute (stream, name, juce::String (value));
    };

    return XXMLUtility::XappendEscapedAttribute (stream, "IP", IP)
        && (PERIODIC_READ || XXMLUtility::XappendAttribute (stream, "PERIODIC_READ", XXMLUtility::C_sfalse))
        && id ("DEVICE_PERM_ID", DEVICE_PERM_ID)
        && id ("PROTOCOL", (juce::uint32) PROTOCOL)
        && id ("WRITE_MSG_ID", WRITE_MSG_ID)
        && id ("WRITE_REPLY_ID", WRITE_REPLY_ID)
        && id ("READ_MSG_ID", READ_MSG_ID)
        && id ("READ_REPLY_ID", READ_REPLY_ID)
        && (DSP_MAX == 1 || XXMLUtility::XappendAttribute (stream, "DSP_MAX", juce::String (DSP_MAX)))
        && (DSP_MIN == 0 || XXMLUtility::XappendAttribute (stream, "DSP_MIN", juce::String (DSP_MIN)))
        && (DSP_DECIMAL == 0 || XXMLUtility::XappendAttribute (stream, "DSP_DECIMAL", juce::String (DSP_DECIMAL)))
        && (DSP_UNIT.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "DSP_UNIT", DSP_UNIT));
}

//==============================================================================
juce::String XDSPGenericParameterID::XconvertUIRawToUIString (int uiRaw) const
{
    if (valueTable != nullptr)
    {
        // Two steps, from UI value to device value and from there to text. If either entry is
        // missing the text is empty; with a table present there is no fallback to the decimal
        // format.
        if (! valueTable->uiToDSP.contains (uiRaw))
            return {};

        const auto dsp = valueTable->uiToDSP[uiRaw];
        return valueTable->dspToText.contains (dsp) ? valueTable->dspToText[dsp] : juce::String();
    }

    return xformatByDecimals (DSP_DECIMAL, uiRaw);
}

int XDSPGenericParameterID::XconvertUIDoubleToUIRaw (double value) const
{
    // The keys are the typed number as the decimal it reads as, cut at each precision (the
    // table's keys are cut from its texts the same way): 0.29 finds the 0.29 entry, 0.45 the 0.4.
    if (valueTable != nullptr && valueTable->NUM_DECIMAL >= 0)
    {
        // Goes from the finest precision to the coarsest, so the closest entry wins. In the other
        // order 0.29 would already match an entry for 0 by its whole part. The cap of 4 keeps k
        // within the precisions looked up here.
        for (int k = juce::jmin (valueTable->NUM_DECIMAL, 4); k >= 0; --k)
        {
            const auto key = XNumberScales::XheldInt (XNumberScales::Xtruncated (value, k));

            if (valueTable->numberToUI[k].contains (key))
                return valueTable->numberToUI[k][key];
        }
    }

    // Reached without a table, or when no precision has a matching entry. This path rounds where
    // the table lookup cuts, and a decimal count outside 1 to 4 is treated as 0.
    return XNumberScales::XheldInt (XNumberScales::Xrounded (value, (DSP_DECIMAL >= 1 && DSP_DECIMAL <= 4) ? DSP_DECIMAL : 0));
}

juce::String XDSPGenericParameterID::XconvertDSPRawToUIString (int uiMaximum, int uiMinimum, int dspRaw) const
{
    // The table goes straight from device value to text, so the two UI limits play no part here. A
    // device value without an entry gives an empty text.
    if (valueTable != nullptr)
        return valueTable->dspToText.contains (dspRaw) ? valueTable->dspToText[dspRaw] : juce::String();

    // The display value the control sends as this device value (an empty device range maps
    // everything onto the UI minimum).
    return juce::String (XNumberScales::XlinearBack (dspRaw, uiMinimum, uiMaximum, DSP_MIN, DSP_MAX));
}

