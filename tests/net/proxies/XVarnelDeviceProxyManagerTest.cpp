#include "ids/XVarnelDeviceID.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "support/TestDefinitions.h"

#include <thread>
#include <vector>

/** The owner of the Varnel-family proxies, driven as the family service drives it, on the
    manual clock. */
class XVarnelDeviceProxyManagerTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        clock = std::make_unique<XProxyClock::XScopedManualClock>();
        log.tag = [] (XBaseProxy* p) { return juce::String (dynamic_cast<XVarnelDSPDeviceProxy*> (p) != nullptr ? "dsp" : "other"); };
        manager().XgetRegistry().XaddAddListener (&log);
        manager().XgetRegistry().XaddRemoveListener (&log);
    }

    void TearDown() override
    {
        XVarnelDeviceProxyManager::XdeleteInstance();
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        clock.reset();
        TestDefinitions::release();
        ProxyFixture::TearDown();
    }

    XVarnelDeviceProxyManager& manager() { return XVarnelDeviceProxyManager::XgetInstance(); }

    static std::unique_ptr<XVarnelDeviceID> unit (juce::uint64 id, const juce::String& name, const juce::String& model = "GENERIC_VARNEL_DSP")
    {
        auto r = std::make_unique<XVarnelDeviceID>();
        r->deviceID = id;
        r->deviceName = name;
        r->deviceModelName = model;
        return r;
    }

    struct Heartbeat { bool duplicate = false, newUnit = false, requestInfo = false; };

    Heartbeat heartbeat (juce::uint64 id, const juce::String& sender = {})
    {
        Heartbeat h;
        manager().XDeviceHeartBeatReceived (id, h.duplicate, h.newUnit, h.requestInfo, sender);
        return h;
    }

    std::unique_ptr<XProxyClock::XScopedManualClock> clock;
    ProxyListenerLog log;
};

TEST_F (XVarnelDeviceProxyManagerTest, HeartbeatsCloserThan100msOrLessThan5sBackAreRepeats)
{
    // Repeats are one sender's: a heartbeat from another address under the ID is its own.
    struct Case { juce::int64 stepMs; const char* second; bool duplicate; };
    const Case cases[] = { { 99, "10.0.0.5", true }, { 100, "10.0.0.5", false }, { -4999, "10.0.0.5", true }, { -5000, "10.0.0.5", false },
                           { 0, "10.0.0.5", true }, { 0, "10.0.0.6", false }, { 99, "10.0.0.6", false } };
    juce::uint64 id = 0x001C2A0A0000ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stepMs) + " " + c.second);
        EXPECT_FALSE (heartbeat (++id, "10.0.0.5").duplicate);
        clock->XadvanceMs (c.stepMs);
        const auto second = heartbeat (id, c.second);
        EXPECT_EQ (second.duplicate, c.duplicate);
        // Without a proxy every counted heartbeat is a new unit to be asked.
        EXPECT_EQ (second.newUnit, ! c.duplicate);
        EXPECT_EQ (second.requestInfo, ! c.duplicate);
    }

    // Times unseen for a minute are forgotten (any host may send heartbeats).
    EXPECT_EQ (manager().XgetHeartbeatTimeCount(), 7);
    clock->XadvanceMs (2 * XVarnelDeviceProxyManager::C_heartbeatForgetMs);
    heartbeat (0x001C2A0B0001ull);
    EXPECT_EQ (manager().XgetHeartbeatTimeCount(), 1);
}

TEST_F (XVarnelDeviceProxyManagerTest, AKnownUnitIsAskedForItsIdentityAgainAfter10001msNotBefore)
{
    // Two units asked at the same moment; a heartbeat 1 ms apart would be a repeat, so each
    // unit shows one side of the limit.
    auto early = unit (0x001C2A0A0101ull, "Rack");
    auto late = unit (0x001C2A0A0102ull, "Desk");

    for (auto* record : { early.get(), late.get() })
    {
        manager().XDeviceInfoReceived (record->deviceID, record, true, false);
        ASSERT_TRUE (manager().XfindDeviceProxy (record->deviceID));
        const auto first = heartbeat (record->deviceID);
        EXPECT_FALSE (first.newUnit);
        EXPECT_TRUE (first.requestInfo);   // a new proxy's last request is at time 0
    }

    clock->XadvanceMs (10000);
    EXPECT_FALSE (heartbeat (early->deviceID).requestInfo);
    clock->XadvanceMs (1);
    EXPECT_TRUE (heartbeat (late->deviceID).requestInfo);
    clock->XadvanceMs (200);
    EXPECT_FALSE (heartbeat (late->deviceID).requestInfo);
    EXPECT_TRUE (heartbeat (early->deviceID).requestInfo);
}

// A unit heard again after going offline may have restarted as another: its first heartbeat
// asks its identity (over a live link too), its online counts do not bring it online, and the
// answer does, with the record it brings.
TEST_F (XVarnelDeviceProxyManagerTest, AUnitHeardAgainAfterGoingOfflineCountsOnlyOnceItsIdentityAnswered)
{
    auto record = unit (0x001C2A0A0111ull, "Rack");
    record->deviceVersion = "2.4.1-1.3";
    manager().XDeviceInfoReceived (record->deviceID, record.get(), true, false);
    auto proxy = manager().XfindDeviceProxy (record->deviceID);
    ASSERT_TRUE (proxy);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));
    ASSERT_TRUE (heartbeat (record->deviceID).requestInfo);
    EXPECT_FALSE (manager().XisIdentityAwaited (record->deviceID));

    // Online, a known unit is asked at most every 10,001 ms, not over a live link.
    clock->XadvanceMs (200);
    EXPECT_FALSE (heartbeat (record->deviceID).requestInfo);

    proxy->XsetDeviceOnlineStatus (false);
    EXPECT_TRUE (manager().XisIdentityAwaited (record->deviceID));

    clock->XadvanceMs (200);
    EXPECT_TRUE (heartbeat (record->deviceID).requestInfo) << "asked at once, though asked 400 ms ago";
    manager().XupdateDeviceOnlineCount (record->deviceID, 0);

    // An ask the service could not send (every request place taken) is made at the next one.
    manager().XidentityRequestNotStarted (record->deviceID);
    clock->XadvanceMs (200);
    EXPECT_TRUE (heartbeat (record->deviceID).requestInfo) << "asked again: the last ask was never sent";
    manager().XupdateDeviceOnlineCount (record->deviceID, 0);
    clock->XadvanceMs (200);
    EXPECT_FALSE (heartbeat (record->deviceID).requestInfo) << "then as any unit";
    manager().XupdateDeviceOnlineCount (record->deviceID, 0);
    pumpMessages (50);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());

    // A failed identity request leaves it offline; the next request after the interval asks.
    manager().XUpdateDeviceIPConfigAfterFailed (record->deviceID, "", "", "", false);
    manager().XupdateDeviceOnlineCount (record->deviceID, 0);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    clock->XadvanceMs (XVarnelDeviceProxyManager::C_infoRequestIntervalMs);
    EXPECT_TRUE (heartbeat (record->deviceID).requestInfo);

    // The answer: the record follows (another firmware), then the unit counts.
    auto back = unit (record->deviceID, "Rack");
    back->deviceVersion = "2.5.0-1.3";
    manager().XDeviceInfoReceived (record->deviceID, back.get(), true, false);
    EXPECT_FALSE (manager().XisIdentityAwaited (record->deviceID));
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->deviceVersion, "2.5.0-1.3");
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));
    proxy->XsetDeviceOnlineStatus (false);
}

TEST_F (XVarnelDeviceProxyManagerTest, AUnitShownOnlineWhileItsIdentityIsAskedStaysOnlineWhileItIsHeard)
{
    auto record = unit (0x001C2A0A0112ull, "Rack");
    manager().XDeviceInfoReceived (record->deviceID, record.get(), true, false);
    auto proxy = manager().XfindDeviceProxy (record->deviceID);
    ASSERT_TRUE (proxy);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));

    // Offline for a moment, then shown online again by a check of the unit while its identity
    // ask waits (behind a design's upload to it): its heartbeats keep it online, tick after
    // tick, however long the ask waits; it still counts as asked.
    proxy->XsetDeviceOnlineStatus (false);
    ASSERT_TRUE (manager().XisIdentityAwaited (record->deviceID));
    ASSERT_TRUE (heartbeat (record->deviceID).requestInfo);
    proxy->XsetDeviceOnlineStatus (true);
    const int ticks = proxy->XgetHeartbeatCountdown() + 3;

    for (int tick = 0; tick < ticks; ++tick)
    {
        clock->XadvanceMs (1000);
        heartbeat (record->deviceID);
        manager().XupdateDeviceOnlineCount (record->deviceID, 0);
        proxy->XtimerCallback();
        EXPECT_TRUE (proxy->XgetProxyOnlineStatus()) << "taken offline at tick " << tick << " though heard";
    }

    EXPECT_TRUE (manager().XisIdentityAwaited (record->deviceID));

    // Not heard, it goes offline as any unit does.
    for (int tick = 0; tick < ticks && proxy->XgetProxyOnlineStatus(); ++tick)
        proxy->XtimerCallback();

    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
}

TEST_F (XVarnelDeviceProxyManagerTest, ANewUnitsHeartbeatMakesAnOfflineProxyWithItsAddresses)
{
    manager().XNewDeviceHeartBeatReceived (0x001C2A0A0201ull, "", "10.0.0.5", "10.0.0.1", "255.255.255.0", false, 19150);
    EXPECT_FALSE (manager().XfindDeviceProxy (0x001C2A0A0201ull));   // an empty model makes nothing

    manager().XNewDeviceHeartBeatReceived (0x001C2A0A0202ull, "NO_SUCH_MODEL", "10.0.0.5", "10.0.0.1", "255.255.255.0", false, 19150);
    EXPECT_FALSE (manager().XfindDeviceProxy (0x001C2A0A0202ull));
    EXPECT_EQ (logCount ("Unknown device model proxy object NOT created! Device Name=\"\" device Model \"NO_SUCH_MODEL\""), 1);

    manager().XNewDeviceHeartBeatReceived (0x001C2A0A0203ull, "GENERIC_VARNEL_DSP", "10.0.0.5", "10.0.0.1", "255.255.0.0", true, 19450);
    auto proxy = manager().XfindDeviceProxy (0x001C2A0A0203ull);
    ASSERT_TRUE (proxy);
    EXPECT_NE (dynamic_cast<XVarnelDSPDeviceProxy*> (proxy.get()), nullptr);
    auto record = proxy->XgetDeviceIDSnapshot();
    ASSERT_NE (dynamic_cast<XVarnelDeviceID*> (record.get()), nullptr);
    EXPECT_EQ (static_cast<XVarnelDeviceID*> (record.get())->controlPort, 19450) << "the heartbeat's port serves until the identity is in";
    EXPECT_EQ (record->deviceIPString, "10.0.0.5");
    EXPECT_EQ (record->deviceBroadcastString, "10.0.255.255");
    EXPECT_EQ (record->dhcpEnabled, 1);
    const unsigned char mac[6] = { 0x00, 0x1C, 0x2A, 0x0A, 0x02, 0x03 };
    EXPECT_EQ (std::memcmp (record->deviceMac, mac, 6), 0);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());

    // A mask that does not read keeps the default mask and its broadcast address.
    manager().XNewDeviceHeartBeatReceived (0x001C2A0A0204ull, "GENERIC_VARNEL_DSP", "10.0.0.6", "10.0.0.1", "255.0.x", false, 19150);
    auto second = manager().XfindDeviceProxy (0x001C2A0A0204ull);
    ASSERT_TRUE (second);
    XDeviceID defaults;
    EXPECT_EQ (std::memcmp (second->XgetDeviceIDSnapshot()->deviceSubnetMask, defaults.deviceSubnetMask, 4), 0);
}

TEST_F (XVarnelDeviceProxyManagerTest, ReportsUpdateKnownUnitsAndReplaceAUnitThatChangedModel)
{
    auto record = unit (0x001C2A0A0301ull, "Rack");
    manager().XDeviceInfoReceived (record->deviceID, record.get(), false, false);
    manager().XDeviceInfoReceived (record->deviceID, record.get(), false, false);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 2; }));
    EXPECT_EQ (log.lines, juce::StringArray ({ "added dsp", "updated dsp" }));
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 1);

    // Offline and of another model: the old proxy is removed before the new one is added.
    auto changed = unit (record->deviceID, "Rack", "GENERIC_ZORUM_WALL_CONTROLLER");
    auto* old = manager().XfindDeviceProxy (record->deviceID).get();
    manager().XDeviceInfoReceived (record->deviceID, changed.get(), false, false);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 4; }));
    EXPECT_EQ (log.lines[2], "removed dsp");
    EXPECT_EQ (log.lines[3], "added other");
    EXPECT_NE (manager().XfindDeviceProxy (record->deviceID).get(), old);

    // Online, a model change replaces the proxy too, the old one taken offline first.
    auto proxy = manager().XfindDeviceProxy (record->deviceID);
    proxy->XsetDeviceOnlineStatus (true);
    manager().XDeviceInfoReceived (record->deviceID, record.get(), true, false);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 6; }));
    EXPECT_EQ (log.lines[4], "removed other");
    EXPECT_EQ (log.lines[5], "added dsp");
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    auto replaced = manager().XfindDeviceProxy (record->deviceID);
    ASSERT_TRUE (replaced);
    EXPECT_NE (replaced.get(), proxy.get());
    EXPECT_EQ (replaced->XgetDeviceIDSnapshot()->deviceModelName, "GENERIC_VARNEL_DSP");
    replaced->XsetDeviceOnlineStatus (false);
}

TEST_F (XVarnelDeviceProxyManagerTest, WanReportsNamesDuplicatesAndRemovals)
{
    auto wan = unit (0x001C2A0A0401ull, "Remote");
    manager().XDeviceInfoReceived (wan->deviceID, wan.get(), true, true);
    auto remote = manager().XfindDeviceProxy (wan->deviceID);
    ASSERT_TRUE (remote);
    EXPECT_EQ (remote->XgetBaseTimeout(), XVarnelDeviceProxyManager::C_wanBaseTimeout);
    EXPECT_TRUE (remote->XisWanBasedDevice());
    EXPECT_TRUE (wan->wanBased);   // the caller's record is marked

    // Two units with one name: the second takes the name; both keep their IDs.
    auto twin = unit (0x001C2A0A0402ull, "Remote");
    manager().XDeviceInfoReceived (twin->deviceID, twin.get(), false, false);
    EXPECT_EQ (logCount ("try to add in duplicate device Name for ID \"" + juce::String ((juce::int64) twin->deviceID) + "\""), 1);
    EXPECT_EQ (manager().XfindDeviceProxyByName ("Remote")->XgetDeviceIDNumber(), twin->deviceID);
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 2);

    manager().xremoveDeviceProxy ((juce::int64) twin->deviceID);
    EXPECT_FALSE (manager().XfindDeviceProxyByName ("Remote"));
    manager().xremoveDeviceProxy (0x001C2A0A04FFll);
    EXPECT_EQ (logCount ("XVarnelDeviceProxyManager::xremoveDeviceProxy: Cannot find Pelorand Device Proxy to delete"), 1);
    ASSERT_TRUE (pumpUntil ([&] { return log.removed.size() == 1; }));
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 1);
}

TEST_F (XVarnelDeviceProxyManagerTest, AFailedIdentityRequestMarksTheUnitNotReadyAndStoresDifferingAddresses)
{
    auto record = unit (0x001C2A0A0501ull, "Rack");
    const unsigned char ip[4] = { 10, 1, 1, 9 };
    record->XsetDeviceIP (ip);
    const unsigned char gateway[4] = { 10, 1, 1, 1 };
    std::memcpy (record->deviceGateway, gateway, 4);
    const unsigned char mask[4] = { 255, 255, 255, 0 };
    std::memcpy (record->deviceSubnetMask, mask, 4);
    record->dhcpEnabled = 0;
    manager().XDeviceInfoReceived (record->deviceID, record.get(), false, false);
    auto proxy = manager().XfindDeviceProxy (record->deviceID);
    ASSERT_TRUE (proxy);
    ProxyEventRecorder events (*proxy);

    // The same four settings: only the ready status ("b").
    manager().XUpdateDeviceIPConfigAfterFailed (record->deviceID, "10.1.1.9", "10.1.1.1", "255.255.255.0", false);
    EXPECT_EQ (proxy->XgetReadyStatus(), 2);
    manager().XUpdateDeviceIPConfigAfterFailed (record->deviceID, "10.1.1.9", "10.1.1.1", "255.255.255.0", false);
    pumpUntil ([&] { return events.actions.size() >= 1; });
    pumpMessages();
    EXPECT_EQ (events.actions, juce::StringArray ({ "b" }));

    manager().XUpdateDeviceIPConfigAfterFailed (record->deviceID, "10.1.2.9", "10.1.2.1", "255.255.0.0", true);
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("a") == 1; }));
    auto stored = proxy->XgetDeviceIDSnapshot();
    EXPECT_EQ (stored->deviceIPString, "10.1.2.9");
    EXPECT_EQ (stored->deviceBroadcastString, "10.1.255.255");
    EXPECT_EQ (stored->dhcpEnabled, 1);
}

TEST_F (XVarnelDeviceProxyManagerTest, PushedValuesWaitForTheUnitsRunningValueRead)
{
    auto record = unit (0x001C2A0A0601ull, "Rack");
    manager().XDeviceInfoReceived (record->deviceID, record.get(), false, false);
    auto proxy = manager().XfindDeviceProxy (record->deviceID);
    auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (proxy.get());
    ASSERT_NE (dsp, nullptr);

    std::atomic<bool> released { false }, passed { false };
    std::thread checker;

    {
        // Holding the read's lock stands for a read in progress.
        const juce::ScopedLock reading (dsp->XgetValueReadLock());
        checker = std::thread ([&]
        {
            manager().XDeviceCheckDSPAllowUpdate (record->deviceID);
            passed = released.load();
        });
        juce::Thread::sleep (50);
        released = true;
    }

    checker.join();
    EXPECT_TRUE (passed);

    // Units without a DSP proxy, or unknown, pass at once.
    manager().XDeviceCheckDSPAllowUpdate (0x001C2A0A06FFull);
}

TEST_F (XVarnelDeviceProxyManagerTest, IdentityReportsOfOneUnitRacingOnTwoServiceThreadsMakeOneProxy)
{
    // A unit's reports can come in on two service threads at the same moment; each thread reports
    // from a record of its own, as each service thread reads its own datagram.
    constexpr int units = 60;
    std::vector<std::unique_ptr<XVarnelDeviceID>> replies[2];

    for (auto& thread : replies)
        for (int i = 0; i < units; ++i)
            thread.push_back (unit (0x001C2A0A0900ull + (juce::uint64) i, "Racer " + juce::String (i)));

    reportOnTwoThreadsAtOnce (units, [&] (int i, int thread)
    {
        auto& record = *replies[thread][(size_t) i];
        manager().XDeviceInfoReceived (record.deviceID, &record, false, false);
    });

    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() >= 2 * units; }));
    pumpMessages (50);
    EXPECT_EQ (logCount ("try to add in duplicate device"), 0);
    expectOneProxyPerRacedUnit (manager(), log, 0x001C2A0A0900ull, units);
}

TEST_F (XVarnelDeviceProxyManagerTest, ANewUnitsSecondHeartbeatLeavesTheProxyMadeMeanwhileAsItsIdentityLeftIt)
{
    // Two heartbeats of a new unit handled on two service threads at once both found no proxy.
    // The first made one, and the unit's identity reply filled it in and brought it online
    // before the second went on: the second keeps to what a heartbeat knows.
    const auto id = 0x001C2A0A0501ull;
    manager().XNewDeviceHeartBeatReceived (id, "GENERIC_VARNEL_DSP", "10.0.0.7", "10.0.0.1", "255.255.255.0", false, 19150);
    auto proxy = manager().XfindDeviceProxy (id);
    ASSERT_TRUE (proxy);

    auto identity = unit (id, "Rack");
    identity->controlPort = 19150;
    identity->updatePort = 19151;
    manager().XDeviceInfoReceived (id, identity.get(), true, false);
    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 2; }));

    manager().XNewDeviceHeartBeatReceived (id, "GENERIC_VARNEL_DSP", "10.0.0.7", "10.0.0.1", "255.255.255.0", false, 19150);
    pumpMessages();

    EXPECT_EQ (manager().XfindDeviceProxy (id).get(), proxy.get());
    const auto record = proxy->XgetDeviceIDSnapshot();
    const auto* varnel = dynamic_cast<const XVarnelDeviceID*> (record.get());
    ASSERT_NE (varnel, nullptr);
    EXPECT_EQ (varnel->controlPort, 19150);
    EXPECT_EQ (varnel->updatePort, 19151);
    EXPECT_EQ (varnel->deviceName, "Rack");
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (log.lines, juce::StringArray ({ "added dsp", "updated dsp" }));
    proxy->XsetDeviceOnlineStatus (false);
}

//==============================================================================
/** A unit at 127.0.0.2 and hosts beating under its ID, reported as the Varnel service reports
    them (each heartbeat with the address it came from and the one it names, the identity asked
    at the named address answered by whoever holds it there or failed), on the manual clock. */
class XVarnelUnitClaimsTest : public XVarnelDeviceProxyManagerTest
{
protected:
    static constexpr juce::uint64 id = 0x001C2A0A0C01ull;
    const juce::String unitAddress { "127.0.0.2" };

    void SetUp() override
    {
        XVarnelDeviceProxyManagerTest::SetUp();
        hold (unitAddress);
        auto record = recordAt (unitAddress);
        manager().XDeviceInfoReceived (id, record.get(), true, false, unitAddress);
        ASSERT_TRUE (pumpUntil ([this] { auto p = manager().XfindDeviceProxy (id); return p && p->XgetProxyOnlineStatus(); }));
        offlineMs = manager().XfindDeviceProxy (id)->XgetOfflineTimeMs();
        ASSERT_GT (offlineMs, 0);
    }

    std::unique_ptr<XVarnelDeviceID> recordAt (const juce::String& address, const juce::String& model = "GENERIC_VARNEL_DSP")
    {
        auto record = unit (id, "Rack", model);
        placeRecordAt (*record, address);
        record->controlPort = 19150;
        record->updatePort = 19151;
        return record;
    }

    /** A unit (or host) of the model answers the identity asked at the address. */
    void hold (const juce::String& address, const juce::String& model = "GENERIC_VARNEL_DSP") { answering[address] = model; }

    /** One heartbeat from sender naming the address `named`, as the service handles it. */
    void beat (const juce::String& sender, const juce::String& named)
    {
        const auto h = heartbeat (id, sender);

        if (h.duplicate)
            return;

        if (h.requestInfo)
        {
            if (const auto found = answering.find (named); found != answering.end())
            {
                auto answer = recordAt (named, found->second);
                manager().XDeviceInfoReceived (id, answer.get(), true, false, named);
            }
            else
            {
                manager().XUpdateDeviceIPConfigAfterFailed (id, named, "127.0.0.1", "255.0.0.0", false, sender);
            }
        }

        manager().XupdateDeviceOnlineCount (id, 0);
    }

    juce::String recordAddress() const
    {
        auto proxy = XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (id);
        return proxy ? proxy->XgetDeviceIPAddressString() : juce::String ("none");
    }

    int claimBoxes() { return claimBoxesOf (boxes, "Rack"); }

    std::map<juce::String, juce::String> answering;
    TestMessageBoxes boxes;
    juce::int64 offlineMs = 0;
};

// A host beating every 100 ms under the ID of a unit that beats each second at its address, for
// 25 s: the record stays at the unit's address whatever the host does, online throughout, and a
// host that answers as the unit is told once.
TEST_F (XVarnelUnitClaimsTest, AHostBeatingUnderAUnitsIDNeverTakesItsRecord)
{
    struct Case { const char* name; const char* host; const char* named; bool answers; int boxes; };
    const Case cases[] = {
        { "a host answering nothing", "127.0.0.3", "127.0.0.3", false, 0 },
        { "a host answering as the unit", "127.0.0.3", "127.0.0.3", true, 1 },
        { "beats naming nobody's address", "127.0.0.3", "127.0.0.250", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        answering.erase (c.host);

        if (c.answers)
            hold (c.host);

        const int boxesBefore = claimBoxes();

        for (int step = 0; step < 250; ++step)
        {
            clock->XadvanceMs (100);

            if (step % 10 == 0)
                beat (unitAddress, unitAddress);

            beat (c.host, c.named);
            ASSERT_EQ (recordAddress(), unitAddress) << "at " << (step + 1) * 100 << " ms";
            ASSERT_TRUE (manager().XfindDeviceProxy (id)->XgetProxyOnlineStatus());
        }

        EXPECT_EQ (claimBoxes() - boxesBefore, c.boxes);

        // The host falls silent long enough to be forgotten before the next case.
        for (int step = 0; step < 20; ++step)
        {
            clock->XadvanceMs (500);
            beat (unitAddress, unitAddress);
        }
    }

    EXPECT_FALSE (manager().XisUnitRecordAt (id, "127.0.0.3")) << "its values are subscribed at the unit's address only";
}

// A unit that moves is followed once its old address has been unheard for the offline time, at
// its next heartbeat from the new one; no box, as nobody is heard at the old address meanwhile.
TEST_F (XVarnelUnitClaimsTest, AMovedUnitIsFollowedOnceItsOldAddressIsUnheard)
{
    beat (unitAddress, unitAddress);
    hold ("127.0.0.4");
    answering.erase (unitAddress);
    const auto moved = stepClockUntil (*clock, 1000, offlineMs + 1000, [&] { beat ("127.0.0.4", "127.0.0.4"); },
                                       [&] { return recordAddress() == "127.0.0.4"; });
    EXPECT_EQ (recordAddress(), "127.0.0.4");
    EXPECT_LE (moved, offlineMs + 1000);
    EXPECT_EQ (claimBoxes(), 0);
    EXPECT_TRUE (manager().XisUnitRecordAt (id, "127.0.0.4"));
}

// A failed identity request stores the addresses of the heartbeat that asked it only when the
// heartbeat came from the address it names and the record's address has gone unheard.
TEST_F (XVarnelUnitClaimsTest, AFailedRequestStoresTheBeatsAddressesOnlyForAUnitUnheardAtItsAddress)
{
    // The unit heard a moment before the other heartbeat's request, which fails.
    answering.clear();
    beat (unitAddress, unitAddress);
    clock->XadvanceMs (XVarnelDeviceProxyManager::C_infoRequestIntervalMs - 100);
    beat (unitAddress, unitAddress);
    clock->XadvanceMs (100);
    beat ("127.0.0.5", "127.0.0.5");
    EXPECT_EQ (recordAddress(), unitAddress) << "the record's address is heard";

    clock->XadvanceMs (offlineMs);
    beat ("127.0.0.3", "127.0.0.6");
    EXPECT_EQ (recordAddress(), unitAddress) << "a beat naming another address than its sender's";

    clock->XadvanceMs (XVarnelDeviceProxyManager::C_infoRequestIntervalMs);
    beat ("127.0.0.5", "127.0.0.5");
    EXPECT_EQ (recordAddress(), "127.0.0.5");
}

// Another sender's heartbeat is no repeat of the unit's, and never takes the ask that a unit back
// from offline is due: the unit's own first heartbeat still asks, though the host beat just before.
TEST_F (XVarnelUnitClaimsTest, AnotherSendersBeatIsNoRepeatAndTakesNoDueAsk)
{
    clock->XadvanceMs (XVarnelDeviceProxyManager::C_infoRequestIntervalMs);
    EXPECT_TRUE (heartbeat (id, unitAddress).requestInfo);
    auto proxy = manager().XfindDeviceProxy (id);
    proxy->XsetDeviceOnlineStatus (false);
    ASSERT_TRUE (manager().XisIdentityAwaited (id));

    clock->XadvanceMs (200);
    EXPECT_TRUE (heartbeat (id, "127.0.0.3").requestInfo) << "the host's first beat is asked on its own turn";
    clock->XadvanceMs (50);
    const auto own = heartbeat (id, unitAddress);
    EXPECT_FALSE (own.duplicate);
    EXPECT_TRUE (own.requestInfo) << "the unit back from offline is asked at once";

    for (int step = 0; step < 10; ++step)
    {
        clock->XadvanceMs (100);
        EXPECT_FALSE (heartbeat (id, "127.0.0.3").requestInfo) << "the host's next turn is 10,001 ms on";
    }
}

// A conflict, then the unit falls silent at its address: the record follows the claimant within
// the offline time and one of its beats, with no second box.
TEST_F (XVarnelUnitClaimsTest, AConflictEndsWithTheRecordAtTheClaimantOnceTheUnitIsUnheard)
{
    hold ("127.0.0.3");
    beat ("127.0.0.3", "127.0.0.3");
    clock->XadvanceMs (100);
    beat (unitAddress, unitAddress);
    EXPECT_EQ (claimBoxes(), 1);
    EXPECT_EQ (recordAddress(), unitAddress);

    const auto silent = stepClockUntil (*clock, 100, offlineMs + 100, [&] { beat ("127.0.0.3", "127.0.0.3"); },
                                        [&] { return recordAddress() == "127.0.0.3"; });

    EXPECT_EQ (recordAddress(), "127.0.0.3");
    EXPECT_LE (silent, offlineMs + 100);
    EXPECT_EQ (claimBoxes(), 1);
}

// An answer of another model from another host is a claim: while the unit is heard at its address
// its proxy stays, and a load on it ends done; the unit's own answer of another model replaces it.
TEST_F (XVarnelUnitClaimsTest, AnotherModelFromAnotherHostRetiresNothingTheUnitsOwnReplacesItsProxy)
{
    auto proxy = manager().XfindDeviceProxy (id);
    hold ("127.0.0.3", "GENERIC_ZORUM_WALL_CONTROLLER");
    expectProxyAndLoadKeptThrough<XVarnelDeviceProxyManager> (id, [&]
    {
        // The host beats when an ask is due, a moment after the unit was heard.
        beat (unitAddress, unitAddress);
        clock->XadvanceMs (XVarnelDeviceProxyManager::C_infoRequestIntervalMs - 100);
        beat (unitAddress, unitAddress);
        clock->XadvanceMs (100);
        beat ("127.0.0.3", "127.0.0.3");
        clock->XadvanceMs (900);
        beat (unitAddress, unitAddress);
    });
    EXPECT_EQ (claimBoxes(), 1);

    auto changed = recordAt (unitAddress, "GENERIC_ZORUM_WALL_CONTROLLER");
    manager().XDeviceInfoReceived (id, changed.get(), true, false, unitAddress);
    EXPECT_TRUE (proxy->XisRetired());
    auto replaced = manager().XfindDeviceProxy (id);
    ASSERT_TRUE (replaced);
    EXPECT_EQ (dynamic_cast<XVarnelDSPDeviceProxy*> (replaced.get()), nullptr);
    pumpMessages();
    replaced->XsetDeviceOnlineStatus (false);
}
