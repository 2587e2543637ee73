/*
 * Feeds adaptor replies to the proxy manager and checks the proxy that results, then sends a
 * configuration through a real UDP client to a socket on the loopback address and compares the
 * bytes. Replies go through the manager, which creates a proxy for an unknown ID and refreshes the
 * existing one otherwise; ticks without replies take it offline, after which it can be removed.
 * The manager and the service's client, address and port are static state shared by all tests, so
 * the fixture puts them back after each one.
 */
#include "ids/XIP232DeviceID.h"
#include "net/XUDPClient.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XIP232DeviceProxy.h"

namespace XIP232DeviceProxyTestDetail
{
    std::unique_ptr<XIP232DeviceID> adaptor (const juce::String& name)
    {
        auto r = std::make_unique<XIP232DeviceID>();
        // The ID and the MAC bytes below are the same number written in two forms; change them
        // together.
        r->deviceID = 0x00A0B0C0D0E0ull;
        r->deviceName = name;
        const unsigned char mac[6] = { 0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0 };
        std::memcpy (r->deviceMac, mac, 6);
        return r;
    }

    /** A UDP socket on a free loopback port that collects what arrives. */
    class LoopbackReceiver
    {
    public:
        // False leaves broadcasting off, as the datagrams come to the loopback address directly.
        LoopbackReceiver() : socket (false)
        {
            // Port 0 lets the system pick a free port, which port() then reports, so parallel runs
            // do not collide.
            socket.bindToPort (0, "127.0.0.1");
        }

        int port() const { return socket.getBoundPort(); }

        /** The datagrams that arrive within the time. */
        juce::Array<juce::MemoryBlock> receive (int expected, int timeoutMs = 3000)
        {
            // Returns as soon as the expected number has arrived, or with fewer once the time is
            // up, so callers check the size.
            juce::Array<juce::MemoryBlock> got;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (got.size() < expected && juce::Time::getMillisecondCounter() < end)
            {
                // Waits in slices of 20 ms so that the deadline is looked at regularly. A timeout
                // or an error just starts the next round.
                if (socket.waitUntilReady (true, 20) != 1)
                    continue;

                char buffer[256];
                const int n = socket.read (buffer, sizeof (buffer), false);

                if (n > 0)
                    got.add (juce::MemoryBlock (buffer, (size_t) n));
            }

            return got;
        }

        juce::DatagramSocket socket;
    };
}

using namespace XIP232DeviceProxyTestDetail;

/** The IP232 adaptors: one proxy per adaptor, online while replies come, the configuration
    datagram of command 22. */
class XIP232DeviceProxyTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        settings().offlineTolerance = 3;
    }

    // The manager goes first, with its proxies, then the service loses its client and gets its
    // usual address and port back. Otherwise the next test would send to this test's closed
    // socket.
    void TearDown() override
    {
        XIP232DeviceProxyManager::XdeleteInstance();
        XIP232Service::XsetUDPClient (nullptr);
        XIP232Service::C_broadcastIP = "255.255.255.255";
        XIP232Service::C_ip232Port = 1500;
        ProxyFixture::TearDown();
    }

    XIP232DeviceProxyManager& manager() { return XIP232DeviceProxyManager::XgetInstance(); }
};

TEST_F (XIP232DeviceProxyTest, RepliesCreateOneProxyThatFollowsThem)
{
    ProxyListenerLog log;
    manager().XgetRegistry().XaddAddListener (&log);
    manager().XgetRegistry().XaddRemoveListener (&log);

    auto reply = adaptor ("Box");
    manager().XIP232DeviceInfoReceived (reply->deviceID, reply.get(), true);
    auto proxy = manager().XgetRegistry().XfindProxy (reply->deviceID);
    ASSERT_TRUE (proxy);
    // Attached after the reply was handled, yet in time: the announcements are delivered when
    // messages are pumped, which happens next.
    ProxyEventRecorder events (*proxy);
    ASSERT_TRUE (pumpUntil ([&] { return log.added.size() == 1 && events.count ("b") == 1; }));

    EXPECT_EQ (proxy->objectID, 300010);
    EXPECT_EQ (log.added[0], proxy.get());
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (proxy->XgetHeartbeatCountdown(), 13);   // 10 + OFFLINE_TORANCE
    EXPECT_EQ (proxy->XgetDeviceImageName(), "device_ip232_png");
    EXPECT_EQ (events.count ("O"), 1);

    // The same reply again: only the countdown; a new name: "d".
    proxy->XtimerCallback();
    // The tick took the countdown from 13 to 12, and the identical reply puts it back to 13
    // without an announcement.
    manager().XIP232DeviceInfoReceived (reply->deviceID, reply.get(), true);
    EXPECT_EQ (proxy->XgetHeartbeatCountdown(), 13);
    reply->deviceName = "Box 2";
    manager().XIP232DeviceInfoReceived (reply->deviceID, reply.get(), true);
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("d") == 1; }));
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 1);
    EXPECT_EQ (log.added.size(), 1);

    // An online adaptor is not removed.
    manager().XremoveOfflineProxy (reply->deviceID);
    EXPECT_EQ (logCount ("XIP232DeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:" + juce::String (reply->deviceID)), 1);

    // Silent for the fourteenth tick: offline ("O" again), ready status kept.
    for (int i = 0; i < 14; ++i)
        proxy->XtimerCallback();

    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("O") == 2; }));

    manager().XremoveOfflineProxy (reply->deviceID);
    ASSERT_TRUE (pumpUntil ([&] { return log.removed.size() == 1; }));
    EXPECT_EQ (log.removed[0], proxy.get());
    EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), 0);

    // The ID is no longer registered, so a second removal just logs that it found nothing.
    manager().XremoveOfflineProxy (reply->deviceID);
    EXPECT_EQ (logCount ("XIP232DeviceProxyManager::XremoveOfflineProxy: Device Not found!"), 1);
}

// The expected datagram is written out byte by byte, so a change of field order, width or byte
// order shows up here.
TEST_F (XIP232DeviceProxyTest, TheConfigurationDatagramCarriesTheRecordInTheReplyLayout)
{
    LoopbackReceiver adaptorPort;
    XUDPClient client;
    client.XstartClient();
    XIP232Service::XsetUDPClient (&client);
    // The broadcast address and port are pointed at the receiver before the command is sent, so
    // nothing leaves this computer.
    XIP232Service::C_broadcastIP = "127.0.0.1";
    XIP232Service::C_ip232Port = adaptorPort.port();

    auto reply = adaptor ("Box");
    // The proxy's own record stays empty: the bytes sent come from the record passed with the
    // command.
    XIP232DeviceProxy proxy (new XIP232DeviceID());

    // Held by a counted pointer because each juce::var made from it takes a reference and drops it
    // again; without this one the record would be deleted with the first var.
    XIP232DeviceID::Ptr config (new XIP232DeviceID());
    config->XcopyFromIDObject (reply.get(), false);
    const unsigned char target[4] = { 192, 168, 1, 20 }, ip[4] = { 10, 0, 0, 7 }, gateway[4] = { 10, 0, 0, 1 }, mask[4] = { 255, 255, 255, 0 };
    std::memcpy (config->targetIP, target, 4);
    std::memcpy (config->deviceSubnetMask, mask, 4);
    config->XsetDeviceIP (ip);
    std::memcpy (config->deviceGateway, gateway, 4);
    config->targetPort = 4001;
    // 50000 does not fit a signed 16-bit field, so its bit pattern is stored, and it goes out as
    // 0x50, 0xC3.
    config->devicePort = (juce::int16) 0xC350;   // 50000
    config->ip232Mode = 2;
    config->baudRate = 115200;
    config->serialParam = 3;
    config->ip232ID = 0x1234;
    config->ip232IDType = 1;

    EXPECT_TRUE (proxy.XprocessRemoteCommand (1, C_proxyCommandIP232Config, { juce::var (config.get()) }));
    // Two datagrams are expected: the configuration and, after it, a discover request.
    const auto got = adaptorPort.receive (2);
    ASSERT_EQ (got.size(), 2);

    // Numbers go low byte first: port 4001 is 0x0FA1, sent as A1 0F, and baud rate 115200 is
    // 0x01C200, sent in three bytes as 00 C2 01. The serial parameter 3 follows as the fourth.
    const juce::uint8 expected[40] = {
        0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0,   'Q', '2', '3', '2', 'C', 'F',
        192, 168, 1, 20,   0xA1, 0x0F,   10, 0, 0, 7,   0x50, 0xC3,   10, 0, 0, 1,   2,
        0x00, 0xC2, 0x01, 0x03,   0x34, 0x12,   1,   255, 255, 255, 0 };
    EXPECT_EQ (got[0], juce::MemoryBlock (expected, sizeof (expected)));
    EXPECT_EQ (got[1].toString(), XIP232Service::C_discoverRequest);

    // Anything but an adaptor record, or no service, sends nothing.
    EXPECT_FALSE (proxy.XprocessRemoteCommand (1, C_proxyCommandIP232Config, { juce::var (42) }));
    // A valid record with a surplus argument is refused too: the command takes exactly one value.
    EXPECT_FALSE (proxy.XprocessRemoteCommand (1, C_proxyCommandIP232Config, { juce::var (new XIP232DeviceID()), 1 }));
    XIP232Service::XsetUDPClient (nullptr);
    EXPECT_FALSE (proxy.XprocessRemoteCommand (1, C_proxyCommandIP232Config, { juce::var (config.get()) }));
    // One line, from the send without a client; the two calls with wrong arguments were refused
    // before reaching the service.
    EXPECT_EQ (logCount ("XIP232Service->XsendIP232Config: Error sending UDP message to remote"), 1);
    // A short wait is enough to show that none of the three refused calls sent a datagram.
    EXPECT_EQ (adaptorPort.receive (1, 200).size(), 0);
    client.XstopClient();
}
