/*
 * Builds the basic ARC requests (rename, query ranges, properties) and reads node, names and
 * property replies, channel formats and socket addresses. Every request header passes through one
 * function that limits the version, and the range functions then append entries to a body that
 * must have been initialised. Reply readers check the message's version and size before touching a
 * field, so older or shorter replies give 0 or null. Formats and addresses are checked once by
 * their resolve functions, and the small accessors depend on that check.
 */
#include "dante/libs/lib_arcp/arcp_internal.h"

#include <cstring>

// Sent in exactly this order. A set top bit, as in 0x8204, means that the reply carries an offset
// to the value, while 0x0201 carries the value itself.
const uint16_t k_arcp_properties_query_keys[18] = {
    0x0201, 0x8204, 0x8205, 0x0210, 0x0211, 0x8218, 0x8219, 0x8301, 0x8302, 0x8306, 0x0310, 0x0311, 0x0303, 0x8021, 0x00F0, 0x8060, 0x0022, 0x0063,
};

bool arcp_status_is_success (uint16_t status)
{
    // Bits 12 to 14 are ignored, so 0x4001 succeeds just as 0x0001 does.
    return (status & 0x0FFF) == ARCP_STATUS_SUCCESS || (status & 0x8000) != 0;
}

bool arcp_status_is_more (uint16_t status)
{
    return (status & 0x0FFF) == ARCP_STATUS_MORE;
}

void arcp_msg_head_init_vers (dgcp_msg* message, uint16_t device_version, uint16_t seqnum, uint16_t opcode)
{
    // A device at 0x2703 is addressed with 0x2703, while one at 0x2900 is addressed with 0x2809.
    dgcp_init (message, arcp_request_version (device_version), seqnum, opcode);
}

int arcp_is_valid_label (const char* text)
{
    if (text == nullptr || text[0] == 0)
        return 0;

    size_t length = 0;

    for (; text[length] != 0; ++length)
        if (text[length] == '.' || text[length] == '=' || text[length] == '@' || length >= 32)
            return 0;

    return 1;
}

namespace
{
    // For fields that only exist from a given version on. In an older reply the same bytes may be
    // missing or hold something else, so they are not read at all.
    uint16_t gated (const dgcp_msg* message, uint16_t version, uint32_t offset)
    {
        return dgcp_version (message) >= version ? arcp__u16_at (message, offset) : 0;
    }
}

// These first five fields are read whatever the version; only the message size limits them.
uint16_t arcp_node_query_flags (const dgcp_msg* message) { return arcp__u16_at (message, 10); }
uint16_t arcp_node_query_tx_channels (const dgcp_msg* message) { return arcp__u16_at (message, 12); }
uint16_t arcp_node_query_rx_channels (const dgcp_msg* message) { return arcp__u16_at (message, 14); }
uint16_t arcp_node_query_tx_slots (const dgcp_msg* message) { return arcp__u16_at (message, 18); }
uint16_t arcp_node_query_rx_slots (const dgcp_msg* message) { return arcp__u16_at (message, 20); }
uint16_t arcp_node_query_tx_max_bund (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_6_0, 22); }
uint16_t arcp_node_query_rx_max_bund (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_6_0, 24); }
uint16_t arcp_node_query_tx_max_aliases (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_6_0, 26); }
uint16_t arcp_node_query_intfs (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_6_0, 30); }
uint16_t arcp_node_query_per_rxflow_error_flags (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_7_17, 36); }
uint16_t arcp_node_query_per_rxflow_error_fields (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_7_17, 38); }
uint16_t arcp_node_query_max_display_group_id (const dgcp_msg* message) { return gated (message, ARCP_VERSION_2_8_7, 46); }

uint32_t arcp_node_query_status (const dgcp_msg* message)
{
    // This repeats the version and size tests because the shared helper reads only 16 bits.
    if (dgcp_version (message) < ARCP_VERSION_2_7_3 || ! arcp__fits (message, message->bytes + 32, 4))
        return 0;

    return dt_read_u32 (message->bytes + 32);
}

const uint8_t* arcp_node_query_media_resources (const dgcp_msg* message)
{
    if (dgcp_version (message) < ARCP_VERSION_2_8_2 || ! arcp__fits (message, message->bytes + 44, 2))
        return nullptr;

    return dgcp_extensible_data_resolve (message, dt_read_raw16 (message->bytes + 44), DGCP_HEADER_SIZE, 1, 32);
}

// The two sets are interleaved: the first has its fields at 4, 8, 12 and so on, the second two
// bytes after each. Fields past the segment's end give 0.
uint16_t arcp_resource_counts_read (const uint8_t* segment, const uint8_t** next, arcp_resource_counts* first, arcp_resource_counts* second)
{
    if (segment == nullptr)
        return 0;

    // Set before the type is examined, so a caller can step past a segment of type 0. A null
    // segment leaves it untouched.
    if (next != nullptr)
        *next = dgcp_extensible_data_next_segment (segment);

    // Every field read lies within a segment the chain check accepted (at least 32 bytes for
    // the first; later ones are read only as far as their own length reaches).
    auto field = [segment] (uint32_t offset) -> uint16_t { return arcp__segment_has (segment, offset, 2) ? dt_read_u16 (segment + offset) : 0; };
    const uint16_t type = field (2);

    if (type == 0)
        return 0;

    // Twenty words are 40 bytes, which is where the field at 38 ends. A segment of 18 words does
    // contain the field at 34, yet it is still reported as 0.
    const bool long_form = segment[0] >= 20;

    if (first != nullptr)
    {
        // The order here is the order callers index by: fields 4, 8, 16 and 24 come first, then
        // 12, 20 and 28 from index 5. Indexes 4 and 8 have no source in this set.
        const uint16_t values[9] = { field (4), field (8), field (16), field (24), 0, field (12), field (20), field (28), 0 };
        std::memcpy (first->values, values, sizeof (values));
    }

    if (second != nullptr)
    {
        const uint16_t values[9] = { field (6), field (10), field (18), field (26), long_form ? field (34) : (uint16_t) 0,
                                     field (14), field (22), field (30), long_form ? field (38) : (uint16_t) 0 };
        std::memcpy (second->values, values, sizeof (values));
    }

    return type;
}

int arcp_node_relabel_req_init (dgcp_msg_buf* buffer, uint16_t device_version, const char* name)
{
    const char* text = name != nullptr ? name : "";
    const size_t length = std::strlen (text);

    // With its terminator the name takes at most 32 bytes. Testing before the header is written
    // leaves the buffer untouched on refusal.
    if (length > 31)
        return 0;

    arcp_msg_head_init_vers (&buffer->message, device_version, 0, ARCP_OP_DEVICE_RENAME);

    // The body is sized before the copy, so a buffer that is too small is found before anything is
    // written. The extra byte is the terminator.
    if (dgcp_set_data_size (buffer, (uint16_t) (length + 1)) == 0)
        return 0;

    std::memcpy (buffer->message.bytes + DGCP_HEADER_SIZE, text, length + 1);
    return 1;
}

aud_error_t arcp_names_read (const dgcp_msg* message, arcp_names* names)
{
    // The output is cleared first, so after an error its version fields are 0 rather than left
    // over.
    std::memset (names, 0, sizeof (*names));
    // From 2.8.9 on, the reply states at byte 10 the lowest offset its records may have. Older
    // replies, and those storing 0, use 20.
    uint16_t lower = dgcp_version (message) >= ARCP_VERSION_2_8_9 ? arcp__u16_at (message, 10) : 0;

    if (lower == 0)
        lower = 20;

    // The record's offset occupies bytes 12 and 13, so it belongs to the fixed part only if that
    // part reaches 14. The versions offset at byte 14 needs 16 for the same reason.
    const uint8_t* record = lower >= 14 && arcp__fits (message, message->bytes + 12, 2)
                          ? dgcp_offset_resolve (message, dt_read_raw16 (message->bytes + 12), lower, 1, 16) : nullptr;

    if (record != nullptr)
    {
        names->device_name = dgcp_offset_resolve_str_len (message, dt_read_raw16 (record + 2), 28, nullptr);
        names->default_name = dgcp_offset_resolve_str_len (message, dt_read_raw16 (record + 4), 28, nullptr);
        names->advertised_name = dgcp_offset_resolve_str_len (message, dt_read_raw16 (record + 6), 28, nullptr);
    }

    // Only the device name is required. This test must precede the fallbacks below, which copy it.
    if (record == nullptr || names->device_name == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (names->default_name == nullptr)
        names->default_name = names->device_name;

    if (names->advertised_name == nullptr)
        names->advertised_name = names->device_name;

    // The versions are optional: if they cannot be resolved, the names are still returned with
    // success and has_versions stays 0.
    if (lower >= 16 && arcp__fits (message, message->bytes + 14, 2))
    {
        if (const uint8_t* versions = dgcp_offset_resolve (message, dt_read_raw16 (message->bytes + 14), lower, 1, 16))
        {
            names->has_versions = 1;
            names->router_major = versions[4];
            names->router_minor = versions[5];
            names->router_patch = versions[6];
            names->arc_version = dt_read_u16 (versions + 8);
        }
    }

    return AUD_SUCCESS;
}

const char* arcp_names_legacy_device_name (const dgcp_msg* message)
{
    const uint16_t size = dgcp_size (message);

    // The body must hold at least one byte, and a stated size above the capacity is refused
    // because the search below would run past the array.
    if (size <= DGCP_HEADER_SIZE || size > DGCP_DEFAULT_CAPACITY)
        return nullptr;

    const uint8_t* text = message->bytes + DGCP_HEADER_SIZE;
    return std::memchr (text, 0, (size_t) (size - DGCP_HEADER_SIZE)) != nullptr ? reinterpret_cast<const char*> (text) : nullptr;
}

void arcp_query_range_init (dgcp_msg_buf* buffer)
{
    dgcp_array_msg_init (buffer);
}

// Entries are four bytes, first then last. Both being 0 is refused because such a pair names no
// id.
int arcp_query_range_add_range (dgcp_msg_buf* buffer, uint16_t first, uint16_t last)
{
    if (first == 0 && last == 0)
        return 0;

    uint8_t* entry = dgcp_array_msg_alloc_entry (buffer, 4);

    if (entry == nullptr)
        return 0;

    dt_write_u16 (entry, first);
    dt_write_u16 (entry + 2, last);
    return 1;
}

// A lone id is stored as (0, id). Adding 3, 4, 5 and 7 gives (0, 3), then (3, 4), then (3, 5), and
// finally a second entry (0, 7). Only the last entry is compared, so repeated or descending ids
// each take a new one.
int arcp_query_range_add_id (dgcp_msg_buf* buffer, uint16_t id)
{
    if (id == 0)
        return 0;

    const uint8_t count = dgcp_array_msg_count (&buffer->message);

    if (count > 0)
    {
        uint8_t* last_entry = dgcp_array_msg_entry_at_index_mutable (buffer, count - 1u, 4);
        const uint16_t first = dt_read_u16 (last_entry);
        const uint16_t last = dt_read_u16 (last_entry + 2);

        // An entry whose last is 0 is not extended, otherwise id 1 would seem to follow it. After
        // 0xFFFF the sum wraps to 0, which no id reaching this point equals.
        if (last != 0 && (uint16_t) (last + 1) == id)
        {
            // A lone id has 0 as its first, so its own value becomes the start of the new range.
            dt_write_u16 (last_entry, first != 0 ? first : last);
            dt_write_u16 (last_entry + 2, id);
            return 1;
        }
    }

    return arcp_query_range_add_range (buffer, 0, id);
}

uint8_t arcp_query_range_count (const dgcp_msg* message)
{
    return dgcp_array_msg_count (message);
}

const uint8_t* arcp_query_range_at_index (const dgcp_msg* message, unsigned index)
{
    return dgcp_array_msg_entry_at_index (message, index, 4);
}

void arcp_media_query_range_init (dgcp_msg_buf* buffer)
{
    // This clears bytes 10 to 17, including the entry count at 17 that
    // arcp_media_query_range_add_range reads and raises.
    std::memset (buffer->message.bytes + DGCP_HEADER_SIZE, 0, 8);
    dgcp_set_data_size (buffer, 18);
}

int arcp_media_query_range_add_range (dgcp_msg_buf* buffer, uint16_t media_type, uint16_t first, uint16_t last)
{
    if (first == 0 && last == 0)
        return 0;

    uint8_t* bytes = buffer->message.bytes;
    const uint8_t count = bytes[17];
    // Entries begin at byte 18, six bytes each, so with two present the third goes to byte 30.
    const uint32_t place = 18u + 6u * count;

    // The one-byte count is tested before the message grows, so a full list does not gain six
    // unused bytes. The growth in turn precedes the writes it makes room for.
    if (count == 0xFF || dgcp_increment_size (buffer, 6) == 0)
        return 0;

    dt_write_u16 (bytes + place, media_type);
    dt_write_u16 (bytes + place + 2, first);
    dt_write_u16 (bytes + place + 4, last);
    bytes[17] = (uint8_t) (count + 1);
    return 1;
}

void arcp_properties_query_init (dgcp_msg_buf* buffer, uint16_t device_version)
{
    // The header comes first, then the empty array, then the keys, since each key is added to that
    // array.
    arcp_msg_head_init_vers (&buffer->message, device_version, 0, ARCP_OP_PROPERTIES_QUERY);
    dgcp_array_msg_init (buffer);

    for (uint16_t key : k_arcp_properties_query_keys)
        dgcp_props_query_alloc (buffer, key);
}

bool arcp_property_read_u32 (const dgcp_msg* message, uint16_t key, uint32_t* value)
{
    const uint8_t* entry = dgcp_props_by_key (message, key);

    if (entry == nullptr)
        return false;

    // Without the top bit the entry itself holds the value. The output is written only when true
    // is returned, so callers may preset a default.
    if ((key & 0x8000) == 0)
    {
        *value = dgcp_prop_valint (entry);
        return true;
    }

    const uint8_t* stored = dgcp_array_msg_buffer_get_data (message, dgcp_prop_offset (entry), 4, 2, 4);

    if (stored == nullptr)
        return false;

    *value = dt_read_u32 (stored);
    return true;
}

const char* arcp_property_read_string (const dgcp_msg* message, uint16_t key)
{
    const uint8_t* entry = dgcp_props_by_key (message, key);

    if (entry == nullptr)
        return nullptr;

    uint16_t room = 0;
    // The text must start after the property entries, hence their total size as the lower bound.
    // The call also gives the room left, which limits the search for the terminator.
    const uint8_t* text = dgcp_offset_resolve_sized (message, dgcp_prop_offset (entry), dgcp_array_msg_size (message, 4), 0, 0, 16, &room);

    if (text == nullptr || std::memchr (text, 0, room) == nullptr)
        return nullptr;

    return reinterpret_cast<const char*> (text);
}

// A format has its rate at byte 0, the extension's position at byte 4, the number of encodings at
// byte 5 and the encodings from byte 6. Everything the accessors may read is checked here.
const uint8_t* arcp_channel_format_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower)
{
    uint16_t room = 0;
    const uint8_t* format = dgcp_offset_resolve_sized (message, offset, lower, 0, 2, 8, &room);

    if (format == nullptr)
        return nullptr;

    // The listed encodings and the extension's three words must lie inside the message too.
    const uint32_t encodings_end = 6u + 2u * format[5];
    // Byte 4 counts words beyond byte 8. With 4 stored, the three extension words lie at 16, 18
    // and 20 and end at 22, which is 14 + 2 * 4. A stored 0 means no extension.
    const uint32_t extension_end = format[4] != 0 ? 14u + 2u * format[4] : 0;

    if (encodings_end > room || extension_end > room)
        return nullptr;

    return format;
}

uint32_t arcp_channel_format_rate (const uint8_t* format) { return dt_read_u32 (format); }
uint16_t arcp_channel_format_encoding (const uint8_t* format) { return dt_read_u16 (format + 6); }
uint8_t arcp_channel_format_encoding_count (const uint8_t* format) { return format[5]; }
uint16_t arcp_channel_format_encoding_at_index (const uint8_t* format, unsigned index) { return dt_read_u16 (format + 6 + 2 * index); }

uint16_t arcp_channel_format_native_encoding (const uint8_t* format)
{
    // The test for 0 is needed because without an extension the computed position would fall among
    // the encodings or beyond the format.
    return format[4] != 0 ? dt_read_u16 (format + 8 + 2 * format[4]) : 0;
}

uint16_t arcp_channel_format_pcm_native (const uint8_t* format)
{
    return format[4] != 0 ? dt_read_u16 (format + 10 + 2 * format[4]) : 0;
}

uint16_t arcp_channel_format_pcm_map (const uint8_t* format)
{
    return format[4] != 0 ? dt_read_u16 (format + 12 + 2 * format[4]) : 0;
}

// Byte 1 is the address family: 2 for IPv4, 6 for IPv6. Both keep the port at byte 2, returned
// without conversion; other families give 0.
uint16_t arcp_sockaddr_port_raw (const uint8_t* address)
{
    return address[1] == 2 || address[1] == 6 ? dt_read_raw16 (address + 2) : 0;
}

uint32_t arcp_sockaddr_inaddr_raw (const uint8_t* address)
{
    // The bytes are loaded without swapping, so the result stays in network order. All ones mark
    // an address that is not IPv4, because 0 is a possible stored address.
    return address[1] == 2 ? dt_read_host<uint32_t> (address + 4) : 0xFFFFFFFFu;
}

bool arcp_sockaddr_is_zero_addr (const uint8_t* address)
{
    static const uint8_t zero[16] = {};

    // Compares 4 bytes for IPv4 and 16 for IPv6. An unknown family is reported as not zero.
    if (address[1] == 2)
        return std::memcmp (address + 4, zero, 4) == 0;

    return address[1] == 6 && std::memcmp (address + 4, zero, 16) == 0;
}

const uint8_t* arcp_sockaddr_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower)
{
    uint16_t room = 0;
    const uint8_t* address = dgcp_offset_resolve_sized (message, offset, lower, 0, 2, 8, &room);

    // Eight bytes are enough for IPv4, but an IPv6 address starts at byte 4 and takes 16, so it
    // needs 20. This lets the zero test compare all 16 bytes without a check of its own.
    if (address == nullptr || (address[1] == 6 && room < 20))
        return nullptr;

    return address;
}
