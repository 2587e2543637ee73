/*
 * Keeps each card preset as one growable byte buffer: an 80-byte header whose numbers are
 * big-endian, then the text appended value by value. A slot has to be enabled before values or a
 * name can go in, and each successful append updates both slotDataSize and the size field in the
 * header. After a read-back the buffer is trimmed to the size these two name. Saving trusts the
 * header's number and size, while loading restores slotDataSize from the header and then hashes
 * the slot. The Brimcastel variant adds a separate text per slot and judges presence by that text
 * alone.
 */
#include "ids/images/XDSPCardPreset.h"

#include "ids/images/XImageCacheFile.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace XDSPCardPresetDetail
{
    constexpr int numberOffset = 0, sizeOffset = 2, noMuteOffset = 6, nameOffset = 7, hashOffset = 39;

    // Most significant byte first: the bytes 0x01 0x2C read with a count of 2 give 0x012C, which
    // is 300. A count above 4 would push the first bytes out of the 32-bit value.
    juce::uint32 readBigEndian (const unsigned char* at, int bytes)
    {
        juce::uint32 value = 0;

        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | at[i];

        return value;
    }

    void writeBigEndian (unsigned char* at, juce::uint32 value, int bytes)
    {
        // The first byte gets the highest shift: for two bytes the shifts are 8 and 0, so 300 is
        // stored as 0x01 0x2C. Bits above the requested width are dropped.
        for (int i = 0; i < bytes; ++i)
            at[i] = (unsigned char) (value >> (8 * (bytes - 1 - i)));
    }
}

void XDSPCardPreset::XinitializePresetHeader (juce::uint64 id)
{
    slotCount = C_maxSlots;
    XDSPQueltoPreset::XinitializePresetHeader (id);
}

bool XDSPCardPreset::XenablePreset (juce::uint16 slot, const juce::String& name, bool noMute)
{
    using namespace XDSPCardPresetDetail;

    // The base call has to succeed first, because the header fields below are written straight
    // into the slot's buffer without another null check.
    if (! XDSPQueltoPreset::XenablePreset (slot, name, noMute))
        return false;

    auto* bytes = slotBuffer[slot].get();
    writeBigEndian (bytes + numberOffset, slot, 2);
    writeBigEndian (bytes + sizeOffset, 0, 4);
    bytes[noMuteOffset] = noMute ? 0xFF : 0x00;
    return XsetSlotName (slot, name);
}

bool XDSPCardPreset::XhasPreset (juce::uint16 slot)
{
    // An enabled slot with no values yet has size 0 and does not count as a preset.
    return XDSPQueltoPreset::XhasPreset (slot) && slotDataSize[slot] > 0;
}

bool XDSPCardPreset::XwriteNextPresetValue (juce::uint16 slot, const juce::String& target, juce::int32 value)
{
    if (! xisValidSlot (slot, "XwriteNextPresetValue", className))
        return false;

    // A negative size marks a slot that cannot be appended to; cast to unsigned below, it would
    // become a huge position.
    if (slotBuffer[slot] == nullptr || slotDataSize[slot] < 0)
        return false;

    // Room for the segment first: the target, ":", the digits and the closing carriage return.
    auto position = (unsigned int) slotDataSize[slot];
    const auto segment = (juce::uint64) target.getNumBytesAsUTF8() + juce::String (value).getNumBytesAsUTF8() + 2;
    // With 100 bytes of data, target "ab" and value 15, the segment takes 2 + 2 + 2 = 6 bytes and
    // the slot needs 80 + 100 + 6 = 186. The sum is made in 64 bits so that it cannot wrap before
    // it is capped at the slot size.
    xreserveSlotBytes (slot, (juce::uint32) juce::jmin ((juce::uint64) C_slotSize, (juce::uint64) C_headerSize + position + segment));

    // Fetched only after the reservation, since growing a buffer may move it.
    auto* bytes = slotBuffer[slot].get();
    // Data bytes only, without the header: the append may use neither more than 1 MiB nor more
    // than the slot really holds.
    const auto room = juce::jmin (C_maxDataSize, slotCapacity[slot] - C_headerSize);

    if (! XUtility::XaddNextTargetNumericDataToBuffer (bytes + C_headerSize, room, position, target, value))
        return false;

    // Both copies of the size change together and only after a successful append; the cache writer
    // reads the one in the header, the hash the one in slotDataSize.
    slotDataSize[slot] = (juce::int32) position;
    XDSPCardPresetDetail::writeBigEndian (bytes + XDSPCardPresetDetail::sizeOffset, position, 4);
    return true;
}

void XDSPCardPreset::xslotDataSizeChanged (juce::uint16 slot)
{
    // The size field can be read only when the buffer holds a whole header.
    if (slotBuffer[slot] == nullptr || slotCapacity[slot] < C_headerSize)
        return;

    // A read-back filled the whole slot; what its sizes name is what the cache file and the
    // hash may read.
    const auto headerSize = XDSPCardPresetDetail::readBigEndian (slotBuffer[slot].get() + XDSPCardPresetDetail::sizeOffset, 4);
    // A negative slotDataSize counts as 0. With -1 there and 500 in the header, 500 data bytes
    // stay and the slot is fitted to 580; a size field of all 0xFF bytes is capped at 1,048,576.
    const auto data = juce::jmin (C_maxDataSize, juce::jmax ((juce::uint32) juce::jmax (0, slotDataSize[slot]), headerSize));
    xfitSlotBytes (slot, C_headerSize + data);
}

juce::uint32 XDSPCardPreset::xgetFilledSize (juce::uint16 slot)
{
    // The header counts even without data: a data size of -1 or 0 gives 80, and 120 gives 200.
    return (juce::uint32) juce::jmax (0, XgetPresetDataSize (slot)) + C_headerSize;
}

juce::String XDSPCardPreset::XgenerateHash (juce::uint16 slot)
{
    if (! xisValidSlot (slot, "XgenerateHash", className))
        return {};

    const auto size = slotDataSize[slot];

    // Only the header and the used data go into the hash, so spare capacity behind them has no
    // influence. A slot without usable data loses its earlier hash instead of keeping a stale one.
    if (slotBuffer[slot] != nullptr && size > 0 && (juce::uint32) size <= C_maxDataSize)
        xhashSlot (slot, XDSPCardPresetDetail::hashOffset, C_headerSize + (juce::uint32) size);
    else
        slotHash[slot] = {};

    return slotHash[slot];
}

juce::String XDSPCardPreset::XgetPresetName (juce::uint16 slot)
{
    if (! xisValidSlot (slot, "XgetPresetName", className) || slotBuffer[slot] == nullptr)
        return {};

    return XUtility::XcreateStringFromCharArray (reinterpret_cast<const char*> (slotBuffer[slot].get() + XDSPCardPresetDetail::nameOffset),
                                                 C_nameSize);
}

bool XDSPCardPreset::XsetSlotName (juce::uint16 slot, const juce::String& name)
{
    if (! xisValidSlot (slot, "XsetSlotName", className) || slotBuffer[slot] == nullptr)
        return false;

    // slotHash is not touched here, so a caller that needs it to match the new name has to call
    // XgenerateHash afterwards.
    XUtility::XfillCharArrayWithString (reinterpret_cast<char*> (slotBuffer[slot].get() + XDSPCardPresetDetail::nameOffset), C_nameSize, name);
    return true;
}

bool XDSPCardPreset::XwriteToCacheFile()
{
    using namespace XDSPCardPresetDetail;
    juce::MemoryOutputStream records;

    for (juce::uint32 i = 0; i < slotCount && i < C_maxSlots; ++i)
    {
        const auto* bytes = slotBuffer[i].get();

        // The stored number must equal the slot index. A header still filled with 0xFF reads as
        // 65535 and is passed over.
        if (bytes == nullptr || readBigEndian (bytes + numberOffset, 2) != i)
            continue;

        const auto size = readBigEndian (bytes + sizeOffset, 4);

        // A header that claims more than a slot holds is not written out of the buffer.
        if (size != 0 && size <= C_maxDataSize && C_headerSize + size <= slotCapacity[i])
            records.write (bytes, C_headerSize + size);
    }

    return XImageCacheFile::XwriteToCache (className, "preset", deviceID, C_cacheSuffix, records.getData(), records.getDataSize());
}

bool XDSPCardPreset::XloadFromCacheFile()
{
    using namespace XDSPCardPresetDetail;
    auto stream = XImageCacheFile::XopenCacheFileToLoad (className, deviceID, C_cacheSuffix);

    if (stream == nullptr)
        return false;

    unsigned char header[C_headerSize];

    // Fewer than 80 bytes left, including none at the end of the file, ends the loop.
    while (stream->read (header, (int) C_headerSize) == (int) C_headerSize)
    {
        const auto slot = readBigEndian (header + numberOffset, 2);
        const auto size = readBigEndian (header + sizeOffset, 4);

        // Only the header of a record for no slot of this image is consumed.
        if (slot >= slotCount || slot >= C_maxSlots || size > C_maxDataSize)
            continue;

        // The slot holds its header and its data, no more.
        juce::HeapBlock<unsigned char> record (C_headerSize + size);
        std::memcpy (record.get(), header, C_headerSize);

        // A cut record is dropped before it reaches its slot; the records adopted earlier stay.
        if (stream->read (record.get() + C_headerSize, (int) size) != (int) size)
        {
            XLogger::Xlog (XLOG_ERROR, "Cannot read in full data segment of size :" + juce::String (size));
            break;
        }

        xadoptSlotBuffer ((juce::uint16) slot, record, C_headerSize + size);
        // Must precede XgenerateHash, which takes the length to hash from slotDataSize.
        slotDataSize[slot] = (juce::int32) size;
        XgenerateHash ((juce::uint16) slot);
    }

    // True means that the file could be opened, even if it was empty or its last record was cut.
    return true;
}

//==============================================================================
void XDSPBrimcastelPreset::XinitializePresetHeader (juce::uint64 id)
{
    XDSPCardPreset::XinitializePresetHeader (id);

    for (auto& text : slotText)
        text = {};
}

bool XDSPBrimcastelPreset::XhasPreset (juce::uint16 slot)
{
    // Replaces the card rule entirely: neither the buffer nor the data size is asked, so data in
    // the buffer alone does not make a preset here.
    return slot < C_maxSlots && slotText[slot].isNotEmpty();
}

void XDSPBrimcastelPreset::XappendPresetText (juce::uint16 slot, const juce::String& text)
{
    if (slot < C_maxSlots)
        slotText[slot] << text;
}

const juce::String& XDSPBrimcastelPreset::XgetPresetText (juce::uint16 slot) const
{
    // The result is a reference, so the empty answer for a slot out of range needs an object that
    // outlives the call.
    static const juce::String none;
    return slot < C_maxSlots ? slotText[slot] : none;
}
