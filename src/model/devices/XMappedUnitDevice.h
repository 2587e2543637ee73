#pragma once

#include "model/devices/QueltoDevice.h"
#include "services/XLiteral.h"

/** What the Pelorand and Varnel base devices share as devices of the project mapped to a unit:
    mapping, unmapping and control-IP changes also mark the device (and so its project)
    modified, and a configuration IP in use is reported as this device's control IP. Component
    is the device's block class; the device side is XBaseDevice. */
template <typename Component>
class XMappedUnitDevice : public Component,
                          public XBaseDevice
{
public:
    explicit XMappedUnitDevice (XPhysicalDevice* unit = nullptr) : XBaseDevice (unit) {}

    bool XcheckConfigIPUsed (juce::String& address, juce::String& message) override
    {
        if (controlDeviceIP != address)
            return false;

        message = XLiteral::XgetLiteral (233) + address + XLiteral::XgetLiteral (234) + this->name + XLiteral::XgetLiteral (235);
        return true;
    }

    bool XmapPhysicalDevice (juce::int64 deviceID) override
    {
        if (! XBaseDevice::XmapPhysicalDevice (deviceID))
            return false;

        this->XpropagateParentModifiedState (true);
        return true;
    }

    bool XunMapPhysicalDevice() override
    {
        XBaseDevice::XunMapPhysicalDevice();
        this->XpropagateParentModifiedState (true);
        return true;
    }

    bool XsetControlDeviceID (const juce::String& ipAddress) override
    {
        XBaseDevice::XsetControlDeviceID (ipAddress);
        this->XpropagateParentModifiedState (true);
        return true;
    }

    bool XclearControlDeviceID() override
    {
        XBaseDevice::XclearControlDeviceID();
        this->XpropagateParentModifiedState (true);
        return true;
    }
};
