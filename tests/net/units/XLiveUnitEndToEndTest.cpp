#include "net/units/PhysicalDeviceTestSupport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "ids/images/XQueltoFirmware.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "support/TestFolders.h"
#include "support/TestPrograms.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    /** A Pelorand unit on loopback, found by the running service, followed by its proxy
        manager and turned into a live unit by the device manager, as at run time: the view is a
        listener of the device manager, the device list lives in the test's own home folder. */
    class XLiveUnitEndToEndTest : public PelorandServiceFixture
    {
    protected:
        void SetUp() override
        {
            previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
            PelorandServiceFixture::SetUp();
            ASSERT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
            ASSERT_TRUE (XPhysicalDeviceManager::XgetDeviceListFile().getParentDirectory().createDirectory());

            auto* units = XPhysicalDeviceManager::XgetInstance();
            auto& registry = XPelorandDeviceProxyManager::XgetInstance().XgetRegistry();
            registry.XaddAddListener (units);
            registry.XaddRemoveListener (units);
            units->XaddDeviceAddedListener (&view);
            units->XaddDeviceRemovedListener (&view);
            service->XaddDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
        }

        void TearDown() override
        {
            pumpMessages();
            service->XremoveDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
            XPhysicalDeviceManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            XPelorandDeviceProxyManager::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            pumpMessages();
            XDefinitionLibraryManager::XcleanupLibraries();
            PelorandServiceFixture::TearDown();
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        }

        static XPhysicalDeviceManager& units() { return *XPhysicalDeviceManager::XgetInstance(); }

        /** The unit's proxy as its manager holds it. */
        XProxyHold<XPelorandDeviceProxy> proxyOf (SimPelorandUnit& unit)
        {
            return XPelorandDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit.deviceID);
        }

        /** The network tick with no heartbeat between: the unit's countdown runs out. */
        bool silenceUntilOffline (SimPelorandUnit& unit)
        {
            for (int tick = 0; tick < 600; ++tick)
            {
                auto proxy = proxyOf (unit);

                if (! proxy)
                    return false;

                if (! proxy->XgetProxyOnlineStatus())
                    return true;

                proxy->XtimerCallback();
                pumpMessages();
            }

            return false;
        }

        /** The names of the units in the device list file, read by an independent parser. */
        static juce::String unitsListed()
        {
            const char* const script = "import sys, xml.etree.ElementTree as E\n"
                                       "r = E.parse(sys.argv[1]).getroot()\n"
                                       "print(' '.join(c.tag + ':' + (c.get('NAME') or c.findtext('NAME') or '?') for d in r.iter('DEVICES') for c in d))";
            int exitCode = -1;
            const auto out = runProgram ({ "/usr/bin/python3", "-c", script, XPhysicalDeviceManager::XgetDeviceListFile().getFullPathName() }, exitCode);
            return exitCode == 0 ? out.trim() : "exit " + juce::String (exitCode) + ": " + out;
        }

        /** The fields of the first TCP request of the command the unit received. */
        static std::string fieldsOf (SimPelorandUnit& unit, unsigned command)
        {
            for (auto& r : unit.received())
                if (r.tcp && r.frame.command == command && r.frame.payload.size() >= 6)
                    return r.frame.payload.substr (6);

            return {};
        }

        ScopedTestFolder home;
        juce::String previousHome;
        UnitEventLog view { "view " };
    };
}

TEST_F (XLiveUnitEndToEndTest, APelorandUnitOnTheNetworkBecomesALiveUnitFollowsItsRestartAndIsRemovedOffline)
{
    auto& unit = addUnit (0x001C2A000777ull);
    unit.editIdentity ([] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_DSP_UNIT"; id.deviceName = "Foyer"; });
    // It holds a design of one entry and its current value.
    PelorandDesign::giveUnitNetlist (unit, { { 4, 0, 0, 1, 2 } }, { 42 });

    // It announces itself; the live unit follows, the view is told and the device list names it.
    unit.sendIdentity (0);
    ASSERT_TRUE (pumpUntil ([&] { auto p = proxyOf (unit); return p && p->XgetProxyOnlineStatus() && units().XgetDevice (unit.deviceID) != nullptr; }, 10000))
        << logText();
    pumpMessages();
    auto* live = dynamic_cast<XPelorandPhysicalDevice*> (units().XgetDevice (unit.deviceID));
    ASSERT_NE (live, nullptr);
    EXPECT_EQ ((int) live->objectID, 320002);
    EXPECT_EQ (live->XgetDeviceProxy(), proxyOf (unit).get());
    EXPECT_EQ (view.lines.joinIntoString ("|"), "view added Foyer") << logText();
    units().XflushDeviceList();
    EXPECT_EQ (unitsListed(), "DEVICE_PELORAND:Foyer");

    // Commands from the unit reach it: a new password, and a network upgrade checked against
    // the model's boot ID (0x1000), loaded, read back and run.
    EXPECT_TRUE (XPelorandPhysicalDevice::XsetDevicePassword (live->XgetDeviceProxy(), "secret", {}));
    ASSERT_TRUE (waitUntil ([&] { return ! fieldsOf (unit, 3).empty(); }, 20000)) << logText();
    EXPECT_EQ (fieldsOf (unit, 3).substr (0, 8), std::string ("secret\0\0", 8));

    const auto image = home.get().getChildFile ("unit.img");
    const std::string bytes = "pelorand-firmware-image-100000";
    ASSERT_TRUE (image.replaceWithData (bytes.data(), bytes.size()));
    juce::String message;
    ASSERT_TRUE (live->XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_PELORAND, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, image, message)) << message;
    ASSERT_TRUE (waitUntil ([&]
    {
        const auto commands = unit.receivedCommands();
        return std::count (commands.begin(), commands.end(), 41u) == 1;
    }, 20000)) << logText();
    EXPECT_EQ (unit.blob (SimPelorandUnit::Blob::firmware), bytes);

    // Silence: the unit goes offline. It comes back as another model: its proxy is replaced,
    // and so is the live unit (removal told before the addition).
    ASSERT_TRUE (silenceUntilOffline (unit));
    EXPECT_FALSE (live->XisUnitOnline());
    view.lines.clear();
    unit.editIdentity ([] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_MINI_PANEL"; });
    unit.sendIdentity (0);
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* now = units().XgetDevice (unit.deviceID);
        return now != nullptr && (int) now->objectID == 320003;
    }, 10000)) << logText();
    EXPECT_EQ (view.lines.joinIntoString ("|"), "view removed Foyer|view added Foyer");
    EXPECT_NE (dynamic_cast<XPelorandMiniDeviceProxy*> (units().XgetDevice (unit.deviceID)->XgetDeviceProxy()), nullptr);

    // Online it cannot be removed; after the silence it can, and the view hears of it.
    ASSERT_TRUE (pumpUntil ([&] { auto p = proxyOf (unit); return p && p->XgetProxyOnlineStatus(); }, 10000));
    EXPECT_FALSE (units().XremoveOfflinePhysicalDevice (unit.deviceID));
    ASSERT_TRUE (silenceUntilOffline (unit));
    view.lines.clear();
    EXPECT_TRUE (units().XremoveOfflinePhysicalDevice (unit.deviceID));
    ASSERT_TRUE (pumpUntil ([&] { return units().XgetDevice (unit.deviceID) == nullptr; }, 5000));
    EXPECT_EQ (view.lines.joinIntoString ("|"), "view removed Foyer");
    units().XflushDeviceList();
    EXPECT_EQ (unitsListed(), "");
}
