#include "dialogs/X3rdPartyControlNameRules.h"

#include "model/dsp/XDSP3rdPartyControlList.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

namespace NameRulesText
{
    constexpr int invalidCharacterLiteral = 154, tooLongLiteral = 280;
}

bool X3rdPartyControlNameRules::XcheckName (const juce::String& name, juce::String& refusal)
{
    juce::String invalid;

    if (! XUtility::Xvalidate3rdPartyControlName (name, invalid))
    {
        refusal = XLiteral::XgetLiteral (NameRulesText::invalidCharacterLiteral) + invalid;
        return false;
    }

    // Characters, not bytes: a name of 32 CJK characters is allowed.
    if (name.length() > C_maximumLength)
    {
        refusal = XLiteral::XgetLiteral (NameRulesText::tooLongLiteral);
        return false;
    }

    return true;
}

juce::String X3rdPartyDataTypeName (int type)
{
    return juce::isPositiveAndBelow (type, 4) ? XLabelText::XgetLabel (XDSP3rdPartyConfigData::C_typeNameID[type]) : juce::String();
}
