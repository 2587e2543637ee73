#include "support/ForeignWindow.h"

#include <X11/Xlib.h>

ForeignWindow::ForeignWindow()
{
    if (display == nullptr)
        return;

    // Made with the override flag, so that no window manager frames or places it.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    window = XCreateWindow (display, DefaultRootWindow (display.get()), 0, 0, 40, 40, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect, &attributes);
    XMapRaised (display, window);
    XSync (display, False);

    // The focus can be given only to a window the server shows.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        XWindowAttributes state {};

        if (XGetWindowAttributes (display, window, &state) && state.map_state == IsViewable)
            break;

        XSync (display, False);
    }

    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
}

ForeignWindow::~ForeignWindow()
{
    if (display == nullptr)
        return;

    if (window != 0)
        XDestroyWindow (display, window);
}

bool ForeignWindow::holdsFocus() const
{
    if (display == nullptr || window == 0)
        return false;

    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    return focus == window;
}
