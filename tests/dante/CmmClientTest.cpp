/*
 * Checks the CMM message writers and readers on records built in memory, then the client against a
 * fake UDP service that the test plays by hand. In the client tests a request goes to the
 * service's port, serviceReceives picks it up and notes the port it came from, and the test sends
 * its answer or event back to that port. The client's callback copies what it reports into the
 * fixture's events, where the tests look for the change bits. A request therefore has to be
 * received before the service can send anything, and time-outs are reached by moving the test
 * clock.
 */
#include "dante/cmm/cmm_client.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteFakeCmmService.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace DanteCmmService;

namespace
{
    /** A received message record holding the body, for the readers. */
    dgcp2_message cmmMessageWith (const std::string& body)
    {
        dgcp2_message message;
        dgcp2_message_prepare (&message, DGCP2_HEAD_TYPE_2);
        dgcp2_message_init_request (&message, CMM_PROTOCOL, CMM_OPCODE_STATE);
        std::memcpy (message.body, body.data(), body.size());
        // The size in the head starts out covering the head alone. Without adding the body's
        // length the readers would see an empty body, since the bytes copied above are not counted
        // by themselves.
        dgcp2_head_inc_size (message.packet, (uint16_t) body.size());
        return message;
    }

    // Cuts each 32-bit character down to a char, which is enough for the ASCII interface names
    // used here. The text must end with a zero character.
    std::string cmmWideText (const uint32_t* text)
    {
        std::string out;

        while (*text != 0)
            out.push_back ((char) *text++);

        return out;
    }
}

TEST (DanteCmmProtocol, SystemConfigurationIsWrittenInTheServiceLayout)
{
    cmm_options options {};
    const dgcp2_message optionsMessage = cmmMessageWith (CmmHeap::options (2).body);
    ASSERT_EQ (cmmp_read_options (&optionsMessage, 0, &options), AUD_SUCCESS);
    cmm_config config {};
    // In the fake options the last MAC byte equals the number in the name, so this address picks
    // "eth1", the second of the two offered.
    ASSERT_EQ (cmm_config_add_interface (&config, &options, (const uint8_t*) "\x02\x00\x00\x00\x00\x01"), AUD_SUCCESS);
    const cmm_system_config system { CMM_SYSTEM_CONFIG_FLAG_CONFIG, &config, 0 };

    dgcp2_message message;
    dgcp2_message_prepare (&message, DGCP2_HEAD_TYPE_2);
    dgcp2_message_init_request (&message, CMM_PROTOCOL, CMM_OPCODE_SET_CONFIG);
    ASSERT_EQ (cmmp_write_system_config (&message, &system, nullptr), AUD_SUCCESS);

    // top [flags 1, config 8, lock 0] · config [12] · list [16] · pair [24, 44] · 2 pad bytes ·
    // "eth1" as 32-bit characters and a zero · MAC
    const std::string packet ((const char*) message.packet, dgcp2_head_get_size (message.packet));
    // 20 bytes of head and 50 of body. The body is 8 for the top array, 4 for the config array, 4
    // for the list, 6 for the pair, 2 of padding, 20 for the name and 6 for the MAC.
    ASSERT_EQ (packet.size(), 70u);
    const std::string body = packet.substr (20);
    // Each array is a 16-bit count followed by that many 16-bit elements, and offsets count from
    // the start of the body. So the 8 at offset 4 leads to the array at 8, whose single element 12
    // leads to the next, and so on to the pair at 16. The pair ends at 22, and the name moves up
    // to 24 to stand on a multiple of four.
    const std::vector<std::pair<size_t, uint16_t>> words = { { 0, 3 }, { 2, 1 }, { 4, 8 }, { 6, 0 }, { 8, 1 }, { 10, 12 },
                                                             { 12, 1 }, { 14, 16 }, { 16, 2 }, { 18, 24 }, { 20, 44 } };
    for (const auto& [at, value] : words)
        EXPECT_EQ (cmmBe16 (body, at), value) << "at body offset " << at;

    // Four bytes per character put 'e', 't', 'h' and '1' at 24, 28, 32 and 36, and the ending zero
    // at 40.
    EXPECT_EQ (cmmBe32 (body, 24), (uint32_t) 'e');
    EXPECT_EQ (cmmBe32 (body, 36), (uint32_t) '1');
    EXPECT_EQ (cmmBe32 (body, 40), 0u);
    EXPECT_EQ (body.substr (44, 6), std::string ("\x02\x00\x00\x00\x00\x01", 6));

    // The lock alone: no configuration array.
    dgcp2_message_init_request (&message, CMM_PROTOCOL, CMM_OPCODE_SET_CONFIG);
    const cmm_system_config lock { CMM_SYSTEM_CONFIG_FLAG_LOCK, nullptr, 7 };
    ASSERT_EQ (cmmp_write_system_config (&message, &lock, nullptr), AUD_SUCCESS);
    const std::string lockBody ((const char*) message.body, 8);
    // The flags word is now 2, and offset 0 stands for the absent configuration. The lock given as
    // 7 goes out as 1, while the 0 of the first message stayed 0.
    EXPECT_EQ (cmmBe16 (lockBody, 2), 2);
    EXPECT_EQ (cmmBe16 (lockBody, 4), 0);
    EXPECT_EQ (cmmBe16 (lockBody, 6), 1);
}

TEST (DanteCmmProtocol, ReadersCutListsAndRefuseShortBodies)
{
    cmm_options options {};
    const dgcp2_message twenty = cmmMessageWith (CmmHeap::options (20).body);
    ASSERT_EQ (cmmp_read_options (&twenty, 0, &options), AUD_SUCCESS);
    // Twenty are offered and the first 16 kept, so 15 is the last valid index and 16 gives null.
    // The surplus is cut off without an error.
    EXPECT_EQ (cmm_options_num_interfaces (&options), 16);
    EXPECT_EQ (cmmWideText (cmm_interface_get_name (cmm_options_interface_at_index (&options, 15))), "eth15");
    EXPECT_EQ (cmm_options_interface_at_index (&options, 16), nullptr);
    // The second name is a mere prefix of the offered ones; a lookup has to match the full name,
    // up to and including its end.
    const uint32_t eth3[] = { 'e', 't', 'h', '3', 0 }, eth[] = { 'e', 't', 'h', 0 };
    EXPECT_EQ (cmm_options_interface_with_name (&options, eth3), cmm_options_interface_at_index (&options, 3));
    EXPECT_EQ (cmm_options_interface_with_name (&options, eth), nullptr);

    cmm_state state {};
    const uint32_t pid = 4242;
    const dgcp2_message three = cmmMessageWith (CmmHeap::state (CMM_SYSTEM_STATUS_READY, 3, pid, 1).body);
    ASSERT_EQ (cmmp_read_state (&three, 0, &state), AUD_SUCCESS);
    // The body lists three current interfaces, and a configuration holds no more than two.
    EXPECT_EQ (cmm_config_num_interfaces (&state.current), 2);
    EXPECT_EQ (std::string (state.device_name), "Studio-PC");
    EXPECT_EQ (cmm_config_num_interfaces (&state.pending), 0);
    const cmm_config zero {};
    // Compares the whole record, so an absent pending configuration must leave zeros behind the
    // count as well.
    EXPECT_EQ (std::memcmp (&state.pending, &zero, sizeof zero), 0);
    ASSERT_EQ (state.process_count, 1);
    EXPECT_EQ (state.processes[0].process_id, pid);
    EXPECT_EQ (state.processes[0].flag, 1u);
    EXPECT_EQ (cmm_state_get_current_config (&state), &state.current);
    // The interfaces are still in the record, but with an unknown status the getter does not hand
    // them out.
    state.system_status = CMM_SYSTEM_STATUS_UNKNOWN;
    EXPECT_EQ (cmm_state_get_current_config (&state), nullptr);

    // The same body goes through both readers, which may judge it differently, so each case
    // carries two results.
    struct Case { const char* what; std::string body; aud_error_t info; aud_error_t stateResult; };
    CmmHeap shortTop; shortTop.array ({ 1, 2, 3 });
    // Five elements need 2 + 5 * 2 = 12 bytes. Cut to 6, the body still claims five but has room
    // for two.
    CmmHeap pastEnd; pastEnd.array ({ 1, 2, 3, 4, 5 }); pastEnd.body.resize (6);
    // Offset 4 is the second element of the top array, after the count at 0 and the first element
    // at 2. 0x0401 is 1025, an odd number far past the end. The info reader does not trip over it,
    // as the expected results show; the state reader follows it and fails.
    CmmHeap badName = CmmHeap::state (1, 1, 1, 0); cmmPutBe16 (badName.body, 4, 0x0401);
    const Case cases[] = {
        { "three elements", shortTop.body, AUD_ERR_NODATA, AUD_ERR_NODATA },
        { "array past the body end", pastEnd.body, AUD_ERR_INVALIDDATA, AUD_ERR_INVALIDDATA },
        { "name offset odd and outside", badName.body, AUD_SUCCESS, AUD_ERR_INVALIDPARAMETER },
    };

    for (const auto& c : cases)
    {
        const dgcp2_message message = cmmMessageWith (c.body);
        cmm_info info {};
        EXPECT_EQ (cmmp_read_info (&message, 0, &info), c.info) << c.what;
        EXPECT_EQ (cmmp_read_state (&message, 0, &state), c.stateResult) << c.what;
    }

    EXPECT_STREQ (cmmp_status_to_string (258), "Invalid State");
    // The client passes such an error on in its events: a refused configuration further down
    // arrives as AUD_ERR_INVALIDSTATE.
    EXPECT_EQ (cmmp_status_to_error (258), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (cmmp_status_to_error (256), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (cmmp_status_to_error (259), AUD_ERR_SYSTEM);
    EXPECT_EQ (cmmp_status_to_error (129), AUD_ERR_NOTCONN);
}

TEST (DanteCmmProtocol, ConfigurationsTakeOnlyOfferedInterfacesAndAtMostTwo)
{
    cmm_options options {};
    const dgcp2_message message = cmmMessageWith (CmmHeap::options (3).body);
    ASSERT_EQ (cmmp_read_options (&message, 0, &options), AUD_SUCCESS);
    cmm_config config {};
    // Three interfaces are offered, with last bytes 0 to 2, so 9 is unknown. The failed call
    // leaves the configuration empty.
    EXPECT_EQ (cmm_config_add_interface (&config, &options, (const uint8_t*) "\x02\x00\x00\x00\x00\x09"), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (cmm_config_num_interfaces (&config), 0);
    EXPECT_EQ (cmm_config_add_interface (&config, &options, (const uint8_t*) "\x02\x00\x00\x00\x00\x02"), AUD_SUCCESS);
    EXPECT_EQ (cmmWideText (cmm_interface_get_name (cmm_config_interface_at_index (&config, 0))), "eth2");
    // A null interface has an all-zero MAC address and takes up one of the two places like a real
    // one.
    EXPECT_EQ (cmm_config_add_null_interface (&config), AUD_SUCCESS);
    EXPECT_EQ (cmm_interface_get_mac_address (cmm_config_interface_at_index (&config, 1))[5], 0);
    // This address is offered, so the refusal is for want of room and has another error code than
    // an unknown address.
    EXPECT_EQ (cmm_config_add_interface (&config, &options, (const uint8_t*) "\x02\x00\x00\x00\x00\x00"), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (cmm_config_add_null_interface (&config), AUD_ERR_INVALIDPARAMETER);
    cmm_config_reset (&config);
    EXPECT_EQ (cmm_config_num_interfaces (&config), 0);
}

/** The client made from a DAPI instance against a fake service on a loopback port. */
struct DanteCmmClientTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        client = cmm_client_new_dapi (instance);
        ASSERT_NE (client, nullptr);
        // The port is set before the client is initialised and connected, so that its requests go
        // to the fake service.
        cmm_client_set_port (client, (uint16_t) service.port);
        ASSERT_EQ (cmm_client_init (client, "Conmon Manager Client"), AUD_SUCCESS);
        // The event callback captures nothing and finds the fixture through this context, so the
        // context is set before the callback.
        cmm_client_set_context (client, this);
        cmm_client_set_event_cb (client, [] (cmm_client* c, const cmm_client_event_info_t* info)
        {
            static_cast<DanteCmmClientTest*> (cmm_client_get_context (c))->events.push_back (*info);
        });
    }

    // The client is deleted first, while the instance it was made from still exists.
    void TearDown() override
    {
        cmm_client_delete (client);
        dapi_delete (instance);
    }

    // Looks for a datagram with no waiting time between turns of the host, so the client's stack
    // goes on running meanwhile. Also stores the sender's port in clientPort, which the answers
    // need. Returns an empty string when the time runs out.
    std::string serviceReceives (int timeoutMs = 2000)
    {
        std::string received;
        host->runUntil ([&] { received = service.receive (0, &clientPort); return ! received.empty(); }, timeoutMs);
        return received;
    }

    // Joins the change bits of all stored events, for tests where one cause may be reported in
    // several events.
    uint32_t allChanges() const
    {
        uint32_t all = 0;

        for (const auto& e : events)
            all |= e.changes;

        return all;
    }

    // Counts from the last time events was cleared, not from the start of the test.
    bool eventsReach (size_t count) { return host->runUntil ([&] { return events.size() >= count; }); }

    // Brings the client to the connected state. The answer must repeat the request's sequence
    // number, the word at offset 4, to be taken as its response. Events of the connect itself stay
    // in the list afterwards, so a test that counts events clears it first.
    void connect()
    {
        ASSERT_EQ (cmm_client_connect (client), AUD_SUCCESS);
        EXPECT_EQ (cmm_client_connect (client), AUD_ERR_INVALIDSTATE);
        const std::string request = serviceReceives();
        ASSERT_GE (request.size(), 20u);
        CmmHeap info;
        info.array ({ 0x1ff, 2, 3, 2 });
        events.clear();
        service.sendTo (clientPort, cmmMessage (cmmBe16 (request, 4), DGCP2_OPCODE_CONNECT, DGCP2_STATUS_RESPONSE, info.body));
        ASSERT_TRUE (host->runUntil ([&] { return cmm_client_get_connection_state (client) == CMM_CLIENT_CONNECTED; }));
    }

    ScopedDanteClock clock;
    DanteTestUdpPeer service;
    // Zero until serviceReceives has taken a first datagram from the client.
    int clientPort = 0;
    dapi* instance = nullptr;
    std::unique_ptr<DanteTestHost> host;
    cmm_client* client = nullptr;
    std::vector<cmm_client_event_info_t> events;
};

TEST_F (DanteCmmClientTest, ConnectLearnsInformationOptionsAndState)
{
    EXPECT_EQ (cmm_client_get_system_info (client), nullptr);
    ASSERT_EQ (cmm_client_connect (client), AUD_SUCCESS);
    EXPECT_EQ (cmm_client_get_connection_state (client), CMM_CLIENT_CONNECTING);
    EXPECT_EQ (cmm_client_connect (client), AUD_ERR_INVALIDSTATE);

    // connect: head2 with device id 0 and the socket's port as process id; the process record.
    const std::string request = serviceReceives();
    ASSERT_GE (request.size(), 20u);
    EXPECT_EQ (cmmBe16 (request, 0), CMM_PROTOCOL);
    // The length word counts the head too, so it equals the size of the datagram.
    EXPECT_EQ (cmmBe16 (request, 2), request.size());
    EXPECT_EQ (cmmBe16 (request, 6), DGCP2_OPCODE_CONNECT);
    EXPECT_EQ (cmmBe16 (request, 10), clientPort);
    EXPECT_EQ (request.substr (12, 8), std::string (8, '\0'));
    const std::string body = request.substr (20);
    EXPECT_EQ (cmmBe16 (body, 0), 3);
    // The body's three elements are the offset of the name, the offset of the process id, and 0.
    // The name has 21 characters, 22 with its ending zero.
    EXPECT_EQ (body.substr (cmmBe16 (body, 2), 22), std::string ("Conmon Manager Client") + '\0');
    EXPECT_EQ (cmmBe32 (body, cmmBe16 (body, 4)), (uint32_t) getpid());
    EXPECT_EQ (cmmBe16 (body, 6), 0);

    CmmHeap info;
    info.array ({ 0x1ff, 2, 3, 2 });
    events.clear();
    service.sendTo (clientPort, cmmMessage (cmmBe16 (request, 4), DGCP2_OPCODE_CONNECT, DGCP2_STATUS_RESPONSE, info.body));
    ASSERT_TRUE (eventsReach (1));
    // Gives a second report the chance to show up before the events are counted.
    for (int i = 0; i < 5; ++i)
        host->turn (2);
    ASSERT_EQ (events.size(), 1u) << "the second pass over the connect response reports nothing new";
    EXPECT_EQ (events[0].changes, CMM_CLIENT_CHANGE_REQUEST | CMM_CLIENT_CHANGE_CONNECTION_STATE);
    ASSERT_NE (cmm_client_get_system_info (client), nullptr);
    EXPECT_EQ (cmm_info_max_dante_networks (cmm_client_get_system_info (client)), 2);
    // Sent as 0x1ff and stored as 0xff: a value above 255 does not come through whole.
    EXPECT_EQ (cmm_client_get_system_info (client)->first, 0xff);

    events.clear();
    service.sendTo (clientPort, cmmMessage (0x100, CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT, CmmHeap::options (3).body));
    ASSERT_TRUE (eventsReach (1));
    EXPECT_EQ (events[0].changes, CMM_CLIENT_CHANGE_OPTIONS);
    EXPECT_EQ (cmm_options_num_interfaces (cmm_client_get_system_options (client)), 3);

    // The state lists this process with its flag set.
    service.sendTo (clientPort, cmmMessage (0x101, CMM_OPCODE_STATE, DGCP2_STATUS_EVENT, CmmHeap::state (1, 1, (uint32_t) getpid(), 1).body));
    ASSERT_TRUE (eventsReach (2));
    // The process flag is reported because the listed process id is the test's own, with flag 1.
    EXPECT_EQ (events[1].changes, CMM_CLIENT_CHANGE_STATE | CMM_CLIENT_CHANGE_PROCESS_FLAG);
    const cmm_config* current = cmm_state_get_current_config (cmm_client_get_system_state (client));
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (cmmWideText (cmm_interface_get_name (cmm_config_interface_at_index (current, 0))), "eth0");

    // The same state again changes nothing; a body that cannot be read keeps the stored one.
    service.sendTo (clientPort, cmmMessage (0x102, CMM_OPCODE_STATE, DGCP2_STATUS_EVENT, CmmHeap::state (1, 1, (uint32_t) getpid(), 1).body));
    service.sendTo (clientPort, cmmMessage (0x103, CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT, std::string ("\x00\x05", 2)));
    service.sendTo (clientPort, cmmMessage (0x104, CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT, CmmHeap::options (1).body));
    // Three datagrams are sent and one event is expected. Had the repeated state or the unreadable
    // options, which claim five elements and hold none, raised an event, the third entry would not
    // be the change from three options to one.
    ASSERT_TRUE (eventsReach (3));
    EXPECT_EQ (events[2].changes, CMM_CLIENT_CHANGE_OPTIONS);
    EXPECT_EQ (cmm_options_num_interfaces (cmm_client_get_system_options (client)), 1);
}

TEST_F (DanteCmmClientTest, SetConfigurationRefusedByTheServiceReportsItsState)
{
    connect();
    service.sendTo (clientPort, cmmMessage (0x100, CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT, CmmHeap::options (2).body));
    // The options have to be in before a configuration can be built, since interfaces are accepted
    // only if offered.
    ASSERT_TRUE (host->runUntil ([&] { return cmm_client_get_system_options (client) != nullptr; }));

    // The client lends out this configuration, so it is emptied before use.
    cmm_config* config = cmm_client_get_temp_config (client);
    cmm_config_reset (config);
    ASSERT_EQ (cmm_config_add_interface (config, cmm_client_get_system_options (client), (const uint8_t*) "\x02\x00\x00\x00\x00\x01"), AUD_SUCCESS);
    const cmm_system_config system { CMM_SYSTEM_CONFIG_FLAG_CONFIG, config, 0 };
    ASSERT_EQ (cmm_client_set_system_config (client, &system), AUD_SUCCESS);
    // One such request may be open at a time; the second is refused until the service has answered
    // the first.
    EXPECT_EQ (cmm_client_set_system_config (client, &system), AUD_ERR_INVALIDSTATE);
    const std::string request = serviceReceives();
    ASSERT_EQ (request.size(), 70u);
    EXPECT_EQ (cmmBe16 (request, 6), CMM_OPCODE_SET_CONFIG);

    events.clear();
    service.sendTo (clientPort, cmmMessage (cmmBe16 (request, 4), CMM_OPCODE_SET_CONFIG, CMM_STATUS_INVALID_STATE, CmmHeap::state (3, 1, 1, 0).body));
    ASSERT_TRUE (eventsReach (1));
    // Though the status is an error, the state in the body is taken over. One event ends the
    // request with the error and reports the new state.
    EXPECT_EQ (events[0].changes, CMM_CLIENT_CHANGE_REQUEST | CMM_CLIENT_CHANGE_STATE);
    EXPECT_EQ (events[0].error, AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (cmm_client_get_system_state (client)->system_status, CMM_SYSTEM_STATUS_INVALID_CONFIG);

    // The slot is free again.
    EXPECT_EQ (cmm_client_set_system_config (client, &system), AUD_SUCCESS);
}

TEST_F (DanteCmmClientTest, KeepalivesAndLosingTheServiceForgetsEverything)
{
    connect();
    service.sendTo (clientPort, cmmMessage (0x100, CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT, CmmHeap::options (2).body));
    service.sendTo (clientPort, cmmMessage (0x101, CMM_OPCODE_STATE, DGCP2_STATUS_EVENT, CmmHeap::state (1, 1, (uint32_t) getpid(), 1).body));
    ASSERT_TRUE (host->runUntil ([&] { return cmm_client_get_system_state (client) != nullptr; }));

    // After ten seconds the client sends a keepalive, which is a head of 20 bytes with no body.
    clock.advanceMs (10000);
    const std::string keepalive = serviceReceives();
    ASSERT_EQ (keepalive.size(), 20u);
    EXPECT_EQ (cmmBe16 (keepalive, 6), DGCP2_OPCODE_KEEPALIVE);
    EXPECT_EQ (cmmBe16 (keepalive, 0), CMM_PROTOCOL);

    events.clear();
    // The service stays silent, so the clock has now moved 31000 ms since its last datagram, and
    // the client gives the connection up.
    clock.advanceMs (21000);
    ASSERT_TRUE (host->runUntil ([&] { return (allChanges() & CMM_CLIENT_CHANGE_CONNECTION_STATE) != 0; }));
    EXPECT_EQ (events.back().error, AUD_ERR_TIMEDOUT);
    // The process flag is among the changes because the earlier state had set it; forgetting that
    // state clears it again.
    EXPECT_EQ (allChanges(), CMM_CLIENT_CHANGE_CONNECTION_STATE | CMM_CLIENT_CHANGE_OPTIONS | CMM_CLIENT_CHANGE_STATE | CMM_CLIENT_CHANGE_PROCESS_FLAG);
    EXPECT_EQ (cmm_client_get_connection_state (client), CMM_CLIENT_DISCONNECTED);
    EXPECT_EQ (cmm_client_get_system_info (client), nullptr);
    EXPECT_EQ (cmm_client_get_system_options (client), nullptr);
    EXPECT_EQ (cmm_client_get_system_state (client), nullptr);

    // It does not reconnect by itself; a new connect starts over.
    EXPECT_EQ (cmm_client_connect (client), AUD_SUCCESS);
}

TEST (DanteCmmClient, DeletingLeavesTheStackRunningWithoutIt)
{
    ScopedDanteClock clock;
    DanteTestUdpPeer service;
    dapi* instance = nullptr;
    ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
    DanteTestHost host (dapi_get_runtime (instance));
    cmm_client* client = cmm_client_new_dapi (instance);
    ASSERT_NE (client, nullptr);
    cmm_client_set_port (client, (uint16_t) service.port);
    ASSERT_EQ (cmm_client_init (client, nullptr), AUD_SUCCESS);
    ASSERT_EQ (cmm_client_connect (client), AUD_SUCCESS);
    int port = 0;
    // The host has not turned yet, so the request must have left within the connect call. Taking
    // it here also empties the service's socket, so that the last check sees only later datagrams.
    ASSERT_FALSE (service.receive (2000, &port).empty());
    cmm_client_delete (client);

    // Its socket and timers are gone: datagrams to it and the keepalive periods pass unnoticed.
    service.sendTo (port, cmmMessage (1, CMM_OPCODE_OPTIONS, DGCP2_STATUS_EVENT));
    // Four keepalive periods of 10000 ms; a timer left behind would send something or fail a turn.
    clock.advanceMs (40000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (host.turn (2), AUD_SUCCESS);
    EXPECT_TRUE (service.receive (50).empty());
    dapi_delete (instance);
}
