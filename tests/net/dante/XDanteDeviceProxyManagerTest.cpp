#include "net/dante/DanteIntegrationSupport.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDanteDevice.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/QueltoBaseProxy.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLiteral.h"
#include "support/TestDefinitions.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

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
    TestMessageBoxes boxes;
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

    // Found under both, by name (a placeholder) and by ID: the ID's proxy takes the name and
    // what the placeholder gathered, and the placeholder goes.
    manager->XdeviceOnlineStatusUpdateHandler ("stage", true);
    ASSERT_NE (manager->XgetProxyByName ("stage"), proxy);
    manager->XdeviceInterfaceOnlineStatusUpdateHandler ("stage", 0x56, 0, true, 1000);
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x56), proxy);
    EXPECT_EQ (manager->XgetProxyByName ("stage"), proxy);
    EXPECT_EQ (manager->XgetProxyByName ("amp-2"), nullptr);
    EXPECT_EQ (proxy->XgetDeviceName(), "stage");
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
}

TEST_F (XDanteDeviceProxyManagerTest, OneRealIDUnderTwoNamesKeepsTheNewerProxyAndEachIsDeletedOnce)
{
    identity ("amp");
    interface ("amp", 0x56);
    auto* amp = manager->XgetProxyByName ("amp");

    // A real ID is never replaced by another: the other gets a proxy of its own, by its ID.
    interface ("amp", 0x77);
    EXPECT_EQ (manager->XgetProxyByDeviceID (0x56), amp);
    auto* other = manager->XgetProxyByDeviceID (0x77);
    ASSERT_NE (other, nullptr);
    EXPECT_NE (other, amp);
    EXPECT_EQ (manager->XgetProxyByName ("amp"), amp);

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

//==============================================================================
/** The manager as the program runs it: the physical-device layer listening, and a project's Dante
    device mapped to the unit of "amp", ID 5, which the network reported. Each case starts over. */
class XDanteDeviceReportsTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
    }

    void TearDown() override
    {
        end();
        TestDefinitions::release();
        NetFixture::TearDown();
    }

    /** "amp" known under ID 5, online or not, its unit mapped to a project device. */
    void begin (bool online)
    {
        end();
        manager = &XDanteDeviceProxyManager::XgetInstance();
        units = XPhysicalDeviceManager::XgetInstance();
        units->XsetDeviceListSwitch (false);
        manager->XaddProxyAddedListener (units);
        manager->XaddProxyRemovedListener (units);
        manager->XaddProxyRemovedListener (&removed);
        removed.lines.clear();
        identity ("amp");
        counts ("amp");
        interface ("amp", 5);
        link ("amp", 5, online);
        known = manager->XgetProxyByDeviceID (5);
        ASSERT_NE (known, nullptr);
        ASSERT_NE (units->XgetDevice (5), nullptr);
        block = mappedBlock (5);
        ASSERT_NE (block, nullptr);
        ASSERT_EQ (block->XisOnline(), online);
        boxes.requests.clear();
    }

    void end()
    {
        blocks.clear();
        block = nullptr;

        if (XPhysicalDeviceManager::XgetInstanceIfExists() != nullptr)
            XPhysicalDeviceManager::XdeleteInstance();

        XDanteDeviceProxyManager::XdeleteInstance();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        manager = nullptr;
        units = nullptr;
        known = nullptr;
    }

    /** A project device mapped to the unit of the ID, or null. */
    XDanteDevice* mappedBlock (juce::uint64 id)
    {
        auto made = XObjectFactory::XcreateOwned<XDanteDevice> (701002, nullptr);

        if (made == nullptr || ! made->XmapPhysicalDevice ((juce::int64) id))
            return nullptr;

        blocks.add (made.release());
        return blocks.getLast();
    }

    void identity (const char* name, const char* model = "Box") { manager->XdeviceIdentityUpdateHandler (name, "Maker", 1, model, 2, "1.0.0"); }
    void counts (const char* name) { manager->XdeviceNumberOfDanteIOUpdateHandler (name, 8, 4); }
    void online (const char* name, bool on) { manager->XdeviceOnlineStatusUpdateHandler (name, on); }
    void link (const char* name, juce::int64 id, bool on) { manager->XdeviceInterfaceOnlineStatusUpdateHandler (name, id, 0, on, on ? 1000u : 0u); }

    void interface (const char* name, juce::int64 id)
    {
        const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, (juce::uint8) id };
        manager->XdeviceInterfaceUpdateHandler (name, id, 1, 0, mac, 0x0a00000a);
    }

    int keyedProxies() const
    {
        int count = 0;
        manager->XforEachKeyedProxy ([&count] (juce::int64, XDanteDeviceProxy&) { ++count; });
        return count;
    }

    XDanteDeviceProxyManager* manager = nullptr;
    XPhysicalDeviceManager* units = nullptr;
    XDanteDeviceProxy* known = nullptr;
    XDanteDevice* block = nullptr;
    juce::OwnedArray<XDanteDevice> blocks;
    RecordingProxyListener removed;
    TestMessageBoxes boxes;
};

TEST_F (XDanteDeviceReportsTest, ADeviceRenamedElsewhereKeepsItsOneProxyWhateverOrderItsReportsComeIn)
{
    struct Order
    {
        const char* what;
        std::vector<std::function<void()>> reports;
        bool placeholderMapped = false;   // a second project device maps the placeholder's unit before the real ID comes
    };

    const auto byInterface = [this] { interface ("amp-stage", 5); };
    const auto byLink = [this] { link ("amp-stage", 5, true); };
    const auto byIdentity = [this] { identity ("amp-stage"); };
    const auto byCounts = [this] { counts ("amp-stage"); };
    const auto byOnline = [this] { online ("amp-stage", true); };

    const std::vector<Order> orders {
        { "interface first", { byInterface, byLink, byIdentity, byCounts, byOnline } },
        { "identity first", { byIdentity, byInterface, byLink, byCounts, byOnline } },
        { "online first", { byOnline, byIdentity, byInterface, byLink, byCounts } },
        { "interface-online first", { byLink, byInterface, byIdentity, byCounts, byOnline } },
        { "identity, counts and online first", { byIdentity, byCounts, byOnline, byInterface, byLink }, true },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.what);
        begin (true);
        ASSERT_FALSE (HasFatalFailure());
        auto* amp = known;

        // Renamed elsewhere: the device's record under its old name goes, it is reported offline.
        online ("amp", false);
        ASSERT_FALSE (block->XisOnline());
        XDanteDevice* second = nullptr;

        for (size_t i = 0; i < order.reports.size(); ++i)
        {
            order.reports[i]();

            // Its reports so far made a placeholder, which was announced: a project device maps it.
            if (order.placeholderMapped && i == 2)
            {
                auto* placeholder = manager->XgetProxyByName ("amp-stage");
                ASSERT_NE (placeholder, nullptr);
                ASSERT_NE (placeholder, amp);
                second = mappedBlock (placeholder->XgetDeviceIDNumber());
                ASSERT_NE (second, nullptr);
            }
        }

        drainMessageQueue();

        // One proxy: ID 5, the new name, online; the placeholder's ID is free again.
        EXPECT_EQ (manager->XgetProxyByName ("amp-stage"), amp);
        EXPECT_EQ (manager->XgetProxyByDeviceID (5), amp);
        EXPECT_EQ (manager->XgetProxyByName ("amp"), nullptr);
        EXPECT_EQ (keyedProxies(), 1);
        EXPECT_EQ (amp->XgetDeviceName(), "amp-stage");
        EXPECT_EQ (amp->XgetDeviceIDNumber(), 5u);
        EXPECT_TRUE (amp->XgetProxyOnlineStatus());
        EXPECT_TRUE (amp->identityReceived && amp->ioCountsReceived);
        EXPECT_EQ (amp->XgetDanteNumOfInput(), 8);

        // The project's unit is online under the new name, and so is each device mapped to it.
        auto* unit = units->XgetDevice (5);
        ASSERT_NE (unit, nullptr);
        EXPECT_TRUE (unit->XisUnitOnline());
        EXPECT_EQ (unit->name, "amp-stage");
        EXPECT_EQ (block->mappedUnit, unit);
        EXPECT_TRUE (block->XisOnline());

        if (second != nullptr)
        {
            EXPECT_EQ (second->mappedUnit, unit) << "the device mapped to the placeholder follows its device";
            EXPECT_EQ (second->mappedDeviceID, 5);
            EXPECT_TRUE (second->XisOnline());
            EXPECT_EQ (removed.lines, (std::vector<std::string> { "removed amp-stage" })) << "the placeholder was announced, so its going is told";
        }
        else
        {
            EXPECT_TRUE (removed.lines.empty()) << ::testing::PrintToString (removed.lines);
        }

        online ("probe", true);
        EXPECT_EQ (manager->XgetProxyByName ("probe")->XgetDeviceIDNumber(), 0x1000000000000ull) << "the placeholder's ID was released";
    }
}

TEST_F (XDanteDeviceReportsTest, ASecondDeviceOfAKnownNameNeverTakesTheKnownDevicesIDAndTheUserIsToldOnce)
{
    struct Row
    {
        const char* what;
        bool knownOnline;
    };

    for (const auto& row : { Row { "two live devices", true }, Row { "the known one cached, offline", false } })
    {
        SCOPED_TRACE (row.what);
        begin (row.knownOnline);
        ASSERT_FALSE (HasFatalFailure());
        auto* amp = known;

        // A stranger of the same name: its ID, then its other reports, then its ID again.
        interface ("amp", 6);
        link ("amp", 6, true);
        identity ("amp", "Stranger");
        counts ("amp");
        online ("amp", true);
        interface ("amp", 6);
        link ("amp", 6, true);
        drainMessageQueue();

        // The known proxy keeps its ID, its mapping and its state.
        EXPECT_EQ (amp->XgetDeviceIDNumber(), 5u);
        EXPECT_EQ (manager->XgetProxyByDeviceID (5), amp);
        EXPECT_EQ (manager->XgetProxyByName ("amp"), amp) << "the name stays with the known proxy";
        EXPECT_EQ (amp->XgetProxyOnlineStatus(), row.knownOnline);
        EXPECT_EQ (block->mappedUnit, units->XgetDevice (5));
        EXPECT_EQ (block->XisOnline(), row.knownOnline);

        {
            const auto record = amp->XgetDeviceIDSnapshot();
            EXPECT_EQ (dynamic_cast<XDanteDeviceID*> (record.get())->danteProductType, "Box");
        }

        // The newcomer has a proxy of its own, found by its ID, unmapped.
        auto* stranger = manager->XgetProxyByDeviceID (6);
        ASSERT_NE (stranger, nullptr);
        EXPECT_NE (stranger, amp);
        EXPECT_EQ (stranger->XgetDeviceName(), "amp");
        EXPECT_TRUE (stranger->XgetProxyOnlineStatus());
        EXPECT_EQ (keyedProxies(), 2);

        {
            const auto record = stranger->XgetDeviceIDSnapshot();
            EXPECT_EQ (dynamic_cast<XDanteDeviceID*> (record.get())->danteProductType, "Stranger");
        }

        auto* strangerUnit = units->XgetDevice (6);
        ASSERT_NE (strangerUnit, nullptr);
        EXPECT_NE (block->mappedUnit, strangerUnit);

        // Told once, naming both IDs.
        ASSERT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, XLiteral::XformatLiteral (XMessageRow::danteNamesakeDevices, { "amp", "5", "6" }));
        EXPECT_TRUE (boxes.requests[0].message.contains ("ID 5") && boxes.requests[0].message.contains ("ID 6"));

        // The stranger's record goes: the known proxy is untouched, the stranger goes offline.
        online ("amp", false);
        EXPECT_FALSE (stranger->XgetProxyOnlineStatus());
        EXPECT_EQ (amp->XgetProxyOnlineStatus(), row.knownOnline);
    }
}
