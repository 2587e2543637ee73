#pragma once

#include "definitions/XObjectDefinitionLibrary.h"

class XDeviceModelDefinition;

/** One device of the Pelorand family as placed in a project: its default child, compile kind,
    I/O counts, processor capacity, schematic module data, firmware kind and capability flags,
    and the device model of its boot ID. Its own fields are neither written nor copied. */
class XPelorandDeviceDefinition : public XConnectivityObjectDefinition
{
public:
    XPelorandDeviceDefinition();

    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    static constexpr int C_memoryKindCount = 7;

    juce::String processorName;
    juce::String physicalModel;
    juce::uint16 bootID = 0;
    /** 1 DSP, 2 touch panel, 3 mini controller, 4 PC panel, 5 site manager, 6 Varnel control,
        7 Varnel DSP, 0 none. */
    juce::int32 compileType = 0;
    juce::String childTemplate;
    juce::uint16 numIn = 0, numOut = 0, numNetIn = 0, numNetOut = 0, numLogIn = 0, numLogOut = 0;
    juce::int32 maxMIPS = 0;
    juce::int32 memorySizes[C_memoryKindCount] {};
    juce::uint16 maxIO = 0, maxNetworkIO = 0, maxReservedIO = 0, maxLogicIO = 0;
    juce::uint16 hardwareModuleID = 0, maxHardwareChannels = 0, hardwareModuleDefinition = 0;
    juce::String hardwarePanelName;
    juce::uint16 systemModuleID = 0, maxSystemChannels = 0, systemModuleDefinition = 0;
    juce::String systemPanelName;
    juce::uint16 cpuModuleID = 0, maxCPUChannels = 0, cpuModuleDefinition = 0;
    juce::String cpuPanelName;
    bool CHECK_SCHEMATIC = false, CHECK_MINI = false, CHECK_TOUCH = false, CHECK_CLOCK = false;
    bool NEED_INIT = false, DANTE = false, FIXED_ARCHI = false, FIXED_MODS = false;
    juce::String childDragType;
    juce::String baseName;
    bool HIDE_MIPS = false, CLEAR_DATA = false, EXPORT_DSG = false, IMPORT_DSG = false, FLASH = false;
    bool MUTE = false, FWUPGRADE = false, FPFWUPGRADE = false, IOFWUPGRADE = false, SET_NET = false;
    bool NET_TEST = false, SET_NAME = false, SET_PASS = false, REMOTE_RST = false, VARNEL_CTL = false;
    juce::int32 firmwareType = 0;
    bool CONF_MAP = false, CTL_MAP = false;
    juce::int32 controlDriverType = 0;
    juce::int32 controlProtocol = 9999999;
    juce::int32 dspDeviceType = 0;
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
