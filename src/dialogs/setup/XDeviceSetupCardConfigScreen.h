#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of the unit's option cards and sampling rate. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupCardConfigScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupCardConfigScreen();
};
