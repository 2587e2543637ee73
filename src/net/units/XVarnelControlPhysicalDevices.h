#pragma once

#include "net/units/QueltoPhysicalDevice.h"

/** A live Varnel control unit. */
class XVarnelControlPhysicalDevice : public XPhysicalDevice
{
public:
    using XPhysicalDevice::XPhysicalDevice;
};

/** A live touch panel of the Varnel family. */
class XTavlinPhysicalDevice : public XPhysicalDevice
{
public:
    using XPhysicalDevice::XPhysicalDevice;
};
