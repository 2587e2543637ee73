#pragma once

#include "ids/XDSPParameterID.h"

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
    rest of the slot is zero); the buffer starts at 128 bytes and grows in steps of 128.
    Positions are kept as offsets, so they stay right whenever the buffer moves. */
class XGenericAttributeList
{
public:
    XGenericAttributeList();

    /** Empties the list; the buffer keeps its size. */
    void XclearData();

    /** Appends one attribute of the type with the given value bytes. */
    void XaddAttribute (int type, const void* data, juce::uint32 length);

    /** Replaces the value of an existing attribute of exactly that type; false (no change)
        for an index out of range or another type. Later values move with a changed slot. */
    bool XreplaceAttribute (juce::uint32 index, int type, const void* data, juce::uint32 length);

    /** The text of a string attribute (type 12); false for anything else. */
    bool XreadText (juce::uint32 index, juce::String& text) const;

    int XgetCount() const noexcept { return count; }
    int XgetType (int index) const noexcept { return types[index]; }
    juce::uint32 XgetValueLength (int index) const noexcept { return lengths[index]; }
    juce::uint32 XgetSlotLength (int index) const noexcept { return slots[index]; }
    const unsigned char* XgetValue (int index) const noexcept { return buffer.get() + offsets[index]; }
    juce::uint32 XgetUsedLength() const noexcept { return used; }
    juce::uint32 XgetCapacity() const noexcept { return capacity; }

    static juce::uint32 XslotLengthOf (juce::uint32 length) noexcept { return (length + 3u) & ~3u; }

private:
    void xensureCapacity (juce::uint32 need);

    juce::HeapBlock<unsigned char> buffer;
    juce::uint32 capacity = 128;
    juce::uint32 used = 0;
    juce::Array<int> types;
    juce::Array<juce::uint32> offsets, lengths, slots;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (XGenericAttributeList)
};

/** The device parameter image of a generic device: its typed device attributes. */
class XDeviceGenericParameterID
{
public:
    XDeviceGenericParameterID() = default;
    virtual ~XDeviceGenericParameterID() = default;

    /** Empties the device attributes. */
    virtual void XclearData();

    void XaddDeviceAttr (const unsigned char* data, juce::uint32 length);
    void XaddDeviceAttr (unsigned char value);
    void XaddDeviceAttr (unsigned short value);
    void XaddDeviceAttr (unsigned int value);
    void XaddDeviceAttr (unsigned long long value);
    void XaddDeviceAttr (signed char value);
    void XaddDeviceAttr (short value);
    void XaddDeviceAttr (int value);
    void XaddDeviceAttr (long long value);
    void XaddDeviceAttr (double value);
    void XaddDeviceAttr (bool value);
    void XaddDeviceAttr (const juce::String& value);
    void XaddDeviceAttr (float value);

    void XreplaceDeviceAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length);
    void XreplaceDeviceAttr (juce::uint32 index, const juce::String& value);

    XGenericAttributeList deviceAttributes;

    /** Display names of the type codes. */
    static const juce::String C_paramTypeName[X_PARAM_TYPE_MAX];
};

/** The parameter address of one value on a device run through a generic protocol or a Lua
    driver: the device, the protocol's four message IDs, the value range and the key
    attributes that tell the value apart. */
class XDSPGenericParameterID : public XDSPParameterID, public XDeviceGenericParameterID
{
public:
    XDSPGenericParameterID() = default;

    /** Empties the key attributes and the device attributes. */
    void XclearData() override;

    juce::uint64 XgetDevicePhysicalID() const override { return devicePhysicalID; }
    juce::uint16 XgetDeviceProjectPermID() const override { return DEVICE_PERM_ID; }
    void XsetDeviceProjectPermID (juce::uint16 permID) override { DEVICE_PERM_ID = permID; }

    /** Every value is acceptable: the device checks its own values. */
    bool XvalidateDataValueRange (juce::var&) override { return true; }

    void XaddKeyAttr (const unsigned char* data, juce::uint32 length);
    void XaddKeyAttr (const juce::String& value);
    void XreplaceKeyAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length);
    bool XreplaceKeyAttr (juce::uint32 index, const juce::String& value);
    bool XreadKeyAttr (juce::uint32 index, juce::String& text) const;

    juce::String IP;
    bool PERIODIC_READ = true;
    juce::uint16 DEVICE_PERM_ID = 0;
    XGenericAttributeList keyAttributes;
    juce::int32 PROTOCOL = 0;
    juce::uint32 WRITE_MSG_ID = 0;
    juce::uint32 WRITE_REPLY_ID = 0;
    juce::uint32 READ_MSG_ID = 0;
    juce::uint32 READ_REPLY_ID = 0;
    juce::uint32 parameterKey = 0xffffffffu;
    juce::uint64 devicePhysicalID = 0;
    /** The protocol's value table of this parameter; not owned. */
    XGenericValueTable* valueTable = nullptr;
    juce::int32 DSP_MAX = 1;
    juce::int32 DSP_MIN = 0;
    juce::int32 DSP_DECIMAL = 0;
    juce::String DSP_UNIT;
};
