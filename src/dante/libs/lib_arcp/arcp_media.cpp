/*
 * Decodes the media forms of channels, flows and display groups, and builds the request that
 * labels media channels. An element is found through the offset table, then read field by field
 * according to the length in its first byte. Flows are chains of segments: the collecting
 * functions name each segment by its position, and the AES67, key group and audio readers work
 * from that collection rather than walking the chain again. Offsets stay in stored byte order
 * until a resolver takes them, while numbers are converted when read.
 */
#include "dante/libs/lib_arcp/arcp_internal.h"

#include <cstring>

namespace
{
    // Sizes both the transmit reader's array and the limit passed with it. That reader uses
    // indexes 0 to 4, so the value must not fall below five.
    constexpr unsigned kMaxFlowSegments = 12;

    // Gives 0 for a null segment or a field past its end, which lets callers read optional fields
    // without checking first.
    uint16_t seg_u16 (const uint8_t* segment, uint32_t offset)
    {
        return arcp__segment_has (segment, offset, 2) ? dt_read_u16 (segment + offset) : 0;
    }

    // For offsets only: the bytes are left as stored because the resolvers take them that way.
    uint16_t seg_raw16 (const uint8_t* segment, uint32_t offset)
    {
        return arcp__segment_has (segment, offset, 2) ? dt_read_raw16 (segment + offset) : 0;
    }
}

// The body holds a count at byte 17 and two-byte offsets from byte 18, so index 3 reads its offset
// at byte 24. Null is returned for an index past the count or an element that is too short.
const uint8_t* arcp_resource_at_index (const dgcp_msg* message, unsigned index)
{
    // The bounds test has to come first, since the count is itself read from the message.
    if (! arcp__fits (message, message->bytes + 16, 2) || index >= message->bytes[17])
        return nullptr;

    const uint8_t* entry = message->bytes + 18 + 2 * index;

    if (! arcp__fits (message, entry, 2))
        return nullptr;

    const uint8_t* element = dgcp_extensible_data_resolve (message, dt_read_raw16 (entry), DGCP_HEADER_SIZE, 2, 8);

    if (element == nullptr)
        return nullptr;

    // Channels and flows need 24 bytes; display groups (media type 0) need 8.
    const uint16_t media_type = arcp__segment_has (element, 6, 2) ? dt_read_u16 (element + 6) : 0;
    // A 10-word element is 20 bytes long: with media type 0 it is accepted, with any other type it
    // is refused.
    return 2u * element[0] >= 24 || media_type == 0 ? element : nullptr;
}

// The element must not be null, because its length byte is read directly. Clearing the output
// first gives every absent field its 0 or null.
void arcp_resource_element_read (const uint8_t* element, const dgcp_msg* message, arcp_resource_element* out)
{
    *out = {};
    out->id = seg_u16 (element, 2);
    out->media_type = seg_u16 (element, 6);
    out->media_id = seg_u16 (element, 8);
    out->flags = arcp__segment_has (element, 12, 4) ? dt_read_u32 (element + 12) : 0;
    out->name = dgcp_get_string (message, seg_raw16 (element, 20), DGCP_HEADER_SIZE, 0, nullptr);
    out->format_offset = seg_raw16 (element, 22);
    out->flow_value = arcp__segment_has (element, 24, 4) ? dt_read_u32 (element + 24) : 0;
    const uint8_t words = element[0];

    // Each limit is the word count at which the field is complete: a 16-bit field at byte 28 ends
    // at byte 30, hence 15 words. With 16 words the label is read but the second status is not.
    if (words >= 15) out->media_status[0] = seg_u16 (element, 28);
    if (words >= 16) out->label = dgcp_get_string (message, seg_raw16 (element, 30), DGCP_HEADER_SIZE, 0, nullptr);
    if (words >= 17) out->media_status[1] = seg_u16 (element, 32);
    // This byte is read without a helper, so the word test is all that keeps it inside the
    // element.
    if (words >= 18) out->encryption = element[34] == 1 || element[34] == 2 ? element[34] : 0;
    if (words >= 19) out->display_group = seg_u16 (element, 36);
    if (words >= 20) out->video_formats_offset = seg_raw16 (element, 38);
}

void arcp_resource_label_init (dgcp_msg_buf* buffer, uint16_t device_version)
{
    // The header goes in before the array is set up. The entry size of 6 must match the three
    // 16-bit fields written by arcp_resource_label_alloc_entry.
    arcp_msg_head_init_vers (&buffer->message, device_version, 0, ARCP_OP_TX_LABEL_MEDIA_SET);
    dgcp_static_array_msg_init (buffer, 1, 6);
}

uint8_t* arcp_resource_label_alloc_entry (dgcp_msg_buf* buffer, uint16_t channel_id, uint16_t media_type, const char* label)
{
    uint8_t* element = dgcp_static_array_msg_alloc_entry (buffer);

    if (element == nullptr)
        return nullptr;

    dt_write_u16 (element, channel_id);
    dt_write_u16 (element + 2, media_type);
    // Offset 0 stands for no label and remains when the caller passes null.
    dt_write_raw16 (element + 4, 0);

    if (label != nullptr)
    {
        const uint16_t offset = dgcp_store_string (buffer, label);

        if (offset == 0)
        {
            // The entry was counted when it was allocated, so it is taken back; otherwise the
            // request would carry a channel with an empty label offset.
            dgcp_static_array_msg_decrement (buffer);
            return nullptr;
        }

        dt_write_raw16 (element + 4, offset);
    }

    return element;
}

unsigned arcp_get_media_format (const dgcp_msg* message, uint16_t offset, const uint8_t** segments, unsigned n)
{
    const uint8_t* first = dgcp_extensible_data_resolve (message, offset, DGCP_HEADER_SIZE, 1, 2);
    return first != nullptr ? dgcp_extensible_data_get_segments (first, segments, n) : 0;
}

aud_error_t arcp_extract_video_format (const uint8_t* const* segments, unsigned n, dante_video_format* out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Marking the output invalid before any data is examined means that a short chain cannot leave
    // old values behind.
    dante_video_format_init_invalid (out);

    if (n < 2)
        return AUD_ERR_INVALIDDATA;

    // Six words make 12 bytes, just enough for the two 32-bit values at bytes 4 and 8.
    if (segments[1][0] >= 6)
    {
        out->values[0] = dt_read_u32 (segments[1] + 4);
        out->values[1] = dt_read_u32 (segments[1] + 8);
    }

    return AUD_SUCCESS;
}

aud_error_t arcp_get_video_format (const dgcp_msg* message, uint16_t offset, dante_video_format* out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const uint8_t* segments[2] = {};
    const unsigned n = arcp_get_media_format (message, offset, segments, 2);
    return arcp_extract_video_format (segments, n, out);
}

aud_error_t arcp_get_ancil_format (const dgcp_msg* message, uint16_t offset, dante_ancillary_format* out)
{
    const uint8_t* rate = dgcp_offset_resolve (message, offset, DGCP_HEADER_SIZE, 2, 4);

    // A null output also reports not found here, unlike the video reader, which reports an invalid
    // parameter.
    if (rate == nullptr || out == nullptr)
        return AUD_ERR_NOTFOUND;

    out->sample_rate = dt_read_u32 (rate);
    return AUD_SUCCESS;
}

aud_error_t arcp_rx_media_flow_get_data (const uint8_t* first, const uint8_t** out)
{
    return dgcp_extensible_data_get_segments (first, out, 3) == 0 ? AUD_ERR_INVALIDDATA : AUD_SUCCESS;
}

aud_error_t arcp_rx_flow_audio_get_data (const uint8_t* first, const uint8_t** out)
{
    return arcp_rx_media_flow_get_data (first, out);
}

// Position decides meaning: element, status, addresses, slots, then audio. A shorter chain is
// accepted and its missing parts stay null; only an empty one is an error.
aud_error_t arcp_util_get_tx_media_flow_segments (const uint8_t* first, arcp_media_flow_segments* out)
{
    if (first == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = {};
    const uint8_t* segments[kMaxFlowSegments] = {};
    const unsigned n = dgcp_extensible_data_get_segments (first, segments, kMaxFlowSegments);

    if (n == 0)
        return AUD_ERR_INVALIDDATA;

    out->media_type = seg_u16 (segments[0], 6);
    out->element = segments[0];
    out->status = n > 1 ? segments[1] : nullptr;
    out->addresses = n > 2 ? segments[2] : nullptr;
    out->slots = n > 3 ? segments[3] : nullptr;
    // A fifth segment is taken as audio only when the element's media type says so.
    out->audio = out->media_type == DANTE_MEDIA_TYPE_AUDIO && n > 4 ? segments[4] : nullptr;
    return AUD_SUCCESS;
}

// Stops after three segments, so code shared with the transmit side must expect null slots and
// audio.
aud_error_t arcp_util_get_rx_media_flow_segments (const uint8_t* first, arcp_media_flow_segments* out)
{
    if (first == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = {};
    const uint8_t* segments[3] = {};
    const unsigned n = dgcp_extensible_data_get_segments (first, segments, 3);

    if (n == 0)
        return AUD_ERR_INVALIDDATA;

    out->media_type = seg_u16 (segments[0], 6);
    out->element = segments[0];
    out->status = n > 1 ? segments[1] : nullptr;
    out->addresses = n > 2 ? segments[2] : nullptr;
    return AUD_SUCCESS;
}

const uint8_t* arcp_addr_data_get_addr (const uint8_t* segment, const dgcp_msg* message, unsigned index)
{
    if (segment == nullptr || ! arcp__segment_has (segment, 2, 1))
        return nullptr;

    const unsigned count = segment[2] < 2 ? segment[2] : 2;

    // The offsets start at byte 4, two bytes each. Index 1 reads bytes 6 and 7, which needs a
    // segment of at least four words.
    if (index >= count || ! arcp__segment_has (segment, 4 + 2 * index, 2))
        return nullptr;

    return arcp_sockaddr_resolve (message, dt_read_raw16 (segment + 4 + 2 * index), DGCP_HEADER_SIZE);
}

uint16_t arcp_util_tx_media_flow__fpp (const arcp_media_flow_segments* collected)
{
    return collected->audio != nullptr ? seg_u16 (collected->audio, 2) : 0;
}

int arcp_util_tx_media_flow__aes67 (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_aes67_info* out)
{
    const uint8_t* status = collected->status;

    // Six words cover both the kind at byte 8 and the offset at byte 10. The offset is followed
    // only when the kind is 3.
    if (status == nullptr || status[0] < 6 || seg_u16 (status, 8) != 3)
        return 0;

    return arcp_aes67_flow_info_read (message, seg_raw16 (status, 10), out);
}

int arcp_flow_key_group_read (const dgcp_msg* message, const uint8_t* segment, arcp_key_group* out)
{
    if (segment == nullptr || segment[0] < 2 || ! arcp__segment_has (segment, 2, 2))
        return 0;

    const uint8_t* record = dgcp_extensible_data_resolve (message, dt_read_raw16 (segment + 2), DGCP_HEADER_SIZE, 2, 8);

    // Four words cover the id, the name offset and the value offset at bytes 2, 4 and 6.
    if (record == nullptr || record[0] < 4)
        return 0;

    // The group is built locally and copied out at the end, so a failure halfway leaves the
    // caller's data alone.
    arcp_key_group group {};
    group.id = dt_read_u16 (record + 2);
    uint16_t length = 0;
    const char* name = dgcp_offset_resolve_str_len (message, dt_read_raw16 (record + 4), DGCP_HEADER_SIZE, &length);

    if (name == nullptr)
        return 0;

    // At most 31 of the 32 bytes are copied, and the zeroed last byte ends the string; a 40-byte
    // name loses its final nine.
    std::memcpy (group.name, name, length < 31 ? length : 31);
    const uint16_t value_offset = dt_read_raw16 (record + 6);

    // A zero offset is accepted and the group still counts as read, but a non-zero offset that
    // does not resolve rejects the whole group.
    if (value_offset != 0)
    {
        const uint8_t* value = dgcp_offset_resolve (message, value_offset, DGCP_HEADER_SIZE, 2, 16);

        if (value == nullptr)
            return 0;

        std::memcpy (group.value, value, 16);
    }

    if (out != nullptr)
        *out = group;

    return 1;
}

namespace
{
    /** The key group of a media flow, from the offset its status segment holds when long enough. */
    int status_key_group (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_key_group* out, uint8_t min_words, uint32_t field)
    {
        const uint8_t* status = collected->status;

        // The minimum must cover the field: 9 words are 18 bytes for the offset at 16, and 11
        // words are 22 bytes for the offset at 20. Change the two together.
        if (status == nullptr || status[0] < min_words)
            return 0;

        const uint8_t* segment = dgcp_extensible_data_resolve (message, seg_raw16 (status, field), DGCP_HEADER_SIZE, 1, 4);
        return arcp_flow_key_group_read (message, segment, out);
    }
}

int arcp_util_tx_media_flow__key_group (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_key_group* out)
{
    return status_key_group (collected, message, out, 9, 16);
}

int arcp_util_rx_media_flow__key_group (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_key_group* out)
{
    return status_key_group (collected, message, out, 11, 20);
}
