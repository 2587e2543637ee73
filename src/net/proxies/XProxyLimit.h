#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The bound on what one family's manager keeps per unit (its proxies, or the Pelorand
    manager's heartbeat counts of units without one): the settings' proxyLimit
    (DEVICE_PROXY_LIMIT). Any host on the network can report made-up units, and each would
    otherwise keep a proxy, a physical device and a tile for good.

    The first refusal is logged; later ones are not until an admission finds room again (a
    unit was removed), so a flood of made-up units writes one line, not one per datagram. */
class XProxyLimit
{
public:
    /** owner names the caller in the log line ("Class::method"), what the things counted. */
    XProxyLimit (const char* ownerName, const char* countedThings) : owner (ownerName), what (countedThings) {}

    /** The limit in force (the setting; its default when the setting is not a count). */
    static int XgetLimit();

    /** Whether one more may join the count held; a refusal names the unit (outside text,
        escaped here) in the log line when it is the first since the last admission. Called
        under the lock that guards the count (see XdecideOne). */
    bool XadmitOne (size_t held, const juce::String& unit);

    struct Decision
    {
        bool admitted = false;
        /** The first refusal since the last admission: its line is to be written (XlogRefusal). */
        bool firstRefusal = false;
    };

    /** XadmitOne's decision without its line, for a caller that writes the line after letting
        go of its lock. It is taken under the lock that guards the count: a count read under the
        lock and decided on after could be stale by then (another thread filled the last place
        and was refused meanwhile), and its admission would reopen the flood for a second line. */
    Decision XdecideOne (size_t held);

    void XlogRefusal (const juce::String& unit) const;

    /** "unit <ID>" with the name and model the unit reported, for the refusal's line. */
    static juce::String XdescribeUnit (juce::uint64 deviceID, const juce::String& name = {}, const juce::String& model = {});

private:
    const char* const owner;
    const char* const what;
    std::atomic<bool> refusing { false };

    JUCE_DECLARE_NON_COPYABLE (XProxyLimit)
};
