/*
 * Opens the default X display, drops it again if input testing is asked for but the XTest
 * extension is missing, and closes it on destruction.
 */
#include "support/XServerConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XServerConnection::XServerConnection (Needs needs) : display (XOpenDisplay (nullptr))
{
    int event = 0, error = 0, major = 0, minor = 0;

    if (display != nullptr && needs == Needs::inputTest && ! XTestQueryExtension (display, &event, &error, &major, &minor))
    {
        XCloseDisplay (display);
        display = nullptr;
    }
}

XServerConnection::~XServerConnection()
{
    if (display != nullptr)
        XCloseDisplay (display);
}
