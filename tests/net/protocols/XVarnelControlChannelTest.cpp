#include "net/protocols/VarnelServiceFixture.h"

#include <random>

namespace XVarnelControlChannelTestDetail
{
    /** A unit on the family's control port that misbehaves on demand. Behaving, it answers a
        keep-alive with its status (32: no update connection wanted), refuses every write to
        "/refused" and takes the others, and reads 7 for every target. */
    class MisbehavingUnit
    {
    public:
        enum class Mode { behave, answerTwice, randomBytes };

        MisbehavingUnit (const std::string& address, int port)
            : acceptor ({ address, port }, [this] (TestStream& stream) { serve (stream); })
        {
        }

        std::atomic<Mode> mode { Mode::behave };
        TestStreamAcceptor acceptor;

    private:
        static std::string answerTo (const SimVarnelWire::Message& request)
        {
            using SimVarnelWire::encode;
            const auto target = request.segments.empty() ? std::string() : request.segments[0].target;

            if (request.word == "KeepAlive")
                return encode ("KeepAlive", { { "/Sys/UpdatePort", "1" }, { "/Sys/Status", "32" } }, SimVarnelWire::Coding::numeric);

            if (request.word == "Set")
                return target == "/refused" ? encode ("Error", { { "/Int/Error", "1" } }, SimVarnelWire::Coding::numeric)
                                            : encode ("Ok", {}, SimVarnelWire::Coding::numeric);

            return encode ("Ok", { { target, "7" } }, SimVarnelWire::Coding::numeric);
        }

        /** Bytes of no meaning that still end a frame (else the reader would only time out):
            something, an ESC, more, a CR. No "O", so that no "Ok" can come of them. */
        static std::string junk (std::mt19937& random)
        {
            std::uniform_int_distribution<int> size (0, 30), byte (0, 255);
            std::string bytes;

            const auto some = [&]
            {
                for (int n = size (random); n > 0; --n)
                {
                    const auto b = (char) byte (random);

                    if (b != 'O' && b != '\r')
                        bytes += b;
                }
            };

            some();
            bytes += '\x1b';
            some();
            bytes += '\r';
            return bytes;
        }

        void serve (TestStream& stream)
        {
            std::mt19937 random (4711);
            std::string pending, message;
            char buffer[4096];

            for (;;)
            {
                const int count = stream.read (buffer, sizeof (buffer), 50);

                if (count < 0)
                    return;

                pending.append (buffer, (size_t) count);

                while (SimVarnelWire::takeMessage (pending, message))
                {
                    SimVarnelWire::Message request;
                    SimVarnelWire::decode (message, request);
                    const auto answer = answerTo (request);

                    switch (mode.load())
                    {
                        case Mode::behave:      stream.write (answer); break;
                        case Mode::answerTwice: stream.write (answer + answer); break;
                        case Mode::randomBytes: stream.write (junk (random)); break;
                    }
                }
            }
        }
    };

    class XVarnelControlChannelTest : public QuickVarnelServiceFixture {};
}

using namespace XVarnelControlChannelTestDetail;

TEST_F (XVarnelControlChannelTest, ChannelKeepsRequestsAndRepliesPairedWhateverTheUnitSent)
{
    using Mode = MisbehavingUnit::Mode;
    const auto address = network->allocateAddress();
    MisbehavingUnit unit (address, network->varnel.controlPort);
    ASSERT_TRUE (unit.acceptor.ok);

    XVarnelDeviceID record;
    record.deviceID = 0x001C2A0C0077ull;
    record.deviceIPString = address;
    record.controlPort = network->varnel.controlPort;
    record.updatePort = network->varnel.updatePort;
    const auto online = "online " + std::to_string (record.deviceID) + " 32";

    for (const auto mode : { Mode::answerTwice, Mode::randomBytes })
    {
        SCOPED_TRACE (mode == Mode::answerTwice ? "answers twice" : "answers random bytes");
        unit.mode = mode;

        // Whatever the unit answers meanwhile, a write it refuses is never reported done.
        for (int i = 0; i < 6; ++i)
        {
            service->XsendDSPWrite (&record, "/taken", i);
            EXPECT_FALSE (service->XsendDSPWrite (&record, "/refused", i)) << i;
        }

        unit.mode = Mode::behave;
        const auto keepAlivesBefore = devices.events.count (online);

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (service->XsendDSPWrite (&record, "/taken", i)) << i;
            EXPECT_FALSE (service->XsendDSPWrite (&record, "/refused", i)) << i;
            juce::int32 value = 0;
            EXPECT_TRUE (service->XsendDSPRead (&record, "/read", XVarnelMessage::XcalculateTargetHash ("/read", 5), value)) << i;
            EXPECT_EQ (value, 7);
        }

        // The link made after the misbehaviour sends its keep-alive at once, and its own answer
        // reaches the service.
        EXPECT_TRUE (devices.events.waitFor (online, keepAlivesBefore + 1, 3000));
    }

    EXPECT_EQ (logCount ("Invalid message command detected"), 0) << "a keep-alive got another request's answer";
    EXPECT_GT (logCount ("stray bytes from " + juce::String (record.deviceID) + "@" + address), 0) << "the surplus answers are logged with the unit";
    EXPECT_GT (logCount ("The frame from " + juce::String (record.deviceID) + "@" + address), 0) << "the random frames are logged with the unit";
}
