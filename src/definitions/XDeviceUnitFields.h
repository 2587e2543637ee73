#pragma once

#include <juce_core/juce_core.h>

class XDeviceModelDefinition;

/** What the device definitions of both families (Pelorand and card-based) say alike about a
    unit: its default child, I/O counts, schematic module channels and panels, check and
    capability flags, firmware kind and DSP device type. */
class XDeviceUnitFields
{
public:
    /** Reads the fields from a DEFINITION element (absent attributes give 0, false or ""). */
    void XloadUnitFields (const juce::XmlElement* element);

    /** The device model of a boot ID; null for boot ID 0, and null with a warning that names
        the definition when no model has the boot ID. */
    static XDeviceModelDefinition* XfindDeviceModel (juce::uint16 bootID, juce::uint32 definitionID, const juce::String& className);

    /** The code of a FWTYPE text: "Pelorand_img" 1, "Pelorand_zip" 2, "Android_zip" 3,
        "Varnel_xfw" 4, anything else 0. */
    static juce::int32 XfirmwareTypeOf (const juce::String& text);

    juce::String CHILD;
    juce::uint16 NUM_IN = 0;
    juce::uint16 NUM_OUT = 0;
    juce::uint16 NUM_NET_IN = 0;
    juce::uint16 NUM_NET_OUT = 0;
    juce::uint16 NUM_LOG_IN = 0;
    juce::uint16 NUM_LOG_OUT = 0;
    juce::uint16 MAX_HW_CHNL = 0;
    juce::String HW_PANEL_NAME;
    juce::uint16 MAX_SYS_CHNL = 0;
    juce::String SYS_PANEL_NAME;
    juce::uint16 MAX_CPU_CHNL = 0;
    juce::String CPU_PANEL_NAME;
    bool CHECK_SCHEMATIC = false;
    bool CHECK_MINI = false;
    bool CHECK_TOUCH = false;
    bool CHECK_CLOCK = false;
    bool NEED_INIT = false;
    bool FIXED_ARCHI = false;
    bool FIXED_MODS = false;
    juce::String DEVICE_CHILD_DRAG_TYPE;
    bool HIDE_MIPS = false;
    bool CLEAR_DATA = false;
    bool EXPORT_DSG = false;
    bool IMPORT_DSG = false;
    bool FLASH = false;
    bool MUTE = false;
    bool FWUPGRADE = false;
    bool FPFWUPGRADE = false;
    bool IOFWUPGRADE = false;
    bool SET_NET = false;
    bool NET_TEST = false;
    bool SET_NAME = false;
    bool SET_PASS = false;
    bool REMOTE_RST = false;
    bool VARNEL_CTL = false;
    juce::int32 FWTYPE = 0;
    juce::int32 DSP_D_TYPE = 0;
};
