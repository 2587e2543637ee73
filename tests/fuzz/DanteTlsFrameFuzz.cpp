// Feeds arbitrary bytes to the TLS link's frame reader as one received stream: headers are read
// and payloads taken as the connection does, never past the bytes there are and never longer
// than the limit.

#include "dante/libs/lib_tls_client/tls_frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    size_t at = 0;

    while (size - at >= TLS_FRAME_HEADER_SIZE)
    {
        message_header_t header {};

        if (tls_frame_read_header (data + at, 0xB91A3725, &header) != AUD_SUCCESS)
            break;

        if (header.length > TLS_TCP_CLIENT_MAX_PAYLOAD)
            std::abort();

        at += TLS_FRAME_HEADER_SIZE;

        if (header.length > size - at)
            break;

        // What the client would send back carries the same payload whole.
        std::vector<uint8_t> frame;

        if (tls_frame_build (0xB91A3726, header.type, data + at, header.length, &frame) != AUD_SUCCESS
            || frame.size() != TLS_FRAME_HEADER_SIZE + header.length)
            std::abort();

        at += header.length;
    }

    return 0;
}
