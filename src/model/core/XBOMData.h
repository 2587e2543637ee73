#pragma once

#include <juce_core/juce_core.h>

/** One row of the bill of materials. The references point at texts owned by the components. */
struct XBOMData
{
    juce::int32 itemNumber = -1;
    const juce::String* deviceName = nullptr;
    const juce::String* manufacturer = nullptr;
    const juce::String* model = nullptr;
    juce::String deviceOptions;
    juce::String inputConnections;
    juce::int32 cableNumber = -1;
    const juce::String* wireType = nullptr;
    const juce::String* cableID = nullptr;
    const juce::String* cableLength = nullptr;
    const juce::String* description = nullptr;
};

using XBOMList = juce::Array<XBOMData*, juce::DummyCriticalSection, 0>;
