#include "dante/libs/lib_dgcp/dgcp.h"
#include "dante/libs/lib_dante/byte_order.h"
#include "dante/libs/lib_dante/dt_log.h"

#include <cstring>

namespace
{
    uint64_t capacity_of (dgcp_msg_buf* buffer)
    {
        if (buffer->capacity == 0)
            buffer->capacity = DGCP_DEFAULT_CAPACITY;

        return buffer->capacity < DGCP_DEFAULT_CAPACITY ? buffer->capacity : DGCP_DEFAULT_CAPACITY;
    }

    uint8_t* at (dgcp_msg* message, uint32_t offset) { return message->bytes + offset; }

    constexpr uint16_t kArrayEntries = 12;
    constexpr uint16_t kStaticEntries = 20;
}

void dgcp_init (dgcp_msg* message, uint16_t version, uint16_t seqnum, uint16_t opcode)
{
    dt_write_u16 (message->bytes, version);
    dt_write_u16 (message->bytes + 2, DGCP_HEADER_SIZE);
    dt_write_u16 (message->bytes + 4, seqnum);
    dt_write_u16 (message->bytes + 6, opcode);
    dt_write_u16 (message->bytes + 8, 0);
}

uint16_t dgcp_version (const dgcp_msg* message) { return dt_read_u16 (message->bytes); }
uint16_t dgcp_size (const dgcp_msg* message) { return dt_read_u16 (message->bytes + 2); }
uint16_t dgcp_seqnum (const dgcp_msg* message) { return dt_read_u16 (message->bytes + 4); }
uint16_t dgcp_opcode (const dgcp_msg* message) { return dt_read_u16 (message->bytes + 6); }
uint16_t dgcp_status (const dgcp_msg* message) { return dt_read_u16 (message->bytes + 8); }
void dgcp_set_size (dgcp_msg* message, uint16_t size) { dt_write_u16 (message->bytes + 2, size); }
void dgcp_set_seqnum (dgcp_msg* message, uint16_t seqnum) { dt_write_u16 (message->bytes + 4, seqnum); }

aud_error_t dgcp_msg_validate_received (const dgcp_msg* message, size_t received)
{
    if (message == nullptr || received < DGCP_HEADER_SIZE)
        return AUD_ERR_INVALIDDATA;

    const uint16_t size = dgcp_size (message);

    if (size < DGCP_HEADER_SIZE || size > received || size > DGCP_DEFAULT_CAPACITY)
        return AUD_ERR_INVALIDDATA;

    return AUD_SUCCESS;
}

uint16_t dgcp_set_msg_size (dgcp_msg_buf* buffer, uint16_t size)
{
    if (size == 0)
        size = DGCP_HEADER_SIZE;

    if (size > capacity_of (buffer))
        return 0;

    dgcp_set_size (&buffer->message, size);
    return size;
}

uint16_t dgcp_set_data_size (dgcp_msg_buf* buffer, uint16_t body_size)
{
    const uint32_t size = (uint32_t) DGCP_HEADER_SIZE + body_size;
    return size > capacity_of (buffer) ? 0 : dgcp_set_msg_size (buffer, (uint16_t) size);
}

uint16_t dgcp_increment_size (dgcp_msg_buf* buffer, uint16_t n)
{
    const uint32_t size = (uint32_t) dgcp_size (&buffer->message) + n;
    return size > capacity_of (buffer) ? 0 : dgcp_set_msg_size (buffer, (uint16_t) size);
}

uint16_t dgcp_offset_allocate (dgcp_msg_buf* buffer, uint16_t length, unsigned shift, uint8_t** out)
{
    if (length == 0)
        return 0;

    const uint64_t capacity = capacity_of (buffer);
    const uint32_t mask = (1u << shift) - 1;
    const uint32_t padded = (dgcp_size (&buffer->message) + mask) & ~mask;

    if (padded > capacity)
        return 0;

    dgcp_set_size (&buffer->message, (uint16_t) padded);

    if (padded + length > capacity)
        return 0;

    dgcp_set_size (&buffer->message, (uint16_t) (padded + length));

    if (out != nullptr)
        *out = at (&buffer->message, padded);

    return dt_to_network16 ((uint16_t) padded);
}

uint16_t dgcp_offset_allocate_data (dgcp_msg_buf* buffer, uint16_t length, unsigned shift, const void* source)
{
    uint8_t* block = nullptr;
    const uint16_t offset = dgcp_offset_allocate (buffer, length, shift, &block);

    if (offset != 0 && source != nullptr)
        std::memcpy (block, source, length);

    return offset;
}

uint16_t dgcp_store_string (dgcp_msg_buf* buffer, const char* text)
{
    if (text == nullptr)
        return 0;

    const size_t length = std::strlen (text) + 1;
    return length > 0xFFFF ? 0 : dgcp_offset_allocate_data (buffer, (uint16_t) length, 0, text);
}

uint16_t dgcp_offset_allocate_string (dgcp_msg_buf* buffer, const char* text)
{
    return text == nullptr || text[0] == 0 ? 0 : dgcp_store_string (buffer, text);
}

const uint8_t* dgcp_offset_resolve_sized (const dgcp_msg* message, uint16_t offset, uint16_t lower, uint16_t upper, unsigned shift,
                                          uint16_t minimum, uint16_t* available)
{
    if (offset == 0)
        return nullptr;

    const uint16_t low = lower < DGCP_HEADER_SIZE ? DGCP_HEADER_SIZE : lower;
    uint16_t high = dgcp_size (message);

    if (high > DGCP_DEFAULT_CAPACITY)
        high = DGCP_DEFAULT_CAPACITY;

    if (upper != 0)
    {
        if (low >= upper)
        {
            dt_log (DT_LOG_NOTICE, "%s: upper bound %u < lower bound %u", "dgcp_offset_resolve_sized", (unsigned) upper, (unsigned) low);
            return nullptr;
        }

        if (upper < high)
            high = upper;
    }

    const uint16_t position = dt_from_network16 (offset);

    if (position < low || position >= high)
    {
        dt_log (DT_LOG_NOTICE, "%s: offset %u not in range %u .. %u", "dgcp_offset_resolve_sized", (unsigned) position, (unsigned) low, (unsigned) high);
        return nullptr;
    }

    const uint16_t room = (uint16_t) (high - position);

    if (room < minimum)
    {
        dt_log (DT_LOG_NOTICE, "%s: max size %u < min size %u", "dgcp_offset_resolve_sized", (unsigned) room, (unsigned) minimum);
        return nullptr;
    }

    if ((position & ((1u << shift) - 1)) != 0)
    {
        dt_log (DT_LOG_NOTICE, "%s: offset %u mismatched alignment %u (%x)", "dgcp_offset_resolve_sized", (unsigned) position, shift, (1u << shift) - 1);
        return nullptr;
    }

    if (available != nullptr)
        *available = room;

    return message->bytes + position;
}

const uint8_t* dgcp_offset_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower, unsigned shift, uint16_t minimum)
{
    return dgcp_offset_resolve_sized (message, offset, lower, 0, shift, minimum, nullptr);
}

const char* dgcp_get_string (const dgcp_msg* message, uint16_t offset, uint16_t lower, uint16_t upper, uint16_t* length)
{
    uint16_t room = 0;
    const uint8_t* text = dgcp_offset_resolve_sized (message, offset, lower, upper, 0, 1, &room);

    if (text == nullptr)
        return nullptr;

    const void* end = std::memchr (text, 0, room);

    if (end == nullptr)
        return nullptr;

    if (length != nullptr)
        *length = (uint16_t) (static_cast<const uint8_t*> (end) - text);

    return reinterpret_cast<const char*> (text);
}

const char* dgcp_offset_resolve_str_len (const dgcp_msg* message, uint16_t offset, uint16_t lower, uint16_t* length)
{
    if (offset == 0)
        return nullptr;

    const uint16_t low = lower < DGCP_HEADER_SIZE ? DGCP_HEADER_SIZE : lower;
    const uint16_t high = dgcp_size (message) < DGCP_DEFAULT_CAPACITY ? dgcp_size (message) : DGCP_DEFAULT_CAPACITY;
    const uint16_t position = dt_from_network16 (offset);

    if (position < low || position >= high)
    {
        dt_log (DT_LOG_NOTICE, "%s: offset %u not in range %u .. %u", "dgcp_offset_resolve_str_len", (unsigned) position, (unsigned) low, (unsigned) high);
        return nullptr;
    }

    const uint8_t* text = message->bytes + position;
    const void* end = std::memchr (text, 0, (size_t) (high - position));

    if (end == nullptr)
    {
        dt_log (DT_LOG_NOTICE, "%s: string offset %u does not terminate within packet len %u", "dgcp_offset_resolve_str_len", (unsigned) position,
                (unsigned) (high - position));
        return nullptr;
    }

    if (length != nullptr)
        *length = (uint16_t) (static_cast<const uint8_t*> (end) - text);

    return reinterpret_cast<const char*> (text);
}

const uint8_t* dgcp_offset_array_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower)
{
    uint16_t room = 0;
    const uint8_t* array = dgcp_offset_resolve_sized (message, offset, lower, 0, 1, 2, &room);

    if (array == nullptr || 2u * array[1] > (uint32_t) room - 2)
        return nullptr;

    return array;
}

int dgcp_packet_validate_ptr (const dgcp_msg* message, const void* pointer)
{
    const auto* p = static_cast<const uint8_t*> (pointer);

    if (p < message->bytes)
        return -1;

    return p - message->bytes > dgcp_size (message) ? 1 : 0;
}

void dgcp_array_msg_init (dgcp_msg_buf* buffer)
{
    buffer->message.bytes[10] = 0;
    buffer->message.bytes[11] = 0;
    dgcp_set_data_size (buffer, 2);
}

uint8_t* dgcp_array_msg_alloc_entry (dgcp_msg_buf* buffer, uint16_t entry_size)
{
    dgcp_msg* message = &buffer->message;
    const uint8_t count = message->bytes[11];
    const uint32_t place = kArrayEntries + (uint32_t) count * entry_size;

    if (count == 0xFF || dgcp_increment_size (buffer, entry_size) == 0)
        return nullptr;

    uint8_t* entry = at (message, place);
    std::memset (entry, 0, entry_size);
    message->bytes[11] = (uint8_t) (count + 1);
    return entry;
}

uint16_t dgcp_array_msg_buffer_init (dgcp_msg_buf* buffer, uint8_t reserved, uint16_t entry_size)
{
    const uint32_t body = 2u + (uint32_t) reserved * entry_size;

    if (body + DGCP_HEADER_SIZE > capacity_of (buffer))
        return 0;

    buffer->message.bytes[10] = reserved;
    buffer->message.bytes[11] = 0;
    return dgcp_set_data_size (buffer, (uint16_t) body);
}

uint8_t* dgcp_array_msg_buffer_alloc_entry (dgcp_msg_buf* buffer, uint16_t entry_size)
{
    dgcp_msg* message = &buffer->message;
    const uint8_t count = message->bytes[11];

    if (count >= message->bytes[10])
        return nullptr;

    uint8_t* entry = at (message, kArrayEntries + (uint32_t) count * entry_size);
    std::memset (entry, 0, entry_size);
    message->bytes[11] = (uint8_t) (count + 1);
    return entry;
}

uint8_t dgcp_array_msg_count (const dgcp_msg* message)
{
    return dgcp_size (message) >= kArrayEntries ? message->bytes[11] : 0;
}

uint16_t dgcp_array_msg_size (const dgcp_msg* message, uint16_t entry_size)
{
    return (uint16_t) (kArrayEntries + dgcp_array_msg_count (message) * entry_size);
}

const uint8_t* dgcp_array_msg_entry_at_index (const dgcp_msg* message, unsigned index, uint16_t entry_size)
{
    const uint32_t end = kArrayEntries + (index + 1) * (uint32_t) entry_size;

    // Entries must lie inside the message as well as below the count.
    if (index >= dgcp_array_msg_count (message) || end > dgcp_size (message))
        return nullptr;

    return message->bytes + kArrayEntries + index * entry_size;
}

uint8_t* dgcp_array_msg_entry_at_index_mutable (dgcp_msg_buf* buffer, unsigned index, uint16_t entry_size)
{
    return const_cast<uint8_t*> (dgcp_array_msg_entry_at_index (&buffer->message, index, entry_size));
}

const uint8_t* dgcp_array_msg_buffer_get_data (const dgcp_msg* message, uint16_t offset, uint16_t entry_size, unsigned shift, uint16_t minimum)
{
    return dgcp_offset_resolve (message, offset, dgcp_array_msg_size (message, entry_size), shift, minimum);
}

const char* dgcp_array_msg_buffer_get_string (const dgcp_msg* message, uint16_t offset, uint16_t entry_size)
{
    return dgcp_get_string (message, offset, dgcp_array_msg_size (message, entry_size), 0, nullptr);
}

const uint8_t* dgcp_array_msg_offset_at_index (const dgcp_msg* message, unsigned index, uint16_t minimum)
{
    const uint8_t* entry = dgcp_array_msg_entry_at_index (message, index, 2);

    if (entry == nullptr)
        return nullptr;

    return dgcp_offset_resolve (message, dt_read_raw16 (entry), dgcp_array_msg_size (message, 2), 2, minimum);
}

uint16_t dgcp_prop_key (const uint8_t* entry) { return dt_read_u16 (entry); }
uint16_t dgcp_prop_valint (const uint8_t* entry) { return dt_read_u16 (entry + 2); }
uint16_t dgcp_prop_offset (const uint8_t* entry) { return dt_read_raw16 (entry + 2); }

const uint8_t* dgcp_props_by_key (const dgcp_msg* message, uint16_t key)
{
    for (unsigned i = 0; i < dgcp_array_msg_count (message); ++i)
    {
        const uint8_t* entry = dgcp_array_msg_entry_at_index (message, i, 4);

        if (entry != nullptr && dgcp_prop_key (entry) == key)
            return entry;
    }

    return nullptr;
}

uint8_t* dgcp_props_alloc (dgcp_msg_buf* buffer, uint16_t key, uint16_t raw_value)
{
    uint8_t* entry = dgcp_array_msg_buffer_alloc_entry (buffer, 4);

    if (entry != nullptr)
    {
        dt_write_u16 (entry, key);
        dt_write_raw16 (entry + 2, raw_value);
    }

    return entry;
}

uint8_t* dgcp_props_query_alloc (dgcp_msg_buf* buffer, uint16_t key)
{
    uint8_t* entry = dgcp_array_msg_alloc_entry (buffer, 2);

    if (entry != nullptr)
        dt_write_u16 (entry, key);

    return entry;
}

uint16_t dgcp_static_array_msg_init (dgcp_msg_buf* buffer, uint8_t capacity, uint8_t element_size)
{
    if (buffer == nullptr)
        return 0;

    const uint32_t room = (uint32_t) capacity * element_size;

    if (room > DGCP_DEFAULT_CAPACITY)
        return 0;

    const uint32_t size = capacity == 0 ? kStaticEntries : (kStaticEntries + room + 1) & ~1u;

    if (size > capacity_of (buffer))
        return 0;

    uint8_t* bytes = buffer->message.bytes;
    bytes[10] = 0;
    bytes[11] = 0;
    bytes[16] = element_size;
    bytes[18] = capacity;
    bytes[19] = 0;
    return dgcp_set_msg_size (buffer, (uint16_t) size);
}

uint8_t* dgcp_static_array_msg_alloc_entry (dgcp_msg_buf* buffer)
{
    uint8_t* bytes = buffer->message.bytes;

    if (bytes[19] >= bytes[18])
        return nullptr;

    uint8_t* element = bytes + kStaticEntries + (uint32_t) bytes[19] * bytes[16];
    bytes[19]++;
    return element;
}

void dgcp_static_array_msg_decrement (dgcp_msg_buf* buffer)
{
    if (buffer->message.bytes[19] > 0)
        buffer->message.bytes[19]--;
}

const uint8_t* dgcp_extensible_data_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower, unsigned shift, uint16_t minimum)
{
    const uint8_t* segment = dgcp_offset_resolve (message, offset, lower, shift, 2);

    if (segment == nullptr || 2u * segment[0] < minimum)
        return nullptr;

    // Both the chain and the first segment itself must end inside the message: readers take a
    // segment's fields by its own length.
    const uint32_t chain = 2u * (segment[1] != 0 ? segment[1] : segment[0]);
    const uint32_t extent = chain > 2u * segment[0] ? chain : 2u * segment[0];
    return dgcp_packet_validate_ptr (message, segment + extent) == 0 ? segment : nullptr;
}

const uint8_t* dgcp_offset_array_resolve_extensible_element (const dgcp_msg* message, const uint8_t* array, unsigned index, unsigned shift, uint16_t minimum)
{
    if (array == nullptr || index >= array[1])
        return nullptr;

    const uint16_t offset = dt_read_raw16 (array + 2 + 2 * index);
    return offset == 0 ? nullptr : dgcp_extensible_data_resolve (message, offset, DGCP_HEADER_SIZE, shift, minimum);
}

const uint8_t* dgcp_extensible_data_next_segment (const uint8_t* segment)
{
    if (segment == nullptr)
        return nullptr;

    const uint8_t words = segment[0];
    const uint8_t total = segment[1];

    if (words == 0 || words >= total)
        return nullptr;

    const uint8_t* next = segment + 2u * words;

    if (next[0] == 0 || words + next[0] > total)
        return nullptr;

    if (next[1] != 0 && (words + next[1] > total || next[0] > next[1]))
        return nullptr;

    return next;
}

unsigned dgcp_extensible_data_get_segments (const uint8_t* segment, const uint8_t** out, unsigned n)
{
    unsigned stored = 0;

    for (; segment != nullptr && stored < n; segment = dgcp_extensible_data_next_segment (segment))
        out[stored++] = segment;

    return stored;
}

aud_error_t dgcp_extensible_data__get_seg_info (const uint8_t* segment, dgcp_extensible_seg_info* info)
{
    if (segment == nullptr || info == nullptr || segment[0] < 2)
        return AUD_ERR_INVALIDDATA;

    info->size = (uint16_t) (2u * segment[0]);
    info->type = dt_read_u16 (segment + 2);
    return AUD_SUCCESS;
}
