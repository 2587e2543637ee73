#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of the USB wall plate's port, name and connection type. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupUSBScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupUSBScreen();
};
