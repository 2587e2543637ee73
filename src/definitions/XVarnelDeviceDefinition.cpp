#include "definitions/XVarnelDeviceDefinition.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XVarnelDeviceDefinition::C_noProcessorString ("NO_PROCESSOR");
const juce::Array<juce::int32> XVarnelDeviceDefinition::C_emptySamplingArray;
const juce::uint32 XVarnelDeviceDefinition::C_emptyDeviceMemory[8] = {};

juce::uint32 XVarnelDeviceDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XCardBasedDeviceDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    PROCESSOR = element->hasAttribute ("PROCESSOR") ? XXMLUtility::XreadText (element, "PROCESSOR") : C_noProcessorString;
    NETWORK_GPIO_AVAILABLE = XXMLUtility::XreadFlag (element, "NETWORK_GPIO_AVAILABLE");
    NETWORK_LOGIC_TYPE = XXMLUtility::XreadText (element, "NETWORK_LOGIC_TYPE");
    NETWORK_VOLTAGE_TYPE = XXMLUtility::XreadText (element, "NETWORK_VOLTAGE_TYPE");

    SERIES_MODEL.clear();
    const auto series = XXMLUtility::XreadText (element, "SERIES_MODEL");

    if (series.isNotEmpty())
        SERIES_MODEL = XUtility::XsplitTokens (series, true);

    XloadUnitFields (element);

    for (auto& [name, field] : { std::pair<const char*, juce::uint16*> { "MAX_HW_MIC_PRE_CHNL", &MAX_HW_MIC_PRE_CHNL },
                                 { "MAX_HW_LOGIC_OUT_CHNL", &MAX_HW_LOGIC_OUT_CHNL }, { "MAX_ANALOG_IN", &MAX_ANALOG_IN },
                                 { "MAX_ANALOG_OUT", &MAX_ANALOG_OUT }, { "MAX_PHANTOM", &MAX_PHANTOM } })
        *field = (juce::uint16) XXMLUtility::XreadInt (element, name);

    for (auto& [name, field] : { std::pair<const char*, bool*> { "SCHEDULER", &SCHEDULER }, { "CONTROLLER", &CONTROLLER },
                                 { "CAN", &CAN }, { "PRESET_TRIGGER", &PRESET_TRIGGER }, { "RUDEZ_RECOVERY", &RUDEZ_RECOVERY } })
        *field = XXMLUtility::XreadFlag (element, name);

    EXCLUDE_PROJECT_TYPE = XXMLUtility::XreadText (element, "EXCLUDE_PROJECT_TYPE");

    deviceModel = XfindDeviceModel (BOOT_ID, ID, "XVarnelDeviceDefinition");

    processor = nullptr;

    if (PROCESSOR.isNotEmpty())
    {
        processor = dynamic_cast<XDeviceProcessorDefinition*> (XDefinitionLibraryManager::XgetDefinition (PROCESSOR));

        if (processor == nullptr)
            XLogger::Xlog (XLOG_WARNING, "XVarnelDeviceDefinition->XloadXML: cannot locate Device Processor for device. Processor=" + PROCESSOR);
    }

    return result;
}
