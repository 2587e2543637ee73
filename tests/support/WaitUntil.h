#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Waits (pumping nothing) until the condition holds or the time is up. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}
