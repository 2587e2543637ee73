// The ConMon client's Domain Manager back end: control messages go to their device as DDP
// requests once a device lookup has given its address (queued until then or until their
// deadline); registering, subscribing and the client's domain go to the Domain Manager.

#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_domain.h"
#include "dante/lib_ddp/ddp_domain.h"
#include "dante/lib_ddp/ddp_packet.h"
#include "dante/libs/lib_dante/byte_order.h"
#include "dante/rodede_core/dapi_domain_lookup.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <vector>
#include <strings.h>

namespace conmon_domain_detail
{
    constexpr uint16_t kOpConmonMonitoring2 = 0x2007;

    struct device_entry
    {
        conmon_client_domain* domain;
        char name[32];
        ddp_domain_routing_address address;
        uint32_t lookup_id;
    };

    struct queued_message
    {
        device_entry* entry;
        uint8_t message[CONMON_MESSAGE_HEAD_SIZE + CONMON_MESSAGE_MAX_BODY_SIZE];
        conmon_client_request* request;
        aud_utime deadline;
    };
}

using namespace conmon_domain_detail;

struct conmon_client_domain
{
    aud_env* env;
    conmon_client* client;
    dapi_component* component;
    dapi_ddp_component* ddp;
    dapi_domain_lookup* lookups;
    std::list<std::unique_ptr<device_entry>> devices;
    std::list<std::unique_ptr<queued_message>> queue;
    aud_timer_event* control_timer;
    uint32_t postproc;
    aud_timer_event* set_domain_timer;
    uint16_t set_domain_request;
    uint16_t request_counter;
    uint16_t seqnum_counter;
    uint8_t packet[1500];
    uint8_t scratch[CONMON_MESSAGE_HEAD_SIZE];
};

namespace
{
    aud_log_t* log_of (const conmon_client_domain* domain) { return domain->env != nullptr ? domain->env->log : nullptr; }

    uint16_t next (uint16_t& counter)
    {
        if (++counter == 0)
            counter = 1;

        return counter;
    }

    aud_error_t status_to_error (uint16_t status)
    {
        switch (status)
        {
            case 0: return AUD_SUCCESS;
            case 2: return AUD_ERR_NOTSUPPORTED;
            case 3: return AUD_ERR_VERSION;
            case 4:
            case 5: return AUD_ERR_INVALIDDATA;
            case 6: return AUD_ERR_POLICY;
            default: return AUD_ERR_FAULT;
        }
    }

    /** The ConMon head of a control message: head word, size, sequence number, the client's
        instance id when it has one, the vendor id when given. */
    void write_head (conmon_client_domain* domain, uint8_t* head, uint16_t head_word, const uint8_t* vendor_id, uint16_t body_size)
    {
        std::memset (head, 0, CONMON_MESSAGE_HEAD_SIZE);
        dt_write_u16 (head, head_word);
        dt_write_u16 (head + 2, (uint16_t) (CONMON_MESSAGE_HEAD_SIZE + body_size));
        dt_write_u16 (head + 4, next (domain->seqnum_counter));

        if (const dante_instance_id* id = conmon_client_get_instance_id (domain->client))
        {
            dt_write_u16 (head + 6, id->process_id);
            std::memcpy (head + 8, id->device_id.data, 8);
        }

        if (vendor_id != nullptr)
            std::memcpy (head + 16, vendor_id, 8);
    }

    aud_error_t send_packet (conmon_client_domain* domain, ddp_packet_write_info* packet, uint16_t ddp_request_id, conmon_client_request_id_t* request_id,
                             conmon_client_response_fn callback)
    {
        conmon_client_request* request = conmon_client_acquire_domain_handle (domain->client);

        if (request == nullptr)
            return AUD_ERR_NOBUFS;

        request->callback = callback;
        request->ddp_request_id = ddp_request_id;
        const aud_error_t result = dapi_ddp_component__send_packet (domain->ddp, packet);

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (domain), AUD_LOGLEVEL_ERROR, "Error sending packet (%s)\n", aud_error_get_name (result));
            conmon_client_release_handle (domain->client, request);
            return result;
        }

        if (request_id != nullptr)
            *request_id = conmon_client_get_handle_id (request);

        return AUD_SUCCESS;
    }

    aud_error_t write_control_message (conmon_client_domain* domain, ddp_packet_write_info* packet, const device_entry* entry, uint16_t ddp_request_id,
                                       const uint8_t* conmon, uint16_t conmon_length, const uint8_t* body, uint16_t body_length)
    {
        ddp_message_write_info message {};
        aud_error_t result = dapi_ddp_component__init_packet_to_address (domain->ddp, packet, entry->address);

        if (result == AUD_SUCCESS)
            result = ddp_packet_allocate_request_head (packet, &message, DDP_OP_CONMON_CONTROL, ddp_request_id);

        if (result == AUD_SUCCESS)
            result = ddp_domain_write_conmon_control_payload (&message, 0, conmon, conmon_length, body, body_length);

        return result;
    }

    void remove_message (conmon_client_domain* domain, std::list<std::unique_ptr<queued_message>>::iterator it, aud_error_t error)
    {
        queued_message& message = **it;

        if (message.request != nullptr)
        {
            conmon_client_fire_response (domain->client, message.request, error);
            conmon_client_release_handle (domain->client, message.request);
        }

        domain->queue.erase (it);
    }

    /** Ends an entry: its queued messages fail with the error, the entry goes. Its lookup is not
        deregistered here. */
    void end_entry (conmon_client_domain* domain, device_entry* entry, aud_error_t error)
    {
        for (auto it = domain->queue.begin(); it != domain->queue.end();)
        {
            auto current = it++;

            if ((*current)->entry == entry)
                remove_message (domain, current, error);
        }

        domain->devices.remove_if ([entry] (const std::unique_ptr<device_entry>& e) { return e.get() == entry; });
    }

    void postproc_control_messages (uint32_t, aud_event_loop*, uint32_t, void* user);

    void schedule_pass (conmon_client_domain* domain)
    {
        if (domain->postproc == 0 && aud_event_loop_postproc_add (domain->env->event_loop, &domain->postproc, postproc_control_messages, domain) != AUD_SUCCESS)
            domain->postproc = 0;

        aud_timer_event_stop (domain->control_timer);
    }

    void lookup_on_device_record (void* context, const ddp_domain_device_record* record)
    {
        auto* entry = static_cast<device_entry*> (context);
        conmon_client_domain* domain = entry->domain;

        for (auto& candidate : domain->devices)
        {
            if (strncasecmp (candidate->name, record->name, sizeof candidate->name) != 0)
                continue;

            const uint32_t node = ddp_domain_routing_address_node (record->address);

            if (node != ddp_domain_routing_address_node (candidate->address) || ddp_domain_routing_address_component (candidate->address) != 0)
            {
                candidate->address = ddp_domain_routing_address_make (node, 0);
                schedule_pass (domain);
            }

            return;
        }
    }

    void lookup_on_closed (void* context, uint32_t reason, uint16_t status)
    {
        auto* entry = static_cast<device_entry*> (context);
        end_entry (entry->domain, entry, reason == DAPI_DOMAIN_LOOKUP_REFUSED ? dapi_domain_lookup_refusal_to_error (status) : AUD_ERR_NOTFOUND);
    }

    aud_error_t register_lookup (conmon_client_domain* domain, device_entry* entry)
    {
        ddp_domain_device_lookup_query query {};

        if (const dante_domain_uuid* uuid = conmon_client_get_domain_uuid (domain->client))
            query.domain = *uuid;

        query.flags = 2;
        std::snprintf (query.name, sizeof query.name, "%s", entry->name);
        const aud_error_t result = dapi_domain_lookup_register_lookup (domain->lookups, entry, lookup_on_device_record, lookup_on_closed, &query);

        if (result == AUD_SUCCESS)
            entry->lookup_id = query.lookup_id;

        return result;
    }

    void arm_control_timer (conmon_client_domain* domain)
    {
        const aud_utime* earliest = nullptr;

        for (const auto& message : domain->queue)
            if (message->entry != nullptr && (earliest == nullptr || aud_utime_compare (&message->deadline, earliest) < 0))
                earliest = &message->deadline;

        if (earliest == nullptr)
            return;

        if (aud_timer_event_is_active (domain->control_timer) && aud_utime_compare (aud_timer_event_time (domain->control_timer), earliest) <= 0)
            return;

        aud_utime now {};
        aud_utime_get_for_timing (&now);
        const aud_utime zero {};
        aud_timer_event_update_single (domain->control_timer, aud_utime_compare (earliest, &now) > 0 ? earliest : &now, &zero);
    }

    void postproc_control_messages (uint32_t, aud_event_loop*, uint32_t, void* user)
    {
        auto* domain = static_cast<conmon_client_domain*> (user);
        domain->postproc = 0;
        aud_utime now {};
        aud_utime_get_for_timing (&now);

        for (auto it = domain->queue.begin(); it != domain->queue.end();)
        {
            auto current = it++;
            queued_message& message = **current;

            if (message.entry == nullptr)
                continue;

            if (ddp_domain_routing_address_node (message.entry->address) != 0)
            {
                const uint16_t ddp_request_id = next (domain->request_counter);
                ddp_packet_write_info packet {};
                const uint16_t length = dt_read_u16 (message.message + 2);
                aud_error_t result = write_control_message (domain, &packet, message.entry, ddp_request_id, message.message, length, nullptr, 0);

                if (result == AUD_SUCCESS)
                    result = dapi_ddp_component__send_packet (domain->ddp, &packet);

                if (result == AUD_SUCCESS)
                {
                    // The slot stays in use: the response finds it by the request identifier.
                    if (message.request != nullptr)
                        message.request->ddp_request_id = ddp_request_id;

                    domain->queue.erase (current);
                }
                else
                    remove_message (domain, current, result);
            }
            else if (aud_utime_compare (&message.deadline, &now) < 0)
                remove_message (domain, current, AUD_ERR_NOTFOUND);
        }

        if (domain->postproc == 0)
            arm_control_timer (domain);
    }

    void control_timer_fired (uint32_t reason, aud_timer_event* timer)
    {
        if (reason == 0)
            schedule_pass (static_cast<conmon_client_domain*> (aud_timer_event_user (timer)));
    }

    aud_error_t queue_message (conmon_client_domain* domain, device_entry* entry, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                               uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body, uint16_t body_size, const aud_utime* timeout)
    {
        auto message = std::unique_ptr<queued_message> (new (std::nothrow) queued_message {});

        if (message == nullptr)
            return AUD_ERR_NOMEMORY;

        if (request_id != nullptr)
        {
            message->request = conmon_client_acquire_domain_handle (domain->client);

            if (message->request == nullptr)
                return AUD_ERR_NOBUFS;

            message->request->callback = callback;
            message->request->ddp_request_id = 0;
            *request_id = conmon_client_get_handle_id (message->request);
        }

        message->entry = entry;
        write_head (domain, message->message, head_word, vendor_id, body_size);

        if (body_size > 0)
            std::memcpy (message->message + CONMON_MESSAGE_HEAD_SIZE, body, body_size);

        aud_utime_get_for_timing (&message->deadline);
        const aud_utime wait = timeout != nullptr && (timeout->tv_sec != 0 || timeout->tv_usec != 0) ? *timeout : aud_utime { 2, 0 };
        aud_utime_add (&message->deadline, &wait);
        domain->queue.push_back (std::move (message));

        // A device that never appears still ends its messages at their deadline.
        if (domain->postproc == 0)
            arm_control_timer (domain);

        return AUD_SUCCESS;
    }
}

aud_error_t conmon_client_domain_new (conmon_client* client, conmon_client_domain** out)
{
    return conmon_client_domain_new_on (client, client != nullptr ? conmon_client_get_component (client) : nullptr, out);
}

aud_error_t conmon_client_domain_new_on (conmon_client* client, dapi_component* component, conmon_client_domain** out)
{
    if (client == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* domain = new (std::nothrow) conmon_client_domain {};

    if (domain == nullptr)
        return AUD_ERR_NOMEMORY;

    domain->env = conmon_client_get_env (client);
    domain->client = client;
    domain->component = component;
    domain->ddp = component != nullptr ? dapi_component_get_ddp_component (component) : nullptr;
    aud_error_t result = dapi_domain_lookup_new (domain->env, component, &domain->lookups);

    if (result == AUD_SUCCESS)
        result = aud_event_loop_timer_alloc (domain->env->event_loop, control_timer_fired, domain, &domain->control_timer);

    if (result == AUD_SUCCESS)
        result = aud_event_loop_timer_alloc (domain->env->event_loop, control_timer_fired, domain, &domain->set_domain_timer);

    if (result != AUD_SUCCESS)
    {
        conmon_client_domain_delete (domain);
        return result;
    }

    *out = domain;
    return AUD_SUCCESS;
}

void conmon_client_domain_delete (conmon_client_domain* domain)
{
    if (domain == nullptr)
        return;

    // Requests still waiting fail rather than vanish with their slots in use.
    while (! domain->queue.empty())
        remove_message (domain, domain->queue.begin(), AUD_ERR_NOTFOUND);

    domain->devices.clear();

    if (domain->control_timer != nullptr)
        aud_timer_event_remove (domain->control_timer);

    if (domain->set_domain_timer != nullptr)
        aud_timer_event_remove (domain->set_domain_timer);

    if (domain->postproc != 0)
        aud_event_loop_postproc_remove (domain->env->event_loop, domain->postproc, postproc_control_messages, domain);

    dapi_domain_lookup_delete (domain->lookups);
    delete domain;
}

aud_error_t conmon_client_domain_send_control_message (conmon_client_domain* domain, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                       const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body,
                                                       uint16_t body_size, const aud_utime* timeout)
{
    if (domain == nullptr || device_name == nullptr || body_size > CONMON_MESSAGE_MAX_BODY_SIZE)
        return AUD_ERR_INVALIDPARAMETER;

    device_entry* entry = nullptr;

    for (auto& candidate : domain->devices)
        if (strncasecmp (candidate->name, device_name, sizeof candidate->name) == 0)
            entry = candidate.get();

    if (entry != nullptr && ddp_domain_routing_address_node (entry->address) != 0)
    {
        write_head (domain, domain->scratch, head_word, vendor_id, body_size);
        const uint16_t ddp_request_id = next (domain->request_counter);
        ddp_packet_write_info packet {};
        const aud_error_t result = write_control_message (domain, &packet, entry, ddp_request_id, domain->scratch, CONMON_MESSAGE_HEAD_SIZE, body, body_size);

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (domain), AUD_LOGLEVEL_ERROR, "Error writing control message (%s)\n", aud_error_get_name (result));
            return result;
        }

        return send_packet (domain, &packet, ddp_request_id, request_id, callback);
    }

    const bool new_entry = entry == nullptr;

    if (new_entry)
    {
        auto created = std::unique_ptr<device_entry> (new (std::nothrow) device_entry {});

        if (created == nullptr)
            return AUD_ERR_NOMEMORY;

        created->domain = domain;
        std::snprintf (created->name, sizeof created->name, "%s", device_name);
        const aud_error_t result = register_lookup (domain, created.get());

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (domain), AUD_LOGLEVEL_ERROR, "Error adding lookup (%s)\n", aud_error_get_name (result));
            return result;
        }

        entry = created.get();
        domain->devices.push_back (std::move (created));
    }

    const aud_error_t result = queue_message (domain, entry, callback, request_id, head_word, vendor_id, body, body_size, timeout);

    if (result != AUD_SUCCESS)
    {
        aud_log (log_of (domain), AUD_LOGLEVEL_ERROR, "Error adding control message (%s)\n", aud_error_get_name (result));

        if (new_entry)
        {
            // Deregistering closes the lookup, whose callback ends the entry; end it here only
            // when that did not happen.
            dapi_domain_lookup_deregister_lookup (domain->lookups, entry->lookup_id);

            for (auto& candidate : domain->devices)
                if (candidate.get() == entry)
                    return end_entry (domain, entry, AUD_ERR_NOTFOUND), result;
        }
    }

    return result;
}

aud_error_t conmon_client_domain_register_monitoring_messages (conmon_client_domain* domain, conmon_client_response_fn callback,
                                                               conmon_client_request_id_t* request_id, uint16_t channel_type, uint16_t handler_index,
                                                               uint16_t unicast_port, int enable)
{
    if (domain == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    ddp_domain_conmon_register input {};
    input.enable = enable != 0 ? 1 : 0;
    input.channel_type = channel_type;
    input.handler_index = handler_index;
    input.unicast_port = unicast_port;

    if (const dante_domain_uuid* uuid = conmon_client_get_domain_uuid (domain->client))
        input.domain = *uuid;

    if (channel_type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST)
    {
        const uint32_t group = conmon_client_get_config (domain->client)->vendor_broadcast_group;

        if (group == 0)
            return AUD_ERR_NOTSUPPORTED;

        std::memcpy (input.value, &group, 4);
    }

    const uint16_t ddp_request_id = next (domain->request_counter);
    ddp_packet_write_info packet {};
    ddp_message_write_info message {};
    aud_error_t result = dapi_ddp_component__init_packet_to_ddm (domain->ddp, &packet);

    if (result == AUD_SUCCESS)
        result = ddp_packet_allocate_request_head (&packet, &message, DDP_OP_CONMON_REGISTER, ddp_request_id);

    if (result == AUD_SUCCESS)
        result = ddp_domain_write_conmon_register_payload (&message, &input);

    return result != AUD_SUCCESS ? result : send_packet (domain, &packet, ddp_request_id, request_id, callback);
}

aud_error_t conmon_client_domain_subscribe (conmon_client_domain* domain, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                            uint16_t channel_type, const char* device_name, uint16_t unicast_port, int subscribe)
{
    if (domain == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    ddp_domain_conmon_subscribe input {};
    input.value96 = 96;
    input.subscribe = subscribe != 0 ? 1 : 0;
    input.channel_type = channel_type;
    input.device_name = device_name;
    input.unicast_port = unicast_port;

    if (const dante_domain_uuid* uuid = conmon_client_get_domain_uuid (domain->client))
        input.domain = *uuid;

    aud_sockaddr own {};
    const aud_error_t address_result = dapi_component_get_domain_address (domain->component, 0, &own);

    if (address_result == AUD_SUCCESS)
    {
        const uint32_t address = aud_sockaddr_inaddr (&own);
        std::memcpy (input.address, &address, 4);
    }
    else if (channel_type == CONMON_CHANNEL_TYPE_METERING)
        return address_result;

    const uint16_t ddp_request_id = next (domain->request_counter);
    ddp_packet_write_info packet {};
    ddp_message_write_info message {};
    aud_error_t result = dapi_ddp_component__init_packet_to_ddm (domain->ddp, &packet);

    if (result == AUD_SUCCESS)
        result = ddp_packet_allocate_request_head (&packet, &message, DDP_OP_CONMON_SUBSCRIBE, ddp_request_id);

    if (result == AUD_SUCCESS)
        result = ddp_domain_write_conmon_subscribe_payload (&message, &input);

    return result != AUD_SUCCESS ? result : send_packet (domain, &packet, ddp_request_id, request_id, callback);
}

void conmon_client_domain_on_domain_changing (conmon_client_domain* domain)
{
    if (domain == nullptr)
        return;

    while (! domain->queue.empty())
        remove_message (domain, domain->queue.begin(), AUD_ERR_NOTFOUND);

    domain->devices.clear();
    dapi_domain_lookup_deregister_all (domain->lookups);
    aud_timer_event_stop (domain->control_timer);

    if (domain->postproc != 0)
    {
        aud_event_loop_postproc_remove (domain->env->event_loop, domain->postproc, postproc_control_messages, domain);
        domain->postproc = 0;
    }
}

void conmon_client_domain_on_domain_changed (conmon_client_domain* domain)
{
    if (domain == nullptr)
        return;

    aud_timer_event_stop (domain->set_domain_timer);
    domain->set_domain_request = 0;
    const dante_domain_uuid* uuid = domain->component != nullptr ? dapi_component_get_domain_uuid (domain->component) : nullptr;
    const dante_domain_uuid target = uuid == nullptr || dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC) ? DANTE_DOMAIN_UUID_NONE : *uuid;
    const uint16_t ddp_request_id = next (domain->request_counter);
    ddp_packet_write_info packet {};
    ddp_message_write_info message {};

    // Without a Domain Manager the send fails and nothing is remembered.
    if (dapi_ddp_component__init_packet_to_ddm (domain->ddp, &packet) != AUD_SUCCESS
        || ddp_packet_allocate_request_head (&packet, &message, DDP_OP_CONMON_SET_DOMAIN, ddp_request_id) != AUD_SUCCESS
        || ddp_domain_write_conmon_set_domain_payload (&message, &target) != AUD_SUCCESS || dapi_ddp_component__send_packet (domain->ddp, &packet) != AUD_SUCCESS)
        return;

    const aud_utime wait { 2, 0 };
    aud_timer_event_update_single (domain->set_domain_timer, nullptr, &wait);
    domain->set_domain_request = ddp_request_id;
}

void conmon_client_domain_on_ddm_connection (conmon_client_domain* domain, bool up)
{
    if (domain == nullptr)
        return;

    if (up)
    {
        for (auto it = domain->devices.begin(); it != domain->devices.end();)
        {
            device_entry* entry = (it++)->get();

            if (entry->lookup_id == 0 && register_lookup (domain, entry) != AUD_SUCCESS)
                end_entry (domain, entry, AUD_ERR_NOTFOUND);
        }

        return;
    }

    // Each deregistration closes its lookup, which ends its entry.
    std::vector<uint32_t> lookups;

    for (const auto& entry : domain->devices)
        if (entry->lookup_id != 0)
            lookups.push_back (entry->lookup_id);

    for (uint32_t lookup : lookups)
        dapi_domain_lookup_deregister_lookup (domain->lookups, lookup);
}

namespace
{
    void process_response (conmon_client_domain* domain, uint16_t ddp_request_id, uint16_t status)
    {
        if (domain->set_domain_request != 0 && ddp_request_id == domain->set_domain_request)
        {
            aud_timer_event_stop (domain->set_domain_timer);
            domain->set_domain_request = 0;
            return;
        }

        if (conmon_client_request* request = conmon_client_handle_for_ddp_request_id (domain->client, ddp_request_id))
        {
            conmon_client_fire_response (domain->client, request, status_to_error (status));
            conmon_client_release_handle (domain->client, request);
        }
    }

    void update_subscription (conmon_client_domain* domain, const ddp_domain_conmon_subscription_status& status)
    {
        const conmon_client_subscription_key key { status.channel_type, status.device_name != nullptr ? status.device_name : "", status.port };
        conmon_client_subscription subscription {};
        conmon_client_subscription_initialise_rx (&subscription, &key, status.rx_status);
        dante_instance_id id {};
        std::memcpy (id.device_id.data, status.instance_id, 8);
        conmon_client_subscription_set_instance_id (&subscription, &id);
        conmon_client_subscription_set_connections_available (&subscription, status.connections_available);
        conmon_client_subscription_set_connections_active (&subscription, status.connections_active);
        conmon_client_update_subscription (domain->client, status.index, &subscription);
    }

    void answer (const dapi_ddp_component__on_recv_msg* record, uint16_t opcode, uint16_t request_id)
    {
        ddp_packet_write_info packet {};
        ddp_message_write_info message {};

        if (dapi_ddp_component__on_recv_msg_init_response_packet (record, &packet) == AUD_SUCCESS
            && ddp_packet_allocate_response_head (&packet, &message, opcode, request_id) == AUD_SUCCESS)
            dapi_ddp_component__send_packet (dapi_ddp_component__on_recv_msg_get_client (record), &packet);
    }

    void hand_to_client (conmon_client_domain* domain, const ddp_domain_conmon_monitoring& monitoring)
    {
        if (monitoring.conmon_message == nullptr || monitoring.conmon_message_length < CONMON_MESSAGE_HEAD_SIZE)
            return;

        conmon_client_fire_named_channel_message (domain->client, monitoring.channel_type, CONMON_DIRECTION_REMOTE, monitoring.source_name,
                                                  reinterpret_cast<const conmon_message_head*> (monitoring.conmon_message));
    }
}

void conmon_client_domain_on_recv_msg (conmon_client_domain* domain, const dapi_ddp_component__on_recv_msg* record)
{
    if (domain == nullptr || record == nullptr)
        return;

    const ddp_message_read_info* message = dapi_ddp_component__on_recv_msg_get_message (record);
    const uint16_t opcode = message->opcode;

    if (opcode < DDP_OP_CONMON_CONTROL || opcode > DDP_OP_CONMON_SUBSCRIPTION_STATUS || message->subhead == nullptr)
        return;

    const bool response = ddp_packet_direction (dapi_ddp_component__on_recv_msg_get_packet (record)) == DDP_DIRECTION_RESPONSE;
    const uint16_t request_id = dt_read_u16 (message->subhead);
    const uint16_t status = message->subhead_size >= 4 ? dt_read_u16 (message->subhead + 2) : 0;

    switch (opcode)
    {
        case DDP_OP_CONMON_CONTROL:
        case DDP_OP_CONMON_REGISTER:
        case DDP_OP_CONMON_SET_DOMAIN:
            if (response)
                process_response (domain, request_id, status);

            break;

        case DDP_OP_CONMON_MONITORING:
        case kOpConmonMonitoring2:
        {
            ddp_domain_conmon_monitoring monitoring {};
            uint16_t id = 0;

            if (response && request_id != 0)
                process_response (domain, request_id, status);
            else if (response)
            {
                if (ddp_domain_read_conmon_monitoring_event (message, &id, &monitoring) == AUD_SUCCESS)
                    hand_to_client (domain, monitoring);
            }
            else if (ddp_domain_read_conmon_monitoring_request (message, &id, &monitoring) == AUD_SUCCESS)
            {
                if (id != 0)
                    answer (record, opcode, id);

                hand_to_client (domain, monitoring);
            }

            break;
        }

        case DDP_OP_DEVICE_LOOKUP_REGISTER:
        case DDP_OP_DEVICE_LOOKUP_UPDATE:
        case DDP_OP_DEVICE_LOOKUP_DEREGISTER:
            dapi_domain_lookup_process_message (domain->lookups, record);
            break;

        case DDP_OP_CONMON_SUBSCRIBE:
        {
            if (! response)
                break;

            ddp_domain_conmon_subscription_status subscription {};
            uint16_t id = 0;

            if (status == 0 && ddp_domain_read_conmon_subscribe_response (message, &id, &subscription) == AUD_SUCCESS)
                update_subscription (domain, subscription);

            process_response (domain, request_id, status);
            break;
        }

        case DDP_OP_CONMON_SUBSCRIPTION_STATUS:
        {
            if (response)
                break;

            ddp_domain_conmon_subscription_status subscription {};
            uint16_t id = 0;

            if (ddp_domain_read_conmon_subscription_status_request (message, &id, &subscription) == AUD_SUCCESS)
                update_subscription (domain, subscription);

            answer (record, opcode, request_id);
            break;
        }

        default:
            break;
    }
}
