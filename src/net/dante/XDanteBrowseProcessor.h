#pragma once

#include "dante/dante_browsing_api/db_browse.h"
#include "net/dante/XDanteListeners.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace Dante
{
    class EventQueue;
}

class XDanteProcessDevice;

/** The "Dante Processing Thread", the only thread that enters the Dante stack. Each cycle it
    first runs the work other threads handed it, then waits (at most 50 ms) on the stack's
    sockets and its own wake-up socket and lets the stack process, then does at most one queued
    device action (keep-alive registration, ping, ConMon query, delayed routing action, or one
    background channel update step), sends the requests whose pacing slot has come, and once
    per second expires outstanding requests and re-opens unconfirmed routing handles.

    Browse events become hub events through the three browse callbacks. The queues, like the
    records, live on this thread. */
class XDanteBrowseProcessor : public juce::Thread
{
public:
    static XDanteBrowseProcessor& XgetInstance();
    static XDanteBrowseProcessor* XgetInstanceIfExists() noexcept { return C_Singleton.get(); }

    /** Clean-up: stops the thread when it still runs and deletes the processor. */
    static void XdeleteInstance();

    ~XDanteBrowseProcessor() override;

    void XaddProcessorListener (XDanteProcessorListener* listener);
    void XremoveProcessorListener (XDanteProcessorListener* listener);

    void XaddBackgroundQueryList (XDanteProcessDevice* record, juce::uint16 type);
    void XaddBackgroundRoutingQueryList (XDanteProcessDevice* record, QueltoDanteRoutingRequestType kind);
    void XaddKeepAliveQueue (XDanteProcessDevice* record);
    void XaddPingQueue (XDanteProcessDevice* record);

    /** Takes the record out of every queue. */
    void XpurgeRecord (XDanteProcessDevice* record);

    /** Starts the thread (once its handles are set). */
    void XstartProcessing();

    /** Asks the loop to end after its current cycle (any thread). */
    void XrequestStop();

    /** Asks the loop to end and waits for the thread; false when it still runs after the time. */
    bool XstopProcessing (int timeoutMs);

    /** True once the thread has let go of the stack (or never took it): the stack may then be
        entered from the thread that cleans up. */
    bool XhasReleasedStack() const noexcept { return state.load() != C_running; }

    /** Runs work on the processing thread: queued for it while it runs, else at once on the
        calling thread (the stack then belongs to no thread). Copy what the work needs. */
    static void XrunOnProcessingThread (std::function<void()> work);

    /** Whether the caller is the processing thread. */
    static bool XisProcessingThread();

    // Browse callbacks (on this thread, inside the stack's processing).
    static void XdanteBrowseNodeChangedHandler (void* context, const db_node_t* node, db_node_change_t change);
    static void XdanteBrowseNetworkChangedHandler (void* context);
    static void XdanteBrowseSocketChangedHandler (db_browse* browse);

    /** How many once-per-second passes the loop has made (for tests that step the clock). */
    juce::int64 XgetPassCount() const noexcept { return passCount.load(); }
    /** How many cycles the loop has made. */
    juce::int64 XgetCycleCount() const noexcept { return cycleCount.load(); }

    int XgetQueuedQueries() const noexcept { return (int) queryDevices.size(); }
    int XgetQueuedKeepAlives() const noexcept { return (int) keepAliveQueue.size(); }
    int XgetQueuedPings() const noexcept { return (int) pingQueue.size(); }
    int XgetQueuedRoutingActions() const noexcept { return (int) routingQueueDevices.size(); }
    /** The ConMon type of the query at a position of the background query queue. */
    juce::uint16 XgetQueuedQueryType (int index) const { return queryTypes[(size_t) index]; }
    /** How many queries of the type for the record the background query queue holds. */
    int XcountQueuedQueries (const XDanteProcessDevice* record, juce::uint16 type) const;

    void run() override;

    /** One queued device action, as a quiet cycle does it (public for the tests of the queues). */
    void xperformQueuedWork();

    /** The once-per-second pass: request time-outs, routing re-opens, and each record's turn
        for its listeners (XdanteDevicePassHandler). */
    void xonceASecondPass();

    dapi* dapiHandle = nullptr;
    dante_runtime* runtime = nullptr;
    std::unique_ptr<db_browse_config> browseConfig;
    db_browse* browse = nullptr;
    std::atomic<bool> stopProcessing { false };

    static bool C_socketChanged;
    static bool C_processedBrowserEvent;

    /** The longest wait of one cycle and the period of the once-per-second pass. */
    static constexpr int C_cycleWaitMs = 50;
    static constexpr juce::int64 C_passIntervalMs = 950;
    static constexpr juce::int64 C_routingDelayMs = 100;

private:
    XDanteBrowseProcessor();

    /** The socket step of one cycle. */
    void xprocessDanteSocket();
    /** How long the cycle may wait: 50 ms, or less when a paced request or routing action is due sooner. */
    int xcycleWaitMs() const;

    template <typename Function>
    void xnotify (Function&& function);

    static constexpr int C_idle = 0, C_running = 1, C_released = 2;

    std::unique_ptr<Dante::EventQueue> events;
    juce::Array<XDanteProcessorListener*> processorListeners;
    std::deque<XDanteProcessDevice*> queryDevices;
    std::deque<juce::uint16> queryTypes;
    std::deque<XDanteProcessDevice*> keepAliveQueue;
    std::deque<XDanteProcessDevice*> pingQueue;
    std::deque<XDanteProcessDevice*> routingQueueDevices;
    std::deque<juce::int64> routingQueueDueTimes;
    std::deque<QueltoDanteRoutingRequestType> routingQueueKinds;
    std::atomic<int> state { C_idle };
    std::atomic<juce::int64> passCount { 0 };
    std::atomic<juce::int64> cycleCount { 0 };
    juce::int64 lastPassMs = 0;
    bool socketQueryFailing = false;
    bool socketSetEmpty = false;

    static std::unique_ptr<XDanteBrowseProcessor> C_Singleton;
    static std::atomic<juce::Thread::ThreadID> C_threadID;

    JUCE_DECLARE_NON_COPYABLE (XDanteBrowseProcessor)
};

/** Runs work on the message thread: at once when already there, else posted (in order). */
void XrunOnMessageThread (std::function<void()> work);
