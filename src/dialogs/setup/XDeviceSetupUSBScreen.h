#pragma once

#include "dialogs/setup/XDeviceSetupPlateScreen.h"

/** The USB Config tab of the USB wall plate: the plate's USB port switched on and off at once,
    its USB device name and connection type edited after Modify Config and sent by Apply.
    Binding asks the plate for its USB state once; the answer arrives as a status-flag event. */
class XDeviceSetupUSBScreen : public XDeviceSetupPlateScreen
{
public:
    XDeviceSetupUSBScreen();
    ~XDeviceSetupUSBScreen() override;

    void XdeviceStatusFlagChangedHandler (XComponent* unit) override;
    void XactivateScreen (XPhysicalDevice* unit) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool XisUSBPortEnabled() const noexcept { return usbPortEnabled; }

    juce::ComboBox connectionTypeBox;
    juce::TextButton cancelButton, modifyButton, applyButton, usbPortButton;

    juce::TextEditor nameField;

private:
    void xcheckNameOf (juce::TextEditor&) override { xcheckName (nameField, "USB ", storedName); }

    /** The plate's last reported USB state into the fields (also while editing). */
    void xupdateUSBInfo();
    void xupdateModifyState();
    void xapplyChanges();

    bool usbPortEnabled = false;

    juce::String storedName;

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupUSBScreen)
};
