#include "model/devices/XDeviceRegistration.h"

#include "model/core/XObjectFactory.h"
#include "model/devices/X3rdPartyDevice.h"

void XregisterDeviceObjects()
{
    using F = XObjectFactory;

    // Devices are built with the live unit handed to the factory (or none).
    F::XregisterClassWithData<X3rdPartyDevice, XPhysicalDevice> ("X3rdPartyDevice");
}
