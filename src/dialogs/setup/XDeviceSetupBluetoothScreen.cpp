#include "dialogs/setup/XDeviceSetupBluetoothScreen.h"

XDeviceSetupBluetoothScreen::XDeviceSetupBluetoothScreen()
{
    setSize (576, 400);
}
