#pragma once

#include "support/XServerConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The window system's own keyboard, pressed through the server's input-test extension on a
    connection of its own: a key goes where the window system sends it (the window holding its
    keyboard focus), as a hand's does. A key handed to a window's peer inside the program reaches
    that window whatever holds the focus. */
class RealKeyboard
{
public:
    /** Whether the server offers the extension (every key fails without it). */
    bool isAvailable() const { return display != nullptr; }

    /** Presses and lets go a key, with Ctrl held when the key asks for the command modifier:
        a character of plain ASCII, or one of the framework's codes of Delete, Backspace,
        Return, Escape, Tab and the arrows. Returns once the server has taken it (false for a
        key it has no key for); the program handles it from its message loop. */
    bool press (const juce::KeyPress& key);

    /** Types a text of plain ASCII characters, one key after the other. */
    bool type (const juce::String& text);

private:
    XServerConnection display { XServerConnection::Needs::inputTest };
};
