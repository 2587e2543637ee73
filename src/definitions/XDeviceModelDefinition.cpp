/*
 * Loads device models and device processors from XML elements into their definition objects. Each
 * loader first runs its base class's loader and stops when that returns 0, leaving its own fields
 * untouched. The model library registers a model first and then enters it in a second index by
 * boot ID, which holds plain pointers to the registered objects. That index has to be emptied
 * together with the library.
 */
#include "definitions/XDeviceModelDefinition.h"

#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const std::array<juce::String, 16> XDeviceModelDefinition::C_modelTypeNames = []
{
    std::array<juce::String, 16> names;

    for (size_t i = 0; i < names.size(); ++i)
        names[i] = "T_" + juce::String ((int) i + 1);

    return names;
}();

juce::uint32 XDeviceModelDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XManufacturerDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    cpuFirmwareVersion = XXMLUtility::XreadText (element, "CPU_FW");
    mainBoardFirmwareVersion = XXMLUtility::XreadText (element, "ANALOG_FW");
    panelFirmwareVersion = XXMLUtility::XreadText (element, "PANEL_FW");
    // Read as hexadecimal and cut to the low 16 bits: "1A2B3" gives 0xA2B3.
    bootID = (juce::uint16) (XXMLUtility::XreadText (element, "BOOT_ID").getHexValue32() & 0xffff);
    proxyObjectID = XXMLUtility::XreadInt (element, "PROXY_ID");
    networkViewObjectID = XXMLUtility::XreadInt (element, "NV_GUI");

    modelTypeNames.clear();

    for (auto& attribute : C_modelTypeNames)
    {
        const auto modelName = XXMLUtility::XreadText (element, attribute);

        // Empty names are left out, so an index in the list is not the attribute's number: with
        // T_1 and T_3 alone, T_3 lands at index 1.
        if (modelName.isNotEmpty())
            modelTypeNames.add (modelName);
    }

    for (int k = 0; k < C_boardTypeCount; ++k)
        ioBoardIDs[k] = XXMLUtility::XreadInt (element, "IO_BOARD_T_" + juce::String (k));

    return result;
}

//==============================================================================
bool XDeviceModelDefinitionLibrary::xloadComponentDefinition (const juce::XmlElement* element)
{
    XObjectDefinition* registered = nullptr;

    // Ownership of the new object moves into the call; the pointer that comes back in registered
    // is used for the index and must not be deleted here.
    if (! xloadAndRegister (std::make_unique<XDeviceModelDefinition>(), element, &registered))
        return false;

    if (auto* model = dynamic_cast<XDeviceModelDefinition*> (registered))
    {
        // The key is the boot ID as a signed 16-bit number, so 0xFFFE is stored under -2.
        // XgetDefinitionByBootID converts the same way, and the two must stay alike.
        const auto key = (int) (juce::int16) model->bootID;

        // A repeated boot ID is logged but is no failure: the model was already registered above
        // and the index keeps the earlier one.
        if (bootIDIndex.contains (key))
            XLogger::Xlog (XLOG_ERROR, "XDeviceModelDefinitionLibrary::xloadComponentDefinition: try to add in duplicate boot ID="
                                           + juce::String ((unsigned int) model->bootID));
        else
            bootIDIndex.set (key, model);
    }

    return true;
}

void XDeviceModelDefinitionLibrary::XcleanupLibraries()
{
    // The index goes first, so none of its raw pointers is left when the base class cleans up.
    bootIDIndex.clear();
    XObjectDefinitionLibrary::XcleanupLibraries();
}

//==============================================================================
juce::uint32 XDeviceProcessorDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    numberOfCores = XXMLUtility::XreadInt (element, "NUM_OF_DSP_CORE", 1);
    maxMIPS = XXMLUtility::XreadInt (element, "MAX_MIPS");

    const auto memory = XUtility::XsplitTokens (XXMLUtility::XreadText (element, "MAX_MEM"));

    // Tokens beyond the seventh are ignored. With fewer tokens the remaining sizes keep their
    // earlier values.
    for (int i = 0; i < juce::jmin (memory.size(), (int) C_memoryKindCount); ++i)
        memorySizes[i] = XUtility::XatoiText (memory[i]);

    // Limits and module numbers are cut to 16 bits, so 65537 would become 1.
    const auto u16 = [element] (const char* name) { return (juce::uint16) XXMLUtility::XreadInt (element, name); };
    maxAudioIO = u16 ("MAX_AUDIO_IO");
    maxNetworkIO = u16 ("MAX_NETWORK_IO");
    maxReservedIO = u16 ("MAX_RESERVED_IO");
    maxLogicIO = u16 ("MAX_LOGIC_IO");
    maxControlIO = u16 ("MAX_CONTROL_IO");
    maxTriggerIO = u16 ("MAX_TRIGGER_IO");
    hardwareModuleID = u16 ("HW_MOD_ID");
    hardwareModuleDefinition = u16 ("HW_MOD_DEF");
    systemModuleID = u16 ("SYS_MOD_ID");
    systemModuleDefinition = u16 ("SYS_MOD_DEF");
    cpuModuleID = u16 ("CPU_MOD_ID");
    cpuModuleDefinition = u16 ("CPU_MOD_DEF");

    samplingRates.clear();

    for (auto& token : XUtility::XsplitTokens (XXMLUtility::XreadText (element, "SAMPLE_RATES")))
        samplingRates.add (XUtility::XatoiText (token));

    brimcastelDSPC = XXMLUtility::XreadFlag (element, "BRIMCASTEL_DSPC");
    brimcastelOwnDSP = XXMLUtility::XreadFlag (element, "BRIMCASTEL_QUELTO");
    return result;
}
