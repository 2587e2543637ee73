#pragma once

#include "model/core/XUndoableContainer.h"

/** One project preset: the name and no-mute flag of a preset slot that every DSP module of
    the project shares. IDs 0-199 are slots; 200 marks a preset without a valid ID, and 200
    and 1000 stand for "no preset" wherever a preset ID is stored. */
class XProjectPreset : public XComponent
{
public:
    XProjectPreset() = default;
    ~XProjectPreset() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    juce::String name;
    juce::uint16 presetID = 1000;
    bool noMute = true;

    static constexpr juce::uint16 C_slotCount = 200;
    static constexpr juce::uint16 C_invalidPresetID = 200;
    static constexpr juce::uint16 C_noPresetID = 1000;

    /** Whether a stored preset ID means "no preset" (shown as "Last Power Off Value"). */
    static bool XisNoPreset (juce::uint16 presetID) noexcept { return presetID == C_invalidPresetID || presetID == C_noPresetID; }

    /** Reads a preset ID attribute: the fallback when absent, 200 when the number does not
        fit 16 bits (a wrapped value could otherwise land on a real slot). With logChange set,
        a value read as 200 that the file wrote otherwise is logged (callers that refuse such a
        value log their own refusal instead). */
    static juce::uint16 XreadPresetID (const juce::XmlElement* element, const juce::String& attribute, juce::uint16 fallback,
                                       bool logChange = false);
};

/** Told when a preset is added to the project's preset list. */
class XProjectPresetContainerListener
{
public:
    virtual ~XProjectPresetContainerListener() = default;
    virtual void XpresetModified (XBaseObject* presetList) = 0;
};

/** The project's preset list: its presets, a slot table that gives the name of each preset ID
    at once, the option lists of preset pickers and the presets last applied online and
    offline. */
class XProjectPresetContainer : public XNamedContainer
{
public:
    XProjectPresetContainer();
    ~XProjectPresetContainer() override;

    bool XallowComponentPaste (unsigned int pasteTargetMask) override;
    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;

    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Presets only. */
    bool XacceptsChildObjectID (QueltoObjectID objectID) const override;

    /** Creates and adds a preset; false (logged) for an ID of 200 or more, an empty name, or
        an ID or name (exact) already used. */
    bool XaddProjectPresetData (juce::uint16 presetID, const juce::String& presetName, bool presetNoMute);

    /** The first preset with that ID, or null. */
    XProjectPreset* XgetProjectPreset (juce::uint16 presetID) const;

    /** The display name of a preset ID: "Last Power Off Value" for 200 and 1000, the preset's
        name, or "Invalid Preset" (logged) when no preset has the ID. */
    juce::String XgetPresetName (juce::uint16 presetID) const;

    /** "Invalid Preset", in the language in use: what stands for a preset that is not there. */
    static juce::String XgetMissingPresetName();

    /** The name in slot n, empty when no valid preset has the ID. */
    const juce::String& XgetSlotName (juce::uint16 presetID) const;

    /** Rebuilds the option names and IDs of the preset pickers from the presets. */
    void xregeneratePresetOptionNameIDList();

    /** Tells every listener, last registered first. */
    void XnotifyPresetModified();

    void XaddListener (XProjectPresetContainerListener* listener)    { listeners.addIfNotAlreadyThere (listener); }
    void XremoveListener (XProjectPresetContainerListener* listener) { listeners.removeFirstMatchingValue (listener); }

    juce::uint16 lastOnlinePreset = XProjectPreset::C_noPresetID;
    juce::uint16 lastOfflinePreset = XProjectPreset::C_noPresetID;
    juce::StringArray optionNames;
    juce::Array<int> optionIDs;
    juce::Array<XProjectPresetContainerListener*> listeners;

    static const juce::String C_allowedXMLNode[1];

private:
    /** Slot n refers to the name of the preset whose ID is n; null when none. */
    const juce::String* slots[XProjectPreset::C_slotCount] {};

    // Listeners that outlive the list (the controls of a project being deleted) know it is gone.
    JUCE_DECLARE_WEAK_REFERENCEABLE (XProjectPresetContainer)
};
