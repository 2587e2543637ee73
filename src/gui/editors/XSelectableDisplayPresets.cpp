#include "gui/editors/XSelectableDisplay.h"

#include "definitions/XParameterDefinition.h"
#include "gui/schematic/XGUIDSPModuleComponent.h"
#include "gui/views/XPelorandDeviceGUIComponent.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "services/XLogger.h"

// The preset requests of a view's popup act on the whole selection: module boxes and the DSP
// device blocks copy their modules' current values into the preset, or drop the preset; a
// control does it for the values of its own bindings in the module it is attached to. Each view
// stands alone; the host hears once that the preset changed, also when nothing did.

namespace
{
    /** The module a control keeps its design values in: only an offline control bound to a
        parameter of the own families has one. */
    XCompilableComponent* presetModuleOf (XControlBaseComponent& control)
    {
        const bool ownFamily = control.bindingType == QUELTO_CONTROL_DSP || control.bindingType == QUELTO_CONTROL_BRIMCASTEL;
        return ownFamily && control.dataValueMode == QUELTO_CONTROL_OFFLINE ? control.attachedModule : nullptr;
    }

    void copyControlValues (XControlBaseComponent& control, juce::uint16 presetID)
    {
        auto* module = presetModuleOf (control);

        if (module == nullptr || control.definitionCache == nullptr || control.definitionCache->noPreset)
            return;

        for (auto* parameter : control.parameters)
        {
            juce::var value;
            const auto key = parameter != nullptr ? (juce::int32) parameter->XgenerateParamKey() : 0;

            // Only values the module holds are stored, and only in the user's slots.
            if (parameter == nullptr || module->XgetCurrentValues() == nullptr || ! module->XgetCurrentValues()->XgetValue (key, value)
                || presetID >= XModulePreset::C_presetSlotCount)
                continue;

            if (module->XgetPreset (presetID) == nullptr)
                module->xcreateEmptyPreset (presetID);

            if (auto* preset = module->XgetPreset (presetID))
                preset->XsetValue (key, value);
        }
    }

    void removeControlValues (XControlBaseComponent& control, juce::uint16 presetID)
    {
        auto* module = presetModuleOf (control);

        if (module == nullptr || presetID >= XModulePreset::C_presetSlotCount)
            return;

        for (auto* parameter : control.parameters)
        {
            auto* preset = module->XgetPreset (presetID);

            if (parameter == nullptr || preset == nullptr)
                continue;

            const auto key = (juce::int32) parameter->XgenerateParamKey();

            if (! preset->XhasKey (key))
                continue;

            if (preset->XfindValue (key) == nullptr)
                XLogger::Xlog (XLOG_ERROR, "XModulePreset::XremoveValue: Error removing DSP value from preset");
            else
                preset->XremoveValue (key);

            // A preset left without values goes altogether.
            if (preset->XgetValueCount() == 0)
                module->presets[presetID].reset();
        }
    }

    /** The DSP face of a device that holds a DSP design, or null. */
    XDSPBaseDevice* dspDeviceOf (XComponent* model)
    {
        auto* device = dynamic_cast<XBaseDevice*> (model);
        return device != nullptr && device->XisDSPDevice() ? dynamic_cast<XDSPBaseDevice*> (model) : nullptr;
    }
}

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
        else if (auto* widget = dynamic_cast<XGUIControlComponent*> (view))
        {
            if (auto* control = dynamic_cast<XControlBaseComponent*> (widget->XgetModel()))
                copyControlValues (*control, presetID);
            else
                XLogger::Xlog (XLOG_DEBUG, "XGUIControlComponent->XcopyValueToPreset: Invalid data model");
        }
        else if (auto* block = dynamic_cast<XPelorandDeviceGUIComponent*> (view))
        {
            if (auto* device = dspDeviceOf (block->XgetModel()))
                device->XsetCurrentValueToPreset (presetID);
            else
                XLogger::Xlog (XLOG_DEBUG, "XPelorandDeviceGUIComponent::XcopyValueToPreset: Invalid data model");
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
        else if (auto* widget = dynamic_cast<XGUIControlComponent*> (view))
        {
            if (auto* control = dynamic_cast<XControlBaseComponent*> (widget->XgetModel()))
                removeControlValues (*control, presetID);
            else
                XLogger::Xlog (XLOG_DEBUG, "XGUIControlComponent->XremovePreset: Invalid data model");
        }
        else if (auto* varnelBlock = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (view))
        {
            // Tested before the Pelorand DSP block: the Varnel blocks derive from the family's.
            if (auto* device = dynamic_cast<XVarnelDSPDevice*> (varnelBlock->XgetModel()))
                device->XremovePresetValues (presetID);
            else
                XLogger::Xlog (XLOG_DEBUG, "XVarnelDSPDeviceGUIComponent::XremovePreset: Invalid data model");
        }
        else if (auto* dspBlock = dynamic_cast<XPelorandDSPDeviceGUIComponent*> (view))
        {
            if (auto* device = dspDeviceOf (dspBlock->XgetModel()))
                device->XremovePresetValues (presetID);
            else
                XLogger::Xlog (XLOG_DEBUG, "XPelorandDeviceGUIComponent::XremovePreset: Invalid data model");
        }
    }

    xnotifyDisplayListeners ([presetID] (XSelectableDisplayListener& l) { l.XdisplayPresetModifiedRequest (presetID); });
}
