#pragma once

#include "ids/XDSPParameterID.h"

#include "services/QueltoObjectID.h"

#include <juce_core/juce_core.h>

class XGenericValueTable;

/** Type codes of generic attributes (PARAM_ID_D_TYPE). */
enum QueltoGenericParamIDDataType : int
{
    X_INVALID = 0,
    X_BINARY = 1,
    X_UINT8 = 2,
    X_UINT16 = 3,
    X_UINT32 = 4,
    X_UINT64 = 5,
    X_INT8 = 6,
    X_INT16 = 7,
    X_INT32 = 8,
    X_INT64 = 9,
    X_DOUBLE = 10,
    X_BOOL = 11,
    X_STRING = 12,
    X_FLOAT = 13,
    X_PARAM_TYPE_MAX = 14
};

/** An ordered list of typed attributes kept one after another in one byte buffer. Each value
    sits at the start of a slot whose size is its length rounded up to a multiple of 4 (the
    rest of the slot is zero); numbers are stored little-endian. The buffer starts at 128 bytes
    and grows in steps of 128. Positions are kept as offsets, so they stay right whenever the
    buffer moves. */
class XGenericAttributeList
{
public:
    XGenericAttributeList();

    /** Empties the list; the buffer keeps its size. */
    void XclearData();

    /** Appends one attribute of the type with the given value bytes. */
    void XaddAttribute (int type, const void* data, juce::uint32 length);

    /** Appends a number, a flag or a text as the attribute of its type. */
    void XaddValue (unsigned char value)      { XaddAttribute (X_UINT8, &value, 1); }
    void XaddValue (unsigned short value)     { XaddNumber (X_UINT16, value); }
    void XaddValue (unsigned int value)       { XaddNumber (X_UINT32, value); }
    void XaddValue (unsigned long long value) { XaddNumber (X_UINT64, value); }
    void XaddValue (signed char value)        { XaddNumber (X_INT8, value); }
    void XaddValue (short value)              { XaddNumber (X_INT16, value); }
    void XaddValue (int value)                { XaddNumber (X_INT32, value); }
    void XaddValue (long long value)          { XaddNumber (X_INT64, value); }
    void XaddValue (double value)             { XaddNumber (X_DOUBLE, value); }
    void XaddValue (float value)              { XaddNumber (X_FLOAT, value); }
    void XaddValue (bool value);
    void XaddValue (const juce::String& value);
    void XaddValue (const char* value)        { XaddValue (juce::String (value)); }

    /** Replaces the value of an existing attribute of exactly that type; false (no change)
        for an index out of range or another type. Later values move with a changed slot. */
    bool XreplaceAttribute (juce::uint32 index, int type, const void* data, juce::uint32 length);

    /** The text of a string attribute (type 12); false for anything else. */
    bool XreadText (juce::uint32 index, juce::String& text) const;

    /** Appends the attribute a KEY_ATTR or DEV_ATTR element describes: its type T and its value
        text V (see XvalueText for the forms). An element without T, a code outside 1 to 13, a
        byte string without bytes and an empty text give an attribute without data. */
    void XloadAttributeXML (const juce::XmlElement* element);

    /** Writes every attribute as an element of its own, one line each: "\n<" + tag, the
        attributes T and V (texts escaped) and "> </" + tag + ">". The key form puts one blank
        before T and one after V, the device form two blanks before T and none after V. False at
        the first failed write. */
    bool XupdateAttributesXML (juce::OutputStream* stream, const juce::String& tag, bool deviceForm) const;

    /** The value of attribute n as its V text: a byte string as lower-case hex pairs joined by
        blanks, numbers in decimal, doubles and floats in the six-digit general form, flags as
        TRUE or FALSE, a text as it is. Empty for an attribute without data. */
    juce::String XvalueText (int index) const;

    /** Makes this list a copy of the other. */
    void XcopyFrom (const XGenericAttributeList& other);

    int XgetCount() const noexcept { return count; }
    int XgetType (int index) const noexcept { return types[index]; }
    juce::uint32 XgetValueLength (int index) const noexcept { return lengths[index]; }
    juce::uint32 XgetSlotLength (int index) const noexcept { return slots[index]; }
    const unsigned char* XgetValue (int index) const noexcept { return buffer.get() + offsets[index]; }
    const unsigned char* XgetBuffer() const noexcept { return buffer.get(); }
    juce::uint32 XgetUsedLength() const noexcept { return used; }
    juce::uint32 XgetCapacity() const noexcept { return capacity; }

    static juce::uint32 XslotLengthOf (juce::uint32 length) noexcept { return (length + 3u) & ~3u; }

private:
    template <typename Number>
    void XaddNumber (int type, Number value)
    {
        using Bits = std::conditional_t<sizeof (Number) == 8, juce::uint64,
                                        std::conditional_t<sizeof (Number) == 4, juce::uint32,
                                                           std::conditional_t<sizeof (Number) == 2, juce::uint16, juce::uint8>>>;
        Bits bits;
        std::memcpy (&bits, &value, sizeof (Number));
        unsigned char bytes[sizeof (Number)];

        // Little-endian, whatever the host.
        for (size_t i = 0; i < sizeof (Number); ++i)
            bytes[i] = (unsigned char) (bits >> (8 * i));

        XaddAttribute (type, bytes, (juce::uint32) sizeof (Number));
    }

    void xensureCapacity (juce::uint32 need);

    juce::HeapBlock<unsigned char> buffer;
    juce::uint32 capacity = 128;
    juce::uint32 used = 0;
    juce::Array<int> types;
    juce::Array<juce::uint32> offsets, lengths, slots;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (XGenericAttributeList)
};

/** The device attributes of a generic device: what identifies the device itself for its
    protocol or Lua driver. Kept as DEV_ATTR elements. */
class XDeviceGenericParameterID
{
public:
    XDeviceGenericParameterID() = default;
    virtual ~XDeviceGenericParameterID() = default;

    /** Empties the device attributes. */
    virtual void XclearData();

    void XaddDeviceAttr (const unsigned char* data, juce::uint32 length) { deviceAttributes.XaddAttribute (X_BINARY, data, length); }

    template <typename Value>
    void XaddDeviceAttr (Value value) { deviceAttributes.XaddValue (value); }

    void XreplaceDeviceAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length);
    void XreplaceDeviceAttr (juce::uint32 index, const juce::String& value);

    /** Empties the device attributes and reads every DEV_ATTR child (tag in any case). */
    void XloadDeviceParamXMLAttribute (const juce::XmlElement* element);
    /** Writes the device attributes as DEV_ATTR lines; false at the first failed write. */
    bool XupdateDeviceParamXML (juce::OutputStream* stream) const;
    /** Copies the other's device attributes. */
    void XcopyFromDeviceIDObject (const XDeviceGenericParameterID* other);

    XGenericAttributeList deviceAttributes;

    /** Display names of the type codes. */
    static const juce::String C_paramTypeName[X_PARAM_TYPE_MAX];
    /** Attribute prefixes of the attribute lines: a blank, T or V, "=" and a double quote. */
    static const juce::String C_attrTypeTag;
    static const juce::String C_attrValueTag;
};

/** The parameter address of one value on a device run through a generic protocol or a Lua
    driver: the device (IP text, project device), the protocol's four message IDs, the value
    range and display, and the key attributes that tell the value apart (kept as KEY_ATTR
    children of GENERIC_CONTROL). Both keys are hashes of the key buffer's used bytes, so the
    same keys in the same order give the same keys on every device; the IP text enters only the
    device physical ID, 0x0F in the top byte and the IPv4 address in the low 32 bits. */
class XDSPGenericParameterID : public XDSPParameterID, public XDeviceGenericParameterID
{
public:
    XDSPGenericParameterID() = default;

    /** Empties the key attributes and the device attributes. */
    void XclearData() override;

    /** Reads the attributes, the KEY_ATTR children and the DEV_ATTR children; the keys stay. */
    bool XloadDSPParamXMLAttribute (juce::XmlElement* element) override;
    /** Writes the GENERIC_CONTROL element with its KEY_ATTR and DEV_ATTR lines. */
    bool XupdateDSPParamXML (juce::OutputStream* stream) override;
    bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream) override;

    /** Both stored proxy keys equal, as they stand. */
    bool XisTheSame (const XDSPParameterID* other) const override;
    /** The same IP text. */
    bool XisTheSameDevice (const XDSPParameterID* other) const override;
    /** The same protocol, message IDs and range; keys, IP and unit take no part. */
    bool XisSimilarModuleParamType (const XDSPParameterID* other) const override;
    /** Every field, both keys, the value table reference and both attribute lists. */
    void XcopyFromIDObject (const XDSPParameterID* other) override;

    juce::uint64 XgetDevicePhysicalID() const override { return devicePhysicalID; }
    juce::uint16 XgetDeviceProjectPermID() const override { return DEVICE_PERM_ID; }
    /** 0x0F in the top byte and the low 32 bits of the ID; the IP text becomes their dotted form. */
    void XsetDevicePhysicalID (juce::uint64 id) override;
    void XsetDeviceProjectPermID (juce::uint16 permID) override { DEVICE_PERM_ID = permID; }

    juce::int64 XgenerateProxyKey() override;
    juce::uint32 XgenerateParamKey() override;
    juce::int64 XregenerateProxyKey() override;
    juce::uint32 XregenerateParamKey() override;

    /** Every value is acceptable: the device checks its own values. */
    bool XvalidateDataValueRange (juce::var&) override { return true; }

    void XaddKeyAttr (const unsigned char* data, juce::uint32 length) { keyAttributes.XaddAttribute (X_BINARY, data, length); }

    /** Appends a key of the value's type (texts as type 12). */
    template <typename Value>
    void XaddKeyAttr (Value value) { keyAttributes.XaddValue (value); }

    void XreplaceKeyAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length);
    bool XreplaceKeyAttr (juce::uint32 index, const juce::String& value);
    bool XreadKeyAttr (juce::uint32 index, juce::String& text) const;

    void XsetDisplayUnit (const juce::String& unit, bool& changed);

    /** The display text of a UI value: through the value table when there is one (empty when it
        has none for the value), else divided by 10, 100 or 1000 for 1, 2 or 3 decimals. */
    juce::String XconvertUIRawToUIString (int uiRaw) const;
    /** The UI value of a typed number: through the value table's number keys when there is one,
        else rounded after scaling by the decimals. */
    int XconvertUIDoubleToUIRaw (double value) const;
    /** The display text of a device value: through the value table when there is one, else
        scaled linearly from the device range onto the UI range (the UI minimum when the device
        range is empty). */
    juce::String XconvertDSPRawToUIString (int uiMaximum, int uiMinimum, int dspRaw) const;

    juce::String IP;
    bool PERIODIC_READ = true;
    juce::uint16 DEVICE_PERM_ID = 0;
    XGenericAttributeList keyAttributes;
    juce::int32 PROTOCOL = 0;
    juce::uint32 WRITE_MSG_ID = 0;
    juce::uint32 WRITE_REPLY_ID = 0;
    juce::uint32 READ_MSG_ID = 0;
    juce::uint32 READ_REPLY_ID = 0;
    juce::uint32 parameterKey = C_paramKeyNotComputed;
    juce::uint64 devicePhysicalID = 0;
    /** The protocol's value table of this parameter; not owned. */
    const XGenericValueTable* valueTable = nullptr;
    juce::int32 DSP_MAX = 1;
    juce::int32 DSP_MIN = 0;
    juce::int32 DSP_DECIMAL = 0;
    juce::String DSP_UNIT;

    static constexpr juce::uint64 C_genericDeviceMarker = 0x0F00000000000000ull;
};
