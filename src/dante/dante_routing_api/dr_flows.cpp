#include "dante/dante_routing_api/dr_routing.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dr_flows_impl
{
    /** Whether n bytes from p lie inside the message. */
    bool fits (const dgcp_msg* message, const uint8_t* p, uint32_t n)
    {
        return p != nullptr && dgcp_packet_validate_ptr (message, p) == 0 && dgcp_packet_validate_ptr (message, p + n) == 0;
    }

    uint16_t u16_at (const dgcp_msg* message, const uint8_t* p) { return fits (message, p, 2) ? dt_read_u16 (p) : 0; }
    uint32_t u32_at (const dgcp_msg* message, const uint8_t* p) { return fits (message, p, 4) ? dt_read_u32 (p) : 0; }
    uint16_t raw_at (const dgcp_msg* message, const uint8_t* p) { return fits (message, p, 2) ? dt_read_raw16 (p) : 0; }

    void fail (dr_device* device, const char* action)
    {
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, action);
    }

    void unlink (dr_handle_entry*& link)
    {
        if (link != nullptr)
            link->reference = nullptr;

        link = nullptr;
    }

    /** The flow class of a flow type; AES67 details read for type 3. */
    uint16_t flow_class_of (uint16_t type, bool has_type, bool aes67_read)
    {
        if (! has_type || type < 2)
            return 1;

        if (type == 4)
            return 5;

        if (type == 3)
            return aes67_read ? 2 : 0;

        return 0;
    }

    void take_aes67 (drm_aes67* out, const arcp_aes67_info& info)
    {
        std::memcpy (out->sdp_id, &info.sdp_id_high, 8);
        std::memcpy (out->sdp_id + 8, &info.sdp_id_low, 8);
        out->media_clock_offset = info.media_clock_offset;
        std::memcpy (&out->transmitter_address, info.rtp_address, 4);
    }

    void take_key_group (drm_key_group* out, const arcp_key_group& group)
    {
        *out = {};
        std::memcpy (out->block, group.name, sizeof (group.name));
        std::memcpy (out->block + 32, group.value, sizeof (group.value));
        out->value = group.id;
    }

    void copy_name (char* field, const char* text)
    {
        std::memset (field, 0, DANTE_NAME_LENGTH);

        if (text != nullptr)
            std::strncpy (field, text, DANTE_NAME_LENGTH - 1);
    }

    void store_address (drm_flow_address* record, const uint8_t* address)
    {
        aud_sockaddr_init_inet (&record->address, arcp_sockaddr_inaddr_raw (address), dt_from_network16 (arcp_sockaddr_port_raw (address)));
    }

    uint16_t receive_channels_of (const dr_device* device, uint32_t media_type)
    {
        return dr_media_device_num_rxchannels (&device->media[media_type - DANTE_MEDIA_TYPE_AUDIO]);
    }

    /** Finds an item in use by the test, or takes the next free one (made with its buffers). */
    template <typename Match>
    aud_error_t take_rx_item (dr_rxflows* flows, Match&& match, uint32_t media_type, uint16_t id, uint16_t media_id, const char* flows_text,
                              const char* flow_text, dr_rxflow** out, bool* added)
    {
        dr_device* device = flows->device;

        for (uint16_t i = 0; i < flows->count; ++i)
        {
            if (match (flows->items[i]))
            {
                *out = flows->items[i];
                *added = false;
                return AUD_SUCCESS;
            }
        }

        aud_error_t result = dr_rxflow_ensure_space (flows);

        if (result != AUD_SUCCESS)
        {
            fail (device, flows_text);
            return result;
        }

        dr_rxflow* item = flows->items[flows->count];

        if (item->buffers_allocated)
        {
            fail (device, flow_text);
            return AUD_ERR_ALREADY;
        }

        const drm_device* model = device->model;
        result = drm_rxflow_buffers_alloc (&item->flow, &item->buffers, drm_rx_max_flow_slots (model->rx, media_type), model->aggregate_limits.interfaces,
                                           receive_channels_of (device, media_type));

        if (result != AUD_SUCCESS)
        {
            fail (device, flow_text);
            return result;
        }

        item->buffers_allocated = 1;
        item->device = device;
        item->link = nullptr;
        item->flow.identity.id = id;
        item->flow.identity.media_id = media_id;
        item->flow.identity.media_type = media_type;
        item->flow.identity.owner = model->rx;
        item->flow.format.media_type = media_type;
        *out = item;
        *added = true;
        return AUD_SUCCESS;
    }

    /** The 2.8.0 chain of channel maps into the slot sets; INVALIDDATA for an odd count. */
    aud_error_t walk_channel_maps (dr_rxflows* flows, drm_rxflow* flow, const uint8_t* map, const dgcp_msg* message, bool aes67)
    {
        dr_device* device = flows->device;

        for (; map != nullptr; map = arcp_280_rx_next_channel_map (map, message))
        {
            const uint16_t first = dt_read_u16 (map);
            uint16_t count = dt_read_u16 (map + 2);

            if (first == 0 && count == 0)
                break;

            if ((count & 1) != 0)
                return AUD_ERR_INVALIDDATA;

            count = count < 2 ? 1 : count;

            if (! fits (message, map + 6, count))
                return AUD_ERR_INVALIDDATA;

            for (uint16_t j = 0; j < count; ++j)
            {
                const uint8_t slot = map[6 + j];

                if (slot == 0 || slot > flow->num_slots || slot > flow->slot_capacity)
                    continue;

                const uint16_t channel = (uint16_t) (first + j);
                drm_idset_add (flow->slot_sets[slot - 1], channel);

                if (aes67)
                    if (dr_rxchannel* rx = dr_device_rxchannel_with_id (device, channel))
                        dr_rxchannel_set_flow_slot_id (rx, slot);
            }
        }

        return AUD_SUCCESS;
    }

    void take_interface_bits (drm_rxflow* flow, uint16_t mask)
    {
        for (uint16_t i = 0; flow->addresses != nullptr && i < flow->num_interfaces; ++i)
            if (flow->addresses[i] != nullptr)
                flow->addresses[i]->status = (mask >> i) & 1;
    }

    void free_rx_items (dr_rxflows* flows)
    {
        // Items were made in blocks: each block's first item knows its size.
        for (uint16_t i = 0; i < flows->capacity; ++i)
        {
            dr_rxflow* item = flows->items[i];

            if (item->buffers_allocated)
                drm_rxflow_buffers_delete (&item->buffers);
        }

        for (uint16_t i = 0; i < flows->capacity;)
        {
            dr_rxflow* block = flows->items[i];
            const uint16_t size = block->block_size != 0 ? block->block_size : 1;
            std::free (block);
            i = (uint16_t) (i + size);
        }

        std::free (flows->items);
        flows->items = nullptr;
        flows->count = 0;
        flows->capacity = 0;
    }

    aud_error_t make_tx_room (dr_txflows* flows)
    {
        if (flows->count < flows->capacity)
            return AUD_SUCCESS;

        const uint16_t capacity = flows->count < 4 ? 8 : (uint16_t) (flows->count * 2);
        auto* grown = static_cast<dr_txflow*> (std::realloc (flows->items, capacity * sizeof (dr_txflow)));

        if (grown == nullptr)
        {
            dr_device_set_state (flows->device, DR_DEVICE_STATE_ERROR, AUD_ERR_NOMEMORY, "AddTxFlow: No Memory");
            return AUD_ERR_NOMEMORY;
        }

        std::memset (grown + flows->capacity, 0, (capacity - flows->capacity) * sizeof (dr_txflow));
        flows->items = grown;
        flows->capacity = capacity;
        return AUD_SUCCESS;
    }

    drm_txflow* model_tx_flow (dr_device* device, uint32_t media_type, uint16_t media_id)
    {
        const drm_resource_handles* block = drm_resource_media__all_handles_for_media (&device->model->tx->flows, media_type);
        return block != nullptr && media_id != 0 && media_id <= block->count ? static_cast<drm_txflow*> (block->handles[media_id - 1]) : nullptr;
    }
}

dr_rxflows* dr_rxflows_new (dr_device* device, dr_handles* handles, uint16_t max_slots)
{
    auto* flows = static_cast<dr_rxflows*> (std::calloc (1, sizeof (dr_rxflows)));

    if (flows != nullptr)
        *flows = { device, handles, 0, 0, nullptr, max_slots };

    return flows;
}

void dr_rxflows_delete (dr_rxflows* flows)
{
    if (flows == nullptr)
        return;

    dr_flows_impl::free_rx_items (flows);
    std::free (flows);
}

void dr_rxflows_clear (dr_rxflows* flows)
{
    if (flows == nullptr)
        return;

    for (uint16_t i = 0; i < flows->count; ++i)
    {
        dr_rxflow* item = flows->items[i];

        if (item->flow.flow_class == 2)
        {
            for (uint16_t s = 0; s < item->flow.num_slots && s < item->flow.slot_capacity; ++s)
            {
                const drm_idset* set = item->flow.slot_sets[s];

                for (uint16_t n = 0; n < set->count; ++n)
                    if (dr_rxchannel* channel = dr_device_rxchannel_with_id (flows->device, drm_idset_get_nth_element (set, n)))
                        dr_rxchannel_set_flowsub_schedule_remove (channel, 1);
            }
        }

        dr_flows_impl::unlink (item->link);
    }

    dr_flows_impl::free_rx_items (flows);
}

aud_error_t dr_rxflow_ensure_space (dr_rxflows* flows)
{
    if (flows->count < flows->capacity)
        return AUD_SUCCESS;

    const uint16_t capacity = flows->count < 2 ? 4 : (uint16_t) (flows->count * 2);
    const uint16_t added = (uint16_t) (capacity - flows->capacity);
    auto** items = static_cast<dr_rxflow**> (std::calloc (capacity, sizeof (dr_rxflow*)));
    auto* block = static_cast<dr_rxflow*> (std::calloc (added, sizeof (dr_rxflow)));

    if (items == nullptr || block == nullptr)
    {
        std::free (items);
        std::free (block);
        return AUD_ERR_NOMEMORY;
    }

    block[0].block_size = added;

    if (flows->items != nullptr)
        std::memcpy (items, flows->items, flows->capacity * sizeof (dr_rxflow*));

    for (uint16_t i = 0; i < added; ++i)
        items[flows->capacity + i] = &block[i];

    std::free (flows->items);
    flows->items = items;
    flows->capacity = capacity;
    return AUD_SUCCESS;
}

aud_error_t dr_rxflows_add_flow_internal (dr_rxflows* flows, const arcp_rx_flow* bundle, const dgcp_msg* message)
{
    using namespace dr_flows_impl;
    dr_device* device = flows->device;
    const uint8_t* record = bundle->record;
    const uint16_t id = dt_read_u16 (record);
    dr_rxflow* item = nullptr;
    bool added = false;
    aud_error_t result = take_rx_item (
        flows, [id] (const dr_rxflow* candidate) { return candidate->flow.identity.id == id; }, DANTE_MEDIA_TYPE_AUDIO, id, id,
        "AddRxFlow: Allocating Memory For Flows", "AddRxFlow: Allocating Memory For Flow", &item, &added);

    if (result != AUD_SUCCESS)
        return result;

    drm_rxflow* flow = &item->flow;
    const uint16_t allocated_interfaces = item->buffers.address_refs != nullptr ? flow->num_interfaces : 0;
    drm_rxflow_clear_config (flow);
    drm_rxflow_clear_status (flow);
    const bool form280 = bundle->form == ARCP_RX_FLOW_280;
    const uint16_t slots = u16_at (message, record + (form280 ? 36 : 14));
    const uint16_t addresses = dt_read_u16 (record + 12);

    if (slots > flows->max_slots)
    {
        fail (device, "AddRxFlow: NumSlots > MaxSlots");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    if (addresses > device->model->aggregate_limits.interfaces)
    {
        fail (device, "AddRxFlow: NumInterfaces > MaxInterfaces");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    flow->num_slots = slots;
    flow->num_interfaces = addresses < allocated_interfaces ? addresses : allocated_interfaces;
    drm_rxflow_set_audio_format_samplerate (flow, dt_read_u32 (record + 4));
    drm_rxflow_set_audio_format_encoding (flow, dt_read_u16 (record + 10));
    const uint16_t bundle_flags = dt_read_u16 (record + 2);
    flow->flags = (uint16_t) ((flow->flags & ~3u) | ((bundle_flags >> 1) & 1u) | (((bundle_flags >> 9) & 1u) << 1));
    flow->manual_flags = (bundle_flags & 1) != 0 ? 0 : 0xF00;

    if (! form280)
    {
        if (dr_device_get_request_version (device) < ARCP_VERSION_2_6_0)
        {
            flow->manual_flags = 0;
            flow->flow_value = 0;
            flow->flow_status = 0;
        }
        else
        {
            const uint8_t* status = arcp_rx_bundle_status (record, message);

            if (status == nullptr)
                return AUD_ERR_INVALIDDATA;

            flow->flow_value = dt_read_u32 (status + 8);
            flow->flow_status = status[1];
            take_interface_bits (flow, dt_read_u16 (status + 2));
            arcp_aes67_info info {};
            const bool has_type = status[4] >= 8;
            const uint16_t type = has_type ? dt_read_u16 (status + 12) : 0;
            const bool aes67 = type == 3 && arcp_rx_bundle_status_aes67 (status, message, &info) != 0;
            flow->flow_class = flow_class_of (type, has_type, aes67);

            if (aes67)
                take_aes67 (&flow->aes67, info);
            else
                flow->aes67 = {};
        }

        // The slot sets from the channel bitmaps (as far as the bitmap holds channels).
        const uint16_t bitmap_channels = (uint16_t) ((dt_read_u16 (record + 16) / 2) * 16);
        const uint16_t channels = receive_channels_of (device, DANTE_MEDIA_TYPE_AUDIO);

        for (uint16_t s = 0; s < flow->num_slots && s < flow->slot_capacity; ++s)
        {
            drm_idset_clear (flow->slot_sets[s]);
            const uint8_t* bitmap = arcp_204_rx_bundle_chan_map (record, message, s);

            for (uint16_t c = 1; bitmap != nullptr && c <= channels && c <= bitmap_channels; ++c)
            {
                if (! arcp_rx_channel_map_has_chan (bitmap, c))
                    continue;

                drm_idset_add (flow->slot_sets[s], c);

                if (flow->flow_class == 2)
                    if (dr_rxchannel* channel = dr_device_rxchannel_with_id (device, c))
                        dr_rxchannel_set_flow_slot_id (channel, (uint16_t) (s + 1));
            }
        }
    }
    else
    {
        if (! fits (message, record, 48))
            return AUD_ERR_INVALIDDATA;

        flow->flow_value = dt_read_u32 (record + 32);
        flow->flow_status = record[45];
        take_interface_bits (flow, dt_read_u16 (record + 46));
        arcp_aes67_info info {};
        const uint16_t type = dt_read_u16 (record + 28);
        const bool aes67 = type == 3 && arcp_280_rx_bundle_aes67 (record, message, &info) != 0;
        flow->flow_class = flow_class_of (type, true, aes67);

        if (aes67)
            take_aes67 (&flow->aes67, info);
        else
            flow->aes67 = {};

        for (uint16_t s = 0; s < flow->slot_capacity; ++s)
            drm_idset_clear (flow->slot_sets[s]);

        result = walk_channel_maps (flows, flow, arcp_280_rx_bundle_channel_map (record, message), message, aes67);

        if (result != AUD_SUCCESS)
            return result;
    }

    for (uint16_t i = 0; i < flow->num_interfaces; ++i)
    {
        const uint8_t* address = form280 ? arcp_280_rx_bundle_addr (record, message, i) : arcp_204_rx_bundle_addr (record, message, i);

        if (address != nullptr && address[1] == AUD_FAMILY_INET)
            store_address (flow->addresses[i], address);
        else
            aud_sockaddr_init_null (&flow->addresses[i]->address);
    }

    if (added)
        flows->count++;

    if (flow->manual_flags != 0)
        dr_device_fire_changes (device, DR_CHANGE_RXCHANNELS);

    return AUD_SUCCESS;
}

aud_error_t dr_rxflows_add_media_flow_internal (dr_rxflows* flows, const uint8_t* entry, const dgcp_msg* message)
{
    using namespace dr_flows_impl;
    dr_device* device = flows->device;
    arcp_resource_element element {};
    arcp_resource_element_read (entry, message, &element);
    const uint32_t media_type = element.media_type;

    if (media_type < DANTE_MEDIA_TYPE_AUDIO || media_type > DANTE_MEDIA_TYPE_ANCILLARY)
        return AUD_ERR_INVALIDDATA;

    dr_rxflow* item = nullptr;
    bool added = false;
    aud_error_t result = take_rx_item (
        flows, [&] (const dr_rxflow* candidate) { return candidate->flow.identity.media_id == element.media_id && candidate->flow.identity.media_type == media_type; },
        media_type, element.id, element.media_id, "AddRxFlow: Allocating Memory For Flows", "AddRxFlow: Allocating Memory For Flow", &item, &added);

    if (result != AUD_SUCCESS)
        return result;

    drm_rxflow* flow = &item->flow;
    const uint16_t allocated_interfaces = item->buffers.address_refs != nullptr ? flow->num_interfaces : 0;
    drm_rxflow_clear_config (flow);
    drm_rxflow_clear_status (flow);
    const bool long_entry = entry[0] >= 18;
    flow->status_words[0] = 0;
    flow->status_words[1] = long_entry && element.encryption == 1 ? 1 : 0;
    flow->encryption = long_entry ? element.encryption : 0;
    copy_name (flow->identity.name, element.name);

    if (media_type == DANTE_MEDIA_TYPE_AUDIO)
    {
        if (const uint8_t* format = arcp_channel_format_resolve (message, element.format_offset, DGCP_HEADER_SIZE))
        {
            drm_rxflow_set_audio_format_samplerate (flow, arcp_channel_format_rate (format));
            drm_rxflow_set_audio_format_encoding (flow, arcp_channel_format_encoding (format));
        }
    }
    else if (element.format_offset != 0)
    {
        const uint8_t* segments[6] = {};
        const unsigned count = arcp_get_media_format (message, element.format_offset, segments, 6);

        if (count == 0)
            return AUD_ERR_INVALIDDATA;

        dante_video_format video {};
        dante_ancillary_format ancillary {};

        if (media_type == DANTE_MEDIA_TYPE_VIDEO && count >= 2 && arcp_extract_video_format (segments, count, &video) == AUD_SUCCESS)
            drm_rxflow_set_video_format (flow, &video);
        else if (arcp_get_ancil_format (message, element.format_offset, &ancillary) == AUD_SUCCESS)
            drm_rxflow_set_ancil_format (flow, &ancillary);
    }

    arcp_media_flow_segments collected {};

    if (arcp_util_get_rx_media_flow_segments (entry, &collected) != AUD_SUCCESS)
        return AUD_ERR_INVALIDDATA;

    const uint8_t* status = collected.status;
    const uint32_t status_bytes = status != nullptr ? 2u * status[0] : 0;

    if (media_type == DANTE_MEDIA_TYPE_AUDIO)
    {
        arcp_aes67_info info {};
        const bool has_type = status_bytes >= 12;
        const uint16_t type = has_type ? dt_read_u16 (status + 8) : 0;
        const bool aes67 = type == 3 && arcp_aes67_flow_info_read (message, dt_read_raw16 (status + 10), &info) != 0;
        flow->flow_class = flow_class_of (type, has_type, aes67);

        if (aes67)
            take_aes67 (&flow->aes67, info);

        arcp_key_group group {};

        if (arcp_util_rx_media_flow__key_group (&collected, message, &group))
            take_key_group (&flow->key_group, group);
    }

    const uint16_t slots = status_bytes >= 14 ? dt_read_u16 (status + 12) : 0;

    if (slots > flows->max_slots)
    {
        fail (device, "AddRxFlow: NumSlots > MaxSlots");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    flow->num_slots = slots;

    if (status_bytes >= 16)
    {
        for (uint16_t s = 0; s < flow->slot_capacity; ++s)
            drm_idset_clear (flow->slot_sets[s]);

        result = walk_channel_maps (flows, flow, arcp_280_rx_first_channel_map (status + 12, message), message, flow->flow_class == 2);

        if (result != AUD_SUCCESS)
            return result;
    }

    const uint32_t flags = element.flags;
    flow->flags = (uint16_t) ((flow->flags & ~3u) | ((flags >> 1) & 1u) | (((flags >> 9) & 1u) << 1));
    flow->manual_flags = (flags & 1) != 0 ? 0 : 0xF00;
    flow->flow_value = element.flow_value;
    flow->flow_status = status_bytes >= 6 ? (uint8_t) dt_read_u16 (status + 4) : 0;
    const uint8_t* addresses = collected.addresses;
    const uint16_t address_count = addresses != nullptr && 2u * addresses[0] >= 4 ? addresses[2] : 0;

    if (address_count > device->model->aggregate_limits.interfaces)
    {
        fail (device, "AddRxFlow: NumInterfaces > MaxInterfaces");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    flow->num_interfaces = address_count < allocated_interfaces ? address_count : allocated_interfaces;
    take_interface_bits (flow, addresses != nullptr && 2u * addresses[0] >= 4 ? addresses[3] : 0);

    for (uint16_t i = 0; i < flow->num_interfaces; ++i)
    {
        const uint8_t* address = arcp_addr_data_get_addr (addresses, message, i);

        if (address != nullptr && address[1] == AUD_FAMILY_INET)
            store_address (flow->addresses[i], address);
        else
            aud_sockaddr_init_null (&flow->addresses[i]->address);
    }

    if (added)
        flows->count++;

    if (flow->manual_flags != 0)
        dr_device_fire_changes (device, DR_CHANGE_RXCHANNELS);

    return AUD_SUCCESS;
}

aud_error_t dr_rxflows_add_template_internal (dr_rxflows* flows, const drm_rxflow* flow, dr_rxflow** out)
{
    using namespace dr_flows_impl;
    dr_device* device = flows->device;
    const uint16_t id = flow->identity.id;
    dr_rxflow* item = nullptr;
    bool added = false;
    aud_error_t result = take_rx_item (
        flows, [id] (const dr_rxflow* candidate) { return candidate->flow.identity.id == id; }, flow->identity.media_type, id, flow->identity.media_id,
        "AddRxTemplate: Allocating Memory for flows", "AddRxTemplate: Allocating Memory for flow", &item, &added);

    if (result != AUD_SUCCESS)
        return result;

    drm_rxflow_clear_config (&item->flow);
    drm_rxflow_clear_status (&item->flow);

    if (flow->num_slots > flows->max_slots)
    {
        fail (device, "AddRxTemplate: NumSlots > MaxSlots");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    if (flow->num_interfaces > device->model->aggregate_limits.interfaces)
    {
        fail (device, "AddRxTemplate: NumInterfaces > MaxInterfaces");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    drm_rxflow_copy_config (&item->flow, flow, nullptr, nullptr);
    drm_rxflow_copy_status (&item->flow, flow, nullptr);

    if (added)
        flows->count++;

    if (out != nullptr)
        *out = item;

    return AUD_SUCCESS;
}

dr_txflows* dr_txflows_new (dr_device* device, dr_handles* handles, uint16_t max_slots)
{
    auto* flows = static_cast<dr_txflows*> (std::calloc (1, sizeof (dr_txflows)));

    if (flows != nullptr)
        *flows = { device, handles, 0, 0, nullptr, max_slots };

    return flows;
}

void dr_txflows_delete (dr_txflows* flows)
{
    if (flows == nullptr)
        return;

    std::free (flows->items);
    std::free (flows);
}

void dr_txflows_clear (dr_txflows* flows)
{
    if (flows == nullptr)
        return;

    for (uint16_t i = 0; i < flows->count; ++i)
        dr_flows_impl::unlink (flows->items[i].link);

    flows->count = 0;
}

aud_error_t dr_txflows_add_flow_internal (dr_txflows* flows, const uint8_t* bundle, const dgcp_msg* message)
{
    using namespace dr_flows_impl;
    dr_device* device = flows->device;
    const uint16_t id = dt_read_u16 (bundle);
    const uint16_t addresses = dt_read_u16 (bundle + 12);
    const uint16_t slots = dt_read_u16 (bundle + 14);

    if (slots > flows->max_slots)
    {
        fail (device, "AddTxFlow: NumSlots > MaxSlots");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    if (addresses > device->model->aggregate_limits.interfaces)
    {
        fail (device, "AddTxFlow: NumInterfaces > MaxInterfaces");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    dr_txflow* item = nullptr;
    bool added = false;

    for (uint16_t i = 0; i < flows->count && item == nullptr; ++i)
        if (flows->items[i].flow != nullptr && flows->items[i].flow->identity.id == id)
            item = &flows->items[i];

    if (item == nullptr)
    {
        const aud_error_t room = make_tx_room (flows);

        if (room != AUD_SUCCESS)
            return room;

        drm_txflow* record = model_tx_flow (device, DANTE_MEDIA_TYPE_AUDIO, id);

        if (record == nullptr)
            return AUD_ERR_INVALIDDATA;

        item = &flows->items[flows->count];
        *item = { nullptr, device, record };
        added = true;
    }

    drm_txflow* flow = item->flow;
    flow->flags = dt_read_u16 (bundle + 2);
    drm_txflow_set_audio_format_samplerate (flow, dt_read_u32 (bundle + 4));
    drm_txflow_set_audio_format_encoding (flow, dt_read_u16 (bundle + 10));
    const uint8_t* status = dr_device_get_request_version (device) >= ARCP_VERSION_2_6_0 ? arcp_tx_bundle_status (bundle, message) : nullptr;

    if (status != nullptr)
    {
        const uint8_t words = status[0];
        auto text_at = [&] (uint32_t offset, uint8_t minimum) -> const char*
        {
            return words >= minimum ? dgcp_get_string (message, dt_read_raw16 (status + offset), DGCP_HEADER_SIZE, 0, nullptr) : nullptr;
        };

        copy_name (flow->identity.name, text_at (10, 6));
        copy_name (flow->peer_name, text_at (4, 3));
        copy_name (flow->peer_name2, text_at (6, 4));
        flow->flow_value = words >= 8 ? dt_read_u32 (status + 12) : 0;
        flow->fpp = words >= 5 ? dt_read_u16 (status + 8) : 0;
        arcp_aes67_info info {};
        const bool has_type = words >= 9;
        const uint16_t type = has_type ? dt_read_u16 (status + 16) : 0;
        const bool aes67 = type == 3 && arcp_tx_bundle_status_aes67 (status, message, &info) != 0;
        flow->flow_class = has_type ? (type < 2 ? 1 : type == 4 ? 5 : type == 3 && aes67 ? 2 : 0) : 1;

        if (aes67)
            take_aes67 (&flow->aes67, info);
        else
            flow->aes67 = {};
    }
    else
    {
        std::snprintf (flow->identity.name, sizeof (flow->identity.name), "%d", (int) id);
        flow->fpp = 0;
        flow->peer_name[0] = 0;
        flow->peer_name2[0] = 0;
    }

    const uint16_t capacity = device->model->limits[0].tx_slots;
    flow->num_slots = slots < capacity ? slots : capacity;

    for (uint16_t s = 0; s < flow->num_slots; ++s)
    {
        const uint16_t channel_id = arcp_204_tx_bundle_slot (bundle, message, s);
        drm_txflow_set_slot_channel (flow, s, channel_id != 0 ? reinterpret_cast<drm_txchannel*> (dr_device_txchannel_with_id (device, channel_id)) : nullptr);
    }

    const uint16_t interfaces = device->model->limits[0].interfaces;
    flow->num_addresses = addresses < interfaces ? addresses : interfaces;

    for (uint16_t i = 0; i < flow->num_addresses; ++i)
    {
        const uint8_t* address = arcp_204_tx_bundle_addr (bundle, message, i);

        if (address != nullptr && address[1] == AUD_FAMILY_INET)
            store_address (flow->addresses[i], address);
    }

    if (added)
        flows->count++;

    return AUD_SUCCESS;
}

aud_error_t dr_txflows_add_media_flow_internal (dr_txflows* flows, const uint8_t* entry, const dgcp_msg* message)
{
    using namespace dr_flows_impl;
    dr_device* device = flows->device;
    arcp_resource_element element {};
    arcp_resource_element_read (entry, message, &element);
    const uint32_t media_type = element.media_type;
    const bool long_entry = entry[0] >= 18;
    drm_media_status media_status {};
    media_status.encryption = long_entry && element.encryption == 1 ? 1 : 0;
    const uint32_t encryption = long_entry ? element.encryption : 0;
    dr_txflow* item = nullptr;
    bool added = false;

    for (uint16_t i = 0; i < flows->count && item == nullptr; ++i)
    {
        const drm_txflow* candidate = flows->items[i].flow;

        if (candidate != nullptr && candidate->identity.media_id == element.media_id && candidate->identity.media_type == media_type)
            item = &flows->items[i];
    }

    if (item == nullptr)
    {
        const aud_error_t room = make_tx_room (flows);

        if (room != AUD_SUCCESS)
            return room;

        drm_txflow* record = nullptr;
        const drm_resource_handles* block = drm_resource_media__all_handles_for_media (&device->model->tx->flows, media_type);

        for (uint16_t i = 0; block != nullptr && i < block->count && record == nullptr; ++i)
            if (static_cast<drm_txflow*> (block->handles[i])->identity.id == element.id)
                record = static_cast<drm_txflow*> (block->handles[i]);

        if (record == nullptr)
            return AUD_ERR_INVALIDDATA;

        item = &flows->items[flows->count];
        *item = { nullptr, device, record };
        added = true;
    }

    arcp_media_flow_segments collected {};

    if (arcp_util_get_tx_media_flow_segments (entry, &collected) != AUD_SUCCESS)
        return AUD_ERR_DONE;

    drm_txflow* flow = item->flow;
    flow->media_status = media_status;
    flow->encryption = encryption;
    const int m = (int) media_type - DANTE_MEDIA_TYPE_AUDIO;

    if (const uint8_t* slots = collected.slots)
    {
        const uint16_t count = 2u * slots[0] >= 4 ? dt_read_u16 (slots + 2) : 0;

        if (count > flows->max_slots)
        {
            fail (device, "AddTxFlow: NumSlots > MaxSlots");
            return DR_ERR_CAPABILITIES_CHANGED;
        }

        const uint16_t capacity = m >= 0 && m < 3 ? device->model->limits[m].tx_slots : 0;
        flow->num_slots = count < capacity ? count : capacity;

        for (uint16_t s = 0; s < flow->num_slots; ++s)
        {
            if (! fits (message, slots + 4 + 2 * s, 2) || 2u * slots[0] < 6u + 2u * s)
                break;

            const uint16_t channel_id = dt_read_u16 (slots + 4 + 2 * s);
            dr_txchannel* channel = nullptr;

            if (channel_id == 0)
                drm_txflow_set_slot_channel (flow, s, nullptr);
            else if (dr_media_device_txchannel_by_id (dr_media_device_for_media_type (device, media_type), channel_id, &channel) == AUD_SUCCESS)
                drm_txflow_set_slot_channel (flow, s, &channel->model);
        }
    }

    const uint8_t* addresses = collected.addresses;
    const uint16_t address_count = addresses != nullptr && 2u * addresses[0] >= 4 ? addresses[2] : 0;

    if (address_count > device->model->aggregate_limits.interfaces)
    {
        fail (device, "AddTxFlow: NumInterfaces > MaxInterfaces");
        return DR_ERR_CAPABILITIES_CHANGED;
    }

    const uint16_t interfaces = m >= 0 && m < 3 ? device->model->limits[m].interfaces : 0;
    flow->num_addresses = address_count < interfaces ? address_count : interfaces;

    for (uint16_t i = 0; i < flow->num_addresses; ++i)
    {
        const uint8_t* address = arcp_addr_data_get_addr (addresses, message, i);

        if (address != nullptr && ! arcp_sockaddr_is_zero_addr (address) && address[1] == AUD_FAMILY_INET)
            store_address (flow->addresses[i], address);
    }

    flow->flow_value = element.flow_value;
    copy_name (flow->identity.name, element.name);
    const uint8_t* status = collected.status;
    const uint32_t status_words = status != nullptr ? status[0] : 0;

    if (media_type == DANTE_MEDIA_TYPE_AUDIO)
    {
        if (const uint8_t* format = arcp_channel_format_resolve (message, element.format_offset, DGCP_HEADER_SIZE))
        {
            drm_txflow_set_audio_format_samplerate (flow, arcp_channel_format_rate (format));
            drm_txflow_set_audio_format_encoding (flow, arcp_channel_format_encoding (format));
        }

        arcp_aes67_info info {};
        const bool has_type = status_words >= 5;
        const uint16_t type = has_type ? dt_read_u16 (status + 8) : 0;
        const bool aes67 = type == 3 && arcp_util_tx_media_flow__aes67 (&collected, message, &info) != 0;
        flow->flow_class = has_type ? (type < 2 ? 1 : type == 4 ? 5 : type == 3 && aes67 ? 2 : 0) : 1;

        if (aes67)
            take_aes67 (&flow->aes67, info);

        flow->fpp = arcp_util_tx_media_flow__fpp (&collected);
        arcp_key_group group {};

        if (arcp_util_tx_media_flow__key_group (&collected, message, &group))
            take_key_group (&flow->key_group, group);
        else
            flow->key_group = {};
    }

    flow->flags = element.flags;
    flow->flags2 = (flow->flags2 & ~2u) | (((element.flags >> 6) & 1u) << 1);
    copy_name (flow->peer_name, status_words >= 3 ? dgcp_get_string (message, dt_read_raw16 (status + 4), DGCP_HEADER_SIZE, 0, nullptr) : nullptr);
    copy_name (flow->peer_name2, status_words >= 4 ? dgcp_get_string (message, dt_read_raw16 (status + 6), DGCP_HEADER_SIZE, 0, nullptr) : nullptr);

    if (added)
        flows->count++;

    return AUD_SUCCESS;
}
