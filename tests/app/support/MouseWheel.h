#pragma once

#include "support/TestGui.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The mouse wheel turned over the middle of a component, through its window's peer, as the
    window system hands a turn over; nothing without a window. */
inline void turnWheel (juce::Component& over, float deltaY)
{
    auto* top = over.getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;

    if (peer == nullptr)
        return;

    const auto at = top->getLocalPoint (&over, over.getLocalBounds().getCentre()).toFloat();
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(),
                            juce::MouseWheelDetails { 0.0f, deltaY, false, false, false });
    drainMessageQueue();
}
