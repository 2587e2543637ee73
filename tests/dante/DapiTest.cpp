/*
 * Checks the component registry, its domain events and the packet path at two levels.
 * DanteCoreTest drives a bare core whose callbacks read the fixture's own info and connection: a
 * test changes those fields, then notifies the core, and the Observer given to a component as its
 * context records what arrives. DanteDapiTest uses a whole instance and makes capture its sending
 * function, so outbound packets end up in captured, while inbound ones are built by hand and given
 * to the demultiplexer. The last test deletes an instance that still has a component.
 */
#include "dante/dapi_core/dapi.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    /** What a component saw in its event callbacks: type, the domain it held and its flag. */
    struct Seen
    {
        uint32_t type;
        // One byte is enough to tell the domains apart: changeDomain fills the whole UUID with one
        // value such as 0x42, and the ad hoc UUID begins with 0xFF.
        uint8_t heldFirstByte;
        uint32_t changing;
    };

    struct Observer
    {
        std::vector<Seen> seen;
        bool deleteSelf = false;
    };

    void record (dapi_component* component, const dapi_component_event* event)
    {
        // The state is read inside the callback, which is how a test sees what a component holds
        // at the moment of an event. Deletion comes last because the reads need the component;
        // with deleteSelf set it is repeated on each event, so twice in the deletion test.
        auto* observer = static_cast<Observer*> (dapi_component_get_context (component));
        observer->seen.push_back ({ event->type, dapi_component_get_domain_uuid (component)->data[0], dapi_component_is_domain_changing (component) });

        if (observer->deleteSelf)
            dapi_component_delete (component);
    }
}

/** A core of the test's own whose active domain the test sets. */
struct DanteCoreTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_EVENT_LOOP, &env), AUD_SUCCESS);
        info = k_default_domain_info;
        dapi_core_config config {};
        config.context = this;
        config.get_active_domain_info = [] (void* context) { return static_cast<DanteCoreTest*> (context)->info; };
        config.get_ddm_connection_state = [] (void* context) { return static_cast<DanteCoreTest*> (context)->connection; };
        config.get_dapi_environment = [] (void*) { return (uint32_t) 2; };
        ASSERT_EQ (dapi_core_initialise (&core, env, &config), AUD_SUCCESS);
        dapi_core_set_component_id_bounds (&core, 1, 0);
    }

    void TearDown() override
    {
        // Components go first, then the core, then the environment it runs on. A test that itself
        // deletes a component made by add() has to take it out of components, or it would be
        // deleted here a second time.
        for (dapi_component* component : components)
            dapi_component_delete (component);

        EXPECT_EQ (dapi_core_terminate (&core), AUD_SUCCESS);
        aud_env_delete (env);
    }

    // Creates a component with record as its event callback and no packet callback, turns its
    // events on and leaves its deletion to TearDown through components. The observer is passed by
    // pointer.
    dapi_component* add (Observer& observer)
    {
        dapi_component* component = dapi_component_new (&core, &observer, record, nullptr);
        dapi_component_set_events_enable (component, 1);
        components.push_back (component);
        return component;
    }

    void changeDomain (uint8_t fill, uint32_t domainPolicy, uint32_t accessPolicy)
    {
        // The fields are complete before the core is told, since it gets them through
        // get_active_domain_info. Giving the values already in force produces no event.
        std::memset (info.uuid.data, fill, 16);
        info.domain_policy = domainPolicy;
        info.access_policy = accessPolicy;
        dapi_core_on_active_domain_changed (&core);
    }

    aud_env* env = nullptr;
    dapi_core core {};
    dapi_domain_info info {};
    uint32_t connection = 1;
    std::vector<dapi_component*> components;
};

TEST_F (DanteCoreTest, IdentifiersAreTheLowestFreeAndBoundsFollowTheBase)
{
    Observer a, b, c, d;
    dapi_component* first = add (a);
    dapi_component* second = add (b);
    add (c);
    EXPECT_EQ (dapi_component_get_id (first), 2);
    EXPECT_EQ (dapi_component_get_id (second), 3);
    EXPECT_EQ (dapi_component_get_id (components[2]), 4);
    dapi_component_delete (second);
    components.erase (components.begin() + 1);
    EXPECT_EQ (dapi_component_get_id (add (d)), 3);

    dapi_core scratch {};
    // The count includes the base: base 10 with 5 ends at 10 + 5 - 1 = 14, which leaves 11 to 14,
    // four identifiers, for components. A count of 0 puts the end at 0x7FFF.
    EXPECT_EQ (dapi_core_set_component_id_bounds (&scratch, 10, 5), 4);
    EXPECT_EQ (scratch.last_id, 14);
    dapi_core_set_component_id_bounds (&scratch, 10, 0);
    EXPECT_EQ (scratch.last_id, 0x7FFF);
}

TEST_F (DanteCoreTest, DomainChangeSendsChangingThenChangedWithTheRightStateInside)
{
    Observer observer;
    dapi_component* component = add (observer);
    changeDomain (0x42, 2, 7);
    // Policies 2 and 7 were given along with the new domain, yet just two events arrive: a change
    // of domain sends no separate policy events.
    ASSERT_EQ (observer.seen.size(), 2u);
    EXPECT_EQ (observer.seen[0].type, DAPI_COMPONENT_EVENT_DOMAIN_CHANGING);
    // During CHANGING the component still holds the old domain and its flag is set; by CHANGED it
    // holds the new one and the flag is clear.
    EXPECT_EQ (observer.seen[0].heldFirstByte, 0xFF);
    EXPECT_EQ (observer.seen[0].changing, 1u);
    EXPECT_EQ (observer.seen[1].type, DAPI_COMPONENT_EVENT_DOMAIN_CHANGED);
    EXPECT_EQ (observer.seen[1].heldFirstByte, 0x42);
    EXPECT_EQ (observer.seen[1].changing, 0u);
    EXPECT_EQ (dapi_component_get_domain_policy (component), 2u);

    // Same domain, both policies changed: one event each, domain policy first.
    observer.seen.clear();
    changeDomain (0x42, 3, 8);
    ASSERT_EQ (observer.seen.size(), 2u);
    EXPECT_EQ (observer.seen[0].type, DAPI_COMPONENT_EVENT_DOMAIN_POLICY_CHANGED);
    EXPECT_EQ (observer.seen[1].type, DAPI_COMPONENT_EVENT_ACCESS_POLICY_CHANGED);

    observer.seen.clear();
    changeDomain (0x42, 3, 8);
    EXPECT_TRUE (observer.seen.empty());
}

TEST_F (DanteCoreTest, DisabledEventsStillFollowAndFixedDomainsIgnoreChanges)
{
    Observer quiet, fixed;
    dapi_component* silent = add (quiet);
    dapi_component_set_events_enable (silent, 0);
    dapi_component* pinned = add (fixed);
    EXPECT_EQ (dapi_component_set_domain (pinned, &DANTE_DOMAIN_UUID_ADHOC), AUD_SUCCESS);
    changeDomain (0x42, 2, 7);
    EXPECT_TRUE (quiet.seen.empty());
    EXPECT_EQ (dapi_component_get_domain_uuid (silent)->data[0], 0x42);
    EXPECT_TRUE (fixed.seen.empty());
    EXPECT_EQ (dapi_component_get_domain_uuid (pinned)->data[0], 0xFF);

    connection = 2;
    // A fixed domain does not shut out connection events: the state goes from 1 to 2 and the
    // pinned component is told.
    dapi_core_on_ddm_connection_state_changed (&core, 0);
    ASSERT_EQ (fixed.seen.size(), 1u);
    EXPECT_EQ (fixed.seen[0].type, DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED);
    dapi_core_on_ddm_connection_state_changed (&core, 0);
    EXPECT_EQ (fixed.seen.size(), 1u);  // the same state again is not sent

    dante_domain_uuid other {};
    std::memset (other.data, 0x11, 16);
    // This component follows the active domain; asking for an unrelated one is refused, and the
    // 0x42 it holds must stay.
    EXPECT_EQ (dapi_component_set_domain (silent, &other), AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ (dapi_component_get_domain_uuid (silent)->data[0], 0x42);
}

TEST_F (DanteCoreTest, ComponentDeletedInItsOwnCallbackSurvivesTheDispatch)
{
    Observer self, other;
    self.deleteSelf = true;
    // Made without add() because it deletes itself; if it stood in components, TearDown would
    // delete it again. As the first component it has identifier 2.
    dapi_component* doomed = dapi_component_new (&core, &self, record, nullptr);
    dapi_component_set_events_enable (doomed, 1);
    add (other);
    changeDomain (0x42, 2, 7);
    EXPECT_EQ (self.seen.size(), 2u);      // deleted at CHANGING, it stays valid and registered until the dispatch ends
    EXPECT_EQ (other.seen.size(), 2u);     // the others still receive the event
    EXPECT_EQ (core.components.count, 1u); // and afterwards it is gone
    EXPECT_EQ (dapi_core_component_with_id (&core, 2), nullptr);
    Observer next;
    EXPECT_EQ (dapi_component_get_id (add (next)), 2);  // its identifier is free again
}

struct DanteCapturedPackets
{
    std::vector<std::vector<uint8_t>> packets;
};

namespace
{
    // Copies the bytes, since packets are built in the instance's packet_buffer and a later one
    // would overwrite them. The success returned here is what the sender gets to see.
    aud_error_t capture (void* context, const uint8_t* bytes, uint16_t length)
    {
        static_cast<DanteCapturedPackets*> (context)->packets.emplace_back (bytes, bytes + length);
        return AUD_SUCCESS;
    }

    struct Receiver
    {
        std::vector<uint16_t> opcodes;
        // Starts as an error, so that a test in which no 0x2011 message arrives cannot be taken
        // for one whose answer was sent.
        aud_error_t answered = AUD_ERR_NOTFOUND;
    };

    /** Records each message; answers the one of opcode 0x2011 from inside the call, where the
        record is valid. */
    void receive (const dapi_ddp_component__on_recv_msg* record, void* context)
    {
        auto* receiver = static_cast<Receiver*> (context);
        receiver->opcodes.push_back (record->message.opcode);

        if (record->message.opcode == DDP_OP_CONMON_SUBSCRIBE)
        {
            ddp_packet_write_info response {};
            receiver->answered = dapi_ddp_component__on_recv_msg_init_response_packet (record, &response);

            // A response is sent only if it could be set up, so answered keeps the first error of
            // the two steps.
            if (receiver->answered == AUD_SUCCESS)
                receiver->answered = dapi_ddp_component__send_packet (dapi_ddp_component__on_recv_msg_get_client (record), &response);
        }
    }

    // Builds a packet from an 8-byte header, two 8-byte routing extensions and the messages, which
    // therefore start at byte 24 (0x18 in the header). Type 0x40 holds the destination and 0x41
    // the source, here node 0xFFFFFFFF with component 0. Node 5 and component 2 give 08 40 00 00
    // 00 05 00 02. Messages are copied unchecked, so a malformed one can be passed on purpose.
    std::vector<uint8_t> inbound (uint32_t destNode, uint16_t destComponent, const std::vector<std::vector<uint8_t>>& messages)
    {
        std::vector<uint8_t> packet = { 0x00, 0x18, 0x00, 0x01, 0x10, 0x00, 0x02, 0x08, 0x08, 0x40, (uint8_t) (destNode >> 24), (uint8_t) (destNode >> 16),
                                        (uint8_t) (destNode >> 8), (uint8_t) destNode, (uint8_t) (destComponent >> 8), (uint8_t) destComponent,
                                        0x08, 0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 };

        for (const auto& message : messages)
            packet.insert (packet.end(), message.begin(), message.end());

        return packet;
    }
}

struct DanteDapiTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        dapi_ddp_demux__set_on_send_packet (instance->demux, capture, &captured);
    }

    void TearDown() override { dapi_delete (instance); }

    dapi* instance = nullptr;
    DanteCapturedPackets captured;
};

TEST_F (DanteDapiTest, InstanceStartsInTheAdhocDomainWithItsDefaults)
{
    EXPECT_EQ (dapi_new (nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (instance->core.base_id, 1);
    EXPECT_EQ (instance->core.first_id, 2);
    EXPECT_EQ (instance->core.last_id, 0x7FFF);
    // The demultiplexer takes the base identifier 1 itself, which is why components begin at 2.
    EXPECT_EQ (instance->demux->component_id, 1);
    EXPECT_EQ (aud_env_get_dapi_core (dapi_get_env (instance)), &instance->core);
    EXPECT_NE (dapi_get_runtime (instance), nullptr);

    dante_domain_handler* handler = dapi_get_domain_handler (instance);
    EXPECT_EQ (dante_domain_handler_get_state (handler), 0u);
    ASSERT_EQ (dante_domain_handler_get_available_domain_count (handler), 1u);
    const dante_domain_info current = dante_domain_handler_get_current_domain (handler);
    EXPECT_TRUE (dante_domain_uuid_equals (&current.uuid, &DANTE_DOMAIN_UUID_ADHOC));
    EXPECT_EQ (current.id16, 0xFFFF);
    EXPECT_EQ (dante_domain_handler_get_domain_policy (handler), 5u);
    EXPECT_EQ (dante_domain_handler_get_access_policy (handler), 0xFFFFFFFFu);
    EXPECT_EQ (dante_domain_handler_get_dapi_environment (handler), 2u);
    EXPECT_EQ (dante_domain_handler_get_keepalive_seconds (handler), 120u);
    aud_sockaddr address {};
    EXPECT_EQ (dante_domain_handler_get_domain_address (handler, 0, &address), AUD_ERR_NOTCONN);
    const uint8_t packet[8] = {};
    EXPECT_EQ (dante_domain_handler_send_message (handler, packet, sizeof (packet)), AUD_ERR_INVALIDSTATE);

    Observer observer;
    dapi_component* component = dapi_component_new (&instance->core, &observer, record, nullptr);
    EXPECT_EQ (dapi_component_get_dapi_environment (component), 2u);
    EXPECT_EQ (dapi_component_get_domain_policy (component), 5u);
    // The handler reports 0xFFFFFFFF for the same domain; the component's value lacks the top
    // three bits.
    EXPECT_EQ (dapi_component_get_domain_access_policy (component), 0x1FFFFFFFu);
    EXPECT_EQ (dapi_component_get_ddm_connection_state (component), 1u);
    EXPECT_EQ (dapi_component_get_domain_address (component, 0, &address), AUD_ERR_NOTCONN);
    dapi_component_delete (component);
}

TEST (DanteDomainHandler, CreationSelectsTheAdhocDomainOnceAndTakesItsKeepalive)
{
    aud_env* env = nullptr;
    ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_EVENT_LOOP, &env), AUD_SUCCESS);
    static int changes = 0;
    // The counter is static because the callback captures nothing and the handler is made with a
    // null dapi. It is reset here because a static is initialised once, even when the test is
    // repeated in one process.
    changes = 0;
    const dante_domain_handler_callbacks callbacks { nullptr, [] (dapi*) { ++changes; }, nullptr };
    const dante_domain_handler_settings settings { 30 };
    dante_domain_handler* handler = nullptr;
    ASSERT_EQ (dante_domain_handler_new (env, nullptr, &callbacks, &settings, &handler), AUD_SUCCESS);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (dante_domain_handler_get_keepalive_seconds (handler), 30u);
    dante_domain_handler_delete (handler);
    aud_env_delete (env);
}

TEST_F (DanteDapiTest, OutboundPacketsTakeTheSendersIdentifier)
{
    Observer observer;
    dapi_component* component = dapi_component_new (&instance->core, &observer, record, nullptr);
    const uint16_t id = dapi_component_get_id (component);
    dapi_ddp_component* ddp = dapi_component_get_ddp_component (component);
    ddp_packet_write_info packet {};
    ASSERT_EQ (dapi_ddp_component__init_packet_to_ddm (ddp, &packet), AUD_SUCCESS);
    ddp_message_write_info message {};
    ddp_packet_allocate_request_head (&packet, &message, DDP_OP_CONMON_SET_DOMAIN, 9);
    ddp_domain_write_conmon_set_domain_payload (&message, &DANTE_DOMAIN_UUID_ADHOC);
    ASSERT_EQ (dapi_ddp_component__send_packet (ddp, &packet), AUD_SUCCESS);
    ASSERT_EQ (captured.packets.size(), 1u);
    // Bytes 8 to 23 of the packet: destination node 0xFFFFFFFF with component 0, then source node
    // 0 with the sender's own identifier in the last byte.
    const std::vector<uint8_t> routing { 0x08, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x08, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, (uint8_t) id };
    EXPECT_EQ (std::vector<uint8_t> (captured.packets[0].begin() + 8, captured.packets[0].begin() + 24), routing);

    // A packet naming another component as its source is refused and not sent.
    ASSERT_EQ (dapi_ddp_component__init_packet_to_ddm (ddp, &packet), AUD_SUCCESS);
    ddp_packet_allocate_request_head (&packet, &message, DDP_OP_CONMON_SET_DOMAIN, 10);
    // Byte 23 is the low byte of the source component, the last byte before the message; id + 1
    // names a component that is not the sender.
    instance->packet_buffer[23] = (uint8_t) (id + 1);
    EXPECT_EQ (dapi_ddp_component__send_packet (ddp, &packet), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (captured.packets.size(), 1u);

    dapi_component_delete (component);
}

TEST_F (DanteDapiTest, InboundPacketsReachTheAddressedComponentMessageByMessage)
{
    Receiver receiver;
    dapi_component* component = dapi_component_new (&instance->core, &receiver, nullptr, receive);
    const uint16_t id = dapi_component_get_id (component);
    // A whole message of 12 bytes: size 0x000C, opcode 0x2013, sub-head size 4, no payload,
    // request id 7, status 0. The variant three has opcode 0x2011, and malformed has size 10,
    // which is not a multiple of 4.
    const std::vector<uint8_t> one = { 0x00, 0x0C, 0x20, 0x13, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00 };
    auto three = one;
    three[3] = 0x11;
    std::vector<uint8_t> malformed = one;
    malformed[1] = 0x0A;

    auto packet = inbound (5, id, { one, one, three });
    ddp_packet_read_info read {};
    ASSERT_EQ (ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    EXPECT_EQ (dapi_ddp_demux__process_inbound_packet (instance->demux, &read), AUD_SUCCESS);
    EXPECT_EQ (receiver.opcodes, (std::vector<uint16_t> { 0x2013, 0x2013, 0x2011 }));

    // The answer to the third: direction response, reversed routing, sent as built.
    EXPECT_EQ (receiver.answered, AUD_SUCCESS);
    const std::vector<uint8_t> reversed { 0x08, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x08, 0x41, 0x00, 0x00, 0x00, 0x05, 0x00, (uint8_t) id };
    ASSERT_EQ (captured.packets.size(), 1u);
    EXPECT_EQ (captured.packets[0][6], 0x03);
    EXPECT_EQ (std::vector<uint8_t> (captured.packets[0].begin() + 8, captured.packets[0].begin() + 24), reversed);

    receiver.opcodes.clear();
    packet = inbound (5, id, { one, malformed });
    // Assigning to packet may move its bytes, so read is set up anew for each packet.
    ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size());
    // Messages are handed out as they are read: the good one has been delivered by the time the
    // bad one ends the walk with an error.
    EXPECT_EQ (dapi_ddp_demux__process_inbound_packet (instance->demux, &read), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (receiver.opcodes.size(), 1u);

    // Identifier 1 is the demultiplexer's own, so this packet is accepted although no component
    // was created with it; 77 belongs to nobody and is not found.
    packet = inbound (5, 1, { one });
    ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size());
    EXPECT_EQ (dapi_ddp_demux__process_inbound_packet (instance->demux, &read), AUD_SUCCESS);
    packet = inbound (5, 77, { one });
    ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size());
    EXPECT_EQ (dapi_ddp_demux__process_inbound_packet (instance->demux, &read), AUD_ERR_NOTFOUND);

    Observer silent;
    dapi_component* deaf = dapi_component_new (&instance->core, &silent, record, nullptr);
    // This component is registered but has no packet callback: the result is DONE, distinct from
    // the NOTFOUND of an unknown identifier.
    packet = inbound (5, dapi_component_get_id (deaf), { one });
    ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size());
    EXPECT_EQ (dapi_ddp_demux__process_inbound_packet (instance->demux, &read), AUD_ERR_DONE);
    dapi_component_delete (deaf);
    dapi_component_delete (component);
}

TEST (DanteDapiLifetime, DeletingTheInstanceUnlinksComponentsLeftBehind)
{
    dapi* instance = nullptr;
    ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
    Observer observer;
    dapi_component* survivor = dapi_component_new (&instance->core, &observer, record, nullptr);
    // Capture has to begin before the delete that writes the message; GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    dapi_delete (instance);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE (written.find ("dapi_delete: component 2 is still registered"), std::string::npos) << written;
    aud_sockaddr address {};
    // The component outlives its instance and still answers calls, without an address or a packet
    // component. It remains the caller's to delete.
    EXPECT_EQ (dapi_component_get_domain_address (survivor, 0, &address), AUD_ERR_NOTCONN);
    EXPECT_EQ (dapi_component_get_ddp_component (survivor), nullptr);
    dapi_component_delete (survivor);  // no core to touch: nothing freed twice
}
