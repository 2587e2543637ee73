#pragma once

// DGCP messages (version 1): a 10-byte header, a body shaped by the opcode and a heap at the
// end; 16-bit offsets from the header start refer to data further on. Builders work in a bounded
// buffer; readers never touch a byte at or beyond the size field.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

inline constexpr uint16_t DGCP_HEADER_SIZE = 10;
inline constexpr uint16_t DGCP_DEFAULT_CAPACITY = 1400;

/** A received or built message: the header, then body and heap. */
struct dgcp_msg
{
    uint8_t bytes[DGCP_DEFAULT_CAPACITY];
};

struct dgcp_msg_buf
{
    uint64_t capacity;
    dgcp_msg message;
};

void dgcp_init (dgcp_msg* message, uint16_t version, uint16_t seqnum, uint16_t opcode);
uint16_t dgcp_version (const dgcp_msg* message);
uint16_t dgcp_size (const dgcp_msg* message);
uint16_t dgcp_seqnum (const dgcp_msg* message);
uint16_t dgcp_opcode (const dgcp_msg* message);
uint16_t dgcp_status (const dgcp_msg* message);
void dgcp_set_size (dgcp_msg* message, uint16_t size);
void dgcp_set_seqnum (dgcp_msg* message, uint16_t seqnum);

uint16_t dgcp_set_msg_size (dgcp_msg_buf* buffer, uint16_t size);
uint16_t dgcp_set_data_size (dgcp_msg_buf* buffer, uint16_t body_size);
uint16_t dgcp_increment_size (dgcp_msg_buf* buffer, uint16_t n);

/** Heap blocks; offsets come back as stored in network order, 0 on failure. */
uint16_t dgcp_offset_allocate (dgcp_msg_buf* buffer, uint16_t length, unsigned shift, uint8_t** out);
uint16_t dgcp_offset_allocate_data (dgcp_msg_buf* buffer, uint16_t length, unsigned shift, const void* source);
uint16_t dgcp_store_string (dgcp_msg_buf* buffer, const char* text);
uint16_t dgcp_offset_allocate_string (dgcp_msg_buf* buffer, const char* text);

const uint8_t* dgcp_offset_resolve_sized (const dgcp_msg* message, uint16_t offset, uint16_t lower, uint16_t upper, unsigned shift,
                                          uint16_t minimum, uint16_t* available);
const uint8_t* dgcp_offset_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower, unsigned shift, uint16_t minimum);
const char* dgcp_get_string (const dgcp_msg* message, uint16_t offset, uint16_t lower, uint16_t upper, uint16_t* length);
const char* dgcp_offset_resolve_str_len (const dgcp_msg* message, uint16_t offset, uint16_t lower, uint16_t* length);
const uint8_t* dgcp_offset_array_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower);
int dgcp_packet_validate_ptr (const dgcp_msg* message, const void* pointer);

void dgcp_array_msg_init (dgcp_msg_buf* buffer);
uint8_t* dgcp_array_msg_alloc_entry (dgcp_msg_buf* buffer, uint16_t entry_size);
uint16_t dgcp_array_msg_buffer_init (dgcp_msg_buf* buffer, uint8_t reserved, uint16_t entry_size);
uint8_t* dgcp_array_msg_buffer_alloc_entry (dgcp_msg_buf* buffer, uint16_t entry_size);
uint8_t dgcp_array_msg_count (const dgcp_msg* message);
uint16_t dgcp_array_msg_size (const dgcp_msg* message, uint16_t entry_size);
const uint8_t* dgcp_array_msg_entry_at_index (const dgcp_msg* message, unsigned index, uint16_t entry_size);
uint8_t* dgcp_array_msg_entry_at_index_mutable (dgcp_msg_buf* buffer, unsigned index, uint16_t entry_size);
const uint8_t* dgcp_array_msg_buffer_get_data (const dgcp_msg* message, uint16_t offset, uint16_t entry_size, unsigned shift, uint16_t minimum);
const char* dgcp_array_msg_buffer_get_string (const dgcp_msg* message, uint16_t offset, uint16_t entry_size);
const uint8_t* dgcp_array_msg_offset_at_index (const dgcp_msg* message, unsigned index, uint16_t minimum);

uint16_t dgcp_prop_key (const uint8_t* entry);
uint16_t dgcp_prop_valint (const uint8_t* entry);
uint16_t dgcp_prop_offset (const uint8_t* entry);
const uint8_t* dgcp_props_by_key (const dgcp_msg* message, uint16_t key);
uint8_t* dgcp_props_alloc (dgcp_msg_buf* buffer, uint16_t key, uint16_t raw_value);
uint8_t* dgcp_props_query_alloc (dgcp_msg_buf* buffer, uint16_t key);

uint16_t dgcp_static_array_msg_init (dgcp_msg_buf* buffer, uint8_t capacity, uint8_t element_size);
uint8_t* dgcp_static_array_msg_alloc_entry (dgcp_msg_buf* buffer);
void dgcp_static_array_msg_decrement (dgcp_msg_buf* buffer);

struct dgcp_extensible_seg_info
{
    uint16_t size;
    uint16_t type;
};

const uint8_t* dgcp_extensible_data_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower, unsigned shift, uint16_t minimum);
const uint8_t* dgcp_offset_array_resolve_extensible_element (const dgcp_msg* message, const uint8_t* array, unsigned index, unsigned shift, uint16_t minimum);
const uint8_t* dgcp_extensible_data_next_segment (const uint8_t* segment);
unsigned dgcp_extensible_data_get_segments (const uint8_t* segment, const uint8_t** out, unsigned n);
aud_error_t dgcp_extensible_data__get_seg_info (const uint8_t* segment, dgcp_extensible_seg_info* info);

/** Checks a received datagram before any reader looks at it: INVALIDDATA unless its size field
    is at least the header and at most the bytes received (and the buffer). */
aud_error_t dgcp_msg_validate_received (const dgcp_msg* message, size_t received);
