#pragma once

#include "definitions/XObjectDefinitionLibrary.h"

/** One kind of I/O card: a master card, an option card, a Dante card or a network logic or
    control card. Its points are the connectivity dimensions of its IO elements. Device
    definitions refer to cards by NAME (or by ID in hard-coded lists). */
class RUZBoardDefinition : public XConnectivityObjectDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** Sampling-rate value of cards that work at every rate. */
    static constexpr juce::int32 C_everyRate = 4;

    bool IOFIX = false;
    bool MASTER = false;
    juce::int32 CARD_MODULE_ID = 9999999;
    juce::int32 MIN_NUM_OF_POINTS = 0;
    juce::int32 NUM_OF_POINTS = 0;
    /** The point counts a user may choose, ascending, and their texts. */
    juce::Array<juce::int32> pointCountValues;
    juce::StringArray pointCountTexts;
    juce::Array<juce::int32> AFFELIATES;
    juce::int32 SUPPORT_RATE = C_everyRate;
    juce::String SKU;
};

class RUZBoardDefinitionLibrary : public XDefinitionLibraryOf<RUZBoardDefinition>
{
public:
    RUZBoardDefinitionLibrary() : XDefinitionLibraryOf ("RUZBoardDefinitionLibrary") {}
};
