#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of a DSP unit's temperature, error count and memory use. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupResourceScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupResourceScreen();
};
