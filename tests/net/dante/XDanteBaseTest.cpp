/*
 * Calls the hub's handlers by hand and checks the device records, the browse processor's queues,
 * the log and the lines a recording listener keeps. The processing thread is not started, so
 * queued work stays until a test performs it, and time moves only through the manual clock. A
 * device is reported, gets its routing handle opened and its ping confirmed, and is removed when
 * pings fail. Removal destroys the record, so a pointer to it must not be used afterwards; the
 * tests look it up again by name.
 */
#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteRouteProcessor.h"

/** The hub's handlers called as the processing thread calls them, here on the test's thread
    with no stack running; relays reach the listeners at once (this is the message thread). */
class XDanteBaseTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        // Fetched for each test, because the stop in TearDown destroys the hub and leaves the old
        // pointer dangling.
        hub = &XDanteBase::XgetInstance();
        hub->XaddNetworkListener (&network);
        processor = &XDanteBrowseProcessor::XgetInstance();
    }

    void TearDown() override
    {
        XDanteBase::XstopDanteProcessing();
        NetFixture::TearDown();
    }

    // Looks the name up at every call and gives nullptr once the device has been removed, which
    // makes it usable where a kept pointer is not.
    XDanteProcessDevice* record (const char* name) { return XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name); }

    // As a member it exists before SetUp creates the hub and outlives TearDown, so the hub never
    // sees the real time.
    XMonotonicClock::XScopedManualClock clock { 1000000 };
    XDanteBase* hub = nullptr;
    XDanteBrowseProcessor* processor = nullptr;
    RecordingNetworkListener network;
};

TEST_F (XDanteBaseTest, ANewDeviceIsQueuedForItsKeepAliveAndItsIdentityAtMostEveryThreeSeconds)
{
    hub->XdanteDeviceNodeDetectedHandler ("amp", 0);
    ASSERT_NE (record ("amp"), nullptr);
    EXPECT_TRUE (logText().contains ("******* node added  detected for device:amp"));
    EXPECT_EQ (processor->XgetQueuedKeepAlives(), 1);
    // The queue is not worked off in this test, so the count is a running total: 1 now, 2 at 3500
    // ms and 3 at the end. The index given to XgetQueuedQueryType follows the order of queueing.
    ASSERT_EQ (processor->XgetQueuedQueries(), 1);
    EXPECT_EQ (processor->XgetQueuedQueryType (0), 193);

    // Reported again at 1000 ms and 3500 ms while the identity is unknown: one more query, at 3500.
    clock.XadvanceMs (1000);
    hub->XdanteDeviceNodeDetectedHandler ("amp", 0);
    EXPECT_EQ (processor->XgetQueuedQueries(), 1);
    clock.XadvanceMs (2500);
    hub->XdanteDeviceNodeDetectedHandler ("amp", 1);
    EXPECT_EQ (processor->XgetQueuedQueries(), 2);
    EXPECT_TRUE (logText().contains ("******* node modified detected for device:amp"));
    EXPECT_EQ (processor->XgetQueuedKeepAlives(), 1) << "a known device is not registered again";
    EXPECT_EQ (processor->XgetQueuedPings(), 0) << "its routing handle is not open";

    // Once the handle is open, a report pings; once the identity is known, no more identity
    // queries (its interface status is asked, no status having given its ID).
    record ("amp")->routingOpen = true;
    // Both fields are set by hand, in place of the answers a device would give.
    record ("amp")->identityKnown = true;
    // This moves the time to 8500 ms, well over three seconds after the query of 3500 ms, so the
    // interval cannot be what holds an identity query back.
    clock.XadvanceMs (5000);
    hub->XdanteDeviceNodeDetectedHandler ("amp", 1);
    EXPECT_EQ (processor->XgetQueuedPings(), 1);
    ASSERT_EQ (processor->XgetQueuedQueries(), 3);
    EXPECT_EQ (processor->XgetQueuedQueryType (2), 0x0013);

    // Change kind 3 does nothing.
    hub->XdanteDeviceNodeDetectedHandler ("amp", 3);
    // An unchanged report of an unknown name must not create a record either.
    hub->XdanteDeviceNodeDetectedHandler ("other", 3);
    EXPECT_EQ (processor->XgetQueuedPings(), 1);
    EXPECT_EQ (record ("other"), nullptr);
}

TEST_F (XDanteBaseTest, KeepAliveStatusesOutsideTheKnownOnesAreLoggedWithTheirText)
{
    hub->xcheckForNewModifiedDevice ("amp");
    // A null text marks a status that must leave no line in the log.
    const std::vector<std::pair<juce::uint16, const char*>> cases {
        { 0, nullptr }, { 16, nullptr }, { 272, nullptr }, { 259, "RX STATUS INVALID REPLY" }, { 3, "Unknow RX Status" }
    };

    for (const auto& [status, text] : cases)
    {
        // The log grows over the whole test, so only the difference tells whether this one status
        // was logged.
        const auto before = countOccurrences (logText(), "NODE UNKNOWN STATUS Detected");
        hub->XdanteDeviceKeepAliveMessageDetectedHandler (record ("amp"), status);
        const auto logged = countOccurrences (logText(), "NODE UNKNOWN STATUS Detected") - before;
        EXPECT_EQ (logged, text != nullptr ? 1 : 0) << status;

        if (text != nullptr)
        {
            EXPECT_TRUE (logText().contains ("--> NODE UNKNOWN STATUS Detected name:\"amp\" Status:\"" + juce::String (text) + "\""));
        }
    }

    // Both handlers accept a null record: they log it and return.
    hub->XdanteDeviceKeepAliveMessageDetectedHandler (nullptr, 3);
    EXPECT_TRUE (logText().contains ("XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: Null process device. Abort!"));
    hub->XdanteConMonKeepAliveRegistrationStatusHandler (nullptr, true);
    EXPECT_TRUE (logText().contains ("XDanteBase->XdanteConMonKeepAliveRegistrationStatusHandler: Cannot obtain process device object"));
    hub->XdanteConMonKeepAliveRegistrationStatusHandler (record ("amp"), true);
    EXPECT_TRUE (record ("amp")->keepAliveRegistered);
}

TEST_F (XDanteBaseTest, RemovalForgetsTheRecordEverywhereAndTellsTheListenersItIsOffline)
{
    hub->xcheckForNewModifiedDevice ("amp");
    auto* amp = record ("amp");
    // Set by hand, as if the service had confirmed the subscription; the removal is then expected
    // to unsubscribe.
    amp->keepAliveRegistered = true;
    processor->XaddPingQueue (amp);
    processor->XaddBackgroundRoutingQueryList (amp, DANTE_ROUTING_OPEN_DEVICE);

    // Requests of the record: an entry in each table, and more waiting behind them.
    auto& conmon = XDanteConmonProcessor::XgetInstance();
    auto& route = XDanteRouteProcessor::XgetInstance();
    conmon.XsendQueryMessage (amp, 193);
    conmon.XsendQueryMessage (amp, 97);
    route.XpingDevice (amp, false);
    route.XpingDevice (amp, false);

    // Destroys the record: from here on `amp` dangles, and only the name may be used.
    hub->xcheckForRemoveDevice ("amp");
    EXPECT_EQ (record ("amp"), nullptr);
    EXPECT_EQ (network.lines, (std::vector<std::string> { "online amp 0" }));
    EXPECT_EQ (processor->XgetQueuedKeepAlives(), 0);
    EXPECT_EQ (processor->XgetQueuedQueries(), 0);
    EXPECT_EQ (processor->XgetQueuedPings(), 0);
    EXPECT_EQ (processor->XgetQueuedRoutingActions(), 0);
    EXPECT_EQ (route.XgetOutstandingRequests(), 0);
    EXPECT_TRUE (logText().contains ("------ Unsubscribe remote dante host \"amp\"")) << "sent by name, without the record";

    // Nothing queued, outstanding or expiring reaches the destroyed record.
    for (int pass = 0; pass < 12; ++pass)
    {
        // Twelve steps of a second go past the 10 s after which a waiting ConMon request is given
        // up. A pointer left in a queue or table would therefore be used in one of these passes,
        // which do by hand the work of the processing thread.
        clock.XadvanceMs (1000);
        processor->xperformQueuedWork();
        processor->xonceASecondPass();
        conmon.XprocessWaitingRequests();
        route.XprocessWaitingRequests();
    }

    EXPECT_FALSE (logText().contains ("ConMon request timeout detected!")) << "amp's queries went with it";

    // An unknown name is only logged: nobody hears it went offline.
    network.lines.clear();
    hub->xcheckForRemoveDevice ("ghost");
    EXPECT_TRUE (logText().contains ("XDanteBase->xcheckForRemoveDevice: Cannot obtain process device object"));
    EXPECT_TRUE (network.lines.empty());
}

TEST_F (XDanteBaseTest, PingResultsAndTimeOutsDecideWhetherTheDeviceStays)
{
    hub->xcheckForNewModifiedDevice ("amp");
    auto* amp = record ("amp");

    // A ping time-out when no ping is pending changes nothing.
    hub->XdanteDeviceRequestTimeOutHandler (amp, DANTE_REQUEST_PING);
    // -1 is the count of a record that has no ping running, as opposed to 0, which means that the
    // retries are used up.
    EXPECT_EQ (amp->pingRetriesLeft, -1);
    EXPECT_FALSE (amp->pingPending);

    // The confirmed open pings; a good result tells the listeners it is online.
    hub->XdanteDeviceRoutingOpenHandler (amp, true);
    EXPECT_TRUE (amp->routingOpen);
    EXPECT_TRUE (amp->pingPending);
    EXPECT_EQ (amp->pingRetriesLeft, 10);
    hub->XdanteDevicePingResultHandler (amp, true);
    EXPECT_TRUE (amp->pingConfirmed);
    EXPECT_EQ (network.lines, (std::vector<std::string> { "online amp 1" }));

    // Unanswered pings are retried ten times, then the device goes.
    hub->XdanteDevicePingResultHandler (amp, true);
    // Puts the record back into the state of a ping just sent, with all its retries.
    amp->pingPending = true;
    amp->pingRetriesLeft = 10;

    // Each time-out uses up one retry, so ten calls take the count from 10 to 0 and the record
    // still stands.
    for (int retry = 9; retry >= 0; --retry)
    {
        hub->XdanteDeviceRequestTimeOutHandler (amp, DANTE_REQUEST_PING);
        ASSERT_EQ (amp->pingRetriesLeft, retry);
    }

    // The eleventh time-out finds no retry left and removes the device; `amp` must not be used
    // after it.
    hub->XdanteDeviceRequestTimeOutHandler (amp, DANTE_REQUEST_PING);
    EXPECT_EQ (record ("amp"), nullptr);
    EXPECT_TRUE (logText().contains ("XDanteBase::XdanteDeviceRequestTimeOutHandler: ping fail after retry!!!!"));
    EXPECT_EQ (network.lines.back(), "online amp 0");

    // A failed ping removes the device at once.
    hub->xcheckForNewModifiedDevice ("mixer");
    // Retries are for missing answers only: an answer that reports failure removes even a record
    // that was just created.
    hub->XdanteDevicePingResultHandler (record ("mixer"), false);
    EXPECT_EQ (record ("mixer"), nullptr);
    EXPECT_TRUE (logText().contains ("XDanteBase::XdanteDevicePingResultHandler: PING request failure for device:mixer"));

    // Other time-outs are only logged.
    hub->xcheckForNewModifiedDevice ("stage");
    const std::vector<std::pair<QueltoDanteRequestType, const char*>> texts {
        { DANTE_REQUEST_CONMON, "ConMon request timeout detected!" },
        { DANTE_REQUEST_CONMON_KEEPALIVE, "ConMon Keepalive request timeout detected!" },
        { DANTE_REQUEST_ROUTING, "routing request timeout detected!" },
        { DANTE_REQUEST_CHANNEL_SUBSCRIBE, "Routig channel subscribe request timeout detected!" },
        { DANTE_REQUEST_CAPABILITY, "Routing capability request timeout detected!" },
        { DANTE_REQUEST_ROUTING_UPDATE, "Routing update request timeout detected!" },
        { DANTE_REQUEST_CHANNEL_OPERATION, "Channel operation request timeout detected!" },
    };

    // The record is looked up for each type, and after all seven it must still be there: among the
    // types tried in this test, only the ping time-out can remove a device.
    for (const auto& [type, text] : texts)
    {
        hub->XdanteDeviceRequestTimeOutHandler (record ("stage"), type);
        EXPECT_TRUE (logText().contains ("XDanteBase::XdanteDeviceRequestTimeOutHandler: " + juce::String (text))) << text;
    }

    EXPECT_NE (record ("stage"), nullptr);
}

TEST_F (XDanteBaseTest, AListenerLeavingDuringARelayDoesNotHideTheOthers)
{
    // Changes the hub's listener list from inside a callback, while the hub is still going through
    // that list.
    struct Leaving : public RecordingNetworkListener
    {
        XDanteBase* hub = nullptr;
        std::vector<XDanteNetworkListener*> alsoRemove;

        void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& n, int in, int out) override
        {
            // Records the call before leaving, so that the test can see that it was reached.
            RecordingNetworkListener::XdeviceNumberOfDanteIOUpdateHandler (n, in, out);
            hub->XremoveNetworkListener (this);

            for (auto* other : alsoRemove)
                hub->XremoveNetworkListener (other);
        }
    };

    RecordingNetworkListener first, last;
    Leaving middle;
    middle.hub = hub;
    // Takes the fixture's listener off, which leaves the three below, with the leaving one between
    // two that stay.
    hub->XremoveNetworkListener (&network);
    hub->XaddNetworkListener (&first);
    hub->XaddNetworkListener (&middle);
    hub->XaddNetworkListener (&last);
    hub->xcheckForNewModifiedDevice ("amp");

    hub->XdeviceNumberOfDanteIOUpdateHandler (record ("amp"), 4, 2);
    EXPECT_EQ (first.lines, (std::vector<std::string> { "io amp 4 2" }));
    EXPECT_EQ (middle.lines, (std::vector<std::string> { "io amp 4 2" }));
    EXPECT_EQ (last.lines, (std::vector<std::string> { "io amp 4 2" }));

    // One that also takes the earlier ones off: they are not called after.
    Leaving remover;
    remover.hub = hub;
    remover.alsoRemove = { &first };
    hub->XaddNetworkListener (&remover);
    // The list now holds `first`, `last` and `remover`, as `middle` took itself off in the relay
    // before.
    hub->XdeviceNumberOfDanteIOUpdateHandler (record ("amp"), 8, 8);
    // `first` was added before `remover` and still gets no second line, so the relay starts with
    // the newest listener: `remover` takes `first` off before its turn, while `last` is still
    // called.
    EXPECT_EQ (first.lines.size(), 1u);
    EXPECT_EQ (last.lines.size(), 2u);
    EXPECT_EQ (remover.lines.size(), 1u);
}

TEST_F (XDanteBaseTest, RelaysCarryTheRecordAsItIsNow)
{
    hub->xcheckForNewModifiedDevice ("amp");
    auto* amp = record ("amp");
    // The listener writes this ID in decimal, 127793247318, but the MAC and IP addresses in
    // hexadecimal.
    amp->deviceID = 0x001dc1123456;
    amp->numInterfaces = 2;
    amp->interfaceMac[1] = { 0, 0x1d, 0xc1, 0x12, 0x34, 0x57 };
    amp->interfaceIP[1] = 0x0a00000b;
    // Utilisation and errors reach the listener as one 64-bit number, the utilisation in the upper
    // 32 bits: 976 is 0x3d0, which with 3 errors gives 3d000000003. For receiving, 1 and 2 give
    // 100000002.
    amp->ifTxUtil[0] = 976;
    amp->ifTxError[0] = 3;
    amp->ifRxUtil[0] = 1;
    amp->ifRxError[0] = 2;
    amp->ifFlags[0] = 5;
    amp->numTxChannels = amp->numRxChannels = 8;
    // Has to follow the channel counts and precede the writes by index below, which need tables of
    // that size.
    amp->XfitChannelTables();
    amp->txChannelName[4] = "05";
    amp->txChannelLabel[4] = "Vox";
    amp->rxChannelConnection[2] = "01@mixer";
    amp->unicastLatency = { 1000, 16, 250 };

    // The handlers get only the record and a zero-based index; the values the listener sees are
    // read from the record during the call. Index 4 is thus the channel named "05".
    hub->XdeviceInterfaceUpdateHandler (amp, 1);
    hub->XdeviceIfstatUpdateHandler (amp, 0);
    hub->XdeviceDanteTransmitChannelNameChangedHandler (amp, 4);
    hub->XdeviceDanteReceiveChannelConnectionChangedHandler (amp, 2);
    hub->XdeviceUnicastLatencyUpdateHandler (amp);
    EXPECT_EQ (network.lines, (std::vector<std::string> { "interface amp 127793247318 2 1 001dc1123457 a00000b", "ifstat amp 0 3d000000003 100000002 5",
                                                          "tx name amp 4 05/Vox", "rx connection amp 2 01@mixer", "latency amp 1000 16 250" }));
}
