/*
 * Runs preset, current-value and third-party control operations over the modules of a schematic.
 * The bulk methods walk the list from xpresetComponents, system components first and then the
 * children, and leave the work to each module; those aimed at one module find it by ID through
 * xfindPresetComponent. The methods that store or copy a whole preset stop at the first module
 * that fails, and the modules before it keep their change.
 */
#include "model/dsp/XSchematicContainer.h"

#include "ids/XUniqueName.h"
#include "model/dsp/XDSP3rdPartyControlList.h"

namespace
{
    // Slots are unsigned and count from 0, so this one upper bound is the whole range check.
    constexpr juce::uint16 lastPresetSlot = XModulePreset::C_presetSlotCount - 1;
}

// Builds a fresh list on each call, so a loop over it does not notice children added or removed
// meanwhile. The pointers are not owned, and children of other types are left out.
juce::Array<XDSPModuleComponent*> XSchematicContainer::xpresetComponents() const
{
    juce::Array<XDSPModuleComponent*> components;

    for (auto* system : XgetSystemComponents())
        if (system != nullptr)
            components.add (system);

    for (auto* child : children)
        if (auto* module = dynamic_cast<XDSPModuleComponent*> (child))
            components.add (module);

    return components;
}

// System components come first, so one of them wins over a child with the same ID. The index takes
// a signed key: an ID of 40000 is looked up as -25536. The scan at the end serves modules the
// index does not give.
XDSPModuleComponent* XSchematicContainer::xfindPresetComponent (juce::uint16 id) const
{
    for (auto* system : XgetSystemComponents())
        if (system != nullptr && system->componentID == id)
            return system;

    // By the ID's index first: a module leaving with others (the editor's Delete, an undone
    // paste) is out of the child list while its removal still asks for it.
    if (auto* module = dynamic_cast<XDSPModuleComponent*> (childIndex[(juce::int16) id]))
        return module;

    for (auto* child : children)
        if (auto* module = dynamic_cast<XDSPModuleComponent*> (child); module != nullptr && module->componentID == id)
            return module;

    return nullptr;
}

//==============================================================================
bool XSchematicContainer::XhasPresetDefined (juce::uint16 slot)
{
    if (slot > lastPresetSlot)
        return false;

    for (auto* component : xpresetComponents())
        if (component->XgetPreset (slot) != nullptr)
            return true;

    return false;
}

bool XSchematicContainer::Xhas3rdPartyConfigDefined()
{
    for (auto* component : xpresetComponents())
        if (component->thirdPartyList != nullptr && component->thirdPartyList->XgetConfigCount() > 0)
            return true;

    return false;
}

bool XSchematicContainer::XsetCurrentValueToPreset (juce::uint16 slot)
{
    for (auto* component : xpresetComponents())
        if (! component->XsetCurrentValueToPreset (slot))
            return false;

    return true;
}

// Goes on past modules with missing values and returns their names. taken may be null; otherwise
// it is added to, not reset: modules that took 5 and 3 values raise it by 8.
juce::StringArray XSchematicContainer::XsetCurrentValueFromPhysicalDevice (juce::uint64 deviceID, const XUnitValueSource& source, int* taken)
{
    juce::StringArray notGiven;

    for (auto* component : xpresetComponents())
    {
        const auto read = component->XtakeValuesFromUnit (deviceID, source);

        if (read.notGiven > 0)
            notGiven.add (component->name);

        if (taken != nullptr)
            *taken += read.taken;
    }

    return notGiven;
}

bool XSchematicContainer::XcopyPresetValues (juce::uint16 source, juce::uint16 target)
{
    for (auto* component : xpresetComponents())
        if (! component->XcopyPreset (source, target))
            return false;

    return true;
}

void XSchematicContainer::XremovePresetValues (juce::uint16 slot)
{
    // presets is indexed directly below, so a slot past the end has to be stopped here.
    if (slot > lastPresetSlot)
        return;

    for (auto* component : xpresetComponents())
        component->presets[slot].reset();
}

void XSchematicContainer::XapplyOfflinePreset (juce::uint16 slot)
{
    if (slot > lastPresetSlot)
        return;

    for (auto* component : xpresetComponents())
    {
        auto* preset = component->XgetPreset (slot);

        if (preset == nullptr)
            continue;

        // The preset is applied into currentValues, so a module without them needs a set first.
        // The notification follows once the values are in.
        if (component->currentValues == nullptr)
            component->currentValues = XModulePreset::XcreatePreset (component, XModulePreset::C_currentValueID);

        preset->XapplyPreset (component->currentValues.get());
        component->XnotifyCurrentValueUpdated (0, true);
    }
}

void XSchematicContainer::XfillSchematicPresetList (juce::Array<XModuleValue*>& list, juce::uint16 slot, const juce::String& text)
{
    for (auto* component : xpresetComponents())
        component->XfillModulePresetList (list, slot, text);
}

void XSchematicContainer::XsetDataValueToPreset (juce::uint16 slot, juce::uint16 componentID, juce::uint8 moduleType,
                                                 juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID, const juce::var& value)
{
    auto* component = xfindPresetComponent (componentID);

    if (component == nullptr || slot > lastPresetSlot)
        return;

    // The preset is created when the first value for its slot arrives, then fetched again, so if
    // none came about the value is dropped.
    if (component->XgetPreset (slot) == nullptr)
        component->xcreateEmptyPreset (slot);

    if (auto* preset = component->XgetPreset (slot))
        preset->XsetValue (moduleType, channel, aux, parameterID, value);
}

//==============================================================================
void XSchematicContainer::Xcheck3rdPartyControlConfigCount (juce::uint32& counter)
{
    // Adds to counter without resetting it, so one total can run over several schematics.
    for (auto* component : xpresetComponents())
        if (component->thirdPartyList != nullptr)
            counter += (juce::uint32) component->thirdPartyList->XgetConfigCount();
}

void XSchematicContainer::Xregenerate3rdPartyControlNameChecker (XUniqueName& names)
{
    for (auto* component : xpresetComponents())
        if (component->thirdPartyList != nullptr)
            for (auto& entry : component->thirdPartyList->configs)
                names.XaddName (entry.second->name);
}

void XSchematicContainer::XfillSchematic3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list, int& counter,
                                                                   juce::uint16 deviceID, const juce::String& deviceName)
{
    for (auto* component : xpresetComponents())
        component->XfillModule3rdPartyControlConfigList (list, counter, deviceID, deviceName);
}

bool XSchematicContainer::Xset3rdPartyControlConfig (int index, juce::uint16 componentID, const juce::String& configName,
                                                     XUniqueName& names, juce::uint32& count)
{
    auto* component = xfindPresetComponent (componentID);
    return component != nullptr && component->Xset3rdPartyConfig (index, configName, names, count);
}

bool XSchematicContainer::Xremove3rdPartyControlConfig (int index, juce::uint16 componentID, XUniqueName& names, juce::uint32& count)
{
    // ID 0 addresses all modules at once. Their single results are ignored and the answer is true
    // even when none of them removed anything.
    if (componentID != 0)
    {
        auto* component = xfindPresetComponent (componentID);
        return component != nullptr && component->Xremove3rdPartyConfig (index, names, count);
    }

    for (auto* component : xpresetComponents())
        component->Xremove3rdPartyConfig (index, names, count);

    return true;
}
