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

    bool nameGroupShown = false, identityGroupShown = false;
    int nameGroupTop = 0, identityGroupTop = 0;
    juce::TextEditor nameField;
    juce::TextButton cancelButton, modifyButton;
    XNameEditFlow nameEdit;

private:
    /** The NAME of the proxy's record; empty without one. */
    juce::String xstoredName() const;

    /** Checks the typed name and asks to go on; true when accepted. The box takes no name: an
        accepted one is only shown. */
    bool xcheckNewName();
};
