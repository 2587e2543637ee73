#include "dante/rodede_core/dapi_domain_lookup.h"

#include <cstdlib>
#include <new>

namespace domain_lookup_impl
{
    struct Opcodes
    {
        uint16_t register_op;
        uint16_t deregister_op;
        uint16_t update_op;
    };

    const Opcodes kDevice { DDP_OP_DEVICE_LOOKUP_REGISTER, DDP_OP_DEVICE_LOOKUP_DEREGISTER, DDP_OP_DEVICE_LOOKUP_UPDATE };
    const Opcodes kSdp { DDP_OP_SDP_LOOKUP_REGISTER, DDP_OP_SDP_LOOKUP_DEREGISTER, DDP_OP_SDP_LOOKUP_UPDATE };

    const Opcodes& opcodes (const dapi_domain_lookup_set* set) { return set->sdp ? kSdp : kDevice; }

    dapi_domain_lookup_entry* entry_of (aud_list_node* node) { return static_cast<dapi_domain_lookup_entry*> (node->data); }

    template <typename Set>
    aud_error_t new_set (aud_env* env, dapi_component* component, uint32_t sdp, Set** out)
    {
        if (out == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        auto* set = static_cast<Set*> (std::calloc (1, sizeof (Set)));

        if (set == nullptr)
            return AUD_ERR_NOMEMORY;

        set->env = env;
        set->component = component;
        set->sdp = sdp;
        *out = set;
        return AUD_SUCCESS;
    }

    uint16_t next_request_id (dapi_domain_lookup_set* set)
    {
        const uint16_t id = set->request_counter != 0 ? set->request_counter : 1;
        set->request_counter = (uint16_t) (id + 1);
        return id;
    }

    /** Builds and sends one request of the set; the payload writer fills the message. */
    template <typename Write>
    aud_error_t send_request (dapi_domain_lookup_set* set, uint16_t opcode, uint16_t* request_id, Write&& write)
    {
        dapi_ddp_component* ddp = set->component != nullptr ? dapi_component_get_ddp_component (set->component) : nullptr;

        if (ddp == nullptr)
            return AUD_ERR_NOTCONN;

        ddp_packet_write_info packet {};
        aud_error_t result = rodede_ddp_packet_header_init (&packet, set->packet, sizeof (set->packet), 0);
        const uint16_t id = next_request_id (set);

        if (request_id != nullptr)
            *request_id = id;

        if (result == AUD_SUCCESS)
            result = dapi_ddp_component__init_packet_to_ddm (ddp, &packet);

        ddp_message_write_info message {};

        if (result == AUD_SUCCESS)
            result = ddp_packet_allocate_request_head (&packet, &message, opcode, id);

        if (result == AUD_SUCCESS)
            result = write (&message);

        if (result == AUD_SUCCESS)
            result = dapi_ddp_component__send_packet (ddp, &packet);

        return result;
    }

    aud_error_t send_deregister (dapi_domain_lookup_set* set, uint32_t lookup_id)
    {
        return send_request (set, opcodes (set).deregister_op, nullptr,
                             [lookup_id] (ddp_message_write_info* message) { return ddp_domain_lookup_query_deregister_payload_write (message, lookup_id); });
    }

    dapi_domain_lookup_entry* find_by_lookup (dapi_domain_lookup_set* set, uint32_t lookup_id)
    {
        for (aud_list_node* node = set->entries.head; node != nullptr; node = node->next)
            if (entry_of (node)->lookup_id == lookup_id)
                return entry_of (node);

        return nullptr;
    }

    dapi_domain_lookup_entry* find_by_request (dapi_domain_lookup_set* set, uint16_t request_id)
    {
        for (aud_list_node* node = set->entries.head; node != nullptr; node = node->next)
            if (entry_of (node)->request_id == request_id)
                return entry_of (node);

        return nullptr;
    }

    /** Unlinks the entry, calls its closed callback, frees it. */
    void close_entry (dapi_domain_lookup_set* set, dapi_domain_lookup_entry* entry, uint32_t reason)
    {
        aud_list_remove (&entry->node);

        if (entry->sdp_closed != nullptr)
            entry->sdp_closed (entry->context, reason);
        else if (entry->device_closed != nullptr)
            entry->device_closed (entry->context, reason, entry->status);

        std::free (entry);
    }

    aud_error_t drop_all (dapi_domain_lookup_set* set)
    {
        aud_error_t last = AUD_SUCCESS;

        while (set->entries.head != nullptr)
        {
            dapi_domain_lookup_entry* entry = entry_of (set->entries.head);
            const aud_error_t result = send_deregister (set, entry->lookup_id);

            if (result != AUD_SUCCESS)
                last = result;

            aud_list_remove (&entry->node);
            std::free (entry);
        }

        return last;
    }

    aud_error_t register_lookup (dapi_domain_lookup_set* set, const dapi_domain_lookup_entry& callbacks, uint32_t* lookup_id_field, const void* query)
    {
        if (set == nullptr || query == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        auto* entry = static_cast<dapi_domain_lookup_entry*> (std::calloc (1, sizeof (dapi_domain_lookup_entry)));

        if (entry == nullptr)
            return AUD_ERR_NOMEMORY;

        const uint16_t owner = set->component != nullptr ? dapi_component_get_id (set->component) : 0;
        entry->lookup_id = (uint32_t) owner * 65536u + set->lookup_counter;
        set->lookup_counter = (uint16_t) (set->lookup_counter + 1);
        entry->context = callbacks.context;
        entry->device_record = callbacks.device_record;
        entry->device_closed = callbacks.device_closed;
        entry->sdp_record = callbacks.sdp_record;
        entry->sdp_closed = callbacks.sdp_closed;
        entry->node.data = entry;
        aud_list_insert_tail (&set->entries, &entry->node);
        *lookup_id_field = entry->lookup_id;
        uint16_t request_id = 0;
        const aud_error_t result = send_request (set, opcodes (set).register_op, &request_id, [set, query] (ddp_message_write_info* message)
        {
            return set->sdp ? ddp_domain_sdp_lookup_query_register_payload_write (message, static_cast<const ddp_domain_sdp_lookup_query*> (query))
                            : ddp_domain_device_lookup_query_register_payload_write (message, static_cast<const ddp_domain_device_lookup_query*> (query));
        });

        if (result != AUD_SUCCESS)
        {
            aud_list_remove (&entry->node);
            std::free (entry);
            return result;
        }

        entry->request_id = request_id;
        return AUD_SUCCESS;
    }

    aud_error_t deregister_lookup (dapi_domain_lookup_set* set, uint32_t lookup_id)
    {
        if (set == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        dapi_domain_lookup_entry* entry = find_by_lookup (set, lookup_id);

        if (entry == nullptr)
            return AUD_ERR_NOTFOUND;

        const aud_error_t result = send_deregister (set, lookup_id);
        close_entry (set, entry, DAPI_DOMAIN_LOOKUP_CLOSED_BY_OWNER);
        return result;
    }

    /** Hands an update to its entry: the record first, then the end. */
    aud_error_t deliver_update (dapi_domain_lookup_set* set, const ddp_message_read_info* message)
    {
        uint32_t lookup_id = 0, ends = 0;
        ddp_domain_device_lookup_update device {};
        ddp_domain_sdp_lookup_update sdp {};
        const aud_error_t result = set->sdp ? ddp_domain_sdp_lookup_update_payload_read (message, &sdp)
                                            : ddp_domain_device_lookup_update_payload_read (message, &device);

        if (result != AUD_SUCCESS)
            return result;

        lookup_id = set->sdp ? sdp.lookup_id : device.lookup_id;
        ends = set->sdp ? sdp.ends : device.ends;
        dapi_domain_lookup_entry* entry = find_by_lookup (set, lookup_id);

        if (entry == nullptr)
            return AUD_ERR_NOTFOUND;

        if (set->sdp && sdp.has_record && entry->sdp_record != nullptr)
            entry->sdp_record (entry->context, &sdp.record);
        else if (! set->sdp && device.has_record && entry->device_record != nullptr)
            entry->device_record (entry->context, &device.record);

        // The record callback may have ended the lookup itself.
        if (ends && (entry = find_by_lookup (set, lookup_id)) != nullptr)
            close_entry (set, entry, DAPI_DOMAIN_LOOKUP_CLOSED_BY_DDM);

        return AUD_SUCCESS;
    }

    aud_error_t answer (dapi_domain_lookup_set* set, const dapi_ddp_component__on_recv_msg* received, uint16_t status)
    {
        ddp_packet_write_info packet {};
        aud_error_t result = dapi_ddp_component__on_recv_msg_init_response_packet (received, &packet);
        ddp_message_write_info message {};

        if (result == AUD_SUCCESS)
            result = ddp_packet_allocate_response_head (&packet, &message, received->message.opcode, ddp_message_request_id (&received->message));

        if (result == AUD_SUCCESS)
        {
            message.subhead[2] = (uint8_t) (status >> 8);
            message.subhead[3] = (uint8_t) status;
            result = dapi_ddp_component__send_packet (received->client, &packet);
        }

        return result;
    }

    aud_error_t process_message (dapi_domain_lookup_set* set, const dapi_ddp_component__on_recv_msg* received)
    {
        if (set == nullptr || received == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        dpp_domain_packet_read_routing_headers headers {};
        const aud_error_t read = ddp_domain_packet_read_routing_headers (received->packet, &headers);

        if (read != AUD_SUCCESS)
            return read;

        const ddp_message_read_info* message = &received->message;
        const Opcodes& ops = opcodes (set);

        if (headers.direction == DDP_DIRECTION_RESPONSE)
        {
            if (message->opcode != ops.register_op)
                return AUD_SUCCESS;

            const uint16_t status = ddp_message_status (message);

            if (status != 0)
            {
                dapi_domain_lookup_entry* entry = find_by_request (set, ddp_message_request_id (message));

                if (entry == nullptr)
                    return AUD_ERR_NOTFOUND;

                entry->status = status;
                close_entry (set, entry, DAPI_DOMAIN_LOOKUP_REFUSED);
                return AUD_SUCCESS;
            }

            return deliver_update (set, message);
        }

        if (headers.direction != DDP_DIRECTION_REQUEST)
            return AUD_ERR_INVALIDDATA;

        uint16_t status = 2;

        if (message->opcode == ops.update_op)
        {
            const aud_error_t result = deliver_update (set, message);
            status = result == AUD_SUCCESS ? 0 : (result == AUD_ERR_INVALIDDATA || result == AUD_ERR_NOTFOUND) ? 5 : 1;
        }

        return answer (set, received, status);
    }
}

aud_error_t dapi_domain_lookup_new (aud_env* env, dapi_component* component, dapi_domain_lookup** out) { return domain_lookup_impl::new_set (env, component, 0, out); }

void dapi_domain_lookup_delete (dapi_domain_lookup* set)
{
    if (set == nullptr)
        return;

    domain_lookup_impl::drop_all (set);
    std::free (set);
}

aud_error_t dapi_domain_lookup_deregister_all (dapi_domain_lookup* set)
{
    return set != nullptr ? domain_lookup_impl::drop_all (set) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dapi_domain_lookup_register_lookup (dapi_domain_lookup* set, void* context, dapi_domain_lookup_record_fn record_callback,
                                                dapi_domain_lookup_closed_fn closed_callback, ddp_domain_device_lookup_query* query)
{
    dapi_domain_lookup_entry callbacks {};
    callbacks.context = context;
    callbacks.device_record = record_callback;
    callbacks.device_closed = closed_callback;
    return domain_lookup_impl::register_lookup (set, callbacks, query != nullptr ? &query->lookup_id : nullptr, query);
}

aud_error_t dapi_domain_lookup_deregister_lookup (dapi_domain_lookup* set, uint32_t lookup_id) { return domain_lookup_impl::deregister_lookup (set, lookup_id); }

aud_error_t dapi_domain_lookup_send_deregister (dapi_domain_lookup* set, uint32_t lookup_id)
{
    return set != nullptr ? domain_lookup_impl::send_deregister (set, lookup_id) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dapi_domain_lookup_process_message (dapi_domain_lookup* set, const dapi_ddp_component__on_recv_msg* message)
{
    return domain_lookup_impl::process_message (set, message);
}

aud_error_t dapi_domain_sdp_lookup_new (aud_env* env, dapi_component* component, dapi_domain_sdp_lookup** out) { return domain_lookup_impl::new_set (env, component, 1, out); }

void dapi_domain_sdp_lookup_delete (dapi_domain_sdp_lookup* set)
{
    if (set == nullptr)
        return;

    domain_lookup_impl::drop_all (set);
    std::free (set);
}

aud_error_t dapi_domain_sdp_lookup_register_lookup (dapi_domain_sdp_lookup* set, void* context, dapi_domain_sdp_lookup_record_fn record_callback,
                                                    dapi_domain_sdp_lookup_closed_fn closed_callback, ddp_domain_sdp_lookup_query* query)
{
    dapi_domain_lookup_entry callbacks {};
    callbacks.context = context;
    callbacks.sdp_record = record_callback;
    callbacks.sdp_closed = closed_callback;
    return domain_lookup_impl::register_lookup (set, callbacks, query != nullptr ? &query->lookup_id : nullptr, query);
}

aud_error_t dapi_domain_sdp_lookup_deregister_lookup (dapi_domain_sdp_lookup* set, uint32_t lookup_id) { return domain_lookup_impl::deregister_lookup (set, lookup_id); }

aud_error_t dapi_domain_sdp_lookup_send_deregister (dapi_domain_sdp_lookup* set, uint32_t lookup_id)
{
    return set != nullptr ? domain_lookup_impl::send_deregister (set, lookup_id) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dapi_domain_sdp_lookup_process_message (dapi_domain_sdp_lookup* set, const dapi_ddp_component__on_recv_msg* message)
{
    return domain_lookup_impl::process_message (set, message);
}

uint32_t dapi_domain_lookup_set_count (const dapi_domain_lookup_set* set)
{
    return set != nullptr ? set->entries.count : 0;
}

aud_error_t dapi_domain_lookup_refusal_to_error (uint16_t status)
{
    switch (status)
    {
        case 2:
        case 3: return AUD_ERR_INVALIDPARAMETER;
        case 5: return AUD_ERR_INVALIDDATA;
        case 6: return AUD_ERR_POLICY;
        default: return AUD_ERR_SYSTEM;
    }
}
