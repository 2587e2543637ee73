// 64 3rd-party UDP proxies each moved 100 times, 10 ms of the manual clock apart, until every
// write cycle has ended, against 6,400 bare UDP sends of the same datagram.

#include "support/BenchReport.h"

#include "ids/XDSP3rdPartyParameterID.h"
#include "net/XUDPClient.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "thirdparty/X3rdPartyService.h"

#include <memory>
#include <vector>

namespace ProxyWriteBench
{
    constexpr int C_proxies = 64;
    constexpr int C_rounds = 100;

    /** A loopback socket the datagrams go to; nothing reads it (the kernel drops what overflows). */
    struct Sink
    {
        // Port 0 lets the system pick a free port; senders read the real one back with
        // getBoundPort().
        Sink() { socket.bindToPort (0, "127.0.0.1"); }
        juce::DatagramSocket socket { false };
    };

    Sink& sink()
    {
        // Bound on the first call and kept until the program ends, so the proxies and the bare
        // sends share one destination port.
        static Sink s;
        return s;
    }

    std::unique_ptr<XDSP3rdPartyParameterID> parameter (int index)
    {
        auto p = std::make_unique<XDSP3rdPartyParameterID>();
        bool changed = false;
        p->XsetStringFormat (3, changed);
        // One unit (the address and port), 64 parameters: the last byte tells them apart.
        p->XsetWriteRawString ("2 0 0 0 0 3 " + juce::String (index), changed);
        p->XsetReadEnable (false, changed);
        p->XsetValueFormat (1);
        p->WRITE_VALUE_START = 2;
        p->WRITE_VALUE_LENGTH = 4;
        p->IP = "127.0.0.1";
        p->PORT = sink().socket.getBoundPort();
        p->TRANSPORT = 1;
        // Comes after the address, port, transport and write string are set, so that nothing the
        // proxy is looked up by changes afterwards.
        p->XregenerateProxyKey();
        return p;
    }

    const bool registered = []
    {
        const std::string group = "ProxyWrite";

        BenchReport::add ({ group, "64 proxies x 100 moves until idle (manual clock)", false, { C_proxies * C_rounds }, [] (benchmark::State& state, int)
        {
            XUDPClient client;
            client.XstartClient();
            X3rdPartyService::XsetClients (nullptr, &client);
            // Declared before the parameters and proxies, so it outlives them and is still in
            // place while the pool and manager are deleted below.
            XProxyClock::XScopedManualClock clock;

            // Owns the parameters whose bare pointers go to XgetDSPProxy; holding them by
            // unique_ptr keeps their addresses fixed while the vector grows.
            std::vector<std::unique_ptr<XDSP3rdPartyParameterID>> parameters;
            std::vector<XDSPProxyHold> proxies;

            for (int i = 0; i < C_proxies; ++i)
            {
                parameters.push_back (parameter (i));
                proxies.push_back (XDSPProxyManager::XgetInstance().XgetDSPProxy (parameters.back()->XgetDevicePhysicalID(), parameters.back().get()));
            }

            // The count is taken under the first parameter's device ID, which all 64 are expected
            // to share. Fewer proxies would mean less work than the bare sends it is compared
            // with.
            if (XDSPProxyManager::XgetInstance().XgetProxyCount (parameters.front()->XgetDevicePhysicalID()) != C_proxies)
                state.SkipWithError ("the parameters did not make 64 proxies");

            // Kept outside the timed loop so that no round repeats an earlier value: the first
            // iteration sends 1 to 100, the second 101 to 200.
            int value = 0;

            for (auto _ : state)
            {
                for (int round = 0; round < C_rounds; ++round)
                {
                    ++value;

                    for (auto& proxy : proxies)
                    {
                        juce::var v (value);
                        proxy->XupdateNetwork (v, false);
                    }

                    clock.XadvanceMs (10);
                }

                // The pauses wait on the manual clock: it moves on until every cycle has ended.
                for (bool idle = false; ! idle;)
                {
                    // Assumed true until a proxy says otherwise; a single busy one makes the loop
                    // step the clock and ask all of them again.
                    idle = true;

                    for (auto& proxy : proxies)
                        idle = idle && proxy->XgetProxyState() == XDSPProxy::C_stateIdle;

                    if (! idle)
                    {
                        clock.XadvanceMs (10);
                        juce::Thread::yield();
                    }
                }
            }

            // The holds go before the pool and manager they depend on. The service must then drop
            // its pointer to client, a local of this lambda, before the client stops.
            proxies.clear();
            XProxyProcessorPool::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            X3rdPartyService::XsetClients (nullptr, nullptr);
            client.XstopClient();
        } });

        BenchReport::add ({ group, "6,400 bare XUDPClient::XsendMessage", true, { C_proxies * C_rounds }, [] (benchmark::State& state, int sends)
        {
            XUDPClient client;
            client.XstartClient();
            // Taken by value, so the datagram outlives the temporary parameter it was built from
            // and building it stays outside the timing.
            const auto image = parameter (0)->XgetWriteMessage();

            // One iteration makes all 6,400 sends, matching the 64 * 100 moves of one iteration
            // above, so the two times compare directly.
            for (auto _ : state)
                for (int i = 0; i < sends; ++i)
                    client.XsendMessage ("127.0.0.1", sink().socket.getBoundPort(), 0, image.getData(), (unsigned int) image.getSize());

            client.XstopClient();
        } });

        return BenchReport::target (group, "64 proxies x 100 moves until idle (manual clock)", "6,400 bare XUDPClient::XsendMessage", 1.5);
    }();
}
