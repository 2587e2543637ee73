#include "definitions/XDefinitionLibraryManager.h"
#include "net/protocols/PelorandServiceFixture.h"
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
    unit.setPreset (70, std::string (XPelorandDSPDeviceProxy::C_currentValueSize, '\0'));   // its current values
    auto& manager = XPelorandDeviceProxyManager::XgetInstance();
    unit.sendHeartbeat (0);
    ASSERT_TRUE (pumpUntil ([&] { return manager.XfindDeviceProxy (unit.deviceID).get() != nullptr; }, 5000));

    auto proxy = manager.XfindDeviceProxy (unit.deviceID);
    EXPECT_NE (dynamic_cast<XPelorandDSPDeviceProxy*> (proxy.get()), nullptr);
    EXPECT_EQ (proxy->XgetDeviceName(), "Foyer");
    EXPECT_EQ (logCount ("*** Sending missed device info request!"), 1);

    // The identity request went out to the units (once through each local interface).
    int identityRequests = 0;

    for (auto& request : unit.received())
        identityRequests += (! request.tcp && request.frame.command == 14) ? 1 : 0;

    EXPECT_GE (identityRequests, 1);
}
