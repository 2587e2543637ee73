#pragma once

#include "model/core/QueltoBaseObject.h"
#include "model/dsp/XModuleValue.h"

#include <map>
#include <memory>

/** One complete set of stored values of a compilable module: a preset slot (ID 0 to 199) or the
    module's current values (ID 1000). Each value sits under its own parameter key; the preset
    owns its values. Written as a PRESET element of the module's element. Message thread only.

    The values are kept in key order, so a preset writes the same element however its values
    were added, and a file that is read and written again comes out unchanged. */
class XModulePreset : public XBaseObject
{
public:
    XModulePreset() = default;
    ~XModulePreset() override = default;

    using XValueMap = std::map<juce::int32, std::unique_ptr<XModuleValue>>;

    static constexpr QueltoObjectID C_objectID = 230000;
    static constexpr juce::uint16 C_currentValueID = 1000;
    static constexpr int C_presetSlotCount = 200;
    /** Where projects of the first Pelorand generation stored the current values. */
    static constexpr int C_legacyCurrentValueSlot = 70;

    /** A new empty preset as a module makes it: object ID 230000, the owner as parent,
        initialised, no view, the given preset ID (stored as given, 1000 included). */
    static std::unique_ptr<XModulePreset> XcreatePreset (const XBaseObject* owner, juce::uint16 presetID);

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** True and a copy of the value when the key exists; the out value is untouched otherwise. */
    bool XgetValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID, juce::var& result) const;
    bool XgetValue (juce::int32 key, juce::var& result) const;

    /** Sets the value of the key, adding it when absent; false when it could not be added. */
    bool XsetValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID, const juce::var& newValue);
    bool XsetValue (juce::int32 key, const juce::var& newValue);

    /** Copies this preset's values into the target where the target has the key (logged otherwise). */
    void XapplyPreset (XModulePreset* target) const;

    /** Makes this preset hold exactly the source's keys, with its values and value types. */
    void XcopyPreset (const XModulePreset* source);

    /** Removes every value whose key the reference lacks. */
    void XcleanupPresetValueSet (const XModulePreset* reference);

    /** Accepts 0 to 199 (logged otherwise); the owner sets 1000 directly. */
    void XsetPresetID (juce::uint16 id);

    /** Adds a value under its own key; a key already present is refused (logged) and the value
        discarded. */
    bool XaddValue (std::unique_ptr<XModuleValue> newValue);

    /** Takes the value of the key out of the preset, without freeing it; null when absent. */
    std::unique_ptr<XModuleValue> XtakeValue (juce::int32 key);

    /** Removes and frees the value of the key (logged when absent). */
    bool XremoveValue (juce::int32 key);

    /** Frees every value. */
    void XclearValues() { values.clear(); }

    XModuleValue* XfindValue (juce::int32 key) const;
    bool XhasKey (juce::int32 key) const { return values.count (key) != 0; }
    int XgetValueCount() const noexcept { return (int) values.size(); }
    const XValueMap& XgetValues() const noexcept { return values; }

    juce::uint16 presetID = 0;

    static const juce::String C_presetIDTag;

private:
    XValueMap values;
};

/** The one shared parameter copy buffer: a copy of one module's current values with the
    definition name and shape of that module, pasted into modules of the same definition and
    shape. Never written to a file. */
class XModuleParamCopyBuffer : public XModulePreset
{
public:
    XModuleParamCopyBuffer() = default;
    ~XModuleParamCopyBuffer() override = default;

    juce::String moduleDefinitionName;
    juce::int32 inputCount = 0;
    juce::int32 outputCount = 0;
    juce::int32 frequencyCount = 0;
};
