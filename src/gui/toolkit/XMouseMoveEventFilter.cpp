/*
 * Reduces a stream of mouse events to one delivery per timer run. Posting overwrites the stored
 * type and values under a lock and starts the timer if nothing is pending; the timer callback
 * copies the values out and calls the listeners. The instance is made on demand and deleted
 * explicitly.
 */
#include "gui/toolkit/XMouseMoveEventFilter.h"

#include "gui/toolkit/XListenerCall.h"

XMouseMoveEventFilter* XMouseMoveEventFilter::C_Singleton = nullptr;
QueltoMouseEventType XMouseMoveEventFilter::C_mouseEventType = QUELTO_MOUSE_EVENT_NONE;

XMouseMoveEventFilter::~XMouseMoveEventFilter()
{
    stopTimer();
}

XMouseMoveEventFilter* XMouseMoveEventFilter::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XMouseMoveEventFilter();

    return C_Singleton;
}

void XMouseMoveEventFilter::XdeleteInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    delete C_Singleton;
    C_Singleton = nullptr;
}

void XMouseMoveEventFilter::XremoveListenerIfAny (XMouseFilterEventListener* listener)
{
    if (C_Singleton != nullptr)
        C_Singleton->XremoveListener (listener);
}

// Posts at 0, 15 and 30 ms give one delivery at about 40 ms with the last values. Restarting the
// timer each time would hold delivery back for as long as the mouse keeps moving.
void XMouseMoveEventFilter::XpostEvent (QueltoMouseEventType type, int a, int b, int c, int d)
{
    const juce::ScopedLock sl (lock);
    C_mouseEventType = type;
    values[0] = a;
    values[1] = b;
    values[2] = c;
    values[3] = d;

    // A post while one is pending replaces it and keeps the running timer.
    if (! pending)
    {
        pending = true;
        startTimer (C_deliveryIntervalMs);
    }
}

void XMouseMoveEventFilter::XcancelEvent()
{
    const juce::ScopedLock sl (lock);
    C_mouseEventType = QUELTO_MOUSE_EVENT_NONE;
    pending = false;
    values[0] = values[1] = values[2] = values[3] = 0;
    stopTimer();
}

void XMouseMoveEventFilter::XaddListener (XMouseFilterEventListener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void XMouseMoveEventFilter::XremoveListener (XMouseFilterEventListener* listener)
{
    listeners.remove (listener);
}

bool XMouseMoveEventFilter::XisEventPending() const
{
    const juce::ScopedLock sl (lock);
    return pending;
}

void XMouseMoveEventFilter::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    int a, b, c, d;

    {
        const juce::ScopedLock sl (lock);

        // A cancel may have come first; then no listener is called.
        if (! pending)
            return;

        // Cleared before the listeners run, so a post made by one of them starts the timer again.
        pending = false;
        a = values[0];
        b = values[1];
        c = values[2];
        d = values[3];
    }

    // Outside the lock, so that listeners may post or cancel; the type is the latest post's.
    XcallListeners (listeners, [a, b, c, d] (XMouseFilterEventListener& l) { l.XmouseFilterEventHandler (C_mouseEventType, a, b, c, d); });
}
