// A unit that answers value requests with silence or a frame longer than the program takes,
// or sends datagrams that are no messages: the request fails within the short wait of a
// value exchange (not the long budget of a blob), the failure names the unit, and the next
// request is answered on a new link at once. A refused endpoint is tried again once the unit
// is heard.

#include "net/XTCPVarnelClient.h"
#include "net/protocols/VarnelServiceFixture.h"

#include <thread>

namespace
{
    /** A long budget for blobs, a short wait for values and one between them for the current
        values, so that the three differ plainly. */
    class XVarnelMisbehavingUnitTest : public VarnelServiceFixture
    {
    protected:
        void adjustPlan (SimUnitNetwork& net) override
        {
            VarnelServiceFixture::adjustPlan (net);
            net.varnel.replyBudgetMs = 20000;
            net.varnel.valueReplyWaitMs = 400;
            net.varnel.currentValueReplyWaitMs = 1500;
        }
    };

    juce::uint32 nowMs() { return juce::Time::getMillisecondCounter(); }

    /** A value request to a silent unit ends within the keep-alive's wait and its own. */
    constexpr juce::uint32 C_valueFailureMs = (juce::uint32) XTCPVarnelClientConnection::C_keepAliveReplyTimeoutMs + 2000;
}

TEST_F (XVarnelMisbehavingUnitTest, SilentAndOversizedRepliesFailValueRequestsSoonAndTheNextRequestIsAnswered)
{
    auto& unit = addUnit (0x001C2A0D0001ull);
    auto record = recordOf (unit);
    const std::string target = "/DSP/LEVEL/3/0/1/0/2";
    const auto peer = juce::String (unit.deviceID) + "@" + juce::String (unit.address);
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), target, -10));

    const struct { SimMisbehaviour mode; const char* name; const char* logged; } cases[] = {
        { SimMisbehaviour::silent,    "silent",    "No reply from " },
        { SimMisbehaviour::oversized, "oversized", "Frame from " },
    };

    int value = -20;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        unit.misbehave (c.mode);

        // Never reported done, and given up within the value wait (not the 20 s budget); the
        // link's keep-alive may hold it first for its own 3 s.
        auto started = nowMs();
        EXPECT_FALSE (service->XsendDSPWrite (record.get(), target, --value));
        EXPECT_LT (nowMs() - started, C_valueFailureMs);

        juce::int32 read = 0;
        started = nowMs();
        EXPECT_FALSE (service->XsendDSPRead (record.get(), target, XVarnelMessage::XcalculateTargetHash (target.c_str(), (juce::uint32) target.size()), read));
        EXPECT_LT (nowMs() - started, C_valueFailureMs);

        juce::HeapBlock<unsigned char> values (65536, true);
        juce::uint32 length = 65536;
        started = nowMs();
        EXPECT_FALSE (service->XreadDeviceCurrentDSPValue (record.get(), values.get(), length));
        EXPECT_LT (nowMs() - started, C_valueFailureMs + 1100) << "the current values have a wait of their own, far below the budget";

        EXPECT_GT (logCount (c.logged + peer), 0) << "the failure names the unit";

        // Behaving again, the unit takes the next write at once: the failed link does not
        // linger until the tick and no late answer is taken for this one.
        unit.misbehave (SimMisbehaviour::none);
        const auto sets = unit.receivedWords ("control").size();
        started = nowMs();
        EXPECT_TRUE (service->XsendDSPWrite (record.get(), target, --value));
        EXPECT_LT (nowMs() - started, 1000u);
        EXPECT_GT (unit.receivedWords ("control").size(), sets);
    }
}

TEST_F (XVarnelMisbehavingUnitTest, DatagramsThatAreNoMessagesAreLoggedWithTheirSender)
{
    auto& unit = addUnit (0x001C2A0D0002ull);
    unit.sendMalformedDatagrams (4);
    const auto from = " from " + juce::String (unit.address);

    EXPECT_TRUE (waitUntil ([&] { return logCount ("Invalid command" + from) > 0; }, 3000)) << "the misspelt command word";
    EXPECT_TRUE (waitUntil ([&] { return logCount ("Error processing heartbeat message" + from) > 0; }, 3000)) << "the message ID never closed";
}

TEST_F (XVarnelMisbehavingUnitTest, AnEndpointRefusedAfterAFailedConnectIsTriedAgainOnceForgiven)
{
    const int port = NetTestPeer::closedPort();
    XTCPVarnelClient pool;
    pool.replyTimeoutMs = 1000;
    pool.XstartClient (nullptr, 0, false);
    const std::string request = "\x1bGet /x:0\r";
    juce::MemoryBlock reply;
    unsigned int length = 0;
    const auto ask = [&] { return pool.XsendMessageAndGetReply (1, "127.0.0.1", port, false, request.data(), (unsigned int) request.size(), reply, length); };

    EXPECT_EQ (ask(), -1) << "nothing listens yet";

    // The unit comes up on the port and answers one request.
    const int listener = ::socket (AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons ((uint16_t) port);
    ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::listen (listener, 4);
    std::atomic<int> accepted { 0 };
    std::thread serving ([&]
    {
        pollfd entry { listener, POLLIN, 0 };

        if (::poll (&entry, 1, 5000) <= 0)
            return;

        const int fd = ::accept (listener, nullptr, nullptr);
        ++accepted;
        NetTestPeer::receiveSome (fd, 2000);
        NetTestPeer::sendAll (fd, "\x1bOk /x:1\r");
        NetTestPeer::closedWithin (fd, 3000);
        ::close (fd);
    });

    EXPECT_EQ (ask(), -1) << "the failed connect still refuses the endpoint";
    EXPECT_EQ (accepted, 0);

    pool.XforgetRefusal (1, "127.0.0.1", port);
    EXPECT_GT (ask(), 0);
    EXPECT_EQ (accepted, 1);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
    serving.join();
    ::close (listener);
}
