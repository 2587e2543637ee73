#include "dante/libs/lib_dgcp2/dgcp2.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>
#include <vector>

namespace
{
    uint16_t be16 (const std::string& m, size_t at) { return (uint16_t) (((uint8_t) m[at] << 8) | (uint8_t) m[at + 1]); }

    /** A 20-byte head2 message from the service. */
    std::string serviceMessage (uint16_t seqnum, uint16_t opcode, uint16_t status)
    {
        std::string m (20, '\0');
        m[0] = 0x10; m[1] = 0x01;
        m[3] = 20;
        m[4] = (char) (seqnum >> 8); m[5] = (char) seqnum;
        m[6] = (char) (opcode >> 8); m[7] = (char) opcode;
        m[8] = (char) (status >> 8); m[9] = (char) status;
        return m;
    }
}

/** A DGCP2 client on the event loop against a fake service on a loopback port, with the
    keepalives the CMM client sets (10 s send, 31 s receive). */
struct DanteDgcp2ClientTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_EVENT_LOOP, &env), AUD_SUCCESS);
        ASSERT_EQ (dante_runtime_new (env, &runtime), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (runtime);
        aud_sockaddr local {};
        aud_sockaddr_init (&local, AUD_FAMILY_INET, "127.0.0.1", 0);
        ASSERT_EQ (aud_socket_bind_datagram (&socket, &local), AUD_SUCCESS);
        aud_socket_set_blocking (socket, false);
        aud_sockaddr_init (&serviceAddress, AUD_FAMILY_INET, "127.0.0.1", (uint16_t) service.port);
        client = dgcp2_client_new (env, true, DGCP2_HEAD_TYPE_2, 1);
        ASSERT_NE (client, nullptr);
        dgcp2_client_set_context (client, this);
        dgcp2_client_set_event_cb (client, [] (dgcp2_client* c, const dgcp2_client_event* event)
        {
            static_cast<DanteDgcp2ClientTest*> (dgcp2_client_get_context (c))->events.push_back (*event);
        });
        ASSERT_EQ (dgcp2_client_initialise (client, nullptr, socket, true, false, &serviceAddress), AUD_SUCCESS);
        const aud_utime send = { 10, 0 }, receive = { 31, 0 };
        ASSERT_EQ (dgcp2_client_set_keepalives (client, 0x1001, &send, &receive), AUD_SUCCESS);
    }

    void TearDown() override
    {
        dgcp2_client_delete (client);
        aud_socket_close (&socket);
        dante_runtime_delete (runtime);
        aud_env_delete (env);
    }

    std::string serviceReceives (int timeoutMs = 2000)
    {
        std::string received;
        host->runUntil ([&] { received = service.receive (0, &clientPort); return ! received.empty(); }, timeoutMs);
        return received;
    }

    void connect()
    {
        dgcp2_client_request* request = nullptr;
        ASSERT_EQ (dgcp2_client_allocate_request (client, &request), AUD_SUCCESS);
        dgcp2_message_init_request (dgcp2_client_request_get_message (request), 0x1001, DGCP2_OPCODE_CONNECT);
        ASSERT_EQ (dgcp2_client_request_send (request), AUD_SUCCESS);
        EXPECT_EQ (dgcp2_client_get_state (client), DGCP2_CLIENT_STATE_CONNECTING);
        const std::string sent = serviceReceives();
        ASSERT_EQ (sent.size(), 20u);
        service.sendTo (clientPort, serviceMessage (be16 (sent, 4), DGCP2_OPCODE_CONNECT, DGCP2_STATUS_RESPONSE));
        ASSERT_TRUE (host->runUntil ([&] { return dgcp2_client_get_state (client) == DGCP2_CLIENT_STATE_CONNECTED; }));
    }

    ScopedDanteClock clock;
    DanteTestUdpPeer service;
    int clientPort = 0;
    aud_sockaddr serviceAddress {};
    aud_env* env = nullptr;
    dante_runtime* runtime = nullptr;
    std::unique_ptr<DanteTestHost> host;
    aud_socket_t socket = AUD_SOCKET_INVALID;
    dgcp2_client* client = nullptr;
    std::vector<dgcp2_client_event> events;
};

TEST_F (DanteDgcp2ClientTest, ConnectKeepaliveAndSilence)
{
    connect();
    ASSERT_GE (events.size(), 2u);
    EXPECT_EQ (events.back().flags, DGCP2_CLIENT_EVENT_STATE_CHANGED | DGCP2_CLIENT_EVENT_RESPONSE);

    // A connect in state connected is refused and its slot freed.
    dgcp2_client_request* request = nullptr;
    ASSERT_EQ (dgcp2_client_allocate_request (client, &request), AUD_SUCCESS);
    dgcp2_message_init_request (dgcp2_client_request_get_message (request), 0x1001, DGCP2_OPCODE_CONNECT);
    EXPECT_EQ (dgcp2_client_request_send (request), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (dgcp2_client_allocate_request (client, &request), AUD_SUCCESS);
    dgcp2_client_request_cancel (request);

    // After 10 s without traffic a keepalive goes out.
    clock.advanceMs (10000);
    const std::string keepalive = serviceReceives();
    ASSERT_EQ (keepalive.size(), 20u);
    EXPECT_EQ (be16 (keepalive, 6), DGCP2_OPCODE_KEEPALIVE);

    // 31 s without a word from the service: connection lost.
    events.clear();
    clock.advanceMs (21000);
    ASSERT_TRUE (host->runUntil ([&] { return ! events.empty() && (events.back().flags & DGCP2_CLIENT_EVENT_CONNECTION_LOST) != 0; }));
    EXPECT_EQ (events.back().flags, DGCP2_CLIENT_EVENT_STATE_CHANGED | DGCP2_CLIENT_EVENT_CONNECTION_LOST);
    EXPECT_EQ (events.back().error, AUD_ERR_TIMEDOUT);
    EXPECT_EQ (dgcp2_client_get_state (client), DGCP2_CLIENT_STATE_DISCONNECTED);
}

TEST_F (DanteDgcp2ClientTest, ServerMessagesKeepTheConnectionAndStrangersAreIgnored)
{
    connect();
    clock.advanceMs (30000);
    service.sendTo (clientPort, serviceMessage (0x0777, 0x0200, DGCP2_STATUS_EVENT));
    events.clear();
    ASSERT_TRUE (host->runUntil ([&] { return ! events.empty(); }));
    EXPECT_EQ (events.back().flags, DGCP2_CLIENT_EVENT_SERVER_EVENT);

    // A datagram from another port counts for nothing: the silence still ends the connection.
    DanteTestUdpPeer stranger;
    stranger.sendTo (clientPort, serviceMessage (0x0778, 0x0200, DGCP2_STATUS_EVENT));
    clock.advanceMs (31000);
    ASSERT_TRUE (host->runUntil ([&] { return dgcp2_client_get_state (client) == DGCP2_CLIENT_STATE_DISCONNECTED; }));
    size_t serverEvents = 0;

    for (const auto& event : events)
        serverEvents += event.flags == DGCP2_CLIENT_EVENT_SERVER_EVENT ? 1 : 0;

    EXPECT_EQ (serverEvents, 1u);
}

TEST_F (DanteDgcp2ClientTest, EventWhileConnectingAndUnmatchedResponsesAreDropped)
{
    dgcp2_client_request* request = nullptr;
    ASSERT_EQ (dgcp2_client_allocate_request (client, &request), AUD_SUCCESS);
    dgcp2_message_init_request (dgcp2_client_request_get_message (request), 0x1001, DGCP2_OPCODE_CONNECT);
    ASSERT_EQ (dgcp2_client_request_send (request), AUD_SUCCESS);
    const std::string sent = serviceReceives();
    events.clear();
    service.sendTo (clientPort, serviceMessage (0x0777, 0x0200, DGCP2_STATUS_EVENT));
    service.sendTo (clientPort, serviceMessage ((uint16_t) (be16 (sent, 4) + 5), DGCP2_OPCODE_CONNECT, DGCP2_STATUS_RESPONSE));
    for (int i = 0; i < 10; ++i)
        host->turn (5);
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (dgcp2_client_get_state (client), DGCP2_CLIENT_STATE_CONNECTING);
}

TEST (DanteDgcp2Client, PolledModeRunsItsKeepalivesFromTheProcessingCall)
{
    ScopedDanteClock clock;
    DanteTestUdpPeer service;
    aud_env* env = nullptr;
    ASSERT_EQ (aud_env_new (0, &env), AUD_SUCCESS);
    aud_socket_t socket = AUD_SOCKET_INVALID;
    aud_sockaddr local {}, serviceAddress {};
    aud_sockaddr_init (&local, AUD_FAMILY_INET, "127.0.0.1", 0);
    ASSERT_EQ (aud_socket_bind_datagram (&socket, &local), AUD_SUCCESS);
    aud_socket_set_blocking (socket, false);
    aud_sockaddr_init (&serviceAddress, AUD_FAMILY_INET, "127.0.0.1", (uint16_t) service.port);
    dgcp2_client* client = dgcp2_client_new (env, false, DGCP2_HEAD_TYPE_2, 1);
    ASSERT_NE (client, nullptr);
    static uint32_t lastFlags = 0;
    lastFlags = 0;
    dgcp2_client_set_event_cb (client, [] (dgcp2_client*, const dgcp2_client_event* event) { lastFlags = event->flags; });
    ASSERT_EQ (dgcp2_client_initialise (client, nullptr, socket, true, false, &serviceAddress), AUD_SUCCESS);
    const aud_utime send = { 10, 0 }, receive = { 31, 0 };
    ASSERT_EQ (dgcp2_client_set_keepalives (client, 0x1001, &send, &receive), AUD_SUCCESS);

    dgcp2_client_request* request = nullptr;
    ASSERT_EQ (dgcp2_client_allocate_request (client, &request), AUD_SUCCESS);
    dgcp2_message_init_request (dgcp2_client_request_get_message (request), 0x1001, DGCP2_OPCODE_CONNECT);
    ASSERT_EQ (dgcp2_client_request_send (request), AUD_SUCCESS);
    int clientPort = 0;
    const std::string sent = service.receive (2000, &clientPort);
    ASSERT_EQ (sent.size(), 20u);
    service.sendTo (clientPort, serviceMessage (be16 (sent, 4), DGCP2_OPCODE_CONNECT, DGCP2_STATUS_RESPONSE));
    aud_utime timeout {};
    ASSERT_TRUE (DanteTestHost (nullptr).runUntil ([&] { dgcp2_client_process (client, &timeout); return dgcp2_client_get_state (client) == DGCP2_CLIENT_STATE_CONNECTED; }));

    clock.advanceMs (10001);
    ASSERT_EQ (dgcp2_client_process (client, &timeout), AUD_SUCCESS);
    const std::string keepalive = service.receive (2000);
    ASSERT_EQ (keepalive.size(), 20u);
    EXPECT_EQ (be16 (keepalive, 6), DGCP2_OPCODE_KEEPALIVE);
    EXPECT_GT (timeout.tv_sec * 1000 + timeout.tv_usec / 1000, 0);

    clock.advanceMs (21000);
    ASSERT_EQ (dgcp2_client_process (client, &timeout), AUD_SUCCESS);
    EXPECT_EQ (dgcp2_client_get_state (client), DGCP2_CLIENT_STATE_DISCONNECTED);
    EXPECT_EQ (lastFlags, DGCP2_CLIENT_EVENT_STATE_CHANGED | DGCP2_CLIENT_EVENT_CONNECTION_LOST);
    dgcp2_client_delete (client);
    aud_socket_close (&socket);
    aud_env_delete (env);
}
