#include "dialogs/setup/XDeviceSetupUSBScreen.h"

XDeviceSetupUSBScreen::XDeviceSetupUSBScreen()
{
    setSize (576, 400);
}
