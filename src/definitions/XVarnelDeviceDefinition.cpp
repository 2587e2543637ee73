#include "definitions/XVarnelDeviceDefinition.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDefinitionText.h"
#include "definitions/XDeviceModelDefinition.h"
#include "services/XLogger.h"

const juce::String XVarnelDeviceDefinition::C_noProcessorString ("NO_PROCESSOR");
const juce::Array<juce::int32> XVarnelDeviceDefinition::C_emptySamplingArray;
const juce::uint32 XVarnelDeviceDefinition::C_emptyDeviceMemory[8] = {};

juce::int32 XVarnelDeviceDefinition::XfirmwareTypeOf (const juce::String& text)
{
    static const char* const names[] = { "Pelorand_img", "Pelorand_zip", "Android_zip", "Varnel_xfw" };

    for (int i = 0; i < 4; ++i)
        if (text == names[i])
            return i + 1;

    return 0;
}

juce::uint32 XVarnelDeviceDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XCardBasedDeviceDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    using T = XDefinitionText;
    const auto u16 = [element] (const char* name) { return (juce::uint16) T::XreadInt (element, name); };
    const auto flag = [element] (const char* name) { return T::XreadFlag (element, name); };

    PROCESSOR = element->hasAttribute ("PROCESSOR") ? T::XreadText (element, "PROCESSOR") : C_noProcessorString;
    NETWORK_GPIO_AVAILABLE = flag ("NETWORK_GPIO_AVAILABLE");
    NETWORK_LOGIC_TYPE = T::XreadText (element, "NETWORK_LOGIC_TYPE");
    NETWORK_VOLTAGE_TYPE = T::XreadText (element, "NETWORK_VOLTAGE_TYPE");

    SERIES_MODEL.clear();
    const auto series = T::XreadText (element, "SERIES_MODEL");

    if (series.isNotEmpty())
        SERIES_MODEL = T::XsplitTokens (series, true);

    CHILD = T::XreadText (element, "CHILD");
    NUM_IN = u16 ("NUM_IN");
    NUM_OUT = u16 ("NUM_OUT");
    NUM_NET_IN = u16 ("NUM_NET_IN");
    NUM_NET_OUT = u16 ("NUM_NET_OUT");
    NUM_LOG_IN = u16 ("NUM_LOG_IN");
    NUM_LOG_OUT = u16 ("NUM_LOG_OUT");
    MAX_HW_MIC_PRE_CHNL = u16 ("MAX_HW_MIC_PRE_CHNL");
    MAX_HW_LOGIC_OUT_CHNL = u16 ("MAX_HW_LOGIC_OUT_CHNL");
    MAX_HW_CHNL = u16 ("MAX_HW_CHNL");
    HW_PANEL_NAME = T::XreadText (element, "HW_PANEL_NAME");
    MAX_SYS_CHNL = u16 ("MAX_SYS_CHNL");
    SYS_PANEL_NAME = T::XreadText (element, "SYS_PANEL_NAME");
    MAX_CPU_CHNL = u16 ("MAX_CPU_CHNL");
    MAX_ANALOG_IN = u16 ("MAX_ANALOG_IN");
    MAX_ANALOG_OUT = u16 ("MAX_ANALOG_OUT");
    MAX_PHANTOM = u16 ("MAX_PHANTOM");
    CPU_PANEL_NAME = T::XreadText (element, "CPU_PANEL_NAME");
    CHECK_SCHEMATIC = flag ("CHECK_SCHEMATIC");
    CHECK_MINI = flag ("CHECK_MINI");
    CHECK_TOUCH = flag ("CHECK_TOUCH");
    CHECK_CLOCK = flag ("CHECK_CLOCK");
    NEED_INIT = flag ("NEED_INIT");
    FIXED_ARCHI = flag ("FIXED_ARCHI");
    FIXED_MODS = flag ("FIXED_MODS");
    DEVICE_CHILD_DRAG_TYPE = T::XreadText (element, "DEVICE_CHILD_DRAG_TYPE");
    HIDE_MIPS = flag ("HIDE_MIPS");
    CLEAR_DATA = flag ("CLEAR_DATA");
    EXPORT_DSG = flag ("EXPORT_DSG");
    IMPORT_DSG = flag ("IMPORT_DSG");
    FLASH = flag ("FLASH");
    MUTE = flag ("MUTE");
    SCHEDULER = flag ("SCHEDULER");
    CONTROLLER = flag ("CONTROLLER");
    CAN = flag ("CAN");
    PRESET_TRIGGER = flag ("PRESET_TRIGGER");
    FWUPGRADE = flag ("FWUPGRADE");
    FPFWUPGRADE = flag ("FPFWUPGRADE");
    IOFWUPGRADE = flag ("IOFWUPGRADE");
    RUDEZ_RECOVERY = flag ("RUDEZ_RECOVERY");
    SET_NET = flag ("SET_NET");
    NET_TEST = flag ("NET_TEST");
    SET_NAME = flag ("SET_NAME");
    SET_PASS = flag ("SET_PASS");
    REMOTE_RST = flag ("REMOTE_RST");
    VARNEL_CTL = flag ("VARNEL_CTL");
    DSP_D_TYPE = T::XreadInt (element, "DSP_D_TYPE");
    EXCLUDE_PROJECT_TYPE = T::XreadText (element, "EXCLUDE_PROJECT_TYPE");
    FWTYPE = XfirmwareTypeOf (T::XreadText (element, "FWTYPE"));

    deviceModel = nullptr;

    if (BOOT_ID != 0)
    {
        deviceModel = XDefinitionLibraryManager::XgetDeviceModelDefinition (BOOT_ID);

        if (deviceModel == nullptr)
            XLogger::Xlog (XLOG_WARNING, "XVarnelDeviceDefinition->XloadXML: cannot locate BootID for device= " + juce::String (ID)
                                             + " ID=" + juce::String ((unsigned int) BOOT_ID));
    }

    processor = nullptr;

    if (PROCESSOR.isNotEmpty())
    {
        processor = dynamic_cast<XDeviceProcessorDefinition*> (XDefinitionLibraryManager::XgetDefinition (PROCESSOR));

        if (processor == nullptr)
            XLogger::Xlog (XLOG_WARNING, "XVarnelDeviceDefinition->XloadXML: cannot locate Device Processor for device. Processor=" + PROCESSOR);
    }

    return result;
}
