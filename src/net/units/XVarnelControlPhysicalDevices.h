#pragma once

#include "net/units/XVarnelFamilyPhysicalDevices.h"

/** A live Varnel control unit. */
class XVarnelControlPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410009; }
};

/** A live touch panel of the Varnel family. */
class XTavlinPhysicalDevice : public XVarnelPhysicalDevice
{
public:
    using XVarnelPhysicalDevice::XVarnelPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410009; }

    /** A touch-panel package (type 3) only. */
    bool XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                        juce::String& message) override;
};
