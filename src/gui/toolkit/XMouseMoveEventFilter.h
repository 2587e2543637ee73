#pragma once

#include <juce_events/juce_events.h>

/** What a posted mouse event stands for; the four values belong to the poster. */
enum QueltoMouseEventType : juce::int32
{
    QUELTO_MOUSE_EVENT_NONE = 0,          // a cancel: no event
    QUELTO_MOUSE_EVENT_MOVE_RESIZE = 1,   // a dragged selection (dx, dy, dw, dh) or a pin's mouse position
    QUELTO_MOUSE_EVENT_RUBBER_BAND = 2,   // the canvas's rubber band (start x, y, dx, dy)
    QUELTO_MOUSE_EVENT_THUMB_DRAG = 3     // a control thumb's drag (dx, dy)
};

/** Told of the latest posted event, at most once per 40 ms. */
class XMouseFilterEventListener
{
public:
    virtual ~XMouseFilterEventListener() = default;
    virtual void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) = 0;
};

/** Thins out high-rate mouse events: posters overwrite one pending event, and a one-shot 40 ms
    timer hands the latest values to the listeners, last added first. One instance for the
    program, made on first use. Every listener must leave the list before it is destroyed
    (XremoveListenerIfAny does that without making an instance). */
class XMouseMoveEventFilter : public juce::Timer
{
public:
    XMouseMoveEventFilter() = default;
    ~XMouseMoveEventFilter() override;

    static XMouseMoveEventFilter* XgetInstance();

    /** Deletes the instance and clears the pointer (shut-down); a later XgetInstance makes a new one. */
    static void XdeleteInstance();

    /** Takes a listener off the instance's list when an instance exists. */
    static void XremoveListenerIfAny (XMouseFilterEventListener* listener);

    /** Overwrites the pending event; starts the 40 ms timer when none was pending. */
    void XpostEvent (QueltoMouseEventType type, int a, int b, int c, int d);

    /** Drops the pending event and stops the timer. */
    void XcancelEvent();

    /** Adds a listener once. */
    void XaddListener (XMouseFilterEventListener* listener);
    void XremoveListener (XMouseFilterEventListener* listener);

    bool XisEventPending() const;

    /** Delivers the pending event (one-shot). */
    void timerCallback() override;

    static constexpr int C_deliveryIntervalMs = 40;

    static XMouseMoveEventFilter* C_Singleton;
    static QueltoMouseEventType C_mouseEventType;

    juce::ListenerList<XMouseFilterEventListener> listeners;

private:
    juce::CriticalSection lock;
    bool pending = false;
    int values[4] {};

    JUCE_DECLARE_NON_COPYABLE (XMouseMoveEventFilter)
};
