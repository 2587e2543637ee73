#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"
#include "dialogs/setup/XDeviceSetupScreen.h"

/** The "Dante" tab: a Dante unit's name (renamed here where the Dante interface is a unit of its
    own), its identity, the identify request and the Dante soft reset. The identity is read at
    each paint; the unit's detail reports repaint the tab. */
class XDanteDeviceSetupGeneralScreen : public XDanteDetailSetupScreen,
                                       public juce::TextEditor::Listener
{
public:
    XDanteDeviceSetupGeneralScreen();

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The capability bit of a unit that can reset its Dante interface by itself. */
    static constexpr juce::uint32 C_softResetCapability = 2;

    bool nameBoxShown = false, identityBoxShown = false, resetBoxShown = false;
    bool nameEditable = false, softResetOffered = false;
    int nameBoxTop = 0, identityBoxTop = 0, resetBoxTop = 0;

    juce::TextButton identifyButton;
    juce::TextEditor nameField;
    juce::TextButton cancelButton, modifyButton, softResetButton;
    XNameEditFlow nameEdit;

protected:
    void xshowBoundDevice() override;

private:
    juce::String xdanteName() const;

    /** Checks the typed name and asks to go on; true when a rename was requested. */
    bool xrenameDevice();
};
