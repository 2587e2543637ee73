#include "net/protocols/XVarnel3rdPartyControlService.h"

#include "net/NetTestSupport.h"
#include "net/XTCPServer.h"
#include "support/units/RecordingServiceListeners.h"

#include <cstring>

namespace XVarnel3rdPartyControlServiceTestDetail
{
    /** Answers every line with its tag and the line, or with a reply of a set length. */
    struct Controller : XVarnel3rdPartyControlListener
    {
        explicit Controller (std::string t) : tag (std::move (t)) {}

        void XcontrolConnectionCreated (juce::uint32 id) override { events.add ("created " + std::to_string (id)); }
        void XcontrolConnectionRemoved (juce::uint32 id) override { events.add ("removed " + std::to_string (id)); }

        void XcontrolMessageReceived (juce::uint32 id, const unsigned char* line, juce::uint32 length, unsigned char* reply,
                                      juce::uint32 capacity, juce::uint32& replyLength) override
        {
            const std::string text (reinterpret_cast<const char*> (line), length);
            events.add ("line " + std::to_string (id) + " " + text);

            if (silent)
                return;

            if (replyLength == 0 && answerLength < 0)
            {
                const auto answer = tag + " " + text;
                std::memcpy (reply, answer.data(), answer.size());
                replyLength = (juce::uint32) answer.size();
            }
            else if (answerLength >= 0)
            {
                std::memset (reply, 'r', juce::jmin ((juce::uint32) answerLength, capacity));
                replyLength = (juce::uint32) answerLength;
            }
        }

        std::string tag;
        bool silent = false;
        int answerLength = -1;
        RecordingEvents events;
    };

class XVarnel3rdPartyControlServiceTest : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        ASSERT_TRUE (service.XopenServer (port));
        ASSERT_GT (port, 0);
    }

    std::string ask (int fd, const std::string& line)
    {
        NetTestPeer::sendAll (fd, line);
        return NetTestPeer::receiveSome (fd, 500);
    }

    XVarnel3rdPartyControlService service;
    int port = 0;
};

TEST_F (XVarnel3rdPartyControlServiceTest, LinesGoToTheListenersAndTheirReplyBack)
{
    const int fd = NetTestPeer::connectTo (port);
    ASSERT_GE (fd, 0);

    // Nobody listens: no reply.
    EXPECT_EQ (ask (fd, "PING\r"), "");

    Controller first ("first"), second ("second");
    service.XaddListener (&first);
    service.XaddListener (&second);
    const int other = NetTestPeer::connectTo (port);
    ASSERT_TRUE (first.events.waitFor ("created "));

    // The last registered answers first; the first registered is called last and keeps or
    // replaces what it found. Here it keeps it: the reply of "second".
    EXPECT_EQ (ask (other, "GET VOL\r"), "second GET VOL\r");
    EXPECT_EQ (first.events.with ("line "), second.events.with ("line "));

    struct Case { int length; size_t received; bool refused; };
    const Case cases[] = { { 1024, 1024, false }, { 1025, 0, true }, { 0, 0, false } };

    for (const auto& c : cases)
    {
        first.answerLength = c.length;
        const auto before = logCount ("XVarnel3rdPartyControlService::XtcpMessageHandler: reply message larger than provided buffer");
        NetTestPeer::sendAll (other, "X\r");
        const auto reply = NetTestPeer::receiveSome (other, 500, juce::jmax ((size_t) 1, c.received));
        EXPECT_EQ (reply.size(), c.received) << c.length;
        waitUntil ([&] { return logCount ("XVarnel3rdPartyControlService::XtcpMessageHandler: reply message larger than provided buffer") > before; }, 500);
        EXPECT_EQ (logCount ("XVarnel3rdPartyControlService::XtcpMessageHandler: reply message larger than provided buffer"),
                   before + (c.refused ? 1 : 0)) << c.length;
    }

    // Connections come and go with their IDs.
    ::close (other);
    EXPECT_TRUE (waitUntil ([&] { service.XgetServer()->XtimerCallback(); return first.events.count ("removed ") == 1; }));
    EXPECT_EQ (first.events.with ("created ").size(), 1u);
    EXPECT_EQ (first.events.with ("removed ")[0], "removed " + first.events.with ("created ")[0].substr (8));
    ::close (fd);

    service.XremoveListener (&first);
    service.XremoveListener (&second);
}

} // namespace XVarnel3rdPartyControlServiceTestDetail
