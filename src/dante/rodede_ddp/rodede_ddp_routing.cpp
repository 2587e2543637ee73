#include "dante/lib_ddp/ddp_domain.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace
{
    void write_routing (uint8_t* extension, ddp_domain_routing_address address)
    {
        dt_write_u32 (extension + 2, ddp_domain_routing_address_node (address));
        dt_write_u16 (extension + 6, ddp_domain_routing_address_component (address));
    }
}

ddp_domain_routing_address ddp_domain_routing_address_from_raw (const uint8_t* raw)
{
    return ddp_domain_routing_address_make (dt_read_u32 (raw), dt_read_u16 (raw + 4));
}

aud_error_t rodede_ddp_packet_header_init (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t room)
{
    return ddp_packet_init_write_with_extension (packet, buffer, capacity, room);
}

aud_error_t ddp_domain_packet_header_init (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t extra_room)
{
    return ddp_packet_init_write_with_extension (packet, buffer, capacity, (uint16_t) (extra_room + 2 * DDP_ROUTING_EXTENSION_LENGTH));
}

aud_error_t ddp_domain_packet_header_init_response (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t extra_room,
                                                    const ddp_domain_routing_extensions* request)
{
    aud_error_t result = ddp_domain_packet_header_init (packet, buffer, capacity, extra_room);

    if (result != AUD_SUCCESS)
        return result;

    ddp_packet_write_apply_direction (packet, DDP_DIRECTION_RESPONSE);
    return request != nullptr ? ddp_packet_write_add_reverse_address (packet, request) : AUD_SUCCESS;
}

aud_error_t ddp_packet_write_add_destination_with_source (ddp_packet_write_info* packet, ddp_domain_routing_address destination,
                                                          ddp_domain_routing_address source)
{
    if (packet == nullptr || packet->buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    uint8_t* extension = nullptr;
    aud_error_t result = ddp_packet_insert_hdr_extension (packet->buffer, DDP_EXTENSION_DESTINATION, DDP_ROUTING_EXTENSION_LENGTH, &extension);

    if (result != AUD_SUCCESS)
        return result;

    write_routing (extension, destination);
    result = ddp_packet_insert_hdr_extension (packet->buffer, DDP_EXTENSION_SOURCE, DDP_ROUTING_EXTENSION_LENGTH, &extension);

    if (result != AUD_SUCCESS)
        return result;

    write_routing (extension, source);
    return AUD_SUCCESS;
}

aud_error_t ddp_packet_write_add_reverse_address (ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request)
{
    if (packet == nullptr || packet->buffer == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    uint8_t* extension = nullptr;

    if (ddp_packet_insert_hdr_extension (packet->buffer, DDP_EXTENSION_DESTINATION, DDP_ROUTING_EXTENSION_LENGTH, &extension) == AUD_SUCCESS
        && request->source != nullptr)
        std::memcpy (extension + 2, request->source + 2, 6);

    const aud_error_t result = ddp_packet_insert_hdr_extension (packet->buffer, DDP_EXTENSION_SOURCE, DDP_ROUTING_EXTENSION_LENGTH, &extension);

    if (result == AUD_SUCCESS && request->destination != nullptr)
        std::memcpy (extension + 2, request->destination + 2, 6);

    return result;
}

aud_error_t ddp_domain_packet_get_routing_extensions (const ddp_packet_read_info* packet, ddp_domain_routing_extensions* extensions)
{
    if (packet == nullptr || extensions == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    extensions->destination = nullptr;
    extensions->source = nullptr;
    ddp_header_extension_read_info walk {};
    aud_error_t result = ddp_packet_header_extension_read_first (packet, &walk);

    while (result == AUD_SUCCESS)
    {
        // Routing extensions are 8 bytes; a shorter one of these types is not read.
        if (walk.length >= DDP_ROUTING_EXTENSION_LENGTH)
        {
            auto* bytes = const_cast<uint8_t*> (walk.extension);

            if (walk.type == DDP_EXTENSION_DESTINATION && extensions->destination == nullptr)
                extensions->destination = bytes;
            else if (walk.type == DDP_EXTENSION_SOURCE && extensions->source == nullptr)
                extensions->source = bytes;
        }

        result = ddp_packet_header_extension_read_next (&walk);
    }

    // The end of the walk is success; a packet without an extension area has nothing to walk.
    if (result == AUD_ERR_NOTFOUND && packet->buffer[7] != 0)
        return AUD_SUCCESS;

    return result;
}

aud_error_t ddp_domain_packet_read_routing_headers (const ddp_packet_read_info* packet, dpp_domain_packet_read_routing_headers* headers)
{
    if (packet == nullptr || headers == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (headers, 0, sizeof (*headers));
    headers->direction = ddp_packet_direction (packet);
    const aud_error_t result = ddp_domain_packet_get_routing_extensions (packet, &headers->extensions);

    if (result != AUD_SUCCESS)
        return result;

    if (headers->extensions.destination == nullptr)
        return AUD_ERR_NOTFOUND;

    headers->destination = ddp_domain_routing_address_from_raw (headers->extensions.destination + 2);

    if (headers->extensions.source != nullptr)
        headers->source = ddp_domain_routing_address_from_raw (headers->extensions.source + 2);

    return AUD_SUCCESS;
}

aud_error_t rodede_ddp_apply_return_path_from_local (dpp_domain_packet_read_routing_headers* headers, uint16_t component)
{
    if (headers->extensions.source != nullptr && ddp_domain_routing_address_component (headers->source) == 0)
    {
        dt_write_u16 (headers->extensions.source + 6, component);
        headers->source = ddp_domain_routing_address_from_raw (headers->extensions.source + 2);
    }

    return AUD_SUCCESS;
}

aud_error_t rodede_ddp_route_inbound_packet (const ddp_packet_read_info* packet, uint32_t local_node, uint16_t local_component,
                                             uint16_t upstream_component, dpp_domain_packet_read_routing_headers* headers)
{
    const aud_error_t result = ddp_domain_packet_read_routing_headers (packet, headers);

    if (result != AUD_SUCCESS)
        return result;

    const uint32_t node = ddp_domain_routing_address_node (headers->destination);
    const uint16_t component = ddp_domain_routing_address_component (headers->destination);

    if (component == 0xFFFF)
        return AUD_ERR_INVALIDDATA;

    if (local_component == upstream_component)
    {
        if (node == 0)
            return AUD_ERR_INVALIDDATA;

        if (local_node != 0 && node != local_node)
            return AUD_ERR_HOSTUNREACH;

        headers->target_component = component;
        return AUD_SUCCESS;
    }

    if (node == 0 || node == local_node)
    {
        if (component == local_component)
            return AUD_ERR_INVALIDDATA;

        headers->target_component = component;
    }
    else
    {
        headers->target_component = upstream_component;
    }

    if (headers->direction == DDP_DIRECTION_REQUEST && headers->extensions.source != nullptr)
    {
        const uint32_t source_node = ddp_domain_routing_address_node (headers->source);
        const uint16_t source_component = ddp_domain_routing_address_component (headers->source);

        if ((source_node != 0 && source_node != local_node) || (source_component != 0 && source_component != local_component))
            return AUD_ERR_INVALIDDATA;
    }

    return AUD_SUCCESS;
}
