#include "definitions/XDefinitionLibraryManager.h"
#include "ids/XPelorandDeviceID.h"
#include "model/core/XObjectFactory.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyClock.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace XPelorandDeviceProxyManagerTestDetail
{
    /** A Pelorand proxy of another class, built for the second test model. */
    class OtherModelProxy : public XPelorandDeviceProxy
    {
    public:
        using XPelorandDeviceProxy::XPelorandDeviceProxy;
    };
}

using namespace XPelorandDeviceProxyManagerTestDetail;

/** The owner of the Pelorand-family proxies, driven as the family service drives it. */
class XPelorandDeviceProxyManagerTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
        serviceRequest = XPelorandDeviceProxyManager::C_sendDeviceInfoRequest;
        XPelorandDeviceProxyManager::C_sendDeviceInfoRequest = [this] { ++infoRequests; return true; };
        log.tag = [] (XBaseProxy* p) { return juce::String (dynamic_cast<XPelorandDSPDeviceProxy*> (p) != nullptr ? "dsp" : "other"); };
        manager().XgetRegistry().XaddAddListener (&log);
        manager().XgetRegistry().XaddRemoveListener (&log);
    }

    void TearDown() override
    {
        XPelorandDeviceProxyManager::XdeleteInstance();
        XPelorandDeviceProxyManager::C_sendDeviceInfoRequest = serviceRequest;
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        XDefinitionLibraryManager::XcleanupLibraries();
        ProxyFixture::TearDown();
    }

    XPelorandDeviceProxyManager& manager() { return XPelorandDeviceProxyManager::XgetInstance(); }

    static std::unique_ptr<XPelorandDeviceID> unit (juce::uint64 id, const juce::String& name, const juce::String& model = "GENERIC_PELORAND_DSP_UNIT")
    {
        auto r = std::make_unique<XPelorandDeviceID>();
        r->deviceID = id;
        r->deviceName = name;
        r->deviceModelName = model;
        return r;
    }

    ProxyListenerLog log;
    std::atomic<int> infoRequests { 0 };
    std::function<bool()> serviceRequest;
};

TEST_F (XPelorandDeviceProxyManagerTest, UnknownUnitsAreAskedForTheirIdentityAtPowersOfTwoThenEvery128th)
{
    juce::Array<int> askedAt;

    for (int beat = 1; beat <= 640; ++beat)
    {
        const int before = infoRequests;
        manager().XDeviceHeartBeatReceived (500, 0, {});

        if (infoRequests != before)
            askedAt.add (beat);
    }

    EXPECT_EQ (askedAt, juce::Array<int> ({ 1, 2, 4, 8, 16, 32, 64, 128, 256, 384, 512, 640 }));
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::XDeviceHeartBeatReceived: *** Sending missed device info request!"), 8);
    EXPECT_EQ (manager().XgetHeartbeatCount (500), 640);
}

TEST_F (XPelorandDeviceProxyManagerTest, ABusyOfflineUnitIsAskedAgainUntilItsHeartbeatsComeWithoutTheBusyBit)
{
    auto cached = unit (600, "Rack A");
    manager().XDeviceInfoReceived (600, cached.get(), false);   // the cached device list
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
    auto proxy = manager().XfindDeviceProxy (600);
    ASSERT_TRUE (proxy);
    EXPECT_EQ (proxy->objectID, 300002);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());

    manager().XDeviceHeartBeatReceived (600, 0x0001, {});
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (infoRequests.load(), 1);

    manager().XDeviceHeartBeatReceived (600, 0x0010, {});
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->statusFlags, 0x0010u);
    EXPECT_EQ (manager().XgetHeartbeatCount (600), 0);

    // Online now, the busy bit no longer matters.
    manager().XDeviceHeartBeatReceived (600, 0x0001, {});
    EXPECT_EQ (infoRequests.load(), 1);
}

// A unit heard again after going offline may have restarted as another: its heartbeats ask its
// identity (as an unknown unit's do) and do not bring it online; its identity does.
TEST_F (XPelorandDeviceProxyManagerTest, AUnitHeardAgainAfterGoingOfflineIsAskedAndCountsOnlyOnceItsIdentityAnswered)
{
    auto record = unit (650, "Rack B");
    manager().XDeviceInfoReceived (650, record.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
    auto proxy = manager().XfindDeviceProxy (650);
    ASSERT_TRUE (proxy);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));
    manager().XDeviceHeartBeatReceived (650, 0, {});
    EXPECT_EQ (infoRequests.load(), 0);

    proxy->XsetDeviceOnlineStatus (false);

    for (int beat = 1; beat <= 3; ++beat)
        manager().XDeviceHeartBeatReceived (650, 0, {});

    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (infoRequests.load(), 2) << "at the 1st and 2nd heartbeat, as for an unknown unit";
    EXPECT_EQ (manager().XgetHeartbeatCount (650), 3);

    // The answer brings the record (a new serial) and the unit online; heartbeats keep it so.
    auto back = unit (650, "Rack B");
    back->deviceVersion = "3.1";
    manager().XDeviceInfoReceived (650, back.get(), true);
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->deviceVersion, "3.1");
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));
    manager().XDeviceHeartBeatReceived (650, 0, {});
    EXPECT_EQ (manager().XgetHeartbeatCount (650), 0);
    EXPECT_EQ (infoRequests.load(), 2);
    proxy->XsetDeviceOnlineStatus (false);
}

TEST_F (XPelorandDeviceProxyManagerTest, AUnitThatChangedModelIsRemovedBeforeItsNewProxyIsAdded)
{
    const ScopedFactoryClass other ("XVarnelDSPDeviceProxy", [] (const void* data) -> XBaseObject*
                                    { return new OtherModelProxy (static_cast<XDeviceID*> (const_cast<void*> (data))); });

    auto first = unit (700, "Stage");
    manager().XDeviceInfoReceived (700, first.get(), false);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
    auto* old = manager().XfindDeviceProxy (700).get();

    auto changed = unit (700, "Stage", "GENERIC_VARNEL_DSP");
    manager().XDeviceInfoReceived (700, changed.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 3; }));
    EXPECT_EQ (log.lines, juce::StringArray ({ "added dsp", "removed dsp", "added other" }));
    EXPECT_EQ (log.removed[0], old);

    auto now = manager().XfindDeviceProxy (700);
    EXPECT_NE (dynamic_cast<OtherModelProxy*> (now.get()), nullptr);
    EXPECT_EQ (manager().XfindDeviceProxyByName ("Stage").get(), now.get());
    ASSERT_TRUE (pumpUntil ([&] { return now->XgetProxyOnlineStatus(); }));

    // Online, a different model replaces the proxy too, the old one taken offline first.
    auto again = unit (700, "Stage", "GENERIC_PELORAND_DSP_UNIT");
    manager().XDeviceInfoReceived (700, again.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 5; }));
    EXPECT_EQ (log.lines[3], "removed other");
    EXPECT_EQ (log.lines[4], "added dsp");
    EXPECT_FALSE (now->XgetProxyOnlineStatus());
    auto last = manager().XfindDeviceProxy (700);
    ASSERT_TRUE (last);
    EXPECT_NE (last.get(), now.get());
    EXPECT_EQ (last->XgetDeviceIDSnapshot()->deviceModelName, "GENERIC_PELORAND_DSP_UNIT");
}

TEST_F (XPelorandDeviceProxyManagerTest, AWorkersIdentityReportReturnsWhileTheMessageThreadIsBlocked)
{
    std::atomic<bool> returned { false };
    auto report = unit (800, "Balcony");

    std::thread service ([&] { manager().XDeviceInfoReceived (800, report.get(), true); returned = true; });

    // The message thread (this one) does not run the loop while it waits.
    EXPECT_TRUE (waitUntil ([&] { return returned.load(); }));
    service.join();
    EXPECT_TRUE (log.lines.isEmpty());

    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
    auto proxy = manager().XfindDeviceProxy (800);
    // The online action ran: with no unit on the network to answer, its check fails (ready 2).
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus() && proxy->XgetReadyStatus() == 2; }));
}

TEST_F (XPelorandDeviceProxyManagerTest, UnknownModelsDuplicateNamesAndRemovals)
{
    // Names a unit reports reach the log escaped: a line break in them starts no forged line.
    auto unknown = unit (900, "Mystery\n2026-01-01 *ERROR* forged", "NO_SUCH\rMODEL");
    manager().XDeviceInfoReceived (900, unknown.get(), true);
    EXPECT_FALSE (manager().XfindDeviceProxy (900));
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy object NOT created! "
                         "Device Name=\"Mystery\\n2026-01-01 *ERROR* forged\" device Model \"NO_SUCH\\rMODEL\""), 1);

    // Two units of one name: both stay by ID, the second holds the name.
    auto a = unit (901, "Twin\nforged"), b = unit (902, "Twin\nforged");
    manager().XDeviceInfoReceived (901, a.get(), false);
    manager().XDeviceInfoReceived (902, b.get(), false);
    EXPECT_EQ (logCount ("try to add in duplicate device Name \"902\" device Name \"Twin\\nforged\""), 1);
    EXPECT_EQ (logCount ("\nforged"), 0);
    EXPECT_EQ (logCount ("\n2026-01-01"), 0);
    EXPECT_TRUE (manager().XfindDeviceProxy (901));
    EXPECT_EQ (manager().XfindDeviceProxyByName ("Twin\nforged").get(), manager().XfindDeviceProxy (902).get());

    manager().xremoveDeviceProxy (902);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.contains ("removed dsp"); }));
    EXPECT_FALSE (manager().XfindDeviceProxyByName ("Twin\nforged"));
    manager().xremoveDeviceProxy (902);
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::xremoveDeviceProxy: Cannot find Pelorand Device Proxy to delete"), 1);

    // Progress of an unknown unit is logged; of a known one it reaches the record.
    manager().XDeviceLocalProgressUpdate (902, true, false, "Loading", 0.5);
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object"), 1);
    manager().XDeviceLocalProgressUpdate (901, true, false, "Loading", 0.5);
    EXPECT_EQ (manager().XfindDeviceProxy (901)->XgetDeviceIDSnapshot()->localProgressText, "Loading");
}

TEST_F (XPelorandDeviceProxyManagerTest, UDPTestRepliesReachTheUnitsProxy)
{
    auto a = unit (910, "Stage"), b = unit (911, "Foyer");
    manager().XDeviceInfoReceived (910, a.get(), false);
    manager().XDeviceInfoReceived (911, b.get(), false);
    auto stage = manager().XfindDeviceProxy (910);
    auto foyer = manager().XfindDeviceProxy (911);
    ASSERT_TRUE (stage && foyer);

    manager().XDeviceUDPTestResultReceived (910);
    manager().XDeviceUDPTestResultReceived (912);   // a unit without a proxy: nothing to do
    EXPECT_EQ (stage->XgetUDPTestState(), XPelorandDeviceProxy::C_testPassed);
    EXPECT_EQ (foyer->XgetUDPTestState(), XPelorandDeviceProxy::C_testIdle);
}

TEST_F (XPelorandDeviceProxyManagerTest, IdentityRepliesOfOneUnitRacingOnTwoServiceThreadsMakeOneProxy)
{
    // The identity request goes out through every interface, so a unit's replies can come in on
    // two service threads at the same moment. Both threads report each unit together.
    constexpr int units = 60;
    std::vector<std::unique_ptr<XPelorandDeviceID>> replies;

    for (int i = 0; i < units; ++i)
        replies.push_back (unit ((juce::uint64) (900 + i), "Racer " + juce::String (i)));

    reportOnTwoThreadsAtOnce (units, [&] (int i, int)
    {
        manager().XDeviceInfoReceived ((juce::uint64) (900 + i), replies[(size_t) i].get(), true);
    });

    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() >= units; }));
    pumpMessages (50);
    EXPECT_EQ (log.lines.size(), units) << log.lines.joinIntoString ("|");
    EXPECT_TRUE (log.removed.isEmpty());
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), units);
    EXPECT_EQ (logCount ("try to add in duplicate device"), 0);

    for (int i = 0; i < units; ++i)
    {
        auto proxy = manager().XfindDeviceProxy ((juce::uint64) (900 + i));
        ASSERT_TRUE (proxy);
        EXPECT_TRUE (log.added.contains (proxy.get()));
        EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
        EXPECT_EQ (manager().XfindDeviceProxyByName ("Racer " + juce::String (i)).get(), proxy.get());
    }
}

//==============================================================================
/** A unit at 127.0.0.2 and hosts under its ID, reported as the Pelorand service reports them
    (each heartbeat and identity answer with the address it came from), on the manual clock. */
class XPelorandUnitClaimsTest : public XPelorandDeviceProxyManagerTest
{
protected:
    static constexpr juce::uint64 id = 0x001C2A000C01ull;
    const juce::String unitAddress { "127.0.0.2" };

    void SetUp() override
    {
        XPelorandDeviceProxyManagerTest::SetUp();
        clock = std::make_unique<XProxyClock::XScopedManualClock>();
        answer (unitAddress, unitAddress);
        ASSERT_TRUE (pumpUntil ([this] { auto p = manager().XfindDeviceProxy (id); return p && p->XgetProxyOnlineStatus(); }));
        offlineMs = manager().XfindDeviceProxy (id)->XgetOfflineTimeMs();
        ASSERT_GT (offlineMs, 0);
        infoRequests = 0;
    }

    void TearDown() override
    {
        XPelorandDeviceProxyManagerTest::TearDown();
        clock.reset();
    }

    /** An identity answer from sender stating the address. */
    void answer (const juce::String& sender, const juce::String& stated, const juce::String& model = "GENERIC_PELORAND_DSP_UNIT")
    {
        auto record = unit (id, "Stage", model);
        placeRecordAt (*record, stated);
        manager().XDeviceInfoReceived (id, record.get(), true, sender);
    }

    void beat (const juce::String& sender) { manager().XDeviceHeartBeatReceived (id, 0, sender); }

    juce::String recordAddress() const
    {
        auto proxy = XPelorandDeviceProxyManager::XgetInstance().XfindDeviceProxy (id);
        return proxy ? proxy->XgetDeviceIPAddressString() : juce::String ("none");
    }

    int claimBoxes() { return claimBoxesOf (boxes, "Stage"); }

    std::unique_ptr<XProxyClock::XScopedManualClock> clock;
    TestMessageBoxes boxes;
    juce::int64 offlineMs = 0;
};

// A host beating once under a unit's ID answers the identity request after the unit, and then
// answers late whatever is asked: the record stays at the unit, which is heard at its address, and
// the user is told once.
TEST_F (XPelorandUnitClaimsTest, AHostAnsweringLateUnderAUnitsIDNeverTakesItsRecord)
{
    beat ("127.0.0.3");
    EXPECT_EQ (infoRequests.load(), 1) << "asked where the unit is";
    answer (unitAddress, unitAddress);
    clock->XadvanceMs (100);
    answer ("127.0.0.3", "127.0.0.3");
    EXPECT_EQ (recordAddress(), unitAddress);

    for (int second = 0; second < 6; ++second)
    {
        clock->XadvanceMs (900);
        beat (unitAddress);
        clock->XadvanceMs (100);
        answer ("127.0.0.3", "127.0.0.3");
        ASSERT_EQ (recordAddress(), unitAddress) << second;
    }

    EXPECT_EQ (claimBoxes(), 1);
    EXPECT_TRUE (manager().XfindDeviceProxy (id)->XgetProxyOnlineStatus());
}

// After the unit moved, a host's answer stating the old address is not from it: it moves nothing
// back and explains no sender, which is asked again.
TEST_F (XPelorandUnitClaimsTest, AfterAMoveAHostStatingTheOldAddressExplainsNoSender)
{
    beat ("127.0.0.4");
    answer ("127.0.0.4", "127.0.0.4");

    stepClockUntil (*clock, 1000, offlineMs + 1000, [&] { beat ("127.0.0.4"); }, [&] { return recordAddress() == "127.0.0.4"; });

    ASSERT_EQ (recordAddress(), "127.0.0.4");
    EXPECT_EQ (claimBoxes(), 0) << "nobody was heard at the old address";

    clock->XadvanceMs (1000);
    const int before = infoRequests;
    beat ("127.0.0.3");
    EXPECT_EQ (infoRequests.load(), before + 1);
    answer ("127.0.0.3", unitAddress);
    EXPECT_EQ (recordAddress(), "127.0.0.4");
    EXPECT_EQ (logCount ("from 127.0.0.3 states " + unitAddress + ": not taken"), 1);

    clock->XadvanceMs (1000);
    beat ("127.0.0.4");
    beat ("127.0.0.3");
    EXPECT_EQ (infoRequests.load(), before + 2) << "the host's second beat is asked: nothing explained it";
}

// A conflict, then the unit falls silent at its address: the record follows the claimant within
// the offline time and one of its beats, with no second box.
TEST_F (XPelorandUnitClaimsTest, AConflictEndsWithTheRecordAtTheClaimantOnceTheUnitIsUnheard)
{
    beat ("127.0.0.3");
    answer ("127.0.0.3", "127.0.0.3");
    clock->XadvanceMs (100);
    beat (unitAddress);
    EXPECT_EQ (claimBoxes(), 1);
    EXPECT_EQ (recordAddress(), unitAddress);

    const auto silent = stepClockUntil (*clock, 100, offlineMs + 100, [&] { beat ("127.0.0.3"); },
                                        [&] { return recordAddress() == "127.0.0.3"; });

    EXPECT_EQ (recordAddress(), "127.0.0.3");
    EXPECT_LE (silent, offlineMs + 100);
    EXPECT_EQ (claimBoxes(), 1);
}

// One answer of another model from another host retires nothing while the unit is heard at its
// address, and a load on the unit ends done; the unit's own such answer replaces its proxy.
TEST_F (XPelorandUnitClaimsTest, AnotherModelFromAnotherHostRetiresNothingTheUnitsOwnReplacesItsProxy)
{
    auto proxy = manager().XfindDeviceProxy (id);
    expectProxyAndLoadKeptThrough<XPelorandDeviceProxyManager> (id, [&]
    {
        answer ("127.0.0.3", "127.0.0.3", "GENERIC_PELORAND_IO_BOX");
        clock->XadvanceMs (1000);
        beat (unitAddress);
    });
    EXPECT_EQ (claimBoxes(), 1);

    answer (unitAddress, unitAddress, "GENERIC_PELORAND_IO_BOX");
    EXPECT_TRUE (proxy->XisRetired());
    auto replaced = manager().XfindDeviceProxy (id);
    ASSERT_TRUE (replaced);
    EXPECT_EQ (dynamic_cast<XPelorandDSPDeviceProxy*> (replaced.get()), nullptr);
    pumpMessages();
    replaced->XsetDeviceOnlineStatus (false);
}

// Beats under a unit's ID from many addresses ask at most once a second for the unit; a sender
// the unit's own answer explained is asked nothing while the unit is heard.
TEST_F (XPelorandUnitClaimsTest, BeatsFromManyAddressesAskAtMostOnceASecond)
{
    struct Case { const char* name; int senders; int beatsEach; int stepMs; juce::int64 forMs; };
    const Case cases[] = {
        { "12 senders in turn, 3 beats each every 20 ms", 12, 3, 20, 4000 },
        { "100 senders in turn, a beat each every 10 ms", 100, 1, 10, 4000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int before = infoRequests;
        juce::int64 elapsed = 0;
        int beats = 0;

        while (elapsed < c.forMs)
        {
            const int sender = (beats / c.beatsEach) % c.senders;
            beat ("127.0.1." + juce::String (sender + 1));
            ++beats;
            clock->XadvanceMs (c.stepMs);
            elapsed += c.stepMs;

            if (elapsed % 1000 == 0)
                beat (unitAddress);
        }

        EXPECT_LE (infoRequests.load() - before, (int) (c.forMs / 1000) + 1);
        EXPECT_GE (infoRequests.load() - before, 1) << "a new sender is still asked";

        // The unit's own answer explains them, and the case after starts from nobody asked.
        clock->XadvanceMs (1000);
        answer (unitAddress, unitAddress);
    }

    // Explained while the unit is heard (the 64 heard last are kept): asked nothing.
    const int before = infoRequests;

    for (int second = 0; second < 5; ++second)
    {
        clock->XadvanceMs (1000);
        beat (unitAddress);

        for (int sender = 89; sender <= 100; ++sender)
            beat ("127.0.1." + juce::String (sender));
    }

    EXPECT_EQ (infoRequests.load(), before);
}
