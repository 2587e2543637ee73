/*
 * Floods the proxy managers with more units than the limit and checks who gets in, what is logged
 * and what is asked of the network. The fixture lowers the limit to three, puts a counter in place
 * of the Pelorand info request and takes over the proxy clock, so time passes only when a test
 * advances it. Managers, settings and the request hook are shared by the whole process, so
 * teardown has to undo them. The last test leaves the managers alone and follows the limit through
 * saving and loading the settings.
 */
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XIP232DeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "support/TestDefinitions.h"

#include <functional>

/** Every family's proxy manager against more made-up units than the proxy limit allows (3
    here, through the setting), driven as the family services drive them. */
class XDeviceProxyLimitTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        clock = std::make_unique<XProxyClock::XScopedManualClock>();
        XSystemSetting::C_Singleton.proxyLimit = 3;
        // The hook is static, so the one found here is kept for TearDown to put back.
        serviceRequest = XPelorandDeviceProxyManager::C_sendDeviceInfoRequest;
        // The replacement captures this fixture, so it must not outlive it. It reports success
        // without sending anything.
        XPelorandDeviceProxyManager::C_sendDeviceInfoRequest = [this] { ++infoRequests; return true; };
    }

    void TearDown() override
    {
        XPelorandDeviceProxyManager::XdeleteInstance();
        XVarnelDeviceProxyManager::XdeleteInstance();
        XBrimcastelDeviceProxyManager::XdeleteInstance();
        XIP232DeviceProxyManager::XdeleteInstance();
        XDanteDeviceProxyManager::XdeleteInstance();
        // Put back only after the managers are deleted, so nothing they do while going away
        // reaches the real request.
        XPelorandDeviceProxyManager::C_sendDeviceInfoRequest = serviceRequest;
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        XDSPProxyManager::XdeleteInstance();
        // The manual clock outlasts the managers and the pool, which are all deleted above.
        clock.reset();
        TestDefinitions::release();
        ProxyFixture::TearDown();
    }

    static XPelorandDeviceProxyManager& pelorand() { return XPelorandDeviceProxyManager::XgetInstance(); }
    static XVarnelDeviceProxyManager& varnel() { return XVarnelDeviceProxyManager::XgetInstance(); }

    static void reportPelorand (juce::uint64 id)
    {
        XPelorandDeviceID record;
        record.deviceID = id;
        record.deviceName = "Made up " + juce::String (id);
        record.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        pelorand().XDeviceInfoReceived (id, &record, false);
    }

    static void heartbeatVarnel (juce::uint64 id)
    {
        varnel().XNewDeviceHeartBeatReceived (id, "GENERIC_VARNEL_DSP", "10.0.0.5", "10.0.0.1", "255.255.255.0", false, 19150);
    }

    std::unique_ptr<XProxyClock::XScopedManualClock> clock;
    // Counts calls of the replaced hook; atomic, so a call from another thread would be counted
    // properly too.
    std::atomic<int> infoRequests { 0 };
    std::function<bool()> serviceRequest;
};

TEST_F (XDeviceProxyLimitTest, EachFamilyKeepsAtMostTheLimitAndLogsOneLinePerFloodOfRefusals)
{
    // One row per manager, so the same steps can run against interfaces that differ. The owner is
    // the exact text its log lines begin with, and the three functions each take a unit ID.
    struct Family
    {
        const char* owner;
        std::function<void (juce::uint64)> report;
        std::function<bool (juce::uint64)> has;
        std::function<void (juce::uint64)> remove;
    };

    // Dante devices are looked up by name, so the name is built from the ID and is the same in the
    // report and the lookup.
    const auto danteName = [] (juce::uint64 id) { return "dante-" + juce::String (id); };

    const Family families[] = {
        { "XPelorandDeviceProxyManager::xaddDeviceProxy", reportPelorand,
          [] (juce::uint64 id) { return (bool) pelorand().XfindDeviceProxy (id); },
          [] (juce::uint64 id) { pelorand().xremoveDeviceProxy ((juce::int64) id); } },
        { "XVarnelDeviceProxyManager::xaddDeviceProxy", heartbeatVarnel,
          [] (juce::uint64 id) { return (bool) varnel().XfindDeviceProxy (id); },
          [] (juce::uint64 id) { varnel().xremoveDeviceProxy ((juce::int64) id); } },
        { "XBrimcastelDeviceProxyManager::xaddDeviceProxy",
          [] (juce::uint64 id)
          { XBrimcastelDeviceProxyManager::XgetInstance().XNewDeviceHeartBeatReceived (id, "GENERIC_BRIMCASTEL_DSP", "10.0.0.7", "10.0.0.1",
                                                                                         "255.255.255.0", false); },
          [] (juce::uint64 id) { return (bool) XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (id); },
          [] (juce::uint64 id) { XBrimcastelDeviceProxyManager::XgetInstance().xremoveDeviceProxy ((juce::int64) id); } },
        { "XIP232DeviceProxyManager::xaddDeviceProxy",
          [] (juce::uint64 id)
          {
              XIP232DeviceID record;
              record.deviceID = id;
              record.deviceName = "Adaptor " + juce::String (id);
              XIP232DeviceProxyManager::XgetInstance().XIP232DeviceInfoReceived (id, &record, false);
          },
          [] (juce::uint64 id) { return (bool) XIP232DeviceProxyManager::XgetInstance().XgetRegistry().XfindProxy (id); },
          [] (juce::uint64 id) { XIP232DeviceProxyManager::XgetInstance().XremoveOfflineProxy (id); } },
        { "XDanteDeviceProxyManager->xaddDeviceProxy",
          [danteName] (juce::uint64 id)
          {
              // Seen by name (its identity; the end of a name nothing is known under makes no
              // proxy), then keyed by its interface's ID.
              auto& dante = XDanteDeviceProxyManager::XgetInstance();
              // The last byte is the low byte of the ID, which gives each made-up device its own
              // address: the ID ending in 0A gets 0x0a.
              const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, (juce::uint8) id };
              dante.XdeviceIdentityUpdateHandler (danteName (id), "Maker", 1, "Box", 2, "1.0");
              dante.XdeviceInterfaceUpdateHandler (danteName (id), (juce::int64) id, 1, 0, mac, 0x0a00000a);
          },
          [danteName] (juce::uint64 id) { return XDanteDeviceProxyManager::XgetInstance().XgetProxyByName (danteName (id)) != nullptr; },
          [] (juce::uint64 id) { XDanteDeviceProxyManager::XgetInstance().XremoveOfflineProxy (id); } },
    };

    for (const auto& family : families)
    {
        SCOPED_TRACE (family.owner);
        // A refusal is worded with "unit" or with "device" depending on the manager, so both are
        // counted and added up. The owner in front keeps lines of families tested earlier out of
        // the count, as the log is not cleared between them.
        const auto line = juce::String (family.owner) + ": the limit of 3 device proxies is reached: unit";
        const auto danteLine = juce::String (family.owner) + ": the limit of 3 device proxies is reached: device";
        const auto refusals = [&] { return logCount (line) + logCount (danteLine); };

        for (juce::uint64 id = 1; id <= 8; ++id)
            family.report (0x001C2A0E0000ull + id);

        // Delivers whatever the reports posted to the message queue before the proxies are looked
        // up.
        pumpMessages();

        // First come, first kept: units 1 to 3 have a proxy, 4 to 8 have none.
        for (juce::uint64 id = 1; id <= 8; ++id)
            EXPECT_EQ (family.has (0x001C2A0E0000ull + id), id <= 3) << id;

        // Reported again, the refused units are still refused, and still without a line.
        for (juce::uint64 id = 4; id <= 8; ++id)
            family.report (0x001C2A0E0000ull + id);

        // Ten refusals by now, five in each round, and a single line for them all.
        EXPECT_EQ (refusals(), 1) << logText();
        EXPECT_FALSE (family.has (0x001C2A0E0008ull));

        // A unit removed makes room for one; the next refusal is a new flood's first line.
        family.remove (0x001C2A0E0001ull);
        pumpMessages();
        // Two proxies are left after the removal, so unit 9 takes the third place and unit 0A is
        // refused, which brings the family's lines to two.
        family.report (0x001C2A0E0009ull);
        family.report (0x001C2A0E000Aull);
        pumpMessages();
        EXPECT_TRUE (family.has (0x001C2A0E0009ull));
        EXPECT_FALSE (family.has (0x001C2A0E000Aull));
        EXPECT_EQ (refusals(), 2) << logText();
    }

    // Five families with two floods each make ten lines.
    EXPECT_EQ (logCount ("is refused, and so is every further new unit until one is removed (setting DEVICE_PROXY_LIMIT)"), 10);
}

TEST_F (XDeviceProxyLimitTest, HeartbeatsOfNewUnitsBeyondTheLimitAskForNothing)
{
    for (juce::uint64 id = 1; id <= 3; ++id)
    {
        // Each manager counts its own proxies: three Varnel and three Pelorand units fit side by
        // side under a limit of three.
        heartbeatVarnel (0x001C2A0F0000ull + id);
        reportPelorand (0x001C2A100000ull + id);
    }

    // A new Varnel unit is neither made from its heartbeat nor asked for its identity.
    bool duplicate = false, newUnit = true, requestInfo = true;
    // The flags are passed by reference. newUnit and requestInfo go in as true, so finding them
    // false shows that the call cleared them.
    varnel().XDeviceHeartBeatReceived (0x001C2A0F0009ull, duplicate, newUnit, requestInfo);
    EXPECT_FALSE (duplicate);
    EXPECT_FALSE (newUnit);
    EXPECT_FALSE (requestInfo);

    // A known one still is asked.
    varnel().XDeviceHeartBeatReceived (0x001C2A0F0001ull, duplicate, newUnit, requestInfo);
    EXPECT_FALSE (newUnit);
    EXPECT_TRUE (requestInfo);

    // A new Pelorand unit's heartbeats are not counted and send no identity request.
    for (int beat = 0; beat < 4; ++beat)
        pelorand().XDeviceHeartBeatReceived (0x001C2A100009ull, 0, {});

    EXPECT_EQ (infoRequests.load(), 0);
    EXPECT_EQ (pelorand().XgetHeartbeatCount (0x001C2A100009ull), 0);
    // Four refused beats leave one line, under the name of xaddDeviceProxy although they came in
    // as heartbeats. The ID is logged as a decimal number.
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::xaddDeviceProxy: the limit of 3 device proxies is reached: unit "
                         + juce::String (0x001C2A100009ull) + " is refused"), 1);
}

TEST_F (XDeviceProxyLimitTest, PelorandHeartbeatCountsOfUnitsWithoutAProxyKeepAtMostTheLimitAndStaleOnesGiveWay)
{
    // Five made-up IDs: three are counted (and asked for once each), two are not.
    for (juce::uint64 id = 1; id <= 5; ++id)
        pelorand().XDeviceHeartBeatReceived (0x001C2A110000ull + id, 0, {});

    EXPECT_EQ (pelorand().XgetCountedUnitCount(), 3);
    EXPECT_EQ (infoRequests.load(), 3);
    EXPECT_EQ (pelorand().XgetHeartbeatCount (0x001C2A110004ull), 0);
    // Unit 4 is the first one refused, so the line names it; the last check of this test shows
    // that unit 5 added none.
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::XDeviceHeartBeatReceived: the limit of 3 heartbeat counts of units without a proxy"
                         " is reached: unit " + juce::String (0x001C2A110004ull) + " is refused"), 1);

    // A counted unit keeps counting while the counts are full.
    pelorand().XDeviceHeartBeatReceived (0x001C2A110001ull, 0, {});
    EXPECT_EQ (pelorand().XgetHeartbeatCount (0x001C2A110001ull), 2);

    // A minute later the silent ones give way to a new unit.
    clock->XadvanceMs (XPelorandDeviceProxyManager::C_heartbeatCountForgetMs);
    // The clock has moved by exactly the forget time, which is enough for all three counts to
    // lapse, unit 1's second beat included. Only the new unit is left, with a count of one.
    pelorand().XDeviceHeartBeatReceived (0x001C2A110006ull, 0, {});
    EXPECT_EQ (pelorand().XgetCountedUnitCount(), 1);
    EXPECT_EQ (pelorand().XgetHeartbeatCount (0x001C2A110006ull), 1);
    // Still the one line from before, so unit 6 was let in without a refusal.
    EXPECT_EQ (logCount ("heartbeat counts of units without a proxy is reached"), 1);
}

TEST_F (XDeviceProxyLimitTest, TheLimitIsASettingThatKeepsItsDefaultOutOfTheFile)
{
    // Undoes the limit of three from SetUp, so that the default shows.
    XSystemSetting::XsingletonInitialization();
    // Set after the reset and before the first save, so that the settings file is written to the
    // test's own folder.
    XSystemSetting::C_Singleton.appDataFolder = folder.get().getFullPathName();
    EXPECT_EQ (XProxyLimit::XgetLimit(), 1024);
    XSystemSetting::XsaveSystemXML();
    EXPECT_FALSE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("DEVICE_PROXY_LIMIT"));

    settings().proxyLimit = 5000;
    XSystemSetting::XsaveSystemXML();
    // Parsed before the settings are reset below, so the 5000 found afterwards can only have come
    // from the saved XML.
    const auto saved = juce::parseXML (XSystemSetting::XgetSettingsFile());
    ASSERT_NE (saved, nullptr);
    XSystemSetting::XsingletonInitialization();
    XSystemSetting::XloadSystemSettingXMLAttribute (saved->getChildByName ("SYSTEM_SETTINGS"));
    EXPECT_EQ (XProxyLimit::XgetLimit(), 5000);

    juce::XmlElement broken ("SYSTEM_SETTINGS");
    // Zero is not taken as a limit. The setting stood at 5000 before this load, so 1024 shows a
    // return to the default and not the earlier value being kept.
    broken.setAttribute ("DEVICE_PROXY_LIMIT", "0");
    XSystemSetting::XloadSystemSettingXMLAttribute (&broken);
    EXPECT_EQ (XProxyLimit::XgetLimit(), 1024);
}
