#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The General tab of an IP-to-serial box: its name (with the rename checks) and its MAC
    address, model and firmware version. The tab only remembers its unit: it hears none of the
    unit's events and reads the identity at each paint. */
class XIP232DeviceSetupGeneralScreen : public XDeviceSetupScreen,
                                       public juce::TextEditor::Listener
{
public:
    XIP232DeviceSetupGeneralScreen();

    void XactivateScreen (XPhysicalDevice* unit) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Checks the typed name and asks to go on; true when the edit ended with the new name
        accepted. The box takes no name: an accepted one is only shown. */
    bool xapplyNameChange();

    /** Ends the edit showing the stored name. */
    void xcancelNameChange();

    bool nameGroupShown = false, identityGroupShown = false;
    int nameGroupTop = 0, identityGroupTop = 0;
    bool editing = false;
    juce::TextEditor nameField;
    juce::TextButton cancelButton, modifyButton;

private:
    /** The NAME of the proxy's record; empty without one. */
    juce::String xstoredName() const;

    void xendEdit();
};
