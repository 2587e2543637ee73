#pragma once

#include <juce_core/juce_core.h>

/** New network settings for one unit: the argument of the IP configuration proxy command,
    carried by a reference-counted pointer inside a juce::var. Either the control interface
    changes (with the unit's current Dante settings copied along) or the Dante interfaces change
    (with the current control-interface settings copied along and no DNS server).
    All fields are zero on creation. */
class XQueltoNetworkConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XQueltoNetworkConfig>;

    XQueltoNetworkConfig() = default;

    unsigned char ipAddress[4] = {};
    unsigned char subnetMask[4] = {};
    unsigned char gateway[4] = {};
    juce::uint8 dhcpEnabled = 0;
    unsigned char dnsServer[4] = {};
    /** Dante interface 1 and 2. */
    unsigned char danteIPAddress[2][4] = {};
    unsigned char danteSubnetMask[2][4] = {};
    unsigned char danteGateway[2][4] = {};
    juce::uint8 danteDhcpEnabled[2] = {};

private:
    JUCE_DECLARE_NON_COPYABLE (XQueltoNetworkConfig)
};
