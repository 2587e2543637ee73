#include "model/logic/LogicFixtures.h"

#include "net/NetTestSupport.h"
#include "net/XNetworkTimerManager.h"
#include "support/TestPorts.h"

using namespace LogicFixtures;

/** The TCP and UDP blocks against peers on the loopback, with the network tick driven by the
    test and no thread left behind. */
class XCTLNetworkBlocksTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        XNetworkTimerManager::XshutdownInstance();
    }

    void TearDown() override
    {
        LogicTest::TearDown();
        XNetworkThreadCleanupManager::XshutdownInstance();
    }

    /** A network block with its settings (module type 0, channel 255) set as start values. */
    template <typename T>
    T* network (QueltoObjectID id, std::initializer_list<std::pair<int, juce::var>> settings)
    {
        auto* b = block<T> (id);
        wire (*b);

        for (auto& [parameter, setting] : settings)
            EXPECT_TRUE (b->XgetCurrentValues()->XsetValue (0, 255, 0, (juce::uint8) parameter, setting));

        return b;
    }

    /** Runs passes until the block has put out what it queued (a bounded number). */
    juce::StringArray drain (XCTLNetworkReceiverComponent& b)
    {
        juce::StringArray all;

        for (int n = 0; n < 20 && b.XgetQueuedCount() > 0; ++n)
            all.addArray (pass());

        return all;
    }
};

TEST_F (XCTLNetworkBlocksTest, TCPServerNumbersItsClientsAndAnswersAllOrTheLast)
{
    const int port = NetTestPeer::closedPort();
    auto* server = network<XCTLBTCPIN_CComponent> (C_btcpin, { { 2, port }, { 3, 1 } });
    ASSERT_TRUE (open());
    ASSERT_EQ (server->XgetListeningPort(), port);
    EXPECT_EQ (pass(), juce::StringArray());

    const int first = NetTestPeer::connectTo (port);
    ASSERT_GE (first, 0);
    ASSERT_TRUE (waitUntil ([&] { return server->XgetConnectionCount() == 1; }));
    const int second = NetTestPeer::connectTo (port);
    ASSERT_TRUE (waitUntil ([&] { return server->XgetConnectionCount() == 2; }));

    NetTestPeer::sendAll (first, "A");
    ASSERT_TRUE (waitUntil ([&] { return server->XgetQueuedCount() == 1; }));
    EXPECT_EQ (server->lastClient.load(), 1);
    NetTestPeer::sendAll (second, "B");
    ASSERT_TRUE (waitUntil ([&] { return server->XgetQueuedCount() == 2; }));
    EXPECT_EQ (server->lastClient.load(), 2);

    // Two received pieces come out in two evaluations, oldest first.
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=41" }));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=42" }));

    // "To last received client": only the client that sent last gets Tx.
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01ab") } }), juce::StringArray ({ "9/255/0/0=01ab" }));
    EXPECT_EQ (NetTestPeer::receiveSome (second, 2000), std::string ("\x01\xab", 2));
    EXPECT_EQ (NetTestPeer::receiveSome (first, 100), std::string());

    // "To all connected client".
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BTCPIN_C/5/0/255/0/3", "0"));
    pass ({ { in (0), bytesValue ("ee") } });
    EXPECT_EQ (NetTestPeer::receiveSome (first, 2000), std::string ("\xee", 1));
    EXPECT_EQ (NetTestPeer::receiveSome (second, 2000), std::string ("\xee", 1));

    // "10 sec": silent clients close on the 11th tick; their numbers come free again.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BTCPIN_C/5/0/255/0/4", "7"));   // out of range: kept
    EXPECT_EQ (server->XgetServer()->idleLimit.load(), 10000);

    for (int tick = 0; tick < 10; ++tick)
        server->XgetServer()->XtimerCallback();

    EXPECT_EQ (server->XgetConnectionCount(), 2);
    server->XgetServer()->XtimerCallback();
    EXPECT_EQ (server->XgetConnectionCount(), 0);
    EXPECT_TRUE (NetTestPeer::closedWithin (first, 2000));

    const int third = NetTestPeer::connectTo (port);
    NetTestPeer::sendAll (third, "C");
    ASSERT_TRUE (waitUntil ([&] { return server->XgetQueuedCount() == 1; }));
    EXPECT_EQ (server->lastClient.load(), 1);

    // Clean-up stops the server: nothing listens on the port afterwards.
    driver.XcloseEvaluation();
    EXPECT_EQ (server->XgetListeningPort(), 0);
    EXPECT_LT (NetTestPeer::connectTo (port), 0);

    for (int fd : { first, second, third })
        ::close (fd);
}

TEST_F (XCTLNetworkBlocksTest, TCPServerWithoutAPortRunsWithoutAServer)
{
    auto* server = network<XCTLBTCPIN_CComponent> (C_btcpin, { { 2, 0 } });
    ASSERT_TRUE (open());
    EXPECT_TRUE (server->XisUpdatePending());
    EXPECT_EQ (server->XgetServer(), nullptr);
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01") } }), juce::StringArray ({ "9/255/0/0=01" }));
}

TEST_F (XCTLNetworkBlocksTest, TCPClientConnectsOnSendAndReportsConnectingAndConnected)
{
    TestTCPPeer peer ([] (int fd) { NetTestPeer::serveChunks (fd, [fd] (const std::string& chunk) { NetTestPeer::sendAll (fd, "re:" + chunk); }); });
    auto* client = network<XCTLBTCPOUTCComponent> (C_btcpout, { { 4, "127.0.0.1" }, { 5, (double) peer.port }, { 6, 0 } });
    ASSERT_TRUE (open());
    EXPECT_EQ (pass(), juce::StringArray());

    // The idle time below is counted by this test's ticks alone, not also by the network
    // timer's own ticks while a wait pumps the messages.
    XNetworkTimerManager::XunregisterTimerListener (client->XgetClient());

    EXPECT_EQ (pass ({ { in (0), bytesValue ("6869") } }), juce::StringArray ({ "9/255/0/0=6869", "9/255/0/2=1", "9/255/0/3=1" }));
    ASSERT_TRUE (waitUntil ([&] { return client->XgetQueuedCount() > 0; }));
    const auto answer = drain (*client);
    EXPECT_EQ (answer[0], "9/255/0/1=72653a6869") << answer.joinIntoString (",");
    EXPECT_TRUE (answer.contains ("9/255/0/2=0"));

    // Disconnect when idle: the connection closes on the third tick without a send at the
    // earliest. Its reader holds it while polling for data, and a tick that finds it held does
    // not count as idle, so the close may come a tick or more later: ticks go on until it does.
    client->XgetClient()->XtimerCallback();
    client->XgetClient()->XtimerCallback();
    EXPECT_EQ (pass(), juce::StringArray());

    juce::StringArray closed;

    for (const auto deadline = juce::Time::getMillisecondCounter() + 5000;
         closed.isEmpty() && juce::Time::getMillisecondCounter() < deadline;)
    {
        client->XgetClient()->XtimerCallback();
        closed = pass();

        if (closed.isEmpty())
            juce::Thread::sleep (20);
    }

    EXPECT_EQ (closed, juce::StringArray ({ "9/255/0/3=0" }));
    EXPECT_EQ (peer.accepted.load(), 1);
}

TEST_F (XCTLNetworkBlocksTest, TCPClientToAnAddressWhereNothingListensIsHeldBack)
{
    auto* client = network<XCTLBTCPOUTCComponent> (C_btcpout, { { 4, "127.0.0.1" }, { 5, NetTestPeer::closedPort() }, { 6, 1 } });
    ASSERT_TRUE (open());
    pass();

    EXPECT_EQ (pass ({ { in (0), bytesValue ("01") } }), juce::StringArray ({ "9/255/0/0=01", "9/255/0/2=1" }));
    EXPECT_EQ (pass ({ { in (0), bytesValue ("02") } }), juce::StringArray ({ "9/255/0/0=02", "9/255/0/2=0" }));
    EXPECT_EQ (countLog ("XTCPControllerClient->XsendMessage: Failed to get connection! Aborted!"), 2);
    EXPECT_EQ (client->XgetClient()->XgetConnectionCount(), 0);

    // Without an address the block has no client and reports the set-up.
    driver.XcloseEvaluation();
    blocks.clear();
    network<XCTLBTCPOUTCComponent> (C_btcpout, { { 5, 80 } });
    ASSERT_TRUE (open());
    EXPECT_EQ (countLog ("XCTLBTCPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : 80"), 1);
}

TEST_F (XCTLNetworkBlocksTest, UDPServerPutsOutOneDatagramPerEvaluationAndAFloodStaysBounded)
{
    const int port = TestPorts::freeDatagramPort();
    auto* server = network<XCTLBUDPIN_CComponent> (C_budpin, { { 1, (double) port } });
    ASSERT_TRUE (open());
    ASSERT_EQ (server->XgetListeningPort(), port);
    EXPECT_EQ (pass(), juce::StringArray());

    TestUDPPeer peer;

    for (auto text : { "a", "b", "c" })
    {
        const int before = server->XgetQueuedCount();
        peer.sendTo (port, text);
        ASSERT_TRUE (waitUntil ([&] { return server->XgetQueuedCount() == before + 1; }));
    }

    EXPECT_EQ (drain (*server), juce::StringArray ({ "9/255/0/0=61", "9/255/0/0=62", "9/255/0/0=63" }));

    // A datagram longer than 1,024 bytes comes out whole.
    peer.sendTo (port, std::string (1500, 'x'));
    ASSERT_TRUE (waitUntil ([&] { return server->XgetQueuedCount() == 1; }));
    pass();
    EXPECT_EQ (value (out (0)).getBinaryData()->getSize(), 1500u);

    // A flood: what the block cannot keep is dropped and counted, not held. It goes out in
    // bursts the receive thread takes in whole until the queue is full (a slow receiver would
    // otherwise leave the surplus to the system's socket buffer), then all at once.
    int sent = 0;

    while (sent < 3000 && countLog ("receive queue full") == 0)
    {
        for (int n = 0; n < 32; ++n, ++sent)
            peer.sendTo (port, "flood");

        const int expected = std::min (sent, (int) XCTLReceiveQueue::C_capacity);
        waitUntil ([&] { return server->XgetQueuedCount() >= expected || countLog ("receive queue full") >= 1; }, 2000);
    }

    for (; sent < 3000; ++sent)
        peer.sendTo (port, "flood");

    ASSERT_TRUE (waitUntil ([&] { return countLog ("receive queue full") >= 1; }, 10000));
    EXPECT_LE (server->XgetQueuedCount(), (int) XCTLReceiveQueue::C_capacity);
    EXPECT_LE (countLog ("receive queue full"), 11);

    driver.XcloseEvaluation();
    EXPECT_EQ (server->XgetQueuedCount(), 0);
    EXPECT_EQ (server->XgetListeningPort(), 0);
}

TEST_F (XCTLNetworkBlocksTest, UDPServerAndClientSendsFromItsOwnPortSoAnswersComeBack)
{
    TestUDPPeer peer;
    const int port = TestPorts::freeDatagramPort();
    network<XCTLBUDPIO_CComponent> (C_budpio, { { 2, "127.0.0.1" }, { 3, (double) peer.port }, { 4, (double) port } });
    ASSERT_TRUE (open());
    pass();

    EXPECT_EQ (pass ({ { in (0), bytesValue ("0102") } }), juce::StringArray ({ "9/255/0/0=0102" }));
    int senderPort = 0;
    EXPECT_EQ (peer.receive (2000, &senderPort), std::string ("\x01\x02", 2));
    EXPECT_EQ (senderPort, port);

    peer.sendTo (senderPort, "ok");
    auto* both = dynamic_cast<XCTLBUDPIO_CComponent*> (blocks[0]);
    ASSERT_TRUE (waitUntil ([&] { return both->XgetQueuedCount() == 1; }));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=6f6b" }));

    // Over the datagram limit: refused and logged, still reported.
    juce::MemoryBlock large (2049, true);
    EXPECT_EQ (pass ({ { in (0), juce::var (large) } }).size(), 1);
    EXPECT_EQ (countLog ("XCTLBUDPIO_CComponent::XprocessControlModule: Error sending UDP message to remote 127.0.0.1:"), 1);
    large.setSize (2048, true);
    pass ({ { in (0), juce::var (large) } });
    EXPECT_EQ (peer.receive (2000).size(), 2048u);
}

TEST_F (XCTLNetworkBlocksTest, UDPClientSendsFromTheLocalPortItIsGivenOrAnyOther)
{
    TestUDPPeer peer;
    const int local = TestPorts::freeDatagramPort();
    network<XCTLBUDPOUTCComponent> (C_budpout, { { 1, "127.0.0.1" }, { 2, (double) peer.port }, { 3, (double) local } });
    network<XCTLBUDPOUTCComponent> (C_budpout, { { 1, "127.0.0.1" }, { 2, (double) peer.port } });
    wire (*blocks[1], 1, 1);
    ASSERT_TRUE (open());
    pass();

    int senderPort = 0;
    EXPECT_EQ (pass ({ { in (0), bytesValue ("61") } }), juce::StringArray ({ "9/255/0/0=61" }));
    EXPECT_EQ (peer.receive (2000, &senderPort), "a");
    EXPECT_EQ (senderPort, local);

    pass ({ { in (1), bytesValue ("62") } });
    EXPECT_EQ (peer.receive (2000, &senderPort), "b");
    EXPECT_NE (senderPort, local);
    EXPECT_GT (senderPort, 0);
}

TEST_F (XCTLNetworkBlocksTest, TheDriverThreadRunsAPassWhenABlockReceives)
{
    const int port = TestPorts::freeDatagramPort();
    network<XCTLBUDPIN_CComponent> (C_budpin, { { 1, (double) port } });

    std::mutex mutex;
    juce::StringArray seen;
    XCTLEvaluationDriver threaded ([&] (const XCTLTargetList& targets, const juce::StringArray& texts)
    {
        std::lock_guard<std::mutex> lock (mutex);

        for (int i = 0; i < targets.size(); ++i)
            seen.add (*targets[i] + "=" + texts[i]);
    });

    ASSERT_TRUE (threaded.XopenEvaluation ({ blocks[0] }, 300));
    threaded.XstartThread (5);
    EXPECT_FALSE (threaded.XrunPass());

    TestUDPPeer peer;

    for (auto text : { "1", "2", "3" })
        peer.sendTo (port, text);

    EXPECT_TRUE (waitUntil ([&] { std::lock_guard<std::mutex> lock (mutex); return seen.size() == 3; }, 5000));

    {
        std::lock_guard<std::mutex> lock (mutex);
        // Processor threads of the server may deliver side by side: the order is not fixed.
        seen.sort (false);
        EXPECT_EQ (seen.joinIntoString (","), "/CTL/BUDPIN_C/5/9/255/0/0=31,/CTL/BUDPIN_C/5/9/255/0/0=32,/CTL/BUDPIN_C/5/9/255/0/0=33");
    }

    threaded.XcloseEvaluation();
}
