#include "net/dante/XDanteBrowseProcessor.h"

#include "dante/dante_common/dc_runtime.h"
#include "dante/libs/lib_tls_client/event_queue.h"
#include "services/XMonotonicClock.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteRouteProcessor.h"
#include "net/dante/XDanteText.h"
#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"

#include <juce_events/juce_events.h>

#include <sys/select.h>

#include <deque>
#include <memory>
#include <mutex>

std::unique_ptr<XDanteBrowseProcessor> XDanteBrowseProcessor::C_Singleton;
std::atomic<juce::Thread::ThreadID> XDanteBrowseProcessor::C_threadID { nullptr };
bool XDanteBrowseProcessor::C_socketChanged = false;
bool XDanteBrowseProcessor::C_processedBrowserEvent = false;

namespace
{
    /** Work for the message thread in one first-in first-out list that one posted message drains
        a batch at a time: a burst of reports (a full channel refresh is hundreds per device)
        costs a few messages, and the framework's own queue, which costs its length to pop, stays
        short. */
    class XMessageThreadWork
    {
    public:
        static XMessageThreadWork& XgetInstance()
        {
            static XMessageThreadWork instance;
            return instance;
        }

        void Xadd (std::function<void()> work)
        {
            {
                const std::lock_guard<std::mutex> hold (lock);
                pending.push_back (std::move (work));

                if (posted)
                    return;

                posted = true;
            }

            xpost();
        }

    private:
        // A report's proxy update posts about two action messages. The framework writes a
        // wake-up byte to its socket for each posted message (and reads it back to pop it) only
        // while fewer than 128 bytes wait there: a batch that posts several hundred spares most
        // of them the two system calls, which cost more than the rest of a report together.
        // Short enough (about a millisecond of reports) to keep the window responsive.
        static constexpr int C_batch = 256;

        /** Held by the posted message: dropped unrun (the message loop ended), it forgets the
            waiting work, as the loop would have forgotten each posted piece. */
        struct XPostedDrain
        {
            ~XPostedDrain()
            {
                if (! ran)
                    XgetInstance().xdropped();
            }

            bool ran = false;
        };

        void xpost()
        {
            auto drain = std::make_shared<XPostedDrain>();
            juce::MessageManager::callAsync ([drain]
            {
                drain->ran = true;
                XgetInstance().xdrain();
            });
        }

        void xdrain()
        {
            for (int i = 0; i < C_batch; ++i)
            {
                std::function<void()> next;

                {
                    const std::lock_guard<std::mutex> hold (lock);

                    if (pending.empty())
                    {
                        posted = false;
                        return;
                    }

                    next = std::move (pending.front());
                    pending.pop_front();
                }

                next();
            }

            // The rest after what this batch posted in turn.
            xpost();
        }

        void xdropped()
        {
            std::deque<std::function<void()>> forgotten;
            const std::lock_guard<std::mutex> hold (lock);
            forgotten.swap (pending);
            posted = false;
        }

        std::mutex lock;
        std::deque<std::function<void()>> pending;
        bool posted = false;
    };
}

void XrunOnMessageThread (std::function<void()> work)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    if (manager->isThisTheMessageThread())
        work();
    else
        XMessageThreadWork::XgetInstance().Xadd (std::move (work));
}

XDanteBrowseProcessor::XDanteBrowseProcessor() : juce::Thread ("Dante Processing Thread")
{
    try
    {
        events = std::make_unique<Dante::EventQueue>();
    }
    catch (const std::exception& failure)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteBrowseProcessor->XDanteBrowseProcessor: Cannot open the work queue: ") + failure.what());
    }
}

XDanteBrowseProcessor::~XDanteBrowseProcessor()
{
    XstopProcessing (10000);
}

XDanteBrowseProcessor& XDanteBrowseProcessor::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteBrowseProcessor());

    return *C_Singleton;
}

void XDanteBrowseProcessor::XdeleteInstance()
{
    C_Singleton.reset();
}

void XDanteBrowseProcessor::XaddProcessorListener (XDanteProcessorListener* listener)
{
    processorListeners.addIfNotAlreadyThere (listener);
}

void XDanteBrowseProcessor::XremoveProcessorListener (XDanteProcessorListener* listener)
{
    processorListeners.removeFirstMatchingValue (listener);
}

template <typename Function>
void XDanteBrowseProcessor::xnotify (Function&& function)
{
    XcallListenersLastFirst (processorListeners, function);
}

void XDanteBrowseProcessor::XaddBackgroundQueryList (XDanteProcessDevice* record, juce::uint16 type)
{
    queryDevices.push_back (record);
    queryTypes.push_back (type);
}

int XDanteBrowseProcessor::XcountQueuedQueries (const XDanteProcessDevice* record, juce::uint16 type) const
{
    int count = 0;

    for (size_t i = 0; i < queryDevices.size(); ++i)
        if (queryDevices[i] == record && queryTypes[i] == type)
            ++count;

    return count;
}

void XDanteBrowseProcessor::XaddBackgroundRoutingQueryList (XDanteProcessDevice* record, QueltoDanteRoutingRequestType kind)
{
    routingQueueDevices.push_back (record);
    routingQueueDueTimes.push_back (XMonotonicClock::XnowMs() + C_routingDelayMs);
    routingQueueKinds.push_back (kind);
}

void XDanteBrowseProcessor::XaddKeepAliveQueue (XDanteProcessDevice* record)
{
    keepAliveQueue.push_back (record);
}

void XDanteBrowseProcessor::XaddPingQueue (XDanteProcessDevice* record)
{
    pingQueue.push_back (record);
}

namespace
{
    /** Erases every position of the first list that holds the record, and the same positions of
        the parallel lists. */
    template <typename... Parallel>
    void xeraseRecord (std::deque<XDanteProcessDevice*>& records, XDanteProcessDevice* record, Parallel&... parallel)
    {
        for (size_t i = records.size(); i-- > 0;)
        {
            if (records[i] == record)
            {
                records.erase (records.begin() + (std::ptrdiff_t) i);
                (parallel.erase (parallel.begin() + (std::ptrdiff_t) i), ...);
            }
        }
    }
}

void XDanteBrowseProcessor::XpurgeRecord (XDanteProcessDevice* record)
{
    xeraseRecord (queryDevices, record, queryTypes);
    xeraseRecord (keepAliveQueue, record);
    xeraseRecord (pingQueue, record);
    xeraseRecord (routingQueueDevices, record, routingQueueDueTimes, routingQueueKinds);
}

//==============================================================================
void XDanteBrowseProcessor::XstartProcessing()
{
    stopProcessing = false;
    state = C_running;

    if (! startThread())
        state = C_released;
}

void XDanteBrowseProcessor::XrequestStop()
{
    stopProcessing = true;

    // Ends the cycle's wait at once.
    if (events != nullptr)
        events->Push ([] {});
}

bool XDanteBrowseProcessor::XstopProcessing (int timeoutMs)
{
    XrequestStop();
    signalThreadShouldExit();
    // Never killed: a thread that does not end in time keeps what it uses.
    return waitForThreadToExit (timeoutMs);
}

bool XDanteBrowseProcessor::XisProcessingThread()
{
    const auto id = C_threadID.load();
    return id != nullptr && id == juce::Thread::getCurrentThreadId();
}

void XDanteBrowseProcessor::XrunOnProcessingThread (std::function<void()> work)
{
    auto* processor = XgetInstanceIfExists();

    if (processor != nullptr && processor->state.load() == C_running && ! XisProcessingThread() && processor->events != nullptr)
    {
        processor->events->Push (work);
        return;
    }

    work();
}

//==============================================================================
void XDanteBrowseProcessor::run()
{
    const XCLocaleScope cLocale;

    C_threadID = juce::Thread::getCurrentThreadId();
    lastPassMs = XMonotonicClock::XnowMs();

    const auto finish = [this]
    {
        if (runtime != nullptr)
            dante_runtime_release_thread (runtime);

        C_threadID = nullptr;
        state = C_released;
    };

    if (dapiHandle == nullptr || runtime == nullptr || browseConfig == nullptr || browse == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteBrowseProcessor->run: Cannot start Processing.");
        finish();
        return;
    }

    dante_sockets sockets {};
    db_browse_get_sockets (browse, &sockets);

    if (stopProcessing)
    {
        finish();
        return;
    }

    while (! stopProcessing && ! threadShouldExit())
    {
        C_processedBrowserEvent = false;

        // What other threads handed over runs first, in the order it came.
        if (events != nullptr)
            events->Process();

        xprocessDanteSocket();

        if (C_socketChanged)
        {
            dante_sockets refill {};
            db_browse_get_sockets (browse, &refill);
            C_socketChanged = false;
        }

        if (! C_processedBrowserEvent)
            xperformQueuedWork();

        if (auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists())
            conmon->XprocessWaitingRequests();

        if (auto* route = XDanteRouteProcessor::XgetInstanceIfExists())
            route->XprocessWaitingRequests();

        const auto now = XMonotonicClock::XnowMs();

        if (now - lastPassMs > C_passIntervalMs)
        {
            xonceASecondPass();
            lastPassMs = now;
            ++passCount;
        }

        ++cycleCount;
    }

    finish();
}

int XDanteBrowseProcessor::xcycleWaitMs() const
{
    juce::int64 due = -1;

    const auto earliest = [&due] (juce::int64 candidate)
    {
        if (candidate >= 0 && (due < 0 || candidate < due))
            due = candidate;
    };

    if (auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists())
        earliest (conmon->XnextWaitingDueMs());

    if (auto* route = XDanteRouteProcessor::XgetInstanceIfExists())
        earliest (route->XnextWaitingDueMs());

    if (! routingQueueDueTimes.empty())
        earliest (routingQueueDueTimes.front());

    if (due < 0)
        return C_cycleWaitMs;

    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) C_cycleWaitMs, due - XMonotonicClock::XnowMs());
}

void XDanteBrowseProcessor::xprocessDanteSocket()
{
    if (runtime == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteBase::XprocessDanteSocket: Cannot start Processing.");
        return;
    }

    dante_sockets sockets {};
    FD_ZERO (&sockets.read_fds);
    FD_ZERO (&sockets.write_fds);
    FD_ZERO (&sockets.error_fds);
    aud_utime timeout { 1, 0 };
    const aud_error_t queried = dante_runtime_get_sockets_and_timeout (runtime, &sockets, &timeout);
    bool stackSockets = queried == AUD_SUCCESS;

    // A failing query or an empty set is logged once per run of such cycles; the cycle still
    // waits on the work queue's socket, so it never spins.
    if (! stackSockets)
    {
        if (! socketQueryFailing)
            XLogger::Xlog (XLOG_ERROR, "XDanteBase::XprocessDanteSocket: Cannot read the stack's sockets: " + XdanteErrorText (queried));

        socketQueryFailing = true;
        FD_ZERO (&sockets.read_fds);
        FD_ZERO (&sockets.write_fds);
        sockets.n = 0;
    }
    else
    {
        socketQueryFailing = false;

        if (sockets.n == 0)
        {
            if (! socketSetEmpty)
            {
                XLogger::Xlog (XLOG_ERROR, "XDanteBase::XprocessDanteSocket: socket read error or interrupted");
                (void) aud_error_from_system_error (aud_system_error_get_last());
            }

            socketSetEmpty = true;
            stackSockets = false;
        }
        else
        {
            socketSetEmpty = false;
        }
    }

    int highest = sockets.n;
    const int queueSocket = events != nullptr ? (int) events->GetSignalSocket() : -1;

    if (queueSocket >= 0)
    {
        FD_SET (queueSocket, &sockets.read_fds);
        highest = juce::jmax (highest, queueSocket + 1);
    }

    const int waitMs = xcycleWaitMs();
    timeval wait { waitMs / 1000, (waitMs % 1000) * 1000 };
    const int ready = ::select (highest, &sockets.read_fds, &sockets.write_fds, nullptr, &wait);

    if (ready < 0)
    {
        (void) aud_error_from_system_error (aud_system_error_get_last());
        return;
    }

    if (! stackSockets)
        return;

    if (queueSocket >= 0)
        FD_CLR (queueSocket, &sockets.read_fds);

    dante_runtime_process_with_sockets (runtime, &sockets);
}

void XDanteBrowseProcessor::xperformQueuedWork()
{
    auto* route = &XDanteRouteProcessor::XgetInstance();
    auto* conmon = &XDanteConmonProcessor::XgetInstance();

    if (! routingQueueDevices.empty() && routingQueueDueTimes.front() <= XMonotonicClock::XnowMs() && routingQueueDevices.front() != nullptr)
    {
        auto* record = routingQueueDevices.front();
        const auto kind = routingQueueKinds.front();
        routingQueueDevices.pop_front();
        routingQueueDueTimes.pop_front();
        routingQueueKinds.pop_front();

        if (kind == DANTE_ROUTING_OPEN_DEVICE)
            route->XopenDevice (record);
        else if (kind == DANTE_ROUTING_QUERY_CAPABILITIES && record->routingDevice != nullptr)
            route->XsendRoutingCapabilitiesQurey (record);

        return;
    }

    if (! keepAliveQueue.empty() && keepAliveQueue.front() != nullptr)
    {
        auto* record = keepAliveQueue.front();
        keepAliveQueue.pop_front();

        conmon->XregisterDeviceKeepAliveMessage (record);

        return;
    }

    if (! pingQueue.empty() && pingQueue.front() != nullptr)
    {
        auto* record = pingQueue.front();
        pingQueue.pop_front();

        route->XpingDevice (record, false);

        return;
    }

    if (! queryDevices.empty() && queryDevices.front() != nullptr)
    {
        auto* record = queryDevices.front();
        const auto type = queryTypes.front();
        queryDevices.pop_front();
        queryTypes.pop_front();

        conmon->XsendQueryMessage (record, type);

        return;
    }

    route->XsendNextBackgroundUpdateChannelCommand();
}

void XDanteBrowseProcessor::xonceASecondPass()
{
    if (auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists())
        conmon->xcheckRequestTimeOuts();

    auto* route = XDanteRouteProcessor::XgetInstanceIfExists();

    if (route == nullptr)
        return;

    route->xcheckRequestTimeOuts();

    for (auto* record : XDanteProcessDeviceList::XgetInstance().XgetAllProcessDevices())
    {
        if (record->routingDevice != nullptr && ! record->routingOpen && record->routingOpenPending && record->routingOpenRetriesLeft > 0
            && record->routingOpenWaitSeconds++ >= 6)
        {
            record->routingOpenWaitSeconds = 0;
            --record->routingOpenRetriesLeft;
            route->XcloseDevice (record);
            route->XopenDevice (record);
        }

        // The record's turn comes last: what it starts may end the record.
        xnotify ([record] (XDanteProcessorListener& listener) { listener.XdanteDevicePassHandler (record); });
    }
}

//==============================================================================
void XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (void*, const db_node_t* node, db_node_change_t change)
{
    C_processedBrowserEvent = true;

    if (node == nullptr)
        return;

    static const char* const typeNames[] = { "Device Node", "Channel Node", "Label Node" };
    static const char* const changeNames[] = { "ADDED", "MODIFIED", "REMOVED" };
    const char* typeName = node->type < 3 ? typeNames[node->type] : "*** Unknown Node ***";
    const char* changeName = change < 3 ? changeNames[change] : "*** Unknown Change ***";

    const db_browse_device* device = nullptr;

    if (node->type == DB_NODE_TYPE_DEVICE)
        device = node->_.device;
    else if (node->type == DB_NODE_TYPE_CHANNEL && node->_.channel != nullptr)
        device = node->_.channel->device;
    else if (node->type == DB_NODE_TYPE_LABEL && node->_.label != nullptr && node->_.label->channel != nullptr)
        device = node->_.label->channel->device;

    const juce::String name = XdanteText (db_browse_device_get_name (device), DANTE_NAME_LENGTH);
    const auto browseTypes = db_browse_device_get_browse_types (device);

    XLogger::Xlog (XLOG_DEBUG, "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:" + XLogger::XoutsideText (name) + "->" + typeName + " Changed type: "
                                   + changeName);

    if (node->type == DB_NODE_TYPE_CHANNEL || node->type == DB_NODE_TYPE_LABEL)
        return;

    if (node->type != DB_NODE_TYPE_DEVICE)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Unknown Node type detected");
        return;
    }

    auto* processor = XgetInstanceIfExists();

    if (processor == nullptr)
        return;

    if (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name) != nullptr || (browseTypes & DB_BROWSE_TYPE_MEDIA_DEVICE) != 0)
        processor->xnotify ([&] (XDanteProcessorListener& listener) { listener.XdanteDeviceNodeDetectedHandler (name, change); });
}

void XDanteBrowseProcessor::XdanteBrowseNetworkChangedHandler (void*)
{
    C_processedBrowserEvent = true;
}

void XDanteBrowseProcessor::XdanteBrowseSocketChangedHandler (db_browse*)
{
    C_socketChanged = true;
    C_processedBrowserEvent = true;
}
