#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"

/** The Dante set-up tab of sampling rate, encoding, preferred master and latency. Its controls are not built yet: it binds
    to the detail device like every Dante tab and shows nothing else. */
class XDanteDeviceSetupConfigScreen : public XDanteDetailSetupScreen
{
public:
    XDanteDeviceSetupConfigScreen() { setSize (576, 400); }
};
