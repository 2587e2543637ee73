#pragma once

// SAP announcements and the SDP texts of AES67 streams: the SAP header check and the SDP reader
// that turns one text into a fixed descriptor, with the parsed buffer that keeps both.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

enum : uint32_t
{
    SDP_FLAG_ORIGIN = 0x1,
    SDP_FLAG_CONNECTION = 0x2,
    SDP_FLAG_TIMING = 0x4,
    SDP_FLAG_AUDIO = 0x8,
    SDP_FLAG_RTPMAP = 0x10000,
    SDP_FLAG_PTIME = 0x20000,
    SDP_FLAG_REFCLK = 0x40000,
    SDP_FLAG_MEDIACLK = 0x80000,
    SDP_FLAG_DUP_GROUP = 0x100000,
    SDP_FLAG_MID = 0x200000,
};

enum : uint32_t
{
    SDP_DIRECTION_NONE = 0,
    SDP_DIRECTION_RECVONLY = 1,
    SDP_DIRECTION_SENDRECV = 2,
    SDP_DIRECTION_SENDONLY = 3,
};

struct sdp_media
{
    uint8_t connection_address[4];
    uint8_t address_count;
    uint8_t ttl;
    uint32_t flags;
    uint32_t sample_rate;
    uint32_t packet_time;
    uint16_t bit_depth;
    uint16_t channels;
    uint16_t port;
    uint16_t port_count;
    uint32_t direction;
    uint8_t payload_type;
    uint8_t grandmaster[6];
    char ptp_domain[16];
    uint32_t media_clock_offset;
    char title[128];
};

struct sdp_descriptor
{
    uint32_t flags;
    uint64_t origin_id;
    uint64_t origin_version;
    uint32_t origin_family;
    uint8_t origin_address[4];
    char origin_user[16];
    char name[64];
    char information[128];
    uint32_t dante_keyword;
    uint8_t group_size;
    uint8_t media_count;
    sdp_media media[2];
    char group_ids[2][16];
};

struct sdp_parse
{
    char* text;
    uint64_t length;
    uint32_t position;
    uint32_t lines;
};

struct sdp_line
{
    char* start;
    char* value;
    char type;
    uint32_t value_length;
};

struct sdp_tokens
{
    char copy[128];
    char* words[10];
    uint64_t count;
};

struct sdp_read_context
{
    sdp_descriptor* descriptor;
    sdp_media* target;
    uint32_t media_level;
};

typedef aud_error_t (*sdp_line_parser) (sdp_read_context* context, const sdp_line* line);

enum : uint32_t
{
    SDP_ROW_REQUIRED = 0x2,
    SDP_ROW_REPEATS = 0x4,
    SDP_ROW_OPENS_SECTION = 0x8,
    SDP_ROW_IN_SECTION = 0x10,
};

struct sdp_type_handler_map
{
    char type;
    const char* name;
    sdp_line_parser parser;
    uint32_t flags;
};

extern const sdp_type_handler_map k_sdp_type_handler_map[21];
extern const sdp_type_handler_map k_sdp_type_handler_null;

aud_error_t sdp_descriptor_read (sdp_descriptor* descriptor, char* text, uint64_t length);
void sdp_parse_init (sdp_parse* reader, char* text, uint64_t length);
/** 0 a line was read, 1 end of text, 4 a malformed line. */
aud_error_t sdp_parse_next_line (sdp_parse* reader, sdp_line* line);
aud_error_t tokenise_line (sdp_tokens* tokens, const sdp_line* line, const char* prefix, uint64_t expected);
aud_error_t tokenise_term (sdp_tokens* tokens, const char* text, char separator);

aud_error_t sdp_type_origin_session_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_connection_info_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_session_name_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_session_infor_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_session_timing_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_media_title_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_media_infor_parser (sdp_read_context* context, const sdp_line* line);
aud_error_t sdp_type_attribute_parser (sdp_read_context* context, const sdp_line* line);

/** A text (its own copy, exactly the given length) with the descriptor read from it. */
struct sdp_parsed_buffer
{
    char* text;
    uint32_t length;
    sdp_descriptor descriptor;
};

aud_error_t sdp_parsed_buffer__new (const char* text, uint32_t length, sdp_parsed_buffer** out);
void sdp_parsed_buffer__delete (sdp_parsed_buffer* buffer);
const sdp_descriptor* sdp_parsed_buffer__get (const sdp_parsed_buffer* buffer);
/** 0 when both texts have the same length and bytes. */
int sdp_parsed_buffer__compare (const sdp_parsed_buffer* a, const sdp_parsed_buffer* b);

// SAP

enum : uint32_t
{
    SAP_MESSAGE_ANNOUNCEMENT = 0,
    SAP_MESSAGE_DELETION = 1,
};

struct sap_header
{
    uint32_t message_type;
    uint16_t hash;
    uint8_t origin[4];
};

/** Checks the datagram (version 1, not encrypted or compressed, a hash and source, the payload
    type "application/sdp") and hands back where its SDP text lies; INVALIDDATA otherwise. */
aud_error_t parse_sap_header (const uint8_t* datagram, size_t length, sap_header* header, const uint8_t** sdp, size_t* sdp_length);
