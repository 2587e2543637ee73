#pragma once

#include "support/XServerConnection.h"

/** The Ctrl key held on the window system's own keyboard for as long as the object lives,
    through the server's input-test extension on a connection of its own: the pointer events the
    program hears in that time carry it, as they do under a hand (an event made up inside the
    program would lose it to the next one the server sends). The key is let go at the end. */
class HeldControlKey
{
public:
    HeldControlKey();
    ~HeldControlKey();

    /** Whether the server took the key (false without the extension). */
    bool isHeld() const { return display != nullptr; }

private:
    XServerConnection display { XServerConnection::Needs::inputTest };
    unsigned int keycode = 0;
};
