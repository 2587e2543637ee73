#pragma once

#include "net/XTCPServer.h"
#include "net/support/HostilePeer.h"
#include "net/support/NetTestPeer.h"
#include "support/ProcessFootprint.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/** The places of the program's TCP servers: the hostile hosts of the tests take as many as
    there are, and more. */
namespace ServerPlaces
{
    constexpr int all = XTCPServer::C_defaultConnectionLimit;
    constexpr int perAddress = XTCPServer::C_defaultConnectionsPerPeer;
    /** Threads above the start beside the places' own: those of connections closed meanwhile,
        which end at once (on a loaded machine, soon), and the program's own started meanwhile. */
    constexpr int ownThreadsAtMost = 16;
    /** Threads above the start at most: one per place, and those above. */
    constexpr int threadsAtMost = all + ownThreadsAtMost;
}

/** Genuine clients that do not speak at once, beside hosts of their own /24 that take the
    server's places: twice as many silent connections as places, each one the program closes
    opened again at once from the next of 253 addresses (127.0.9.1 to .253); the genuine client
    is the 254th (127.0.9.254). */
namespace LateSpeakers
{
    inline const std::string genuineAddress = "127.0.9.254";

    /** When the genuine client speaks after connecting: at once, after a lost first segment's
        resend, and a slow one. */
    constexpr int delaysMs[] = { 0, 50, 200, 1000 };
    constexpr int roundsPerDelay = 10;

    /** How long the hosts go round before the genuine client comes: longer than a connection's
        grace (2 s), as for a client that meets the churn in its course. Until then fresh
        connections from addresses not yet seen to end silent may hold every place. */
    constexpr int settleMs = 2500;

    inline HostilePeer::Plan hostsOfTheSlash24 (int port, int lifetimeMs)
    {
        return HostilePeer::rotating (2 * ServerPlaces::all, HostilePeer::hostsOf ("127.0.9.", 1, 253), port, lifetimeMs);
    }

    /** Connects from the genuine address, waits delayMs (the client's own delay, the behaviour
        under test) and sends the request; whether the reply came whole within timeoutMs
        (isWholeReply tells from the bytes so far). With againWithinMs, connects again while it
        is closed before the reply, until that time has passed (as a client refused while the
        places are taken comes back for its turn). */
    /** How a try that was not answered went (for the report of a failure). */
    enum class Miss { none, notConnected, closedBeforeTheReply, noReplyInTime };

    inline const char* describe (Miss miss)
    {
        switch (miss)
        {
            case Miss::notConnected:         return "not connected";
            case Miss::closedBeforeTheReply: return "closed by the program before the reply";
            case Miss::noReplyInTime:        return "no reply in time";
            case Miss::none:                 break;
        }

        return "answered";
    }

    inline bool answeredAfter (int port, int delayMs, const std::string& request,
                               const std::function<bool (const std::string&)>& isWholeReply, int timeoutMs = 3000, int againWithinMs = 0,
                               Miss* lastMiss = nullptr)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) againWithinMs;

        for (;;)
        {
            const int fd = NetTestPeer::connectFrom (genuineAddress, port);
            auto miss = Miss::notConnected;

            if (fd >= 0)
            {
                if (delayMs > 0)
                    juce::Thread::sleep (delayMs);

                NetTestPeer::sendAll (fd, request);
                const auto asked = juce::Time::getMillisecondCounter();
                const auto received = NetTestPeer::receiveUntil (fd, timeoutMs, isWholeReply);
                ::close (fd);

                if (isWholeReply (received))
                    return true;

                miss = juce::Time::getMillisecondCounter() - asked >= (juce::uint32) timeoutMs ? Miss::noReplyInTime : Miss::closedBeforeTheReply;
            }

            if (lastMiss != nullptr)
                *lastMiss = miss;

            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            juce::Thread::sleep (50);
        }
    }

    /** Answered rounds for each delay (in the order of delaysMs); tick runs between rounds. */
    inline std::vector<int> answeredPerDelay (int port, const std::string& request,
                                              const std::function<bool (const std::string&)>& isWholeReply,
                                              const std::function<void()>& tick = {})
    {
        std::vector<int> answered;

        for (const int delay : delaysMs)
        {
            int count = 0;
            std::string misses;

            for (int round = 0; round < roundsPerDelay; ++round)
            {
                auto miss = Miss::none;

                if (answeredAfter (port, delay, request, isWholeReply, 3000, 0, &miss))
                    ++count;
                else
                    misses += std::string (misses.empty() ? "; not answered: " : ", ") + "round " + std::to_string (round + 1) + " " + describe (miss);

                if (tick)
                    tick();
            }

            std::printf ("[   INFO   ] speaking %d ms after connecting: answered %d of %d%s\n", delay, count, roundsPerDelay, misses.c_str());
            answered.push_back (count);
        }

        return answered;
    }
}
