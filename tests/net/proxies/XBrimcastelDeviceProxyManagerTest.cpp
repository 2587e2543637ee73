#include "ids/XBrimcastelDeviceID.h"
#include "net/XCertificatePinStore.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "support/TestDefinitions.h"

#include <vector>

/** The owner of the Brimcastel proxies, driven as the family service drives it (no service
    runs: the proxies' commands find no unit and end at once). */
class XBrimcastelDeviceProxyManagerTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 0;
        log.tag = [] (XBaseProxy* p)
        {
            auto* device = dynamic_cast<XDeviceProxy*> (p);
            auto record = device != nullptr ? device->XgetDeviceIDSnapshot() : nullptr;
            return record != nullptr ? record->deviceModelName : juce::String ("?");
        };
        manager().XgetRegistry().XaddAddListener (&log);
        manager().XgetRegistry().XaddRemoveListener (&log);
    }

    void TearDown() override
    {
        XBrimcastelDeviceProxyManager::XdeleteInstance();
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 5000;
        TestDefinitions::release();
        ProxyFixture::TearDown();
    }

    XBrimcastelDeviceProxyManager& manager() { return XBrimcastelDeviceProxyManager::XgetInstance(); }

    static std::unique_ptr<XBrimcastelDeviceID> unit (juce::uint64 id, const juce::String& name, const juce::String& model = "GENERIC_BRIMCASTEL_DSP")
    {
        auto r = std::make_unique<XBrimcastelDeviceID>();
        r->deviceID = id;
        r->deviceName = name;
        r->deviceModelName = model;
        return r;
    }

    bool known (juce::uint64 id)
    {
        bool isKnown = false;
        manager().XDeviceHeartBeatReceived (id, isKnown);
        return isKnown;
    }

    ProxyListenerLog log;
};

TEST_F (XBrimcastelDeviceProxyManagerTest, HeartbeatsOfNewUnitsMakeOfflineProxiesWithTheirAddresses)
{
    EXPECT_FALSE (known (0x001C2A0E0101ull));
    manager().XNewDeviceHeartBeatReceived (0x001C2A0E0101ull, "", "10.0.0.5", "10.0.0.1", "255.255.255.0", false);
    EXPECT_FALSE (known (0x001C2A0E0101ull));   // an empty model makes nothing

    manager().XNewDeviceHeartBeatReceived (0x001C2A0E0102ull, "NO_SUCH_MODEL", "10.0.0.5", "10.0.0.1", "255.255.255.0", false);
    EXPECT_FALSE (known (0x001C2A0E0102ull));
    EXPECT_EQ (logCount ("Unknown device model proxy object NOT created! Device Name=\"\" device Model \"NO_SUCH_MODEL\""), 1);

    manager().XNewDeviceHeartBeatReceived (0x001C2A0E0103ull, "GENERIC_BRIMCASTEL_DSP", "10.0.0.5", "10.0.0.1", "255.255.0.0", true);
    EXPECT_TRUE (known (0x001C2A0E0103ull));
    auto proxy = manager().XfindDeviceProxy (0x001C2A0E0103ull);
    ASSERT_NE (dynamic_cast<XBrimcastelDSPDeviceProxy*> (proxy.get()), nullptr);
    auto record = proxy->XgetDeviceIDSnapshot();
    EXPECT_EQ (record->deviceIPString, "10.0.0.5");
    EXPECT_EQ (record->deviceBroadcastString, "10.0.255.255");
    EXPECT_EQ (record->dhcpEnabled, 1);
    const unsigned char mac[6] = { 0x00, 0x1C, 0x2A, 0x0E, 0x01, 0x03 };
    EXPECT_EQ (std::memcmp (record->deviceMac, mac, 6), 0);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());

    // A mask that does not read keeps the default mask.
    manager().XNewDeviceHeartBeatReceived (0x001C2A0E0104ull, "GENERIC_BRIMCASTEL_DSP", "10.0.0.6", "10.0.0.1", "255.0.x", false);
    XDeviceID defaults;
    EXPECT_EQ (std::memcmp (manager().XfindDeviceProxy (0x001C2A0E0104ull)->XgetDeviceIDSnapshot()->deviceSubnetMask, defaults.deviceSubnetMask, 4), 0);
}

TEST_F (XBrimcastelDeviceProxyManagerTest, ReportsUpdateKnownUnitsAndReplaceAUnitThatChangedModelOnlyFromAPinnedHost)
{
    // An online proxy of an older model the unit had.
    const juce::uint64 id = 0x001C2A0E0201ull;
    auto* old = new XBrimcastelDSPDeviceProxy (unit (id, "Rack", "OLD_BRIMCASTEL").release());
    manager().XgetRegistry().XputProxy (id, old);
    manager().XgetRegistry().XnameProxy ("Rack", old);
    old->XsetDeviceOnlineStatus (true);

    // No certificate vouches for the host (a unit announced at two hosts pins none): its report
    // of another model is ignored, and the proxy stays as it is.
    auto record = unit (id, "Rack");
    manager().XDeviceInfoReceived (id, record.get(), true);
    pumpMessages (50);
    EXPECT_TRUE (log.lines.isEmpty());
    EXPECT_EQ (manager().XfindDeviceProxy (id).get(), old);
    EXPECT_EQ (old->XgetDeviceIDSnapshot()->deviceModelName, "OLD_BRIMCASTEL");
    EXPECT_TRUE (old->XgetProxyOnlineStatus());
    EXPECT_EQ (logCount ("from a host no pinned certificate vouches for; ignored"), 1);

    // From the host holding the unit's pinned certificate it replaces the proxy, which is taken
    // offline first.
    ASSERT_EQ (XCertificatePinStore::XcheckAndPin (id, juce::String::repeatedString ("ab", 32)), XCertificatePinStore::Result::pinnedNow);
    manager().XDeviceInfoReceived (id, record.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 2; }));
    EXPECT_EQ (log.lines, juce::StringArray ({ "removed OLD_BRIMCASTEL", "added GENERIC_BRIMCASTEL_DSP" }));
    auto proxy = manager().XfindDeviceProxy (id);
    ASSERT_TRUE (proxy);
    EXPECT_EQ (manager().XfindDeviceProxyByName ("Rack").get(), proxy.get());
    EXPECT_EQ (log.removed[0], old);

    // The same model updates the record of the proxy there is.
    auto renamed = unit (id, "Rack 2");
    manager().XDeviceInfoReceived (id, renamed.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 3; }));
    EXPECT_EQ (log.lines[2], "updated GENERIC_BRIMCASTEL_DSP");
    EXPECT_EQ (manager().XfindDeviceProxy (id).get(), proxy.get());
    EXPECT_EQ (proxy->XgetDeviceName(), "Rack 2");

    // Online counts and status flags reach the proxy; unknown IDs change nothing. A unit back
    // from offline counts once its identity has answered.
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));
    manager().XupdateDeviceStatus (id, 0x80);
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->statusFlags, 0x80u);
    manager().XupdateDeviceStatus (0x001C2A0E02FFull, 0x80);
    manager().XupdateDeviceOnlineCount (0x001C2A0E02FFull);
    proxy->XsetDeviceOnlineStatus (false);
    manager().XupdateDeviceOnlineCount (id);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    manager().XDeviceInfoReceived (id, renamed.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); }));
    manager().XupdateDeviceOnlineCount (id);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    proxy->XsetDeviceOnlineStatus (false);
    XCertificatePinStore::XforgetCertificate (id);
}

TEST_F (XBrimcastelDeviceProxyManagerTest, DuplicateNamesAndIDsAndRemovals)
{
    auto first = unit (0x001C2A0E0301ull, "Stage");
    auto twin = unit (0x001C2A0E0302ull, "Stage");
    manager().XDeviceInfoReceived (first->deviceID, first.get(), false);
    manager().XDeviceInfoReceived (twin->deviceID, twin.get(), false);
    EXPECT_EQ (logCount ("XBrimcastelDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device Name\"" + juce::String (twin->deviceID) + "\""), 1);
    EXPECT_EQ (manager().XfindDeviceProxyByName ("Stage")->XgetDeviceIDNumber(), twin->deviceID);
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 2);

    manager().xremoveDeviceProxy ((juce::int64) twin->deviceID);
    EXPECT_FALSE (manager().XfindDeviceProxyByName ("Stage"));
    EXPECT_FALSE (known (twin->deviceID));
    manager().xremoveDeviceProxy (0x001C2A0E03FFll);
    EXPECT_EQ (logCount ("Cannot find Brimcastel Device Proxy to delete"), 1);
    ASSERT_TRUE (pumpUntil ([&] { return log.removed.size() == 1; }));
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 1);
}

TEST_F (XBrimcastelDeviceProxyManagerTest, IdentityReportsOfOneUnitRacingOnTwoThreadsMakeOneProxy)
{
    constexpr int units = 60;
    std::vector<std::unique_ptr<XBrimcastelDeviceID>> replies[2];

    for (auto& thread : replies)
        for (int i = 0; i < units; ++i)
            thread.push_back (unit (0x001C2A0E0900ull + (juce::uint64) i, "Racer " + juce::String (i)));

    reportOnTwoThreadsAtOnce (units, [&] (int i, int thread)
    {
        auto& record = *replies[thread][(size_t) i];
        manager().XDeviceInfoReceived (record.deviceID, &record, false);
    });

    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() >= 2 * units; }));
    pumpMessages (50);
    EXPECT_EQ (logCount ("try to add in duplicate device"), 0);
    expectOneProxyPerRacedUnit (manager(), log, 0x001C2A0E0900ull, units);
}

TEST_F (XBrimcastelDeviceProxyManagerTest, ANewUnitsSecondHeartbeatLeavesTheProxyMadeMeanwhileAsItsIdentityLeftIt)
{
    // As for the Varnel family: two heartbeats of a new unit on two service threads, the proxy the
    // first made already filled in by the identity reply and online when the second goes on.
    const auto id = 0x001C2A0E0501ull;
    manager().XNewDeviceHeartBeatReceived (id, "GENERIC_BRIMCASTEL_DSP", "10.0.0.7", "10.0.0.1", "255.255.255.0", false);
    auto proxy = manager().XfindDeviceProxy (id);
    ASSERT_TRUE (proxy);

    auto identity = unit (id, "Rack");
    manager().XDeviceInfoReceived (id, identity.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 2 && proxy->XgetProxyOnlineStatus(); }));

    manager().XNewDeviceHeartBeatReceived (id, "GENERIC_BRIMCASTEL_DSP", "10.0.0.7", "10.0.0.1", "255.255.255.0", false);
    pumpMessages();

    EXPECT_EQ (manager().XfindDeviceProxy (id).get(), proxy.get());
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->deviceName, "Rack");
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (log.lines.size(), 2);
    proxy->XsetDeviceOnlineStatus (false);
}
