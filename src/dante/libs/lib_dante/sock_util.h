#pragma once

#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

/** Sends the data as consecutive datagrams of at most the segment size; on failure the length
    holds the bytes sent so far. */
aud_error_t dt_sendto_segments (aud_socket_t socket, const void* data, size_t* length, const aud_sockaddr* destination, size_t segment_size);
