#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"

/** The Dante set-up tab of receive and transmit channel names and mutes. Its controls are not built yet: it binds
    to the detail device like every Dante tab and shows nothing else. */
class XDanteDeviceSetupChannelScreen : public XDanteConnectionSetupScreen
{
public:
    XDanteDeviceSetupChannelScreen() { setSize (576, 400); }
};
