#pragma once

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"

#include <juce_core/juce_core.h>

/** The rules of 3rd-party control names that the dialogs check before they ask the model: no
    equals sign, double quote or space, and at most 32 bytes of UTF-8, the most the device's
    configuration record keeps of a name (its field ends in a zero byte). */
namespace X3rdPartyControlNameRules
{
    constexpr int C_maximumBytes = XDSPQuelto3rdPartyControlConfig::C_nameBytes;

    /** True when the name keeps the rules; otherwise the refusal message (in the current
        language) is given. */
    bool XcheckName (const juce::String& name, juce::String& refusal);

    /** The character rule alone, for a name still being typed: its length is checked once it
        is given, whole, so that the refusal counts the bytes of the name the user typed. */
    bool XcheckCharacters (const juce::String& name, juce::String& refusal);
}

/** The label of a 3rd-party data type: "None", "Boolean", "String", "Number"; empty otherwise. */
juce::String X3rdPartyDataTypeName (int type);
