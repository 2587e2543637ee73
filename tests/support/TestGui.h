#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs the message loop in short slices until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Runs the message loop until everything posted before the call has been handled. */
inline void drainMessageQueue()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    pumpUntil ([done] { return *done; });
}

/** Clicks a button as the framework does (the click arrives as a posted message) and waits
    until it has been handled. */
inline void clickNow (juce::Button& button)
{
    button.triggerClick();
    drainMessageQueue();
}
