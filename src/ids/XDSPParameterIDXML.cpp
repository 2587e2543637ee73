#include "ids/XDSPQueltoParameterID.h"

#include "services/XXMLUtility.h"

namespace XDSPParameterIDXML
{
    bool longForm (const juce::XmlElement* element)
    {
        return element != nullptr && element->getStringAttribute ("MOD_DEF_NAME").isNotEmpty();
    }
}

//==============================================================================
void XDSPModuleDescription::XloadDSPModuleDescriptionXMLAttribute (const juce::XmlElement* element)
{
    using namespace XDSPParameterIDXML;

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
    devicePhysicalID = (juce::uint64) element->getStringAttribute ("DEVICE_PHYSICAL_ID").getLargeIntValue();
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

void XDSPParameterDescription::XloadDSPParamDescriptionXMLAttribute (const juce::XmlElement* element)
{
    using namespace XDSPParameterIDXML;
    const bool isLong = longForm (element);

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
bool XDSPParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    descriptionName = element != nullptr ? element->getStringAttribute ("DESC_NAME") : juce::String();
    return true;
}

bool XDSPParameterID::XupdateDSPParamXMLAttribute (juce::OutputStream*)
{
    return true;
}

bool XDSPParameterID::XisTheSame (const XDSPParameterID*) const
{
    return false;
}

void XDSPParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    if (other != nullptr)
        descriptionName = other->descriptionName;
}

//==============================================================================
bool XDSPQueltoParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);
    dspType = XXMLUtility::XreadInt (element, "DSP_TYPE");
    processType = XXMLUtility::XreadInt (element, "VRN_PROC_T");
    moduleDescription.XloadDSPModuleDescriptionXMLAttribute (element);
    paramDescription.XloadDSPParamDescriptionXMLAttribute (element);
    XupdateQueltoControlString();
    return true;
}

bool XDSPQueltoParameterID::XupdateDSPParamXMLAttribute (juce::OutputStream* stream)
{
    return (processType == 0 || XXMLUtility::XappendAttribute (stream, "VRN_PROC_T", juce::String (processType)))
        && XXMLUtility::XappendAttribute (stream, "DSP_TYPE", juce::String (dspType))
        && moduleDescription.XupdateDSPModuleDescriptionXMLAttribute (stream)
        && paramDescription.XupdateDSPParamDescriptionXMLAttribute (stream);
}

bool XDSPQueltoParameterID::XisTheSame (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);

    if (same == nullptr)
        return false;

    const auto& m = moduleDescription;
    const auto& o = same->moduleDescription;
    const auto& p = paramDescription;
    const auto& q = same->paramDescription;

    return dspType == same->dspType && processType == same->processType
        && m.moduleDefinitionName.isNotEmpty() && m.moduleDefinitionName == o.moduleDefinitionName
        && m.devicePhysicalID == o.devicePhysicalID && m.deviceProjectPermID == o.deviceProjectPermID
        && m.modulePermID == o.modulePermID && p.dspModType == q.dspModType && p.dspParamID == q.dspParamID
        && p.dspChannelID == q.dspChannelID && p.dspAuxID == q.dspAuxID;
}

void XDSPQueltoParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    XDSPParameterID::XcopyFromIDObject (other);

    auto* source = dynamic_cast<const XDSPQueltoParameterID*> (other);

    if (source == nullptr)
        return;

    dspType = source->dspType;
    processType = source->processType;
    controlString = source->controlString;
    controlStringStale = source->controlStringStale;
    builtModulePermID = source->builtModulePermID;
    builtName = source->builtName;
    builtModType = source->builtModType;
    builtChannelID = source->builtChannelID;
    builtAuxID = source->builtAuxID;
    builtParamID = source->builtParamID;
    moduleDescription = source->moduleDescription;
    paramDescription = source->paramDescription;
}
