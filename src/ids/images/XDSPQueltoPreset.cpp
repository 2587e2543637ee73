/*
 * Manages the preset slots of one device, each with its own buffer, capacity, data size and hash.
 * A buffer is created when a slot is enabled or its entire buffer is requested, grows towards
 * slotSize on demand and goes away when the slot is cleared. A null buffer therefore means that
 * the slot holds no preset, and slotCapacity has to change together with the buffer, since fills,
 * hashing and returned sizes are bounded by it. The value writers here only refuse.
 */
#include "ids/images/XDSPQueltoPreset.h"

#include "services/XLogger.h"
#include "services/XNameByteLimit.h"
#include "services/XUtility.h"

XDSPQueltoPreset::XDSPQueltoPreset (const char* name, juce::uint32 size)
    : className (name), slotSize (size)
{
}

bool XDSPQueltoPreset::xisValidSlot (juce::uint16 slot, const char* operation, const juce::String& logClass) const
{
    // slotCount is the number in use and C_maxSlots bounds the per-slot arrays, so a slot has to
    // pass both before it is used as an index.
    if (slot < slotCount && slot < C_maxSlots)
        return true;

    XLogger::Xlog (XLOG_ERROR, logClass + "->" + operation + ": Invalid preset ID:" + juce::String (slot));
    return false;
}

void XDSPQueltoPreset::xcreateSlotBuffer (juce::uint16 slot)
{
    // Starts small to save memory; xreserveSlotBytes() adds the rest when it is needed.
    const auto bytes = juce::jmin (xinitialSlotBytes(), slotSize);
    slotBuffer[slot].malloc (bytes);
    std::memset (slotBuffer[slot].get(), 0xFF, bytes);
    slotCapacity[slot] = bytes;
}

// Growing may move the block, so pointers taken from the slot earlier must be fetched again. A
// slot without a buffer stays without one.
void XDSPQueltoPreset::xreserveSlotBytes (juce::uint16 slot, juce::uint32 bytes)
{
    const auto had = slotCapacity[slot];
    bytes = juce::jmin (bytes, slotSize);

    if (slotBuffer[slot] == nullptr || had >= bytes)
        return;

    // Doubling keeps repeated small requests from reallocating each time. With a slotSize of 1000,
    // a slot of 300 bytes asked for 310 grows to 600; asked for 610 it then goes straight to 1000,
    // being past half.
    const auto grown = juce::jmin (slotSize, juce::jmax (bytes, had > slotSize / 2 ? slotSize : 2 * had));
    slotBuffer[slot].realloc (grown);
    // Only the added bytes are filled, so the contents stay and the new tail looks like that of a
    // fresh buffer.
    std::memset (slotBuffer[slot].get() + had, 0xFF, grown - had);
    slotCapacity[slot] = grown;
}

void XDSPQueltoPreset::xfitSlotBytes (juce::uint16 slot, juce::uint32 bytes)
{
    // The inner minimum keeps the lower limit from exceeding the upper one. With 256 initial
    // bytes, a request for 100 gives 256.
    bytes = juce::jlimit (juce::jmin (xinitialSlotBytes(), slotSize), slotSize, bytes);

    // This only ever shrinks; bytes beyond the new size are lost.
    if (slotBuffer[slot] == nullptr || slotCapacity[slot] <= bytes)
        return;

    slotBuffer[slot].realloc (bytes);
    slotCapacity[slot] = bytes;
}

void XDSPQueltoPreset::xadoptSlotBuffer (juce::uint16 slot, juce::HeapBlock<unsigned char>& block, juce::uint32 capacity)
{
    // The swap hands the slot's former buffer to the caller's block, which then owns it. The
    // capacity passed in must be the real size of the adopted block, as later bounds rely on it.
    slotBuffer[slot].swapWith (block);
    slotCapacity[slot] = slotBuffer[slot] != nullptr ? capacity : 0;
}

// The slot must have a buffer that reaches past the hash field; neither is checked here.
void XDSPQueltoPreset::xhashSlot (juce::uint16 slot, int hashOffset, juce::uint32 size)
{
    auto* bytes = slotBuffer[slot].get();
    // The hash field lies within the buffer, so it is blanked first; otherwise the result would
    // depend on the hash stored before. Checking a stored hash needs the same blanking.
    std::memset (bytes + hashOffset, 0xFF, C_hashSize);
    slotHash[slot] = XUtility::XgenerateHashText (bytes, juce::jmin (size, slotSize, slotCapacity[slot]));
    std::memcpy (bytes + hashOffset, slotHash[slot].toRawUTF8(), C_hashSize);
}

juce::uint64 XDSPQueltoPreset::XgetHeldBytes() const noexcept
{
    juce::uint64 total = 0;

    // Adds up allocated capacities, not the data sizes in use.
    for (juce::uint32 i = 0; i < C_maxSlots; ++i)
        total += slotBuffer[i] != nullptr ? slotCapacity[i] : 0;

    return total;
}

void XDSPQueltoPreset::XnoteValueLeftOut (juce::uint16 slot, const juce::String& what, bool hasDecimals)
{
    for (auto& value : valuesLeftOut)
    {
        // The same value left out of slots 1 and 4 gives one entry listing both slots; a different
        // hasDecimals starts an entry of its own.
        if (value.what == what && value.hasDecimals == hasDecimals)
        {
            value.slots.add (slot);
            return;
        }
    }

    valuesLeftOut.push_back ({ what, {}, hasDecimals });
    valuesLeftOut.back().slots.add (slot);
}

//==============================================================================
void XDSPQueltoPreset::XinitializePresetHeader (juce::uint64 id)
{
    deviceID = id;
    valuesLeftOut.clear();
    namesCut.clear();
    slotsFull.clear();

    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
    {
        slotHash[i] = {};

        // Buffers are kept and refilled over their present capacity, so slots that existed before
        // still count as present.
        if (slotBuffer[i] != nullptr)
            std::memset (slotBuffer[i].get(), 0xFF, slotCapacity[i]);

        slotDataSize[i] = 0;
    }
}

bool XDSPQueltoPreset::XenablePreset (juce::uint16 slot, const juce::String& name, bool)
{
    if (! xisValidSlot (slot, "XenablePreset", "XDSPQueltoPreset"))
        return false;

    // An existing buffer is reused with its old bytes; only the hash and data size are reset.
    if (slotBuffer[slot] == nullptr)
        xcreateSlotBuffer (slot);

    slotHash[slot] = {};
    slotDataSize[slot] = 0;

    // The name is only measured here, not stored. Enabling the slot again with a name that fits
    // removes the earlier mark.
    if (XNameByteLimit::Xfits (name, C_nameSize))
        namesCut.removeValue (slot);
    else
        namesCut.add (slot);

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
    if (! xisValidSlot (slot, "XupdatePresetDataSize", "XDSPQueltoPreset"))
        return;

    slotDataSize[slot] = size;
    // Called after the size is stored, so that it can read the new value.
    xslotDataSizeChanged (slot);
}

void XDSPQueltoPreset::XclearPreset (juce::uint16 slot)
{
    if (! xisValidSlot (slot, "XclearPreset", "XDSPQueltoPreset"))
        return;

    // Freeing the buffer is what makes XhasPreset() return false.
    slotBuffer[slot].free();
    slotCapacity[slot] = 0;
    slotHash[slot] = {};
    slotDataSize[slot] = 0;
    namesCut.removeValue (slot);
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

    // On either failure size is left unset, so the caller must test the pointer first.
    if (slotBuffer[slot] == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoPreset->XgetFilledPresetBuffer: Null buffer detected");
        return nullptr;
    }

    // A unit may name a data size beyond what the slot holds: never more than its buffer.
    size = juce::jmin (xgetFilledSize (slot), slotCapacity[slot]);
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

    // Asking for slotSize grows the buffer to its full length, which makes the reported size true.
    // The pointer is fetched afterwards because growing may move the block.
    xreserveSlotBytes (slot, slotSize);
    size = slotSize;
    return slotBuffer[slot].get();
}

void XDSPQueltoPreset::XgenerateAllHash()
{
    // Slots without a buffer are passed to XgenerateHash() as well.
    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
        XgenerateHash ((juce::uint16) i);
}

juce::String XDSPQueltoPreset::XgetHash (juce::uint16 slot)
{
    // A bad slot number and a slot not yet hashed both give an empty string; only the former is
    // logged.
    return xisValidSlot (slot, "XgetHash", "XDSPQueltoPreset") ? slotHash[slot] : juce::String();
}
