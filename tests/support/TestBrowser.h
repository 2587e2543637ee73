#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "support/TestFolders.h"

#include <optional>

#include <sys/types.h>

/** A program a test runs beside itself (a server, a browser): started with posix_spawn, its output
    into a log file, stopped with the object (SIGTERM, then SIGKILL after a second). */
class TestBackgroundProcess
{
public:
    TestBackgroundProcess() = default;
    ~TestBackgroundProcess() { stop(); }

    /** Starts the program; `descriptors` maps descriptors of this process onto the child's
        (child number, own descriptor); `environment` adds NAME=value entries. */
    bool start (const juce::StringArray& arguments, const juce::File& log,
                const std::vector<std::pair<int, int>>& descriptors = {}, const juce::StringArray& environment = {});
    void stop();
    bool isRunning() const;

    pid_t pid = -1;

    JUCE_DECLARE_NON_COPYABLE (TestBackgroundProcess)
};

/** The loopback port of a server the test started, once it accepts connections (0 on time-out). */
bool waitForPort (int port, int timeoutMs = 10000);

/** A free loopback TCP port (bound and released; good enough for a test server started next). */
int freeLoopbackPort();

/** Headless Chromium driven over its DevTools pipe: one page, scripts evaluated in it, bounded
    waits, mouse events, dialogs answered and recorded, screenshots. The browser runs with a
    fresh profile in a temporary folder, without network services, GPU or sandbox (tests run as
    root). */
class TestBrowser
{
public:
    TestBrowser() = default;
    ~TestBrowser();

    /** Starts the browser and opens its page; false (with the reason in `problem`) otherwise. */
    bool start (int width = 1024, int height = 768);

    /** Loads an address and waits for its load event. */
    bool navigate (const juce::String& url, int timeoutMs = 15000);

    /** The value of an expression in the page (promises awaited); void on failure, with the
        exception text in lastError. */
    juce::var evaluate (const juce::String& expression, int timeoutMs = 10000);

    /** Waits until the expression is true in the page. */
    bool waitUntil (const juce::String& expression, int timeoutMs = 10000);

    /** A mouse event at page coordinates: "mousePressed", "mouseReleased" or "mouseMoved". */
    bool mouse (const juce::String& type, double x, double y);
    bool click (double x, double y) { return mouse ("mousePressed", x, y) && mouse ("mouseReleased", x, y); }

    /** The centre of an element of the page, by id (nullopt when it is not there). */
    std::optional<juce::Point<double>> centreOf (const juce::String& elementId);

    /** The page as it is shown. */
    juce::Image screenshot();

    /** Lets the page run for a while (timers, streams) while answering dialogs. */
    void pump (int milliseconds);

    /** The texts of the dialogs the page opened (each answered at once). */
    juce::StringArray dialogs;
    juce::String problem, lastError;

private:
    juce::var call (const juce::String& method, const juce::var& parameters, bool toPage, int timeoutMs);
    bool sendMessage (const juce::var& message);
    bool readMessages (int timeoutMs);
    void handleEvent (const juce::var& message);

    TestBackgroundProcess process;
    std::unique_ptr<ScopedTestFolder> profile;
    int toBrowser = -1, fromBrowser = -1;
    int nextId = 1;
    juce::String sessionId;
    juce::MemoryBlock pending;
    juce::Array<juce::var> received;
    int loadEvents = 0;
};
