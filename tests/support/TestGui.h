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

/** Sends one mouse event to a window's peer at a position in the window, as the X server would.
    The server's pointer is moved there first and the buttons are recorded as held, as a real
    press records them: the framework asks the server where the pointer is (a button checks it to
    know whether the mouse is still over it), and the server's own pointer events then report the
    same place and buttons instead of ending a press far from where it began. */
inline void sendMouseEvent (juce::Component& top, juce::Point<float> at, juce::ModifierKeys mods, juce::int64 time)
{
    auto* peer = top.getPeer();

    if (peer == nullptr)
        return;

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (mods.withOnlyMouseButtons().getRawFlags());
    juce::Desktop::setMousePosition (top.localPointToGlobal (at).roundToInt());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time);
}

/** Waits until a shown window holds the window system's keyboard focus and the framework has
    handled the news of it (true), or gives up after the time (false).
    The framework reads window-system events only when new bytes reach its connection: a focus
    event that arrives with the answer to one of its own questions waits in the client's queue
    until the next event comes, which may be in the middle of a test; handled then, it takes
    the focus from the box being typed into, and the box commits a half-typed text. A pointer
    move inside the window, made through a connection of its own, is such a next event: once
    the window has seen it, every event before it has been handled too. */
bool settleWindowFocus (juce::Component& top, int timeoutMs = 10000);
