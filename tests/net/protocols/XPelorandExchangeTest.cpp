#include "net/protocols/PelorandServiceFixture.h"

#include "ids/XDSPQueltoParameterID.h"
#include "net/XTCPClient.h"
#include "support/TestStreamAcceptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace XPelorandExchangeTestDetail
{
    using namespace SimPelorandWire;

    double secondsOf (const std::function<void()>& run)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    XDSPQueltoParameterID parameter (juce::uint16 module, juce::uint8 channel, juce::uint8 number)
    {
        XDSPQueltoParameterID id;
        id.XsetModuleDefinitionName ("LEVEL");
        id.XsetDSPModType (4);
        id.XsetModulePermID (module);
        id.XsetDSPChannelID (channel);
        id.XsetDSPAuxID (0);
        id.XsetDSPParamID (number);
        return id;
    }

    Bytes encode (const Frame& f) { return SimPelorandWire::frame (f.transport, f.source, f.destination, f.payloadType, f.result, f.payload); }

    /** Sits between the PC and a unit on an address of its own: passes each request on and
        hands back first what `rewrite` makes of the unit's reply (a frame of the tests' own
        codec), then the reply itself. */
    class ReplyRewriter
    {
    public:
        using Rewrite = std::function<Bytes (Frame)>;

        ReplyRewriter (SimUnitNetwork& network, const SimPelorandUnit& unit, Rewrite change)
            : address (network.allocateAddress()), upstream (unit.address), port (network.pelorand.unitTCPPort), rewrite (std::move (change)),
              acceptor (options(), [this] (TestStream& stream) { serve (stream); })
        {
        }

        const std::string address;

    private:
        TestStreamAcceptor::Options options() const
        {
            TestStreamAcceptor::Options o;
            o.address = address;
            o.port = port;
            return o;
        }

        void serve (TestStream& stream)
        {
            const int unit = ::socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, upstream.c_str(), &to.sin_addr);

            if (::connect (unit, reinterpret_cast<sockaddr*> (&to), sizeof (to)) == 0)
            {
                char buffer[8192];

                for (int n; (n = stream.read (buffer, sizeof (buffer), 100)) >= 0;)
                {
                    if (n == 0 || ::send (unit, buffer, (size_t) n, MSG_NOSIGNAL) != n)
                        continue;

                    Bytes received;
                    Frame frame;

                    while (! takeFrame (received, frame))
                    {
                        pollfd ready { unit, POLLIN, 0 };

                        if (::poll (&ready, 1, 2000) != 1 || (n = (int) ::recv (unit, buffer, sizeof (buffer), 0)) <= 0)
                            break;

                        received.append (buffer, (size_t) n);
                    }

                    if (! frame.payload.empty())
                        stream.write (rewrite (frame) + encode (frame));
                }
            }

            ::close (unit);
        }

        const std::string upstream;
        const int port;
        Rewrite rewrite;
        TestStreamAcceptor acceptor;
    };
}


namespace XPelorandExchangeTestDetail
{

/** The Pelorand request/reply exchange against units that answer wrongly: each request gets its
    own reply or fails at once, and the channel is usable again straight after. The plan's reply
    budget is long, as in the program, so that a wait for it shows. */
class XPelorandExchangeTest : public PelorandServiceFixture
{
protected:
    void adjustPlan (SimUnitNetwork& n) override { n.pelorand.replyBudgetMs = 30000; }

    /** The netlist's or the schematic's size and hash as the unit reports them. */
    bool info (XDeviceID* record, bool schematic, SimPelorandUnit::Info& got)
    {
        juce::uint32 size = 0;
        juce::String hash;
        const bool ok = schematic ? service->XsendSchematicInfoRequest (record, size, hash) : service->XsendNetlistInfoRequest (record, size, hash);
        got = { size, hash.toStdString() };
        return ok;
    }

    bool netlistInfo (XDeviceID* record, SimPelorandUnit::Info& got) { return info (record, false, got); }

    bool readValue (XDeviceID* record, XDSPQueltoParameterID id, juce::int32& value)
    {
        XPelorandDSPReadMessage read;
        XPelorandDSPWriteMessage answer;
        read.XinitializeMessage();
        read.XgetPayload().XloadDSPParameter (id);
        answer.XinitializeMessage();
        XDSPQueltoParameterID answered;
        return service->xtcpSendCommandAndGetReply (record, read, answer) && answer.XreadDSPParameter (answered, value);
    }
};

TEST_F (XPelorandExchangeTest, EachRequestOfAUnitThatAnswersTwiceGetsItsOwnReply)
{
    auto& unit = addUnit (0x001C2A000901ull);
    auto record = recordOf (unit);
    unit.setInfo (SimPelorandUnit::Blob::netlist, { 4096, "11112222333344445555666677778888" });
    unit.setInfo (SimPelorandUnit::Blob::schematic, { 77, "aaaabbbbccccddddeeeeffff00001111" });
    unit.setDSPValue ("LEVEL", 3, 1, 0, 2, -42);
    unit.misbehave (SimMisbehaviour::twice);

    // Replies of the same size in turn: a surplus copy read as the next reply would carry the
    // netlist's figures into the schematic's, or the earlier value into the next read.
    for (int round = 0; round < 3; ++round)
    {
        SimPelorandUnit::Info got;
        ASSERT_TRUE (netlistInfo (record.get(), got)) << round;
        EXPECT_EQ (got.size, 4096u) << round;
        EXPECT_EQ (got.hash, "11112222333344445555666677778888") << round;

        ASSERT_TRUE (info (record.get(), true, got)) << round;
        EXPECT_EQ (got.size, 77u) << round;
        EXPECT_EQ (got.hash, "aaaabbbbccccddddeeeeffff00001111") << round;

        juce::int32 value = 0;
        ASSERT_TRUE (readValue (record.get(), parameter (3, 1, 2), value)) << round;
        EXPECT_EQ (value, -42) << round;
        ASSERT_TRUE (readValue (record.get(), parameter (3, 1, 3), value)) << round;
        EXPECT_EQ (value, 0) << round;
    }

    EXPECT_EQ (logCount ("Reply does not answer the request"), 0);
}

TEST_F (XPelorandExchangeTest, BytesThatAreNoReplyFailAtOnceAndTheNextRequestIsServed)
{
    auto& unit = addUnit (0x001C2A000902ull);
    auto record = recordOf (unit);
    unit.setInfo (SimPelorandUnit::Blob::netlist, { 512, "0123456789abcdef0123456789abcdef" });
    unit.setDSPValue ("LEVEL", 5, 0, 0, 1, 9);

    struct Case { SimMisbehaviour mode; bool dsp; };
    const Case cases[] = {
        { SimMisbehaviour::random, false },
        { SimMisbehaviour::oversized, false },
        { SimMisbehaviour::random, true },
        { SimMisbehaviour::oversized, true },
    };

    for (const auto& c : cases)
    {
        const auto label = std::to_string ((int) c.mode) + (c.dsp ? " dsp" : " cpu");
        const auto request = [&]
        {
            SimPelorandUnit::Info got;
            juce::int32 value = 0;
            return c.dsp ? readValue (record.get(), parameter (5, 0, 1), value) && value == 9
                         : netlistInfo (record.get(), got) && got.size == 512u;
        };

        unit.misbehave (c.mode);
        bool ok = true;
        EXPECT_LT (secondsOf ([&] { ok = request(); }), 1.0) << label;
        EXPECT_FALSE (ok) << label;

        // The next request finds a link in step at once, not a closed one waiting for the tick.
        unit.misbehave (SimMisbehaviour::none);
        EXPECT_LT (secondsOf ([&] { ok = request(); }), 1.0) << label;
        EXPECT_TRUE (ok) << label;
    }

    EXPECT_EQ (logCount ("Reply is no frame that fits the reply buffer"), 4);
    EXPECT_EQ (logCount ("Connective already inactive"), 0);
    EXPECT_GE (logCount ("(unit " + juce::String (unit.address) + ", "), 4);
}

TEST_F (XPelorandExchangeTest, DSPExchangesWithASilentUnitGiveUpAfterFiveSeconds)
{
    auto& unit = addUnit (0x001C2A000903ull);
    auto record = recordOf (unit);
    unit.misbehave (SimMisbehaviour::silent);

    const std::function<bool()> exchanges[] = {
        [&] { juce::int32 value = 0; return readValue (record.get(), parameter (1, 0, 1), value); },
        [&] { auto id = parameter (1, 0, 1); return writeValue (record.get(), id, 5); },
    };

    for (const auto& exchange : exchanges)
    {
        bool ok = true;
        const auto seconds = secondsOf ([&] { ok = exchange(); });
        EXPECT_FALSE (ok);
        EXPECT_GE (seconds, network->pelorand.valueReplyWaitMs / 1000.0 - 0.5);
        EXPECT_LT (seconds, network->pelorand.valueReplyWaitMs / 1000.0 + 2.0);
    }

    EXPECT_EQ (logCount ("Timeout on waiting for remote reply"), 2);
}

TEST_F (XPelorandExchangeTest, AFrameThatAnswersSomethingElseIsNotTakenForTheReply)
{
    auto& unit = addUnit (0x001C2A000904ull);
    unit.setInfo (SimPelorandUnit::Blob::netlist, { 512, "0123456789abcdef0123456789abcdef" });
    unit.setDSPValue ("LEVEL", 5, 0, 0, 1, 9);
    unit.setDSPValue ("LEVEL", 5, 0, 0, 2, 7);

    const auto cpuRequest = [this] (XDeviceID* record) { SimPelorandUnit::Info got; return netlistInfo (record, got) && got.size == 512u; };
    const auto dspRequest = [this] (XDeviceID* record) { juce::int32 v = 0; return readValue (record, parameter (5, 0, 1), v) && v == 9; };

    // Each frame comes just before the real reply; taken for it, it would answer the request
    // wrongly (or be refused, failing a request whose reply came).
    struct Case { const char* what; std::function<bool (XDeviceID*)> request; ReplyRewriter::Rewrite before; };
    const Case cases[] = {
        { "nothing", cpuRequest, [] (Frame) { return Bytes(); } },
        { "another unit", cpuRequest, [] (Frame f) { f.source ^= 1; return encode (f); } },
        { "another command", cpuRequest, [] (Frame f) { f.payload.replace (0, 2, u16 (0x8019)); f.payload.replace (6, 4, u32 (77)); return encode (f); } },
        { "a request, not a reply", cpuRequest, [] (Frame f) { f.payload.replace (0, 2, u16 (0x0011)); return encode (f); } },
        { "a larger reply", cpuRequest, [] (Frame f) { f.payload.replace (0, 2, u16 (0x802B)); f.payload.resize (3000, '\0'); return encode (f); } },
        { "dsp from another unit", dspRequest, [] (Frame f) { f.source ^= 0x100; return encode (f); } },
        { "another module", dspRequest, [] (Frame f) { f.payload[10] = (char) (f.payload[10] ^ 1); return encode (f); } },
        { "another channel", dspRequest, [] (Frame f) { f.payload[11] = (char) (f.payload[11] ^ 1); return encode (f); } },
        { "another parameter", dspRequest, [] (Frame f) { f.payload[13] = (char) 2; f.payload.replace (14, 4, u32 (7)); return encode (f); } },
        { "a cpu reply to a dsp read", dspRequest, [] (Frame f) { f.payloadType = 1; return encode (f); } },
        { "a write's bare acknowledgement", dspRequest, [] (Frame f) { f.payload.clear(); return encode (f); } },
    };

    for (const auto& c : cases)
    {
        ReplyRewriter rewriter (*network, unit, c.before);
        auto record = recordOf (unit);
        record->deviceIPString = rewriter.address;
        const int droppedBefore = logCount ("that answers no request of this exchange");

        bool ok = false;
        EXPECT_LT (secondsOf ([&] { ok = c.request (record.get()); }), 1.0) << c.what;
        EXPECT_TRUE (ok) << c.what;
        EXPECT_EQ (logCount ("that answers no request of this exchange") - droppedBefore, std::string (c.what) == "nothing" ? 0 : 1) << c.what;
    }

    EXPECT_EQ (logCount ("Reply does not answer the request"), 0);
}

/** A unit slow to answer one exchange of its connection: the exchanges queued behind it wait no
    longer than their own wait, and the slow one its own. */
class XPelorandSlowUnitTest : public XPelorandExchangeTest
{
protected:
    void adjustPlan (SimUnitNetwork& n) override
    {
        n.pelorand.replyBudgetMs = 30000;
        n.pelorand.segmentReplyWaitMs = 12000;
    }

    /** How many DSP requests the unit has received. */
    size_t dspRequests (SimPelorandUnit& unit)
    {
        const auto requests = unit.received();
        return (size_t) std::count_if (requests.begin(), requests.end(), [] (const auto& r) { return r.tcp && r.frame.payloadType == 0; });
    }
};

TEST_F (XPelorandSlowUnitTest, ValueExchangesQueuedBehindAHeldSegmentGiveUpInTheirOwnWaitWhileTheSegmentWaitsItsOwn)
{
    auto& unit = addUnit (0x001C2A000905ull);
    auto record = recordOf (unit);
    const std::string netlist (4096, '\x5A');
    const auto* bytes = reinterpret_cast<const unsigned char*> (netlist.data());
    const auto valueWait = network->pelorand.valueReplyWaitMs / 1000.0, segmentWait = network->pelorand.segmentReplyWaitMs / 1000.0;
    using Clock = std::chrono::steady_clock;

    const auto startLoad = [&]
    {
        return std::async (std::launch::async, [&]
        {
            const auto began = Clock::now();
            const bool ok = service->XloadNetlistToDevice (record.get(), bytes, (juce::uint32) netlist.size());
            return std::make_pair (ok, std::chrono::duration<double> (Clock::now() - began).count());
        });
    };

    // 1. The second segment is held longer than a value's wait. A read and a write asked behind
    // it each give up within that wait without sending anything; the segment is answered within
    // its own wait, and the transfer ends well: a slow unit is not a dead one.
    unit.script (22, SimBehaviour::holdUntilReleased().afterRequests (1));
    auto transfer = startLoad();
    // Only the start of the transfer is waited for here (a loaded machine under ThreadSanitizer
    // took more than 5 s to reach the second segment); the waits under test are timed below.
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }, 20000));
    const auto dspBefore = dspRequests (unit);
    const auto queued = [&] (std::function<bool()> exchange)
    {
        return std::async (std::launch::async, [exchange]
        {
            bool ok = true;
            const auto seconds = secondsOf ([&] { ok = exchange(); });
            return std::make_pair (ok, seconds);
        });
    };
    auto read = queued ([&] { juce::int32 value = 0; return readValue (record.get(), parameter (1, 0, 1), value); });
    auto write = queued ([&] { auto id = parameter (1, 0, 1); return writeValue (record.get(), id, 5); });

    for (auto* exchange : { &read, &write })
    {
        // A wait for the held exchange would outlast this; the unit is released either way.
        ASSERT_EQ (exchange->wait_for (std::chrono::duration<double> (valueWait + 2.0)), std::future_status::ready)
            << "a value exchange waited behind the held segment";
        const auto [ok, seconds] = exchange->get();
        EXPECT_FALSE (ok);
        EXPECT_GE (seconds, valueWait - 0.5);
    }

    EXPECT_EQ (dspRequests (unit), dspBefore) << "a value exchange that gave up was sent after all";
    EXPECT_EQ (logCount ("before this one's turn: nothing sent to " + juce::String (unit.address)), 2);
    unit.release();
    ASSERT_EQ (transfer.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    EXPECT_TRUE (transfer.get().first) << "a segment answered within its wait failed the transfer";
    EXPECT_EQ (unit.blob (SimPelorandUnit::Blob::netlist), netlist);
    juce::int32 value = 0;
    EXPECT_TRUE (readValue (record.get(), parameter (1, 0, 1), value));

    // 2. A segment never answered ends the transfer after the segment's wait, not the whole
    // reply budget; the next exchange is served on a new link.
    unit.script (22, SimBehaviour::holdUntilReleased().afterRequests (1));
    transfer = startLoad();
    ASSERT_EQ (transfer.wait_for (std::chrono::duration<double> (segmentWait + 5.0)), std::future_status::ready)
        << "the held segment waited past its own wait";
    const auto [loaded, seconds] = transfer.get();
    EXPECT_FALSE (loaded);
    EXPECT_GE (seconds, segmentWait - 0.5);
    unit.release();
    EXPECT_TRUE (readValue (record.get(), parameter (1, 0, 1), value));
    EXPECT_EQ (logCount ("Failed to send load command at segment:1"), 1);
}

}
