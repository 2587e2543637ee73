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

        /** What an independent parser prints of the device list file's units: the Python
            expression for each unit element c, joined by spaces (in the file's order, or sorted). */
        static juce::String listed (const char* expression, bool sorted = false)
        {
            const auto script = juce::String ("import sys, xml.etree.ElementTree as E\n"
                                              "r = E.parse(sys.argv[1]).getroot()\n"
                                              "u = [") + expression + " for d in r.iter('DEVICES') for c in d]\n"
                              + "print(' '.join(sorted(u) if " + (sorted ? "True" : "False") + " else u))";
            int exitCode = -1;
            const auto out = runProgram ({ "/usr/bin/python3", "-c", script, XPhysicalDeviceManager::XgetDeviceListFile().getFullPathName() }, exitCode);
            return exitCode == 0 ? out.trim() : "exit " + juce::String (exitCode) + ": " + out;
        }

        /** The names of the units in the device list file. */
        static juce::String unitsListed() { return listed ("c.tag + ':' + (c.get('NAME') or c.findtext('NAME') or '?')"); }

        /** The addresses the device list file gives each unit, by ID. */
        static juce::String addressesListed() { return listed ("c.get('ID') + '@' + (c.get('IP') or '?')", true); }

        /** The fields of the first TCP request of the command the unit received. */
        static std::string fieldsOf (SimPelorandUnit& unit, unsigned command)
        {
            for (auto& r : unit.received())
                if (r.tcp && r.frame.command == command && r.frame.payload.size() >= 6)
                    return r.frame.payload.substr (6);

            return {};
        }

        /** The units moved, their states kept: each one's ID at the address given (another
            unit's, which goes first, or the network's next when empty). */
        std::vector<SimPelorandUnit*> moveUnits (const std::vector<std::pair<SimPelorandUnit*, std::string>>& moves)
        {
            struct Kept { unsigned long long id; std::string state, to; };
            std::vector<Kept> kept;

            for (auto& [unit, to] : moves)
            {
                kept.push_back ({ unit->deviceID, unit->saveState(), to });
                auto& simulated = FamilyServiceFixture::units;
                simulated.erase (std::find_if (simulated.begin(), simulated.end(), [unit = unit] (auto& u) { return u.get() == unit; }));
            }

            std::vector<SimPelorandUnit*> moved;

            for (auto& k : kept)
            {
                auto& simulated = FamilyServiceFixture::units;
                simulated.push_back (std::make_unique<SimPelorandUnit> (*network, k.id, SimPelorandUnit::C_defaultModel, k.to));
                EXPECT_TRUE (simulated.back()->loadState (k.state));
                moved.push_back (simulated.back().get());
            }

            return moved;
        }

        /** A unit with a design of its own (one entry, its value), found and ready. */
        XProxyHold<XPelorandDeviceProxy> readyUnit (SimPelorandUnit& unit, const juce::String& name, juce::int32 value)
        {
            unit.editIdentity ([&] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_DSP_UNIT"; id.deviceName = name; });
            PelorandDesign::giveUnitNetlist (unit, { { 4, 0, 0, 1, 2 } }, { value });
            unit.setInfo (SimPelorandUnit::Blob::schematic, {});
            unit.sendIdentity (0);

            if (! pumpUntil ([&] { auto p = proxyOf (unit); return p && p->XgetProxyOnlineStatus() && p->XgetReadyStatus() == 1
                                                             && units().XgetDevice (unit.deviceID) != nullptr; }, 10000))
                return {};

            return proxyOf (unit);
        }

        /** The netlist hash the unit at the proxy's record answers with (empty when none answered). */
        juce::String netlistHashThrough (XPelorandDeviceProxy& proxy)
        {
            const auto record = proxy.XgetDeviceIDSnapshot();
            juce::uint32 size = 0;
            juce::String hash;
            return record != nullptr && service->XsendNetlistInfoRequest (record.get(), size, hash) ? hash : juce::String();
        }

        /** Heartbeats from the units once every 100 ms until the condition holds (false at the
            deadline), each unit's proxy checked online after each round. */
        bool beatUntil (const std::vector<SimPelorandUnit*>& beating, const std::function<bool()>& condition, int timeoutMs = 20000)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                for (auto* unit : beating)
                {
                    unit->sendHeartbeat (0);
                    auto proxy = proxyOf (*unit);
                    EXPECT_TRUE (proxy && proxy->XgetProxyOnlineStatus()) << "unit " << unit->deviceID << " went offline";
                }

                if (pumpUntil (condition, 100))
                    return true;
            }

            return false;
        }

        struct ChangeCount : juce::ChangeListener
        {
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
            int changes = 0;
        };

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

TEST_F (XLiveUnitEndToEndTest, APelorandUnitThatMovesIsAskedWhereItIsAndFollowedThereOnlineThroughout)
{
    auto& first = addUnit (0x001C2A000781ull);
    auto proxy = readyUnit (first, "Foyer", 42);
    ASSERT_TRUE (proxy) << logText();
    auto* live = units().XgetDevice (first.deviceID);
    ASSERT_NE (live, nullptr);
    const auto unitHash = netlistHashThrough (*proxy);
    ASSERT_TRUE (unitHash.isNotEmpty()) << logText();

    // Beating at its own address, it is asked nothing.
    const auto asked = first.identityRequestsReceived();

    for (int beat = 0; beat < 5; ++beat)
        first.sendHeartbeat (0);

    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (first.identityRequestsReceived(), asked);

    // It moves (a new lease) and does not answer at once: asked where it is at its first beat
    // from there, online meanwhile, nothing sent to its old address.
    const auto oldAddress = first.address;
    auto* moved = moveUnits ({ { &first, {} } })[0];
    moved->answerIdentityRequests (false);
    ChangeCount tile;
    live->addChangeListener (&tile);
    ASSERT_TRUE (beatUntil ({ moved }, [&] { return moved->identityRequestsReceived() >= 1; })) << logText();
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->deviceIPString.toStdString(), oldAddress);
    EXPECT_TRUE (netlistHashThrough (*proxy).isEmpty());
    EXPECT_GE (logCount ("is heard from another address than " + juce::String (oldAddress) + " and asked where it is: nothing sent"), 1);
    EXPECT_EQ (logCount ("Cannot form connection to remore host " + juce::String (oldAddress)), 0) << logText();

    // It answers: the record follows, the device list and the tile with it, and it is driven
    // there.
    moved->answerIdentityRequests (true);
    ASSERT_TRUE (beatUntil ({ moved }, [&] { return proxy->XgetDeviceIDSnapshot()->deviceIPString.toStdString() == moved->address; })) << logText();
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (netlistHashThrough (*proxy), unitHash) << logText();
    EXPECT_TRUE (pumpUntil ([&] { return tile.changes > 0; }, 5000));
    live->removeChangeListener (&tile);
    const auto listed = juce::String ((juce::int64) moved->deviceID) + "@" + juce::String (moved->address);
    EXPECT_TRUE (pumpUntil ([&] { units().XflushDeviceList(); return addressesListed() == listed; }, 10000)) << addressesListed();
    EXPECT_EQ (logCount ("Cannot form connection to remore host " + juce::String (oldAddress)), 0) << logText();

    // At its new address it is asked nothing more.
    const auto settled = moved->identityRequestsReceived();

    for (int beat = 0; beat < 5; ++beat)
        moved->sendHeartbeat (0);

    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (moved->identityRequestsReceived(), settled);
}

TEST_F (XLiveUnitEndToEndTest, TwoPelorandUnitsThatSwapAddressesAreEachFollowedToTheirOwn)
{
    auto& a = addUnit (0x001C2A000782ull);
    auto& b = addUnit (0x001C2A000783ull);
    auto proxyA = readyUnit (a, "Left", 11);
    auto proxyB = readyUnit (b, "Right", 22);
    ASSERT_TRUE (proxyA && proxyB) << logText();

    // Which of the units an exchange through the proxy reaches (its TCP requests).
    const auto reached = [this] (XPelorandDeviceProxy& proxy, const std::vector<SimPelorandUnit*>& candidates)
    {
        for (auto* unit : candidates)
            unit->clearReceived();

        const bool answered = netlistHashThrough (proxy).isNotEmpty();
        juce::StringArray names;

        for (auto* unit : candidates)
            for (auto& request : unit->received())
                if (request.tcp)
                    names.addIfNotAlreadyThere (juce::String::toHexString ((juce::int64) unit->deviceID));

        return (answered ? "answered by " : "unanswered, sent to ") + names.joinIntoString (",");
    };
    const auto idA = juce::String::toHexString ((juce::int64) a.deviceID), idB = juce::String::toHexString ((juce::int64) b.deviceID);
    ASSERT_EQ (reached (*proxyA, { &a, &b }), "answered by " + idA);
    ASSERT_EQ (reached (*proxyB, { &a, &b }), "answered by " + idB);

    // Each takes the other's address; until they have answered, neither is sent the other's
    // requests.
    const auto addressA = a.address, addressB = b.address;
    auto moved = moveUnits ({ { &a, addressB }, { &b, addressA } });
    moved[0]->answerIdentityRequests (false);
    moved[1]->answerIdentityRequests (false);
    ASSERT_TRUE (beatUntil (moved, [&] { return moved[0]->identityRequestsReceived() >= 1 && moved[1]->identityRequestsReceived() >= 1; }))
        << logText();
    EXPECT_EQ (reached (*proxyA, moved), "unanswered, sent to ");
    EXPECT_EQ (reached (*proxyB, moved), "unanswered, sent to ");

    for (auto* unit : moved)
        unit->answerIdentityRequests (true);

    ASSERT_TRUE (beatUntil (moved, [&]
    {
        return proxyA->XgetDeviceIDSnapshot()->deviceIPString.toStdString() == addressB
            && proxyB->XgetDeviceIDSnapshot()->deviceIPString.toStdString() == addressA;
    })) << logText();
    EXPECT_EQ (reached (*proxyA, moved), "answered by " + idA);
    EXPECT_EQ (reached (*proxyB, moved), "answered by " + idB);
    // The device list is written again once the identity changes have reached the device
    // manager (on the message thread).
    auto listed = juce::StringArray { juce::String ((juce::int64) moved[0]->deviceID) + "@" + juce::String (addressB),
                                      juce::String ((juce::int64) moved[1]->deviceID) + "@" + juce::String (addressA) };
    listed.sort (false);
    EXPECT_TRUE (pumpUntil ([&] { units().XflushDeviceList(); return addressesListed() == listed.joinIntoString (" "); }, 10000))
        << addressesListed();
}

TEST_F (XLiveUnitEndToEndTest, APelorandUnitHeardThroughAnotherAddressItDoesNotHoldIsAskedOnceAndStaysWhereItIs)
{
    // A relay (a second interface) passes the unit's heartbeats on from an address of its own;
    // the unit, asked, states its own: the record stays, the relay is asked about no more.
    auto& unit = addUnit (0x001C2A000784ull);
    auto proxy = readyUnit (unit, "Stage", 7);
    ASSERT_TRUE (proxy) << logText();
    auto& relay = addUnit (unit.deviceID);
    relay.answerIdentityRequests (false);
    const auto askedBefore = unit.identityRequestsReceived();

    relay.sendHeartbeat (0);
    ASSERT_TRUE (pumpUntil ([&] { return unit.identityRequestsReceived() > askedBefore; }, 5000)) << logText();
    ASSERT_TRUE (pumpUntil ([&] { return netlistHashThrough (*proxy).isNotEmpty(); }, 5000)) << logText();
    const auto asked = unit.identityRequestsReceived();

    for (int beat = 0; beat < 20; ++beat)
    {
        relay.sendHeartbeat (0);
        unit.sendHeartbeat (0);
    }

    pumpUntil ([] { return false; }, 500);
    EXPECT_EQ (unit.identityRequestsReceived(), asked);
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->deviceIPString.toStdString(), unit.address);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_TRUE (netlistHashThrough (*proxy).isNotEmpty());
}
