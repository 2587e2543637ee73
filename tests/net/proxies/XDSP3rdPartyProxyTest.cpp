#include "ids/XDSP3rdPartyParameterID.h"
#include "net/XTCPClient.h"
#include "net/XUDPClient.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSP3rdPartyProxy.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "support/TestLocales.h"
#include "support/TestStreamAcceptor.h"

#include <mutex>
#include <utility>
#include <optional>

namespace XDSP3rdPartyProxyTestDetail
{
    /** A 3rd-party parameter with the write image given as decimal byte values. */
    std::unique_ptr<XDSP3rdPartyParameterID> parameterWith (const juce::String& writeBytes, int format, int start, int length, int decimals = 0)
    {
        auto p = std::make_unique<XDSP3rdPartyParameterID>();
        bool changed = false;
        p->XsetStringFormat (3, changed);
        p->XsetWriteRawString (writeBytes, changed);
        p->XsetValueFormat (format);
        p->XsetDecimals (decimals);
        p->WRITE_VALUE_START = start;
        p->WRITE_VALUE_LENGTH = length;
        return p;
    }

    /** A parameter written to the UDP peer on the port and never read. */
    std::unique_ptr<XDSP3rdPartyParameterID> udpWriteParameter (int port, int decimals)
    {
        auto parameter = parameterWith ("1 0 0 0 0 2", 1, 2, 4, decimals);
        parameter->IP = "127.0.0.1";
        parameter->PORT = port;
        parameter->TRANSPORT = 1;
        parameter->XregenerateProxyKey();
        bool changed = false;
        parameter->XsetReadEnable (false, changed);
        return parameter;
    }

    /** The 3rd-party service's clients for a test. stop() ends the commands still running
        first, before the test's parameters and proxies go. */
    struct ServiceClients
    {
        ServiceClients()
        {
            udp.XstartClient();
            X3rdPartyService::XsetClients (&tcp, &udp);
        }

        ~ServiceClients() { stop(); }

        void stop()
        {
            if (std::exchange (stopped, true))
                return;

            XProxyProcessorPool::XdeleteInstance();
            X3rdPartyService::XsetClients (nullptr, nullptr);
            tcp.XstopClient();
            udp.XstopClient();
        }

        XUDPClient udp;
        XTCPClient tcp;
        bool stopped = false;
    };

    juce::String bytesOf (const juce::MemoryBlock& block)
    {
        juce::StringArray parts;

        for (size_t i = 0; i < block.getSize(); ++i)
            parts.add (juce::String ((int) (juce::uint8) block[i]));

        return parts.joinIntoString (" ");
    }

    /** The bytes of the datagram a proxy's write sends to the peer ("none" when none came):
        the write's pause starts on a pool thread, so the clock moves until the datagram is there. */
    juce::String writtenDatagram (XProxyClock::XScopedManualClock& clock, juce::DatagramSocket& peer)
    {
        int ready = 0;

        for (int step = 0; step < 500 && ready != 1; ++step)
        {
            clock.XadvanceMs (10);
            ready = peer.waitUntilReady (true, 10);
        }

        if (ready != 1)
            return "none";

        char received[64] = {};
        const int n = peer.read (received, sizeof (received), false);
        return bytesOf (juce::MemoryBlock (received, (size_t) juce::jmax (0, n)));
    }
}

using namespace XDSP3rdPartyProxyTestDetail;

/** The 3rd-party proxy: the value in the write image, the sends over loopback peers, the reads
    and the test processor. */
class XDSP3rdPartyProxyTest : public ProxyFixture
{
protected:
    void TearDown() override
    {
        // As at shut-down: running commands end before the proxies go.
        XProxyProcessorPool::XdeleteInstance();
        X3rdPartyService::XsetClients (nullptr, nullptr);
        XDSPProxyManager::XdeleteInstance();
        ProxyFixture::TearDown();
    }
};

TEST_F (XDSP3rdPartyProxyTest, TheValueTakesItsFormatsPlaceInTheWriteImage)
{
    struct Case { const char* image; int format, start, length, decimals, value; const char* expected; };
    const Case cases[] = {
        { "1 0 0 0 0 2", 1, 2, 4, 0, 42, "1 48 48 52 50 2" },                 // "0042"
        { "1 0 0 0 0 2", 1, 2, 4, 1, 425, "1 52 50 46 53 2" },                // 42.5 as %04.1f: "42.5"
        { "9 0 0 0 0", 2, 2, 4, 0, -2, "9 255 255 255 254" },
        { "9 0 0", 3, 2, 2, 0, 0x1234, "9 18 52" },
        { "9 0", 4, 2, 1, 0, 200, "9 200" },
        { "9 0 0", 5, 2, 2, 0, 100, "9 33 36" },                              // 100 = 1 x 96 + 4
        { "9 0 0", 2, 2, 2, 0, 7, "9 0 0" },                                  // a length format 2 cannot take
        { "9 0 0", 1, 3, 4, 0, 7, "9 0 0" },                                  // does not fit
        { "9 0 0", 0, 2, 1, 0, 7, "9 0 0" } };

    for (auto& c : cases)
    {
        auto parameter = parameterWith (c.image, c.format, c.start, c.length, c.decimals);
        EXPECT_EQ (bytesOf (XDSP3rdPartyProxy::XbuildWriteMessage (*parameter, c.value)), c.expected)
            << c.image << " format " << c.format << " value " << c.value;
    }
}

TEST_F (XDSP3rdPartyProxyTest, WritesReachAUDPPeerAndReadsMatchTheAnswerOfATCPPeer)
{
    XProxyClock::XScopedManualClock clock;
    ServiceClients clients;

    juce::DatagramSocket peer (false);
    ASSERT_TRUE (peer.bindToPort (0, "127.0.0.1"));

    auto parameter = udpWriteParameter (peer.getBoundPort(), 0);
    bool changed = false;

    auto proxy = XDSPProxyManager::XgetInstance().XgetDSPProxy (parameter->XgetDevicePhysicalID(), parameter.get());
    ASSERT_TRUE (proxy);
    EXPECT_TRUE (proxy->XisValueValid());   // cannot be read: valid at once
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());

    juce::var value (42);
    proxy->XupdateNetwork (value, false);
    EXPECT_EQ (writtenDatagram (clock, peer), "1 48 48 52 50 2");

    // A UDP parameter that must be read refuses every read.
    parameter->XsetReadEnable (true, changed);
    XDSP3rdPartyProxy reader;
    reader.XinitializeDSPProxyObject (parameter.get());
    EXPECT_TRUE (reader.XperformRemoteCommand (C_proxyCommandDSPRead, {}));   // 101 answers true; the log tells
    EXPECT_EQ (logCount ("Does not support NON-TCP Read."), 1);

    clients.stop();
}

TEST_F (XDSP3rdPartyProxyTest, ADecimalValueTextLeavesThePoolThreadWithAPointUnderEachUsersLocale)
{
    XProxyClock::XScopedManualClock clock;
    ServiceClients clients;

    juce::DatagramSocket peer (false);
    ASSERT_TRUE (peer.bindToPort (0, "127.0.0.1"));

    auto parameter = udpWriteParameter (peer.getBoundPort(), 1);
    auto proxy = XDSPProxyManager::XgetInstance().XgetDSPProxy (parameter->XgetDevicePhysicalID(), parameter.get());
    ASSERT_TRUE (proxy);

    // The process follows the user's locale for the whole write; the text is "42.5", "42.6".
    struct Case { const char* locale; int value; const char* sent; };
    const Case cases[] = { { "de_DE.UTF-8", 425, "1 52 50 46 53 2" }, { "fr_FR.UTF-8", 426, "1 52 50 46 54 2" } };

    for (const auto& c : cases)
    {
        const TestLocales::ScopedProcessLocale locale (c.locale);
        ASSERT_TRUE (locale.problem().isEmpty()) << locale.problem();
        juce::var value (c.value);
        proxy->XupdateNetwork (value, false);
        EXPECT_EQ (writtenDatagram (clock, peer), c.sent) << c.locale;
    }

    clients.stop();
}

TEST_F (XDSP3rdPartyProxyTest, UnitsWhoseAddressesDifferInTheSecondOctetEachHaveTheirOwnProxy)
{
    // Two units of one model on one port at 127.1.0.20 and 127.2.0.20: their device ID, which
    // peers are given, is the same; their proxies are not.
    XProxyClock::XScopedManualClock clock;
    XUDPClient udp;
    udp.XstartClient();
    X3rdPartyService::XsetClients (nullptr, &udp);

    juce::DatagramSocket first (false), second (false);
    ASSERT_TRUE (first.bindToPort (0, "127.1.0.20"));
    ASSERT_TRUE (second.bindToPort (first.getBoundPort(), "127.2.0.20"));

    std::unique_ptr<XDSP3rdPartyParameterID> parameters[2];
    XDSPProxyHold proxies[2];
    const char* const addresses[] = { "127.1.0.20", "127.2.0.20" };

    for (int i = 0; i < 2; ++i)
    {
        parameters[i] = parameterWith ("1 0 0 0 0 2", 1, 2, 4);
        parameters[i]->IP = addresses[i];
        parameters[i]->PORT = first.getBoundPort();
        parameters[i]->TRANSPORT = 1;
        parameters[i]->XregenerateProxyKey();
        proxies[i] = XDSPProxyManager::XgetInstance().XgetDSPProxy (parameters[i]->XgetDevicePhysicalID(), parameters[i].get());
        ASSERT_TRUE (proxies[i]);
    }

    EXPECT_EQ (parameters[0]->XgetDevicePhysicalID(), parameters[1]->XgetDevicePhysicalID());
    EXPECT_EQ (parameters[0]->XgenerateProxyKey(), parameters[1]->XgenerateProxyKey());
    EXPECT_NE (proxies[0].get(), proxies[1].get());

    // A copy of the second unit's parameter (as a control or a control-logic block holds one)
    // finds the second unit's proxy.
    XDSP3rdPartyParameterID copy;
    copy.XcopyFromIDObject (parameters[1].get());
    EXPECT_EQ (XDSPProxyManager::XgetInstance().XfindDSPProxy (copy.XgetDevicePhysicalID(), &copy).get(), proxies[1].get());

    // A value written through the second unit's proxy reaches the second unit only.
    juce::var value (42);
    proxies[1]->XupdateNetwork (value, false);
    EXPECT_EQ (writtenDatagram (clock, second), "1 48 48 52 50 2");
    EXPECT_EQ (first.waitUntilReady (true, 200), 0);
    EXPECT_EQ ((int) proxies[0]->XgetCachedValue(), 0);

    XProxyProcessorPool::XdeleteInstance();
    X3rdPartyService::XsetClients (nullptr, nullptr);
    udp.XstopClient();
}

TEST_F (XDSP3rdPartyProxyTest, TheConnectionTestHandsItsResultOverAsACopy)
{
    XTCPClient tcp;
    X3rdPartyService::XsetClients (&tcp, nullptr);
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));

    struct Case { juce::String ip; int port; int status; };
    const Case cases[] = { { "127.0.0.1", listener.getBoundPort(), 2 }, { "127.0.0.1", 0, 3 }, { "", 80, 3 }, { "0.0.0.0", 80, 3 } };

    for (auto& c : cases)
    {
        XDSP3rdPartyParameterID parameter;
        parameter.IP = c.ip;
        parameter.PORT = c.port;
        int status = 0;
        XDSP3rdPartyTestProcessor test (C_3rdPartyTestConnection, parameter, [&status] (const XDSP3rdPartyTestProcessor::XResult& r) { status = r.testStatus; });
        test.startThread();
        ASSERT_TRUE (pumpUntil ([&] { return status != 0; }, 5000));
        EXPECT_EQ (status, c.status) << c.ip << ":" << c.port;
        EXPECT_EQ (parameter.testStatus, 0);   // the screen's parameter is not touched
    }
}

TEST_F (XDSP3rdPartyProxyTest, WriteAndReadTestsHandOverTheBytesSentAndReceived)
{
    // A TCP peer that answers each request with the case's answer (nothing: stays silent).
    std::mutex peerLock;
    std::string answer, requests;
    TestStreamAcceptor peer ({}, [&] (TestStream& stream)
    {
        char buffer[64];

        for (;;)
        {
            const int n = stream.read (buffer, sizeof (buffer), 2000);

            if (n < 0)
                return;

            if (n == 0)
                continue;

            std::string reply;
            {
                std::lock_guard<std::mutex> lock (peerLock);
                requests.append (buffer, (size_t) n);
                reply = answer;
            }

            if (! reply.empty())
                stream.write (reply);
        }
    });
    ASSERT_TRUE (peer.ok);

    juce::DatagramSocket datagramPeer (false);
    ASSERT_TRUE (datagramPeer.bindToPort (0, "127.0.0.1"));

    XUDPClient udp;
    udp.XstartClient();
    XTCPClient tcp;
    tcp.XstartClient();
    X3rdPartyService::XsetClients (&tcp, &udp);

    struct Case { Quelto3rdPartyTestType type; int transport, endType; const char* image; std::string answer; const char* sent, * received; };
    const Case cases[] = {
        { C_3rdPartyTestWrite, 0, X3RDPARTY_END_NONE,   "1 2 3", "",      "1 2 3",    "" },         // no end byte: no reply awaited
        { C_3rdPartyTestWrite, 0, X3RDPARTY_END_CUSTOM, "1 2 3", "OK!",   "1 2 3 33", "79 75 33" },
        { C_3rdPartyTestWrite, 1, X3RDPARTY_END_NONE,   "4 5",   "",      "4 5",      "" },         // a datagram: no reply
        { C_3rdPartyTestWrite, 0, X3RDPARTY_END_NONE,   "",      "",      "",         "" },         // an empty image
        { C_3rdPartyTestRead,  0, X3RDPARTY_END_CUSTOM, "7 8",   "V=9!",  "7 8 33",   "86 61 57 33" } };

    for (auto& c : cases)
    {
        {
            std::lock_guard<std::mutex> lock (peerLock);
            answer = c.answer;
            requests.clear();
        }

        XDSP3rdPartyParameterID parameter;
        bool changed = false;
        parameter.XsetStringFormat (3, changed);
        parameter.XsetEndByteType (c.endType, changed);
        parameter.XsetEndBytesCustom ('!', changed);
        parameter.XsetWriteRawString (c.type == C_3rdPartyTestWrite ? c.image : "", changed);
        parameter.XsetReadRawString (c.type == C_3rdPartyTestRead ? c.image : "", changed);
        parameter.XsetReadResultRawString (c.type == C_3rdPartyTestRead ? "86 61 0 33" : "", changed);
        parameter.IP = "127.0.0.1";
        parameter.PORT = c.transport == 0 ? peer.port : datagramPeer.getBoundPort();
        parameter.TRANSPORT = c.transport;

        std::optional<XDSP3rdPartyTestProcessor::XResult> result;
        XDSP3rdPartyTestProcessor test (c.type, parameter, [&] (const XDSP3rdPartyTestProcessor::XResult& r) { result.emplace (r); });
        test.startThread();
        ASSERT_TRUE (pumpUntil ([&] { return result.has_value(); }, 8000)) << c.image;
        EXPECT_EQ (bytesOf (result->sent), c.sent) << c.image;
        EXPECT_EQ (bytesOf (result->received), c.received) << c.image;

        if (c.transport == 0)
        {
            const auto peerGot = [&]
            {
                std::lock_guard<std::mutex> lock (peerLock);
                return bytesOf (juce::MemoryBlock (requests.data(), requests.size()));
            };
            EXPECT_TRUE (pumpUntil ([&] { return peerGot() == c.sent; }, 2000)) << peerGot() << " for " << c.image;
        }
        else
        {
            char received[16] = {};
            ASSERT_EQ (datagramPeer.waitUntilReady (true, 2000), 1);
            const int n = datagramPeer.read (received, sizeof (received), false);
            EXPECT_EQ (bytesOf (juce::MemoryBlock (received, (size_t) juce::jmax (0, n))), c.sent);
        }
    }

    X3rdPartyService::XsetClients (nullptr, nullptr);
    tcp.XstopClient();
    udp.XstopClient();
}
