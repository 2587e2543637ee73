#include "definitions/XGenericProtocolDescription.h"
#include "net/XTCPControllerClient.h"
#include "net/XTCPGenericClient.h"
#include "net/NetTestSupport.h"

namespace XTCPControllerClientTestDetail
{
    /** A device that echoes what it receives, or sends what the test pushes. */
    struct Device
    {
        explicit Device (std::function<void (int fd, Device& self)> behaviour)
            : run (std::move (behaviour)), peer ([this] (int fd) { run (fd, *this); })
        {
        }

        std::vector<std::string> received()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        void record (const std::string& message)
        {
            std::lock_guard<std::mutex> lock (mutex);
            messages.push_back (message);
        }

        std::function<void (int, Device&)> run;
        std::mutex mutex;
        std::vector<std::string> messages;
        TestTCPPeer peer;
    };

    /** Ticks the pool until it holds no connection, at most `ticks` times, 45 ms apart; the ticks
        used, or -1. The reader of a connection holds it for each read, and a tick that finds it
        held neither counts it idle nor removes it: a close can come a tick later than the idle
        time-out or the release alone says. The spacing is no multiple of the reader's 60 ms
        cycle, so successive ticks meet it at different points. */
    template <typename Pool>
    int ticksUntilEmpty (Pool& pool, int ticks)
    {
        for (int used = 1; used <= ticks; ++used)
        {
            pool.XtimerCallback();

            if (pool.XgetConnectionCount() == 0)
                return used;

            juce::Thread::sleep (45);
        }

        return -1;
    }
}

using XTCPControllerClientTest = NetFixture;

TEST_F (XTCPControllerClientTest, ControllerPoolDeliversChunksToItsListenersLastAddedFirst)
{
    using namespace XTCPControllerClientTestDetail;
    Device device ([] (int fd, Device&)
    {
        if (NetTestPeer::receiveSome (fd, 2000).empty())
            return;

        NetTestPeer::sendAll (fd, std::string (3000, 'd'));
        NetTestPeer::closedWithin (fd, 5000);
    });

    std::string order;
    RecordingDataListener block (&order, 'B'), other (&order, 'O');
    XTCPControllerClient pool;
    pool.XaddListener (&block);
    pool.XaddListener (&other);
    pool.XaddListener (&block);
    pool.XstartClient();

    bool created = false;
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.peer.port, true, "go", 2, &created));
    EXPECT_TRUE (created);
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.peer.port, true, "go", 2, &created));
    EXPECT_FALSE (created);
    EXPECT_TRUE (pool.XisConnected ("127.0.0.1", device.peer.port, true));

    ASSERT_TRUE (waitUntil ([&] { return block.total() == 3000; }));
    for (const auto& chunk : block.snapshot())
        EXPECT_LE (chunk.size(), 1024u);
    EXPECT_GE (block.snapshot().size(), 3u);
    EXPECT_EQ (order.substr (0, 2), "OB");
    EXPECT_EQ (block.lastTransport, QueltoControlTransportType::TCP);
    EXPECT_EQ (block.lastIP, "127.0.0.1");
    EXPECT_EQ (block.lastPort, device.peer.port);

    // Idle closing at the third tick after the last send (2000 ms time-out), a tick later for
    // each tick that meets the reader mid-read.
    for (int i = 0; i < 2; ++i)
        pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 1);
    EXPECT_NE (ticksUntilEmpty (pool, 4), -1);
    EXPECT_FALSE (pool.XisConnected ("127.0.0.1", device.peer.port, true));

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

TEST_F (XTCPControllerClientTest, LuaClientReconnectsAfterItsIdleTimeoutAndRefusedEndpointsWait)
{
    using namespace XTCPControllerClientTestDetail;
    Device device ([] (int fd, Device& self)
    {
        NetTestPeer::serveChunks (fd, [&] (const std::string& data)
        {
            self.record (data);
            NetTestPeer::sendAll (fd, "echo " + data);
        });
    });

    RecordingDataListener driver;
    XTCPLuaClient client (4, "127.0.0.1", device.peer.port, 5000);
    client.XaddLuaListener (&driver);
    client.XstartClient();

    EXPECT_TRUE (client.XsendMessage ("one", 3));
    ASSERT_TRUE (waitUntil ([&] { return driver.snapshot().size() == 1; }));
    EXPECT_EQ (driver.snapshot()[0], "4:echo one");
    EXPECT_TRUE (client.XisConnected());

    // 5000 ms: the connection goes at the sixth tick without a send (or a tick later for each
    // tick that meets the reader mid-read).
    for (int tick = 0; tick < 5; ++tick)
        client.XtimerCallback();
    EXPECT_EQ (client.XgetConnectionCount(), 1);
    EXPECT_NE (ticksUntilEmpty (client, 4), -1);

    EXPECT_TRUE (client.XsendMessage ("two", 3));
    EXPECT_TRUE (waitUntil ([&] { return device.peer.accepted == 2; }));
    client.XmarkAllConnectionsInactive();
    client.XstopClient();

    const int closed = NetTestPeer::closedPort();
    XTCPControllerClient refused;
    refused.XstartClient();
    EXPECT_FALSE (refused.XsendMessage ("127.0.0.1", closed, true, "x", 1));
    EXPECT_FALSE (refused.XsendMessage ("127.0.0.1", closed, true, "x", 1));
    EXPECT_EQ (logCount ("XTCPControllerClientConnection->XTCPClientConnection: Cannot form connection to remore host 127.0.0.1:" + juce::String (closed)), 1);
    EXPECT_EQ (logCount ("XTCPControllerClient->XsendMessage: Failed to get connection! Aborted!"), 2);
    refused.XstopClient();
}

TEST_F (XTCPControllerClientTest, GenericClientCutsByItsDescriptionAndSendsStartupMessagesOnNewConnections)
{
    using namespace XTCPControllerClientTestDetail;
    Device device ([] (int fd, Device& self)
    {
        NetTestPeer::serveChunks (fd, [&] (const std::string& data)
        {
            self.record (data + "@" + std::to_string (juce::Time::getMillisecondCounter()));

            if (data == "status?")
                NetTestPeer::sendAll (fd, "junk<status ok>");
            else if (data == "push")
                NetTestPeer::sendAll (fd, "x>y<one>z<two>");
        });
    });

    // What the device has received, in order, and when the chunk holding a message's last
    // byte arrived (chunks may join messages).
    auto receivedText = [&]
    {
        std::string text;

        for (const auto& chunk : device.received())
            text += chunk.substr (0, chunk.rfind ('@'));

        return text;
    };

    auto arrivalOf = [&] (const std::string& message) -> juce::int64
    {
        std::string text;

        for (const auto& chunk : device.received())
        {
            const auto at = chunk.rfind ('@');
            text += chunk.substr (0, at);

            if (text.find (message) != std::string::npos)
                return std::stoll (chunk.substr (at + 1));
        }

        return -1;
    };

    XGenericProtocolDescription framing;
    framing.XsetFrameType (X_START_STOP_BYTE);
    framing.XsetStartBytes ("<", 1);
    framing.XsetStopBytes (">", 1);
    XGenericProtocolDescription other;

    RecordingDataListener service;
    XTCPGenericClient pool;
    pool.idleTimeout = 500;
    pool.XaddListener (&service);
    pool.XstartClient();

    const char* first = "init1";
    const char* second = "init2";
    const char* third = "init3";
    const juce::Array<const void*> messages { first, second, third };
    const juce::Array<unsigned int> lengths { 5, 5, 5 };
    const juce::Array<int> pauses { 100, 200, 300 };

    const auto sendingBegan = (juce::int64) juce::Time::getMillisecondCounter();
    EXPECT_TRUE (pool.XsendStartupMessage ("127.0.0.1", device.peer.port, &framing, false, messages, lengths, pauses));
    ASSERT_TRUE (waitUntil ([&] { return receivedText() == "init1init2init3"; })) << receivedText();

    // Each start-up message waits for the pauses before it: it never arrives sooner than their
    // sum after the sending began (a loaded machine may only delay it).
    const std::vector<std::pair<std::string, int>> startup { { "init1", 0 }, { "init2", 100 }, { "init3", 300 } };

    for (const auto& [message, earliest] : startup)
    {
        const auto after = arrivalOf (message) - sendingBegan;
        EXPECT_GE (after, earliest) << message;
        EXPECT_LE (after, earliest + 2000) << message;
    }

    EXPECT_TRUE (pool.XsendStartupMessage ("127.0.0.1", device.peer.port, &framing, false, messages, lengths, pauses));

    // Request and reply with the reader kept out.
    juce::MemoryBlock reply;
    const int length = pool.XsendMessageAndGetReply ("127.0.0.1", device.peer.port, &framing, false, "status?", 7, reply);
    ASSERT_GT (length, 0);
    EXPECT_EQ (bytesOf (reply.getData(), reply.getSize()), "<status ok>");
    EXPECT_EQ (receivedText(), "init1init2init3status?") << "an existing connection gets no start-up messages";

    // Messages the device sends by itself reach the listeners; stop bytes before the start are skipped.
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.peer.port, &framing, false, "push", 4));
    ASSERT_TRUE (waitUntil ([&] { return service.snapshot().size() == 2; }));
    EXPECT_EQ (service.snapshot(), (std::vector<std::string> { "<one>", "<two>" }));

    // One endpoint, one protocol.
    EXPECT_FALSE (pool.XsendMessage ("127.0.0.1", device.peer.port, &other, false, "x", 1));
    EXPECT_EQ (logCount ("XTCPGenericClient->xgetConnection: Detected a different protocol for connection. Abort!"), 1);

    // After a release, sends fail until a tick removes the connection (the first that does not
    // meet the reader mid-read); then a new connection gets the start-up messages again.
    pool.XreleaseConnection ("127.0.0.1", device.peer.port, &framing);
    EXPECT_FALSE (pool.XsendMessage ("127.0.0.1", device.peer.port, &framing, false, "x", 1));
    ASSERT_NE (ticksUntilEmpty (pool, 4), -1);
    EXPECT_TRUE (pool.XsendStartupMessage ("127.0.0.1", device.peer.port, &framing, false, messages, lengths, pauses));
    EXPECT_TRUE (waitUntil ([&] { return device.peer.accepted == 2; }));

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

TEST_F (XTCPControllerClientTest, GenericStopOnlyFramingKeepsTheRestOfALongStopSequence)
{
    using namespace XTCPControllerClientTestDetail;
    Device device ([] (int fd, Device&)
    {
        if (NetTestPeer::receiveSome (fd, 2000).empty())
            return;

        NetTestPeer::sendAll (fd, "abc\r\ndef\r\n");
        NetTestPeer::closedWithin (fd, 5000);
    });

    XGenericProtocolDescription framing;
    framing.XsetFrameType (X_STOP_BYTE_ONLY);
    framing.XsetStopBytes ("\r\n", 2);

    RecordingDataListener service;
    XTCPGenericClient pool;
    pool.XaddListener (&service);
    pool.XstartClient();
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.peer.port, &framing, false, "go", 2));
    ASSERT_TRUE (waitUntil ([&] { return service.snapshot().size() == 2; }));
    EXPECT_EQ (service.snapshot(), (std::vector<std::string> { "abc\r", "\ndef\r" }));

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

namespace XTCPControllerClientTestDetail
{
    /** n bytes that hold none of the framing bytes the tests use. */
    std::string body (size_t n)
    {
        std::string text (n, 'a');

        for (size_t i = 0; i < n; ++i)
            text[i] = (char) ('a' + (i * 7) % 26);

        return text;
    }

    /** n bytes framed: 'S' ends with CR, 'B' runs from "<" to ">", 'I' is bare. */
    std::string framed (char kind, size_t n)
    {
        return kind == 'S' ? body (n - 1) + "\r" : kind == 'B' ? "<" + body (n - 2) + ">" : body (n);
    }

    /** The device of the size tests: "S1500" (kind and size) asks for a reply, written in
        pieces of 1,000 bytes a millisecond apart where a frame ends it, and in IP framing,
        which has no end but a pause, in one write; "pS1500" pushes one at once; "T" trickles a
        byte every 5 ms for 4 s and never ends a frame. */
    void serveSizes (int fd)
    {
        NetTestPeer::serveChunks (fd, [fd] (const std::string& request)
        {
            if (request == "T")
            {
                for (int i = 0; i < 800; ++i)
                {
                    if (::send (fd, "x", 1, MSG_NOSIGNAL) <= 0)
                        return;

                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }

                return;
            }

            const bool push = request[0] == 'p';
            const auto digits = request.find_first_of ("0123456789");

            if (digits == std::string::npos)
                return;

            const auto kind = request[push ? 1 : 0];
            const auto bytes = framed (kind, (size_t) std::stoul (request.substr (digits)));

            if (push || kind == 'I')
            {
                NetTestPeer::sendAll (fd, bytes);
                return;
            }

            for (size_t at = 0; at < bytes.size(); at += 1000)
            {
                NetTestPeer::sendAll (fd, bytes.substr (at, 1000));
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    struct Framing
    {
        char kind;
        XGenericProtocolDescription description;

        explicit Framing (char k) : kind (k)
        {
            description.XsetFrameType (k == 'S' ? X_STOP_BYTE_ONLY : k == 'B' ? X_START_STOP_BYTE : X_USE_IP_FRAME);
            description.XsetStartBytes ("<", 1);
            description.XsetStopBytes (k == 'S' ? "\r" : ">", 1);
        }
    };
}

TEST_F (XTCPControllerClientTest, GenericRepliesAreTakenWholeUpToTheLimitAndALongerOneIsLoggedNamingIt)
{
    using namespace XTCPControllerClientTestDetail;
    TestTCPPeer device (serveSizes);
    int refused = 0;

    for (const char kind : { 'S', 'B', 'I' })
    {
        SCOPED_TRACE (std::string (1, kind));
        Framing framing (kind);
        XTCPGenericClient pool;
        pool.replyBudgetMs = 3000;
        pool.XstartClient();

        // A reply of any size up to the limit, arriving in pieces, is taken whole.
        for (const size_t size : { (size_t) 1500, (size_t) 9000, (size_t) XTCPGenericClientConnection::C_maximumMessageBytes })
        {
            SCOPED_TRACE (size);
            const auto request = std::string (1, kind) + std::to_string (size);
            juce::MemoryBlock reply;
            EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", device.port, &framing.description, false, request.data(),
                                                     (unsigned int) request.size(), reply), (int) size);
            EXPECT_TRUE (bytesOf (reply.getData(), reply.getSize()) == framed (kind, size)) << reply.getSize() << " bytes";
        }

        // One byte longer is refused, naming the limit, and the link closes.
        const auto request = std::string (1, kind) + std::to_string (XTCPGenericClientConnection::C_maximumMessageBytes + 1);
        juce::MemoryBlock reply;
        EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", device.port, &framing.description, false, request.data(),
                                                 (unsigned int) request.size(), reply), -1);
        ++refused;
        EXPECT_EQ (logCount ("XTCPGenericClientConnection->XsendMessageAndGetReply: Reply longer than 65536 bytes. Abort Read!"), refused);
        EXPECT_EQ (logCount ("A message from 127.0.0.1:" + juce::String (device.port)
                             + " runs past 65536 bytes, the most a message may hold; dropped with the rest of it"), refused);

        pool.XmarkAllConnectionsInactive();
        pool.XstopClient();
    }
}

TEST_F (XTCPControllerClientTest, AGenericReplyMustBeWholeWithinItsBudgetFromTheRequestHoweverItTrickles)
{
    using namespace XTCPControllerClientTestDetail;
    TestTCPPeer device (serveSizes);
    Framing framing ('S');
    XTCPGenericClient pool;
    pool.replyBudgetMs = 500;
    pool.XstartClient();

    // A byte every 5 ms and never a stop byte: given up at the budget, not kept waiting by each byte.
    const auto began = juce::Time::getMillisecondCounter();
    juce::MemoryBlock reply;
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", device.port, &framing.description, false, "T", 1, reply), -1);
    const auto took = juce::Time::getMillisecondCounter() - began;
    EXPECT_GE (took, 450u);
    EXPECT_LT (took, 2500u);
    EXPECT_EQ (logCount ("XTCPGenericClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!"), 1);

    // The next command goes at once, on a new connection (not refused until a tick takes the
    // failed one out).
    EXPECT_EQ (pool.XsendMessageAndGetReply ("127.0.0.1", device.port, &framing.description, false, "S40", 3, reply), 40);
    EXPECT_EQ (device.accepted.load(), 2);
    EXPECT_EQ (logCount ("Failed to get connection"), 0);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

TEST_F (XTCPControllerClientTest, TheReaderTakesLongMessagesWholeDropsOnePastTheLimitAndNeverHoldsTheLinkLong)
{
    using namespace XTCPControllerClientTestDetail;
    TestTCPPeer device (serveSizes);
    Framing framing ('S');
    RecordingDataListener service;
    XTCPGenericClient pool;
    pool.XaddListener (&service);
    pool.XstartClient();

    // Messages the device sends of itself: whole up to the limit; one past it is dropped with
    // all of its rest, and the message after it arrives as sent.
    const size_t over = (size_t) XTCPGenericClientConnection::C_maximumMessageBytes * 3;

    for (const size_t size : { (size_t) 1500, (size_t) 9000, over, (size_t) 5 })
    {
        const auto push = "pS" + std::to_string (size);
        EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.port, &framing.description, false, push.data(), (unsigned int) push.size()));

        if (size != over)
        {
            ASSERT_TRUE (waitUntil ([&] { return ! service.snapshot().empty() && service.snapshot().back().size() == size; }, 5000)) << size;
        }
        else
        {
            ASSERT_TRUE (waitUntil ([&] { return logCount ("runs past 65536 bytes") == 1; }, 5000));
        }
    }

    EXPECT_EQ (service.snapshot(), (std::vector<std::string> { framed ('S', 1500), framed ('S', 9000), framed ('S', 5) }));

    // A device that trickles bytes without end holds the link for a reader's attempt at most:
    // a send gets its turn soon.
    EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.port, &framing.description, false, "T", 1));
    juce::Thread::sleep (300);

    for (int i = 0; i < 5; ++i)
    {
        const auto began = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.port, &framing.description, false, "-", 1));
        EXPECT_LT (juce::Time::getMillisecondCounter() - began, 1000u);
        juce::Thread::sleep (100);
    }

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

TEST_F (XTCPControllerClientTest, AFramedMessagePushedInTwoPartsWithAPauseArrivesWholeAndNeverBeginsAReply)
{
    using namespace XTCPControllerClientTestDetail;

    for (const char kind : { 'B', 'S' })
    {
        SCOPED_TRACE (std::string (1, kind));
        const auto whole = framed (kind, 40);
        const auto reply = framed (kind, 12);
        const auto cut = whole.size() / 2;

        // "push": the message in two parts 100 ms apart (a resend, a slow device); "begin":
        // only its first part; "ask": a reply.
        TestTCPPeer device ([&] (int fd)
        {
            NetTestPeer::serveChunks (fd, [&] (const std::string& request)
            {
                if (request == "push" || request == "begin")
                    NetTestPeer::sendAll (fd, whole.substr (0, cut));

                if (request == "push")
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    NetTestPeer::sendAll (fd, whole.substr (cut));
                }
                else if (request == "ask")
                {
                    NetTestPeer::sendAll (fd, reply);
                }
            });
        });

        Framing framing (kind);
        RecordingDataListener service;
        XTCPGenericClient pool;
        pool.XaddListener (&service);
        pool.XstartClient();

        EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.port, &framing.description, false, "push", 4));
        // No ASSERT here: the pool is stopped below before the framing it reads by goes.
        EXPECT_TRUE (waitUntil ([&] { return ! service.snapshot().empty(); }, 3000)) << "the message was lost at the pause";
        EXPECT_EQ (service.snapshot(), (std::vector<std::string> { whole }));

        // A message begun and held when a request goes out is no part of its reply.
        EXPECT_TRUE (pool.XsendMessage ("127.0.0.1", device.port, &framing.description, false, "begin", 5));
        // Nothing outside tells when the reader has taken the part; it reads every 60 ms or so.
        juce::Thread::sleep (500);
        juce::MemoryBlock answer;
        EXPECT_GT (pool.XsendMessageAndGetReply ("127.0.0.1", device.port, &framing.description, false, "ask", 3, answer), 0);
        EXPECT_EQ (bytesOf (answer.getData(), answer.getSize()), reply);
        EXPECT_EQ (logCount ("bytes of an unfinished message from 127.0.0.1:" + std::to_string (device.port) + " before a request"), 1)
            << "the reader had not taken the part yet (a loaded machine) or dropped it at the pause";

        pool.XmarkAllConnectionsInactive();
        pool.XstopClient();
    }
}
