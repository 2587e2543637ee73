#pragma once

#include "net/units/QueltoPhysicalDevice.h"

#include <functional>

class XIP232DeviceID;

/** A live IP-to-serial adaptor. */
class XIP232PhysicalDevice : public XPhysicalDevice
{
public:
    explicit XIP232PhysicalDevice (XDeviceProxy* proxy = nullptr);

    int XgetNetworkViewGUIObjectID() override { return 410010; }

    /** The maker's name, whatever the adaptor reports. */
    juce::String XgetDeviceVendor() override;

    /** Queues the new settings (command 22, mode 0) on an adaptor's proxy; the command holds
        its own reference to the record. done is told on the message thread whether the
        settings were sent (the adaptor answers nothing). False, sending nothing and done never
        called, for another kind of proxy or when no processor thread takes it. */
    static bool XconfigIP232Device (XDeviceProxy* proxy, XIP232DeviceID* config, std::function<void (bool)> done);
};
