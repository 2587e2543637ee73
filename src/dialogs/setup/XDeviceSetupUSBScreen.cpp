#include "dialogs/setup/XDeviceSetupUSBScreen.h"

#include "ids/XVarnelDeviceID.h"
#include "net/proxies/QueltoBaseProxy.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XSystemSetting.h"

namespace USBTab
{
    constexpr int cancel = 80, modifyConfig = 615, apply = 225; // label rows
    const juce::String portPrefix ("USB port ");
    const juce::String name ("USB Device Name"), connectionType ("Connection Type"), portEnable ("USB Port Enable");
}

XDeviceSetupUSBScreen::XDeviceSetupUSBScreen()
{
    nameField.addListener (this);
    for (int type = 0; type < 3; ++type)
        connectionTypeBox.addItem (XSystemSetting::C_usbConnectionTypeName[type], type + 1);

    cancelButton.setButtonText (XLabelText::XgetLabel (USBTab::cancel));
    modifyButton.setButtonText (XLabelText::XgetLabel (USBTab::modifyConfig));
    applyButton.setButtonText (XLabelText::XgetLabel (USBTab::apply));
    xshowToggle (usbPortButton, USBTab::portPrefix, usbPortEnabled, juce::Colours::green);

    for (auto* b : { &cancelButton, &modifyButton, &applyButton, &usbPortButton })
        b->addListener (this);

    connectionTypeBox.addListener (this);
    setSize (576, 185);
}

XDeviceSetupUSBScreen::~XDeviceSetupUSBScreen()
{
    nameField.removeListener (this);
}

void XDeviceSetupUSBScreen::XactivateScreen (XPhysicalDevice* unit)
{
    XDeviceSetupScreen::XactivateScreen (unit);

    if (! xplaceControls ({ &nameField, &connectionTypeBox, &cancelButton, &modifyButton, &applyButton, &usbPortButton }))
        return;

    modifying = false;
    xforgetRefusals();
    const bool loggedIn = xisLoggedIn();
    xrequestRead (C_proxyCommandReadUSB);
    xupdateUSBInfo();
    xupdateModifyState();
    usbPortButton.setEnabled (loggedIn);
    modifyButton.setEnabled (loggedIn);

    setBounds (0, 0, getWidth(), 185);
    resized();
}

void XDeviceSetupUSBScreen::XdeviceStatusFlagChangedHandler (XComponent*)
{
    xupdateUSBInfo();
    repaint();
}

void XDeviceSetupUSBScreen::xupdateUSBInfo()
{
    if (! xisPlate())
        return;

    auto record = xplateRecord();

    if (record != nullptr)
    {
        usbPortEnabled = record->usbState.enabled;
        storedName = record->usbState.name;
    }

    nameField.setText (storedName, juce::dontSendNotification);
    xshowToggle (usbPortButton, USBTab::portPrefix, usbPortEnabled, juce::Colours::green);

    if (record != nullptr)
        connectionTypeBox.setSelectedId (record->usbState.id + 1, juce::dontSendNotification);
}

void XDeviceSetupUSBScreen::xupdateModifyState()
{
    xshowEditState ({ &nameField, &connectionTypeBox }, modifyButton, applyButton, cancelButton);
}

//==============================================================================
void XDeviceSetupUSBScreen::buttonClicked (juce::Button* button)
{
    xforgetRefusals();

    if (button == &usbPortButton)
    {
        // The toggle shows the new state only once the plate took it.
        if (xisOnlinePlate() && xtaken (xsendToPlate ("/CPU/USB/Enable", ! usbPortEnabled ? "1" : "0", false), USBTab::portEnable))
        {
            usbPortEnabled = ! usbPortEnabled;
            xshowToggle (usbPortButton, USBTab::portPrefix, usbPortEnabled, juce::Colours::green);
        }
    }
    else if (button == &modifyButton)
    {
        if (xisOnlinePlate())
        {
            modifying = true;
            xupdateModifyState();
        }
    }
    else if (button == &applyButton)
    {
        modifying = false;
        xupdateModifyState();

        if (xisOnlinePlate())
            xapplyChanges();
    }
    else if (button == &cancelButton)
    {
        modifying = false;

        if (xisOnlinePlate())
            xupdateUSBInfo();

        xupdateModifyState();
    }

    repaint();
}

void XDeviceSetupUSBScreen::xapplyChanges()
{
    // An invalid name is never sent (the check tells it and restores the stored name).
    if (! xcheckName (nameField, "USB ", storedName))
        return;

    xtaken (xsendToPlate ("/CPU/USB/Name", nameField.getText(), true), USBTab::name);

    if (const int id = connectionTypeBox.getSelectedId(); id > 0)
        xtaken (XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceUSBConnectionType (xboundProxy(), (QueltoUSBConnectionType) (id - 1)),
                USBTab::connectionType);

    xtaken (xsendToPlate ("/CPU/USB/ConfigApply", "1", false), XLabelText::XgetLabel (USBTab::apply));
    xrequestRead (C_proxyCommandReadUSB);
}

//==============================================================================
void XDeviceSetupUSBScreen::resized()
{
    nameField.setBounds (195, 30, 265, 18);
    connectionTypeBox.setBounds (195, 55, 265, 18);
    cancelButton.setBounds (155, 85, 100, 20);
    modifyButton.setBounds (225, 85, 100, 20);
    applyButton.setBounds (295, 85, 100, 20);
    usbPortButton.setBounds (195, 130, 265, 18);
}

void XDeviceSetupUSBScreen::paint (juce::Graphics& g)
{
    const int w = getWidth();
    XfillBackground (g, getLocalBounds());
    XdrawGroupBox (g, w, 10, 155, "USB Configuration", 0);

    XdrawFrame (g, { 65, 27, w - 170, 90 });

    XdrawCaption (g, USBTab::name, 75, 30);
    XdrawCaption (g, USBTab::connectionType, 75, 55);
    XdrawCaption (g, USBTab::portEnable, 75, 130);
    xdrawRefusals (g, 166);
}
