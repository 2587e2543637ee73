/*
 * Drives a device proxy by calling its report handlers and configuration methods directly, then
 * checks three results: the values it stored, the short action messages it sent and the lines it
 * logged. The fixture hands the proxy an identity record and keeps its own pointer to it, so a
 * test can set the channel counts that the proxy's range checks use. Messages are delivered later
 * through the message loop, so a test collects them with events.take(), which also empties the
 * list for the next step. Expected lists therefore cover what happened since the previous take(),
 * in the order sent.
 */
#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteRefusals.h"
#include "resources/XResourceLibrary.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

/** The action messages a proxy sends, as its listeners receive them on the message thread. */
class RecordingActionListener : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override { messages.push_back (message.toStdString()); }

    /** The messages that arrived once the message loop ran, then forgotten. */
    std::vector<std::string> take()
    {
        // Action messages are posted and not delivered inside the call that sends them, so the
        // loop has to run before the list is read. Without these 20 ms a check for particular
        // messages would find none, and a check for no messages would pass whatever the proxy did.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto taken = messages;
        messages.clear();
        return taken;
    }

    std::vector<std::string> messages;
};

/** A Dante device proxy over its own identity record, its events recorded. */
class XDanteDeviceProxyTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        // The fixture never deletes this record. Tests write to it through the pointer while the
        // proxy is using it, so it must not be touched after the proxy is reset.
        record = new XDanteDeviceID();
        record->deviceName = "amp";
        proxy = std::make_unique<XDanteDeviceProxy> (record);
        proxy->XobjectInitialize();
        proxy->addActionListener (&events);
    }

    void TearDown() override
    {
        // The listener is taken off while both objects exist. Members are destroyed in reverse
        // order of declaration, so events would go before proxy if this were left to the
        // destructors.
        proxy->removeActionListener (&events);
        proxy.reset();
        XDanteBase::XstopDanteProcessing();
        NetFixture::TearDown();
    }

    // Reports the given number of interfaces through interface 0, with a zero MAC and address, and
    // throws away the resulting messages. The lists a test checks afterwards then hold just what
    // its own calls caused.
    void interfaces (int count)
    {
        const juce::uint8 mac[6] {};
        proxy->XdeviceInterfaceUpdateHandler (count, 0, mac, 0);
        events.take();
    }

    XDanteDeviceID* record = nullptr;
    std::unique_ptr<XDanteDeviceProxy> proxy;
    RecordingActionListener events;
};

TEST_F (XDanteDeviceProxyTest, ANewProxyHasEveryChannelMutedAndSendsNoQuery)
{
    // A router card: every one of its channels is kept.
    record->danteNumOfInput = record->danteNumOfOutput = 512;

    // Samples both ends of the range and points between: with 512 channels, 511 is the highest
    // valid number.
    for (int n : { 0, 64, 127, 300, 511 })
    {
        EXPECT_TRUE (proxy->XgetDanteTransmitChannelMuteState (n));
        EXPECT_TRUE (proxy->XgetDanteReceiveChannelMuteState (n));
        EXPECT_FALSE (proxy->XgetDanteTransmitChannelEnableState (n));
        EXPECT_TRUE (proxy->XgetDanteTransmitChannelName (n).isEmpty());
    }

    EXPECT_EQ (proxy->deviceClockServoState, 6);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (proxy->XgetNetworkViewGUIObjectID(), 410007);
    EXPECT_EQ (proxy->XgetDeviceImageName(), "device_dante_png");
    EXPECT_GT (XResourceLibrary::XgetResource (proxy->XgetDeviceImageName()).getSize(), 0u) << "the picture is embedded";

    // A tick sends the query only when the proxy is online and the query has been enabled. Neither
    // holds for a new proxy.
    proxy->XtimerCallback();
    EXPECT_FALSE (logText().contains ("XsendDeviceIfstatQuery"));
}

TEST_F (XDanteDeviceProxyTest, GettersRefuseNumbersOutsideTheDevice)
{
    // The two counts differ so that each getter shows which one it checks: 4 is the first number
    // past the outputs, while 200 is still a valid input and 256 is the first invalid one.
    record->danteNumOfOutput = 4;
    record->danteNumOfInput = 256;
    proxy->interfaceSpeed[1] = 1000;

    // No interface report has been made in this test, yet interface 1 answers with its speed. The
    // getter's limit is the two slots kept, so 2 is refused with speed 0.
    EXPECT_EQ (proxy->XgetDanteInterfaceSpeed (2), 0u);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XgetDanteInterfaceSpeed: Invalid interface Number 2"));
    EXPECT_EQ (proxy->XgetDanteInterfaceSpeed (1), 1000u);
    EXPECT_EQ (proxy->XgetDanteDeviceMac (-1), nullptr);

    // A refused number gets the same answer as a silent channel: muted, and not enabled. The
    // return value alone cannot tell the two apart, so the log line is checked as well.
    EXPECT_TRUE (proxy->XgetDanteTransmitChannelMuteState (4));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XgetDanteTransmitChannelMuteState: Invalid Output Channel Number 4"));
    EXPECT_FALSE (proxy->XgetDanteTransmitChannelEnableState (4));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XgetDanteTransmitChannelEnableState: Invalid Output Channel Number 4"));
    EXPECT_TRUE (proxy->XgetDanteReceiveChannelMuteState (200));
    EXPECT_FALSE (logText().contains ("Invalid Input Channel Number 200")) << "every channel the device reports is kept";
    EXPECT_TRUE (proxy->XgetDanteReceiveChannelMuteState (256));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XgetDanteReceiveChannelMuteState: Invalid Input Channel Number 256"));
    EXPECT_EQ (proxy->XgetDanteReceiveChannelSamplingRate (-3), 0);
    EXPECT_TRUE (logText().contains ("Invalid Input Channel Number -3"));

    // Without a Dante identity only the range is checked, and the interface speed still answers.
    XDanteDeviceProxy bare (nullptr);
    bare.interfaceSpeed[1] = 10;
    EXPECT_EQ (bare.XgetDanteInterfaceSpeed (1), 10u);
    EXPECT_TRUE (bare.XgetDanteTransmitChannelMuteState (100));
    EXPECT_EQ (bare.XgetDanteNumOfOutput(), 0);
    EXPECT_FALSE (bare.XgetDeviceMacAddress().has_value());
}

TEST_F (XDanteDeviceProxyTest, InterfaceReportsStoreTwoInterfacesAndTellWhatChanged)
{
    const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0x12, 0x34, 0x56 };

    // The count of 3 is cut to 2 and logged, but the rest of the report is still used. The address
    // 0x1400000a holds the bytes 0a 00 00 14 from the least significant up, which gives 10.0.0.20.
    proxy->XdeviceInterfaceUpdateHandler (3, 0, mac, 0x1400000a);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XdeviceInterfaceUpdateHandler: max interface too large : 3"));
    EXPECT_EQ (record->danteNumOfInterface, 2);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "r", "t" }));
    const unsigned char expectedIP[4] { 10, 0, 0, 20 };
    EXPECT_EQ (std::memcmp (proxy->XgetDanteDeviceIp (0), expectedIP, 4), 0) << "kept least significant byte first";
    EXPECT_EQ (proxy->XgetDeviceMacAddress()->at (5), 0x56);

    // The count of 2 equals the one already stored after the cut, and the MAC and address are the
    // same too, so nothing counts as a change.
    proxy->XdeviceInterfaceUpdateHandler (2, 0, mac, 0x1400000a);
    EXPECT_TRUE (events.take().empty()) << "the same report again";

    // Interface 2 lies outside the slots 0 and 1, so its data is dropped. The lower count of 1
    // stays in force, which is why the detail report for interface 1 further down is refused as
    // well.
    proxy->XdeviceInterfaceUpdateHandler (1, 2, mac, 0);
    EXPECT_EQ (record->danteNumOfInterface, 1) << "the count is stored before the interface is refused";
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XdeviceInterfaceUpdateHandler: trying to set interface number : 2. Aborted!"));
    EXPECT_TRUE (events.take().empty());

    proxy->XdeviceInterfaceDetailUpdate (0, 0x00ffffff, 0xfe00000a, 0x0100000a, false);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "t" }));
    proxy->XdeviceInterfaceDetailUpdate (1, 0, 0, 0, false);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XdeviceInterfaceDetailUpdate: trying to set non-exists interface number : 1. Aborted!"));
}

TEST_F (XDanteDeviceProxyTest, TheDeviceIsOnlineWhileAnyOfItsInterfacesIs)
{
    interfaces (1);
    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (1, true, 1000);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XdeviceInterfaceOnlineStatusUpdateHandler: trying to set non-exists interface number : 1. Aborted!"));
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());

    interfaces (2);
    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (0, true, 1000);
    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (1, true, 1000);
    // The first report sends "s" for the interface, then "q" and "b" because the device as a whole
    // came online. The second adds only its own "s", since the device was online already. Going
    // offline mirrors this: "q" and "b" come with the last interface to drop.
    EXPECT_EQ (events.take(), (std::vector<std::string> { "s", "q", "b", "s" }));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);

    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (0, false, 1000);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "s" })) << "interface 1 keeps it online";
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());

    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (1, false, 1000);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "s", "q", "b" }));
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (proxy->XgetReadyStatus(), 0);
}

TEST_F (XDanteDeviceProxyTest, TheIfstatQueryGoesOncePerTickWhileOnlineAndAskedFor)
{
    XLogger::C_CurrentLogLevel = XLOG_DEBUG;
    interfaces (1);
    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (0, true, 1000);
    proxy->XtimerCallback();
    EXPECT_FALSE (logText().contains ("XDanteBase::XsendDeviceIfstatQuery")) << "not asked for";

    // Asked for: each tick asks the hub (which knows no such device here and says so).
    proxy->XenableDanteIfstatPeriodicQuery (true);
    proxy->XtimerCallback();
    proxy->XtimerCallback();
    // Exactly two lines for the two ticks made after enabling. The earlier tick was also online
    // but left no line.
    EXPECT_EQ (countOccurrences (logText(), "XDanteBase::XsendDeviceIfstatQuery: Cannot obtain destination device :amp"), 2);

    // With no identity record there is no name to address the query to, so it ends with an error
    // before the hub is asked. The online state is set directly here, without any interface
    // report.
    XDanteDeviceProxy bare (nullptr);
    bare.XsetProxyOnlineStatus (true);
    bare.XenableDanteIfstatPeriodicQuery (true);
    bare.XtimerCallback();
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XsendDeviceIfstatQuery: Error getting Dante Device name."));
}

TEST_F (XDanteDeviceProxyTest, APendingChannelValueIsConfirmedOnlyByTheSameValue)
{
    // These counts also serve the table below: 511 is the last valid output, 512 the first refused
    // one, and 8 the first refused input.
    record->danteNumOfOutput = 512;
    record->danteNumOfInput = 8;
    proxy->XconfigSetDeviceTransmitChannelMute (2, false);
    EXPECT_FALSE (proxy->XgetDanteTransmitChannelMuteState (2)) << "stored at once";
    EXPECT_EQ (proxy->channelPendingChanges[2], XDanteDeviceProxy::PENDING_TX_MUTE);
    EXPECT_TRUE (events.take().empty());

    // The device reports the old state first: a change, the request still pending.
    proxy->XdeviceDanteTransmitChannelInfoChanged (2, 48000, false, true);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "x@2", "y@2" }));
    EXPECT_EQ (proxy->channelPendingChanges[2], XDanteDeviceProxy::PENDING_TX_MUTE);

    // This report differs from the stored true, so it is handled as a change and does not confirm,
    // although it carries the requested value. Only the next report, equal to the stored false
    // while the bit is set, sends "G@2" and clears the bit. The rate stays at 48000, so "x@2" does
    // not come again.
    proxy->XdeviceDanteTransmitChannelInfoChanged (2, 48000, false, false);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "y@2" }));
    proxy->XdeviceDanteTransmitChannelInfoChanged (2, 48000, false, false);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "G@2" })) << "the same value with the bit set confirms";
    EXPECT_EQ (proxy->channelPendingChanges[2], 0);
    proxy->XdeviceDanteTransmitChannelInfoChanged (2, 48000, false, false);
    EXPECT_TRUE (events.take().empty());

    // The table of the channel reports, in the order of their values.
    struct Case
    {
        const char* what;
        // Kept as a function so that the report is made inside the loop, under its own trace label
        // and just before its messages are collected.
        std::function<void()> report;
        std::vector<std::string> events;
    };

    // The rows share one proxy and run in order, so each starts from the values the earlier ones
    // stored. An empty list means the report was refused and no listener was told.
    const std::vector<Case> cases {
        { "tx name and label", [&] { proxy->XdeviceDanteTransmitChannelNameChanged (511, "01", "Vox"); }, { "v@511", "w@511" } },
        { "tx name beyond the device's", [&] { proxy->XdeviceDanteTransmitChannelNameChanged (512, "01", "Vox"); }, {} },
        { "rx name beyond the device's", [&] { proxy->XdeviceDanteReceiveChannelNameChanged (8, "In"); }, {} },
        { "rx name", [&] { proxy->XdeviceDanteReceiveChannelNameChanged (3, "In"); }, { "A@3" } },
        { "rx subscription", [&] { proxy->XdeviceDanteReceiveChannelConnectionChanged (3, "01@amp"); }, { "D@3" } },
        { "rx info", [&] { proxy->XdeviceDanteReceiveChannelInfoChanged (3, 48000, false); }, { "B@3", "C@3" } },
        { "latency", [&] { proxy->XdeviceUnicastLatencyUpdate (1000, 16, 250); }, { "L" } },
        { "clocking", [&] { proxy->XdeviceClockingDetailUpdate (3, true, -12, 250, 8); }, { "M" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.report();
        EXPECT_EQ (events.take(), c.events);
    }

    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XdeviceDanteTransmitChannelNameChanged: Invalid Out Channel 512"));
    EXPECT_EQ (proxy->deviceClockServoStateName, "SYNC");
    EXPECT_TRUE (record->danteClockPreferredMaster);
}

TEST_F (XDanteDeviceProxyTest, ARefusalPutsBackWhatTheDeviceLastReportedAndLeavesATakenValue)
{
    TestMessageBoxes boxes;
    record->danteNumOfInput = record->danteNumOfOutput = 8;
    const auto told = [&]
    {
        // The queue is emptied first so that a message box raised from a queued call is already
        // recorded when the texts are read. The list is then cleared, so each call returns only
        // what is new.
        drainMessageQueue();
        const auto texts = boxes.messages();
        boxes.requests.clear();
        return texts;
    };

    // The device reported its label after the request: that report is what is put back.
    proxy->XdeviceDanteTransmitChannelNameChanged (2, "03", "Vox");
    events.take();
    proxy->XconfigSetDeviceTransmitChannelLabel (2, "Lead");
    proxy->XdeviceDanteTransmitChannelNameChanged (2, "03", "Bass");
    EXPECT_EQ (events.take(), (std::vector<std::string> { "w@2" }));
    // "Bass" differed from the requested "Lead", so it was stored as a change and became the value
    // to return to, replacing "Vox". The box counts channels from 1, so channel 2 is shown as
    // Output 3.
    proxy->XdeviceDanteChannelRequestRefused (2, DANTE_CHANNEL_TX_LABEL, DANTE_REFUSED_BY_DEVICE);
    EXPECT_EQ (proxy->XgetDanteTransmitChannelLabel (2), "Bass");
    EXPECT_EQ (proxy->channelPendingChanges[2], 0);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "w@2" }));
    EXPECT_EQ (told(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"amp\" Output 3, label: refused by the device"));

    // Two requests before any answer: the device's value from before the first is put back.
    proxy->XconfigSetDeviceReceiveChannelName (4, "Choir");
    // The second request finds "Choir" stored, but that was only asked for and never reported. The
    // value to put back must stay the one saved before the first request, or the refusal would
    // restore "Choir".
    proxy->XconfigSetDeviceReceiveChannelName (4, "Band");
    proxy->XdeviceDanteChannelRequestRefused (4, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
    EXPECT_EQ (proxy->XgetDanteReceiveChannelName (4), "");
    EXPECT_EQ (events.take(), (std::vector<std::string> { "A@4" }));
    EXPECT_EQ (told(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"amp\" Input 5, name: the device did not answer"));

    // A value the device reported as asked for was taken: a refusal after it changes nothing and
    // tells nothing, as does one for a setting never asked for or already put back.
    proxy->XconfigSetDeviceReceiveChannelMute (1, false);
    // The reported false equals the stored request while its bit is set, so "J@1" confirms it at
    // once. "B@1" is for the sampling rate, which is new to this channel.
    proxy->XdeviceDanteReceiveChannelInfoChanged (1, 48000, false);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "B@1", "J@1" }));
    proxy->XdeviceDanteChannelRequestRefused (1, DANTE_CHANNEL_RX_MUTE, DANTE_REFUSED_NO_ANSWER);
    proxy->XdeviceDanteChannelRequestRefused (6, DANTE_CHANNEL_TX_ENABLE, DANTE_REFUSED_BY_DEVICE);
    proxy->XdeviceDanteChannelRequestRefused (4, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
    EXPECT_FALSE (proxy->XgetDanteReceiveChannelMuteState (1));
    EXPECT_TRUE (events.take().empty());
    EXPECT_TRUE (told().isEmpty());

    // A channel outside the device's is logged and changes nothing.
    proxy->XdeviceDanteChannelRequestRefused (8, DANTE_CHANNEL_TX_MUTE, DANTE_REFUSED_BY_DEVICE);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxy->XdeviceDanteChannelRequestRefused: Invalid Channel 8"));
    EXPECT_TRUE (told().isEmpty());
}

TEST_F (XDanteDeviceProxyTest, ACommandBeyondTheChannelsKeptIsRefusedWhateverItsNumber)
{
    // A device reporting more channels than are kept: the last kept one is commanded, any
    // number past it (also one that is negative as a signed number) is refused and left alone.
    TestMessageBoxes boxes;
    // The reported count has to be above C_danteMaxChannels. Otherwise the refusals below could
    // come from the device's own count and would say nothing about the limit on channels kept.
    record->danteNumOfInput = record->danteNumOfOutput = 2000;
    EXPECT_TRUE (proxy->XconfigSetDeviceTransmitChannelMute ((unsigned) C_danteMaxChannels - 1, false));
    EXPECT_EQ (proxy->channelPendingChanges[(size_t) C_danteMaxChannels - 1], XDanteDeviceProxy::PENDING_TX_MUTE);

    // As signed 32-bit numbers the last two are negative (0xffffffff is -1), and a signed "less
    // than the maximum" check would let them through to index the array.
    for (const unsigned channel : { (unsigned) C_danteMaxChannels, (unsigned) C_danteMaxChannels + 1, 0x80000000u, 0xffffffffu })
    {
        SCOPED_TRACE (juce::String ((juce::int64) channel));
        EXPECT_FALSE (proxy->XconfigSetDeviceReceiveChannelMute (channel, false));
        // The log shows the number as unsigned: 0xffffffff appears as 4294967295, hence the
        // widening to 64 bits before it is turned into text.
        EXPECT_EQ (logCount ("XDanteDeviceProxy->XconfigSetDeviceReceiveChannelMute: Invalid channel number :" + juce::String ((juce::int64) channel)), 1);
    }

    drainMessageQueue();
    EXPECT_EQ (proxy->channelPendingChanges.size(), C_danteMaxChannels);
    EXPECT_TRUE (events.take().empty());
}

TEST_F (XDanteDeviceProxyTest, DetailReportsStoreTheirValuesAndTellOnlyChanges)
{
    interfaces (2);

    proxy->XdeviceIdentityUpdate ("amp", "Maker", 7, "Box", 9, "1.2.3");
    EXPECT_EQ (events.take(), (std::vector<std::string> { "p" }));
    proxy->XdeviceIdentityUpdate ("amp", "Maker", 7, "Box", 9, "1.2.3");
    EXPECT_TRUE (events.take().empty());
    // Only the product name differs from the stored identity, and one changed field is enough for
    // a message.
    proxy->XdeviceIdentityUpdate ("amp", "Maker", 7, "Box II", 9, "1.2.3");
    EXPECT_EQ (events.take(), (std::vector<std::string> { "p" }));
    EXPECT_EQ (record->danteProductType, "Box II");
    EXPECT_TRUE (record->danteModelName.isEmpty()) << "the Dante model name is the version report's";

    proxy->XdeviceSamplingRateUpdate (48000, { 48000, 96000 });
    EXPECT_EQ (events.take(), (std::vector<std::string> { "t" }));
    // The new list replaces the old one and is not merged with it, leaving 96000 alone. The
    // message depends on the current rate, which is still 48000.
    proxy->XdeviceSamplingRateUpdate (48000, { 96000 });
    EXPECT_TRUE (events.take().empty()) << "a new list alone tells nothing";
    EXPECT_EQ (record->danteAvailableSRate, (juce::Array<juce::uint64> { 96000 }));

    // One 64-bit value carries two figures: the upper 32 bits are the utilisation (976) and the
    // lower 32 bits the error count (3). The ull suffix is needed because shifting a 32-bit
    // integer by 32 is undefined.
    proxy->XdeviceIfstatUpdate (1, (976ull << 32) | 3, 0, 5);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "N@1" }));
    EXPECT_EQ (proxy->interfaceTxUtil[1], 976u);
    EXPECT_EQ (proxy->interfaceTxError[1], 3u);

    proxy->XdeviceClockingStateUpdate (1, 9);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "M" }));
    EXPECT_EQ (proxy->deviceClockStateNames[1], "SLAVE");
    // The same "t" is sent for interface details and the sampling rate, so a listener cannot tell
    // from the message which of them changed and has to read the values again.
    proxy->XdeviceVersionUpdate ("DM-1", "4.2.3.7", "1.0.2.9", 0xabcd);
    EXPECT_EQ (events.take(), (std::vector<std::string> { "t" }));
}
