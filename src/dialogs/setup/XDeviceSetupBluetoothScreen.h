#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of the Bluetooth wall plate's radio, name, pairing and LED. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupBluetoothScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupBluetoothScreen();
};
