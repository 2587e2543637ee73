#include "gui/toolkit/XWindowFocusReturn.h"

#include "services/XMonotonicClock.h"

#include <algorithm>

XWindowFocusReturn* XWindowFocusReturn::C_instance = nullptr;

namespace
{
    bool isOpen (const juce::Component* window)
    {
        return window != nullptr && window->isOnDesktop() && window->isShowing();
    }

    /** Takes a window out of a list (and every entry of a window that went). */
    void forget (std::vector<juce::Component::SafePointer<juce::Component>>& list, const juce::Component* window)
    {
        list.erase (std::remove_if (list.begin(), list.end(), [window] (const auto& w) { return w == nullptr || w.getComponent() == window; }),
                    list.end());
    }
}

XWindowFocusReturn::XWindowFocusReturn()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Desktop::getInstance().addFocusChangeListener (this);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    C_instance = this;
}

XWindowFocusReturn::~XWindowFocusReturn()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_instance == this)
        C_instance = nullptr;

    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    cancelPendingUpdate();

    for (auto& window : watched)
        if (window != nullptr)
            window->removeComponentListener (this);
}

void XWindowFocusReturn::XwatchWindow (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_instance != nullptr)
        C_instance->xwatch (window);
}

void XWindowFocusReturn::xwatch (juce::Component& window)
{
    if (std::any_of (watched.begin(), watched.end(), [&window] (const auto& w) { return w.getComponent() == &window; }))
        return;

    watched.emplace_back (&window);
    window.addComponentListener (this);
}

void XWindowFocusReturn::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr)
    {
        auto* window = focused->getTopLevelComponent();
        forget (holders, window);
        holders.emplace_back (window);

        // A dialog or box goes when it is done: its going hands the keys back as a menu's does.
        xwatch (*window);
        return;
    }

    // The keys left the program's components, with a window that went (told of by its going)
    // or to another program.
}

void XWindowFocusReturn::mouseDown (const juce::MouseEvent& e)
{
    pressedWindow = e.eventComponent != nullptr ? e.eventComponent->getTopLevelComponent() : nullptr;
    pressedAt = XMonotonicClock::XsteadyMs();
}

void XWindowFocusReturn::componentBeingDeleted (juce::Component& window)
{
    window.removeComponentListener (this);
    forget (watched, &window);

    // Only a window that held the keys, or went by a press in it, held the window system's
    // focus when it went: another window's going leaves the focus where the user put it (in
    // another program, say).
    const bool pressed = pressedWindow == &window && XMonotonicClock::XsteadyMs() - pressedAt < C_pressToCloseMs;

    if (window.hasKeyboardFocus (true) || pressed)
    {
        windowWent = true;
        triggerAsyncUpdate();
    }
}

void XWindowFocusReturn::xforgetClosedWindows()
{
    holders.erase (std::remove_if (holders.begin(), holders.end(), [] (const auto& w) { return ! isOpen (w); }), holders.end());
}

bool XWindowFocusReturn::xanyWindowFocused()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); isOpen (window) && window->getPeer() != nullptr && window->getPeer()->isFocused())
            return true;

    return false;
}

void XWindowFocusReturn::handleAsyncUpdate()
{
    xforgetClosedWindows();

    // A component holding the keys, or a window of the program holding the focus, keeps them.
    if (std::exchange (windowWent, false) && juce::Component::getCurrentlyFocusedComponent() == nullptr && ! xanyWindowFocused())
        xreturnFocus();
}

void XWindowFocusReturn::xreturnFocus()
{
    if (holders.empty())
        return;

    juce::Component* window = holders.back().getComponent();

    // A dialog or box still above it takes the focus instead.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && window->isCurrentlyBlockedByAnotherModalComponent())
        window = modal->getTopLevelComponent();

    // The window's own peer gives the keys back to the component that held them there.
    window->toFront (true);
}
