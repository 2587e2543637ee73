#include "ids/QueltoID.h"
#include "ids/XQueltoNetworkConfig.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XProxyClock.h"
#include "services/XUtility.h"
#include "support/TestTimeZone.h"

namespace XPelorandDeviceCommandsTestDetail
{
    /** The fields behind the CPU header of the last request with the command. */
    std::string requestFieldsOf (SimPelorandUnit& unit, unsigned command)
    {
        std::string fields;

        for (auto& r : unit.received())
            if (r.frame.command == command && r.frame.payload.size() >= 6)
                fields = r.frame.payload.substr (6);

        return fields;
    }

    std::string fieldBytes (std::initializer_list<int> values)
    {
        std::string s;

        for (int v : values)
            s += (char) v;

        return s;
    }

    std::string unitClockText (juce::int64 offsetMs)
    {
        return juce::Time (juce::Time::currentTimeMillis() + offsetMs).formatted (XUtility::C_timeFormat).toStdString();
    }

    /** Hands the service's UDP test replies to the proxy, as the proxy manager does. */
    struct ReplyingListener : RecordingPelorandDeviceListener
    {
        void XDeviceUDPTestResultReceived (juce::uint64 id) override
        {
            if (auto* p = proxy.load())
                p->XhandleUDPTestReply();

            RecordingPelorandDeviceListener::XDeviceUDPTestResultReceived (id);
        }

        std::atomic<XPelorandDeviceProxy*> proxy { nullptr };
    };
}

using namespace XPelorandDeviceCommandsTestDetail;

/** The Pelorand proxy's commands against a simulated unit through the running service. */
class XPelorandDeviceCommandsTest : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        unit = &addUnit (0x001C2A000301ull);
        proxy = std::make_unique<XPelorandDeviceProxy> (unit->identityCopy().release());
        proxy->XobjectInitialize();
        replies.proxy = proxy.get();
        service->XaddDeviceServiceListener (&replies);
    }

    void TearDown() override
    {
        if (service != nullptr)
            service->XremoveDeviceServiceListener (&replies);

        replies.proxy = nullptr;
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        proxy.reset();
        PelorandServiceFixture::TearDown();
    }

    bool run (XProxyCommandType command, juce::Array<juce::var> values = {})
    {
        return proxy->XperformRemoteCommand (command, values);
    }

    SimPelorandUnit* unit = nullptr;
    std::unique_ptr<XPelorandDeviceProxy> proxy;
    ReplyingListener replies;
};

TEST_F (XPelorandDeviceCommandsTest, SettingsCommandsReachTheUnitWithTheirFields)
{
    XQueltoNetworkConfig::Ptr network (new XQueltoNetworkConfig());
    const unsigned char ip[4] = { 192, 168, 1, 20 }, gateway[4] = { 192, 168, 1, 1 }, mask[4] = { 255, 255, 255, 0 };
    std::memcpy (network->ipAddress, ip, 4);
    std::memcpy (network->gateway, gateway, 4);
    std::memcpy (network->subnetMask, mask, 4);
    network->danteIPAddress[1][3] = 7;
    network->danteDhcpEnabled[0] = 1;
    network->dnsServer[0] = 9;   // DNS has a command of its own

    struct Case { XProxyCommandType command; juce::var argument; unsigned sent; std::string fields; };
    const Case cases[] = {
        { C_proxyCommandSetName, "Hall A", 11, "Hall A" + std::string (26, '\0') },
        { C_proxyCommandFlashPanel, true, 13, fieldBytes ({ 1 }) },
        { C_proxyCommandMute, false, 42, fieldBytes ({ 0 }) },
        // A password that fills its field goes whole, also in characters of two bytes.
        { C_proxyCommandSetPassword, "secret-8", 3, "secret-8" },
        { C_proxyCommandSetPassword, juce::String (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96\xc3\x9c\xc3\x89")), 3, "\xc3\x84\xc3\x96\xc3\x9c\xc3\x89" },
        { C_proxyCommandSetDNS, (juce::int64) 0xC0A80114, 76, fieldBytes ({ 0xC0, 0xA8, 0x01, 0x14 }) },
        { C_proxyCommandSetNetwork, juce::var (network.get()), 12,
          fieldBytes ({ 192, 168, 1, 20, 192, 168, 1, 1, 255, 255, 255, 0, 0,
                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                   0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0 }) },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (run (c.command, { c.argument })) << (int) c.command;
        EXPECT_EQ (requestFieldsOf (*unit, c.sent), c.fields) << (int) c.command;
    }

    // A password longer than its field is refused whole: the unit would keep a cut one that
    // nobody typed (cut inside a character, one nobody can type).
    unit->clearReceived();

    for (const char* tooLong : { "secret-longer", "\xc3\x84\xc3\x96\xc3\x9c\xc3\x89X", "secret-9!" })
        EXPECT_FALSE (run (C_proxyCommandSetPassword, { juce::String (juce::CharPointer_UTF8 (tooLong)) })) << tooLong;

    EXPECT_TRUE (unit->received().empty());
    EXPECT_EQ (logCount ("XPelorandService->XsendDevicePasswordChangeRequest: the new password is longer than 8 bytes; not sent"), 3);

    // A configuration of the wrong class is refused without a word to the unit.
    EXPECT_FALSE (run (C_proxyCommandSetNetwork, { juce::var (new juce::DynamicObject()) }));
    EXPECT_FALSE (run (C_proxyCommandSetNetwork, { juce::var() }));
    EXPECT_TRUE (unit->received().empty());

    // The reset goes by TCP and once more by UDP.
    EXPECT_TRUE (run (C_proxyCommandReset));
    ASSERT_TRUE (unit->waitForRequests (2));
    int tcp = 0, udp = 0;

    for (auto& r : unit->received())
        if (r.frame.command == 1)
            ++(r.tcp ? tcp : udp);

    EXPECT_EQ (tcp, 1);
    EXPECT_GE (udp, 1);

    // The password never reaches the log.
    EXPECT_FALSE (logText().contains ("secret"));
}

TEST_F (XPelorandDeviceCommandsTest, FailuresAreLoggedAndReported)
{
    struct Case { unsigned command; XProxyCommandType proxyCommand; juce::Array<juce::var> values; const char* logged; };
    const Case cases[] = {
        { 3, C_proxyCommandSetPassword, { "x" }, "XPelorandService->XsendDevicePasswordChangeRequest: Error sending TCP password change message to device!" },
        { 12, C_proxyCommandSetNetwork, { juce::var (new XQueltoNetworkConfig()) }, "XPelorandService->XsendDeviceEthernetSetupRequest: Error sending IP setup message to device!" },
        { 76, C_proxyCommandSetDNS, { 1 }, "XPelorandService->XloadDNSIPToDevice: Error sending DNS ip to device!" },
        { 77, C_proxyCommandSetTimeZone, { true, "UTC" }, "XPelorandService->XloadTimeZoneToDevice: Error sending timeZone to device!" },
        { 79, C_proxyCommandSetTimeZone, { true, "UTC" }, "XPelorandService->XreadDeviceHalvikInfo: Error sending read Halvik Request to device!" },
        { 69, C_proxyCommandSyncClock, {}, "XPelorandService->XloadRTClockToDevice: Error sending Read Time Clock to device!" },
    };

    for (const auto& c : cases)
    {
        unit->script ((int) c.command, SimBehaviour::result (5));
        EXPECT_FALSE (run (c.proxyCommand, c.values)) << c.logged;
        EXPECT_EQ (logCount (c.logged), 1) << c.logged;
        unit->script ((int) c.command, SimBehaviour::result (0));
    }

    // Commands needing a Pelorand record fail without sending for any other kind.
    unit->clearReceived();
    XPelorandDeviceProxy other (new XDeviceID());

    for (auto command : { C_proxyCommandSyncClock, C_proxyCommandSetDNS, C_proxyCommandSetTimeZone })
    {
        juce::Array<juce::var> values;

        if (command == C_proxyCommandSetDNS)
            values.add (1);
        else if (command == C_proxyCommandSetTimeZone)
            values.addArray ({ juce::var (true), juce::var ("UTC") });

        EXPECT_FALSE (other.XperformRemoteCommand (command, values)) << (int) command;
    }

    EXPECT_TRUE (unit->received().empty());

    // Firmware loads are not carried by this proxy kind.
    EXPECT_FALSE (run (C_proxyCommandFirmware, { juce::var() }));
}

TEST_F (XPelorandDeviceCommandsTest, TCPTestAndClearingUserData)
{
    ProxyEventRecorder events (*proxy);

    EXPECT_TRUE (run (C_proxyCommandTCPTest));
    EXPECT_EQ (proxy->XgetTCPTestState(), XPelorandDeviceProxy::C_testPassed);
    unit->script (54, SimBehaviour::result (5));
    EXPECT_FALSE (run (C_proxyCommandTCPTest));
    EXPECT_EQ (proxy->XgetTCPTestState(), XPelorandDeviceProxy::C_testFailed);

    // A refused erase leaves the unit's design standing; a confirmed one needs it again.
    unit->script (73, SimBehaviour::result (5));
    EXPECT_FALSE (run (C_proxyCommandClearUserData));
    EXPECT_EQ (proxy->XgetReadyStatus(), 0);
    EXPECT_EQ (logCount ("Error sending simple command request to device! Command:0x  49"), 1);
    unit->script (73, SimBehaviour::result (0));
    EXPECT_TRUE (run (C_proxyCommandClearUserData));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);

    pumpMessages();
    EXPECT_EQ (events.count ("g"), 2);
    EXPECT_EQ (events.count ("b"), 1);
    EXPECT_EQ (unit->receivedCommands(), (std::vector<unsigned> { 54, 54, 73, 73 }));
}

TEST_F (XPelorandDeviceCommandsTest, ClockSyncFlagsAUnitOutsideThirtySeconds)
{
    struct Case { juce::int64 offsetMs; bool differs; bool ahead; };
    const Case cases[] = { { 10000, false, false }, { 40000, true, true }, { -40000, true, false }, { 0, false, false } };

    for (const auto& c : cases)
    {
        unit->setClock (unitClockText (c.offsetMs));
        EXPECT_TRUE (run (C_proxyCommandSyncClock));
        const auto flags = proxy->XgetDeviceIDSnapshot()->localStatusFlags;
        EXPECT_EQ ((flags & QUELTO_LOCAL_STATUS_CLOCK_DIFFERS) != 0, c.differs) << c.offsetMs;
        EXPECT_EQ ((flags & QUELTO_LOCAL_STATUS_CLOCK_AHEAD) != 0, c.ahead) << c.offsetMs;
    }

    // The unit was given this computer's clock.
    const auto set = juce::String (unit->lastClockSet());
    const auto now = juce::String (unitClockText (0));
    EXPECT_EQ (set.length(), 19);
    EXPECT_TRUE (set.compare (juce::String (unitClockText (-5000))) > 0 && set.compare (now) <= 0) << set;

    // A failed read-back leaves the flags as they were.
    unit->setClock (unitClockText (0));
    unit->script (70, SimBehaviour::result (5));
    EXPECT_FALSE (run (C_proxyCommandSyncClock));
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->localStatusFlags & 0x12u, 0u);
}

TEST_F (XPelorandDeviceCommandsTest, AClockSyncGivesTheUnitTheComputersTimeInItsZoneAsItIsNow)
{
    // The computer's zone changes from UTC+2 to UTC-5 while the program runs, before anything
    // read it again.
    ScopedTimeZone zone ("Etc/GMT-2");
    ASSERT_EQ (juce::Time (0).formatted (XUtility::C_timeFormat), "1970-01-01 02:00:00");
    zone.changeUnread ("Etc/GMT+5");

    unit->setClock (TestTimeZone::textAtOffset (juce::Time::currentTimeMillis(), -5 * 3600).toStdString());
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_TRUE (run (C_proxyCommandSyncClock));
    const auto after = juce::Time::currentTimeMillis();
    const auto set = juce::String (unit->lastClockSet());
    EXPECT_TRUE (TestTimeZone::textBetween (set, before, after, -5 * 3600)) << set;
}

TEST_F (XPelorandDeviceCommandsTest, DNSAndTimeZoneAreSetAndReadBack)
{
    ProxyEventRecorder events (*proxy);

    EXPECT_TRUE (run (C_proxyCommandSetDNS, { (juce::int64) 0x08080404 }));
    // The record follows the unit only once read back.
    EXPECT_FALSE (proxy->XgetDeviceDNSIP().has_value() && (*proxy->XgetDeviceDNSIP())[0] == 8);

    const juce::String zone = "(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna and a few more names to pass eighty";
    EXPECT_TRUE (run (C_proxyCommandSetTimeZone, { true, zone }));
    EXPECT_EQ (requestFieldsOf (*unit, 77).size(), 81u);
    EXPECT_EQ (unit->networkTime().zone, zone.substring (0, 80).toStdString());
    EXPECT_TRUE (unit->networkTime().ntp);

    EXPECT_TRUE (proxy->XgetDeviceNTPEnabled());
    EXPECT_EQ (proxy->XgetDeviceTimeZone(), zone.substring (0, 80));
    EXPECT_EQ (*proxy->XgetDeviceDNSIP(), (XIPv4AddressBytes { 8, 8, 4, 4 }));

    // Reading the same values again changes nothing and announces nothing.
    EXPECT_TRUE (proxy->xcheckDNSTimeZoneFromDevice());
    pumpMessages();
    EXPECT_EQ (events.count ("k"), 1);

    EXPECT_TRUE (run (C_proxyCommandSetTimeZone, { false, "UTC" }));
    pumpMessages();
    EXPECT_FALSE (proxy->XgetDeviceNTPEnabled());
    EXPECT_EQ (proxy->XgetDeviceTimeZone(), "UTC");
    EXPECT_EQ (events.count ("k"), 2);
}

TEST_F (XPelorandDeviceCommandsTest, ReplyDelaysFallIntoTheirBuckets)
{
    struct Case { juce::int64 delay; int bucket; };
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 3 }, { 6, 4 }, { 10, 4 }, { 11, 5 }, { 20, 5 },
                           { 21, 6 }, { 30, 6 }, { 31, 7 }, { 50, 7 }, { 51, 8 }, { 100, 8 }, { 101, 9 }, { 500, 9 },
                           { 501, 10 }, { 1000, 10 }, { 1001, 11 }, { 1500, 11 }, { 2000, 11 }, { 2001, 12 }, { 2500, 12 } };

    for (const auto& c : cases)
        EXPECT_EQ (XPelorandDeviceProxy::XgetHistogramIndex (c.delay), c.bucket) << c.delay;
}

TEST_F (XPelorandDeviceCommandsTest, ASingleUDPTestPassesOnTheUnitsReplyOrFailsAfterSixtyTwoSeconds)
{
    EXPECT_TRUE (run (C_proxyCommandUDPTest));
    ASSERT_TRUE (replies.events.waitFor ("udptest"));
    EXPECT_EQ (proxy->XgetUDPTestState(), XPelorandDeviceProxy::C_testPassed);

    // A unit that stays silent: the 62nd second fails the test, a late reply still passes it.
    proxy->XperformRemoteCommand (C_proxyCommandUDPLoopTestStop, {});
    service->XremoveDeviceServiceListener (&replies);
    EXPECT_TRUE (run (C_proxyCommandUDPTest));

    for (int second = 1; second <= 61; ++second)
        proxy->XtimerCallback();

    EXPECT_EQ (proxy->XgetUDPTestState(), XPelorandDeviceProxy::C_testRunning);
    proxy->XtimerCallback();
    EXPECT_EQ (proxy->XgetUDPTestState(), XPelorandDeviceProxy::C_testFailed);

    proxy->XhandleUDPTestReply();
    EXPECT_EQ (proxy->XgetUDPTestState(), XPelorandDeviceProxy::C_testPassed);
}

TEST_F (XPelorandDeviceCommandsTest, TheLoopTestCountsRepliesAndLossesUntilStopped)
{
    XProxyClock::XScopedManualClock clock;
    service->XremoveDeviceServiceListener (&replies);
    ProxyEventRecorder events (*proxy);

    // Started through an interface this computer does not have: sent through any.
    EXPECT_TRUE (run (C_proxyCommandUDPLoopTestStart, { "no-such-interface" }));
    ASSERT_TRUE (unit->waitForRequests (1));
    EXPECT_EQ (unit->received().back().frame.destination, 0xFFFFFFFFFFFFull);
    EXPECT_FALSE (unit->received().back().tcp);
    EXPECT_EQ (proxy->XgetUDPTestsSent(), 1);

    clock.XadvanceMs (2);
    proxy->XhandleUDPTestReply();
    proxy->XhandleUDPTestReply();   // nothing outstanding: ignored
    EXPECT_EQ (proxy->XgetUDPTestsReceived(), 1);

    // The next cycle starts at the tick; its reply comes 1.5 s late.
    proxy->XtimerCallback();
    EXPECT_EQ (proxy->XgetUDPTestsSent(), 2);
    clock.XadvanceMs (1500);
    proxy->XhandleUDPTestReply();

    // The third request stays unanswered: the fifth tick counts it lost and asks again at once.
    proxy->XtimerCallback();
    EXPECT_EQ (proxy->XgetUDPTestsSent(), 3);

    for (int tick = 1; tick <= 4; ++tick)
        proxy->XtimerCallback();

    EXPECT_EQ (proxy->XgetUDPTestsLost(), 0);
    proxy->XtimerCallback();
    EXPECT_EQ (proxy->XgetUDPTestsLost(), 1);
    EXPECT_EQ (proxy->XgetUDPTestsSent(), 4);
    ASSERT_TRUE (unit->waitForRequests (4));

    auto histogram = proxy->XgetResponseHistogram();
    EXPECT_EQ (histogram[1], 1);
    EXPECT_EQ (histogram[11], 1);
    EXPECT_EQ (histogram[12], 1);

    // Stopping keeps the figures; starting again clears them.
    EXPECT_TRUE (run (C_proxyCommandUDPLoopTestStop));
    EXPECT_EQ (proxy->XgetUDPTestState(), XPelorandDeviceProxy::C_testIdle);
    EXPECT_EQ (proxy->XgetResponseHistogram(), histogram);
    proxy->XtimerCallback();
    EXPECT_EQ (proxy->XgetUDPTestsSent(), 4);

    EXPECT_TRUE (run (C_proxyCommandUDPLoopTestStart, { "no-such-interface" }));
    EXPECT_EQ (proxy->XgetUDPTestsSent(), 1);
    EXPECT_EQ (proxy->XgetUDPTestsLost(), 0);
    EXPECT_EQ (proxy->XgetResponseHistogram()[12], 0);
    run (C_proxyCommandUDPLoopTestStop);

    pumpMessages();
    EXPECT_GE (events.count ("h"), 5);
}
