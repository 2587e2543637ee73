#include "dante/libs/lib_dante/sock_util.h"

aud_error_t dt_sendto_segments (aud_socket_t socket, const void* data, size_t* length, const aud_sockaddr* destination, size_t segment_size)
{
    if (! aud_socket_is_valid (socket) || data == nullptr || length == nullptr || destination == nullptr || segment_size == 0)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* bytes = static_cast<const uint8_t*> (data);
    const size_t total = *length;
    size_t sent = 0;

    while (sent < total)
    {
        size_t piece = total - sent < segment_size ? total - sent : segment_size;
        const aud_error_t result = aud_socket_sendto (socket, bytes + sent, &piece, destination);

        if (result != AUD_SUCCESS)
        {
            *length = sent;
            return result;
        }

        sent += piece;
    }

    *length = sent;
    return AUD_SUCCESS;
}
