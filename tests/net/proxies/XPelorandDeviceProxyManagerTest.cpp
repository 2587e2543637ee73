#include "definitions/XDefinitionLibraryManager.h"
#include "ids/XPelorandDeviceID.h"
#include "model/core/XObjectFactory.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"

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
