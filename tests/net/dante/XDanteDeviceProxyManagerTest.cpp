#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/QueltoBaseProxy.h"

#include <thread>

/** The proxies the physical-device layer is told of: one line per call. Removals also note
    whether the proxy was still whole when the listener was called. */
class RecordingProxyListener : public XProxyListener
{
public:
    void XproxyAddedHandler (XBaseProxy* proxy) override { lines.push_back ("added " + nameOf (proxy)); }
    void XproxyRemovedHandler (XBaseProxy* proxy) override { lines.push_back ("removed " + nameOf (proxy)); }
    void XproxyUpdatedHandler (XBaseProxy* proxy) override { lines.push_back ("updated " + nameOf (proxy)); }

    static std::string nameOf (XBaseProxy* proxy)
    {
        auto* dante = dynamic_cast<XDanteDeviceProxy*> (proxy);
        return dante != nullptr ? dante->XgetDeviceName().toStdString() : std::string ("?");
    }

    std::vector<std::string> lines;
};

/** The manager fed the hub's reports directly on the message thread. */
class XDanteDeviceProxyManagerTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        manager = &XDanteDeviceProxyManager::XgetInstance();
        manager->XaddProxyAddedListener (&listener);
        manager->XaddProxyRemovedListener (&listener);
    }

    void TearDown() override
    {
        XDanteDeviceProxyManager::XdeleteInstance();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        NetFixture::TearDown();
    }

    void identity (const char* name) { manager->XdeviceIdentityUpdateHandler (name, "Maker", 1, "Box", 2, "1.0.0"); }
    void counts (const char* name) { manager->XdeviceNumberOfDanteIOUpdateHandler (name, 8, 4); }

    void interface (const char* name, juce::int64 id, int n = 0)
    {
        const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, (juce::uint8) id };
        manager->XdeviceInterfaceUpdateHandler (name, id, 1, n, mac, 0x0a00000a);
    }

    static constexpr juce::int64 C_placeholder = 281474976710656ll;

    XDanteDeviceProxyManager* manager = nullptr;
    RecordingProxyListener listener;
};

TEST_F (XDanteDeviceProxyManagerTest, AFirstOnlineReportMakesAProxyUnderItsNameOnly)
{
    manager->XdeviceOnlineStatusUpdateHandler ("amp", true);
    auto* proxy = manager->XgetProxyByName ("amp");
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (proxy->XgetDeviceIDNumber(), (juce::uint64) C_placeholder);
    EXPECT_EQ (proxy->objectID, 300006);
    EXPECT_EQ (proxy->viewObjectID, 9999999);
    EXPECT_EQ (manager->XgetProxyByDeviceID (C_placeholder), nullptr) << "a placeholder is never keyed";
    EXPECT_TRUE (listener.lines.empty());
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);

    // Offline: ready status 0.
    manager->XdeviceOnlineStatusUpdateHandler ("amp", false);
    EXPECT_EQ (proxy->XgetReadyStatus(), 0);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());

    // Reports that cannot make a proxy: logged or ignored.
    counts ("ghost");
    manager->XdeviceDanteReceiveChannelNameChangedHandler ("ghost", 1, "x");
    manager->XdeviceVersionUpdateHandler ("ghost", "m", "1", "2", 0);
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxyManager->XdeviceNumberOfDanteIOUpdateHandler: Cannot find device Proxy: ghost"));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxyManager->XdeviceDanteReceiveChannelNameChangedHandler: Cannot find device Proxy: ghost"));
    EXPECT_EQ (manager->XgetProxyByName ("ghost"), nullptr);
}

TEST_F (XDanteDeviceProxyManagerTest, IdentityCountsAndTheRealIDAnnounceTheProxyOnce)
{
    identity ("amp");
    counts ("amp");
    auto* proxy = manager->XgetProxyByName ("amp");
    ASSERT_NE (proxy, nullptr);
    EXPECT_TRUE (proxy->identityReceived && proxy->ioCountsReceived);
    EXPECT_TRUE (listener.lines.empty()) << "a placeholder ID cannot announce";

    interface ("amp", 0x56);
    EXPECT_EQ (listener.lines, (std::vector<std::string> { "added amp" }));
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x56), proxy);
    EXPECT_EQ (proxy->XgetDeviceIDNumber(), 0x56u);

    // The same report again changes nothing; the placeholder is free for the next proxy.
    interface ("amp", 0x56);
    counts ("amp");
    EXPECT_EQ (listener.lines.size(), 1u);
    manager->XdeviceOnlineStatusUpdateHandler ("mixer", true);
    EXPECT_EQ (manager->XgetProxyByName ("mixer")->XgetDeviceIDNumber(), (juce::uint64) C_placeholder);

    // Counts tell "u" and store inputs and outputs.
    EXPECT_EQ (proxy->XgetDanteNumOfInput(), 8);
    EXPECT_EQ (proxy->XgetDanteNumOfOutput(), 4);
}

TEST_F (XDanteDeviceProxyManagerTest, ADeviceReportingMoreChannelsThanAreKeptCountsTheChannelsKept)
{
    // The unit, its block, the channel tab and the Dante view read the counts from the record.
    identity ("huge");
    manager->XdeviceNumberOfDanteIOUpdateHandler ("huge", 65535, 2000);
    auto* proxy = manager->XgetProxyByName ("huge");
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (proxy->XgetDanteNumOfInput(), 1024);
    EXPECT_EQ (proxy->XgetDanteNumOfOutput(), 1024);
    EXPECT_EQ (proxy->receiveChannelNames.size(), 1024);
    EXPECT_EQ (proxy->transmitChannelLabels.size(), 1024);
    EXPECT_EQ (proxy->channelPendingChanges.size(), 1024);

    // Fewer again: as many as reported.
    manager->XdeviceNumberOfDanteIOUpdateHandler ("huge", 64, 512);
    EXPECT_EQ (proxy->XgetDanteNumOfInput(), 64);
    EXPECT_EQ (proxy->XgetDanteNumOfOutput(), 512);
    EXPECT_EQ (proxy->transmitChannelLabels.size(), 512);
}

TEST_F (XDanteDeviceProxyManagerTest, AnIDKnownUnderAnotherNameRenamesItsProxy)
{
    identity ("amp");
    counts ("amp");
    interface ("amp", 0x56);
    auto* proxy = manager->XgetProxyByName ("amp");

    interface ("amp-2", 0x56);
    EXPECT_EQ (manager->XgetProxyByName ("amp-2"), proxy);
    EXPECT_EQ (manager->XgetProxyByName ("amp"), nullptr);
    EXPECT_EQ (proxy->XgetDeviceName(), "amp-2");

    EXPECT_TRUE (std::find (listener.lines.begin(), listener.lines.end(), "added amp") != listener.lines.end());

    // Found under both, by name and by ID (another proxy): the name's proxy takes the report,
    // nothing is renamed or keyed again.
    manager->XdeviceOnlineStatusUpdateHandler ("stage", false);
    auto* stage = manager->XgetProxyByName ("stage");
    const auto stageID = stage->XgetDeviceIDNumber();
    manager->XdeviceInterfaceOnlineStatusUpdateHandler ("stage", 0x56, 0, false, 0);
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x56), proxy);
    EXPECT_EQ (stage->XgetDeviceIDNumber(), stageID);
    EXPECT_EQ (proxy->XgetDeviceName(), "amp-2");
}

TEST_F (XDanteDeviceProxyManagerTest, OneRealIDUnderTwoNamesKeepsTheNewerProxyAndEachIsDeletedOnce)
{
    identity ("amp");
    interface ("amp", 0x56);
    auto* amp = manager->XgetProxyByName ("amp");

    // A real ID replaced by another real ID: the old entry goes, the proxy is reachable once.
    interface ("amp", 0x77);
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x77), amp);
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x56), nullptr);

    // A second proxy that carries the same real ID (as a record replayed from a file may):
    // the ID map takes the newer one, the older stays under its name.
    identity ("twin");
    auto* twin = manager->XgetProxyByName ("twin");
    twin->XsetDeviceID (0x77);
    counts ("twin");
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxyManager->xaddDeviceProxy: try to add in duplicate device ID \"119\" device Name \"twin\""));
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x77), twin);
    EXPECT_EQ (manager->XgetProxyByName ("amp"), amp);

    // Removal takes the newer one; the manager's end deletes the older once (the sanitizer
    // would see a second deletion or a leak).
    EXPECT_TRUE (manager->XremoveOfflineProxy (0x77));
    EXPECT_EQ (manager->XgetProxyByName ("twin"), nullptr);
    EXPECT_EQ (manager->XgetProxyByName ("amp"), amp);
}

TEST_F (XDanteDeviceProxyManagerTest, OnlyAnOfflineProxyIsRemovedAndItsListenersHearItFirst)
{
    identity ("amp");
    counts ("amp");
    interface ("amp", 0x56);
    manager->XdeviceInterfaceOnlineStatusUpdateHandler ("amp", 0x56, 0, true, 1000);
    auto* proxy = manager->XgetProxyByName ("amp");
    ASSERT_TRUE (proxy->XgetProxyOnlineStatus());

    EXPECT_FALSE (manager->XremoveOfflineProxy (0x56));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:86"));
    EXPECT_FALSE (manager->XremoveOfflineProxy (0x99));
    EXPECT_TRUE (logText().contains ("XDanteDeviceProxyManager::XremoveOfflineProxy: Device Not found! Device ID:153"));

    manager->XdeviceOnlineStatusUpdateHandler ("amp", false);
    listener.lines.clear();
    EXPECT_TRUE (manager->XremoveOfflineProxy (0x56));
    EXPECT_EQ (listener.lines, (std::vector<std::string> { "removed amp" })) << "told while the proxy was whole";
    EXPECT_EQ (manager->XgetProxyByName ("amp"), nullptr);
}

TEST_F (XDanteDeviceProxyManagerTest, ACachedDeviceIsAnnouncedOfflineBeforeTheNetworkReportsIt)
{
    // The start-up replay of a device list entry.
    identity ("amp");
    counts ("amp");
    interface ("amp", 0x56);
    manager->XdeviceInterfaceOnlineStatusUpdateHandler ("amp", 0x56, 0, false, 0);
    EXPECT_EQ (listener.lines, (std::vector<std::string> { "added amp" }));
    EXPECT_FALSE (manager->XgetProxyByDeviceID (0x56)->XgetProxyOnlineStatus());

    // A device ID of 0 is a real ID like any other.
    identity ("zero");
    counts ("zero");
    interface ("zero", 0);
    EXPECT_NE (manager->XgetProxyByDeviceID (0), nullptr);
}

TEST_F (XDanteDeviceProxyManagerTest, ReportsFromAnotherThreadAreAppliedOnTheMessageThreadInOrder)
{
    std::thread worker ([this]
    {
        identity ("amp");
        counts ("amp");
        interface ("amp", 0x56);
        manager->XdeviceDanteReceiveChannelNameChangedHandler ("amp", 1, "In");
    });
    worker.join();
    EXPECT_EQ (manager->XgetProxyByName ("amp"), nullptr) << "nothing applied off the message thread";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* proxy = manager->XgetProxyByName ("amp");
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (listener.lines, (std::vector<std::string> { "added amp" }));
    EXPECT_EQ (proxy->receiveChannelNames[1], "In");
}
