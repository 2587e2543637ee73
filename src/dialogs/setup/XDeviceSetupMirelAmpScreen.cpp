#include "dialogs/setup/XDeviceSetupMirelAmpScreen.h"

XDeviceSetupMirelAmpScreen::XDeviceSetupMirelAmpScreen()
{
    setSize (576, 400);
}
