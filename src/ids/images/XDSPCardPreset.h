#pragma once

#include "ids/images/XDSPQueltoPreset.h"

/** The presets of the card-based families (Varnel, Brimcastel): 200 slots of an 80-byte header
    (slot number, data size, no-mute flag, name, hash text) and up to 1 MiB of text segments
    (a target, ":" and the value in decimal, joined by ";" and closed by a carriage return). A
    slot travels as its header and its data, and holds in memory its header and what its data
    takes (the buffer grows as values are appended). */
class XDSPCardPreset : public XDSPQueltoPreset
{
public:
    void XinitializePresetHeader (juce::uint64 deviceID) override;
    bool XenablePreset (juce::uint16 slot, const juce::String& name, bool noMute) override;
    /** An enabled slot that holds data. */
    bool XhasPreset (juce::uint16 slot) override;
    /** MD5 of the header and the data; empty for a slot without data. */
    juce::String XgenerateHash (juce::uint16 slot) override;
    juce::String XgetPresetName (juce::uint16 slot) override;
    bool XsetSlotName (juce::uint16 slot, const juce::String& name) override;
    /** The records of the file, one per slot; a record naming a slot beyond the count or more
        than 1 MiB of data is skipped, a cut one ends the load. */
    bool XloadFromCacheFile() override;
    /** The header and data of every slot with data, one record after the other. */
    bool XwriteToCacheFile() override;
    /** Appends target ":" value to an enabled slot; false (nothing written) when the data would
        pass 1 MiB. */
    bool XwriteNextPresetValue (juce::uint16 slot, const juce::String& target, juce::int32 value) override;
    using XDSPQueltoPreset::XwriteNextPresetValue;
    juce::uint32 xgetFilledSize (juce::uint16 slot) override;

    static constexpr juce::uint32 C_headerSize = 80;
    static constexpr juce::uint32 C_maxDataSize = 1048576;
    static constexpr juce::uint32 C_slotSize = C_headerSize + C_maxDataSize;

protected:
    explicit XDSPCardPreset (const char* name) : XDSPQueltoPreset (name, C_slotSize) {}

    juce::uint32 xinitialSlotBytes() const override { return C_headerSize; }
    /** Keeps the header and the data the slot's size or its header's size names, the larger. */
    void xslotDataSizeChanged (juce::uint16 slot) override;
};

/** The presets of a Varnel-family DSP device. */
class XDSPVarnelPreset : public XDSPCardPreset
{
public:
    XDSPVarnelPreset() : XDSPCardPreset ("XDSPVarnelPreset") {}
};

/** The presets of a Brimcastel DSP device, with a JSON value text per slot that the preset
    writer appends; a slot holds a preset exactly when its text is not empty. */
class XDSPBrimcastelPreset : public XDSPCardPreset
{
public:
    XDSPBrimcastelPreset() : XDSPCardPreset ("XDSPBrimcastelPreset") {}

    /** Also empties every slot's text. */
    void XinitializePresetHeader (juce::uint64 deviceID) override;
    bool XhasPreset (juce::uint16 slot) override;

    void XappendPresetText (juce::uint16 slot, const juce::String& text);
    const juce::String& XgetPresetText (juce::uint16 slot) const;

private:
    juce::String slotText[C_maxSlots];
};
