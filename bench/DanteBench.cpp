// The Dante stack's hot paths: reading a device's 512 receive channels over ARC from a fake
// device on loopback (16 requests with continuations) against as many bare UDP round trips of
// the same sizes in the same run; and filling the browse tree from adverts of 100 and 400
// devices of 64 channels each, against putting the same names into a hash map.

#include "support/BenchReport.h"

#include "dante/dante_browsing_api/db_browse_network.h"
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteFakeArcDevice.h"
#include "dante/support/DanteTestHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace DanteBench
{
    constexpr int channels = 512;
    // One request covers 32 channels, so 512 / 32 = 16 requests make one whole read. The floor's
    // label spells out that 16 by hand, and both routing labels spell out what they were sized
    // for, so a change of the channel count or page size has to be carried into those texts too.
    constexpr int roundTrips = channels / 32;

    /** An opened and active routing handle on a fake device of 512 receive channels. */
    struct RoutingSetup
    {
        // Works through the set-up in stages and returns at the first one that fails. A handle not
        // reached yet then stays null and ok stays false, which is what the destructor and the
        // benchmark body test.
        RoutingSetup()
        {
            for (int i = 1; i <= channels; ++i)
                fake.rx.push_back ({ "ch-" + std::to_string (i), "", "" });

            if (dapi_new (&instance) != AUD_SUCCESS)
                return;

            // The host is built on the runtime of the instance, so it can only be made once
            // dapi_new has succeeded, and run() must not be called before this point.
            host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));

            if (dr_devices_new_dapi (instance, &devices) != AUD_SUCCESS)
                return;

            dr_device_open_config config {};
            config.name = "bench-box";
            config.num_addresses = 1;
            aud_sockaddr_init_inet (&config.addresses[0], htonl (INADDR_LOOPBACK), (uint16_t) fake.port());

            if (dr_device_open_with_config (devices, &config, &device) != AUD_SUCCESS
                || ! run ([&] { return dr_device_get_state (device) == DR_PUBLIC_STATE_RESOLVED; }))
                return;

            // Both are set before the query is sent, because the callback writes through current
            // and the wait below ends on answered.
            answered = false;
            current = this;
            dr_device_query_capabilities (device, onResponse, nullptr);
            // An answer alone is not enough: onResponse ignores the result code, so the device's
            // state decides whether the set-up counts as usable.
            ok = run ([&] { return answered; }) && dr_device_get_state (device) == DR_PUBLIC_STATE_ACTIVE;
        }

        // Takes things down in the reverse order of their making, skipping whatever a failed
        // constructor never reached.
        ~RoutingSetup()
        {
            if (device != nullptr)
                dr_device_close (device);

            if (devices != nullptr)
                dr_devices_delete (devices);

            // Released by hand because members are destroyed only after this body, when the
            // instance whose runtime the host was given would already be deleted.
            host.reset();

            if (instance != nullptr)
                dapi_delete (instance);
        }

        // Pumps the fake device before each look at the condition. The fake answers from this same
        // loop, so a wait that did not pump it would get no reply. False means the condition was
        // not met within the limit of 5000.
        bool run (const std::function<bool()>& condition)
        {
            return host->runUntil ([&] { fake.pump(); return condition(); }, 5000);
        }

        /** One whole read of the receive channels. */
        bool readReceiveChannels()
        {
            // Without this the component could still count as current after the first read, and
            // later iterations would not fetch the channels again.
            dr_device_mark_component_stale (device, DR_COMPONENT_RXCHANNELS);
            answered = false;
            current = this;
            dr_request_id_t request = nullptr;

            if (dr_device_update_component (device, [] (dr_device*, dr_request_id_t, aud_error_t result)
                                            { current->answered = true; current->result = result; }, &request, DR_COMPONENT_RXCHANNELS) != AUD_SUCCESS)
                return false;

            // The result is read only once answered is true, so a timeout cannot pass off the
            // success left by an earlier read.
            return run ([&] { return answered; }) && result == AUD_SUCCESS;
        }

        static void onResponse (dr_device*, dr_request_id_t, aud_error_t) { current->answered = true; }

        // The callbacks capture nothing and are given no context pointer, so they find their setup
        // here. Each request sets it first, and only one setup can have a request in flight at a
        // time.
        static inline RoutingSetup* current = nullptr;
        DanteFakeArcDevice fake;
        dapi* instance = nullptr;
        std::unique_ptr<DanteTestHost> host;
        dr_devices* devices = nullptr;
        dr_device* device = nullptr;
        bool answered = false;
        aud_error_t result = AUD_SUCCESS;
        bool ok = false;
    };

    /** Two loopback UDP sockets: the floor's request goes one way, the reply the other. */
    struct UdpPair
    {
        UdpPair()
        {
            // Taken by reference so that the descriptors land in the member array.
            for (int& fd : fds)
            {
                fd = ::socket (AF_INET, SOCK_DGRAM, 0);
                // The zeroed port lets the system pick a free one for each socket.
                sockaddr_in address {};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
                ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof address);
                ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof address);
            }

            // The chosen ports are known only after binding, so they are read back and each socket
            // is connected to the other. From then on send needs no address.
            sockaddr_in a {}, b {};
            socklen_t length = sizeof a;
            ::getsockname (fds[0], reinterpret_cast<sockaddr*> (&a), &length);
            // getsockname overwrites the length, so it is set again for the second call.
            length = sizeof b;
            ::getsockname (fds[1], reinterpret_cast<sockaddr*> (&b), &length);
            ::connect (fds[0], reinterpret_cast<sockaddr*> (&b), sizeof b);
            ::connect (fds[1], reinterpret_cast<sockaddr*> (&a), sizeof a);
        }

        ~UdpPair()
        {
            for (int fd : fds)
                ::close (fd);
        }

        // Neither size may exceed the 1500 bytes of the buffer, which serves both directions.
        bool roundTrip (size_t requestSize, size_t replySize)
        {
            char buffer[1500] = {};
            return transfer (fds[0], fds[1], buffer, requestSize) && transfer (fds[1], fds[0], buffer, replySize);
        }

        static bool transfer (int from, int to, char* buffer, size_t size)
        {
            if (::send (from, buffer, size, 0) != (ssize_t) size)
                return false;

            // Waits at most 1000 ms, so a lost datagram yields false instead of leaving recv
            // blocked. One recv is enough, since UDP delivers a datagram whole.
            pollfd waiting { to, POLLIN, 0 };
            return ::poll (&waiting, 1, 1000) == 1 && ::recv (to, buffer, 1500, 0) == (ssize_t) size;
        }

        int fds[2] { -1, -1 };
    };

    // Runs during static initialisation, so the cases are registered before main starts. The names
    // given to target repeat those of the two add calls and must be kept equal to them.
    const bool routingRegistered = []
    {
        const std::string group = "Dante receive channel read";
        BenchReport::add ({ group, "dr_device_update_component (512 channels, fake device)", false, { channels }, [] (benchmark::State& state, int)
        {
            // Built ahead of the loop, so opening the device is not timed.
            RoutingSetup setup;

            if (! setup.ok)
                return state.SkipWithError ("the fake device could not be opened");

            for (auto _ : state)
                if (! setup.readReceiveChannels())
                    return state.SkipWithError ("the receive channels could not be read");
        } });
        BenchReport::add ({ group, "16 bare UDP round trips", true, { channels }, [] (benchmark::State& state, int)
        {
            UdpPair pair;

            // One iteration stands for one whole read: 16 requests of 24 bytes and 16 replies of
            // 1100.
            for (auto _ : state)
                for (int i = 0; i < roundTrips; ++i)
                    if (! pair.roundTrip (24, 1100))
                        return state.SkipWithError ("a datagram was lost on loopback");
        } });
        return BenchReport::target (group, "dr_device_update_component (512 channels, fake device)", "16 bare UDP round trips", 2.0);
    }();

    constexpr int channelsPerDevice = 64;

    // The growth limit of 1.5 lets 400 devices cost up to 4^1.5 = 8 times what 100 cost, which is
    // twice as much per advert. The other limit allows 1000 times the hash map.
    const bool browseRegistered = []
    {
        const std::string group = "Dante browse tree fill";
        BenchReport::add ({ group, "db_browse_network (devices x 64 channels)", false, { 100, 400 }, [] (benchmark::State& state, int devices)
        {
            db_browse_config config {};
            db_browse_config_init_defaults (&config);
            dante_advert_arcp advert {};
            advert.arcp_vers = { 2, 8, 9 };
            dante_formats formats {};
            formats.sample_rate = 48000;

            for (auto _ : state)
            {
                // Each iteration starts from an empty tree, so every advert inserts something new:
                // 100 devices give 100 + 6400 = 6500 adverts.
                db_browse_network* tree = db_browse_network_new (&config, DB_BROWSE_TYPES_ALL);
                int changed = 0;

                for (int d = 0; d < devices; ++d)
                {
                    const std::string name = "device-" + std::to_string (d);

                    if (db_browse_network_add_media_device_on_network (tree, 0, name.c_str(), "host.local.", nullptr, 4440, &advert, &changed) != AUD_SUCCESS)
                        return state.SkipWithError ("a device advert was refused");

                    for (int c = 1; c <= channelsPerDevice; ++c)
                    {
                        const std::string channel = "ch-" + std::to_string (c);

                        if (db_browse_network_add_media_channel_on_network (tree, 0, name.c_str(), channel.c_str(), (uint16_t) c, &formats, &changed) != AUD_SUCCESS)
                            return state.SkipWithError ("a channel advert was refused");
                    }
                }

                // Deleted inside the loop, so the teardown is timed, just as the floor's map is
                // destroyed at the end of each of its iterations.
                db_browse_network_delete (tree);
            }
        } });
        BenchReport::add ({ group, "std::unordered_map of the same names", true, { 100, 400 }, [] (benchmark::State& state, int devices)
        {
            for (auto _ : state)
            {
                std::unordered_map<std::string, std::unordered_map<std::string, int>> tree;

                for (int d = 0; d < devices; ++d)
                {
                    auto& device = tree["device-" + std::to_string (d)];

                    for (int c = 1; c <= channelsPerDevice; ++c)
                        device["ch-" + std::to_string (c)] = c;
                }

                // Keeps the compiler from dropping a fill whose outcome is otherwise unused.
                benchmark::DoNotOptimize (tree);
            }
        } });
        // Per advert within 2x from 100 to 400 devices: growth exponent at most 1 + log 2 / log 4.
        return BenchReport::target (group, "db_browse_network (devices x 64 channels)", "std::unordered_map of the same names", 1000.0, 1.5);
    }();
}
