#pragma once

// One socket address record for IPv4 and local (Unix-domain) addresses: a length byte, the
// family, then the address.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

enum : uint8_t
{
    AUD_FAMILY_UNSET = 0,
    AUD_FAMILY_LOCAL = 1,
    AUD_FAMILY_INET = 2,
};

enum { AUD_SOCKADDR_PATH_MAX = 104 };

// Packed like the system's own records, so that the length byte bounds the bytes compared.
struct aud_sockaddr
{
    uint8_t length;
    uint8_t family;

    union
    {
        struct __attribute__ ((packed))
        {
            uint16_t port;      // network order
            uint32_t address;   // network order
            uint8_t zero[8];
        } in;

        char path[AUD_SOCKADDR_PATH_MAX];
    } u;
};

void aud_sockaddr_init_null (aud_sockaddr* address);
aud_error_t aud_sockaddr_init_unspec (aud_sockaddr* address, uint8_t family, uint16_t port);
aud_error_t aud_sockaddr_init (aud_sockaddr* address, uint8_t family, const char* text, uint16_t port);
aud_error_t aud_sockaddr_init_inet (aud_sockaddr* address, uint32_t inet_address, uint16_t port);
aud_error_t aud_sockaddr_init_inaddr (aud_sockaddr* address, const uint32_t* inet_address, uint16_t port);
aud_error_t aud_sockaddr_init_unix (aud_sockaddr* address, const char* path);
aud_error_t aud_sockaddr_set_unix_path (aud_sockaddr* address, const char* path);
const char* aud_sockaddr_unix_path (const aud_sockaddr* address);
aud_error_t aud_sockaddr_set_port (aud_sockaddr* address, uint16_t port);
uint16_t aud_sockaddr_port (const aud_sockaddr* address);
/** The IPv4 address in network order, 0 for any other family. */
uint32_t aud_sockaddr_inaddr (const aud_sockaddr* address);
bool aud_sockaddr_is_multicast (const aud_sockaddr* address);
bool aud_inaddr_is_multicast (uint32_t inet_address);
char* aud_sockaddr_to_string (const aud_sockaddr* address, char* buffer, size_t size);
bool aud_sockaddr_equal (const aud_sockaddr* a, const aud_sockaddr* b);
aud_error_t aud_inet_aton (const char* text, uint32_t* inet_address);
char* aud_inet_ntoa (uint32_t inet_address, char* buffer, size_t size);
aud_error_t aud_get_prefixed_unique_unix_path (const char* directory, char* buffer, size_t size);
aud_error_t aud_sockaddr_init_dns_datagram (aud_sockaddr* address, uint8_t family, const char* host, const char* service);

/** Conversions to and from the system's socket address (length of the result through out). */
struct sockaddr;
size_t aud_sockaddr_to_system (const aud_sockaddr* address, struct sockaddr_storage* out);
void aud_sockaddr_from_system (aud_sockaddr* address, const struct sockaddr* system, size_t length);

static_assert (sizeof (aud_sockaddr) == 2 + AUD_SOCKADDR_PATH_MAX, "address record layout");
