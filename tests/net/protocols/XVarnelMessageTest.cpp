#include "net/protocols/XVarnelMessage.h"

#include "net/NetTestSupport.h"

#include <vector>

namespace XVarnelMessageTestDetail
{
    std::string built (const XVarnelMessage& message)
    {
        return std::string (reinterpret_cast<const char*> (message.XgetBuffer()), message.XgetLength());
    }

    std::string coded (const std::string& data)
    {
        std::vector<unsigned char> out (data.size() + data.size() / 254 + 2);
        const auto n = XVarnelBinaryMessage::XencodeBinary (reinterpret_cast<const unsigned char*> (data.data()),
                                                            (juce::uint32) data.size(), out.data());
        return std::string (reinterpret_cast<const char*> (out.data()), n);
    }

    struct Segment
    {
        std::string target, data;
        bool operator== (const Segment&) const = default;
    };

    /** Every segment of a received message, and whether the walk ended cleanly at the stop
        byte. */
    std::vector<Segment> segmentsOf (XVarnelMessage& reader, const std::string& bytes, bool* ok = nullptr)
    {
        std::vector<Segment> segments;

        if (! reader.XinterpretMessageBuffer (bytes.data(), (juce::uint32) bytes.size()))
        {
            if (ok != nullptr)
                *ok = false;

            return segments;
        }

        const unsigned char* target = nullptr;
        const unsigned char* data = nullptr;
        juce::uint32 targetLength = 0, dataLength = 0;

        while (reader.XinterpretNextSegment (target, targetLength, data, dataLength))
            segments.push_back ({ std::string ((const char*) target, targetLength),
                                  data != nullptr ? std::string ((const char*) data, dataLength) : std::string() });

        if (ok != nullptr)
            *ok = true;

        return segments;
    }
}

namespace XVarnelMessageTestDetail
{
class XVarnelMessageTest : public NetFixture {};

TEST_F (XVarnelMessageTest, BuildsTheFramesUnitsRead)
{
    using XVarnelMessageTestDetail::built;

    XVarnelNumericMessage set;
    ASSERT_TRUE (set.XinitializeMessage (VARNEL_COMMAND_SET));
    EXPECT_EQ (built (set), "\x1bSet \r");
    EXPECT_EQ (set.XaddSegment (VARNEL_COMMAND_SET, "/Dev/Mute", "1"), 1);
    EXPECT_EQ (set.XaddNumericSystemSegment (VARNEL_COMMAND_SET, VARNEL_TARGET_POWER_ON_PRESET, 3), 2);
    EXPECT_EQ (built (set), "\x1bSet /Dev/Mute:1;/Dev/PowerOnPreset:3\r");
    EXPECT_EQ (set.XgetTextWithoutFrame(), "Set /Dev/Mute:1;/Dev/PowerOnPreset:3");

    XVarnelStringMessage getStr;
    ASSERT_TRUE (getStr.XinitializeMessage (VARNEL_COMMAND_GET_STR));
    getStr.XaddSegment (VARNEL_COMMAND_GET_STR, "/Sys/Clock", "0");
    EXPECT_EQ (built (getStr), std::string ("\x1bGetStr /Sys/Clock:0\0\r", 22));
    getStr.XaddSegment (VARNEL_COMMAND_GET_STR, "/Dev/Name", "");
    EXPECT_EQ (built (getStr), std::string ("\x1bGetStr /Sys/Clock:0\0;/Dev/Name:\0\r", 34));

    XVarnelBinaryMessage upload;
    ASSERT_TRUE (upload.XinitializeMessage (VARNEL_COMMAND_UPLOAD));
    const unsigned char data[] = { 0x41, 0x00, 0x42 };
    upload.XaddSegment (VARNEL_COMMAND_UPLOAD, "/Dev/Netlist", 12, data, 3);
    EXPECT_EQ (built (upload), "\x1bUpload /Dev/Netlist:\x0f\x4c\x0f\x4f\r");

    XVarnelBinaryMessage reader;
    const auto segments = XVarnelMessageTestDetail::segmentsOf (reader, built (upload));
    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0], (Segment { "/Dev/Netlist", std::string ("A\0B", 3) }));

    // Classes accept the commands of their column and "Ok".
    EXPECT_TRUE (XVarnelNumericMessage().XinitializeMessage (VARNEL_COMMAND_GET));
    EXPECT_FALSE (XVarnelStringMessage().XinitializeMessage (VARNEL_COMMAND_GET));
    XVarnelNumericMessage numeric;
    XVarnelStringMessage text;
    XVarnelBinaryMessage binary;
    struct ClassCase { XVarnelMessage* message; juce::uint8 binarySegment; };

    for (const auto c : { ClassCase { &numeric, 0 }, ClassCase { &text, 0 }, ClassCase { &binary, 1 } })
    {
        EXPECT_TRUE (c.message->XinitializeMessage (VARNEL_COMMAND_OK));
        // The command of the segment is tested, not the message's own.
        EXPECT_EQ (c.message->XaddSegment (VARNEL_COMMAND_DOWNLOAD_FILE, "/a", "1"), c.binarySegment);
    }
}

TEST_F (XVarnelMessageTest, BinaryCodingHasNoStopByte)
{
    using XVarnelMessageTestDetail::coded;

    struct Case { std::string data; std::string coded; };
    const std::string run254 (254, 'x');
    const std::string run255 (255, 'x');
    std::string run254Coded = "\xf2", run255Coded = "\xf2";

    for (int i = 0; i < 254; ++i)
    {
        run254Coded += (char) ('x' ^ 0x0D);
        run255Coded += (char) ('x' ^ 0x0D);
    }

    run254Coded += "\x0c";
    run255Coded += std::string ("\x0f") + (char) ('x' ^ 0x0D);

    const Case cases[] = {
        { "A", "\x0f\x4c" },
        { std::string (1, '\0'), "\x0c\x0c" },
        { std::string (2, '\0'), "\x0c\x0c\x0c" },
        { "\r\r", std::string ("\x0e\x00\x00", 3) },
        { run254, run254Coded },
        { run255, run255Coded },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (coded (c.data), c.coded) << c.data.size() << " bytes";

        std::vector<unsigned char> back (c.coded.size());
        bool chopped = true;
        const auto n = XVarnelBinaryMessage::XdecodeBinary (reinterpret_cast<const unsigned char*> (c.coded.data()),
                                                            (juce::uint32) c.coded.size(), back.data(), chopped);
        EXPECT_FALSE (chopped);
        EXPECT_EQ (std::string ((const char*) back.data(), n), c.data);
    }

    // Every byte value in every position codes without a CR.
    juce::Random random (28);
    std::string noise;

    for (int i = 0; i < 100000; ++i)
        noise += (char) (i % 7 == 0 ? 0 : random.nextInt (256));

    EXPECT_EQ (coded (noise).find ('\r'), std::string::npos);

    // A single coded 0x0C decodes to one zero byte.
    unsigned char out[4] = {};
    bool chopped = false;
    const unsigned char single[] = { 0x0C };
    EXPECT_EQ (XVarnelBinaryMessage::XdecodeBinary (single, 1, out, chopped), 1u);
    EXPECT_EQ (out[0], 0);
}

TEST_F (XVarnelMessageTest, ReadsReceivedMessages)
{
    using XVarnelMessageTestDetail::segmentsOf;

    struct Case
    {
        const char* name;
        std::string bytes;
        QueltoVarnelCommandID command;
        int messageClass;
        bool headParses;
        std::vector<Segment> segments;
    };

    const Case cases[] = {
        { "ok with id", "\x1bOk <12>/Dev/Mute:1;/Dev/Name:x\r", VARNEL_COMMAND_OK, 0, true, { { "/Dev/Mute", "1" }, { "/Dev/Name", "x" } } },
        { "empty numeric data", "\x1bOk /Dev/Mute:;/Dev/Name:\r", VARNEL_COMMAND_OK, 0, true, { { "/Dev/Mute", "" }, { "/Dev/Name", "" } } },
        { "bare ok", "\x1bOk \r", VARNEL_COMMAND_OK, 0, true, {} },
        { "string", std::string ("\x1bUpdateStr /a:x;y\0;/b:\0\r", 24), VARNEL_COMMAND_UPDATE_STR, 1, true, { { "/a", "x;y" }, { "/b", "" } } },
        { "unterminated id", "\x1bOk <12/Dev/Mute:1\r", VARNEL_COMMAND_OK, 0, false, {} },
        { "slash inside id", "\x1bOk <1/2>/Dev/Mute:1\r", VARNEL_COMMAND_OK, 0, false, {} },
        { "segment without colon", "\x1bSet /Dev/Mute;/Dev/Name:1\r", VARNEL_COMMAND_SET, 0, true, {} },
        { "string without NUL", "\x1bGetStr /Sys/Clock:0\r", VARNEL_COMMAND_GET_STR, 1, true, {} },
        { "no CR", "\x1bOk /Dev/Mute:1", VARNEL_COMMAND_NONE, 0, false, {} },
        { "no ESC", "Ok /Dev/Mute:1\r", VARNEL_COMMAND_NONE, 0, false, {} },
        { "unknown word", "\x1bOkay /Dev/Mute:1\r", VARNEL_COMMAND_NONE, 0, false, {} },
        { "word too long", "\x1b" "DownloadFileX /a:1\r", VARNEL_COMMAND_NONE, 0, false, {} },
        { "chopped binary", "\x1b" "Download /Dev/Netlist:\x0f\x4c\x1f\x4f\r", VARNEL_COMMAND_DOWNLOAD, 2, true, {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XVarnelMessage::XobtainValidateCommandID (c.bytes.data(), (juce::uint32) c.bytes.size()), c.command) << c.name;

        auto reader = XVarnelMessage::XcreateMessageForCommand (c.command);
        ASSERT_EQ (XVarnelMessage::XgetCommandClass (c.command), c.messageClass) << c.name;
        bool parsed = false;
        EXPECT_EQ (segmentsOf (*reader, c.bytes, &parsed), c.segments) << c.name;
        EXPECT_EQ (parsed, c.headParses) << c.name;
    }

    EXPECT_EQ (logCount ("XVarnelMessage::XinterpretMessageBuffer: cannot find message ID termination char"), 2);
    EXPECT_EQ (logCount ("XVarnelMessage::XinterpretNextSegment: Found target without data separator"), 1);
    EXPECT_EQ (logCount ("XVarnelMessage::XinterpretNextSegment: Found target, but cannot find data"), 2);
    EXPECT_EQ (logCount ("XVarnelBinaryMessage::xdecodeBuffer: Got unexpected encoded message! message chopped"), 1);
}

TEST_F (XVarnelMessageTest, AWalkGoesOnWhereAMalformedSegmentEnds)
{
    // Each call of the walk: "target=data", or "-" when it answers false. A segment ended by ";"
    // before its ":" is skipped with its ";"; one ended by the CR stops the walk there; so does
    // anything that does not start with "/".
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> calls;
    };

    const Case cases[] = {
        { "no colon, then a segment", "\x1bSet /a;/b:1\r", { "-", "/b=1", "-" } },
        { "bad segment in the middle", "\x1bSet /a:1;/b;/c:3\r", { "/a=1", "-", "/c=3", "-" } },
        { "no colon, then no slash", "\x1bSet /a;x:1;/c:2\r", { "-", "-", "-" } },
        { "CR before any colon", std::string ("\x1bSet /a\r/b:1\r"), { "-", "-" } },
        { "colon after a semicolon", "\x1bSet /a;b:1\r", { "-", "-" } },
        { "bare slash target", "\x1bSet /:5;/d:\r", { "/=5", "/d=", "-" } },
        { "doubled semicolon", "\x1bSet /a:1;;/b:2\r", { "/a=1", "-", "-" } },
        { "semicolon and CR, no colon", "\x1bSet /abc;\r", { "-", "-" } },
    };

    std::vector<Case> all (std::begin (cases), std::end (cases));

    // Targets of every length around the sixteen-byte blocks the separators are looked for in,
    // ended by each separator.
    for (size_t length = 1; length <= 40; ++length)
    {
        const std::string target = "/" + std::string (length - 1, 'a');
        all.push_back ({ "long target, colon", "\x1bSet " + target + ":1;/b:2\r", { target + "=1", "/b=2", "-" } });
        all.push_back ({ "long target, semicolon", "\x1bSet " + target + ";/b:2\r", { "-", "/b=2", "-" } });
        all.push_back ({ "long target, CR", "\x1bSet " + target + "\r/b:2\r", { "-", "-" } });
        all.push_back ({ "long target, colon after a semicolon", "\x1bSet " + target + ";x:1\r", { "-", "-" } });
    }

    for (const auto& c : all)
    {
        XVarnelNumericMessage reader;
        ASSERT_TRUE (reader.XinterpretMessageBuffer (c.bytes.data(), (juce::uint32) c.bytes.size())) << c.name;
        std::vector<std::string> calls;

        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            const unsigned char* target = nullptr;
            const unsigned char* data = nullptr;
            juce::uint32 targetLength = 0, dataLength = 0;

            if (reader.XinterpretNextSegment (target, targetLength, data, dataLength))
                calls.push_back (std::string ((const char*) target, targetLength) + "="
                                 + (data != nullptr ? std::string ((const char*) data, dataLength) : std::string()));
            else
                calls.push_back (target == nullptr && targetLength == 0 && data == nullptr && dataLength == 0 ? "-" : "false with a segment");
        }

        EXPECT_EQ (calls, c.calls) << c.name << " " << c.bytes.size();
    }
}

TEST_F (XVarnelMessageTest, TargetTableAndFileRanges)
{
    struct Lookup { std::string path; int row; };
    const Lookup lookups[] = {
        { "/Int/SrcMac", 0 }, { "/Dev/Preset/1", 125 }, { "/Dev/Preset/200", 324 }, { "/Dev/CardID/24", 99 },
        { "/CPU/MIREL-AMP/Ch4Impedance", 720 }, { "/CPU/Log/Prepare", 731 }, { "/CPU/MIREL-AMP/Out1Config", 726 },
        { "/Dev/RudezRecovery", 325 }, { "/CPU/File/Info", 654 }, { "/DSP/LEVEL/3/0/1/0/2", 732 },
        { std::string ("/Sys/Clock\0junk", 15), 26 }, { std::string (201, 'a'), 732 }, { "", 732 },
    };

    for (const auto& l : lookups)
        EXPECT_EQ (XVarnelMessage::XdetermineTargetID (l.path.data(), (juce::uint32) l.path.size()), l.row) << l.path;

    EXPECT_EQ (XVarnelMessage::XgetSystemTargetString (62), "");
    EXPECT_EQ (XVarnelMessage::XgetSystemTargetString (701), "/CPU/MIREL-AMP/Ch4Name");

    juce::int64 hash = 1;
    XVarnelMessage::XdetermineTargetID ("/Sys/Ip", 7, hash);
    EXPECT_EQ (hash, juce::String ("/Sys/Ip").hashCode64());

    // Pushed values are keyed by h = h * 101 + byte up to the length or a NUL, wrapping: every
    // length around the four-byte steps, a NUL inside, bytes above 0x7F, a long path.
    const auto reference = [] (const std::string& bytes, size_t length)
    {
        juce::uint64 h = 0;

        for (size_t i = 0; i < length && bytes[i] != 0; ++i)
            h = h * 101 + (unsigned char) bytes[i];

        return (juce::int64) h;
    };
    std::vector<std::string> paths { "/DSP/LEVEL/3/0/1/0/2", std::string ("/Sys/Clock\0junk", 15), "\xff\xfe/\x80\x81\x82\x83\x84",
                                     std::string (200, '\xf7') };

    // A NUL at every place of the first three eight-byte steps.
    for (size_t nul = 0; nul < 24; ++nul)
    {
        std::string path ("/DSP/LEVEL/1/0/1/0/2/3/4/5");
        path[nul] = 0;
        paths.push_back (path);
    }

    for (const auto& path : paths)
        for (size_t length = 0; length <= path.size(); ++length)
            EXPECT_EQ (XVarnelMessage::XcalculateTargetHash (path.data(), (juce::uint32) length), reference (path, length)) << path << " " << length;

    struct Range { std::string target; bool valid; juce::uint32 pathLength; };
    const Range ranges[] = {
        { "/root/a.bin[0 1048576 2000000]", true, 11 },
        { "/root/a.bin[0 1048577 2000000]", false, 11 },
        { "/root/a.bin[5 5 10]", false, 11 },
        { "/root/a.bin[0 10 9]", false, 11 },
        { "/root/a.bin[0 10]", false, 0 },
        { "/root/a.bin[0 10 20 30]", false, 0 },
        { "/root/a.bin[ 2\t3\r\n4 ]", true, 11 },
        { "/x[y]/a[0 1 1]", true, 7 },
        { "[]", false, 0 },
    };

    for (const auto& r : ranges)
    {
        juce::uint32 pathLength = 0, range[3] = {};
        EXPECT_EQ (XVarnelMessage::XinterpretFileTargetInfo (r.target.data(), (juce::uint32) r.target.size(), pathLength, range), r.valid) << r.target;

        if (r.valid)
        {
            EXPECT_EQ (pathLength, r.pathLength) << r.target;
        }
    }
}

TEST_F (XVarnelMessageTest, ReusedMessagesStayBoundedAndSegmentsCapped)
{
    XVarnelBinaryMessage message;
    ASSERT_TRUE (message.XinitializeMessage (VARNEL_COMMAND_UPLOAD_FILE));
    std::vector<unsigned char> data (5000, 1);
    message.XaddSegment (VARNEL_COMMAND_UPLOAD_FILE, "/f", 2, data.data(), 5000);
    const auto grown = message.XgetLength();
    EXPECT_GT (grown, 5000u);

    for (int i = 0; i < 3600; ++i)
        message.XresetMessage (VARNEL_COMMAND_UPLOAD_FILE);

    EXPECT_EQ (XVarnelMessageTestDetail::built (message), "\x1bUploadFile \r");
    message.XresetMessage (VARNEL_COMMAND_DOWNLOAD_FILE);
    EXPECT_EQ (logCount ("XVarnelMessage::XresetMessage: reset a message to a different command is invalid"), 1);
    message.XresetMessage (VARNEL_COMMAND_UPLOAD_FILE);
    EXPECT_EQ (XVarnelMessageTestDetail::built (message), "\x1bUploadFile \r");

    // The segment count is one byte: a 256th segment is refused, the message stays whole.
    XVarnelNumericMessage subscribe;
    subscribe.XinitializeMessage (VARNEL_COMMAND_SUBSCRIBE);

    for (int i = 0; i < 255; ++i)
        ASSERT_EQ (subscribe.XaddSegment (VARNEL_COMMAND_SUBSCRIBE, "/t/" + juce::String (i), ""), i + 1);

    const auto before = XVarnelMessageTestDetail::built (subscribe);
    EXPECT_EQ (subscribe.XaddSegment (VARNEL_COMMAND_SUBSCRIBE, "/t/255", ""), 0);
    EXPECT_EQ (XVarnelMessageTestDetail::built (subscribe), before);
}
} // namespace XVarnelMessageTestDetail
