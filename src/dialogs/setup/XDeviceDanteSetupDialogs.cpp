/*
 * Runs two set-up dialogs for units with Dante, each a single object made on first request.
 * XDeviceWithDanteSetupDialog rebuilds its tabs for each unit and pairs the unit with a detail
 * device that its four Dante tabs work on; XDeviceForceDanteSetupDialog adds five fixed tabs once
 * and just binds them anew. In both, opening binds the unit first and shows the dialog afterwards,
 * and tab indexes are translated to screens by position, so the order in which tabs are added has
 * to match the lookup methods. Screens and scroll windows are static members that the constructors
 * build and the destructors delete.
 */
#include "dialogs/setup/XDeviceDanteSetupDialogs.h"

#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "dialogs/setup/XDanteDeviceSetupConfigScreen.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDanteDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupTabs.h"

XDeviceWithDanteSetupDialog* XDeviceWithDanteSetupDialog::C_Singleton = nullptr;
XDanteDeviceSetupGeneralScreen* XDeviceWithDanteSetupDialog::C_danteGeneralScreen = nullptr;
XScrollWindow* XDeviceWithDanteSetupDialog::C_danteGeneralScroll = nullptr;
XDanteDeviceSetupNetworkScreen* XDeviceWithDanteSetupDialog::C_danteNetworkScreen = nullptr;
XScrollWindow* XDeviceWithDanteSetupDialog::C_danteNetworkScroll = nullptr;
XDanteDeviceSetupConfigScreen* XDeviceWithDanteSetupDialog::C_danteConfigScreen = nullptr;
XScrollWindow* XDeviceWithDanteSetupDialog::C_danteConfigScroll = nullptr;
XDanteDeviceSetupChannelScreen* XDeviceWithDanteSetupDialog::C_danteChannelScreen = nullptr;
XScrollWindow* XDeviceWithDanteSetupDialog::C_danteChannelScroll = nullptr;

// These are separate objects from the other dialog's members of the same name, and the network
// screen here is of a different type.
XDeviceForceDanteSetupDialog* XDeviceForceDanteSetupDialog::C_Singleton = nullptr;
XDeviceSetupForceDanteNetworkScreen* XDeviceForceDanteSetupDialog::C_danteNetworkScreen = nullptr;
XScrollWindow* XDeviceForceDanteSetupDialog::C_danteNetworkScroll = nullptr;

namespace DanteUnitSetupTabs
{
    // Label rows.
    constexpr XLabelTextID danteTitle = 186, danteNetworkTitle = 187, danteConfigTitle = 354, danteChannelTitle = 190;

    /** The first tab index of the Dante tabs in the dialog with them. */
    constexpr int firstDanteTab = 4;
}

//==============================================================================
XDeviceWithDanteSetupDialog* XDeviceWithDanteSetupDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XDeviceWithDanteSetupDialog();

    return C_Singleton;
}

XDeviceWithDanteSetupDialog::XDeviceWithDanteSetupDialog()
{
    using D = XDeviceWithDanteSetupDialog;
    // Only the screens are built here. The tabs wait for XsetupDevice, because they depend on the
    // unit's model.
    XDeviceSetupTabs::buildDeviceScreens<D>();
    XDeviceSetupTabs::build (C_danteGeneralScreen, C_danteGeneralScroll);
    XDeviceSetupTabs::build (C_danteNetworkScreen, C_danteNetworkScroll);
    XDeviceSetupTabs::build (C_danteConfigScreen, C_danteConfigScroll);
    XDeviceSetupTabs::build (C_danteChannelScreen, C_danteChannelScroll);

    setTabBarDepth (25);
    // Triggers resized, which reads the static screens and scroll windows, so it has to follow the
    // builds.
    setBounds (0, 0, 600, 460);
}

XDeviceWithDanteSetupDialog::~XDeviceWithDanteSetupDialog()
{
    // Released while this class is still whole: virtual calls made from this body reach the
    // overrides here, which they would not from the base destructor.
    xreleaseDevice();
    // The tabs hold the scroll windows as content, so they go before the windows are deleted.
    clearTabs();

    XDeviceSetupTabs::deleteDeviceScreens<XDeviceWithDanteSetupDialog>();
    XdeleteScreen (C_danteGeneralScroll, C_danteGeneralScreen);
    XdeleteScreen (C_danteNetworkScroll, C_danteNetworkScreen);
    XdeleteScreen (C_danteConfigScroll, C_danteConfigScreen);
    XdeleteScreen (C_danteChannelScroll, C_danteChannelScreen);
    // Goes after the Dante screens, which work on it while they are bound. Does nothing if the
    // device is already gone.
    detailDevice.reset();

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDeviceWithDanteSetupDialog::XopenDeviceSetup (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    auto* dialog = XgetInstance();
    // Comes before showing, so the dialog opens with the tabs and screen of this unit rather than
    // those of the last one.
    dialog->XsetupDevice (unit);
    dialog->XshowDialog (XLabelText::XgetLabel (XDeviceSetupTabs::dialogTitle), true, true, 0);
}

void XDeviceWithDanteSetupDialog::XsetupDevice (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace DanteUnitSetupTabs;
    jassert (unit != nullptr);

    // Needed beside the assertion, which JUCE compiles out of release builds.
    if (unit == nullptr)
        return;

    xsetBoundDevice (unit);
    clearTabs(); // index -1: unbinds the previous tab's screen from the old unit or detail device
    fourthScreen = nullptr;

    // The old detail device goes; a Dante screen still bound to it unbinds itself.
    detailDevice = XDanteDeviceSetupDialog::XnewDetailDevice (unit);

    // The returned screen depends on the unit, so it is kept for XgetScreenOfTab to hand out
    // later.
    fourthScreen = XDeviceSetupTabs::addDeviceTabs<XDeviceWithDanteSetupDialog> (*this, *unit);
    // The Dante tabs have to follow the device tabs in this order, as XgetDanteScreenOfTab finds
    // them by position from index 4 on.
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (danteTitle), C_danteGeneralScroll);
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (danteNetworkTitle), C_danteNetworkScroll);
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (danteConfigTitle), C_danteConfigScroll);
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (danteChannelTitle), C_danteChannelScroll);

    // Waits until the tab list and fourthScreen are complete, since finding a tab's screen relies
    // on both.
    xactivateCurrentTab();
    // The dialog's own size has not changed, so JUCE would not lay out the new tabs by itself.
    resized();
}

void XDeviceWithDanteSetupDialog::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    // Notices also come from clearing and adding tabs. At the very first set-up clearTabs runs
    // with no detail device yet, and there is no screen to unbind.
    if (detailDevice == nullptr)
        return;

    XUnitSetupDialog::currentTabChanged (newCurrentTabIndex, newCurrentTabName);
}

XDeviceSetupScreen* XDeviceWithDanteSetupDialog::XgetScreenOfTab (int index) const
{
    return XDeviceSetupTabs::deviceScreenOfTab<XDeviceWithDanteSetupDialog> (index, fourthScreen);
}

XDanteDeviceSetupScreen* XDeviceWithDanteSetupDialog::XgetDanteScreenOfTab (int index) const
{
    // Index 5 gives 1, the network screen. Device tabs give negative values and, like the -1 of no
    // current tab, end in the default.
    switch (index - DanteUnitSetupTabs::firstDanteTab)
    {
        case 0: return C_danteGeneralScreen;
        case 1: return C_danteNetworkScreen;
        case 2: return C_danteConfigScreen;
        case 3: return C_danteChannelScreen;
        default: return nullptr;
    }
}

void XDeviceWithDanteSetupDialog::xactivateTab (int index)
{
    // The Dante tabs work on the detail device; the module's own operations are not offered.
    if (auto* dante = XgetDanteScreenOfTab (index))
    {
        // A Dante tab without its unit or detail device stays unbound; the return below still
        // keeps it away from the base class, which deals in device screens.
        if (physicalDevice != nullptr && detailDevice != nullptr)
            dante->XactivateScreen (detailDevice.get(), false);

        return;
    }

    XUnitSetupDialog::xactivateTab (index);
}

void XDeviceWithDanteSetupDialog::xdeactivateTab (int index)
{
    // Unlike activation this asks for no detail device, so a screen can let go whatever state the
    // dialog is in.
    if (auto* dante = XgetDanteScreenOfTab (index))
        dante->XdeActivateScreen();
    else
        XUnitSetupDialog::xdeactivateTab (index);
}

void XDeviceWithDanteSetupDialog::xunitReleased()
{
    // The detail device was made for this unit and goes with it. From then on currentTabChanged
    // ignores tab changes until the next set-up.
    detailDevice.reset();
}

juce::Array<XDeviceSetupScreen*> XDeviceWithDanteSetupDialog::xallScreens() const
{
    // The Dante screens are not added here; they are reached through XgetDanteScreenOfTab.
    return XDeviceSetupTabs::deviceScreens<XDeviceWithDanteSetupDialog>();
}

void XDeviceWithDanteSetupDialog::resized()
{
    auto layout = XDeviceSetupTabs::deviceLayout<XDeviceWithDanteSetupDialog>();
    // Each scroll window is paired with its own screen; a pair left out would get no layout from
    // this dialog.
    layout.insert (layout.end(), { { C_danteGeneralScroll, C_danteGeneralScreen }, { C_danteNetworkScroll, C_danteNetworkScreen },
                                   { C_danteConfigScroll, C_danteConfigScreen }, { C_danteChannelScroll, C_danteChannelScreen } });
    XlayoutSetupDialog (*this, doneButton, layout);
}

//==============================================================================
XDeviceForceDanteSetupDialog* XDeviceForceDanteSetupDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XDeviceForceDanteSetupDialog();

    return C_Singleton;
}

XDeviceForceDanteSetupDialog::XDeviceForceDanteSetupDialog()
{
    using namespace XDeviceSetupTabs;
    buildTabScreens<XDeviceForceDanteSetupDialog>();
    build (C_danteNetworkScreen, C_danteNetworkScroll);

    // Fixed tabs; no unit is bound yet, so their notices bind nothing.
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (generalTitle), C_generalScroll);
    // The positions count: this is index 1, card configuration 2, resources 3 and the Dante
    // network tab 4, as XgetScreenOfTab expects.
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (networkTitle), C_networkScroll);
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (cardConfigTitle), C_cardConfigScroll);
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (resourceTitle), C_resourceScroll);
    XDeviceSetupTabs::addTab (*this, XLabelText::XgetLabel (DanteUnitSetupTabs::danteNetworkTitle), C_danteNetworkScroll);

    setTabBarDepth (25);
    setBounds (0, 0, 600, 460);
}

XDeviceForceDanteSetupDialog::~XDeviceForceDanteSetupDialog()
{
    // Same order as in the other dialog: unit, tabs, then the screens the tabs show.
    xreleaseDevice();
    clearTabs();

    XDeviceSetupTabs::deleteTabScreens<XDeviceForceDanteSetupDialog>();
    XdeleteScreen (C_danteNetworkScroll, C_danteNetworkScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDeviceForceDanteSetupDialog::XopenDeviceSetup (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    auto* dialog = XgetInstance();
    dialog->XbindDevice (unit);
    dialog->XshowDialog (XLabelText::XgetLabel (XDeviceSetupTabs::dialogTitle), true, true, 0);
}

void XDeviceForceDanteSetupDialog::XbindDevice (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (unit != nullptr);

    if (unit == nullptr)
        return;

    // The tab left current at the last showing is bound first.
    xsetBoundDevice (unit);
    // No tabs are rebuilt, so the current index survives from the last showing and its screen has
    // to be given the new unit here.
    xactivateCurrentTab();
}

XDeviceSetupScreen* XDeviceForceDanteSetupDialog::XgetScreenOfTab (int index) const
{
    // Index 4 lies beyond the device tabs and is answered first. The resource screen is passed on
    // below as the fourth one, since in this dialog index 3 does not vary.
    if (index == 4)
        return C_danteNetworkScreen;

    return XDeviceSetupTabs::deviceScreenOfTab<XDeviceForceDanteSetupDialog> (index, C_resourceScreen);
}

juce::Array<XDeviceSetupScreen*> XDeviceForceDanteSetupDialog::xallScreens() const
{
    auto screens = XDeviceSetupTabs::tabScreens<XDeviceForceDanteSetupDialog>();
    // This Dante screen works on the unit itself, like the device screens, and so belongs in the
    // same list.
    screens.add (C_danteNetworkScreen);
    return screens;
}

void XDeviceForceDanteSetupDialog::resized()
{
    auto layout = XDeviceSetupTabs::tabLayout<XDeviceForceDanteSetupDialog>();
    layout.push_back ({ C_danteNetworkScroll, C_danteNetworkScreen });
    XlayoutSetupDialog (*this, doneButton, layout);
}
