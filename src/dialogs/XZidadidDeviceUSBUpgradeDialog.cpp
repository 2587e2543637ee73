#include "dialogs/XZidadidDeviceUSBUpgradeDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"

namespace USBUpgradeText
{
    constexpr XLabelTextID usbFirmwareRecovery = 678, usbBIOSUpdate = 975;
    constexpr int abortQuestion = 246, recoverySucceeded = 255, failed = 256, succeeded = 319, firstHalfSucceeded = 320,
                  recoveryBooted = 332, diagnosticStarted = 334;
    constexpr int none = -1;

    /** One operation: its title (a fixed prefix and a label row) and its success message (a
        fixed prefix and a message row). Board and product prefixes are not translated. */
    struct Operation
    {
        const char* titlePrefix;
        XLabelTextID titleRow;
        const char* successPrefix;
        int successRow;
    };

    constexpr Operation operations[] = {
        { "", usbFirmwareRecovery, "", recoverySucceeded },
        { "Pelorand Diagnostic firmware ", none, "Pelorand Diagnostic ", succeeded },
        { "Varnel Main Board ", usbBIOSUpdate, "Varnel Main Board ", succeeded },
        { "Varnel CPU Board ", usbFirmwareRecovery, "", firstHalfSucceeded },
        { "Varnel I/O Board ", usbBIOSUpdate, "Varnel I/O Board ", succeeded },
        { "Varnel FR Front Panel ", usbBIOSUpdate, "Varnel FR Front Panel ", succeeded },
        { "Booting recovery mode", none, "Recovery boot ", recoveryBooted },
        { "Booting (Quick Test) diagnostic mode", none, "Quick Diagnostic boot ", diagnosticStarted },
        { "Booting (Full Test) diagnostic mode", none, "Full Diagnostic boot ", diagnosticStarted },
        { "Dorve ", usbBIOSUpdate, "Dorve ", succeeded },
        { "Vyn BT ", usbBIOSUpdate, "Vyn BT ", succeeded },
        { "Vyn USB ", usbBIOSUpdate, "Vyn USB ", succeeded },
        { "Vyn XLR ", usbBIOSUpdate, "Vyn XLR ", succeeded },
        { "Mirel Amp ", usbBIOSUpdate, "Mirel Amp ", succeeded },
    };

    constexpr Operation unknownOperation { "Unknown component", none, "Unknown Component ", diagnosticStarted };

    const Operation& operation (int type)
    {
        return type >= 0 && type < (int) std::size (operations) ? operations[type] : unknownOperation;
    }
}

XZidadidDeviceUSBUpgradeDialog* XZidadidDeviceUSBUpgradeDialog::C_Singleton = nullptr;

//==============================================================================
XZidadidDeviceUSBUpgradeDialog* XZidadidDeviceUSBUpgradeDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidDeviceUSBUpgradeDialog();

    return C_Singleton;
}

XZidadidDeviceUSBUpgradeDialog::XZidadidDeviceUSBUpgradeDialog()
{
    titleLabel.setFont (XLookAndFeel::C_fontSizeTitle);
    titleLabel.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
    statusLabel.setFont (XLookAndFeel::C_fontSizeTitle);
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::red);

    for (auto* label : { &titleLabel, &statusLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::grey);
    addAndMakeVisible (progressBar);

    actionButton.setButtonText (XDialogText::label (XDialogText::ok));
    actionButton.addListener (this);
    addAndMakeVisible (actionButton);

    setSize (500, 250);
}

XZidadidDeviceUSBUpgradeDialog::~XZidadidDeviceUSBUpgradeDialog()
{
    xforgetDevice();

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidDeviceUSBUpgradeDialog::XsetupDialog (XPelorandPhysicalDevice* device, int type)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* dialog = XgetInstance();
    dialog->xforgetDevice();
    dialog->physicalDevice = device;
    dialog->recoveryType = type;

    if (device != nullptr)
    {
        device->statusListeners.addIfNotAlreadyThere (dialog);
        dialog->XdeviceUSBStatusChangedHandler (device, false, false);
    }

    dialog->titleLabel.setText (XoperationTitle (type), juce::dontSendNotification);
}

juce::String XZidadidDeviceUSBUpgradeDialog::XoperationTitle (int type)
{
    const auto& operation = USBUpgradeText::operation (type);
    juce::String title (operation.titlePrefix);

    if (operation.titleRow != USBUpgradeText::none)
        title << XLabelText::XgetLabel (operation.titleRow);

    return title;
}

juce::String XZidadidDeviceUSBUpgradeDialog::XsuccessMessage (int type)
{
    const auto& operation = USBUpgradeText::operation (type);
    return juce::String (operation.successPrefix) + XLiteral::XgetLiteral (operation.successRow);
}

XPelorandDeviceProxy* XZidadidDeviceUSBUpgradeDialog::xgetPelorandProxy() const
{
    return physicalDevice != nullptr ? dynamic_cast<XPelorandDeviceProxy*> (physicalDevice->XgetDeviceProxy()) : nullptr;
}

void XZidadidDeviceUSBUpgradeDialog::xforgetDevice()
{
    if (physicalDevice != nullptr)
        physicalDevice->statusListeners.removeAllInstancesOf (this);

    physicalDevice = nullptr;
}

void XZidadidDeviceUSBUpgradeDialog::XdeviceUSBStatusChangedHandler (XComponent*, bool finished, bool failed)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (physicalDevice != nullptr)
    {
        juce::String status;

        if (auto* proxy = xgetPelorandProxy())
        {
            const juce::ScopedLock lock (proxy->usbLock);
            progress = proxy->usbProgressFraction;
            status = proxy->usbProgressText;
        }
        else
        {
            progress = 0.0;
        }

        statusLabel.setText (status, juce::dontSendNotification);
        const auto& caption = XDialogText::label (finished || failed ? XDialogText::ok : XDialogText::cancel);

        if (actionButton.getButtonText() != caption)
        {
            actionButton.setButtonText (caption);
            actionButton.repaint();
        }
    }

    if (finished)
        XMessageBox::XshowInfoMessage (XsuccessMessage (recoveryType));
    else if (failed)
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (USBUpgradeText::failed));
}

void XZidadidDeviceUSBUpgradeDialog::XdeviceDestroyedHandler (XComponent* source)
{
    if (physicalDevice != nullptr && source == static_cast<XComponent*> (physicalDevice))
        xforgetDevice();
}

void XZidadidDeviceUSBUpgradeDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    titleLabel.setBounds (70, 20, w - 144, 20);
    statusLabel.setBounds (70, 70, w - 144, 20);
    progressBar.setBounds (70, 95, w - 144, 20);
    actionButton.setBounds ((w - 74) / 2, h - 44, 70, 30);
}

void XZidadidDeviceUSBUpgradeDialog::buttonClicked (juce::Button* button)
{
    if (button != &actionButton)
        return;

    if (auto* proxy = xgetPelorandProxy(); proxy != nullptr && proxy->usbUpgradeRunning)
    {
        // The box runs a modal loop: the unit may go meanwhile, so its proxy is looked up again.
        if (XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (USBUpgradeText::abortQuestion)))
            if (auto* stillRunning = xgetPelorandProxy(); stillRunning != nullptr && stillRunning->usbUpgradeRunning)
                stillRunning->usbAbortRequest = true;

        return; // the proxy's failed or finished event follows
    }

    xforgetDevice();
    XexitDialog (0);
}
