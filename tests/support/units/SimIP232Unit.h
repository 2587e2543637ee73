#pragma once

// A simulated IP-to-serial box on loopback: it takes the configuration datagrams the program sends
// to the boxes' port and decodes them (the layout of the box's discovery reply, little-endian
// numbers). Point XIP232Service at it with C_broadcastIP "127.0.0.1" and C_ip232Port port().

#include <juce_core/juce_core.h>

#include <array>
#include <cstring>
#include <optional>

class SimIP232Unit
{
public:
    /** One configuration as the box reads it. */
    struct Config
    {
        std::array<unsigned char, 6> mac {};
        std::array<unsigned char, 4> targetIP {}, ip {}, gateway {}, mask {};
        int targetPort = 0, devicePort = 0, mode = 0, serialParam = 0, id = 0, idType = 0;
        juce::uint32 baudRate = 0;

        static juce::String dotted (const std::array<unsigned char, 4>& a)
        {
            return juce::String (a[0]) + "." + juce::String (a[1]) + "." + juce::String (a[2]) + "." + juce::String (a[3]);
        }
    };

    SimIP232Unit() : socket (false) { socket.bindToPort (0, "127.0.0.1"); }

    int port() const { return socket.getBoundPort(); }

    /** The next configuration datagram within the time (discovery requests are skipped). */
    std::optional<Config> receiveConfig (int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (socket.waitUntilReady (true, 20) != 1)
                continue;

            unsigned char b[256];
            const int n = socket.read (b, sizeof (b), false);

            if (n == 40 && std::memcmp (b + 6, "Q232CF", 6) == 0)
                return decode (b);
        }

        return std::nullopt;
    }

private:
    static int le16 (const unsigned char* p) { return p[0] | (p[1] << 8); }

    static Config decode (const unsigned char* b)
    {
        Config c;
        std::memcpy (c.mac.data(), b, 6);
        std::memcpy (c.targetIP.data(), b + 12, 4);
        c.targetPort = le16 (b + 16);
        std::memcpy (c.ip.data(), b + 18, 4);
        c.devicePort = le16 (b + 22);
        std::memcpy (c.gateway.data(), b + 24, 4);
        c.mode = b[28];
        c.baudRate = (juce::uint32) (b[29] | (b[30] << 8) | (b[31] << 16));
        c.serialParam = b[32];
        c.id = le16 (b + 33);
        c.idType = b[35];
        std::memcpy (c.mask.data(), b + 36, 4);
        return c;
    }

    juce::DatagramSocket socket;
};
