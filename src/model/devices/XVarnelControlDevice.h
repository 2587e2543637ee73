#pragma once

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandDevice.h"

/** A Varnel control unit or a Varnel-family touch panel as a project device. The device itself
    belongs to the Varnel family; here is the push step the family shares with the Pelorand
    push routines. */
class XVarnelControlDevice : public XPelorandDevice
{
public:
    using XPelorandDevice::XPelorandDevice;

    /** Starts command 19 on the unit's proxy: a control unit gets the configuration and the
        device name, a touch-panel unit also the driver list text. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                     juce::Array<XPhysicalDevice*>& units, const juce::String& driverList, juce::String& message);
};
