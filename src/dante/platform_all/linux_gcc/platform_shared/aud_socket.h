#pragma once

// Datagram sockets with the options the Dante protocols need. A socket is the system's
// descriptor; any negative value means none.

#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"

typedef int aud_socket_t;
enum { AUD_SOCKET_INVALID = -1 };

struct aud_interface;

/** What a receive wants (given) and what it delivered (returned). */
enum : uint32_t
{
    AUD_RECV_DESTINATION_SOURCE = 0x01,
    AUD_RECV_DESTINATION_ADDRESS = 0x02,
    AUD_RECV_DESTINATION_IFNAME = 0x04,
    AUD_RECV_DESTINATION_IFINDEX = 0x08,
    AUD_RECV_DESTINATION_TTL = 0x10,
};

struct aud_recv_destination
{
    uint32_t flags;
    aud_sockaddr source;
    aud_sockaddr destination;
    char* interface_name;
    int interface_name_size;
    uint32_t interface_index;
    uint8_t ttl;
};

aud_error_t aud_socket_init_datagram (aud_socket_t* socket, uint8_t family);
aud_error_t aud_socket_bind_datagram (aud_socket_t* socket, const aud_sockaddr* address);
aud_error_t aud_socket_connect_datagram (aud_socket_t* socket, const aud_sockaddr* address);
aud_error_t aud_socket_bind (aud_socket_t socket, const aud_sockaddr* address);
aud_error_t aud_socket_close (aud_socket_t* socket);
aud_error_t aud_socket_get_name (aud_socket_t socket, aud_sockaddr* address);
inline bool aud_socket_is_valid (aud_socket_t socket) { return socket >= 0; }
aud_error_t aud_socket_set_blocking (aud_socket_t socket, bool blocking);
aud_error_t aud_socket_set_reuse_address (aud_socket_t socket, int on);
aud_error_t aud_socket_set_reuse_port (aud_socket_t socket, int on);
aud_error_t aud_socket_set_multicast_interface (aud_socket_t socket, const aud_interface* interface);
aud_error_t aud_socket_add_membership (aud_socket_t socket, const aud_sockaddr* group, const aud_interface* interface);
aud_error_t aud_socket_set_multicast_loopback (aud_socket_t socket, int on);
aud_error_t aud_socket_recv (aud_socket_t socket, void* buffer, size_t* length);
aud_error_t aud_socket_recvfrom (aud_socket_t socket, void* buffer, size_t* length, aud_sockaddr* source);
aud_error_t aud_socket_send (aud_socket_t socket, const void* buffer, size_t* length);
aud_error_t aud_socket_sendto (aud_socket_t socket, const void* buffer, size_t* length, const aud_sockaddr* destination);
aud_error_t aud_socket_set_recv_destination (aud_socket_t socket, int on);
aud_error_t aud_socket_recv_destination (aud_socket_t socket, void* buffer, size_t* length, aud_recv_destination* info);
