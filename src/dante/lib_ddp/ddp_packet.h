#pragma once

// DDP packets: an 8-byte header with an area of header extensions, then messages with a
// sub-head, a fixed payload and a heap. Big-endian; every block starts on a 4-byte boundary.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

enum : uint8_t
{
    DDP_DIRECTION_UNSET = 0,
    DDP_DIRECTION_REQUEST = 2,
    DDP_DIRECTION_RESPONSE = 3,
};

enum : uint16_t
{
    DDP_PACKET_HEADER_SIZE = 8,
    DDP_MESSAGE_HEAD_SIZE = 8,
    DDP_REQUEST_SUBHEAD_SIZE = 4,
    DDP_PACKET_TAG = 0x1000,
};

struct ddp_packet_write_info
{
    uint8_t* buffer;
    uint16_t capacity;
    uint16_t length;
};

struct ddp_packet_read_info
{
    uint16_t length;
    const uint8_t* buffer;
    uint16_t tag;
};

struct ddp_message_write_info
{
    ddp_packet_write_info* packet;
    uint8_t* head;
    uint8_t* subhead;
    uint8_t* payload;
};

struct ddp_message_read_info
{
    const ddp_packet_read_info* packet;
    uint16_t offset;
    uint16_t size;
    uint16_t opcode;
    uint16_t subhead_size;
    uint16_t payload_size;
    uint16_t heap_size;
    const uint8_t* start;
    const uint8_t* subhead;
    const uint8_t* payload;
};

struct ddp_header_extension_read_info
{
    const ddp_packet_read_info* packet;
    uint16_t first_offset;
    uint16_t header_size;
    uint16_t offset;
    const uint8_t* extension;
    uint8_t length;
    uint8_t type;
};

aud_error_t ddp_packet_init_read (ddp_packet_read_info* packet, const void* bytes, uint16_t length);
aud_error_t ddp_packet_init_read_from_write (ddp_packet_read_info* packet, const ddp_packet_write_info* written);
aud_error_t ddp_packet_read_message (const ddp_packet_read_info* packet, ddp_message_read_info* message, uint16_t offset);
aud_error_t ddp_packet_next_message_offset (const ddp_packet_read_info* packet, uint16_t* next, uint16_t current);
aud_error_t ddp_packet_init_read_first_message (ddp_packet_read_info* packet, ddp_message_read_info* message, const void* bytes, uint16_t length);
const uint8_t* ddp_heap_resolve_sized (const ddp_message_read_info* message, uint16_t offset, uint16_t size);
const char* ddp_heap_read_string (const ddp_message_read_info* message, uint16_t offset);

/** The message's request identifier and status (request and response sub-head). */
uint16_t ddp_message_request_id (const ddp_message_read_info* message);
uint16_t ddp_message_status (const ddp_message_read_info* message);
uint8_t ddp_packet_direction (const ddp_packet_read_info* packet);

aud_error_t ddp_packet_init_write (ddp_packet_write_info* packet, void* buffer, uint16_t capacity);
aud_error_t ddp_packet_init_write_with_extension (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t extension_size);
uint8_t* ddp_packet_write_grow_packet (ddp_packet_write_info* packet, uint16_t size);
bool ddp_packet_write_apply_direction (ddp_packet_write_info* packet, uint8_t direction);
aud_error_t ddp_packet_allocate_request_head (ddp_packet_write_info* packet, ddp_message_write_info* message, uint16_t opcode, uint16_t request_id);
aud_error_t ddp_packet_allocate_response_head (ddp_packet_write_info* packet, ddp_message_write_info* message, uint16_t opcode, uint16_t request_id);
aud_error_t ddp_message_allocate_payload (ddp_message_write_info* message, uint16_t size);
/** Heap blocks: the out offset receives the block's offset from the message start as stored in
    network order, ready for a payload field. */
uint8_t* ddp_message_allocate_on_heap_no_zero (ddp_message_write_info* message, uint16_t* offset, uint16_t size);
uint8_t* ddp_message_allocate_data (ddp_message_write_info* message, uint16_t* offset, uint16_t length, const void* data);
uint8_t* ddp_message_allocate_string (ddp_message_write_info* message, uint16_t* offset, const char* text);
aud_error_t ddp_packet_insert_hdr_extension (uint8_t* packet, uint8_t type, uint8_t length, uint8_t** out);

aud_error_t ddp_packet_header_extension_read_first (const ddp_packet_read_info* packet, ddp_header_extension_read_info* walk);
aud_error_t ddp_packet_header_extension_read_next (ddp_header_extension_read_info* walk);
