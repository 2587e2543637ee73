#include "net/dante/DanteIntegrationSupport.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectFile.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/QueltoBaseProxy.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLiteral.h"
#include "services/XMonotonicClock.h"
#include "services/XSystemSetting.h"
#include "support/TestDefinitions.h"
#include "support/TestFolders.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <optional>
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
    twin->XsetProxyOnlineStatus (true);   // online, the name's reports are its own
    counts ("twin");
    twin->XsetProxyOnlineStatus (false);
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

    /** "amp" known under ID 5, online or not (cached: as the start-up replay brings it back),
        its unit mapped to a project device. */
    void begin (bool online)
    {
        fresh();
        known = addKnown ("amp", 5, "Box", 8, 4, online);
        ASSERT_NE (known, nullptr);
        ASSERT_NE (units->XgetDevice (5), nullptr);
        block = mappedBlock (5);
        ASSERT_NE (block, nullptr);
        ASSERT_EQ (block->XisOnline(), online);
        boxes.requests.clear();
    }

    /** New managers, the physical-device layer listening. */
    void fresh()
    {
        end();
        manager = &XDanteDeviceProxyManager::XgetInstance();
        units = XPhysicalDeviceManager::XgetInstance();
        units->XsetDeviceListSwitch (false);
        manager->XaddProxyAddedListener (units);
        manager->XaddProxyRemovedListener (units);
        manager->XaddProxyRemovedListener (&removed);
        removed.lines.clear();
    }

    /** A device the manager knows: live, as the network reported it, or cached, as the start-up
        replay of the device list brings it back (identity, counts, interface, its link down). */
    XDanteDeviceProxy* addKnown (const char* name, juce::int64 id, const char* model, int inputs, int outputs, bool online)
    {
        std::optional<XDanteDeviceProxyManager::XCachedReplay> replay;

        if (! online)
            replay.emplace (*manager);

        identity (name, model);
        manager->XdeviceNumberOfDanteIOUpdateHandler (name, inputs, outputs);
        interface (name, id);
        link (name, id, online);
        return manager->XgetProxyByDeviceID (id);
    }

    void end()
    {
        blocks.clear();
        project.reset();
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

    /** Puts the manager's clock in the test's hands until the test ends. */
    void useManualClock() { clock = std::make_unique<XMonotonicClock::XScopedManualClock>(); }

    /** The manager's timer after the clock moved on by ms (the whole wait of a notice by default). */
    void timerAfter (juce::int64 ms = XDanteDeviceProxyManager::C_tellAfterMs)
    {
        clock->XadvanceMs (ms);
        manager->XtimerCallback();
        drainMessageQueue();
    }

    std::unique_ptr<XMonotonicClock::XScopedManualClock> clock;
    XDanteDeviceProxyManager* manager = nullptr;
    XPhysicalDeviceManager* units = nullptr;
    XDanteDeviceProxy* known = nullptr;
    XDanteDevice* block = nullptr;
    juce::OwnedArray<XDanteDevice> blocks;
    std::unique_ptr<XProjectContainer> project;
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

    useManualClock();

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
        EXPECT_EQ (amp->XgetProxyOnlineStatus(), row.knownOnline);
        EXPECT_EQ (block->mappedUnit, units->XgetDevice (5));
        EXPECT_EQ (block->XisOnline(), row.knownOnline);

        {
            const auto record = amp->XgetDeviceIDSnapshot();
            EXPECT_EQ (dynamic_cast<XDanteDeviceID*> (record.get())->danteProductType, "Box");
            EXPECT_EQ (record->deviceName, "amp");
        }

        // The newcomer has a proxy of its own, found by its ID, unmapped.
        auto* stranger = manager->XgetProxyByDeviceID (6);
        ASSERT_NE (stranger, nullptr);
        EXPECT_NE (stranger, amp);
        EXPECT_EQ (stranger->XgetDeviceName(), "amp");
        EXPECT_TRUE (stranger->XgetProxyOnlineStatus());
        EXPECT_EQ (keyedProxies(), 2);

        // A live device keeps its name; a cached one, absent, gives it to the device under it now.
        EXPECT_EQ (manager->XgetProxyByName ("amp"), row.knownOnline ? amp : stranger);

        {
            const auto record = stranger->XgetDeviceIDSnapshot();
            EXPECT_EQ (dynamic_cast<XDanteDeviceID*> (record.get())->danteProductType, "Stranger");
        }

        auto* strangerUnit = units->XgetDevice (6);
        ASSERT_NE (strangerUnit, nullptr);
        EXPECT_NE (block->mappedUnit, strangerUnit);

        // Told once, naming both IDs: two live devices of one name; or, once the absent one
        // stayed away its wait, its name taken.
        timerAfter();
        const auto told = row.knownOnline ? XLiteral::XformatLiteral (XMessageRow::danteNamesakeDevices, { "amp", "5", "6" })
                                          : XLiteral::XformatLiteral (XMessageRow::danteNameTakenFromAbsent, { "amp", "6", "5" });
        ASSERT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, told);
        EXPECT_TRUE (boxes.requests[0].message.contains ("ID 5") && boxes.requests[0].message.contains ("ID 6"));

        // The stranger's record goes: the known proxy is untouched, the stranger goes offline.
        online ("amp", false);
        EXPECT_FALSE (stranger->XgetProxyOnlineStatus());
        EXPECT_EQ (amp->XgetProxyOnlineStatus(), row.knownOnline);
    }
}

namespace
{
    /** What a record's reports under a name say of its device. */
    struct Reported
    {
        const char* name;
        juce::int64 id;
        const char* model;
        int inputs, outputs;
    };

    /** The orders the hub's reports of one record may come in. */
    enum class Order { interfaceFirst, pingFirst, identityFirst };

    const char* describe (Order order)
    {
        switch (order)
        {
            case Order::interfaceFirst: return "interface first";
            case Order::pingFirst:      return "ping first";
            case Order::identityFirst:  return "identity first";
        }

        return "?";
    }

    constexpr Order C_orders[] { Order::interfaceFirst, Order::pingFirst, Order::identityFirst };
}

/** A new record's reports of its device, in the order given. */
static void reportRecord (XDanteDeviceProxyManager& manager, const Reported& r, Order order)
{
    const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, (juce::uint8) r.id };
    const auto byInterface = [&] { manager.XdeviceInterfaceUpdateHandler (r.name, r.id, 1, 0, mac, 0x0a00000a); };
    const auto byLink = [&] { manager.XdeviceInterfaceOnlineStatusUpdateHandler (r.name, r.id, 0, true, 1000); };
    const auto byIdentity = [&] { manager.XdeviceIdentityUpdateHandler (r.name, "Maker", 1, r.model, 2, "1.0.0"); };
    const auto byCounts = [&] { manager.XdeviceNumberOfDanteIOUpdateHandler (r.name, r.inputs, r.outputs); };
    const auto byPing = [&] { manager.XdeviceOnlineStatusUpdateHandler (r.name, true); };

    switch (order)
    {
        case Order::interfaceFirst: byInterface(); byLink(); byIdentity(); byCounts(); byPing(); break;
        case Order::pingFirst:      byPing(); byIdentity(); byCounts(); byInterface(); byLink(); break;
        case Order::identityFirst:  byIdentity(); byCounts(); byPing(); byInterface(); byLink(); break;
    }
}

static juce::String modelOf (XDanteDeviceProxy& proxy)
{
    const auto record = proxy.XgetDeviceIDSnapshot();
    auto* dante = dynamic_cast<XDanteDeviceID*> (record.get());
    return dante != nullptr ? dante->danteProductType : juce::String ("?");
}

TEST_F (XDanteDeviceReportsTest, ANewcomerUnderAnAbsentProjectDevicesNameLeavesItsProxyBlockAndCablesAlone)
{
    useManualClock();

    struct Row
    {
        const char* what;
        Reported absent;        // a project's device, cached (not on the network)
        Reported newcomer;      // the record now reported under its name
        const char* oldName;    // the newcomer's name before, when it was renamed; its record ended first
    };

    const Row rows[] {
        { "a device renamed into an absent device's name", { "B", 6, "Desk", 16, 16 }, { "B", 5, "Amp", 8, 4 }, "A" },
        { "a device back after a factory reset with a new ID", { "Stage", 7, "Stage Box", 16, 16 }, { "Stage", 8, "Stage Box", 8, 4 }, nullptr },
        { "a cached device and a stranger of its name", { "amp", 5, "Box", 16, 16 }, { "amp", 6, "Stranger", 8, 4 }, nullptr },
    };

    for (const auto& row : rows)
    {
        for (auto order : C_orders)
        {
            SCOPED_TRACE (std::string (row.what) + ", " + describe (order));
            fresh();
            const auto& a = row.absent;
            const auto& n = row.newcomer;
            auto* absent = addKnown (a.name, a.id, a.model, a.inputs, a.outputs, false);
            ASSERT_NE (absent, nullptr);

            if (row.oldName != nullptr)
            {
                ASSERT_NE (addKnown (row.oldName, n.id, n.model, n.inputs, n.outputs, true), nullptr);
                online (row.oldName, false);
            }

            // The project: the absent device's block, mapped to its unit, and a cable into its
            // input 13 from another block.
            project = XObjectFactory::XcreateOwned<XProjectContainer> (130001, nullptr);
            ASSERT_NE (project, nullptr);
            project->XsetName ("Site");
            const auto addBlock = [this] (const juce::String& name, int inputs, int outputs)
            {
                auto made = XObjectFactory::XcreateOwned<XDanteDevice> (701002, project.get());
                made->XsetName (name);
                made->XsetNumOfDanteInputOutput (1, inputs, outputs);
                auto* placed = made.release();
                project->XaddChild (placed);
                return placed;
            };

            auto* desk = addBlock (a.name, a.inputs, a.outputs);
            auto* source = addBlock ("Mics", 0, 16);
            ASSERT_TRUE (desk->XmapPhysicalDevice (a.id));
            ASSERT_EQ (desk->inputCount, a.inputs + 1);
            ASSERT_NE (source->outputPoints[3]->XcreateNewOutputLink (source->componentID, 3, desk->componentID, 12), nullptr);
            ASSERT_NE (desk->inputPoints[12]->inputLink, nullptr);
            boxes.requests.clear();

            reportRecord (*manager, n, order);
            drainMessageQueue();
            timerAfter();

            // The absent device keeps its proxy, ID, model, counts and offline state.
            EXPECT_EQ (manager->XgetProxyByDeviceID (a.id), absent);
            EXPECT_EQ (absent->XgetDeviceIDNumber(), (juce::uint64) a.id);
            EXPECT_EQ (modelOf (*absent), a.model);
            EXPECT_EQ (absent->XgetDanteNumOfInput(), a.inputs);
            EXPECT_EQ (absent->XgetDanteNumOfOutput(), a.outputs);
            EXPECT_FALSE (absent->XgetProxyOnlineStatus());
            auto* absentUnit = units->XgetDevice ((juce::uint64) a.id);
            ASSERT_NE (absentUnit, nullptr);
            EXPECT_FALSE (absentUnit->XisUnitOnline());

            // Its block keeps every port and the cable into input 13.
            EXPECT_EQ (desk->mappedUnit, absentUnit);
            EXPECT_FALSE (desk->XisOnline());
            EXPECT_EQ (desk->inputCount, a.inputs + 1);
            EXPECT_EQ (desk->outputCount, a.outputs);
            EXPECT_NE (desk->inputPoints[12]->inputLink, nullptr);

            // The newcomer: keyed by its ID, the name's proxy, a unit of its own model and counts, online.
            auto* newcomer = manager->XgetProxyByDeviceID (n.id);
            ASSERT_NE (newcomer, nullptr);
            EXPECT_NE (newcomer, absent);
            EXPECT_EQ (manager->XgetProxyByName (n.name), newcomer);
            EXPECT_EQ (newcomer->XgetDeviceName(), n.name);
            EXPECT_EQ (modelOf (*newcomer), n.model);
            EXPECT_EQ (newcomer->XgetDanteNumOfInput(), n.inputs);
            EXPECT_EQ (newcomer->XgetDanteNumOfOutput(), n.outputs);
            EXPECT_TRUE (newcomer->XgetProxyOnlineStatus());
            auto* unit = units->XgetDevice ((juce::uint64) n.id);
            ASSERT_NE (unit, nullptr);
            EXPECT_TRUE (unit->XisUnitOnline());
            EXPECT_EQ (unit->XgetDanteNumOfInput(), n.inputs);
            EXPECT_EQ (keyedProxies(), 2);

            // Told once (no namesake box): the name is the newcomer's, the project's device is away.
            ASSERT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");
            EXPECT_EQ (boxes.requests[0].message, XLiteral::XformatLiteral (XMessageRow::danteNameTakenFromAbsent,
                                                                            { n.name, juce::String (n.id), juce::String (a.id) }));

            // The newcomer leaves: the absent device stays offline, as it was.
            online (n.name, false);
            drainMessageQueue();
            EXPECT_FALSE (newcomer->XgetProxyOnlineStatus());
            EXPECT_FALSE (absent->XgetProxyOnlineStatus());
            EXPECT_EQ (absent->XgetDanteNumOfInput(), a.inputs);
            EXPECT_EQ (desk->inputCount, a.inputs + 1);
            EXPECT_EQ (boxes.requests.size(), 1u);

            // The saved file holds the block's ports and its cable.
            const ScopedTestFolder folder;
            const auto file = folder.child ("Site.pjxml");
            ASSERT_TRUE (project->XsaveProjectXML (file));
            auto reopened = XProjectFile::XopenProjectFile (file);
            ASSERT_NE (reopened, nullptr);
            XDanteDevice* again = nullptr;

            for (auto* child : reopened->children)
                if (auto* device = dynamic_cast<XDanteDevice*> (child); device != nullptr && device->name == a.name)
                    again = device;

            ASSERT_NE (again, nullptr);
            EXPECT_EQ (again->inputCount, a.inputs + 1);
            ASSERT_GT (again->inputPoints.size(), 12);
            EXPECT_NE (again->inputPoints[12]->inputLink, nullptr);
            reopened.reset();
            project.reset();
        }
    }
}

TEST_F (XDanteDeviceReportsTest, ADeviceRestartingUnderItsNameIsOnlineOnItsOwnProxyWhateverTheOrder)
{
    for (auto order : C_orders)
    {
        SCOPED_TRACE (describe (order));
        begin (true);
        ASSERT_FALSE (HasFatalFailure());
        const auto inputs = block->inputCount;

        online ("amp", false);
        ASSERT_FALSE (block->XisOnline());
        reportRecord (*manager, { "amp", 5, "Box", 8, 4 }, order);
        drainMessageQueue();

        EXPECT_EQ (manager->XgetProxyByName ("amp"), known);
        EXPECT_EQ (manager->XgetProxyByDeviceID (5), known);
        EXPECT_EQ (keyedProxies(), 1);
        EXPECT_TRUE (known->XgetProxyOnlineStatus());
        EXPECT_TRUE (units->XgetDevice (5)->XisUnitOnline());
        EXPECT_TRUE (block->XisOnline());
        EXPECT_EQ (block->inputCount, inputs);
        EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
        EXPECT_TRUE (removed.lines.empty()) << ::testing::PrintToString (removed.lines);
        EXPECT_TRUE (manager->XreachesItsDevice (*known));

        online ("probe", true);
        EXPECT_EQ (manager->XgetProxyByName ("probe")->XgetDeviceIDNumber(), 0x1000000000000ull) << "no placeholder is left";
    }
}

TEST_F (XDanteDeviceReportsTest, TheStartReplayBindsNoNameAndAStrangersPingLeavesTheCachedDeviceOffline)
{
    // The device list of the last run names "amp", ID 5.
    ScopedTestFolder home;
    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
    const auto restoreHome = [&previousHome] { ::setenv ("HOME", previousHome.toRawUTF8(), 1); };

    XDanteDeviceID cached;
    cached.deviceID = 5;
    cached.deviceName = "amp";
    cached.danteVendor = "Maker";
    cached.danteProductType = "Box";
    cached.danteNumOfInput = 16;
    cached.danteNumOfOutput = 16;
    cached.danteNumOfInterface = 1;
    cached.danteMac[0][5] = 5;
    juce::MemoryOutputStream records;
    ASSERT_TRUE (cached.XupdateDeviceIDXML (&records));
    const auto list = XPhysicalDeviceManager::XgetDeviceListFile();
    ASSERT_TRUE (list.getParentDirectory().createDirectory());
    ASSERT_TRUE (list.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<DEVICES>" + records.toString() + "\n</DEVICES>\n</QUELTO>\n"));

    fresh();
    units->XloadDeviceListXML();
    drainMessageQueue();
    restoreHome();
    auto* amp = manager->XgetProxyByDeviceID (5);
    ASSERT_NE (amp, nullptr) << logText();
    ASSERT_NE (units->XgetDevice (5), nullptr) << "announced, offline";
    EXPECT_FALSE (amp->XgetProxyOnlineStatus());
    EXPECT_FALSE (manager->XreachesItsDevice (*amp)) << "no record of the network holds its name";
    block = mappedBlock (5);
    ASSERT_NE (block, nullptr);
    block->XsetNumOfDanteInputOutput (1, 16, 16);

    // A stranger of its name answers the ping first: the cached device stays offline, untouched.
    online ("amp", true);
    identity ("amp", "Stranger");
    counts ("amp");
    drainMessageQueue();
    EXPECT_FALSE (amp->XgetProxyOnlineStatus());
    EXPECT_FALSE (block->XisOnline());
    EXPECT_EQ (modelOf (*amp), "Box");
    EXPECT_EQ (amp->XgetDanteNumOfInput(), 16);
    EXPECT_EQ (block->inputCount, 17);

    // Its ID known, the stranger is a device of its own.
    interface ("amp", 6);
    link ("amp", 6, true);
    drainMessageQueue();
    auto* stranger = manager->XgetProxyByDeviceID (6);
    ASSERT_NE (stranger, nullptr);
    EXPECT_EQ (modelOf (*stranger), "Stranger");
    EXPECT_TRUE (stranger->XgetProxyOnlineStatus());
    EXPECT_NE (units->XgetDevice (6), nullptr);
    EXPECT_FALSE (amp->XgetProxyOnlineStatus());

    // The stranger's record goes before the next one of the name reports its ID: nothing of it
    // is made or kept.
    online ("amp", false);
    online ("amp", true);
    online ("amp", false);
    drainMessageQueue();
    EXPECT_FALSE (amp->XgetProxyOnlineStatus());
    EXPECT_EQ (keyedProxies(), 2);
    online ("probe", true);
    EXPECT_EQ (manager->XgetProxyByName ("probe")->XgetDeviceIDNumber(), 0x1000000000000ull) << "the dropped placeholder's ID is free";
}

TEST_F (XDanteDeviceReportsTest, RenamesWhoseOldRecordEndsLateLeaveOneProxyPerDeviceAndTheLimitAdmitsAJoiner)
{
    const auto before = XSystemSetting::C_Singleton.proxyLimit.load();
    XSystemSetting::C_Singleton.proxyLimit = 100;
    fresh();
    constexpr int devices = 64;
    const auto nameOf = [] (int i, int round) { return "dev-" + juce::String (i) + (round > 0 ? "-r" + juce::String (round) : juce::String()); };
    const auto report = [this] (const juce::String& name, juce::int64 id)
    {
        const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, (juce::uint8) (id >> 8), (juce::uint8) id };
        manager->XdeviceInterfaceUpdateHandler (name, id, 1, 0, mac, 0x0a00000a);
        manager->XdeviceInterfaceOnlineStatusUpdateHandler (name, id, 0, true, 1000);
    };

    for (int i = 0; i < devices; ++i)
    {
        const auto name = nameOf (i, 0);
        manager->XdeviceIdentityUpdateHandler (name, "Maker", 1, "Box", 2, "1.0.0");
        manager->XdeviceNumberOfDanteIOUpdateHandler (name, 2, 2);
        report (name, 1000 + i);
    }

    // Four rounds of renames: each new name reports its ID, then the old record ends.
    for (int round = 1; round <= 4; ++round)
    {
        for (int i = 0; i < devices; ++i)
        {
            report (nameOf (i, round), 1000 + i);
            online (nameOf (i, round - 1).toRawUTF8(), false);
        }

        SCOPED_TRACE (round);
        EXPECT_EQ (keyedProxies(), devices);

        for (int i = 0; i < devices; ++i)
        {
            EXPECT_EQ (manager->XgetProxyByName (nameOf (i, round - 1)), nullptr) << i;
            auto* proxy = manager->XgetProxyByName (nameOf (i, round));
            ASSERT_NE (proxy, nullptr) << i;
            EXPECT_TRUE (proxy->XgetProxyOnlineStatus()) << "the old record's end reaches no proxy";
        }
    }

    // A device joining finds room under the limit.
    identity ("joiner");
    counts ("joiner");
    interface ("joiner", 900);
    drainMessageQueue();
    EXPECT_NE (manager->XgetProxyByDeviceID (900), nullptr) << logText();
    EXPECT_NE (units->XgetDevice (900), nullptr);
    EXPECT_FALSE (logText().contains ("is refused, and so is every further new unit"));
    XSystemSetting::C_Singleton.proxyLimit = before;
}

TEST_F (XDanteDeviceReportsTest, SwappedNamesEndOnTheRightDevicesAndNobodyIsToldToRenameOne)
{
    // "A" (ID 5) and "B" (ID 6) swap names; the hub ends a name's record before a record of the
    // same name reports another ID.
    const auto offA = [this] { online ("A", false); };
    const auto offB = [this] { online ("B", false); };
    const auto fiveAsB = [this] { interface ("B", 5); link ("B", 5, true); };
    const auto sixAsA = [this] { interface ("A", 6); link ("A", 6, true); };

    const std::vector<std::pair<const char*, std::vector<std::function<void()>>>> orders {
        { "A ends, 6 is A, B ends, 5 is B", { offA, sixAsA, offB, fiveAsB } },
        { "both end, 6 is A, 5 is B", { offA, offB, sixAsA, fiveAsB } },
        { "both end, 5 is B, 6 is A", { offB, offA, fiveAsB, sixAsA } },
        { "B ends, 5 is B, A ends, 6 is A", { offB, fiveAsB, offA, sixAsA } },
    };

    for (const auto& [what, steps] : orders)
    {
        SCOPED_TRACE (what);
        fresh();
        auto* five = addKnown ("A", 5, "Amp", 8, 4, true);
        auto* six = addKnown ("B", 6, "Desk", 16, 16, true);
        ASSERT_TRUE (five != nullptr && six != nullptr);
        drainMessageQueue();
        boxes.requests.clear();

        for (const auto& step : steps)
            step();

        drainMessageQueue();
        EXPECT_EQ (manager->XgetProxyByName ("A"), six);
        EXPECT_EQ (manager->XgetProxyByName ("B"), five);
        EXPECT_EQ (six->XgetDeviceName(), "A");
        EXPECT_EQ (five->XgetDeviceName(), "B");
        EXPECT_TRUE (five->XgetProxyOnlineStatus() && six->XgetProxyOnlineStatus());
        EXPECT_EQ (keyedProxies(), 2);
        EXPECT_TRUE (manager->XreachesItsDevice (*five) && manager->XreachesItsDevice (*six));
        EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
    }
}

TEST_F (XDanteDeviceReportsTest, ASwapOfTwoProjectDevicesNamesTellsNeitherAbsentAndOneAwayPastItsWaitIsToldOnce)
{
    useManualClock();
    const auto taken = XLiteral::XformatLiteral (XMessageRow::danteNameTakenFromAbsent, { "B", "5", "6" });

    // "A" (ID 5) and "B" (ID 6), each a project's device, live.
    const auto start = [this]
    {
        fresh();
        ASSERT_NE (addKnown ("A", 5, "Amp", 8, 4, true), nullptr);
        ASSERT_NE (addKnown ("B", 6, "Desk", 16, 16, true), nullptr);
        ASSERT_NE (mappedBlock (5), nullptr);
        ASSERT_NE (mappedBlock (6), nullptr);
        drainMessageQueue();
        boxes.requests.clear();

        // Their names swapped elsewhere: both old records end, and "B" (ID 5) is found first.
        online ("A", false);
        online ("B", false);
    };

    for (auto order : C_orders)
    {
        SCOPED_TRACE (describe (order));
        start();
        ASSERT_FALSE (HasFatalFailure());
        reportRecord (*manager, { "B", 5, "Amp", 8, 4 }, order);
        drainMessageQueue();
        timerAfter (XDanteDeviceProxyManager::C_tellAfterMs / 2);
        reportRecord (*manager, { "A", 6, "Desk", 16, 16 }, order);
        timerAfter();

        EXPECT_EQ (manager->XgetProxyByName ("A"), manager->XgetProxyByDeviceID (6));
        EXPECT_EQ (manager->XgetProxyByName ("B"), manager->XgetProxyByDeviceID (5));
        EXPECT_TRUE (units->XgetDevice (5)->XisUnitOnline() && units->XgetDevice (6)->XisUnitOnline());
        EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
    }

    struct Row
    {
        const char* what;
        std::function<void()> meanwhile;   // what comes while the notice waits
    };

    const std::vector<Row> rows {
        { "nothing of device 6", [] {} },
        { "device 6 in the start replay", [this]
          {
              const XDanteDeviceProxyManager::XCachedReplay replay (*manager);
              interface ("A", 6);
              link ("A", 6, false);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        start();
        ASSERT_FALSE (HasFatalFailure());
        reportRecord (*manager, { "B", 5, "Amp", 8, 4 }, Order::interfaceFirst);
        row.meanwhile();
        timerAfter (XDanteDeviceProxyManager::C_tellAfterMs - 1);
        EXPECT_TRUE (boxes.requests.empty()) << "not before its wait ends";

        // Device 6 stayed away its wait: the user is told once.
        timerAfter (1);
        EXPECT_EQ (boxes.messages(), juce::StringArray (taken));
        timerAfter();
        reportRecord (*manager, { "B", 5, "Amp", 8, 4 }, Order::interfaceFirst);
        timerAfter();
        EXPECT_EQ (boxes.requests.size(), 1u);
    }
}
