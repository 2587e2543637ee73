/*
 * Follows a routing handle from a device name to a usable address. The publisher announces service
 * and address records, the handle works through them in slot 0 of its address list, and its state
 * moves from RESOLVING to RESOLVED. This advances only while the loop turns, so run() pumps the
 * publisher and the fake device along with it. Where a situation is hard to publish, a test calls
 * the resolve and query callbacks itself with the slot as context.
 */
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteFakeArcDevice.h"
#include "dante/support/DanteTestHost.h"
#include "dante/support/DanteTestNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <string>

/** Routing handles that find their device through the mDNS daemon of the test's namespace. */
struct DanteRoutingAddressTest : ::testing::Test
{
    // The order matters: the log capture and the host are built from the instance's log and
    // runtime, so the instance has to exist first.
    void SetUp() override
    {
        DANTE_REQUIRE_MDNS();

        // The test framework still calls TearDown after a skip, with instance, host and devices
        // null. That is why TearDown checks them.
        if (IsSkipped())
            return;

        publisher = std::make_unique<DanteMdnsPublisher>();
        ASSERT_TRUE (publisher->ok());
        fake = std::make_unique<DanteFakeArcDevice>();
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        capture = std::make_unique<DanteLogCapture> (dapi_get_env (instance)->log);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        ASSERT_EQ (dr_devices_new_dapi (instance, &devices), AUD_SUCCESS);
    }

    void TearDown() override
    {
        // The device is closed before its set is deleted, with one turn of the loop in between so
        // that work left over from closing can run while the set still exists.
        if (device != nullptr)
            dr_device_close (device);

        if (host != nullptr)
            host->turn (0);

        if (devices != nullptr)
            dr_devices_delete (devices);

        // Both were made from parts of the instance, its runtime and its log, so they must go
        // before dapi_delete.
        host.reset();
        capture.reset();

        if (instance != nullptr)
            dapi_delete (instance);

        publisher.reset();
    }

    // Test, publisher and fake share one thread. Without the two pumps the handle would wait for
    // answers that nobody sends.
    bool run (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return host->runUntil ([&] { publisher->pump(); fake->pump(); return condition(); }, timeoutMs);
    }

    // Null while slot 0 has no valid address, which text() turns into "none".
    const aud_sockaddr* address() const { return dr_device_addresses_address_at_index (device->addresses, 0); }

    std::unique_ptr<DanteMdnsPublisher> publisher;
    std::unique_ptr<DanteFakeArcDevice> fake;
    dapi* instance = nullptr;
    std::unique_ptr<DanteLogCapture> capture;
    std::unique_ptr<DanteTestHost> host;
    dr_devices* devices = nullptr;
    dr_device* device = nullptr;
};

namespace routing_address_test
{
    std::string text (const aud_sockaddr* address)
    {
        if (address == nullptr)
            return "none";

        char buffer[32] {};
        return std::string (aud_inet_ntoa (aud_sockaddr_inaddr (address), buffer, sizeof (buffer))) + ":" + std::to_string (aud_sockaddr_port (address));
    }

    // A value apart from the expected results, so that "no answer yet" cannot be mistaken for
    // success. g_last outlives a single test and must be set back to this before a request.
    constexpr aud_error_t kNone = 0xFFFF;
    aud_error_t g_last = kNone;
    void onResponse (dr_device*, dr_request_id_t, aud_error_t result) { g_last = result; }

    const std::vector<std::string> kVersions { "arcp_vers=2.8.9", "router_vers=4.2.0" };
}

using namespace routing_address_test;

TEST_F (DanteRoutingAddressTest, ADeviceOnThisMachineResolvesToLoopbackWithoutAnAddressQuery)
{
    // The service is announced on the loopback interface, so the address follows from the
    // interface and no address record is needed.
    publisher->addService ("loop-box", "_netaudio-arc._udp", danteInterfaceIndex ("lo"), (uint16_t) fake->port(), kVersions);
    ASSERT_EQ (dr_device_open_remote (devices, "loop-box", &device), AUD_SUCCESS);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_RESOLVING);
    ASSERT_TRUE (run ([&] { return dr_device_get_state (device) == DR_PUBLIC_STATE_RESOLVED; })) << capture->all();
    EXPECT_EQ (text (address()), "127.0.0.1:" + std::to_string (fake->port()));
    EXPECT_TRUE (capture->contains ("resolved an address"));
    EXPECT_FALSE (capture->contains ("time to query"));
    // The version text is packed as one digit for major, one for minor and two for the last part:
    // 2.8.9 becomes 0x2809, and 2.7.1 below becomes 0x2701.
    EXPECT_EQ (device->arc_version, 0x2809u);
    EXPECT_EQ (device->router_major, 4u);

    // And the device answers there: the handle goes all the way.
    g_last = kNone;
    ASSERT_EQ (dr_device_query_capabilities (device, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return g_last != kNone; }));
    EXPECT_EQ (g_last, AUD_SUCCESS);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ACTIVE);
}

TEST_F (DanteRoutingAddressTest, ADeviceElsewhereResolvesToItsHostAndThenItsAddress)
{
    const unsigned dante0 = danteInterfaceIndex ("dante0");
    // The address record hangs on a host name of its own, so resolving takes two steps: the
    // service gives arcbox.local and port 4455, then the host gives 10.77.0.5.
    publisher->addAddress ("arcbox.local", dante0, "10.77.0.5");
    publisher->addService ("far-box", "_netaudio-arc._udp", dante0, 4455, { "arcp_vers=2.7.1", "router_vers=3.1.2" }, "arcbox.local");
    ASSERT_EQ (dr_device_open_remote (devices, "far-box", &device), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return dr_device_get_state (device) == DR_PUBLIC_STATE_RESOLVED; })) << capture->all();
    EXPECT_EQ (text (address()), "10.77.0.5:4455");
    EXPECT_TRUE (capture->contains ("time to query"));
    EXPECT_TRUE (capture->contains ("queried an address"));
    EXPECT_EQ (device->arc_version, 0x2701u);
    EXPECT_EQ (device->addresses->slots[0].interface_index, dante0) << "the first answer's interface is adopted";
    // Compares the whole word: besides the valid bit being set, the resolving and querying bits
    // must be gone.
    EXPECT_EQ (device->addresses->slots[0].flags, (uint32_t) DR_ADDRESS_VALID) << "the work ends with the address";
}

TEST_F (DanteRoutingAddressTest, AnUnreadableAddressStaysTheRecordsErrorAndSafeModeIsRead)
{
    const unsigned dante0 = danteInterfaceIndex ("dante0");
    // ghost.local has no address record yet. That holds the slot in its querying phase long enough
    // to feed it answers by hand.
    publisher->addService ("safe-box", "_netaudio-arc._udp", dante0, 4456, { "safe" }, "ghost.local");
    ASSERT_EQ (dr_device_open_remote (devices, "safe-box", &device), AUD_SUCCESS);
    dr_device_address* slot = &device->addresses->slots[0];
    ASSERT_TRUE (run ([&] { return (slot->flags & DR_ADDRESS_QUERYING) != 0; })) << capture->all();
    EXPECT_EQ (device->safe_mode, 1u) << "the 'safe' key marks the device, no versions are read";
    EXPECT_TRUE (capture->contains ("marking as being in safe mode", AUD_LOGLEVEL_ERROR));
    EXPECT_EQ (std::string (slot->host), "ghost.local.");

    // A second resolve answer (another interface, another port) changes nothing now.
    device_address_resolve_callback (nullptr, 0, dante0, 0, "safe-box._netaudio-arc._udp.local.", "other.local", htons (9), 0, nullptr, slot);
    // The port was passed in network order, so had the late answer been taken, the slot would now
    // read 9.
    EXPECT_EQ (slot->port, 4456u);

    // An address answer of 16 bytes is refused and stays the record's error.
    const uint8_t sixteen[16] {};
    // Type 1, class 1 is an IPv4 address record, whose data is four bytes long.
    device_address_query_callback (nullptr, 0, dante0, 0, "ghost.local", 1, 1, sizeof (sixteen), sixteen, 120, slot);
    EXPECT_EQ (device->addresses->last_error, 4);
    EXPECT_EQ (slot->flags & DR_ADDRESS_VALID, 0u);

    // When the real address turns up, the processing reports that error and gives up the slot's
    // work: the handle is not told of the address.
    publisher->addAddress ("ghost.local", dante0, "10.77.0.6");
    ASSERT_TRUE (run ([&] { return capture->contains ("vivavazo error=4"); })) << capture->all();
    EXPECT_EQ (slot->flags & (DR_ADDRESS_RESOLVING | DR_ADDRESS_QUERYING), 0u);
    EXPECT_EQ (slot->socket, -1);
    // Gives a pending notification the chance to run; only then does the unchanged state prove
    // that the handle was not told.
    host->turn (0);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_RESOLVING);
}

TEST_F (DanteRoutingAddressTest, GivenAddressesNeedAFamily)
{
    ASSERT_EQ (dr_device_open_remote (devices, "nowhere-box", &device), AUD_SUCCESS);
    aud_sockaddr none {};
    // An address without a family is not stored as valid, yet the call still ends the running
    // resolve, as the closed socket below shows.
    dr_device_addresses_set_address_at_index (device->addresses, 0, &none);
    EXPECT_EQ (dr_device_addresses_num_valid_addresses (device->addresses), 0u);
    EXPECT_EQ (device->addresses->slots[0].socket, -1) << "setting cancels the resolve";

    aud_sockaddr given {};
    // 0x0A4D0009 read byte by byte is 10, 77, 0, 9.
    aud_sockaddr_init_inet (&given, htonl (0x0A4D0009), 4000);
    dr_device_addresses_set_address_at_index (device->addresses, 0, &given);
    EXPECT_EQ (text (address()), "10.77.0.9:4000");
    dr_device_addresses_set_address_at_index (device->addresses, 0, nullptr);
    EXPECT_EQ (address(), nullptr);
}
