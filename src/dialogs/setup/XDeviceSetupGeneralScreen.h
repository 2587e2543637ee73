#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of the unit's name, password, reboot and downloads. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupGeneralScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupGeneralScreen();
};
