#pragma once

#include "dialogs/setup/XUnitSetupDialog.h"

class XIP232DeviceSetupGeneralScreen;
class XIP232DeviceSetupNetworkScreen;
class XIP232DeviceSetupSerialScreen;

/** The set-up dialog of an IP-to-serial box: "General", "Network" and "Serial Interface". The
    tabs are fixed: the tab left current is current again at the next showing, for any box. One
    dialog exists, built on first use. Message thread only. */
class XIP232DeviceSetupDialog : public XUnitSetupDialog
{
public:
    XIP232DeviceSetupDialog();
    ~XIP232DeviceSetupDialog() override;

    /** The dialog, built on first use. */
    static XIP232DeviceSetupDialog* XgetInstance();

    /** Opens the dialog for a tile's unit (its "Device Setup..."): binds it and shows it,
        returning at once. A unit that is not an IP-to-serial box is not bound: the dialog shows
        with no screen bound. */
    static void XopenDeviceSetup (XPhysicalDevice* unit);

    /** Binds the dialog to the unit when it is an IP-to-serial box (else to none) and binds the
        current tab's screen to it. */
    void XsetPhysicalDevice (XPhysicalDevice* unit);

    XDeviceSetupScreen* XgetScreenOfTab (int index) const override;
    void resized() override;

    static XIP232DeviceSetupDialog* C_Singleton;
    static XIP232DeviceSetupGeneralScreen* C_generalScreen;
    static XScrollWindow* C_generalScroll;
    static XIP232DeviceSetupNetworkScreen* C_networkScreen;
    static XScrollWindow* C_networkScroll;
    static XIP232DeviceSetupSerialScreen* C_serialScreen;
    static XScrollWindow* C_serialScroll;

private:
    juce::Array<XDeviceSetupScreen*> xallScreens() const override;
};
