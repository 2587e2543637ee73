#include "dante/dante_routing_api/dr_routing.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteFakeArcDevice.h"
#include "dante/support/DanteFakeConmonServer.h"
#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteRefusals.h"
#include "net/dante/XDanteRouteProcessor.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XDeviceDanteSetup.h"
#include "model/project/XProjectContainer.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLiteral.h"
#include "services/XNameByteLimit.h"
#include "support/TestDefinitions.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <arpa/inet.h>

#include <optional>

/** The route processor against a fake routing device on loopback. The test's thread drives the
    stack (no processing thread runs) on a clock of its own for the pacing and the ticks. */
class XDanteRouteProcessorTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        route = &XDanteRouteProcessor::XgetInstance();
        ASSERT_EQ (dr_devices_new_dapi (instance, &route->routingDevices), AUD_SUCCESS);
        dr_devices_set_request_limit (route->routingDevices, 100);
        route->XaddListener (&recorder);
        record = XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice ("fake-box");
        fake.tx = { { "01" }, { "02", 0x2 | 0x8 }, { "03", 0 } };
        fake.txChannels = 3;
    }

    void TearDown() override
    {
        XDanteRouteProcessor::XdeleteInstance();
        XDanteConmonProcessor::XdeleteInstance();
        XDanteBrowseProcessor::XdeleteInstance();
        XDanteProcessDeviceList::XteardownInstance();
        host.reset();

        if (instance != nullptr)
            dapi_delete (instance);

        NetFixture::TearDown();
    }

    /** Opens the record's handle at the fake's address; the handle reports itself resolved. */
    void open()
    {
        dr_device_open_config config {};
        config.name = "fake-box";
        config.num_addresses = 1;
        aud_sockaddr_init_inet (&config.addresses[0], htonl (INADDR_LOOPBACK), (uint16_t) fake.port());
        ASSERT_EQ (dr_device_open_with_config (route->routingDevices, &config, &record->routingDevice), AUD_SUCCESS);
        dr_device_set_changed_callback (record->routingDevice, XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler);
        record->routingOpenPending = true;
        ASSERT_TRUE (run ([&] { return dr_device_get_state (record->routingDevice) == DR_PUBLIC_STATE_RESOLVED; }));
    }

    /** Opens, confirms with the capability query and reads all seven components. */
    void activate()
    {
        open();
        route->XsendRoutingCapabilitiesQurey (record);
        ASSERT_TRUE (run ([&] { return recorder.count ("open fake-box ok") == 1; }));
        ASSERT_EQ (dr_device_get_state (record->routingDevice), DR_PUBLIC_STATE_ACTIVE);
        ASSERT_EQ (route->XgetUpdateListSize(), 1);

        while (route->XgetUpdateListSize() > 0)
        {
            clock.XadvanceMs (50);
            route->XsendNextBackgroundUpdateChannelCommand();
            ASSERT_TRUE (run ([&] { return idle(); })) << logText();
        }

        recorder.clear();
        fake.requests.clear();
    }

    /** Turns the stack (and the fake) until the condition holds. */
    bool run (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return host->runUntil ([&]
        {
            fake.pump();
            clock.XadvanceMs (10);
            route->XprocessWaitingRequests();
            return condition();
        }, timeoutMs);
    }

    /** Nothing outstanding and nothing waiting. */
    bool idle() const { return route->XgetOutstandingRequests() == 0 && route->XgetWaitingRequests() == 0; }

    /** Lets the stack and the fake exchange whatever is in flight. */
    void settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            fake.pump();
            host->turn (2);
        }
    }

    std::vector<uint16_t> opcodesSent() const
    {
        std::vector<uint16_t> opcodes;

        for (const auto& request : fake.requests)
            opcodes.push_back (request.opcode());

        return opcodes;
    }

    XMonotonicClock::XScopedManualClock clock { 1000000 };
    dapi* instance = nullptr;
    std::unique_ptr<DanteTestHost> host;
    XDanteRouteProcessor* route = nullptr;
    XDanteProcessDevice* record = nullptr;
    DanteFakeArcDevice fake;
    RecordingProcessorListener recorder;
};

TEST_F (XDanteRouteProcessorTest, AResolvedHandleIsConfirmedAndAnActiveOneReadsEveryChannel)
{
    open();
    EXPECT_EQ (XDanteBrowseProcessor::XgetInstance().XgetQueuedRoutingActions(), 1) << "the capability query waits on the processing thread";

    route->XsendRoutingCapabilitiesQurey (record);
    ASSERT_TRUE (run ([&] { return recorder.count ("open fake-box ok") == 1; }));
    EXPECT_EQ (record->numRxChannels, 8);
    EXPECT_EQ (record->numTxChannels, 3);

    // Seven components, one per idle pass, then the channels, counts and latency once.
    for (int step = 0; step < 7; ++step)
    {
        EXPECT_EQ (route->XgetUpdateListSize(), 1);
        clock.XadvanceMs (50);
        route->XsendNextBackgroundUpdateChannelCommand();
        ASSERT_TRUE (run ([&] { return idle(); })) << step;
    }

    EXPECT_EQ (route->XgetUpdateListSize(), 0);
    const auto lines = recorder.lines();
    EXPECT_GE (std::count (lines.begin(), lines.end(), "io fake-box 8 3"), 1);
    EXPECT_EQ (recorder.count ("rx name fake-box 7"), 1);
    EXPECT_EQ (recorder.count ("rx name fake-box 8"), 0);
    EXPECT_EQ (recorder.count ("tx name fake-box 2"), 1);
    EXPECT_EQ (recorder.count ("tx info fake-box 1"), 1);
    EXPECT_EQ (recorder.count ("latency fake-box"), 1);
    EXPECT_EQ (record->rxChannelName[0], "in-1");
    EXPECT_EQ (record->rxChannelSampleRate[0], 48000);
    EXPECT_EQ (record->txChannelName[1], "02");
    EXPECT_TRUE (record->txChannelEnable[0]);
    EXPECT_FALSE (record->txChannelMute[0]);
    EXPECT_TRUE (record->txChannelMute[1]);
    EXPECT_FALSE (record->txChannelEnable[2]);
    EXPECT_EQ (record->unicastLatency[1], 16u);

    // A second read of unchanged channels tells nothing.
    recorder.clear();
    route->XupdateReceiveChannelInfo (record);
    ASSERT_TRUE (run ([&] { return idle(); }));
    EXPECT_EQ (recorder.lines(), (std::vector<std::string> { "io fake-box 8 3" }));
}

TEST_F (XDanteRouteProcessorTest, SubscribingSendsThePairAndTheNextReadShowsIt)
{
    activate();
    route->XsubscribeReceiveChannel (record, 3, "amp", "01");
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 1 && idle(); }));

    // Header, reserved array of one 20-byte entry {channel 4, channel name, device name}, names.
    std::string expected = bytesOf ({ 0x28, 0x09, 0x00, 0x27, 0, 0, 0x30, 0x10, 0x00, 0x00, 0x01, 0x01, 0x00, 0x04, 0x00, 0x20, 0x00, 0x23 });
    expected += std::string (14, '\0') + std::string ("01\0amp\0", 7);
    std::string sent = fake.requests[0].bytes;
    sent[4] = sent[5] = 0;
    EXPECT_EQ (sent, expected);

    route->XupdateReceiveChannelInfo (record);
    ASSERT_TRUE (run ([&] { return recorder.count ("rx connection fake-box 3") == 1; }));
    EXPECT_EQ (record->rxChannelConnection[3], "01@amp");

    // Unsubscribing sends no names.
    fake.requests.clear();
    clock.XadvanceMs (50);
    route->XunSubscribeReceiveChannel (record, 3);
    ASSERT_TRUE (run ([&] { return ! fake.requests.empty() && idle(); }));
    EXPECT_EQ (fake.requests[0].opcode(), 0x3014);
}

TEST_F (XDanteRouteProcessorTest, ChannelOperationsCheckTheChannelAgainstTheDevice)
{
    activate();

    struct Case
    {
        const char* operation;
        std::function<void()> call;
        const char* refusal;
    };

    const std::vector<Case> cases {
        { "subscribe", [&] { route->XsubscribeReceiveChannel (record, 8, "amp", "01"); },
          "XDanteRouteProcessor->XsubscribeReceiveChannel: Channel number :8 over device max rx channels :8" },
        { "unsubscribe", [&] { route->XunSubscribeReceiveChannel (record, 8); },
          "XDanteRouteProcessor->XunSubscribeReceiveChannel: Channel number :8 over device max rx channels :8" },
        { "rx name", [&] { route->XsetReceiveChannelName (record, 9, "x"); },
          "XDanteRouteProcessor->XsetReceiveChannelName: Channel number :9 over device max rx channels :8" },
        { "rx mute", [&] { route->XsetReceiveChannelMute (record, 8, true); },
          "XDanteRouteProcessor->XsetReceiveChannelMute: Channel number :8 over device max rx channels :8" },
        { "tx mute", [&] { route->XsetTransmitChannelMute (record, 3, true); },
          "XDanteRouteProcessor->XsetTransmitChannelMute: Channel number :3 over device max tx channels :3" },
        { "tx enable", [&] { route->XsetTransmitChannelEnable (record, 3, true); },
          "XDanteRouteProcessor->XsetTransmitChannelEnable: Channel number :3 over device max tx channels :3" },
        { "tx label", [&] { route->XsetTransmitChannelLabel (record, 3, "", "Vox"); },
          "XDanteRouteProcessor->XsetTransmitChannelLabel: Channel number :3 over device max tx channels :3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        c.call();
        EXPECT_TRUE (logText().contains (c.refusal)) << logText();
    }

    settle();
    EXPECT_TRUE (fake.requests.empty());
    EXPECT_EQ (route->XgetOutstandingRequests(), 0) << "no entry was taken";

    // In range, each operation makes its one request.
    clock.XadvanceMs (50);
    route->XsetReceiveChannelMute (record, 7, true);
    clock.XadvanceMs (50);
    route->XsetTransmitChannelEnable (record, 2, true);
    clock.XadvanceMs (50);
    route->XsetReceiveChannelName (record, 0, "Vox");
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 3 && route->XgetWaitingRequests() == 0; })) << ::testing::PrintToString (opcodesSent());
    EXPECT_EQ (opcodesSent(), (std::vector<uint16_t> { 0x3031, 0x2020, 0x3001 }));
}

TEST_F (XDanteRouteProcessorTest, ALabelChangeRemovesTheOldOneAndAddsTheNewOne)
{
    fake.labels = { { 1, 2, "Vox" } };
    activate();
    ASSERT_EQ (record->txChannelLabel[1], "Vox");

    struct Case
    {
        juce::uint32 channel;
        const char* from;
        const char* to;
        std::vector<std::string> sent;
    };

    const std::vector<Case> cases {
        { 0, "", "Lead", { "Lead" } },
        { 1, "Vox", "Bass", { "", "Bass" } },   // the removal names the label by its id
        { 2, "", "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.from) + " -> " + c.to);
        fake.requests.clear();
        route->XsetTransmitChannelLabel (record, c.channel, c.from, c.to);
        run ([&] { return idle() && fake.requests.size() >= c.sent.size(); }, 1000);
        settle();
        ASSERT_EQ (fake.requests.size(), c.sent.size()) << ::testing::PrintToString (opcodesSent()) << logText();

        for (size_t i = 0; i < c.sent.size(); ++i)
        {
            EXPECT_EQ (fake.requests[i].opcode(), 0x2011);
            EXPECT_EQ (fake.requests[i].bytes.find ("Vox"), std::string::npos) << i;

            if (! c.sent[i].empty())
            {
                EXPECT_NE (fake.requests[i].bytes.find (c.sent[i]), std::string::npos) << i;
            }
        }
    }

    // A removal the stack refuses (no such label) is the one error logged when nothing is added.
    fake.requests.clear();
    route->XsetTransmitChannelLabel (record, 2, "Ghost", "");
    run ([&] { return idle(); }, 1000);
    settle();
    EXPECT_TRUE (fake.requests.empty());
    EXPECT_TRUE (logText().contains ("XDanteRouteProcessor->XsetTransmitChannelLabel: Error:")) << logText();
}

TEST_F (XDanteRouteProcessorTest, PingsWithoutAHandleTimeOutAndOneTickReportsARecordOnce)
{
    auto* silent = XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice ("silent");
    route->XpingDevice (silent, false);
    EXPECT_TRUE (silent->pingPending);
    EXPECT_EQ (silent->pingRetriesLeft, 10);

    route->xcheckRequestTimeOuts();
    route->xcheckRequestTimeOuts();
    EXPECT_TRUE (recorder.lines().empty());
    route->xcheckRequestTimeOuts();
    EXPECT_EQ (recorder.lines(), (std::vector<std::string> { "timeout silent 4" })) << "a count of 2 runs out at the third tick";

    // A retry counts down; a fresh ping after a result starts again at 10.
    route->XpingDevice (silent, true);
    EXPECT_EQ (silent->pingRetriesLeft, 9);
    run ([&] { return route->XgetWaitingRequests() == 0; });
    silent->pingPending = false;
    route->XpingDevice (silent, true);
    EXPECT_EQ (silent->pingRetriesLeft, 10);
    run ([&] { return route->XgetWaitingRequests() == 0; });
    EXPECT_EQ (route->XgetOutstandingRequests(), 2);

    // Both pings run out in the same tick: the record is reported once.
    recorder.clear();

    for (int tick = 0; tick < 3; ++tick)
        route->xcheckRequestTimeOuts();

    EXPECT_EQ (recorder.lines(), (std::vector<std::string> { "timeout silent 4" }));
    EXPECT_EQ (route->XgetOutstandingRequests(), 0);

    // Unicast latency needs a handle: refused, nothing taken.
    route->XsetDanteUnicastPerformance (silent, 1000, 16);
    EXPECT_TRUE (logText().contains ("XDanteRouteProcessor->XsetDanteUnicastPerformance: Route Device Not Connected :silent"));
    EXPECT_EQ (route->XgetOutstandingRequests(), 0);
    EXPECT_EQ (route->XgetWaitingRequests(), 0);
}

TEST_F (XDanteRouteProcessorTest, APingExpiringWithAnotherRequestOfItsDeviceIsStillReportedAsAPing)
{
    activate();
    fake.answering = false;

    // An update (10 ticks) and, eight ticks later, a ping (2 ticks): both run out in the 11th tick,
    // the update at the lower entry. The ping's time-out is what retries it: it is reported.
    route->XupdateReceiveChannelInfo (record);
    ASSERT_TRUE (run ([&] { return route->XgetWaitingRequests() == 0 && route->XgetOutstandingRequests() == 1; }));

    for (int tick = 0; tick < 8; ++tick)
        route->xcheckRequestTimeOuts();

    route->XpingDevice (record, false);
    ASSERT_TRUE (run ([&] { return route->XgetWaitingRequests() == 0 && route->XgetOutstandingRequests() == 2; }));
    recorder.clear();

    for (int tick = 0; tick < 3; ++tick)
        route->xcheckRequestTimeOuts();

    EXPECT_EQ (recorder.lines(), (std::vector<std::string> { "timeout fake-box 4" }));
}

TEST_F (XDanteRouteProcessorTest, StateChangesOnlyCountWithTheirFlagAndAReactivationRestartsTheUpdate)
{
    activate();
    auto& processor = XDanteBrowseProcessor::XgetInstance();
    const int queued = processor.XgetQueuedRoutingActions();

    // Without the state flag nothing happens.
    XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler (record->routingDevice, DR_CHANGE_RXCHANNELS);
    EXPECT_EQ (route->XgetUpdateListSize(), 0);
    EXPECT_EQ (processor.XgetQueuedRoutingActions(), queued);

    // Reported active again: the update starts over from component 0, keeping its single place.
    XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler (record->routingDevice, DR_CHANGE_STATE);
    EXPECT_EQ (route->XgetUpdateListSize(), 1);
    clock.XadvanceMs (50);
    route->XsendNextBackgroundUpdateChannelCommand();
    ASSERT_TRUE (run ([&] { return idle(); }));
    XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler (record->routingDevice, DR_CHANGE_STATE);
    EXPECT_EQ (route->XgetUpdateListSize(), 1);

    int steps = 0;

    while (route->XgetUpdateListSize() > 0 && steps < 20)
    {
        clock.XadvanceMs (50);
        route->XsendNextBackgroundUpdateChannelCommand();
        ASSERT_TRUE (run ([&] { return idle(); }));
        ++steps;
    }

    EXPECT_EQ (steps, 7) << "all seven components again";

    // An error state is only logged.
    dr_device_set_state (record->routingDevice, DR_DEVICE_STATE_ERROR, AUD_ERR_SYSTEM, "testing");
    XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler (record->routingDevice, DR_CHANGE_STATE);
    EXPECT_TRUE (logText().contains ("XDanteRouteProcessor->XdanteRoutingDeviceStatusChangedHandler:Device has entered the ERROR state: action='testing)'"));
    EXPECT_EQ (processor.XgetQueuedRoutingActions(), queued);
    EXPECT_EQ (route->XgetUpdateListSize(), 0);
}

TEST_F (XDanteRouteProcessorTest, AFailedBackgroundStepIsTriedAgainAndAFailedReadChangesNothing)
{
    open();
    route->XupdateAllChannelInfo (record);
    ASSERT_EQ (route->XgetUpdateListSize(), 1);

    // The handle is not active yet: the stack refuses, the step stays where it is.
    route->XsendNextBackgroundUpdateChannelCommand();
    clock.XadvanceMs (50);
    route->XsendNextBackgroundUpdateChannelCommand();
    EXPECT_EQ (countOccurrences (logText(), "XDanteRouteProcessor->XsendNextBackgroundUpdateChannelCommand: Error updating component 0 for device:fake-box :"), 2);
    EXPECT_EQ (route->XgetUpdateListSize(), 1);

    // A read the device refuses tells nothing.
    route->XsendRoutingCapabilitiesQurey (record);
    ASSERT_TRUE (run ([&] { return recorder.count ("open fake-box ok") == 1; }));
    recorder.clear();
    fake.override = [] (const DanteArcRequest& request, DanteFakeArcDevice& device)
    {
        if (request.opcode() != 0x3000)
            return false;

        device.reply (DanteArcWriter (device.version, request.seqnum(), request.opcode(), 0x0012).bytes());
        return true;
    };
    fake.requests.clear();
    route->XupdateReceiveChannelInfo (record);
    ASSERT_TRUE (run ([&] { return ! fake.requests.empty(); }));
    settle();
    EXPECT_TRUE (recorder.lines().empty());
}

//==============================================================================
/** Passes what the route processor refuses of a channel request on to the hub, as the hub hears
    it when the integration runs, and records every event besides. */
class RefusalRelay : public RecordingProcessorListener
{
public:
    void XdanteChannelRequestRefusedHandler (XDanteProcessDevice* r, XDanteChannelRequest request, QueltoDanteRefusal reason) override
    {
        RecordingProcessorListener::XdanteChannelRequestRefusedHandler (r, request, reason);
        XDanteBase::XgetInstance().XdanteChannelRequestRefusedHandler (r, request, reason);
    }
};

/** The proxy's channel and name commands carried through the hub to the fake device. The proxy
    is the proxy manager's, which hears from the hub what the device did not take. */
class XDanteProxyCommandsTest : public XDanteRouteProcessorTest
{
protected:
    void SetUp() override
    {
        XDanteRouteProcessorTest::SetUp();
        proxy = managedProxy ("fake-box", 8, 3);
        route->XaddListener (&relay);
        XDanteBase::XgetInstance().XaddNetworkListener (&XDanteDeviceProxyManager::XgetInstance());
    }

    void TearDown() override
    {
        if (proxy != nullptr)
            proxy->removeActionListener (&events);

        XDanteBase::XstopDanteProcessing();
        XDanteDeviceProxyManager::XdeleteInstance();
        XDanteRouteProcessorTest::TearDown();
    }

    /** A proxy of the manager's for the device name, as its reports make one, with its events
        recorded. */
    XDanteDeviceProxy* managedProxy (const juce::String& name, int inputs, int outputs)
    {
        auto& manager = XDanteDeviceProxyManager::XgetInstance();
        manager.XdeviceIdentityUpdateHandler (name, "Maker", 1, "Box", 2, "1.0");
        manager.XdeviceNumberOfDanteIOUpdateHandler (name, inputs, outputs);
        auto* made = manager.XgetProxyByName (name);

        if (made != nullptr)
            made->addActionListener (&events);

        return made;
    }

    /** The network reports the device's ID under the name (an interface and its link up): the
        name's proxy is that ID's, its record the name's. */
    static void reportID (const juce::String& name, juce::int64 id)
    {
        auto& manager = XDanteDeviceProxyManager::XgetInstance();
        const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, (juce::uint8) id };
        manager.XdeviceInterfaceUpdateHandler (name, id, 1, 0, mac, 0x0a00000a);
        manager.XdeviceInterfaceOnlineStatusUpdateHandler (name, id, 0, true, 1000);
    }

    /** Device "C", ID id, as the network reported it: its proxy. */
    static XDanteDeviceProxy* deviceC (juce::int64 id)
    {
        auto& manager = XDanteDeviceProxyManager::XgetInstance();
        manager.XdeviceIdentityUpdateHandler ("C", "Maker", 1, "Desk", 2, "1.0");
        manager.XdeviceNumberOfDanteIOUpdateHandler ("C", 8, 3);
        reportID ("C", id);
        return manager.XgetProxyByDeviceID (id);
    }

    /** A new proxy manager with the device's proxy made again; the old proxies go. */
    void renewProxies()
    {
        if (proxy != nullptr)
            proxy->removeActionListener (&events);

        XDanteBase::XgetInstance().XremoveNetworkListener (&XDanteDeviceProxyManager::XgetInstance());
        XDanteDeviceProxyManager::XdeleteInstance();
        drainMessageQueue();
        XDanteBase::XgetInstance().XaddNetworkListener (&XDanteDeviceProxyManager::XgetInstance());
        proxy = managedProxy ("fake-box", 8, 3);
    }

    /** A row's start: "fake-box"'s record and the proxies made again when a row before removed
        the record, its handle opened and read. */
    void startRow()
    {
        if (record == nullptr)
        {
            renewProxies();
            record = XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice ("fake-box");
        }

        activate();
    }

    /** A row's end: the device leaves, its record goes, and the stand-in answers again. */
    void endRow()
    {
        XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler ("fake-box", 2);
        record = nullptr;
        drainMessageQueue();
        fake.answering = true;
    }

    /** The ConMon requests made so far leave and end: no ConMon service answers here, so they
        time out. */
    void endConmonRequests()
    {
        auto& conmon = XDanteConmonProcessor::XgetInstance();

        for (int tick = 0; tick <= XDanteConmonProcessor::C_requestTicks + 1 || conmon.XgetWaitingRequests() > 0; ++tick)
        {
            clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);
            conmon.XprocessWaitingRequests();
            conmon.xcheckRequestTimeOuts();
        }
    }

    /** The action messages the proxies sent, once the message loop ran; then forgotten. */
    std::vector<std::string> takeEvents()
    {
        drainMessageQueue();
        auto taken = events.messages;
        events.messages.clear();
        return taken;
    }

    struct Recorder : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.push_back (message.toStdString()); }
        std::vector<std::string> messages;
    };

    XDanteDeviceProxy* proxy = nullptr;
    RefusalRelay relay;
    Recorder events;
    TestMessageBoxes boxes;
};

TEST_F (XDanteProxyCommandsTest, ChannelCommandsStoreThePendingValueAndAskTheDeviceOnce)
{
    activate();

    // Subscribe receive channel 3: stored and pending at once, sent once.
    proxy->XconfigConnectDeviceReceiveChannel (3, "amp", "01");
    EXPECT_EQ (proxy->receiveConnectionNames[3], "01@amp");
    EXPECT_EQ (proxy->channelPendingChanges[3], XDanteDeviceProxy::PENDING_RX_CONNECTION);
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
    EXPECT_EQ (fake.requests[0].opcode(), 0x3010);
    proxy->XconfigConnectDeviceReceiveChannel (3, "amp", "01");
    settle();
    EXPECT_EQ (fake.requests.size(), 1u) << "the same request again sends nothing";

    // Clearing a channel without subscription does nothing; with one it unsubscribes.
    proxy->XconfigClearDeviceReceiveChannel (2);
    settle();
    EXPECT_EQ (fake.requests.size(), 1u);
    proxy->XconfigClearDeviceReceiveChannel (3);
    EXPECT_TRUE (proxy->receiveConnectionNames[3].isEmpty());
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 2; }));
    EXPECT_EQ (fake.requests[1].opcode(), 0x3014);

    // An empty receive name asks the device for the channel's default name: 06 for channel 5.
    proxy->XconfigSetDeviceReceiveChannelName (5, "");
    settle();
    EXPECT_EQ (fake.requests.size(), 2u) << "already empty here: nothing to ask";
    proxy->receiveChannelNames[5] = "Vox";
    proxy->XconfigSetDeviceReceiveChannelName (5, "");
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 3; }));
    EXPECT_EQ (fake.requests[2].opcode(), 0x3001);
    EXPECT_NE (fake.requests[2].bytes.find (std::string ("06\0", 3)), std::string::npos);
    EXPECT_EQ (proxy->channelPendingChanges[5], XDanteDeviceProxy::PENDING_RX_NAME);

    // A channel the device does not report is refused before anything changes or leaves, and
    // the user is told (the command answers false).
    boxes.requests.clear();
    EXPECT_FALSE (proxy->XconfigSetDeviceTransmitChannelMute (3, false));
    EXPECT_FALSE (proxy->XconfigSetDeviceReceiveChannelMute (300, false));
    settle();
    EXPECT_EQ (fake.requests.size(), 3u);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XconfigSetDeviceTransmitChannelMute: Invalid channel number :3"));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XconfigSetDeviceReceiveChannelMute: Invalid channel number :300"));
    drainMessageQueue();
    EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Output 4, mute: the device has no such channel"
                                                    + "\n\"fake-box\" Input 301, mute: the device has no such channel"));

    // Without an identity record nothing happens at all.
    XDanteDeviceProxy bare (nullptr);
    EXPECT_FALSE (bare.XconfigSetDeviceTransmitChannelMute (1, false));
    EXPECT_EQ (bare.transmitChannelMuteStates.size(), 0);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XconfigSetDeviceTransmitChannelMute: Error getting Dante Device name."));
}

TEST_F (XDanteProxyCommandsTest, RenamingTheDeviceClosesItsHandleAndForgetsItsRecord)
{
    activate();
    endConmonRequests();
    RecordingNetworkListener network;
    XDanteBase::XgetInstance().XaddNetworkListener (&network);

    // A rename the stack does not send keeps the device's record (it keeps its name), and the
    // user is told once why.
    auto* silent = managedProxy ("silent", 2, 2);
    auto* ghost = managedProxy ("ghost", 2, 2);
    XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice ("silent");

    struct Refused
    {
        XDanteDeviceProxy* target;
        const char* newName;
        juce::String why;
    };

    const Refused refused[] = {
        { proxy, "fake-box-", XDanteBase::XrenameRefusalText (AUD_ERR_INVALIDDATA) },
        { silent, "silent-2", XDanteBase::XrenameRefusalText (AUD_ERR_INVALIDSTATE) },   // its routing link is not open
        { ghost, "ghost-2", XDanteBase::XrenameUnknownDeviceText() },
    };

    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.newName);
        boxes.requests.clear();
        const auto name = r.target->XgetDeviceName();
        const bool hadRecord = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name) != nullptr;
        r.target->XconfigSetDeviceName (r.newName);
        drainMessageQueue();
        EXPECT_EQ (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name) != nullptr, hadRecord);
        EXPECT_TRUE (network.lines.empty()) << ::testing::PrintToString (network.lines);
        EXPECT_FALSE (logText().contains ("XDanteBase::XconfigSetDeviceName: Device Renamed to :" + juce::String (r.newName)));
        EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"" + name + "\" not renamed to \"" + r.newName + "\": " + r.why));
    }

    settle();
    EXPECT_TRUE (fake.requests.empty()) << "nothing left for the device";
    ASSERT_EQ (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("fake-box"), record);
    ASSERT_NE (record->routingDevice, nullptr) << "the handle stays open";

    // Sent: the record goes, and the device is found again under its new name.
    boxes.requests.clear();
    proxy->XconfigSetDeviceName ("fake-box-2");
    drainMessageQueue();
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_TRUE (logText().contains ("XDanteBase::XconfigSetDeviceName: Device Renamed to :fake-box-2"));
    EXPECT_EQ (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("fake-box"), nullptr);
    EXPECT_EQ (network.lines, (std::vector<std::string> { "online fake-box 0" }));
    EXPECT_EQ (proxy->XgetDeviceName(), "fake-box") << "the proxy keeps its name until the device is found again";
    ASSERT_TRUE (run ([&] { return ! fake.requests.empty(); }));
    EXPECT_EQ (fake.requests[0].opcode(), 0x1001) << "the rename request";
    EXPECT_NE (fake.requests[0].bytes.find ("fake-box-2"), std::string::npos);

    // Unknown now: a command logs the hub's line.
    proxy->XconfigDeviceUnicastPerformance (1000, 16);
    EXPECT_TRUE (logText().contains ("XDanteBase::XconfigDeviceUnicastPerformance: Cannot obtain destination device :fake-box"));
    XDanteBase::XgetInstance().XremoveNetworkListener (&network);
}

TEST_F (XDanteProxyCommandsTest, ARenameOfThisProgramsGoesAfterWhatWasAskedBeforeItAndWhatIsAskedMeanwhileWaitsBehindIt)
{
    struct Row
    {
        const char* newName;
        bool taken;   // the stack takes the rename ("fake-box-" it refuses: a name Dante names do not allow)
    };

    auto& conmon = XDanteConmonProcessor::XgetInstance();
    auto& hub = XDanteBase::XgetInstance();
    const auto renames = [this] { return (int) std::count_if (fake.requests.begin(), fake.requests.end(), [] (const DanteArcRequest& r) { return r.opcode() == 0x1001; }); };

    for (const auto& row : { Row { "fake-box-2", true }, Row { "fake-box-", false } })
    {
        SCOPED_TRACE (row.newName);
        startRow();
        ASSERT_FALSE (HasFatalFailure());
        endConmonRequests();
        reportID ("fake-box", 5);
        takeEvents();
        boxes.requests.clear();

        // With the clock standing, four subscriptions and two clocking controls are asked: one
        // of each leaves, the others wait their pacing slot.
        clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);

        for (unsigned channel = 0; channel < 4; ++channel)
            ASSERT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (channel, "amp", "0" + juce::String (channel + 1)));

        proxy->XconfigDeviceClockingPerferredMaster (true);
        proxy->XconfigDeviceClockingSlaveOnly (false);
        ASSERT_EQ (route->XgetWaitingRequests(), 3);
        ASSERT_EQ (conmon.XgetWaitingRequests(), 1);

        // The user renames the device, then changes a channel: the rename waits, the change
        // waits behind it.
        proxy->XconfigSetDeviceName (row.newName);
        ASSERT_TRUE (proxy->XconfigSetDeviceTransmitChannelMute (1, false));
        hub.XdanteDevicePassHandler (record);
        EXPECT_EQ (renames(), 0);
        EXPECT_EQ (route->XgetWaitingRequests(), 3) << "nothing joins the four";

        // The four leave and are answered; the waiting control leaves; the rename still waits
        // for the controls to end (no ConMon service answers here: they time out).
        ASSERT_TRUE (run ([&] { return idle(); })) << logText();
        conmon.XprocessWaitingRequests();
        EXPECT_EQ (conmon.XgetWaitingRequests(), 0);
        hub.XdanteDevicePassHandler (record);
        EXPECT_EQ (renames(), 0);
        EXPECT_EQ (fake.requests.size(), 4u);
        endConmonRequests();
        hub.XdanteDevicePassHandler (record);
        ASSERT_TRUE (run ([&] { return renames() == (row.taken ? 1 : 0) && idle(); })) << logText();
        settle();
        drainMessageQueue();

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (fake.requests[i].opcode(), 0x3010) << "the subscriptions left first, " << i;

        if (row.taken)
        {
            // The record goes with nothing of the four refused; the change behind the rename is
            // told with it.
            ASSERT_EQ (fake.requests.size(), 5u);
            EXPECT_EQ (fake.requests[4].opcode(), 0x1001);
            EXPECT_EQ (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("fake-box"), nullptr);
            record = nullptr;
            EXPECT_TRUE (proxy->transmitChannelMuteStates[1]) << "the device's value is back";
            EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Output 2, mute: "
                                                            + XDanteRefusals::XrenamedHereText ("fake-box-2")));
        }
        else
        {
            // The record stays, the rename is told refused, and the change goes.
            EXPECT_NE (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("fake-box"), nullptr);
            ASSERT_EQ (fake.requests.size(), 5u);
            EXPECT_NE (fake.requests[4].opcode(), 0x1001);
            EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" not renamed to \"fake-box-\": "
                                                            + XDanteBase::XrenameRefusalText (AUD_ERR_INVALIDDATA)));
            endRow();
        }

        for (size_t channel = 0; channel < 4; ++channel)
            EXPECT_EQ (proxy->receiveConnectionNames[channel], "0" + juce::String ((int) channel + 1) + "@amp") << "none refused";
    }
}

TEST_F (XDanteProxyCommandsTest, ARefusedChannelRequestPutsTheDevicesValueBackAndIsToldOnce)
{
    activate();
    auto* ghost = managedProxy ("ghost", 8, 3);
    ASSERT_NE (ghost, nullptr);

    // What the devices reported before (the manager does not hear the fake's reads here).
    proxy->XdeviceDanteReceiveChannelNameChanged (2, "in-3");
    proxy->XdeviceDanteTransmitChannelInfoChanged (1, 48000, true, true);
    proxy->XdeviceDanteTransmitChannelInfoChanged (2, 48000, false, true);
    ghost->XdeviceDanteTransmitChannelInfoChanged (0, 48000, true, true);
    takeEvents();

    const auto refusedOpcode = [] (uint16_t opcode)
    {
        return [opcode] (const DanteArcRequest& request, DanteFakeArcDevice& device)
        {
            if (request.opcode() != opcode)
                return false;

            device.reply (DanteArcWriter (device.version, request.seqnum(), request.opcode(), 0x0012).bytes());
            return true;
        };
    };

    struct Case
    {
        const char* what;
        XDanteDeviceProxy* target;
        std::function<void()> cause;                        // what makes the request fail, before it is made
        std::function<void (XDanteDeviceProxy&)> ask;
        std::function<void()> settle;                       // what follows the request until it is refused (none: the stack turns)
        int channel;
        juce::uint16 pendingBit;
        std::function<juce::var (XDanteDeviceProxy&)> value;
        juce::var deviceValue;
        std::string changeEvent;
        juce::String told;
    };

    const std::vector<Case> cases {
        { "a name with a character Dante names do not allow", proxy, [] {},
          [] (XDanteDeviceProxy& p) { p.XconfigSetDeviceReceiveChannelName (2, "Ch.1"); }, {},
          2, XDanteDeviceProxy::PENDING_RX_NAME, [] (XDanteDeviceProxy& p) { return juce::var (p.receiveChannelNames[2]); }, "in-3", "A@2",
          "\"fake-box\" Input 3, name: refused before it was sent" },
        { "a channel the proxy was told of, beyond the device's", proxy,
          [&] { XDanteDeviceProxyManager::XgetInstance().XdeviceNumberOfDanteIOUpdateHandler ("fake-box", 16, 3); takeEvents(); },
          [] (XDanteDeviceProxy& p) { p.XconfigSetDeviceReceiveChannelMute (9, false); }, {},
          9, XDanteDeviceProxy::PENDING_RX_MUTE, [] (XDanteDeviceProxy& p) { return juce::var (p.receiveChannelMuteStates[9]); }, true, "C@9",
          "\"fake-box\" Input 10, mute: the device has no such channel" },
        { "a device the integration does not know", ghost, [] {},
          [] (XDanteDeviceProxy& p) { p.XconfigSetDeviceTransmitChannelMute (0, false); }, {},
          0, XDanteDeviceProxy::PENDING_TX_MUTE, [] (XDanteDeviceProxy& p) { return juce::var (p.transmitChannelMuteStates[0]); }, true, "y@0",
          "\"ghost\" Output 1, mute: refused before it was sent" },
        { "the device's error status", proxy, [&] { fake.override = refusedOpcode (0x3010); },
          [] (XDanteDeviceProxy& p) { p.XconfigConnectDeviceReceiveChannel (4, "amp", "01"); }, {},
          4, XDanteDeviceProxy::PENDING_RX_CONNECTION, [] (XDanteDeviceProxy& p) { return juce::var (p.receiveConnectionNames[4]); }, "", "D@4",
          "\"fake-box\" Input 5, subscription: refused by the device" },
        { "no answer before the request expires", proxy,
          [&]
          {
              fake.override = {};
              fake.answering = false;

              // The entries refused requests kept run out first (they tell nothing more).
              for (int tick = 0; tick <= XDanteRouteProcessor::C_subscribeTicks; ++tick)
                  route->xcheckRequestTimeOuts();

              ASSERT_EQ (route->XgetOutstandingRequests(), 0);
          },
          [] (XDanteDeviceProxy& p) { p.XconfigSetDeviceTransmitChannelMute (1, false); },
          [&]
          {
              ASSERT_TRUE (run ([&] { return route->XgetWaitingRequests() == 0 && route->XgetOutstandingRequests() == 1; }));

              for (int tick = 0; tick <= XDanteRouteProcessor::C_operationTicks; ++tick)
                  route->xcheckRequestTimeOuts();
          },
          1, XDanteDeviceProxy::PENDING_TX_MUTE, [] (XDanteDeviceProxy& p) { return juce::var (p.transmitChannelMuteStates[1]); }, true, "y@1",
          "\"fake-box\" Output 2, mute: the device did not answer" },
        { "a full request table", proxy,
          [&]
          {
              // A hundred requests the stack refused hold every entry until they run out (the
              // proxy asked for none of them: nothing is told).
              for (int i = 0; i < XDanteRequestTable<dr_request_id_t>::C_size; ++i)
              {
                  clock.XadvanceMs (50);
                  route->XsetReceiveChannelName (record, 0, "Ch.1");
              }

              ASSERT_EQ (route->XgetOutstandingRequests(), XDanteRequestTable<dr_request_id_t>::C_size);
          },
          [] (XDanteDeviceProxy& p) { p.XconfigSetDeviceTransmitChannelEnable (2, true); },
          [&]
          {
              ASSERT_EQ (route->XgetWaitingRequests(), 1);
              clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_giveUpMs);
              route->XprocessWaitingRequests();
          },
          2, XDanteDeviceProxy::PENDING_TX_ENABLE, [] (XDanteDeviceProxy& p) { return juce::var (p.transmitChannelEnableStates[2]); }, false, "z@2",
          "\"fake-box\" Output 3, enable: " + XDanteRefusals::XreasonText (DANTE_REFUSED_TABLE_FULL) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.cause();
        ASSERT_FALSE (HasFatalFailure());
        auto& target = *c.target;
        const auto boxesBefore = boxes.requests.size();
        const auto settle = [&]
        {
            if (c.settle)
                c.settle();
            else
                run ([&] { return (target.channelPendingChanges[(size_t) c.channel] & c.pendingBit) == 0; }, 2000);
        };

        // The request, and its refusal: the device's value is back, no longer pending, and
        // every view hears the channel's change.
        c.ask (target);
        settle();
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_EQ (c.value (target), c.deviceValue);
        EXPECT_EQ (target.channelPendingChanges[(size_t) c.channel] & c.pendingBit, 0);
        EXPECT_EQ (takeEvents(), std::vector<std::string> { c.changeEvent });

        // The user hears of it once, the device and the channel named.
        ASSERT_EQ (boxes.requests.size(), boxesBefore + 1) << logText();
        EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests.back().message, XDanteRefusals::XheadingText() + "\n" + c.told);

        // Asked again, the request is made again (and refused again, for the same reason).
        c.ask (target);
        settle();
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_EQ (c.value (target), c.deviceValue);
        EXPECT_EQ (takeEvents(), std::vector<std::string> { c.changeEvent });
        ASSERT_EQ (boxes.requests.size(), boxesBefore + 2);
        EXPECT_EQ (boxes.requests.back().message, XDanteRefusals::XheadingText() + "\n" + c.told);
    }
}

TEST_F (XDanteProxyCommandsTest, ChangesQueuedForADeviceThatLeavesAreEachRefusedAndPutBack)
{
    activate();
    takeEvents();

    // The stand-in answers nothing and the clock stands still: the first subscription leaves and
    // stays unanswered, the pacing keeps the other three waiting, whatever the machine's load.
    fake.answering = false;
    clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);
    XDanteRefusals::XCollection push;

    for (unsigned channel = 0; channel < 4; ++channel)
        EXPECT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (channel, "amp", "0" + juce::String (channel + 1)));

    ASSERT_EQ (route->XgetOutstandingRequests(), 1);
    ASSERT_EQ (route->XgetWaitingRequests(), 3);
    ASSERT_TRUE (host->runUntil ([&] { fake.pump(); return fake.requests.size() == 1; }, 5000)) << "the first one is at the device";
    ASSERT_EQ (route->XgetWaitingRequests(), 3);
    EXPECT_EQ (proxy->receiveConnectionNames[3], "04@amp");

    // The device leaves the network: each change it never took is refused, its value put back,
    // nothing left pending, and the push still collecting names every one.
    XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler ("fake-box", 2);
    drainMessageQueue();
    EXPECT_EQ (route->XgetOutstandingRequests(), 0);
    EXPECT_EQ (route->XgetWaitingRequests(), 0);
    juce::StringArray told;

    for (int channel = 0; channel < 4; ++channel)
    {
        EXPECT_TRUE (proxy->receiveConnectionNames[(size_t) channel].isEmpty()) << channel;
        EXPECT_EQ (proxy->channelPendingChanges[(size_t) channel], 0) << channel;
        told.add ("\"fake-box\" Input " + juce::String (channel + 1) + ", subscription: the device left the network");
    }

    EXPECT_EQ (linesStartingWith (takeEvents(), "D@"), (std::vector<std::string> { "D@0", "D@1", "D@2", "D@3" }));
    EXPECT_EQ (XDanteRefusals::XreasonText (DANTE_REFUSED_DEVICE_LEFT), "the device left the network");
    const auto text = push.XtakeText();
    EXPECT_EQ (text, XDanteRefusals::XheadingText() + "\n" + told.joinIntoString ("\n")) << text;
    EXPECT_TRUE (boxes.requests.empty());

    // Nothing is sent again by itself.
    fake.requests.clear();
    settle();
    EXPECT_TRUE (fake.requests.empty());
}

TEST_F (XDanteProxyCommandsTest, AChangeForADeviceItsNameNoLongerReachesIsRefusedUnsent)
{
    activate();
    auto& manager = XDanteDeviceProxyManager::XgetInstance();
    const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, 7 };

    // "fake-box" is ID 7 as the start-up replay brings it back: offline, its name no record's.
    {
        const XDanteDeviceProxyManager::XCachedReplay replay (manager);
        manager.XdeviceInterfaceUpdateHandler ("fake-box", 7, 1, 0, mac, 0x0a00000a);
        manager.XdeviceInterfaceOnlineStatusUpdateHandler ("fake-box", 7, 0, false, 0);
    }

    ASSERT_EQ (manager.XgetProxyByDeviceID (7), proxy);
    takeEvents();

    const auto refusedHere = [&] (const char* what)
    {
        SCOPED_TRACE (what);
        boxes.requests.clear();
        EXPECT_FALSE (proxy->XconfigConnectDeviceReceiveChannel (1, "amp", "01"));
        EXPECT_TRUE (proxy->receiveConnectionNames[1].isEmpty());
        EXPECT_EQ (proxy->channelPendingChanges[1], 0);
        proxy->XconfigSetDeviceName ("fake-box-2");
        proxy->XconfigDeviceUnicastPerformance (1000, 16);
        EXPECT_EQ (takeEvents(), std::vector<std::string> { "D@1" }) << "whoever showed the change reads the device's value again";
        settle();
        EXPECT_TRUE (fake.requests.empty()) << "nothing reaches the device under its name";
        EXPECT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 0);
        EXPECT_NE (XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("fake-box"), nullptr) << "the record under the name is not renamed";
        EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XconfigDeviceUnicastPerformance: not sent to \"fake-box\": refused before it was sent"));
        EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Input 2, subscription: refused before it was sent"
                                                        + "\n\"fake-box\" not renamed to \"fake-box-2\": refused before it was sent"));
    };

    refusedHere ("cached");

    // The record under the name reports another ID: the name is that device's now.
    const juce::uint8 other[6] { 0, 0x1d, 0xc1, 0, 0, 8 };
    manager.XdeviceInterfaceUpdateHandler ("fake-box", 8, 1, 0, other, 0x0a00000b);
    manager.XdeviceInterfaceOnlineStatusUpdateHandler ("fake-box", 8, 0, true, 1000);
    manager.XdeviceNumberOfDanteIOUpdateHandler ("fake-box", 8, 3);
    auto* newcomer = manager.XgetProxyByDeviceID (8);
    ASSERT_NE (newcomer, nullptr);
    ASSERT_NE (newcomer, proxy);
    refusedHere ("the name another ID's");

    // The device under the name now is asked.
    EXPECT_TRUE (newcomer->XconfigConnectDeviceReceiveChannel (1, "amp", "01"));
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
    EXPECT_EQ (fake.requests[0].opcode(), 0x3010);
}

TEST_F (XDanteProxyCommandsTest, ChangesWaitingWhenTheDeviceIsRenamedElsewhereAreRefusedToItsProxyWhicheverComesFirst)
{
    struct Row
    {
        const char* what;
        bool newRecordFirst;   // the renamed device's new record reports before the hub removes the old one
    };

    for (const auto& row : { Row { "the new record reports, then the old one goes", true }, Row { "the old record goes, then the new one reports", false } })
    {
        SCOPED_TRACE (row.what);

        startRow();
        ASSERT_FALSE (HasFatalFailure());
        reportID ("fake-box", 5);
        ASSERT_EQ (XDanteDeviceProxyManager::XgetInstance().XgetProxyByDeviceID (5), proxy);
        takeEvents();
        boxes.requests.clear();
        relay.clear();

        // Four subscriptions for "fake-box" (ID 5) wait in the hub: one at the device, unanswered,
        // three behind it.
        fake.answering = false;
        clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);

        for (unsigned channel = 0; channel < 4; ++channel)
            ASSERT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (channel, "amp", "0" + juce::String (channel + 1)));

        ASSERT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 4);

        // Another controller renames it "fake-box-2": the hub removes the old record (its ping
        // timed out), refusing the four; its new record reports ID 5.
        const auto removeOld = [this]
        {
            XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler ("fake-box", 2);
            record = nullptr;
        };

        if (row.newRecordFirst)
        {
            reportID ("fake-box-2", 5);
            ASSERT_EQ (proxy->XgetDeviceName(), "fake-box-2");
            removeOld();
        }
        else
        {
            removeOld();
            drainMessageQueue();
            reportID ("fake-box-2", 5);
        }

        drainMessageQueue();
        EXPECT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 0);
        EXPECT_EQ (proxy->XgetDeviceName(), "fake-box-2");
        juce::StringArray told;

        for (int channel = 0; channel < 4; ++channel)
        {
            EXPECT_TRUE (proxy->receiveConnectionNames[(size_t) channel].isEmpty()) << channel;
            EXPECT_EQ (proxy->channelPendingChanges[(size_t) channel], 0) << channel;
            told.add ("\"" + juce::String (row.newRecordFirst ? "fake-box-2" : "fake-box") + "\" Input " + juce::String (channel + 1)
                      + ", subscription: the device left the network");
        }

        EXPECT_EQ (linesStartingWith (takeEvents(), "D@"), (std::vector<std::string> { "D@0", "D@1", "D@2", "D@3" }));
        EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n" + told.joinIntoString ("\n")));
        EXPECT_EQ (relay.count ("refused fake-box 0 " + std::to_string ((int) DANTE_CHANNEL_RX_CONNECTION) + " " + std::to_string ((int) DANTE_REFUSED_DEVICE_LEFT) + " by 5"), 1)
            << ::testing::PrintToString (relay.lines());
        fake.answering = true;
    }
}

TEST_F (XDanteProxyCommandsTest, AChangeUnansweredAfterTheDeviceIsRenamedElsewhereIsRefusedToItsProxy)
{
    activate();
    reportID ("fake-box", 5);
    takeEvents();
    fake.answering = false;
    clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);
    ASSERT_TRUE (proxy->XconfigSetDeviceTransmitChannelMute (1, false));
    ASSERT_TRUE (run ([&] { return route->XgetWaitingRequests() == 0 && route->XgetOutstandingRequests() == 1; }));

    // Renamed elsewhere; then the request runs out.
    reportID ("fake-box-2", 5);
    ASSERT_EQ (proxy->XgetDeviceName(), "fake-box-2");

    for (int tick = 0; tick <= XDanteRouteProcessor::C_operationTicks; ++tick)
        route->xcheckRequestTimeOuts();

    drainMessageQueue();
    EXPECT_TRUE (proxy->transmitChannelMuteStates[1]) << "the device's value is back";
    EXPECT_EQ (proxy->channelPendingChanges[1], 0);
    EXPECT_EQ (linesStartingWith (takeEvents(), "y@"), std::vector<std::string> { "y@1" });
    EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box-2\" Output 2, mute: the device did not answer"));
}

TEST_F (XDanteProxyCommandsTest, WhileTwoDevicesCarryOneNameAChangeForEitherIsRefusedUnsent)
{
    activate();
    const auto subscribeID = std::to_string ((int) DANTE_CHANNEL_RX_CONNECTION);

    struct Row
    {
        const char* what;
        std::function<void()> end;   // how the name becomes one device's again
    };

    const std::vector<Row> rows {
        { "the second one leaves", [] { XDanteDeviceProxyManager::XgetInstance().XdeviceOnlineStatusUpdateHandler ("fake-box", false); } },
        { "the second one is renamed", [] { reportID ("fake-box-2", 6); } },
        { "the first one is renamed", [] { reportID ("fake-box-1", 5); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        renewProxies();
        auto& manager = XDanteDeviceProxyManager::XgetInstance();

        // "fake-box" is ID 5, live; a second device reports under its name: each its own proxy.
        reportID ("fake-box", 5);
        reportID ("fake-box", 6);
        manager.XdeviceNumberOfDanteIOUpdateHandler ("fake-box", 8, 3);
        auto* second = manager.XgetProxyByDeviceID (6);
        ASSERT_TRUE (second != nullptr && second != proxy);
        ASSERT_EQ (manager.XgetProxyByDeviceID (5), proxy);
        drainMessageQueue();
        boxes.requests.clear();
        fake.requests.clear();

        // A change for either goes nowhere: the one record of the name may be the other.
        EXPECT_FALSE (proxy->XconfigConnectDeviceReceiveChannel (0, "amp", "01"));
        EXPECT_FALSE (second->XconfigConnectDeviceReceiveChannel (0, "amp", "02"));
        EXPECT_TRUE (proxy->receiveConnectionNames[0].isEmpty() && second->receiveConnectionNames[0].isEmpty());
        EXPECT_EQ (proxy->channelPendingChanges[0] | second->channelPendingChanges[0], 0);
        EXPECT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 0);
        settle();
        EXPECT_TRUE (fake.requests.empty());
        drainMessageQueue();
        const auto why = XLiteral::XformatLiteral (XMessageRow::danteRefusedNameShared, { "fake-box", "5", "6" });
        EXPECT_TRUE (why.contains ("ID 5") && why.contains ("ID 6"));
        EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Input 1, subscription: " + why));

        // The name one device's again: the changes of the proxy under it go.
        row.end();
        auto* reaching = manager.XgetProxyByName ("fake-box");
        ASSERT_NE (reaching, nullptr);
        EXPECT_EQ (reaching == proxy, std::string (row.what) != "the first one is renamed");
        EXPECT_TRUE (manager.XreachesItsDevice (*reaching));
        EXPECT_TRUE (reaching->XconfigConnectDeviceReceiveChannel (0, "amp", "03"));
        ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
        EXPECT_EQ (fake.requests[0].opcode(), 0x3010);
        ASSERT_TRUE (run ([&] { return idle(); }));
    }
}

namespace
{
    /** A change asked on a placeholder, then its merge into the proxy of the device's ID. */
    struct PlaceholderChange
    {
        const char* what;
        bool ownChangePending;   // the proxy of the ID had a change of that channel pending before the rename
        bool channelReported;    // the device reported the channel under its new name before the change
    };
}

TEST_F (XDanteProxyCommandsTest, AChangeMadeOnAPlaceholderStaysPendingThroughTheMergeAndItsRefusalPutsTheNewestValueBack)
{
    const PlaceholderChange rows[] {
        { "after a channel report", false, true },
        { "without a channel report", false, false },
        { "with the proxy's own change pending there", true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        startRow();
        ASSERT_FALSE (HasFatalFailure());
        auto& manager = XDanteDeviceProxyManager::XgetInstance();
        reportID ("fake-box", 5);
        ASSERT_EQ (manager.XgetProxyByDeviceID (5), proxy);

        // A change of proxy 5 at the device, unanswered: on channel 0 itself, or on another
        // (the requests after it wait their turn).
        fake.answering = false;
        clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);
        ASSERT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (row.ownChangePending ? 0 : 1, "Stage", "02"));
        ASSERT_EQ (route->XgetOutstandingRequests(), 1);

        // Renamed "amp-stage" elsewhere: its new record answers the ping and tells its identity
        // and counts before its ID; its placeholder is announced.
        auto* renamed = XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice ("amp-stage");
        ASSERT_NE (renamed, nullptr);
        renamed->numRxChannels = 8;
        renamed->numTxChannels = 3;
        manager.XdeviceOnlineStatusUpdateHandler ("amp-stage", true);
        manager.XdeviceIdentityUpdateHandler ("amp-stage", "Maker", 1, "Box", 2, "1.0");
        manager.XdeviceNumberOfDanteIOUpdateHandler ("amp-stage", 8, 3);
        auto* placeholder = manager.XgetProxyByName ("amp-stage");
        ASSERT_TRUE (placeholder != nullptr && placeholder != proxy);

        if (row.channelReported)
            manager.XdeviceDanteReceiveChannelConnectionChangedHandler ("amp-stage", 0, "09@Desk");

        // The user subscribes its channel 0: the request waits in the hub.
        ASSERT_TRUE (placeholder->XconfigConnectDeviceReceiveChannel (0, "Stage", "01"));
        ASSERT_EQ (route->XgetWaitingRequests(), 1);
        takeEvents();
        boxes.requests.clear();

        // The ID comes: proxy 5 takes the placeholder's place, the change pending on it.
        reportID ("amp-stage", 5);
        drainMessageQueue();
        ASSERT_EQ (manager.XgetProxyByName ("amp-stage"), proxy);
        EXPECT_EQ (proxy->receiveConnectionNames[0], "01@Stage");
        EXPECT_EQ (proxy->channelPendingChanges[0], XDanteDeviceProxy::PENDING_RX_CONNECTION);
        const juce::String newest = row.channelReported ? "09@Desk" : "";
        EXPECT_EQ (proxy->reportedReceiveConnectionNames[0], newest) << "what a refusal puts back";
        EXPECT_EQ (linesStartingWith (takeEvents(), "D@0"), std::vector<std::string> { "D@0" });

        if (row.ownChangePending)
        {
            // Proxy 5's own older change runs out: the device's newest value comes back, not the
            // one it had when that change was asked.
            for (int tick = 0; tick <= XDanteRouteProcessor::C_subscribeTicks; ++tick)
                route->xcheckRequestTimeOuts();

            drainMessageQueue();
            EXPECT_EQ (proxy->receiveConnectionNames[0], newest);
            EXPECT_EQ (proxy->channelPendingChanges[0], 0);
            EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"amp-stage\" Input 1, subscription: the device did not answer"));
            boxes.requests.clear();
        }

        // The placeholder's change is refused (its record goes): by the name, it reaches proxy 5.
        XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler ("amp-stage", 2);
        drainMessageQueue();
        EXPECT_EQ (proxy->receiveConnectionNames[0], newest);
        EXPECT_EQ (proxy->channelPendingChanges[0], 0);

        if (! row.ownChangePending)
            EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"amp-stage\" Input 1, subscription: the device left the network"));

        // The old record goes too; the next row starts over.
        endRow();
    }
}

namespace
{
    /** The ConMon interface status of a device of one interface, online, MAC 00:1d:c1:00:00:last. */
    std::string oneInterfaceStatus (uint8_t last) { return danteInterfaceStatus ({ last }); }

    constexpr juce::int64 C_macIDOf5 = 0x001dc1000005ll, C_macIDOf6 = 0x001dc1000006ll;
}

TEST_F (XDanteProxyCommandsTest, ARecordWhoseNameIsAnotherDevicesNowRefusesTheChangesForTheFormerAndFollowsTheOther)
{
    XDanteConmonProcessor::XgetInstance().XaddListener (&XDanteBase::XgetInstance());

    for (const bool renamedFirst : { true, false })
    {
        SCOPED_TRACE (renamedFirst ? "\"B\" reports ID 5 first" : "\"B\" reports ID 5 last");

        startRow();
        ASSERT_FALSE (HasFatalFailure());
        auto& manager = XDanteDeviceProxyManager::XgetInstance();
        const auto status = [this] (uint8_t last)
        {
            const auto body = oneInterfaceStatus (last);
            XDanteConmonProcessor::XdecodeStatusMessage (nullptr, conmon_vivavazo_body { (const uint8_t*) body.data(), (uint16_t) body.size() }, record);
            drainMessageQueue();
        };

        // "fake-box" is device 5, as its interface status tells; "C" is device 6.
        status (5);
        ASSERT_EQ (record->deviceID, C_macIDOf5);
        ASSERT_EQ (manager.XgetProxyByDeviceID (C_macIDOf5), proxy);
        auto* six = deviceC (C_macIDOf6);
        ASSERT_TRUE (six != nullptr && six != proxy);

        // Four of proxy 5's changes wait for the record "fake-box": one at the device, three behind.
        fake.answering = false;
        clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);

        for (unsigned channel = 0; channel < 4; ++channel)
            ASSERT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (channel, "amp", "0" + juce::String (channel + 1)));

        ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
        ASSERT_EQ (route->XgetWaitingRequests(), 3);
        takeEvents();
        boxes.requests.clear();
        fake.requests.clear();

        // Elsewhere "fake-box" becomes "B", and "C" becomes "fake-box": "C" goes, the record kept
        // under "fake-box" reports device 6's interfaces, and "B" reports ID 5, first or last.
        if (renamedFirst)
            reportID ("B", C_macIDOf5);

        manager.XdeviceOnlineStatusUpdateHandler ("C", false);
        auto& processor = XDanteBrowseProcessor::XgetInstance();
        const auto queries = processor.XgetQueuedQueries();
        status (6);

        // The record is device 6's; the four are refused to proxy 5, their values back, told.
        EXPECT_EQ (record->deviceID, C_macIDOf6);
        EXPECT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 0);
        juce::StringArray told;

        for (int channel = 0; channel < 4; ++channel)
        {
            EXPECT_TRUE (proxy->receiveConnectionNames[(size_t) channel].isEmpty()) << channel;
            EXPECT_EQ (proxy->channelPendingChanges[(size_t) channel], 0) << channel;
            told.add ("\"" + juce::String (renamedFirst ? "B" : "fake-box") + "\" Input " + juce::String (channel + 1)
                      + ", subscription: the device left the network");
        }

        EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n" + told.joinIntoString ("\n")));

        // Nothing reaches device 6: the handle opened by the name is gone, to be opened again,
        // and the identity is asked again.
        settle();
        EXPECT_TRUE (fake.requests.empty());
        EXPECT_EQ (record->routingDevice, nullptr);
        EXPECT_EQ (record->numRxChannels, 0);
        EXPECT_GT (processor.XgetQueuedRoutingActions(), 0);
        EXPECT_FALSE (record->identityKnown);
        ASSERT_EQ (processor.XgetQueuedQueries(), queries + 1);
        EXPECT_EQ (processor.XgetQueuedQueryType (processor.XgetQueuedQueries() - 1), 193);

        // Proxy 6 is "fake-box" now, online, and hears its reports; proxy 5 is "B".
        if (! renamedFirst)
            reportID ("B", C_macIDOf5);

        EXPECT_EQ (manager.XgetProxyByName ("fake-box"), six);
        EXPECT_EQ (six->XgetDeviceName(), "fake-box");
        EXPECT_TRUE (six->XgetProxyOnlineStatus());
        EXPECT_EQ (proxy->XgetDeviceName(), "B");
        EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
        manager.XdeviceDanteReceiveChannelNameChangedHandler ("fake-box", 2, "Desk in");
        EXPECT_EQ (six->receiveChannelNames[2], "Desk in");
        EXPECT_NE (proxy->receiveChannelNames[2], "Desk in");
        drainMessageQueue();
        EXPECT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");

        // The next row starts over.
        endRow();
    }
}

TEST_F (XDanteProxyCommandsTest, ARedundantDeviceIsOneDeviceWhicheverOfItsInterfacesItsStatusListsFirstOrAlone)
{
    XDanteConmonProcessor::XgetInstance().XaddListener (&XDanteBase::XgetInstance());
    constexpr uint8_t primary = 5, secondary = 0x85;
    constexpr juce::int64 secondaryID = 0x001dc1000085ll, strangerID = 0x001dc1000007ll;
    auto& processor = XDanteBrowseProcessor::XgetInstance();

    const auto status = [this] (const std::vector<uint8_t>& listed)
    {
        const auto body = danteInterfaceStatus (listed);
        XDanteConmonProcessor::XdecodeStatusMessage (nullptr, conmon_vivavazo_body { (const uint8_t*) body.data(), (uint16_t) body.size() }, record);
        drainMessageQueue();
    };

    const auto keyedProxies = []
    {
        int keyed = 0;
        XDanteDeviceProxyManager::XgetInstance().XforEachKeyedProxy ([&keyed] (juce::int64, XDanteDeviceProxy&) { ++keyed; });
        return keyed;
    };

    struct Row
    {
        const char* what;
        std::vector<uint8_t> listed;
    };

    const Row rows[] { { "the secondary first", { secondary, primary } }, { "the secondary alone", { secondary } } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        startRow();
        ASSERT_FALSE (HasFatalFailure());
        auto& manager = XDanteDeviceProxyManager::XgetInstance();

        // "fake-box", both links up, is device ...:05; four of its changes wait: one at the
        // device, unanswered, three behind it.
        status ({ primary, secondary });
        ASSERT_EQ (record->deviceID, C_macIDOf5);
        ASSERT_EQ (manager.XgetProxyByDeviceID (C_macIDOf5), proxy);
        fake.answering = false;
        clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);

        for (unsigned channel = 0; channel < 4; ++channel)
            ASSERT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (channel, "amp", "0" + juce::String (channel + 1)));

        ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
        ASSERT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 4);
        takeEvents();
        boxes.requests.clear();
        const auto queries = processor.XgetQueuedQueries();

        // Its links listed otherwise, then as usual: still the one device.
        status (row.listed);
        EXPECT_EQ (record->deviceID, C_macIDOf5);
        status ({ primary, secondary });
        EXPECT_EQ (record->deviceID, C_macIDOf5);
        EXPECT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 4);

        for (size_t channel = 0; channel < 4; ++channel)
            EXPECT_EQ (proxy->channelPendingChanges[channel], XDanteDeviceProxy::PENDING_RX_CONNECTION) << channel;

        EXPECT_NE (record->routingDevice, nullptr) << "its handle stays open";
        EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
        EXPECT_EQ (manager.XgetProxyByDeviceID (secondaryID), nullptr);
        EXPECT_EQ (keyedProxies(), 1);
        EXPECT_EQ (processor.XgetQueuedQueries(), queries) << "its identity is not asked again";
        drainMessageQueue();
        EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");

        endRow();
    }

    // A stranger's one interface is another device's; the former device listing its secondary
    // first is not taken for the stranger then.
    startRow();
    ASSERT_FALSE (HasFatalFailure());
    status ({ primary, secondary });
    status ({ 7 });
    ASSERT_EQ (record->deviceID, strangerID);
    auto* stranger = XDanteDeviceProxyManager::XgetInstance().XgetProxyByDeviceID (strangerID);
    ASSERT_TRUE (stranger != nullptr && stranger != proxy);
    status ({ secondary, primary });
    const auto snapshot = stranger->XgetDeviceIDSnapshot();
    auto* strangers = dynamic_cast<XDanteDeviceID*> (snapshot.get());
    ASSERT_NE (strangers, nullptr);
    EXPECT_EQ (strangers->danteNumOfInterface, 1);
    EXPECT_EQ (strangers->danteMac[0][5], 7);
    endRow();
}

namespace
{
    /** Decodes an interface status of the interfaces listed (see danteInterfaceStatus) into the
        record, as the ConMon side does, and lets the message loop run. */
    void decodeInterfaces (XDanteProcessDevice* record, const std::vector<uint8_t>& listed)
    {
        const auto body = danteInterfaceStatus (listed);
        XDanteConmonProcessor::XdecodeStatusMessage (nullptr, conmon_vivavazo_body { (const uint8_t*) body.data(), (uint16_t) body.size() }, record);
        drainMessageQueue();
    }

    int occurrences (const juce::String& text, const juce::String& part)
    {
        int count = 0;

        for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
            ++count;

        return count;
    }

    /** The physical-device layer listening to the proxy manager, with the built-in definitions
        (a project's device blocks), until the test ends. */
    struct ListeningUnits
    {
        ListeningUnits()
        {
            definitions = TestDefinitions::useBuiltIn();
            units = XPhysicalDeviceManager::XgetInstance();
            units->XsetDeviceListSwitch (false);
            XDanteDeviceProxyManager::XgetInstance().XaddProxyAddedListener (units);
            XDanteDeviceProxyManager::XgetInstance().XaddProxyRemovedListener (units);
        }

        ~ListeningUnits()
        {
            blocks.clear();
            XPhysicalDeviceManager::XdeleteInstance();
            TestDefinitions::release();
        }

        /** A project's device block mapped to the unit of the ID, or null. */
        XDanteDevice* mapped (juce::int64 id)
        {
            auto made = XObjectFactory::XcreateOwned<XDanteDevice> (701002, nullptr);

            if (made == nullptr || ! made->XmapPhysicalDevice (id))
                return nullptr;

            blocks.add (made.release());
            return blocks.getLast();
        }

        bool definitions = false;
        XPhysicalDeviceManager* units = nullptr;
        juce::OwnedArray<XDanteDevice> blocks;
    };

    constexpr juce::int64 C_macIDOf7 = 0x001dc1000007ll;
}

/** The hub's record of "fake-box" decoding the statuses of the devices under its name, its
    handle open, with a project's devices mapped to the units the proxies make. */
class XDanteOneNameTwoDevicesTest : public XDanteProxyCommandsTest
{
protected:
    void SetUp() override
    {
        XDanteProxyCommandsTest::SetUp();
        XDanteConmonProcessor::XgetInstance().XaddListener (&XDanteBase::XgetInstance());
        project.emplace();
        ASSERT_TRUE (project->definitions);
        activate();
    }

    void TearDown() override
    {
        project.reset();
        XDanteProxyCommandsTest::TearDown();
    }

    std::optional<ListeningUnits> project;
};

TEST_F (XDanteOneNameTwoDevicesTest, TwoLiveDevicesOfOneNameKeepTheirOwnProxiesOnlineAndTheUserIsToldOnceTheNameStaysShared)
{
    auto& manager = XDanteDeviceProxyManager::XgetInstance();
    const std::vector<uint8_t> five { 5, 0x85 }, fiveSecondaryFirst { 0x85, 5 }, seven { 7 };
    const juce::String anotherDevice = "XDanteConmonProcessor->xhandleINTERFACE_STATUS: Another device under the name:fake-box";

    // "fake-box" is device 5 (two links), a project's device; four of its changes wait.
    decodeInterfaces (record, five);
    ASSERT_EQ (manager.XgetProxyByDeviceID (C_macIDOf5), proxy);
    auto* block = project->mapped (C_macIDOf5);
    ASSERT_NE (block, nullptr);
    ASSERT_TRUE (block->XisOnline());
    fake.answering = false;
    clock.XadvanceMs (XDanteRequestTable<dr_request_id_t>::C_pacingMs);

    for (unsigned channel = 0; channel < 4; ++channel)
        ASSERT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (channel, "amp", "0" + juce::String (channel + 1)));

    ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
    const auto before = occurrences (logText(), anotherDevice);

    // Device 7 is named "fake-box" too: its first status is another device's, as in a rename
    // chain (the four refused); from then on the two speak in turns, 5 once listing its
    // secondary link first.
    decodeInterfaces (record, seven);
    EXPECT_EQ (route->XgetOutstandingRequests() + route->XgetWaitingRequests(), 0);
    drainMessageQueue();
    boxes.requests.clear();

    for (const auto* listed : { &five, &seven, &fiveSecondaryFirst, &seven })
        decodeInterfaces (record, *listed);

    EXPECT_EQ (occurrences (logText(), anotherDevice) - before, 1) << "one ID change";
    EXPECT_EQ (record->deviceID, C_macIDOf7);
    auto* other = manager.XgetProxyByDeviceID (C_macIDOf7);
    ASSERT_TRUE (other != nullptr && other != proxy);
    EXPECT_EQ (manager.XgetProxyByDeviceID (C_macIDOf5), proxy);
    EXPECT_EQ (manager.XgetProxyByDeviceID (0x001dc1000085ll), nullptr);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus() && other->XgetProxyOnlineStatus());
    EXPECT_TRUE (block->XisOnline());
    EXPECT_EQ (manager.XgetProxyByName ("fake-box"), other) << "the name's reports are its record's device's";
    manager.XdeviceNumberOfDanteIOUpdateHandler ("fake-box", 8, 3);
    EXPECT_EQ (other->XgetDanteNumOfInput(), 8);

    // The user is told once, when the name is still shared after 10 s; that device 5 left its
    // name is never told.
    clock.XadvanceMs (XDanteDeviceProxyManager::C_tellAfterMs - 1000);
    manager.XtimerCallback();
    drainMessageQueue();
    EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
    clock.XadvanceMs (1000);
    manager.XtimerCallback();
    decodeInterfaces (record, five);
    clock.XadvanceMs (XDanteDeviceProxyManager::C_tellAfterMs);
    manager.XtimerCallback();
    drainMessageQueue();
    EXPECT_EQ (boxes.messages(), juce::StringArray (XLiteral::XformatLiteral (XMessageRow::danteNamesakeDevices, { "fake-box", juce::String (C_macIDOf7), juce::String (C_macIDOf5) })))
        << boxes.messages().joinIntoString ("\n");

    // A change for either is refused unsent and told.
    boxes.requests.clear();
    fake.requests.clear();
    EXPECT_FALSE (proxy->XconfigConnectDeviceReceiveChannel (0, "amp", "01"));
    EXPECT_FALSE (other->XconfigConnectDeviceReceiveChannel (1, "amp", "02"));
    settle();
    EXPECT_TRUE (fake.requests.empty());
    drainMessageQueue();
    const auto why = XLiteral::XformatLiteral (XMessageRow::danteRefusedNameShared, { "fake-box", juce::String (C_macIDOf7), juce::String (C_macIDOf5) });
    EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Input 1, subscription: " + why
                                                    + "\n\"fake-box\" Input 2, subscription: " + why))
        << boxes.messages().joinIntoString ("\n");
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus() && other->XgetProxyOnlineStatus());
}

TEST_F (XDanteOneNameTwoDevicesTest, ARenameChainUndoneLeavesEachDeviceOnItsOwnProxyAndNobodyIsTold)
{
    auto& manager = XDanteDeviceProxyManager::XgetInstance();
    auto& list = XDanteProcessDeviceList::XgetInstance();

    // "fake-box" is device 5, as its status tells; "C" is device 6; each a project's device.
    decodeInterfaces (record, { 5 });
    ASSERT_EQ (manager.XgetProxyByDeviceID (C_macIDOf5), proxy);
    auto* six = deviceC (C_macIDOf6);
    ASSERT_TRUE (six != nullptr && six != proxy);
    ASSERT_TRUE (project->mapped (C_macIDOf5) != nullptr && project->mapped (C_macIDOf6) != nullptr);

    // Elsewhere "fake-box" becomes "B" and "C" becomes "fake-box".
    reportID ("B", C_macIDOf5);
    manager.XdeviceOnlineStatusUpdateHandler ("C", false);
    decodeInterfaces (record, { 6 });
    ASSERT_EQ (record->deviceID, C_macIDOf6);
    ASSERT_EQ (six->XgetDeviceName(), "fake-box");
    ASSERT_EQ (proxy->XgetDeviceName(), "B");
    drainMessageQueue();
    boxes.requests.clear();

    // Then back: "B"'s record ends; device 5 is heard under "fake-box" before and after the
    // hub's new record "C" reports device 6.
    manager.XdeviceOnlineStatusUpdateHandler ("B", false);
    decodeInterfaces (record, { 5 });
    auto* c = list.XcreateProcessDevice ("C");
    ASSERT_NE (c, nullptr);
    decodeInterfaces (c, { 6 });
    EXPECT_EQ (record->deviceID, C_macIDOf5) << "the record is its former device's again";
    EXPECT_EQ (record->routingDevice, nullptr) << "its handle, opened by the name, is opened again";
    EXPECT_GT (XDanteBrowseProcessor::XgetInstance().XgetQueuedRoutingActions(), 0);
    decodeInterfaces (record, { 5 });
    clock.XadvanceMs (XDanteDeviceProxyManager::C_tellAfterMs);
    manager.XtimerCallback();
    drainMessageQueue();

    EXPECT_EQ (list.XgetProcessDeviceByID (C_macIDOf5), record);
    EXPECT_EQ (list.XgetProcessDeviceByID (C_macIDOf6), c);
    EXPECT_EQ (manager.XgetProxyByName ("fake-box"), proxy);
    EXPECT_EQ (proxy->XgetDeviceName(), "fake-box");
    EXPECT_EQ (six->XgetDeviceName(), "C");
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus() && six->XgetProxyOnlineStatus());
    EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");

    // Changes go: device 5's through its handle opened again.
    EXPECT_TRUE (manager.XreachesItsDevice (*proxy) && manager.XreachesItsDevice (*six));
    activate();
    EXPECT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (0, "amp", "01"));
    ASSERT_TRUE (run ([&] { return fake.requests.size() == 1; }));
    EXPECT_EQ (fake.requests[0].opcode(), 0x3010);
}

TEST_F (XDanteOneNameTwoDevicesTest, APushSubscribesNoChannelThroughANameAnotherDeviceCarriesNow)
{
    constexpr juce::int64 stageID = 7, strangerID = 9;

    struct Row
    {
        const char* what;
        std::function<void (XDanteDeviceProxyManager&)> meanwhile;   // what the network reported since "Stage" was seen
        const char* sent;                                            // the subscription the desk's channel 1 is sent, or none
        std::function<juce::String()> told;                          // what the user hears of it (empty: nothing)
        bool deskHolds = false;                                      // the desk's channel 1 holds "Dante 1@Stage" already
    };

    const auto away = [] (XDanteDeviceProxyManager& m) { m.XdeviceOnlineStatusUpdateHandler ("Stage", false); };
    const auto stranger = [] (XDanteDeviceProxyManager& m, bool pingFirst)
    {
        if (pingFirst)
            m.XdeviceOnlineStatusUpdateHandler ("Stage", true);

        reportID ("Stage", strangerID);
        m.XdeviceOnlineStatusUpdateHandler ("Stage", true);
    };
    const auto taken = [] { return XLiteral::XformatLiteral (XMessageRow::danteSourceNameElsewhere, { "Stage", juce::String (strangerID), juce::String (stageID) }); };

    const std::vector<Row> rows {
        { "the source renamed elsewhere", [] (XDanteDeviceProxyManager&) { reportID ("Stage-L", stageID); }, "Stage-L", {} },
        { "the source as it was", [] (XDanteDeviceProxyManager&) {}, "Stage", {} },
        { "the source away, its name free", away, "Stage", {} },
        { "the source away, a record of its name not yet known by its ID",
          [away] (XDanteDeviceProxyManager& m)
          {
              away (m);
              m.XdeviceOnlineStatusUpdateHandler ("Stage", true);
              m.XdeviceIdentityUpdateHandler ("Stage", "Maker", 1, "Stage Box", 2, "1.0");
          },
          "Stage", {} },
        { "the source away, another ID under its name, its interface first", [=] (XDanteDeviceProxyManager& m) { away (m); stranger (m, false); }, nullptr, taken },
        { "the source away, another ID under its name, its ping first", [=] (XDanteDeviceProxyManager& m) { away (m); stranger (m, true); }, nullptr, taken },
        { "a second live device of the name", [] (XDanteDeviceProxyManager&) { reportID ("Stage", strangerID); }, nullptr,
          [] { return XLiteral::XformatLiteral (XMessageRow::danteRefusedNameShared, { "Stage", juce::String (stageID), juce::String (strangerID) }); } },
        { "the desk holding the subscription, the name another ID's", [=] (XDanteDeviceProxyManager& m) { away (m); stranger (m, false); }, nullptr,
          [] { return XLiteral::XformatLiteral (XMessageRow::danteHeldSourceNameElsewhere,
                                                { "Stage", juce::String (strangerID), juce::String (stageID), "Dante 1@Stage" }); },
          true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        project.reset();
        renewProxies();
        project.emplace();
        auto& manager = XDanteDeviceProxyManager::XgetInstance();

        // "fake-box" (ID 8) is the desk; "Stage" (ID 7) feeds its input 1 from its output 1.
        reportID ("fake-box", 8);
        manager.XdeviceIdentityUpdateHandler ("Stage", "Maker", 1, "Stage Box", 2, "1.0");
        manager.XdeviceNumberOfDanteIOUpdateHandler ("Stage", 0, 4);
        reportID ("Stage", stageID);
        auto* deskUnit = project->units->XgetDevice (8);
        ASSERT_TRUE (deskUnit != nullptr && project->units->XgetDevice ((juce::uint64) stageID) != nullptr);

        auto site = XObjectFactory::XcreateOwned<XProjectContainer> (130001, nullptr);
        ASSERT_NE (site, nullptr);
        const auto addBlock = [&site] (const juce::String& name, juce::int64 id, int inputs, int outputs)
        {
            auto made = XObjectFactory::XcreateOwned<XDanteDevice> (701002, site.get());
            made->XsetName (name);
            auto* placed = made.release();
            site->XaddChild (placed);
            placed->XmapPhysicalDevice (id);
            placed->XsetNumOfDanteInputOutput (0, inputs, outputs);
            return placed;
        };

        auto* desk = addBlock ("Desk", 8, 8, 0);
        auto* stage = addBlock ("Stage", stageID, 0, 4);
        stage->outputPoints[0]->label = "Dante 1";
        ASSERT_NE (stage->outputPoints[0]->XcreateNewOutputLink (stage->componentID, 0, desk->componentID, 0), nullptr);
        site->XreConnectChildComponentLinks();

        if (row.deskHolds)
            manager.XdeviceDanteReceiveChannelConnectionChangedHandler ("fake-box", 0, "Dante 1@Stage");

        row.meanwhile (manager);
        drainMessageQueue();
        boxes.requests.clear();
        fake.requests.clear();

        // The desk's push.
        XDanteRefusals::XCollection refusals;
        XDeviceDanteSetup::XpushLabelsAndSubscriptions (*desk, deskUnit, "push");
        ASSERT_TRUE (run ([&] { return idle(); })) << logText();
        settle();
        const auto told = refusals.XtakeText();
        std::vector<std::string> subscriptions;

        for (const auto& request : fake.requests)
            if (request.opcode() == 0x3010 || request.opcode() == 0x3014)
                subscriptions.push_back (request.opcode() == 0x3014 ? "cleared" : request.bytes);

        if (row.sent != nullptr)
        {
            ASSERT_EQ (subscriptions.size(), 1u);
            EXPECT_NE (subscriptions[0].find (std::string ("Dante 1\0", 8)), std::string::npos);
            EXPECT_NE (subscriptions[0].find (std::string (row.sent) + std::string (1, '\0')), std::string::npos) << row.sent;
            EXPECT_TRUE (told.isEmpty()) << told;
        }
        else
        {
            EXPECT_TRUE (subscriptions.empty()) << "nothing sent, nothing cleared";
            EXPECT_EQ (told, XDanteRefusals::XheadingText() + "\n\"fake-box\" Input 1, subscription: " + row.told());
            EXPECT_EQ (proxy->receiveConnectionNames[0], row.deskHolds ? "Dante 1@Stage" : "");
        }

        site.reset();
    }
}

//==============================================================================
/** A router card of 512 channels a side behind the fake device: its record read through the
    stack, its proxy told what the record holds as the hub relays it, and a device block of the
    card's counts whose push goes through the proxy, the hub and the stack to the fake. */
class XDanteRouterCardTest : public XDanteProxyCommandsTest
{
protected:
    static constexpr int channels = 512;

    void SetUp() override
    {
        XDanteProxyCommandsTest::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        fake.rx.clear();
        fake.tx.clear();

        for (int i = 1; i <= channels; ++i)
        {
            fake.rx.push_back ({ "in-" + std::to_string (i), "", "" });
            fake.tx.push_back ({ "tx-" + std::to_string (i) });
        }

        fake.txChannels = (uint16_t) channels;
        fake.labels = { { 1, 300, "Bus-300" }, { 2, 512, "Bus-512" }, { 3, 129, "Bus-129" } };
        fake.txLabels = (uint16_t) channels;
        XDanteDeviceProxyManager::XgetInstance().XdeviceNumberOfDanteIOUpdateHandler ("fake-box", channels, channels);

        // The device takes every label it is given, under a new id.
        fake.override = [this] (const DanteArcRequest& request, DanteFakeArcDevice& device)
        {
            if (request.opcode() != 0x2011)
                return false;

            DanteArcWriter out (device.version, request.seqnum(), request.opcode(), 0x0001);
            out.array (1, 4);
            out.u16 (12, 0);
            out.u16 (14, ++lastLabelID);
            device.reply (out.bytes());
            return true;
        };
    }

    void TearDown() override
    {
        block.reset();
        unit.reset();
        XDanteProxyCommandsTest::TearDown();
        TestDefinitions::release();
    }

    /** Reads every channel of the fake into the record, and relays it all to the proxy. */
    void activateAndRelay()
    {
        activate();
        ASSERT_EQ (record->numRxChannels, channels);
        ASSERT_EQ (record->numTxChannels, channels);
        auto& hub = XDanteBase::XgetInstance();

        for (int i = 0; i < channels; ++i)
        {
            hub.XdeviceDanteTransmitChannelNameChangedHandler (record, i);
            hub.XdeviceDanteTransmitChannelInfoChangedHandler (record, i);
            hub.XdeviceDanteReceiveChannelNameChangedHandler (record, i);
            hub.XdeviceDanteReceiveChannelConnectionChangedHandler (record, i);
            hub.XdeviceDanteReceiveChannelInfoChangedHandler (record, i);
        }

        takeEvents();
        ASSERT_EQ (proxy->XgetDanteReceiveChannelName (511), "in-512");
        ASSERT_EQ (proxy->XgetDanteTransmitChannelLabel (299), "Bus-300");
    }

    /** The unit over the proxy and a Dante device block of its counts, its ports named from it. */
    void makeBlock()
    {
        unit = std::make_unique<XDantePhysicalDevice> (proxy);
        block = XObjectFactory::XcreateOwned<XDanteDevice> (701002, nullptr);
        ASSERT_NE (block, nullptr);
        block->XsetNumOfDanteInputOutput (0, channels, channels);
        int inputs = 0, outputs = 0;
        XDeviceDanteSetup::XupdateNamesFromUnit (*block, unit.get(), inputs, outputs, true, "test");
        ASSERT_EQ (block->outputPoints[511]->label, "Bus-512");
        ASSERT_EQ (block->inputPoints[300]->label, "in-301");
    }

    /** Turns the stack until nothing is left to send, the clock moving a pacing slot a turn. */
    bool drain (int timeoutMs = 30000)
    {
        // A tick each second of the clock, as the processing thread gives them: it also brings
        // the table's count of entries down to the entries still in use.
        int turns = 0;
        const bool drained = host->runUntil ([&]
        {
            fake.pump();
            clock.XadvanceMs (50);
            route->XprocessWaitingRequests();

            if (++turns % 20 == 0)
                route->xcheckRequestTimeOuts();

            return idle();
        }, timeoutMs);

        if (! drained)
            ADD_FAILURE() << route->XgetOutstandingRequests() << " outstanding, " << route->XgetWaitingRequests() << " waiting, "
                          << fake.requests.size() << " requests at the device " << ::testing::PrintToString (opcodesSent());

        return drained;
    }

    std::vector<DanteArcRequest> requestsOf (uint16_t opcode) const
    {
        std::vector<DanteArcRequest> found;

        for (const auto& request : fake.requests)
            if (request.opcode() == opcode)
                found.push_back (request);

        return found;
    }

    static juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    /** The log from the last mark on. */
    void markLog() { logMark = logText().length(); }
    juce::String logSinceMark() const { return logText().substring (logMark); }
    int logMark = 0;

    std::unique_ptr<XDantePhysicalDevice> unit;
    std::unique_ptr<XDanteDevice> block;
    uint16_t lastLabelID = 3;
};

TEST_F (XDanteRouterCardTest, EveryChannelIsKeptAndASubscriptionAndALabelPast128AreSent)
{
    activateAndRelay();
    EXPECT_EQ (record->rxChannelName[511], "in-512");
    EXPECT_EQ (record->txChannelLabel[511], "Bus-512");
    EXPECT_EQ (proxy->XgetDanteTransmitChannelName (511), "tx-512");

    // Channel 200 subscribes, channel 300 takes a label: both leave, and the device has them.
    EXPECT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (199, "amp", "01"));
    EXPECT_TRUE (proxy->XconfigConnectDeviceReceiveChannel (299, "amp", "02"));
    EXPECT_TRUE (proxy->XconfigSetDeviceTransmitChannelLabel (199, "Vox-200"));
    ASSERT_TRUE (drain()) << logText();
    EXPECT_EQ (fake.rx[199].txChannel, "01");
    EXPECT_EQ (fake.rx[199].txDevice, "amp");
    EXPECT_EQ (fake.rx[299].txChannel, "02");
    ASSERT_EQ (requestsOf (0x2011).size(), 1u) << "the label added";
    EXPECT_NE (requestsOf (0x2011)[0].bytes.find ("Vox-200"), std::string::npos);
    EXPECT_TRUE (boxes.requests.empty());

    route->XupdateReceiveChannelInfo (record);
    ASSERT_TRUE (run ([&] { return recorder.count ("rx connection fake-box 199") == 1 && idle(); }, 10000));
    EXPECT_EQ (record->rxChannelConnection[199], "01@amp");
    EXPECT_EQ (record->rxChannelConnection[299], "02@amp");

    // Past the device's last channel: refused aloud, nothing sent.
    fake.requests.clear();
    EXPECT_FALSE (proxy->XconfigSetDeviceReceiveChannelName (512, "x"));
    settle();
    EXPECT_TRUE (fake.requests.empty());
    drainMessageQueue();
    EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Input 513, name: the device has no such channel"));
}

TEST_F (XDanteRouterCardTest, APushThatChangesNothingWritesNothingAndAChangeWritesOnlyItself)
{
    activateAndRelay();
    makeBlock();

    fake.requests.clear();
    markLog();
    XDeviceDanteSetup::XpushLabelsAndSubscriptions (*block, unit.get(), "push");
    ASSERT_TRUE (drain()) << logText();
    settle();
    EXPECT_TRUE (fake.requests.empty()) << fake.requests.size() << " requests, the first " << std::hex
                                        << (fake.requests.empty() ? 0 : fake.requests[0].opcode());
    EXPECT_FALSE (logSinceMark().contains ("did not take"));
    EXPECT_EQ (proxy->XgetDanteTransmitChannelLabel (299), "Bus-300");
    EXPECT_EQ (proxy->XgetDanteReceiveChannelName (200), "in-201");

    // One label on port 300 and one receive name on port 200 changed: those two are written.
    block->outputPoints[299]->label = "Lead-300";
    block->inputPoints[199]->label = "Rec-200";
    XDeviceDanteSetup::XpushLabelsAndSubscriptions (*block, unit.get(), "push");
    ASSERT_TRUE (drain()) << logText();
    ASSERT_EQ (requestsOf (0x2011).size(), 2u) << "the old label removed, the new one added";
    EXPECT_NE (requestsOf (0x2011)[1].bytes.find ("Lead-300"), std::string::npos);
    ASSERT_EQ (requestsOf (0x3001).size(), 1u);
    EXPECT_NE (requestsOf (0x3001)[0].bytes.find ("Rec-200"), std::string::npos);
    EXPECT_EQ (fake.requests.size(), 3u);
}

TEST_F (XDanteRouterCardTest, FourHundredChangesToADeviceThatAnswersAtOnceAllLeave)
{
    activateAndRelay();
    fake.requests.clear();

    for (int i = 0; i < 400; ++i)
        EXPECT_TRUE (proxy->XconfigSetDeviceReceiveChannelName ((unsigned) i, "ch-" + juce::String (i + 1)));

    ASSERT_TRUE (drain (120000)) << logText();
    settle();
    EXPECT_EQ (requestsOf (0x3001).size(), 400u);
    EXPECT_FALSE (logText().contains ("Too many outstanding requests! Abort!"));
    drainMessageQueue();
    EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");

    for (int i : { 0, 199, 399 })
        EXPECT_EQ (proxy->channelPendingChanges[(size_t) i], XDanteDeviceProxy::PENDING_RX_NAME) << "sent, waiting for the device's report";
}

TEST_F (XDanteRouterCardTest, ChannelNamesAreCheckedAgainstTheThirtyOneBytesTheirFieldHolds)
{
    activateAndRelay();
    makeBlock();

    struct Case
    {
        const char* what;
        juce::String name;
        int bytes;
    };

    const Case cases[] {
        { "German at the limit", utf8 ("B\xc3\xbchne-S\xc3\xbc" "d-Ost-Mikro-links-Nr1"), 31 },
        { "German past it", utf8 ("B\xc3\xbchne-S\xc3\xbc" "d-Ost-Mikrofon-links-1"), 32 },
        { "Chinese within", utf8 ("\xe6\x80\xbb\xe7\xba\xbf\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83\xe5\x85\xab"), 30 },
        { "Chinese past it", utf8 ("\xe6\x80\xbb\xe7\xba\xbf\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83\xe5\x85\xab\xe4\xb9\x9d"), 33 },
        { "emoji at the limit", utf8 ("\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xb8\xf0\x9f\xa5\x81\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xba\xf0\x9f\x8e\xb7\xf0\x9f\x8e\xbb" "abc"), 31 },
        { "emoji past it", utf8 ("\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xb8\xf0\x9f\xa5\x81\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xba\xf0\x9f\x8e\xb7\xf0\x9f\x8e\xbb\xf0\x9f\x8e\xa7"), 32 },
    };

    int channel = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ ((int) c.name.getNumBytesAsUTF8(), c.bytes);
        const bool fits = c.bytes <= 31;
        const auto bytes = c.name.toStdString();
        fake.requests.clear();
        boxes.requests.clear();

        // As a receive name and as a transmit label, straight from a command.
        EXPECT_EQ (proxy->XconfigSetDeviceReceiveChannelName ((unsigned) channel, c.name), fits);
        EXPECT_EQ (proxy->XconfigSetDeviceTransmitChannelLabel ((unsigned) channel, c.name), fits);
        ASSERT_TRUE (drain()) << logText();
        settle();
        drainMessageQueue();

        if (fits)
        {
            // Whole, every byte, on the wire.
            ASSERT_EQ (requestsOf (0x3001).size(), 1u);
            EXPECT_NE (requestsOf (0x3001)[0].bytes.find (bytes), std::string::npos);
            ASSERT_EQ (requestsOf (0x2011).size(), 1u);
            EXPECT_NE (requestsOf (0x2011)[0].bytes.find (bytes), std::string::npos);
            EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
        }
        else
        {
            // Refused before anything changed or left, the limit and the name's size named.
            const auto why = XNameByteLimit::XrefusalText (c.name, 31);
            EXPECT_TRUE (why.contains ("31") && why.contains (juce::String (c.bytes))) << why;
            EXPECT_TRUE (fake.requests.empty());
            EXPECT_NE (proxy->XgetDanteReceiveChannelName (channel), c.name);
            EXPECT_EQ (proxy->channelPendingChanges[(size_t) channel], 0);
            EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"fake-box\" Input " + juce::String (channel + 1) + ", name: "
                                                            + why + "\n\"fake-box\" Output " + juce::String (channel + 1) + ", label: " + why));
        }

        // In a push: a name that fits is written, one that does not is refused and counted, and
        // the push goes on. The block first shows what the unit now holds.
        block->inputPoints[channel]->label = proxy->XgetDanteReceiveChannelName (channel);
        ++channel;
        fake.requests.clear();
        boxes.requests.clear();
        markLog();
        block->inputPoints[channel]->label = c.name;

        {
            XDanteRefusals::XCollection push;
            XDeviceDanteSetup::XpushLabelsAndSubscriptions (*block, unit.get(), "push");
            ASSERT_TRUE (drain()) << logText();
            EXPECT_EQ (requestsOf (0x3001).size(), fits ? 1u : 0u);
            EXPECT_EQ (logSinceMark().contains ("did not take 1 channel label, name or subscription changes"), ! fits) << logSinceMark();
            EXPECT_EQ (push.XtakeText().contains (XNameByteLimit::XrefusalText (c.name, 31)), ! fits);
        }

        block->inputPoints[channel]->label = proxy->XgetDanteReceiveChannelName (channel);
        ++channel;
    }
}

TEST_F (XDanteProxyCommandsTest, ADeviceReportingMoreChannelsThanAreKeptIsReadAndCommandedAsOneOfTheChannelsKept)
{
    // The device claims 3,000 channels a side (anyone on the network can announce any count):
    // its first 1,024 are read and relayed, the rest never, and a command past them is refused
    // as one for a channel the device does not have.
    constexpr int reported = 3000;
    fake.rx.clear();
    fake.tx.clear();

    for (int i = 1; i <= reported; ++i)
    {
        fake.rx.push_back ({ "in-" + std::to_string (i), "", "" });
        fake.tx.push_back ({ "tx-" + std::to_string (i) });
    }

    fake.txChannels = (uint16_t) reported;
    fake.txLabels = 0;
    activate();

    constexpr int kept = 1024;
    ASSERT_EQ ((int) record->numRxChannels, kept);
    ASSERT_EQ ((int) record->numTxChannels, kept);
    EXPECT_EQ (record->rxChannelName[(size_t) kept - 1], "in-1024");
    EXPECT_EQ (record->txChannelName[(size_t) kept - 1], "tx-1024");
    EXPECT_FALSE (logText().contains ("Invalid Input Channel")) << "no channel past the kept ones is read";
    EXPECT_FALSE (logText().contains ("Invalid Out Channel"));

    route->XsetReceiveChannelName (record, (juce::uint32) kept, "past");
    settle();
    EXPECT_TRUE (fake.requests.empty());
    EXPECT_EQ (recorder.count ("refused fake-box 1024 " + std::to_string ((int) DANTE_CHANNEL_RX_NAME) + " " + std::to_string ((int) DANTE_REFUSED_NO_CHANNEL)), 1);
}
