#pragma once

#include "definitions/XObjectDefinition.h"

/** One value of a DSP module or a control-logic block: type and default, raw device range
    and step, display scaling, unit and value texts. Owned by its module definition; only read
    after loading, so the conversions may run on any thread. */
class XParameterDefinition : public XObjectDefinition
{
public:
    XParameterDefinition();
    ~XParameterDefinition() override;

    /** Returns the definition ID (parameter IDs count from 0, so 0 is a valid result). */
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** The display text of a raw device value: its STR_n text, else the display format
        applied to raw / 10^precision. */
    juce::String XconvertRawValueToDisplayString (juce::int32 raw) const;

    /** raw / 10^precision rounded half away from zero to the display decimals. */
    double XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (juce::int32 raw) const;

    /** QueltoValueDataType: 0 integer, 1 boolean, 2 double, 3 string, 4 binary. */
    juce::int32 valueType = 0;
    juce::var defaultValue { 0 };
    juce::int32 rawMaximum = 0;
    juce::int32 rawMinimum = 0;
    juce::int32 rawStep = 0;
    bool mapString = false;
    juce::uint8 moduleType = 0;
    juce::String unit;
    juce::uint16 precision = 0;
    bool noRead = false;
    juce::String displayFormat;
    juce::int32 displayDecimals = 0;
    juce::StringArray valueTexts;
    juce::Array<juce::int32> valueIDs;
    /** Raw value to display text; owned strings. */
    juce::HashMap<juce::int64, juce::String*> stringMap { C_smallTableSlots };
    bool nonCurrentValue = false;
    bool noPreset = false;
    /** 0 NONE, 1 MODULE, 2 CHANNEL, 3 AUX, 4 AUX_CHNL0, 5 CHANNEL_AUX. */
    juce::int32 duplicatePolicy = 0;

    /** "STR_0" to "STR_256". */
    static const std::array<juce::String, 257> C_stringMapName;
    static const juce::String C_policyString[6];
};

/** The parameter of a DSP module (DSP_PARAMETER, AW_DSP_PARAMETER). */
class XDSPParameterDefinition : public XParameterDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** 0 none, 1 dial, 2 button, 3 dial and button. */
    juce::int32 miniControlType = 0;
    bool micPreamp = false;
    bool hardwareLogicOutput = false;
    bool usbControl = false;
    bool limit = false;
    bool thirdPartyToggle = false;
    bool thirdPartyIncrement = false;
    juce::uint8 thirdPartyType = 0;
    juce::uint8 thirdPartyStringType = 0;
};

/** The parameter of a control-logic block (CTL_PARAMETER). */
class XCTLParameterDefinition : public XParameterDefinition {};
