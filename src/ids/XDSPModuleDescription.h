#pragma once

#include <juce_core/juce_core.h>

/** Which module on which device a parameter address names. */
struct XDSPModuleDescription
{
    juce::uint64 devicePhysicalID = 0;
    juce::uint16 deviceProjectPermID = 0;
    juce::uint16 modulePermID = 0;
    juce::String moduleDefinitionName;

    /** Reads the long form (MOD_DEF_NAME, MOD_ID, DEV_ID) when MOD_DEF_NAME is not empty, else
        the short form (MN, MID, DEVICE_PHYSICAL_ID, DEVICE_PERM_ID). */
    void XloadDSPModuleDescriptionXMLAttribute (const juce::XmlElement* element);

    /** Writes MN, and MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID when not 0. */
    bool XupdateDSPModuleDescriptionXMLAttribute (juce::OutputStream* stream) const;
};

/** Which value inside the module; the four bytes read as one big-endian number are the
    parameter key of the program's own families. */
struct XDSPParameterDescription
{
    juce::uint8 dspModType = 0;
    juce::uint8 dspChannelID = 0;
    juce::uint8 dspAuxID = 0;
    juce::uint8 dspParamID = 0;

    /** Reads MOD_TYPE, CHNL_ID, AUX_ID, PARAM_ID when MOD_DEF_NAME is not empty, else MT, C, A, P. */
    void XloadDSPParamDescriptionXMLAttribute (const juce::XmlElement* element);

    /** Writes MT, C, A and P. */
    bool XupdateDSPParamDescriptionXMLAttribute (juce::OutputStream* stream) const;
};
