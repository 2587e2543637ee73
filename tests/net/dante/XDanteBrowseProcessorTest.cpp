/*
 * Tests the browse processor's queues, its browse callback, its once-per-second pass and its
 * thread loop. Four tests call the work methods on their own thread and move a manual clock; two
 * start the real thread on a runtime made with dapi_new. Records from the shared device list are
 * queued or reported by name, and the effects are read from queue counts, record fields, the log
 * and a recording listener. The processor works with handles that the test creates, so its thread
 * must have ended before they are deleted.
 */
#include "dante/dante_browsing_api/db_browse.h"
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteTestNetwork.h"
#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteRouteProcessor.h"

#include <cstring>

/** The processing thread's queues, browse callbacks and once-per-second pass, on a clock of
    the test's own, and its loop on a runtime of its own. */
class XDanteBrowseProcessorTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        processor = &XDanteBrowseProcessor::XgetInstance();
        processor->XaddProcessorListener (&recorder);
    }

    void TearDown() override
    {
        // The order matters: the processors hold pointers to records and handles of the stack, so
        // they go before the device list, and the runtime goes last. Tests that made no runtime
        // leave `instance` null.
        XDanteBrowseProcessor::XdeleteInstance();
        XDanteRouteProcessor::XdeleteInstance();
        XDanteConmonProcessor::XdeleteInstance();
        XDanteProcessDeviceList::XteardownInstance();

        if (instance != nullptr)
            dapi_delete (instance);

        NetFixture::TearDown();
    }

    XDanteProcessDevice* create (const char* name) { return XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice (name); }

    /** A browse device record of the given name and browse types, as the browse network holds it. */
    static db_browse_device browseDevice (const char* name, uint32_t types)
    {
        db_browse_device device {};
        // Copies at most one character less than the field holds; the zeroed struct supplies the
        // terminator even for a name that is cut off.
        std::strncpy (device.name, name, sizeof (device.name) - 1);
        device.types.browse_types = types;
        return device;
    }

    XMonotonicClock::XScopedManualClock clock { 1000000 };
    XDanteBrowseProcessor* processor = nullptr;
    RecordingProcessorListener recorder;
    dapi* instance = nullptr;
};

TEST_F (XDanteBrowseProcessorTest, OneQueuedActionPerCycleAndRoutingActionsWaitTheirHundredMilliseconds)
{
    auto* opened = create ("opened");
    auto* kept = create ("kept");
    auto* pinged = create ("pinged");
    auto* queried = create ("queried");
    // Becomes due 100 ms after this call, while the three other kinds of work can be done at once.
    processor->XaddBackgroundRoutingQueryList (opened, DANTE_ROUTING_OPEN_DEVICE);
    processor->XaddKeepAliveQueue (kept);
    processor->XaddPingQueue (pinged);
    processor->XaddBackgroundQueryList (queried, 193);

    // The four calls come at 0, 50, 99 and 100 ms after queueing and do one thing each:
    // keep-alive, ping, query and, only when due, the routing action. At 99 ms the open has not
    // been tried yet.
    processor->xperformQueuedWork();
    EXPECT_EQ (processor->XgetQueuedKeepAlives(), 0) << "the routing action is not due: the keep-alive goes first";
    EXPECT_TRUE (logText().contains ("+++++++ Subscribing to remote dante host \"kept\""));
    EXPECT_EQ (processor->XgetQueuedRoutingActions(), 1);

    clock.XadvanceMs (50);
    processor->xperformQueuedWork();
    EXPECT_TRUE (pinged->pingPending);
    EXPECT_EQ (processor->XgetQueuedQueries(), 1);

    clock.XadvanceMs (49);
    processor->xperformQueuedWork();
    EXPECT_EQ (processor->XgetQueuedQueries(), 0);
    EXPECT_FALSE (opened->routingOpenPending);

    clock.XadvanceMs (1);
    processor->xperformQueuedWork();
    EXPECT_EQ (processor->XgetQueuedRoutingActions(), 0);
    // Pending is set although the open fails for want of a device set, so the flag tells that an
    // open was tried, not that a handle exists.
    EXPECT_TRUE (opened->routingOpenPending) << "opened at its due time";
    EXPECT_TRUE (logText().contains ("XDanteRouteProcessor->XopenDevice: Cannot Open device:\"opened\"")) << "there is no routing device set";

    // A capability action for a record without handle is taken off and does nothing.
    processor->XaddBackgroundRoutingQueryList (queried, DANTE_ROUTING_QUERY_CAPABILITIES);
    clock.XadvanceMs (100);
    processor->xperformQueuedWork();
    EXPECT_EQ (processor->XgetQueuedRoutingActions(), 0);
    EXPECT_FALSE (logText().contains ("XsendRoutingCapabilitiesQurey"));
}

TEST_F (XDanteBrowseProcessorTest, PurgingARecordTakesItOutOfEveryQueue)
{
    auto* gone = create ("gone");
    auto* stays = create ("stays");

    // `gone` is queued twice, on both sides of `stays`, so a purge that took only the first match,
    // or lost its place after erasing, would leave a wrong count.
    for (auto* record : { gone, stays, gone })
    {
        processor->XaddBackgroundRoutingQueryList (record, DANTE_ROUTING_OPEN_DEVICE);
        processor->XaddKeepAliveQueue (record);
        processor->XaddPingQueue (record);
        // The types differ per record, so the type that survives shows whether it still belongs to
        // `stays`.
        processor->XaddBackgroundQueryList (record, record == gone ? 97 : 19);
    }

    processor->XpurgeRecord (gone);
    EXPECT_EQ (processor->XgetQueuedRoutingActions(), 1);
    EXPECT_EQ (processor->XgetQueuedKeepAlives(), 1);
    EXPECT_EQ (processor->XgetQueuedPings(), 1);
    ASSERT_EQ (processor->XgetQueuedQueries(), 1);
    EXPECT_EQ (processor->XgetQueuedQueryType (0), 19) << "the parallel lists stay in step";
}

TEST_F (XDanteBrowseProcessorTest, DeviceNodesOfMediaDevicesOrKnownNamesReachTheListeners)
{
    // Has a record, so its nodes are reported even without the media type; "amp" has none and gets
    // through by its media bit alone, whatever other bits are set.
    create ("known");

    struct Case
    {
        const char* name;
        uint32_t nodeType;
        uint32_t browseTypes;
        db_node_change_t change;
        const char* reported;
    };

    // The number at the end of each reported line is the kind of change, from 0 for added to 3 for
    // unchanged. A null text means that the listener must hear nothing.
    const std::vector<Case> cases {
        { "amp", DB_NODE_TYPE_DEVICE, DB_BROWSE_TYPE_MEDIA_DEVICE, DB_NODE_CHANGE_ADDED, "node amp 0" },
        { "amp", DB_NODE_TYPE_DEVICE, DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE, DB_NODE_CHANGE_MODIFIED, "node amp 1" },
        { "conmon-only", DB_NODE_TYPE_DEVICE, DB_BROWSE_TYPE_CONMON_DEVICE, DB_NODE_CHANGE_ADDED, nullptr },
        { "known", DB_NODE_TYPE_DEVICE, DB_BROWSE_TYPE_CONMON_DEVICE, DB_NODE_CHANGE_REMOVED, "node known 2" },
        { "known", DB_NODE_TYPE_DEVICE, 0, DB_NODE_CHANGE_UNCHANGED, "node known 3" },
        { "amp", DB_NODE_TYPE_SDP_DESCRIPTOR, DB_BROWSE_TYPE_MEDIA_DEVICE, DB_NODE_CHANGE_ADDED, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        recorder.clear();
        // Cleared before every case, because the handler has to set it even for a node it does not
        // report.
        XDanteBrowseProcessor::C_processedBrowserEvent = false;
        auto device = browseDevice (c.name, c.browseTypes);
        db_node_t node {};
        node.type = c.nodeType;
        // Filled for device nodes only; with the other type the handler gets a null pointer here
        // and must not follow it.
        node._.device = c.nodeType == DB_NODE_TYPE_DEVICE ? &device : nullptr;
        XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (nullptr, &node, c.change);
        EXPECT_TRUE (XDanteBrowseProcessor::C_processedBrowserEvent);
        EXPECT_EQ (recorder.lines(), c.reported != nullptr ? std::vector<std::string> { c.reported } : std::vector<std::string> {});
    }

    EXPECT_TRUE (logText().contains ("XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Unknown Node type detected"));
    EXPECT_TRUE (logText().contains ("XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:amp->Device Node Changed type: MODIFIED"));

    // Channel and label nodes are only logged, under their device's name.
    auto device = browseDevice ("amp", DB_BROWSE_TYPE_MEDIA_DEVICE);
    db_browse_channel channel {};
    // A channel node has no device of its own; the name in the log is reached through this
    // pointer.
    channel.device = &device;
    db_node_t node {};
    node.type = DB_NODE_TYPE_CHANNEL;
    node._.channel = &channel;
    recorder.clear();
    XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (nullptr, &node, DB_NODE_CHANGE_ADDED);
    EXPECT_TRUE (recorder.lines().empty());
    EXPECT_TRUE (logText().contains ("Device:amp->Channel Node Changed type: ADDED"));
}

TEST_F (XDanteBrowseProcessorTest, LoopWithoutItsHandlesOrAlreadyStoppedEndsAtOnce)
{
    processor->XstartProcessing();
    ASSERT_TRUE (waitUntil ([&] { return processor->XhasReleasedStack(); }));
    EXPECT_TRUE (logText().contains ("XDanteBrowseProcessor->run: Cannot start Processing."));
    // The first run must be over before the handles are filled in for the second.
    ASSERT_TRUE (processor->XstopProcessing (1000));

    ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
    processor->dapiHandle = instance;
    processor->runtime = dapi_get_runtime (instance);
    processor->browseConfig = std::make_unique<db_browse_config>();
    ASSERT_EQ (db_browse_new_dapi (instance, DB_BROWSE_TYPES_ALL, &processor->browse), AUD_SUCCESS);
    // Everything the loop needs is now there, so only this flag, set before the thread starts, can
    // be what ends it. The cycle count of 0 shows that it is checked before the first cycle.
    processor->stopProcessing = true;
    ASSERT_TRUE (processor->startThread());
    ASSERT_TRUE (processor->waitForThreadToExit (2000));
    EXPECT_EQ (processor->XgetCycleCount(), 0);
    db_browse_delete (processor->browse);
    // Cleared so that the processor does not keep a deleted handle when TearDown destroys it.
    processor->browse = nullptr;
}

TEST_F (XDanteBrowseProcessorTest, AQuietStackIsWaitedOnWithoutSpinningAndLoggedOnce)
{
    // A runtime without a socket: the loop still waits on its work queue, 50 ms a cycle.
    ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
    processor->dapiHandle = instance;
    processor->runtime = dapi_get_runtime (instance);
    processor->browseConfig = std::make_unique<db_browse_config>();
    ASSERT_EQ (db_browse_new_dapi (instance, DB_BROWSE_TYPES_ALL, &processor->browse), AUD_SUCCESS);
    processor->XstartProcessing();
    // This is real time, which the manual clock does not touch. At 50 ms a cycle about ten cycles
    // fit in; the limits of 3 and 12 leave room for a slow machine.
    juce::Thread::sleep (500);
    // Read before work is handed over, so that cycles caused by that work are not counted.
    const auto cycles = processor->XgetCycleCount();
    std::atomic<bool> ran { false };
    XDanteBrowseProcessor::XrunOnProcessingThread ([&] { ran = XDanteBrowseProcessor::XisProcessingThread(); });
    EXPECT_TRUE (waitUntil ([&] { return ran.load(); })) << "work handed over runs on the thread";
    ASSERT_TRUE (processor->XstopProcessing (2000));

    EXPECT_GE (cycles, 3);
    EXPECT_LE (cycles, 12) << "at most one cycle per 50 ms";
    // The failed read recurs with the cycles, but only the first one may be logged.
    EXPECT_EQ (countOccurrences (logText(), "XDanteBase::XprocessDanteSocket: socket read error or interrupted"), 1);
    EXPECT_TRUE (processor->XhasReleasedStack());
    db_browse_delete (processor->browse);
    processor->browse = nullptr;
}

TEST_F (XDanteBrowseProcessorTest, AnUnconfirmedHandleIsReopenedEverySeventhPassFiveTimes)
{
    DANTE_REQUIRE_MDNS();

    // A skip raised inside a called function returns from that function only, so the test has to
    // ask and leave by itself.
    if (IsSkipped())
        return;

    ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
    auto& route = XDanteRouteProcessor::XgetInstance();
    // Without this set the open would fail and the record would get no handle, as in the first
    // test.
    ASSERT_EQ (dr_devices_new_dapi (instance, &route.routingDevices), AUD_SUCCESS);
    auto* record = create ("nowhere-box");
    route.XopenDevice (record);
    ASSERT_NE (record->routingDevice, nullptr);
    ASSERT_TRUE (record->routingOpenPending);

    std::vector<int> reopenedAt;
    // A reopening is recognised by a new handle, so the current one is kept for comparison.
    auto* handle = record->routingDevice;

    // The five reopenings are over at pass 35. Going on to 50 covers passes 42 and 49, where a
    // sixth and a seventh would show.
    for (int pass = 1; pass <= 50; ++pass)
    {
        clock.XadvanceMs (1000);
        processor->xonceASecondPass();

        if (record->routingDevice != handle)
        {
            reopenedAt.push_back (pass);
            handle = record->routingDevice;
        }
    }

    EXPECT_EQ (reopenedAt, (std::vector<int> { 7, 14, 21, 28, 35 }));
    EXPECT_EQ (record->routingOpenRetriesLeft, 0);
    EXPECT_TRUE (record->routingOpenPending) << "left pending";
}
