#include "definitions/XDefinitionLibraryManager.h"
#include "net/XTCPClient.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"

/** A unit the program does not know yet, found through its heartbeats: the proxy manager, as
    the Pelorand service's listener, asks every unit for its identity through the service and
    makes the proxy of the class the unit's model names. */
class XPelorandUnitDiscoveryTest : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        ASSERT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
        service->XaddDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
    }

    void TearDown() override
    {
        // Online changes still posted run while the pool is there to take their commands.
        pumpMessages();
        service->XremoveDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
        XProxyProcessorPool::XdeleteInstance();
        XPelorandDeviceProxyManager::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();
        pumpMessages();
        XDefinitionLibraryManager::XcleanupLibraries();
        PelorandServiceFixture::TearDown();
    }

    /** A DSP unit named "Foyer" that holds a netlist of one entry, its current value and an
        empty schematic. */
    SimPelorandUnit& unitWithADesign()
    {
        auto& unit = addUnit (0x001C2A000777ull);
        unit.editIdentity ([] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_DSP_UNIT"; id.deviceName = "Foyer"; });
        PelorandDesign::giveUnitNetlist (unit, { { 4, 0, 0, 1, 2 } }, { 42 });
        unit.setInfo (SimPelorandUnit::Blob::schematic, {});
        return unit;
    }

    /** The unit found and ready, then its port closed: once the idle link of the online action
        is gone (the ticks here are run by hand), an exchange with the unit finds the port closed
        and the pool refuses the address. The unit's proxy (null when it never got ready). */
    XProxyHold<XPelorandDeviceProxy> readyThenRefused (SimPelorandUnit& unit)
    {
        auto& manager = XPelorandDeviceProxyManager::XgetInstance();
        unit.sendHeartbeat (0);

        if (! pumpUntil ([&]
            {
                auto found = manager.XfindDeviceProxy (unit.deviceID);
                return found && found->XgetProxyOnlineStatus() && found->XgetReadyStatus() == 1;
            }, 10000))
            return {};

        unit.setStreamPortOpen (false);
        auto* pool = service->XgetTCPClient();

        for (int tick = 0; tick < 10 && pool->XgetConnectionCount() > 0; ++tick)
            pool->XtimerCallback();

        EXPECT_EQ (pool->XgetConnectionCount(), 0);
        EXPECT_FALSE (askNetlist (unit));
        EXPECT_EQ (logCount (connectFailedLine (unit)), 1);
        return manager.XfindDeviceProxy (unit.deviceID);
    }

    /** One exchange of the service with the unit: its netlist's size and hash (hash, when given). */
    bool askNetlist (SimPelorandUnit& unit, juce::String* hash = nullptr)
    {
        auto record = recordOf (unit);
        juce::uint32 size = 0;
        juce::String read;
        const bool answered = service->XsendNetlistInfoRequest (record.get(), size, read);

        if (hash != nullptr)
            *hash = read;

        return answered;
    }

    static juce::String connectFailedLine (SimPelorandUnit& unit)
    {
        return "Cannot form connection to remore host " + juce::String (unit.address);
    }
};

TEST_F (XPelorandUnitDiscoveryTest, AHeartbeatOfAnUnknownUnitBringsItsIdentityAndAProxyOfItsModelsClass)
{
    auto& unit = unitWithADesign();
    auto& manager = XPelorandDeviceProxyManager::XgetInstance();
    unit.sendHeartbeat (0);
    ASSERT_TRUE (pumpUntil ([&] { return manager.XfindDeviceProxy (unit.deviceID).get() != nullptr; }, 5000));

    auto proxy = manager.XfindDeviceProxy (unit.deviceID);
    EXPECT_NE (dynamic_cast<XPelorandDSPDeviceProxy*> (proxy.get()), nullptr);
    EXPECT_EQ (proxy->XgetDeviceName(), "Foyer");
    EXPECT_EQ (logCount ("*** Sending missed device info request!"), 1);

    // It comes online, and its online action reads the unit's design: the unit is ready.
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus() && proxy->XgetReadyStatus() == 1; }, 10000));
    EXPECT_EQ (unit.netlistInfo().hash, dynamic_cast<XPelorandDeviceID&> (*proxy->XgetDeviceIDSnapshot()).netlistHash.toStdString());

    // The identity request went out to the units (once through each local interface).
    int identityRequests = 0;

    for (auto& request : unit.received())
        identityRequests += (! request.tcp && request.frame.command == 14) ? 1 : 0;

    EXPECT_GE (identityRequests, 1);
}

TEST_F (XPelorandUnitDiscoveryTest, AUnitBackWithinTheRefusalOfAConnectThatFailedWhileItWasAwayIsAskedAtOnce)
{
    // Switched off: the pool refuses the address, and the next exchange does not even connect.
    auto& unit = unitWithADesign();
    auto proxy = readyThenRefused (unit);
    ASSERT_TRUE (proxy);
    EXPECT_FALSE (askNetlist (unit));
    EXPECT_EQ (logCount (connectFailedLine (unit)), 1);

    // Silent, it goes offline once it has missed its heartbeats.
    for (int tick = 0; tick < 10 && proxy->XgetProxyOnlineStatus(); ++tick)
        proxy->XtimerCallback();

    ASSERT_FALSE (proxy->XgetProxyOnlineStatus());

    // Switched on again within the refusal's 30 ticks (none has passed here): its heartbeat
    // heard, it is asked at once, and its online action makes it ready.
    unit.setStreamPortOpen (true);
    unit.clearReceived();
    const auto askedOverTCP = [&]
    {
        for (auto& request : unit.received())
            if (request.tcp && request.frame.command == 17)
                return true;

        return false;
    };
    unit.sendHeartbeat (0);
    EXPECT_TRUE (pumpUntil ([&] { return askedOverTCP() && proxy->XgetProxyOnlineStatus() && proxy->XgetReadyStatus() == 1; }, 8000))
        << logText();
}

TEST_F (XPelorandUnitDiscoveryTest, AUnitRestartedWithinTheOfflineToleranceIsAskedAgainAFewSecondsAfterItIsBack)
{
    // Restarting: its port is closed for a moment and an exchange meanwhile finds it so; the
    // pool refuses the address. The unit never misses enough heartbeats to go offline.
    auto& unit = unitWithADesign();
    auto proxy = readyThenRefused (unit);
    ASSERT_TRUE (proxy);
    const auto refused = juce::Time::getMillisecondCounter();

    // Back at once. A heartbeat just after the failed connect does not forgive it (a unit that
    // beats without taking connections is not connected to at every beat)...
    unit.setStreamPortOpen (true);
    unit.sendHeartbeat (0);
    pumpMessages (200);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_FALSE (askNetlist (unit));
    EXPECT_EQ (logCount (connectFailedLine (unit)), 1) << "no connect while the refusal is young";

    // ...but its heartbeats forgive a refusal a few seconds old: it answers within 10 s of its
    // restart, not after the refusal's 30 ticks.
    bool answered = false;
    juce::String hash;

    while (! answered && juce::Time::getMillisecondCounter() - refused < 10000)
    {
        unit.sendHeartbeat (0);
        pumpMessages (500);
        answered = askNetlist (unit, &hash);
    }

    EXPECT_TRUE (answered) << logText();
    EXPECT_GE (juce::Time::getMillisecondCounter() - refused, 2500u);
    EXPECT_EQ (hash.toStdString(), unit.netlistInfo().hash);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
}
