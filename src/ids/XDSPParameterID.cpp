#include "ids/XDSPParameterID.h"

#include "services/XCLocale.h"
#include "services/XXMLUtility.h"

const juce::String XDSPParameterID::C_emptyText;

bool XDSPParameterID::XloadDSPParamXML (juce::XmlElement* element)
{
    return XloadDSPParamXMLAttribute (element);
}

bool XDSPParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    descriptionName = XXMLUtility::XreadText (element, "DESC_NAME");
    return true;
}

bool XDSPParameterID::XupdateDSPParamXML (juce::OutputStream* stream)
{
    if (! XupdateDSPParamXMLAttribute (stream))
        return false;

    if (descriptionName.isNotEmpty() && ! XXMLUtility::XappendEscapedAttribute (stream, "DESC_NAME", descriptionName))
        return false;

    return XXMLUtility::XappendText (stream, XXMLUtility::C_sgt);
}

bool XDSPParameterID::xwriteElement (juce::OutputStream* stream, const char* elementName)
{
    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + elementName)
        && XDSPParameterID::XupdateDSPParamXML (stream)
        && XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + "</" + elementName + ">");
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

juce::String XDSPParameterID::xformatByDecimals (int decimals, int raw)
{
    switch (decimals)
    {
        case 1:  return XCLocale::Xformatted ("%.1f", raw / 10.0);
        case 2:  return XCLocale::Xformatted ("%.2f", raw / 100.0);
        case 3:  return XCLocale::Xformatted ("%.3f", raw / 1000.0);
        default: return juce::String (raw);
    }
}
