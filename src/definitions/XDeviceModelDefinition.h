#pragma once

#include "definitions/XObjectDefinitionLibrary.h"

/** One hardware boot ID: the device definitions that share it, the firmware versions expected
    on such a unit, the proxy and network-view classes of its units and the I/O board of each
    card type code it reports. */
class XDeviceModelDefinition : public XManufacturerDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    static constexpr int C_boardTypeCount = 23;

    juce::StringArray modelTypeNames;
    juce::String cpuFirmwareVersion;
    juce::String mainBoardFirmwareVersion;
    juce::String panelFirmwareVersion;
    juce::uint16 bootID = 0;
    juce::int32 proxyObjectID = 0;
    juce::int32 networkViewObjectID = 0;
    juce::int32 ioBoardIDs[C_boardTypeCount] {};

    /** "T_1" to "T_16". */
    static const std::array<juce::String, 16> C_modelTypeNames;
};

/** The device models, also indexed by boot ID (the first model of a boot ID keeps it). */
class XDeviceModelDefinitionLibrary : public XObjectDefinitionLibrary
{
public:
    XDeviceModelDefinitionLibrary() : XObjectDefinitionLibrary ("XDeviceModelDefinitionLibrary") {}

    bool xloadComponentDefinition (const juce::XmlElement* element) override;
    void XcleanupLibraries() override;

    /** The model registered for the boot ID, or null. */
    XDeviceModelDefinition* XgetDefinitionByBootID (juce::uint16 bootID) const { return bootIDIndex[(int) (juce::int16) bootID]; }

    /** Boot ID (held signed) to model; not owning. */
    juce::HashMap<int, XDeviceModelDefinition*> bootIDIndex;
};

/** The DSP processor of a device family: cores, MIPS, memory sizes (in 32-bit words: internal
    and external cached data memory, internal and external cached program memory, internal and
    external cached IM, external memory), I/O limits, module numbers and sampling rates. */
class XDeviceProcessorDefinition : public XObjectDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    static constexpr int C_memoryKindCount = 7;

    juce::int32 numberOfCores = 1;
    juce::int32 maxMIPS = 0;
    juce::int32 memorySizes[C_memoryKindCount] {};
    juce::uint16 maxAudioIO = 0;
    juce::uint16 maxNetworkIO = 0;
    juce::uint16 maxReservedIO = 0;
    juce::uint16 maxLogicIO = 0;
    juce::uint16 maxControlIO = 0;
    juce::uint16 maxTriggerIO = 0;
    juce::uint16 hardwareModuleID = 0;
    juce::uint16 hardwareModuleDefinition = 0;
    juce::uint16 systemModuleID = 0;
    juce::uint16 systemModuleDefinition = 0;
    juce::uint16 cpuModuleID = 0;
    juce::uint16 cpuModuleDefinition = 0;
    bool brimcastelDSPC = false;
    bool brimcastelOwnDSP = false;
    /** QueltoDSPSamplingRate codes. */
    juce::Array<juce::int32> samplingRates;
};

class XDeviceProcessorDefinitionLibrary : public XDefinitionLibraryOf<XDeviceProcessorDefinition>
{
public:
    XDeviceProcessorDefinitionLibrary() : XDefinitionLibraryOf ("XDeviceProcessorDefinitionLibrary") {}
};
