#include "ids/XGenericParameterID.h"

const juce::String XDeviceGenericParameterID::C_paramTypeName[X_PARAM_TYPE_MAX] = {
    "Unknown", "Binary Data (Hex)", "Unsigned 8 bit Integer", "Unsigend 16 bit Integer", "Unsigned 32 bit Integer",
    "Unsigned 64 bit Integer", "Signed 8 bit Integer", "Signed 16 bit Integer", "Signed 32 bit Integer",
    "Signed 64 bit Integer", "Double", "Boolean (0/1)", "String", "Float 32 bit"
};

//==============================================================================
XGenericAttributeList::XGenericAttributeList()
{
    buffer.calloc (capacity);
}

void XGenericAttributeList::XclearData()
{
    used = 0;
    count = 0;
    types.clearQuick();
    offsets.clearQuick();
    lengths.clearQuick();
    slots.clearQuick();
}

void XGenericAttributeList::xensureCapacity (juce::uint32 need)
{
    if (used + need <= capacity)
        return;

    auto grown = capacity;

    while (used + need > grown)
        grown += 128;

    juce::HeapBlock<unsigned char> bigger (grown, true);
    std::memcpy (bigger.get(), buffer.get(), used);
    buffer.swapWith (bigger);
    capacity = grown;
}

void XGenericAttributeList::XaddAttribute (int type, const void* data, juce::uint32 length)
{
    const auto slot = XslotLengthOf (length);
    xensureCapacity (slot);

    std::memset (buffer.get() + used, 0, slot);

    if (length > 0 && data != nullptr)
        std::memcpy (buffer.get() + used, data, length);

    types.add (type);
    offsets.add (used);
    lengths.add (length);
    slots.add (slot);
    used += slot;
    ++count;
}

bool XGenericAttributeList::XreplaceAttribute (juce::uint32 index, int type, const void* data, juce::uint32 length)
{
    if ((int) index >= count || types[(int) index] != type)
        return false;

    const auto i = (int) index;
    const auto oldSlot = slots[i];
    const auto newSlot = XslotLengthOf (length);

    if (newSlot != oldSlot)
    {
        if (newSlot > oldSlot)
            xensureCapacity (newSlot - oldSlot);

        // Everything after the slot moves so that it starts where the new slot ends.
        const auto tail = offsets[i] + oldSlot;
        std::memmove (buffer.get() + offsets[i] + newSlot, buffer.get() + tail, used - tail);
        used = used - oldSlot + newSlot;

        for (int k = i + 1; k < count; ++k)
            offsets.set (k, offsets[k] - oldSlot + newSlot);
    }

    std::memset (buffer.get() + offsets[i], 0, newSlot);

    if (length > 0 && data != nullptr)
        std::memcpy (buffer.get() + offsets[i], data, length);

    lengths.set (i, length);
    slots.set (i, newSlot);
    return true;
}

bool XGenericAttributeList::XreadText (juce::uint32 index, juce::String& text) const
{
    if ((int) index >= count || types[(int) index] != X_STRING)
        return false;

    text = juce::String::fromUTF8 (reinterpret_cast<const char*> (XgetValue ((int) index)), (int) lengths[(int) index]);
    return true;
}

//==============================================================================
void XDeviceGenericParameterID::XclearData()                                          { deviceAttributes.XclearData(); }
void XDeviceGenericParameterID::XaddDeviceAttr (const unsigned char* data, juce::uint32 length) { deviceAttributes.XaddAttribute (X_BINARY, data, length); }
void XDeviceGenericParameterID::XaddDeviceAttr (unsigned char value)                  { deviceAttributes.XaddAttribute (X_UINT8, &value, 1); }
void XDeviceGenericParameterID::XaddDeviceAttr (unsigned short value)                 { deviceAttributes.XaddAttribute (X_UINT16, &value, 2); }
void XDeviceGenericParameterID::XaddDeviceAttr (unsigned int value)                   { deviceAttributes.XaddAttribute (X_UINT32, &value, 4); }
void XDeviceGenericParameterID::XaddDeviceAttr (unsigned long long value)             { deviceAttributes.XaddAttribute (X_UINT64, &value, 8); }
void XDeviceGenericParameterID::XaddDeviceAttr (signed char value)                    { deviceAttributes.XaddAttribute (X_INT8, &value, 1); }
void XDeviceGenericParameterID::XaddDeviceAttr (short value)                          { deviceAttributes.XaddAttribute (X_INT16, &value, 2); }
void XDeviceGenericParameterID::XaddDeviceAttr (int value)                            { deviceAttributes.XaddAttribute (X_INT32, &value, 4); }
void XDeviceGenericParameterID::XaddDeviceAttr (long long value)                      { deviceAttributes.XaddAttribute (X_INT64, &value, 8); }
void XDeviceGenericParameterID::XaddDeviceAttr (double value)                         { deviceAttributes.XaddAttribute (X_DOUBLE, &value, 8); }
void XDeviceGenericParameterID::XaddDeviceAttr (float value)                          { deviceAttributes.XaddAttribute (X_FLOAT, &value, 4); }

void XDeviceGenericParameterID::XaddDeviceAttr (bool value)
{
    const unsigned char byte = value ? 1 : 0;
    deviceAttributes.XaddAttribute (X_BOOL, &byte, 1);
}

void XDeviceGenericParameterID::XaddDeviceAttr (const juce::String& value)
{
    deviceAttributes.XaddAttribute (X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

void XDeviceGenericParameterID::XreplaceDeviceAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length)
{
    deviceAttributes.XreplaceAttribute (index, X_BINARY, data, length);
}

void XDeviceGenericParameterID::XreplaceDeviceAttr (juce::uint32 index, const juce::String& value)
{
    deviceAttributes.XreplaceAttribute (index, X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

//==============================================================================
void XDSPGenericParameterID::XclearData()
{
    keyAttributes.XclearData();
    XDeviceGenericParameterID::XclearData();
}

void XDSPGenericParameterID::XaddKeyAttr (const unsigned char* data, juce::uint32 length)
{
    keyAttributes.XaddAttribute (X_BINARY, data, length);
}

void XDSPGenericParameterID::XaddKeyAttr (const juce::String& value)
{
    keyAttributes.XaddAttribute (X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

void XDSPGenericParameterID::XreplaceKeyAttr (juce::uint32 index, const unsigned char* data, juce::uint32 length)
{
    keyAttributes.XreplaceAttribute (index, X_BINARY, data, length);
}

bool XDSPGenericParameterID::XreplaceKeyAttr (juce::uint32 index, const juce::String& value)
{
    return keyAttributes.XreplaceAttribute (index, X_STRING, value.toRawUTF8(), (juce::uint32) value.getNumBytesAsUTF8());
}

bool XDSPGenericParameterID::XreadKeyAttr (juce::uint32 index, juce::String& text) const
{
    return keyAttributes.XreadText (index, text);
}
