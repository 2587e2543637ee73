#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The compiled presets of one DSP device as the unit loads them: one byte buffer per preset
    slot, each with a small header (enabled marker or slot number, name, no-mute flag, MD5 hash
    text) and the preset's values. A slot buffer exists only once the slot is enabled, asked
    for or loaded, and holds what the slot carries: a card-based slot may take 1 MiB, and 200
    presets on twenty devices would otherwise take 4 GiB. The bytes a slot sends, saves and
    hashes are those of a slot of the full size. Multi-byte numbers are big-endian; every byte
    of a slot not written is 0xFF.

    A compile gives the image its device, enables the slots of the project's presets, lets every
    module write its values and hashes the slots; proxies keep it in the device's
    "_Preset.dat" cache file. No lock: filled on one thread, then used by one holder at a time. */
class XDSPQueltoPreset : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPQueltoPreset>;

    ~XDSPQueltoPreset() override = default;

    //==============================================================================
    /** Gives the image its device and the family's slot count; every slot's hash and data size
        are cleared, existing buffers refilled with 0xFF and the notes of the last compile
        dropped. */
    virtual void XinitializePresetHeader (juce::uint64 deviceID);

    /** Makes the slot hold a preset (a buffer of 0xFF when it has none) and writes its header; a
        name longer than the name field goes in cut after its last whole character and the slot
        is noted among the names cut. False (logged) for a slot number not below the slot count. */
    virtual bool XenablePreset (juce::uint16 slot, const juce::String& name, bool noMute);

    /** Whether the slot holds a preset. */
    virtual bool XhasPreset (juce::uint16 slot);

    /** The slot's MD5 hash text, computed with its hash field read as 0xFF and written into that
        field; empty for a slot without a preset. */
    virtual juce::String XgenerateHash (juce::uint16 slot) = 0;

    /** The preset's name (empty for a slot without a preset). */
    virtual juce::String XgetPresetName (juce::uint16 slot) = 0;

    /** Writes another name into the header of a slot that has a buffer, nothing else (its hash
        is then to be generated again); false for a slot without one. */
    virtual bool XsetSlotName (juce::uint16 slot, const juce::String& name) = 0;

    /** Loads the device's cache file; false for device ID 0 or a missing or unreadable file (the
        image then stays as it was). */
    virtual bool XloadFromCacheFile() = 0;

    /** Writes the device's cache file; false for device ID 0 or a failed write (the old file
        stays whole). */
    virtual bool XwriteToCacheFile() = 0;

    /** Appends a value (numeric slots) or a target and its value (text slots); the family
        that has no such values refuses with a log line. False when the slot is full. */
    virtual bool XwriteNextPresetValue (juce::uint16 slot, juce::int32 value);
    virtual bool XwriteNextPresetValue (juce::uint16 slot, const juce::String& target, juce::int32 value);
    /** Skips one value position (numeric slots). */
    virtual bool XwriteNextDisabledPresetValue (juce::uint16 slot);

    /** The bytes of the slot a transfer sends. */
    virtual juce::uint32 xgetFilledSize (juce::uint16 slot) = 0;

    //==============================================================================
    /** Sets the slot's data size (after a read-back from the unit); a card-based slot then keeps
        only the bytes its data takes. */
    void XupdatePresetDataSize (juce::uint16 slot, int size);

    /** Frees the slot's buffer; its hash becomes empty and its data size 0. */
    void XclearPreset (juce::uint16 slot);
    void XclearAllPreset();

    /** The slot's buffer and its filled size, at most the bytes the buffer holds; null
        (logged) for a bad slot or one without a buffer, size then unchanged. */
    unsigned char* XgetFilledPresetBuffer (juce::uint16 slot, juce::uint32& size);

    /** The slot's buffer at the full slot size (created or grown 0xFF-filled), and the slot size:
        for a read-back from the unit. Null (logged) for a bad slot. */
    unsigned char* XgetEntirePresetBuffer (juce::uint16 slot, juce::uint32& size);

    /** XgenerateHash for every slot below the slot count. */
    void XgenerateAllHash();

    /** The slot's hash text as last computed (empty, logged, for a bad slot). */
    juce::String XgetHash (juce::uint16 slot);

    juce::uint64 XgetDeviceID() const noexcept { return deviceID; }
    juce::uint32 XgetSlotCount() const noexcept { return slotCount; }
    juce::uint32 XgetSlotSize() const noexcept { return slotSize; }
    int XgetPresetDataSize (juce::uint16 slot) const noexcept { return slot < C_maxSlots ? slotDataSize[slot] : 0; }
    bool XhasSlotBuffer (juce::uint16 slot) const noexcept { return slot < C_maxSlots && slotBuffer[slot] != nullptr; }

    /** The bytes the slot buffers take in memory, all slots together. */
    juce::uint64 XgetHeldBytes() const noexcept;

    //==============================================================================
    /** What a compile could not put into the image as the project holds it, for the compile to
        tell once: a value of a preset that no slot can carry (bytes, or a number with decimals),
        by what it is (module and parameter), with the slots that left it out. */
    struct XLeftOutValue
    {
        juce::String what;
        juce::SortedSet<int> slots;
        bool hasDecimals = false;
    };

    /** Notes that the slot leaves the value out: one made of bytes, or a number with decimals. */
    void XnoteValueLeftOut (juce::uint16 slot, const juce::String& what, bool hasDecimals = false);
    const std::vector<XLeftOutValue>& XgetValuesLeftOut() const noexcept { return valuesLeftOut; }

    /** The enabled slots whose names went in cut. */
    const juce::SortedSet<int>& XgetNamesCut() const noexcept { return namesCut; }

    /** The slots that refused a value because they were full. */
    const juce::SortedSet<int>& XgetSlotsFull() const noexcept { return slotsFull; }

    static constexpr juce::uint32 C_maxSlots = 200;
    static constexpr int C_nameSize = 32;
    static constexpr int C_hashSize = 32;

protected:
    XDSPQueltoPreset (const char* className, juce::uint32 slotSize);

    /** Whether the slot number is below the slot count; logs className + "->" + operation +
        ": Invalid preset ID:" and the number otherwise. */
    bool xisValidSlot (juce::uint16 slot, const char* operation, const juce::String& logClass) const;

    /** Notes that the slot refused a value because it was full. */
    void xnoteSlotFull (juce::uint16 slot) { slotsFull.add (slot); }

    /** A new slot buffer of 0xFF, of the bytes a slot starts with. */
    void xcreateSlotBuffer (juce::uint16 slot);

    /** Grows the slot's buffer (0xFF-filled) to hold at least bytes, at most the slot size; the
        buffer at least doubles, so that values appended one by one are copied few times. */
    void xreserveSlotBytes (juce::uint16 slot, juce::uint32 bytes);

    /** Keeps only the first bytes of the slot's buffer (at least the bytes a slot starts with). */
    void xfitSlotBytes (juce::uint16 slot, juce::uint32 bytes);

    /** Makes the block the slot's buffer, holding capacity bytes. */
    void xadoptSlotBuffer (juce::uint16 slot, juce::HeapBlock<unsigned char>& block, juce::uint32 capacity);

    /** The bytes a new slot buffer takes: the whole slot unless the family grows its slots. */
    virtual juce::uint32 xinitialSlotBytes() const { return slotSize; }

    /** After the slot's data size was set from outside: the family may fit the buffer to it. */
    virtual void xslotDataSizeChanged (juce::uint16) {}

    /** Hashes the first size bytes of the slot with the hash field at hashOffset read as 0xFF,
        then stores the text in the field and in the slot's hash. */
    void xhashSlot (juce::uint16 slot, int hashOffset, juce::uint32 size);

    /** The cache file name's suffix, shared by every family. */
    static constexpr const char* C_cacheSuffix = "_Preset.dat";

    const juce::String className;
    juce::uint64 deviceID = 0;
    juce::String slotHash[C_maxSlots];
    juce::HeapBlock<unsigned char> slotBuffer[C_maxSlots];
    juce::uint32 slotCapacity[C_maxSlots] = {};
    juce::int32 slotDataSize[C_maxSlots] = {};
    juce::uint32 slotCount = C_maxSlots;
    juce::uint32 slotSize;

private:
    bool xrefuse (const char* operation) const;

    std::vector<XLeftOutValue> valuesLeftOut;
    juce::SortedSet<int> namesCut, slotsFull;

    JUCE_DECLARE_NON_COPYABLE (XDSPQueltoPreset)
};
