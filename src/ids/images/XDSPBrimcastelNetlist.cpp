#include "ids/images/XDSPBrimcastelNetlist.h"

#include "services/XUtility.h"

void XDSPBrimcastelNetlist::XinitializeNetlistHeader (juce::uint64 id, juce::uint32 numberOfCores)
{
    if (numberOfCores <= C_maxCores)
        paramTargetText = {};

    XDSPCardNetlist::XinitializeNetlistHeader (id, numberOfCores);
}

juce::String XDSPBrimcastelNetlist::XgenerateHash()
{
    hashText = XUtility::XgenerateHashText (paramTargetText.toRawUTF8(), paramTargetText.getNumBytesAsUTF8());
    return hashText;
}

void XDSPBrimcastelNetlist::XdumpParamSection()
{
    const auto text = paramTargetText + "]";
    xwriteDumpFile ("DSP_BrimcastelParam.txt", std::string (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void XDSPBrimcastelNetlist::XwriteParameterTarget (const juce::String& resource, const juce::String& alias,
                                                   const juce::String& dspString, juce::uint32 selector,
                                                   const juce::String& defaultValue, const juce::String& minimum,
                                                   const juce::String& maximum)
{
    auto line = [] (const char* key, const juce::String& value, bool last = false)
    {
        return juce::String ("    \"") + key + "\":\"" + XUtility::XconvertTextForJSON (value) + (last ? "\"\n" : "\",\n");
    };

    static const char* const targets[] = { "xdsp1", "awdsp", "xdsp2" };
    juce::String object;

    if (paramTargetText.isNotEmpty())
        object << ",\n";

    object << "  {\n" << line ("resource", resource) << line ("alias", alias) << line ("dsp string", dspString);

    if (selector < 3)
        object << line ("target", targets[selector]);

    object << line ("default", defaultValue) << line ("min", minimum) << line ("max", maximum, true) << "  }";
    paramTargetText << object;
}
