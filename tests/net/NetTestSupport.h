#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XNetworkTimerManager.h"
#include "net/support/NetTestPeer.h"
#include "services/ServicesTestSupport.h"

#include <condition_variable>
#include <cstdio>
#include <functional>

/** How often the text occurs in the haystack. */
inline int countOccurrences (const juce::String& haystack, const juce::String& text)
{
    int count = 0;

    for (int from = haystack.indexOf (text); from >= 0; from = haystack.indexOf (from + 1, text))
        ++count;

    return count;
}

/** Sends (send) again every 250 ms until its effect is seen (seen) or timeoutMs have passed:
    whether it was seen. A test waiting for a datagram's effect does not rest on one datagram. */
inline bool sendAgainUntil (const std::function<void()>& send, const std::function<bool()>& seen, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    do
    {
        send();

        if (waitUntil (seen, 250))
            return true;
    }
    while (juce::Time::getMillisecondCounter() < end);

    return false;
}

/** Settings, a log of the test's own and no automatic network tick: tests tick the pools and
    servers by hand. The clean-up thread is shut down at the end, so no network thread outlives
    the test. */
class NetFixture : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        enableLog();
        XLogger::C_CurrentLogLevel = XLOG_WARNING;
        XNetworkTimerManager::XshutdownInstance();
    }

    void TearDown() override
    {
        XNetworkThreadCleanupManager::XshutdownInstance();
        ServicesFixture::TearDown();
    }

    /** How often the text occurs in the log so far. */
    int logCount (const juce::String& text) const
    {
        return countOccurrences (logText(), text);
    }

};
