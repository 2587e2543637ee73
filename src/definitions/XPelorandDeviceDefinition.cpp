#include "definitions/XPelorandDeviceDefinition.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDefinitionText.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "services/XLogger.h"

const juce::String XPelorandDeviceDefinition::C_noProcessorString ("NO_PROCESSOR");

XPelorandDeviceDefinition::XPelorandDeviceDefinition() = default;

juce::int32 XPelorandDeviceDefinition::XcompileTypeOf (const juce::String& text)
{
    static const char* const names[] = { "PELORAND_DSP", "PELORAND_TOUCH", "PELORAND_MINI", "PELORAND_PC",
                                         "PELORAND_SITE_MANAGER", "VARNEL_CONTROL", "VARNEL_DSP" };

    for (int i = 0; i < 7; ++i)
        if (text == names[i])
            return i + 1;

    return 0;
}

juce::uint32 XPelorandDeviceDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    using T = XDefinitionText;
    const auto u16 = [element] (const char* name) { return (juce::uint16) T::XreadInt (element, name); };
    const auto flag = [element] (const char* name) { return T::XreadFlag (element, name); };

    processorName = element->hasAttribute ("PROCESSOR") ? T::XreadText (element, "PROCESSOR") : C_noProcessorString;
    physicalModel = T::XreadText (element, "PHYSICAL_MODEL");
    bootID = (juce::uint16) (T::XhexValue (T::XreadText (element, "BOOT_ID")) & 0xffff);
    childTemplate = T::XreadText (element, "CHILD");
    numIn = u16 ("NUM_IN");
    numOut = u16 ("NUM_OUT");
    numNetIn = u16 ("NUM_NET_IN");
    numNetOut = u16 ("NUM_NET_OUT");
    numLogIn = u16 ("NUM_LOG_IN");
    numLogOut = u16 ("NUM_LOG_OUT");
    maxMIPS = T::XreadInt (element, "MAX_MIPS");
    memorySizes[0] = T::XreadInt (element, "MAX_DM");
    memorySizes[2] = T::XreadInt (element, "MAX_PM");
    memorySizes[6] = T::XreadInt (element, "MAX_EM");
    maxIO = u16 ("MAX_IO");
    maxNetworkIO = u16 ("MAX_NETWORK_IO");
    maxReservedIO = u16 ("MAX_RESERVED_IO");
    maxLogicIO = u16 ("MAX_LOGIC_IO");
    hardwareModuleID = u16 ("HW_MOD_ID");
    maxHardwareChannels = u16 ("MAX_HW_CHNL");
    hardwareModuleDefinition = u16 ("HW_MOD_DEF");
    hardwarePanelName = T::XreadText (element, "HW_PANEL_NAME");
    systemModuleID = u16 ("SYS_MOD_ID");
    maxSystemChannels = u16 ("MAX_SYS_CHNL");
    systemModuleDefinition = u16 ("SYS_MOD_DEF");
    systemPanelName = T::XreadText (element, "SYS_PANEL_NAME");
    cpuModuleID = u16 ("CPU_MOD_ID");
    maxCPUChannels = u16 ("MAX_CPU_CHNL");
    cpuModuleDefinition = u16 ("CPU_MOD_DEF");
    cpuPanelName = T::XreadText (element, "CPU_PANEL_NAME");
    CHECK_SCHEMATIC = flag ("CHECK_SCHEMATIC");
    CHECK_MINI = flag ("CHECK_MINI");
    CHECK_TOUCH = flag ("CHECK_TOUCH");
    CHECK_CLOCK = flag ("CHECK_CLOCK");
    NEED_INIT = flag ("NEED_INIT");
    DANTE = flag ("DANTE");
    FIXED_ARCHI = flag ("FIXED_ARCHI");
    FIXED_MODS = flag ("FIXED_MODS");
    childDragType = T::XreadText (element, "DEVICE_CHILD_DRAG_TYPE");
    baseName = T::XreadText (element, "BASE_NAME");
    HIDE_MIPS = flag ("HIDE_MIPS");
    CLEAR_DATA = flag ("CLEAR_DATA");
    EXPORT_DSG = flag ("EXPORT_DSG");
    IMPORT_DSG = flag ("IMPORT_DSG");
    FLASH = flag ("FLASH");
    MUTE = flag ("MUTE");
    FWUPGRADE = flag ("FWUPGRADE");
    FPFWUPGRADE = flag ("FPFWUPGRADE");
    IOFWUPGRADE = flag ("IOFWUPGRADE");
    SET_NET = flag ("SET_NET");
    NET_TEST = flag ("NET_TEST");
    SET_NAME = flag ("SET_NAME");
    SET_PASS = flag ("SET_PASS");
    REMOTE_RST = flag ("REMOTE_RST");
    VARNEL_CTL = flag ("VARNEL_CTL");
    CONF_MAP = flag ("CONF_MAP");
    CTL_MAP = flag ("CTL_MAP");
    controlDriverType = T::XreadInt (element, "CTL_DRIVER_TYPE");
    controlProtocol = T::XreadInt (element, "CTL_PCOL", 9999999);
    dspDeviceType = T::XreadInt (element, "DSP_D_TYPE");
    firmwareType = XVarnelDeviceDefinition::XfirmwareTypeOf (T::XreadText (element, "FWTYPE"));

    deviceModel = nullptr;

    if (bootID != 0)
    {
        deviceModel = XDefinitionLibraryManager::XgetDeviceModelDefinition (bootID);

        if (deviceModel == nullptr)
            XLogger::Xlog (XLOG_WARNING, "XPelorandDeviceDefinition->XloadXML: cannot locate BootID for device= " + juce::String (ID)
                                             + " ID=" + juce::String ((unsigned int) bootID));
    }

    compileType = XcompileTypeOf (T::XreadText (element, "COMPILE_TYPE"));
    return result;
}
