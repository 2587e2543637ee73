#pragma once

#include <juce_core/juce_core.h>

/** One announcement of a unit on the network, as the framework's network-service advertiser
    sends it: one datagram holding one XML element named by the service type, with the
    attributes id (the advertiser's instance), name (the description), address and port. */
struct XBrimcastelAnnouncement
{
    juce::String instanceID, description, address;
    int port = 0;

    /** Reads one datagram with the checked XML reader. False when it is not an announcement of
        the service type: error says why when the bytes are not XML or name no instance, and
        stays empty for an announcement of another service. */
    static bool XreadAnnouncement (const void* data, size_t size, const juce::String& serviceType,
                                   XBrimcastelAnnouncement& announcement, juce::String& error);
};
