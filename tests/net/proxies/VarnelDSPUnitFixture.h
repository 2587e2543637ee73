#pragma once

#include "net/protocols/VarnelServiceFixture.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "support/TestDefinitions.h"

/** One simulated Varnel DSP unit on the running service, known to the Varnel proxy manager as
    the online start-up makes it known (the unit's record, model "GENERIC_VARNEL_DSP"), with the
    DSP proxy manager listening to the service for the values the unit reports. */
class VarnelDSPUnitFixture : public VarnelServiceFixture
{
protected:
    explicit VarnelDSPUnitFixture (unsigned long long id) : unitID (id) {}

    void SetUp() override
    {
        VarnelServiceFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        unit = &addUnit (unitID);
        service->XaddDSPServiceListener (&XDSPProxyManager::XgetInstance());
        auto record = recordOf (*unit);
        record->deviceModelName = "GENERIC_VARNEL_DSP";
        XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (unit->deviceID, record.get(), false, false);
        ASSERT_TRUE (pumpUntil ([this] { return (bool) XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID); }));
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        service->XremoveDSPServiceListener (&XDSPProxyManager::XgetInstance());
        XDSPProxyManager::XdeleteInstance();
        XDSPProxy::C_needDSPProxyCleanup = false;
        XVarnelDeviceProxyManager::XdeleteInstance();
        pumpMessages();
        TestDefinitions::release();
        VarnelServiceFixture::TearDown();
    }

    SimVarnelUnit* unit = nullptr;

private:
    const unsigned long long unitID;
};
