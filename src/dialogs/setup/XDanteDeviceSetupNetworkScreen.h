#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"

/** The Dante set-up tab of the Dante interfaces' addresses. Its controls are not built yet: it binds
    to the detail device like every Dante tab and shows nothing else. */
class XDanteDeviceSetupNetworkScreen : public XDanteDetailSetupScreen
{
public:
    XDanteDeviceSetupNetworkScreen() { setSize (576, 400); }
};
