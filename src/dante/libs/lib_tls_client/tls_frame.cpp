/*
 * Converts between the 12 header bytes on the wire and host-order fields, so that the client
 * handles no byte order itself.
 */
#include "dante/libs/lib_tls_client/tls_frame.h"

#include <cstring>

namespace
{
    uint32_t read_be32 (const uint8_t* p)
    {
        // Shifting works on any host byte order and any alignment: 00 00 01 02 reads as 258.
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3];
    }

    void write_be32 (uint8_t* p, uint32_t v)
    {
        p[0] = (uint8_t) (v >> 24); p[1] = (uint8_t) (v >> 16); p[2] = (uint8_t) (v >> 8); p[3] = (uint8_t) v;
    }
}

aud_error_t tls_frame_read_header (const uint8_t* bytes, uint32_t receive_sync, message_header_t* header)
{
    if (bytes == nullptr || header == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *header = { read_be32 (bytes), read_be32 (bytes + 4), read_be32 (bytes + 8) };

    if (header->sync != receive_sync)
        return AUD_ERR_INVALIDDATA;

    return header->length > TLS_TCP_CLIENT_MAX_PAYLOAD ? AUD_ERR_MSGSIZE : AUD_SUCCESS;
}

aud_error_t tls_frame_build (uint32_t sync, uint32_t type, const uint8_t* payload, size_t length, std::vector<uint8_t>* frame)
{
    if (frame == nullptr || (payload == nullptr && length > 0))
        return AUD_ERR_INVALIDPARAMETER;

    // 0xFFFFFFF3 plus the 12 header bytes is 0xFFFFFFFF, the largest 32-bit value; one byte more
    // is refused.
    if (length > 0xFFFFFFF3u)
        return AUD_ERR_MSGSIZE;

    frame->assign (TLS_FRAME_HEADER_SIZE + length, 0);
    write_be32 (frame->data(), sync);
    write_be32 (frame->data() + 4, type);
    write_be32 (frame->data() + 8, (uint32_t) length);

    // An empty payload may come with a null pointer, which memcpy must not be given.
    if (length > 0)
        std::memcpy (frame->data() + TLS_FRAME_HEADER_SIZE, payload, length);

    return AUD_SUCCESS;
}
