#include "net/protocols/PelorandServiceFixture.h"

#include "net/XTCPServer.h"
#include "net/support/ChurnExpectations.h"
#include "net/support/HostilePeer.h"
#include "support/ProcessFootprint.h"
#include "services/XSystemSetting.h"

#include <algorithm>
#include <thread>

namespace XPelorandPanelTargetTestDetail
{
    using namespace SimPelorandWire;

    /** A unit that talks to the PC as to a panel: requests in, one reply frame out. */
    struct PanelClient
    {
        explicit PanelClient (int port) : fd (NetTestPeer::connectTo (port)) {}
        /** From a loopback address of its own (127.0.0.N). */
        PanelClient (int port, const std::string& from) : fd (NetTestPeer::connectFrom (from, port)) {}
        ~PanelClient() { ::close (fd); }

        /** Sends the request and waits for its reply (an empty frame when none came). */
        Frame ask (const std::string& request, int timeoutMs = 3000)
        {
            NetTestPeer::sendAll (fd, request);
            Frame reply;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < end)
            {
                if (takeFrame (pending, reply))
                    return reply;

                pending += NetTestPeer::receiveSome (fd, 50);
            }

            return {};
        }

        int fd;
        std::string pending;
    };

    constexpr unsigned long long unit = 0x001C2A00B0B0ull;

    std::string request (int payloadType, const std::string& payload)
    {
        return frame (1, unit, 0x001C2A000001ull, payloadType, 0, payload, payloadType == 3);
    }

    std::string pcData (unsigned command, const std::string& name, const std::string& data, unsigned long announced)
    {
        return request (3, cpu (command) + text (name, 32) + u32 (announced) + data);
    }
}

namespace XPelorandPanelTargetTestDetail
{
using namespace SimPelorandWire;

class XPelorandPanelTargetTest : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        ASSERT_TRUE (service->XenablePCPanelRole (port));
    }

    juce::File settingsFile (const juce::String& name) const
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile (name);
    }

    int port = 0;
};

TEST_F (XPelorandPanelTargetTest, AnswersValuesNamesFlashAndTests)
{
    PanelClient client (port);

    auto reply = client.ask (request (0, dspAddress ("LEVEL", 4, 291, 1, 0, 2, true) + u32 (0xFFFFFFF6)));
    ASSERT_TRUE (reply.checksumOk);
    EXPECT_EQ (reply.payloadType, 0);
    EXPECT_EQ (reply.destination, unit);
    EXPECT_EQ (reply.source, pc.deviceID);
    EXPECT_EQ (reply.payload, dspAddress ("LEVEL", 4, 291, 1, 0, 2, false));
    ASSERT_TRUE (values.events.waitFor ("value "));
    EXPECT_EQ (values.events.with ("value ")[0].rfind ("value " + std::to_string (unit) + " LEVEL/291/1/0/2 -10", 0), 0u);

    reply = client.ask (request (1, cpu (54, 3, 4)));
    EXPECT_EQ (reply.command, 0x8001u);
    EXPECT_EQ (reply.item, 3u);
    EXPECT_EQ (reply.sequence, 4u);

    const auto longName = std::string (32, 'N');
    reply = client.ask (request (1, cpu (11) + text (longName, 32)));
    EXPECT_EQ (reply.command, 0x800Bu);
    EXPECT_EQ (pc.deviceName, juce::String (longName));
    client.ask (request (1, cpu (11) + text ("Booth", 32)));
    EXPECT_EQ (pc.deviceName, "Booth");

    reply = client.ask (request (1, cpu (13) + '\x01'));
    EXPECT_EQ (reply.command, 0x800Du);
    EXPECT_EQ (devices.events.with ("flash"), (std::vector<std::string> { "flash on" }));

    // An unknown payload type gets no reply; the connection goes on.
    EXPECT_EQ (client.ask (request (4, cpu (54)), 300).payload, "");
    EXPECT_EQ (client.ask (request (1, cpu (99)), 300).payload, "");
    EXPECT_EQ (client.ask (request (1, cpu (54))).command, 0x8001u);
}

TEST_F (XPelorandPanelTargetTest, BulkLoadsGoInOrderIntoTheirFile)
{
    PanelClient client (port), other (port);
    const auto segment = [] (unsigned command, unsigned sequence, const std::string& data) { return request (1, cpu (command, 0, sequence) + data); };

    struct Step { PanelClient* from; std::string request; int result; };
    const Step steps[] = {
        { &client, request (1, cpu (24)), 0x86 },               // end without start
        { &client, request (1, cpu (20)), 0 },                  // start
        { &client, request (1, cpu (20)), 0x85 },               // a second start is refused
        { &other, segment (22, 0, "xx"), 0x86 },                // the load belongs to its connection
        { &client, segment (22, 0, "first-"), 0 },
        { &client, segment (22, 0, "again"), 0x88 },            // out of sequence
        { &client, segment (22, 1, ""), 0x88 },                 // empty
        { &client, segment (22, 1, "second"), 0 },
        { &client, request (1, cpu (24)), 0 },
    };

    for (const auto& step : steps)
    {
        const auto reply = step.from->ask (step.request);
        EXPECT_EQ (reply.result, step.result) << reply.command;
    }

    EXPECT_EQ (settingsFile ("TempNetlistReceiveBuffer").loadFileAsString(), "first-second");

    // A connection that closes during its load leaves the kind free again.
    {
        PanelClient leaving (port);
        EXPECT_EQ (leaving.ask (request (1, cpu (28))).result, 0);
    }

    ASSERT_TRUE (waitUntil ([&]
    {
        service->XgetPanelServer()->XtimerCallback();
        return ! service->XisReceivingBulkLoad (PELORAND_BULK_SCHEMATIC);
    }));
    EXPECT_EQ (client.ask (request (1, cpu (28))).result, 0);
}

TEST_F (XPelorandPanelTargetTest, WholeFilesStayInsideTheSettingsFolder)
{
    PanelClient client (port);
    const std::string config = "<panel/>", image (3000, 'I');

    struct Case { const char* name; std::string request; unsigned reply; int result; const char* stored; std::string content; const char* event; };
    const Case cases[] = {
        { "panel configuration", pcData (0x8200, "any.xml", config, (unsigned long) config.size()), 0x8201, 0, "ControlPanelConfig.xml", config, "config" },
        { "panel image", pcData (0x8202, "PanelImage_1", image, (unsigned long) image.size()), 0x8203, 0, "PanelImage_1", image, "config" },
        { "panel image with an extension", pcData (0x8202, "PanelImage_12.img", image, (unsigned long) image.size()), 0x8203, 0,
          "PanelImage_12.img", image, "config" },
        { "panel firmware", pcData (0x8204, "fw", "zip", 3), 0x8205, 0, "VarnelControlFW.zip", "zip", "firmware" },
        { "image name leaving the folder", pcData (0x8202, "../escape.png", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "image name with a separator", pcData (0x8202, "sub\\x.png", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "empty image name", pcData (0x8202, "", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "size past the frame", pcData (0x8202, "PanelImage_2", image, 1000000), 0x8203, 0x89, nullptr, {}, nullptr },
        // A plain name that is not a panel image's would replace a file of the program's own.
        { "the program's settings", pcData (0x8202, "Settings.xml", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "the device list", pcData (0x8202, "Devices.xml", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "a receive buffer", pcData (0x8202, "TempNetlistReceiveBuffer", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "the panel configuration", pcData (0x8202, "ControlPanelConfig.xml", image, (unsigned long) image.size()), 0x8203, 0x89, nullptr, {}, nullptr },
        { "a panel image name with more behind it", pcData (0x8202, "PanelImage_3.xml.bak", image, (unsigned long) image.size()), 0x8203, 0x89,
          nullptr, {}, nullptr },
    };

    const auto settingsBefore = settingsFile ("Settings.xml").loadFileAsString();

    for (const auto& c : cases)
    {
        devices.events.clear();
        const auto reply = client.ask (c.request);
        EXPECT_EQ (reply.command, c.reply) << c.name;
        EXPECT_EQ (reply.result, c.result) << c.name;

        if (c.stored != nullptr)
        {
            EXPECT_EQ (settingsFile (c.stored).loadFileAsString().toStdString(), c.content) << c.name;
            EXPECT_EQ (devices.events.count (c.event), 1u) << c.name;
        }
        else
        {
            // (The PC hears its own heartbeat while it plays a panel: only file events count.)
            EXPECT_EQ (devices.events.count ("config") + devices.events.count ("firmware"), 0u) << c.name;
        }
    }

    EXPECT_FALSE (settingsFile ("../escape.png").exists());
    EXPECT_FALSE (settingsFile ("PanelImage_2").exists());
    EXPECT_EQ (settingsFile ("Settings.xml").loadFileAsString(), settingsBefore);
    EXPECT_FALSE (settingsFile ("Devices.xml").exists());
    EXPECT_EQ (settingsFile ("ControlPanelConfig.xml").loadFileAsString(), juce::String (config));
    EXPECT_EQ (logCount ("XPelorandService::xhandleTCPPCConfigMessage: refused file \"Settings.xml\" of 3000 bytes"), 1);
}

TEST_F (XPelorandPanelTargetTest, BulkLoadsTakeSegmentsOfTheirKindsSizeAndNoMoreThan65536)
{
    PanelClient client (port);
    const auto segment = [] (unsigned command, unsigned sequence, const std::string& data) { return request (1, cpu (command, 0, sequence) + data); };

    // A netlist segment is at most 1,024 bytes; a file segment up to 4,096.
    EXPECT_EQ (client.ask (request (1, cpu (20))).result, 0);
    EXPECT_EQ (client.ask (segment (22, 0, std::string (1025, 'n'))).result, 0x88);
    EXPECT_EQ (client.ask (segment (22, 0, std::string (1024, 'n'))).result, 0);
    EXPECT_EQ (client.ask (request (1, cpu (24))).result, 0);
    EXPECT_EQ (settingsFile ("TempNetlistReceiveBuffer").getSize(), 1024);
    EXPECT_EQ (client.ask (request (1, cpu (61))).result, 0);
    EXPECT_EQ (client.ask (segment (63, 0, std::string (4096, 'f'))).result, 0);
    EXPECT_EQ (client.ask (segment (63, 1, std::string (4097, 'f'))).result, 0x88);
    EXPECT_EQ (client.ask (request (1, cpu (65))).result, 0);

    // Segment numbers are 16-bit: after 65,536 segments a load that goes on (its numbers
    // starting again at 0) is abandoned and its file removed, rather than growing without end.
    constexpr int limit = 65536;
    EXPECT_EQ (client.ask (request (1, cpu (44))).result, 0);
    std::thread sender ([&]
    {
        std::string batch;

        for (int n = 0; n <= limit; ++n)
        {
            batch += segment (46, (unsigned) (n % limit), "p");

            if (batch.size() > 60000 || n == limit)
            {
                NetTestPeer::sendAll (client.fd, batch);
                batch.clear();
            }
        }
    });

    std::vector<int> results;
    const auto end = juce::Time::getMillisecondCounter() + 120000;

    while ((int) results.size() <= limit && juce::Time::getMillisecondCounter() < end)
    {
        Frame reply;

        while (takeFrame (client.pending, reply))
            results.push_back (reply.result);

        client.pending += NetTestPeer::receiveSome (client.fd, 50);
    }

    sender.join();
    ASSERT_EQ ((int) results.size(), limit + 1);
    EXPECT_EQ (std::count (results.begin(), results.end(), 0), limit);
    EXPECT_EQ (results.back(), 0x88);
    EXPECT_FALSE (service->XisReceivingBulkLoad (PELORAND_BULK_PRESET));
    EXPECT_FALSE (settingsFile ("TempPresetReceiveBuffer").exists());
    EXPECT_EQ (logCount ("XPelorandService->xhandleBulkDataLoadMessage: More than 65536 segments for TempPresetReceiveBuffer. Load abandoned"), 1);
}
TEST_F (XPelorandPanelTargetTest, UnitsRenamingThePCAtOnceEachGetTheirAnswer)
{
    // Two units rename the PC on connections of their own at the same time: each rename is
    // answered, and the record's name is never written by two connections at once.
    constexpr int renames = 30;
    int answered[2] = {};
    std::thread units[2];

    for (int u = 0; u < 2; ++u)
    {
        units[u] = std::thread ([&, u]
        {
            PanelClient client (port);

            for (int i = 0; i < renames; ++i)
                if (client.ask (request (1, cpu (11) + text ("Booth " + std::to_string (u) + "/" + std::to_string (i), 32))).command == 0x800Bu)
                    ++answered[u];
        });
    }

    for (auto& unitThread : units)
        unitThread.join();

    EXPECT_EQ (answered[0], renames);
    EXPECT_EQ (answered[1], renames);
}

TEST_F (XPelorandPanelTargetTest, HeldConnectionsDoNotLockOutAPanel)
{
    // 40 silent connections from a process of their own at one address (which end once they saw
    // the program close the 32 beyond the address's 8).
    auto plan = HostilePeer::holding (40, "127.0.0.1", port, 20000);
    plan.closesBeforeEnd = 32;
    HostilePeer holding (plan);
    ASSERT_TRUE (holding.started());
    ASSERT_TRUE (waitUntil ([&] { return logCount ("8 connections from 127.0.0.1 on port " + juce::String (port)) == 1; }));

    // A panel at another address is answered.
    PanelClient panel (port, "127.0.0.2");
    EXPECT_EQ (panel.ask (request (1, cpu (54, 3, 4))).command, 0x8001u);
    EXPECT_EQ (holding.finish().closedByProgram, 32);
}
TEST_F (XPelorandPanelTargetTest, HostsThatReconnectOrKeepTalkingDoNotLockOutAPanel)
{
    // From a process of their own, 8 connections from each of one address more than fill the
    // places: ones that open a closed connection again at once, and ones that keep every
    // connection talking (a request a second). A panel at another address comes six times and
    // is answered each time.
    struct Hosts { const char* name; bool reconnect; std::string message; };
    const Hosts kinds[] = {
        { "reconnecting at once", true, {} },
        { "sending a request every second", false, request (1, cpu (54, 3, 4)) },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        auto plan = HostilePeer::fromAddresses (ServerPlaces::all / 8 + 1, 8, 10, port, 30000);
        plan.reconnect = kind.reconnect;
        plan.message = kind.message;
        ProcessFootprint::Peak peak;
        HostilePeer hosts (plan);
        ASSERT_TRUE (hosts.started());
        ASSERT_TRUE (waitUntil ([&] { peak.sample(); return service->XgetPanelServer() != nullptr && service->XgetPanelServer()->XgetProcessorCount() >= ServerPlaces::all; }, 5000));
        waitUntil ([&] { peak.sample(); return false; }, 300);
        int answered = 0;

        for (int round = 0; round < 6; ++round)
        {
            PanelClient panel (port, "127.0.0.2");
            answered += panel.ask (request (1, cpu (54, 3, 4)), 1000).command == 0x8001u ? 1 : 0;
            peak.sample();
        }

        EXPECT_EQ (answered, 6);
        EXPECT_LE (peak.threadsAbove, ServerPlaces::threadsAtMost) << peak.describe();
        hosts.finish();
    }
}
TEST_F (XPelorandPanelTargetTest, APanelThatSpeaksLateIsAnsweredBesideHostsOfItsSlash24ThatReconnectAtOnce)
{
    // Twice as many silent connections as places from a process of their own, each closed one
    // opened again at once from the next address of the panel's own /24. The panel connects ten
    // times for each delay, asks that long after connecting and is answered each time: it is
    // let in, and keeps its place until it speaks.
    ProcessFootprint::Peak peak;
    HostilePeer hosts (LateSpeakers::hostsOfTheSlash24 (port, 60000));
    ASSERT_TRUE (hosts.started());
    auto* server = service->XgetPanelServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (waitUntil ([&] { peak.sample(); return server->XgetProcessorCount() >= ServerPlaces::all; }, 5000));

    // The client comes once the hosts go round their /24, beyond a connection's grace (as a
    // client in the middle of such churn would meet them).
    waitUntil ([&] { peak.sample(); return false; }, LateSpeakers::settleMs);

    // The network tick, as in the program, between the panel's rounds.
    auto nextTick = juce::Time::getMillisecondCounter() + 1000;
    const auto tick = [&]
    {
        peak.sample();

        if (juce::Time::getMillisecondCounter() >= nextTick)
        {
            server->XtimerCallback();
            nextTick = juce::Time::getMillisecondCounter() + 1000;
        }
    };

    const auto isReply = [] (const std::string& bytes)
    {
        Bytes pending = bytes;
        Frame reply;
        return takeFrame (pending, reply) && reply.command == 0x8001u;
    };

    const auto answered = LateSpeakers::answeredPerDelay (port, request (1, cpu (54, 3, 4)), isReply, tick);
    LateSpeakers::expectAllAnswered (answered, hosts, peak);
}
TEST_F (XPelorandPanelTargetTest, PanelsAreServedBesideAStrangerChurningThroughMoreAddressesThanFollowed)
{
    // Newcomers speaking at once, a panel answered before speaking 1.9 s after its connect, a
    // persistent panel: each served, beside twice as many silent connections as places, each one
    // closed opened again at once from the next of 4,000 addresses.
    auto* server = service->XgetPanelServer();
    ASSERT_NE (server, nullptr);
    PlaceChurn::ServedPort served;
    served.port = port;
    served.request = request (1, cpu (54, 3, 4));
    served.isReply = [] (const std::string& bytes)
    {
        Bytes pending = bytes;
        Frame reply;
        return takeFrame (pending, reply) && reply.command == 0x8001u;
    };
    served.tick = [server] { server->XtimerCallback(); };
    PlaceChurn::expectGenuineClientsServed (served);
}
} // namespace XPelorandPanelTargetTestDetail
