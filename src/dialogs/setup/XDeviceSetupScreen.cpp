#include "dialogs/setup/XDeviceSetupScreen.h"

XDeviceSetupScreen::~XDeviceSetupScreen()
{
    xunbind();
}

void XDeviceSetupScreen::XdeviceDestroyedHandler (XComponent* unit)
{
    if (unit != nullptr && unit == static_cast<XComponent*> (physicalDevice))
        XdeActivateScreen();
}

void XDeviceSetupScreen::XactivateScreen (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD

    xunbind();
    physicalDevice = unit;

    if (unit == nullptr)
        return;

    unit->addChangeListener (this);
    unit->statusListeners.addIfNotAlreadyThere (this);
}

void XDeviceSetupScreen::XdeActivateScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD
    xunbind();
}

void XDeviceSetupScreen::xunbind()
{
    if (physicalDevice == nullptr)
        return;

    physicalDevice->removeChangeListener (this);
    physicalDevice->statusListeners.removeAllInstancesOf (this);
    physicalDevice = nullptr;
}
