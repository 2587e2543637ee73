#include "dante/libs/lib_arcp/arcp_internal.h"
#include "dante/dante_common/dante_types.h"

#include <cstring>
#include <initializer_list>

namespace
{
    constexpr uint16_t kRxChannelEntry = 20;
    constexpr uint16_t kSubscriptionEntry = 20;
    constexpr uint16_t kRelabelEntry = 4;

    /** Word i after the fixed 18 bytes of a 2.0.4 receive flow record, when inside the message. */
    bool rx_record_word (const uint8_t* record, const dgcp_msg* message, uint32_t word, uint16_t* raw)
    {
        const uint8_t* field = record + 18 + 2 * word;

        if (! arcp__fits (message, field, 2))
            return false;

        *raw = dt_read_raw16 (field);
        return true;
    }
}

const uint8_t* arcp_rx_channels_at_index (const dgcp_msg* message, unsigned index)
{
    return dgcp_array_msg_entry_at_index (message, index, kRxChannelEntry);
}

int arcp_rx_bundles_get_at_index (const dgcp_msg* message, unsigned index, arcp_rx_flow* out)
{
    *out = { nullptr, ARCP_RX_FLOW_NONE };
    const uint8_t* record = dgcp_array_msg_offset_at_index (message, index, 20);

    if (record == nullptr)
        return ARCP_RX_FLOW_NONE;

    out->record = record;
    out->form = (dt_read_u16 (record + 2) & 0x4000) != 0 ? ARCP_RX_FLOW_280 : ARCP_RX_FLOW_204;
    return out->form;
}

const uint8_t* arcp_204_rx_bundle_addr (const uint8_t* record, const dgcp_msg* message, unsigned index)
{
    uint16_t raw = 0;

    if (index >= dt_read_u16 (record + 12) || ! rx_record_word (record, message, index, &raw))
        return nullptr;

    return arcp_sockaddr_resolve (message, raw, DGCP_HEADER_SIZE);
}

const uint8_t* arcp_204_rx_bundle_chan_map (const uint8_t* record, const dgcp_msg* message, unsigned index)
{
    uint16_t raw = 0;

    if (index >= dt_read_u16 (record + 14) || ! rx_record_word (record, message, dt_read_u16 (record + 12) + index, &raw))
        return nullptr;

    return dgcp_offset_resolve (message, raw, DGCP_HEADER_SIZE, 1, dt_read_u16 (record + 16));
}

const uint8_t* arcp_rx_bundle_status (const uint8_t* record, const dgcp_msg* message)
{
    uint16_t raw = 0;
    const uint32_t word = (uint32_t) dt_read_u16 (record + 12) + dt_read_u16 (record + 14);

    if (dgcp_version (message) < ARCP_VERSION_2_6_0 || ! rx_record_word (record, message, word, &raw))
        return nullptr;

    const uint8_t* status = dgcp_offset_resolve (message, raw, DGCP_HEADER_SIZE, 2, 12);
    return status != nullptr && arcp__fits (message, status, 2u * status[4]) ? status : nullptr;
}

int arcp_rx_bundle_status_aes67 (const uint8_t* status, const dgcp_msg* message, arcp_aes67_info* out)
{
    if (status == nullptr || status[4] < 8 || dt_read_u16 (status + 12) != 3)
        return 0;

    return arcp__fits (message, status + 14, 2) ? arcp_aes67_flow_info_read (message, dt_read_raw16 (status + 14), out) : 0;
}

int arcp_rx_channel_map_has_chan (const uint8_t* bitmap, uint16_t channel)
{
    if (channel == 0)
        return 0;

    const uint16_t word = dt_read_u16 (bitmap + 2 * ((channel - 1) / 16));
    return (word >> ((channel - 1) % 16)) & 1;
}

const uint8_t* arcp_280_rx_bundle_addr (const uint8_t* record, const dgcp_msg* message, unsigned index)
{
    const uint16_t count = dt_read_u16 (record + 12);

    if (index >= count || index >= 2 || ! arcp__fits (message, record + 18 + 2 * index, 2))
        return nullptr;

    return arcp_sockaddr_resolve (message, dt_read_raw16 (record + 18 + 2 * index), DGCP_HEADER_SIZE);
}

int arcp_280_rx_bundle_aes67 (const uint8_t* record, const dgcp_msg* message, arcp_aes67_info* out)
{
    if (! arcp__fits (message, record, 32) || dt_read_u16 (record + 28) != 3)
        return 0;

    return arcp_aes67_flow_info_read (message, dt_read_raw16 (record + 30), out);
}

const uint8_t* arcp_280_rx_bundle_channel_map (const uint8_t* record, const dgcp_msg* message)
{
    if (! arcp__fits (message, record, 40))
        return nullptr;

    return arcp_280_rx_first_channel_map (record + 36, message);
}

const uint8_t* arcp_280_rx_first_channel_map (const uint8_t* holder, const dgcp_msg* message)
{
    if (! arcp__fits (message, holder, 4))
        return nullptr;

    return dgcp_offset_resolve (message, dt_read_raw16 (holder + 2), DGCP_HEADER_SIZE, 1, 8);
}

const uint8_t* arcp_280_rx_next_channel_map (const uint8_t* map, const dgcp_msg* message)
{
    if (map == nullptr || (dt_read_u16 (map) == 0 && dt_read_u16 (map + 2) == 0))
        return nullptr;

    const uint8_t* next = dgcp_offset_resolve (message, dt_read_raw16 (map + 4), DGCP_HEADER_SIZE, 1, 8);

    // A list that points back at itself or earlier would never end.
    return next != nullptr && next > map ? next : nullptr;
}

aud_error_t arcp_280_rx_bundle_check_channel_maps (const uint8_t* record, const dgcp_msg* message)
{
    for (const uint8_t* map = arcp_280_rx_bundle_channel_map (record, message); map != nullptr; map = arcp_280_rx_next_channel_map (map, message))
    {
        const uint16_t count = dt_read_u16 (map + 2);

        if ((count & 1) != 0 || ! arcp__fits (message, map + 6, count))
            return AUD_ERR_INVALIDDATA;
    }

    return AUD_SUCCESS;
}

void arcp_rx_subscribe_init (dgcp_msg_buf* buffer, uint16_t device_version)
{
    arcp_msg_head_init_vers (&buffer->message, device_version, 0, ARCP_OP_RX_CHANNEL_SUBSCRIBE);
    dgcp_array_msg_buffer_init (buffer, 1, kSubscriptionEntry);
    std::memset (buffer->message.bytes + 12, 0, kSubscriptionEntry);
}

uint16_t arcp_204_rx_sub_req_find_name (dgcp_msg_buf* buffer, const char* name, bool store)
{
    const dgcp_msg* message = &buffer->message;

    for (unsigned i = 0; i < dgcp_array_msg_count (message); ++i)
    {
        const uint8_t* entry = dgcp_array_msg_entry_at_index (message, i, kSubscriptionEntry);

        for (uint32_t field : { 2u, 4u })
        {
            const uint16_t offset = entry != nullptr ? dt_read_raw16 (entry + field) : 0;
            const char* stored = offset != 0 ? dgcp_get_string (message, offset, DGCP_HEADER_SIZE, 0, nullptr) : nullptr;

            if (stored != nullptr && dante_name_equals (stored, name))
                return offset;
        }
    }

    return store ? dgcp_store_string (buffer, name) : 0;
}

uint8_t* arcp_204_rx_sub_req_alloc_str (dgcp_msg_buf* buffer, uint16_t channel_id, const char* channel_name, const char* device_name)
{
    if ((channel_name != nullptr) != (device_name != nullptr))
        return nullptr;

    // Names are looked up before the entry is taken, so the new entry does not match itself.
    uint16_t channel_offset = 0, device_offset = 0;

    if (channel_name != nullptr)
    {
        channel_offset = arcp_204_rx_sub_req_find_name (buffer, channel_name, true);
        device_offset = channel_offset != 0 ? arcp_204_rx_sub_req_find_name (buffer, device_name, true) : 0;

        if (channel_offset == 0 || device_offset == 0)
            return nullptr;
    }

    uint8_t* entry = dgcp_array_msg_buffer_alloc_entry (buffer, kSubscriptionEntry);

    if (entry == nullptr)
        return nullptr;

    dt_write_u16 (entry, channel_id);
    dt_write_raw16 (entry + 2, channel_offset);
    dt_write_raw16 (entry + 4, device_offset);
    return entry;
}

void arcp_rx_relabel_init (dgcp_msg_buf* buffer, uint16_t device_version)
{
    arcp_msg_head_init_vers (&buffer->message, device_version, 0, ARCP_OP_RX_CHANNEL_RENAME);
    dgcp_array_msg_buffer_init (buffer, 1, kRelabelEntry);
}

uint8_t* arcp_204_rx_relabel_alloc_with_label (dgcp_msg_buf* buffer, uint16_t channel_id, const char* name)
{
    if (channel_id == 0)
        return nullptr;

    uint8_t* entry = dgcp_array_msg_buffer_alloc_entry (buffer, kRelabelEntry);

    if (entry == nullptr)
        return nullptr;

    dt_write_u16 (entry, channel_id);

    if (name != nullptr)
    {
        const uint16_t offset = dgcp_store_string (buffer, name);

        if (offset == 0)
            return nullptr;

        dt_write_raw16 (entry + 2, offset);
    }

    return entry;
}

void arcp_rx_port_range_read (const dgcp_msg* message, uint16_t* first, uint16_t* second)
{
    const bool unsupported = ((dgcp_status (message) >> 4) & 0xFF) == 0x03;
    *first = unsupported ? 0 : arcp__u16_at (message, 14);
    *second = unsupported ? 0 : arcp__u16_at (message, 16);
}

const uint8_t* arcp_rx_template_next_flow (const dgcp_msg* message, const uint8_t* previous)
{
    const uint8_t* holder = previous != nullptr ? previous + 4 : message->bytes + 12;

    if (! arcp__fits (message, holder, 2))
        return nullptr;

    const uint8_t* next = dgcp_offset_resolve (message, dt_read_raw16 (holder), DGCP_HEADER_SIZE, 2, 44);
    return next != nullptr && (previous == nullptr || next > previous) ? next : nullptr;
}

aud_error_t arcp_rx_template_read_flow (const dgcp_msg* message, const uint8_t* flow, arcp_rx_template_flow_info* info, unsigned address_limit)
{
    if (flow == nullptr || info == nullptr || ! arcp__fits (message, flow, 44))
        return AUD_ERR_INVALIDDATA;

    *info = {};
    info->flow_id = dt_read_u16 (flow + 2);
    info->value8 = dt_read_u32 (flow + 8);
    info->value12 = dt_read_u32 (flow + 12);
    const uint32_t name_fields[] = { 16, 20, 18 };

    for (int i = 0; i < 3; ++i)
    {
        uint16_t length = 0;
        const char* name = dgcp_offset_resolve_str_len (message, dt_read_raw16 (flow + name_fields[i]), DGCP_HEADER_SIZE, &length);
        info->names[i] = name != nullptr && length < 32 ? name : nullptr;
    }

    std::memcpy (info->format, flow + 24, 8);
    info->value32 = dt_read_u32 (flow + 32);
    info->value36 = dt_read_u16 (flow + 36);
    info->value38 = dt_read_u16 (flow + 38);
    info->value41 = flow[41];
    const uint16_t list_offset = dt_read_raw16 (flow + 42);

    if (list_offset == 0)
        return AUD_SUCCESS;

    uint16_t room = 0;
    const uint8_t* list = dgcp_offset_resolve_sized (message, list_offset, DGCP_HEADER_SIZE, 0, 0, 2, &room);

    if (list == nullptr)
        return AUD_ERR_INVALIDDATA;

    const unsigned limit = address_limit < ARCP_TEMPLATE_MAX_ADDRESSES ? address_limit : ARCP_TEMPLATE_MAX_ADDRESSES;

    for (unsigned i = 0; i < list[1] && info->address_count < limit; ++i)
    {
        if (2u + 4u * (i + 1) > room)
            return AUD_ERR_INVALIDDATA;

        const uint8_t* entry = list + 2 + 4 * i;
        const uint8_t* address = arcp_sockaddr_resolve (message, dt_read_raw16 (entry + 2), DGCP_HEADER_SIZE);

        if (address == nullptr || address[1] != 2)
            continue;

        arcp_rx_template_address& out = info->addresses[info->address_count++];
        out.interface_value = entry[0];
        out.address = arcp_sockaddr_inaddr_raw (address);
        out.port = arcp_sockaddr_port_raw (address);
    }

    return AUD_SUCCESS;
}

const uint8_t* arcp_rx_template_next_chans (const dgcp_msg* message, const uint8_t* previous)
{
    const uint8_t* holder = previous != nullptr ? previous + 2 : message->bytes + 14;

    if (! arcp__fits (message, holder, 2))
        return nullptr;

    const uint8_t* next = dgcp_offset_resolve (message, dt_read_raw16 (holder), DGCP_HEADER_SIZE, 1, 8);
    return next != nullptr && (previous == nullptr || next > previous) ? next : nullptr;
}

aud_error_t arcp_rx_template_read_chans (const dgcp_msg* message, const uint8_t* list, arcp_rx_template_channels* channels)
{
    channels->count = 0;

    if (list == nullptr || ! arcp__fits (message, list, 8))
        return AUD_SUCCESS;

    channels->flow_id = dt_read_u16 (list);
    const uint16_t count = dt_read_u16 (list + 4);

    for (unsigned i = 0; i < count && channels->count < channels->capacity; ++i)
    {
        const uint8_t* entry = list + 8 + 8 * i;

        if (! arcp__fits (message, entry, 8))
            break;

        arcp_rx_template_channel& out = channels->channels[channels->count++];
        out.channel_id = dt_read_u16 (entry);
        out.value = entry[3];
        out.second_id = dt_read_u16 (entry + 4);
        uint16_t length = 0;
        const char* name = dgcp_offset_resolve_str_len (message, dt_read_raw16 (entry + 6), DGCP_HEADER_SIZE, &length);
        out.name = name != nullptr && length < 32 ? name : nullptr;
    }

    return AUD_SUCCESS;
}
