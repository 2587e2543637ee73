#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

/** The set-up tab of the unit's addresses, DNS server, time zone and network tests. Its controls are not built yet: it binds to the unit like every
    tab and shows nothing else. */
class XDeviceSetupNetworkScreen : public XDeviceSetupScreen
{
public:
    XDeviceSetupNetworkScreen();
};
