#pragma once

#include "dante/libs/lib_arcp/arcp.h"
#include "dante/libs/lib_dante/byte_order.h"

/** Whether n bytes from the pointer lie inside the message. */
inline bool arcp__fits (const dgcp_msg* message, const uint8_t* p, uint32_t n)
{
    const uint32_t size = dgcp_size (message) < DGCP_DEFAULT_CAPACITY ? dgcp_size (message) : DGCP_DEFAULT_CAPACITY;
    return p >= message->bytes && (uint32_t) (p - message->bytes) + n <= size;
}

/** A 16-bit field of the message body read only when it lies inside the message. */
inline uint16_t arcp__u16_at (const dgcp_msg* message, uint32_t offset)
{
    return arcp__fits (message, message->bytes + offset, 2) ? dt_read_u16 (message->bytes + offset) : 0;
}

/** Whether an extensible segment (length in words at byte 0) carries the field. */
inline bool arcp__segment_has (const uint8_t* segment, uint32_t offset, uint32_t width)
{
    return segment != nullptr && 2u * segment[0] >= offset + width;
}
