#pragma once

#include "ids/XDeviceID.h"
#include "support/units/SimUnitNetwork.h"

#include <cstring>
#include <functional>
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

/** A family service started on a simulated network, with recording listeners and the PC's own
    identity record (MAC 00-1C-2A-00-00-01); units are made by its user. `plan` picks the
    family's plan in the network. Free of the test framework: the tests' fixtures
    (FamilyServiceFixture) and the benchmarks that flood a service run on it. */
template <typename Service, typename Unit, typename Record, typename DeviceListener, typename DSPListener, auto plan>
class FamilyServiceRig
{
public:
    /** Makes the network (adjust may change the plans first) and starts the service: whether it
        started, every port its plan names open. */
    bool startRig (const std::function<void (SimUnitNetwork&)>& adjust = {})
    {
        network = std::make_unique<SimUnitNetwork>();

        if (adjust)
            adjust (*network);

        givePCIdentity (pc);
        pc.deviceModelName = "PC";
        juce::Array<int> failed;

        if (! Service::XstartService ((*network).*plan, &pc, failed))
            return false;

        service = Service::XgetInstance();
        service->XaddDeviceServiceListener (&devices);
        service->XaddDSPServiceListener (&values);
        return failed.isEmpty();
    }

    /** Stops the service, then the units and the network. */
    void stopRig()
    {
        if (service != nullptr)
        {
            service->XremoveDeviceServiceListener (&devices);
            service->XremoveDSPServiceListener (&values);
        }

        Service::XshutdownService();
        service = nullptr;
        units.clear();
        network.reset();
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
