/*
 * Keeps one dialog and fits it to a unit before it is shown. XopenMakerUnitSetup picks a dialog by
 * the unit's type and the state of its Dante module, and ends in XopenDeviceSetup when the plain
 * one fits. That method has XsetupDevice bind the unit and rebuild the tabs, then shows the
 * dialog. The screens are built and deleted through XDeviceSetupTabs, so rebuilding the tabs
 * reuses them.
 */
#include "dialogs/setup/XDeviceSetupDialog.h"

#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceDanteSetupDialogs.h"
#include "dialogs/setup/XDeviceSetupTabs.h"
#include "net/units/XPelorandPhysicalDevices.h"

XDeviceSetupDialog* XDeviceSetupDialog::C_Singleton = nullptr;

//==============================================================================
XDeviceSetupDialog* XDeviceSetupDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XDeviceSetupDialog();

    return C_Singleton;
}

XDeviceSetupDialog::XDeviceSetupDialog()
{
    XDeviceSetupTabs::buildDeviceScreens<XDeviceSetupDialog>();
    setTabBarDepth (25);
    setBounds (0, 0, 600, 460);
}

XDeviceSetupDialog::~XDeviceSetupDialog()
{
    // The order matters: the unit is let go while the screens exist, and the tabs are cleared
    // before the screens they show are deleted.
    xreleaseDevice();
    clearTabs();
    XDeviceSetupTabs::deleteDeviceScreens<XDeviceSetupDialog>();

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDeviceSetupDialog::XopenDeviceSetup (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    auto* dialog = XgetInstance();
    dialog->XsetupDevice (unit);
    dialog->XshowDialog (XLabelText::XgetLabel (XDeviceSetupTabs::dialogTitle), true, true, 0);
}

void XDeviceSetupDialog::XopenMakerUnitSetup (XPhysicalDevice* unit)
{
    // Tested first, because a Dante unit has its own dialog and needs none of the module checks
    // below.
    if (dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr)
    {
        XDanteDeviceSetupDialog::XopenDeviceSetup (unit);
        return;
    }

    if (dynamic_cast<XPelorandPhysicalDevice*> (unit) == nullptr)
        return;

    // A unit whose Dante module was found gets the Dante tabs; one whose model has Dante but
    // whose module was not found can still have the module's addresses loaded.
    if (unit->XgetDanteAuxDeviceProxy() != nullptr)
        XDeviceWithDanteSetupDialog::XopenDeviceSetup (unit);
    else if (XPelorandPhysicalDevice::XisDanteDefined (unit->XgetDeviceProxy()))
        XDeviceForceDanteSetupDialog::XopenDeviceSetup (unit);
    else
        XopenDeviceSetup (unit);
}

void XDeviceSetupDialog::XsetupDevice (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (unit != nullptr);

    // jassert does nothing in a release build, so null still has to be turned away here.
    if (unit == nullptr)
        return;

    // A unit left bound by an earlier showing is let go before the tabs are rebuilt.
    xsetBoundDevice (unit);
    clearTabs(); // index -1: unbinds the previous tab's screen
    // Kept because the fourth tab's screen depends on the model; XgetScreenOfTab needs it to match
    // an index to a screen.
    fourthScreen = XDeviceSetupTabs::addDeviceTabs<XDeviceSetupDialog> (*this, *unit);

    // The layout is redone by hand, since the tabs have changed while the dialog's size may not
    // have.
    xactivateCurrentTab();
    resized();
}

XDeviceSetupScreen* XDeviceSetupDialog::XgetScreenOfTab (int index) const
{
    return XDeviceSetupTabs::deviceScreenOfTab<XDeviceSetupDialog> (index, fourthScreen);
}

juce::Array<XDeviceSetupScreen*> XDeviceSetupDialog::xallScreens() const
{
    return XDeviceSetupTabs::deviceScreens<XDeviceSetupDialog>();
}

void XDeviceSetupDialog::resized()
{
    XlayoutSetupDialog (*this, doneButton, XDeviceSetupTabs::deviceLayout<XDeviceSetupDialog>());
}
