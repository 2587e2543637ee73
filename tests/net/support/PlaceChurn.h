#pragma once

#include "net/support/LateSpeakers.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/** Genuine clients beside a stranger that churns through more addresses than a server follows:
    twice as many silent connections as places, each one the program closes opened again at once
    from the next of 4,000 addresses (127.1.0.1 to 127.1.15.250), from a process of their own. */
namespace PlaceChurn
{
    constexpr int addresses = 4000;

    /** A port of the program under test: the request its clients send, how a whole reply is
        told, and the server's network tick (run as in the program, about once a second). */
    struct ServedPort
    {
        int port = 0;
        std::string request;
        std::function<bool (const std::string&)> isReply;
        std::function<void()> tick;
    };

    /** count loopback addresses from 127.1.0.1 up, 250 of each /24 (at most 64,000). */
    inline std::vector<std::string> strangerAddresses (int count = addresses)
    {
        std::vector<std::string> pool;

        for (int n = 0; n < count; ++n)
            pool.push_back ("127." + std::to_string (1 + n / 64000) + "." + std::to_string ((n % 64000) / 250) + "." + std::to_string (n % 250 + 1));

        return pool;
    }

    /** A client connecting from the address, speaking delayMs after its connect, connecting
        again when it is closed before the answer until withinMs have passed (0: once): whether
        it was answered; tries, when given, counts its connects. */
    inline bool ask (const ServedPort& served, const std::string& from, int delayMs, int withinMs, int* tries = nullptr)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) withinMs;

        for (;;)
        {
            if (tries != nullptr)
                ++*tries;

            const int fd = NetTestPeer::connectFrom (from, served.port);

            if (fd >= 0)
            {
                if (delayMs > 0)
                    juce::Thread::sleep (delayMs);

                NetTestPeer::sendAll (fd, served.request);
                const bool answered = served.isReply (NetTestPeer::receiveUntil (fd, 3000, served.isReply));
                ::close (fd);

                if (answered)
                    return true;
            }

            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            served.tick();
            juce::Thread::sleep (50);
        }
    }
}
