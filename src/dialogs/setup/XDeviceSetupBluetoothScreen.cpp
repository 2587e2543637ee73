/*
 * Shows and changes the Bluetooth settings of a plate. xupdateBluetoothInfo copies the plate's
 * record into the member flags and the controls, at activation and again when the status changes.
 * Changes go out in two ways: radio, pairing, LED, clear pairing and disconnect are sent at the
 * click, while name, mode, profile and PIN wait for Apply and are sent by xapplyChanges. The flag
 * modifying separates viewing from editing, and refusals are cleared at each click before new ones
 * are painted at the bottom.
 */
#include "dialogs/setup/XDeviceSetupBluetoothScreen.h"

#include "ids/XVarnelDeviceID.h"
#include "net/proxies/QueltoBaseProxy.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XSystemSetting.h"

namespace BluetoothTab
{
    // Label rows.
    constexpr int cancel = 80, modifyConfig = 615, apply = 225, title = 962, clearPairing = 963, disconnect = 964,
                  nameCaption = 966, modeCaption = 968, profileCaption = 970;

    // The trailing space parts the prefix from the state shown after it; trimEnd removes it where
    // the prefix alone names a setting.
    const juce::String radioPrefix ("Radio "), pairingPrefix ("Pairing Button "), ledPrefix ("Bluetooth LED "), pinPrefix ("PIN Code ");
    const juce::Colour toggleOn = juce::Colours::blue;
}

XDeviceSetupBluetoothScreen::XDeviceSetupBluetoothScreen()
{
    nameField.addListener (this);
    // Item IDs are the mode plus 1 because JUCE keeps 0 for no selection. Mode 0 has ID 1, and
    // xapplyChanges subtracts the 1 again; the profiles work the same way.
    for (int mode = 0; mode < 2; ++mode)
        connectionModeBox.addItem (XSystemSetting::C_bluetoothConnectModeName[mode], mode + 1);

    for (int profile = 0; profile < 3; ++profile)
        profileBox.addItem (XSystemSetting::C_bluetoothProfileName[profile], profile + 1);

    // The PIN pairs hosts with the plate: not shown to onlookers.
    pinField.setPasswordCharacter ((juce::juce_wchar) 0x2022);

    cancelButton.setButtonText (XLabelText::XgetLabel (BluetoothTab::cancel));
    modifyButton.setButtonText (XLabelText::XgetLabel (BluetoothTab::modifyConfig));
    applyButton.setButtonText (XLabelText::XgetLabel (BluetoothTab::apply));
    clearPairingButton.setButtonText (XLabelText::XgetLabel (BluetoothTab::clearPairing));
    disconnectButton.setButtonText (XLabelText::XgetLabel (BluetoothTab::disconnect));
    // Gives the toggles a caption before any record has been read, from the flags' starting
    // values.
    xshowToggles();

    for (auto* b : { &radioButton, &pinButton, &cancelButton, &modifyButton, &applyButton, &pairingButton, &ledButton,
                     &clearPairingButton, &disconnectButton })
        b->addListener (this);

    pinField.addListener (this);
    connectionModeBox.addListener (this);
    profileBox.addListener (this);
    setSize (576, 310);
}

XDeviceSetupBluetoothScreen::~XDeviceSetupBluetoothScreen()
{
    nameField.removeListener (this);
}

void XDeviceSetupBluetoothScreen::XactivateScreen (XPhysicalDevice* unit)
{
    XDeviceSetupScreen::XactivateScreen (unit);

    // If the controls cannot be placed for this unit, activation ends here and nothing is
    // requested from it.
    if (! xplaceControls ({ &radioButton, &nameField, &connectionModeBox, &profileBox, &pinButton, &pinField, &cancelButton,
                            &modifyButton, &applyButton, &pairingButton, &ledButton, &clearPairingButton, &disconnectButton }))
        return;

    // An edit left open at the last showing is dropped, and so are its refusals.
    modifying = false;
    xforgetRefusals();
    const bool loggedIn = xisLoggedIn();
    xrequestRead (C_proxyCommandReadBluetooth);
    // Shows what the record holds at this moment; later changes arrive through
    // XdeviceStatusFlagChangedHandler.
    xupdateBluetoothInfo();
    xupdateBluetoothModifyState();

    // Follows the edit state update, so that the login has the last word on Modify: without a
    // login editing cannot be started. The edit fields are left to xshowEditState.
    for (auto* b : { &radioButton, &pairingButton, &ledButton, &clearPairingButton, &disconnectButton, &modifyButton })
        b->setEnabled (loggedIn);

    setBounds (0, 0, getWidth(), 310);
    // Called directly because setBounds skips it when the size is unchanged.
    resized();
}

void XDeviceSetupBluetoothScreen::XdeviceStatusFlagChangedHandler (XComponent*)
{
    xupdateBluetoothInfo();
    repaint();
}

void XDeviceSetupBluetoothScreen::xupdateBluetoothInfo()
{
    if (! xisPlate())
        return;

    auto record = xplateRecord();

    if (record != nullptr)
    {
        // Without a record this block is skipped and the flags and storedName keep their last
        // values, which are then shown again.
        const auto& bt = record->bluetoothState;
        radioOn = bt.enabled;
        pairingOn = bt.pairing;
        ledOn = bt.led;
        pinRequired = bt.pinRequired;
        storedName = bt.broadcastName;
    }

    xshowToggles();
    // No notification, because this screen listens to its own controls and filling them is not a
    // user's change.
    nameField.setText (storedName, juce::dontSendNotification);

    if (record != nullptr)
    {
        // Adds the 1 that separates item IDs from modes: stored mode 1 selects ID 2.
        connectionModeBox.setSelectedId (record->bluetoothState.connectionMode + 1, juce::dontSendNotification);
        profileBox.setSelectedId (record->bluetoothState.supportedProfile + 1, juce::dontSendNotification);
        pinField.setText (record->bluetoothState.pinCode, juce::dontSendNotification);
    }
    else
    {
        // With no record the PIN is emptied rather than left from an earlier reading; the two
        // boxes keep their selection.
        pinField.clear();
    }
}

void XDeviceSetupBluetoothScreen::xshowToggles()
{
    xshowToggle (radioButton, BluetoothTab::radioPrefix, radioOn, BluetoothTab::toggleOn);
    xshowToggle (pairingButton, BluetoothTab::pairingPrefix, pairingOn, BluetoothTab::toggleOn);
    xshowToggle (ledButton, BluetoothTab::ledPrefix, ledOn, BluetoothTab::toggleOn);
    xshowToggle (pinButton, BluetoothTab::pinPrefix, pinRequired, BluetoothTab::toggleOn);
}

void XDeviceSetupBluetoothScreen::xupdateBluetoothModifyState()
{
    // Has to run after modifying changes, or the fields and the three buttons would still show the
    // former state.
    xshowEditState ({ &nameField, &connectionModeBox, &profileBox, &pinField, &pinButton }, modifyButton, applyButton, cancelButton);
}

//==============================================================================
void XDeviceSetupBluetoothScreen::xswitchAtOnce (bool& flag, const juce::String& target, const juce::String& setting)
{
    // The toggle shows the new state only once the plate took it.
    if (xtaken (xsendToPlate (target, ! flag ? "1" : "0", false), setting))
        flag = ! flag;

    // Runs after a refusal too and then shows the unchanged state. The flag is a reference to the
    // member, so a flip above is already visible here.
    xshowToggles();
}

void XDeviceSetupBluetoothScreen::buttonClicked (juce::Button* button)
{
    const bool onlinePlate = xisOnlinePlate();
    auto* proxy = xboundProxy();
    // Clears first, so the refusals painted after this click come from this click alone.
    xforgetRefusals();

    if (button == &applyButton)
    {
        // Editing ends before anything is sent, and also when the plate is offline and nothing can
        // be.
        modifying = false;
        xupdateBluetoothModifyState();

        if (onlinePlate)
            xapplyChanges();
    }
    else if (button == &cancelButton)
    {
        modifying = false;

        // Reloading from the record undoes the typed values and a PIN toggle flipped during the
        // edit, since pinRequired is read back as well.
        if (onlinePlate)
            xupdateBluetoothInfo();

        xupdateBluetoothModifyState();
    }
    else if (onlinePlate)
    {
        if (button == &radioButton)
            xswitchAtOnce (radioOn, "/CPU/BT/Enable", BluetoothTab::radioPrefix.trimEnd());
        else if (button == &pairingButton)
            xswitchAtOnce (pairingOn, "/CPU/BT/Pairing", BluetoothTab::pairingPrefix.trimEnd());
        else if (button == &ledButton)
            xswitchAtOnce (ledOn, "/CPU/BT/LED", BluetoothTab::ledPrefix.trimEnd());
        else if (button == &pinButton)
        {
            // Changes the local flag alone, unlike the three toggles above, which wait for the
            // plate to accept.
            pinRequired = ! pinRequired; // sent with Apply
            xshowToggles();
        }
        else if (button == &clearPairingButton)
            xtaken (XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTClearPairing (proxy), clearPairingButton.getButtonText());
        else if (button == &disconnectButton)
            xtaken (XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTDisconnect (proxy), disconnectButton.getButtonText());
        else if (button == &modifyButton)
        {
            modifying = true;
            xupdateBluetoothModifyState();
        }
    }

    repaint();
}

void XDeviceSetupBluetoothScreen::xapplyChanges()
{
    // An invalid name is never sent (the check tells it and restores the stored name).
    if (! xcheckName (nameField, "Bluetooth ", storedName))
        return;

    using Plate = XVarnelQVTIOPhysicalDevice;
    auto* proxy = xboundProxy();

    const auto caption = [] (int row) { return XLabelText::XgetLabel (row); };

    // The stored name moves on only if the plate took the new one, so after a refusal xcheckName
    // still has the old name to restore.
    if (xtaken (Plate::XsetPhysicalDeviceBTBroadcastName (proxy, nameField.getText()), caption (BluetoothTab::nameCaption)))
        storedName = nameField.getText();

    // ID 0 means nothing is selected and sends nothing; ID 2 sends mode 1.
    if (const int id = connectionModeBox.getSelectedId(); id > 0)
        xtaken (Plate::XsetPhysicalDeviceBTConnectionMode (proxy, (QueltoBluetoothConnectMode) (id - 1)), caption (BluetoothTab::modeCaption));

    if (const int id = profileBox.getSelectedId(); id > 0)
        xtaken (Plate::XsetPhysicalDeviceBTSupportedProfile (proxy, (QueltoBluetoothProfile) (id - 1)), caption (BluetoothTab::profileCaption));

    const auto pin = BluetoothTab::pinPrefix.trimEnd();
    // The code goes out before the switch that requires it. A refusal in one step does not stop
    // those after it.
    xtaken (Plate::XsetPhysicalDeviceBTPINCode (proxy, pinField.getText()), pin);
    xtaken (Plate::XsetPhysicalDeviceBTPINEnable (proxy, pinRequired), pin);
    // Comes last, after all the settings it concerns have been sent.
    xtaken (Plate::XsetPhysicalDeviceBTConfigApply (proxy), caption (BluetoothTab::apply));
}

//==============================================================================
void XDeviceSetupBluetoothScreen::resized()
{
    radioButton.setBounds (195, 30, 100, 18);
    nameField.setBounds (195, 55, 265, 18);
    connectionModeBox.setBounds (195, 80, 265, 18);
    profileBox.setBounds (195, 105, 265, 18);
    pinButton.setBounds (195, 130, 100, 18);
    pinField.setBounds (305, 130, 155, 18);
    // Cancel ends at 255 and Apply starts at 295, while Modify spans 225 to 325. The overlap works
    // because Modify takes turns with the other two.
    cancelButton.setBounds (155, 160, 100, 20);
    modifyButton.setBounds (225, 160, 100, 20);
    applyButton.setBounds (295, 160, 100, 20);
    pairingButton.setBounds (195, 205, 265, 18);
    ledButton.setBounds (195, 230, 265, 18);
    clearPairingButton.setBounds (195, 255, 130, 18);
    disconnectButton.setBounds (330, 255, 130, 18);
}

void XDeviceSetupBluetoothScreen::paint (juce::Graphics& g)
{
    const int w = getWidth();
    XfillBackground (g, getLocalBounds());
    XdrawGroupBox (g, w, 10, 280, XLabelText::XgetLabel (BluetoothTab::title), 0);
    // The frame encloses the settings that go through Modify and Apply, from the name row to the
    // buttons; the radio toggle above it and the controls below act at once.
    XdrawFrame (g, { 70, 50, w - 170, 140 });

    XdrawCaption (g, XLabelText::XgetLabel (BluetoothTab::nameCaption), 75, 55);
    XdrawCaption (g, XLabelText::XgetLabel (BluetoothTab::modeCaption), 75, 80);
    XdrawCaption (g, XLabelText::XgetLabel (BluetoothTab::profileCaption), 75, 105);
    // Drawn just under the group box, which ends at 290, within the 310 pixels that
    // XactivateScreen sets.
    xdrawRefusals (g, 291);
}
