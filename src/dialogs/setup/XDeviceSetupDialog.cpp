#include "dialogs/setup/XDeviceSetupDialog.h"

#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupBluetoothScreen.h"
#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDeviceSetupMirelAmpScreen.h"
#include "dialogs/setup/XDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupResourceScreen.h"
#include "dialogs/setup/XDeviceSetupUSBScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XScrollWindow.h"
#include "ids/XDeviceID.h"

#include <array>

XDeviceSetupDialog* XDeviceSetupDialog::C_Singleton = nullptr;
XDeviceSetupGeneralScreen* XDeviceSetupDialog::C_generalScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_generalScroll = nullptr;
XDeviceSetupNetworkScreen* XDeviceSetupDialog::C_networkScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_networkScroll = nullptr;
XDeviceSetupCardConfigScreen* XDeviceSetupDialog::C_cardConfigScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_cardConfigScroll = nullptr;
XDeviceSetupResourceScreen* XDeviceSetupDialog::C_resourceScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_resourceScroll = nullptr;
XDeviceSetupBluetoothScreen* XDeviceSetupDialog::C_bluetoothScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_bluetoothScroll = nullptr;
XDeviceSetupUSBScreen* XDeviceSetupDialog::C_usbScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_usbScroll = nullptr;
XDeviceSetupMirelAmpScreen* XDeviceSetupDialog::C_mirelAmpScreen = nullptr;
XScrollWindow* XDeviceSetupDialog::C_mirelAmpScroll = nullptr;

namespace DeviceSetupTabs
{
    constexpr XLabelTextID generalTitle = 214, networkTitle = 215, cardConfigTitle = 674, resourceTitle = 102,
                           bluetoothTitle = 962, dialogTitle = 216;

    /** One tab of the dialog: its screen and scroll window statics. */
    struct TabStatics
    {
        XDeviceSetupScreen* screen;
        XScrollWindow* scroll;
    };

    /** Every screen with its scroll window, in the order they are built. */
    std::array<TabStatics, 7> allTabs()
    {
        using D = XDeviceSetupDialog;
        return { { { D::C_generalScreen, D::C_generalScroll }, { D::C_networkScreen, D::C_networkScroll },
                   { D::C_cardConfigScreen, D::C_cardConfigScroll }, { D::C_resourceScreen, D::C_resourceScroll },
                   { D::C_bluetoothScreen, D::C_bluetoothScroll }, { D::C_usbScreen, D::C_usbScroll },
                   { D::C_mirelAmpScreen, D::C_mirelAmpScroll } } };
    }

    /** The model's fourth tab: its title, screen and scroll window. */
    struct ModelTab
    {
        juce::String title;
        XDeviceSetupScreen* screen;
        XScrollWindow* scroll;
    };

    ModelTab modelTabOf (const juce::String& modelName)
    {
        using D = XDeviceSetupDialog;

        // Exact, case-sensitive: first match wins; every other model gets Resource Usage.
        if (modelName == D::C_bluetoothPlateModel)
            return { XLabelText::XgetLabel (bluetoothTitle), D::C_bluetoothScreen, D::C_bluetoothScroll };

        if (modelName == D::C_usbPlateModel)
            return { "USB Config", D::C_usbScreen, D::C_usbScroll };

        if (modelName == D::C_mirelAmpPlateModel)
            return { "Amp Config", D::C_mirelAmpScreen, D::C_mirelAmpScroll };

        return { XLabelText::XgetLabel (resourceTitle), D::C_resourceScreen, D::C_resourceScroll };
    }

    template <typename Screen>
    void build (Screen*& screen, XScrollWindow*& scroll)
    {
        screen = new Screen();
        scroll = new XScrollWindow();
        scroll->setViewedComponent (screen, false);
    }
}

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
    using namespace DeviceSetupTabs;
    build (C_generalScreen, C_generalScroll);
    build (C_networkScreen, C_networkScroll);
    build (C_cardConfigScreen, C_cardConfigScroll);
    build (C_resourceScreen, C_resourceScroll);
    build (C_bluetoothScreen, C_bluetoothScroll);
    build (C_usbScreen, C_usbScroll);
    build (C_mirelAmpScreen, C_mirelAmpScroll);

    setTabBarDepth (25);
    setBounds (0, 0, 600, 460);
}

XDeviceSetupDialog::~XDeviceSetupDialog()
{
    xreleaseDevice();
    clearTabs();

    XdeleteScreen (C_generalScroll, C_generalScreen);
    XdeleteScreen (C_networkScroll, C_networkScreen);
    XdeleteScreen (C_cardConfigScroll, C_cardConfigScreen);
    XdeleteScreen (C_resourceScroll, C_resourceScreen);
    XdeleteScreen (C_bluetoothScroll, C_bluetoothScreen);
    XdeleteScreen (C_usbScroll, C_usbScreen);
    XdeleteScreen (C_mirelAmpScroll, C_mirelAmpScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDeviceSetupDialog::XopenDeviceSetup (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    auto* dialog = XgetInstance();
    dialog->XsetupDevice (unit);
    dialog->XshowDialog (XLabelText::XgetLabel (DeviceSetupTabs::dialogTitle), true, true, 0);
}

void XDeviceSetupDialog::XopenMakerUnitSetup (XPhysicalDevice* unit)
{
    if (dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr)
        XDanteDeviceSetupDialog::XopenDeviceSetup (unit);
    else
        XopenDeviceSetup (unit);
}

void XDeviceSetupDialog::XsetupDevice (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (unit != nullptr);

    if (unit == nullptr)
        return;

    // A unit left bound by an earlier showing is let go before the tabs are rebuilt.
    xsetBoundDevice (unit);
    clearTabs(); // index -1: unbinds the previous tab's screen
    fourthScreen = nullptr;

    const auto colour = XGUIConstant::C_dialogScreenBackgroundColour;
    addTab (XLabelText::XgetLabel (DeviceSetupTabs::generalTitle), colour, C_generalScroll, false);
    addTab (XLabelText::XgetLabel (DeviceSetupTabs::networkTitle), colour, C_networkScroll, false);
    addTab (XLabelText::XgetLabel (DeviceSetupTabs::cardConfigTitle), colour, C_cardConfigScroll, false);

    const auto modelName = XPhysicalDevice::XreadIdentity<XDeviceID> (unit->XgetDeviceProxy(), juce::String(),
                                                                      [] (const XDeviceID& record) { return record.deviceModelName; });
    const auto modelTab = DeviceSetupTabs::modelTabOf (modelName);
    addTab (modelTab.title, colour, modelTab.scroll, false);
    fourthScreen = modelTab.screen;

    xactivateCurrentTab();
    resized();
}

XDeviceSetupScreen* XDeviceSetupDialog::XgetScreenOfTab (int index) const
{
    switch (index)
    {
        case 0: return C_generalScreen;
        case 1: return C_networkScreen;
        case 2: return C_cardConfigScreen;
        case 3: return fourthScreen;
        default: return nullptr;
    }
}

juce::Array<XDeviceSetupScreen*> XDeviceSetupDialog::xallScreens() const
{
    juce::Array<XDeviceSetupScreen*> screens;

    for (auto& tab : DeviceSetupTabs::allTabs())
        screens.add (tab.screen);

    return screens;
}

//==============================================================================
void XDeviceSetupDialog::resized()
{
    using D = XDeviceSetupDialog;
    XlayoutSetupDialog (*this, doneButton,
                        { { D::C_generalScroll, D::C_generalScreen }, { D::C_networkScroll, D::C_networkScreen },
                          { D::C_cardConfigScroll, D::C_cardConfigScreen }, { D::C_resourceScroll, D::C_resourceScreen },
                          { D::C_bluetoothScroll, D::C_bluetoothScreen }, { D::C_usbScroll, D::C_usbScreen },
                          { D::C_mirelAmpScroll, D::C_mirelAmpScreen } });
}
