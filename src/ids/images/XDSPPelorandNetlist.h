#pragma once

#include "ids/images/XDSPQueltoNetlist.h"

class XDSPQueltoParameterID;

/** The netlist image of a Pelorand-family DSP device: one core block of 4,096 bytes, then the
    sections of the parameter entries (entry n describes one addressable parameter in the n-th
    element of the first six), the module names and the module IDs. The whole 65,536 bytes are
    the image. */
class XDSPPelorandNetlist : public XDSPQueltoNetlist
{
public:
    XDSPPelorandNetlist();

    /** The core count must be 1 (anything else is logged and changes nothing). */
    void XinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 numberOfCores) override;
    void XreAllocateMemory (juce::uint32 numberOfCores) override;
    /** Also rebuilds the permanent-ID to module-name map from the name section. */
    void XUpdateCacheFromBuffer (juce::uint32 size) override;
    /** "DSP_paramDebug.txt": every section as hex rows under its banner. */
    void XdumpParamSection() override;

    /** Fills the parameter ID from entry index (0 to 4093): device, module, module type,
        channel, aux, parameter number and, when known, the module name; regenerates its proxy
        key. False for an index out of range (logged) and for an empty entry. */
    bool XobtainParamIDFromIndex (juce::uint32& index, XDSPQueltoParameterID& parameter);

    /** The name of a module by its permanent ID, as the last load rebuilt it (empty if none). */
    juce::String XgetModuleName (juce::uint16 permanentID) const;

    /** Section offsets from the end of the core block. */
    enum XSection : juce::uint32
    {
        C_moduleNumberSection = 0x0000,
        C_channelSection = 0x2000,
        C_auxSection = 0x4000,
        C_parameterNumberSection = 0x6000,
        C_moduleTypeSection = 0x8000,
        C_defaultValueSection = 0x9000,
        C_moduleNameSection = 0xD000,
        C_networkConfigSection = 0xE000,
        C_permIDSection = 0xE400,
        C_dynIDSection = 0xE800
    };

    /** A section's start in the buffer (null without a buffer). */
    unsigned char* XgetSection (XSection section) noexcept { return xsection (C_blockSize + section); }

    /** Entries written so far into each parameter section, and the next name position. */
    juce::uint16 moduleNumberCount = 0, channelCount = 0, auxCount = 0, parameterNumberCount = 0;
    juce::uint16 moduleTypeCount = 0, defaultValueCount = 0, moduleNamePosition = 0;

    static constexpr juce::uint32 C_blockSize = 4096;
    static constexpr juce::uint32 C_sectionAreaSize = 0xF000;
    static constexpr juce::uint32 C_maxEntries = 4094;
};
