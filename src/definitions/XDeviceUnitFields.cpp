/*
 * Reads the unit fields that device definitions share and finds the device model for a boot ID.
 * XloadUnitFields goes through tables that pair an attribute name with the address of a member,
 * one table for each value type, and hands the firmware text to XfirmwareTypeOf. The model lookup
 * is a separate step that touches no member and asks the library manager.
 */
#include "definitions/XDeviceUnitFields.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

juce::int32 XDeviceUnitFields::XfirmwareTypeOf (const juce::String& text)
{
    static const char* const names[] = { "Pelorand_img", "Pelorand_zip", "Android_zip", "Varnel_xfw" };

    // The code is the position plus one, so the order of the names fixes the codes; "Android_zip"
    // at index 2 gives 3. The comparison is case-sensitive.
    for (int i = 0; i < 4; ++i)
        if (text == names[i])
            return i + 1;

    return 0;
}

XDeviceModelDefinition* XDeviceUnitFields::XfindDeviceModel (juce::uint16 bootID, juce::uint32 definitionID, const juce::String& className)
{
    // Boot ID 0 counts as having no model, so it returns before the lookup and logs nothing.
    if (bootID == 0)
        return nullptr;

    auto* model = XDefinitionLibraryManager::XgetDeviceModelDefinition (bootID);

    if (model == nullptr)
        XLogger::Xlog (XLOG_WARNING, className + "->XloadXML: cannot locate BootID for device= " + juce::String (definitionID)
                                         + " ID=" + juce::String ((unsigned int) bootID));

    return model;
}

void XDeviceUnitFields::XloadUnitFields (const juce::XmlElement* element)
{
    // Each pass writes through the stored member address. Spelling out the type of the first pair
    // lets the others be plain braces. Values are cut to 16 bits, so -1 becomes 65535.
    for (auto& [name, field] : { std::pair<const char*, juce::uint16*> { "NUM_IN", &NUM_IN }, { "NUM_OUT", &NUM_OUT },
                                 { "NUM_NET_IN", &NUM_NET_IN }, { "NUM_NET_OUT", &NUM_NET_OUT }, { "NUM_LOG_IN", &NUM_LOG_IN },
                                 { "NUM_LOG_OUT", &NUM_LOG_OUT }, { "MAX_HW_CHNL", &MAX_HW_CHNL }, { "MAX_SYS_CHNL", &MAX_SYS_CHNL },
                                 { "MAX_CPU_CHNL", &MAX_CPU_CHNL } })
        *field = (juce::uint16) XXMLUtility::XreadInt (element, name);

    for (auto& [name, field] : { std::pair<const char*, juce::String*> { "CHILD", &CHILD }, { "HW_PANEL_NAME", &HW_PANEL_NAME },
                                 { "SYS_PANEL_NAME", &SYS_PANEL_NAME }, { "CPU_PANEL_NAME", &CPU_PANEL_NAME },
                                 { "DEVICE_CHILD_DRAG_TYPE", &DEVICE_CHILD_DRAG_TYPE } })
        *field = XXMLUtility::XreadText (element, name);

    // Flags are assigned whether true or false, so a second load leaves none set from the first. A
    // new flag needs an entry here as well as a member.
    for (auto& [name, field] : { std::pair<const char*, bool*> { "CHECK_SCHEMATIC", &CHECK_SCHEMATIC }, { "CHECK_MINI", &CHECK_MINI },
                                 { "CHECK_TOUCH", &CHECK_TOUCH }, { "CHECK_CLOCK", &CHECK_CLOCK }, { "NEED_INIT", &NEED_INIT },
                                 { "FIXED_ARCHI", &FIXED_ARCHI }, { "FIXED_MODS", &FIXED_MODS }, { "HIDE_MIPS", &HIDE_MIPS },
                                 { "CLEAR_DATA", &CLEAR_DATA }, { "EXPORT_DSG", &EXPORT_DSG }, { "IMPORT_DSG", &IMPORT_DSG },
                                 { "FLASH", &FLASH }, { "MUTE", &MUTE }, { "FWUPGRADE", &FWUPGRADE }, { "FPFWUPGRADE", &FPFWUPGRADE },
                                 { "IOFWUPGRADE", &IOFWUPGRADE }, { "SET_NET", &SET_NET }, { "NET_TEST", &NET_TEST },
                                 { "SET_NAME", &SET_NAME }, { "SET_PASS", &SET_PASS }, { "REMOTE_RST", &REMOTE_RST },
                                 { "VARNEL_CTL", &VARNEL_CTL } })
        *field = XXMLUtility::XreadFlag (element, name);

    DSP_D_TYPE = XXMLUtility::XreadInt (element, "DSP_D_TYPE");
    FWTYPE = XfirmwareTypeOf (XXMLUtility::XreadText (element, "FWTYPE"));
}
