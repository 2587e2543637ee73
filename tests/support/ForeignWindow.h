#pragma once

#include "support/XServerConnection.h"

/** A window of another program on the test's display: made on a connection of its own, shown
    and given the window system's keyboard focus, as when the user turns to another program. */
class ForeignWindow
{
public:
    ForeignWindow();
    ~ForeignWindow();

    /** Whether the window could be made. */
    bool isShown() const { return window != 0; }

    /** Whether the window system's keyboard focus lies in this window. */
    bool holdsFocus() const;

private:
    XServerConnection display;
    unsigned long window = 0;
};
