#pragma once

#include "net/support/PlaceChurn.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// What the tests expect of genuine clients beside the strangers of LateSpeakers and PlaceChurn.

namespace LateSpeakers
{
    /** Expects every round of every delay answered and the threads bounded (see ServerPlaces);
        ends the hosts and reports. */
    inline void expectAllAnswered (const std::vector<int>& answered, HostilePeer& hosts, const ProcessFootprint::Peak& peak)
    {
        for (size_t d = 0; d < answered.size(); ++d)
            EXPECT_EQ (answered[d], roundsPerDelay) << "speaking " << delaysMs[d] << " ms after connecting";

        EXPECT_LE (peak.threadsAbove, ServerPlaces::threadsAtMost) << peak.describe();
        const auto report = hosts.finish();
        std::printf ("[   INFO   ] %d connections made by the hosts, %d closed by the program; %s\n", report.connected,
                     report.closedByProgram, peak.describe().c_str());
    }
}

namespace PlaceChurn
{
    /** The churn through 4,000 addresses, and beside it: newcomers from addresses never heard
        before, each speaking at once (ten, one after the other, each connecting again until it is
        answered, within 8 s); a client answered before the churn began, speaking 1.9 s after
        each of its ten connects (once each: its place is given back at once and kept for its
        grace); and a persistent client that connects once, again until it is let in, and then
        asks ten times on that connection, 450 ms apart, never closed. */
    inline void expectGenuineClientsServed (const ServedPort& served)
    {
        const std::string answeredBefore = "127.0.7.200";
        ASSERT_TRUE (ask (served, answeredBefore, 0, 0)) << "before the churn";

        ProcessFootprint::Peak peak;
        HostilePeer hosts (HostilePeer::rotating (2 * ServerPlaces::all, strangerAddresses(), served.port, 120000));
        ASSERT_TRUE (hosts.started());
        waitUntil ([&] { peak.sample(); served.tick(); return false; }, LateSpeakers::settleMs);

        auto nextTick = juce::Time::getMillisecondCounter() + 1000;
        const auto tick = [&]
        {
            peak.sample();

            if (juce::Time::getMillisecondCounter() >= nextTick)
            {
                served.tick();
                nextTick = juce::Time::getMillisecondCounter() + 1000;
            }
        };

        ServedPort ticking = served;
        ticking.tick = tick;
        int newcomers = 0, tries = 0;
        juce::uint32 slowestMs = 0;

        for (int round = 0; round < 10; ++round)
        {
            const auto start = juce::Time::getMillisecondCounter();
            newcomers += ask (ticking, "127.0.7." + std::to_string (round + 1), 0, 8000, &tries) ? 1 : 0;
            slowestMs = juce::jmax (slowestMs, juce::Time::getMillisecondCounter() - start);
            tick();
        }

        int returning = 0;

        for (int round = 0; round < 10; ++round)
        {
            returning += ask (ticking, answeredBefore, 1900, 0) ? 1 : 0;
            tick();
        }

        int persistentAnswers = 0, persistentTries = 0;
        int fd = -1;
        const auto connectEnd = juce::Time::getMillisecondCounter() + 8000;

        while (fd < 0 && juce::Time::getMillisecondCounter() < connectEnd)
        {
            ++persistentTries;
            fd = NetTestPeer::connectFrom ("127.0.7.100", served.port);

            if (fd < 0)
                continue;

            NetTestPeer::sendAll (fd, served.request);

            if (served.isReply (NetTestPeer::receiveUntil (fd, 3000, served.isReply)))
                break;

            ::close (fd);
            fd = -1;
            tick();
            juce::Thread::sleep (50);
        }

        EXPECT_GE (fd, 0) << "the persistent client was never let in";

        for (int round = 0; round < 10 && fd >= 0; ++round)
        {
            const auto wakeAt = juce::Time::getMillisecondCounter() + 450;
            waitUntil ([&] { tick(); return juce::Time::getMillisecondCounter() >= wakeAt; }, 1000);
            NetTestPeer::sendAll (fd, served.request);
            persistentAnswers += served.isReply (NetTestPeer::receiveUntil (fd, 3000, served.isReply)) ? 1 : 0;
        }

        if (fd >= 0)
        {
            EXPECT_FALSE (NetTestPeer::closedWithin (fd, 100)) << "the persistent client was closed";
            ::close (fd);
        }

        EXPECT_EQ (newcomers, 10);
        EXPECT_EQ (returning, 10) << "a client answered before, speaking 1.9 s after its connect";
        EXPECT_EQ (persistentAnswers, 10);
        EXPECT_LE (peak.threadsAbove, ServerPlaces::threadsAtMost) << peak.describe();

        const auto report = hosts.finish();
        std::printf ("[   INFO   ] newcomers answered %d of 10 after %d connects (slowest %u ms), the client answered before %d of 10, "
                     "the persistent client %d of 10 after %d connects; %d connections made by the hosts, %d closed by the program; %s\n",
                     newcomers, tries, slowestMs, returning, persistentAnswers, persistentTries, report.connected, report.closedByProgram,
                     peak.describe().c_str());
    }
}
