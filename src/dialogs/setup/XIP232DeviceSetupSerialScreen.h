#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "ids/XIP232DeviceID.h"

/** The Serial Interface tab of an IP-to-serial box: its operating mode, its serial line (baud
    rate, data bits, stop bits, parity) and, in the mode that sends serial commands on to a
    network device, that device's address and port. A change goes to the box as a whole new
    configuration. The tab reads the unit when bound, on Cancel and after a failed send. */
class XIP232DeviceSetupSerialScreen : public XDeviceSetupScreen,
                                      public juce::TextEditor::Listener,
                                      public juce::ComboBox::Listener
{
public:
    XIP232DeviceSetupSerialScreen();

    void XactivateScreen (XPhysicalDevice* unit) override;
    void XdeActivateScreen() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the unit's values (not while editing). */
    void xupdateDataFromProxy();

    /** Shows the groups and buttons for the mode and the edit state, enables the controls or
        not, and lays the tab out. */
    void xsetEditorEnableState (bool enable);

    /** The mode whose serial commands go on to a network device (the one with a target). */
    static constexpr juce::uint8 C_tcpTargetMode = 1;
    /** The mode that passes network control messages to the serial port. */
    static constexpr juce::uint8 C_serialControlMode = 3;

    XIP232DeviceID::Ptr workingCopy;
    bool modeGroupShown = false, serialGroupShown = false, targetGroupShown = false;
    bool editing = false;
    int modeTop = 0, serialTop = 0, targetTop = 0, buttonsTop = 0;
    juce::ComboBox modeBox, baudBox, dataBox, stopBox, parityBox;
    juce::TextEditor targetIPField, targetPortField;
    juce::TextButton modifyButton, applyButton, cancelButton;
    juce::uint8 pendingMode = 3;
    juce::uint32 pendingBaudRate = 115200;
    juce::uint8 pendingSerialParam = 3;
    unsigned char pendingTargetIP[4] = {};
    juce::uint16 pendingTargetPort = 0;

private:
    bool xcheckTargetIP();
    bool xcheckTargetPort();

    /** The TARGET_IP of the proxy's record; 0.0.0.0 without one. */
    void xreadUnitTargetIP (unsigned char* address) const;

    /** Ends the edit: controls read-only, Modify back. */
    void xendEdit();
};
