/*
 * Runs a TCP client pool against scripted peers on loopback and checks what the caller gets, what
 * listeners receive, what is logged and how many links the peer accepted. Unit cuts incoming bytes
 * into requests, records them and answers by a rule the test supplies; tests that need broken
 * frames or exact timing script a bare TestTCPPeer instead. A pool test sets up and starts the
 * client, sends requests, and winds down with XmarkAllConnectionsInactive followed by XstopClient.
 * Several tests call XtimerCallback by hand, to have inactive links retired at a moment they pick.
 * The two frame checks, XanswersRequest and XisBusyReply, are tested from tables without a link.
 */
#include "net/XTCPVarnelClient.h"
#include "net/NetTestSupport.h"

#include <cstdio>
#include <future>

namespace XTCPVarnelClientTestDetail
{
    /** A Varnel unit on loopback: answers every frame it gets by the rule given. */
    struct Unit
    {
        /** afterAnswer, when given, runs on the connection's thread after each answer is sent. */
        explicit Unit (std::function<std::string (const std::string& request, int index)> rule,
                       std::function<void (int fd)> afterAnswer = {})
            : answer (std::move (rule)),
              after (std::move (afterAnswer)),
              peer ([this] (int fd) { serve (fd); })
        {
        }

        // TCP keeps no message borders, so a chunk may hold half a request or several; what
        // follows the last carriage return stays in pending for the next chunk. pending and index
        // are locals, so each connection starts with an empty buffer and at index 0, while
        // requests gathers the frames of all connections.
        void serve (int fd)
        {
            std::string pending;
            int index = 0;

            NetTestPeer::serveChunks (fd, [&] (const std::string& data)
            {
                pending += data;

                // Runs once for each complete request: a chunk "A\rB\rC" gives "A\r" and "B\r" and
                // leaves "C" pending.
                for (auto end = pending.find ('\r'); end != std::string::npos; end = pending.find ('\r'))
                {
                    const auto request = pending.substr (0, end + 1);
                    pending.erase (0, end + 1);

                    {
                        // The lock covers the recording and not the answer below. A rule may block
                        // for long, and a test polling received() or a second connection's thread
                        // would stall with it.
                        std::lock_guard<std::mutex> lock (mutex);
                        requests.push_back (request);
                    }

                    NetTestPeer::sendAll (fd, answer (request, index++));

                    if (after)
                        after (fd);
                }
            });
        }

        // Returns a copy made under the lock, so a test can walk it while connection threads go on
        // recording.
        std::vector<std::string> received()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return requests;
        }

        // Called on the connections' threads, possibly for two links at once, so state that a rule
        // shares with the test has to be atomic or locked.
        std::function<std::string (const std::string&, int)> answer;
        std::function<void (int)> after;
        std::mutex mutex;
        std::vector<std::string> requests;
        // Has to stay the last member: its callback calls serve, which uses the rule, the mutex
        // and the list, so these must be built before the peer and destroyed after it.
        TestTCPPeer peer;
    };

    struct PushRecorder : XVarnelProtocolListener
    {
        void XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& ip, int port, juce::MemoryBlock& data, unsigned int length) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            frames.push_back (std::to_string (deviceID) + "@" + ip.toStdString() + ":" + std::to_string (port) + " "
                              + bytesOf (data.getData(), length));
        }

        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return frames;
        }

        std::mutex mutex;
        std::vector<std::string> frames;
    };

    /** Uses the pool from inside its call, as the Varnel service does with what a unit sends:
        looks the connection up and, on another thread, sends a request over the very connection
        that is handing it the frame. */
    struct PoolUsingListener : XVarnelProtocolListener
    {
        explicit PoolUsingListener (XTCPVarnelClient& poolToUse) : pool (poolToUse) {}

        void XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& ip, int port, juce::MemoryBlock&, unsigned int) override
        {
            // Later frames are ignored. Replacing otherRequest by a second std::async future would
            // also block here until the first had finished.
            if (calls++ > 0)
                return;

            connectionListed = pool.XcheckTCPConnectionExists (deviceID, ip, port);
            // launch::async forces a thread of its own. A deferred task would not start until
            // get(), and wait_for would report it as deferred instead of ready.
            otherRequest = std::async (std::launch::async, [this, deviceID, ip, port]
            {
                const std::string request = "\x1bGet /b:0\r";
                juce::MemoryBlock reply;
                unsigned int length = 0;
                return pool.XsendMessageAndGetReply (deviceID, ip, port, false, request.data(), (unsigned int) request.size(), reply, length) > 0;
            });

            // Not waited for beyond this: a connection that kept its lock over the call would
            // otherwise never let the request through.
            answeredDuringTheCall = otherRequest.wait_for (std::chrono::seconds (3)) == std::future_status::ready;
            // Set last, because the test waits for this flag before it reads the other results and
            // calls get() on otherRequest, which is not atomic itself.
            handled = true;
        }

        XTCPVarnelClient& pool;
        std::atomic<int> calls { 0 };
        std::atomic<bool> connectionListed { false }, answeredDuringTheCall { false }, handled { false };
        std::future<bool> otherRequest;
    };

    // Goes by the length the exchange reported, so a wrong length shows up as wrong text.
    std::string replyText (const juce::MemoryBlock& reply, unsigned int length)
    {
        return bytesOf (reply.getData(), length);
    }
}

using XTCPVarnelClientTest = NetFixture;

// Four threads ask one device at once. The rule echoes the target, so a caller that got another's
// reply would see a wrong number, and an accepted count of 1 shows that all four shared a link.
// The second half follows that link through release and removal.
TEST_F (XTCPVarnelClientTest, RequestsOfSeveralThreadsEachGetTheirOwnReplyFrame)
{
    using namespace XTCPVarnelClientTestDetail;
    // A read's answer names the target asked for: "\x1bGet /Dev/Name:0\r" gets "\x1bOk /Dev/Name:0\r".
    Unit unit ([] (const std::string& request, int) { return "junk\x1bOk " + request.substr (5); });

    XTCPVarnelClient pool;
    // With no keep-alive message given, the requests the unit records are the test's own. The last
    // argument, false, selects connections that take exchanges; with true, XsendMessageAndGetReply
    // returns -1, as the update connection test shows.
    pool.XstartClient (nullptr, 0, false);

    std::vector<std::thread> callers;
    // Each thread writes its own element and the vector keeps its size, so no lock is needed;
    // join() makes the writes visible to the checks. A failed exchange leaves its element empty,
    // which fails the comparison below.
    std::vector<std::string> replies (4);

    for (int i = 0; i < 4; ++i)
        callers.emplace_back ([&, i]
        {
            // ESC, "Get" and the blank are the five bytes the rule cuts off by substr (5), so
            // caller 2 expects "\x1bOk /Dev/Name:2\r".
            const std::string request = "\x1bGet /Dev/Name:" + std::to_string (i) + "\r";
            juce::MemoryBlock reply;
            unsigned int length = 0;
            if (pool.XsendMessageAndGetReply (10, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length) > 0)
                replies[(size_t) i] = replyText (reply, length);
        });

    for (auto& caller : callers)
        caller.join();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (replies[(size_t) i], "\x1bOk /Dev/Name:" + std::to_string (i) + "\r") << "bytes before the ESC are dropped";

    EXPECT_EQ (unit.peer.accepted, 1);
    EXPECT_TRUE (pool.XcheckTCPConnectionExists (10, "127.0.0.1", unit.peer.port));
    EXPECT_FALSE (pool.XcheckTCPConnectionExists (11, "127.0.0.1", unit.peer.port)) << "another device ID is another connection";

    // Releasing makes the connection inactive; the next tick removes it and a request connects anew.
    pool.XreleaseConnection (10, "127.0.0.1", unit.peer.port);
    // Device 12 was not contacted before. The count of 1 that follows is device 10's link,
    // released but still listed until the tick.
    pool.XreleaseConnection (12, "127.0.0.1", unit.peer.port);
    EXPECT_EQ (pool.XgetConnectionCount(), 1) << "releasing a unit without a connection creates none";
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 0);

    const std::string request = "\x1bGet /Dev/Mute:0\r";
    juce::MemoryBlock reply;
    unsigned int length = 0;
    EXPECT_GT (pool.XsendMessageAndGetReply (10, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    EXPECT_TRUE (waitUntil ([&] { return unit.peer.accepted == 2; }));

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// Goes through three links. The first delivers a reply in pieces with a surplus frame behind it,
// the second answers one request and leaves the next unanswered, the third answers the last
// request. The accepted count, 2 and then 3, shows where the pool changed links.
TEST_F (XTCPVarnelClientTest, ReplyInPiecesAFrameTooManyAndNoReply)
{
    using namespace XTCPVarnelClientTestDetail;
    // Tells the first connection from the later ones. It is atomic because the peer's callback
    // runs while the test's own thread is blocked in an exchange.
    std::atomic<int> connection { 0 };
    TestTCPPeer peer ([&] (int fd)
    {
        if (connection++ == 0)
        {
            // First request: the reply in pieces 30 ms apart, followed at once by a frame that
            // answers nothing.
            NetTestPeer::receiveSome (fd, 2000);
            // The three pieces take about 90 ms, well within the reply wait of 300 ms set below.
            // The pool has to join them with the "unit\r" that follows before it hands a reply
            // over.
            for (const char* piece : { "\x1bOk ", "/x", ":" })
            {
                NetTestPeer::sendAll (fd, piece);
                juce::Thread::sleep (30);
            }
            // One write carries the end of the reply and the surplus frame, so both can come in
            // one read. The surplus is 14 bytes: ESC, "Ok ", "/second", ":", "1" and the carriage
            // return, which is the number the log check looks for.
            NetTestPeer::sendAll (fd, "unit\r\x1bOk /second:1\r");
            NetTestPeer::closedWithin (fd, 3000);
            return;
        }

        // On the connection made after it: one answer, then none.
        NetTestPeer::receiveSome (fd, 2000);
        NetTestPeer::sendAll (fd, "\x1bOk /x:2\r");
        // Takes the second request on this link and leaves it unanswered, so that the exchange
        // runs out its 300 ms.
        NetTestPeer::receiveSome (fd, 2000);
        NetTestPeer::closedWithin (fd, 3000);
    });

    XTCPVarnelClient pool;
    pool.replyTimeoutMs = 300;
    pool.XstartClient (nullptr, 0, false);
    juce::MemoryBlock reply;
    unsigned int length = 0;
    const std::string request = "\x1bGet /x:0\r";

    // The reply stands; the frame behind it closes the link, which answers nothing more.
    EXPECT_GT (pool.XsendMessageAndGetReply (1, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    EXPECT_EQ (replyText (reply, length), "\x1bOk /x:unit\r");
    EXPECT_EQ (logCount ("Dropped 14 stray bytes from 1@127.0.0.1:" + juce::String (peer.port) + " behind a reply. Closing connection"), 1);
    // The link no longer counts as existing, although no tick has run since it was closed.
    EXPECT_FALSE (pool.XcheckTCPConnectionExists (1, "127.0.0.1", peer.port));

    EXPECT_GT (pool.XsendMessageAndGetReply (1, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    EXPECT_EQ (replyText (reply, length), "\x1bOk /x:2\r") << "a new link answers, not the frame held from the old one";
    EXPECT_EQ (peer.accepted, 2);

    EXPECT_EQ (pool.XsendMessageAndGetReply (1, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length), -1);
    EXPECT_EQ (logCount ("No reply from 1@127.0.0.1:" + juce::String (peer.port) + " within 300 ms. Closing connection"), 1);

    // A reply that comes late must never answer the next request, and the unit need not wait
    // for the tick: the next request goes on a new link.
    EXPECT_GT (pool.XsendMessageAndGetReply (1, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    EXPECT_EQ (replyText (reply, length), "\x1bOk /x:2\r");
    // The text "/x:2" is the same on each link after the first, so this count is what proves that
    // a third link answered.
    EXPECT_EQ (peer.accepted, 3);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// All three endings return -1 to the caller, but each has a log line of its own, and after the
// next tick the pool holds no link in any of them.
TEST_F (XTCPVarnelClientTest, AnExchangeWithoutItsReplySaysWhatEndedIt)
{
    using namespace XTCPVarnelClientTestDetail;

    // The unit takes the request and then stays silent, closes its end, or holds its answer
    // while the program lets the unit's link go.
    enum class End { silent, unitCloses, releasedHere };
    // line is a format; its %d takes the peer's port, which is not known until the peer runs.
    struct Case { const char* name; End end; const char* line; };
    const Case cases[] = {
        { "silent",        End::silent,       "No reply from 8@127.0.0.1:%d within 400 ms. Closing connection" },
        { "unit closes",   End::unitCloses,   "The unit ended the link to 8@127.0.0.1:%d before a reply. Closing connection" },
        { "released here", End::releasedHere, "The link to 8@127.0.0.1:%d was released before a reply" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::atomic<bool> requested { false };
        TestTCPPeer peer ([&] (int fd)
        {
            NetTestPeer::receiveSome (fd, 2000);
            requested = true;

            if (c.end == End::unitCloses)
                ::shutdown (fd, SHUT_RDWR);
            else
                NetTestPeer::closedWithin (fd, 5000);
        });

        XTCPVarnelClient pool;
        // Where an event ends the exchange the wait is 20 s, so returning within the 5 s checked
        // below shows that the event woke it and not the timeout. For the silent unit the timeout
        // itself is the ending, after 400 ms.
        pool.replyTimeoutMs = c.end == End::silent ? 400 : 20000;
        pool.XstartClient (nullptr, 0, false);
        const std::string request = "\x1bSet /Dev/Mute:1\r";
        const auto started = juce::Time::getMillisecondCounter();

        auto exchange = std::async (std::launch::async, [&]
        {
            juce::MemoryBlock reply;
            unsigned int length = 0;
            return pool.XsendMessageAndGetReply (8, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length);
        });

        if (c.end == End::releasedHere)
        {
            // A release that came earlier might find no link yet; the exchange would then open one
            // afterwards and sit out its 20 s.
            ASSERT_TRUE (waitUntil ([&] { return requested.load(); }));
            pool.XreleaseConnection (8, "127.0.0.1", peer.port);
        }

        EXPECT_EQ (exchange.get(), -1);
        // Both values are unsigned 32-bit counts, so the difference stays right even when the
        // counter wraps between them.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u) << "the exchange sat out its wait";
        EXPECT_EQ (logCount (juce::String::formatted (c.line, peer.port)), 1) << logText();
        pool.XtimerCallback();
        EXPECT_EQ (pool.XgetConnectionCount(), 0) << "the link is gone, not kept for the next request";

        pool.XmarkAllConnectionsInactive();
        pool.XstopClient();
    }
}

// Replacing a link must not end what is under way on it. The write reaches the unit on link 1, the
// link is replaced, the read is answered on link 2, and 300 ms after the read arrived the write
// gets its answer on link 1.
TEST_F (XTCPVarnelClientTest, AReplacedLinkKeepsTheExchangeUnderwayWhileTheNextRequestGoesOnANewOne)
{
    using namespace XTCPVarnelClientTestDetail;

    // Over a slow link the unit's answer to a write is still on its way when another caller,
    // doubting the link (a reader that got a bare "Ok"), has the unit's next request go on a new
    // link: the unit answers the write only 300 ms after that request reached it.
    std::atomic<bool> nextRequestArrived { false };
    Unit unit ([&] (const std::string& request, int)
    {
        // rfind with position 0 can match nowhere but at the start, so comparing with 0 is a
        // prefix test.
        if (request.rfind ("\x1bSetStr", 0) == 0)
        {
            // Blocks the thread that serves link 1 until the read shows up on another link. A read
            // queued on link 1 could not arrive until this wait of up to 10 s ran out.
            waitUntil ([&] { return nextRequestArrived.load(); }, 10000);
            juce::Thread::sleep (300);
            return std::string ("\x1bOk \r");
        }

        nextRequestArrived = true;
        return "\x1bOk " + request.substr (5);
    });

    XTCPVarnelClient pool;
    pool.XstartClient (nullptr, 0, false);
    // The write contains a zero byte, at which a string built from the plain literal would end
    // after 27 bytes. The count 29 is those 27, the zero and the carriage return.
    const std::string write ("\x1bSetStr /Dev/ProjectID:site\0\r", 29), read = "\x1bGet /Dev/Name:0\r";

    auto written = std::async (std::launch::async, [&]
    {
        juce::MemoryBlock reply;
        unsigned int length = 0;
        const int result = pool.XsendMessageAndGetReply (9, "127.0.0.1", unit.peer.port, false, write.data(), (unsigned int) write.size(), reply, length);
        return result > 0 ? replyText (reply, length) : std::string ("no reply");
    });

    // The write has to be on link 1 before that link is replaced. Otherwise it might go out on the
    // new link and there would be no exchange underway to keep.
    ASSERT_TRUE (waitUntil ([&] { return unit.received().size() == 1; }));
    pool.XreplaceConnection (9, "127.0.0.1", unit.peer.port);

    juce::MemoryBlock reply;
    unsigned int length = 0;
    EXPECT_GT (pool.XsendMessageAndGetReply (9, "127.0.0.1", unit.peer.port, false, read.data(), (unsigned int) read.size(), reply, length), 0);
    EXPECT_EQ (replyText (reply, length), "\x1bOk /Dev/Name:0\r");
    EXPECT_EQ (unit.peer.accepted, 2) << "the read went on a new link";

    // get() has to come before the tick below: while the write is still waiting for its answer,
    // the old link is in use and the count of 1 could not be relied on.
    EXPECT_EQ (written.get(), "\x1bOk \r") << "the write's own link was ended under it\n" << logText();

    // The old link is retired once its exchange has given it back.
    pool.XtimerCallback();
    EXPECT_EQ (pool.XgetConnectionCount(), 1);
    // One more exchange with the accepted count still at 2 shows that the tick removed the old
    // link and kept the new one.
    EXPECT_GT (pool.XsendMessageAndGetReply (9, "127.0.0.1", unit.peer.port, false, read.data(), (unsigned int) read.size(), reply, length), 0);
    EXPECT_EQ (unit.peer.accepted, 2);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// Six reads of 400 ms keep the link busy for about 2.4 s, so a write that had to wait for the
// whole series would exceed its 1000 ms. Going right after the read under way costs it about 400
// ms at most.
TEST_F (XTCPVarnelClientTest, AValueExchangeTakesItsTurnBetweenAnotherCallersExchanges)
{
    using namespace XTCPVarnelClientTestDetail;

    // Another caller (a unit's full read) sends request after request, each answered in 400 ms;
    // value writes asked meanwhile (a dial turned), each with a wait of a second, go in the order
    // they asked once the read under way is answered, not whenever they find the link free.
    Unit unit ([] (const std::string& request, int)
    {
        if (request.rfind ("\x1bGet", 0) == 0)
        {
            juce::Thread::sleep (400);
            return "\x1bOk " + request.substr (5);
        }

        return std::string ("\x1bOk \r");
    });

    XTCPVarnelClient pool;
    pool.XstartClient (nullptr, 0, false);
    constexpr int reads = 6, writes = 4;

    auto fullRead = std::async (std::launch::async, [&]
    {
        int answered = 0;

        for (int i = 0; i < reads; ++i)
        {
            const std::string request = "\x1bGet /a:" + std::to_string (i) + "\r";
            juce::MemoryBlock reply;
            unsigned int length = 0;
            answered += pool.XsendMessageAndGetReply (2, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length) > 0;
        }

        return answered;
    });

    // The writes must ask while the first read is being answered, so that they find the link
    // taken.
    ASSERT_TRUE (waitUntil ([&] { return unit.received().size() == 1; }));
    std::vector<std::future<juce::uint32>> written;

    for (int i = 0; i < writes; ++i)
        written.push_back (std::async (std::launch::async, [&, i]
        {
            const std::string write = "\x1bSet /b:" + std::to_string (i) + "\r";
            juce::MemoryBlock reply;
            unsigned int length = 0;
            const auto asked = juce::Time::getMillisecondCounter();
            const bool answered = pool.XsendMessageAndGetReplyWaiting (2, "127.0.0.1", unit.peer.port, false, write.data(), (unsigned int) write.size(),
                                                                      reply, length, 1000) > 0;
            // 0xffffffff marks a write without an answer. It lies above the limit of 1000, so one
            // comparison catches both a failed write and a late one.
            return answered ? juce::Time::getMillisecondCounter() - asked : 0xffffffffu;
        }));

    for (auto& w : written)
        EXPECT_LT (w.get(), 1000u) << logText();

    // The writes' turns must not cost the other caller a reply: all six reads are still answered.
    EXPECT_EQ (fullRead.get(), reads);
    const auto requests = unit.received();
    // Searching from the back makes rend() - lastWrite the last write's place counted from 1. For
    // one read, four writes and then more reads it is 5; the bound 1 + 4 + 1 = 6 leaves room for
    // one further read. The order among the writes is left open, since their threads start in no
    // fixed order.
    const auto lastWrite = std::find_if (requests.rbegin(), requests.rend(), [] (const std::string& r) { return r.rfind ("\x1bSet", 0) == 0; });
    EXPECT_LE (requests.rend() - lastWrite, 1 + writes + 1) << "the writes waited behind more than the read under way when they asked";

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// Bytes that arrive must not by themselves keep an exchange alive without end. The first two kinds
// have a fixed limit, while a transfer's limit grows with what it has received, so a steady reply
// may take longer than the base wait and a trickle may not.
TEST_F (XTCPVarnelClientTest, APeerThatTricklesBytesEndsAnExchangeByItsLimitWhileATransferThatKeepsComingIsRead)
{
    using namespace XTCPVarnelClientTestDetail;

    // After the request the peer sends what the case says every 200 ms, for 12 s at most: blanks
    // that never make a frame, or a frame begun and then one byte at a time; a transfer's reply
    // at 400 bytes a second in 100 ms pieces takes 3 s, three times the limit of 1 s.
    enum class Kind { value, timeLimited, transfer };
    struct Case { const char* name; Kind kind; std::string head; std::string piece; int pieceMs; int pieces; bool answered; };
    const Case cases[] = {
        { "value exchange, blanks",           Kind::value,       "",            " ",                                  200, 60, false },
        { "value exchange, a frame trickled", Kind::value,       "\x1bOk /a:", "1",                                  200, 60, false },
        { "time limit, blanks",               Kind::timeLimited, "",            "\n",                                 200, 60, false },
        { "time limit, a frame trickled",     Kind::timeLimited, "\x1bOk /a:", "1",                                  200, 60, false },
        { "transfer, blanks",                 Kind::transfer,    "",            " ",                                  200, 60, false },
        { "transfer, a frame trickled",       Kind::transfer,    "\x1bOk /a:", "1",                                  200, 60, false },
        { "transfer, a frame that keeps coming", Kind::transfer, "\x1bOk /a:", std::string (40, '7'),               100, 30, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::atomic<bool> done { false };
        TestTCPPeer peer ([&] (int fd)
        {
            NetTestPeer::receiveSome (fd, 2000);
            NetTestPeer::sendAll (fd, c.head);

            // done stops the trickle once the exchange has returned; without it the peer would go
            // on for the rest of its 12 s.
            for (int i = 0; i < c.pieces && ! done; ++i)
            {
                juce::Thread::sleep (c.pieceMs);
                NetTestPeer::sendAll (fd, c.piece);
            }

            // Completes the frame in the one case that is answered. In the others the exchange is
            // expected to be over by now.
            NetTestPeer::sendAll (fd, "\r");
            NetTestPeer::closedWithin (fd, 2000);
        });

        XTCPVarnelClient pool;
        pool.replyTimeoutMs = 1000;
        // At 100 bytes a second a piece of 40 bytes earns 400 ms and comes every 100 ms, so the
        // steady transfer stays ahead of its limit. One byte every 200 ms earns 10 ms and falls
        // behind, which ends the exchange soon after the first second.
        pool.transferFloorBytesPerSecond = 100;
        pool.XstartClient (nullptr, 0, false);
        const std::string request = "\x1bGet /a:0\r";
        juce::MemoryBlock reply;
        unsigned int length = 0;
        const auto started = juce::Time::getMillisecondCounter();
        int result = -1;

        // The limit comes from three places: the wait of 1000 ms given to the Waiting call, the
        // trailing argument of 2000 ms, or, with neither, the two settings made on the pool above.
        if (c.kind == Kind::value)
            result = pool.XsendMessageAndGetReplyWaiting (3, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length, 1000);
        else if (c.kind == Kind::timeLimited)
            result = pool.XsendMessageAndGetReply (3, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length, 2000);
        else
            result = pool.XsendMessageAndGetReply (3, "127.0.0.1", peer.port, false, request.data(), (unsigned int) request.size(), reply, length);

        // Taken before done is set, so that the peer's winding down is not measured.
        const auto tookMs = juce::Time::getMillisecondCounter() - started;
        done = true;
        std::printf ("[ trickle ] %s: %s after %u ms\n", c.name, result > 0 ? "answered" : "failed", tookMs);

        if (c.answered)
        {
            EXPECT_GT (result, 0);
            // The 8 are the seven bytes of "\x1bOk /a:" and the carriage return. With 30 pieces of
            // 40 digits the length is 8 + 1200 = 1208.
            EXPECT_EQ (length, 8u + 40u * (unsigned) c.pieces) << "the whole reply";
            // The peer sleeps 30 times 100 ms, so a whole reply takes about 3 s. Passing 2500 ms
            // shows that the exchange outlived its base wait of 1000 ms.
            EXPECT_GE (tookMs, 2500u);
        }
        else
        {
            EXPECT_EQ (result, -1);
            // The limit (a second, two under the time limit; a transfer's trickle earns 10 ms a
            // byte), and a little for a loaded machine.
            EXPECT_LT (tookMs, c.kind == Kind::timeLimited ? 3000u : 2000u) << "the trickle held the exchange";
            // The lower bound makes sure that the limit ended the exchange and not some early
            // failure, such as a link that could not be made.
            EXPECT_GE (tookMs, c.kind == Kind::timeLimited ? 1900u : 900u);
        }

        pool.XmarkAllConnectionsInactive();
        pool.XstopClient();
    }
}

// A stray frame can wait in two places: among bytes the pool read together with the reply, or in
// the socket's buffer. In neither may the next request take it as its answer, since a bare "Ok"
// would turn the unit's refusal of the write into a success.
TEST_F (XTCPVarnelClientTest, StrayBytesBeforeARequestNeverAnswerIt)
{
    using namespace XTCPVarnelClientTestDetail;

    // A read whose answer is followed by a stray "Ok" (in the same write, or a little later, so
    // that it waits on the socket); the write after it is refused by the unit. The refusal must
    // be what the write gets, on a link that starts in step.
    struct Case { const char* name; int strayDelayMs; };
    // A negative delay puts the stray into the answer's own write; 60 has it sent 60 ms after the
    // answer.
    const Case cases[] = { { "held behind the reply", -1 }, { "ready on the socket", 60 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::string stray = "\x1bOk \r";
        // Lets the stray out once, so the link that replaces the first one gets none.
        std::atomic<bool> strayOnce { true };
        Unit unit ([&] (const std::string& request, int)
        {
            if (request.rfind ("\x1bSet ", 0) == 0)
                return std::string ("\x1b" "Error /Int/Error:1\r");

            // In one write with the answer, so that both come in one read.
            return "\x1bOk /a:1\r" + (c.strayDelayMs < 0 && strayOnce.exchange (false) ? stray : std::string());
        },
        [&] (int fd)
        {
            // With a positive delay the rule's && stops at the sign check and does not use up
            // strayOnce, so the flag is still true here after the first answer.
            if (c.strayDelayMs > 0 && strayOnce.exchange (false))
            {
                juce::Thread::sleep (c.strayDelayMs);
                NetTestPeer::sendAll (fd, stray);
            }
        });

        XTCPVarnelClient pool;
        pool.XstartClient (nullptr, 0, false);
        juce::MemoryBlock reply;
        unsigned int length = 0;
        const std::string read = "\x1bGet /a:\r", write = "\x1bSet /a:5\r";

        ASSERT_GT (pool.XsendMessageAndGetReply (4, "127.0.0.1", unit.peer.port, false, read.data(), (unsigned int) read.size(), reply, length), 0);
        EXPECT_EQ (replyText (reply, length), "\x1bOk /a:1\r");

        // Waits 180 ms for a stray due after 60 ms, so that it lies on the socket before the write
        // goes out. One that arrived after the write could not be told from the write's own
        // answer.
        if (c.strayDelayMs > 0)
            juce::Thread::sleep (c.strayDelayMs * 3); // the stray is on its way, not yet read by anyone

        ASSERT_GT (pool.XsendMessageAndGetReply (4, "127.0.0.1", unit.peer.port, false, write.data(), (unsigned int) write.size(), reply, length), 0);
        EXPECT_EQ (replyText (reply, length), "\x1b" "Error /Int/Error:1\r");
        // The stray is 5 bytes: ESC, "O", "k", the blank and the carriage return.
        EXPECT_EQ (logCount ("Dropped 5 stray bytes from 4@127.0.0.1:" + juce::String (unit.peer.port)), 1);
        EXPECT_EQ (unit.peer.accepted, 2) << "the link out of step is replaced";

        const auto requests = unit.received();
        // received() covers both links, so a write sent on the old link and repeated on the new
        // one would count as 2.
        EXPECT_EQ (std::count (requests.begin(), requests.end(), write), 1) << "the write went out once, on the new link";

        pool.XmarkAllConnectionsInactive();
        pool.XstopClient();
    }
}

// In these rows a write is answered by a bare "Ok" or an "Error"; a read by an "Error", a bare
// "Ok" or an "Ok" that names an asked target in any segment; a keep-alive by "KeepAlive" or
// "Error". Names are compared whole, so /ab does not answer /a, and an ID such as <12> ahead of
// the target is passed over.
TEST_F (XTCPVarnelClientTest, WhichFramesAnswerWhichRequests)
{
    using namespace std::string_literals;
    // std::string together with the s suffix keeps the zero bytes inside a frame; a plain const
    // char* would be cut at the first one.
    struct Case { std::string request, reply; bool answers; };
    const Case cases[] = {
        { "\x1bSet /a:1\r"s,                        "\x1bOk \r"s,                           true },
        { "\x1bSet /a:1\r"s,                        "\x1b" "Error /Int/Error:1\r"s,         true },
        { "\x1bSet /a:1\r"s,                        "\x1bOk /a:1\r"s,                       false }, // a read's answer
        { "\x1bSetStr /a:x\0\r"s,                  "\x1bOk \r"s,                           true },
        { "\x1bSet /a:1\r"s,                        "\x1bKeepAlive /Sys/Status:0\r"s,       false },
        { "\x1bGet /a:\r"s,                         "\x1bOk /a:7\r"s,                       true },
        { "\x1bGet /a:\r"s,                         "\x1bOk <12>/a:7\r"s,                   true },
        { "\x1bGet /a:\r"s,                         "\x1bOk /b:7\r"s,                       false },
        { "\x1bGet /a:\r"s,                         "\x1bOk /ab:7\r"s,                      false },
        { "\x1bGet /a:\r"s,                         "\x1bOk \r"s,                           true },  // the unit holds none of it
        { "\x1bGet /a:\r"s,                         "\x1bOk /b:1;/a:7\r"s,                  true },  // not first, still the one asked
        { "\x1bGet /a:\r"s,                         "\x1bOk /b:1;/c:7\r"s,                  false },
        { "\x1bGet /a:\r"s,                         "\x1b" "Error /Int/Error:4\r"s,         true },
        { "\x1bGetStr /a:0\0;/b:0\0\r"s,          "\x1bOk /b:x\0\r"s,                    true },
        { "\x1bGetStr /a:0\0;/b:0\0\r"s,          "\x1bOk /c:x\0\r"s,                    false },
        { "\x1bGetStr /a:0\0\r"s,                   "\x1bOk \r"s,                           true },
        { "\x1bGetStr /a:0\0\r"s,                   "\x1bOk /c:x\0;/a:y\0\r"s,           true },
        { "\x1bSetStr /a:x\0\r"s,                   "\x1bOk /a:x\0\r"s,                   false }, // a write asks for no value
        { "\x1bKeepAlive \r"s,                      "\x1bKeepAlive /Sys/Status:0\r"s,       true },
        { "\x1bKeepAlive \r"s,                      "\x1bOk \r"s,                           false },
        { "\x1bKeepAlive \r"s,                      "\x1b" "Error \r"s,                     true },
        { "\x1b" "Download /Dev/Netlist:\r"s,       "\x1bOk /Dev/Netlist:xyz\r"s,           true },
        { "\x1b" "Download /Dev/Netlist:\r"s,       "\x1bKeepAlive \r"s,                    false },
        { "\x1bUpload /Dev/Netlist:abc\r"s,         "\x1b\x07q9\r"s,                       false }, // no command word
        { "\x1b" "DevInfo /Int/SrcMac:x\0\r"s,     "\x1b" "DevInfo /Sys/Ip:1.2.3.4\0\r"s, true },  // read by the service
    };

    for (const auto& c : cases)
        EXPECT_EQ (XTCPVarnelClient::XanswersRequest (reinterpret_cast<const unsigned char*> (c.request.data()), (unsigned int) c.request.size(),
                                                      reinterpret_cast<const unsigned char*> (c.reply.data()), (unsigned int) c.reply.size()),
                   c.answers)
            << c.request << " / " << c.reply;
}

// An error reply with number 10 makes the pool wait busyRetryDelayMs and send the same request
// again, so the caller sees nothing but the second answer. The second half checks which frames
// count as such a reply.
TEST_F (XTCPVarnelClientTest, BusyUnitIsAskedAgainAfterThePause)
{
    using namespace XTCPVarnelClientTestDetail;
    Unit unit ([] (const std::string&, int index)
    {
        // index counts per link, so a retry on a new link would get 0 and the busy error again. A
        // good reply with two recorded requests therefore shows that the retry went over the same
        // link.
        return index == 0 ? std::string ("\x1b" "Error /Int/Error:10\r") : std::string ("\x1bOk /Dev/Mute:1\r");
    });

    XTCPVarnelClient pool;
    pool.busyRetryDelayMs = 150;
    pool.XstartClient (nullptr, 0, false);
    juce::MemoryBlock reply;
    unsigned int length = 0;
    const std::string request = "\x1bGet /Dev/Mute:0\r";

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_GT (pool.XsendMessageAndGetReply (3, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    // The clock starts before the first send, so the time holds the pause of 150 ms and both round
    // trips. Without the pause, loopback would answer far sooner.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 150u);
    EXPECT_EQ (replyText (reply, length), "\x1bOk /Dev/Mute:1\r");
    EXPECT_EQ (unit.received().size(), 2u);
    EXPECT_EQ (logCount ("XTCPVarnelClient->XsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:127.0.0.1:"
                         + juce::String (unit.peer.port)), 1);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();

    struct Case { const char* frame; bool busy; };
    // The value must be exactly 10, so 1, 100 and an empty value are not busy, while a semicolon
    // may end it. The frame must begin with ESC, the command must be Error and the target
    // /Int/Error. A short ID is skipped when the target follows its bracket directly; one with a
    // slash inside is not.
    const Case cases[] = {
        { "\x1b" "Error /Int/Error:10\r", true },
        { "\x1b" "Error <7> /Int/Error:10;/Dev/Mute:1\r", false }, // a blank after the ID is not a segment start
        { "\x1b" "Error <7>/Int/Error:10;/Dev/Mute:1\r", true },
        { "\x1b" "Error /Int/Error:1\r", false },
        { "\x1b" "Error /Int/Error:100\r", false },
        { "\x1b" "Error /Int/Error:\r", false },
        { "\x1b" "Error /Dev/Error:10\r", false },
        { "\x1bOk /Int/Error:10\r", false },
        { "\x1b" "Error <a/b>/Int/Error:10\r", false },
        { "Error /Int/Error:10\r", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XTCPVarnelClient::XisBusyReply (reinterpret_cast<const unsigned char*> (c.frame), (unsigned int) std::strlen (c.frame)), c.busy)
            << c.frame;

    // strlen would stop at the zero byte and report 20, so the full length of 23 is given. The
    // value ends at the zero, which makes it 10 in spite of the "x" behind it.
    const std::string withZero ("\x1b" "Error /Int/Error:10\0x\r", 23);
    EXPECT_TRUE (XTCPVarnelClient::XisBusyReply (reinterpret_cast<const unsigned char*> (withZero.data()), (unsigned int) withZero.size()));
}

// Passing true to XstartClient makes links whose incoming frames go to the listeners and not to a
// waiting caller, so an exchange on such a link is refused before anything is sent.
TEST_F (XTCPVarnelClientTest, UpdateConnectionRelaysPushesAndRefusesExchanges)
{
    using namespace XTCPVarnelClientTestDetail;
    // Two frames in one write: on the update connection each is handed on by a call of its own.
    Unit unit ([] (const std::string& request, int)
    {
        return request.find ("Subscribe") != std::string::npos ? std::string ("\x1bOk \r\x1bUpdate /CTL/a/1/0/0/0/1:5\r") : std::string ("\x1bOk \r");
    });

    PushRecorder service;
    XTCPVarnelClient pool;
    pool.XaddVarnelMessageListener (&service);
    const std::string keepAlive = "\x1bKeepAlive \r";
    pool.XstartClient (keepAlive.data(), (unsigned int) keepAlive.size(), true);

    const std::string subscribe = "\x1bSubscribe /CTL/a/1/0/0/0/1:0\r";
    // The result true means that the link is there, not that the message went out: the second call
    // returns it as well, yet the unit records the subscription once.
    EXPECT_TRUE (pool.XsendStartupMessage (77, "127.0.0.1", unit.peer.port, subscribe.data(), (unsigned int) subscribe.size()));
    EXPECT_TRUE (pool.XsendStartupMessage (77, "127.0.0.1", unit.peer.port, subscribe.data(), (unsigned int) subscribe.size()))
        << "an existing connection sends nothing";

    const auto prefix = "77@127.0.0.1:" + std::to_string (unit.peer.port) + " ";
    // Three frames are due: "Ok" and "Update" for the subscription and "Ok" for the keep-alive.
    // Once all three are in, the unit has recorded both requests, so the counts below do not race
    // with it.
    ASSERT_TRUE (waitUntil ([&] { return service.snapshot().size() >= 3; }));
    const auto frames = service.snapshot();
    EXPECT_NE (std::find (frames.begin(), frames.end(), prefix + "\x1bUpdate /CTL/a/1/0/0/0/1:5\r"), frames.end());

    const auto requests = unit.received();
    EXPECT_EQ (std::count (requests.begin(), requests.end(), subscribe), 1);
    EXPECT_EQ (std::count (requests.begin(), requests.end(), keepAlive), 1) << "the keep-alive goes out when the thread starts";

    juce::MemoryBlock reply;
    unsigned int length = 0;
    EXPECT_EQ (pool.XsendMessageAndGetReply (77, "127.0.0.1", unit.peer.port, false, subscribe.data(), (unsigned int) subscribe.size(), reply, length), -1);
    EXPECT_EQ (logCount ("XTCPVarnelClientConnection->XsendMessageAndGetReply: Trying to send message and get reply on an async connection. This operation is NOT supported. Abort send!"), 1);
    // The refused exchange leaves the update connection in place.
    EXPECT_EQ (pool.XgetConnectionCount(), 1);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// A pause inside a pushed frame must not end it: the head has to be kept until the carriage return
// arrives.
TEST_F (XTCPVarnelClientTest, AFramePushedInTwoPartsWithAPauseBetweenArrivesWhole)
{
    using namespace XTCPVarnelClientTestDetail;
    // A resend on a lossy link: the frame's tail comes 300 ms after its head.
    std::atomic<bool> subscribed { false };
    Unit unit ([&] (const std::string& request, int)
    {
        if (request.find ("Subscribe") == std::string::npos)
            return std::string ("\x1bOk \r");

        // The answer and the callback after it run one behind the other on the link's thread. The
        // flag is therefore picked up right after the head is sent, and no keep-alive answer can
        // fall between head and tail.
        subscribed = true;
        return std::string ("\x1bOk \r\x1bUpdate /CTL/a/1/0");
    },
    [&] (int fd)
    {
        // exchange clears the flag, so the answer to a later keep-alive does not send the tail
        // again.
        if (subscribed.exchange (false))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            NetTestPeer::sendAll (fd, "/0/0/1:5\r");
        }
    });

    PushRecorder service;
    XTCPVarnelClient pool;
    pool.XaddVarnelMessageListener (&service);
    const std::string keepAlive = "\x1bKeepAlive \r";
    pool.XstartClient (keepAlive.data(), (unsigned int) keepAlive.size(), true);

    const std::string subscribe = "\x1bSubscribe /CTL/a/1/0/0/0/1:0\r";
    EXPECT_TRUE (pool.XsendStartupMessage (77, "127.0.0.1", unit.peer.port, subscribe.data(), (unsigned int) subscribe.size()));

    const auto prefix = "77@127.0.0.1:" + std::to_string (unit.peer.port) + " ";
    // The head's "/CTL/a/1/0" joined with the tail's "/0/0/1:5\r". A frame cut at the pause would
    // not give this string in any one call.
    const auto whole = prefix + "\x1bUpdate /CTL/a/1/0/0/0/1:5\r";
    const auto arrived = [&]
    {
        const auto frames = service.snapshot();
        return std::find (frames.begin(), frames.end(), whole) != frames.end();
    };
    EXPECT_TRUE (waitUntil (arrived)) << "the pushed frame was cut at the pause";

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// A control connection also hands the replies to its own keep-alives to the listeners. It must not
// hold its lock during that call, or a listener that waits for another request on the same link
// would block it.
TEST_F (XTCPVarnelClientTest, ControlConnectionKeepAliveRepliesReachTheListenersFreeToUseThePool)
{
    using namespace XTCPVarnelClientTestDetail;
    Unit unit ([] (const std::string& request, int)
    {
        return request.rfind ("\x1bKeepAlive", 0) == 0 ? std::string ("\x1bKeepAlive /Sys/Status:0\r") : "\x1bOk " + request.substr (5);
    });

    PushRecorder service;
    XTCPVarnelClient pool;
    // Made after the pool because it refers to it, and so destroyed before it. The client is
    // stopped at the end of the test, while the listener still exists.
    PoolUsingListener poolUser (pool);
    pool.XaddVarnelMessageListener (&poolUser);
    pool.XaddVarnelMessageListener (&service);
    const std::string keepAlive = "\x1bKeepAlive \r";
    pool.XstartClient (keepAlive.data(), (unsigned int) keepAlive.size(), false);

    // Opening the connection starts its thread, whose first keep-alive reply reaches the listeners.
    const std::string request = "\x1bGet /a:0\r";
    juce::MemoryBlock reply;
    unsigned int length = 0;
    EXPECT_GT (pool.XsendMessageAndGetReply (5, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    // Allows 10 s because the listener may spend up to 3 s inside its call. The size of exactly 1
    // also shows that answers to the Get requests go to their callers and not to the listeners.
    ASSERT_TRUE (waitUntil ([&] { return service.snapshot().size() == 1 && poolUser.handled; }, 10000));
    EXPECT_EQ (service.snapshot()[0], "5@127.0.0.1:" + std::to_string (unit.peer.port) + " \x1bKeepAlive /Sys/Status:0\r");

    EXPECT_TRUE (poolUser.otherRequest.get());
    EXPECT_TRUE (poolUser.connectionListed);
    EXPECT_TRUE (poolUser.answeredDuringTheCall) << "the connection held its lock while it handed the reply on";
    // One accepted link proves that the nested request used the connection that was just handing
    // over the frame. On a second link it would have been answered even with the first one's lock
    // held.
    EXPECT_EQ (unit.peer.accepted, 1);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// Covers requests that cannot be served: a port where nothing listens, a port of 0, and a reply
// that grows past the largest frame. Each has to fail with -1 or false and its own log line.
TEST_F (XTCPVarnelClientTest, RefusedUnitAndOversizeFrames)
{
    using namespace XTCPVarnelClientTestDetail;
    const int closed = NetTestPeer::closedPort();
    XTCPVarnelClient pool;
    pool.XstartClient (nullptr, 0, false);
    juce::MemoryBlock reply;
    // Starts at 5, so the check for 0 shows that a failed exchange resets the length.
    unsigned int length = 5;
    const std::string request = "\x1bGet /a:0\r";

    EXPECT_EQ (pool.XsendMessageAndGetReply (1, "127.0.0.1", closed, false, request.data(), (unsigned int) request.size(), reply, length), -1);
    EXPECT_EQ (length, 0u);
    EXPECT_FALSE (pool.XcheckTCPConnectionExists (1, "127.0.0.1", closed));
    EXPECT_FALSE (pool.XsendMessage (1, "127.0.0.1", closed, false, request.data(), (unsigned int) request.size()));
    // The exchange and the plain send both fail, yet the line is logged once.
    EXPECT_EQ (logCount ("Cannot form connection to remore host 127.0.0.1:" + juce::String (closed)), 1);

    // A unit whose port is not known yet (0) is sent nothing, by any of the ways.
    bool made = true;
    EXPECT_EQ (pool.XsendMessageAndGetReply (3, "127.0.0.1", 0, false, request.data(), (unsigned int) request.size(), reply, length), -1);
    EXPECT_FALSE (pool.XsendMessage (3, "127.0.0.1", 0, false, request.data(), (unsigned int) request.size()));
    // made starts as true, so the false checked next must have been written by this call.
    EXPECT_FALSE (pool.XsendStartupMessage (3, "127.0.0.1", 0, request.data(), (unsigned int) request.size(), &made));
    EXPECT_FALSE (made);
    // One line for each of the three calls above. The count of 0 after it shows that none of them
    // got as far as a failed connect.
    EXPECT_EQ (logCount ("No port for 3@127.0.0.1 (0). Nothing sent"), 3);
    EXPECT_EQ (logCount ("Cannot form connection to remore host 127.0.0.1:0"), 0);

    TestTCPPeer flooding ([] (int fd)
    {
        NetTestPeer::receiveSome (fd, 2000);
        // There is no carriage return, so the frame has no end. The pool has to give up by size,
        // because otherwise it would gather bytes for as long as the peer sends them.
        NetTestPeer::sendAll (fd, "\x1b" + std::string (XTCPVarnelClientConnection::C_maximumFrameSize + 100, 'f'));
        NetTestPeer::closedWithin (fd, 5000);
    });

    EXPECT_EQ (pool.XsendMessageAndGetReply (2, "127.0.0.1", flooding.port, false, request.data(), (unsigned int) request.size(), reply, length), -1);
    // 4194304 is 4 * 1024 * 1024. The number is written out in this text, so a change of the
    // maximum needs a change here.
    EXPECT_EQ (logCount ("exceeds the maximum of 4194304 bytes. Closing connection"), 1);

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}

// Unlike in the first test, no tick runs between release and request. For a while two links to the
// same device, address and port can exist, and the request must not pick the released one.
TEST_F (XTCPVarnelClientTest, ARequestRightAfterItsUnitsLinkWasReleasedGoesOnANewLink)
{
    using namespace XTCPVarnelClientTestDetail;

    // A unit offline for a moment has its links released; the one that comes back is asked
    // before the next tick retires the released link (a load begun then failed at its first
    // step, "Failed to get connection").
    Unit unit ([] (const std::string& request, int) { return "\x1bOk " + request.substr (5); });
    XTCPVarnelClient pool;
    pool.XstartClient (nullptr, 0, false);
    const std::string request = "\x1bGet /Dev/Mute:0\r";
    juce::MemoryBlock reply;
    unsigned int length = 0;

    ASSERT_GT (pool.XsendMessageAndGetReply (10, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0);
    pool.XreleaseConnection (10, "127.0.0.1", unit.peer.port);

    EXPECT_GT (pool.XsendMessageAndGetReply (10, "127.0.0.1", unit.peer.port, false, request.data(), (unsigned int) request.size(), reply, length), 0)
        << logText();
    EXPECT_EQ (replyText (reply, length), "\x1bOk /Dev/Mute:0\r");
    EXPECT_TRUE (waitUntil ([&] { return unit.peer.accepted == 2; }));

    // The released link goes at the tick; the new one stays.
    pool.XtimerCallback();
    // The new link has the same device ID, address and port as the released one, so true here
    // means that the tick told them apart by their state.
    EXPECT_TRUE (pool.XcheckTCPConnectionExists (10, "127.0.0.1", unit.peer.port));

    pool.XmarkAllConnectionsInactive();
    pool.XstopClient();
}
