#pragma once

#include "net/protocols/FamilyServiceFixture.h"
#include "net/protocols/XVarnelService.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/units/SimVarnelUnit.h"

/** A running Varnel service on a simulated network (see FamilyServiceFixture). A busy unit is
    asked again after 300 ms. */
class VarnelServiceFixture : public FamilyServiceFixture<XVarnelService, SimVarnelUnit, XVarnelDeviceID,
                                                         RecordingVarnelDeviceListener, RecordingVarnelDSPListener,
                                                         &SimUnitNetwork::varnel>
{
protected:
    void adjustPlan (SimUnitNetwork& net) override { net.varnel.busyWaitMs = 300; }

    /** A record addressing the unit as the proxies do. */
    static std::unique_ptr<XVarnelDeviceID> recordOf (SimVarnelUnit& unit)
    {
        auto record = std::make_unique<XVarnelDeviceID>();
        record->XcopyFromIDObject (&unit.identity, false);
        record->deviceIPString = unit.address;
        return record;
    }

    /** One request on a fresh connection to the PC's control port; the reply read by the
        tests' own decoder. */
    static SimVarnelWire::Message askControlPort (int port, const std::string& request, int timeoutMs = 3000)
    {
        const int fd = NetTestPeer::connectTo (port);
        NetTestPeer::sendAll (fd, request);
        const auto bytes = NetTestPeer::receiveSome (fd, timeoutMs);
        ::close (fd);
        SimVarnelWire::Message reply;
        SimVarnelWire::decode (bytes, reply);
        return reply;
    }

    /** Hands the service one datagram as its server's processor does. */
    void deliver (const std::string& bytes)
    {
        juce::MemoryBlock block (bytes.data(), bytes.size());
        service->XudpMessageHandler (block, (unsigned int) bytes.size(), nullptr);
    }
};

/** The same with short waits, for units that misbehave: a reply is waited for 500 ms, an
    identity request given 400 ms. */
class QuickVarnelServiceFixture : public VarnelServiceFixture
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        VarnelServiceFixture::adjustPlan (net);
        net.varnel.replyBudgetMs = 500;
        net.varnel.identityRequestLimitMs = 400;
    }
};
