#pragma once

#include <juce_core/juce_core.h>

class XGenericProtocolDescription;
class XDeviceGenericParameterID;

/** The generic 3rd-party control service: the devices controlled through a protocol
    description, one per IP address. */
class XGenericDSPService
{
public:
    XGenericDSPService() = delete;

    /** Registers a device for the protocol at the address. The service's processing is not
        part of the program yet: nothing is registered, the message says so and the answer is
        false. */
    static bool XregisterGenericProtocolProcessing (const juce::String& ipAddress, const XGenericProtocolDescription* description,
                                                    XDeviceGenericParameterID* deviceParameters, juce::String& message);
};
