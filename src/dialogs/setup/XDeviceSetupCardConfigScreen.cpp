#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"

XDeviceSetupCardConfigScreen::XDeviceSetupCardConfigScreen()
{
    setSize (576, 400);
}
