#pragma once

#include "net/NetTestSupport.h"
#include "net/protocols/XPelorandService.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/units/SimPelorandUnit.h"

#include <memory>

/** A running Pelorand service on a simulated network, with recording listeners and the PC's
    own identity record. Units are made by the tests; everything stops at the end. */
class PelorandServiceFixture : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        network = std::make_unique<SimUnitNetwork>();
        const unsigned char pcMac[6] = { 0x00, 0x1C, 0x2A, 0x00, 0x00, 0x01 };
        std::memcpy (pc.deviceMac, pcMac, 6);
        pc.deviceID = 0x001C2A000001ull;
        pc.deviceModelName = "PC";
        juce::Array<int> failed;
        ASSERT_TRUE (XPelorandService::XstartService (network->pelorand, &pc, failed));
        ASSERT_TRUE (failed.isEmpty());
        service = XPelorandService::XgetInstance();
        service->XaddDeviceServiceListener (&devices);
        service->XaddDSPServiceListener (&values);
    }

    void TearDown() override
    {
        if (service != nullptr)
        {
            service->XremoveDeviceServiceListener (&devices);
            service->XremoveDSPServiceListener (&values);
        }

        XPelorandService::XshutdownService();
        units.clear();
        network.reset();
        NetFixture::TearDown();
    }

    SimPelorandUnit& addUnit (unsigned long long id)
    {
        units.push_back (std::make_unique<SimPelorandUnit> (*network, id));
        return *units.back();
    }

    /** A record addressing the unit as the proxies do: address, MAC and ID. */
    static std::unique_ptr<XPelorandDeviceID> recordOf (SimPelorandUnit& unit)
    {
        return unit.identityCopy();
    }

    std::unique_ptr<SimUnitNetwork> network;
    std::vector<std::unique_ptr<SimPelorandUnit>> units;
    XPelorandDeviceID pc;
    XPelorandService* service = nullptr;
    RecordingPelorandDeviceListener devices;
    RecordingPelorandDSPListener values;
};
