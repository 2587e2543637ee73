#pragma once

#include <juce_core/juce_core.h>

/** Which module on which device a parameter address names. */
struct XDSPModuleDescription
{
    juce::uint64 devicePhysicalID = 0;
    juce::uint16 deviceProjectPermID = 0;
    juce::uint16 modulePermID = 0;
    juce::String moduleDefinitionName;
};

/** Which value inside the module; the four bytes read as one big-endian number are the
    parameter key of the program's own families. */
struct XDSPParameterDescription
{
    juce::uint8 dspModType = 0;
    juce::uint8 dspChannelID = 0;
    juce::uint8 dspAuxID = 0;
    juce::uint8 dspParamID = 0;
};
