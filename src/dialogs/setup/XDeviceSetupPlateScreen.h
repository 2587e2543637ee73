#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

#include <memory>

class XVarnelDeviceID;

/** What the wall plates' USB, Bluetooth and amplifier tabs share: their settings go straight to
    a plate (a QVT I/O unit with its wall-plate proxy) as Varnel exchanges on its control
    connection, waited for on the message thread within the service's time-out; name fields
    edited after a Modify button whose text the plate takes only with 1 to 32 characters,
    checked on Return, Escape and focus loss; toggles that show their state in caption and
    colour. Message thread only. */
class XDeviceSetupPlateScreen : public XDeviceSetupScreen,
                                public juce::TextEditor::Listener,
                                public juce::ComboBox::Listener
{
public:
    XDeviceSetupPlateScreen() = default;

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { xcheckNameOf (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override { xcheckNameOf (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { xcheckNameOf (editor); }
    void comboBoxChanged (juce::ComboBox*) override {}

    bool XisModifying() const noexcept { return modifying; }

    /** The line the tab shows of the settings the plate did not take; empty when it took all. */
    juce::String XgetRefusalText() const { return xrefusalText(); }

    /** The longest name a plate takes, in characters. */
    static constexpr int C_maxNameLength = 32;

protected:
    /** The bound unit is a wall plate. */
    bool xisPlate() const;

    /** A bound wall plate that is online. */
    bool xisOnlinePlate() const;

    /** The bound unit's proxy accepts the password the program holds for it. */
    bool xisLoggedIn() const;

    /** A copy of the plate's record to address it with; null unless the proxy is a wall
        plate's holding a Varnel record. */
    std::unique_ptr<XVarnelDeviceID> xplateRecord() const;

    /** One "Set" (number) or "SetStr" (text) to the plate, waiting for its reply; true when
        the plate took it. Nothing is sent without a plate record or a running service. */
    bool xsendToPlate (const juce::String& target, const juce::String& value, bool asText);

    /** Notes a setting the plate did not take (taken false) for the line the tab shows; answers
        taken. */
    bool xtaken (bool taken, const juce::String& setting);

    /** Forgets the settings noted: each user action starts without them. */
    void xforgetRefusals();

    /** The line naming the settings the plate did not take, in red at (55, y); nothing when
        every setting was taken. */
    void xdrawRefusals (juce::Graphics& g, int y) const;

    juce::String xrefusalText() const;

    /** Asks an online plate's proxy for one of its reads; the answer comes as a status-flag event. */
    void xrequestRead (int command);

    /** The name check of the tab's editor that raised an event. */
    virtual void xcheckNameOf (juce::TextEditor& editor) = 0;

    /** An empty or too long name in the field is told (the warning starts with the prefix,
        "USB " or "Channel 2 ") and replaced by the stored one; true when it passes. */
    bool xcheckName (juce::TextEditor& field, const juce::String& prefix, const juce::String& stored);

    /** The caption (prefix and state word) and colour of a toggle. */
    static void xshowToggle (juce::TextButton& toggle, const juce::String& prefix, bool on, juce::Colour onColour);

    /** Enables the edit controls, gives editors and boxes their field colour, and shows Apply
        and Cancel or Modify Config, following the modify flag. */
    void xshowEditState (std::initializer_list<juce::Component*> editControls, juce::Button& modify, juce::Button& apply,
                         juce::Button& cancel);

    /** Adds the controls for a plate; removes them for any other unit (the tab then shows its
        drawing alone). True for a plate. */
    bool xplaceControls (std::initializer_list<juce::Component*> controls);

    bool modifying = false;

private:
    bool checkingName = false;
    juce::StringArray refusedSettings;
};
