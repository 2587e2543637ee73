/*
 * Drives routing handles through their states, from opening and the capability query to component
 * updates, against a fake device that runs on the same thread. The handle's callbacks are static
 * and reach the fixture through its static pointer, adding to events and responses, whose order
 * the tests compare. What the handle sent piles up in fake.requests until a test clears it, so the
 * usual course is to activate, clear, act and compare. Conditions that the fake does not produce
 * by itself come from an override or from writing to the device's fields.
 */
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteFakeArcDevice.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

/** Routing handles against a fake device on loopback, reached at its given address. */
struct DanteRoutingDeviceTest : ::testing::Test
{
    void SetUp() override
    {
        // Set before anything can call back, since onChanged and onResponse use this pointer
        // without checking it.
        current = this;
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        capture = std::make_unique<DanteLogCapture> (dapi_get_env (instance)->log);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        ASSERT_EQ (dr_devices_new_dapi (instance, &devices), AUD_SUCCESS);
    }

    void TearDown() override
    {
        if (device != nullptr)
            dr_device_close (device);

        // Lets work left over from closing the device run before its set is deleted; the deletion
        // below is expected to succeed.
        host->turn (0);

        if (devices != nullptr)
        {
            EXPECT_EQ (dr_devices_delete (devices), AUD_SUCCESS);
        }

        // Host and capture were built from the instance's runtime and log, so they are dropped
        // before it.
        host.reset();
        capture.reset();
        dapi_delete (instance);
        current = nullptr;
    }

    // With an address in the configuration the handle needs no mDNS. It still starts in RESOLVING
    // and reaches RESOLVED only as the loop turns, which is why a callback set after opening
    // misses nothing.
    void open (const char* name = "fake-box")
    {
        dr_device_open_config config {};
        config.name = name;
        config.num_addresses = 1;
        aud_sockaddr_init_inet (&config.addresses[0], htonl (INADDR_LOOPBACK), (uint16_t) fake.port());
        ASSERT_EQ (dr_device_open_with_config (devices, &config, &device), AUD_SUCCESS);
        dr_device_set_changed_callback (device, onChanged);
        EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_RESOLVING);
        ASSERT_TRUE (run ([&] { return dr_device_get_state (device) == DR_PUBLIC_STATE_RESOLVED; }));
    }

    // Leaves the handle ACTIVE with events and responses empty, but keeps fake.requests, so a test
    // that counts messages must clear those itself. A failed ASSERT in here leaves only this
    // helper, and the test goes on.
    void activate (const char* name = "fake-box")
    {
        open (name);
        ASSERT_EQ (dr_device_query_capabilities (device, onResponse, nullptr), AUD_SUCCESS);
        ASSERT_TRUE (run ([&] { return ! responses.empty(); })) << capture->all();
        ASSERT_EQ (responses.back(), AUD_SUCCESS) << dr_device_get_error_state_action (device);
        ASSERT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ACTIVE);
        clearEvents();
    }

    // Pumps the fake before testing the condition, because the device's answers are produced on
    // this same thread.
    bool run (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return host->runUntil ([&] { fake.pump(); return condition(); }, timeoutMs);
    }

    /** Completes one component update (or nothing, when none was needed). */
    aud_error_t update (uint32_t component)
    {
        // Clears only the responses. Events are kept, so a test that compares the event list has
        // to call clearEvents() first.
        responses.clear();
        dr_request_id_t request = nullptr;
        const aud_error_t started = dr_device_update_component (device, onResponse, &request, component);

        // A request that is still null after a successful start means that nothing was stale and
        // no message went out. No callback will come then, so waiting would only run into the
        // timeout.
        if (started != AUD_SUCCESS || request == nullptr)
            return started;

        if (! run ([&] { return ! responses.empty(); }))
            return AUD_ERR_TIMEDOUT;

        return responses.back();
    }

    void clearEvents()
    {
        events.clear();
        responses.clear();
    }

    // Lists the opcodes in the order the fake recorded them, counted from the last time its
    // requests were cleared.
    std::vector<uint16_t> opcodesSent() const
    {
        std::vector<uint16_t> out;

        for (const DanteArcRequest& request : fake.requests)
            out.push_back (request.opcode());

        return out;
    }

    // Changes and responses go into one list, so a test can check which of the two came first.
    static void onChanged (dr_device*, uint32_t changes) { current->events.push_back ("changed:" + std::to_string (changes)); }

    static void onResponse (dr_device*, dr_request_id_t, aud_error_t result)
    {
        current->responses.push_back (result);
        current->events.push_back ("response:" + std::to_string (result));
    }

    // The callbacks get no pointer to the fixture, so this is their only way to it. It works
    // because the framework runs one test at a time within a process.
    static inline DanteRoutingDeviceTest* current = nullptr;
    dapi* instance = nullptr;
    std::unique_ptr<DanteLogCapture> capture;
    std::unique_ptr<DanteTestHost> host;
    dr_devices* devices = nullptr;
    dr_device* device = nullptr;
    DanteFakeArcDevice fake;
    std::vector<std::string> events;
    std::vector<aud_error_t> responses;
};

namespace routing_device_test
{
    // Must build the same text as onChanged, as the tests compare the two as strings.
    std::string changed (uint32_t flags) { return "changed:" + std::to_string (flags); }

    /** A UDP socket bound to the given loopback address and port (0: any free port). */
    struct RawUdp
    {
        RawUdp (const char* address, int port)
        {
            fd = ::socket (AF_INET, SOCK_DGRAM, 0);
            sockaddr_in where {};
            where.sin_family = AF_INET;
            where.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, address, &where.sin_addr);
            // A constructor cannot make the test fail with ASSERT, so the outcome is kept for the
            // test to check.
            bound = ::bind (fd, reinterpret_cast<sockaddr*> (&where), sizeof (where)) == 0;
        }

        ~RawUdp() { ::close (fd); }

        void sendTo (int port, const std::string& bytes)
        {
            sockaddr_in to {};
            to.sin_family = AF_INET;
            to.sin_port = htons ((uint16_t) port);
            to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&to), sizeof (to));
        }

        int fd = -1;
        bool bound = false;
    };
}

using namespace routing_device_test;

TEST_F (DanteRoutingDeviceTest, OpeningQueryingAndActivating)
{
    open();
    EXPECT_EQ (events, (std::vector<std::string> { changed (DR_CHANGE_ADDRESSES | DR_CHANGE_STATE) })) << "one callback for the address and the state";
    EXPECT_STREQ (dr_device_get_name (device), "fake-box");

    dr_request_id_t request = nullptr;
    // Three kinds of misuse give three errors: a handle that is not active gives
    // AUD_ERR_INVALIDSTATE, a null device AUD_ERR_INVALIDDATA, and a component number past the
    // last, further down, AUD_ERR_INVALIDPARAMETER.
    EXPECT_EQ (dr_device_update_component (device, onResponse, &request, DR_COMPONENT_TXCHANNELS), AUD_ERR_INVALIDSTATE) << "not yet active";
    EXPECT_EQ (dr_device_update_component (nullptr, onResponse, &request, 0), AUD_ERR_INVALIDDATA);

    clearEvents();
    ASSERT_EQ (dr_device_query_capabilities (device, onResponse, &request), AUD_SUCCESS);
    ASSERT_NE (request, nullptr);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_QUERYING);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); })) << capture->all();
    EXPECT_EQ (responses, (std::vector<aud_error_t> { AUD_SUCCESS }));
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ACTIVE);

    // The node query is a bare header; availability and names follow on the same request.
    EXPECT_EQ (opcodesSent(), (std::vector<uint16_t> { 0x1000, 0x1102, 0x1002 }));
    // The message is ten bytes: version 0x2809, length 0x000A, the sequence number, opcode 0x1000
    // and a zero word. Bytes 4 and 5 are left out of the comparison because the sequence number
    // differs from run to run.
    const std::string& node = fake.requests[0].bytes;
    EXPECT_EQ (node.substr (0, 4), bytesOf ({ 0x28, 0x09, 0x00, 0x0A }));
    EXPECT_EQ (node.substr (6), bytesOf ({ 0x10, 0x00, 0x00, 0x00 }));
    EXPECT_NE (fake.requests[0].seqnum(), fake.requests[1].seqnum()) << "each message of a request has its own sequence number";

    // QUERYING to QUERIED is silent; QUERYING and ACTIVE are told, the latter after the answer.
    // The model is built (every component stale) and the names read before the state moves on.
    EXPECT_EQ (events, (std::vector<std::string> { changed (DR_CHANGE_STATE), changed (DR_CHANGE_STALE), "response:0", changed (DR_CHANGE_STATE) }));
    EXPECT_STREQ (dr_device_get_name (device), "fake-box");

    uint16_t count = 0;
    dr_rxchannel** channels = nullptr;
    ASSERT_EQ (dr_device_get_rxchannels (device, &count, &channels), AUD_SUCCESS);
    EXPECT_EQ (count, 8u);
    EXPECT_EQ (dr_device_num_txchannels (device), 8u);
    EXPECT_EQ (dr_device_update_component (device, onResponse, &request, DR_NUM_COMPONENTS), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (DanteRoutingDeviceTest, FiveHundredTwelveReceiveChannelsReadWithContinuations)
{
    fake.rx.clear();

    for (int i = 1; i <= 512; ++i)
        fake.rx.push_back ({ "ch-" + std::to_string (i), "", "" });

    activate();
    fake.requests.clear();
    ASSERT_EQ (update (DR_COMPONENT_RXCHANNELS), AUD_SUCCESS) << capture->all();
    EXPECT_EQ (std::count (events.begin(), events.end(), "response:0"), 1) << "one request, however many messages";
    // The fake's answers cover 32 channels apiece, so 512 channels take 512 / 32 = 16 messages.
    ASSERT_EQ (fake.requests.size(), 16u);

    for (size_t i = 0; i < fake.requests.size(); ++i)
    {
        EXPECT_EQ (fake.requests[i].opcode(), 0x3000);
        // With i = 0 the range starts at channel 1, with i = 1 at 33 and with i = 15 at 481.
        EXPECT_EQ (fake.requests[i].ranges(), (std::vector<std::pair<uint16_t, uint16_t>> { { (uint16_t) (1 + 32 * i), 0 } })) << "continues where it stopped";
    }

    uint16_t count = 0;
    dr_rxchannel** channels = nullptr;
    ASSERT_EQ (dr_device_get_rxchannels (device, &count, &channels), AUD_SUCCESS);
    ASSERT_EQ (count, 512u);
    EXPECT_STREQ (dr_rxchannel_get_name (channels[0]), "ch-1");
    // The array counts from 0 and channel numbers from 1, so index 511 holds channel 512.
    EXPECT_STREQ (dr_rxchannel_get_name (channels[511]), "ch-512");
    EXPECT_EQ (dr_rxchannel_get_sample_rate (channels[300]), 48000u);
    EXPECT_FALSE (dr_device_is_component_stale (device, DR_COMPONENT_RXCHANNELS));

    // Nothing stale any more: no request, no callback.
    clearEvents();
    EXPECT_EQ (update (DR_COMPONENT_RXCHANNELS), AUD_SUCCESS);
    EXPECT_TRUE (events.empty());
}

TEST_F (DanteRoutingDeviceTest, SubscribingSendsTheEntryAndTheRereadNotifiesOnceAfterTheCallback)
{
    activate();
    ASSERT_EQ (update (DR_COMPONENT_RXCHANNELS), AUD_SUCCESS);
    fake.requests.clear();
    clearEvents();

    // Index 4 is channel 5, the number that appears in the message below.
    dr_rxchannel* channel = dr_device_get_rxchannel (device, 4);
    ASSERT_NE (channel, nullptr);
    ASSERT_EQ (dr_rxchannel_subscribe (channel, onResponse, nullptr, "TxBox", "CH1"), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    EXPECT_EQ (responses.back(), AUD_SUCCESS);

    // Header, reserved array of one 20-byte entry {channel 5, channel name, device name}, names.
    ASSERT_EQ (fake.requests.size(), 1u);
    // The entry starts at byte 12 and takes 20 bytes, so the names begin at 32 (0x20). "CH1" with
    // its terminator takes four, which puts "TxBox" at 36 (0x24), and its six bytes end the
    // message at 42 (0x2A). The channel name goes first here, although the call takes the device
    // name first.
    std::string expected = bytesOf ({ 0x28, 0x09, 0x00, 0x2A, 0, 0, 0x30, 0x10, 0x00, 0x00, 0x01, 0x01, 0x00, 0x05, 0x00, 0x20, 0x00, 0x24 });
    // The length of 10 is given because the text contains terminators; without it the string would
    // stop after "CH1".
    expected += std::string (14, '\0') + std::string ("CH1\0TxBox\0", 10);
    std::string sent = fake.requests[0].bytes;
    // Blanks the sequence number, which is not known in advance.
    sent[4] = sent[5] = 0;
    EXPECT_EQ (sent, expected);
    EXPECT_TRUE (dr_rxchannel_is_stale (channel)) << "read again after the change";

    clearEvents();
    ASSERT_EQ (update (DR_COMPONENT_RXCHANNELS), AUD_SUCCESS);
    EXPECT_EQ (events, (std::vector<std::string> { "response:0", changed (DR_CHANGE_RXCHANNELS | DR_CHANGE_STALE) }));
    EXPECT_STREQ (dr_rxchannel_get_subscription (channel), "CH1@TxBox");
}

TEST_F (DanteRoutingDeviceTest, TheRequestPoolRefusesBeyondItsLimit)
{
    activate();
    ASSERT_EQ (dr_devices_num_requests_in_flight (devices), 0u);
    ASSERT_EQ (dr_devices_set_request_limit (devices, 100), AUD_SUCCESS);
    // The fake goes on recording requests but no longer replies, so the pings stay in flight and
    // fill the pool.
    fake.answering = false;
    fake.requests.clear();

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (dr_device_ping (device, onResponse, nullptr), AUD_SUCCESS) << i;

    // The refusal is immediate and final: this ping takes no slot and gets no callback, which is
    // why exactly 100 responses are awaited further down.
    EXPECT_EQ (dr_device_ping (device, onResponse, nullptr), AUD_ERR_NOBUFS);
    EXPECT_EQ (dr_devices_num_requests_in_flight (devices), 100u);

    // The device answers them all: every slot comes back.
    fake.pumpFor (50);
    ASSERT_EQ (fake.requests.size(), 100u);

    for (const DanteArcRequest& request : fake.requests)
        fake.reply (fake.defaultReply (request));

    ASSERT_TRUE (run ([&] { return responses.size() == 100; }));
    EXPECT_EQ (dr_devices_num_requests_in_flight (devices), 0u);
    // Shows that a returned slot can be used again. The fake is still silent, so this ping is left
    // in flight and TearDown closes the device around it.
    EXPECT_EQ (dr_device_ping (device, onResponse, nullptr), AUD_SUCCESS);
}

TEST_F (DanteRoutingDeviceTest, ForgedRepliesAreDroppedAndTheRealOneStillCompletes)
{
    activate();
    fake.answering = false;
    fake.requests.clear();
    ASSERT_EQ (dr_device_ping (device, onResponse, nullptr), AUD_SUCCESS);
    fake.pumpFor (50);
    ASSERT_EQ (fake.requests.size(), 1u);
    // A copy, which does not depend on what happens to the fake's request list afterwards.
    const DanteArcRequest ping = fake.requests[0];
    // One and the same reply is sent from three places, so the sender is the only thing that can
    // decide whether it is accepted.
    const std::string answer = fake.defaultReply (ping);

    // The right sequence number from another port, then from another address with the device's port.
    RawUdp otherPort ("127.0.0.1", 0);
    RawUdp otherAddress ("127.0.0.2", fake.port());
    ASSERT_TRUE (otherPort.bound && otherAddress.bound);
    otherPort.sendTo (fake.stackPort, answer);
    otherAddress.sendTo (fake.stackPort, answer);
    // Waiting for both log lines makes sure the two packets have been handled; otherwise the
    // checks below could pass simply because nothing had arrived yet.
    ASSERT_TRUE (run ([&] { return capture->count ("not an address of its device", AUD_LOGLEVEL_ERROR) == 2; })) << capture->all();
    EXPECT_TRUE (responses.empty()) << "nothing completed";
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ACTIVE);
    EXPECT_EQ (dr_devices_num_requests_in_flight (devices), 1u);

    fake.reply (answer);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    EXPECT_EQ (responses, (std::vector<aud_error_t> { AUD_SUCCESS }));
}

TEST_F (DanteRoutingDeviceTest, SequenceNumbersStartAnywhereAndSkipZero)
{
    activate();
    // The counter holds the last number used. One past 0xFFFF wraps to 0, which is skipped, so the
    // ping goes out with 1.
    devices->seqnum = 0xFFFF;
    fake.requests.clear();
    ASSERT_EQ (dr_device_ping (device, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    ASSERT_EQ (fake.requests.size(), 1u);
    EXPECT_EQ (fake.requests[0].seqnum(), 1u);

    // Four fresh sets do not all start at the same number.
    std::vector<uint16_t> starts;

    for (int i = 0; i < 4; ++i)
    {
        dr_devices* other = nullptr;
        ASSERT_EQ (dr_devices_new_dapi (instance, &other), AUD_SUCCESS);
        starts.push_back (other->seqnum);
        dr_devices_delete (other);
    }

    // Only four equal starts count as a failure. Two equal numbers may turn up by chance, four in
    // a row are very unlikely.
    EXPECT_FALSE (starts[0] == starts[1] && starts[1] == starts[2] && starts[2] == starts[3]);
}

TEST_F (DanteRoutingDeviceTest, LimitsWhoseTotalsOverflowPutTheHandleIntoError)
{
    // 300 flows with 300 slots make 90000, more than the 65535 that fit in 16 bits.
    fake.rxFlows = 300;
    fake.slots = 300;
    // Uses open() and a query of its own, since activate() insists on a successful answer.
    open();
    ASSERT_EQ (dr_device_query_capabilities (device, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    EXPECT_EQ (responses.back(), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ERROR);
    EXPECT_STREQ (dr_device_get_error_state_action (device), "Querying capabilities: setting limits");
    // The limits are checked before the model is built, so a rejected device leaves none behind.
    EXPECT_EQ (device->model, nullptr);
}

TEST_F (DanteRoutingDeviceTest, AnIdBeyondTheModelPutsTheHandleIntoError)
{
    activate();
    // An override that returns false leaves the request to the fake's normal answer, and true
    // means that it has been dealt with. This one stays in place until the test ends.
    fake.override = [] (const DanteArcRequest& request, DanteFakeArcDevice& self) {
        if (request.opcode() != 0x2000)
            return false;

        // The reply repeats the request's sequence number, by which the handle finds the request
        // it belongs to.
        DanteArcWriter out (self.version, request.seqnum(), 0x2000, 1);
        out.array (1, 8);
        out.u16 (12, 9);  // one beyond the eight channels
        self.reply (out.bytes());
        return true;
    };

    EXPECT_EQ (update (DR_COMPONENT_TXCHANNELS), DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ERROR);
    EXPECT_STREQ (dr_device_get_error_state_action (device), "TxChannelQuery: invalid ID");
}

TEST_F (DanteRoutingDeviceTest, LabelQueriesFillAskedSlotsAndEmptyTheOthers)
{
    activate();
    fake.override = [] (const DanteArcRequest& request, DanteFakeArcDevice& self) {
        if (request.opcode() != 0x2010)
            return false;

        DanteArcWriter out (self.version, request.seqnum(), 0x2010, 1);
        // Two entries of six bytes, at 12 and 18, holding label id, channel and the offset of the
        // name. They read as label 2 on channel 1, "Lead", and label 4 on channel 3, "Bass".
        out.array (2, 6);
        out.u16 (12, 2);
        out.u16 (14, 1);
        out.u16 (18, 4);
        out.u16 (20, 3);
        // The text goes behind the entries and its offset is returned, so the array must have been
        // reserved before this.
        out.u16 (16, out.text ("Lead"));
        out.u16 (22, out.text ("Bass"));
        self.reply (out.bytes());
        return true;
    };

    fake.requests.clear();
    ASSERT_EQ (update (DR_COMPONENT_TXLABELS), AUD_SUCCESS);
    ASSERT_EQ (fake.requests.size(), 1u);
    // Labels 1 to 4 are asked for but the reply names only 2 and 4, so slots 1 and 3 must end up
    // empty.
    EXPECT_EQ (fake.requests[0].ranges(), (std::vector<std::pair<uint16_t, uint16_t>> { { 1, 4 } }));
    EXPECT_EQ (std::count (events.begin(), events.end(), changed (DR_CHANGE_TXLABELS | DR_CHANGE_STALE)), 1);

    dr_txlabel labels[4] {};
    // Goes in as the room in labels and comes back as the number filled in, here 1 because channel
    // 1 carries just "Lead".
    uint16_t count = 4;
    ASSERT_EQ (dr_txchannel_get_txlabels (dr_device_txchannel_with_id (device, 1), &count, labels), AUD_SUCCESS);
    ASSERT_EQ (count, 1u);
    EXPECT_STREQ (labels[0].name, "Lead");
    EXPECT_EQ (labels[0].id, 2u);
    EXPECT_EQ (dr_txlabels_channel_for_name (device, "Bass", nullptr), dr_device_txchannel_with_id (device, 3));
    EXPECT_FALSE (dr_device_is_component_stale (device, DR_COMPONENT_TXLABELS));
}

TEST_F (DanteRoutingDeviceTest, PropertiesAndThePortRangeFollowTheVersion)
{
    activate();
    fake.requests.clear();
    ASSERT_EQ (update (DR_COMPONENT_PROPERTIES), AUD_SUCCESS);
    EXPECT_EQ (opcodesSent(), (std::vector<uint16_t> { 0x1100, 0x3300 }));
    EXPECT_EQ (dr_device_get_tx_latency_min_us (device), 1500u);
    EXPECT_EQ (dr_device_get_tx_fpp (device), 16u);
    EXPECT_EQ (device->properties.rx_port_first, 14336u);

    // An older device has no port range.
    device->arc_version = 0x2500;
    // The fake works in nanoseconds and the handle reports microseconds: 2000000 becomes 2000.
    fake.txLatencyNs = 2000000;
    // Needed because the first update left the properties fresh, and an update of a fresh
    // component sends nothing.
    dr_device_mark_component_stale (device, DR_COMPONENT_PROPERTIES);
    fake.requests.clear();
    ASSERT_EQ (update (DR_COMPONENT_PROPERTIES), AUD_SUCCESS);
    EXPECT_EQ (opcodesSent(), (std::vector<uint16_t> { 0x1100 }));
    EXPECT_EQ (dr_device_get_tx_latency_min_us (device), 2000u);
}

TEST_F (DanteRoutingDeviceTest, UnicastPerformanceSendsTheSettableProperties)
{
    activate();
    // Written directly, so the test needs no property read and decides for itself what the device
    // lets it set.
    device->properties.settable = (1u << 1) | (1u << 8);
    device->router_major = 4;
    fake.requests.clear();
    ASSERT_EQ (dr_device_set_unicast_performance_us (device, 1000, 16, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    ASSERT_GE (fake.requests.size(), 1u);
    const DanteArcRequest& set = fake.requests[0];
    EXPECT_EQ (set.opcode(), 0x1101);
    ASSERT_EQ ((uint8_t) set.bytes[11], 2u);
    EXPECT_EQ (set.u16 (12), 0x8205);
    // This property does not hold its value but the offset of a 32-bit one, high half first. 1000
    // us is 1000000 ns, sent as 0x000F and 0x4240.
    EXPECT_EQ ((uint32_t) set.u16 (set.u16 (14)) << 16 | set.u16 (set.u16 (14) + 2), 1000000u);
    EXPECT_EQ (set.u16 (16), 0x0310);
    // The second property, in contrast, carries its value of 16 directly in the entry.
    EXPECT_EQ (set.u16 (18), 16u);

    // With router major 2 a third property, 0x8304, is added after the two seen above.
    device->router_major = 2;
    fake.requests.clear();
    ASSERT_EQ (dr_device_set_unicast_performance_us (device, 1000, 16, onResponse, nullptr), AUD_SUCCESS);
    // A fixed time instead of run() on the responses: the answer to the first call is still in
    // that list, so such a wait would end at once.
    fake.pumpFor (20);
    ASSERT_GE (fake.requests.size(), 1u);
    EXPECT_EQ ((uint8_t) fake.requests[0].bytes[11], 3u);
    EXPECT_EQ (fake.requests[0].u16 (20), 0x8304);

    device->arc_version = 0x2600;
    EXPECT_EQ (dr_device_set_unicast_performance_us (device, 1000, 16, onResponse, nullptr), AUD_ERR_VERSION);
    device->arc_version = 0x2809;
    device->properties.settable = 0;
    device->router_major = 3;
    // The earlier request has to be finished first. Only then does a count of 0 after the refused
    // call show that it gave its own request back.
    ASSERT_TRUE (run ([&] { return dr_devices_num_requests_in_flight (devices) == 0; }));
    EXPECT_EQ (dr_device_set_unicast_performance_us (device, 1000, 16, onResponse, nullptr), AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ (dr_devices_num_requests_in_flight (devices), 0u);
}

TEST_F (DanteRoutingDeviceTest, ADeviceWithoutRoutingBecomesActiveWithoutChannels)
{
    fake.override = [] (const DanteArcRequest& request, DanteFakeArcDevice& self) {
        if (request.opcode() != 0x1000)
            return false;

        // A bare header with 0x0601 in the place where the other replies here carry 1. The query
        // still counts as successful, as activate() demands.
        self.reply (DanteArcWriter (self.version, request.seqnum(), 0x1000, 0x0601).bytes());
        return true;
    };

    activate();
    EXPECT_EQ (opcodesSent(), (std::vector<uint16_t> { 0x1000 })) << "neither availability nor names asked";
    EXPECT_EQ (device->router_status, 2u);
    EXPECT_EQ (dr_device_num_txchannels (device), 0u);
    EXPECT_EQ (dr_device_get_num_rxchannels (device), 0u);
}

TEST_F (DanteRoutingDeviceTest, ARepeatedCapabilityQueryNoticesChangedLimits)
{
    activate();
    // On an active device the query compares the reported limits with the existing model instead
    // of building a new one.
    ASSERT_EQ (dr_device_query_capabilities (device, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    EXPECT_EQ (responses.back(), AUD_SUCCESS) << "the same device verifies";
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ACTIVE);

    // Without this the wait below would be satisfied by the previous answer.
    responses.clear();
    // The model was built with eight transmit channels, so nine no longer match. The handle goes
    // into error rather than adjusting the model.
    fake.txChannels = 9;
    ASSERT_EQ (dr_device_query_capabilities (device, onResponse, nullptr), AUD_SUCCESS);
    ASSERT_TRUE (run ([&] { return ! responses.empty(); }));
    EXPECT_EQ (responses.back(), DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_EQ (dr_device_get_state (device), DR_PUBLIC_STATE_ERROR);
    EXPECT_STREQ (dr_device_get_error_state_action (device), "Querying capabilities: limits changed");
}
