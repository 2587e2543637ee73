#include "definitions/DefinitionsTestSupport.h"
#include "definitions/XGenericProtocolDescription.h"
#include "ids/XGenericParameterID.h"
#include "net/NetTestSupport.h"
#include "net/XTCPGenericClient.h"
#include "support/TestLocales.h"
#include "support/units/SimGenericDevice.h"
#include "thirdparty/XGenericDSPService.h"

#include <future>
#include <iostream>

namespace XGenericDSPServiceTestDetail
{
    /** The amplifier protocol the tests speak: start-up greeting and login, three periodic polls,
        set and get commands and the value message the device answers and pushes (text over TCP,
        CR-terminated). */
    juce::String ampProtocol (int remotePort, const juce::String& extra = {})
    {
        const juce::String text ("FIELD_D_TYPE=\"30\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"0d\"");
        const auto fixed = [] (int id, const char* word, bool validate = false)
        {
            return "<FIELD ID=\"" + juce::String (id) + "\" FIELD_D_TYPE=\"30\" WIDTH=\"" + juce::String ((int) strlen (word)) + "\" DEFINED_V=\""
                 + juce::String (word) + "\"" + (validate ? " VALIDATE=\"TRUE\"" : "") + "/>";
        };
        const juce::String key ("<FIELD ID=\"1\" FIELD_D_TYPE=\"33\" WIDTH=\"2\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>");
        const juce::String number ("<FIELD ID=\"3\" FIELD_D_TYPE=\"35\" IS_VALUE=\"TRUE\" TERM_BYTE=\"0d\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\"/>");

        return "<DEFINITION TRANSPORT=\"0\" REMOTE_PORT=\"" + juce::String (remotePort) + "\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\""
               " PROCESS_MESSAGE_ID_LIST=\"12\" " + extra + ">"
               "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"1\"/>"
               "<MSG ID=\"1\" NAME=\"Hello\"><FIELD ID=\"0\" " + text + " DEFINED_V=\"HELLO\"/></MSG>"
               "<MSG ID=\"2\" NAME=\"Login\"><FIELD ID=\"0\" " + text + " DEFINED_V=\"LOGIN\"/></MSG>"
               "<MSG ID=\"3\" NAME=\"PollA\"><FIELD ID=\"0\" " + text + " DEFINED_V=\"PA\"/></MSG>"
               "<MSG ID=\"4\" NAME=\"PollB\"><FIELD ID=\"0\" " + text + " DEFINED_V=\"PB\"/></MSG>"
               "<MSG ID=\"5\" NAME=\"Once\"><FIELD ID=\"0\" " + text + " DEFINED_V=\"PO\"/></MSG>"
               "<MSG ID=\"10\" NAME=\"Set\">" + fixed (0, "SET") + key + fixed (2, "=") + number
             + "<FIELD ID=\"4\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"0d\"/></MSG>"
               "<MSG ID=\"11\" NAME=\"Get\">" + fixed (0, "GET") + key + "<FIELD ID=\"2\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"0d\"/></MSG>"
               "<MSG ID=\"12\" NAME=\"Value\">" + fixed (0, "VAL", true) + key + fixed (2, "=", true) + number
             + "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"1\" VALUE_FIELD=\"3\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/></MSG>"
               "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\" MSG_SEND_GAP=\"150\"/><OUT_MESSAGE MESSAGE_ID=\"2\" MSG_SEND_GAP=\"150\"/></TCP_START_MESSAGE>"
               "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"3\" PERIODIC_TIME=\"1000\"/>"
               "<OUT_MESSAGE MESSAGE_ID=\"4\" PERIODIC_TIME=\"1000\" MSG_START_OFFSET=\"500\"/>"
               "<OUT_MESSAGE MESSAGE_ID=\"5\" PERIODIC_TIME=\"-1\" MSG_START_OFFSET=\"1000\"/></TCP_PERIODIC_MESSAGE>"
               "</DEFINITION>";
    }

    struct Update
    {
        juce::String key;
        juce::String value;
        bool create;
        juce::uint64 device;
    };

    struct RecordingGenericListener : XGenericDSPServiceListener
    {
        void XDSPGenericDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            updates.push_back ({ parameter->keyAttributes.XvalueText (0), value.toString(), create, parameter->XgetDevicePhysicalID() });
        }

        std::vector<Update> snapshot()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return updates;
        }

        std::mutex mutex;
        std::vector<Update> updates;
    };
}

class XGenericDSPServiceTest : public DefinitionsFixture
{
protected:
    void SetUp() override
    {
        DefinitionsFixture::SetUp();
        // The tests tick the TCP pool themselves (clear-all does); no automatic tick.
        XNetworkTimerManager::XshutdownInstance();
        XGenericDSPService::C_replyTimeoutMs = 400;
        ASSERT_TRUE (XGenericDSPService::XstartService (false));
        XGenericDSPService::XaddDSPServiceListener (&listener);
    }

    void TearDown() override
    {
        XGenericDSPService::XremoveDSPServiceListener (&listener);
        XGenericDSPService::XshutdownService();
        XGenericDSPService::C_replyTimeoutMs = XTCPGenericClient::C_replyBudgetMs;
        // Links let go are retired to the clean-up thread: it ends with the test, so no
        // network thread outlives it.
        XNetworkThreadCleanupManager::XshutdownInstance();
        DefinitionsFixture::TearDown();
    }

    XGenericProtocolDescription& protocol (const juce::String& text)
    {
        protocols.push_back (std::make_unique<XGenericProtocolDescription>());
        auto element = parse (text);
        protocols.back()->XloadXML (element.get());
        return *protocols.back();
    }

    /** A service of its own whose replies have the budget given, the listener on it. */
    void restartWithReplyBudget (int budgetMs)
    {
        XGenericDSPService::XremoveDSPServiceListener (&listener);
        XGenericDSPService::XshutdownService();
        XGenericDSPService::C_replyTimeoutMs = budgetMs;
        ASSERT_TRUE (XGenericDSPService::XstartService (false));
        XGenericDSPService::XaddDSPServiceListener (&listener);
    }

    bool registerDevice (const XGenericProtocolDescription& d, juce::String& error)
    {
        return XGenericDSPService::XregisterGenericProtocolProcessing ("127.0.0.1", &d, nullptr, error);
    }

    static std::unique_ptr<XDSPGenericParameterID> parameterFor (int channel)
    {
        auto p = std::make_unique<XDSPGenericParameterID>();
        p->IP = "127.0.0.1";
        p->XaddKeyAttr ((unsigned char) channel);
        return p;
    }

    XGenericDSPServiceTestDetail::RecordingGenericListener listener;
    std::vector<std::unique_ptr<XGenericProtocolDescription>> protocols;
};

TEST_F (XGenericDSPServiceTest, RegistrationTable)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device;
    auto& amp = protocol (ampProtocol (device.tcpPort));
    juce::String error;

    // The link opens with the start-up messages, the gap between them (the second cannot
    // arrive before the gap has passed since sending began).
    const auto began = device.nowMs();
    ASSERT_TRUE (registerDevice (amp, error)) << error;
    ASSERT_TRUE (waitUntil ([&] { return device.received().size() == 2; }));
    const auto first = device.received();
    EXPECT_EQ (first[0].bytes, "HELLO\r");
    EXPECT_EQ (first[1].bytes, "LOGIN\r");
    EXPECT_GE (first[1].atMs - began, 145);

    // The same protocol again: true, nothing sent. Another protocol on the same link: refused.
    EXPECT_TRUE (registerDevice (amp, error));
    auto& other = protocol (ampProtocol (device.tcpPort));
    EXPECT_FALSE (registerDevice (other, error));
    EXPECT_EQ (error, "Another control protocol has been registered to the same IP address. Protocol registration aborted. "
                      "Control may not work on device IP:127.0.0.1");
    EXPECT_EQ (countLog ("XGenericDSPService::XregisterGenericProtocolProcessing: *** multiple TCP protocol registered to same IP address:127.0.0.1:"
                         + juce::String (device.tcpPort)), 1);

    // A local UDP server's port twice without clearing: refused.
    auto& udp = protocol ("<DEFINITION TRANSPORT=\"1\" REMOTE_PORT=\"" + juce::String (device.udpPort) + "\" NEED_UDP_SERVER=\"TRUE\"/>");
    EXPECT_TRUE (registerDevice (udp, error));
    EXPECT_FALSE (registerDevice (udp, error));
    EXPECT_EQ (error, "Cannot start UDP server at IP port:127.0.0.1:0");
    EXPECT_EQ (countLog ("XGenericDSPService::xstartUDPServer: *** UDP port already used0"), 1);

    // Nothing listens: the start-up fails, and nothing of the device stays registered.
    error = "kept";
    EXPECT_FALSE (XGenericDSPService::XregisterGenericProtocolProcessing ("127.0.0.1", nullptr, nullptr, error));
    EXPECT_EQ (error, "kept");
    auto& dead = protocol (ampProtocol (NetTestPeer::closedPort()));
    EXPECT_FALSE (registerDevice (dead, error));
    EXPECT_TRUE (error.startsWith ("Cannot connect to the device at 127.0.0.1:" + juce::String (dead.REMOTE_PORT) + "\n This could be because"));
    auto parameter = parameterFor (1);
    juce::var value (3);
    EXPECT_FALSE (XGenericDSPService::XsendDSPTCPCommand (&dead, dead.messages[10], nullptr, parameter.get(), nullptr, value));
    EXPECT_EQ (countLog ("Protocol not registered yet, skipping TCP out message!"), 1);
}

TEST_F (XGenericDSPServiceTest, PeriodicMessagesFollowTheirPeriodsAndOffsets)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device;
    auto& amp = protocol (ampProtocol (device.tcpPort));
    juce::String error;
    ASSERT_TRUE (registerDevice (amp, error));
    ASSERT_TRUE (waitUntil ([&] { return device.received().size() == 2; }));

    // 1000 ms: the first cycle, then every 5th; offset 500: the 3rd; once after 1000: the 6th.
    const int totalAfterCycle[] = { 2, 3, 3, 4, 4, 4, 6, 6, 7, 7, 7, 8 };

    for (int cycle = 1; cycle <= 11; ++cycle)
    {
        XGenericDSPService::XrunCycle();
        ASSERT_TRUE (waitUntil ([&] { return (int) device.received().size() >= totalAfterCycle[cycle]; })) << "cycle " << cycle;
    }

    juce::Thread::sleep (100);
    const auto sent = device.receivedBytes();
    EXPECT_EQ (sent, (std::vector<std::string> { "HELLO\r", "LOGIN\r", "PA\r", "PB\r", "PA\r", "PO\r", "PB\r", "PA\r" }));
}

TEST_F (XGenericDSPServiceTest, CommandsRepliesAndPushedValuesReachTheListeners)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device ([] (const std::string& m)
    {
        return m == "GET01\r" ? std::string ("VAL01=25\r") : std::string();
    });
    auto& amp = protocol (ampProtocol (device.tcpPort));
    juce::String error;
    ASSERT_TRUE (registerDevice (amp, error));

    // A write goes out; a read's reply reaches the listener (no proxy wish).
    auto channel1 = parameterFor (1);
    juce::var value (-12), none;
    ASSERT_TRUE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[10], nullptr, channel1.get(), nullptr, value));
    ASSERT_TRUE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[11], amp.messages[12], channel1.get(), nullptr, none));
    ASSERT_TRUE (waitUntil ([&] { return device.received().size() == 4; }));
    EXPECT_EQ (device.received()[2].bytes, "SET01=-12\r");
    auto updates = listener.snapshot();
    ASSERT_EQ (updates.size(), 1u);
    EXPECT_EQ (updates[0].key, "1");
    EXPECT_EQ (updates[0].value, "25");
    EXPECT_FALSE (updates[0].create);
    EXPECT_EQ (updates[0].device, 0x0F0000007F000001ull);

    // What the device sends of itself is matched against the processing messages.
    ASSERT_TRUE (device.push ("NOISE\rVAL02=7\r"));
    ASSERT_TRUE (waitUntil ([&] { return listener.snapshot().size() == 2; }));
    updates = listener.snapshot();
    EXPECT_EQ (updates[1].key, "2");
    EXPECT_EQ (updates[1].value, "7");
    EXPECT_TRUE (updates[1].create);

    // No reply in time: false, logged, and the link closed (the device sees it go).
    auto channel5 = parameterFor (5);
    EXPECT_FALSE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[11], amp.messages[12], channel5.get(), nullptr, none));
    EXPECT_EQ (countLog ("XTCPGenericClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!"), 1);
    EXPECT_EQ (countLog ("XGenericDSPService->XsendDSPTCPCommand: Error reading back message. Aborted!"), 1);
    EXPECT_TRUE (waitUntil ([&] { return ! device.push ("VAL01=1\r"); }));
    EXPECT_EQ (listener.snapshot().size(), 2u);
}

TEST_F (XGenericDSPServiceTest, DecimalTextsAreSentAndReadWithAPointUnderEachUsersLocale)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device;
    const juce::String key ("<FIELD ID=\"1\" FIELD_D_TYPE=\"33\" WIDTH=\"2\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>");
    const juce::String equals ("<FIELD ID=\"2\" FIELD_D_TYPE=\"30\" WIDTH=\"1\" DEFINED_V=\"=\" VALIDATE=\"TRUE\"/>");
    auto& amp = protocol ("<DEFINITION TRANSPORT=\"0\" REMOTE_PORT=\"" + juce::String (device.tcpPort) + "\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"2\""
                          " STOP_BYTES=\"0d\" PROCESS_MESSAGE_ID_LIST=\"12\">"
                          "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"1\"/>"
                          "<MSG ID=\"10\" NAME=\"Set\"><FIELD ID=\"0\" FIELD_D_TYPE=\"30\" WIDTH=\"3\" DEFINED_V=\"SET\"/>" + key + equals
                        + "<FIELD ID=\"3\" FIELD_D_TYPE=\"34\" WIDTH=\"5\" STR_FORMAT=\"%5.2f\" IS_VALUE=\"TRUE\"/>"
                          "<FIELD ID=\"4\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"0d\"/></MSG>"
                          "<MSG ID=\"12\" NAME=\"Value\"><FIELD ID=\"0\" FIELD_D_TYPE=\"30\" WIDTH=\"3\" DEFINED_V=\"VAL\" VALIDATE=\"TRUE\"/>" + key + equals
                        + "<FIELD ID=\"3\" FIELD_D_TYPE=\"34\" VALUE_NUM_DEC=\"1\" IS_VALUE=\"TRUE\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"/>"
                          "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"1\" VALUE_FIELD=\"3\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/></MSG></DEFINITION>");
    juce::String error;
    ASSERT_TRUE (registerDevice (amp, error)) << error;

    // The whole exchange under the user's locale: 12.5 leaves as "12.50"; "12.5" pushed by the
    // device is read on the link's own thread as 12.5, 125 at one decimal.
    size_t updates = 0;

    for (const auto* name : TestLocales::C_userLocales)
    {
        const TestLocales::ScopedProcessLocale locale (name);
        ASSERT_TRUE (locale.problem().isEmpty()) << locale.problem();

        auto channel = parameterFor (1);
        channel->DSP_DECIMAL = 1;
        juce::var value (125);
        const auto before = device.received().size();
        ASSERT_TRUE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[10], nullptr, channel.get(), nullptr, value));
        ASSERT_TRUE (waitUntil ([&] { return device.received().size() == before + 1; })) << name;
        EXPECT_EQ (device.received().back().bytes, "SET01=12.50\r") << name;

        ASSERT_TRUE (device.push ("VAL02=12.5\r"));
        ASSERT_TRUE (waitUntil ([&] { return listener.snapshot().size() == updates + 1; })) << name;
        EXPECT_EQ (listener.snapshot().back().value, "125") << name;
        ++updates;
    }
}

TEST_F (XGenericDSPServiceTest, ALongStatusReplyIsTakenWholeAndOnePastTheLimitIsRefusedNamingIt)
{
    using namespace XGenericDSPServiceTestDetail;

    // The device's status reply carries the value first, ended by ";", then its other news up
    // to the CR that ends the reply.
    const auto padding = [] (size_t n)
    {
        std::string text;

        while (text.size() < n)
            text += "ch" + std::to_string (text.size() % 64) + " ok, ";

        return text.substr (0, n);
    };

    std::atomic<size_t> replySize { 0 };
    SimGenericDevice device ([&] (const std::string& m)
    {
        const std::string head = "VAL01=25;";
        return m == "GET01\r" ? head + padding (replySize - head.size() - 1) + "\r" : std::string();
    });

    restartWithReplyBudget (3000);
    auto text = ampProtocol (device.tcpPort);
    const juce::String number ("<FIELD ID=\"3\" FIELD_D_TYPE=\"35\" IS_VALUE=\"TRUE\" TERM_BYTE=\"0d\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\"/>");
    ASSERT_TRUE (text.contains (number));
    auto& amp = protocol (text.replace (number, number.replace ("0d", "3b")));
    juce::String error;
    ASSERT_TRUE (registerDevice (amp, error));

    auto channel1 = parameterFor (1);
    juce::var none;

    for (const size_t size : { (size_t) 1500, (size_t) 9000 })
    {
        SCOPED_TRACE (size);
        replySize = size;
        const auto before = listener.snapshot().size();
        ASSERT_TRUE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[11], amp.messages[12], channel1.get(), nullptr, none));
        const auto updates = listener.snapshot();
        ASSERT_EQ (updates.size(), before + 1);
        EXPECT_EQ (updates.back().key, "1");
        EXPECT_EQ (updates.back().value, "25");
    }

    // Past the most a message may hold: false, and the log names the limit.
    replySize = (size_t) XTCPGenericClientConnection::C_maximumMessageBytes + 1;
    const auto before = listener.snapshot().size();
    EXPECT_FALSE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[11], amp.messages[12], channel1.get(), nullptr, none));
    EXPECT_EQ (countLog ("runs past 65536 bytes, the most a message may hold"), 1);
    EXPECT_EQ (countLog ("XTCPGenericClientConnection->XsendMessageAndGetReply: Reply longer than 65536 bytes. Abort Read!"), 1);
    EXPECT_EQ (countLog ("XGenericDSPService->XsendDSPTCPCommand: Error reading back message. Aborted!"), 1);
    EXPECT_EQ (listener.snapshot().size(), before);
}

namespace XGenericDSPServiceTestDetail
{
    /** A device whose messages have no frame (IP framing): a read is "GET", the channel and CR;
        the status reply is "VAL", the channel, "=", the device's status text up to ";" and the
        value up to CR, and may carry more after it. */
    juce::String ipFramedProtocol (int remotePort)
    {
        const auto fixed = [] (int id, const char* word)
        {
            return "<FIELD ID=\"" + juce::String (id) + "\" FIELD_D_TYPE=\"30\" WIDTH=\"" + juce::String ((int) strlen (word)) + "\" DEFINED_V=\""
                 + juce::String (word) + "\" VALIDATE=\"TRUE\"/>";
        };
        const juce::String key ("<FIELD ID=\"1\" FIELD_D_TYPE=\"33\" WIDTH=\"2\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>");

        return "<DEFINITION TRANSPORT=\"0\" REMOTE_PORT=\"" + juce::String (remotePort) + "\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"4\""
               " PROCESS_MESSAGE_ID_LIST=\"12\">"
               "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"1\"/>"
               "<MSG ID=\"11\" NAME=\"Get\">" + fixed (0, "GET") + key + "<FIELD ID=\"2\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"0d\"/></MSG>"
               "<MSG ID=\"12\" NAME=\"Status\">" + fixed (0, "VAL") + key + fixed (2, "=")
             + "<FIELD ID=\"3\" FIELD_D_TYPE=\"30\" TERM_BYTE=\"3b\" READ_TERM=\"TRUE\"/>"
               "<FIELD ID=\"4\" FIELD_D_TYPE=\"35\" IS_VALUE=\"TRUE\" TERM_BYTE=\"0d\" READ_TERM=\"TRUE\"/>"
               "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"1\" VALUE_FIELD=\"4\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/></MSG>"
               "</DEFINITION>";
    }

    /** n bytes of a device's status text (no ";" or CR). */
    std::string statusText (size_t n)
    {
        std::string text;

        while (text.size() < n)
            text += "in" + std::to_string (text.size() % 48) + " signal, ";

        return text.substr (0, n);
    }

    /** The status reply of the channel: 900 bytes of status text before the value, the
        device's other news after it up to size bytes in all. */
    std::string statusReply (const std::string& channel, size_t size)
    {
        const auto described = "VAL" + channel + "=" + statusText (900) + ";25\r";
        return described + statusText (size - described.size());
    }

    /** The first 700 bytes, within the status text, then the rest after the pause: a sender
        that sends a full segment and holds back the rest. */
    std::vector<SimGenericDevice::Piece> split (const std::string& reply, int pauseMs)
    {
        return { { reply.substr (0, 700) }, { reply.substr (700), pauseMs } };
    }
}

TEST_F (XGenericDSPServiceTest, AnIPFramedReplyThatPausesMidWayIsTakenAsFarAsItsDescriptionGoes)
{
    using namespace XGenericDSPServiceTestDetail;
    restartWithReplyBudget (3000);
    std::atomic<size_t> size { 0 };
    std::atomic<int> pause { 0 };
    SimGenericDevice device ([&] (const std::string& m)
    {
        return m == "GET01\r" ? split (statusReply ("01", size), pause) : std::vector<SimGenericDevice::Piece>();
    });

    auto& ip = protocol (ipFramedProtocol (device.tcpPort));
    juce::String error;
    ASSERT_TRUE (registerDevice (ip, error)) << error;
    auto channel1 = parameterFor (1);
    juce::var none;

    // The first part alone read as the reply gave no value (the status text took what had
    // come) and the rest came as a message of its own.
    for (const size_t bytes : { (size_t) 1500, (size_t) 9000 })
    {
        for (const int pauseMs : { 50, 300 })
        {
            SCOPED_TRACE (std::to_string (bytes) + " bytes, a pause of " + std::to_string (pauseMs) + " ms");
            size = bytes;
            pause = pauseMs;
            const auto before = listener.snapshot().size();
            const auto began = juce::Time::getMillisecondCounter();
            ASSERT_TRUE (XGenericDSPService::XsendDSPTCPCommand (&ip, ip.messages[11], ip.messages[12], channel1.get(), nullptr, none));
            std::cout << bytes << " bytes, paused " << pauseMs << " ms: read in " << juce::Time::getMillisecondCounter() - began << " ms\n";
            const auto updates = listener.snapshot();
            ASSERT_EQ (updates.size(), before + 1);
            EXPECT_EQ (updates.back().key, "1");
            EXPECT_EQ (updates.back().value, "25");
        }
    }

    EXPECT_EQ (countLog ("Error reading back message"), 0);
    EXPECT_EQ (countLog ("is unfinished"), 0);

    // What the device sends of itself is still one read (and what follows it without a pause).
    const auto before = listener.snapshot().size();
    ASSERT_TRUE (device.push ("VAL02=" + statusText (40) + ";7\r"));
    ASSERT_TRUE (waitUntil ([&] { return listener.snapshot().size() == before + 1; }));
    EXPECT_EQ (listener.snapshot().back().key, "2");
    EXPECT_EQ (listener.snapshot().back().value, "7");
}

TEST_F (XGenericDSPServiceTest, AnIPFramedReplyThatIsNotTheReplyFailsAtOnceAndAnUnfinishedOneAtItsBudget)
{
    using namespace XGenericDSPServiceTestDetail;
    constexpr int budgetMs = 2000;
    using Pieces = std::vector<SimGenericDevice::Piece>;

    // 02 and 03 answer something else, the first field already differing; 04 sends the first
    // part of its reply a second after the request and then nothing; 05 trickles its status
    // text (10 bytes every 100 ms for 3 s) and its ";" never comes.
    SimGenericDevice device ([] (const std::string& m)
    {
        if (m == "GET02\r")
            return Pieces { { "ERR 7\r" } };

        if (m == "GET03\r")
            return Pieces { { "X" } };

        if (m == "GET04\r")
            return Pieces { { statusReply ("04", 1500).substr (0, 700), 1000 } };

        if (m == "GET05\r")
        {
            Pieces trickle { { "VAL05=" } };

            for (int i = 0; i < 30; ++i)
                trickle.push_back ({ statusText (10), 100 });

            return trickle;
        }

        return Pieces();
    });

    auto& ip = protocol (ipFramedProtocol (device.tcpPort));
    struct Case { int channel; juce::uint32 atLeastMs, belowMs; bool unfinished; };
    const Case cases[] = {
        { 2, 0, 500, false },
        { 3, 0, 500, false },
        // From the request: from the first part it would end at 3,000 ms.
        { 4, budgetMs - 50, budgetMs + 800, true },
        { 5, budgetMs - 50, budgetMs + 800, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + std::to_string (c.channel));
        // Each on a link of its own: a failed exchange closes its link.
        restartWithReplyBudget (budgetMs);
        juce::String error;
        ASSERT_TRUE (registerDevice (ip, error)) << error;
        const auto unfinishedBefore = countLog ("is unfinished");
        auto parameter = parameterFor (c.channel);
        juce::var none;
        const auto began = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (XGenericDSPService::XsendDSPTCPCommand (&ip, ip.messages[11], ip.messages[12], parameter.get(), nullptr, none));
        const auto took = juce::Time::getMillisecondCounter() - began;
        std::cout << "channel " << c.channel << ": failed after " << took << " ms (budget " << budgetMs << " ms)\n";
        EXPECT_GE (took, c.atLeastMs);
        EXPECT_LT (took, c.belowMs);
        EXPECT_EQ (countLog ("is unfinished") - unfinishedBefore, c.unfinished ? 1 : 0);
        EXPECT_TRUE (listener.snapshot().empty());
    }

    EXPECT_EQ (countLog ("XTCPGenericClientConnection: The reply from 127.0.0.1:" + juce::String (device.tcpPort)
                         + " is unfinished: 700 bytes came, and its description wants more"), 1);
    EXPECT_EQ (countLog ("XGenericDSPService->XsendDSPTCPCommand: Error reading back message. Aborted!"), 4);
}

TEST_F (XGenericDSPServiceTest, UDPDeviceWithItsOwnServerHearsOnlyTheDevice)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device;
    auto& udp = protocol ("<DEFINITION TRANSPORT=\"1\" REMOTE_PORT=\"" + juce::String (device.udpPort) + "\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"4\""
                          " PROCESS_MESSAGE_ID_LIST=\"1\"><KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"0\"/>"
                          "<MSG ID=\"1\" NAME=\"Value\"><FIELD ID=\"0\" FIELD_D_TYPE=\"10\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>"
                          "<FIELD ID=\"1\" FIELD_D_TYPE=\"15\" IS_VALUE=\"TRUE\"/><PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"0\" VALUE_FIELD=\"1\"/></MSG>"
                          "<MSG ID=\"2\" NAME=\"Poll\"><FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"50\"/>"
                          "<FIELD ID=\"1\" FIELD_D_TYPE=\"11\" IS_DYNAMIC_UDP_PORT=\"TRUE\"/></MSG>"
                          "<UDP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></UDP_PERIODIC_MESSAGE></DEFINITION>");
    juce::String error;
    ASSERT_TRUE (registerDevice (udp, error)) << error;

    // The periodic poll leaves from the server's own port, which it names.
    XGenericDSPService::XrunCycle();
    ASSERT_TRUE (waitUntil ([&] { return device.datagrams().size() == 1; }));
    const auto poll = device.datagrams()[0];
    const int serverPort = poll.second;
    EXPECT_EQ (poll.first, std::string ("\x50", 1) + (char) (serverPort >> 8) + (char) (serverPort & 0xFF));

    // A command leaves from there too.
    auto channel = parameterFor (4);
    juce::var value (0x0102);
    ASSERT_TRUE (XGenericDSPService::XsendDSPUDPCommand (&udp, udp.messages[1], channel.get(), nullptr, value));
    ASSERT_TRUE (waitUntil ([&] { return device.datagrams().size() == 2; }));
    EXPECT_EQ (device.datagrams()[1], std::make_pair (std::string ("\x04\x01\x02", 3), serverPort));

    // The device's datagrams are read; another sender's are dropped.
    SimGenericDevice::sendDatagram (serverPort, std::string ("\x07\xff\xfe", 3), "127.0.0.2");
    SimGenericDevice::sendDatagram (serverPort, std::string ("\x03\x00\x09", 3));
    ASSERT_TRUE (waitUntil ([&] { return listener.snapshot().size() == 1; }));
    juce::Thread::sleep (100);
    const auto updates = listener.snapshot();
    ASSERT_EQ (updates.size(), 1u);
    EXPECT_EQ (updates[0].key, "3");
    EXPECT_EQ (updates[0].value, "9");
}

TEST_F (XGenericDSPServiceTest, ClearAllEndsCommandsReceptionAndPeriodicSends)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device;
    auto& amp = protocol (ampProtocol (device.tcpPort));
    juce::String error;
    ASSERT_TRUE (registerDevice (amp, error));
    ASSERT_TRUE (waitUntil ([&] { return device.received().size() == 2; }));

    // Cleared while a command waits for its reply (which never comes): the link in use goes
    // all the same, when its caller lets go.
    auto channel = parameterFor (1);
    auto waiting = std::async (std::launch::async, [&]
    {
        juce::var none;
        XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[11], amp.messages[12], channel.get(), nullptr, none);
    });
    ASSERT_TRUE (waitUntil ([&] { return device.received().size() == 3; }));
    XGenericDSPService::XclearAllGenericProtocolProcessing();
    XGenericDSPService::XcheckAndCleanupProcessingList();

    juce::var value (1);
    EXPECT_FALSE (XGenericDSPService::XsendDSPTCPCommand (&amp, amp.messages[10], nullptr, channel.get(), nullptr, value));
    EXPECT_EQ (countLog ("XGenericDSPService->XsendDSPTCPCommand: Protocol not registered yet, skipping TCP out message!"), 1);
    for (int cycle = 0; cycle < 6; ++cycle)
        XGenericDSPService::XrunCycle();

    juce::Thread::sleep (200);
    EXPECT_EQ (device.received().size(), 3u);
    EXPECT_TRUE (listener.snapshot().empty());

    // Registered again at once, still during the wait, it opens a new link: no "Cannot
    // connect" because the old one is still held.
    ASSERT_TRUE (registerDevice (amp, error)) << error;
    waiting.wait();
    XGenericDSPService::XrunCycle();
    ASSERT_TRUE (waitUntil ([&] { return device.receivedBytes().back() == "PA\r"; }));
    EXPECT_EQ (device.connections(), 2);
}

TEST_F (XGenericDSPServiceTest, AmplifierSeriesMessagesSetKeysAndReportValues)
{
    using namespace XGenericDSPServiceTestDetail;
    SimGenericDevice device (SimGenericDevice::Answer(), false);
    auto& mv = protocol ("<DEFINITION TRANSPORT=\"0\" REMOTE_PORT=\"" + juce::String (device.tcpPort) + "\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"4\" MV_SPECIAL_HANDLE=\"TRUE\">"
                         "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Command\" DEFAULT=\"00 00 00 00\"/>"
                         "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"Aux\" DEFAULT=\"0\"/>"
                         "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"2\" NAME=\"Column\" DEFAULT=\"0\"/>"
                         "<KEY_PARAM_ID ID=\"3\" PARAM_ID_D_TYPE=\"2\" NAME=\"IO\" DEFAULT=\"0\"/>"
                         "<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"0\"/></DEFINITION>");
    juce::String error;
    ASSERT_TRUE (registerDevice (mv, error)) << error;
    ASSERT_TRUE (waitUntil ([&] { return device.push (std::string()); }));

    struct Case { std::string bytes; const char* value; };
    const Case cases[] = {
        { std::string ("\x01\x00\x00\x10\x41\x1f\x02\x1f", 8), "33" },                // stops at tag 2
        { std::string ("\x01\x00\x00\x12\x21\x20\x20\x1f", 8), "9216" },
        { std::string ("\x01\x00\x00\x05\x61\x62\x63\x64\x65\x66\x0b\x25\x1f", 13), "" },   // key bytes and aux, no value yet
        { std::string ("\x02\x00\x00\x10\x41\x1f", 6), nullptr },                     // not this protocol's message
        { std::string ("\x01\x00\x00", 3), nullptr },                                 // too short
        { std::string ("\x01\x00\x00\x12\x21", 5), nullptr },                         // an item past the data
    };

    size_t expected = 0;

    for (auto& c : cases)
    {
        ASSERT_TRUE (device.push (c.bytes));
        juce::Thread::sleep (60);

        if (c.value != nullptr)
        {
            ++expected;
            ASSERT_TRUE (waitUntil ([&] { return listener.snapshot().size() == expected; }));
            EXPECT_EQ (listener.snapshot().back().value, c.value);
            EXPECT_FALSE (listener.snapshot().back().create);
        }
    }

    juce::Thread::sleep (150);
    EXPECT_EQ (listener.snapshot().size(), expected);
    EXPECT_EQ (listener.snapshot()[2].key, "61 62 63 64 65 66");
}
