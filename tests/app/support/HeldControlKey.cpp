#include "app/support/HeldControlKey.h"

#include "support/XServerConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

HeldControlKey::HeldControlKey()
{
    if (display == nullptr)
        return;

    keycode = XKeysymToKeycode (display, XK_Control_L);
    XTestFakeKeyEvent (display, keycode, True, CurrentTime);

    // Held on the server before any pointer event that follows on another connection.
    XSync (display, False);
}

HeldControlKey::~HeldControlKey()
{
    if (display == nullptr)
        return;

    // A key left held would reach every later window test on the same server.
    XTestFakeKeyEvent (display, keycode, False, CurrentTime);
    XSync (display, False);
}
