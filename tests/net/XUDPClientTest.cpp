#include "net/XUDPClient.h"
#include "net/NetTestSupport.h"
#include "support/TestPorts.h"

using XUDPClientTest = NetFixture;

TEST_F (XUDPClientTest, DatagramsReuseOneSocketPerEndpointUntilIdle)
{
    TestUDPPeer peer;
    XUDPClient pool;
    pool.XstartClient();

    int firstSender = 0, secondSender = 0;
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, "one", 3), 1);
    EXPECT_EQ (peer.receive (1000, &firstSender), "one");
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, "two", 3), 1);
    EXPECT_EQ (peer.receive (1000, &secondSender), "two");
    EXPECT_EQ (firstSender, secondSender) << "one socket for the same endpoint";
    EXPECT_EQ (pool.XgetConnectionCount(), 1);

    // Another local port is another socket (one no other process is given meanwhile).
    const int localPort = TestPorts::freeDatagramPort();
    ASSERT_GT (localPort, 0);
    int thirdSender = 0;
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, localPort, "three", 5), 1);
    EXPECT_EQ (peer.receive (1000, &thirdSender), "three");
    EXPECT_EQ (thirdSender, localPort);
    EXPECT_EQ (pool.XgetConnectionCount(), 2);

    // Length 0 counts as sent; 2048 bytes go out, 2049 are refused and the socket stays.
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, nullptr, 0), 1);
    const std::string largest (2048, 'x');
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, largest.data(), 2048), 1);
    EXPECT_EQ (peer.receive (1000).size(), 2048u);
    const std::string tooLarge (2049, 'x');
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, tooLarge.data(), 2049), 0);
    EXPECT_EQ (logCount ("XUDPClientConnection->XsendMessage: Message size \"2049\" exceed system maximum of \"2048\""), 1);
    EXPECT_EQ (pool.XgetConnectionCount(), 2);

    pool.XtimerCallback();
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 2);
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 0);

    pool.XstopClient();
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, "late", 4), 0);
    EXPECT_EQ (logCount ("XUDPClient->xgetConnection: UDP client service NOT running or exiting!"), 1);
    EXPECT_EQ (logCount ("XUDPClient->XsendMessage: Failed to get connection! Aborted!"), 1);
}

TEST_F (XUDPClientTest, ALocalPortTheSystemChoseIsTheSocketsAlone)
{
    // The socket a send from local port 0 binds holds its port alone: no other socket that asks
    // for port reuse shares it (and takes the datagrams a peer sends back to it).
    TestUDPPeer peer;
    XUDPClient pool;
    pool.XstartClient();
    int sender = 0;
    EXPECT_EQ (pool.XsendMessage ("127.0.0.1", peer.port, 0, "one", 3), 1);
    EXPECT_EQ (peer.receive (1000, &sender), "one");
    ASSERT_GT (sender, 0);
    EXPECT_FALSE (NetTestPeer::reusePortBinds (sender));
    pool.XstopClient();
}

TEST_F (XUDPClientTest, InterfaceSendsBindTheInterfaceAndAFailedBindIsRetriedAfterTheTick)
{
    TestUDPPeer peer;
    XUDPClient pool;
    pool.XstartClient();

    std::string sender;
    EXPECT_EQ (pool.XsendMessageToInterface ("127.0.0.1", "127.0.0.1", peer.port, "hello", 5), 1);
    EXPECT_EQ (peer.receive (1000, nullptr, &sender), "hello");
    EXPECT_EQ (sender, "127.0.0.1");

    // A local port held by a socket that does not share it: the bind fails.
    TestUDPPeer holder;
    pool.interfaceLocalPort = holder.port;
    EXPECT_EQ (pool.XsendMessageToInterface ("127.0.0.1", "", peer.port, "x", 1), 0);
    EXPECT_EQ (logCount ("XUDPClientConnection::XUDPClientConnection: Error binding to local port : " + juce::String (holder.port)), 1);
    EXPECT_EQ (pool.XsendMessageToInterface ("127.0.0.1", "", peer.port, "x", 1), 0);
    EXPECT_EQ (logCount ("Error binding to local port"), 1) << "the failed socket stays until the tick";
    EXPECT_EQ (logCount ("XUDPClient->XsendMessageToInterface: Failed to get connection! Aborted!"), 2);

    pool.XtimerCallback();
    EXPECT_EQ (pool.XsendMessageToInterface ("127.0.0.1", "", peer.port, "x", 1), 0);
    EXPECT_EQ (logCount ("Error binding to local port"), 2) << "after the tick the bind is tried again";
    pool.XstopClient();
}
