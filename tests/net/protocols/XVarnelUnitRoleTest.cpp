#include "net/protocols/VarnelServiceFixture.h"
#include "net/XTCPProcessor.h"
#include "net/support/ChurnExpectations.h"
#include "net/support/HostilePeer.h"
#include "support/ProcessFootprint.h"

#include <algorithm>
#include <cstring>

namespace XVarnelUnitRoleTestDetail
{
    using SimVarnelWire::encode;

    /** Plays the PC-side application of the unit role: answers Get of /Dev/Gain, records the rest. */
    struct Application : XVarnelControlCommandListener
    {
        static std::string text (const unsigned char* bytes, juce::uint32 length)
        {
            return bytes != nullptr ? std::string (reinterpret_cast<const char*> (bytes), length) : std::string();
        }

        void XcontrolRequestReceived (QueltoVarnelCommandID, const unsigned char* target, juce::uint32 targetLength,
                                      const unsigned char* data, juce::uint32 dataLength, XVarnelMessage* reply) override
        {
            const auto name = text (target, targetLength);
            events.add ("request " + name + "=" + text (data, dataLength));

            if (name == "/Dev/Gain")
            {
                reply->XaddSegment (VARNEL_COMMAND_OK, "/Dev/Gain", "5");
                reply->userFlag = 0;
            }
        }

        void XfileInfoRequestReceived (const unsigned char* target, juce::uint32 length, XVarnelMessage*) override { events.add ("fileinfo " + text (target, length)); }
        void XfileUploadReceived (const unsigned char* target, juce::uint32 pathLength, const unsigned char* data, juce::uint32 dataLength,
                                  const juce::uint32* range, XVarnelMessage* reply) override
        {
            events.add ("upload " + text (target, pathLength) + " " + std::to_string (range[0]) + "-" + std::to_string (range[1]) + "/"
                        + std::to_string (range[2]) + " " + text (data, dataLength));
            reply->userFlag = 0;
        }
        void XfileDownloadRequestReceived (const unsigned char*, juce::uint32, const unsigned char*, juce::uint32, const juce::uint32*, XVarnelMessage*) override {}
        void XfileDeleteRequestReceived (const unsigned char*, juce::uint32, XVarnelMessage*) override {}
        void XresetRequestReceived() override { events.add ("reset"); }
        void XethernetSetupReceived (const unsigned char*, const unsigned char*, const unsigned char*, bool, const unsigned char*) override {}
        void XupdateConnectionCreated (juce::uint32 id) override { events.add ("update+ " + std::to_string (id)); }
        void XupdateConnectionRemoved (juce::uint32 id) override { events.add ("update- " + std::to_string (id)); }
        void XprojectGroupCleared() override { events.add ("group cleared"); }
        void XprojectGroupDevicesAdded (const juce::uint64*, juce::uint32 count) override { events.add ("group added " + std::to_string (count)); }

        void XupdateMessageReceived (juce::uint32 id, QueltoVarnelCommandID, const unsigned char* target, juce::uint32 targetLength,
                                     const unsigned char* data, juce::uint32 dataLength) override
        {
            events.add ("pushed " + std::to_string (id) + " " + text (target, targetLength) + "=" + text (data, dataLength));
        }

        RecordingEvents events;
    };

class XVarnelUnitRoleTest : public VarnelServiceFixture
{
protected:
    void SetUp() override
    {
        VarnelServiceFixture::SetUp();
        service->XaddControlCommandListener (&application);
        ASSERT_TRUE (service->XenableUnitRole (controlPort, updatePort));
        ASSERT_GT (controlPort, 0);
        ASSERT_GT (updatePort, 0);
    }

    void TearDown() override
    {
        if (service != nullptr)
            service->XremoveControlCommandListener (&application);

        VarnelServiceFixture::TearDown();
    }

    SimVarnelWire::Message ask (const std::string& request) { return askControlPort (controlPort, request, 2000); }

    Application application;
    int controlPort = 0, updatePort = 0;
};

TEST_F (XVarnelUnitRoleTest, ControlRequestsAreAnswered)
{
    using Segments = std::vector<SimVarnelWire::Segment>;
    struct Case { const char* name; std::string request; const char* word; Segments segments; };
    const Case cases[] = {
        { "answered get", encode ("Get", { { "/Dev/Gain", "0" } }), "Ok", { { "/Dev/Gain", "5" } } },
        { "nobody answers", encode ("Get", { { "/Dev/Other", "0" } }), "Error", { { "/Int/Error", "1" } } },
        { "segment without colon", std::string ("\x1bGet /Dev/Gain\r"), "Error", { { "/Int/Error", "1" } } },
        { "TCP test", encode ("Set", { { "/Int/TcpTest", "1" } }), "Ok", {} },
        { "not a TCP command", encode ("HeartBeat", { { "/Int/SrcMac", "00-1C-2A-00-00-09" } }), "Error", { { "/Int/Error", "2" } } },
        { "file upload with range", encode ("UploadFile", { { "/Files/a.txt[0 4 4]", "abcd" } }), "Ok", {} },
    };

    for (const auto& c : cases)
    {
        const auto reply = ask (c.request);
        EXPECT_EQ (reply.word, c.word) << c.name;
        EXPECT_EQ (reply.segments, c.segments) << c.name;
    }

    EXPECT_EQ (application.events.count ("request /Dev/Gain=0"), 1u);
    EXPECT_EQ (application.events.with ("upload "), (std::vector<std::string> { "upload /Files/a.txt 0-4/4 abcd" }));
    EXPECT_EQ (ask (encode ("KeepAlive", {})).word, "KeepAlive");
    // The PC's identity: the MAC of the system record among its segments.
    const auto identity = ask (encode ("DevInfo", {}));
    EXPECT_EQ (identity.word, "Ok");
    EXPECT_TRUE (std::any_of (identity.segments.begin(), identity.segments.end(),
                              [] (const SimVarnelWire::Segment& s) { return s.data.find ("00-1C-2A-00-00-01") != std::string::npos; }));
}

TEST_F (XVarnelUnitRoleTest, WhatTheRoleTakesIsWhatKeepsAConnectionsPlace)
{
    // The service's verdict on each message, as the server reads it: a request taken (answered,
    // or an update taken without an answer), or refused (one it cannot read, whether it gets an
    // error or nothing; the reply block the processor presets then goes out no more).
    struct Case { const char* name; int connectionID; std::string message; bool answered; bool taken; };
    const Case cases[] = {
        { "a KeepAlive", -1, encode ("KeepAlive", {}), true, true },
        { "a get nobody answers", -1, encode ("Get", { { "/Dev/Other", "0" } }), true, true },
        { "the shortest message", -1, std::string ("\x1b\r"), false, false },
        { "an unknown word", -1, std::string ("\x1bJunk /a:1\r"), false, false },
        { "not a TCP command", -1, encode ("HeartBeat", { { "/Int/SrcMac", "00-1C-2A-00-00-09" } }), true, false },
        { "a get without a value", -1, std::string ("\x1bGet /Dev/Gain\r"), true, true },
        { "an update", 1, encode ("Update", { { "/Dev/Gain", "7" } }), false, true },
        { "an update that cannot be read", 1, std::string ("\x1bUpdate <12/Dev/Gain:7\r"), false, false },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock request (c.message.data(), c.message.size()), reply (1024, true);
        auto replyLength = (unsigned int) reply.getSize();
        unsigned char result = 0;
        service->XtcpMessageHandler (c.connectionID, request, (unsigned int) c.message.size(), reply, &replyLength, &result);
        EXPECT_EQ (replyLength > 0, c.answered) << c.name << ": " << replyLength;
        EXPECT_LT (replyLength, reply.getSize()) << c.name;
        EXPECT_EQ (XTCPProcessor::XwasTaken (replyLength, reply.getSize(), result), c.taken) << c.name;
    }

    // On the wire: nothing answers the shortest message, and the next request's answer comes first.
    const int fd = NetTestPeer::connectTo (controlPort);
    NetTestPeer::sendAll (fd, "\x1b\r" + encode ("KeepAlive", {}));
    const auto isReply = [] (const std::string& bytes) { return bytes.find ('\r') != std::string::npos; };
    SimVarnelWire::Message answer;
    ASSERT_TRUE (SimVarnelWire::decode (NetTestPeer::receiveUntil (fd, 3000, isReply), answer));
    EXPECT_EQ (answer.word, "KeepAlive");
    ::close (fd);
}

TEST_F (XVarnelUnitRoleTest, UpdateConnectionsCarryPushedValues)
{
    const int fd = NetTestPeer::connectTo (updatePort);
    ASSERT_TRUE (application.events.waitFor ("update+ "));
    const auto id = application.events.with ("update+ ")[0].substr (8);

    NetTestPeer::sendAll (fd, encode ("Update", { { "/Dev/Gain", "7" }, { "/Dev/Mute", "1" } }));
    ASSERT_TRUE (application.events.waitFor ("pushed ", 2));
    EXPECT_EQ (application.events.with ("pushed "), (std::vector<std::string> { "pushed " + id + " /Dev/Gain=7", "pushed " + id + " /Dev/Mute=1" }));
    EXPECT_EQ (NetTestPeer::receiveSome (fd, 200), "");
    ::close (fd);
}
TEST_F (XVarnelUnitRoleTest, HeldConnectionsLockNeitherPortOut)
{
    // 40 silent connections to each port from a process of their own at one address (which end
    // once they saw the program close the 32 beyond the address's 8).
    auto controlPlan = HostilePeer::holding (40, "127.0.0.1", controlPort, 20000), updatePlan = HostilePeer::holding (40, "127.0.0.1", updatePort, 20000);
    controlPlan.closesBeforeEnd = updatePlan.closesBeforeEnd = 32;
    HostilePeer holdingControl (controlPlan);
    HostilePeer holdingUpdate (updatePlan);
    ASSERT_TRUE (holdingControl.started() && holdingUpdate.started());
    ASSERT_TRUE (waitUntil ([&] { return logCount ("8 connections from 127.0.0.1 on port") == 2; }));

    // A client at another address is served on both.
    EXPECT_TRUE (NetTestPeer::servedFrom ("127.0.0.2", controlPort, encode ("KeepAlive", {})));
    const int fd = NetTestPeer::connectFrom ("127.0.0.2", updatePort);
    NetTestPeer::sendAll (fd, encode ("Update", { { "/Dev/Gain", "9" } }));
    EXPECT_TRUE (application.events.waitFor ("pushed "));
    ::close (fd);

    EXPECT_EQ (holdingControl.finish().closedByProgram, 32);
    EXPECT_EQ (holdingUpdate.finish().closedByProgram, 32);
}
TEST_F (XVarnelUnitRoleTest, HostsThatReconnectOrKeepTalkingLockNeitherPortOut)
{
    // From a process of their own, 8 connections from each of one address more than fill the
    // places: ones that open a closed connection again at once, and ones that keep every
    // connection talking (a KeepAlive a second). A client at another address comes six times on
    // each port and is served each time.
    struct Hosts { const char* name; bool reconnect; std::string message; };
    const Hosts kinds[] = {
        { "reconnecting at once", true, {} },
        { "sending a KeepAlive every second", false, encode ("KeepAlive", {}) },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        application.events.clear();
        std::vector<std::unique_ptr<HostilePeer>> hosts;

        for (int port : { controlPort, updatePort })
        {
            auto plan = HostilePeer::fromAddresses (ServerPlaces::all / 8 + 1, 8, 10, port, 30000);
            plan.reconnect = kind.reconnect;
            plan.message = kind.message;
            hosts.push_back (std::make_unique<HostilePeer> (plan));
            ASSERT_TRUE (hosts.back()->started());
        }

        // The hosts take every place of the update port (and of the control port beside it).
        ProcessFootprint::Peak peak;
        ASSERT_TRUE (waitUntil ([&] { peak.sample(); return application.events.count ("update+ ") >= (size_t) ServerPlaces::all; }, 5000));
        waitUntil ([&] { peak.sample(); return false; }, 300);
        int answered = 0, pushed = 0;

        for (int round = 0; round < 6; ++round)
        {
            answered += NetTestPeer::servedFrom ("127.0.0.2", controlPort, encode ("KeepAlive", {})) ? 1 : 0;

            const auto value = "genuine " + std::to_string (round);
            const int fd = NetTestPeer::connectFrom ("127.0.0.2", updatePort);
            NetTestPeer::sendAll (fd, encode ("Update", { { "/Dev/Gain", value } }));
            pushed += waitUntil ([&]
            {
                const auto lines = application.events.with ("pushed ");
                return std::any_of (lines.begin(), lines.end(), [&] (const std::string& line) { return line.find ("/Dev/Gain=" + value) != std::string::npos; });
            }, 1000) ? 1 : 0;
            ::close (fd);
            peak.sample();
        }

        EXPECT_EQ (answered, 6);
        EXPECT_EQ (pushed, 6);
        // Two servers of a thread per place, and the threads of connections closed meanwhile,
        // which end at once.
        EXPECT_LE (peak.threadsAbove, ServerPlaces::all + ServerPlaces::threadsAtMost) << peak.describe();

        for (auto& host : hosts)
            host->finish();
    }
}
TEST_F (XVarnelUnitRoleTest, AClientThatSpeaksLateIsAnsweredBesideHostsOfItsSlash24ThatReconnectAtOnce)
{
    // Twice as many silent connections as places to the control port from a process of their
    // own, each closed one opened again at once from the next address of the client's own /24.
    // The client connects ten times for each delay, asks that long after connecting and is
    // answered each time.
    ProcessFootprint::Peak peak;
    HostilePeer hosts (LateSpeakers::hostsOfTheSlash24 (controlPort, 60000));
    ASSERT_TRUE (hosts.started());
    // The hosts hold the port's places: a thread each.
    ASSERT_TRUE (waitUntil ([&] { peak.sample(); return peak.threadsAbove >= ServerPlaces::all; }, 5000)) << peak.describe();

    // The client comes once the hosts go round their /24, beyond a connection's grace (as a
    // client in the middle of such churn would meet them).
    waitUntil ([&] { peak.sample(); return false; }, LateSpeakers::settleMs);

    const auto isReply = [] (const std::string& bytes)
    {
        SimVarnelWire::Message reply;
        return SimVarnelWire::decode (bytes, reply) && reply.word == "KeepAlive";
    };

    const auto answered = LateSpeakers::answeredPerDelay (controlPort, encode ("KeepAlive", {}), isReply, [&] { peak.sample(); });
    LateSpeakers::expectAllAnswered (answered, hosts, peak);
}
TEST_F (XVarnelUnitRoleTest, ClientsAreServedBesideAStrangerChurningThroughMoreAddressesThanFollowed)
{
    // Newcomers speaking at once, a client answered before speaking 1.9 s after its connect, a
    // persistent client: each served, beside twice as many silent connections as places, each
    // one closed opened again at once from the next of 4,000 addresses.
    PlaceChurn::ServedPort served;
    served.port = controlPort;
    served.request = encode ("KeepAlive", {});
    served.isReply = [] (const std::string& bytes)
    {
        SimVarnelWire::Message reply;
        return SimVarnelWire::decode (bytes, reply) && reply.word == "KeepAlive";
    };
    served.tick = [] {};
    PlaceChurn::expectGenuineClientsServed (served);
}
} // namespace XVarnelUnitRoleTestDetail
