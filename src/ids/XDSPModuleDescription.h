#pragma once

#include <juce_core/juce_core.h>

/** Which module on which device a parameter address names. */
struct XDSPModuleDescription
{
    juce::uint64 devicePhysicalID = 0;
    juce::uint16 deviceProjectPermID = 0;
    juce::uint16 modulePermID = 0;
    juce::String moduleDefinitionName;

    /** Reads the long form (MOD_DEF_NAME, MOD_ID, DEV_ID; the physical ID then 0) when
        MOD_DEF_NAME is not empty, else the short form (MN, MID, DEVICE_PHYSICAL_ID read as an
        unsigned 64-bit number, DEVICE_PERM_ID). */
    void XloadDSPModuleDescriptionXMLAttribute (const juce::XmlElement* element);

    /** Writes MN (escaped), and MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID when not 0. */
    bool XupdateDSPModuleDescriptionXMLAttribute (juce::OutputStream* stream) const;

    bool operator== (const XDSPModuleDescription&) const = default;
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

    /** The own-family parameter key: the four bytes as one big-endian number. */
    juce::uint32 XgetParamKey() const noexcept
    {
        return ((juce::uint32) dspModType << 24) | ((juce::uint32) dspChannelID << 16) | ((juce::uint32) dspAuxID << 8) | dspParamID;
    }
};

/** Which control of an AW module on a Brimcastel device: INST, MOD, CTL_NAME, HANDLE, MASK and
    OFFSET of the Brimcastel parameter element. */
struct XDSPAWParameterDescription
{
    juce::uint8 instance = 0;
    juce::String moduleName;
    juce::String controlName;
    juce::uint32 handle = 0;
    juce::uint32 mask = 0;
    juce::uint8 offset = 0;

    /** Reads the six attributes; HANDLE and MASK as decimal numbers or, as they are written,
        "0x" hexadecimal. */
    void XloadAWParameterXMLAttribute (const juce::XmlElement* element);

    /** Writes INST, MOD, CTL_NAME (both escaped), HANDLE and MASK ("0x%08x") and OFFSET. */
    bool XupdateAWParameterXMLAttribute (juce::OutputStream* stream) const;

    bool operator== (const XDSPAWParameterDescription&) const = default;
};
