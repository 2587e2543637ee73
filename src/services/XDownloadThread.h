#pragma once

#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

/** What the download threads share: their lock, their listener list (told newest first, on
    the thread) and a start that never leaves work behind when it meets a run that is ending. */
template <typename ListenerType>
class XDownloadThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    /** Starts the thread unless it is running; work added while a run was ending is served
        by a fresh run. */
    void XstartLoader()
    {
        const juce::ScopedLock start (startLock);
        bool ending = false;

        {
            const juce::ScopedLock sl (lock);
            ending = finishing;
        }

        if (isThreadRunning() && ! ending)
            return;

        waitForThreadToExit (-1);

        {
            const juce::ScopedLock sl (lock);
            finishing = false;
        }

        startThread();
    }

    void XaddDownloadListener (ListenerType* listener) { listeners.add (listener); }

    /** Once this returns, the listener is not called again, nor still being called. */
    void XremoveDownloadListener (ListenerType* listener) { listeners.remove (listener); }

    /** Pause between two downloads. */
    int pauseMs = 500;

protected:
    /** Calls every listener, the most recently added first, over a copy of the list taken
        at the start; a listener removed meanwhile is skipped and one added meanwhile is
        first called next time. No lock is held during a call, so a listener may queue more
        work or change the list. */
    template <typename Call>
    void xcallListeners (Call&& call)
    {
        listeners.callLastFirst (std::forward<Call> (call));
    }

    /** Drops the listeners and waits for the run to end (a download in progress is finished). */
    void xshutDown()
    {
        listeners.clear();
        waitForThreadToExit (-1);
    }

    /** Guards the queued work and the ending flag. */
    juce::CriticalSection lock;
    /** Set under lock by a run that found no more work and is about to end. */
    bool finishing = false;

private:
    juce::CriticalSection startLock;
    XSharedListenerList<ListenerType> listeners;
};
