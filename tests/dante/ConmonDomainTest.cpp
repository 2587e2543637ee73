/*
 * Runs the domain back end of a client against a fake component, so that what the client sends
 * lands in component.ddp->sent and what a test feeds to component.ddp->receive comes back through
 * the callback set in SetUp. A test sends with control() or a direct call, decodes the packet with
 * parseSent and answers under the request id found there. Results of finished requests collect in
 * g_results in the order they end. Work left to the event loop needs turns() or host->runUntil()
 * before it can be checked, and time is moved through clock.
 */
#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_domain.h"
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteFakeDdp.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace conmon_domain_test
{
    struct SentMessage
    {
        uint16_t opcode = 0, requestId = 0;
        uint32_t destinationNode = 0;
        std::string payload;
    };

    // Decodes the first message of a sent packet and returns copies, so the result stays valid
    // after the caller clears component.ddp->sent. A failed read is recorded by the expectation
    // but does not stop the function.
    SentMessage parseSent (const std::string& bytes)
    {
        SentMessage sent;
        ddp_packet_read_info packet {};
        ddp_message_read_info message {};
        EXPECT_EQ (ddp_packet_init_read_first_message (&packet, &message, bytes.data(), (uint16_t) bytes.size()), AUD_SUCCESS);
        sent.opcode = message.opcode;
        sent.requestId = ddp_message_request_id (&message);
        dpp_domain_packet_read_routing_headers headers {};
        ddp_domain_packet_read_routing_headers (&packet, &headers);
        sent.destinationNode = ddp_domain_routing_address_node (headers.destination);
        sent.payload.assign (reinterpret_cast<const char*> (message.payload), message.payload_size);
        return sent;
    }

    /** A device lookup answer (register response or update request) with a record that names
        the device and, when node is not 0, its DDP address. */
    std::string lookupAnswer (uint16_t opcode, uint16_t requestId, bool response, uint32_t lookupId, const char* name, uint32_t node, uint16_t status = 0,
                              bool ends = false)
    {
        // The head is 24 bytes: lookup id at 16, flags at 20 (1 when the lookup ends, 2 when a
        // record follows) and the record's offset at 22. With a name and ends false the flags are
        // 2; with neither they are 0 and no offset is written.
        DanteDdpMessageBuilder builder (opcode, requestId, response, 3, status);
        uint8_t* head = builder.payload (24);
        danteWrite32 (head + 16, lookupId);
        danteWrite16 (head + 20, (uint16_t) ((ends ? 1 : 0) | (name != nullptr ? 2 : 0)));

        if (name != nullptr)
        {
            // Built from the innermost part outwards, because a part can be referred to only once
            // the builder has returned its place: the name, then the address, then the info that
            // refers to the address, then the record that refers to name and info.
            uint8_t record[8] = {};
            danteStoreRaw16 (record, builder.text (name));

            if (node != 0)
            {
                uint8_t address[8] = {};
                danteWrite32 (address, node);
                uint8_t info[12] = {};
                info[1] = 0x08;
                danteStoreRaw16 (info + 8, builder.heap (address, 8));
                danteWrite16 (record + 2, 1);
                danteStoreRaw16 (record + 4, builder.heap (info, 12));
            }

            danteStoreRaw16 (builder.message.payload + 22, builder.heap (record, 8));
        }

        return builder.bytes();
    }

    // Global because onResponse is a static function that gets no fixture pointer; SetUp empties
    // it so that no result carries over from an earlier test.
    std::vector<aud_error_t> g_results;
}

using namespace conmon_domain_test;

/** The back end of a real ConMon client over a component that records what it sends. */
struct DanteConmonDomainTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        conmon_client_config* config = conmon_client_config_new ("Zudazev");
        config->tolerate_metering_failure = true;
        ASSERT_EQ (conmon_client_new_dapi (instance, config, &client), AUD_SUCCESS);
        conmon_client_config_delete (config);
        ASSERT_EQ (conmon_client_pre_connect (client), AUD_SUCCESS);  // the client's request slots
        ASSERT_EQ (conmon_client_domain_new_on (client, &component, &domain), AUD_SUCCESS);
        // The lambda captures nothing so that it converts to a function pointer; the fixture
        // travels as the context, and its domain is read when a message arrives.
        component.set_callbacks (this, nullptr, [] (const dapi_ddp_component__on_recv_msg* message, void* context)
        {
            conmon_client_domain_on_recv_msg (static_cast<DanteConmonDomainTest*> (context)->domain, message);
        });
        g_results.clear();
    }

    void TearDown() override
    {
        // Deleted in the reverse order of creation: the domain was made on the client, and the
        // client on the instance.
        conmon_client_domain_delete (domain);
        conmon_client_delete (client);
        dapi_delete (instance);
    }

    static void onResponse (conmon_client*, conmon_client_request_id_t, aud_error_t result) { g_results.push_back (result); }

    // Sends the same 12-byte body to the named device and returns the immediate result; the final
    // one arrives through onResponse. The id may be null when the caller has no use for it.
    aud_error_t control (const char* device, conmon_client_request_id_t* id)
    {
        static const uint8_t body[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        return conmon_client_domain_send_control_message (domain, onResponse, id, device, 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, body, sizeof body, nullptr);
    }

    void turns (int count)
    {
        for (int i = 0; i < count; ++i)
            host->turn (2);
    }

    ScopedDanteClock clock;
    dapi* instance = nullptr;
    std::unique_ptr<DanteTestHost> host;
    conmon_client* client = nullptr;
    DanteFakeComponent component { 3 };
    conmon_client_domain* domain = nullptr;
};

TEST_F (DanteConmonDomainTest, ControlMessagesWaitForTheLookupThenLeaveInOrder)
{
    conmon_client_request_id_t first = nullptr, second = nullptr;
    ASSERT_EQ (control ("Stage-Box", &first), AUD_SUCCESS);
    // The second name differs in case alone and must join the first one's device entry; a separate
    // entry would send a second lookup.
    ASSERT_EQ (control ("stage-box", &second), AUD_SUCCESS);
    EXPECT_NE (first, nullptr);
    EXPECT_NE (second, first);
    ASSERT_EQ (component.ddp->sent.size(), 1u) << "one lookup for the device, whatever the case of its name";
    const SentMessage lookup = parseSent (component.ddp->sent[0]);
    EXPECT_EQ (lookup.opcode, DDP_OP_DEVICE_LOOKUP_REGISTER);
    component.ddp->sent.clear();

    // The lookup's record gives the device's node: both messages leave in one pass, in order.
    component.ddp->receive (lookupAnswer (DDP_OP_DEVICE_LOOKUP_REGISTER, lookup.requestId, true, 0x00030000, "Stage-Box", 0x0A000007));
    turns (3);
    ASSERT_EQ (component.ddp->sent.size(), 2u);
    const SentMessage a = parseSent (component.ddp->sent[0]), b = parseSent (component.ddp->sent[1]);
    EXPECT_EQ (a.opcode, DDP_OP_CONMON_CONTROL);
    EXPECT_EQ (a.destinationNode, 0x0A000007u);
    EXPECT_NE (a.requestId, b.requestId);
    EXPECT_NE (component.ddp->sent[0].find (std::string ("Vivavazo")), std::string::npos) << "the ConMon head travels with the request";
    EXPECT_TRUE (g_results.empty()) << "the slots wait for their responses";

    // A response with status 2 fails its request with NOTSUPPORTED; status 0 succeeds.
    DanteDdpMessageBuilder refused (DDP_OP_CONMON_CONTROL, a.requestId, true, 3, 2);
    component.ddp->receive (refused.bytes());
    DanteDdpMessageBuilder accepted (DDP_OP_CONMON_CONTROL, b.requestId, true, 3, 0);
    component.ddp->receive (accepted.bytes());
    // No turn runs after receive, so both callbacks must have been made inside it, and the results
    // stand in the order the responses came.
    EXPECT_EQ (g_results, (std::vector<aud_error_t> { AUD_ERR_NOTSUPPORTED, AUD_SUCCESS }));

    // Now the address is known: the next message goes at once.
    component.ddp->sent.clear();
    ASSERT_EQ (control ("STAGE-BOX", nullptr), AUD_SUCCESS);
    ASSERT_EQ (component.ddp->sent.size(), 1u);
    EXPECT_EQ (parseSent (component.ddp->sent[0]).opcode, DDP_OP_CONMON_CONTROL);
}

TEST_F (DanteConmonDomainTest, RefusedLookupsDeadlinesAndDomainChangesFailTheQueue)
{
    conmon_client_request_id_t id = nullptr;
    ASSERT_EQ (control ("Amp", &id), AUD_SUCCESS);
    const SentMessage lookup = parseSent (component.ddp->sent[0]);
    // A bare refusal: lookup id 0, no record, status 6. The waiting message ends with POLICY, the
    // same result that status 6 gives a register request in the last test.
    component.ddp->receive (lookupAnswer (DDP_OP_DEVICE_LOOKUP_REGISTER, lookup.requestId, true, 0, nullptr, 0, 6));
    turns (2);
    EXPECT_EQ (g_results, (std::vector<aud_error_t> { AUD_ERR_POLICY }));

    // Without an answer the message waits until its deadline (2 s).
    g_results.clear();
    ASSERT_EQ (control ("Desk", &id), AUD_SUCCESS);
    // 2500 ms is past the 2 s deadline. The clock is moved without a real wait, and the loop then
    // has to run for the expiry to be noticed.
    clock.advanceMs (2500);
    host->runUntil ([] { return ! g_results.empty(); }, 1000);
    EXPECT_EQ (g_results, (std::vector<aud_error_t> { AUD_ERR_NOTFOUND }));

    g_results.clear();
    ASSERT_EQ (control ("Rack", &id), AUD_SUCCESS);
    // The queue fails inside this call, with no turn in between. Exactly one result is expected,
    // so the requests that ended earlier are not reported again.
    conmon_client_domain_on_domain_changing (domain);
    EXPECT_EQ (g_results, (std::vector<aud_error_t> { AUD_ERR_NOTFOUND }));
}

TEST_F (DanteConmonDomainTest, AMessageThatCannotBeQueuedEndsItsNewDeviceEntry)
{
    // Every slot taken: the new device's lookup is withdrawn again and nothing is left behind.
    std::vector<conmon_client_request*> taken;
    // Acquiring until null uses up the slots whatever their number, so the test does not depend on
    // it.
    while (conmon_client_request* request = conmon_client_acquire_domain_handle (client))
        taken.push_back (request);

    conmon_client_request_id_t id = nullptr;
    EXPECT_EQ (control ("Amp", &id), AUD_ERR_NOBUFS);
    // The two packets show the order of work: the lookup is registered first, then the message
    // finds no slot, and the lookup is deregistered.
    ASSERT_EQ (component.ddp->sent.size(), 2u);
    EXPECT_EQ (parseSent (component.ddp->sent[1]).opcode, DDP_OP_DEVICE_LOOKUP_DEREGISTER);

    for (conmon_client_request* request : taken)
        conmon_client_release_handle (client, request);

    component.ddp->sent.clear();
    // Had the failed attempt left its entry behind, this message would have joined it instead of
    // sending a new register request as the first packet.
    ASSERT_EQ (control ("Amp", &id), AUD_SUCCESS);
    EXPECT_EQ (parseSent (component.ddp->sent[0]).opcode, DDP_OP_DEVICE_LOOKUP_REGISTER) << "a fresh entry and lookup";
}

TEST_F (DanteConmonDomainTest, RegisterSubscribeAndSetDomainGoToTheDomainManager)
{
    conmon_client_request_id_t id = nullptr;
    EXPECT_EQ (conmon_client_domain_register_monitoring_messages (domain, onResponse, &id, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, 1, 0, 1),
               AUD_ERR_NOTSUPPORTED) << "no vendor broadcast group configured";
    EXPECT_TRUE (component.ddp->sent.empty());
    ASSERT_EQ (conmon_client_domain_register_monitoring_messages (domain, onResponse, &id, CONMON_CHANNEL_TYPE_STATUS, 1, 0, 1), AUD_SUCCESS);
    ASSERT_EQ (component.ddp->sent.size(), 1u);
    const SentMessage reg = parseSent (component.ddp->sent[0]);
    EXPECT_EQ (reg.opcode, DDP_OP_CONMON_REGISTER);
    EXPECT_EQ (reg.destinationNode, DDP_NODE_DOMAIN_MANAGER);

    // Metering needs the component's own address; other channel types go on with 0.0.0.0.
    EXPECT_EQ (conmon_client_domain_subscribe (domain, onResponse, &id, CONMON_CHANNEL_TYPE_METERING, "Amp", 0, 1), AUD_ERR_NOTCONN);
    ASSERT_EQ (conmon_client_domain_subscribe (domain, onResponse, &id, CONMON_CHANNEL_TYPE_STATUS, "Amp", 0, 1), AUD_SUCCESS);
    EXPECT_EQ (parseSent (component.ddp->sent.back()).opcode, DDP_OP_CONMON_SUBSCRIBE);

    // The set-domain request is remembered and its response forgets it.
    conmon_client_domain_on_domain_changed (domain);
    const SentMessage set = parseSent (component.ddp->sent.back());
    EXPECT_EQ (set.opcode, DDP_OP_CONMON_SET_DOMAIN);
    DanteDdpMessageBuilder answer (DDP_OP_CONMON_SET_DOMAIN, set.requestId, true, 3, 0);
    // The set-domain request does not report to onResponse: its answer adds nothing to g_results,
    // and the one entry checked below comes from the register request, answered with status 6.
    component.ddp->receive (answer.bytes());
    DanteDdpMessageBuilder regAnswer (DDP_OP_CONMON_REGISTER, reg.requestId, true, 3, 6);
    component.ddp->receive (regAnswer.bytes());
    EXPECT_EQ (g_results, (std::vector<aud_error_t> { AUD_ERR_POLICY }));
}
