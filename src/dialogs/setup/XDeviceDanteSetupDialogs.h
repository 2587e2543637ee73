#pragma once

#include "dialogs/setup/XDeviceTabScreens.h"
#include "dialogs/setup/XUnitSetupDialog.h"

#include <memory>

class XDanteConnectionDetailDevice;
class XDanteDeviceSetupScreen;
class XDanteDeviceSetupGeneralScreen;
class XDanteDeviceSetupNetworkScreen;
class XDanteDeviceSetupConfigScreen;
class XDanteDeviceSetupChannelScreen;
class XDeviceSetupForceDanteNetworkScreen;

/** The set-up dialog of a unit of the maker whose Dante module is attached to it: the plain
    dialog's device tabs, then "Dante", "Dante Network Setup", "Dante Config" and "Dante Channel
    Setup", which work on a Dante detail device the dialog makes for the unit at each showing (the
    module's operations of its own, renaming and the Dante reset, are not offered). Only the
    current tab's screen is bound. One dialog exists, built on first use. Message thread only. */
class XDeviceWithDanteSetupDialog : public XUnitSetupDialog,
                                    public XDeviceModelTabScreens<XDeviceWithDanteSetupDialog>
{
public:
    static XDeviceWithDanteSetupDialog* XgetInstance();
    ~XDeviceWithDanteSetupDialog() override;

    /** Binds the dialog to the unit and shows it, returning at once; nothing for no unit. */
    static void XopenDeviceSetup (XPhysicalDevice* unit);

    /** Binds the dialog to a unit (not null): a new detail device of the unit replaces the one
        held so far, the tabs are rebuilt for the unit's model and the first tab's screen bound. */
    void XsetupDevice (XPhysicalDevice* unit);

    /** Tabs change only while both the unit and its detail device are there. */
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void resized() override;

    /** The device screen of tab indexes 0 to 3; null for the Dante tabs and others. */
    XDeviceSetupScreen* XgetScreenOfTab (int index) const override;

    /** The Dante screen of tab indexes 4 to 7; null for others. */
    XDanteDeviceSetupScreen* XgetDanteScreenOfTab (int index) const;

    std::unique_ptr<XDanteConnectionDetailDevice> detailDevice;
    XDeviceSetupScreen* fourthScreen = nullptr; // not owned

    static XDeviceWithDanteSetupDialog* C_Singleton;
    static XDanteDeviceSetupGeneralScreen* C_danteGeneralScreen;
    static XScrollWindow* C_danteGeneralScroll;
    static XDanteDeviceSetupNetworkScreen* C_danteNetworkScreen;
    static XScrollWindow* C_danteNetworkScroll;
    static XDanteDeviceSetupConfigScreen* C_danteConfigScreen;
    static XScrollWindow* C_danteConfigScroll;
    static XDanteDeviceSetupChannelScreen* C_danteChannelScreen;
    static XScrollWindow* C_danteChannelScroll;

protected:
    void xactivateTab (int index) override;
    void xdeactivateTab (int index) override;
    void xunitReleased() override;

private:
    XDeviceWithDanteSetupDialog();

    juce::Array<XDeviceSetupScreen*> xallScreens() const override;
};

/** The set-up dialog of a unit of the maker whose model has Dante but whose Dante module was not
    found on the network: General, Network, Device Option Configuration, Resource Usage and a
    "Dante Network Setup" tab that loads the module's addresses through the unit itself. Its tabs
    are fixed: the tab left current is current again at the next showing. One dialog exists,
    built on first use. Message thread only. */
class XDeviceForceDanteSetupDialog : public XUnitSetupDialog,
                                     public XDeviceTabScreens<XDeviceForceDanteSetupDialog>
{
public:
    static XDeviceForceDanteSetupDialog* XgetInstance();
    ~XDeviceForceDanteSetupDialog() override;

    /** Binds the dialog to the unit and shows it, returning at once; nothing for no unit. */
    static void XopenDeviceSetup (XPhysicalDevice* unit);

    /** Binds the dialog to a unit (not null) and the current tab's screen to it. */
    void XbindDevice (XPhysicalDevice* unit);

    void resized() override;
    XDeviceSetupScreen* XgetScreenOfTab (int index) const override;

    static XDeviceForceDanteSetupDialog* C_Singleton;
    static XDeviceSetupForceDanteNetworkScreen* C_danteNetworkScreen;
    static XScrollWindow* C_danteNetworkScroll;

private:
    XDeviceForceDanteSetupDialog();

    juce::Array<XDeviceSetupScreen*> xallScreens() const override;
};
