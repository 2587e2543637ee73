/*
 * Gives stored module values their type, their 32-bit key and their XML form, and orders them for
 * the preset lists. The type recorded beside a value decides how its text is written and read
 * back, so the two are set together. The address in the description yields the key, which is
 * computed on first request and then kept. The display fields stand apart from the stored data:
 * the comparator sorts by them, and clearing them loses nothing that the XML carries.
 */
#include "model/dsp/XModuleValue.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XModuleValue::C_presetValueTag (" V=\"");
const juce::String XModuleValue::C_presetValueTypeTag (" VT=\"");
const juce::String XModuleValue::C_endQuote ("\"");

void XModuleValue::XcopyFromDSPValueObject (const XModuleValue* source)
{
    if (source == nullptr)
        return;

    valueType = source->XgetValueType();
    value = source->XgetValue();
}

QueltoValueDataType XModuleValue::XvalueTypeOf (const juce::var& v) noexcept
{
    if (v.isInt() || v.isInt64())
        return QUELTO_VALUE_INTEGER;

    if (v.isBool())
        return QUELTO_VALUE_BOOLEAN;

    if (v.isDouble())
        return QUELTO_VALUE_DOUBLE;

    if (v.isString())
        return QUELTO_VALUE_STRING;

    return QUELTO_VALUE_BINARY;
}

//==============================================================================
void XQueltoModuleValue::XsetValue (const juce::var& newValue)
{
    valueType = XvalueTypeOf (newValue);
    value = newValue;
}

void XQueltoModuleValue::XcopyFromDSPValueObject (const XModuleValue* source)
{
    XModuleValue::XcopyFromDSPValueObject (source);

    // A key computed earlier still belongs to the old address after this, so such a target needs
    // XregenerateParamKey before its key is used again.
    if (auto* own = dynamic_cast<const XQueltoModuleValue*> (source))
        description = own->description;
}

juce::int32 XQueltoModuleValue::XgenerateParamKey()
{
    // An address of four 255 bytes packs to -1 as well, so its key is worked out again on each
    // call, with the same result.
    if (paramKey == C_keyNotComputed)
        XregenerateParamKey();

    return paramKey;
}

void XQueltoModuleValue::XregenerateParamKey()
{
    // For example, module type 2, channel 1, aux 0 and parameter 5 give 0x02010005, which is
    // 33619973.
    paramKey = XmakeParamKey (description.dspModType, description.dspChannelID, description.dspAuxID, description.dspParamID);
}

void XQueltoModuleValue::XclearCachedData()
{
    cached = false;
    groupName.reset();
    moduleLabel.reset();
    parameterName.reset();
    channelForSort = 0;
    auxForSort = 0;
    displayText = {};
}

bool XQueltoModuleValue::XloadModuleValueXML (const juce::XmlElement* element)
{
    return XloadModuleValueXMLAttribute (element);
}

bool XQueltoModuleValue::XloadModuleValueXMLAttribute (const juce::XmlElement* element)
{
    // The type has to be read before the text, because the conversion on the next line goes by it.
    valueType = (QueltoValueDataType) XXMLUtility::XreadInt (element, "VT");
    XUtility::XconvertStringToVarDataValue (value, valueType, XXMLUtility::XreadText (element, "V"));
    description.XloadDSPParamDescriptionXMLAttribute (element);
    return true;
}

bool XQueltoModuleValue::XupdateModuleValueXML (juce::OutputStream* stream)
{
    return XXMLUtility::XappendText (stream, "\n<DSP_V")
        && description.XupdateDSPParamDescriptionXMLAttribute (stream)
        && XupdateModuleValueXMLAttribute (stream)
        && XXMLUtility::XappendText (stream, "></DSP_V>");
}

bool XQueltoModuleValue::XupdateModuleValueXMLAttribute (juce::OutputStream* stream)
{
    const auto text = XUtility::XconvertVarDataValueToString (value, valueType);

    // An integer goes out without its type attribute, so an element lacking VT stands for an
    // integer.
    if (valueType != QUELTO_VALUE_INTEGER && ! XXMLUtility::XappendTagValue (stream, C_presetValueTypeTag, juce::String ((int) valueType)))
        return false;

    return XXMLUtility::XappendEscapedTagValue (stream, C_presetValueTag, text);
}

//==============================================================================
int XQueltoModuleValueComparator::compareElements (const XModuleValue* first, const XModuleValue* second) noexcept
{
    auto* a = dynamic_cast<const XQueltoModuleValue*> (first);
    auto* b = dynamic_cast<const XQueltoModuleValue*> (second);

    // Until group and module text are filled in on both sides there is nothing to sort by;
    // XclearCachedData puts a value back into that state.
    if (a == nullptr || b == nullptr || ! a->groupName || ! b->groupName || ! a->moduleLabel || ! b->moduleLabel)
        return 0;

    const auto sign = [] (int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };

    if (const int c = sign (a->groupName->compare (*b->groupName)); c != 0)
        return c;

    if (const int c = sign (a->moduleLabel->compare (*b->moduleLabel)); c != 0)
        return c;

    if (a->channelForSort != b->channelForSort)
        return a->channelForSort < b->channelForSort ? -1 : 1;

    if (a->auxForSort != b->auxForSort)
        return a->auxForSort < b->auxForSort ? -1 : 1;

    if (a->description.dspParamID != b->description.dspParamID)
        return a->description.dspParamID < b->description.dspParamID ? -1 : 1;

    return 0;
}
