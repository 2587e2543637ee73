#include "gui/editors/XSelectableDisplay.h"

#include "gui/schematic/XGUIDSPModuleComponent.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "services/XLogger.h"

// The preset requests of a view's popup act on the whole selection: every module box copies
// its module's current values into the preset, or drops the preset. Each view stands alone;
// the host hears once that the preset changed, also when nothing did.

void XSelectableDisplay::XguiComponentCopyValueToPresetRequestHandler (unsigned short presetID)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* view : juce::Array<XGUISizableComponent*> (selectedComponents.views()))
    {
        if (auto* box = dynamic_cast<XGUIDSPModuleComponent*> (view))
        {
            if (auto* module = dynamic_cast<XDSPModuleComponent*> (box->model))
                module->XsetCurrentValueToPreset (presetID);
            else
                XLogger::Xlog (XLOG_DEBUG, "XGUIDSPModuleComponent->XcopyValueToPreset: Invalid data model");
        }
    }

    xnotifyDisplayListeners ([presetID] (XSelectableDisplayListener& l) { l.XdisplayPresetModifiedRequest (presetID); });
}

void XSelectableDisplay::XguiComponentRemovePresetRequestHandler (unsigned short presetID)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* view : juce::Array<XGUISizableComponent*> (selectedComponents.views()))
    {
        if (auto* box = dynamic_cast<XGUIDSPModuleComponent*> (view))
        {
            auto* module = dynamic_cast<XDSPModuleComponent*> (box->model);

            if (module == nullptr)
                XLogger::Xlog (XLOG_DEBUG, "XGUIDSPModuleComponent->XremovePreset: Invalid data model");
            else if (presetID < XModulePreset::C_presetSlotCount)
                module->presets[presetID].reset();
        }
    }

    xnotifyDisplayListeners ([presetID] (XSelectableDisplayListener& l) { l.XdisplayPresetModifiedRequest (presetID); });
}
