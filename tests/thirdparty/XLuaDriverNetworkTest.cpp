/*
 * Runs Lua driver scripts against real loopback sockets and judges them by the text they log to
 * the driver's console. A shared script turns network callbacks into log lines, and its optional
 * ON_ hooks let a test add behaviour. Tests either wait for a line to appear or send code through
 * the fixture's run, which clears the console, executes the code in the driver and returns the
 * output. Script globals and object numbers live as long as the driver, so the steps within a test
 * build on one another.
 */
#include "thirdparty/LuaDriverTestSupport.h"

#include "services/XLogger.h"

namespace
{
    /** A driver that writes every network event to its console as one line. */
    const juce::String C_networkScript =
        "PID = -1\n"
        "local function hex (s) return (s:gsub ('.', function (c) return string.format ('%02x', c:byte ()) end)) end\n"
        "function LuaDriverInitialization (id) PID = id if ON_INIT then ON_INIT () end end\n"
        "function LuaUIUpdatedCallback (name) assert (load (name)) () end\n"
        "function LuaTCPServerConnectionCreatedCallback (s, c) XZidadidLog (PID, string.format ('created %d %d\\n', s, c)) if ON_CREATED then ON_CREATED (s, c) end end\n"
        "function LuaTCPServerConnectionClosedCallback (s, c) XZidadidLog (PID, string.format ('closed %d %d\\n', s, c)) end\n"
        "function LuaTCPServerMessageReceivedCallback (s, c, d) XZidadidLog (PID, string.format ('tcp %d %d %d %s\\n', s, c, #d, #d <= 8 and hex (d) or d:sub (1, 1)))\n"
        "  if ON_TCP then ON_TCP (s, c, d) end end\n"
        "function LuaTCPClientMessageReceivedCallback (c, d) XZidadidLog (PID, 'client ' .. tostring (c) .. ' ' .. d .. '\\n') end\n"
        "function LuaUDPServerMessageReceivedCallback (s, d) XZidadidLog (PID, string.format ('udp %d %d\\n', s, #d)) end\n";

    /** A loopback peer: connects to the port, sends, reads what comes back. */
    struct TCPPeer
    {
        // Gives up after 3 seconds. The result stays in connected, because a constructor cannot
        // return it; tests must check it before using the peer.
        explicit TCPPeer (int port) { connected = socket.connect ("127.0.0.1", port, 3000); }

        bool send (const void* data, int size) { return socket.write (data, size) == size; }

        // Returns at most size bytes. On a timeout or a closed connection it returns what has come
        // so far, so a missing reply shows as a text mismatch instead of a hang.
        juce::String readText (int size, int timeoutMs = 5000)
        {
            juce::MemoryBlock received;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while ((int) received.getSize() < size && juce::Time::getMillisecondCounter() < end)
            {
                char buffer[256];

                // The short wait of 50 ms lets the loop look at its own deadline again while
                // nothing arrives.
                if (socket.waitUntilReady (true, 50) == 1)
                {
                    // Asks for no more than is still missing, so later bytes stay in the socket
                    // for the next call: with size 4 and 1 byte received, it asks for 3.
                    const int count = socket.read (buffer, juce::jmin ((int) sizeof (buffer), size - (int) received.getSize()), false);

                    // A socket that is ready but gives 0 bytes was closed by the other side, and a
                    // negative count is an error; waiting longer would bring nothing.
                    if (count <= 0)
                        break;

                    received.append (buffer, (size_t) count);
                }
            }

            return received.toString();
        }

        juce::StreamingSocket socket;
        bool connected = false;
    };

    /** The console lines that start with the prefix. */
    juce::StringArray linesStarting (XLuaDeviceDriverProcessor* processor, const juce::String& prefix)
    {
        juce::StringArray lines, found;
        // Splitting drops the line ends, so prefixes and results carry no newline.
        lines.addLines (processor->XgetZidadidLog());

        for (const auto& line : lines)
            if (line.startsWith (prefix))
                found.add (line);

        return found;
    }
}

class XLuaDriverNetworkTest : public LuaDriverFixture
{
protected:
    XLuaDeviceDriverProcessor* startNetworkDriver (const juce::String& extra = {})
    {
        // The extra text comes after the shared script, so a function of the same name in it
        // replaces the shared one. The ON_ hooks are looked up when a callback runs, so they may
        // be defined last.
        auto* processor = start (C_networkScript + extra);

        if (processor != nullptr)
            processor->XclearZidadidLog();

        return processor;
    }

    /** Runs code in the driver (as a control write would) and returns what it logged. */
    static juce::String run (XLuaDeviceDriverProcessor* processor, const juce::String& code)
    {
        // Cleared first, so the returned text holds nothing from earlier steps and can be compared
        // exactly.
        processor->XclearZidadidLog();
        // The code travels as the control's name, which LuaUIUpdatedCallback passes to load and
        // then runs. The console is read right afterwards without waiting, so this counts on the
        // callback having finished when the call returns.
        processor->XcallUIUpdatedCallback (code, "");
        return processor->XgetZidadidLog();
    }
};

TEST_F (XLuaDriverNetworkTest, ObjectsAreNumberedPerKindAndFailuresNameTheFunction)
{
    auto* processor = startNetworkDriver();
    ASSERT_NE (processor, nullptr);
    const auto tcp = juce::String (freeTCPPort());
    const auto udp = juce::String (TestPorts::freeDatagramPort());

    struct Row { juce::String code; juce::String console; };
    // The rows share one driver and must keep their order: the second closes server 1 and gets
    // number 1 again, the third fails because that port is now taken, and the last still finds
    // client 1 from the first row. Error texts end without a newline, so the logged result follows
    // directly: port 0 and result 0.0 read "00.0", port -5 reads "-50.0".
    const Row rows[] = {
        { "XZidadidLog (PID, XTCPServerSetup (PID, " + tcp + ", 0) .. ' ' .. XTCPClientSetup (PID, '127.0.0.1', 9, 0) .. ' ' .. XUDPServerSetup (PID, " + udp + "))",
          "1.0 1.0 1.0" },
        { "XZidadidLog (PID, tostring (XTCPServerClose (PID, 1)) .. ' ' .. XTCPServerSetup (PID, " + tcp + ", 0))", "true 1.0" },
        { "XZidadidLog (PID, tostring (XTCPServerSetup (PID, " + tcp + ", 0)))", "XTCPServerSetup: Error creating TCP Server Port : " + tcp + "0.0" },
        { "XZidadidLog (PID, tostring (XTCPServerClose (PID, 1))) XZidadidLog (PID, tostring (XTCPServerClose (PID, 1)))",
          "trueXTCPServerClose: Error cannot find server ID : 1false" },
        { "XZidadidLog (PID, tostring (XTCPServerSetup (PID, 0, 0)))", "XTCPServerSetup: Error setup TCP server at Port : 00.0" },
        { "XZidadidLog (PID, tostring (XTCPClientSetup (PID, '', 23, 0)))", "XTCPClientSetup: Invalid TCP IP and Port : :230.0" },
        { "XZidadidLog (PID, tostring (XUDPServerSetup (PID, -5)))", "XUDPServerSetup: Invalid UDP Server Port : -50.0" },
        { "XZidadidLog (PID, tostring (XTCPServerReplyMessage (PID, 7, 1, 'x')))", "XTCPServerReplyMessage: Error cannot find server ID : 7false" },
        { "XZidadidLog (PID, tostring (XTCPClientIsConnected (PID, 9)))", "XTCPClientIsConnected: Error cannot find client ID : 9false" },
        { "XZidadidLog (PID, tostring (XTCPClientSendMessage (PID, 9, 'x')))", "XTCPClientSendMessage: Error cannot find client ID : 9false" },
        { "XZidadidLog (PID, tostring (XUDPServerSendMessage (PID, 4, '127.0.0.1', 9, 'x')))", "XUDPServerSendMessage: Error cannot find server ID : 4false" },
        { "XZidadidLog (PID, tostring (XTCPClientIsConnected (PID, 1)))", "false" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (run (processor, row.code), row.console) << row.code;
}

TEST_F (XLuaDriverNetworkTest, ServerConnectionsAndTheirBytesReachTheScriptInOrder)
{
    // Chosen before the driver starts, because the number is written into the script's text.
    const auto port = freeTCPPort();
    auto* processor = startNetworkDriver ("function ON_INIT () XTCPServerSetup (PID, " + juce::String (port) + ", 1000) end\n"
                                          "function ON_TCP (s, c, d) if d == 'ping' then XTCPServerReplyMessage (PID, s, c, 'pong') end end\n");
    ASSERT_NE (processor, nullptr);

    // Connections are numbered as they arrive, so first becomes 1 and second becomes 2. The checks
    // below depend on this order.
    TCPPeer first (port), second (port);
    ASSERT_TRUE (first.connected && second.connected);
    ASSERT_TRUE (waitForConsole (processor, "created 1 2\n"));
    EXPECT_TRUE (processor->XgetZidadidLog().contains ("created 1 1\n"));

    // The zero byte in the middle shows that data is passed by length. Up to 8 bytes are logged in
    // hex, so these four read "41420043".
    const unsigned char bytes[] = { 0x41, 0x42, 0x00, 0x43 };
    ASSERT_TRUE (first.send (bytes, 4));
    ASSERT_TRUE (waitForConsole (processor, "tcp 1 1 4 41420043\n"));

    // 3000 bytes arrive in pieces of at most 1024, in order.
    juce::String big;

    // Gives 1000 times 'a', then 'b', then 'c', so that a piece's first letter tells which part of
    // the text it came from.
    for (int i = 0; i < 3000; ++i)
        big << juce::String::charToString ((juce::juce_wchar) ('a' + (i / 1000)));

    ASSERT_TRUE (second.send (big.toRawUTF8(), 3000));
    // TCP does not keep the borders of a write, so the sizes are added up until all 3000 bytes are
    // there. In "tcp 1 2 1024 a" the size is token 3 and the first letter token 4.
    ASSERT_TRUE (pumpUntil ([&]
    {
        int total = 0;

        for (const auto& line : linesStarting (processor, "tcp 1 2 "))
            total += juce::StringArray::fromTokens (line, " ", "")[3].getIntValue();

        return total == 3000;
    }));

    juce::String order;

    for (const auto& line : linesStarting (processor, "tcp 1 2 "))
    {
        const auto parts = juce::StringArray::fromTokens (line, " ", "");
        EXPECT_LE (parts[3].getIntValue(), 1024);
        // Pieces starting at 0, 1024 and 2048, for example, give "abc".
        order << parts[4];
    }

    // Each piece's first byte: never a letter of an earlier part after a later one.
    for (int i = 1; i < order.length(); ++i)
        EXPECT_LE (order[i - 1], order[i]) << order;

    ASSERT_TRUE (first.send ("ping", 4));
    EXPECT_EQ (first.readText (4), "pong");

    // Idle: the connections close at a tick after a second of silence, each told once.
    ASSERT_TRUE (waitForConsole (processor, "closed 1 1\n", 8000));
    ASSERT_TRUE (waitForConsole (processor, "closed 1 2\n", 8000));
    // Counts the lines of both connections; a close reported twice would make it 3.
    EXPECT_EQ (linesStarting (processor, "closed").size(), 2);
}

TEST_F (XLuaDriverNetworkTest, AScriptClosesAServerFromItsOwnCallbackAndRepliesWhileConnectionsGo)
{
    const auto port = freeTCPPort();
    // Any message but 'close' starts 50 replies with 20 ms between them, about a second in which
    // the callback stays busy.
    auto* processor = startNetworkDriver ("function ON_INIT () XTCPServerSetup (PID, " + juce::String (port) + ", 1000) end\n"
                                          "function ON_TCP (s, c, d)\n"
                                          "  if d == 'close' then XZidadidLog (PID, 'close ' .. tostring (XTCPServerClose (PID, s)) .. '\\n') return end\n"
                                          "  for i = 1, 50 do XTCPServerReplyMessage (PID, s, c, 'r') XSleep (PID, 20) end\n"
                                          "  XZidadidLog (PID, 'replied\\n')\n"
                                          "end\n");
    ASSERT_NE (processor, nullptr);

    // The script replies for a second while the peer has gone and the tick removes the connection.
    {
        TCPPeer peer (port);
        ASSERT_TRUE (peer.connected);
        ASSERT_TRUE (waitForConsole (processor, "created 1 1\n"));
        ASSERT_TRUE (peer.send ("x", 1));
        // The shared callback logs this line before it calls ON_TCP, so the peer's destructor, at
        // the end of this block, closes the socket while the replies are still going out.
        ASSERT_TRUE (waitForConsole (processor, "tcp 1 1 1"));
    }

    // Logged after the fiftieth reply, so it also proves that replying to a vanished connection
    // does not abort the script.
    ASSERT_TRUE (waitForConsole (processor, "replied\n", 10000));
    ASSERT_TRUE (waitForConsole (processor, "closed 1 1\n", 10000));

    // Closing the server from its own message callback answers true and ends its connections.
    TCPPeer other (port);
    ASSERT_TRUE (other.connected);
    ASSERT_TRUE (other.send ("close", 5));
    ASSERT_TRUE (waitForConsole (processor, "close true\n"));
    // Lets queued callbacks finish before counting. The one "closed" line belongs to the first
    // peer: the connection that ended with its server is not reported.
    ASSERT_TRUE (processor->XwaitUntilIdle (10000));
    EXPECT_EQ (linesStarting (processor, "closed").size(), 1);

    TCPPeer late (port);
    EXPECT_FALSE (late.connected);
}

TEST_F (XLuaDriverNetworkTest, ClientsConnectOnTheFirstSendAndReceiveWhatThePeerWrites)
{
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free port, which is then read back for the script.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto port = juce::String (listener.getBoundPort());
    auto* processor = startNetworkDriver();
    ASSERT_NE (processor, nullptr);

    // C is a global, so later run calls find the same client. Setting it up does not connect yet.
    EXPECT_EQ (run (processor, "C = XTCPClientSetup (PID, '127.0.0.1', " + port + ", 0) XZidadidLog (PID, tostring (XTCPClientIsConnected (PID, C)))"), "false");
    // Lua evaluates the operands from left to right, so the empty message has opened the
    // connection before its state is asked for.
    EXPECT_EQ (run (processor, "XZidadidLog (PID, tostring (XTCPClientSendMessage (PID, C, '')) .. ' ' .. tostring (XTCPClientIsConnected (PID, C)))"), "true true");

    // The caller owns the returned socket, hence the unique_ptr.
    std::unique_ptr<juce::StreamingSocket> accepted (listener.waitForNextConnection());
    ASSERT_NE (accepted, nullptr);
    // The first message is three bytes with a zero in the middle; the number goes out as the text
    // "1.5", which makes six bytes together.
    EXPECT_EQ (run (processor, "XZidadidLog (PID, tostring (XTCPClientSendMessage (PID, C, 'A\\0B')) .. tostring (XTCPClientSendMessage (PID, C, 1.5)))"), "truetrue");

    char received[6] = {};
    int total = 0;

    // The two messages may arrive joined or split, so reading goes on until six bytes, a close or
    // 3 seconds of silence.
    while (total < 6 && accepted->waitUntilReady (true, 3000) == 1)
    {
        const int count = accepted->read (received + total, 6 - total, false);

        if (count <= 0)
            break;

        total += count;
    }

    ASSERT_EQ (total, 6);
    EXPECT_EQ (juce::MemoryBlock (received, 6), juce::MemoryBlock ("A\0B1.5", 6));

    accepted->write ("hello", 5);
    // tostring shows the client's number as a float, "1.0", where the server lines use %d.
    ASSERT_TRUE (waitForConsole (processor, "client 1.0 hello\n"));
    // Both closes run before their joined result is logged, so the second one's error text comes
    // first.
    EXPECT_EQ (run (processor, "XZidadidLog (PID, tostring (XTCPClientClose (PID, C)) .. tostring (XTCPClientClose (PID, C)))"),
               "XTCPClientClose: Error cannot find client ID : 1truefalse");
}

TEST_F (XLuaDriverNetworkTest, DatagramsArriveWholeAndAreLimitedWhenSent)
{
    const auto port = TestPorts::freeDatagramPort();
    juce::DatagramSocket peer;
    ASSERT_TRUE (peer.bindToPort (0, "127.0.0.1"));
    const auto peerPort = juce::String (peer.getBoundPort());

    // The script tells each datagram's size, its last two bytes and a sum over every byte.
    auto* processor = startNetworkDriver ("function ON_INIT () XUDPServerSetup (PID, " + juce::String (port) + ") end\n"
                                          "function LuaUDPServerMessageReceivedCallback (s, d)\n"
                                          "  local sum = 0 for i = 1, #d do sum = (sum + d:byte (i) * i) % 1000003 end\n"
                                          "  XZidadidLog (PID, string.format ('udp %d %d %s %d\\n', s, #d, d:sub (-2), sum)) end\n");
    ASSERT_NE (processor, nullptr);

    // A JSON reply of 1,503 bytes keeps its closing quote and brace; 9,000 bytes come whole too.
    const auto json = [] (size_t size)
    {
        std::string text = "{\"status\":\"";

        // Leaves room for the two closing characters: 1501 bytes of text and filling plus 2 make
        // 1503.
        while (text.size() < size - 2)
            text += (char) ('a' + text.size() % 26);

        return text + "\"}";
    };

    for (const auto& bytes : { json (1503), json (9000) })
    {
        SCOPED_TRACE (bytes.size());
        long long sum = 0;

        // Must match the script's sum: Lua counts from 1, hence i + 1, and its bytes run from 0 to
        // 255, hence the unsigned cast. Weighting by position makes swapped bytes change the
        // result.
        for (size_t i = 0; i < bytes.size(); ++i)
            sum = (sum + (long long) (unsigned char) bytes[i] * (long long) (i + 1)) % 1000003;

        const auto line = "udp 1 " + juce::String ((int) bytes.size()) + " \"} " + juce::String (sum) + "\n";

        // Sent again now and then until it arrives: loopback may still drop a datagram.
        bool arrived = false;

        for (int attempt = 0; attempt < 10 && ! arrived; ++attempt)
        {
            ASSERT_EQ (peer.write ("127.0.0.1", port, bytes.data(), (int) bytes.size()), (int) bytes.size());
            arrived = waitForConsole (processor, line, 1000);
        }

        EXPECT_TRUE (arrived) << processor->XgetZidadidLog();
    }

    struct Row { const char* function; int size; const char* console; };
    // 2048 bytes is the largest size that is sent; one byte more is refused with an error text and
    // false.
    const Row rows[] = {
        { "XUDPServerSendMessage (PID, 1, '127.0.0.1', ", 2048, "true" },
        { "XUDPServerSendMessage (PID, 1, '127.0.0.1', ", 2049, "XUDPServerSendMessage: Error sending UDP message to remote 127.0.0.1:" },
        { "XUDPClientSendMessage (PID, '127.0.0.1', ", 2048, "true" },
        { "XUDPClientSendMessage (PID, '127.0.0.1', ", 2049, "XUDPClientSendMessage: Error sending UDP message to remote 127.0.0.1:" },
    };

    for (const auto& row : rows)
    {
        // The client function takes one more argument between the port and the message.
        const auto localPort = juce::String (row.function).startsWith ("XUDPClient") ? ", 0" : "";
        const auto code = juce::String ("XZidadidLog (PID, tostring (") + row.function + peerPort + localPort
                          + ", string.rep ('u', " + juce::String (row.size) + "))))";
        const auto console = run (processor, code);
        EXPECT_TRUE (console.startsWith (row.console)) << code << ": " << console;

        if (row.size == 2048)
        {
            char buffer[4096];
            EXPECT_EQ (peer.waitUntilReady (true, 3000), 1);
            // Takes the datagram out of the socket, so the next accepted row reads its own. The
            // buffer is larger than 2048, so an oversized datagram would not pass as the right
            // size.
            EXPECT_EQ (peer.read (buffer, sizeof (buffer), false), 2048);
        }
        else
        {
            EXPECT_TRUE (console.endsWith (peerPort + "false")) << console;
        }
    }
}

TEST_F (XLuaDriverNetworkTest, DatagramsWaitingForABusyScriptAreBoundedInBytes)
{
    // The first datagram keeps the script busy while the rest queue up: for 5 s, far longer than
    // the 400 hand-overs take on a loaded machine, so none is taken before the bound is reached.
    auto* processor = startNetworkDriver ("function ON_INIT () XUDPServerSetup (PID, " + juce::String (TestPorts::freeDatagramPort()) + ") end\n"
                                          "COUNT = 0\n"
                                          "function LuaUDPServerMessageReceivedCallback (s, d)\n"
                                          "  COUNT = COUNT + 1\n"
                                          "  if COUNT == 1 then XZidadidLog (PID, 'busy\\n') XSleep (PID, 5000) end end\n");
    ASSERT_NE (processor, nullptr);

    constexpr size_t size = 60000;
    juce::MemoryBlock datagram (size, true);
    // Handed straight to the processor, without a socket, so the network cannot lose any and the
    // count below can be exact.
    processor->XudpLuaMessageHandler (1, datagram, (unsigned int) size);
    // Once this line appears the first datagram has left the queue, so it does not use up part of
    // the bound.
    ASSERT_TRUE (waitForConsole (processor, "busy\n"));

    for (int i = 0; i < 400; ++i)
        processor->XudpLuaMessageHandler (1, datagram, (unsigned int) size);

    // As many as the byte bound holds wait; the others are dropped, and the script then takes
    // every one that waited.
    ASSERT_TRUE (processor->XwaitUntilIdle (20000));
    // Whole datagrams that fit, rounded down: a bound of 1,000,000 bytes would hold 16. The first,
    // already taken, is added to the expected count.
    const auto held = XLuaDeviceDriverProcessor::C_maximumQueuedBytes / size;
    EXPECT_EQ (run (processor, "XZidadidLog (PID, tostring (COUNT))"), juce::String ((int) (1 + held)));
}
