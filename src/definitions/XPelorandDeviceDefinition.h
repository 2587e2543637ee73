#pragma once

#include "definitions/XDeviceUnitFields.h"
#include "definitions/XObjectDefinitionLibrary.h"

class XDeviceModelDefinition;

/** One device of the Pelorand family as placed in a project: its default child, compile kind,
    I/O counts, processor capacity, schematic module data, firmware kind and capability flags,
    and the device model of its boot ID. Its own fields are neither written nor copied. */
class XPelorandDeviceDefinition : public XConnectivityObjectDefinition, public XDeviceUnitFields
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    static constexpr int C_memoryKindCount = 7;

    juce::String processorName;
    juce::String physicalModel;
    juce::uint16 bootID = 0;
    /** 1 DSP, 2 touch panel, 3 mini controller, 4 PC panel, 5 site manager, 6 Varnel control,
        7 Varnel DSP, 0 none. */
    juce::int32 compileType = 0;
    juce::int32 maxMIPS = 0;
    juce::int32 memorySizes[C_memoryKindCount] {};
    juce::uint16 maxIO = 0;
    juce::uint16 maxNetworkIO = 0;
    juce::uint16 maxReservedIO = 0;
    juce::uint16 maxLogicIO = 0;
    juce::uint16 hardwareModuleID = 0;
    juce::uint16 hardwareModuleDefinition = 0;
    juce::uint16 systemModuleID = 0;
    juce::uint16 systemModuleDefinition = 0;
    juce::uint16 cpuModuleID = 0;
    juce::uint16 cpuModuleDefinition = 0;
    bool DANTE = false;
    juce::String baseName;
    bool CONF_MAP = false;
    bool CTL_MAP = false;
    juce::int32 controlDriverType = 0;
    juce::int32 controlProtocol = 9999999;
    /** QueltoDSPSamplingRate codes: the code 0 only. */
    juce::Array<juce::int32> samplingRates { 0 };
    /** The device model of the boot ID; not owned. */
    XDeviceModelDefinition* deviceModel = nullptr;

    static const juce::String C_noProcessorString;

    /** The code of a COMPILE_TYPE text (0 for anything unknown). */
    static juce::int32 XcompileTypeOf (const juce::String& text);
};

class XPelorandDeviceDefinitionLibrary : public XDefinitionLibraryOf<XPelorandDeviceDefinition>
{
public:
    XPelorandDeviceDefinitionLibrary() : XDefinitionLibraryOf ("XPelorandDeviceDefinitionLibrary") {}
};
