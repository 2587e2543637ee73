#pragma once

#include "dialogs/setup/XDeviceSetupPlateScreen.h"

/** The Bluetooth Configuration tab of the Bluetooth wall plate: radio, pairing button and LED
    switched at once, pairing history cleared and the host dropped at once; broadcast name,
    connection mode, profile and PIN edited after Modify Config and sent by Apply. Binding asks
    the plate for its Bluetooth state once; the answer arrives as a status-flag event. The PIN
    is typed into a masked field. */
class XDeviceSetupBluetoothScreen : public XDeviceSetupPlateScreen
{
public:
    XDeviceSetupBluetoothScreen();
    ~XDeviceSetupBluetoothScreen() override;

    void XdeviceStatusFlagChangedHandler (XComponent* unit) override;
    void XactivateScreen (XPhysicalDevice* unit) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool XisRadioOn() const noexcept { return radioOn; }
    bool XisPINRequired() const noexcept { return pinRequired; }

    juce::ComboBox connectionModeBox, profileBox;
    juce::TextEditor pinField;
    juce::TextButton radioButton, pinButton, cancelButton, modifyButton, applyButton, pairingButton, ledButton,
                     clearPairingButton, disconnectButton;

    juce::TextEditor nameField;

private:
    void xcheckNameOf (juce::TextEditor&) override { xcheckName (nameField, "Bluetooth ", storedName); }

    /** The plate's last reported Bluetooth state into the fields (also while editing). */
    void xupdateBluetoothInfo();
    void xupdateBluetoothModifyState();
    void xshowToggles();
    void xapplyChanges();

    /** Inverts a flag of an online plate and sends it at once to the target. */
    void xswitchAtOnce (bool& flag, const juce::String& target, const juce::String& setting);

    bool radioOn = false, pairingOn = false, ledOn = false, pinRequired = false;

    juce::String storedName;

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupBluetoothScreen)
};
