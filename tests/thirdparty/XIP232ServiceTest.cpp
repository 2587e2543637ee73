#include "dante/support/DanteTestNetwork.h"
#include "ids/XIP232DeviceID.h"
#include "net/NetTestSupport.h"
#include "support/TestProcess.h"
#include "support/TestPorts.h"
#include "thirdparty/XIP232Service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

namespace XIP232ServiceTestDetail
{
    /** An adaptor's reply: MAC 00 00 00 00 01 02, version 1.2, target 192.168.1.20:4001, own
        address 192.168.1.10:50000, gateway .1, mode 2, 115200 baud, parameters 3, ID 0x1234
        of type 1, mask 255.255.255.0. */
    std::string reply (unsigned char lastMacByte = 0x02)
    {
        const unsigned char bytes[35] = {
            0x00, 0x00, 0x00, 0x00, 0x01, lastMacByte,   0x12,
            0xC0, 0xA8, 0x01, 0x14,   0xA1, 0x0F,
            0xC0, 0xA8, 0x01, 0x0A,   0x50, 0xC3,
            0xC0, 0xA8, 0x01, 0x01,   0x02,
            0x00, 0xC2, 0x01,   0x03,   0x34, 0x12,   0x01,
            0xFF, 0xFF, 0xFF, 0x00 };
        return std::string (reinterpret_cast<const char*> (bytes), sizeof (bytes));
    }

    struct RecordingAdaptorListener : XIP232DeviceServiceListener
    {
        void XIP232DeviceInfoReceived (unsigned long long deviceID, XIP232DeviceID* record, bool) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ids.push_back (deviceID);
            last.XcopyFromIDObject (record, false);
        }

        size_t count()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return ids.size();
        }

        std::mutex mutex;
        std::vector<unsigned long long> ids;
        XIP232DeviceID last;
    };

    /** A plain socket on address:port that shares the port with the service's (as an adaptor on
        the same wire would), written without the code under test. */
    struct AdaptorSocket
    {
        AdaptorSocket (const char* address, int port)
        {
            fd = ::socket (AF_INET, SOCK_DGRAM, 0);
            const int one = 1;
            ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));
            ::setsockopt (fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof (one));
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, address, &a.sin_addr);
            bound = ::bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0;
            socklen_t length = sizeof (a);
            ::getsockname (fd, reinterpret_cast<sockaddr*> (&a), &length);
            this->port = ntohs (a.sin_port);
        }

        ~AdaptorSocket() { ::close (fd); }

        bool sendTo (const char* address, int toPort, const std::string& bytes) const
        {
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_port = htons ((uint16_t) toPort);
            ::inet_pton (AF_INET, address, &to.sin_addr);
            return ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&to), sizeof (to)) == (ssize_t) bytes.size();
        }

        /** The datagrams that arrive within the time. */
        std::vector<std::string> receive (size_t expected, int timeoutMs = 3000) const
        {
            std::vector<std::string> got;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (got.size() < expected && juce::Time::getMillisecondCounter() < end)
            {
                pollfd entry { fd, POLLIN, 0 };

                if (::poll (&entry, 1, 20) <= 0)
                    continue;

                char buffer[256];
                const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

                if (n > 0)
                    got.emplace_back (buffer, (size_t) n);
            }

            return got;
        }

        int fd = -1;
        int port = 0;
        bool bound = false;
    };
}

using namespace XIP232ServiceTestDetail;

/** Discovery of the IP-to-serial adaptors on a loopback port of the test's choosing: requests
    go to 127.0.0.2, where the test's adaptor listens, and the replies come back to the
    service's one socket on that port. */
class XIP232ServiceTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XIP232Service::XaddDeviceServiceListener (&listener);
    }

    void TearDown() override
    {
        XIP232Service::XshutdownService();
        XIP232Service::XremoveDeviceServiceListener (&listener);
        XIP232Service::C_broadcastIP = "255.255.255.255";
        XIP232Service::C_ip232Port = 1500;
        NetFixture::TearDown();
    }

    RecordingAdaptorListener listener;
};

TEST_F (XIP232ServiceTest, RepliesAreDecodedIntoAdaptorRecords)
{
    XIP232DeviceID record;
    const auto bytes = reply();
    ASSERT_TRUE (XIP232Service::XdecodeReply (reinterpret_cast<const unsigned char*> (bytes.data()), 35, record));

    EXPECT_EQ (record.deviceID, 258ull);
    EXPECT_EQ (juce::String::toHexString (record.deviceMac, 6), "00 00 00 00 01 02");
    EXPECT_EQ (record.ip232Version, 0x12);
    EXPECT_EQ (record.ip232VersionString, "1.2");
    EXPECT_EQ (record.targetIPString, "192.168.1.20");
    EXPECT_EQ (record.targetPort, 4001);
    EXPECT_EQ (record.deviceIPString, "192.168.1.10");
    EXPECT_EQ (record.deviceBroadcastString, "192.168.1.255");
    EXPECT_EQ ((juce::uint16) record.devicePort, 50000);
    EXPECT_EQ (juce::String::toHexString (record.deviceGateway, 4), "c0 a8 01 01");
    EXPECT_EQ (record.ip232Mode, 2);
    EXPECT_EQ (record.baudRate, 115200u);
    EXPECT_EQ (record.serialParam, 3);
    EXPECT_EQ (record.ip232ID, 0x1234);
    EXPECT_EQ (record.ip232IDType, 1);
    EXPECT_EQ (juce::String::toHexString (record.deviceSubnetMask, 4), "ff ff ff 00");

    // Version nibbles read in decimal; a 34-byte datagram is no reply and leaves the record.
    auto other = bytes;
    other[6] = (char) 0xA3;
    ASSERT_TRUE (XIP232Service::XdecodeReply (reinterpret_cast<const unsigned char*> (other.data()), 35, record));
    EXPECT_EQ (record.ip232VersionString, "10.3");
    EXPECT_FALSE (XIP232Service::XdecodeReply (reinterpret_cast<const unsigned char*> (bytes.data()), 34, record));
    EXPECT_EQ (record.ip232VersionString, "10.3");

    // The configuration written back from this record carries it in the configuration layout.
    const auto config = XIP232Service::XbuildIP232Config (record);
    ASSERT_EQ (config.getSize(), 40u);
    const auto* c = static_cast<const unsigned char*> (config.getData());
    EXPECT_EQ (juce::String::toHexString (c, 6), "00 00 00 00 01 02");
    EXPECT_EQ (juce::String::toHexString (c + 12, 28), juce::String::toHexString (bytes.data() + 7, 28));
}

TEST_F (XIP232ServiceTest, DiscoveryAtOnceThenEveryTwentyCyclesAndRepliesFromSixteenAdaptors)
{
    // The service binds the port on every address: one free there, and given to nobody meanwhile.
    AdaptorSocket listening ("127.0.0.2", TestPorts::freeDatagramPort());
    ASSERT_TRUE (listening.bound);
    XIP232Service::C_ip232Port = listening.port;
    XIP232Service::C_broadcastIP = "127.0.0.2";
    ASSERT_TRUE (XIP232Service::XstartService (false));

    // The first cycle asks at once; the 21st asks again, none between.
    for (int cycle = 1; cycle <= 21; ++cycle)
    {
        XIP232Service::XrunCycle();
        const auto got = listening.receive (1, cycle == 1 || cycle == 21 ? 3000 : 20);
        ASSERT_EQ (got.size(), cycle == 1 || cycle == 21 ? 1u : 0u) << "cycle " << cycle;

        if (! got.empty())
        {
            EXPECT_EQ (got[0], XIP232Service::C_discoverRequest.toStdString());
        }
    }

    // Sixteen adaptors answer from the IP232 port of addresses of their own: every reply
    // reaches the listeners (one socket receives on the port).
    std::vector<std::unique_ptr<AdaptorSocket>> adaptors;

    for (int i = 0; i < 16; ++i)
    {
        const auto address = "127.0.1." + std::to_string (i + 1);
        adaptors.push_back (std::make_unique<AdaptorSocket> (address.c_str(), listening.port));
        ASSERT_TRUE (adaptors.back()->bound) << address;
        ASSERT_TRUE (adaptors.back()->sendTo ("127.0.0.1", listening.port, reply ((unsigned char) (0x10 + i))));
    }

    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 16; })) << listener.count();
    auto ids = listener.ids;
    std::sort (ids.begin(), ids.end());

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (ids[(size_t) i], 0x0110ull + (unsigned) i);

    // A 34-byte datagram is not delivered; the configuration goes out before a new request.
    ASSERT_TRUE (adaptors[0]->sendTo ("127.0.0.1", listening.port, reply().substr (0, 34)));
    XIP232DeviceID record;
    XIP232Service::XdecodeReply (reinterpret_cast<const unsigned char*> (reply().data()), 35, record);
    record.baudRate = 9600;
    ASSERT_TRUE (XIP232Service::XsendIP232Config (record));
    const auto sent = listening.receive (2);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (juce::String::toHexString (sent[0].data() + 29, 4), "80 25 00 03");
    EXPECT_EQ (sent[1], XIP232Service::C_discoverRequest.toStdString());
    juce::Thread::sleep (100);
    EXPECT_EQ (listener.count(), 16u);
}

// The test moves its process into a network namespace of its own.
ZUDAZEV_TEST_OWN_PROCESS (XIP232ServiceOwnNetworkTest);

/** The real port and the real broadcast address, in a private network: the request leaves as
    a broadcast to port 1500 and an adaptor's reply from another address reaches the service. */
class XIP232ServiceOwnNetworkTest : public XIP232ServiceTest
{
};

TEST_F (XIP232ServiceOwnNetworkTest, DiscoveryOnPort1500ByBroadcast)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();
    // The limited broadcast needs a route out of the namespace's first interface.
    ASSERT_EQ (std::system ("ip route add default dev dante0 2>/dev/null || ip route replace default dev dante0"), 0);

    AdaptorSocket hearing ("255.255.255.255", 1500), answering ("10.78.0.1", 1500);
    ASSERT_TRUE (hearing.bound && answering.bound);
    ASSERT_EQ (XIP232Service::C_ip232Port.load(), 1500);
    ASSERT_EQ (XIP232Service::C_broadcastIP, "255.255.255.255");
    ASSERT_TRUE (XIP232Service::XstartService (false));

    XIP232Service::XrunCycle();
    const auto got = hearing.receive (1);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0], XIP232Service::C_discoverRequest.toStdString());

    ASSERT_TRUE (answering.sendTo ("10.77.0.1", 1500, reply()));
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 1; }));
    EXPECT_EQ (listener.ids[0], 258ull);
}
