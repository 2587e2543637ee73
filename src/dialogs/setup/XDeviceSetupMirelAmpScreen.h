#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of the amplifier wall plate's channels, power and faults. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupMirelAmpScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupMirelAmpScreen();
};
