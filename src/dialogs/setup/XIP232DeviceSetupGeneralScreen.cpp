#include "dialogs/setup/XIP232DeviceSetupGeneralScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDeviceID.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "services/XLabelText.h"
#include "services/XUtility.h"

namespace IP232GeneralTab
{
    // Label rows.
    constexpr int nameTitle = 131, identityTitle = 196, nameCaption = 188, macCaption = 21, modelCaption = 23, versionCaption = 192,
                  modify = 220, cancel = 80;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
}

XIP232DeviceSetupGeneralScreen::XIP232DeviceSetupGeneralScreen()
    : nameEdit (*this, nameField, modifyButton, cancelButton, [this] { return xstoredName(); }, [this] { return xcheckNewName(); })
{
    using namespace IP232GeneralTab;
    nameField.setFont (XLookAndFeel::C_fontSizeLarge);
    nameField.setMultiLine (false);
    nameField.addListener (this);

    cancelButton.setButtonText (label (cancel));
    modifyButton.setButtonText (label (modify));
    cancelButton.addListener (this);
    modifyButton.addListener (this);
}

juce::String XIP232DeviceSetupGeneralScreen::xstoredName() const
{
    return XPhysicalDevice::XreadIdentity<XDeviceID> (xboundProxy(), juce::String(), [] (const XDeviceID& r) { return r.deviceName; });
}

void XIP232DeviceSetupGeneralScreen::XactivateScreen (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Only remembered: the tab reads the unit when painted and listens to nothing of it.
    XDeviceSetupScreen::XdeActivateScreen();
    physicalDevice = unit;
    nameGroupShown = identityGroupShown = unit != nullptr;
    nameEdit.editing = false;

    if (unit != nullptr)
    {
        nameGroupTop = 10;
        addAndMakeVisible (nameField);
        nameField.setText (xstoredName(), juce::sendNotification);
        nameField.setEnabled (false);
        nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
        addAndMakeVisible (modifyButton);
        modifyButton.setButtonText (IP232GeneralTab::label (IP232GeneralTab::modify));
        modifyButton.setEnabled (xisBoundDeviceOnline());
        removeChildComponent (&cancelButton);
        identityGroupTop = 75;
        setBounds (0, 0, getWidth(), 190);
    }
    else
    {
        removeChildComponent (&nameField);
        nameField.setVisible (false);
        removeChildComponent (&modifyButton);
        modifyButton.setEnabled (false);
        removeChildComponent (&cancelButton);
        identityGroupTop = 10;
        setBounds (0, 0, getWidth(), 125);
    }

    resized();
    repaint();
}

void XIP232DeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    nameEdit.XbuttonClicked (button);
}

void XIP232DeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor&)
{
    nameEdit.XreturnKeyPressed();
}

void XIP232DeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    nameEdit.XescapeKeyPressed();
}

bool XIP232DeviceSetupGeneralScreen::xcheckNewName()
{
    return dynamic_cast<XIP232PhysicalDevice*> (physicalDevice) != nullptr && XconfirmNewDeviceName (xstoredName(), nameField);
}

//==============================================================================
void XIP232DeviceSetupGeneralScreen::resized()
{
    if (! nameGroupShown)
        return;

    const int w = getWidth(), t = nameGroupTop;
    nameField.setBounds (195, t + 20, w - 370, 20);
    modifyButton.setBounds (w - 170, t + 20, 50, 25);
    cancelButton.setBounds (w - 120, t + 20, 50, 25);
}

void XIP232DeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    using namespace IP232GeneralTab;
    XfillBackground (g, g.getClipBounds());

    const int w = getWidth(), n = nameGroupTop, i = identityGroupTop;

    if (nameGroupShown)
    {
        XdrawGroupBox (g, w, n, 55, label (nameTitle));
        XdrawCaption (g, label (nameCaption), 75, n + 20);
    }

    if (! identityGroupShown)
        return;

    XdrawGroupBox (g, w, i, 105, label (identityTitle));
    XdrawCaption (g, label (macCaption), 75, i + 20);
    XdrawCaption (g, label (modelCaption), 75, i + 45);
    XdrawCaption (g, label (versionCaption), 75, i + 70);

    if (physicalDevice == nullptr)
        return;

    auto* proxy = xboundProxy();
    const auto mac = proxy != nullptr ? proxy->XgetDeviceMacAddress() : std::nullopt;
    const auto model = XPhysicalDevice::XreadIdentity<XDeviceID> (proxy, juce::String(), [] (const XDeviceID& r) { return r.deviceModelName; });

    XdrawCaption (g, mac.has_value() ? XUtility::XconvertMacAddressToString (mac->data()) : juce::String(), 195, i + 20, w - 265);
    XdrawCaption (g, model, 195, i + 45, w - 265);
    XdrawCaption (g, physicalDevice->XgetDeviceFullVersionString(), 195, i + 70, w - 265);
}
