#pragma once

#include "ids/XDeviceID.h"
#include "net/NetTestSupport.h"
#include "support/units/SimUnitNetwork.h"

#include <cstring>
#include <memory>
#include <vector>

/** The PC's own identity as the services are started with it: ID 0x001C2A000001, MAC
    00-1C-2A-00-00-01. */
inline void givePCIdentity (XDeviceID& pc)
{
    const unsigned char pcMac[6] = { 0x00, 0x1C, 0x2A, 0x00, 0x00, 0x01 };
    std::memcpy (pc.deviceMac, pcMac, 6);
    pc.deviceID = 0x001C2A000001ull;
}

/** A running family service on a simulated network, with recording listeners and the PC's own
    identity record (MAC 00-1C-2A-00-00-01). Units are made by the tests; everything stops at
    the end. `plan` picks the family's plan in the network; adjustPlan may change it first. */
template <typename Service, typename Unit, typename Record, typename DeviceListener, typename DSPListener, auto plan>
class FamilyServiceFixture : public NetFixture
{
protected:
    virtual void adjustPlan (SimUnitNetwork&) {}

    void SetUp() override
    {
        NetFixture::SetUp();
        network = std::make_unique<SimUnitNetwork>();
        adjustPlan (*network);
        givePCIdentity (pc);
        pc.deviceModelName = "PC";
        juce::Array<int> failed;
        ASSERT_TRUE (Service::XstartService ((*network).*plan, &pc, failed));
        ASSERT_TRUE (failed.isEmpty());
        service = Service::XgetInstance();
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

        Service::XshutdownService();
        units.clear();
        network.reset();
        NetFixture::TearDown();
    }

    Unit& addUnit (unsigned long long id)
    {
        units.push_back (std::make_unique<Unit> (*network, id));
        return *units.back();
    }

    std::unique_ptr<SimUnitNetwork> network;
    std::vector<std::unique_ptr<Unit>> units;
    Record pc;
    Service* service = nullptr;
    DeviceListener devices;
    DSPListener values;
};
