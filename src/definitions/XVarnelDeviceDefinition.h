#pragma once

#include "definitions/XCardBasedDeviceDefinition.h"
#include "definitions/XDeviceUnitFields.h"
#include "definitions/XObjectDefinitionLibrary.h"

class XDeviceModelDefinition;
class XDeviceProcessorDefinition;

/** One model of networked unit: Varnel and Pelorand family units, 3rd-party devices driven
    through a protocol and the device side of installed Lua drivers. Adds the links to the
    unit's processor and device model, its I/O and channel counts, its schematic and panel
    names, its network cards and its capability flags. Its own fields are neither written nor
    copied. */
class XVarnelDeviceDefinition : public XCardBasedDeviceDefinition, public XDeviceUnitFields
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    juce::String PROCESSOR { C_noProcessorString };
    bool NETWORK_GPIO_AVAILABLE = false;
    juce::String NETWORK_LOGIC_TYPE;
    juce::String NETWORK_VOLTAGE_TYPE;
    juce::StringArray SERIES_MODEL;
    juce::uint16 MAX_HW_MIC_PRE_CHNL = 0;
    juce::uint16 MAX_HW_LOGIC_OUT_CHNL = 0;
    juce::uint16 MAX_ANALOG_IN = 0;
    juce::uint16 MAX_ANALOG_OUT = 0;
    juce::uint16 MAX_PHANTOM = 0;
    bool SCHEDULER = false;
    bool CONTROLLER = false;
    bool CAN = false;
    bool PRESET_TRIGGER = false;
    bool RUDEZ_RECOVERY = false;
    juce::String EXCLUDE_PROJECT_TYPE;
    /** The processor definition named by PROCESSOR; not owned, null when none was found. */
    XDeviceProcessorDefinition* processor = nullptr;
    /** The device model of BOOT_ID; not owned, null for boot ID 0 or an unknown one. */
    XDeviceModelDefinition* deviceModel = nullptr;

    static const juce::String C_noProcessorString;
    static const juce::Array<juce::int32> C_emptySamplingArray;
    static const juce::uint32 C_emptyDeviceMemory[8];
};

/** The card-based device library: Varnel, Pelorand and 3rd-party units and the device side of
    Lua drivers. */
class XVarnelDeviceDefinitionLibrary : public XDefinitionLibraryOf<XVarnelDeviceDefinition>
{
public:
    XVarnelDeviceDefinitionLibrary() : XDefinitionLibraryOf ("XVarnelDeviceDefinitionLibrary") {}

    /** Installs or replaces the device definitions of a Lua driver file; false when the file
        is missing, not a Lua driver file, does not parse, or a definition fails (loading stops
        at the first DEFINITION without ID). */
    bool XreInstallLuaDriverDeviceXML (const juce::String& path);
};
