/*
 * Stores each preset as a fixed 20,992-byte slot in which values are addressed by position, with a
 * flag byte and a four-byte number for each. Enabling a slot writes its marker, flag and name; the
 * two write-next methods then fill or skip positions in order, with slotDataSize as the shared
 * cursor. The cache file holds all slots at fixed distances, so a slot's place in the file is its
 * number. The marker in byte 0 decides on loading, and in XhasPreset, whether a slot holds a
 * preset.
 */
#include "ids/images/XDSPPelorandPreset.h"

#include "ids/images/XImageCacheFile.h"
#include "services/XUtility.h"

void XDSPPelorandPreset::XinitializePresetHeader (juce::uint64 id)
{
    slotCount = C_slotCount;
    XDSPQueltoPreset::XinitializePresetHeader (id);
}

bool XDSPPelorandPreset::XenablePreset (juce::uint16 slot, const juce::String& name, bool noMute)
{
    if (! XDSPQueltoPreset::XenablePreset (slot, name, noMute))
        return false;

    auto* bytes = slotBuffer[slot].get();
    // 0x00 is the enabled marker that XhasPreset and XloadFromCacheFile look for; without it the
    // slot would be dropped at the next load.
    bytes[0] = 0x00;
    bytes[65] = noMute ? 0xFF : 0x00;
    return XsetSlotName (slot, name);
}

bool XDSPPelorandPreset::XhasPreset (juce::uint16 slot)
{
    return XDSPQueltoPreset::XhasPreset (slot) && slotBuffer[slot][0] == 0x00;
}

bool XDSPPelorandPreset::XwriteNextPresetValue (juce::uint16 slot, juce::int32 value)
{
    if (slot >= C_maxSlots || slotBuffer[slot] == nullptr)
        return false;

    // Counts positions, not bytes, and is also the index of the next one to write.
    const auto p = slotDataSize[slot];

    if (p < 0 || p >= C_maxValues)
    {
        xnoteSlotFull (slot);
        return false;
    }

    auto* bytes = slotBuffer[slot].get();
    // Position 3 has its flag at byte 515 and its value at bytes 4,620 to 4,623. The last
    // position, 4093, ends at byte 20,983, still inside the slot.
    bytes[C_flagOffset + p] = 0x00;
    auto* at = bytes + C_valueOffset + 4 * p;

    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char) ((juce::uint32) value >> (24 - 8 * i));

    ++slotDataSize[slot];
    return true;
}

bool XDSPPelorandPreset::XwriteNextDisabledPresetValue (juce::uint16 slot)
{
    if (slot >= C_maxSlots || slotBuffer[slot] == nullptr || slotDataSize[slot] < 0)
        return false;

    if (slotDataSize[slot] >= C_maxValues)
    {
        xnoteSlotFull (slot);
        return false;
    }

    // Skips a position without touching its flag or value bytes, so the next value still lands at
    // its own index: from 3 the cursor moves to 4.
    ++slotDataSize[slot];
    return true;
}

juce::String XDSPPelorandPreset::XgenerateHash (juce::uint16 slot)
{
    if (! xisValidSlot (slot, "XgenerateHash", className))
        return {};

    if (slotBuffer[slot] == nullptr)
        slotHash[slot] = {};
    else
        xhashSlot (slot, 33, slotSize);

    return slotHash[slot];
}

juce::String XDSPPelorandPreset::XgetPresetName (juce::uint16 slot)
{
    if (! xisValidSlot (slot, "XgetPresetName", className))
        return {};

    // A slot marked 0xFF has a buffer but no preset, so its name bytes are not read.
    if (slotBuffer[slot] == nullptr || slotBuffer[slot][0] == 0xFF)
        return {};

    return XUtility::XcreateStringFromCharArray (reinterpret_cast<const char*> (slotBuffer[slot].get() + 1), C_nameSize);
}

bool XDSPPelorandPreset::XsetSlotName (juce::uint16 slot, const juce::String& name)
{
    if (! xisValidSlot (slot, "XsetSlotName", className) || slotBuffer[slot] == nullptr)
        return false;

    XUtility::XfillCharArrayWithString (reinterpret_cast<char*> (slotBuffer[slot].get() + 1), C_nameSize, name);
    return true;
}

bool XDSPPelorandPreset::XwriteToCacheFile()
{
    juce::MemoryBlock image ((size_t) slotCount * slotSize);
    // Slots without a buffer stay 0xFF, and since their first byte is then not 0x00 the load
    // treats them as empty.
    image.fillWith (0xFF);

    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
        if (slotBuffer[i] != nullptr)
            image.copyFrom (slotBuffer[i].get(), (size_t) i * slotSize, slotSize);

    return XImageCacheFile::XwriteToCache (className, "preset", deviceID, C_cacheSuffix, image.getData(), image.getSize());
}

bool XDSPPelorandPreset::XloadFromCacheFile()
{
    auto stream = XImageCacheFile::XopenCacheFileToLoad (className, deviceID, C_cacheSuffix);

    if (stream == nullptr)
        return false;

    // A buffer read for a slot that turned out empty serves the next slot.
    juce::HeapBlock<unsigned char> spare;

    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
    {
        if (spare == nullptr)
            spare.malloc (slotSize);

        const auto read = stream->read (spare.get(), (int) slotSize);

        // A short read means that the file has ended, so this slot and those after it are emptied.
        if (read == (int) slotSize && spare[0] == 0x00)
        {
            xadoptSlotBuffer ((juce::uint16) i, spare, slotSize);
            // Leaves spare null, which makes the next round allocate a new buffer instead of
            // reading into the one just adopted.
            spare.free();
        }
        else
        {
            slotBuffer[i].free();
            // Reset together with the buffer so that the capacity never claims bytes that are
            // gone.
            slotCapacity[i] = 0;
        }
    }

    return true;
}
