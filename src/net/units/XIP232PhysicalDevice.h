#pragma once

#include "net/units/QueltoPhysicalDevice.h"

/** A live IP-to-serial adaptor. */
class XIP232PhysicalDevice : public XPhysicalDevice
{
public:
    using XPhysicalDevice::XPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410010; }
};
