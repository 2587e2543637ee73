#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    int system_family (uint8_t family)
    {
        return family == AUD_FAMILY_INET ? AF_INET : family == AUD_FAMILY_LOCAL ? AF_UNIX : -1;
    }

    aud_error_t new_socket (uint8_t family, aud_socket_t* out)
    {
        const int system = system_family (family);

        if (system < 0)
            return AUD_ERR_AFNOSUPPORT;

        const int fd = ::socket (system, SOCK_DGRAM | SOCK_CLOEXEC, system == AF_INET ? IPPROTO_UDP : 0);

        if (fd < 0)
            return aud_error_get_last();

        *out = fd;
        return AUD_SUCCESS;
    }

    void remove_local_file (const aud_sockaddr* address)
    {
        if (address->family == AUD_FAMILY_LOCAL && address->u.path[0] != 0)
            unlink (address->u.path);
    }

    aud_error_t set_int_option (aud_socket_t socket, int level, int name, int value)
    {
        if (! aud_socket_is_valid (socket))
            return AUD_ERR_INVALIDPARAMETER;

        if (setsockopt (socket, level, name, &value, sizeof (value)) != 0)
            return aud_error_get_last();

        return AUD_SUCCESS;
    }
}

aud_error_t aud_socket_init_datagram (aud_socket_t* socket, uint8_t family)
{
    if (socket == nullptr || aud_socket_is_valid (*socket))
        return AUD_ERR_INVALIDPARAMETER;

    return new_socket (family, socket);
}

aud_error_t aud_socket_bind_datagram (aud_socket_t* socket, const aud_sockaddr* address)
{
    if (socket == nullptr || address == nullptr || aud_socket_is_valid (*socket))
        return AUD_ERR_INVALIDPARAMETER;

    aud_socket_t fd = AUD_SOCKET_INVALID;
    aud_error_t result = new_socket (address->family, &fd);

    if (result != AUD_SUCCESS)
        return result;

    result = aud_socket_bind (fd, address);

    if (result != AUD_SUCCESS)
    {
        ::close (fd);
        return result;
    }

    *socket = fd;
    return AUD_SUCCESS;
}

aud_error_t aud_socket_connect_datagram (aud_socket_t* socket, const aud_sockaddr* address)
{
    if (socket == nullptr || address == nullptr || aud_socket_is_valid (*socket))
        return AUD_ERR_INVALIDPARAMETER;

    aud_socket_t fd = AUD_SOCKET_INVALID;
    aud_error_t result = new_socket (address->family, &fd);

    if (result != AUD_SUCCESS)
        return result;

    remove_local_file (address);
    sockaddr_storage system {};
    const size_t length = aud_sockaddr_to_system (address, &system);

    if (::connect (fd, reinterpret_cast<const sockaddr*> (&system), (socklen_t) length) != 0)
    {
        result = aud_error_get_last();
        ::close (fd);
        return result;
    }

    *socket = fd;
    return AUD_SUCCESS;
}

aud_error_t aud_socket_bind (aud_socket_t socket, const aud_sockaddr* address)
{
    if (! aud_socket_is_valid (socket) || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    remove_local_file (address);
    sockaddr_storage system {};
    const size_t length = aud_sockaddr_to_system (address, &system);

    if (::bind (socket, reinterpret_cast<const sockaddr*> (&system), (socklen_t) length) != 0)
        return aud_error_get_last();

    return AUD_SUCCESS;
}

aud_error_t aud_socket_close (aud_socket_t* socket)
{
    if (socket == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! aud_socket_is_valid (*socket))
        return AUD_SUCCESS;

    aud_sockaddr bound {};

    if (aud_socket_get_name (*socket, &bound) == AUD_SUCCESS)
        remove_local_file (&bound);

    ::close (*socket);
    *socket = AUD_SOCKET_INVALID;
    return AUD_SUCCESS;
}

aud_error_t aud_socket_get_name (aud_socket_t socket, aud_sockaddr* address)
{
    if (! aud_socket_is_valid (socket) || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    sockaddr_storage system {};
    socklen_t length = sizeof (system);

    if (getsockname (socket, reinterpret_cast<sockaddr*> (&system), &length) != 0)
        return aud_error_get_last();

    aud_sockaddr_from_system (address, reinterpret_cast<const sockaddr*> (&system), length);
    return AUD_SUCCESS;
}

aud_error_t aud_socket_set_blocking (aud_socket_t socket, bool blocking)
{
    if (! aud_socket_is_valid (socket))
        return AUD_ERR_INVALIDPARAMETER;

    const int flags = fcntl (socket, F_GETFL, 0);

    if (flags < 0 || fcntl (socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) != 0)
        return aud_error_get_last();

    return AUD_SUCCESS;
}

aud_error_t aud_socket_set_reuse_address (aud_socket_t socket, int on)
{
    return set_int_option (socket, SOL_SOCKET, SO_REUSEADDR, on == 1 ? 1 : 0);
}

aud_error_t aud_socket_set_reuse_port (aud_socket_t socket, int on)
{
#ifdef SO_REUSEPORT
    return set_int_option (socket, SOL_SOCKET, SO_REUSEPORT, on == 1 ? 1 : 0);
#else
    return aud_socket_is_valid (socket) ? AUD_ERR_NOTSUPPORTED : AUD_ERR_INVALIDPARAMETER;
#endif
}

aud_error_t aud_socket_set_multicast_interface (aud_socket_t socket, const aud_interface* interface)
{
    if (! aud_socket_is_valid (socket))
        return AUD_ERR_INVALIDPARAMETER;

    in_addr address {};
    address.s_addr = interface != nullptr ? aud_sockaddr_inaddr (&interface->ip_address) : htonl (INADDR_ANY);

    if (setsockopt (socket, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof (address)) != 0)
        return aud_error_get_last();

    return AUD_SUCCESS;
}

aud_error_t aud_socket_add_membership (aud_socket_t socket, const aud_sockaddr* group, const aud_interface* interface)
{
    if (! aud_socket_is_valid (socket) || ! aud_sockaddr_is_multicast (group))
        return AUD_ERR_INVALIDPARAMETER;

    ip_mreq request {};
    request.imr_multiaddr.s_addr = group->u.in.address;
    request.imr_interface.s_addr = interface != nullptr ? aud_sockaddr_inaddr (&interface->ip_address) : htonl (INADDR_ANY);

    if (setsockopt (socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof (request)) != 0)
        return aud_error_get_last();

    return AUD_SUCCESS;
}

aud_error_t aud_socket_set_multicast_loopback (aud_socket_t socket, int on)
{
    return set_int_option (socket, IPPROTO_IP, IP_MULTICAST_LOOP, on == 1 ? 1 : 0);
}

aud_error_t aud_socket_recv (aud_socket_t socket, void* buffer, size_t* length)
{
    return aud_socket_recvfrom (socket, buffer, length, nullptr);
}

aud_error_t aud_socket_recvfrom (aud_socket_t socket, void* buffer, size_t* length, aud_sockaddr* source)
{
    if (! aud_socket_is_valid (socket) || buffer == nullptr || length == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    sockaddr_storage from {};
    socklen_t from_length = sizeof (from);
    const ssize_t received = ::recvfrom (socket, buffer, *length, 0, source != nullptr ? reinterpret_cast<sockaddr*> (&from) : nullptr,
                                         source != nullptr ? &from_length : nullptr);

    if (received < 0)
        return aud_error_get_last();

    *length = (size_t) received;

    if (source != nullptr)
        aud_sockaddr_from_system (source, reinterpret_cast<const sockaddr*> (&from), from_length);

    return AUD_SUCCESS;
}

aud_error_t aud_socket_send (aud_socket_t socket, const void* buffer, size_t* length)
{
    if (! aud_socket_is_valid (socket) || buffer == nullptr || length == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const ssize_t sent = ::send (socket, buffer, *length, MSG_NOSIGNAL);

    if (sent < 0)
        return aud_error_get_last();

    *length = (size_t) sent;
    return AUD_SUCCESS;
}

aud_error_t aud_socket_sendto (aud_socket_t socket, const void* buffer, size_t* length, const aud_sockaddr* destination)
{
    if (! aud_socket_is_valid (socket) || buffer == nullptr || length == nullptr || destination == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    sockaddr_storage system {};
    const size_t address_length = aud_sockaddr_to_system (destination, &system);
    const ssize_t sent = ::sendto (socket, buffer, *length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*> (&system), (socklen_t) address_length);

    if (sent < 0)
        return aud_error_get_last();

    *length = (size_t) sent;
    return AUD_SUCCESS;
}

aud_error_t aud_socket_set_recv_destination (aud_socket_t socket, int on)
{
    const int value = on != 0 ? 1 : 0;

    if (setsockopt (socket, IPPROTO_IP, IP_PKTINFO, &value, sizeof (value)) != 0
        || setsockopt (socket, IPPROTO_IP, IP_RECVTTL, &value, sizeof (value)) != 0)
        return aud_error_get_last();

    return AUD_SUCCESS;
}

aud_error_t aud_socket_recv_destination (aud_socket_t socket, void* buffer, size_t* length, aud_recv_destination* info)
{
    if (! aud_socket_is_valid (socket) || buffer == nullptr || length == nullptr || info == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const uint32_t wanted = info->flags;
    info->flags = 0;

    alignas (cmsghdr) char control[1024];
    sockaddr_in from {};
    iovec vector { buffer, *length };
    msghdr message {};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof (control);

    if ((wanted & AUD_RECV_DESTINATION_SOURCE) != 0)
    {
        message.msg_name = &from;
        message.msg_namelen = sizeof (from);
    }

    const ssize_t received = ::recvmsg (socket, &message, 0);

    if (received < 0)
        return aud_error_get_last();

    *length = (size_t) received;

    if ((wanted & AUD_RECV_DESTINATION_SOURCE) != 0)
    {
        aud_sockaddr_from_system (&info->source, reinterpret_cast<const sockaddr*> (&from), message.msg_namelen);
        info->flags |= AUD_RECV_DESTINATION_SOURCE;
    }

    if (message.msg_controllen < 12 || (message.msg_flags & MSG_CTRUNC) != 0)
        return AUD_SUCCESS;

    for (cmsghdr* entry = CMSG_FIRSTHDR (&message); entry != nullptr; entry = CMSG_NXTHDR (&message, entry))
    {
        if (entry->cmsg_level != IPPROTO_IP)
            continue;

        if (entry->cmsg_type == IP_PKTINFO)
        {
            in_pktinfo packet {};
            std::memcpy (&packet, CMSG_DATA (entry), sizeof (packet));

            if ((wanted & AUD_RECV_DESTINATION_ADDRESS) != 0)
            {
                aud_sockaddr_init_inet (&info->destination, packet.ipi_addr.s_addr, 0);
                info->flags |= AUD_RECV_DESTINATION_ADDRESS;
            }

            if ((wanted & AUD_RECV_DESTINATION_IFINDEX) != 0)
            {
                info->interface_index = (uint32_t) packet.ipi_ifindex;
                info->flags |= AUD_RECV_DESTINATION_IFINDEX;
            }

            if ((wanted & AUD_RECV_DESTINATION_IFNAME) != 0 && info->interface_name != nullptr && info->interface_name_size > 0)
            {
                char name[IF_NAMESIZE] = {};

                if (if_indextoname ((unsigned) packet.ipi_ifindex, name) != nullptr)
                {
                    const size_t room = std::min ((size_t) info->interface_name_size, std::strlen (name) + 1);
                    std::memcpy (info->interface_name, name, room);
                    info->interface_name[room - 1] = 0;
                    info->flags |= AUD_RECV_DESTINATION_IFNAME;
                }
            }
        }
        else if (entry->cmsg_type == IP_TTL || entry->cmsg_type == IP_RECVTTL)
        {
            if ((wanted & AUD_RECV_DESTINATION_TTL) != 0)
            {
                int ttl = 0;

                if (entry->cmsg_len >= CMSG_LEN (sizeof (int)))
                    std::memcpy (&ttl, CMSG_DATA (entry), sizeof (int));
                else
                    ttl = *CMSG_DATA (entry);

                info->ttl = (uint8_t) ttl;
                info->flags |= AUD_RECV_DESTINATION_TTL;
            }
        }
    }

    return AUD_SUCCESS;
}
