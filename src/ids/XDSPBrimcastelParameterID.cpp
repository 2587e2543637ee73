#include "ids/XDSPBrimcastelParameterID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

bool XDSPBrimcastelParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);
    moduleDescription.XloadDSPModuleDescriptionXMLAttribute (element);
    awDescription.XloadAWParameterXMLAttribute (element);
    return true;
}

bool XDSPBrimcastelParameterID::XupdateDSPParamXML (juce::OutputStream* stream)
{
    return xwriteElement (stream, "BRIMCASTEL_CONTROL");
}

bool XDSPBrimcastelParameterID::XupdateDSPParamXMLAttribute (juce::OutputStream* stream)
{
    return moduleDescription.XupdateDSPModuleDescriptionXMLAttribute (stream)
        && awDescription.XupdateAWParameterXMLAttribute (stream);
}

bool XDSPBrimcastelParameterID::XisTheSame (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPBrimcastelParameterID*> (other);

    return same != nullptr && moduleDescription.moduleDefinitionName.isNotEmpty()
        && moduleDescription == same->moduleDescription && awDescription == same->awDescription;
}

bool XDSPBrimcastelParameterID::XisTheSameDevice (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPBrimcastelParameterID*> (other);

    return same != nullptr && moduleDescription.devicePhysicalID == same->moduleDescription.devicePhysicalID
        && moduleDescription.deviceProjectPermID == same->moduleDescription.deviceProjectPermID;
}

void XDSPBrimcastelParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    XDSPParameterID::XcopyFromIDObject (other);

    if (auto* source = dynamic_cast<const XDSPBrimcastelParameterID*> (other))
    {
        controlString = source->controlString;
        moduleDescription = source->moduleDescription;
        awDescription = source->awDescription;
    }
}

juce::int64 XDSPBrimcastelParameterID::XgenerateProxyKey()
{
    return proxyKey != C_keyNotComputed ? (juce::int64) proxyKey : XregenerateProxyKey();
}

juce::int64 XDSPBrimcastelParameterID::XregenerateProxyKey()
{
    XupdateBrimcastelControlString();
    proxyKey = (juce::uint64) controlString.hashCode64();
    return (juce::int64) proxyKey;
}

juce::uint32 XDSPBrimcastelParameterID::XgenerateParamKey()
{
    // The framework's 32-bit text hash is h = h * 31 + code point, wrapping.
    return (juce::uint32) controlString.hashCode();
}

juce::uint32 XDSPBrimcastelParameterID::XregenerateParamKey()
{
    return XgenerateParamKey();
}

void XDSPBrimcastelParameterID::XupdateBrimcastelControlString()
{
    controlString = "/awdsp/" + awDescription.moduleName + "/" + awDescription.controlName + "/" + juce::String ((int) awDescription.offset);
}

bool XDSPBrimcastelParameterID::XdecodeParameterFromControlString (const juce::String& text)
{
    static const juce::String prefix ("/awdsp/");

    if (! text.startsWith (prefix))
        return false;

    const int moduleStart = prefix.length();
    const int moduleEnd = text.indexOfChar (moduleStart + 1, '/');

    if (moduleEnd < 0)
        return false;

    const int controlEnd = text.indexOfChar (moduleEnd + 2, '/');

    if (controlEnd < 0)
        return false;

    awDescription.instance = 1;
    awDescription.moduleName = text.substring (moduleStart, moduleEnd);
    awDescription.controlName = text.substring (moduleEnd + 1, controlEnd);
    awDescription.offset = (juce::uint8) XUtility::XatoiText (text.substring (controlEnd + 1));
    return true;
}

//==============================================================================
bool XDSPBrimcastelLocalParameterID::XisTheSame (const XDSPParameterID* other) const
{
    if (auto* local = dynamic_cast<const XDSPBrimcastelLocalParameterID*> (other))
        return localText1 == local->localText1 && localText2 == local->localText2 && localText3 == local->localText3
            && localDataType == local->localDataType && localValue == local->localValue
            && localMaximum == local->localMaximum && localMinimum == local->localMinimum;

    return XDSPBrimcastelParameterID::XisTheSame (other);
}

void XDSPBrimcastelLocalParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    XDSPBrimcastelParameterID::XcopyFromIDObject (other);

    if (auto* local = dynamic_cast<const XDSPBrimcastelLocalParameterID*> (other))
    {
        localText1 = local->localText1;
        localText2 = local->localText2;
        localText3 = local->localText3;
        localDataType = local->localDataType;
        localValue = local->localValue;
        localMaximum = local->localMaximum;
        localMinimum = local->localMinimum;
    }
}

bool XDSPBrimcastelLocalParameterID::XvalidateDataValueRange (juce::var& value)
{
    switch (localDataType)
    {
        case X_LOCAL_INTEGER:
            return value.isInt() && (int) value >= localMinimum && (int) value <= localMaximum;
        case X_LOCAL_BOOLEAN:
            return value.isBool();
        case X_LOCAL_TEXT:
            return value.isString();
        default:
            return false;
    }
}

bool XDSPBrimcastelLocalParameterID::XdecodeParameterFromControlString (const juce::String& text)
{
    controlString = text;
    return true;
}
