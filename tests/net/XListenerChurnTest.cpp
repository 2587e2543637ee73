#include "definitions/XGenericProtocolDescription.h"
#include "net/XTCPControllerClient.h"
#include "net/XTCPServer.h"
#include "net/XUDPProtocolServers.h"
#include "net/NetTestSupport.h"

#include <thread>

namespace XListenerChurnTestDetail
{
    /** A listener of every kind that counts its calls. Its owner deletes it as soon as the
        removal returns, so a call after that is a use after free (and a data race). */
    struct ChurnListener : XServerListener, XMessageFilterListener, XLuaNetworkListener, XGenericProtocolListener
    {
        explicit ChurnListener (std::atomic<int>& lateCallsToUse) : lateCalls (lateCallsToUse) {}

        void called()
        {
            if (removed)
                ++lateCalls;

            ++calls;
        }

        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override { called(); }
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override { called(); }
        void XtcpMessageHandler (int, juce::MemoryBlock&, unsigned int, juce::MemoryBlock&, unsigned int*, unsigned char*) override { called(); }
        void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override { called(); }
        void XcheckMessageFilter (XNetworkProtocol, const unsigned char*, unsigned int, bool*) override { called(); }
        void XtcpLuaConnectionCreatedHandler (int, int, XTCPProcessor*, int) override { called(); }
        void XtcpLuaConnectionRemovedHandler (int, int, XTCPProcessor*, int) override { called(); }
        void XtcpLuaMessageHandler (int, int, juce::MemoryBlock&, unsigned int) override { called(); }
        void XtcpLuaClientMessageHandler (int, const unsigned char*, int) override { called(); }
        void XudpLuaMessageHandler (int, juce::MemoryBlock&, unsigned int) override { called(); }
        void XgenericMessageHandler (QueltoControlTransportType, const juce::String&, int, const unsigned char*, unsigned int) override { called(); }

        std::atomic<int> calls { 0 };
        std::atomic<bool> removed { false };
        std::atomic<int>& lateCalls;
    };

    /** Runs the flood on a thread of its own until the object goes. */
    struct Flood
    {
        explicit Flood (std::function<void (const std::atomic<bool>& stop)> loop)
            : thread ([this, loop] { loop (stop); })
        {
        }

        ~Flood()
        {
            stop = true;
            thread.join();
        }

        std::atomic<bool> stop { false };
        std::thread thread;
    };

    /** Datagrams to the port as fast as the peer can send them. */
    void floodDatagrams (int port, const std::string& datagram, const std::atomic<bool>& stop)
    {
        TestUDPPeer peer;

        for (int i = 0; ! stop; ++i)
        {
            peer.sendTo (port, datagram);

            if (i % 64 == 0)
                std::this_thread::yield();
        }
    }

    struct Result
    {
        int cycles = 0;
        int cyclesCalled = 0;
        int lateCalls = 0;
    };

    /** Adds a fresh listener, waits briefly for the flood to reach it, takes it off and deletes
        it at once; over and over, on the test's thread while the network threads walk. */
    Result churn (const std::function<void (ChurnListener*)>& add, const std::function<void (ChurnListener*)>& remove)
    {
        std::atomic<int> lateCalls { 0 };
        Result result;
        const auto end = juce::Time::getMillisecondCounter() + 750;

        while (result.cycles < 400 && (juce::Time::getMillisecondCounter() < end || result.cyclesCalled < 20))
        {
            auto listener = std::make_unique<ChurnListener> (lateCalls);
            add (listener.get());

            if (waitUntil ([&] { return listener->calls > 0; }, result.cycles % 2 == 0 ? 50 : 1))
                ++result.cyclesCalled;

            remove (listener.get());
            listener->removed = true;
            listener.reset();
            ++result.cycles;

            if (juce::Time::getMillisecondCounter() > end + 20000)
                break;
        }

        result.lateCalls = lateCalls;
        return result;
    }

    std::string pelorandFrame()
    {
        std::string frame (12, 'k');
        frame[0] = '\x04';
        frame[1] = 0;
        frame[2] = 10;
        frame[11] = '\x05';
        return frame;
    }
}

using XListenerChurnTest = NetFixture;

// Every listener list that network threads walk is changed from another thread while a flood
// keeps the walks going: each listener is deleted the moment its removal returns, and none is
// ever called after that (a late call would also be a use after free under the sanitizers).
TEST_F (XListenerChurnTest, ListenersComeAndGoDuringAFloodAndNoneIsCalledAfterItsRemoval)
{
    using namespace XListenerChurnTestDetail;
    XLogger::C_CurrentLogLevel = XLOG_ERROR;
    bool ok = false;

    auto check = [] (const char* what, const Result& result)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (result.lateCalls, 0);
        EXPECT_GE (result.cyclesCalled, 20) << "the flood reached too few listeners to show anything (" << result.cycles << " cycles)";
    };

    {
        XUDPControllerServer server (0, ok);
        ASSERT_TRUE (ok);
        server.startThread();
        Flood flood ([&] (const std::atomic<bool>& stop) { floodDatagrams (server.XgetPort(), "churn", stop); });
        check ("UDP server listeners", churn ([&] (ChurnListener* l) { server.XaddServerListener (l); },
                                             [&] (ChurnListener* l) { server.XremoveServerListener (l); }));
        server.XstopServer();
    }

    {
        XUDPPelorandServer server (0, ok);
        ASSERT_TRUE (ok);
        server.filterEnabled = true;
        server.startThread();
        Flood flood ([&] (const std::atomic<bool>& stop) { floodDatagrams (server.XgetPort(), pelorandFrame(), stop); });
        check ("UDP filter listeners", churn ([&] (ChurnListener* l) { server.XaddFilterListener (l); },
                                             [&] (ChurnListener* l) { server.XremoveFilterListener (l); }));
        server.XstopServer();
    }

    {
        XUDPLuaServer server (0, ok);
        ASSERT_TRUE (ok);
        server.startThread();
        Flood flood ([&] (const std::atomic<bool>& stop) { floodDatagrams (server.XgetPort(), "lua", stop); });
        check ("UDP Lua listeners", churn ([&] (ChurnListener* l) { server.XaddLuaListener (l); },
                                          [&] (ChurnListener* l) { server.XremoveLuaListener (l); }));
        server.XstopServer();
    }

    {
        XGenericProtocolDescription wholeDatagrams;
        wholeDatagrams.XsetFrameType (X_USE_IP_FRAME);
        XUDPGenericServer server (0, ok);
        ASSERT_TRUE (ok);
        server.XsetDescription (&wholeDatagrams);
        server.startThread();
        Flood flood ([&] (const std::atomic<bool>& stop) { floodDatagrams (server.XgetPort(), "generic", stop); });
        check ("UDP generic listeners", churn ([&] (ChurnListener* l) { server.XaddGenericListener (l); },
                                              [&] (ChurnListener* l) { server.XremoveGenericListener (l); }));
        server.XstopServer();
    }

    // TCP: connections come and go (created and removed events, the latter at the tick) while
    // one connection streams data.
    {
        XTCPLuaServer server (0, ok);
        ASSERT_TRUE (ok);
        server.idleLimit = 0;
        server.startThread();
        Flood flood ([&] (const std::atomic<bool>& stop)
        {
            const int streaming = NetTestPeer::connectTo (server.XgetPort());

            for (int i = 0; ! stop; ++i)
            {
                NetTestPeer::sendAll (streaming, "data");

                if (i % 16 == 0)
                    ::close (NetTestPeer::connectTo (server.XgetPort()));

                std::this_thread::yield();
            }

            ::close (streaming);
        });
        Flood tick ([&] (const std::atomic<bool>& stop)
        {
            while (! stop)
            {
                server.XtimerCallback();
                juce::Thread::sleep (2);
            }
        });

        check ("TCP server listeners", churn ([&] (ChurnListener* l) { server.XaddServerListener (l); },
                                             [&] (ChurnListener* l) { server.XremoveServerListener (l); }));
        check ("TCP Lua listeners", churn ([&] (ChurnListener* l) { server.XaddLuaListener (l); },
                                          [&] (ChurnListener* l) { server.XremoveLuaListener (l); }));
        server.XstopServer();
    }

    // A Lua driver's TCP client: its device streams without pause once spoken to.
    {
        TestTCPPeer device ([] (int fd)
        {
            if (NetTestPeer::receiveSome (fd, 2000).empty())
                return;

            // Until the peer's end shuts the connection down.
            const std::string chunk (64, 's');
            while (::send (fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {}
        });

        XTCPLuaClient client (5, "127.0.0.1", device.port, 0);
        client.XstartClient();
        ASSERT_TRUE (client.XsendMessage ("go", 2));
        check ("TCP Lua client listeners", churn ([&] (ChurnListener* l) { client.XaddLuaListener (l); },
                                                 [&] (ChurnListener* l) { client.XremoveLuaListener (l); }));
        client.XmarkAllConnectionsInactive();
        client.XstopClient();
    }
}
