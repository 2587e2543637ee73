#pragma once

#include "ids/images/XDSPQueltoPreset.h"

/** The presets of a Pelorand-family DSP device: 70 slots of 20,992 bytes. A slot carries its
    enabled marker (byte 0 = 0x00), name, hash text and no-mute flag, one value-present flag per
    position from byte 512 and the values as signed 32-bit numbers from byte 4,608; positions
    run from 0 to 4,093. A slot always travels whole. */
class XDSPPelorandPreset : public XDSPQueltoPreset
{
public:
    XDSPPelorandPreset() : XDSPQueltoPreset ("XDSPPelorandPreset", C_slotSize) {}

    void XinitializePresetHeader (juce::uint64 deviceID) override;
    bool XenablePreset (juce::uint16 slot, const juce::String& name, bool noMute) override;
    bool XhasPreset (juce::uint16 slot) override;
    juce::String XgenerateHash (juce::uint16 slot) override;
    juce::String XgetPresetName (juce::uint16 slot) override;
    bool XsetSlotName (juce::uint16 slot, const juce::String& name) override;
    /** Every slot of the file whose marker says it holds a preset; the others end empty. */
    bool XloadFromCacheFile() override;
    /** Every slot in order, slot size bytes each (0xFF for an empty slot). */
    bool XwriteToCacheFile() override;
    /** The value at the next position of an enabled slot; false once 4,094 positions are used. */
    bool XwriteNextPresetValue (juce::uint16 slot, juce::int32 value) override;
    using XDSPQueltoPreset::XwriteNextPresetValue;
    bool XwriteNextDisabledPresetValue (juce::uint16 slot) override;
    juce::uint32 xgetFilledSize (juce::uint16) override { return slotSize; }

    static constexpr juce::uint32 C_slotSize = 20992;
    static constexpr juce::uint32 C_slotCount = 70;
    static constexpr int C_maxValues = 4094;
    static constexpr int C_flagOffset = 512;
    static constexpr int C_valueOffset = 4608;
};
