#pragma once

#include "definitions/XGenericProtocolTypes.h"

#include <juce_core/juce_core.h>

/** The display labels of the message field data types, as a protocol builder offers them:
    the value types, the checksum type and the two types a hard-coded key value may take.
    Each label list has its codes beside it, index for index. */
struct XGUIBuilderMessageField
{
    static const juce::StringArray C_valueDataTypeName;
    static const juce::Array<int> C_valueDataTypeCode;

    static const juce::StringArray C_checksumDataTypeName;
    static const juce::Array<int> C_checksumDataTypeCode;

    static const juce::StringArray C_hardcodeDataTypeName;
    static const juce::Array<int> C_hardcodeDataTypeCode;

    /** The label of a field data type code, empty for a type without one. */
    static juce::String XgetDataTypeName (int code);
};
