#pragma once

// The computer's network interfaces with their media type, link speed and addresses.

#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"

struct aud_env;

enum : uint32_t
{
    AUD_INTERFACE_MEDIA_NONE = 0,
    AUD_INTERFACE_MEDIA_WIRED = 1,
    AUD_INTERFACE_MEDIA_LOOPBACK = 2,
    AUD_INTERFACE_MEDIA_WIFI = 3,
    AUD_INTERFACE_MEDIA_OTHER = 4,
};

enum { AUD_INTERFACE_NAME_SIZE = 64, AUD_INTERFACE_LIST_MAX = 32 };

struct aud_interface
{
    char name[AUD_INTERFACE_NAME_SIZE];
    uint32_t index;
    uint32_t media_type;
    uint8_t mac_address[6];
    aud_sockaddr ip_address;
    aud_sockaddr netmask;
    uint32_t link_speed;
    uint32_t usable;
    uint32_t loopback;
    uint32_t multicast;
};

enum : uint32_t
{
    AUD_INTERFACE_IDENTIFIER_NAME = 0x01,
    AUD_INTERFACE_IDENTIFIER_INDEX = 0x02,
};

struct aud_interface_identifier
{
    uint32_t flags;
    char name[AUD_INTERFACE_NAME_SIZE];
    uint32_t index;
};

aud_error_t aud_interface_list (aud_interface** records, unsigned* count);
aud_error_t aud_interface_list_with_env (aud_env* env, aud_interface** records, unsigned* count);
void aud_interface_list_free (aud_interface* records);
aud_error_t aud_interface_get_by_index (aud_interface* record, uint32_t index);
aud_error_t aud_interface_get_loopback (aud_interface* record);
aud_error_t aud_interface_get_identifiers (aud_env* env, aud_interface_identifier* identifiers, unsigned count);

/** Where the Linux port reads link facts (normally /sys/class/net); tests point it elsewhere. */
void aud_interface_set_sysfs_root (const char* root);

/** The Linux reading of one interface's link: media type, speed and whether the link is up. */
struct aud_interface_link
{
    uint32_t media_type;
    uint32_t link_speed;
    bool link_active;
};

/** Reads <root>/<name>/{type,speed,operstate,carrier,wireless}; false when the interface's
    folder cannot be read (a query failure). */
bool aud_interface_read_link (const char* root, const char* name, bool loopback, aud_interface_link* link);
