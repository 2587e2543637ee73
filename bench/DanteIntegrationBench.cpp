// The Dante integration's update road: a full channel refresh of 10 and 100 devices of 128
// transmit and 128 receive channels, from the records (a thread standing for the Dante
// processing thread relays every changed channel) to the action events of the proxies on the
// message thread; against the same thread posting as many closures that carry the same texts.

#include "support/BenchReport.h"

#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteProcessDevice.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace DanteIntegrationBench
{
    constexpr int channels = 128;
    // Per channel pair: transmit name and info, receive name, subscription and info.
    constexpr int relaysPerChannel = 5;

    /** Counts the events of every proxy. */
    struct EventCounter : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String&) override { ++count; }
        std::atomic<int> count { 0 };
    };

    /** The records, the hub with the proxy manager listening and one announced proxy per device. */
    struct Setup
    {
        explicit Setup (int devices)
        {
            auto& hub = XDanteBase::XgetInstance();
            auto& manager = XDanteDeviceProxyManager::XgetInstance();
            hub.XaddNetworkListener (&manager);

            for (int d = 0; d < devices; ++d)
            {
                const auto name = "device-" + juce::String (d);
                auto* record = XDanteProcessDeviceList::XgetInstance().XcreateProcessDevice (name);
                record->numTxChannels = record->numRxChannels = (juce::uint16) channels;
                record->XfitChannelTables();
                const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, (juce::uint8) (d >> 8), (juce::uint8) d };
                manager.XdeviceIdentityUpdateHandler (name, "Maker", 1, "Box", 2, "1.0.0");
                manager.XdeviceNumberOfDanteIOUpdateHandler (name, channels, channels);
                manager.XdeviceInterfaceUpdateHandler (name, 0x1000 + d, 1, 0, mac, 0);
                auto* proxy = manager.XgetProxyByName (name);
                proxy->addActionListener (&counter);
                records.push_back (record);
                proxies.push_back (proxy);
            }

            // A first refresh away from the proxies' initial values; every later one flips them all.
            auto processing = relay (0);
            processing.join();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        }

        ~Setup()
        {
            for (auto* proxy : proxies)
                proxy->removeActionListener (&counter);

            XDanteDeviceProxyManager::XdeleteInstance();
            XDanteBase::XstopDanteProcessing();
        }

        /** The texts of a refresh: every value differs from the previous refresh's. */
        static juce::String text (const char* what, int channel, int round) { return what + juce::String (channel) + (round % 2 == 0 ? "a" : "b"); }

        /** Relays one refresh of every channel from a thread of its own, while the caller runs
            the message loop (as the program's message thread drains while the Dante thread relays). */
        std::thread relay (int round)
        {
            auto* hub = &XDanteBase::XgetInstance();

            return std::thread ([this, hub, round]
            {
                for (auto* record : records)
                {
                    for (int i = 0; i < channels; ++i)
                    {
                        record->XupdateTransmitChannelName (i, text ("tx", i, round), text ("label", i, round));
                        hub->XdeviceDanteTransmitChannelNameChangedHandler (record, i);
                        record->XupdateTransmitChannelInfo (i, 48000 + round % 2, round % 2 == 0, round % 2 != 0);
                        hub->XdeviceDanteTransmitChannelInfoChangedHandler (record, i);
                        record->XupdateReceiveChannelName (i, text ("rx", i, round));
                        hub->XdeviceDanteReceiveChannelNameChangedHandler (record, i);
                        record->XupdateReceiveChannelConnectionName (i, text ("01@amp", i, round));
                        hub->XdeviceDanteReceiveChannelConnectionChangedHandler (record, i);
                        record->XudpateReceiveChannelInfo (i, 48000 + round % 2, round % 2 == 0);
                        hub->XdeviceDanteReceiveChannelInfoChangedHandler (record, i);
                    }
                }
            });
        }

        /** One refresh, until every event reached the proxies. Every value flips each round: two
            events for the transmit name and label, three for its rate, enable and mute, one each
            for the receive name and subscription, two for its rate and mute. */
        bool refresh (int round)
        {
            const int expected = counter.count + (int) records.size() * channels * 9;
            auto processing = relay (round);
            const auto end = juce::Time::getMillisecondCounter() + 30000;

            while (counter.count < expected && juce::Time::getMillisecondCounter() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            processing.join();
            return counter.count >= expected;
        }

        std::vector<XDanteProcessDevice*> records;
        std::vector<XDanteDeviceProxy*> proxies;
        EventCounter counter;
    };

    const bool registered = []
    {
        const std::string group = "Dante channel refresh to proxies";
        const std::string measured = "records -> hub -> manager -> proxy events (devices x 256 channels)";
        const std::string floor = "as many posted closures with the same texts";

        BenchReport::add ({ group, measured, false, { 10, 100 }, [] (benchmark::State& state, int devices)
        {
            Setup setup (devices);
            int round = 0;

            for (auto _ : state)
                if (! setup.refresh (++round))
                    return state.SkipWithError ("not every channel event reached the proxies");
        } });

        BenchReport::add ({ group, floor, true, { 10, 100 }, [] (benchmark::State& state, int devices)
        {
            std::atomic<int> ran { 0 };
            int round = 0;

            for (auto _ : state)
            {
                ++round;
                const int expected = ran + devices * channels * relaysPerChannel;

                std::thread processing ([&, round]
                {
                    for (int d = 0; d < devices; ++d)
                    {
                        const auto name = "device-" + juce::String (d);

                        for (int i = 0; i < channels; ++i)
                        {
                            const juce::String texts[relaysPerChannel] { Setup::text ("tx", i, round), Setup::text ("label", i, round), Setup::text ("rx", i, round),
                                                                         Setup::text ("01@amp", i, round), name };

                            for (const auto& t : texts)
                                juce::MessageManager::callAsync ([&ran, name, t] { if (name.isNotEmpty() && t.isNotEmpty()) ++ran; });
                        }
                    }
                });

                const auto end = juce::Time::getMillisecondCounter() + 30000;

                while (ran < expected && juce::Time::getMillisecondCounter() < end)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

                processing.join();

                if (ran < expected)
                    return state.SkipWithError ("not every closure ran");
            }
        } });

        // Per channel the cost at 100 devices stays within 1.3 times that at 10 (a growth exponent
        // of at most log(13)/log(10)); at most 4 times the bare posting.
        return BenchReport::target (group, measured, floor, 4.0, 1.114);
    }();
}
