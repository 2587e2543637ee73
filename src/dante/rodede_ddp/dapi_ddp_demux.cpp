#include "dante/rodede_ddp/dapi_ddp.h"

#include <cstdlib>
#include <new>

aud_error_t dapi_ddp_component_common::init_packet_to_ddm (ddp_packet_write_info* packet)
{
    return init_packet_to_address (packet, ddp_domain_routing_address_make (DDP_NODE_DOMAIN_MANAGER, 0));
}

aud_error_t dapi_ddp_component_common::on_inbound_packet (const ddp_packet_read_info* packet, const dpp_domain_packet_read_routing_headers* routing)
{
    if (recv_callback == nullptr)
        return AUD_ERR_DONE;

    dapi_ddp_component__on_recv_msg record {};
    record.client = this;
    record.packet = packet;
    record.routing = routing;
    uint16_t offset = 0;

    for (;;)
    {
        aud_error_t result = ddp_packet_next_message_offset (packet, &offset, offset);

        if (result == AUD_ERR_NOTFOUND)
            return AUD_SUCCESS;

        if (result != AUD_SUCCESS)
            return result;

        result = ddp_packet_read_message (packet, &record.message, offset);

        if (result != AUD_SUCCESS)
            return result;

        recv_callback (&record, recv_context);
    }
}

aud_error_t dapi_ddp_demux_component::send_packet (ddp_packet_write_info* packet)
{
    return dapi_ddp_demux__process_outbound_packet (demux, packet, component_id);
}

aud_error_t dapi_ddp_demux_component::init_packet_to_address (ddp_packet_write_info* packet, ddp_domain_routing_address address)
{
    const aud_error_t result = dapi_ddp_demux__init_packet (demux, packet, nullptr);
    return result != AUD_SUCCESS ? result : ddp_packet_write_add_destination_with_source (packet, address, ddp_domain_routing_address_make (0, 0));
}

aud_error_t dapi_ddp_demux_component::init_packet_response (ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request)
{
    return dapi_ddp_demux__init_packet (demux, packet, request);
}

dapi_ddp_demux_component* dapi_ddp_component__new (dapi_ddp_demux* demux, uint16_t component_id)
{
    return new (std::nothrow) dapi_ddp_demux_component (demux, component_id);
}

void dapi_ddp_component__delete (dapi_ddp_component* component)
{
    delete component;
}

aud_error_t dapi_ddp_component__send_packet (dapi_ddp_component* component, ddp_packet_write_info* packet) { return component->send_packet (packet); }
aud_error_t dapi_ddp_component__init_packet_to_ddm (dapi_ddp_component* component, ddp_packet_write_info* packet) { return component->init_packet_to_ddm (packet); }

aud_error_t dapi_ddp_component__init_packet_to_address (dapi_ddp_component* component, ddp_packet_write_info* packet, ddp_domain_routing_address address)
{
    return component->init_packet_to_address (packet, address);
}

aud_error_t dapi_ddp_component__init_packet_response (dapi_ddp_component* component, ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request)
{
    return component->init_packet_response (packet, request);
}

dapi_ddp_component* dapi_ddp_component__on_recv_msg_get_client (const dapi_ddp_component__on_recv_msg* record) { return record->client; }
const ddp_message_read_info* dapi_ddp_component__on_recv_msg_get_message (const dapi_ddp_component__on_recv_msg* record) { return &record->message; }
const ddp_packet_read_info* dapi_ddp_component__on_recv_msg_get_packet (const dapi_ddp_component__on_recv_msg* record) { return record->packet; }

aud_error_t dapi_ddp_component__on_recv_msg_init_response_packet (const dapi_ddp_component__on_recv_msg* record, ddp_packet_write_info* packet)
{
    return dapi_ddp_component__init_packet_response (record->client, packet, &record->routing->extensions);
}

aud_error_t dapi_ddp_demux_component__on_inbound_packet (dapi_ddp_component* component, const ddp_packet_read_info* packet,
                                                        const dpp_domain_packet_read_routing_headers* routing)
{
    auto* demux_component = dynamic_cast<dapi_ddp_demux_component*> (component);

    if (demux_component == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return demux_component->on_inbound_packet (packet, routing);
}

dapi_ddp_demux* dapi_ddp_demux__alloc()
{
    return static_cast<dapi_ddp_demux*> (std::calloc (1, sizeof (dapi_ddp_demux)));
}

void dapi_ddp_demux__free (dapi_ddp_demux* demux)
{
    std::free (demux);
}

aud_error_t dapi_ddp_demux__init (dapi_ddp_demux* demux, uint8_t* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return AUD_ERR_INVALIDPARAMETER;

    demux->buffer = buffer;
    demux->buffer_size = size;
    return AUD_SUCCESS;
}

void dapi_ddp_demux__set_get_component (dapi_ddp_demux* demux, dapi_ddp_demux_get_component_fn callback, void* reserved, void* context)
{
    demux->get_component = callback;
    demux->reserved = reserved;
    demux->get_component_context = context;
}

void dapi_ddp_demux__set_on_send_packet (dapi_ddp_demux* demux, dapi_ddp_demux_send_fn callback, void* context)
{
    demux->on_send_packet = callback;
    demux->on_send_packet_context = context;
}

void dapi_ddp_demux__config_set_component_id (dapi_ddp_demux* demux, uint16_t component_id)
{
    demux->component_id = component_id;
}

aud_error_t dapi_ddp_demux__init_packet (dapi_ddp_demux* demux, ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request)
{
    const uint16_t size = (uint16_t) (demux->buffer_size < 0xFFFF ? demux->buffer_size : 0xFFFF);

    if (request == nullptr)
        return ddp_domain_packet_header_init (packet, demux->buffer, size, 0);

    return ddp_domain_packet_header_init_response (packet, demux->buffer, size, 0, request);
}

aud_error_t dapi_ddp_demux__process_outbound_packet (dapi_ddp_demux* demux, ddp_packet_write_info* packet, uint16_t sender)
{
    if (demux->on_send_packet == nullptr)
        return AUD_ERR_NOTINITIALISED;

    ddp_packet_read_info reading {};
    aud_error_t result = ddp_packet_init_read_from_write (&reading, packet);

    if (result != AUD_SUCCESS)
        return result;

    dpp_domain_packet_read_routing_headers headers {};
    result = ddp_domain_packet_read_routing_headers (&reading, &headers);

    if (result != AUD_SUCCESS)
        return result;

    if (headers.extensions.source == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (headers.direction == DDP_DIRECTION_REQUEST)
    {
        const uint16_t source = ddp_domain_routing_address_component (headers.source);

        if (source == 0)
            rodede_ddp_apply_return_path_from_local (&headers, sender);
        else if (source != sender)
            return AUD_ERR_INVALIDDATA;
    }

    return demux->on_send_packet (demux->on_send_packet_context, packet->buffer, packet->length);
}

aud_error_t dapi_ddp_demux__process_inbound_packet (dapi_ddp_demux* demux, const ddp_packet_read_info* packet)
{
    dpp_domain_packet_read_routing_headers headers {};
    const aud_error_t result = rodede_ddp_route_inbound_packet (packet, 0, demux->component_id, demux->component_id, &headers);

    if (result != AUD_SUCCESS)
        return result;

    if (headers.extensions.source == nullptr)
        return AUD_ERR_INVALIDDATA;

    const uint16_t target = ddp_domain_routing_address_component (headers.destination);

    if (target == 0 || target == 0xFFFF)
        return AUD_ERR_INVALIDDATA;

    if (target == demux->component_id)
        return AUD_SUCCESS;

    dapi_ddp_component* component = demux->get_component != nullptr ? demux->get_component (demux->get_component_context, target) : nullptr;

    if (component == nullptr)
        return AUD_ERR_NOTFOUND;

    return dapi_ddp_demux_component__on_inbound_packet (component, packet, &headers);
}
