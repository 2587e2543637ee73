#pragma once

// The TXT records of the Dante DNS-SD services: a name/value pair iterator over the received
// bytes and the readers of the routing ("_netaudio-arc") and ConMon ("_netaudio-cmc") adverts.

#include "dante/dante_common/dante_types.h"

struct dante_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t bugfix;
};

struct dt_dnssd_txt_iterator
{
    const uint8_t* start;
    const uint8_t* position;
    uint16_t total;
    uint16_t remaining;
};

struct dt_dnssd_txt_nvpair
{
    char buffer[256];
    uint32_t value_offset;
    uint32_t value_length;
};

void dt_dnssd_txt_iterator_init (dt_dnssd_txt_iterator* iterator, const void* txt, uint16_t length);
/** The length of the string unpacked (> 0), 0 at the end, -3 for a string running past it. */
int dt_dnssd_txt_nvpair_unpack_next (dt_dnssd_txt_iterator* iterator, dt_dnssd_txt_nvpair* pair);
const char* dt_dnssd_txt_nvpair_value (const dt_dnssd_txt_nvpair* pair, uint32_t* length);
inline const char* dt_dnssd_txt_nvpair_name (const dt_dnssd_txt_nvpair* pair) { return pair->buffer; }

enum : uint32_t
{
    DANTE_ADVERT_ARCP_VERS = 0x01,
    DANTE_ADVERT_ARCP_MIN = 0x02,
    DANTE_ADVERT_ARCP_ROUTER_VERS = 0x04,
    DANTE_ADVERT_ARCP_ROUTER_INFO = 0x08,
    DANTE_ADVERT_ARCP_MF = 0x10,
    DANTE_ADVERT_ARCP_MODEL = 0x20,
    DANTE_ADVERT_ARCP_ROUTER_DEBUG = 0x40,
};

enum : uint32_t
{
    DANTE_ADVERT_CMCP_VERS = 0x001,
    DANTE_ADVERT_CMCP_MIN = 0x002,
    DANTE_ADVERT_CMCP_ID = 0x004,
    DANTE_ADVERT_CMCP_PROCESS = 0x008,
    DANTE_ADVERT_CMCP_VID = 0x010,
    DANTE_ADVERT_CMCP_VBA = 0x020,
    DANTE_ADVERT_CMCP_MF = 0x040,
    DANTE_ADVERT_CMCP_MODEL = 0x080,
    DANTE_ADVERT_CMCP_SERVER_VERS = 0x100,
    DANTE_ADVERT_CMCP_CHANNELS = 0x200,
};

enum { DANTE_ADVERT_TEXT_SIZE = 255 };

struct dante_advert_arcp
{
    uint32_t flags;
    dante_version arcp_vers;
    dante_version arcp_min;
    dante_version router_vers;
    char router_info[DANTE_ADVERT_TEXT_SIZE];
    dante_id64 manufacturer;
    dante_id64 model;
    char router_debug[DANTE_ADVERT_TEXT_SIZE];
};

struct dante_advert_cmcp
{
    uint32_t flags;
    dante_version cmcp_vers;
    dante_version cmcp_min;
    dante_instance_id instance_id;
    dante_id64 vendor_id;
    uint8_t vba[4];
    dante_id64 manufacturer;
    dante_id64 model;
    dante_version server_vers;
    uint32_t channels;
};

aud_error_t dante_advert_txt_arcp_read (dante_advert_arcp* advert, const void* txt, uint16_t length);
aud_error_t dante_advert_txt_cmcp_read (dante_advert_cmcp* advert, const void* txt, uint16_t length);
int dante_advert_txt_parse_version (dante_version* version, const char* value);
int dante_advert_txt_parse_string (char* text, const char* value);
int dante_advert_txt_parse_id64 (dante_id64* id, const char* value);
int dante_advert_txt_parse_id64_hex (dante_id64* id, const char* value);
int dante_advert_txt_parse_ipv4_addr (uint8_t* address, const char* value);
