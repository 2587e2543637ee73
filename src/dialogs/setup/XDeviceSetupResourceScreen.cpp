#include "dialogs/setup/XDeviceSetupResourceScreen.h"

XDeviceSetupResourceScreen::XDeviceSetupResourceScreen()
{
    setSize (576, 400);
}
