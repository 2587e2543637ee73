#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

/** The page process of one framework browser, with this program's own ends of its two pipes.

    On this platform the framework's browser shows its page from a child process: this program
    started again with the framework's first argument and the numbers of the child's two pipe
    ends. The child writes what happens to its page ("events") into one pipe, which the browser's
    reader thread reads; the framework writes its commands into the other.

    Made before the framework's browser (a base listed first): it notes this program's children
    before the browser starts its own, and closes the ends it opened only after the browser has
    gone. */
class XWebPageProcess
{
public:
    XWebPageProcess();
    ~XWebPageProcess();

    /** What finding the browser's page process gave. */
    enum class Found
    {
        none,    // no new child: the browser started none, or took it back (then no reader runs)
        running, // found, and this program's own ends of both its pipes held
        lost     // a new child already ended, or its pipes could not be opened
    };

    /** Finds the child the browser has just started and opens its own ends of both pipes, held
        for the browser's whole life. The write end of the events pipe keeps that pipe from ever
        closing: once the child has gone, the framework's reader would otherwise read the closed
        pipe without end and never see the request to stop. The end of the commands pipe keeps a
        reader for the framework's last command once the child has gone. */
    Found XfindStartedProcess();

    int XgetPid() const noexcept { return pid; }

    /** Whether the child has exited. It is not taken back: the framework does that itself. */
    bool XhasEnded() const;

    /** Whether the child has stopped, every thread of it (after Xsignal (SIGSTOP)). */
    bool XhasStopped() const;

    /** Writes one message in the framework's form (its length, then its JSON text) to the
        events pipe. Never waits: false when it could not be written now. */
    bool XsendEvent (const juce::String& json);

    /** Sends the child a signal (it is never taken back before the browser goes, so its number
        cannot have passed to another process). */
    void Xsignal (int signalNumber) const;

    /** Makes a stopped child exit without writing anything more: its main thread, the only one
        that writes events, is sent SIGTERM (which a page process ends with an exit) and handles
        it before anything else once the child goes on. */
    void XendStopped() const;

    /** Called first in main(): whether this run of the program is a browser's page process (the
        framework starts the program again with its own first argument). If so, readies it: it
        exits on SIGTERM and ends with the program that started it. */
    static bool XstartAsPageProcess (int argc, const char* const* argv);

private:
    std::vector<int> childrenBefore;
    int pid = 0;
    int commandsEnd = -1, eventsEnd = -1; // this program's own ends
};

/** The framework's browser as a web browser element shows it: it keeps its page while hidden and
    tells a watcher (tests; may be empty) of every page it is about to load.

    The framework's reader thread hands each message of the page process to the message thread
    and waits until it has been handled; deleting the browser on the message thread ends that
    thread and waits for it. Deleting it while a message has just come in froze the program for
    good, each thread waiting for the other. So a view never deletes its browser: it hands it to
    Xretire, which ends it in an order where the reader thread cannot be waiting:
    1. the page process is stopped (not ended): nothing more can come from it;
    2. a marker of this browser's own is written into the events pipe, behind the last message
       the process wrote; the reader thread hands on every message before it, in order;
    3. once the marker has been handled, the pipe stays empty; the framework's embed lets the
       page's window go, and from a call posted behind the embed's own, the stopped process is
       made to exit without writing anything more and the browser is deleted: the reader thread
       is idle and ends at once.
    The page process still runs (stopped) until the framework lets its page window go. Once it
    has gone, the window system may give its window's number to the next page process's window,
    and a browser still holding the old one would take over, and at its deletion tear out, the
    new page's window. */
class XGUIDrawingWebBrowser : private XWebPageProcess,
                              public juce::WebBrowserComponent
{
public:
    XGUIDrawingWebBrowser();

    bool pageAboutToLoad (const juce::String& address) override;
    void pageFinishedLoading (const juce::String& address) override;
    bool pageLoadHadNetworkError (const juce::String& error) override;

    /** The page process's number (0 when there is none). */
    int XgetPageProcess() const noexcept { return XgetPid(); }

    /** Takes a browser out of use (out of its parent, hidden, its watcher dropped, every
        navigation refused) and deletes it once that can no longer freeze the program. A browser
        that cannot be ended safely (its page process ended before it could be found) is kept,
        hidden, until the program ends. Message thread. */
    static void Xretire (std::unique_ptr<XGUIDrawingWebBrowser> browser);

    /** The retired browsers not deleted yet. */
    static int XgetRetiringCount();

    std::function<bool (const juce::String& address)> loadWatcher;

private:
    friend class XRetiredWebBrowsers;

    enum class Stage
    {
        inUse,
        stopping,      // told to stop; waiting until it has
        marking,       // stopped (or ended by itself); the marker still to be written
        awaitingMarker,
        ended,         // may be deleted
        kept           // cannot be ended safely: kept until the program ends
    };

    void xbeginRetirement (juce::int64 now);
    /** One step of the retirement; true once the browser may be deleted. */
    bool xadvanceRetirement (juce::int64 now);
    /** At the program's end: makes sure the page process has gone; true when the browser may
        be deleted, false when it must be left to the program's end. */
    bool xfinishAtShutdown();
    /** The framework's embed lets the page's window go (again, if it had taken it back). */
    void xreleaseWindow();
    /** Deletes a browser whose retirement has ended. */
    static void xdelete (std::unique_ptr<XGUIDrawingWebBrowser> browser);

    Found found = Found::none;
    Stage stage = Stage::inUse;
    const juce::String marker;
    bool killed = false, windowReleased = false;
    juce::int64 retiredAt = 0, markedAt = 0;
};
