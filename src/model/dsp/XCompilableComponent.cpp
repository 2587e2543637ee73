/*
 * Holds the values of a DSP or logic module: one list of current values, a fixed set of stored
 * preset slots and optional editing attributes. Loading fills them from child elements, and
 * xgenerateCurrentValues builds or refreshes the current list from the module definition, if asked
 * with values read from a unit's proxy. The list's layout depends on the input, output and
 * parameter counts, which are remembered so that the next generation can tell a refresh from a
 * rebuild. After a rebuild the stored presets are matched to the new list.
 */
#include "model/dsp/XCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XSchematicContainer.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XCompilableComponent::C_moduleDSPTypeTag (" DSP_TYPE=\"");
const juce::String XCompilableComponent::C_spaceString (" ");
// One buffer shared by all modules, so each successful copy replaces the one before, whichever
// module made it.
XModuleParamCopyBuffer XCompilableComponent::C_globalModuleParamCopyBuffer;

XCompilableComponent::~XCompilableComponent()
{
    // The presets and values were created for this component, so they are released here while it
    // is still whole, before the base destructors run.
    for (auto& preset : presets)
        preset.reset();

    currentValues.reset();
    editingAttributes.reset();
}

XDSPModuleDefinition* XCompilableComponent::XgetDSPModuleDefinition() const noexcept
{
    // Gives nullptr without a definition or with one of another kind; the callers here test for
    // that before using it.
    return dynamic_cast<XDSPModuleDefinition*> (definition);
}

XModulePreset* XCompilableComponent::XgetPreset (int slot) const noexcept
{
    // The range test comes before the cast, so a negative slot returns nullptr instead of becoming
    // a huge index. The current values are held apart and cannot be reached by slot.
    return juce::isPositiveAndBelow (slot, XModulePreset::C_presetSlotCount) ? presets[(size_t) slot].get() : nullptr;
}

const juce::String& XCompilableComponent::XgetModuleDefinitionName()
{
    // The result is a reference, so it needs a string that outlives the call; an override has to
    // keep to that as well.
    return XUtility::C_stringEmpty;
}

//==============================================================================
void XCompilableComponent::XobjectInitialize()
{
    editingAttributes.reset();
    dspType = QUELTO_DSP_PELORAND;
    numFrequencyBands = 0;
    // Real layouts have at least one input and one output group and no negative parameter count,
    // so -1 matches none of them and the first generation builds a new list.
    currentValueInputCount = currentValueOutputCount = currentValueParameterCount = -1;
    currentValues.reset();

    for (auto& preset : presets)
        preset.reset();

    XModuleConnectivityComponent::XobjectInitialize();
}

void XCompilableComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XModuleConnectivityComponent::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XCompilableComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->dspType = dspType;
    copy->numFrequencyBands = numFrequencyBands;

    if (currentValues != nullptr)
    {
        // The copy gets a value list of its own, created with the copy as its component, and the
        // contents are then cloned into it.
        copy->currentValues = XModulePreset::XcreatePreset (copy, 0);
        currentValues->XobjectClone (copy->currentValues.get(), deep);
    }
    else
    {
        // Values the target already had are dropped, so that it ends up without any, like its
        // source.
        copy->currentValues.reset();
    }

    for (int slot = 0; slot < XModulePreset::C_presetSlotCount; ++slot)
    {
        if (auto& preset = presets[(size_t) slot])
        {
            // This replaces any preset the target held in the slot; the else branch clears the
            // target's slot when the source has none.
            copy->xcreateEmptyPreset ((juce::uint16) slot);
            preset->XobjectClone (copy->presets[(size_t) slot].get(), deep);
        }
        else
        {
            copy->presets[(size_t) slot].reset();
        }
    }
}

//==============================================================================
namespace
{
    const XSchematicContainer* schematicOf (const XBaseObject* component)
    {
        // The walk begins at the parent and stops at the nearest enclosing schematic. A component
        // outside a schematic gives nullptr, which the two methods below treat differently.
        for (auto* holder = component->parent; holder != nullptr; holder = holder->parent)
            if (auto* schematic = dynamic_cast<const XSchematicContainer*> (holder))
                return schematic;

        return nullptr;
    }
}

bool XCompilableComponent::XisInTheUnitsDesign() const
{
    const auto* schematic = schematicOf (this);
    // A component without a schematic counts as being in the unit's design, whereas
    // XisInALiveDesign answers false for it.
    return schematic == nullptr || schematic->XisLiveDesignCurrent();
}

bool XCompilableComponent::XisInALiveDesign() const
{
    const auto* schematic = schematicOf (this);
    return schematic != nullptr && schematic->XisLiveDesign();
}

bool XCompilableComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XModuleConnectivityComponent::XloadXMLAttribute (element);
    // XloadXML uses this type to recognise the older preset numbering, so it has to be set before
    // the PRESET elements are sorted.
    dspType = XXMLUtility::XreadInt (element, "DSP_TYPE");
    return true;
}

bool XCompilableComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XModuleConnectivityComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_moduleDSPTypeTag, juce::String (dspType));
}

bool XCompilableComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    if (! XModuleConnectivityComponent::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        return false;

    // Without stored presets the element carries no current values and no editing attributes
    // either, not just no preset slots.
    if (! storedPresets)
        return true;

    if (currentValues != nullptr && ! currentValues->XupdateXML (stream, true, touchPanelForm, panelFileForm))
        return false;

    for (auto& preset : presets)
        if (preset != nullptr && ! preset->XupdateXML (stream, true, touchPanelForm, panelFileForm))
            return false;

    return editingAttributes == nullptr || editingAttributes->XupdateXML (stream, true, touchPanelForm, panelFileForm);
}

bool XCompilableComponent::XloadXML (juce::XmlElement* element)
{
    if (! XModuleConnectivityComponent::XloadXML (element))
        return false;

    // Projects of the first Pelorand generation kept the current values in slot 70. An element that
    // holds them as ID 1000 is a newer one, whose slot 70 is a stored preset like any other.
    std::unique_ptr<XModulePreset> legacySeventy;
    bool holdsCurrentValueID = false;

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "PRESET"))
            continue;

        // The slot passed here is provisional. Where the preset belongs is decided by the ID it
        // has after its own element is loaded.
        auto preset = XModulePreset::XcreatePreset (this, 0);

        if (! preset->XloadXML (child))
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent->XloadXML: Error loading Preset data!");
            return false;
        }

        const int id = preset->presetID;

        if (dspType == QUELTO_DSP_PELORAND && id == XModulePreset::C_legacyCurrentValueSlot)
        {
            // Put aside instead of stored, because an element with ID 1000 may still follow and
            // would change what this one means.
            legacySeventy = std::move (preset);
        }
        else if (id == XModulePreset::C_currentValueID)
        {
            holdsCurrentValueID = true;
            currentValues = std::move (preset);
        }
        else if (juce::isPositiveAndBelow (id, XModulePreset::C_presetSlotCount))
        {
            // If an ID occurs twice, the later element replaces the earlier one.
            presets[(size_t) id] = std::move (preset);
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent->XloadXML: Invalid Preset id:" + juce::String (id));
            return false;
        }
    }

    // With IDs 3, 70 and 1000, slot 70 is filled as an ordinary preset. With only 3 and 70, the
    // second becomes the current values.
    if (legacySeventy != nullptr && holdsCurrentValueID)
    {
        presets[(size_t) XModulePreset::C_legacyCurrentValueSlot] = std::move (legacySeventy);
    }
    else if (legacySeventy != nullptr)
    {
        // Renumbered so that it carries the ID of current values from here on, like a list loaded
        // under ID 1000.
        legacySeventy->presetID = XModulePreset::C_currentValueID;
        currentValues = std::move (legacySeventy);
    }

    // Loaded values are kept as they are and only their layout is noted, so a later generation
    // with the same counts refreshes them in place. Without loaded values a list of defaults is
    // made.
    if (currentValues != nullptr)
        xrecordCurrentValueLayout();
    else
        xreGenerateCurrentValueList (true, false, 0);

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "EDIT_ATTR"))
            continue;

        // An element without DEF_ID gets the "no object" ID and then has to pass the same family
        // test as any other.
        const auto id = child->hasAttribute ("DEF_ID") ? XXMLUtility::XreadInt (child, "DEF_ID") : C_noObjectID;

        // Only editing attributes may stand here; another object's ID is refused, not built.
        if (XObjectFactory::XisObjectOfFamily (id, { QueltoObjectFamily::attachment }))
            editingAttributes = XObjectFactory::XcreateOwned<XComponentEditingAttributes> (id, this);
        else
            editingAttributes.reset();

        if (editingAttributes == nullptr || ! editingAttributes->XloadXMLAttribute (child))
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent->XloadXML: Error loading Editing Attriubte!");
            // Attributes that fail to load are discarded before the load is refused, so no
            // half-filled object remains.
            editingAttributes.reset();
            return false;
        }
    }

    return true;
}

void XCompilableComponent::xrecordCurrentValueLayout()
{
    // These counts must follow the same formula as xgenerateCurrentValues, or loaded values would
    // be rebuilt instead of refreshed. With no outputs and ten frequency bands the output count is
    // 10; with neither it is 1.
    currentValueInputCount = juce::jmax (1, inputChannelCount);
    currentValueOutputCount = outputChannelCount > 0 ? outputChannelCount : juce::jmax (1, numFrequencyBands);

    if (auto* dsp = XgetDSPModuleDefinition())
        currentValueParameterCount = dsp->parameterOrder.size();
}

bool XCompilableComponent::XreConstructIOPointsFromDefinition()
{
    const bool rebuilt = XModuleConnectivityComponent::XreConstructIOPointsFromDefinition();

    if (rebuilt)
    {
        // New points may mean new channel counts. The list is regenerated without a reset, so
        // values whose keys still exist keep their settings.
        xreGenerateCurrentValueList (false, false, 0);

        // Modules flagged this way then import their values from a resource named after the
        // definition: "Gate" looks for "Gate_Param_xml". The result text is dropped, so a failed
        // import does not change the return value.
        if (auto* dsp = XgetDSPModuleDefinition(); dsp != nullptr && dsp->definedParameters)
        {
            juce::String ignored;
            XimportCurrentValueFromResource (dsp->name + "_Param_xml", ignored);
        }
    }

    return rebuilt;
}

//==============================================================================
void XCompilableComponent::xcreateEmptyPreset (juce::uint16 slot)
{
    // The slot is unsigned, so the upper bound is the only test needed. A valid slot loses the
    // preset it held.
    if (slot >= XModulePreset::C_presetSlotCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xcreateEmptyPreset: Invalid Preset ID:" + juce::String (slot));
        return;
    }

    presets[slot] = XModulePreset::XcreatePreset (this, slot);
}

void XCompilableComponent::XnotifyCurrentValueUpdated (juce::uint32 key, bool allValues)
{
    // The listeners hear of the change before the modified mark travels up to the parents.
    XcallListenersLastFirst (currentValueListeners, [key, allValues] (XModuleComponentListener& l)
                             { l.XcurrentValueUpdatedHandler (key, allValues); });
    XpropagateParentModifiedState (true);
}

bool XCompilableComponent::XsetCurrentValueToParamCopyBuffer()
{
    auto* dsp = XgetDSPModuleDefinition();

    // Tested before the buffer is cleared, so a module with nothing to copy leaves the previous
    // copy intact.
    if (dsp == nullptr || currentValues == nullptr)
        return false;

    auto& buffer = C_globalModuleParamCopyBuffer;
    buffer.XclearValues();
    // The definition name and the three counts record the layout the values were taken from,
    // because the value keys depend on it.
    buffer.moduleDefinitionName = dsp->name;
    buffer.inputCount = inputChannelCount;
    buffer.outputCount = outputChannelCount;
    buffer.frequencyCount = numFrequencyBands;
    buffer.XcopyPreset (currentValues.get());
    return true;
}

//==============================================================================
int XCompilableComponent::xreGenerateCurrentValueList (bool reset, bool fromDevice, juce::uint64 deviceID)
{
    // The caller gets only the number of values the unit did not give; that number grows only
    // during a read from a device.
    return xgenerateCurrentValues (reset, fromDevice, deviceID, XUnitValueSource::XunitOnline()).notGiven;
}

XCompilableComponent::XUnitValuesRead XCompilableComponent::XtakeValuesFromUnit (juce::uint64 deviceID, const XUnitValueSource& source)
{
    // Never resets, so the module's own values stay wherever the unit has none to give. The result
    // counts both the values taken and those not given.
    return xgenerateCurrentValues (false, true, deviceID, source);
}

// Walks every channel, aux index and parameter of the definition and makes sure each resulting key
// has a value. With an unchanged layout it works on the existing list; otherwise it starts a new
// one and moves the old value objects across by key. A new value starts from the default, or from
// what the unit gave when a device is read. Without a module definition nothing is changed.
XCompilableComponent::XUnitValuesRead XCompilableComponent::xgenerateCurrentValues (bool reset, bool fromDevice, juce::uint64 deviceID,
                                                                                   const XUnitValueSource& source)
{
    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Module definition not found");
        return {};
    }

    const int groups = juce::jmax (1, inputChannelCount);
    // Modules without outputs use their frequency bands as the second dimension; at least one pass
    // is made in either case.
    const int auxes = juce::jmax (1, outputChannelCount >= 1 ? outputChannelCount : numFrequencyBands);
    const int parameterCount = dsp->parameterOrder.size();

    // All three counts have to agree, since a change in one of them changes which keys belong in
    // the list.
    const bool refresh = currentValues != nullptr && groups == currentValueInputCount && auxes == currentValueOutputCount
                      && parameterCount == currentValueParameterCount;
    const bool deviceMode = fromDevice && deviceID != 0;
    // A reset wins over the device: the proxies are not asked and the candidates stay at their
    // defaults. A device ID of 0 means there is no unit to read.
    const bool readDevice = deviceMode && ! reset;

    XDSPQueltoParameterID address;
    address.XsetModuleDefinitionName (dsp->name);
    address.XsetDSPType (dspType);

    std::unique_ptr<XModulePreset> previous;

    if (! refresh)
    {
        // The old list is set aside, not destroyed, because its values are taken over one by one
        // further down.
        previous = std::move (currentValues);
        currentValues = XModulePreset::XcreatePreset (this, XModulePreset::C_currentValueID);
    }

    XUnitValuesRead read;

    auto tail = [this] (int channel, int parameter)
    {
        return name + "(" + XgetModuleDefinitionName() + ")" + " Channel:" + juce::String (channel) + " Parameter ID:" + juce::String (parameter);
    };

    // The loop runs one pass more than there are channels. With two inputs, g is 0 and 1 for the
    // channels, and the pass with g at 2 handles the parameters that belong to the module as a
    // whole.
    for (int g = 0; g <= groups; ++g)
    {
        for (int a = 0; a < auxes; ++a)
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

                const int policy = parameter->duplicatePolicy;
                const bool modulePass = (g == groups);

                if (parameter->nonCurrentValue || policy < 1 || policy > 5)
                    continue;

                // The policy decides how often a parameter occurs. With two channels and three aux
                // indexes, policy 1 gives one value, policy 2 one per channel (2), policies 3 and
                // 4 one per aux index (3) and policy 5 one for each pair (6).
                if ((policy == 1 && ! (modulePass && a == 0)) || (policy == 2 && ! (! modulePass && a == 0))
                    || ((policy == 3 || policy == 4) && ! modulePass) || (policy == 5 && modulePass))
                    continue;

                // Channel 255 marks a module-wide value. Policy 4 also runs in the module pass but
                // is stored under channel 0.
                const int channel = (policy == 1 || policy == 3) ? 255 : (policy == 4 ? 0 : g);
                const auto moduleType = parameter->moduleType;
                const auto key = XQueltoModuleValue::XmakeParamKey (moduleType, (juce::uint8) channel, (juce::uint8) a, (juce::uint8) p);
                // The default stands unless the proxy overwrites it, so a key that is new to the
                // list always has something to start from.
                juce::var candidate = parameter->defaultValue;

                // Only a value the unit gave replaces the module's: a parameter it holds no value
                // of (no proxy, or one that never had the unit's) keeps what the user set. Meters
                // are never taken from the unit.
                bool given = false;

                if (readDevice && moduleType != 1)
                {
                    address.XsetProcessType (XdetermineVarnelProcessType ((QueltoValueDataType) parameter->valueType));
                    address.XsetDevicePhysicalID (deviceID);
                    address.XsetModulePermID (componentID);
                    address.XsetDSPModType (moduleType);
                    address.XsetDSPChannelID ((juce::uint8) channel);
                    address.XsetDSPAuxID ((juce::uint8) a);
                    address.XsetDSPParamID ((juce::uint8) p);
                    // The lookup uses the finished key, so this has to follow all the setters
                    // above. The address object is reused, and without this call the key of the
                    // previous parameter would be searched for.
                    address.XregenerateProxyKey();

                    // The manager's lock is held for the lookup only; the value is read under the proxy's.
                    if (auto proxy = XDSPProxyManager::XgetInstance().XfindDSPProxy (deviceID, &address))
                        given = proxy->XgetValueForSource (source, candidate);

                    // Counts a missing proxy and a proxy without a value alike. Meters never get
                    // here and so do not add to the number.
                    if (! given)
                        ++read.notGiven;
                }

                if (refresh)
                {
                    // A missing key is filled in whatever the mode. An existing value changes only
                    // on a reset or when the unit gave a new one.
                    if (! currentValues->XhasKey (key))
                    {
                        if (! currentValues->XsetValue (key, candidate))
                            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Error creating current value :" + tail (channel, p));
                    }
                    else if (reset)
                    {
                        if (! currentValues->XsetValue (key, candidate))
                            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Error resetting current value :" + tail (channel, p));
                    }
                    else if (readDevice && given)
                    {
                        if (! currentValues->XsetValue (key, candidate))
                            XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Error settinbg current value from proxy :" + tail (channel, p));
                    }

                    // Refreshed, a value the unit gave is always the module's now.
                    if (given)
                        ++read.taken;

                    // The list is already in place, so the steps below, which move values out of
                    // an old list, do not apply.
                    continue;
                }

                // Moving the value object keeps the user's setting across a layout change. When a
                // module grows from two to four inputs, channels 0 and 1 keep their values and
                // channels 2 and 3 get new ones.
                if (auto moved = previous != nullptr ? previous->XtakeValue (key) : nullptr)
                {
                    // The candidate is the plain default here, because a reset never reads the
                    // device.
                    if (reset)
                        moved->XsetValue (candidate);

                    currentValues->XaddValue (std::move (moved));
                }
                else if (! currentValues->XsetValue (key, candidate))
                {
                    XLogger::Xlog (XLOG_ERROR, "XCompilableComponent::xreGenerateCurrentValueList: Error setting new parameter ID:" + juce::String (p));
                }
                else if (given)
                {
                    ++read.taken;
                }
            }
        }
    }

    // The set of channels has not changed, so there are no leftovers to rescue and the stored
    // presets need no matching.
    if (refresh)
        return read;

    // Values the list does not generate (non-current-value parameters, such as a channel's
    // trigger settings) belong to their channel, not to the list: they stay while their channel does.
    if (previous != nullptr)
    {
        // The keys are gathered first because XtakeValue removes entries from the very container
        // the loop walks through.
        juce::Array<juce::int32> kept;

        for (const auto& entry : previous->XgetValues())
        {
            const auto key = (juce::uint32) entry.first;
            // The key holds the channel in bits 16 to 23 and the parameter in the lowest eight:
            // 0x00FF0003 is parameter 3 of channel 255, the module-wide one.
            const int channel = (int) ((key >> 16) & 0xff);
            auto* parameter = dsp->XgetParameterDefinition ((int) (key & 0xff));

            // After a change from four inputs to two, such values of channels 0, 1 and 255 are
            // kept while those of channels 2 and 3 go. A key the new list already has is not
            // replaced.
            if (parameter != nullptr && parameter->nonCurrentValue && (channel < groups || channel == 255)
                && ! currentValues->XhasKey (entry.first))
                kept.add (entry.first);
        }

        for (auto key : kept)
            currentValues->XaddValue (previous->XtakeValue (key));
    }

    // What is still in the old list belongs to channels or parameters that no longer exist and is
    // destroyed here, after the last value has been taken from it.
    previous.reset();
    // Recorded only after a rebuild, so the next call with the same counts takes the refresh path.
    currentValueInputCount = groups;
    currentValueOutputCount = auxes;
    currentValueParameterCount = parameterCount;

    // The stored presets were made for the old layout, so each one is given the new list to clean
    // up its own value set against.
    for (auto& preset : presets)
        if (preset != nullptr)
            preset->XcleanupPresetValueSet (currentValues.get());

    return read;
}

