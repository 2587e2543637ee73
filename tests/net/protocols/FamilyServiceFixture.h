#pragma once

#include "net/NetTestSupport.h"
#include "net/support/FamilyServiceRig.h"

#include <memory>
#include <vector>

/** A running family service on a simulated network, with recording listeners and the PC's own
    identity record (MAC 00-1C-2A-00-00-01), as FamilyServiceRig starts it. Units are made by
    the tests; everything stops at the end. adjustPlan may change the plans first. */
template <typename Service, typename Unit, typename Record, typename DeviceListener, typename DSPListener, auto plan>
class FamilyServiceFixture : public NetFixture, public FamilyServiceRig<Service, Unit, Record, DeviceListener, DSPListener, plan>
{
protected:
    using Rig = FamilyServiceRig<Service, Unit, Record, DeviceListener, DSPListener, plan>;
    using Rig::addUnit, Rig::network, Rig::units, Rig::pc, Rig::service, Rig::devices, Rig::values;

    virtual void adjustPlan (SimUnitNetwork&) {}

    void SetUp() override
    {
        NetFixture::SetUp();
        ASSERT_TRUE (Rig::startRig ([this] (SimUnitNetwork& net) { adjustPlan (net); }));
    }

    void TearDown() override
    {
        Rig::stopRig();
        NetFixture::TearDown();
    }
};
