#pragma once

// The frames of the TLS link: a 12-byte big-endian header (sync word, message type, payload
// length) and the payload.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct message_header_t
{
    uint32_t sync;
    uint32_t type;
    uint32_t length;
};

enum : size_t { TLS_FRAME_HEADER_SIZE = 12 };

/** Received payloads announced longer than this end the connection before anything is held. */
constexpr uint32_t TLS_TCP_CLIENT_MAX_PAYLOAD = 1024 * 1024;

/** Reads a received header: INVALIDDATA when the sync word is not the receive sync word,
    MSGSIZE when the announced payload is longer than TLS_TCP_CLIENT_MAX_PAYLOAD. The header is
    given out in host order either way. */
aud_error_t tls_frame_read_header (const uint8_t* bytes, uint32_t receive_sync, message_header_t* header);

/** A frame to send; MSGSIZE (and nothing built) when payload and header pass 32 bits. */
aud_error_t tls_frame_build (uint32_t sync, uint32_t type, const uint8_t* payload, size_t length, std::vector<uint8_t>* frame);
