#pragma once

#include <juce_core/juce_core.h>

/** The compiled presets of one DSP device as the unit loads them: one byte buffer per preset
    slot, each with a small header (enabled marker or slot number, name, no-mute flag, MD5 hash
    text) and the preset's values. A slot buffer exists only once the slot is enabled, asked
    for or loaded (a full card-based image would need 200 buffers of 1 MiB). Multi-byte numbers
    are big-endian; a new slot buffer is filled with 0xFF.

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
        are cleared and existing buffers refilled with 0xFF. */
    virtual void XinitializePresetHeader (juce::uint64 deviceID);

    /** Makes the slot hold a preset (a buffer of 0xFF when it has none) and writes its header;
        false (logged) for a slot number not below the slot count. */
    virtual bool XenablePreset (juce::uint16 slot, const juce::String& name, bool noMute);

    /** Whether the slot holds a preset. */
    virtual bool XhasPreset (juce::uint16 slot);

    /** The slot's MD5 hash text, computed with its hash field read as 0xFF and written into that
        field; empty for a slot without a preset. */
    virtual juce::String XgenerateHash (juce::uint16 slot) = 0;

    /** The preset's name (empty for a slot without a preset). */
    virtual juce::String XgetPresetName (juce::uint16 slot) = 0;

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
    /** Sets the slot's data size (after a read-back from the unit). */
    void XupdatePresetDataSize (juce::uint16 slot, int size);

    /** Frees the slot's buffer; its hash becomes empty and its data size 0. */
    void XclearPreset (juce::uint16 slot);
    void XclearAllPreset();

    /** The slot's buffer and its filled size; null (logged) for a bad slot or one without a
        buffer, size then unchanged. */
    unsigned char* XgetFilledPresetBuffer (juce::uint16 slot, juce::uint32& size);

    /** The slot's buffer, created 0xFF-filled when absent, and the slot size; null (logged) for
        a bad slot. */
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

    static constexpr juce::uint32 C_maxSlots = 200;
    static constexpr int C_nameSize = 32;
    static constexpr int C_hashSize = 32;

protected:
    XDSPQueltoPreset (const char* className, juce::uint32 slotSize);

    /** Whether the slot number is below the slot count; logs className + "->" + operation +
        ": Invalid preset ID:" and the number otherwise. */
    bool xisValidSlot (juce::uint16 slot, const char* operation, const juce::String& logClass) const;

    /** A new slot buffer of 0xFF. */
    void xcreateSlotBuffer (juce::uint16 slot);

    /** Hashes the first size bytes of the slot with the hash field at hashOffset read as 0xFF,
        then stores the text in the field and in the slot's hash. */
    void xhashSlot (juce::uint16 slot, int hashOffset, juce::uint32 size);

    /** The cache file name's suffix, shared by every family. */
    static constexpr const char* C_cacheSuffix = "_Preset.dat";

    const juce::String className;
    juce::uint64 deviceID = 0;
    juce::String slotHash[C_maxSlots];
    juce::HeapBlock<unsigned char> slotBuffer[C_maxSlots];
    juce::int32 slotDataSize[C_maxSlots] = {};
    juce::uint32 slotCount = C_maxSlots;
    juce::uint32 slotSize;

private:
    bool xrefuse (const char* operation) const;

    JUCE_DECLARE_NON_COPYABLE (XDSPQueltoPreset)
};
