#include "definitions/XGenericProtocolDescription.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "net/NetTestSupport.h"
#include "support/TestPorts.h"

#include <map>

namespace XUDPServerTestDetail
{
    /** Records datagram messages; can hold every delivery until released. Everything it
        shares with the processor threads is guarded by its mutex. */
    struct DatagramListener : XServerListener
    {
        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
        void XtcpMessageHandler (int, juce::MemoryBlock&, unsigned int, juce::MemoryBlock&, unsigned int*, unsigned char*) override {}

        void XudpMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char*) override
        {
            std::function<void (const std::string&)> callback;

            {
                std::unique_lock<std::mutex> lock (mutex);
                messages.push_back (bytesOf (message.getData(), length));
                ++concurrent;
                maximumConcurrent = std::max (maximumConcurrent, concurrent);
                released.wait (lock, [this] { return ! holdDeliveries; });
                --concurrent;
                callback = onMessage;
            }

            if (callback)
                callback (bytesOf (message.getData(), length));
        }

        void hold()
        {
            std::lock_guard<std::mutex> lock (mutex);
            holdDeliveries = true;
        }

        void release()
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                holdDeliveries = false;
            }

            released.notify_all();
        }

        void setOnMessage (std::function<void (const std::string&)> callback)
        {
            std::lock_guard<std::mutex> lock (mutex);
            onMessage = std::move (callback);
        }

        std::vector<std::string> snapshot()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        size_t count()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return messages.size();
        }

        int mostAtOnce()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return maximumConcurrent;
        }

    private:
        std::mutex mutex;
        std::condition_variable released;
        bool holdDeliveries = false;
        int concurrent = 0;
        int maximumConcurrent = 0;
        std::vector<std::string> messages;
        std::function<void (const std::string&)> onMessage;
    };

    struct DropOtherUnits : XMessageFilterListener
    {
        void XcheckMessageFilter (XNetworkProtocol, const unsigned char* message, unsigned int length, bool* drop) override
        {
            *drop = length > 3 && message[3] != 'k';
        }
    };

    std::string pelorandDatagram (size_t size, char filler)
    {
        std::string frame (size, filler);
        frame[0] = '\x04';
        frame[1] = (char) (((size - 2) >> 8) & 0xFF);
        frame[2] = (char) ((size - 2) & 0xFF);
        frame[size - 1] = '\x05';
        return frame;
    }
}

using XUDPServerTest = NetFixture;

TEST_F (XUDPServerTest, ControllerServerAndClientExchangeDatagrams)
{
    using namespace XUDPServerTestDetail;
    DatagramListener listener;
    RunningServer<XUDPControllerServer> running (&listener);
    ASSERT_TRUE (running.ok);
    auto& server = running.server;

    TestUDPPeer peer;
    listener.setOnMessage ([&] (const std::string& message)
    {
        const auto answer = "re:" + message;
        juce::String ip ("127.0.0.1");
        server.XsendMessage (ip, peer.port, reinterpret_cast<const unsigned char*> (answer.data()), (unsigned int) answer.size());
    });

    XUDPClient client;
    client.XstartClient();
    EXPECT_EQ (client.XsendMessage ("127.0.0.1", server.XgetPort(), 0, "ping", 4), 1);
    EXPECT_EQ (peer.receive (2000), "re:ping");

    // A second message while the only processor is still busy gets a second processor.
    listener.setOnMessage (nullptr);
    listener.hold();
    peer.sendTo (server.XgetPort(), "a");
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 2; }));
    peer.sendTo (server.XgetPort(), "b");
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 3; }));
    EXPECT_EQ (server.XgetProcessorCount(), 2);
    listener.release();

    // Both retire after 11 ticks without a message.
    juce::Thread::sleep (100);
    for (int tick = 0; tick < 10; ++tick)
        server.XtimerCallback();
    EXPECT_EQ (server.XgetProcessorCount(), 2);
    server.XtimerCallback();
    EXPECT_EQ (server.XgetProcessorCount(), 0);

    juce::String ip ("127.0.0.1");
    const std::string tooLarge (2049, 'x');
    EXPECT_FALSE (server.XsendMessage (ip, peer.port, reinterpret_cast<const unsigned char*> (tooLarge.data()), 2049));
    EXPECT_EQ (logCount ("XUDPServer->XsendMessage: Message size \"2049\" exceed system maximum of \"2048\""), 1);
    EXPECT_TRUE (server.XsendMessage (ip, peer.port, reinterpret_cast<const unsigned char*> (tooLarge.data()), 2048));
    EXPECT_EQ (peer.receive (2000).size(), 2048u);
    client.XstopClient();
}

TEST_F (XUDPServerTest, APortTheSystemChoseIsTheServersAloneAndAPortGivenIsShared)
{
    using namespace XUDPServerTestDetail;

    // A server on port 0 holds its port alone: no other socket that asks for port reuse (of any
    // program of the user) shares it, so none takes datagrams meant for it. (The system used to
    // hand such a server a port another reusing socket held: one of its datagrams in a hundred
    // or so, on a machine running many, went to the other socket.)
    for (int server = 0; server < 3; ++server)
    {
        DatagramListener listener;
        RunningServer<XUDPControllerServer> running (&listener);
        ASSERT_TRUE (running.ok);
        EXPECT_FALSE (NetTestPeer::reusePortBinds (running.server.XgetPort()));
    }

    // A port given is shared, as the family's ports are between the program's own sockets.
    const int port = TestPorts::freeDatagramPort();
    ASSERT_GT (port, 0);

    bool ok = false;
    XUDPControllerServer given (port, ok);
    ASSERT_TRUE (ok);
    EXPECT_TRUE (NetTestPeer::reusePortBinds (port));
}

TEST_F (XUDPServerTest, EveryDatagramReachesTheListenersWholeUpToTheLargestIPv4Carries)
{
    using namespace XUDPServerTestDetail;
    DatagramListener listener;
    RunningServer<XUDPControllerServer> running (&listener);
    ASSERT_TRUE (running.ok);

    RecordingDataListener lua;
    bool ok = false;
    XUDPLuaServer luaServer (0, ok);
    ASSERT_TRUE (ok);
    luaServer.serverID = 3;
    luaServer.XaddLuaListener (&lua);
    luaServer.startThread();

    // Each byte tells its position, so a cut, a shift or a mix with another datagram shows.
    const auto datagram = [] (size_t size)
    {
        std::string bytes (size, '\0');

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) ('!' + (i * 7 + size) % 90);

        return bytes;
    };

    TestUDPPeer peer;

    // A datagram is sent again now and then until it arrives: loopback may still drop one.
    const auto deliver = [&] (int port, const std::string& bytes, const std::function<size_t()>& count)
    {
        const auto before = count();

        for (int attempt = 0; attempt < 10; ++attempt)
        {
            peer.sendTo (port, bytes);

            if (waitUntil ([&] { return count() > before; }, 500))
                return true;
        }

        return false;
    };

    for (const size_t size : { (size_t) 1024, (size_t) 1025, (size_t) 1503, (size_t) 9000, (size_t) XUDPControllerServer::C_largestDatagram })
    {
        SCOPED_TRACE (size);
        const auto bytes = datagram (size);
        ASSERT_TRUE (deliver (running.server.XgetPort(), bytes, [&] { return listener.count(); }));
        EXPECT_TRUE (listener.snapshot().back() == bytes) << "got " << listener.snapshot().back().size() << " bytes";

        ASSERT_TRUE (deliver (luaServer.XgetPort(), bytes, [&] { return lua.snapshot().size(); }));
        EXPECT_TRUE (lua.snapshot().back() == "3:" + bytes) << "got " << lua.snapshot().back().size() << " bytes";
    }

    luaServer.XstopServer();
    XNetworkUtility::XstopThread (luaServer, 2000);
}

TEST_F (XUDPServerTest, FloodKeepsThreadsAndQueueBoundedAndLogsTheDrops)
{
    using namespace XUDPServerTestDetail;
    DatagramListener listener;
    listener.hold();
    RunningServer<XUDPControllerServer> running (&listener);
    ASSERT_TRUE (running.ok);
    auto& server = running.server;

    TestUDPPeer peer;
    constexpr int sent = 3000;
    int largestPool = 0, largestQueue = 0;

    for (int i = 0; i < sent; ++i)
    {
        peer.sendTo (server.XgetPort(), "flood " + std::to_string (i));

        if (i % 50 == 0)
        {
            juce::Thread::sleep (2);
            largestPool = std::max (largestPool, server.XgetProcessorCount());
            largestQueue = std::max (largestQueue, server.XgetQueuedMessageCount());
        }
    }

    ASSERT_TRUE (waitUntil ([&] { return logCount ("XUDPServer->xassignProcessor: All 8 processors busy and 256 messages waiting on port") > 0; }));
    EXPECT_LE (largestPool, XUDPServer::C_maximumProcessors);
    EXPECT_LE (largestQueue, XUDPServer::C_maximumQueuedMessages);
    EXPECT_EQ (server.XgetProcessorCount(), XUDPServer::C_maximumProcessors);
    EXPECT_EQ (server.XgetQueuedMessageCount(), XUDPServer::C_maximumQueuedMessages);
    // Each processor's thread reaches the listener in its own time on a loaded machine.
    EXPECT_TRUE (waitUntil ([&] { return listener.mostAtOnce() == XUDPServer::C_maximumProcessors; }));

    // Released, the processors work the queue off. Only what the pool and the queue held
    // (and what still waited in the socket) is delivered; the rest was dropped.
    listener.release();
    ASSERT_TRUE (waitUntil ([&] { return server.XgetQueuedMessageCount() == 0; }));
    juce::Thread::sleep (200);
    EXPECT_GE (listener.count(), (size_t) (XUDPServer::C_maximumProcessors + XUDPServer::C_maximumQueuedMessages));
    EXPECT_LT (listener.count(), (size_t) sent / 2);

    // The server still serves afterwards.
    peer.sendTo (server.XgetPort(), "after");
    ASSERT_TRUE (waitUntil ([&] { return listener.snapshot().back() == "after"; }));
}

TEST_F (XUDPServerTest, StoppingAfterShutDownLetsBusyProcessorsFinishAndEnd)
{
    // After the clean-up manager has shut down (as at the program's end) retired threads are
    // stopped by whoever retires them. A processor that finishes its message asks the server
    // for the next one, so the stop must not hold the server while it waits for them.
    using namespace XUDPServerTestDetail;
    XNetworkThreadCleanupManager::XshutdownInstance();
    DatagramListener listener;
    listener.hold();
    RunningServer<XUDPControllerServer> running (&listener);
    ASSERT_TRUE (running.ok);
    auto& server = running.server;

    TestUDPPeer peer;

    for (int i = 0; i < XUDPServer::C_maximumProcessors + 4; ++i)
        peer.sendTo (server.XgetPort(), "busy " + std::to_string (i));

    ASSERT_TRUE (waitUntil ([&] { return server.XgetQueuedMessageCount() == 4; }));

    const auto start = juce::Time::getMillisecondCounter();
    std::thread stopper ([&] { server.XstopServer(); });
    const bool handedOver = waitUntil ([&] { return server.XgetProcessorCount() == 0; });
    listener.release();
    stopper.join();

    EXPECT_TRUE (handedOver);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    EXPECT_EQ (logCount ("did not stop within"), 0);
}

TEST_F (XUDPServerTest, ManySmallDatagramsEachArriveOnceAndWhole)
{
    using namespace XUDPServerTestDetail;
    DatagramListener listener;
    RunningServer<XUDPControllerServer> running (&listener);
    ASSERT_TRUE (running.ok);
    const int port = running.server.XgetPort();
    TestUDPPeer peer;

    // Every datagram differs from the others in content and length, so one that is lost,
    // delivered twice, cut to another's length or mixed with another shows.
    const auto datagram = [] (int i)
    {
        auto text = std::to_string (i) + ":";

        for (int k = 0; k < 1 + i % 37; ++k)
            text += (char) ('a' + (i + k) % 26);

        return text;
    };

    // Sent in small bursts, never more at once than the processors and the queue take, so
    // nothing is dropped for want of room; between bursts the processors fall idle, and each
    // burst is handed to idle ones.
    constexpr int total = 4000;
    constexpr int burst = 24;

    for (int i = 0; i < total; ++i)
    {
        peer.sendTo (port, datagram (i));

        if (i % burst == burst - 1 || i == total - 1)
        {
            ASSERT_TRUE (waitUntil ([&] { return listener.count() >= (size_t) i + 1; })) << "after datagram " << i;
        }
    }

    ASSERT_TRUE (waitUntil ([&] { return listener.count() >= (size_t) total; }));
    std::map<std::string, int> deliveries;

    for (const auto& message : listener.snapshot())
        ++deliveries[message];

    int missing = 0;

    for (int i = 0; i < total; ++i)
    {
        const auto found = deliveries.find (datagram (i));

        if (found == deliveries.end())
        {
            ++missing;
            continue;
        }

        EXPECT_EQ (found->second, 1) << datagram (i);
        deliveries.erase (found);
    }

    EXPECT_EQ (missing, 0);
    EXPECT_TRUE (deliveries.empty()) << "never sent: " << (deliveries.empty() ? std::string() : deliveries.begin()->first);
}

TEST_F (XUDPServerTest, PelorandDatagramsAreCheckedAndFiltered)
{
    using namespace XUDPServerTestDetail;
    XLogger::C_CurrentLogLevel = XLOG_DEBUG;
    DatagramListener listener;
    DropOtherUnits filter;
    RunningServer<XUDPPelorandServer> running (&listener);
    ASSERT_TRUE (running.ok);
    auto& server = running.server;
    server.XaddFilterListener (&filter);

    const auto captureFile = folder.child ("capture.txt");
    XLogger::XnetworkCaptureStart (captureFile);

    TestUDPPeer peer;
    peer.sendTo (server.XgetPort(), std::string ("\xFF\x00\x05", 3));
    auto shortFrame = pelorandDatagram (30, 's');
    shortFrame[1] = 0;
    shortFrame[2] = 40;
    peer.sendTo (server.XgetPort(), shortFrame);
    peer.sendTo (server.XgetPort(), pelorandDatagram (12, 'k'));

    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 1; }));
    EXPECT_EQ (listener.snapshot()[0], pelorandDatagram (12, 'k'));
    EXPECT_EQ (logCount ("XUDPPelorandServer->run: Invalid Start Byte Read \"-1\". Ignore message."), 1);
    EXPECT_EQ (logCount ("XUDPPelorandServer->run: Message buffer \"30\" shorter than expected message size \"42\". Ignore message."), 1);

    // With the filter on, frames of other units are only captured as ignored.
    server.filterEnabled = true;
    peer.sendTo (server.XgetPort(), pelorandDatagram (12, 'o'));
    peer.sendTo (server.XgetPort(), pelorandDatagram (13, 'k'));
    ASSERT_TRUE (waitUntil ([&] { return listener.count() == 2; }));
    EXPECT_EQ (listener.snapshot()[1], pelorandDatagram (13, 'k'));

    XLogger::XnetworkCaptureStop();
    const auto capture = captureFile.loadFileAsString();
    EXPECT_EQ (countOccurrences (capture, "Igno    Pelorand_UDP:"), 1) << capture;
    EXPECT_EQ (countOccurrences (capture, "Recv    Pelorand_UDP:"), 2) << capture;
}

TEST_F (XUDPServerTest, VarnelAndIP232Datagrams)
{
    using namespace XUDPServerTestDetail;
    DatagramListener varnel;
    RunningServer<XUDPVarnelServer> varnelServer (&varnel);
    ASSERT_TRUE (varnelServer.ok);
    TestUDPPeer peer;
    const int port = varnelServer.server.XgetPort();

    // Two messages in one datagram; a message split over two datagrams close together.
    peer.sendTo (port, "x\x1bHeartBeat /a:1\r\x1bOk \r");
    ASSERT_TRUE (waitUntil ([&] { return varnel.count() == 2; }));
    peer.sendTo (port, "\x1b" "DevInfo /Dev/");
    peer.sendTo (port, "Name:n\r");
    ASSERT_TRUE (waitUntil ([&] { return varnel.count() == 3; }));
    // Messages go to processors side by side, so their order between processors is not kept.
    auto received = varnel.snapshot();
    std::sort (received.begin(), received.end());
    EXPECT_EQ (received, (std::vector<std::string> { "\x1b" "DevInfo /Dev/Name:n\r", "\x1bHeartBeat /a:1\r", "\x1bOk \r" }));

    // When the second part comes late, both parts are dropped.
    peer.sendTo (port, "\x1bGet /late:");
    juce::Thread::sleep (200);
    peer.sendTo (port, "1\r");
    peer.sendTo (port, "\x1bOk \r");
    ASSERT_TRUE (waitUntil ([&] { return varnel.count() == 4; }));
    EXPECT_EQ (varnel.snapshot()[3], "\x1bOk \r");

    DatagramListener ip232;
    RunningServer<XUDPIP232Server> ip232Server (&ip232);
    ASSERT_TRUE (ip232Server.ok);
    peer.sendTo (ip232Server.server.XgetPort(), std::string (36, 'y'));
    peer.sendTo (ip232Server.server.XgetPort(), std::string (35, 'z'));
    ASSERT_TRUE (waitUntil ([&] { return ip232.count() == 1; }));
    EXPECT_EQ (ip232.snapshot()[0], std::string (35, 'z'));
}

TEST_F (XUDPServerTest, GenericServerFramesByItsDescription)
{
    using namespace XUDPServerTestDetail;
    XGenericProtocolDescription description;
    description.XsetFrameType (X_STOP_BYTE_ONLY);
    description.XsetStopBytes ("\r\n", 2);

    RecordingDataListener recorder;
    bool ok = false;
    XUDPGenericServer server (0, ok);
    ASSERT_TRUE (ok);
    server.XsetPeerLabel ("127.0.0.1");
    server.XsetDescription (&description);
    server.XaddGenericListener (&recorder);
    server.startThread();

    TestUDPPeer peer;
    peer.sendTo (server.XgetPort(), "abc\r\ndef\r\n");
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 2; }));
    EXPECT_EQ (recorder.snapshot(), (std::vector<std::string> { "abc\r", "\ndef\r" }));
    {
        // Read under the recorder's lock: the server thread writes these with each message, and
        // the datagrams sent below are no synchronisation the thread sanitizer can see.
        std::lock_guard<std::mutex> lock (recorder.mutex);
        EXPECT_EQ (recorder.lastTransport, QueltoControlTransportType::UDP);
        EXPECT_EQ (recorder.lastIP, "127.0.0.1");
        EXPECT_EQ (recorder.lastPort, server.XgetPort());
    }

    // The server frames by its own copy: editing the description changes nothing until it is
    // set again. Start/stop framing: garbage and a stop before the start are skipped.
    description.XsetFrameType (X_START_STOP_BYTE);
    description.XsetStartBytes ("<", 1);
    description.XsetStopBytes (">", 1);
    peer.sendTo (server.XgetPort(), "old\r\n");
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 3; }));
    // Still cut at the stop bytes. The "\n" left over from the first datagram begins this
    // message only when it arrives within the same receive wait, so it is not compared.
    const auto third = recorder.snapshot()[2];
    EXPECT_TRUE (third == "\nold\r" || third == "old\r") << third;
    server.XsetDescription (&description);
    juce::Thread::sleep (100);
    peer.sendTo (server.XgetPort(), "x>y<msg>z");
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 4; }));
    EXPECT_EQ (recorder.snapshot()[3], "<msg>");

    // Only the registered device is heard: a datagram from another sender is dropped.
    // A new label holds for the next datagram, also while the server waits for one.
    server.XsetPeerLabel ("127.0.0.9");
    peer.sendTo (server.XgetPort(), "<forged>");
    ASSERT_TRUE (waitUntil ([&] { return logCount ("Dropped datagram from 127.0.0.1, not the registered device 127.0.0.9") == 1; }));
    server.XsetPeerLabel ("127.0.0.1");
    peer.sendTo (server.XgetPort(), "<real>");
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 5; }));
    EXPECT_EQ (recorder.snapshot()[4], "<real>");

    // A framing the server does not read neither spins nor delivers.
    description.XsetFrameType (X_FIXED_LENGTH);
    server.XsetDescription (&description);
    juce::Thread::sleep (100);
    peer.sendTo (server.XgetPort(), "ignored");
    juce::Thread::sleep (200);
    description.XsetFrameType (X_USE_IP_FRAME);
    server.XsetDescription (&description);
    juce::Thread::sleep (100);
    peer.sendTo (server.XgetPort(), "whole datagram");
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 6; }));
    EXPECT_EQ (recorder.snapshot()[5], "whole datagram");

    // A device's datagram is never cut, however long: in IP framing, and between its start
    // and stop bytes.
    std::string status (9000, 's');
    peer.sendTo (server.XgetPort(), status);
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 7; }));
    EXPECT_TRUE (recorder.snapshot()[6] == status) << recorder.snapshot()[6].size() << " bytes";

    description.XsetFrameType (X_START_STOP_BYTE);
    server.XsetDescription (&description);
    juce::Thread::sleep (100);
    // Bytes around the frame are no part of it: the message is what the framing cut.
    status = "<" + std::string ((size_t) XUDPServer::C_largestDatagram - 4, 's') + ">";
    peer.sendTo (server.XgetPort(), "x" + status + "y");
    ASSERT_TRUE (waitUntil ([&] { return recorder.snapshot().size() == 8; }));
    EXPECT_TRUE (recorder.snapshot()[7] == status) << recorder.snapshot()[7].size() << " bytes";

    server.XstopServer();
    XNetworkUtility::XstopThread (server, 2000);

    // The Lua server hands datagrams to its Lua listeners with its ID.
    RecordingDataListener lua;
    XUDPLuaServer luaServer (0, ok);
    ASSERT_TRUE (ok);
    luaServer.serverID = 9;
    luaServer.XaddLuaListener (&lua);
    luaServer.startThread();
    peer.sendTo (luaServer.XgetPort(), "dgram");
    ASSERT_TRUE (waitUntil ([&] { return lua.snapshot().size() == 1; }));
    EXPECT_EQ (lua.snapshot()[0], "9:dgram");
    luaServer.XstopServer();
    XNetworkUtility::XstopThread (luaServer, 2000);
}
