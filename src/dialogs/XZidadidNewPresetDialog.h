#pragma once

#include "dialogs/XBaseDialog.h"

class XProjectPresetContainer;

/** Creates one project preset: a free number up to the count offered, a name no other preset
    has and the units' name field holds (32 bytes of UTF-8), and its mute flag. It ends with the
    ID of the preset it created, or -1; a preset past 70 is first told to the project's devices
    that take presets 1 to 70 only. */
class XZidadidNewPresetDialog : public XBaseDialog,
                                public juce::Component,
                                public juce::Button::Listener,
                                public juce::TextEditor::Listener
{
public:
    static XZidadidNewPresetDialog* XgetInstance();
    ~XZidadidNewPresetDialog() override;

    /** Stores the preset list and the count of numbers offered; with a list, shows the top line,
        lists the free numbers 1 to count and proposes "Preset n" for the first. */
    void XsetupDialog (XProjectPresetContainer* presets, unsigned int count, const juce::String& topLine);

    /** Whether preset number n (1-based) is free in the list. */
    static bool XisNumberFree (const XProjectPresetContainer& presets, int number);

    /** Warns, once, when the list's project has devices that cannot take the preset of the
        slot (0-based); true when it warned. */
    static bool XtellDevicesBeyondPreset (const XProjectPresetContainer& presets, int slot);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    XProjectPresetContainer* presetContainer = nullptr; // not owned
    unsigned int numberCount = 200;
    juce::Label topLineLabel;
    juce::Label numberLabel;
    juce::ComboBox numberBox;
    juce::Label nameLabel;
    juce::TextEditor nameField;
    juce::ToggleButton muteToggle;
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    static constexpr int C_cancelled = -1;
    static XZidadidNewPresetDialog* C_Singleton;

private:
    XZidadidNewPresetDialog();
    void xcreatePreset();
};
