/*
 * Plays the local server for a conmon client and checks the handshake, the bookkeeping of
 * requests, the subscription list and the delivery of monitoring messages. A request travels from
 * the client to the fake server, which notes the port it came from; the test answers with the
 * request's sequence number, and the client then calls onResponse, which files the result in the
 * fixture. Most tests begin with the fixture's connect, which ends with an empty list of
 * responses. Callbacks cannot capture anything, so tests count their calls in static variables
 * that they reset first. Time-outs and the duplicate window are reached by moving the test clock.
 */
#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/vivavazo_messages/conmon_vivavazo.h"
#include "dante/support/DanteFakeConmonServer.h"
#include "support/TestPorts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DanteConmonIpc;

// Entries with the same index in the two vectors belong to the same response.
struct DanteConmonResponses
{
    std::vector<aud_error_t> results;
    std::vector<conmon_client_request_id_t> ids;
};

/** The client against a fake local server on a loopback port of the test's own. */
struct DanteConmonClientTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        conmon_client_config* config = conmon_client_config_new ("Zudazev");
        // The server address goes into the configuration before the client is made from it; after
        // that the configuration is no longer needed and is deleted.
        aud_sockaddr_init (&config->server_address, AUD_FAMILY_INET, "127.0.0.1", (uint16_t) server.port);
        ASSERT_EQ (conmon_client_new_dapi (instance, config, &client), AUD_SUCCESS);
        conmon_client_config_delete (config);
        conmon_client_set_context (client, this);
        aud_interface loopback {};
        aud_interface_get_loopback (&loopback);
        // Connect responses and network events name this interface, so that they refer to one that
        // exists on the machine.
        loopbackIndex = loopback.index;
    }

    void TearDown() override
    {
        conmon_client_delete (client);
        dapi_delete (instance);
    }

    // Static so that it can be passed as a plain function; it gets back to the fixture through the
    // client's context, which therefore must be set on a client that uses it.
    static void onResponse (conmon_client* client, conmon_client_request_id_t id, aud_error_t result)
    {
        auto* self = static_cast<DanteConmonClientTest*> (conmon_client_get_context (client));
        self->responses.results.push_back (result);
        self->responses.ids.push_back (id);
    }

    /** The next datagram the server receives while the stack runs (empty when none comes). */
    std::string serverReceives (int timeoutMs = 2000)
    {
        // The server is asked without waiting while the host turns, so the client can send in the
        // meantime. The port found here is where serverSends sends to.
        std::string received;
        host->runUntil ([&] { received = server.receive (0, &clientPort); return ! received.empty(); }, timeoutMs);
        return received;
    }

    void serverSends (const std::string& bytes) { server.sendTo (clientPort, bytes); }

    /** Turns until the number of responses reaches the count. */
    bool responsesReach (size_t count) { return host->runUntil ([&] { return responses.results.size() >= count; }); }

    // Connects with the newer 44-byte request and has it answered in the same version, 0x1503. The
    // responses are cleared at the end, so a test counts its own from zero.
    void connect()
    {
        ASSERT_EQ (conmon_client_connect (client, onResponse, nullptr), AUD_SUCCESS);
        const std::string request = serverReceives();
        ASSERT_EQ (request.size(), 44u);
        serverSends (connectResponse (0x1503, host16 (request, 4), loopbackIndex));
        ASSERT_TRUE (responsesReach (1));
        ASSERT_EQ (responses.results[0], AUD_SUCCESS);
        responses = {};
    }

    ScopedDanteClock clock;
    DanteFakeConmonServer server;
    int clientPort = 0;
    uint32_t loopbackIndex = 0;
    dapi* instance = nullptr;
    std::unique_ptr<DanteTestHost> host;
    conmon_client* client = nullptr;
    DanteConmonResponses responses;
};

TEST_F (DanteConmonClientTest, HandshakeBringsNamesAndInstanceId)
{
    EXPECT_EQ (conmon_client_get_dante_device_name (client), nullptr);
    conmon_client_request_id_t connectId = nullptr;
    ASSERT_EQ (conmon_client_connect (client, onResponse, &connectId), AUD_SUCCESS);
    EXPECT_EQ (conmon_client_get_state (client), CONMON_CLIENT_STATE_CONNECTING);
    EXPECT_EQ (conmon_client_connect (client, onResponse, nullptr), AUD_ERR_INVALIDSTATE);
    const std::string request = serverReceives();
    ASSERT_EQ (request.size(), 44u);
    EXPECT_EQ (host16 (request, 0), 0x1503);
    EXPECT_EQ (host16 (request, 6), CONMON_IPC_OP_CONNECT);
    // The first request has sequence number 1, and the response below is matched by that number.
    EXPECT_EQ (host16 (request, 4), 1);
    EXPECT_EQ (request.substr (10, 8), std::string ("Zudazev\0", 8));
    // Sending the request is not enough: the name comes with the server's response.
    EXPECT_EQ (conmon_client_get_dante_device_name (client), nullptr);

    serverSends (connectResponse (0x1503, 1, loopbackIndex));
    ASSERT_TRUE (responsesReach (1));
    EXPECT_EQ (responses.results[0], AUD_SUCCESS);
    // The id handed out by the connect call comes back with its response, so a caller can tell its
    // requests apart.
    EXPECT_EQ (responses.ids[0], connectId);
    EXPECT_EQ (conmon_client_get_state (client), CONMON_CLIENT_STATE_CONNECTED);
    EXPECT_STREQ (conmon_client_get_dante_device_name (client), "Console");
    char text[24];
    // The device id as 16 hexadecimal digits, a colon and the process id: 18 characters and a zero
    // in this case.
    EXPECT_STREQ (dante_instance_id_to_string (conmon_client_get_instance_id (client), text), "001dc1fffe123456:3");
    EXPECT_EQ (conmon_client_get_networks (client)->count, 1);
}

TEST_F (DanteConmonClientTest, OlderServerGetsTheOlderConnectRequest)
{
    ASSERT_EQ (conmon_client_connect (client, onResponse, nullptr), AUD_SUCCESS);
    std::string request = serverReceives();
    ASSERT_EQ (request.size(), 44u);
    // A server that knows only the older version refuses the size. The client then sends the older
    // request by itself, without another connect call.
    serverSends (ipcMessage (0x1300, 10, CONMON_IPC_OP_CONNECT, CONMON_IPC_STATUS_INVALID_SIZE, host16 (request, 4)));
    request = serverReceives();
    // The older request grows with the name, of which "Zudazev" makes up 7 bytes.
    ASSERT_EQ (request.size(), 11u + 7u);
    EXPECT_EQ (host16 (request, 0), 0x1300);
    // The refusal is not passed on: the caller hears once, after the second attempt is answered.
    EXPECT_TRUE (responses.results.empty());
    serverSends (connectResponse (0x1300, host16 (request, 4), loopbackIndex));
    ASSERT_TRUE (responsesReach (1));
    EXPECT_EQ (responses.results[0], AUD_SUCCESS);

    ASSERT_EQ (conmon_client_subscribe_global (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS), AUD_SUCCESS);
    request = serverReceives();
    // The version found in the handshake stays in use for later requests.
    EXPECT_EQ (host16 (request, 0), 0x1300);
    EXPECT_EQ (request.size(), 25u);
}

TEST_F (DanteConmonClientTest, ErrorAnswerToConnectClosesSoALaterConnectWorks)
{
    ASSERT_EQ (conmon_client_connect (client, onResponse, nullptr), AUD_SUCCESS);
    std::string request = serverReceives();
    serverSends (ipcMessage (0x1503, 10, CONMON_IPC_OP_CONNECT, 11, host16 (request, 4)));
    ASSERT_TRUE (responsesReach (1));
    // Unlike the refused size, this status ends the attempt. The client goes back to having no
    // connection, which is what lets it accept the next connect; while connecting it would refuse.
    EXPECT_EQ (responses.results[0], AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (conmon_client_get_state (client), CONMON_CLIENT_STATE_NO_CONNECTION);

    ASSERT_EQ (conmon_client_connect (client, onResponse, nullptr), AUD_SUCCESS);
    request = serverReceives();
    ASSERT_EQ (request.size(), 44u);
    serverSends (connectResponse (0x1503, host16 (request, 4), loopbackIndex));
    ASSERT_TRUE (responsesReach (2));
    EXPECT_EQ (responses.results[1], AUD_SUCCESS);
    EXPECT_EQ (conmon_client_get_state (client), CONMON_CLIENT_STATE_CONNECTED);
}

TEST (DanteConmonClient, RefusedServerPortEndsTheConnect)
{
    dapi* instance = nullptr;
    ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
    DanteTestHost host (dapi_get_runtime (instance));
    // A port where nothing is bound, and none is meanwhile.
    const int closedPort = TestPorts::closedDatagramPort();
    ASSERT_GT (closedPort, 0);
    conmon_client_config* config = conmon_client_config_new ("Zudazev");
    aud_sockaddr_init (&config->server_address, AUD_FAMILY_INET, "127.0.0.1", (uint16_t) closedPort);
    conmon_client* client = nullptr;
    ASSERT_EQ (conmon_client_new_dapi (instance, config, &client), AUD_SUCCESS);
    conmon_client_config_delete (config);
    // The callback has no captures, hence the static. It is set again below because its
    // initialiser runs only once, even if the test is repeated.
    static aud_error_t result = AUD_SUCCESS;
    result = AUD_SUCCESS;
    // The call itself succeeds, since a datagram can be sent to a port with no listener; the
    // refusal is learnt afterwards and comes through the callback.
    ASSERT_EQ (conmon_client_connect (client, [] (conmon_client*, conmon_client_request_id_t, aud_error_t r) { result = r; }, nullptr), AUD_SUCCESS);
    EXPECT_TRUE (host.runUntil ([&] { return result != AUD_SUCCESS; }));
    EXPECT_EQ (result, AUD_ERR_CONNREFUSED);
    EXPECT_EQ (conmon_client_get_state (client), CONMON_CLIENT_STATE_NO_CONNECTION);
    conmon_client_delete (client);
    dapi_delete (instance);
}

TEST_F (DanteConmonClientTest, RequestLimitAndTheFreeingResponse)
{
    // A limit of 0 changes nothing and returns the one in force, which is 10 by default.
    EXPECT_EQ (conmon_client_set_request_limit (client, 0), 10u);
    EXPECT_EQ (conmon_client_set_request_limit (client, 2), 2u);
    connect();
    EXPECT_EQ (conmon_client_set_request_limit (client, 5), 2u);  // fixed after the first connect

    ASSERT_EQ (conmon_client_subscribe (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "Amp-1"), AUD_SUCCESS);
    const std::string first = serverReceives();
    ASSERT_EQ (conmon_client_subscribe (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "Amp-2"), AUD_SUCCESS);
    // Takes the second request off the server's socket, so that the check for nothing sent is not
    // fooled by it.
    serverReceives();
    EXPECT_EQ (conmon_client_subscribe (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "Amp-3"), AUD_ERR_NOBUFS);
    EXPECT_EQ (server.receive (50), "");  // nothing was sent

    // Answering the first request frees one of the two places, although the request for "Amp-2" is
    // still open.
    serverSends (ipcMessage (0x1503, 10, CONMON_IPC_OP_SUBSCRIBE, CONMON_IPC_STATUS_RESPONSE, host16 (first, 4)));
    ASSERT_TRUE (responsesReach (1));
    EXPECT_EQ (conmon_client_subscribe (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "Amp-3"), AUD_SUCCESS);
}

TEST_F (DanteConmonClientTest, UnansweredRequestTimesOutAndALateAnswerIsDropped)
{
    connect();
    uint8_t body[8];
    conmon_vivavazo_init_query_message (body, CONMON_VIVAVAZO_SRATE_STATUS, 1000000);
    conmon_client_request_id_t id = nullptr;
    ASSERT_EQ (conmon_client_send_control_message (client, onResponse, &id, "Amp-1", 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, body, 8, nullptr), AUD_SUCCESS);
    const std::string request = serverReceives();
    // 76 bytes ahead of the body and the 8 of the body itself.
    ASSERT_EQ (request.size(), 84u);

    // One millisecond short of the 10000 ms limit: the turn must not end the request. The single
    // millisecond added next does.
    clock.advanceMs (9999);
    host->turn (0);
    EXPECT_TRUE (responses.results.empty());
    clock.advanceMs (1);
    ASSERT_TRUE (responsesReach (1));
    EXPECT_EQ (responses.results[0], AUD_ERR_TIMEDOUT);
    EXPECT_EQ (responses.ids[0], id);
    // The time-out frees the request's place, not just reports it.
    EXPECT_EQ (client->outstanding, 0u);

    // The number was right once, but no open request has it any more. The turns give a wrong
    // second call time to appear before the responses are counted.
    serverSends (ipcMessage (0x1503, 10, CONMON_IPC_OP_SEND_MESSAGE, CONMON_IPC_STATUS_RESPONSE, host16 (request, 4)));
    for (int i = 0; i < 10; ++i)
        host->turn (5);
    EXPECT_EQ (responses.results.size(), 1u);
}

TEST_F (DanteConmonClientTest, ControlMessageBodyLimits)
{
    connect();
    // One byte more than the largest body, so the three calls can use the same buffer with
    // different lengths: 1449 is too long, 7 too short, 1448 fits. The shortest body that is
    // accepted is 8, as used in the time-out test.
    const std::vector<uint8_t> body (1449, 0x07);
    EXPECT_EQ (conmon_client_send_control_message (client, onResponse, nullptr, nullptr, 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, body.data(), 1449, nullptr),
               AUD_ERR_TRUNCATED);
    EXPECT_EQ (conmon_client_send_control_message (client, onResponse, nullptr, nullptr, 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, body.data(), 7, nullptr),
               AUD_ERR_MSGSIZE);
    ASSERT_EQ (conmon_client_send_control_message (client, onResponse, nullptr, nullptr, 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, body.data(), 1448, nullptr),
               AUD_SUCCESS);
    // The first datagram to arrive is the accepted one, so the two refused calls sent nothing.
    const std::string request = serverReceives();
    EXPECT_EQ (request.size(), 76u + 1448u);
    EXPECT_EQ (request[20], '\0');  // to the local device
}

TEST_F (DanteConmonClientTest, SubscriptionListHoldsNinetySixRecords)
{
    connect();
    struct Seen { unsigned calls = 0; unsigned records = 0; };
    static Seen seen;
    seen = {};
    conmon_client_set_subscriptions_changed_callback (client, [] (conmon_client*, unsigned count, conmon_client_subscription* const*)
    {
        seen.calls++;
        seen.records += count;
    });

    // A head of 16 bytes and 96 records of 72 bytes make 6928 bytes in one datagram.
    std::string changes = ipcMessage (0x1503, 16 + 96 * 72, CONMON_IPC_OP_SUBSCRIPTION_CHANGES, CONMON_IPC_STATUS_EVENT, 0);
    putHost16 (changes, 10, 96);
    putHost16 (changes, 12, 1);

    // Record i starts at 16 + 72 * i, so "Dev-5" is at 376. The number also goes into the first
    // byte of the device id, which the lookup below relies on.
    for (int i = 0; i < 96; ++i)
        changes.replace (16 + 72 * i, 72, changeRecord ("Dev-" + std::to_string (i), (uint8_t) i, 1));

    serverSends (changes);
    ASSERT_TRUE (host->runUntil ([&] { return seen.calls == 1; }));
    EXPECT_EQ (seen.records, 96u);

    std::string more = ipcMessage (0x1503, 16 + 2 * 72, CONMON_IPC_OP_SUBSCRIPTION_CHANGES, CONMON_IPC_STATUS_EVENT, 0);
    putHost16 (more, 10, 2);
    putHost16 (more, 12, 1);
    more.replace (16, 72, changeRecord ("Dev-5", 5, 2));         // an existing record changes
    more.replace (16 + 72, 72, changeRecord ("Dev-96", 96, 1));  // the 97th does not fit
    serverSends (more);
    ASSERT_TRUE (host->runUntil ([&] { return seen.calls == 2; }));
    // The second call reports one record: 96 + 1 = 97. The change to "Dev-5" counts, and the
    // record that found no room is left out.
    EXPECT_EQ (seen.records, 97u);

    dante_instance_id id {};
    id.device_id.data[0] = 5;
    id.process_id = 77;  // another process of the same device
    // The lookup goes by the device id and disregards the process id, so 77 finds the name as
    // well.
    EXPECT_STREQ (conmon_client_device_name_for_instance_id (client, &id), "Dev-5");

    // The name is given in lower case and still finds "Dev-5". The record is gone as soon as the
    // call returns, with no answer from the server.
    ASSERT_EQ (conmon_client_unsubscribe (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, "dev-5"), AUD_SUCCESS);
    EXPECT_EQ (conmon_client_device_name_for_instance_id (client, &id), nullptr);
}

TEST_F (DanteConmonClientTest, MonitoringMessagesReachTheirHandlers)
{
    connect();
    struct Delivery { uint16_t channel; uint16_t direction; uint16_t bodySize; std::string sender; };
    static std::vector<Delivery> deliveries;
    deliveries.clear();
    auto handler = [] (conmon_client* c, uint16_t channel, uint16_t direction, const conmon_message_head* head, const conmon_message_body_t*)
    {
        dante_instance_id sender {};
        conmon_message_head_get_instance_id (head, &sender);
        // No device was subscribed to, so the name that is found while the handler runs is the one
        // carried in the message itself.
        const char* name = conmon_client_device_name_for_instance_id (c, &sender);
        deliveries.push_back ({ channel, direction, conmon_message_head_get_body_size (head), name != nullptr ? name : "" });
    };
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS, CONMON_DIRECTION_REMOTE, handler),
               AUD_SUCCESS);
    std::string request = serverReceives();
    EXPECT_EQ (request.size(), 16u);
    EXPECT_EQ (host16 (request, 6), CONMON_IPC_OP_REGISTER);
    EXPECT_EQ (conmon_client_register_monitoring_messages (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_SERIAL, CONMON_DIRECTION_LOCAL, handler),
               AUD_ERR_NOTINITIALISED);

    // The 72 bytes ahead of the body are 16 of the server's head, 32 for the sender's name from
    // offset 16, and 24 of message head from offset 48.
    std::string remote = ipcMessage (0x1503, 72 + 8, CONMON_IPC_OP_REMOTE_MONITORING, CONMON_IPC_STATUS_EVENT, 0);
    putHost16 (remote, 10, CONMON_CHANNEL_TYPE_STATUS);
    putHost16 (remote, 12, CONMON_DIRECTION_REMOTE);
    std::memcpy (&remote[16], "Amp-7", 5);
    // The size word of the message head, high byte first, at 48 + 2. 32 is its own 24 bytes and
    // the 8 of the body, from which the handler gets a body size of 8.
    remote[50] = 0; remote[51] = 32;
    // The first byte of the sender's device id, at 48 + 8.
    remote[56] = 0x42;
    serverSends (remote);
    ASSERT_TRUE (host->runUntil ([&] { return deliveries.size() == 1; }));
    EXPECT_EQ (deliveries[0].channel, CONMON_CHANNEL_TYPE_STATUS);
    EXPECT_EQ (deliveries[0].bodySize, 8);
    EXPECT_EQ (deliveries[0].sender, "Amp-7");

    // A head claiming fewer bytes than itself is dropped before any handler sees it.
    remote[51] = 8;
    // A size of 8 is less than the 24 bytes of the head, so subtracting the head would leave no
    // valid body size.
    serverSends (remote);
    for (int i = 0; i < 10; ++i)
        host->turn (5);
    EXPECT_EQ (deliveries.size(), 1u);
}

TEST_F (DanteConmonClientTest, NetworksEventRepeatingTheStoredRecordCallsNothing)
{
    connect();
    static int calls = 0;
    calls = 0;
    conmon_client_set_networks_changed_callback (client, [] (conmon_client*) { ++calls; });
    std::string event = ipcMessage (0x1503, 16 + 36, CONMON_IPC_OP_NETWORKS_CHANGED, CONMON_IPC_STATUS_EVENT, 0);
    putHost16 (event, 10, 1);
    // The index is copied in the machine's own byte order, while the address below is set byte by
    // byte.
    std::memcpy (&event[16], &loopbackIndex, 4);
    event[36] = 127; event[39] = 1;
    serverSends (event);
    for (int i = 0; i < 10; ++i)
        host->turn (5);
    EXPECT_EQ (calls, 0);
    event[39] = 2;
    serverSends (event);
    ASSERT_TRUE (host->runUntil ([&] { return calls == 1; }));
}

TEST_F (DanteConmonClientTest, SequenceNumbersSkipZeroAndFreedRequestsAreNotMatched)
{
    connect();
    // Puts the counter at the last 16-bit value, which the next request takes. The one after it
    // would wrap to 0, and gets 1 instead.
    client->local->seqnum = 65535;
    ASSERT_EQ (conmon_client_subscribe_global (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_STATUS), AUD_SUCCESS);
    const std::string first = serverReceives();
    ASSERT_EQ (conmon_client_subscribe_global (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_BROADCAST), AUD_SUCCESS);
    const std::string second = serverReceives();
    EXPECT_EQ (host16 (first, 4), 65535);
    EXPECT_EQ (host16 (second, 4), 1);

    serverSends (ipcMessage (0x1503, 10, CONMON_IPC_OP_SUBSCRIBE, CONMON_IPC_STATUS_RESPONSE, 65535));
    ASSERT_TRUE (responsesReach (1));
    // The same answer a second time: its request was freed by the first. The answer to number 1 is
    // sent after it, so once that is reported the repeated one has had its turn. Had it matched,
    // the second result would be a success and not AUD_ERR_NOTFOUND.
    serverSends (ipcMessage (0x1503, 10, CONMON_IPC_OP_SUBSCRIBE, CONMON_IPC_STATUS_RESPONSE, 65535));
    serverSends (ipcMessage (0x1503, 10, CONMON_IPC_OP_SUBSCRIBE, 13, 1));
    ASSERT_TRUE (responsesReach (2));
    EXPECT_EQ (responses.results[1], AUD_ERR_NOTFOUND);
    EXPECT_EQ (responses.results.size(), 2u);
}

TEST (DanteConmonWindow, DuplicatesWithinTwoSecondsAreDeliveredOnce)
{
    // Room for 32 messages, each remembered for two seconds.
    conmon_message_window* window = conmon_message_window_new (32, 2);
    dante_instance_id sender {};
    sender.device_id.data[0] = 9;
    const aud_utime start = { 100, 0 };
    // Times are seconds and microseconds, so this is 1.999999 seconds after the start, just inside
    // the window.
    aud_utime later = { 101, 999999 };
    EXPECT_EQ (conmon_message_window_add (window, &sender, 7, 0, nullptr, &start), 1);
    EXPECT_EQ (conmon_message_window_add (window, &sender, 7, 1, nullptr, &later), 0);
    // The copy is not delivered but its network is noted: bit 0 for network 0 and bit 1 for
    // network 1 give 3.
    EXPECT_EQ (window->entries[0].networks, 3u);
    // Exactly two seconds after the start the entry has run out, and the same number counts as
    // new.
    later = { 102, 0 };
    EXPECT_EQ (conmon_message_window_add (window, &sender, 7, 0, nullptr, &later), 1);

    // 100 to 132 are 33 numbers for 32 entries, so the last takes the place of 100. The time
    // stands still meanwhile, which leaves the lack of room as the only cause.
    for (uint16_t seq = 100; seq < 133; ++seq)
        EXPECT_EQ (conmon_message_window_add (window, &sender, seq, 0, nullptr, &later), 1);

    EXPECT_EQ (conmon_message_window_add (window, &sender, 100, 0, nullptr, &later), 1);  // overwritten by the 33rd
    EXPECT_EQ (conmon_message_window_add (window, &sender, 132, 0, nullptr, &later), 0);
    conmon_message_window_delete (window);
}

TEST_F (DanteConmonClientTest, MeteringChannelOfItsOwnDropsCopiesWithinTwoSeconds)
{
    // A client of its own whose channel mask adds metering (type 1): it opens a unicast channel.
    conmon_client_config* config = conmon_client_config_new ("Meter");
    aud_sockaddr_init (&config->server_address, AUD_FAMILY_INET, "127.0.0.1", (uint16_t) server.port);
    // The mask is read when the client is made, so metering is added before that.
    config->channel_mask |= 1u << CONMON_CHANNEL_TYPE_METERING;
    conmon_client* metering = nullptr;
    ASSERT_EQ (conmon_client_new_dapi (instance, config, &metering), AUD_SUCCESS);
    conmon_client_config_delete (config);
    // Puts the new client where connect and TearDown look for it. The fixture's first client is
    // now in the local variable and is deleted at the end of the test.
    std::swap (client, metering);
    // SetUp gave the context to the first client only, and onResponse needs it here too.
    conmon_client_set_context (client, this);
    connect();

    static int delivered = 0;
    delivered = 0;
    auto handler = [] (conmon_client*, uint16_t channel, uint16_t, const conmon_message_head*, const conmon_message_body_t*)
    {
        if (channel == CONMON_CHANNEL_TYPE_METERING)
            ++delivered;
    };
    ASSERT_EQ (conmon_client_register_monitoring_messages (client, onResponse, nullptr, CONMON_CHANNEL_TYPE_METERING, CONMON_DIRECTION_REMOTE, handler),
               AUD_SUCCESS);
    const std::string registration = serverReceives();
    const uint16_t port = conmon_channel_get_unicast_port (conmon_channels_get_channel (client->channels, CONMON_CHANNEL_TYPE_METERING));
    ASSERT_NE (port, 0);
    // The registration tells the server the port on which the client wants its metering messages.
    EXPECT_EQ (host16 (registration, 14), port);

    // A message sent straight to the channel has no server head: it starts with the 24-byte
    // message head, followed by 8 bytes of body.
    std::string message (24 + 8, '\0');
    // The head's size field must equal the datagram's length, 24 + 8 = 32.
    message[3] = 32;
    message[5] = 7;                 // sequence number 7
    message[8] = 0x0A;              // another device
    // A socket apart from the fake server's, since metering reaches the client's channel directly.
    DanteTestUdpPeer device;
    device.sendTo (port, message);
    device.sendTo (port, message);  // the same message again, as from the second network
    ASSERT_TRUE (host->runUntil ([&] { return delivered == 1; }));
    // The wait above may end before the second copy is read; these turns let it come in, so that a
    // wrong delivery would be counted.
    for (int i = 0; i < 10; ++i)
        host->turn (5);
    EXPECT_EQ (delivered, 1);

    // Two seconds later the window no longer remembers sequence number 7, and the same bytes are
    // delivered again.
    clock.advanceMs (2000);
    device.sendTo (port, message);
    ASSERT_TRUE (host->runUntil ([&] { return delivered == 2; }));

    message[3] = 31;                // a head size other than the datagram's: dropped
    device.sendTo (port, message);
    for (int i = 0; i < 10; ++i)
        host->turn (5);
    EXPECT_EQ (delivered, 2);
    conmon_client_delete (metering);
}
