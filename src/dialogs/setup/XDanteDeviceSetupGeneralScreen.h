#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"

/** The Dante set-up tab of the Dante interface's name, identity, clocking and the unit's reset. Its controls are not built yet: it binds
    to the detail device like every Dante tab and shows nothing else. */
class XDanteDeviceSetupGeneralScreen : public XDanteDetailSetupScreen
{
public:
    XDanteDeviceSetupGeneralScreen() { setSize (576, 400); }
};
