#pragma once

class XScrollWindow;
class XDeviceSetupGeneralScreen;
class XDeviceSetupNetworkScreen;
class XDeviceSetupCardConfigScreen;
class XDeviceSetupResourceScreen;
class XDeviceSetupBluetoothScreen;
class XDeviceSetupUSBScreen;
class XDeviceSetupMirelAmpScreen;

/** The screens of the device tabs of a maker's unit set-up dialog class D, each with the scroll
    window that shows it: General, Network, Device Option Configuration and Resource Usage. One
    set per dialog class (it is a single dialog), built and deleted by the dialog with the steps
    of XDeviceSetupTabs. */
template <typename D>
struct XDeviceTabScreens
{
    static inline XDeviceSetupGeneralScreen* C_generalScreen = nullptr;
    static inline XScrollWindow* C_generalScroll = nullptr;
    static inline XDeviceSetupNetworkScreen* C_networkScreen = nullptr;
    static inline XScrollWindow* C_networkScroll = nullptr;
    static inline XDeviceSetupCardConfigScreen* C_cardConfigScreen = nullptr;
    static inline XScrollWindow* C_cardConfigScroll = nullptr;
    static inline XDeviceSetupResourceScreen* C_resourceScreen = nullptr;
    static inline XScrollWindow* C_resourceScroll = nullptr;
};

/** The device tabs and the wall plates' own tabs, one of which a plate's model shows in place
    of Resource Usage. */
template <typename D>
struct XDeviceModelTabScreens : XDeviceTabScreens<D>
{
    static inline XDeviceSetupBluetoothScreen* C_bluetoothScreen = nullptr;
    static inline XScrollWindow* C_bluetoothScroll = nullptr;
    static inline XDeviceSetupUSBScreen* C_usbScreen = nullptr;
    static inline XScrollWindow* C_usbScroll = nullptr;
    static inline XDeviceSetupMirelAmpScreen* C_mirelAmpScreen = nullptr;
    static inline XScrollWindow* C_mirelAmpScroll = nullptr;
};
