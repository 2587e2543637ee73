#include "dante/libs/lib_dgcp2/dgcp2.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace
{
    uint16_t body_length (const dgcp2_message* message)
    {
        const uint16_t size = dgcp2_head_get_size (message->packet);
        return size > message->head_size ? (uint16_t) (size - message->head_size) : 0;
    }

    uint8_t* body_end (dgcp2_message* message) { return message->body + body_length (message); }
}

uint16_t dgcp2_head_get_protocol (const uint8_t* head) { return dt_read_u16 (head); }
uint16_t dgcp2_head_get_size (const uint8_t* head) { return dt_read_u16 (head + 2); }
uint16_t dgcp2_head_get_seqnum (const uint8_t* head) { return dt_read_u16 (head + 4); }
uint16_t dgcp2_head_get_opcode (const uint8_t* head) { return dt_read_u16 (head + 6); }
uint16_t dgcp2_head_get_status (const uint8_t* head) { return dt_read_u16 (head + 8); }
void dgcp2_head_inc_size (uint8_t* head, uint16_t n) { dt_write_u16 (head + 2, (uint16_t) (dgcp2_head_get_size (head) + n)); }
void dgcp2_head_set_seqnum (uint8_t* head, uint16_t seqnum) { dt_write_u16 (head + 4, seqnum); }

void dgcp2_head2_set_instance_id (uint8_t* head2, const dante_instance_id* id)
{
    dt_write_u16 (head2 + 10, id != nullptr ? id->process_id : 0);

    if (id != nullptr)
        std::memcpy (head2 + 12, id->device_id.data, 8);
    else
        std::memset (head2 + 12, 0, 8);
}

void dgcp2_message_prepare (dgcp2_message* message, uint32_t head_type)
{
    message->head_type = head_type;

    if (head_type == DGCP2_HEAD_TYPE_1 || head_type == DGCP2_HEAD_TYPE_2)
    {
        message->head_size = head_type == DGCP2_HEAD_TYPE_1 ? DGCP2_HEAD_SIZE : DGCP2_HEAD2_SIZE;
        message->max_body_size = (uint16_t) (DGCP2_PACKET_SIZE - message->head_size);
        message->body = message->packet + message->head_size;
    }
    else
    {
        message->head_size = 0;
        message->max_body_size = 0;
        message->body = nullptr;
    }
}

void dgcp2_message_init_request (dgcp2_message* message, uint16_t protocol, uint16_t opcode)
{
    uint8_t* head = message->packet;
    dt_write_u16 (head, protocol);
    dt_write_u16 (head + 2, message->head_size);
    dt_write_u16 (head + 4, 0);
    dt_write_u16 (head + 6, opcode);
    dt_write_u16 (head + 8, DGCP2_STATUS_REQUEST);
}

uint8_t* dgcp2_message_get_packet (dgcp2_message* message) { return message->packet; }
const uint8_t* dgcp2_message_get_const_packet (const dgcp2_message* message) { return message->packet; }
uint8_t* dgcp2_message_get_head (dgcp2_message* message) { return message->packet; }
const uint8_t* dgcp2_message_get_const_head (const dgcp2_message* message) { return message->packet; }
uint8_t* dgcp2_message_get_head2 (dgcp2_message* message) { return message->packet; }
uint16_t dgcp2_message_get_head_size (const dgcp2_message* message) { return message->head_size; }
uint16_t dgcp2_message_get_max_body_size (const dgcp2_message* message) { return message->max_body_size; }

const char* dgcp2_status_to_string (uint16_t status)
{
    switch (status)
    {
        case 0: return "Request";
        case 1: return "Response";
        case 2: return "Event";
        case 48: return "Opcode error";
        case 49: return "Unrecognised opcode";
        case 50: return "Unsupported opcode";
        case 128: return "Server error";
        case 129: return "Not connected";
        case 130: return "Too many clients";
        default: return "?";
    }
}

aud_error_t dgcp2_status_to_error (uint16_t status)
{
    switch (status)
    {
        case 0: case 1: case 2: return AUD_SUCCESS;
        case 16: case 20: case 21: case 22: return AUD_ERR_VERSION;
        case 32: case 33: case 34: case 35: return AUD_ERR_MSGSIZE;
        case 48: case 49: case 64: return AUD_ERR_INVALIDDATA;
        case 50: return AUD_ERR_NOTSUPPORTED;
        case 129: return AUD_ERR_NOTCONN;
        case 130: return AUD_ERR_NOBUFS;
        default: return AUD_ERR_SYSTEM;
    }
}

aud_error_t dgcp2_heap_write_fixed_raw (dgcp2_message* message, uint16_t length, const void* bytes, uint16_t* offset)
{
    const uint32_t rounded = ((uint32_t) length + 1) & ~1u;
    const uint16_t used = body_length (message);

    if (used + rounded > message->max_body_size)
        return AUD_ERR_MSGSIZE;

    uint8_t* end = body_end (message);

    if (bytes != nullptr)
        std::memcpy (end, bytes, length);
    else
        std::memset (end, 0, length);

    if (rounded != length)
        end[length] = 0;

    dgcp2_head_inc_size (message->packet, (uint16_t) rounded);

    if (offset != nullptr)
        *offset = used;

    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_fixed_raw (const dgcp2_message* message, uint16_t offset, uint16_t length, void* bytes)
{
    if (length == 0 || (offset & 1) != 0 || (uint32_t) offset + length > body_length (message))
        return AUD_ERR_INVALIDPARAMETER;

    if (bytes != nullptr)
        std::memcpy (bytes, message->body + offset, length);

    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_write_uint32 (dgcp2_message* message, uint32_t value, uint16_t* offset)
{
    const uint16_t used = body_length (message);
    const bool aligned = (used & 3) == 0;

    if (message->max_body_size < used + (aligned ? 4u : 8u))
        return AUD_ERR_MSGSIZE;

    uint8_t* end = body_end (message);

    if (! aligned)
    {
        end[0] = 0;
        end[1] = 0;
    }

    const uint16_t at = (uint16_t) (used + (aligned ? 0 : 2));
    dt_write_u32 (message->body + at, value);
    dgcp2_head_inc_size (message->packet, aligned ? 4 : 6);

    if (offset != nullptr)
        *offset = at;

    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_uint32 (const dgcp2_message* message, uint16_t offset, uint32_t* value)
{
    // The value itself must end inside the body, not only start there.
    if (value == nullptr || (offset & 3) != 0 || (uint32_t) offset + 4 > body_length (message))
        return AUD_ERR_INVALIDPARAMETER;

    *value = dt_read_u32 (message->body + offset);
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_write_str (dgcp2_message* message, const char* text, uint16_t* offset)
{
    const size_t length = text != nullptr ? std::strlen (text) : 0;

    if (length + 1 > 0xFFFF)
        return AUD_ERR_MSGSIZE;

    return dgcp2_heap_write_fixed_raw (message, (uint16_t) (length + 1), text != nullptr ? text : "", offset);
}

aud_error_t dgcp2_heap_read_str (const dgcp2_message* message, uint16_t offset, char* buffer, size_t* size)
{
    const uint16_t used = body_length (message);

    if (buffer == nullptr || size == nullptr || *size == 0 || (offset & 1) != 0 || offset >= used)
        return AUD_ERR_INVALIDPARAMETER;

    const uint8_t* text = message->body + offset;
    const void* end = std::memchr (text, 0, used - offset);

    if (end == nullptr)
        return AUD_ERR_INVALIDDATA;

    const size_t length = (size_t) (static_cast<const uint8_t*> (end) - text);
    const size_t take = length < *size - 1 ? length : *size - 1;
    std::memcpy (buffer, text, take);
    buffer[take] = 0;
    *size = length;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_write_wcs32 (dgcp2_message* message, const uint32_t* text, uint16_t* offset)
{
    size_t length = 0;

    while (text != nullptr && text[length] != 0)
        ++length;

    const uint16_t used = body_length (message);
    const uint32_t padding = (used & 3) != 0 ? 2 : 0;

    if (used + padding + 4 * length + 4 > message->max_body_size)
        return AUD_ERR_MSGSIZE;

    uint8_t* end = body_end (message);

    if (padding != 0)
    {
        end[0] = 0;
        end[1] = 0;
    }

    const uint16_t at = (uint16_t) (used + padding);

    for (size_t i = 0; i < length; ++i)
        dt_write_u32 (message->body + at + 4 * i, text[i]);

    dt_write_u32 (message->body + at + 4 * length, 0);
    dgcp2_head_inc_size (message->packet, (uint16_t) (padding + 4 * length + 4));

    if (offset != nullptr)
        *offset = at;

    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_read_wcs32 (const dgcp2_message* message, uint16_t offset, uint32_t* characters, size_t* count)
{
    const uint16_t used = body_length (message);

    if (characters == nullptr || count == nullptr || *count == 0 || (offset & 1) != 0 || offset >= used)
        return AUD_ERR_INVALIDPARAMETER;

    if (used < 4)
        return AUD_ERR_INVALIDDATA;

    size_t length = 0;

    for (;; ++length)
    {
        const uint32_t at = offset + 4 * (uint32_t) length;

        if (at + 4 > used)
            return AUD_ERR_INVALIDDATA;

        if (dt_read_u32 (message->body + at) == 0)
            break;
    }

    const size_t take = length < *count - 1 ? length : *count - 1;

    for (size_t i = 0; i < take; ++i)
        characters[i] = dt_read_u32 (message->body + offset + 4 * i);

    characters[take] = 0;
    *count = take;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_alloc_array16 (dgcp2_message* message, uint16_t count, dgcp2_array16* out)
{
    const uint16_t used = body_length (message);

    if (used + 2u + 2u * count > message->max_body_size)
        return AUD_ERR_MSGSIZE;

    dt_write_u16 (message->body + used, count);
    dgcp2_head_inc_size (message->packet, (uint16_t) (2 + 2 * count));
    out->offset = used;
    out->count = count;
    out->elements = message->body + used + 2;
    return AUD_SUCCESS;
}

aud_error_t dgcp2_heap_get_array16 (const dgcp2_message* message, uint16_t offset, dgcp2_array16* out)
{
    const uint16_t used = body_length (message);

    if (out == nullptr || (offset & 1) != 0 || (uint32_t) offset + 2 > used)
        return AUD_ERR_INVALIDPARAMETER;

    const uint16_t count = dt_read_u16 (message->body + offset);

    if ((uint32_t) offset + 2 + 2u * count > used)
        return AUD_ERR_INVALIDDATA;

    out->offset = offset;
    out->count = count;
    out->elements = const_cast<uint8_t*> (message->body + offset + 2);
    return AUD_SUCCESS;
}
