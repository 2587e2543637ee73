#include "dialogs/setup/XDeviceSetupGeneralScreen.h"

XDeviceSetupGeneralScreen::XDeviceSetupGeneralScreen()
{
    setSize (576, 400);
}
