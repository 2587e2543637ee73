#include "dialogs/setup/XDeviceSetupNetworkScreen.h"

XDeviceSetupNetworkScreen::XDeviceSetupNetworkScreen()
{
    setSize (576, 400);
}
