#include "support/RealPointer.h"

#include "support/TestGui.h"

#include <typeinfo>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

RealPointer::RealPointer()
{
    if (display != nullptr)
        wakeAtom = XInternAtom (display, "ZUDAZEV_TEST_WAKE", False);

    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

RealPointer::~RealPointer()
{
    // A button left held would hold the pointer grab over the next test's windows.
    if (display != nullptr && held)
        release (2000);

    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

// The event's own place on the screen, not its whole-unit place turned back into screen pixels:
// over a zoomed canvas that lies up to a pixel off.
static juce::Point<int> screenPlaceOf (const juce::MouseEvent& e)
{
    return e.eventComponent->localPointToGlobal (e.position).roundToInt();
}

void RealPointer::mouseMove (const juce::MouseEvent& e)
{
    if (! held)
        lastHeard = screenPlaceOf (e);
}

void RealPointer::mouseDrag (const juce::MouseEvent& e)
{
    if (held)
        lastHeard = screenPlaceOf (e);
}

bool RealPointer::moveTo (juce::Point<int> onScreen, int timeoutMs)
{
    if (display == nullptr)
        return false;

    // A move to where the pointer already is makes no event for the program to hear (a press
    // made again where the last one was lost): the pointer goes a pixel aside first.
    Window root = 0, child = 0;
    int x = 0, y = 0, inWindowX = 0, inWindowY = 0;
    unsigned int buttons = 0;

    if (XQueryPointer (display, DefaultRootWindow (display.get()), &root, &child, &x, &y, &inWindowX, &inWindowY, &buttons)
        && juce::Point<int> (x, y) == onScreen)
        XTestFakeMotionEvent (display, -1, onScreen.x + 1, onScreen.y, CurrentTime);

    XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
    XFlush (display);
    return waitFor ([&] { return lastHeard == onScreen; }, timeoutMs);
}

bool RealPointer::button (bool down, int timeoutMs)
{
    if (display == nullptr)
        return false;

    auto& heard = down ? downs : ups;
    const auto before = heard;
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
    held = down;
    return waitFor ([&] { return heard > before; }, timeoutMs);
}

bool RealPointer::click (int timeoutMs)
{
    if (display == nullptr)
        return false;

    const auto before = ups;
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    held = false;
    return waitFor ([&] { return ups > before; }, timeoutMs);
}

juce::String RealPointer::drag (juce::Point<int> from, const std::function<juce::Point<int>()>& to,
                                const std::function<bool()>& dragRunning, const std::function<bool()>& heardAtDrop)
{
    if (display == nullptr)
        return "the window system offers no input-test extension";

    const auto fail = [this] (const char* why)
    {
        if (held)
            release (2000);

        return juce::String (why);
    };

    if (! moveTo (from))
        return fail ("the move to the press point was not heard");

    if (! press())
        return fail (pressNotHeard) + whatIsUnder (from);

    const auto first = to();

    for (int step = 1; step <= 12; ++step)
    {
        if (! moveTo (from + (first - from) * step / 12))
            return fail ("a move of the drag was not heard");

        if (step == 3 && ! pumpUntil (dragRunning, 10000))
            return fail (neverStarted);
    }

    // The pointer rests only where the target heard the drag and where the target still shows
    // the drop point: a target moved on the screen meanwhile (a layout under load) has the
    // pointer follow it, or the release would land on whatever lies at the old place. As a
    // hand does, it comes to rest there over a few moves before letting go: under load the
    // release has been seen to reach the program with the place of the move before the last,
    // which must then lie on the target too.
    int wiggle = 0, movesAtDrop = 0;
    auto at = first;
    bool moved = true;
    const auto restsAtDrop = [&] { return movesAtDrop >= 2 && at.getDistanceFrom (to()) <= 1 && heardAtDrop(); };

    if (! pumpUntil ([&]
                     {
                         if (restsAtDrop())
                             return true;

                         const auto next = to().translated (++wiggle % 2, 0);
                         movesAtDrop = next.getDistanceFrom (at) <= 1 ? movesAtDrop + 1 : 0;
                         at = next;
                         moved = moveTo (at, 1000);
                         return ! moved;
                     }, 10000)
        || ! moved || ! restsAtDrop())
    {
        // Let go where the target never heard it, the item could still drop on whatever lies
        // there: as a hand does, it is taken back to where it was picked up first.
        const auto under = whatIsUnder (at);
        moveTo (from, 1000);
        return fail (neverHeardAtDrop) + under;
    }

    if (! release())
        return "the release was not heard";

    drainMessageQueue();
    return {};
}

juce::String RealPointer::whatIsUnder (juce::Point<int> onScreen) const
{
    auto& desktop = juce::Desktop::getInstance();
    auto* under = desktop.findComponentAt (onScreen);
    const auto source = desktop.getMainMouseSource();
    return juce::String (" (under the pointer: ") + (under != nullptr ? typeid (*under).name() : "none of the program's windows")
         + ", the framework's pointer at " + source.getScreenPosition().roundToInt().toString()
         + (source.isDragging() ? " with a button held" : " with no button held")
         + ", " + juce::String (juce::Component::getNumCurrentlyModalComponents()) + " modal, "
         + juce::String (ups) + " releases heard)";
}

bool RealPointer::waitFor (const std::function<bool()>& handled, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The framework reads the server's events when new bytes reach its connection; events that
    // came in with the answer to one of its own questions wait in its queue until then. A
    // message of no meaning to each window brings such bytes.
    while (! pumpUntil (handled, 50))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        wakeWindows();
    }

    return true;
}

void RealPointer::wakeWindows()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (auto* peer = desktop.getComponent (i)->getPeer())
        {
            XEvent wake {};
            wake.xclient.type = ClientMessage;
            wake.xclient.window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
            wake.xclient.message_type = wakeAtom;
            wake.xclient.format = 32;
            XSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
        }
    }

    XFlush (display);
}
