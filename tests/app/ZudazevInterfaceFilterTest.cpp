#include <gtest/gtest.h>

#include "app/Zudazev.h"

// The computer's addresses become the interface list of the start-up: IPv4 only, each once, in
// the order given, without the loopback, the any-address and multicast addresses.
TEST (ZudazevInterfaceFilter, KeepsEachUsableIPv4AddressOnceInOrder)
{
    struct Case { const char* name; juce::StringArray addresses; juce::StringArray expected; };
    const Case cases[] = {
        { "none", {}, {} },
        { "loopback and any only", { "127.0.0.1", "0.0.0.0" }, {} },
        { "multicast edges", { "224.0.0.1", "239.255.255.250", "223.255.255.255", "240.0.0.1" }, { "223.255.255.255", "240.0.0.1" } },
        { "duplicates", { "192.168.1.20", "10.0.0.5", "192.168.1.20" }, { "192.168.1.20", "10.0.0.5" } },
        { "IPv6 ignored", { "::1", "fe80::1", "172.16.0.9" }, { "172.16.0.9" } },
        { "other loopbacks kept", { "127.0.0.2" }, { "127.0.0.2" } },
    };

    for (const auto& c : cases)
    {
        juce::Array<juce::IPAddress> addresses;

        for (const auto& text : c.addresses)
            addresses.add (juce::IPAddress (text));

        EXPECT_EQ (Zudazev::XfilterInterfaceAddresses (addresses), c.expected) << c.name;
    }
}
