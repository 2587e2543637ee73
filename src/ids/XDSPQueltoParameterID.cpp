#include "ids/XDSPQueltoParameterID.h"

const juce::String XDSPParameterID::C_emptyText;

void XDSPQueltoParameterID::XsetModuleDefinitionName (const char* field)
{
    if (field == nullptr)
        return;

    const auto* bytes = reinterpret_cast<const unsigned char*> (field);
    int length = 0;

    // Short zero-terminated names are taken whole; otherwise the 8-character field up to its
    // first 0x00 or 0xFF.
    while (length < 9 && bytes[length] != 0)
        ++length;

    if (length >= 9)
        for (length = 0; length < 8 && bytes[length] != 0 && bytes[length] != 0xFF; ++length) {}

    juce::String name;

    for (int i = 0; i < length; ++i)
        name += juce::String::charToString ((juce::juce_wchar) bytes[i]);

    moduleDescription.moduleDefinitionName = name;
}

void XDSPQueltoParameterID::XsetDSPType (int type)
{
    dspType = type;
    controlStringStale = true;
}

void XDSPQueltoParameterID::XsetProcessType (int type)
{
    processType = type;
    controlStringStale = true;
}

juce::String XDSPQueltoParameterID::XgenerateProtocolTargetString (int type, const juce::String& name, juce::uint16 number,
                                                                   juce::uint8 first, juce::uint8 second, juce::uint8 third,
                                                                   juce::uint8 fourth)
{
    const char* prefix = type == VARNEL_PROCESS_CTL ? "/CTL/" : (type == VARNEL_PROCESS_BINARY ? "/D_B/" : "/DSP/");

    return prefix + name + "/" + juce::String ((int) number) + "/" + juce::String ((int) first) + "/" + juce::String ((int) second)
           + "/" + juce::String ((int) third) + "/" + juce::String ((int) fourth);
}

void XDSPQueltoParameterID::XupdateQueltoControlString()
{
    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
        return;

    const auto& name = moduleDescription.moduleDefinitionName;
    const auto& p = paramDescription;

    if (! controlStringStale && builtName == name && builtModulePermID == moduleDescription.modulePermID
        && builtModType == p.dspModType && builtChannelID == p.dspChannelID && builtAuxID == p.dspAuxID && builtParamID == p.dspParamID)
        return;

    controlStringStale = false;
    builtName = name;
    builtModulePermID = moduleDescription.modulePermID;
    builtModType = p.dspModType;
    builtChannelID = p.dspChannelID;
    builtAuxID = p.dspAuxID;
    builtParamID = p.dspParamID;
    controlString = XgenerateProtocolTargetString (processType, name, builtModulePermID, builtModType, builtChannelID, builtAuxID, builtParamID);
}

juce::uint32 XDSPQueltoParameterID::XregenerateParamKey()
{
    const auto& p = paramDescription;
    paramKey = ((juce::uint32) p.dspModType << 24) | ((juce::uint32) p.dspChannelID << 16) | ((juce::uint32) p.dspAuxID << 8) | p.dspParamID;
    return paramKey;
}

juce::uint32 XDSPQueltoParameterID::XgenerateParamKey()
{
    return paramKey != 0xFFFFFFFFu ? paramKey : XregenerateParamKey();
}

juce::int64 XDSPQueltoParameterID::xcomputeProxyKey()
{
    if (dspType == QUELTO_DSP_PELORAND)
    {
        const auto text = moduleDescription.moduleDefinitionName + juce::String ((int) moduleDescription.modulePermID);
        // The framework's 64-bit text hash is h = h * 101 + code point, wrapping.
        const auto hash = (juce::uint64) text.hashCode64();
        // The parameter key is added as a signed 32-bit number.
        const auto key = (juce::int64) (juce::int32) XgenerateParamKey();
        proxyKey = (hash << 32) + (juce::uint64) key;
    }
    else
    {
        XupdateQueltoControlString();
        proxyKey = (juce::uint64) controlString.hashCode64();
    }

    return (juce::int64) proxyKey;
}

juce::int64 XDSPQueltoParameterID::XgenerateProxyKey()
{
    return proxyKey != C_keyNotComputed ? (juce::int64) proxyKey : xcomputeProxyKey();
}

juce::int64 XDSPQueltoParameterID::XregenerateProxyKey()
{
    if (dspType == QUELTO_DSP_PELORAND)
    {
        XregenerateParamKey();
        return xcomputeProxyKey();
    }

    if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
        return xcomputeProxyKey();

    return (juce::int64) proxyKey;
}
