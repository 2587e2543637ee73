#include "ids/images/XDSPQueltoPreset.h"

#include "services/XLogger.h"
#include "services/XUtility.h"

XDSPQueltoPreset::XDSPQueltoPreset (const char* name, juce::uint32 size)
    : className (name), slotSize (size)
{
}

bool XDSPQueltoPreset::xisValidSlot (juce::uint16 slot, const char* operation, const juce::String& logClass) const
{
    if (slot < slotCount && slot < C_maxSlots)
        return true;

    XLogger::Xlog (XLOG_ERROR, logClass + "->" + operation + ": Invalid preset ID:" + juce::String (slot));
    return false;
}

void XDSPQueltoPreset::xcreateSlotBuffer (juce::uint16 slot)
{
    slotBuffer[slot].malloc (slotSize);
    std::memset (slotBuffer[slot].get(), 0xFF, slotSize);
}

void XDSPQueltoPreset::xhashSlot (juce::uint16 slot, int hashOffset, juce::uint32 size)
{
    auto* bytes = slotBuffer[slot].get();
    std::memset (bytes + hashOffset, 0xFF, C_hashSize);
    slotHash[slot] = XUtility::XgenerateHashText (bytes, juce::jmin (size, slotSize));
    std::memcpy (bytes + hashOffset, slotHash[slot].toRawUTF8(), C_hashSize);
}

//==============================================================================
void XDSPQueltoPreset::XinitializePresetHeader (juce::uint64 id)
{
    deviceID = id;

    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
    {
        slotHash[i] = {};

        if (slotBuffer[i] != nullptr)
            std::memset (slotBuffer[i].get(), 0xFF, slotSize);

        slotDataSize[i] = 0;
    }
}

bool XDSPQueltoPreset::XenablePreset (juce::uint16 slot, const juce::String&, bool)
{
    if (! xisValidSlot (slot, "XenablePreset", "XDSPQueltoPreset"))
        return false;

    if (slotBuffer[slot] == nullptr)
        xcreateSlotBuffer (slot);

    slotHash[slot] = {};
    slotDataSize[slot] = 0;
    return true;
}

bool XDSPQueltoPreset::XhasPreset (juce::uint16 slot)
{
    return xisValidSlot (slot, "XhasPreset", "XDSPQueltoPreset") && slotBuffer[slot] != nullptr;
}

bool XDSPQueltoPreset::xrefuse (const char* operation) const
{
    XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPQueltoPreset::") + operation + ": Program error, should not be called");
    return false;
}

bool XDSPQueltoPreset::XwriteNextPresetValue (juce::uint16, juce::int32)
{
    return xrefuse ("XwriteNextPresetValue");
}

bool XDSPQueltoPreset::XwriteNextPresetValue (juce::uint16, const juce::String&, juce::int32)
{
    return xrefuse ("XwriteNextPresetValue");
}

bool XDSPQueltoPreset::XwriteNextDisabledPresetValue (juce::uint16)
{
    return xrefuse ("XwriteNextDisabledPresetValue");
}

//==============================================================================
void XDSPQueltoPreset::XupdatePresetDataSize (juce::uint16 slot, int size)
{
    if (xisValidSlot (slot, "XupdatePresetDataSize", "XDSPQueltoPreset"))
        slotDataSize[slot] = size;
}

void XDSPQueltoPreset::XclearPreset (juce::uint16 slot)
{
    if (! xisValidSlot (slot, "XclearPreset", "XDSPQueltoPreset"))
        return;

    slotBuffer[slot].free();
    slotHash[slot] = {};
    slotDataSize[slot] = 0;
}

void XDSPQueltoPreset::XclearAllPreset()
{
    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
        XclearPreset ((juce::uint16) i);
}

unsigned char* XDSPQueltoPreset::XgetFilledPresetBuffer (juce::uint16 slot, juce::uint32& size)
{
    if (! xisValidSlot (slot, "XgetFilledPresetBuffer", "XDSPQueltoPreset"))
        return nullptr;

    if (slotBuffer[slot] == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoPreset->XgetFilledPresetBuffer: Null buffer detected");
        return nullptr;
    }

    size = xgetFilledSize (slot);
    return slotBuffer[slot].get();
}

unsigned char* XDSPQueltoPreset::XgetEntirePresetBuffer (juce::uint16 slot, juce::uint32& size)
{
    if (! xisValidSlot (slot, "XgetEntirePresetBuffer", "XDSPQueltoPreset"))
        return nullptr;

    if (slotBuffer[slot] == nullptr)
    {
        xcreateSlotBuffer (slot);
        slotDataSize[slot] = 0;
    }

    size = slotSize;
    return slotBuffer[slot].get();
}

void XDSPQueltoPreset::XgenerateAllHash()
{
    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
        XgenerateHash ((juce::uint16) i);
}

juce::String XDSPQueltoPreset::XgetHash (juce::uint16 slot)
{
    return xisValidSlot (slot, "XgetHash", "XDSPQueltoPreset") ? slotHash[slot] : juce::String();
}
