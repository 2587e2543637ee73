#include "dante/libs/lib_arcp/arcp_internal.h"

#include <cstring>

namespace
{
    constexpr uint16_t kTxChannelEntry = 8;
    constexpr uint16_t kTxAliasEntry = 6;

    /** The u16 words of a transmit flow record (2.0.4 form) after its fixed 16 bytes. */
    bool tx_record_word (const uint8_t* record, const dgcp_msg* message, uint32_t word, uint16_t* value)
    {
        const uint8_t* field = record + 16 + 2 * word;

        if (! arcp__fits (message, field, 2))
            return false;

        *value = dt_read_raw16 (field);
        return true;
    }
}

const uint8_t* arcp_204_tx_channels_at_index (const dgcp_msg* message, unsigned index)
{
    return dgcp_array_msg_entry_at_index (message, index, kTxChannelEntry);
}

uint16_t arcp_204_tx_channel_id (const uint8_t* entry) { return dt_read_u16 (entry); }
uint16_t arcp_204_tx_channel_flags (const uint8_t* entry) { return dt_read_u16 (entry + 2); }

const uint8_t* arcp_204_tx_channel_format (const uint8_t* entry, const dgcp_msg* message)
{
    return arcp_channel_format_resolve (message, dt_read_raw16 (entry + 4), dgcp_array_msg_size (message, kTxChannelEntry));
}

const char* arcp_204_tx_channel_label (const uint8_t* entry, const dgcp_msg* message)
{
    return dgcp_array_msg_buffer_get_string (message, dt_read_raw16 (entry + 6), kTxChannelEntry);
}

const uint8_t* arcp_tx_aliases_at_index (const dgcp_msg* message, unsigned index)
{
    return dgcp_array_msg_entry_at_index (message, index, kTxAliasEntry);
}

uint16_t arcp_tx_alias_id (const uint8_t* entry) { return dt_read_u16 (entry); }
uint16_t arcp_tx_alias_channel_id (const uint8_t* entry) { return dt_read_u16 (entry + 2); }

const char* arcp_tx_alias_label (const uint8_t* entry, const dgcp_msg* message)
{
    return dgcp_array_msg_buffer_get_string (message, dt_read_raw16 (entry + 4), kTxAliasEntry);
}

void arcp_tx_alias_set_init (dgcp_msg_buf* buffer, uint16_t device_version)
{
    arcp_msg_head_init_vers (&buffer->message, device_version, 0, ARCP_OP_TX_LABEL_SET);
    dgcp_array_msg_buffer_init (buffer, 1, kTxAliasEntry);
}

uint8_t* arcp_tx_aliases_alloc_with_label (dgcp_msg_buf* buffer, uint16_t label_id, uint16_t channel_id, const char* text)
{
    uint8_t* entry = dgcp_array_msg_buffer_alloc_entry (buffer, kTxAliasEntry);

    if (entry == nullptr)
        return nullptr;

    dt_write_u16 (entry, label_id);
    dt_write_u16 (entry + 2, channel_id);

    if (channel_id != 0)
    {
        const uint16_t offset = dgcp_offset_allocate_string (buffer, text);

        if (offset == 0)
            return nullptr;

        dt_write_raw16 (entry + 4, offset);
    }

    return entry;
}

const uint8_t* arcp_tx_value_range_at_index (const dgcp_msg* message, unsigned index)
{
    return dgcp_array_msg_entry_at_index (message, index, 6);
}

const uint8_t* arcp_204_tx_flow_at_index (const dgcp_msg* message, unsigned index)
{
    const uint8_t* record = dgcp_array_msg_offset_at_index (message, index, 16);

    if (record == nullptr)
        return nullptr;

    // The address offsets and slot ids follow the fixed part; all must lie inside the message.
    const uint32_t words = (uint32_t) dt_read_u16 (record + 12) + dt_read_u16 (record + 14);
    return arcp__fits (message, record, 16 + 2 * words) ? record : nullptr;
}

uint8_t* arcp_204_tx_bundles_alloc (dgcp_msg_buf* buffer, uint16_t flow_id, const uint8_t* format, uint16_t address_count, uint16_t slot_count)
{
    uint8_t* entry = dgcp_array_msg_buffer_alloc_entry (buffer, 2);

    if (entry == nullptr)
        return nullptr;

    const uint32_t length = ((uint32_t) address_count + slot_count) * 2 + 18;
    uint8_t* record = nullptr;
    const uint16_t offset = length <= 0xFFFF ? dgcp_offset_allocate (buffer, (uint16_t) length, 2, &record) : 0;

    if (offset == 0)
        return nullptr;

    dt_write_raw16 (entry, offset);
    std::memset (record, 0, length);
    dt_write_u16 (record, flow_id);

    if (address_count != 0 || slot_count != 0)
    {
        dt_write_u16 (record + 12, address_count);
        dt_write_u16 (record + 14, slot_count);

        if (format != nullptr)
            std::memcpy (record + 4, format, 8);
    }

    return record;
}

const uint8_t* arcp_204_tx_bundle_addr (const uint8_t* record, const dgcp_msg* message, unsigned index)
{
    uint16_t offset = 0;

    if (index >= dt_read_u16 (record + 12) || ! tx_record_word (record, message, index, &offset))
        return nullptr;

    return arcp_sockaddr_resolve (message, offset, DGCP_HEADER_SIZE);
}

uint16_t arcp_204_tx_bundle_slot (const uint8_t* record, const dgcp_msg* message, unsigned index)
{
    uint16_t raw = 0;

    if (index >= dt_read_u16 (record + 14) || ! tx_record_word (record, message, dt_read_u16 (record + 12) + index, &raw))
        return 0;

    return dt_from_network16 (raw);
}

const uint8_t* arcp_tx_bundle_status (const uint8_t* record, const dgcp_msg* message)
{
    if (dgcp_version (message) < ARCP_VERSION_2_6_1)
        return nullptr;

    uint16_t offset = 0;
    const uint32_t word = (uint32_t) dt_read_u16 (record + 12) + dt_read_u16 (record + 14);

    if (! tx_record_word (record, message, word, &offset))
        return nullptr;

    const uint8_t* status = dgcp_offset_resolve (message, offset, DGCP_HEADER_SIZE, 2, 2);

    // The status fields are read by its length in words; that length must lie inside.
    return status != nullptr && arcp__fits (message, status, 2u * status[0]) ? status : nullptr;
}

int arcp_tx_bundle_status_aes67 (const uint8_t* status, const dgcp_msg* message, arcp_aes67_info* out)
{
    if (status == nullptr || status[0] < 10 || dt_read_u16 (status + 16) != 3)
        return 0;

    return arcp_aes67_flow_info_read (message, dt_read_raw16 (status + 18), out);
}

int arcp_aes67_flow_info_read (const dgcp_msg* message, uint16_t offset, arcp_aes67_info* out)
{
    const uint8_t* segment = dgcp_extensible_data_resolve (message, offset, DGCP_HEADER_SIZE, 2, 4);

    if (segment == nullptr)
        return 0;

    if (out == nullptr)
        return 1;

    *out = {};
    const uint16_t flags = dt_read_u16 (segment + 2);

    if ((flags & 1) != 0 && arcp__segment_has (segment, 4, 4))
        std::memcpy (out->rtp_address, segment + 4, 4);

    if ((flags & 2) != 0 && arcp__segment_has (segment, 8, 8))
        out->sdp_id_high = dt_read_u64 (segment + 8);

    if ((flags & 4) != 0 && arcp__segment_has (segment, 16, 8))
        out->sdp_id_low = dt_read_u64 (segment + 16);

    if ((flags & 8) != 0 && arcp__segment_has (segment, 24, 4))
        out->media_clock_offset = dt_read_u32 (segment + 24);

    return 1;
}
