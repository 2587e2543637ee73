#pragma once

// The device tabs the maker's set-up dialogs share: General, Network, Device Option
// Configuration, then one tab chosen by the unit's model (a wall plate's own tab, else Resource
// Usage). Each dialog class holds its own screens in the statics of XDeviceTabScreens or
// XDeviceModelTabScreens; these steps work on the statics of the dialog class given.

#include "definitions/XUnitModelNames.h"
#include "dialogs/setup/XDeviceSetupBluetoothScreen.h"
#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDeviceSetupMirelAmpScreen.h"
#include "dialogs/setup/XDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupResourceScreen.h"
#include "dialogs/setup/XDeviceSetupUSBScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XScrollWindow.h"
#include "ids/XDeviceID.h"

namespace XDeviceSetupTabs
{
    // Label rows.
    constexpr XLabelTextID generalTitle = 214, networkTitle = 215, cardConfigTitle = 674, resourceTitle = 102, bluetoothTitle = 962,
                           dialogTitle = 216;

    /** A screen and the scroll window that shows it, built together. */
    template <typename Screen>
    void build (Screen*& screen, XScrollWindow*& scroll)
    {
        screen = new Screen();
        scroll = new XScrollWindow();
        scroll->setViewedComponent (screen, false);
    }

    /** Adds a tab in the set-up dialogs' colour. */
    inline void addTab (juce::TabbedComponent& dialog, const juce::String& title, XScrollWindow* scroll)
    {
        dialog.addTab (title, XGUIConstant::C_dialogScreenBackgroundColour, scroll, false);
    }

    /** The model's tab: its title, screen and scroll window. */
    struct ModelTab
    {
        juce::String title;
        XDeviceSetupScreen* screen;
        XScrollWindow* scroll;
    };

    template <typename D>
    ModelTab modelTabOf (const juce::String& modelName)
    {
        // The plate's feature, as its proxy reads it; every other model gets Resource Usage.
        if (const auto* plate = XUnitModelNames::wallPlateOf (modelName))
        {
            if (plate->bluetooth)
                return { XLabelText::XgetLabel (bluetoothTitle), D::C_bluetoothScreen, D::C_bluetoothScroll };

            if (plate->usb)
                return { "USB Config", D::C_usbScreen, D::C_usbScroll };

            if (plate->amplifier)
                return { "Amp Config", D::C_mirelAmpScreen, D::C_mirelAmpScroll };
        }

        return { XLabelText::XgetLabel (resourceTitle), D::C_resourceScreen, D::C_resourceScroll };
    }

    /** The four screens of the device tabs (XDeviceTabScreens) of a dialog class, in the order
        they are built. */
    template <typename D>
    void buildTabScreens()
    {
        build (D::C_generalScreen, D::C_generalScroll);
        build (D::C_networkScreen, D::C_networkScroll);
        build (D::C_cardConfigScreen, D::C_cardConfigScroll);
        build (D::C_resourceScreen, D::C_resourceScroll);
    }

    /** The seven device screens (XDeviceModelTabScreens): the four, then the plates' tabs. */
    template <typename D>
    void buildDeviceScreens()
    {
        buildTabScreens<D>();
        build (D::C_bluetoothScreen, D::C_bluetoothScroll);
        build (D::C_usbScreen, D::C_usbScroll);
        build (D::C_mirelAmpScreen, D::C_mirelAmpScroll);
    }

    template <typename D>
    void deleteTabScreens()
    {
        XBaseDialog::XdeleteScreen (D::C_generalScroll, D::C_generalScreen);
        XBaseDialog::XdeleteScreen (D::C_networkScroll, D::C_networkScreen);
        XBaseDialog::XdeleteScreen (D::C_cardConfigScroll, D::C_cardConfigScreen);
        XBaseDialog::XdeleteScreen (D::C_resourceScroll, D::C_resourceScreen);
    }

    template <typename D>
    void deleteDeviceScreens()
    {
        deleteTabScreens<D>();
        XBaseDialog::XdeleteScreen (D::C_bluetoothScroll, D::C_bluetoothScreen);
        XBaseDialog::XdeleteScreen (D::C_usbScroll, D::C_usbScreen);
        XBaseDialog::XdeleteScreen (D::C_mirelAmpScroll, D::C_mirelAmpScreen);
    }

    template <typename D>
    juce::Array<XDeviceSetupScreen*> tabScreens()
    {
        juce::Array<XDeviceSetupScreen*> screens;
        screens.add (D::C_generalScreen, D::C_networkScreen, D::C_cardConfigScreen, D::C_resourceScreen);
        return screens;
    }

    template <typename D>
    juce::Array<XDeviceSetupScreen*> deviceScreens()
    {
        auto screens = tabScreens<D>();
        screens.add (D::C_bluetoothScreen, D::C_usbScreen, D::C_mirelAmpScreen);
        return screens;
    }

    /** The scroll windows and screens for the shared layout. */
    template <typename D>
    std::vector<std::pair<juce::Component*, juce::Component*>> tabLayout()
    {
        return { { D::C_generalScroll, D::C_generalScreen }, { D::C_networkScroll, D::C_networkScreen },
                 { D::C_cardConfigScroll, D::C_cardConfigScreen }, { D::C_resourceScroll, D::C_resourceScreen } };
    }

    template <typename D>
    std::vector<std::pair<juce::Component*, juce::Component*>> deviceLayout()
    {
        auto layout = tabLayout<D>();
        layout.insert (layout.end(), { { D::C_bluetoothScroll, D::C_bluetoothScreen }, { D::C_usbScroll, D::C_usbScreen },
                                       { D::C_mirelAmpScroll, D::C_mirelAmpScreen } });
        return layout;
    }

    /** Adds General, Network, Device Option Configuration and the unit model's tab; returns the
        model tab's screen. */
    template <typename D>
    XDeviceSetupScreen* addDeviceTabs (juce::TabbedComponent& dialog, XPhysicalDevice& unit)
    {
        addTab (dialog, XLabelText::XgetLabel (generalTitle), D::C_generalScroll);
        addTab (dialog, XLabelText::XgetLabel (networkTitle), D::C_networkScroll);
        addTab (dialog, XLabelText::XgetLabel (cardConfigTitle), D::C_cardConfigScroll);

        const auto modelName = XPhysicalDevice::XreadIdentity<XDeviceID> (unit.XgetDeviceProxy(), juce::String(),
                                                                          [] (const XDeviceID& record) { return record.deviceModelName; });
        const auto modelTab = modelTabOf<D> (modelName);
        addTab (dialog, modelTab.title, modelTab.scroll);
        return modelTab.screen;
    }

    /** The device screen of tab indexes 0 to 3. */
    template <typename D>
    XDeviceSetupScreen* deviceScreenOfTab (int index, XDeviceSetupScreen* fourthScreen)
    {
        switch (index)
        {
            case 0: return D::C_generalScreen;
            case 1: return D::C_networkScreen;
            case 2: return D::C_cardConfigScreen;
            case 3: return fourthScreen;
            default: return nullptr;
        }
    }
}
