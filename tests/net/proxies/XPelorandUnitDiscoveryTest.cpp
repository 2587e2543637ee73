#include "definitions/XDefinitionLibraryManager.h"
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
    auto& unit = unitWithADesign();
    auto& manager = XPelorandDeviceProxyManager::XgetInstance();
    unit.sendHeartbeat (0);
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto found = manager.XfindDeviceProxy (unit.deviceID);
        return found && found->XgetProxyOnlineStatus() && found->XgetReadyStatus() == 1;
    }, 10000));
    auto proxy = manager.XfindDeviceProxy (unit.deviceID);

    // Switched off: once the idle link of the online action is gone (the ticks here are run by
    // hand), an exchange with the unit finds its port closed and the pool refuses the address:
    // the next exchange does not even connect.
    unit.setStreamPortOpen (false);
    auto* pool = service->XgetTCPClient();

    for (int tick = 0; tick < 10 && pool->XgetConnectionCount() > 0; ++tick)
        pool->XtimerCallback();

    ASSERT_EQ (pool->XgetConnectionCount(), 0);
    auto record = recordOf (unit);
    juce::uint32 size = 0;
    juce::String hash;
    EXPECT_FALSE (service->XsendNetlistInfoRequest (record.get(), size, hash));
    EXPECT_FALSE (service->XsendNetlistInfoRequest (record.get(), size, hash));
    EXPECT_EQ (logCount ("Cannot form connection to remore host " + juce::String (unit.address)), 1);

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
