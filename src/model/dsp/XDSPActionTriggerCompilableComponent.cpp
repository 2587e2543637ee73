/*
 * Turns the module's per-channel settings into fixed-position records of the netlist's
 * action-trigger area, where the channel number alone decides the offset.
 */
#include "model/dsp/XDSPActionTriggerCompilableComponent.h"

#include "ids/images/XDSPVarnelNetlist.h"

bool XDSPActionTriggerCompilableComponent::XwriteActionTriggerSection (XDSPQueltoNetlist* netlist)
{
    auto* varnel = dynamic_cast<XDSPVarnelNetlist*> (netlist);

    if (varnel == nullptr)
        return false;

    // A module without channels or current values has nothing to recall, which counts as success.
    if (inputChannelCount <= 0 || currentValues == nullptr)
        return true;

    for (int c = 0; c < inputChannelCount; ++c)
    {
        juce::var type, preset;

        if (! currentValues->XgetValue (C_moduleType, (juce::uint8) c, 0, C_triggerTypeParameter, type)
            || ! currentValues->XgetValue (C_moduleType, (juce::uint8) c, 0, C_presetNumberParameter, preset) || (int) type != 1)
            continue;

        auto* area = varnel->XgetActionTriggerSection();

        // Tested only for a channel that is switched on, so surplus channels do no harm while they
        // are off.
        if (c >= C_channelCount || area == nullptr)
            return false;

        // Channel 3 with preset 300 starts at byte 768 and holds 1, 0x01, 0x2C, then 0xFF to the
        // record's end.
        auto* record = area + C_recordSize * c;
        const auto number = (juce::uint16) (int) preset;
        record[0] = 1;
        record[1] = (unsigned char) (number >> 8);
        record[2] = (unsigned char) number;
        std::fill (record + 3, record + C_recordSize, (unsigned char) 0xFF);
    }

    return true;
}
