#include "dante/dante_routing_api/dr_device_query.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace dr_device_query_impl
{
    aud_log_t* log_of (const dr_device* device) { return device->env != nullptr ? device->env->log : nullptr; }

    /** The device's resources no longer match the model: the handle cannot go on. */
    aud_error_t invalid_id (const dr_response_context& context, const char* action)
    {
        dr_device_set_state (context.device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, action);
        return dr_response_complete (context, DR_ERR_CAPABILITIES_CHANGED);
    }

    /** Sends the rebuilt request packet; a failed send completes the request with its error. */
    aud_error_t send_continuation (const dr_response_context& context, dgcp_msg_buf* packet)
    {
        const aud_error_t result = dr_device_send_message_to_device (context.device, context.request, packet);

        if (result != AUD_SUCCESS)
            dr_response_complete (context, result);

        return result;
    }

    dr_txchannel* first_stale_txchannel (const dr_device* device)
    {
        for (uint16_t i = 0; i < dr_device_num_txchannels (device); ++i)
            if (dr_txchannel_is_stale (device->txchannels[i]))
                return device->txchannels[i];

        return nullptr;
    }

    dr_rxchannel* first_stale_rxchannel (const dr_device* device)
    {
        for (uint16_t i = 0; i < dr_device_num_rxchannels_all (device); ++i)
            if (dr_rxchannel_is_stale (device->rxchannels[i]))
                return device->rxchannels[i];

        return nullptr;
    }

    uint16_t start_id (uint16_t global_id) { return global_id != 0 ? global_id : 1; }

    /** A media-form continuation: for each media type of the device, the first stale record of
        that view. False when nothing is stale (nothing to ask). */
    bool build_media_continuation (dr_device* device, dgcp_msg_buf* packet, uint16_t opcode, uint32_t component)
    {
        dr_device_init_packet (device, packet, opcode);
        arcp_media_query_range_init (packet);
        bool any = false;

        for (uint32_t media = DANTE_MEDIA_TYPE_AUDIO; media <= DANTE_MEDIA_TYPE_ANCILLARY; ++media)
        {
            if (! dr_device_is_media_type_supported (device, media))
                continue;

            const uint16_t first = dr_media_device_first_stale_component (dr_media_device_for_media_type (device, media), component);

            if (first != 0 && arcp_media_query_range_add_range (packet, (uint16_t) media, first, 0))
                any = true;
        }

        return any;
    }

    /** The request's query ranges, copied: the packet may be rebuilt while they are walked. */
    struct request_ranges
    {
        uint8_t count = 0;
        uint16_t first[255] {};
        uint16_t last[255] {};
    };

    void copy_ranges (const dgcp_msg* request, request_ranges* out)
    {
        out->count = 0;

        for (uint8_t i = 0; i < arcp_query_range_count (request); ++i)
        {
            const uint8_t* range = arcp_query_range_at_index (request, i);

            if (range == nullptr)
                break;

            out->first[out->count] = dt_read_u16 (range);
            out->last[out->count] = dt_read_u16 (range + 2);
            out->count++;
        }
    }

    // Transmit channels ------------------------------------------------------------------------

    aud_error_t txchannels_tail (const dr_response_context& context)
    {
        dr_device* device = context.device;
        dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);

        if (context.more)
        {
            if (dr_device_is_media_supported (device))
            {
                if (build_media_continuation (device, packet, ARCP_OP_TX_CHANNEL_MEDIA_QUERY, DR_COMPONENT_TXCHANNELS))
                    return send_continuation (context, packet);
            }
            else if (const dr_txchannel* stale = first_stale_txchannel (device))
            {
                dr_device_prepare_resource_query (device, &packet, context.request, start_id (dr_txchannel_get_global_id (stale)), ARCP_OP_TX_CHANNEL_QUERY,
                                                  ARCP_OP_TX_CHANNEL_MEDIA_QUERY);
                return send_continuation (context, packet);
            }
        }

        if ((device->node_flags & DR_NODE_FLAG_TX_VALUES) != 0)
        {
            dr_device_init_range_packet (device, packet, ARCP_OP_TX_CHANNEL_VALUES, 1, 0);
            return send_continuation (context, packet);
        }

        dr_device_clear_component (device, DR_COMPONENT_TXCHANNELS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    aud_error_t on_txchannels (const dr_response_context& context, bool media)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        const unsigned count = media ? (message->bytes[17]) : dgcp_array_msg_count (message);
        int changed = 0;
        aud_error_t failure = AUD_SUCCESS;
        bool invalid = false;

        for (unsigned i = 0; i < count && failure == AUD_SUCCESS && ! invalid; ++i)
        {
            const uint8_t* entry = media ? arcp_resource_at_index (message, i) : arcp_204_tx_channels_at_index (message, i);

            if (entry == nullptr)
            {
                failure = AUD_ERR_INVALIDDATA;
                break;
            }

            arcp_resource_element element {};

            if (media)
                arcp_resource_element_read (entry, message, &element);

            const uint16_t id = media ? element.id : arcp_204_tx_channel_id (entry);
            dr_txchannel* channel = dr_device_txchannel_with_id (device, id);

            if (channel == nullptr)
            {
                invalid = true;
                break;
            }

            failure = media ? dr_txchannel_media_update (channel, entry, message, &changed) : dr_txchannel_update (channel, entry, message, &changed);
        }

        if (changed)
            dr_device_fire_changes (device, DR_CHANGE_TXCHANNELS);

        if (invalid)
            return invalid_id (context, "TxChannelQuery: invalid ID");

        if (failure != AUD_SUCCESS)
            return dr_response_complete (context, failure);

        return txchannels_tail (context);
    }

    aud_error_t on_txchannel_values (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        bool changed = false;

        for (unsigned i = 0; i < dgcp_array_msg_count (message); ++i)
        {
            const uint8_t* entry = arcp_tx_value_range_at_index (message, i);

            if (entry == nullptr)
                break;

            uint16_t first = dt_read_u16 (entry);
            uint16_t last = dt_read_u16 (entry + 2);
            const uint16_t value = dt_read_u16 (entry + 4);

            if (! dr_check_arcp_range (&first, &last, dr_device_num_txchannels (device)))
                continue;

            for (uint32_t id = first; id <= last; ++id)
            {
                dr_txchannel* channel = dr_device_txchannel_with_id (device, (uint16_t) id);

                if (channel != nullptr && channel->model.latency != value)
                {
                    channel->model.latency = value;
                    changed = true;
                }
            }
        }

        if (changed)
            dr_device_fire_changes (device, DR_CHANGE_TXCHANNELS);

        dr_device_clear_component (device, DR_COMPONENT_TXCHANNELS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    aud_error_t on_txchannel_enable (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* request = &context.request->packet.message;
        const int on = dgcp_opcode (request) == ARCP_OP_TX_CHANNEL_ENABLE ? 1 : 0;
        request_ranges ranges;
        copy_ranges (request, &ranges);

        for (uint8_t r = 0; r < ranges.count; ++r)
        {
            uint16_t first = ranges.first[r];
            uint16_t last = ranges.last[r];

            if (! dr_check_arcp_range (&first, &last, dr_device_num_txchannels (device)))
                continue;

            for (uint32_t id = first; id <= last; ++id)
                if (dr_txchannel* channel = dr_device_txchannel_with_id (device, (uint16_t) id))
                    dr_txchannel_set_flag_internal (channel, 0x2, on);
        }

        dr_device_fire_changes (device, DR_CHANGE_TXCHANNELS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    // Transmit labels --------------------------------------------------------------------------

    uint16_t num_label_slots (const dr_device* device) { return device->labels != nullptr ? device->labels->count : 0; }

    /** Rebuilds the label query with every slot still stale from the given id on; false when
        none is. */
    bool build_label_query (dr_device* device, dgcp_msg_buf* packet, uint16_t from)
    {
        dr_device_init_packet (device, packet, ARCP_OP_TX_LABEL_QUERY);
        arcp_query_range_init (packet);
        bool any = false;

        for (uint32_t id = from != 0 ? from : 1; id <= num_label_slots (device); ++id)
        {
            if (device->labels->slots[id - 1].stale == 0)
                continue;

            // Ids that no longer fit are asked for by the next query.
            if (! arcp_query_range_add_id (packet, (uint16_t) id))
                break;

            any = true;
        }

        return any;
    }

    aud_error_t on_txlabels (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        const unsigned count = dgcp_array_msg_count (message);
        const uint16_t slots = num_label_slots (device);
        const uint8_t* first_entry = arcp_tx_aliases_at_index (message, 0);

        if (first_entry != nullptr && arcp_tx_alias_id (first_entry) > slots)
            return invalid_id (context, "TxLabelQuery: invalid ID in response");

        request_ranges ranges;
        copy_ranges (&context.request->packet.message, &ranges);
        dr_txlabel_change change { 0, 0 };
        unsigned next = 0;

        for (uint8_t r = 0; r < ranges.count; ++r)
        {
            const uint16_t first = ranges.first[r] != 0 ? ranges.first[r] : ranges.last[r];
            const uint16_t last = ranges.last[r];

            if (last == 0 || first > last)
                continue;

            for (uint32_t id = first; id <= last; ++id)
            {
                if (next >= count)
                {
                    if (context.more)
                    {
                        if (change.changed)
                            dr_device_fire_changes (device, DR_CHANGE_TXLABELS);

                        dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);

                        if (build_label_query (device, packet, (uint16_t) id))
                            return send_continuation (context, packet);

                        goto finished;
                    }

                    dr_txlabel_set (device, (uint16_t) id, 0, nullptr, &change);
                    continue;
                }

                const uint8_t* entry = arcp_tx_aliases_at_index (message, next);

                if (entry == nullptr)
                {
                    next = count;
                    --id;
                    continue;
                }

                if (arcp_tx_alias_id (entry) > slots)
                    return invalid_id (context, "TxChannelQuery: invalid ID in request");

                if (arcp_tx_alias_id (entry) == id)
                {
                    dr_txlabel_set (device, (uint16_t) id, arcp_tx_alias_channel_id (entry), arcp_tx_alias_label (entry, message), &change);
                    ++next;
                }
                else
                {
                    // The device has no label there.
                    dr_txlabel_set (device, (uint16_t) id, 0, nullptr, &change);
                }
            }
        }

    finished:
        dr_device_clear_component (device, DR_COMPONENT_TXLABELS);
        dr_device_fire_changes (device, DR_CHANGE_TXLABELS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    aud_error_t on_txlabel_set (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* request = &context.request->packet.message;
        const uint8_t* wanted = arcp_tx_aliases_at_index (request, 0);
        dr_txlabel_change change { 0, 1 };
        aud_error_t result = AUD_ERR_INVALIDDATA;

        if (wanted != nullptr)
        {
            const uint16_t label_id = arcp_tx_alias_id (wanted);
            const uint16_t channel_id = arcp_tx_alias_channel_id (wanted);
            const char* text = arcp_tx_alias_label (wanted, request);

            if (text != nullptr && text[0] != 0)
            {
                const uint8_t* range = arcp_query_range_count (context.message) == 1 ? arcp_query_range_at_index (context.message, 0) : nullptr;
                const uint16_t first = range != nullptr ? dt_read_u16 (range) : 0;
                const uint16_t last = range != nullptr ? dt_read_u16 (range + 2) : 0;

                if (range != nullptr && last != 0 && (first == 0 || first == last) && (label_id == 0 || last == label_id))
                {
                    const uint16_t holder = dr_txlabels_id_for_name (device, text);

                    if (holder != 0 && holder != last)
                        dr_txlabel_delete (device, holder, &change);

                    result = dr_txlabel_set (device, last, channel_id, text, &change);
                }
            }
            else if (channel_id == 0 && label_id != 0)
            {
                result = dr_txlabel_delete (device, label_id, &change);
            }
        }

        if (change.changed || result == AUD_ERR_INVALIDDATA)
            dr_device_fire_changes (device, DR_CHANGE_TXLABELS);

        return dr_response_complete (context, result);
    }

    // Flows ------------------------------------------------------------------------------------

    aud_error_t on_txflows (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        uint16_t highest = 0;

        for (unsigned i = 0; i < dgcp_array_msg_count (message); ++i)
        {
            const uint8_t* record = arcp_204_tx_flow_at_index (message, i);

            if (record == nullptr)
                continue;

            const uint16_t id = dt_read_u16 (record);

            if (id > drm_tx_num_flows (device->model->tx))
                return invalid_id (context, "TxFlowQuery: Invalid ID");

            const aud_error_t result = dr_txflows_add_flow_internal (device->txflows, record, message);

            if (result != AUD_SUCCESS)
            {
                dr_device_fire_changes (device, DR_CHANGE_TXFLOWS);
                return dr_response_complete (context, result);
            }

            if (id > highest)
                highest = id;
        }

        if (context.more)
        {
            dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);
            dr_device_init_range_packet (device, packet, ARCP_OP_TX_FLOW_QUERY, (uint16_t) (highest + 1), 0);
            const aud_error_t result = send_continuation (context, packet);

            if (result != AUD_SUCCESS)
                dr_device_fire_changes (device, DR_CHANGE_TXFLOWS);

            return result;
        }

        dr_device_clear_component (device, DR_COMPONENT_TXFLOWS);
        dr_device_fire_changes (device, DR_CHANGE_TXFLOWS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    aud_error_t on_txflows_media (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        uint16_t highest[DRM_NUM_MEDIA_TYPES] {};

        for (unsigned i = 0; i < message->bytes[17]; ++i)
        {
            const uint8_t* entry = arcp_resource_at_index (message, i);

            if (entry == nullptr)
                continue;

            arcp_resource_element element {};
            arcp_resource_element_read (entry, message, &element);

            if (element.media_id > drm_tx_num_media_flows (device->model->tx, element.media_type))
                return invalid_id (context, "TxFlowQuery: Invalid ID");

            const aud_error_t result = dr_txflows_add_media_flow_internal (device->txflows, entry, message);

            if (result != AUD_SUCCESS)
            {
                dr_device_fire_changes (device, DR_CHANGE_TXFLOWS);
                return dr_response_complete (context, result);
            }

            if (element.media_type >= DANTE_MEDIA_TYPE_AUDIO && element.media_type <= DANTE_MEDIA_TYPE_ANCILLARY)
            {
                uint16_t& high = highest[element.media_type - DANTE_MEDIA_TYPE_AUDIO];

                if (element.media_id > high)
                    high = element.media_id;
            }
        }

        if (context.more)
        {
            dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);
            dr_device_init_packet (device, packet, ARCP_OP_TX_FLOW_MEDIA_QUERY);
            arcp_media_query_range_init (packet);
            arcp_media_query_range_add_range (packet, DANTE_MEDIA_TYPE_AUDIO, (uint16_t) (highest[0] + 1), 0);

            if (highest[0] != 0)
                arcp_media_query_range_add_range (packet, DANTE_MEDIA_TYPE_VIDEO, (uint16_t) (highest[1] + 1), 0);

            if (highest[1] != 0)
                arcp_media_query_range_add_range (packet, DANTE_MEDIA_TYPE_ANCILLARY, (uint16_t) (highest[2] + 1), 0);

            const aud_error_t result = send_continuation (context, packet);

            if (result != AUD_SUCCESS)
                dr_device_fire_changes (device, DR_CHANGE_TXFLOWS);

            return result;
        }

        dr_device_clear_component (device, DR_COMPONENT_TXFLOWS);
        dr_device_fire_changes (device, DR_CHANGE_TXFLOWS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    aud_error_t finish_rxflows (const dr_response_context& context)
    {
        dr_device_update_flowsub_channels (context.device);
        dr_device_clear_component (context.device, DR_COMPONENT_RXFLOWS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    aud_error_t on_rxflows (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        uint16_t highest = 0;
        aud_error_t result = AUD_SUCCESS;

        for (unsigned i = 0; i < dgcp_array_msg_count (message) && result == AUD_SUCCESS; ++i)
        {
            arcp_rx_flow flow {};

            if (! arcp_rx_bundles_get_at_index (message, i, &flow))
                continue;

            const uint16_t id = dt_read_u16 (flow.record);

            if (id > drm_rx_num_flows (device->model->rx))
                return invalid_id (context, "RxFlowQuery: Invalid ID");

            result = dr_rxflows_add_flow_internal (device->rxflows, &flow, message);

            if (id > highest)
                highest = id;
        }

        dr_device_fire_changes (device, DR_CHANGE_RXFLOWS);

        if (result != AUD_SUCCESS)
            return dr_response_complete (context, result);

        if (context.more)
        {
            dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);
            dr_device_init_range_packet (device, packet, ARCP_OP_RX_FLOW_QUERY, (uint16_t) (highest + 1), 0);
            return send_continuation (context, packet);
        }

        return finish_rxflows (context);
    }

    aud_error_t on_rxflows_media (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        uint16_t highest = 0;
        bool added = false;
        aud_error_t result = AUD_SUCCESS;

        for (unsigned i = 0; i < message->bytes[17] && result == AUD_SUCCESS; ++i)
        {
            const uint8_t* entry = arcp_resource_at_index (message, i);

            if (entry == nullptr)
                continue;

            arcp_resource_element element {};
            arcp_resource_element_read (entry, message, &element);

            if (element.id > drm_rx_num_flows (device->model->rx))
                return invalid_id (context, "RxFlowQuery: Invalid ID");

            result = dr_rxflows_add_media_flow_internal (device->rxflows, entry, message);

            if (result == AUD_SUCCESS && element.media_type >= DANTE_MEDIA_TYPE_AUDIO && element.media_type <= DANTE_MEDIA_TYPE_ANCILLARY)
                added = true;

            if (element.id > highest)
                highest = element.id;
        }

        if (added)
            dr_device_fire_changes (device, DR_CHANGE_RXFLOWS);

        if (result != AUD_SUCCESS)
            return dr_response_complete (context, result);

        if (context.more)
        {
            dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);
            dr_device_init_packet (device, packet, ARCP_OP_RX_FLOW_MEDIA_QUERY);
            arcp_media_query_range_init (packet);
            arcp_media_query_range_add_range (packet, DRM_MEDIA_TYPE_ALL, (uint16_t) (highest + 1), 0);
            return send_continuation (context, packet);
        }

        return finish_rxflows (context);
    }

    // Receive channels -------------------------------------------------------------------------

    aud_error_t on_rxchannels (const dr_response_context& context, bool media)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        const unsigned count = media ? message->bytes[17] : dgcp_array_msg_count (message);
        int changed = 0;
        aud_error_t failure = AUD_SUCCESS;
        bool invalid = false;

        for (unsigned i = 0; i < count && failure == AUD_SUCCESS; ++i)
        {
            const uint8_t* entry = media ? arcp_resource_at_index (message, i) : arcp_rx_channels_at_index (message, i);

            if (entry == nullptr)
            {
                failure = AUD_ERR_INVALIDDATA;
                break;
            }

            arcp_resource_element element {};

            if (media)
                arcp_resource_element_read (entry, message, &element);

            const uint16_t id = media ? element.id : dt_read_u16 (entry);

            if (media && id == 0)
            {
                failure = AUD_ERR_INVALIDDATA;
                break;
            }

            dr_rxchannel* channel = dr_device_rxchannel_with_id (device, id);

            if (channel == nullptr)
            {
                invalid = true;
                break;
            }

            failure = media ? dr_rxchannel_media_update (channel, entry, message, &changed) : dr_rxchannel_update (channel, entry, message, &changed);
        }

        if (changed)
            dr_device_fire_changes (device, DR_CHANGE_RXCHANNELS);

        if (invalid)
            return invalid_id (context, "RxChannelQuery: invalid ID");

        if (failure != AUD_SUCCESS)
            return dr_response_complete (context, failure);

        if (context.more)
        {
            dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);

            if (media)
            {
                if (build_media_continuation (device, packet, ARCP_OP_RX_CHANNEL_MEDIA_QUERY, DR_COMPONENT_RXCHANNELS))
                    return send_continuation (context, packet);
            }
            else if (const dr_rxchannel* stale = first_stale_rxchannel (device))
            {
                dr_device_prepare_resource_query (device, &packet, context.request, start_id (dr_rxchannel_get_global_id (stale)), ARCP_OP_RX_CHANNEL_QUERY,
                                                  ARCP_OP_RX_CHANNEL_MEDIA_QUERY);
                return send_continuation (context, packet);
            }
        }

        dr_device_clear_component (device, DR_COMPONENT_RXCHANNELS);
        return dr_response_complete (context, AUD_SUCCESS);
    }

    // Display groups ---------------------------------------------------------------------------

    aud_error_t on_display_groups (const dr_response_context& context)
    {
        dr_device* device = context.device;
        const dgcp_msg* message = context.message;
        const uint16_t highest_id = drm_device_max_display_group_id (device->model);
        aud_error_t result = AUD_SUCCESS;
        int changed = 0;

        for (unsigned i = 0; i < message->bytes[17]; ++i)
        {
            const uint8_t* element = arcp_resource_at_index (message, i);

            if (element == nullptr)
            {
                if (changed)
                    dr_device_fire_changes (device, DR_CHANGE_DISPLAY_GROUPS);

                return dr_response_complete (context, AUD_ERR_INVALIDDATA);
            }

            const uint16_t id = 2u * element[0] >= 4 ? dt_read_u16 (element + 2) : 0;

            if (id == 0 || id > highest_id || device->display_groups == nullptr || id > device->display_groups->count)
            {
                if (changed)
                    dr_device_fire_changes (device, DR_CHANGE_DISPLAY_GROUPS);

                return invalid_id (context, "DisplayGroupQuery: invalid ID");
            }

            int one = 0;
            result = dr_display_group_update (&device->display_groups->entries[id - 1], element, message, &one);
            changed |= one;
        }

        if (context.more)
        {
            uint16_t stale = 0;

            for (uint16_t id = 1; id <= highest_id && stale == 0; ++id)
                if (dr_display_group_is_stale (device, id))
                    stale = id;

            if (stale != 0)
            {
                if (changed)
                    dr_device_fire_changes (device, DR_CHANGE_DISPLAY_GROUPS);

                dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);
                dr_device_init_packet (device, packet, ARCP_OP_DISPLAY_GROUP_QUERY);
                arcp_media_query_range_init (packet);
                arcp_media_query_range_add_range (packet, DRM_MEDIA_TYPE_ALL, stale, 0);
                return send_continuation (context, packet);
            }
        }

        dr_device_clear_component (device, DR_COMPONENT_DISPLAY_GROUPS);

        if (changed)
            dr_device_fire_changes (device, DR_CHANGE_DISPLAY_GROUPS);

        return dr_response_complete (context, result);
    }

    /** A channel query from the first stale channel; with none stale the component is done. */
    aud_error_t update_channels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, uint16_t count, bool any_stale, uint16_t stale_id,
                                 uint32_t component, uint16_t legacy, uint16_t media)
    {
        if (out != nullptr)
            *out = nullptr;

        if (count == 0)
            return AUD_SUCCESS;

        if (any_stale)
        {
            return dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf*, dr_request_id_t request) {
                return dr_device_prepare_resource_query (device, nullptr, request, start_id (stale_id), legacy, media);
            });
        }

        dr_device_clear_component (device, component);
        return AUD_SUCCESS;
    }

    /** A flow query from the first flow; the collection is emptied once it is sent, and rebuilt
        from the answers. */
    template <typename Flows>
    aud_error_t update_flows (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, Flows* flows, uint32_t component, uint16_t legacy,
                              uint16_t media, void (*clear) (Flows*))
    {
        if (out != nullptr)
            *out = nullptr;

        if (flows == nullptr || device->stale[component] == 0)
            return AUD_SUCCESS;

        const aud_error_t result = dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf*, dr_request_id_t request) {
            return dr_device_prepare_resource_query (device, nullptr, request, 1, legacy, media);
        });

        if (result == AUD_SUCCESS)
            clear (flows);

        return result;
    }
}

aud_error_t dr_device_update_component (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request, uint32_t component)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (device->state == DR_DEVICE_STATE_DELETING)
        return AUD_ERR_CLOSING;

    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    switch (component)
    {
        case DR_COMPONENT_TXCHANNELS: return dr_device_update_txchannels (device, callback, request, 0);
        case DR_COMPONENT_RXCHANNELS: return dr_device_update_rxchannels (device, callback, request, 0);
        case DR_COMPONENT_TXLABELS: return dr_device_update_txlabels (device, callback, request);
        case DR_COMPONENT_TXFLOWS: return dr_device_update_txflows (device, callback, request);
        case DR_COMPONENT_RXFLOWS: return dr_device_update_rxflows (device, callback, request);
        case DR_COMPONENT_PROPERTIES: return dr_device_update_properties (device, callback, request);
        case DR_COMPONENT_DISPLAY_GROUPS: return dr_device_update_display_groups (device, callback, request);
        default: return AUD_ERR_INVALIDPARAMETER;
    }
}

aud_error_t dr_device_prepare_resource_query (dr_device* device, dgcp_msg_buf** packet, dr_request_id_t request, uint16_t first, uint16_t legacy_opcode,
                                              uint16_t media_opcode)
{
    dgcp_msg_buf* buffer = dr_devices_get_request_packet (device->devices, request);

    if (buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (dr_device_is_media_supported (device))
    {
        dr_device_init_packet (device, buffer, media_opcode);
        arcp_media_query_range_init (buffer);
        arcp_media_query_range_add_range (buffer, DRM_MEDIA_TYPE_ALL, first, 0);
    }
    else
    {
        dr_device_init_packet (device, buffer, legacy_opcode);
        arcp_query_range_init (buffer);
        arcp_query_range_add_range (buffer, first, 0);
    }

    if (packet != nullptr)
        *packet = buffer;

    return AUD_SUCCESS;
}

aud_error_t dr_device_update_txchannels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, uint32_t)
{
    const dr_txchannel* stale = dr_device_query_impl::first_stale_txchannel (device);
    return dr_device_query_impl::update_channels (device, callback, out, dr_device_num_txchannels (device), stale != nullptr, dr_txchannel_get_global_id (stale),
                                                  DR_COMPONENT_TXCHANNELS, ARCP_OP_TX_CHANNEL_QUERY, ARCP_OP_TX_CHANNEL_MEDIA_QUERY);
}

aud_error_t dr_device_update_rxchannels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, uint32_t)
{
    const dr_rxchannel* stale = dr_device_query_impl::first_stale_rxchannel (device);
    return dr_device_query_impl::update_channels (device, callback, out, dr_device_num_rxchannels_all (device), stale != nullptr, dr_rxchannel_get_global_id (stale),
                                                  DR_COMPONENT_RXCHANNELS, ARCP_OP_RX_CHANNEL_QUERY, ARCP_OP_RX_CHANNEL_MEDIA_QUERY);
}

aud_error_t dr_device_update_txlabels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    using namespace dr_device_query_impl;

    if (out != nullptr)
        *out = nullptr;

    if (device->stale[DR_COMPONENT_TXLABELS] == 0)
        return AUD_SUCCESS;

    uint16_t first = 0;

    for (uint16_t id = 1; dr_device_num_txchannels (device) != 0 && id <= num_label_slots (device) && first == 0; ++id)
        if (device->labels->slots[id - 1].stale)
            first = id;

    if (first != 0)
        return dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf* packet, dr_request_id_t) {
            build_label_query (device, packet, first);
            return AUD_SUCCESS;
        });

    dr_device_clear_component (device, DR_COMPONENT_TXLABELS);
    return AUD_SUCCESS;
}

aud_error_t dr_device_update_txflows (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    return dr_device_query_impl::update_flows (device, callback, out, device->txflows, DR_COMPONENT_TXFLOWS, ARCP_OP_TX_FLOW_QUERY, ARCP_OP_TX_FLOW_MEDIA_QUERY,
                                               dr_txflows_clear);
}

aud_error_t dr_device_update_rxflows (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    return dr_device_query_impl::update_flows (device, callback, out, device->rxflows, DR_COMPONENT_RXFLOWS, ARCP_OP_RX_FLOW_QUERY, ARCP_OP_RX_FLOW_MEDIA_QUERY,
                                               dr_rxflows_clear);
}

aud_error_t dr_device_update_display_groups (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    using namespace dr_device_query_impl;

    if (device == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    if (drm_device_max_display_group_id (device->model) == 0)
        return AUD_SUCCESS;

    if (out != nullptr)
        *out = nullptr;

    if (device->stale[DR_COMPONENT_DISPLAY_GROUPS] == 0)
        return AUD_SUCCESS;

    return dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf* packet, dr_request_id_t) {
        dr_device_init_packet (device, packet, ARCP_OP_DISPLAY_GROUP_QUERY);
        arcp_media_query_range_init (packet);
        arcp_media_query_range_add_range (packet, 0, 1, 0);
        return AUD_SUCCESS;
    });
}

void dr_device_handle_socket_response (dr_device* device, dr_request* request, const aud_sockaddr* source, const dgcp_msg* message)
{
    for (uint32_t i = 0; i < dr_device_addresses_num_addresses (device->addresses); ++i)
    {
        const aud_sockaddr* address = dr_device_addresses_address_at_index (device->addresses, i);

        if (address != nullptr && aud_sockaddr_port (address) == aud_sockaddr_port (source))
        {
            dr_device_handle_response_internal (device, request, message);
            return;
        }
    }

    aud_log (dr_device_query_impl::log_of (device), AUD_LOGLEVEL_ERROR, "%s: Message source port does not match any known addresses!\n",
             "dr_device_handle_socket_response");
    dr_devices_complete_request (device->devices, request, AUD_ERR_ADDRNOTAVAIL);
    dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, "Invalid source port in recved message");
}

void dr_device_handle_domain_response (dr_device* device, dr_request* request, const dgcp_msg* message)
{
    if (device->via_ddm)
    {
        dr_device_handle_response_internal (device, request, message);
        return;
    }

    aud_log (dr_device_query_impl::log_of (device), AUD_LOGLEVEL_ERROR, "%s: Message not requested via DDM!\n", "dr_device_handle_domain_response");
    dr_devices_complete_request (device->devices, request, AUD_ERR_ADDRNOTAVAIL);
    dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, "Device domain address not set");
}

void dr_device_handle_response_internal (dr_device* device, dr_request* request, const dgcp_msg* message)
{
    using namespace dr_device_query_impl;
    device->deferring = 1;
    device->pending = 0;

    dr_response_context context {};
    context.device = device;
    context.request = request;
    context.message = message;
    context.status = dgcp_status (message);
    context.code = (uint16_t) (context.status & 0x0FFF);
    context.flags = (uint16_t) (context.status & 0xF000);
    context.opcode = dgcp_opcode (message);
    context.more = arcp_status_is_more (context.status);
    const aud_error_t mapped = dgcp_status_to_aud_error (context.status);

    if (arcp_status_is_success (context.status))
    {
        dr_device_handle_success_response (context);
    }
    else if (context.opcode == ARCP_OP_NODE_QUERY && (context.status == 0x000F || context.status == 0x0601))
    {
        if (dgcp_size (message) == DGCP_HEADER_SIZE)
            dr_device_handle_router_query (context, true);
        else
            dr_response_complete (context, mapped);
    }
    else if ((context.status & 0x0F00) != 0 || (context.status & 0x0FF0) == 0x030)
    {
        switch (context.opcode)
        {
            case ARCP_OP_RX_PORT_RANGE_QUERY: dr_device_handle_rx_port_range_query (context); break;
            case ARCP_OP_PROPERTIES_QUERY: dr_device_handle_router_prop_query (context); break;
            case ARCP_OP_NAMES_QUERY_LEGACY: dr_device_handle_router_identity (context); break;
            default: dr_response_complete (context, mapped); break;
        }
    }
    else
    {
        dr_response_complete (context, mapped);
    }

    device->deferring = 0;
    const uint32_t changes = device->pending;
    device->pending = 0;

    if (changes != 0 && device->changed != nullptr)
        device->changed (device, changes);
}

void dr_device_handle_success_response (const dr_response_context& context)
{
    using namespace dr_device_query_impl;

    switch (context.opcode)
    {
        case ARCP_OP_PING: dr_response_complete (context, AUD_SUCCESS); break;
        case ARCP_OP_NODE_QUERY: dr_device_handle_router_query (context, false); break;
        case ARCP_OP_NAMES_QUERY_LEGACY:
        case ARCP_OP_NAMES_QUERY: dr_device_handle_router_identity (context); break;
        case ARCP_OP_PROPERTIES_QUERY: dr_device_handle_router_prop_query (context); break;
        case ARCP_OP_PROPERTIES_SET: dr_device_handle_properties_set (context); break;
        case ARCP_OP_PROPERTIES_AVAILABILITY: dr_device_handle_properties_availability (context); break;
        case ARCP_OP_RX_PORT_RANGE_QUERY: dr_device_handle_rx_port_range_query (context); break;
        case ARCP_OP_TX_CHANNEL_QUERY: on_txchannels (context, false); break;
        case ARCP_OP_TX_CHANNEL_MEDIA_QUERY: on_txchannels (context, true); break;
        case ARCP_OP_TX_LABEL_QUERY: on_txlabels (context); break;
        case ARCP_OP_TX_LABEL_SET: on_txlabel_set (context); break;
        case ARCP_OP_TX_CHANNEL_ENABLE:
        case ARCP_OP_TX_CHANNEL_DISABLE: on_txchannel_enable (context); break;
        case ARCP_OP_TX_CHANNEL_VALUES: on_txchannel_values (context); break;
        case ARCP_OP_TX_FLOW_QUERY: on_txflows (context); break;
        case ARCP_OP_TX_FLOW_MEDIA_QUERY: on_txflows_media (context); break;
        case ARCP_OP_RX_CHANNEL_QUERY: on_rxchannels (context, false); break;
        case ARCP_OP_RX_CHANNEL_MEDIA_QUERY: on_rxchannels (context, true); break;
        case ARCP_OP_RX_FLOW_QUERY: on_rxflows (context); break;
        case ARCP_OP_RX_FLOW_MEDIA_QUERY: on_rxflows_media (context); break;
        case ARCP_OP_DISPLAY_GROUP_QUERY: on_display_groups (context); break;
        default: dr_response_complete (context, AUD_SUCCESS); break;
    }
}

aud_error_t dr_response_complete (const dr_response_context& context, aud_error_t result)
{
    dr_devices_complete_request (context.device->devices, context.request, result);
    return result;
}

void dr_device_clear_component (dr_device* device, uint32_t component)
{
    if (device->stale[component] != 0)
    {
        device->stale[component] = 0;
        dr_device_fire_changes (device, DR_CHANGE_STALE);
    }
}

void dr_device_update_flowsub_channels (dr_device* device)
{
    bool any = false;

    for (uint16_t i = 0; i < dr_device_num_rxchannels_all (device); ++i)
    {
        if (dr_rxchannel_get_flowsub_schedule_remove (device->rxchannels[i]))
        {
            dr_rxchannel_set_flowsub_schedule_remove (device->rxchannels[i], 0);
            any = true;
        }
    }

    if (any)
        dr_device_fire_changes (device, DR_CHANGE_RXCHANNELS);
}
