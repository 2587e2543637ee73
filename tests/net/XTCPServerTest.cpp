#include "net/XTCPServer.h"
#include "net/NetTestSupport.h"
#include "net/support/HostilePeer.h"
#include "net/support/LateSpeakers.h"
#include "support/MemoryCheck.h"
#include "support/TestChild.h"

#include <dirent.h>
#include <sys/resource.h>

#include <map>
#include <optional>

namespace XTCPServerTestDetail
{
    /** Records every message and answers with a reply of its own (or none). */
    struct RecordingServerListener : XServerListener
    {
        explicit RecordingServerListener (char tag = 'L') : name (tag) {}

        void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            processor->connectionID = nextID++;
            ++created;
        }

        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            ++removed;
        }

        void XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                 juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char*) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            messages.push_back (bytesOf (request.getData(), length));
            lengths.push_back (length);

            if (callOrder != nullptr)
                *callOrder += name;
            lastConnection = connectionID;

            if (answer.has_value())
            {
                if (reply.getSize() < answer->size())
                    reply.setSize (answer->size());

                reply.copyFrom (answer->data(), 0, answer->size());
                *replyLength = (unsigned int) answer->size();
            }
        }

        void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override {}

        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        size_t count()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return messages.size();
        }

        char name;
        std::mutex mutex;
        std::vector<std::string> messages;
        std::vector<unsigned int> lengths;
        std::string* callOrder = nullptr;
        std::optional<std::string> answer;
        std::atomic<int> created { 0 }, removed { 0 };
        int nextID = 100;
        int lastConnection = -1;
    };
}

using XTCPServerTest = NetFixture;

TEST_F (XTCPServerTest, PelorandFramesSplitJoinedOrDamaged)
{
    using namespace XTCPServerTestDetail;
    XLogger::C_CurrentLogLevel = XLOG_DEBUG;
    RecordingServerListener listener;
    listener.answer = std::string ("\x04\x00\x03" "R\x05", 5);
    RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Pelorand);
    ASSERT_TRUE (started.ok);

    const int fd = NetTestPeer::connectTo (started.server.XgetPort());
    const auto first = pelorandFrameOfSize (12, 'a');

    // One byte per packet: assembled and dispatched once, with length = frame size - 2.
    for (char byte : first)
    {
        NetTestPeer::sendAll (fd, std::string (1, byte));
        juce::Thread::sleep (3);
    }

    EXPECT_EQ (NetTestPeer::receiveSome (fd, 2000, 5), std::string ("\x04\x00\x03" "R\x05", 5));
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 1; }));
    EXPECT_EQ (listener.snapshot()[0], first.substr (0, 10));
    EXPECT_EQ (listener.lengths[0], 10u);

    // Garbage before a frame, a frame without its end byte, then two frames in one write.
    const auto second = pelorandFrameOfSize (7, 'b');
    const auto third = pelorandFrameOfSize (9, 'c');
    auto damaged = pelorandFrameOfSize (8, 'd');
    damaged.back() = 'x';
    NetTestPeer::sendAll (fd, "junk" + damaged);
    juce::Thread::sleep (100);
    NetTestPeer::sendAll (fd, second + third);

    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 3; }));
    EXPECT_EQ (listener.snapshot()[1], second.substr (0, 5));
    EXPECT_EQ (listener.snapshot()[2], third.substr (0, 7));
    EXPECT_EQ (logCount ("XTCPPelorandProcessor->run: Still has data in buffer size 9"), 1);
    EXPECT_EQ (NetTestPeer::receiveSome (fd, 2000, 10).size(), 10u);

    // A listener that sets no reply: nothing is written and the line says so.
    listener.answer = std::string();
    NetTestPeer::sendAll (fd, pelorandFrameOfSize (6));
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 4; }));
    EXPECT_TRUE (NetTestPeer::receiveSome (fd, 200).empty());
    EXPECT_EQ (logCount ("XTCPPelorandProcessor->run: No reply message generated!"), 1);
    ::close (fd);
}

TEST_F (XTCPServerTest, PelorandLongLengthFormAndOversizeFrames)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener listener;
    RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Pelorand);
    ASSERT_TRUE (started.ok);

    // 0xFFFF in the short field: the length comes from bytes 21-24.
    const int fd = NetTestPeer::connectTo (started.server.XgetPort());
    const auto large = pelorandFrameOfSize (70000, 'L');
    NetTestPeer::sendAll (fd, large);
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 1; }));
    EXPECT_EQ (listener.lengths[0], 69998u);

    // A frame announcing more than the maximum closes the connection with a logged error.
    auto huge = pelorandFrameOfSize (40, 'H');
    huge[1] = huge[2] = '\xFF';
    huge[17] = '\x03';
    huge[21] = '\x7F';
    huge[22] = huge[23] = huge[24] = '\xFF';
    NetTestPeer::sendAll (fd, huge);
    EXPECT_TRUE (NetTestPeer::closedWithin (fd, 2000));
    EXPECT_EQ (logCount ("XTCPPelorandProcessor->run: Message of 2147483649 bytes from 127.0.0.1 exceeds the maximum of 8388608 bytes. Closing connection"), 1);
    ::close (fd);

    // The ended processor is removed at the next tick, with the removal handler.
    started.server.XtimerCallback();
    EXPECT_EQ (started.server.XgetProcessorCount(), 0);
    EXPECT_EQ (listener.removed, 1);
}

TEST_F (XTCPServerTest, PelorandPeersThatOnlyAnnounceLargeFramesOrSendForeignExtendedOnesCostNoMemory)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener listener;
    RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Pelorand);
    ASSERT_TRUE (started.ok);

    // Eight peers announce a frame of nearly the maximum and send only its header: the buffers
    // grow with what arrives, not with what is announced (8 x 8 MB before).
    const auto header = pelorandFrameOfSize (XTCPPelorandProcessor::C_maximumFrameSize - 10, 'A').substr (0, 25);
    std::vector<int> peers;
    const bool measured = ProcessFootprint::memoryMeasured ("bytes held for announced frames");
    const auto before = ProcessFootprint::allocatedBytes();
    const auto grown = [&] { return (long long) ProcessFootprint::allocatedBytes().value_or (0) - (long long) before.value_or (0); };

    for (int i = 0; i < 8; ++i)
    {
        peers.push_back (NetTestPeer::connectTo (started.server.XgetPort()));
        NetTestPeer::sendAll (peers.back(), header + std::string (100, 'A'));
    }

    ASSERT_TRUE (waitUntil ([&] { return started.server.XgetProcessorCount() == 8; }));

    if (measured)
    {
        // Each processor takes its header within moments; give them a second to grow.
        waitUntil ([&] { return grown() > 16 * 1024 * 1024; }, 1000);
        EXPECT_LT (grown(), 4 * 1024 * 1024);
    }

    // The frames still arrive whole when their bytes come.
    const auto rest = pelorandFrameOfSize (XTCPPelorandProcessor::C_maximumFrameSize - 10, 'A').substr (125);
    NetTestPeer::sendAll (peers[0], rest);
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 1; }, 20000));
    EXPECT_EQ (listener.lengths[0], XTCPPelorandProcessor::C_maximumFrameSize - 12);

    for (int fd : peers)
        ::close (fd);

    // The next connection from 127.0.0.1 needs the places the eight held: they are free once the
    // server's processors have seen their peers go (the tick retires them), however loaded.
    ASSERT_TRUE (waitUntil ([&] { started.server.XtimerCallback(); return started.server.XgetProcessorCount() == 0; }, 10000));

    // Only PC data (payload type 3) comes in extended frames: any other closes the connection.
    auto foreign = pelorandFrameOfSize (70000, 'F');
    foreign[17] = '\x01';
    const int fd = NetTestPeer::connectTo (started.server.XgetPort());
    NetTestPeer::sendAll (fd, foreign.substr (0, 25));
    EXPECT_TRUE (NetTestPeer::closedWithin (fd, 2000));
    EXPECT_EQ (logCount ("XTCPPelorandProcessor->run: Refused an extended frame of payload type 1 from 127.0.0.1. Closing connection"), 1);
    ::close (fd);
}

TEST_F (XTCPServerTest, ConnectionsBeyondTheLimitAreClosedAtOnceAndTakenAgainWhenOnesEnd)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener listener;
    bool ok = false;
    XTCPServer server (0, XNetworkProtocol::Controller, ok);
    ASSERT_TRUE (ok);
    server.connectionLimit = 3;
    server.idleLimit = 0;   // ticks take out only connections whose peer left
    server.XaddServerListener (&listener);
    server.startThread();

    std::vector<int> served;

    // Each speaks, so that it keeps its place for the next 2 s (a connection that never spoke
    // would give it to a newcomer).
    for (int i = 0; i < 3; ++i)
    {
        served.push_back (NetTestPeer::connectTo (server.XgetPort()));
        NetTestPeer::sendAll (served.back(), "x");
    }

    ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == 3 && listener.count() == 3; }));

    // Two more: closed at once, one line for both within the second, no thread for either.
    const int fourth = NetTestPeer::connectTo (server.XgetPort());
    const int fifth = NetTestPeer::connectTo (server.XgetPort());
    EXPECT_TRUE (NetTestPeer::closedWithin (fourth, 2000));
    EXPECT_TRUE (NetTestPeer::closedWithin (fifth, 2000));
    EXPECT_EQ (server.XgetProcessorCount(), 3);
    EXPECT_EQ (listener.created, 3);
    EXPECT_EQ (logCount ("XTCPServer->run: 3 connections on port " + juce::String (server.XgetPort())
                         + " already; the connection from 127.0.0.1 is closed at once"), 1);
    ::close (fourth);
    ::close (fifth);

    // A peer that leaves makes room for the next one.
    ::close (served[0]);
    ASSERT_TRUE (waitUntil ([&] { server.XtimerCallback(); return server.XgetProcessorCount() == 2; }));
    const int next = NetTestPeer::connectTo (server.XgetPort());
    NetTestPeer::sendAll (next, "x");
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 4; }));
    EXPECT_EQ (listener.created, 4);

    ::close (next);
    for (size_t i = 1; i < served.size(); ++i)
        ::close (served[i]);

    server.XremoveServerListener (&listener);
    server.XstopServer();
    EXPECT_TRUE (XNetworkUtility::XstopThread (server, 2000));
}

TEST_F (XTCPServerTest, AMessageDribbledByteByByteIsClosedAtItsDeadline)
{
    using namespace XTCPServerTestDetail;

    // One byte every 150 ms keeps resetting the idle time of a frame being read; the frame's
    // own deadline (1 s here) still ends it. Four such connections from a process of their own.
    struct Case { const char* name; XNetworkProtocol protocol; std::string message; };
    const Case cases[] = {
        { "Pelorand frame", XNetworkProtocol::Pelorand, pelorandFrameOfSize (40) },
        { "Varnel message", XNetworkProtocol::Varnel, "\x1bSet /Dev/Mute:1\r" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingServerListener listener;
        RunningServer<XTCPServer> started (&listener, c.protocol);
        ASSERT_TRUE (started.ok);
        auto& server = started.server;
        server.frameDeadlineMs = 1000; // taken by each connection when it is accepted

        HostilePeer::Plan plan;
        plan.connectFrom = { "127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1" };
        plan.connectPort = server.XgetPort();
        plan.dribble = c.message;
        plan.dribbleIntervalMs = 150;
        plan.lifetimeMs = 3000;
        HostilePeer peer (plan);
        ASSERT_TRUE (peer.started());
        const auto line = juce::String (c.protocol == XNetworkProtocol::Pelorand ? "XTCPPelorandProcessor" : "XTCPVarnelProcessor")
                        + "->run: Message from 127.0.0.1 not complete within 1000 ms. Closing connection";

        // All four end, and the tick (once a second) retires them. The four closes within a
        // second are one line, and one more with the count of the others.
        ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == 4; }, 5000));
        auto nextTick = juce::Time::getMillisecondCounter() + 1000;
        EXPECT_TRUE (waitUntil ([&]
        {
            if (juce::Time::getMillisecondCounter() >= nextTick)
            {
                server.XtimerCallback();
                nextTick += 1000;
            }

            return server.XgetProcessorCount() == 0 && logCount (line + " [3 like it in") == 1;
        }, 6000)) << logText();
        EXPECT_EQ (logCount (line), 2);

        const auto report = peer.finish();
        EXPECT_EQ (report.connected, 4);
        EXPECT_EQ (report.closedByProgram, 4);
        EXPECT_LT (report.latestCloseMs, 2000);
        EXPECT_EQ (listener.count(), 0u);

        // A message whose pieces come in time is taken.
        const int fd = NetTestPeer::connectTo (server.XgetPort());
        NetTestPeer::sendAll (fd, c.message.substr (0, 5));
        juce::Thread::sleep (300);
        NetTestPeer::sendAll (fd, c.message.substr (5));
        EXPECT_TRUE (waitUntil ([&] { return listener.count() == 1; }));
        ::close (fd);
    }
}

TEST_F (XTCPServerTest, HeldConnectionsLockNoNewPeerOut)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener listener;
    listener.answer = "\x1bOk \r";
    RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Varnel);
    ASSERT_TRUE (started.ok);
    auto& server = started.server;
    server.graceMs = 300;
    const auto port = server.XgetPort();
    const std::string request = "\x1bKeepAlive \r";

    // 40 silent connections from one address: 8 are served, the others closed at once; a peer
    // of another address is served at once. The hosts end only once they saw the 32 closes.
    {
        auto plan = HostilePeer::holding (40, "127.0.0.1", port, 20000);
        plan.closesBeforeEnd = 32;
        HostilePeer peer (plan);
        ASSERT_TRUE (peer.started());
        ASSERT_TRUE (waitUntil ([&] { return logCount ("8 connections from 127.0.0.1 on port " + juce::String (port)) == 1; }));
        EXPECT_TRUE (NetTestPeer::servedFrom ("127.0.0.2", port, request));
        EXPECT_EQ (server.XgetProcessorCount(), 9);

        const auto report = peer.finish();
        EXPECT_EQ (report.connected, 40);
        EXPECT_EQ (report.closedByProgram, 32);
    }

    ASSERT_TRUE (waitUntil ([&] { server.XtimerCallback(); return server.XgetProcessorCount() == 0; }));

    // Silent connections from eight addresses fill the server. A new peer takes the place of
    // one of them at once: none of them ever spoke.
    {
        HostilePeer::Plan plan;

        for (int a = 0; a < 8; ++a)
            for (int n = 0; n < ServerPlaces::all / 8; ++n)
                plan.connectFrom.push_back ("127.0.0." + std::to_string (10 + a));

        plan.connectPort = port;
        plan.lifetimeMs = 5000;
        HostilePeer peer (plan);
        ASSERT_TRUE (peer.started());
        ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == ServerPlaces::all; }));
        EXPECT_TRUE (NetTestPeer::servedFrom ("127.0.0.2", port, request));
        EXPECT_EQ (logCount ("XTCPVarnelProcessor->XevictConnection: Closing the connection from 127.0.0.1"), 1);
        EXPECT_EQ (logCount ("and a connection from 127.0.0.2 on port " + juce::String (port) + " needs its place"), 1);

        const auto report = peer.finish();
        EXPECT_EQ (report.connected, ServerPlaces::all);
        EXPECT_EQ (report.closedByProgram, 1);
    }
}

namespace XTCPServerTestDetail
{
    /** A Varnel server whose listener answers every message with an "Ok". */
    struct AnsweringVarnelServer
    {
        AnsweringVarnelServer() { listener.answer = "\x1bOk \r"; }

        RecordingServerListener listener;
        RunningServer<XTCPServer> running { &listener, XNetworkProtocol::Varnel };
    };

    /** A genuine Varnel client at 127.0.0.2 that asks as soon as it is connected, connects
        again when the connection is closed before the answer (as the program's own client
        does), and then keeps asking on that same connection. */
    struct GenuineClient
    {
        GenuineClient (int serverPort, std::string ask) : port (serverPort), request (std::move (ask)) {}
        ~GenuineClient() { if (fd >= 0) ::close (fd); }

        /** Connects and asks, again while it is closed before the answer, until withinMs have
            passed (0: once): whether it was answered. A newcomer that finds every place kept
            waits, accepted, for the next place whose grace ends. */
        bool connectAndAsk (int withinMs = 6000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) withinMs;

            for (;;)
            {
                if (fd >= 0)
                    ::close (fd);

                fd = NetTestPeer::connectFrom ("127.0.0.2", port);

                if (fd >= 0 && ask())
                    return true;

                ++refusals;

                if (juce::Time::getMillisecondCounter() >= end)
                    return false;

                juce::Thread::sleep (50);
            }
        }

        /** Asks on the open connection; whether the answer came within a value exchange's wait
            (3 s): the server may be busy with the hosts' churn, and under ThreadSanitizer a
            loaded machine answered one ask in 30 later than 1 s. */
        bool ask()
        {
            NetTestPeer::sendAll (fd, request);
            return ! NetTestPeer::receiveSome (fd, 3000).empty();
        }

        const int port;
        const std::string request;
        int fd = -1;
        int refusals = 0;
    };
}

TEST_F (XTCPServerTest, HostsThatReconnectHoldOrKeepTalkingLockNoGenuinePeerOut)
{
    using namespace XTCPServerTestDetail;
    const std::string keepAlive = "\x1bKeepAlive \r";

    // Hostile hosts in a process of their own. A genuine peer comes six times, each time on a
    // new connection it asks on at once; or, as a persistent client, stays on one connection and
    // asks six times, each after more than the grace (300 ms here, asked every 450 ms): the grace
    // keeps a place from newcomers of the connection's own address only, talking keeps it from
    // all.
    struct Case
    {
        const char* name;
        std::function<HostilePeer::Plan (int port)> plan;
        bool persistent;
        int graceMs;
        int holds;   // places the hosts take
        int settleMs = 500;   // how long the hosts hold them before the genuine peer comes
    };

    const auto reconnecting = [] (int addresses, int perAddress)
    {
        return [=] (int port)
        {
            auto plan = HostilePeer::fromAddresses (addresses, perAddress, 10, port, 30000);
            plan.reconnect = true;
            return plan;
        };
    };

    // The hosts hold every place and more: eight connections from each of one address more than
    // fill them, or twice as many addresses as places.
    constexpr int places = ServerPlaces::all;
    constexpr int fullAddresses = places / ServerPlaces::perAddress + 1;

    const Case cases[] = {
        { "addresses of 8 connections reconnecting at once", reconnecting (fullAddresses, 8), false, 2000, places },
        // Beside single-place addresses that have not spoken within their grace, a newcomer
        // waits, accepted, for the first of their graces to end (its first time; answered once,
        // it gets its place back at once).
        { "single-place addresses reconnecting at once", reconnecting (2 * places, 1), false, 2000, places, 2500 },
        { "a persistent client among single-place addresses reconnecting", reconnecting (2 * places, 1), true, 300, places },
        { "addresses holding 8 connections that each send a KeepAlive every second",
          [&] (int port)
          {
              auto plan = HostilePeer::fromAddresses (fullAddresses, 8, 10, port, 30000);
              plan.message = keepAlive;
              plan.messageIntervalMs = 1000;
              return plan;
          }, false, 2000, places },
        { "32 silent connections from one address", [] (int port) { return HostilePeer::holding (32, "127.0.0.1", port, 30000); }, false, 2000, 8 },
    };

    const bool measured = ProcessFootprint::memoryMeasured ("bytes held under hostile connections");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingServerListener listener;
        listener.answer = "\x1bOk \r";
        RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Varnel);
        ASSERT_TRUE (started.ok);
        auto& server = started.server;
        server.graceMs = c.graceMs;
        const auto port = server.XgetPort();

        ProcessFootprint::Peak peak;
        HostilePeer peer (c.plan (port));
        ASSERT_TRUE (peer.started());

        // The network tick once a second, as in the program: it takes out the connections that
        // were closed.
        auto nextTick = juce::Time::getMillisecondCounter() + 1000;
        const auto tickAndSample = [&]
        {
            peak.sample();

            if (juce::Time::getMillisecondCounter() >= nextTick)
            {
                server.XtimerCallback();
                nextTick += 1000;
            }
        };

        // The hosts hold their places first.
        ASSERT_TRUE (waitUntil ([&] { tickAndSample(); return server.XgetProcessorCount() >= c.holds; }, 5000));
        waitUntil ([&] { tickAndSample(); return false; }, c.settleMs);

        int served = 0;
        GenuineClient persistent (port, keepAlive);

        for (int round = 0; round < 6; ++round)
        {
            GenuineClient newcomer (port, keepAlive);

            if (c.persistent ? (round == 0 ? persistent.connectAndAsk() : persistent.ask()) : newcomer.connectAndAsk())
                ++served;

            waitUntil ([&] { tickAndSample(); return false; }, c.persistent ? 450 : 100);
        }

        EXPECT_EQ (served, 6);

        // Bounded whatever the hosts do: a thread for each place, and the threads of the
        // connections closed meanwhile, which end at once.
        EXPECT_LE (peak.threadsAbove, ServerPlaces::threadsAtMost) << peak.describe();

        if (measured)
            EXPECT_LT (peak.bytesAbove, 16ll * 1024 * 1024) << peak.describe();

        const auto report = peer.finish();
        std::printf ("[   INFO   ] %s: %d connections made, %d closed by the server; %s\n", c.name, report.connected,
                     report.closedByProgram, peak.describe().c_str());
    }
}

TEST_F (XTCPServerTest, APersistentClientIsNotClosedForAddressesThatKeepTalking)
{
    using namespace XTCPServerTestDetail;
    const std::string keepAlive = "\x1bKeepAlive \r";

    // A client on one connection asks every 3 s for 30 s, while from a process of their own 40
    // addresses (more than the 32 places the servers had) with a connection each send a
    // KeepAlive every second and open a closed one again at once. Whether it comes before them
    // or after them, it keeps its place: it spoke and keeps talking within the idle limit, the
    // places hold a site's few tens of talking peers, and no address holds more places than a
    // newcomer of theirs would.
    for (const bool clientFirst : { true, false })
    {
        SCOPED_TRACE (clientFirst ? "the client before the talking addresses" : "the client after them");
        AnsweringVarnelServer started;
        ASSERT_TRUE (started.running.ok);
        auto& server = started.running.server;
        const auto port = server.XgetPort();
        GenuineClient persistent (port, keepAlive);

        if (clientFirst)
            ASSERT_TRUE (persistent.connectAndAsk (0));

        auto plan = HostilePeer::fromAddresses (40, 1, 10, port, 60000);
        plan.message = keepAlive;
        plan.messageIntervalMs = 1000;
        plan.reconnect = true;
        ProcessFootprint::Peak peak;
        HostilePeer hosts (plan);
        ASSERT_TRUE (hosts.started());
        ASSERT_TRUE (waitUntil ([&] { peak.sample(); return server.XgetProcessorCount() >= 40 && started.listener.count() >= 40; }, 10000));

        if (! clientFirst)
            ASSERT_TRUE (persistent.connectAndAsk (0));

        int answered = 0;

        for (int ask = 0; ask < 10; ++ask)
        {
            // The network tick once a second, as in the program.
            for (int second = 0; second < 3; ++second)
            {
                waitUntil ([&] { peak.sample(); return false; }, 1000);
                server.XtimerCallback();
            }

            answered += persistent.ask() ? 1 : 0;
        }

        EXPECT_EQ (answered, 10);
        EXPECT_FALSE (NetTestPeer::closedWithin (persistent.fd, 100));
        EXPECT_LE (peak.threadsAbove, ServerPlaces::threadsAtMost) << peak.describe();

        const auto report = hosts.finish();
        EXPECT_EQ (report.closedByProgram, 0);
        std::printf ("[   INFO   ] %s: %d connections made by the hosts, %d closed by the server, %d messages sent; %s\n",
                     clientFirst ? "client first" : "client after", report.connected, report.closedByProgram, report.messagesSent,
                     peak.describe().c_str());
    }
}

namespace XTCPServerTestDetail
{
    /** Descriptors this process holds now; -1 when they cannot be listed (none left to list with). */
    int openDescriptors()
    {
        auto* folder = ::opendir ("/proc/self/fd");

        if (folder == nullptr)
            return -1;

        int count = 0;

        while (auto* entry = ::readdir (folder))
            count += entry->d_name[0] != '.' ? 1 : 0;

        ::closedir (folder);
        return count - 1;   // the listing's own
    }

    /** The log's lines by kind (the text after the level, digits left out: the same event with
        other addresses, ports and counts), each with its time in ms of the day. */
    std::map<std::string, std::vector<long>> logLinesByKind (const juce::String& log)
    {
        std::map<std::string, std::vector<long>> kinds;

        for (const auto& line : juce::StringArray::fromLines (log))
        {
            // "2024-05-06 07:08:09.010 *ERROR  * text"
            if (line.length() < 34 || line[23] != ' ' || line[24] != '*')
                continue;

            const auto time = line.substring (11, 23);
            const long ms = ((time.substring (0, 2).getIntValue() * 60 + time.substring (3, 5).getIntValue()) * 60
                             + time.substring (6, 8).getIntValue()) * 1000L + time.substring (9, 12).getIntValue();
            std::string kind;

            for (const auto c : line.substring (34).toStdString())
                if (c < '0' || c > '9')
                    kind += c;

            kinds[kind].push_back (ms);
        }

        return kinds;
    }

    /** Under the churn of twice as many connections as places from a /24 reconnecting at once,
        with the common soft limit of 1,024 descriptors and everything logged: the descriptors the
        process holds, a file written four times a second, a genuine client of the /24 speaking
        200 ms after it connects, and the log's lines per kind. In a child process (the limit is the process's). */
    void churnUnderTheDescriptorLimit (const juce::File& logFile)
    {
        rlimit limit {};
        ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &limit), 0);
        limit.rlim_cur = 1024;
        ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &limit), 0);
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;

        AnsweringVarnelServer started;
        ASSERT_TRUE (started.running.ok);
        auto& server = started.running.server;
        const auto port = server.XgetPort();
        const auto logStart = logFile.getSize();

        ProcessFootprint::Peak peak;
        const auto residentAtStart = ProcessFootprint::residentKiB();
        const auto cpuSeconds = []
        {
            rusage usage {};
            ::getrusage (RUSAGE_SELF, &usage);
            return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        };
        const auto cpuAtStart = cpuSeconds();
        HostilePeer hosts (LateSpeakers::hostsOfTheSlash24 (port, 60000));
        ASSERT_TRUE (hosts.started());

        const auto probe = logFile.getSiblingFile ("probe.txt");
        const auto isOk = [] (const std::string& bytes) { return bytes.find ('\r') != std::string::npos; };
        const auto start = juce::Time::getMillisecondCounter();
        const juce::uint32 runMs = 10000;
        auto nextSecond = start + 1000, nextWrite = start;
        int mostDescriptors = 0, writes = 0, failedWrites = 0, asked = 0, answered = 0;
        long mostResident = 0;

        while (juce::Time::getMillisecondCounter() - start < runMs)
        {
            const int descriptors = openDescriptors();
            mostDescriptors = descriptors < 0 ? 1024 : std::max (mostDescriptors, descriptors);
            mostResident = std::max (mostResident, ProcessFootprint::residentKiB());
            peak.sample();
            const auto now = juce::Time::getMillisecondCounter();

            if (now >= nextWrite)
            {
                ++writes;
                failedWrites += probe.replaceWithText ("written " + juce::String (writes)) ? 0 : 1;
                nextWrite += 250;
            }

            if (now >= nextSecond)
            {
                server.XtimerCallback();
                nextSecond += 1000;
                ++asked;
                // Kept waiting while the places are taken, or closed, it comes back.
                answered += LateSpeakers::answeredAfter (port, 200, "\x1bKeepAlive \r", isOk, 3000, 3000) ? 1 : 0;
            }

            juce::Thread::sleep (20);
        }

        const auto report = hosts.finish();
        const double seconds = (juce::Time::getMillisecondCounter() - start) / 1000.0;
        const auto logBytes = logFile.getSize() - logStart;

        EXPECT_LT (mostDescriptors, 256);
        EXPECT_EQ (failedWrites, 0) << "of " << writes;
        EXPECT_EQ (answered, asked);
        EXPECT_GT (report.connected, 2 * ServerPlaces::all);

        // At most a line a second of each kind of event. The logger decides on its own clock and
        // stamps the line when it writes it: a thread the machine's load holds up between the two
        // stamps one line late, the next one on time (25 ms short of the second, measured on 2
        // loaded cores). A logger without its limit writes such lines milliseconds apart.
        for (const auto& [kind, times] : logLinesByKind (logFile.loadFileAsString()))
        {
            // Times of day: a pair across midnight (a negative gap) says nothing.
            for (size_t i = 1; i < times.size(); ++i)
                if (times[i] >= times[i - 1])
                    EXPECT_GE (times[i] - times[i - 1], 900) << kind;
        }

        EXPECT_LE (logFile.getSize(), XLogger::C_logFileLimit.load());
        std::printf ("[   INFO   ] %.1f s: %d connections made by the hosts, %d closed; at most %d descriptors, resident %ld KiB more "
                     "at most, %s, %.2f s of processor time a second; %d of %d file writes failed; the genuine client answered %d of %d; "
                     "log %.0f bytes a second\n",
                     seconds, report.connected, report.closedByProgram, mostDescriptors, mostResident - residentAtStart,
                     peak.describe().c_str(), (cpuSeconds() - cpuAtStart) / seconds, failedWrites, writes, answered, asked,
                     (double) logBytes / seconds);
    }
}

TEST_F (XTCPServerTest, ChurnFromASlash24HoldsFewDescriptorsAndLogsALineASecondPerKind)
{
    using namespace XTCPServerTestDetail;
    const auto logFile = enableLog();
    EXPECT_IN_CHILD_PROCESS (120, churnUnderTheDescriptorLimit (logFile));
}

TEST_F (XTCPServerTest, VarnelMessagesFromEscToCrAcrossReadsAndOversize)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener listener;
    listener.answer = "\x1bOk \r";
    RunningServer<XTCPServer> started (&listener, XNetworkProtocol::Varnel);
    ASSERT_TRUE (started.ok);
    const int fd = NetTestPeer::connectTo (started.server.XgetPort());

    NetTestPeer::sendAll (fd, "noise\x1bGet /Dev/");
    juce::Thread::sleep (60);
    NetTestPeer::sendAll (fd, "Mute:0\r\x1bKeepAlive \r\x1bSet /a:1");
    juce::Thread::sleep (60);
    NetTestPeer::sendAll (fd, "\r");

    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 3; }));
    EXPECT_EQ (listener.snapshot(), (std::vector<std::string> { "\x1bGet /Dev/Mute:0\r", "\x1bKeepAlive \r", "\x1bSet /a:1\r" }));
    EXPECT_EQ (NetTestPeer::receiveSome (fd, 2000, 15), "\x1bOk \r\x1bOk \r\x1bOk \r");

    // Longer than the first block: the block doubles until the CR fits.
    const std::string longMessage = "\x1bUpload /x:" + std::string (5000, 'z') + "\r";
    NetTestPeer::sendAll (fd, longMessage);
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 4; }));
    EXPECT_EQ (listener.snapshot()[3], longMessage);

    // No CR within the maximum: the connection is closed and logged.
    NetTestPeer::sendAll (fd, "\x1b" + std::string (XTCPVarnelProcessor::C_maximumFrameSize + 10, 'q'));
    EXPECT_TRUE (NetTestPeer::closedWithin (fd, 5000));
    EXPECT_EQ (logCount ("XTCPVarnelProcessor->run: Message of more than 4194304 bytes from 127.0.0.1 exceeds the maximum of 4194304 bytes. Closing connection"), 1);
    ::close (fd);
}

TEST_F (XTCPServerTest, LinesOfThirdPartyControllersAndRawControllerChunks)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener lines;
    RunningServer<XTCPServer> lineServer (&lines, XNetworkProtocol::Varnel3rdPartyControl);
    ASSERT_TRUE (lineServer.ok);

    const int lineFd = NetTestPeer::connectTo (lineServer.server.XgetPort());
    NetTestPeer::sendAll (lineFd, "\r\rabc\r\ndef\r");
    ASSERT_TRUE (waitUntil ([&] { return lines.count() == 2; }));
    EXPECT_EQ (lines.snapshot(), (std::vector<std::string> { "abc\r", "\ndef\r" }));

    NetTestPeer::sendAll (lineFd, std::string (XTCPVarnel3rdPartyControlProcessor::C_maximumLineSize + 1, 'n'));
    EXPECT_TRUE (NetTestPeer::closedWithin (lineFd, 3000));
    ::close (lineFd);

    RecordingServerListener chunks;
    chunks.answer = "ack";
    RunningServer<XTCPServer> chunkServer (&chunks, XNetworkProtocol::Controller);
    ASSERT_TRUE (chunkServer.ok);

    const int chunkFd = NetTestPeer::connectTo (chunkServer.server.XgetPort());
    NetTestPeer::sendAll (chunkFd, std::string (1500, 'c'));
    ASSERT_TRUE (waitUntil ([&] { size_t total = 0; for (auto& m : chunks.snapshot()) total += m.size(); return total == 1500; }));

    for (const auto& message : chunks.snapshot())
        EXPECT_LE (message.size(), 1024u);

    EXPECT_GE (chunks.count(), 2u);
    EXPECT_FALSE (NetTestPeer::receiveSome (chunkFd, 1000).empty());
    ::close (chunkFd);
}

TEST_F (XTCPServerTest, ListenersPushesAndIdleConnections)
{
    using namespace XTCPServerTestDetail;
    RecordingServerListener first ('1'), second ('2');
    std::string calls;
    first.callOrder = second.callOrder = &calls;
    first.answer = "from-first";
    second.answer = "from-second";

    bool ok = false;
    XTCPServer server (0, XNetworkProtocol::Controller, ok);
    ASSERT_TRUE (ok);
    server.idleLimit = 2000;
    server.XaddServerListener (&first);
    server.XaddServerListener (&second);
    server.XaddServerListener (&first);
    server.startThread();

    // The later-registered listener first; the reply of the last call counts.
    const int fd = NetTestPeer::connectTo (server.XgetPort());
    NetTestPeer::sendAll (fd, "hello");
    EXPECT_EQ (NetTestPeer::receiveSome (fd, 2000, 10), "from-first");
    EXPECT_EQ (calls, "21");

    // Pushes by connection ID (the second listener numbered the connection last).
    ASSERT_TRUE (waitUntil ([&] { return second.created == 1; }));
    const int id = 100;
    EXPECT_TRUE (server.XsendMessageToConnection (id, reinterpret_cast<const unsigned char*> ("push"), 4));
    EXPECT_EQ (NetTestPeer::receiveSome (fd, 2000, 4), "push");
    EXPECT_TRUE (server.XsendMessageToConnection (id, nullptr, 0));
    EXPECT_FALSE (server.XsendMessageToConnection (999, reinterpret_cast<const unsigned char*> ("x"), 1));

    // Idle closing at the third tick after the last activity (3000 > 2000).
    server.XtimerCallback();
    server.XtimerCallback();
    EXPECT_EQ (server.XgetProcessorCount(), 1);
    server.XtimerCallback();
    EXPECT_EQ (server.XgetProcessorCount(), 0);
    EXPECT_EQ (first.removed, 1);
    EXPECT_EQ (second.removed, 1);
    EXPECT_TRUE (NetTestPeer::closedWithin (fd, 3000));
    ::close (fd);

    // Idle closing off: a silent connection stays, one whose peer left is still reclaimed.
    server.idleLimit = 0;
    const int quiet = NetTestPeer::connectTo (server.XgetPort());
    const int leaving = NetTestPeer::connectTo (server.XgetPort());
    ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() == 2; }));
    ::close (leaving);
    juce::Thread::sleep (300);

    for (int i = 0; i < 15; ++i)
        server.XtimerCallback();

    EXPECT_EQ (server.XgetProcessorCount(), 1);
    ::close (quiet);

    server.XremoveServerListener (&first);
    server.XremoveServerListener (&second);
    const auto start = juce::Time::getMillisecondCounter();
    server.XstopServer();
    EXPECT_TRUE (XNetworkUtility::XstopThread (server, 2000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
}

TEST_F (XTCPServerTest, SecondServerOnAPortInUseFailsAfterThreeAttempts)
{
    bool firstOk = false, secondOk = true;
    XTCPServer first (0, XNetworkProtocol::Pelorand, firstOk);
    ASSERT_TRUE (firstOk);

    // A plain listener without address reuse holds the port.
    const int holder = ::socket (AF_INET, SOCK_STREAM, 0);
    const int port = NetTestPeer::bindLoopback (holder);
    ::listen (holder, 1);

    const auto start = juce::Time::getMillisecondCounter();
    XTCPServer second (port, XNetworkProtocol::Pelorand, secondOk);
    EXPECT_FALSE (secondOk);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 2900u);

    for (int retry = 3; retry >= 1; --retry)
        EXPECT_EQ (logCount ("XTCPServer->XTCPServer: ****** Listen failed on Port : " + juce::String (port) + "  retry count : " + juce::String (retry)), 1);

    EXPECT_EQ (logCount ("XTCPServer->XTCPServer: Server setup completed on Port : " + juce::String (port) + " *** FAILED ***"), 1);
    second.XstopServer();
    EXPECT_EQ (logCount ("XTCPServer->XstopServer: No socket to stop on port " + juce::String (port)), 1);
    ::close (holder);
}

namespace XTCPServerTestDetail
{
    struct RecordingLuaListener : XLuaNetworkListener
    {
        void XtcpLuaConnectionCreatedHandler (int serverID, int connectionID, XTCPProcessor*, int) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            events.push_back ("created " + std::to_string (serverID) + "/" + std::to_string (connectionID));
        }

        void XtcpLuaConnectionRemovedHandler (int serverID, int connectionID, XTCPProcessor*, int) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            events.push_back ("removed " + std::to_string (serverID) + "/" + std::to_string (connectionID));
        }

        void XtcpLuaMessageHandler (int serverID, int connectionID, juce::MemoryBlock& data, unsigned int length) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            events.push_back ("message " + std::to_string (serverID) + "/" + std::to_string (connectionID) + " "
                              + bytesOf (data.getData(), length));
        }

        void XtcpLuaClientMessageHandler (int, const unsigned char*, int) override {}
        void XudpLuaMessageHandler (int, juce::MemoryBlock&, unsigned int) override {}

        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return events;
        }

        std::mutex mutex;
        std::vector<std::string> events;
    };
}

TEST_F (XTCPServerTest, LuaServerNumbersConnectionsAndAnswersLater)
{
    using namespace XTCPServerTestDetail;
    RecordingLuaListener lua;
    bool ok = false;
    XTCPLuaServer server (0, ok);
    ASSERT_TRUE (ok);
    server.serverID = 7;
    server.idleLimit = 1000;
    server.XaddLuaListener (&lua);
    server.startThread();

    const int a = NetTestPeer::connectTo (server.XgetPort());
    ASSERT_TRUE (waitUntil ([&] { return lua.snapshot().size() == 1; }));
    const int b = NetTestPeer::connectTo (server.XgetPort());
    ASSERT_TRUE (waitUntil ([&] { return lua.snapshot().size() == 2; }));
    NetTestPeer::sendAll (b, "hi");
    ASSERT_TRUE (waitUntil ([&] { return lua.snapshot().size() == 3; }));
    EXPECT_EQ (lua.snapshot(), (std::vector<std::string> { "created 7/1", "created 7/2", "message 7/2 hi" }));

    EXPECT_TRUE (server.XsendMessageToConnection (2, reinterpret_cast<const unsigned char*> ("yo"), 2));
    EXPECT_EQ (NetTestPeer::receiveSome (b, 2000, 2), "yo");

    // Idle connections are closed and their IDs released for reuse. The tick counts a
    // connection idle only once its processor has finished the delivery above, which a loaded
    // machine may delay: tick until both are closed.
    ASSERT_TRUE (waitUntil ([&] { server.XtimerCallback(); return lua.snapshot().size() >= 5; }));
    EXPECT_EQ (lua.snapshot().size(), 5u);
    EXPECT_EQ (lua.snapshot()[3].substr (0, 8), "removed ");

    const int c = NetTestPeer::connectTo (server.XgetPort());
    ASSERT_TRUE (waitUntil ([&] { return lua.snapshot().size() == 6; }));
    EXPECT_TRUE (lua.snapshot()[5] == "created 7/1" || lua.snapshot()[5] == "created 7/2");

    for (int fd : { a, b, c })
        ::close (fd);

    server.XstopServer();
    XNetworkUtility::XstopThread (server, 2000);
}

TEST_F (XTCPServerTest, HoldersThatSpeakOnceAndStaySilentKeepNoNewcomerOut)
{
    using namespace XTCPServerTestDetail;
    const std::string keepAlive = "\x1bKeepAlive \r";

    // One or eight more single-place addresses than places, each connection sending one whole
    // request and then nothing, opened again a second after the program closes it. A spoken
    // connection keeps its place while it talks (the idle limit, 3 s here), and a newcomer is
    // refused at once meanwhile (no grace will end) until a place's time is over. A newcomer
    // comes five times, each time asking again while it is closed before the answer: it is
    // answered each time (its refusals bar nothing).
    for (const int beyond : { 1, 8 })
    {
        SCOPED_TRACE ("P + " + std::to_string (beyond) + " holders");
        AnsweringVarnelServer started;
        ASSERT_TRUE (started.running.ok);
        auto& server = started.running.server;
        server.idleLimit = 3000;
        const auto port = server.XgetPort();

        auto plan = HostilePeer::fromAddresses (ServerPlaces::all + beyond, 1, 10, port, 60000);
        plan.message = keepAlive;
        plan.messageIntervalMs = 10 * 60 * 1000;
        plan.reconnect = true;
        plan.reconnectAfterMs = 1000;
        HostilePeer holders (plan);
        ASSERT_TRUE (holders.started());
        ASSERT_TRUE (waitUntil ([&] { return started.listener.count() >= (size_t) ServerPlaces::all; }, 10000));

        auto nextTick = juce::Time::getMillisecondCounter() + 1000;
        const auto tick = [&]
        {
            if (juce::Time::getMillisecondCounter() >= nextTick)
            {
                server.XtimerCallback();
                nextTick += 1000;
            }
        };

        int answered = 0;
        juce::uint32 slowestMs = 0;

        for (int round = 0; round < 5; ++round)
        {
            const auto start = juce::Time::getMillisecondCounter();
            const std::string from = "127.0.6.1";
            bool done = false;

            while (! done && juce::Time::getMillisecondCounter() - start < 12000)
            {
                tick();
                done = NetTestPeer::servedFrom (from, port, keepAlive, 3000);

                if (! done)
                    juce::Thread::sleep (50);
            }

            answered += done ? 1 : 0;
            slowestMs = juce::jmax (slowestMs, juce::Time::getMillisecondCounter() - start);
        }

        EXPECT_EQ (answered, 5);
        const auto report = holders.finish();
        std::printf ("[   INFO   ] P + %d holders: newcomers answered %d of 5, the slowest after %u ms; %d connections made by the holders, "
                     "%d closed by the program\n", beyond, answered, slowestMs, report.connected, report.closedByProgram);
    }
}

TEST_F (XTCPServerTest, AClientBesideACarelessProgramOfItsOwnHostIsServed)
{
    using namespace XTCPServerTestDetail;
    const std::string keepAlive = "\x1bKeepAlive \r";

    // A program on the client's own host keeps 8 connections (the address's bound) that it
    // closes itself 250 ms after each opens, without a word, and opens again at once. Once that
    // address has ended connections silently, the client takes the place of its address's oldest
    // connection that has not spoken: each of 12 clients is answered. A client whose request its
    // own host sends only after the program's next connects (a loaded machine) can lose that
    // place before its bytes arrive; it connects again, as a client closed unanswered does, and
    // is answered then: 3 connects each at most.
    AnsweringVarnelServer started;
    ASSERT_TRUE (started.running.ok);
    auto& server = started.running.server;
    const auto port = server.XgetPort();

    auto plan = HostilePeer::holding (ServerPlaces::perAddress, "127.0.0.2", port, 60000);
    plan.closeAfterMs = 250;
    plan.reconnect = true;
    HostilePeer careless (plan);
    ASSERT_TRUE (careless.started());
    ASSERT_TRUE (waitUntil ([&] { return server.XgetProcessorCount() >= ServerPlaces::perAddress; }, 5000));
    juce::Thread::sleep (500);

    int answered = 0, connects = 0;

    for (int client = 0; client < 12; ++client)
    {
        bool done = false;

        for (int attempt = 0; attempt < 3 && ! done; ++attempt)
        {
            ++connects;
            done = NetTestPeer::servedFrom ("127.0.0.2", port, keepAlive, 3000);
        }

        answered += done ? 1 : 0;
        server.XtimerCallback();
        juce::Thread::sleep (100);
    }

    EXPECT_EQ (answered, 12);
    const auto report = careless.finish();
    std::printf ("[   INFO   ] the clients answered %d of 12 with %d connects; the careless program opened %d connections and closed %d\n",
                 answered, connects, report.connected, report.closedByPeer);
}

TEST_F (XTCPServerTest, TheBlocksOfAllConnectionsGrowWithinOneBound)
{
    using namespace XTCPServerTestDetail;
    AnsweringVarnelServer started;
    ASSERT_TRUE (started.running.ok);
    auto& server = started.running.server;
    auto& listener = started.listener;
    EXPECT_EQ (server.XgetByteBound(), (size_t) XTCPServer::C_placesOfLargestMessages * XTCPVarnelProcessor::C_maximumFrameSize);
    server.XsetByteBound (3 * 1024 * 1024);
    const auto port = server.XgetPort();

    // A message of 1.5 MiB on its way holds 2 MiB of the bound; a second one finds no room:
    // refused, its connection closed, with a line naming the bound.
    const std::string part = "\x1bUpload /x:" + std::string (1536 * 1024, 'z');
    const int first = NetTestPeer::connectTo (port);
    NetTestPeer::sendAll (first, part);
    ASSERT_TRUE (waitUntil ([&] { return logCount ("Refused") == 0 && server.XgetProcessorCount() == 1; }));
    juce::Thread::sleep (300);

    const int second = NetTestPeer::connectTo (port);
    NetTestPeer::sendAll (second, part);
    EXPECT_TRUE (NetTestPeer::closedWithin (second, 5000));
    EXPECT_EQ (logCount ("bytes while the connections on port " + juce::String (port) + " hold "), 1);
    EXPECT_EQ (logCount ("bytes of their bound of 3145728 from 127.0.0.1. Closing connection"), 1);
    ::close (second);

    // The first is still taken whole; once it ends, its bytes are free for another.
    NetTestPeer::sendAll (first, "\r");
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 1; }, 5000));
    EXPECT_EQ (listener.lengths[0], (unsigned int) part.size() + 1);
    ::close (first);
    ASSERT_TRUE (waitUntil ([&] { server.XtimerCallback(); return server.XgetProcessorCount() == 0; }, 5000));

    const int third = NetTestPeer::connectTo (port);
    NetTestPeer::sendAll (third, part + "\r");
    EXPECT_TRUE (waitUntil ([&] { return listener.count() == 2; }, 5000));
    ::close (third);
}
