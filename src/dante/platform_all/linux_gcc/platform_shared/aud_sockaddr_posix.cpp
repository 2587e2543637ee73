#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr size_t kInetLength = 16;
    constexpr size_t kPathMax = AUD_SOCKADDR_PATH_MAX - 1;

    /** Fills the buffer with "<directory>/sXXXXXX" made unique by creating the file. */
    aud_error_t make_unique_path (const char* directory, char* buffer, size_t size)
    {
        const int length = std::snprintf (buffer, size, "%s/sXXXXXX", directory);

        if (length < 0 || (size_t) length >= size)
            return AUD_ERR_INVALIDDATA;

        const int fd = mkstemp (buffer);

        if (fd < 0)
            return AUD_ERR_NODATA;

        close (fd);
        return AUD_SUCCESS;
    }
}

void aud_sockaddr_init_null (aud_sockaddr* address)
{
    std::memset (address, 0, sizeof (*address));
}

aud_error_t aud_sockaddr_init_unspec (aud_sockaddr* address, uint8_t family, uint16_t port)
{
    aud_sockaddr_init_null (address);

    if (family == AUD_FAMILY_UNSET)
        return AUD_ERR_INVALIDPARAMETER;

    if (family != AUD_FAMILY_INET)
        return AUD_ERR_NOTSUPPORTED;

    return aud_sockaddr_init_inet (address, htonl (INADDR_ANY), port);
}

aud_error_t aud_sockaddr_init (aud_sockaddr* address, uint8_t family, const char* text, uint16_t port)
{
    const aud_error_t result = aud_sockaddr_init_unspec (address, family, port);

    if (result != AUD_SUCCESS)
        return result;

    uint32_t inet_address = 0;

    if (aud_inet_aton (text, &inet_address) != AUD_SUCCESS)
        return AUD_ERR_INVALIDPARAMETER;

    address->u.in.address = inet_address;
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_init_inet (aud_sockaddr* address, uint32_t inet_address, uint16_t port)
{
    aud_sockaddr_init_null (address);
    address->length = kInetLength;
    address->family = AUD_FAMILY_INET;
    address->u.in.port = htons (port);
    address->u.in.address = inet_address;
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_init_inaddr (aud_sockaddr* address, const uint32_t* inet_address, uint16_t port)
{
    return aud_sockaddr_init_inet (address, *inet_address, port);
}

aud_error_t aud_sockaddr_init_unix (aud_sockaddr* address, const char* path)
{
    aud_sockaddr_init_null (address);
    address->family = AUD_FAMILY_LOCAL;
    return aud_sockaddr_set_unix_path (address, path);
}

aud_error_t aud_sockaddr_set_unix_path (aud_sockaddr* address, const char* path)
{
    if (address == nullptr || address->family != AUD_FAMILY_LOCAL)
        return AUD_ERR_INVALIDPARAMETER;

    char full[4096];

    if (path == nullptr || path[0] == 0)
    {
        const aud_error_t result = make_unique_path ("/tmp", full, sizeof (full));

        if (result != AUD_SUCCESS)
            return result;
    }
    else if (path[0] == '/')
    {
        std::snprintf (full, sizeof (full), "%s", path);
    }
    else
    {
        // The current directory goes directly in front of a relative path.
        if (getcwd (full, sizeof (full)) == nullptr)
            return aud_error_get_last();

        const size_t used = std::strlen (full);
        std::snprintf (full + used, sizeof (full) - used, "%s", path);
    }

    if (std::strlen (full) > kPathMax)
        return AUD_ERR_TRUNCATED;

    std::memset (address->u.path, 0, sizeof (address->u.path));
    std::memcpy (address->u.path, full, std::strlen (full));
    address->length = (uint8_t) (std::strlen (full) + 3);
    return AUD_SUCCESS;
}

const char* aud_sockaddr_unix_path (const aud_sockaddr* address)
{
    return address != nullptr && address->family == AUD_FAMILY_LOCAL ? address->u.path : nullptr;
}

aud_error_t aud_sockaddr_set_port (aud_sockaddr* address, uint16_t port)
{
    if (address == nullptr || address->family != AUD_FAMILY_INET)
        return AUD_ERR_AFNOSUPPORT;

    address->u.in.port = htons (port);
    return AUD_SUCCESS;
}

uint16_t aud_sockaddr_port (const aud_sockaddr* address)
{
    return address != nullptr && address->family == AUD_FAMILY_INET ? ntohs (address->u.in.port) : 0;
}

uint32_t aud_sockaddr_inaddr (const aud_sockaddr* address)
{
    return address != nullptr && address->family == AUD_FAMILY_INET ? address->u.in.address : 0;
}

bool aud_inaddr_is_multicast (uint32_t inet_address)
{
    return (ntohl (inet_address) & 0xF0000000u) == 0xE0000000u;
}

bool aud_sockaddr_is_multicast (const aud_sockaddr* address)
{
    return address != nullptr && address->family == AUD_FAMILY_INET && aud_inaddr_is_multicast (address->u.in.address);
}

char* aud_sockaddr_to_string (const aud_sockaddr* address, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return buffer;

    buffer[0] = 0;

    if (address == nullptr)
        return buffer;

    if (address->family == AUD_FAMILY_LOCAL)
    {
        std::snprintf (buffer, size, "%s", address->u.path);
    }
    else if (address->family == AUD_FAMILY_INET && size >= 16)
    {
        char dotted[16];
        aud_inet_ntoa (address->u.in.address, dotted, sizeof (dotted));
        std::snprintf (buffer, size, "%s:%u (len=%u)", dotted, (unsigned) ntohs (address->u.in.port), (unsigned) address->length);
    }

    return buffer;
}

bool aud_sockaddr_equal (const aud_sockaddr* a, const aud_sockaddr* b)
{
    if (a == nullptr || b == nullptr || a->family == AUD_FAMILY_UNSET || b->family == AUD_FAMILY_UNSET)
        return false;

    if (a->family == AUD_FAMILY_LOCAL && b->family == AUD_FAMILY_LOCAL)
        return std::strncmp (a->u.path, b->u.path, sizeof (a->u.path)) == 0;

    const size_t length = a->length <= sizeof (aud_sockaddr) ? a->length : sizeof (aud_sockaddr);
    return std::memcmp (a, b, length) == 0;
}

aud_error_t aud_inet_aton (const char* text, uint32_t* inet_address)
{
    if (text == nullptr || inet_address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    in_addr parsed {};

    if (inet_pton (AF_INET, text, &parsed) != 1)
        return AUD_ERR_INVALIDPARAMETER;

    *inet_address = parsed.s_addr;
    return AUD_SUCCESS;
}

char* aud_inet_ntoa (uint32_t inet_address, char* buffer, size_t size)
{
    if (buffer == nullptr || size < 16)
        return nullptr;

    const auto* bytes = reinterpret_cast<const uint8_t*> (&inet_address);
    std::snprintf (buffer, size, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return buffer;
}

aud_error_t aud_get_prefixed_unique_unix_path (const char* directory, char* buffer, size_t size)
{
    if (directory == nullptr || directory[0] == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (buffer == nullptr || size < std::strlen (directory) + 9)
        return AUD_ERR_NOBUFS;

    return make_unique_path (directory, buffer, size);
}

aud_error_t aud_sockaddr_init_dns_datagram (aud_sockaddr* address, uint8_t family, const char* host, const char* service)
{
    if (address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_sockaddr_init_null (address);

    if (family != AUD_FAMILY_UNSET && family != AUD_FAMILY_INET)
        return AUD_ERR_NOTSUPPORTED;

    addrinfo hints {};
    hints.ai_family = AF_INET;  // only IPv4 records exist in this layer, with family 0 too
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* results = nullptr;
    const int status = getaddrinfo (host, service, &hints, &results);

    switch (status)
    {
        case 0: break;
        case EAI_ADDRFAMILY:
        case EAI_NODATA: return AUD_ERR_NODATA;
        case EAI_AGAIN: return AUD_ERR_TRYAGAIN;
        case EAI_BADFLAGS: return AUD_ERR_INVALIDPARAMETER;
        case EAI_FAIL: return AUD_ERR_FAULT;
        case EAI_FAMILY:
        case EAI_SOCKTYPE: return AUD_ERR_NOTSUPPORTED;
        case EAI_MEMORY: return AUD_ERR_NOMEMORY;
        case EAI_NONAME:
        case EAI_SERVICE: return AUD_ERR_NOTFOUND;
        default: return aud_error_get_last();
    }

    aud_error_t result = AUD_ERR_NODATA;

    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next)
    {
        if (entry->ai_family == AF_INET)
        {
            const auto* in = reinterpret_cast<const sockaddr_in*> (entry->ai_addr);
            aud_sockaddr_init_inet (address, in->sin_addr.s_addr, ntohs (in->sin_port));
            result = AUD_SUCCESS;
            break;
        }
    }

    freeaddrinfo (results);
    return result;
}

size_t aud_sockaddr_to_system (const aud_sockaddr* address, sockaddr_storage* out)
{
    std::memset (out, 0, sizeof (*out));

    if (address->family == AUD_FAMILY_INET)
    {
        auto* in = reinterpret_cast<sockaddr_in*> (out);
        in->sin_family = AF_INET;
        in->sin_port = address->u.in.port;
        in->sin_addr.s_addr = address->u.in.address;
        return sizeof (sockaddr_in);
    }

    if (address->family == AUD_FAMILY_LOCAL)
    {
        auto* un = reinterpret_cast<sockaddr_un*> (out);
        un->sun_family = AF_UNIX;
        std::snprintf (un->sun_path, sizeof (un->sun_path), "%s", address->u.path);
        return offsetof (sockaddr_un, sun_path) + std::strlen (un->sun_path) + 1;
    }

    return 0;
}

void aud_sockaddr_from_system (aud_sockaddr* address, const sockaddr* system, size_t length)
{
    aud_sockaddr_init_null (address);

    if (system == nullptr)
        return;

    if (system->sa_family == AF_INET && length >= sizeof (sockaddr_in))
    {
        const auto* in = reinterpret_cast<const sockaddr_in*> (system);
        aud_sockaddr_init_inet (address, in->sin_addr.s_addr, ntohs (in->sin_port));
    }
    else if (system->sa_family == AF_UNIX)
    {
        const auto* un = reinterpret_cast<const sockaddr_un*> (system);
        address->family = AUD_FAMILY_LOCAL;
        const size_t path_length = strnlen (un->sun_path, kPathMax);
        std::memcpy (address->u.path, un->sun_path, path_length);
        address->length = (uint8_t) (std::strlen (address->u.path) + 3);
    }
}
