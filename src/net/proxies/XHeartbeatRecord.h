#pragma once

#include <juce_core/juce_core.h>

class XDeviceID;

/** The first identity record of a unit known only from its heartbeat. */
struct XHeartbeatRecord
{
    /** ID, model, the MAC as the low 48 bits of the ID (most significant byte first), then
        the addresses. */
    static void XfillFromHeartbeat (XDeviceID& record, juce::uint64 deviceID, const juce::String& model, const juce::String& ip,
                                    const juce::String& gateway, const juce::String& subnet, bool dhcp);

    /** Stores the texts that read as addresses: IP, gateway, mask (with the broadcast address),
        then the DHCP flag. */
    static void XstoreAddresses (XDeviceID& record, const juce::String& ip, const juce::String& gateway, const juce::String& subnet, bool dhcp);
};
