#pragma once

#include "dialogs/XBaseDialog.h"
#include "net/units/QueltoPhysicalDevice.h"

class XPelorandDeviceProxy;
class XPelorandPhysicalDevice;

/** Follows a firmware operation that runs over a unit's USB serial line (a recovery, a diagnostic
    firmware load, a BIOS update of one board, a boot into recovery or diagnostic mode): the
    operation's title, the unit's status text and progress, and one button that asks before
    aborting while the operation runs and closes the dialog once it has ended. Progress arrives
    only as the unit's USB status events, on the message thread. */
class XZidadidDeviceUSBUpgradeDialog : public XBaseDialog,
                                       public XPhysicalDeviceStatusListener,
                                       public juce::Component,
                                       public juce::Button::Listener
{
public:
    static XZidadidDeviceUSBUpgradeDialog* XgetInstance();
    ~XZidadidDeviceUSBUpgradeDialog() override;

    /** Follows the unit (null follows none) through the operation of the given type. */
    static void XsetupDialog (XPelorandPhysicalDevice* device, int type);

    /** Pulls progress and status from the unit's proxy; tells the result when finished or
        failed is set. */
    void XdeviceUSBStatusChangedHandler (XComponent* source, bool finished, bool failed) override;

    /** The unit going away is forgotten, so nothing reaches it afterwards. */
    void XdeviceDestroyedHandler (XComponent* source) override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The title of an operation type, and the message told when it succeeded. */
    static juce::String XoperationTitle (int type);
    static juce::String XsuccessMessage (int type);

    XPelorandPhysicalDevice* physicalDevice = nullptr; // not owned
    int recoveryType = 0;
    double progress = 0.0;
    juce::Label titleLabel, statusLabel;
    juce::ProgressBar progressBar { progress };
    juce::TextButton actionButton;

    static XZidadidDeviceUSBUpgradeDialog* C_Singleton;

private:
    XZidadidDeviceUSBUpgradeDialog();

    XPelorandDeviceProxy* xgetPelorandProxy() const;
    void xforgetDevice();
};
