#include "dante/lib_ddp/ddp_packet.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace
{
    constexpr uint16_t kOpcodeUnalignedSubhead = 0x8005;

    uint16_t header_size (const uint8_t* packet) { return dt_read_u16 (packet); }
    uint16_t version (const uint8_t* packet) { return dt_read_u16 (packet + 2); }

    /** Checks the extension standing at the offset of the walk. */
    aud_error_t stand_on (ddp_header_extension_read_info* walk, uint32_t offset)
    {
        const uint8_t* bytes = walk->packet->buffer;

        if (offset + 2 >= walk->header_size || bytes[offset] == 0)
            return AUD_ERR_NOTFOUND;

        const uint8_t length = (uint8_t) (bytes[offset] & ~3u);

        // A length byte of 1 to 3 rounds down to nothing: the walk could not move on.
        if (length == 0 || offset + length > walk->header_size)
            return AUD_ERR_INVALIDDATA;

        walk->offset = (uint16_t) offset;
        walk->extension = bytes + offset;
        walk->length = length;
        walk->type = bytes[offset + 1];
        return AUD_SUCCESS;
    }

    aud_error_t allocate_head (ddp_packet_write_info* packet, ddp_message_write_info* message, uint16_t opcode, uint16_t request_id, uint8_t direction)
    {
        if (packet == nullptr || packet->buffer == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (! ddp_packet_write_apply_direction (packet, direction))
            return AUD_ERR_INVALIDDATA;

        if (message == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        uint8_t* head = ddp_packet_write_grow_packet (packet, DDP_MESSAGE_HEAD_SIZE + DDP_REQUEST_SUBHEAD_SIZE);

        if (head == nullptr)
            return AUD_ERR_NOMEMORY;

        dt_write_u16 (head, DDP_MESSAGE_HEAD_SIZE + DDP_REQUEST_SUBHEAD_SIZE);
        dt_write_u16 (head + 2, opcode);
        dt_write_u16 (head + 4, DDP_REQUEST_SUBHEAD_SIZE);
        dt_write_u16 (head + 6, 0);
        dt_write_u16 (head + 8, request_id);
        dt_write_u16 (head + 10, 0);
        message->packet = packet;
        message->head = head;
        message->subhead = head + DDP_MESSAGE_HEAD_SIZE;
        message->payload = nullptr;
        return AUD_SUCCESS;
    }

    /** Appends a heap block to the message; the offset from the message start. */
    uint8_t* grow_message (ddp_message_write_info* message, uint16_t size, uint16_t* offset_from_message)
    {
        uint8_t* block = ddp_packet_write_grow_packet (message->packet, size);

        if (block == nullptr)
            return nullptr;

        const uint32_t rounded = dt_round_up4 (size);
        dt_write_u16 (message->head, (uint16_t) (dt_read_u16 (message->head) + rounded));
        *offset_from_message = (uint16_t) (block - message->head);
        return block;
    }
}

aud_error_t ddp_packet_init_read (ddp_packet_read_info* packet, const void* bytes, uint16_t length)
{
    if (packet == nullptr || bytes == nullptr || length == 0)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* data = static_cast<const uint8_t*> (bytes);

    if (length < DDP_PACKET_HEADER_SIZE || header_size (data) < DDP_PACKET_HEADER_SIZE)
        return AUD_ERR_INVALIDDATA;

    packet->buffer = data;
    packet->length = length;
    packet->tag = dt_read_u16 (data + 4);
    return AUD_SUCCESS;
}

aud_error_t ddp_packet_init_read_from_write (ddp_packet_read_info* packet, const ddp_packet_write_info* written)
{
    if (packet == nullptr || written == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (written->buffer == nullptr || written->length == 0)
        return AUD_ERR_NOTINITIALISED;

    packet->buffer = written->buffer;
    packet->length = written->length;
    packet->tag = written->length >= 6 ? dt_read_u16 (written->buffer + 4) : 0;
    return AUD_SUCCESS;
}

aud_error_t ddp_packet_read_message (const ddp_packet_read_info* packet, ddp_message_read_info* message, uint16_t offset)
{
    if (packet == nullptr || message == nullptr || (offset & 3) != 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (offset == 0 && packet->buffer != nullptr && packet->length >= 4 && version (packet->buffer) == 1)
        offset = header_size (packet->buffer);

    if (offset >= packet->length)
        return AUD_ERR_INVALIDDATA;

    if (packet->buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    message->packet = nullptr;
    message->offset = 0;

    // The head itself must lie inside the packet before it is read.
    if ((uint32_t) offset + DDP_MESSAGE_HEAD_SIZE > packet->length)
        return AUD_ERR_INVALIDDATA;

    const uint8_t* start = packet->buffer + offset;
    const uint16_t size = dt_read_u16 (start);
    const uint16_t opcode = dt_read_u16 (start + 2);
    const uint16_t subhead_size = dt_read_u16 (start + 4);
    const uint16_t payload_size = dt_read_u16 (start + 6);

    if ((size & 3) != 0 || size > packet->length - offset || size < DDP_MESSAGE_HEAD_SIZE)
        return AUD_ERR_INVALIDDATA;

    if (((subhead_size & 3) != 0 || (payload_size & 3) != 0) && opcode != kOpcodeUnalignedSubhead)
        return AUD_ERR_INVALIDDATA;

    if ((uint32_t) DDP_MESSAGE_HEAD_SIZE + subhead_size + payload_size > size)
        return AUD_ERR_INVALIDDATA;

    message->size = size;
    message->opcode = opcode;
    message->subhead_size = subhead_size;
    message->payload_size = payload_size;
    message->heap_size = (uint16_t) (size - DDP_MESSAGE_HEAD_SIZE - subhead_size - payload_size);
    message->start = start;
    message->subhead = start + DDP_MESSAGE_HEAD_SIZE;
    message->payload = payload_size != 0 ? start + DDP_MESSAGE_HEAD_SIZE + subhead_size : nullptr;
    message->packet = packet;
    message->offset = offset;
    return AUD_SUCCESS;
}

aud_error_t ddp_packet_next_message_offset (const ddp_packet_read_info* packet, uint16_t* next, uint16_t current)
{
    if (packet == nullptr || (current & 3) != 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (packet->buffer == nullptr || (uint32_t) current + 4 >= packet->length)
        return AUD_ERR_INVALIDDATA;

    if (current == 0 && version (packet->buffer) != 1)
        return AUD_ERR_INVALIDDATA;

    const uint32_t following = (uint32_t) current + dt_round_up4 (dt_read_u16 (packet->buffer + current));

    // A zero size would stand still on the same message.
    if (following == current || following + 4 >= packet->length)
        return following == current ? AUD_ERR_INVALIDDATA : AUD_ERR_NOTFOUND;

    if (next != nullptr)
        *next = (uint16_t) following;

    return AUD_SUCCESS;
}

aud_error_t ddp_packet_init_read_first_message (ddp_packet_read_info* packet, ddp_message_read_info* message, const void* bytes, uint16_t length)
{
    aud_error_t result = ddp_packet_init_read (packet, bytes, length);

    if (result != AUD_SUCCESS)
        return result;

    if (length < 5 || version (packet->buffer) != 1)
        return AUD_ERR_INVALIDDATA;

    const uint32_t first = dt_round_up4 (header_size (packet->buffer));

    if (first + 4 >= length)
        return AUD_ERR_NOTFOUND;

    return ddp_packet_read_message (packet, message, (uint16_t) first);
}

const uint8_t* ddp_heap_resolve_sized (const ddp_message_read_info* message, uint16_t offset, uint16_t size)
{
    if (message == nullptr || offset == 0 || message->payload == nullptr)
        return nullptr;

    if ((uint32_t) offset + size > message->size)
        return nullptr;

    const uint8_t* block = message->start + offset;
    return block < message->payload ? nullptr : block;
}

const char* ddp_heap_read_string (const ddp_message_read_info* message, uint16_t offset)
{
    if (message == nullptr || offset == 0 || message->payload == nullptr || offset >= message->size)
        return nullptr;

    const uint8_t* text = message->start + offset;

    if (text < message->payload)
        return nullptr;

    if (std::memchr (text, 0, (size_t) (message->size - offset)) == nullptr)
        return nullptr;

    return reinterpret_cast<const char*> (text);
}

uint16_t ddp_message_request_id (const ddp_message_read_info* message)
{
    return message->subhead_size >= 2 ? dt_read_u16 (message->subhead) : 0;
}

uint16_t ddp_message_status (const ddp_message_read_info* message)
{
    return message->subhead_size >= 4 ? dt_read_u16 (message->subhead + 2) : 0;
}

uint8_t ddp_packet_direction (const ddp_packet_read_info* packet)
{
    return packet->length > 6 ? (uint8_t) (packet->buffer[6] & 3) : (uint8_t) DDP_DIRECTION_UNSET;
}

aud_error_t ddp_packet_init_write (ddp_packet_write_info* packet, void* buffer, uint16_t capacity)
{
    if (packet == nullptr || buffer == nullptr || capacity == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (capacity < DDP_PACKET_HEADER_SIZE)
        return AUD_ERR_NOMEMORY;

    auto* bytes = static_cast<uint8_t*> (buffer);
    dt_write_u16 (bytes, DDP_PACKET_HEADER_SIZE);
    dt_write_u16 (bytes + 2, 1);
    bytes[4] = 0x10;
    bytes[5] = 0x00;
    bytes[6] = 0;
    bytes[7] = 0;
    packet->buffer = bytes;
    packet->capacity = capacity;
    packet->length = DDP_PACKET_HEADER_SIZE;
    return AUD_SUCCESS;
}

aud_error_t ddp_packet_init_write_with_extension (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t extension_size)
{
    if ((extension_size & 3) != 0)
        return AUD_ERR_INVALIDPARAMETER;

    aud_error_t result = ddp_packet_init_write (packet, buffer, capacity);

    if (result != AUD_SUCCESS)
        return result;

    if (extension_size == 0)
        return AUD_SUCCESS;

    uint8_t* area = ddp_packet_write_grow_packet (packet, extension_size);

    if (area == nullptr)
        return AUD_ERR_NOMEMORY;

    dt_write_u16 (packet->buffer, (uint16_t) (DDP_PACKET_HEADER_SIZE + extension_size));
    packet->buffer[7] = DDP_PACKET_HEADER_SIZE;
    std::memset (area, 0, extension_size);
    return AUD_SUCCESS;
}

uint8_t* ddp_packet_write_grow_packet (ddp_packet_write_info* packet, uint16_t size)
{
    const uint32_t rounded = dt_round_up4 (size);

    if (packet == nullptr || packet->buffer == nullptr || packet->length + rounded > packet->capacity)
        return nullptr;

    uint8_t* block = packet->buffer + packet->length;
    packet->length = (uint16_t) (packet->length + rounded);
    return block;
}

bool ddp_packet_write_apply_direction (ddp_packet_write_info* packet, uint8_t direction)
{
    uint8_t& flags = packet->buffer[6];

    if ((flags & 3) == 0)
    {
        flags = (uint8_t) ((flags & ~3u) | (direction & 3));
        return true;
    }

    return (flags & 3) == direction;
}

aud_error_t ddp_packet_allocate_request_head (ddp_packet_write_info* packet, ddp_message_write_info* message, uint16_t opcode, uint16_t request_id)
{
    return allocate_head (packet, message, opcode, request_id, DDP_DIRECTION_REQUEST);
}

aud_error_t ddp_packet_allocate_response_head (ddp_packet_write_info* packet, ddp_message_write_info* message, uint16_t opcode, uint16_t request_id)
{
    return allocate_head (packet, message, opcode, request_id, DDP_DIRECTION_RESPONSE);
}

aud_error_t ddp_message_allocate_payload (ddp_message_write_info* message, uint16_t size)
{
    if (message == nullptr || message->packet == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    uint16_t unused = 0;
    uint8_t* block = grow_message (message, size, &unused);

    if (block == nullptr)
        return AUD_ERR_NOMEMORY;

    message->payload = block;
    dt_write_u16 (message->head + 6, size);
    return AUD_SUCCESS;
}

uint8_t* ddp_message_allocate_on_heap_no_zero (ddp_message_write_info* message, uint16_t* offset, uint16_t size)
{
    if (message == nullptr || message->packet == nullptr || size == 0)
    {
        if (offset != nullptr)
            *offset = 0;

        return nullptr;
    }

    uint16_t from_message = 0;
    uint8_t* block = grow_message (message, size, &from_message);

    if (block != nullptr && offset != nullptr)
        *offset = dt_to_network16 (from_message);

    return block;
}

uint8_t* ddp_message_allocate_data (ddp_message_write_info* message, uint16_t* offset, uint16_t length, const void* data)
{
    if (data == nullptr || length == 0)
    {
        if (offset != nullptr)
            *offset = 0;

        return nullptr;
    }

    uint8_t* block = ddp_message_allocate_on_heap_no_zero (message, offset, length);

    if (block != nullptr)
        std::memcpy (block, data, length);

    return block;
}

uint8_t* ddp_message_allocate_string (ddp_message_write_info* message, uint16_t* offset, const char* text)
{
    if (text == nullptr)
    {
        if (offset != nullptr)
            *offset = 0;

        return nullptr;
    }

    const size_t length = std::strlen (text) + 1;

    if (length > 0xFFFF)
        return nullptr;

    return ddp_message_allocate_data (message, offset, (uint16_t) length, text);
}

aud_error_t ddp_packet_insert_hdr_extension (uint8_t* packet, uint8_t type, uint8_t length, uint8_t** out)
{
    if (packet == nullptr || out == nullptr || length == 0)
        return AUD_ERR_INVALIDPARAMETER;

    const uint16_t size = header_size (packet);
    const uint8_t extension_offset = packet[7];

    if (size == 0 || extension_offset == 0)
        return AUD_ERR_INVALIDDATA;

    const uint32_t limit = size < 255 ? size : 255;

    if (extension_offset >= limit)
        return AUD_ERR_NOMEMORY;

    const uint32_t rounded = dt_round_up4 (length);

    if (extension_offset + rounded > limit)
        return AUD_ERR_NOMEMORY;

    for (uint32_t position = extension_offset; position + 2 < limit;)
    {
        const uint8_t existing = packet[position];

        if (existing != 0)
        {
            const uint32_t step = existing & ~3u;

            if (step == 0)
                return AUD_ERR_INVALIDDATA;

            position += step;
            continue;
        }

        if (position + rounded > limit)
            return AUD_ERR_NOMEMORY;

        std::memset (packet + position, 0, rounded);
        packet[position] = (uint8_t) rounded;
        packet[position + 1] = type;
        *out = packet + position;
        return AUD_SUCCESS;
    }

    return AUD_ERR_NOMEMORY;
}

aud_error_t ddp_packet_header_extension_read_first (const ddp_packet_read_info* packet, ddp_header_extension_read_info* walk)
{
    if (packet == nullptr || walk == nullptr || packet->buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    walk->packet = packet;
    walk->offset = 0;
    walk->extension = nullptr;
    const uint8_t first = packet->buffer[7];

    if (first == 0)
        return AUD_ERR_NOTFOUND;

    const uint16_t size = header_size (packet->buffer);

    if (size > packet->length)
        return AUD_ERR_INVALIDDATA;

    walk->first_offset = first;
    walk->header_size = size;
    return stand_on (walk, first);
}

aud_error_t ddp_packet_header_extension_read_next (ddp_header_extension_read_info* walk)
{
    if (walk == nullptr || walk->packet == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (walk->offset == 0)
        return AUD_ERR_INVALIDSTATE;

    return stand_on (walk, (uint32_t) walk->offset + walk->length);
}
