#include "support/TestGui.h"
#include "support/XServerConnection.h"

#include <X11/Xlib.h>

namespace
{
    /** Notes the first pointer move or entry it hears of. */
    struct PointerProbe : juce::MouseListener
    {
        void mouseMove (const juce::MouseEvent&) override { heard = true; }
        void mouseEnter (const juce::MouseEvent&) override { heard = true; }
        bool heard = false;
    };

    /** Moves the server's pointer through a connection other than the framework's, so that
        no answer the framework waits for carries the resulting events. */
    void warpPointer (juce::Point<int> to)
    {
        if (const XServerConnection display; display != nullptr)
        {
            XWarpPointer (display, None, DefaultRootWindow (display.get()), 0, 0, 0, 0, to.x, to.y);
            XFlush (display);
        }
    }
}

bool settleWindowFocus (juce::Component& top, int timeoutMs)
{
    auto* peer = top.getPeer();

    if (peer == nullptr || ! pumpUntil ([peer] { return peer->isFocused(); }, timeoutMs))
        return false;

    PointerProbe probe;
    top.addMouseListener (&probe, true);
    const auto centre = top.getScreenBounds().getCentre();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    int step = 0;

    // Each round moves the pointer to another place inside the window and waits a while for
    // it to be heard; the framework may have read the move along with an answer of its own.
    while (! probe.heard && juce::Time::getMillisecondCounter() < end)
    {
        warpPointer (centre + juce::Point<int> (step % 2 == 0 ? 3 : -3, 0));
        ++step;
        pumpUntil ([&probe] { return probe.heard; }, 500);
    }

    top.removeMouseListener (&probe);
    return probe.heard;
}
