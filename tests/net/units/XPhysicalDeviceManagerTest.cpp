#include "net/units/PhysicalDeviceTestSupport.h"
#include "support/TestFileLimit.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XUnitModelNames.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/schematic/XGUIConstant.h"
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XIP232DeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/QueltoDevice.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "resources/XResourceLibrary.h"
#include "support/PartnerProcess.h"
#include "support/TestDefinitions.h"
#include "support/TestFolders.h"
#include "support/TestLockedFolder.h"
#include "support/TestPrograms.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <regex>
#include <set>
#include <thread>

namespace
{
    const unsigned char C_unitMac[6] { 0x00, 0x1C, 0x2A, 0x00, 0x00, 0x42 };
    const juce::String C_unitMacText ("00-1C-2A-00-00-42");

    /** The manager driven by proxies the test owns (and, where named, the family managers). */
    class XPhysicalDeviceManagerTest : public ProxyFixture
    {
    protected:
        void SetUp() override
        {
            ProxyFixture::SetUp();
            manager().XaddDeviceAddedListener (&events);
            manager().XaddDeviceRemovedListener (&events);
            manager().XsetDeviceListSwitch (false);
        }

        void TearDown() override
        {
            deleteManagers();
            proxies.clear();
            ProxyFixture::TearDown();
        }

        /** The manager and the family managers go, as at program end. */
        static void deleteManagers()
        {
            XPhysicalDeviceManager::XdeleteInstance();
            XPelorandDeviceProxyManager::XdeleteInstance();
            XVarnelDeviceProxyManager::XdeleteInstance();
            XIP232DeviceProxyManager::XdeleteInstance();
            XDanteDeviceProxyManager::XdeleteInstance();
            XBrimcastelDeviceProxyManager::XdeleteInstance();
            pumpMessages();
        }

        static XPhysicalDeviceManager& manager() { return *XPhysicalDeviceManager::XgetInstance(); }

        /** A proxy of the class over a record of the type, with the definition when asked. */
        template <typename ProxyType, typename RecordType>
        ProxyType* proxyOf (juce::uint64 id, const juce::String& name, bool withDefinition = true,
                            const std::function<void (RecordType&)>& fill = {})
        {
            auto* record = new RecordType();
            record->deviceID = id;
            record->deviceName = name;

            if (fill)
                fill (*record);

            auto* proxy = new ProxyType (record);
            proxies.add (proxy);

            if constexpr (std::is_base_of_v<XPelorandDeviceProxy, ProxyType>)
                if (withDefinition)
                    proxy->XsetDeviceDefinitionCache (&definition);

            return proxy;
        }

        XDanteDeviceProxy* danteProxy (const juce::String& name, juce::uint64 id, const juce::String& productType = {},
                                       const unsigned char* mac = nullptr)
        {
            auto* proxy = newDanteProxy (name, id, productType);
            proxies.add (proxy);

            if (mac != nullptr)
                proxy->XdeviceInterfaceUpdateHandler (1, 0, mac, 0);

            return proxy;
        }

        UnitEventLog events;
        XVarnelDeviceDefinition definition;
        juce::OwnedArray<XDeviceProxy> proxies;   // outlive the manager's units
    };

    juce::String classOf (XPhysicalDevice* unit)
    {
        return unit == nullptr ? "none" : juce::String ((int) unit->objectID);
    }
}

TEST_F (XPhysicalDeviceManagerTest, EachProxyClassBecomesItsUnitAndRefusalsLeaveNothing)
{
    using P = XPelorandDeviceID;
    using V = XVarnelDeviceID;

    struct Case { XDeviceProxy* proxy; const char* expected; };
    const std::vector<Case> cases {
        { proxyOf<XIP232DeviceProxy, XIP232DeviceID> (1, "ip232"),              "320010" },
        { proxyOf<XPelorandDSPDeviceProxy, P> (2, "dsp"),                       "320002" },
        { proxyOf<XPelorandMiniDeviceProxy, P> (3, "mini"),                     "320003" },
        { proxyOf<XPelorandTouchDeviceProxy, P> (4, "touch"),                   "320004" },
        { proxyOf<XPelorandPCDeviceProxy, P> (5, "pc"),                         "320005" },
        { proxyOf<XPelorandSMDeviceProxy, P> (6, "sm"),                         "320006" },
        { proxyOf<XVarnelQVTIODeviceProxy, V> (7, "qvt-io"),                    "320013" },
        { proxyOf<XVarnelDSPDeviceProxy, V> (8, "varnel-dsp"),                  "320008" },
        { proxyOf<XVarnelControlDeviceProxy, P> (9, "control"),                 "320009" },
        { proxyOf<XTavlinDeviceProxy, V> (10, "tavlin"),                        "320011" },
        { proxyOf<XQVTDorveDeviceProxy, V> (11, "dorve"),                       "320014" },
        { proxyOf<XZorumDeviceProxy, V> (12, "zorum"),                          "320012" },
        { proxyOf<XBrimcastelDSPDeviceProxy, XBrimcastelDeviceID> (13, "brim"), "320015" },
        { danteProxy ("desk", 14),                                              "320007" },
        // Refused: no definition, or a class no unit is made for.
        { proxyOf<XPelorandDSPDeviceProxy, P> (20, "no-definition", false),     "none" },
        { proxyOf<XZorumDeviceProxy, V> (21, "no-definition", false),           "none" },
        { proxyOf<XDeviceProxy, XDeviceID> (22, "plain"),                       "none" },
    };

    for (auto& c : cases)
        manager().XproxyAddedHandler (c.proxy);

    manager().XproxyAddedHandler (nullptr);

    for (auto& c : cases)
    {
        auto* unit = manager().XgetDevice (c.proxy->XgetDeviceIDNumber());
        EXPECT_EQ (classOf (unit), c.expected) << c.proxy->XgetDeviceName();

        if (unit != nullptr)
        {
            EXPECT_EQ (unit->name, c.proxy->XgetDeviceName());
        }
    }

    EXPECT_EQ (logCount ("XPhysicalDeviceManager::XproxyAddedHandler: Pelorand DSP Device Definition is null. Abort Adding Device!"), 1);
    EXPECT_EQ (logCount ("XPhysicalDeviceManager::XproxyAddedHandler: Zorum Device Definition is null. Abort Adding Device!"), 1);
    EXPECT_EQ (logCount ("XPhysicalDeviceManager::XproxyAddedHandler: Unexpected Proxy Type \"" + juce::String ((int) cases.back().proxy->objectID)
                         + "\". Abort Adding Device!"), 1);
    EXPECT_EQ (logCount ("XPhysicalDeviceManager::XproxyAddedHandler: Null Device Proxy object to add. Abort Adding Device!"), 1);

    // New units are announced on the message thread, in the order they were added.
    EXPECT_TRUE (events.lines.isEmpty());
    pumpMessages();
    EXPECT_EQ (events.lines.joinIntoString ("|"), "added ip232|added dsp|added mini|added touch|added pc|added sm|added qvt-io|added varnel-dsp"
                                                  "|added control|added tavlin|added dorve|added zorum|added brim|added desk");

    // A second unit under a known ID: logged, the first one stays.
    auto* first = manager().XgetDevice (2);
    auto* again = proxyOf<XPelorandDSPDeviceProxy, P> (2, "again");
    manager().XproxyAddedHandler (again);
    EXPECT_EQ (manager().XgetDevice (2), first);
    EXPECT_EQ (logCount ("XPhysicalDeviceManager::XaddDevice: try to add in duplicate device"), 1);

    // Look-ups.
    juce::Array<juce::int64> ids { 99 };
    EXPECT_FALSE (manager().XgetDeviceListForModel ("NO_SUCH_MODEL", ids));
    EXPECT_EQ (ids, juce::Array<juce::int64> { 99 });
    EXPECT_FALSE (manager().XcheckAvailableDeviceName ("dsp"));
    EXPECT_TRUE (manager().XcheckAvailableDeviceName ("DSP"));

    // Removal: the removed-listeners, then the unit's status listeners as it goes.
    UnitEventLog unitEvents;
    first->statusListeners.add (&unitEvents);
    events.lines.clear();
    manager().XproxyRemovedHandler (cases[1].proxy);
    EXPECT_EQ (events.lines.joinIntoString ("|"), "removed dsp");
    EXPECT_EQ (unitEvents.lines.joinIntoString ("|"), "destroyed");
    EXPECT_EQ (manager().XgetDevice (2), nullptr);

    // The manager does not listen to the duplicate's proxy, which may outlive it: a message
    // of that proxy after the manager is gone reaches no one (the address checker stops a
    // call into the deleted manager).
    XPhysicalDeviceManager::XdeleteInstance();
    again->sendActionMessage ("i");
    pumpMessages();
}

TEST_F (XPhysicalDeviceManagerTest, DanteModulesAndMacNamedDevicesPairWithTheirUnitsInEitherOrder)
{
    const unsigned char moduleMac[6] { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x07 };
    auto withDanteMac = [&moduleMac] (XVarnelDeviceID& r) { std::memcpy (r.danteMac[0], moduleMac, 6); };
    auto withOwnMac = [] (auto& r) { std::memcpy (r.deviceMac, C_unitMac, 6); };

    // A module of the maker seen before its unit waits; no unit of its own.
    auto* module = danteProxy ("module", 100, "Varnel Module", moduleMac);
    manager().XproxyAddedHandler (module);
    EXPECT_EQ (manager().XgetDevice (100), nullptr);

    auto* varnel = proxyOf<XVarnelDSPDeviceProxy, XVarnelDeviceID> (101, "rack", true, withDanteMac);
    manager().XproxyAddedHandler (varnel);
    EXPECT_EQ (manager().XgetDevice (101)->XgetDanteAuxDeviceProxy(), module);
    EXPECT_TRUE (events.lines.contains ("dante-added rack"));

    // A Dante device named after a MAC: a Varnel unit of that MAC does not take it, a Pelorand
    // DSP unit does; a second device of the same name is dropped from the waiting list.
    auto* macNamed = danteProxy (C_unitMacText.toLowerCase(), 200);
    auto* sameName = danteProxy (C_unitMacText, 201);
    manager().XproxyAddedHandler (macNamed);
    manager().XproxyAddedHandler (sameName);
    auto* varnelWithMac = proxyOf<XVarnelDSPDeviceProxy, XVarnelDeviceID> (202, "varnel-mac", true, withOwnMac);
    manager().XproxyAddedHandler (varnelWithMac);
    EXPECT_EQ (manager().XgetDevice (202)->XgetDanteAuxDeviceProxy(), nullptr);

    // Pairing on update: the unit's MAC becomes known after it was added.
    auto* pelorand = proxyOf<XPelorandDSPDeviceProxy, XPelorandDeviceID> (203, "amp");
    manager().XproxyAddedHandler (pelorand);
    EXPECT_EQ (manager().XgetDevice (203)->XgetDanteAuxDeviceProxy(), nullptr);
    std::memcpy (pelorand->XgetDeviceIDObject()->deviceMac, C_unitMac, 6);
    events.lines.clear();
    manager().XproxyUpdatedHandler (pelorand);
    EXPECT_EQ (manager().XgetDevice (203)->XgetDanteAuxDeviceProxy(), macNamed);
    EXPECT_EQ (events.lines.joinIntoString ("|"), "dante-added amp");
    EXPECT_EQ (sameName->XgetUseCount(), 0);   // not waiting any more

    // A Dante device that arrives after its unit joins it at once.
    auto* lateUnit = proxyOf<XPelorandDSPDeviceProxy, XPelorandDeviceID> (204, "late", true, [] (XPelorandDeviceID& r)
                                                                           { std::memcpy (r.deviceMac, C_unitMac, 6); r.deviceMac[5] = 0x99; });
    manager().XproxyAddedHandler (lateUnit);
    auto* early = danteProxy ("00-1C-2A-00-00-99", 205);
    manager().XproxyAddedHandler (early);
    EXPECT_EQ (manager().XgetDevice (204)->XgetDanteAuxDeviceProxy(), early);

    // The module's events reach its unit's Dante listeners.
    UnitEventLog danteEvents;
    manager().XgetDevice (203)->danteListeners.add (&danteEvents);
    macNamed->XsetProxyOnlineStatus (true);
    macNamed->XsendAction (C_proxyActionDanteOnline);
    pumpMessages();
    EXPECT_TRUE (danteEvents.lines.contains ("dante-online 1"));

    // A Dante proxy that goes leaves its unit.
    manager().XproxyRemovedHandler (macNamed);
    EXPECT_EQ (manager().XgetDevice (203)->XgetDanteAuxDeviceProxy(), nullptr);
    EXPECT_EQ (macNamed->XgetUseCount(), 0);

    // An update for a unit the manager does not hold.
    manager().XproxyUpdatedHandler (proxyOf<XPelorandDSPDeviceProxy, XPelorandDeviceID> (999, "stranger"));
    EXPECT_EQ (logCount ("XPhysicalDeviceManager::XproxyUpdatedHandler: Null Device Proxy object to update. Abort operation!"), 1);
}

TEST_F (XPhysicalDeviceManagerTest, AMappedDeviceLeavesBothDanteListsWhileItsUnitsDanteModuleIsAway)
{
    /** A project device that counts the Dante events its unit tells it. */
    struct CountingDevice : public XBaseDevice
    {
        void XdeviceDanteDeviceOnlineStatusChangedHandler (XComponent*, bool) override { ++danteEvents; }
        int danteEvents = 0;
    };

    // Unmapped, or deleted (its project closed), while the unit cannot do Dante: when the
    // module comes back, the unit's next Dante event reaches neither.
    for (const bool deleted : { false, true })
    {
        SCOPED_TRACE (deleted ? "deleted" : "unmapped");
        const juce::uint64 unitID = deleted ? 401 : 411;
        const unsigned char moduleMac[6] { 0x00, 0x1D, 0xC1, 0x00, 0x04, (unsigned char) unitID };
        auto* module = danteProxy ("module", unitID + 1, "Varnel Module", moduleMac);
        manager().XproxyAddedHandler (proxyOf<XVarnelDSPDeviceProxy, XVarnelDeviceID> (unitID, "rack", true, [&moduleMac] (XVarnelDeviceID& r)
                                                                                       { std::memcpy (r.danteMac[0], moduleMac, 6); }));
        manager().XproxyAddedHandler (module);
        auto* unit = manager().XgetDevice (unitID);
        ASSERT_NE (unit, nullptr);
        ASSERT_EQ (unit->XgetDanteAuxDeviceProxy(), module);

        auto device = std::make_unique<CountingDevice>();
        ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) unitID));
        ASSERT_TRUE (unit->danteListeners.contains (device.get()) && unit->danteDetailListeners.contains (device.get()));

        // The module drops out; the unit can no longer do Dante.
        manager().XproxyRemovedHandler (module);
        ASSERT_EQ (unit->XgetDanteAuxDeviceProxy(), nullptr);
        ASSERT_FALSE (unit->XisDanteCapable());

        if (deleted)
            device.reset();
        else
            EXPECT_TRUE (device->XunMapPhysicalDevice());

        EXPECT_TRUE (unit->statusListeners.isEmpty());
        EXPECT_TRUE (unit->danteListeners.isEmpty());
        EXPECT_TRUE (unit->danteDetailListeners.isEmpty());

        // It comes back and reports.
        manager().XproxyAddedHandler (module);
        ASSERT_EQ (unit->XgetDanteAuxDeviceProxy(), module);
        module->XsetProxyOnlineStatus (true);
        module->XsendAction (C_proxyActionDanteOnline);
        module->XsendAction (C_proxyActionDanteDetails);
        pumpMessages();

        if (device != nullptr)
            EXPECT_EQ (device->danteEvents, 0);
    }
}

TEST_F (XPhysicalDeviceManagerTest, OfflineUnitsAreRemovedThroughTheirFamilyManager)
{
    ASSERT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
    auto& family = XPelorandDeviceProxyManager::XgetInstance();
    family.XgetRegistry().XaddAddListener (&manager());
    family.XgetRegistry().XaddRemoveListener (&manager());

    auto record = std::make_unique<XPelorandDeviceID>();
    record->deviceID = 0x001C2A000042ull;
    record->deviceName = "amp";
    record->deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
    family.XDeviceInfoReceived (record->deviceID, record.get(), true);
    pumpMessages();
    ASSERT_NE (manager().XgetDevice (record->deviceID), nullptr);

    const juce::String id (record->deviceID);
    EXPECT_FALSE (manager().XremoveOfflinePhysicalDevice (record->deviceID));
    EXPECT_EQ (logCount ("XPelorandDeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:" + id), 1);

    for (auto* other : { "XVarnelDeviceProxyManager", "XDanteDeviceProxyManager", "XIP232DeviceProxyManager" })
        EXPECT_EQ (logCount (juce::String (other) + "::XremoveOfflineProxy: Device Not found! Device ID:" + id), 1) << other;

    family.XfindDeviceProxy (record->deviceID)->XsetProxyOnlineStatus (false);
    EXPECT_TRUE (manager().XremoveOfflinePhysicalDevice (record->deviceID));
    pumpMessages();
    EXPECT_EQ (manager().XgetDevice (record->deviceID), nullptr);
    EXPECT_TRUE (events.lines.contains ("removed amp"));
    family.XgetRegistry().XremoveListener (&manager());
    XDefinitionLibraryManager::XcleanupLibraries();
}

TEST_F (XPhysicalDeviceManagerTest, ReportsFromManyThreadsReachTheUnitsOnTheMessageThread)
{
    constexpr int threads = 8, perThread = 25;
    juce::Array<XDeviceProxy*> made;

    for (int i = 0; i < threads * perThread; ++i)
        made.add (proxyOf<XPelorandDSPDeviceProxy, XPelorandDeviceID> ((juce::uint64) (1000 + i), "unit " + juce::String (i)));

    // Each thread adds its proxies, updates them, and removes every other one, never waiting
    // for the message thread; the test's listeners assert that they are called there.
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            for (int i = t * perThread; i < (t + 1) * perThread; ++i)
            {
                manager().XproxyAddedHandler (made[i]);
                manager().XproxyUpdatedHandler (made[i]);

                if (i % 2 == 0)
                    manager().XproxyRemovedHandler (made[i]);

                manager().XgetDevice ((juce::uint64) (1000 + i));   // look-ups from any thread
            }
        });

    for (auto& w : workers)
        w.join();

    ASSERT_TRUE (pumpUntil ([&] { return manager().XgetDevice (1000 + threads * perThread - 1) != nullptr; }));
    pumpMessages();

    int held = 0;

    for (int i = 0; i < threads * perThread; ++i)
        held += manager().XgetDevice ((juce::uint64) (1000 + i)) != nullptr ? 1 : 0;

    EXPECT_EQ (held, threads * perThread / 2);

    // Every unit removed was told to the removed-listeners; every unit kept was announced.
    int removed = 0;

    for (auto& line : events.lines)
        removed += line.startsWith ("removed ") ? 1 : 0;

    EXPECT_EQ (removed, threads * perThread / 2);

    for (int i = 1; i < threads * perThread; i += 2)
        EXPECT_TRUE (events.lines.contains ("added unit " + juce::String (i))) << i;
}

//==============================================================================
namespace
{
    /** The device list written by the manager and read back at start-up through the family
        managers, which recreate the units offline. */
    class XDeviceListFileTest : public XPhysicalDeviceManagerTest
    {
    protected:
        void SetUp() override
        {
            // The list lives in the application data folder under the home folder: the test's own.
            // A partner beside the test (PartnerProcess) works in the test's home folder.
            previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            const auto homeFolder = PartnerProcess::XisPartner() ? juce::File (previousHome) : home.get();
            ::setenv ("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);
            XPhysicalDeviceManagerTest::SetUp();
            list = XPhysicalDeviceManager::XgetDeviceListFile();
            ASSERT_TRUE (list.getFullPathName().startsWith (homeFolder.getFullPathName())) << list.getFullPathName();
            ASSERT_TRUE (list.getParentDirectory().createDirectory());
            ASSERT_TRUE (TestDefinitions::useBuiltIn());
            listen();
        }

        void TearDown() override
        {
            XPhysicalDeviceManagerTest::TearDown();
            TestDefinitions::release();
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        }

        /** The manager hears the family managers, as at start-up. */
        void listen()
        {
            auto* m = &manager();
            XPelorandDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (m);
            XPelorandDeviceProxyManager::XgetInstance().XgetRegistry().XaddRemoveListener (m);
            XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (m);
            XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XaddRemoveListener (m);
            XIP232DeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (m);
            XIP232DeviceProxyManager::XgetInstance().XgetRegistry().XaddRemoveListener (m);
            XBrimcastelDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (m);
            XBrimcastelDeviceProxyManager::XgetInstance().XgetRegistry().XaddRemoveListener (m);
            XDanteDeviceProxyManager::XgetInstance().XaddProxyAddedListener (m);
            XDanteDeviceProxyManager::XgetInstance().XaddProxyRemovedListener (m);
            m->XaddDeviceAddedListener (&events);
            m->XaddDeviceRemovedListener (&events);
            m->XsetDeviceListSwitch (true);
        }

        /** Everything goes, as at program end, then comes back empty and listening. */
        void restart()
        {
            deleteManagers();
            events.lines.clear();
            listen();
        }

        /** Units as the families report them: a Pelorand DSP unit (password kept), a Varnel DSP
            unit, an IP232 adaptor and a Brimcastel DSP unit. */
        void reportUnits()
        {
            XPelorandDeviceID pelorand;
            pelorand.deviceID = 0x001C2A000042ull;
            pelorand.deviceName = "Amp <&> \"1\"";
            pelorand.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
            XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (pelorand.deviceID, &pelorand, true);

            XVarnelDeviceID varnel;
            varnel.deviceID = 0x001C2A0A0203ull;
            varnel.deviceName = "Rack";
            varnel.deviceModelName = "GENERIC_VARNEL_DSP";
            XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (varnel.deviceID, &varnel, true, false);

            XIP232DeviceID ip232;
            ip232.deviceID = 0x0050C2000001ull;
            ip232.deviceName = "Serial";
            XIP232DeviceProxyManager::XgetInstance().XIP232DeviceInfoReceived (ip232.deviceID, &ip232, true);

            XBrimcastelDeviceID brimcastel;
            brimcastel.deviceID = C_brimcastelUnit;
            brimcastel.deviceName = "Stage left";
            brimcastel.deviceModelName = "GENERIC_BRIMCASTEL_DSP";
            const unsigned char address[4] = { 10, 0, 0, 7 };
            brimcastel.XsetDeviceIP (address);
            XBrimcastelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (brimcastel.deviceID, &brimcastel, true);
            pumpMessages();
        }

        static juce::String python (const juce::String& script, const juce::File& file)
        {
            int exitCode = -1;
            const auto out = runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode);
            return exitCode == 0 ? out.trim() : "exit " + juce::String (exitCode) + ": " + out;
        }

        static constexpr juce::uint64 C_brimcastelUnit = 0x001C2A0D0042ull;

        ScopedTestFolder home;
        juce::String previousHome;
        juce::File list;   // in the test's own application data folder, known once SetUp ran
    };

    const char* const C_tagsOfList = "import sys, xml.etree.ElementTree as E\n"
                                     "r = E.parse(sys.argv[1]).getroot()\n"
                                     "print(r.tag, ' '.join(c.tag + ':' + c.get('NAME', c.get('DEVICE_NAME', '?')) for d in r.iter('DEVICES') for c in d))";
}

TEST_F (XDeviceListFileTest, UnitsAreWrittenOwnerOnlyAndComeBackOfflineAtTheNextStart)
{
    // An older list readable by everyone is replaced by an owner-only one.
    ASSERT_TRUE (list.replaceWithText ("<QUELTO><DEVICES/></QUELTO>"));
    ASSERT_EQ (::chmod (list.getFullPathName().toRawUTF8(), 0644), 0);
    reportUnits();
    ASSERT_EQ (events.lines.size(), 4) << events.lines.joinIntoString ("|");
    manager().XflushDeviceList();

    ASSERT_TRUE (list.existsAsFile());
    EXPECT_TRUE (xmllintAccepts (list)) << list.loadFileAsString();
    struct stat info {};
    ASSERT_EQ (::stat (list.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    const auto tags = python (C_tagsOfList, list);
    EXPECT_TRUE (tags.startsWith ("QUELTO ")) << tags;

    for (auto* element : { "DEVICE_PELORAND", "DEVICE_VARNEL", "DEVICE_IP232", "DEVICE_BRIMCASTEL" })
        EXPECT_TRUE (tags.contains (element)) << tags;

    const auto written = list.loadFileAsString();
    EXPECT_FALSE (list.getSiblingFile ("temp_Devices.xml").exists());

    // The next start: the units are back, offline, and the file holds them again.
    restart();
    manager().XloadDeviceListXML();
    pumpMessages();

    for (auto id : { 0x001C2A000042ull, 0x001C2A0A0203ull, 0x0050C2000001ull, C_brimcastelUnit })
    {
        auto* unit = manager().XgetDevice (id);
        ASSERT_NE (unit, nullptr) << id;
        EXPECT_FALSE (unit->XisUnitOnline()) << id;
    }

    EXPECT_EQ (manager().XgetDevice (0x001C2A000042ull)->name, "Amp <&> \"1\"");

    // The Brimcastel unit's proxy is made from its record, of its model's class.
    auto brimcastel = XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (C_brimcastelUnit);
    ASSERT_TRUE (brimcastel);
    EXPECT_NE (dynamic_cast<XBrimcastelDSPDeviceProxy*> (brimcastel.get()), nullptr);
    EXPECT_FALSE (brimcastel->XgetProxyOnlineStatus());
    const auto record = brimcastel->XgetDeviceIDSnapshot();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->deviceName, "Stage left");
    EXPECT_EQ (record->deviceIPString, "10.0.0.7");
    manager().XflushDeviceList();
    EXPECT_EQ (python (C_tagsOfList, list), tags);
}

namespace
{
    /** The Pelorand units of a device list by name, with the password entered for them. */
    const char* const C_pelorandUnitsOfList = "import sys, xml.etree.ElementTree as E\n"
                                             "print(sorted(d.get('NAME') + ':' + (d.get('LOCAL_PASS') or '') for d in E.parse(sys.argv[1]).getroot().iter('DEVICE_PELORAND')),"
                                             " sorted(d.get('NAME') for d in E.parse(sys.argv[1]).getroot().iter('DEVICE_VARNEL')))";

    void reportPelorand (juce::uint64 id, const juce::String& name)
    {
        XPelorandDeviceID unit;
        unit.deviceID = id;
        unit.deviceName = name;
        unit.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (unit.deviceID, &unit, true);
        pumpMessages();
    }
}

// The other instance, started from the same list: it finds a unit, forgets the Varnel unit
// and logs in to the stage unit; later its exit saves the list again.
TEST_F (XDeviceListFileTest, DISABLED_PartnerChangesTheUnits)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    manager().XloadDeviceListXML();
    pumpMessages();
    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    reportPelorand (0x001C2A0000B1ull, "South amp");
    ASSERT_TRUE (manager().XremoveOfflinePhysicalDevice (0x001C2A0A0001ull));
    pumpMessages();
    auto* stage = manager().XgetDevice (0x001C2A000001ull);
    ASSERT_NE (stage, nullptr);
    EXPECT_TRUE (XPelorandPhysicalDevice::XloginToDevice (stage->XgetDeviceProxy(), "stage pw", false));
    ASSERT_TRUE (manager().XflushDeviceList());
    PartnerProcess::stepDone (1);

    ASSERT_TRUE (PartnerProcess::awaitStep (2));
    ASSERT_TRUE (manager().XsaveDeviceList());
    PartnerProcess::stepDone (2);
}

TEST_F (XDeviceListFileTest, TheUnitsEachInstanceAddsChangesOrRemovesStaySoAfterTheOthersSave)
{
    // The list both instances start from: a Pelorand and a Varnel unit.
    XPelorandDeviceID stage;
    stage.deviceID = 0x001C2A000001ull;
    stage.deviceName = "Stage";
    stage.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
    XVarnelDeviceID rack;
    rack.deviceID = 0x001C2A0A0001ull;
    rack.deviceName = "Rack";
    rack.deviceModelName = "GENERIC_VARNEL_DSP";
    juce::MemoryOutputStream records;
    ASSERT_TRUE (stage.XupdateDeviceIDXML (&records) && rack.XupdateDeviceIDXML (&records));
    ASSERT_TRUE (list.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<DEVICES>" + records.toString() + "\n</DEVICES>\n</QUELTO>\n"));
    manager().XloadDeviceListXML();
    pumpMessages();
    ASSERT_NE (manager().XgetDevice (rack.deviceID), nullptr);

    PartnerProcess partner ("XDeviceListFileTest.DISABLED_PartnerChangesTheUnits", home.get(), list.getParentDirectory());
    juce::String why;
    ASSERT_TRUE (partner.step (1, why)) << why;
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['South amp:', 'Stage:stage pw'] []");

    // This instance finds a unit of its own: what the other added, changed and removed stays.
    reportPelorand (0x001C2A0000A1ull, "North amp");
    ASSERT_TRUE (manager().XflushDeviceList());
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['North amp:', 'South amp:', 'Stage:stage pw'] []");
    EXPECT_TRUE (xmllintAccepts (list));

    // The other's save keeps this one's unit.
    ASSERT_TRUE (partner.step (2, why)) << why;
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['North amp:', 'South amp:', 'Stage:stage pw'] []");
    EXPECT_TRUE (partner.finish (why)) << why;

    struct stat info {};
    ASSERT_EQ (::stat (list.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the records carry passwords";
}

// The other instance, started from the same list: it logs in to the stage unit, later it logs
// out of it (an empty password); each time it saves the list.
TEST_F (XDeviceListFileTest, DISABLED_PartnerTypesAndClearsThePassword)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    manager().XloadDeviceListXML();
    pumpMessages();
    auto* stage = manager().XgetDevice (0x001C2A000001ull);
    ASSERT_NE (stage, nullptr);

    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    EXPECT_TRUE (XPelorandPhysicalDevice::XloginToDevice (stage->XgetDeviceProxy(), "stage pw", false));
    ASSERT_TRUE (manager().XflushDeviceList());
    PartnerProcess::stepDone (1);

    ASSERT_TRUE (PartnerProcess::awaitStep (2));
    EXPECT_TRUE (XPelorandPhysicalDevice::XloginToDevice (stage->XgetDeviceProxy(), {}, false));
    ASSERT_TRUE (manager().XflushDeviceList());
    PartnerProcess::stepDone (2);
}

TEST_F (XDeviceListFileTest, APasswordTypedInTheOtherInstanceSurvivesThisOnesSavesOfTheUnitAndOneClearedStaysCleared)
{
    // Both instances start from a list with the stage unit, no password for it.
    XPelorandDeviceID stage;
    stage.deviceID = 0x001C2A000001ull;
    stage.deviceName = "Stage";
    stage.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
    juce::MemoryOutputStream records;
    ASSERT_TRUE (stage.XupdateDeviceIDXML (&records));
    ASSERT_TRUE (list.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<DEVICES>" + records.toString() + "\n</DEVICES>\n</QUELTO>\n"));
    manager().XloadDeviceListXML();
    pumpMessages();
    ASSERT_NE (manager().XgetDevice (stage.deviceID), nullptr);

    PartnerProcess partner ("XDeviceListFileTest.DISABLED_PartnerTypesAndClearsThePassword", home.get(), list.getParentDirectory());
    juce::String why;
    ASSERT_TRUE (partner.step (1, why)) << why;
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['Stage:stage pw'] []");

    // This instance hears the unit renamed and saves it, twice: the password typed there stays.
    reportPelorand (stage.deviceID, "Stage left");
    ASSERT_TRUE (manager().XflushDeviceList());
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['Stage left:stage pw'] []");
    reportPelorand (stage.deviceID, "Stage right");
    ASSERT_TRUE (manager().XflushDeviceList());
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['Stage right:stage pw'] []");
    EXPECT_TRUE (xmllintAccepts (list)) << list.loadFileAsString();

    // Cleared there, it stays cleared through this one's next save of the unit.
    ASSERT_TRUE (partner.step (2, why)) << why;
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['Stage right:'] []");
    reportPelorand (stage.deviceID, "Stage centre");
    ASSERT_TRUE (manager().XflushDeviceList());
    EXPECT_EQ (python (C_pelorandUnitsOfList, list), "['Stage centre:'] []");
    EXPECT_TRUE (partner.finish (why)) << why;
}

TEST_F (XDeviceListFileTest, LowerCaseTagsAndDanteRecordsAreRead)
{
    // A Dante device with two interfaces and two Pelorand records (one of a Varnel control
    // unit, which is not restored), written by their own writers, tags in lower case.
    XDanteDeviceID dante;
    dante.deviceID = 77;
    dante.deviceName = "desk";
    dante.danteVendor = "Maker";
    dante.danteProductType = "Console";
    dante.danteNumOfInput = 8;
    dante.danteNumOfOutput = 4;
    dante.danteNumOfInterface = 2;
    dante.danteMac[0][5] = 1;
    dante.danteMac[1][5] = 2;

    XPelorandDeviceID amp, control;
    amp.deviceID = 66;
    amp.deviceName = "amp";
    amp.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
    control.deviceID = 67;
    control.deviceName = "old control";
    control.deviceModelName = "GENERIC_VARNEL_CONTROLLER";

    juce::MemoryOutputStream records;
    ASSERT_TRUE (dante.XupdateDeviceIDXML (&records) && amp.XupdateDeviceIDXML (&records) && control.XupdateDeviceIDXML (&records));
    const auto body = records.toString().replace ("DEVICE_DANTE", "device_dante").replace ("DEVICE_PELORAND", "device_pelorand");
    ASSERT_TRUE (body.contains ("<device_dante"));
    ASSERT_TRUE (list.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quelto>\n<devices>" + body + "</devices>\n</quelto>\n"));

    manager().XloadDeviceListXML();
    pumpMessages();

    EXPECT_NE (manager().XgetDevice (66), nullptr) << logText();
    EXPECT_EQ (manager().XgetDevice (67), nullptr);
    auto* desk = XDanteDeviceProxyManager::XgetInstance().XgetProxyByName ("desk");
    ASSERT_NE (desk, nullptr) << logText();
    EXPECT_EQ (desk->XgetDanteNumOfInterface(), 2);
    EXPECT_FALSE (desk->XgetProxyOnlineStatus());
}

TEST_F (XDeviceListFileTest, LoggingInRewritesTheListWithOrWithoutAProxy)
{
    reportUnits();
    manager().XflushDeviceList();
    ASSERT_TRUE (list.deleteFile());

    EXPECT_FALSE (XPelorandPhysicalDevice::XloginToDevice (nullptr, "pw", false));
    manager().XflushDeviceList();
    EXPECT_TRUE (list.existsAsFile());

    // The entered password (the unit has none) is what the list keeps.
    ASSERT_TRUE (list.deleteFile());
    auto* unit = manager().XgetDevice (0x001C2A000042ull);
    ASSERT_NE (unit, nullptr);
    EXPECT_TRUE (XPelorandPhysicalDevice::XloginToDevice (unit->XgetDeviceProxy(), "n3w <pw>", false));
    manager().XflushDeviceList();
    EXPECT_EQ (python ("import sys, xml.etree.ElementTree as E\n"
                       "print([d.get('LOCAL_PASS') for d in E.parse(sys.argv[1]).getroot().iter('DEVICE_PELORAND')])", list),
               "['n3w <pw>']");
}

TEST_F (XDeviceListFileTest, FiveHundredRestoredUnitsGiveOneWrite)
{
    juce::MemoryOutputStream records;

    for (int i = 0; i < 500; ++i)
    {
        XPelorandDeviceID record;
        record.deviceID = 0x001C2A100000ull + (juce::uint64) i;
        record.deviceName = "unit " + juce::String (i);
        record.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        ASSERT_TRUE (record.XupdateDeviceIDXML (&records));
    }

    ASSERT_TRUE (list.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUELTO>\n<DEVICES>" + records.toString()
                                       + "</DEVICES>\n</QUELTO>\n"));

    // Every finished write of the list: a staged file renamed over it, or the file closed.
    const int watch = ::inotify_init1 (IN_NONBLOCK);
    ASSERT_GE (watch, 0);
    ASSERT_GE (::inotify_add_watch (watch, list.getParentDirectory().getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);

    manager().XloadDeviceListXML();
    pumpMessages();
    manager().XflushDeviceList();

    int writes = 0;
    alignas (inotify_event) char buffer[64 * 1024];

    for (auto n = ::read (watch, buffer, sizeof (buffer)); n > 0; n = ::read (watch, buffer, sizeof (buffer)))
        for (char* p = buffer; p < buffer + n; p += sizeof (inotify_event) + reinterpret_cast<inotify_event*> (p)->len)
        {
            auto* event = reinterpret_cast<inotify_event*> (p);

            if (event->len > 0 && juce::String (event->name) == list.getFileName())
                ++writes;
        }

    ::close (watch);
    EXPECT_EQ (manager().XgetDevice (0x001C2A100000ull + 499)->name, "unit 499");
    EXPECT_EQ (writes, 1);
}

TEST_F (XDeviceListFileTest, AListGrownPastTheProxyLimitBringsBackNoMoreOfEachFamilyThanTheLimitAllows)
{
    // Ten records of each family read back (an older version kept every made-up unit); the
    // limit is four here.
    XSystemSetting::C_Singleton.proxyLimit = 4;
    juce::MemoryOutputStream records;

    for (int i = 0; i < 10; ++i)
    {
        XPelorandDeviceID pelorand;
        pelorand.deviceID = 0x001C2A130000ull + (juce::uint64) i;
        pelorand.deviceName = "amp " + juce::String (i);
        pelorand.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";

        XVarnelDeviceID varnel;
        varnel.deviceID = 0x001C2A140000ull + (juce::uint64) i;
        varnel.deviceName = "rack " + juce::String (i);
        varnel.deviceModelName = "GENERIC_VARNEL_DSP";

        XDanteDeviceID dante;
        dante.deviceID = 0x001C2A150000ull + (juce::uint64) i;
        dante.deviceName = "desk-" + juce::String (i);
        dante.danteNumOfInterface = 1;
        dante.danteMac[0][5] = (unsigned char) i;

        XIP232DeviceID ip232;
        ip232.deviceID = 0x0050C2100000ull + (juce::uint64) i;
        ip232.deviceName = "serial " + juce::String (i);

        XBrimcastelDeviceID brimcastel;
        brimcastel.deviceID = 0x001C2A160000ull + (juce::uint64) i;
        brimcastel.deviceName = "stage " + juce::String (i);
        brimcastel.deviceModelName = "GENERIC_BRIMCASTEL_DSP";

        ASSERT_TRUE (pelorand.XupdateDeviceIDXML (&records) && varnel.XupdateDeviceIDXML (&records) && dante.XupdateDeviceIDXML (&records)
                     && ip232.XupdateDeviceIDXML (&records) && brimcastel.XupdateDeviceIDXML (&records));
    }

    ASSERT_TRUE (list.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUELTO>\n<DEVICES>" + records.toString()
                                       + "</DEVICES>\n</QUELTO>\n"));
    manager().XloadDeviceListXML();
    pumpMessages();

    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (manager().XgetDevice (0x001C2A130000ull + (juce::uint64) i) != nullptr, i < 4);
        EXPECT_EQ (manager().XgetDevice (0x001C2A140000ull + (juce::uint64) i) != nullptr, i < 4);
        EXPECT_EQ (XDanteDeviceProxyManager::XgetInstance().XgetProxyByName ("desk-" + juce::String (i)) != nullptr, i < 4);
        EXPECT_EQ (manager().XgetDevice (0x0050C2100000ull + (juce::uint64) i) != nullptr, i < 4);
        EXPECT_EQ (manager().XgetDevice (0x001C2A160000ull + (juce::uint64) i) != nullptr, i < 4);
    }

    for (auto* tag : { "DEVICE_PELORAND", "DEVICE_VARNEL", "DEVICE_DANTE", "DEVICE_IP232", "DEVICE_BRIMCASTEL" })
        EXPECT_EQ (logCount (juce::String ("XPhysicalDeviceManager::XloadDeviceListXML: 6 ") + tag
                             + " records not restored: the limit of 4 device proxies is reached"), 1) << tag << logText();

    // Nothing else is logged per record left out.
    EXPECT_EQ (logCount ("Cannot find device Proxy"), 0);

    // The list written now holds what came back, so the next start brings back no more.
    manager().XflushDeviceList();
    EXPECT_EQ (python ("import sys, xml.etree.ElementTree as E\n"
                       "r = E.parse(sys.argv[1]).getroot()\n"
                       "print(' '.join(str(len(list(r.iter(t)))) for t in ('DEVICE_PELORAND', 'DEVICE_VARNEL', 'DEVICE_IP232', 'DEVICE_BRIMCASTEL')))", list),
               "4 4 4 4");
}

TEST_F (XDeviceListFileTest, BadFilesAndFailedWritesLoseNothing)
{
    // A corrupt or hostile list: logged, nothing restored, the file left as it was.
    const juce::StringArray bad {
        "<QUELTO><DEVICES><DEVICE_PELORAND DEVICE_ID=\"5\"",
        "<!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><QUELTO><DEVICES>&b;</DEVICES></QUELTO>",
        juce::String::repeatedString ("<a>", 5000),
    };

    for (auto& text : bad)
    {
        ASSERT_TRUE (list.replaceWithText (text));
        manager().XloadDeviceListXML();
        pumpMessages();
        EXPECT_EQ (list.loadFileAsString(), text);
        EXPECT_TRUE (events.lines.isEmpty());
    }

    EXPECT_GE (logCount ("XPhysicalDeviceManager::XloadDeviceListXML: Cannot read device list file"), 2);

    // A write that cannot stage its file (a folder that refuses new files) keeps the old list.
    const juce::String old ("<QUELTO><DEVICES/></QUELTO>");
    ASSERT_TRUE (list.replaceWithText (old));

    {
        TestLockedFolder::Locked locked (list.getParentDirectory());
        ASSERT_TRUE (locked.locked());
        reportUnits();
        manager().XflushDeviceList();
        EXPECT_EQ (list.loadFileAsString(), old);

        // A save asked for answers.
        EXPECT_FALSE (manager().XsaveDeviceList());
        EXPECT_EQ (list.loadFileAsString(), old);
        EXPECT_TRUE (manager().XflushDeviceList()) << "nothing was due";
    }

    EXPECT_GE (logCount ("XPhysicalDeviceManager->xupdateDeviceListXML: Cannot write device list file"), 1);
}

TEST_F (XDeviceListFileTest, ASaveCutShortByAFullDiskAnswersFalseAndKeepsTheOldList)
{
    reportUnits();
    EXPECT_IN_CHILD_PROCESS (120, TestFileLimit::expectCutSavesKeepTheFile (list, [] { return manager().XsaveDeviceList(); }));
}

//==============================================================================
// Every unit model the program carries, taken as the program takes it: each model row with a boot
// ID names device definitions of its family, a proxy class and a live-unit class with a tile;
// a unit of the model reported to its family's manager becomes a live unit whose set-up dialog
// shows the model's tabs; and every definition or object ID the code names is carried.

namespace
{
    class ShippedUnitModelsTest : public ProxyFixture
    {
    protected:
        void SetUp() override
        {
            ProxyFixture::SetUp();
            XGUIConstant::XinitializeConstant();
            ASSERT_TRUE (TestDefinitions::useBuiltIn());

            // The live units follow the family managers, as after start-up.
            auto* units = XPhysicalDeviceManager::XgetInstance();
            units->XsetDeviceListSwitch (false);

            XPelorandDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (units);
            XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (units);
        }

        void TearDown() override
        {
            XBaseDialog::XdeleteAllDialogs();
            XPhysicalDeviceManager::XdeleteInstance();
            XPelorandDeviceProxyManager::XdeleteInstance();
            XVarnelDeviceProxyManager::XdeleteInstance();
            pumpMessages();
            TestDefinitions::release();
            XGUIConstant::XreleaseConstant();
            ProxyFixture::TearDown();
        }

        static XDefinitionLibraryManager& libraries() { return XDefinitionLibraryManager::C_Singleton; }

        /** The model rows that stand for hardware (those with a boot ID). */
        static std::vector<XDeviceModelDefinition*> modelRows()
        {
            std::vector<XDeviceModelDefinition*> rows;

            for (auto id : libraries().deviceModelLibrary.XgetDefinitionIDList())
                if (auto* row = dynamic_cast<XDeviceModelDefinition*> (libraries().deviceModelLibrary.XgetDefinition (id)); row != nullptr && row->bootID != 0)
                    rows.push_back (row);

            return rows;
        }
    };
}

TEST_F (ShippedUnitModelsTest, EveryModelRowNamesDefinitionsOfItsFamilyAndCategory)
{
    const auto rows = modelRows();
    ASSERT_GE (rows.size(), 27u);
    std::set<juce::uint16> bootIDs;

    for (auto* row : rows)
    {
        SCOPED_TRACE (row->name.toStdString());
        EXPECT_TRUE (bootIDs.insert (row->bootID).second);
        EXPECT_EQ (libraries().deviceModelLibrary.XgetDefinitionByBootID (row->bootID), row);
        int offered = 0;

        for (const auto& name : row->modelTypeNames)
        {
            auto* definition = XDefinitionLibraryManager::XgetDefinition (name);
            ASSERT_NE (definition, nullptr) << name;

            if (auto* device = dynamic_cast<XVarnelDeviceDefinition*> (libraries().varnelDeviceLibrary.XgetDefinition (name)))
            {
                ++offered;
                EXPECT_EQ (device->deviceModel, row) << name;

                // The maker's devices carry the maker's key and a family key of the palette's table.
                if (row->manufacturer == "Quelto")
                {
                    EXPECT_EQ (device->category1, "Quelto") << name;
                    const auto* keys = XComponentSelectionDisplay::C_categories;
                    EXPECT_NE (std::find (keys, keys + XComponentSelectionDisplay::C_categoryCount, device->category2), keys + XComponentSelectionDisplay::C_categoryCount)
                        << name << " " << device->category2;
                }
            }
        }

        // Every model a unit can report is one the proxy managers can take.
        EXPECT_GT (offered, 0);
        EXPECT_NE (row->proxyObjectID, 0);
        EXPECT_NE (row->networkViewObjectID, 0);
    }

    // The plates' and the amplifier's boot IDs are those their firmware names.
    const std::map<juce::String, juce::uint16> plates { { "GENERIC_QVT_DORVE", 0x6120 }, { "QVT-IO-BT", 0x6121 }, { "QVT-IO-USB", 0x6122 },
                                                        { "QVT-IO-XLR", 0x6123 }, { "MIREL-AMP", 0x6124 } };

    for (const auto& [name, bootID] : plates)
    {
        auto* row = libraries().deviceModelLibrary.XgetDefinitionByBootID (bootID);
        ASSERT_NE (row, nullptr) << name;
        EXPECT_TRUE (row->modelTypeNames.contains (name)) << name;
    }

    // The boot IDs of ours take none that firmware images or recovery files carry, so no such
    // image is ever taken for one of our models.
    const std::set<juce::uint16> firmwareBootIDs { 0x3022, 0x4000, 0x4040, 0x5020, 0x5021, 0x6024, 0x6120, 0x6121, 0x6122, 0x6123, 0x6124, 0x612B,
                                                   0x612C, 0x612D, 0x612E, 0x7100, 0x7101, 0x7102, 0x7103, 0x7104, 0x7105, 0x7106 };

    for (auto* row : rows)
    {
        const bool firmwares = std::any_of (plates.begin(), plates.end(), [&] (const auto& p) { return row->modelTypeNames.contains (p.first); });
        EXPECT_EQ (firmwareBootIDs.count (row->bootID) != 0, firmwares) << row->name << " " << row->bootID;
    }

    // The one table of model names is the library's: each model is a device of the plates' model
    // kind, whose new devices start from the model's built-in design where it has one.
    for (const auto& plate : XUnitModelNames::wallPlates())
    {
        SCOPED_TRACE (plate.model);
        auto* device = dynamic_cast<XVarnelDeviceDefinition*> (libraries().varnelDeviceLibrary.XgetDefinition (plate.model));
        ASSERT_NE (device, nullptr);
        ASSERT_NE (device->deviceModel, nullptr);
        EXPECT_TRUE (device->deviceModel->modelTypeNames.contains (plate.model));
        EXPECT_EQ (device->deviceModel->proxyObjectID, 300013);
        EXPECT_EQ (device->PHYSICAL_MODEL, plate.model);

        if (plate.builtInDesign)
            EXPECT_EQ (device->CHILD, plate.schematic);
        else
            EXPECT_TRUE (XResourceLibrary::XhasResource (device->CHILD) && ! XVarnelQVTIODeviceProxy::XgetBuiltInResourceNames().contains (device->CHILD))
                << device->CHILD;
    }

    auto* controller = dynamic_cast<XVarnelDeviceDefinition*> (libraries().varnelDeviceLibrary.XgetDefinition (XUnitModelNames::varnelController));
    ASSERT_NE (controller, nullptr);
    ASSERT_NE (controller->deviceModel, nullptr);
    EXPECT_EQ (controller->deviceModel->proxyObjectID, 300009);
    EXPECT_EQ (countOccurrences (logText(), "XgetDefinition: Definition"), 0) << logText();
}

TEST_F (ShippedUnitModelsTest, EveryOfferedDeviceIsFiledUnderCategoriesThePaletteNames)
{
    // A key outside the palette's table would show as a branch named by the raw key.
    const auto* keys = XComponentSelectionDisplay::C_categories;
    const auto* end = keys + XComponentSelectionDisplay::C_categoryCount;
    int listed = 0;

    for (XObjectDefinitionLibrary* library : { static_cast<XObjectDefinitionLibrary*> (&libraries().varnelDeviceLibrary), static_cast<XObjectDefinitionLibrary*> (&libraries().pelorandDeviceLibrary) })
    {
        for (auto id : library->XgetDefinitionIDList())
        {
            auto* definition = library->XgetDefinition (id);

            if (definition == nullptr || definition->hidden || definition->category1 == "HIDDEN" || definition->category2 == "HIDDEN")
                continue;

            ++listed;

            for (const juce::String& key : { definition->category1, definition->category2 })
                EXPECT_TRUE (key.isEmpty() || key == "GENERIC" || std::find (keys, end, key) != end) << definition->name << ": " << key;
        }
    }

    EXPECT_GE (listed, 20);
}

TEST_F (ShippedUnitModelsTest, AUnitOfEachModelBecomesALiveUnitWithItsTileAndSetUpTabs)
{
    juce::uint64 nextID = 0x001C2A0E0001ull;
    int units = 0;

    for (auto* row : modelRows())
    {
        const bool pelorand = ShippedModels::isPelorandFamily (row->proxyObjectID);

        // The Brimcastel units are not discovered, and the Dante row stands for 3rd-party units.
        if (! pelorand && ! ShippedModels::isVarnelFamily (row->proxyObjectID))
            continue;

        for (const auto& name : row->modelTypeNames)
        {
            if (libraries().varnelDeviceLibrary.XgetDefinition (name) == nullptr)
                continue;

            SCOPED_TRACE (name.toStdString());
            const auto id = nextID++;

            if (pelorand)
            {
                XPelorandDeviceID record;
                record.deviceID = id;
                record.deviceName = "unit " + name;
                record.deviceModelName = name;
                XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (id, &record, false);
            }
            else
            {
                XVarnelDeviceID record;
                record.deviceID = id;
                record.deviceName = "unit " + name;
                record.deviceModelName = name;
                XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (id, &record, false, false);
            }

            pumpMessages();
            auto* unit = XPhysicalDeviceManager::XgetInstance()->XgetDevice (id);
            ASSERT_NE (unit, nullptr) << logText();
            ++units;
            auto* proxy = unit->XgetDeviceProxy();
            ASSERT_NE (proxy, nullptr);
            EXPECT_EQ ((int) proxy->objectID, row->proxyObjectID);

            // Its tile is the model's.
            EXPECT_EQ (unit->XgetNetworkViewGUIObjectID(), row->networkViewObjectID);
            std::unique_ptr<XBaseObject> tile (XBaseObject::XcreateObject ((QueltoObjectID) unit->XgetNetworkViewGUIObjectID(), nullptr, unit));
            EXPECT_NE (dynamic_cast<juce::Component*> (tile.get()), nullptr);
            tile.reset();

            // Its set-up dialog: the plate's own tab where the model has one.
            auto* dialog = XDeviceSetupDialog::XgetInstance();
            dialog->XsetupDevice (unit);
            const auto* plate = XUnitModelNames::wallPlateOf (name);
            EXPECT_EQ (dialog->getTabNames().joinIntoString ("|"), ShippedModels::setupTabsOf (name));

            if (auto* qvt = dynamic_cast<XVarnelQVTIODeviceProxy*> (proxy))
            {
                ASSERT_NE (plate, nullptr);
                EXPECT_EQ (qvt->XhasBluetooth(), plate->bluetooth);
                EXPECT_EQ (qvt->XhasUSB(), plate->usb);
                EXPECT_EQ (qvt->XhasAmplifier(), plate->amplifier);
                EXPECT_EQ (qvt->XhasBuiltInDesign(), plate->builtInDesign);
            }
        }
    }

    EXPECT_GE (units, 33);

    // No unit of the maker's models lacks anything it looks up.
    const auto log = logText();
    EXPECT_EQ (countOccurrences (log, "XgetDefinition: Definition"), 0) << log;
    EXPECT_EQ (countOccurrences (log, "Unexpected"), 0) << log;
    EXPECT_EQ (countOccurrences (log, "Abort Adding Device"), 0) << log;
}

TEST_F (ShippedUnitModelsTest, EveryDefinitionAndObjectIDTheCodeNamesIsCarried)
{
    // Numbers the code hands to the library or the factory by name: definition look-ups, objects
    // built by a constant ID, and the live units' classes. Each pattern is tried only where its
    // fixed opening stands (a search of every place of every source file took minutes).
    struct Pattern { std::vector<std::string> openings; std::regex regex; };
    const std::vector<Pattern> numbered {
        { { "XgetDefinition (" }, std::regex (R"re(XgetDefinition \(\(juce::uint32\) ([0-9]+)\))re") },
        { { "XgetDefinition (" }, std::regex (R"re(XgetDefinition \(([0-9]+)u?\))re") },
        { { "XcreateOwned<" }, std::regex (R"re(XcreateOwned<\w+> \(([0-9]+))re") },
        { { "XcreateObject (" }, std::regex (R"re(XcreateObject \(\(QueltoObjectID\) ([0-9]+))re") },
        { { "constexpr QueltoObjectID " }, std::regex (R"re(constexpr QueltoObjectID \w+ = ([0-9]+);)re") },
        { { "isA<", "isExactly<" }, std::regex (R"re(is(?:A|Exactly)<\w+>\(\),\s+([0-9]+),)re") } };
    const Pattern named { { "XgetDefinition (\"" }, std::regex (R"re(XgetDefinition \("([A-Za-z0-9_\-]+)"\))re") };
    std::map<juce::uint32, juce::String> ids;
    std::map<juce::String, juce::String> names;

    // The first group of each match of the pattern in the text (a match is at most 256 characters).
    auto eachMatch = [] (const std::string& text, const Pattern& pattern, auto&& found)
    {
        std::smatch match;

        for (const auto& opening : pattern.openings)
            for (auto at = text.find (opening); at != std::string::npos; at = text.find (opening, at + 1))
                if (std::regex_search (text.begin() + (long) at, text.begin() + (long) std::min (text.size(), at + 256), match,
                                       pattern.regex, std::regex_constants::match_continuous))
                    found (match[1].str());
    };

    for (const auto& file : sourceFolder().getChildFile ("src").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
    {
        if (file.getFullPathName().contains ("/src/dante/") || file.getFullPathName().contains ("/src/resources/"))
            continue;

        const auto text = file.loadFileAsString().toStdString();

        for (const auto& pattern : numbered)
            eachMatch (text, pattern, [&] (const std::string& number) { ids[(juce::uint32) std::stoul (number)] = file.getFileName(); });

        eachMatch (text, named, [&] (const std::string& name) { names[juce::String (name)] = file.getFileName(); });
    }

    ids.erase (9999999); // "no object"
    ASSERT_GT (ids.size(), 20u);

    // Proxies and views are built without a definition; every other object looks its own up.
    for (const auto& [id, file] : ids)
    {
        if (! XObjectFactory::XisObjectOfFamily ((QueltoObjectID) id, { QueltoObjectFamily::proxy, QueltoObjectFamily::view }))
        {
            EXPECT_NE (XDefinitionLibraryManager::XgetDefinition (id), nullptr) << id << " named in " << file;
        }
    }

    for (const auto& [name, file] : names)
        EXPECT_NE (XDefinitionLibraryManager::XgetDefinition (name), nullptr) << name << " named in " << file;
}
