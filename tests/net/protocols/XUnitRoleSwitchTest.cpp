#include "net/protocols/PelorandServiceFixture.h"
#include "net/protocols/VarnelServiceFixture.h"

#include "net/XTCPServer.h"
#include "support/TakenPort.h"

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The computer's unit roles switched on and off in running services: a role that is on listens
// on its ports and announces the PC; a role that is off, or whose port is taken, listens on
// nothing and announces nothing.

namespace XUnitRoleSwitchTestDetail
{
    bool refusesConnections (int port)
    {
        const int fd = NetTestPeer::connectTo (port);

        if (fd < 0)
            return true;

        ::close (fd);
        return false;
    }

    /** What reaches the units' datagram port, one line per datagram, decoded by `read`. */
    struct Ear
    {
        Ear (SimUnitNetwork& net, int port, std::function<std::string (const std::string&)> read)
            : network (net), socket (net.openDatagram (net.allocateAddress(), port,
                                                       [this, read] (const std::string& bytes, const std::string&, int) { heard.add (read (bytes)); }))
        {
        }

        ~Ear() { network.closeDatagram (socket); }

        SimUnitNetwork& network;
        RecordingEvents heard;
        int socket;
    };

    std::string pelorandCommand (const std::string& bytes)
    {
        auto rest = bytes;
        SimPelorandWire::Frame frame;
        return SimPelorandWire::takeFrame (rest, frame) ? "command " + std::to_string (frame.command) + " from " + std::to_string (frame.source) : "?";
    }

    std::string varnelWord (const std::string& bytes)
    {
        SimVarnelWire::Message message;

        if (! SimVarnelWire::decode (bytes, message))
            return "?";

        auto line = message.word;

        for (const auto& segment : message.segments)
            if (segment.target == "/Int/SrcMac" || segment.target == "/Sys/CtrlPort")
                line += " " + segment.target + "=" + segment.data;

        return line;
    }

    constexpr unsigned pelorandHeartbeat = 0x8000, pelorandIdentity = 0x800E;
}

namespace XUnitRoleSwitchTestDetail
{
//==============================================================================
class XPelorandPanelRoleSwitchTest : public PelorandServiceFixture
{
protected:
    /** The units' TCP port, where a panel listens: a free one, or one another program holds. */
    void adjustPlan (SimUnitNetwork& net) override
    {
        net.pelorand.unitTCPPort = taken != nullptr ? taken->port : NetTestPeer::closedPort();
        panelPort = net.pelorand.unitTCPPort;
    }

    std::unique_ptr<TakenPort> taken;
    int panelPort = 0;
};

TEST_F (XPelorandPanelRoleSwitchTest, OnThePCIsAPanelThatHearsItselfOffNothingListens)
{
    using namespace SimPelorandWire;
    Ear ear (*network, network->pelorand.unitUDPPort, pelorandCommand);
    const auto pcID = std::to_string (pc.deviceID);
    EXPECT_TRUE (refusesConnections (panelPort)) << "the role starts off";

    juce::Array<int> failed;
    ASSERT_TRUE (XPelorandService::XswitchPCPanelRole (true, failed));
    EXPECT_TRUE (failed.isEmpty());
    EXPECT_TRUE (service->XisPCPanelRoleOn());
    ASSERT_NE (service->XgetPanelServer(), nullptr);
    EXPECT_EQ (service->XgetPanelServer()->XgetPort(), panelPort);

    // The units hear the PC's identity, then its heartbeat; the PC hears both itself, as a
    // panel on its network (its datagrams that come back are still dropped).
    ASSERT_TRUE (ear.heard.waitFor ("command " + std::to_string (pelorandIdentity) + " from " + pcID));
    ASSERT_TRUE (ear.heard.waitFor ("command " + std::to_string (pelorandHeartbeat) + " from " + pcID, 1, 5000));
    ASSERT_TRUE (devices.events.waitFor ("info " + pcID + " network"));
    ASSERT_TRUE (devices.events.waitFor ("heartbeat " + pcID + " 0"));
    EXPECT_EQ (devices.events.count ("info " + pcID), 1u);

    // The program's own search for units finds the PC among them.
    XPelorandService::XsendDeviceInfoRequest();
    ASSERT_TRUE (devices.events.waitFor ("info " + pcID, 2));

    // Switched on twice, it stays the one server; it answers as a panel there.
    ASSERT_TRUE (XPelorandService::XswitchPCPanelRole (true, failed));
    EXPECT_EQ (service->XgetPanelServer()->XgetPort(), panelPort);
    {
        const int fd = NetTestPeer::connectTo (panelPort);
        ASSERT_GE (fd, 0);
        NetTestPeer::sendAll (fd, frame (1, 0x001C2A00B0B0ull, pc.deviceID, 1, 0, cpu (54, 3, 4)));
        auto bytes = NetTestPeer::receiveSome (fd, 3000);
        Frame reply;
        ASSERT_TRUE (takeFrame (bytes, reply));
        EXPECT_EQ (reply.command, 0x8001u);
        ::close (fd);
    }

    // Off: the port is closed, the heartbeat ends and the PC no longer answers for a panel.
    ASSERT_TRUE (XPelorandService::XswitchPCPanelRole (false, failed));
    EXPECT_FALSE (service->XisPCPanelRoleOn());
    EXPECT_EQ (service->XgetPanelServer(), nullptr);
    EXPECT_TRUE (refusesConnections (panelPort));
    juce::Thread::sleep (200);    // a heartbeat leaving at that moment goes out unheard
    const auto beats = devices.events.count ("heartbeat " + pcID);
    const auto sent = ear.heard.count ("command " + std::to_string (pelorandHeartbeat));
    XPelorandService::XsendDeviceInfoRequest();
    juce::Thread::sleep (1500);   // longer than a heartbeat's period: none may follow
    EXPECT_EQ (devices.events.count ("heartbeat " + pcID), beats);
    EXPECT_EQ (ear.heard.count ("command " + std::to_string (pelorandHeartbeat)), sent);
    EXPECT_EQ (devices.events.count ("info " + pcID), 2u);

    // And on again, the same port.
    ASSERT_TRUE (XPelorandService::XswitchPCPanelRole (true, failed));
    EXPECT_FALSE (refusesConnections (panelPort));
    ASSERT_TRUE (devices.events.waitFor ("info " + pcID, 3));
}

/** A role fixture whose port another program holds before the service starts. */
template <typename RoleFixture>
class TakenPortFixture : public RoleFixture
{
protected:
    void SetUp() override
    {
        this->taken = std::make_unique<TakenPort> (TakenPort::tcp);
        ASSERT_TRUE (this->taken->held);
        RoleFixture::SetUp();
    }
};

using XPelorandPanelRoleTakenPortTest = TakenPortFixture<XPelorandPanelRoleSwitchTest>;

TEST_F (XPelorandPanelRoleTakenPortTest, APortHeldElsewhereLeavesTheRoleOffAndSilent)
{
    Ear ear (*network, network->pelorand.unitUDPPort, pelorandCommand);
    juce::Array<int> failed;
    EXPECT_FALSE (XPelorandService::XswitchPCPanelRole (true, failed));
    EXPECT_EQ (failed, juce::Array<int> ({ taken->port }));
    EXPECT_FALSE (service->XisPCPanelRoleOn());
    EXPECT_EQ (service->XgetPanelServer(), nullptr);
    EXPECT_EQ (logCount ("XPelorandService->XenablePCPanelRole: Cannot listen on port " + juce::String (taken->port)), 1);

    // The PC neither announces itself nor is heard as a panel.
    juce::Thread::sleep (1500);
    EXPECT_EQ (ear.heard.count ("command"), 0u);
    EXPECT_EQ (devices.events.count ("info " + std::to_string (pc.deviceID)), 0u);
    EXPECT_EQ (devices.events.count ("heartbeat " + std::to_string (pc.deviceID)), 0u);
}

//==============================================================================
class XVarnelUnitRoleSwitchTest : public VarnelServiceFixture
{
protected:
    /** The control and update ports this PC names as its own: free ones, or the update port
        held by another program. The PC's broadcasts stay on the test's network. */
    void adjustPlan (SimUnitNetwork& net) override
    {
        VarnelServiceFixture::adjustPlan (net);
        net.varnel.controlPort = NetTestPeer::closedPort();
        net.varnel.updatePort = taken != nullptr ? taken->port : NetTestPeer::closedPort();
        plan = net.varnel;
        pc.deviceBroadcastString = SimUnitNetwork::C_pcAddress;
    }

    SimVarnelWire::Message ask (const std::string& request) { return askControlPort (plan.controlPort, request); }

    std::unique_ptr<TakenPort> taken;
    XVarnelNetworkPlan plan;
};

TEST_F (XVarnelUnitRoleSwitchTest, OnThePCAnnouncesItselfAndAnswersAsAUnitOffNothingListens)
{
    Ear ear (*network, network->varnel.unitUDPPort, varnelWord);
    const auto beat = "HeartBeat /Int/SrcMac=" + SimVarnelWire::macText (pc.deviceID) + " /Sys/CtrlPort=" + std::to_string (plan.controlPort);
    EXPECT_TRUE (refusesConnections (plan.controlPort));
    EXPECT_TRUE (refusesConnections (plan.updatePort));
    EXPECT_FALSE (service->XisHeartbeatActive()) << "the PC announces itself only as a unit";

    juce::Array<int> failed;
    ASSERT_TRUE (XVarnelService::XswitchUnitRole (true, failed));
    EXPECT_TRUE (failed.isEmpty());
    EXPECT_TRUE (service->XisUnitRoleOn());
    EXPECT_TRUE (service->XisHeartbeatActive());
    ASSERT_TRUE (ear.heard.waitFor (beat, 1, 5000));

    // It answers what a unit answers on its control port, and takes update connections.
    EXPECT_EQ (ask (SimVarnelWire::encode ("KeepAlive", {})).word, "KeepAlive");
    const auto identity = ask (SimVarnelWire::encode ("DevInfo", {}));
    EXPECT_EQ (identity.word, "Ok");
    EXPECT_TRUE (std::any_of (identity.segments.begin(), identity.segments.end(), [this] (const SimVarnelWire::Segment& s)
                              { return s.target == "/Sys/Mac" && s.data.rfind (SimVarnelWire::macText (pc.deviceID), 0) == 0; }));
    EXPECT_FALSE (refusesConnections (plan.updatePort));

    // Off: one last heartbeat (a regular one may be leaving at that moment), then none, and
    // both ports are closed.
    const auto before = ear.heard.count (beat);
    ASSERT_TRUE (XVarnelService::XswitchUnitRole (false, failed));
    EXPECT_FALSE (service->XisUnitRoleOn());
    EXPECT_FALSE (service->XisHeartbeatActive());
    ASSERT_TRUE (ear.heard.waitFor (beat, before + 1));
    EXPECT_TRUE (refusesConnections (plan.controlPort));
    EXPECT_TRUE (refusesConnections (plan.updatePort));
    juce::Thread::sleep (200);
    const auto last = ear.heard.count (beat);
    EXPECT_LE (last, before + 2);
    juce::Thread::sleep (1500);   // longer than a heartbeat's period: none may follow
    EXPECT_EQ (ear.heard.count (beat), last);
}

using XVarnelUnitRoleTakenPortTest = TakenPortFixture<XVarnelUnitRoleSwitchTest>;

TEST_F (XVarnelUnitRoleTakenPortTest, AHeldUpdatePortLeavesNoHalfAUnit)
{
    Ear ear (*network, network->varnel.unitUDPPort, varnelWord);
    juce::Array<int> failed;
    EXPECT_FALSE (XVarnelService::XswitchUnitRole (true, failed));
    EXPECT_EQ (failed, juce::Array<int> ({ taken->port }));
    EXPECT_FALSE (service->XisUnitRoleOn());
    EXPECT_FALSE (service->XisHeartbeatActive());

    // The control port that did open is closed again: nothing of the role listens.
    EXPECT_TRUE (refusesConnections (plan.controlPort));
    juce::Thread::sleep (1500);
    EXPECT_EQ (ear.heard.count ("HeartBeat"), 0u);

    // Once the port is free the role comes on whole.
    taken.reset();
    ASSERT_TRUE (XVarnelService::XswitchUnitRole (true, failed));
    EXPECT_FALSE (refusesConnections (plan.controlPort));
    EXPECT_FALSE (refusesConnections (plan.updatePort));
}
} // namespace XUnitRoleSwitchTestDetail
