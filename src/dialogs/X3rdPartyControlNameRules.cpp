#include "dialogs/X3rdPartyControlNameRules.h"

#include "model/dsp/XDSP3rdPartyControlList.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XNameByteLimit.h"
#include "services/XUtility.h"

namespace NameRulesText
{
    constexpr int invalidCharacterLiteral = 154;
}

bool X3rdPartyControlNameRules::XcheckCharacters (const juce::String& name, juce::String& refusal)
{
    juce::String invalid;

    if (XUtility::Xvalidate3rdPartyControlName (name, invalid))
        return true;

    refusal = XLiteral::XgetLiteral (NameRulesText::invalidCharacterLiteral) + invalid;
    return false;
}

bool X3rdPartyControlNameRules::XcheckName (const juce::String& name, juce::String& refusal)
{
    // Bytes, not characters: the device keeps 32 bytes, which 32 umlauts do not fit.
    return XcheckCharacters (name, refusal) && XNameByteLimit::Xcheck (name, C_maximumBytes, refusal);
}

juce::String X3rdPartyDataTypeName (int type)
{
    return juce::isPositiveAndBelow (type, 4) ? XLabelText::XgetLabel (XDSP3rdPartyConfigData::C_typeNameID[type]) : juce::String();
}
