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
};

TEST_F (XPelorandUnitDiscoveryTest, AHeartbeatOfAnUnknownUnitBringsItsIdentityAndAProxyOfItsModelsClass)
{
    auto& unit = addUnit (0x001C2A000777ull);
    unit.editIdentity ([] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_DSP_UNIT"; id.deviceName = "Foyer"; });
    // The unit holds a netlist of one entry and its current value.
    XDSPPelorandNetlist netlist;
    PelorandDesign::fillNetlist (netlist, unit.deviceID, { { 4, 0, 0, 1, 2 } });
    unit.setBlob (SimPelorandUnit::Blob::netlist, std::string (reinterpret_cast<const char*> (netlist.XgetBuffer()), netlist.XgetCapacity()));
    unit.setInfo (SimPelorandUnit::Blob::netlist, { 4096, netlist.XgenerateHash().toStdString() });
    unit.setInfo (SimPelorandUnit::Blob::schematic, {});   // and an empty schematic
    unit.setPreset (70, PelorandDesign::currentValues ({ 42 }));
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
