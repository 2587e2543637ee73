#include "dialogs/setup/XIP232DeviceSetupDialog.h"

#include "dialogs/setup/XIP232DeviceSetupGeneralScreen.h"
#include "dialogs/setup/XIP232DeviceSetupNetworkScreen.h"
#include "dialogs/setup/XIP232DeviceSetupSerialScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XScrollWindow.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "services/XLabelText.h"

XIP232DeviceSetupDialog* XIP232DeviceSetupDialog::C_Singleton = nullptr;
XIP232DeviceSetupGeneralScreen* XIP232DeviceSetupDialog::C_generalScreen = nullptr;
XScrollWindow* XIP232DeviceSetupDialog::C_generalScroll = nullptr;
XIP232DeviceSetupNetworkScreen* XIP232DeviceSetupDialog::C_networkScreen = nullptr;
XScrollWindow* XIP232DeviceSetupDialog::C_networkScroll = nullptr;
XIP232DeviceSetupSerialScreen* XIP232DeviceSetupDialog::C_serialScreen = nullptr;
XScrollWindow* XIP232DeviceSetupDialog::C_serialScroll = nullptr;

namespace IP232SetupTabs
{
    // Label rows.
    constexpr XLabelTextID generalTitle = 214, networkTitle = 215, serialTitle = 605, dialogTitle = 216;

    template <typename Screen>
    void build (Screen*& screen, XScrollWindow*& scroll)
    {
        screen = new Screen();
        scroll = new XScrollWindow();
        scroll->setViewedComponent (screen, false);
    }
}

XIP232DeviceSetupDialog::XIP232DeviceSetupDialog()
{
    using namespace IP232SetupTabs;
    build (C_generalScreen, C_generalScroll);
    build (C_networkScreen, C_networkScroll);
    build (C_serialScreen, C_serialScroll);

    // No unit yet: the first tab's notice binds nothing.
    const auto colour = XGUIConstant::C_dialogScreenBackgroundColour;
    addTab (XLabelText::XgetLabel (generalTitle), colour, C_generalScroll, false);
    addTab (XLabelText::XgetLabel (networkTitle), colour, C_networkScroll, false);
    addTab (XLabelText::XgetLabel (serialTitle), colour, C_serialScroll, false);

    setTabBarDepth (25);
    setBounds (0, 0, 600, 500);
}

XIP232DeviceSetupDialog::~XIP232DeviceSetupDialog()
{
    xreleaseDevice();
    clearTabs();

    XdeleteScreen (C_generalScroll, C_generalScreen);
    XdeleteScreen (C_networkScroll, C_networkScreen);
    XdeleteScreen (C_serialScroll, C_serialScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

XIP232DeviceSetupDialog* XIP232DeviceSetupDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XIP232DeviceSetupDialog();

    return C_Singleton;
}

void XIP232DeviceSetupDialog::XopenDeviceSetup (XPhysicalDevice* unit)
{
    auto* dialog = XgetInstance();
    dialog->XsetPhysicalDevice (unit);
    dialog->XshowDialog (XLabelText::XgetLabel (IP232SetupTabs::dialogTitle), true, true, 0);
}

void XIP232DeviceSetupDialog::XsetPhysicalDevice (XPhysicalDevice* unit)
{
    // A screen still bound to an earlier box lets it go first.
    if (auto* screen = XgetScreenOfTab (previousTabIndex); screen != nullptr && screen->XgetBoundDevice() != nullptr)
        screen->XdeActivateScreen();

    xsetBoundDevice (dynamic_cast<XIP232PhysicalDevice*> (unit));

    if (physicalDevice != nullptr)
        xactivateCurrentTab();
}

XDeviceSetupScreen* XIP232DeviceSetupDialog::XgetScreenOfTab (int index) const
{
    switch (index)
    {
        case 0: return C_generalScreen;
        case 1: return C_networkScreen;
        case 2: return C_serialScreen;
        default: return nullptr;
    }
}

juce::Array<XDeviceSetupScreen*> XIP232DeviceSetupDialog::xallScreens() const
{
    return { C_generalScreen, C_networkScreen, C_serialScreen };
}

void XIP232DeviceSetupDialog::resized()
{
    XlayoutSetupDialog (*this, doneButton,
                        { { C_generalScroll, C_generalScreen }, { C_networkScroll, C_networkScreen }, { C_serialScroll, C_serialScreen } });
}
