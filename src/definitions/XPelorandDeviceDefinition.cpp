/*
 * Fills a device definition from its XML element: the base class reads the common part and decides
 * whether the element is accepted, then the device's own fields follow and its device model is
 * looked up by boot ID. The look-up comes after bootID and ID are set, as it takes both.
 */
#include "definitions/XPelorandDeviceDefinition.h"

#include "services/XXMLUtility.h"

const juce::String XPelorandDeviceDefinition::C_noProcessorString ("NO_PROCESSOR");

juce::int32 XPelorandDeviceDefinition::XcompileTypeOf (const juce::String& text)
{
    static const char* const names[] = { "PELORAND_DSP", "PELORAND_TOUCH", "PELORAND_MINI", "PELORAND_PC",
                                         "PELORAND_SITE_MANAGER", "VARNEL_CONTROL", "VARNEL_DSP" };

    // The order of the names fixes the codes: PELORAND_DSP at index 0 gives 1 and VARNEL_DSP at
    // index 6 gives 7.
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

    processorName = element->hasAttribute ("PROCESSOR") ? XXMLUtility::XreadText (element, "PROCESSOR") : C_noProcessorString;
    physicalModel = XXMLUtility::XreadText (element, "PHYSICAL_MODEL");
    // The text is read as hexadecimal and only its low 16 bits are kept: 112AB gives 0x12AB.
    bootID = (juce::uint16) (XXMLUtility::XreadText (element, "BOOT_ID").getHexValue32() & 0xffff);
    XloadUnitFields (element);

    maxMIPS = XXMLUtility::XreadInt (element, "MAX_MIPS");
    // Only slots 0, 2 and 6 are filled; the others stay 0.
    memorySizes[0] = XXMLUtility::XreadInt (element, "MAX_DM");
    memorySizes[2] = XXMLUtility::XreadInt (element, "MAX_PM");
    memorySizes[6] = XXMLUtility::XreadInt (element, "MAX_EM");

    // Each attribute is paired with the address of its field; values are cut to 16 bits, so 65537
    // would be stored as 1.
    for (auto& [name, field] : { std::pair<const char*, juce::uint16*> { "MAX_IO", &maxIO }, { "MAX_NETWORK_IO", &maxNetworkIO },
                                 { "MAX_RESERVED_IO", &maxReservedIO }, { "MAX_LOGIC_IO", &maxLogicIO }, { "HW_MOD_ID", &hardwareModuleID },
                                 { "HW_MOD_DEF", &hardwareModuleDefinition }, { "SYS_MOD_ID", &systemModuleID },
                                 { "SYS_MOD_DEF", &systemModuleDefinition }, { "CPU_MOD_ID", &cpuModuleID }, { "CPU_MOD_DEF", &cpuModuleDefinition } })
        *field = (juce::uint16) XXMLUtility::XreadInt (element, name);

    DANTE = XXMLUtility::XreadFlag (element, "DANTE");
    baseName = XXMLUtility::XreadText (element, "BASE_NAME");
    CONF_MAP = XXMLUtility::XreadFlag (element, "CONF_MAP");
    CTL_MAP = XXMLUtility::XreadFlag (element, "CTL_MAP");
    controlDriverType = XXMLUtility::XreadInt (element, "CTL_DRIVER_TYPE");
    controlProtocol = XXMLUtility::XreadInt (element, "CTL_PCOL", 9999999);

    deviceModel = XfindDeviceModel (bootID, ID, "XPelorandDeviceDefinition");

    compileType = XcompileTypeOf (XXMLUtility::XreadText (element, "COMPILE_TYPE"));
    return result;
}
