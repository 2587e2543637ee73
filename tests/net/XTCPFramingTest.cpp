/*
 * Checks the framing functions that cut a byte stream into messages against the server that uses
 * them, one test per protocol. Each test lists byte strings with the verdict, skip and size it
 * expects, and expectLoopAgrees runs every row twice: straight through the framing function, then
 * over a fresh connection to one running server. A Recorder listening on that server keeps what is
 * handed on, so a row passes only if both ways agree. The recorded messages pile up across the
 * rows of a table, and each row looks only at the entry that follows those counted before it sent.
 */
#include "net/XTCPFraming.h"
#include "net/XTCPServer.h"
#include "net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace XTCPFramingTestDetail
{
    using XTCPFraming::Found;

    /** What a framing makes of the bytes, and (begun) what completes the message. */
    struct Case
    {
        const char* name;
        std::string bytes;
        Found found;
        // Bytes to drop from the front: those before a message, or the whole input where nothing
        // is found.
        size_t skip;
        // Length of the message counted after the skip, or 0 while the bytes at hand do not tell
        // it yet.
        juce::uint64 size;
        // Read for begun rows only; the default lets the other rows leave it out.
        std::string rest = {};
    };

    /** Records each message handed on (the bytes the listeners get) and answers it. */
    struct Recorder : XServerListener
    {
        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
        void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override {}

        // Has to set both the reply block and its length, since a nothing row waits for an answer
        // of at least two bytes before it passes.
        void XtcpMessageHandler (int, juce::MemoryBlock& request, unsigned int length, juce::MemoryBlock& reply, unsigned int* replyLength,
                                 unsigned char*) override
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                // The smaller of the two lengths is copied, so a length larger than the block
                // cannot read past its end.
                messages.push_back (bytesOf (request.getData(), juce::jmin ((size_t) length, request.getSize())));
            }

            reply.replaceAll ("ok", 2);
            *replyLength = 2;
        }

        // Returns a copy made under the lock, so a test can poll and index it while the handler
        // goes on appending.
        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        std::mutex mutex;
        std::vector<std::string> messages;
    };

    // Gives verdicts as text, so that a failed comparison prints a word and not a bare enum value.
    const char* nameOf (Found found)
    {
        switch (found)
        {
            case Found::nothing: return "nothing";
            case Found::begun:   return "begun";
            case Found::whole:   return "whole";
            case Found::refused: return "refused";
        }

        return "?";
    }

    /** For each case: what the framing function finds in the bytes, and what the processor of
        the protocol does with the same bytes sent at once on a connection of its own: a whole
        message is handed on as the function cut it; a begun one is held and handed on whole once
        its rest comes; nothing is handed on for bytes the function drops (a probe sent again
        until it is answered is the first message); a refused one closes the connection.
        delivered: the bytes the listeners get of a whole message the function found. */
    void expectLoopAgrees (XNetworkProtocol protocol, const std::function<XTCPFraming::Frame (const std::string&)>& find,
                           const std::vector<Case>& cases, const std::string& probe,
                           const std::function<std::string (const std::string&)>& delivered)
    {
        // Declared before the server, so it is destroyed after it and outlives the pointer the
        // server was given.
        Recorder recorder;
        RunningServer<XTCPServer> started (&recorder, protocol);
        ASSERT_TRUE (started.ok);
        const auto port = started.server.XgetPort();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto frame = find (c.bytes);
            EXPECT_STREQ (nameOf (frame.found), nameOf (c.found));
            EXPECT_EQ (frame.skip, c.skip);
            EXPECT_EQ (frame.size, c.size);

            // The accept thread finds by the server's protocol: the same verdict.
            const auto again = XTCPFraming::XfindFor (protocol, reinterpret_cast<const unsigned char*> (c.bytes.data()), c.bytes.size());
            // Only the verdict is compared here; skip and size were checked on the direct call
            // above.
            EXPECT_STREQ (nameOf (again.found), nameOf (c.found));

            // The recorder is never emptied between rows, so this count doubles as the index where
            // the row looks for its message.
            const auto before = recorder.snapshot().size();
            const int fd = NetTestPeer::connectTo (port);
            ASSERT_GE (fd, 0);
            NetTestPeer::sendAll (fd, c.bytes);
            // Judges by length alone: two bytes, the size of the Recorder's "ok", count as an
            // answer whatever they hold.
            const auto isAnswer = [] (const std::string& bytes) { return bytes.size() >= 2; };

            switch (c.found)
            {
                case Found::whole:
                {
                    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() > before; }));
                    const auto whole = c.bytes.substr (c.skip, (size_t) c.size);
                    EXPECT_EQ (recorder.snapshot()[before], delivered (whole));
                    break;
                }

                case Found::begun:
                {
                    // Sent without a pause, so the two parts may reach the server joined or apart;
                    // the expected message is the same either way.
                    NetTestPeer::sendAll (fd, c.rest);
                    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() > before; }));
                    // Searching the joined bytes gives the expected cut. For "zz\x1bSet" and "
                    // /a:1\r" that is 12 bytes with skip 2 and size 10, so the two leading bytes
                    // must not be delivered.
                    const auto whole = find (c.bytes + c.rest);
                    ASSERT_EQ (whole.found, Found::whole);
                    EXPECT_EQ (recorder.snapshot()[before], delivered ((c.bytes + c.rest).substr (whole.skip, (size_t) whole.size)));
                    break;
                }

                case Found::nothing:
                {
                    // A probe in the same read as the bytes dropped may go with them: it is sent
                    // again until it is answered.
                    const auto end = juce::Time::getMillisecondCounter() + 5000;
                    bool answered = false;

                    // Each round waits up to 200 ms, so an unanswered probe is repeated for about
                    // five seconds. Repeats may record further copies, which does no harm because
                    // only the first new entry is compared.
                    while (! answered && juce::Time::getMillisecondCounter() < end)
                    {
                        NetTestPeer::sendAll (fd, probe);
                        answered = isAnswer (NetTestPeer::receiveUntil (fd, 200, isAnswer));
                    }

                    ASSERT_TRUE (answered);
                    // Had the dropped bytes been handed on, they would stand at this index in
                    // place of the probe.
                    EXPECT_EQ (recorder.snapshot()[before], delivered (probe));
                    break;
                }

                case Found::refused:
                    EXPECT_TRUE (NetTestPeer::closedWithin (fd, 5000));
                    // Compared after the wait for the close, so that a message handed on before
                    // the connection ended would be counted.
                    EXPECT_EQ (recorder.snapshot().size(), before);
                    break;
            }

            ::close (fd);
        }
    }

    // The pointer reaches into the caller's string and is valid only while that string lives
    // unchanged.
    const unsigned char* data (const std::string& bytes) { return reinterpret_cast<const unsigned char*> (bytes.data()); }
}

using XTCPFramingTest = NetFixture;

TEST_F (XTCPFramingTest, PelorandFramesAsItsProcessorCutsThem)
{
    using namespace XTCPFramingTestDetail;
    const auto frame = pelorandFrameOfSize (12);
    auto damaged = frame;
    damaged.back() = '\x06';
    // The explicit lengths keep the zero bytes, which would otherwise end the literal. The pieces
    // add up to 25 bytes; the last four, high byte first, are 0x900000, and the row expects two
    // more than that. No body follows, so the refusal has to come from the header alone.
    const std::string oversizeHeader = std::string ("\x04", 1) + std::string (2, '\xFF') + std::string (14, 'h') + "\x03" + std::string (3, 'h')
                                     + std::string ("\x00\x90\x00\x00", 4);

    // Three bytes are enough to know the size 12 while nine are still to come, but 20 bytes of an
    // extended frame are not, hence its size 0. Junk costs the frame behind it too: 1 + 12 gives
    // the skip of 13.
    const std::vector<Case> cases = {
        { "a whole frame", frame, Found::whole, 0, 12 },
        { "a whole frame and the start of the next", frame + "\x04\x00", Found::whole, 0, 12 },
        { "one byte", "\x04", Found::begun, 0, 0, frame.substr (1) },
        { "the header", frame.substr (0, 3), Found::begun, 0, 12, frame.substr (3) },
        { "most of the frame", frame.substr (0, 11), Found::begun, 0, 12, frame.substr (11) },
        { "an extended frame's header not yet whole", pelorandFrameOfSize (70000).substr (0, 20), Found::begun, 0, 0, pelorandFrameOfSize (70000).substr (20) },
        { "an extended PC-data frame", pelorandFrameOfSize (70000), Found::whole, 0, 70000 },
        { "junk before a frame goes with it", "x" + frame, Found::nothing, 13, 0 },
        { "a frame without its end byte", damaged, Found::nothing, 12, 0 },
        { "a frame larger than the maximum", oversizeHeader, Found::refused, 0, 0x900000ull + 2 },
        { "an extended frame of another payload type", pelorandFrameOfSize (40, 'p', 1), Found::refused, 0, 0 },
    };

    // Listeners get a frame without its last two bytes, so the 12-byte frame arrives as 10 bytes
    // and the 14-byte probe as 12.
    expectLoopAgrees (XNetworkProtocol::Pelorand, [] (const std::string& b) { return XTCPFraming::XfindPelorand (data (b), b.size()); }, cases,
                      pelorandFrameOfSize (14), [] (const std::string& whole) { return whole.substr (0, whole.size() - 2); });

    // The reason a foreign extended frame is refused names its payload type.
    const auto foreign = pelorandFrameOfSize (40, 'p', 1);
    EXPECT_STREQ (XTCPFraming::XfindPelorand (data (foreign), foreign.size()).refusal, "an extended frame of payload type ");
    // The refusal text ends in a space because this number is meant to follow it.
    EXPECT_EQ (XTCPFraming::XfindPelorand (data (foreign), foreign.size()).refusalDetail, 1);
}

TEST_F (XTCPFramingTest, VarnelMessagesAsItsProcessorCutsThem)
{
    using namespace XTCPFramingTestDetail;
    const std::vector<Case> cases = {
        { "a whole message", "\x1bKeepAlive \r", Found::whole, 0, 12 },
        { "the shortest", "\x1b\r", Found::whole, 0, 2 },
        { "noise before a message", "noise\x1bGet /a\r", Found::whole, 5, 8 },
        { "two messages", "\x1bGet /a\r\x1bGet /b\r", Found::whole, 0, 8 },
        { "one byte", "\x1b", Found::begun, 0, 0, "KeepAlive \r" },
        { "a message without its CR", "\x1bSet /a:1", Found::begun, 0, 0, "\r" },
        { "noise before a begun one", "zz\x1bSet", Found::begun, 2, 0, " /a:1\r" },
        { "noise only", "noise\r", Found::nothing, 6, 0 },
    };

    expectLoopAgrees (XNetworkProtocol::Varnel, [] (const std::string& b) { return XTCPFraming::XfindVarnel (data (b), b.size()); }, cases,
                      "\x1bKeepAlive \r", [] (const std::string& whole) { return whole; });

    // An earlier search is not repeated, and holds only for a message at the front.
    const std::string held = "\x1bSet /a:1\r";
    // The 5 says how many leading bytes were already searched for the CR; the size still counts
    // from the front, all 10 bytes.
    EXPECT_EQ (XTCPFraming::XfindVarnel (data (held), held.size(), 5).size, held.size());
    const std::string behind = "z\x1b\rSet\r";
    // The message starts at index 1, behind the "z", so the 4 must be ignored: the CR at index 2
    // gives size 2, whereas searching from index 4 would find the one at index 6 and give 6.
    EXPECT_EQ (XTCPFraming::XfindVarnel (data (behind), behind.size(), 4).size, 2u);
}

TEST_F (XTCPFramingTest, LinesAsTheirProcessorCutsThem)
{
    using namespace XTCPFramingTestDetail;
    // Only CR ends a line. Leading CRs are skipped, so no empty line is handed on, while a line
    // feed stays as the first byte of the next message, which makes "\ndef\r" five bytes long.
    const std::vector<Case> cases = {
        { "a line", "abc\r", Found::whole, 0, 4 },
        { "CRs before a line", "\r\rabc\r", Found::whole, 2, 4 },
        { "a line feed begins the next line", "\ndef\r", Found::whole, 0, 5 },
        { "one byte", "a", Found::begun, 0, 0, "bc\r" },
        { "CRs only", "\r\r\r", Found::nothing, 3, 0 },
    };

    expectLoopAgrees (XNetworkProtocol::Varnel3rdPartyControl, [] (const std::string& b) { return XTCPFraming::XfindLine (data (b), b.size()); },
                      cases, "ping\r", [] (const std::string& whole) { return whole; });
}

TEST_F (XTCPFramingTest, ControllerChunksAsTheirProcessorTakesThem)
{
    using namespace XTCPFramingTestDetail;
    // Without start or end marks whatever bytes are at hand form a message, so there is no begun
    // or refused row.
    const std::vector<Case> cases = {
        { "one byte is a message", "x", Found::whole, 0, 1 },
        { "a few bytes", "hello", Found::whole, 0, 5 },
    };

    expectLoopAgrees (XNetworkProtocol::Controller, [] (const std::string& b) { return XTCPFraming::XfindChunk (data (b), b.size()); }, cases,
                      "ping", [] (const std::string& whole) { return whole; });
    // Checked apart from the table because an empty send puts nothing on a connection; a null
    // pointer is accepted with length 0.
    EXPECT_EQ (XTCPFraming::XfindChunk (nullptr, 0).found, Found::nothing);
}
