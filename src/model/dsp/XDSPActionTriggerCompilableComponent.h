#pragma once

#include "model/dsp/XDSPCompilableComponent.h"

/** The module of a Varnel device's CPU whose logic input channels recall presets: each channel
    switched to "Preset Trigger" recalls the preset it names. The schematic compiler turns its
    per-channel settings into the action-trigger section of the netlist. */
class XDSPActionTriggerCompilableComponent : public XDSPCompilableComponent
{
public:
    /** Writes the 256-byte record of every channel whose trigger type is 1 into the
        action-trigger area: 1, the preset number (big-endian 16-bit), then 0xFF. Other
        channels keep the area's 0xFF. False for a netlist that is not a Varnel one, or an
        enabled channel beyond the area's 64. */
    bool XwriteActionTriggerSection (XDSPQueltoNetlist* netlist);

    static constexpr juce::uint8 C_moduleType = 7;
    static constexpr juce::uint8 C_triggerTypeParameter = 7;
    static constexpr juce::uint8 C_presetNumberParameter = 8;
    static constexpr int C_channelCount = 64;
    static constexpr int C_recordSize = 256;
};
