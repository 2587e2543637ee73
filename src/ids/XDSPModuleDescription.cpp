#include "ids/XDSPModuleDescription.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XDSPModuleDescriptionDetail
{
    bool longForm (const juce::XmlElement* element)
    {
        return element != nullptr && element->getStringAttribute ("MOD_DEF_NAME").isNotEmpty();
    }

    /** A 32-bit field written as "0x%08x" and found in older files as a decimal number. */
    juce::uint32 readHexOrDecimal (const juce::XmlElement* element, juce::StringRef name)
    {
        const auto text = XXMLUtility::XreadText (element, name).trimStart();

        if (! text.startsWithIgnoreCase ("0x"))
            return (juce::uint32) XUtility::XatollText (text);

        juce::uint32 value = 0;

        for (auto c : text.substring (2))
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (c);

            if (digit < 0)
                break;

            value = (value << 4) | (juce::uint32) digit;
        }

        return value;
    }
}

void XDSPModuleDescription::XloadDSPModuleDescriptionXMLAttribute (const juce::XmlElement* element)
{
    using namespace XDSPModuleDescriptionDetail;

    if (element == nullptr)
        return;

    if (longForm (element))
    {
        moduleDefinitionName = element->getStringAttribute ("MOD_DEF_NAME");
        modulePermID = (juce::uint16) XXMLUtility::XreadInt (element, "MOD_ID");
        deviceProjectPermID = (juce::uint16) XXMLUtility::XreadInt (element, "DEV_ID");
        devicePhysicalID = 0;
        return;
    }

    moduleDefinitionName = element->getStringAttribute ("MN");
    modulePermID = (juce::uint16) XXMLUtility::XreadInt (element, "MID");
    // Written as an unsigned number, so identifiers of 2^63 and more read back whole.
    devicePhysicalID = XUtility::XatoullText (XXMLUtility::XreadText (element, "DEVICE_PHYSICAL_ID"));
    deviceProjectPermID = (juce::uint16) XXMLUtility::XreadInt (element, "DEVICE_PERM_ID");
}

bool XDSPModuleDescription::XupdateDSPModuleDescriptionXMLAttribute (juce::OutputStream* stream) const
{
    // The name comes from files; it is escaped like every other text written back.
    return XXMLUtility::XappendEscapedAttribute (stream, "MN", moduleDefinitionName)
        && (modulePermID == 0 || XXMLUtility::XappendAttribute (stream, "MID", juce::String ((int) modulePermID)))
        && (devicePhysicalID == 0 || XXMLUtility::XappendAttribute (stream, "DEVICE_PHYSICAL_ID", juce::String (devicePhysicalID)))
        && (deviceProjectPermID == 0 || XXMLUtility::XappendAttribute (stream, "DEVICE_PERM_ID", juce::String ((int) deviceProjectPermID)));
}

//==============================================================================
void XDSPParameterDescription::XloadDSPParamDescriptionXMLAttribute (const juce::XmlElement* element)
{
    const bool isLong = XDSPModuleDescriptionDetail::longForm (element);

    dspModType = (juce::uint8) XXMLUtility::XreadInt (element, isLong ? "MOD_TYPE" : "MT");
    dspChannelID = (juce::uint8) XXMLUtility::XreadInt (element, isLong ? "CHNL_ID" : "C");
    dspAuxID = (juce::uint8) XXMLUtility::XreadInt (element, isLong ? "AUX_ID" : "A");
    dspParamID = (juce::uint8) XXMLUtility::XreadInt (element, isLong ? "PARAM_ID" : "P");
}

bool XDSPParameterDescription::XupdateDSPParamDescriptionXMLAttribute (juce::OutputStream* stream) const
{
    return XXMLUtility::XappendAttribute (stream, "MT", juce::String ((int) dspModType))
        && XXMLUtility::XappendAttribute (stream, "C", juce::String ((int) dspChannelID))
        && XXMLUtility::XappendAttribute (stream, "A", juce::String ((int) dspAuxID))
        && XXMLUtility::XappendAttribute (stream, "P", juce::String ((int) dspParamID));
}

//==============================================================================
void XDSPAWParameterDescription::XloadAWParameterXMLAttribute (const juce::XmlElement* element)
{
    using namespace XDSPModuleDescriptionDetail;

    instance = (juce::uint8) XXMLUtility::XreadInt (element, "INST");
    moduleName = XXMLUtility::XreadText (element, "MOD");
    controlName = XXMLUtility::XreadText (element, "CTL_NAME");
    handle = readHexOrDecimal (element, "HANDLE");
    mask = readHexOrDecimal (element, "MASK");
    offset = (juce::uint8) XXMLUtility::XreadInt (element, "OFFSET");
}

bool XDSPAWParameterDescription::XupdateAWParameterXMLAttribute (juce::OutputStream* stream) const
{
    return XXMLUtility::XappendAttribute (stream, "INST", juce::String ((int) instance))
        && XXMLUtility::XappendEscapedAttribute (stream, "MOD", moduleName)
        && XXMLUtility::XappendEscapedAttribute (stream, "CTL_NAME", controlName)
        && XXMLUtility::XappendAttribute (stream, "HANDLE", juce::String::formatted ("0x%08x", handle))
        && XXMLUtility::XappendAttribute (stream, "MASK", juce::String::formatted ("0x%08x", mask))
        && XXMLUtility::XappendAttribute (stream, "OFFSET", juce::String ((int) offset));
}
