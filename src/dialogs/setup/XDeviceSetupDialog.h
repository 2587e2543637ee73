#pragma once

#include "dialogs/setup/XDeviceTabScreens.h"
#include "dialogs/setup/XUnitSetupDialog.h"

/** The set-up dialog of a live unit of the maker: General, Network and Device Option
    Configuration, then one tab chosen by the unit's model (a wall plate's own tab, else
    Resource Usage). Only the screen of the current tab is bound to the unit; changing the tab
    moves the binding, Done or closing the window drops it. One dialog exists, built on first use
    and bound to a unit before each showing. Message thread only. */
class XDeviceSetupDialog : public XUnitSetupDialog,
                           public XDeviceModelTabScreens<XDeviceSetupDialog>
{
public:
    static XDeviceSetupDialog* XgetInstance();
    ~XDeviceSetupDialog() override;

    /** Opens the set-up dialog of a unit (the device-setup action of its tile): binds the dialog
        to it and shows it, returning at once. A null unit opens nothing. */
    static void XopenDeviceSetup (XPhysicalDevice* unit);

    /** Opens the set-up dialog that fits a unit of a Pelorand-family tile (its device-setup
        action): a Dante unit gets the Dante device set-up dialog; a unit of the maker with its
        Dante module attached the dialog with the Dante tabs; one whose model has Dante but whose
        module was not found the dialog that loads the module's addresses; any other unit of the
        maker the plain one. Any other unit, or none, opens nothing. */
    static void XopenMakerUnitSetup (XPhysicalDevice* unit);

    /** Binds the dialog to a unit (not null), rebuilds its tabs for the unit's model and binds
        the first tab's screen. */
    void XsetupDevice (XPhysicalDevice* unit);

    void resized() override;

    /** The screen of a tab index (0 general, 1 network, 2 card configuration, 3 the model's
        tab); null for an index that names none. */
    XDeviceSetupScreen* XgetScreenOfTab (int index) const override;

    XDeviceSetupScreen* fourthScreen = nullptr; // not owned

    static XDeviceSetupDialog* C_Singleton;

private:
    XDeviceSetupDialog();

    juce::Array<XDeviceSetupScreen*> xallScreens() const override;
};
