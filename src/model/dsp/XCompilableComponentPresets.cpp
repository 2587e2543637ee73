/*
 * Copies, changes, resets and lists the parameter values that a module holds in numbered preset
 * slots and in currentValues. Whole sets go from slot to slot or from currentValues into a slot,
 * while single values are addressed by module type, channel, aux and parameter ID. Defaults,
 * precision, units and the noPreset marks come from the module definition. Methods that alter
 * currentValues finish with XnotifyCurrentValueUpdated, passing one key for a single change, or
 * key 0 and true after a bulk change.
 */
#include "model/dsp/XCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "services/XLogger.h"

// The operations of a module on its preset slots and its current-value set.

bool XCompilableComponent::XcopyPreset (juce::uint16 source, juce::uint16 target)
{
    // The target indexes presets directly and so is range checked here; the source goes through
    // XgetPreset, and a null result is treated as an empty slot.
    if (target >= XModulePreset::C_presetSlotCount)
        return false;

    auto* from = XgetPreset (source);

    // Copying an empty source clears the target instead of leaving its old values, and counts as
    // success.
    if (from == nullptr || from->XgetValueCount() == 0)
    {
        presets[target].reset();
        return true;
    }

    if (presets[target] == nullptr)
        xcreateEmptyPreset (target);

    // xcreateEmptyPreset reports nothing back, so the slot itself shows whether the creation
    // worked.
    if (presets[target] == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPModuleComponent::XcopyPreset: Error copying Preset to ID:" + juce::String (target));
        return false;
    }

    presets[target]->XcopyPreset (from);
    return true;
}

bool XCompilableComponent::XsetCurrentValueToPreset (juce::uint16 slot)
{
    auto* dsp = XgetDSPModuleDefinition();

    // A module without a definition, or one marked noPreset, has nothing to store; true keeps the
    // caller from taking that for a failure.
    if (dsp == nullptr || dsp->noPreset)
        return true;

    if (currentValues == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XsetCurrentValueToPreset: Current value does not exists!");
        return false;
    }

    if (XgetPreset (slot) == nullptr)
        xcreateEmptyPreset (slot);

    if (auto* preset = XgetPreset (slot))
    {
        preset->XcopyPreset (currentValues.get());
        return true;
    }

    XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XsetCurrentValueToPreset: Error copying Preset ID:" + juce::String (slot));
    return false;
}

bool XCompilableComponent::XsetCurrentValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID,
                                             const juce::var& value)
{
    if (currentValues == nullptr || ! currentValues->XsetValue (moduleType, channel, aux, parameterID, value))
        return false;

    // Sent only once the value has been accepted. The key is built from the same four fields, with
    // the parameter ID in its lowest byte.
    XnotifyCurrentValueUpdated ((juce::uint32) XQueltoModuleValue::XmakeParamKey (moduleType, channel, aux, parameterID), false);
    return true;
}

void XCompilableComponent::XapplyDefaultValueToModule()
{
    // The order matters: the regenerated list comes first, and a resource that loads then replaces
    // the whole set. If the resource is unusable or does not match the module, the regenerated
    // values stay in force.
    xreGenerateCurrentValueList (true, false, 0);

    if (auto* dsp = XgetDSPModuleDefinition(); dsp != nullptr && dsp->definedParameters)
    {
        juce::String ignored;
        XimportCurrentValueFromResource (dsp->name + "_Param_xml", ignored);
    }

    XnotifyCurrentValueUpdated (0, true);
}

// Resets only parameters marked noPreset whose duplicatePolicy is 2 or 5, and only on the given
// channel; the others keep their current values.
void XCompilableComponent::XresetNoPresetValueParamToModule (juce::uint8 channel)
{
    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr || currentValues == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Module definition not found");
    }
    else
    {
        for (auto p8 : dsp->parameterOrder)
        {
            const int p = (int) p8;
            auto* parameter = dsp->XgetParameterDefinition (p);

            if (parameter == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Not able to locate parameter Definition for ID:"
                                               + juce::String (p));
                continue;
            }

            // Only aux 0 is reset, also for parameters that repeat over the outputs.
            if (parameter->noPreset && (parameter->duplicatePolicy == 2 || parameter->duplicatePolicy == 5)
                && ! currentValues->XsetValue (parameter->moduleType, channel, 0, (juce::uint8) p, parameter->defaultValue))
                XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Error setting parameter ID:" + juce::String (p));
        }
    }

    XnotifyCurrentValueUpdated (0, true);
}

// Merges one slot's values into a list that may already hold entries. The list must arrive sorted
// by XQueltoModuleValueComparator, because the binary search relies on it. It receives plain
// pointers while the preset keeps ownership, so it must not outlive the preset's values.
void XCompilableComponent::XfillModulePresetList (juce::Array<XModuleValue*>& list, juce::uint16 slot, const juce::String& groupName)
{
    auto* preset = XgetPreset (slot);
    auto* dsp = XgetDSPModuleDefinition();

    if (preset == nullptr || dsp == nullptr)
        return;

    for (auto& [key, stored] : preset->XgetValues())
    {
        auto* value = dynamic_cast<XQueltoModuleValue*> (stored.get());

        if (value == nullptr)
            continue;

        auto* parameter = dynamic_cast<XDSPParameterDefinition*> (dsp->XgetParameterDefinition (value->description.dspParamID));

        if (parameter == nullptr)
            continue;

        // Labels, sort fields and display text are worked out once per value. While cached stays
        // set, a later call keeps the old text and group name even if it passes another groupName.
        if (! value->cached)
        {
            value->cached = true;
            value->groupName = groupName;
            value->moduleLabel = name;
            value->channelForSort = value->description.dspChannelID;
            value->auxForSort = dsp->usesAux ? (int) value->description.dspAuxID : -1;
            value->parameterName = parameter->name;
            value->displayText = parameter->XconvertRawValueToDisplayString ((int) value->XgetValue()) + parameter->unit;
        }

        if (parameter->moduleType == 1 || parameter->noPreset)
            continue;

        // After the entries it equals.
        int low = 0, high = list.size();

        // Finds the upper bound. Inserting 20 into 10, 20, 20, 30: middle 2 is equal, so low
        // becomes 3; middle 3 is greater, so high becomes 3, and the new entry goes in at index 3.
        while (low < high)
        {
            const int middle = (low + high) / 2;

            if (XQueltoModuleValueComparator::compareElements (value, list.getUnchecked (middle)) < 0)
                high = middle;
            else
                low = middle + 1;
        }

        list.insert (low, value);
    }
}

void XCompilableComponent::XgetModuleParameterRange (const XDSPModuleDefinition* definition, juce::uint8 parameterID, double& maximum,
                                                     double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit)
{
    auto* parameter = definition != nullptr ? dynamic_cast<XDSPParameterDefinition*> (definition->XgetParameterDefinition (parameterID)) : nullptr;

    // All outputs are set here too, so the caller can read them without knowing whether the
    // parameter exists.
    if (parameter == nullptr)
    {
        maximum = minimum = 0.0;
        rawMaximum = rawMinimum = 0;
        unit = {};
        return;
    }

    // The precision is a count of decimal places: with 2 the scale is 100, and raw limits of -1200
    // and 300 become -12.0 and 3.0.
    const double scale = std::pow (10.0, (double) parameter->precision);
    rawMaximum = parameter->rawMaximum;
    rawMinimum = parameter->rawMinimum;
    maximum = rawMaximum / scale;
    minimum = rawMinimum / scale;
    unit = parameter->unit;
}

int XCompilableComponent::XcheckNumberOfLimitedPowerDSPParameter() const
{
    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr || currentValues == nullptr)
        return 0;

    int count = 0;

    for (auto p8 : dsp->parameterOrder)
    {
        auto* parameter = dynamic_cast<XDSPParameterDefinition*> (dsp->XgetParameterDefinition ((int) p8));

        if (parameter == nullptr || ! parameter->limit)
            continue;

        // The lowest key byte is the parameter ID, so a limit parameter is counted once for each
        // stored channel and aux entry whose value is 1. Values of 1, 0 and 1 on three channels
        // add 2.
        for (auto& [key, value] : currentValues->XgetValues())
            if (value != nullptr && (key & 0xFF) == (juce::uint8) p8 && (int) value->XgetValue() == 1)
                ++count;
    }

    return count;
}
