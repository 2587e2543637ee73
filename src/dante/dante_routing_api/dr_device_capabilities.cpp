#include "dante/dante_routing_api/dr_device_query.h"
#include "dante/libs/lib_dante/byte_order.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace dr_device_capabilities_impl
{
    enum : uint32_t
    {
        PROGRESS_PROP_AVAIL = 0x1,
        PROGRESS_NAMES = 0x2,
    };

    /** Property keys by their bit in the availability masks. */
    const uint16_t kAvailabilityKeys[] = { 0x8204, 0x8205, 0x0210, 0x0211, 0x8301, 0x8302, 0x8306, 0x8304, 0x0310, 0x0311,
                                           0x0303, 0x8021, 0x00F0, 0x0022, 0x0201, 0x8060, 0x0063, 0x8218, 0x8219 };

    enum : uint32_t
    {
        SETTABLE_TX_LATENCY = 1u << 1,   // 0x8205
        SETTABLE_UNICAST_FPP = 1u << 3,  // 0x211
        SETTABLE_UNICAST_LATENCY = 1u << 4,  // 0x8301
        SETTABLE_RX_FPP = 1u << 8,       // 0x310
    };

    int availability_index (uint16_t key)
    {
        for (int i = 0; i < (int) (sizeof (kAvailabilityKeys) / sizeof (kAvailabilityKeys[0])); ++i)
            if (kAvailabilityKeys[i] == key)
                return i;

        return -1;
    }

    aud_log_t* log_of (const dr_device* device) { return device->env != nullptr ? device->env->log : nullptr; }

    const char* name_or_empty (const dr_device* device)
    {
        const char* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    /** The name under which the device is advertised. */
    const char* advertised_name (const dr_device* device) { return device->advertised_name[0] != 0 ? device->advertised_name : device->requested_name; }

    /** Drops the model and everything of the handle that points into it. */
    void discard_model (dr_device* device)
    {
        dr_txflows_delete (device->txflows);
        dr_rxflows_delete (device->rxflows);
        device->txflows = nullptr;
        device->rxflows = nullptr;
        dr_txlabels_delete (device);
        dr_display_groups_delete (device);
        std::free (device->txchannels);
        std::free (device->rxchannels);
        device->txchannels = nullptr;
        device->rxchannels = nullptr;
        drm_device_delete (device->model);
        device->model = nullptr;
    }

    void fail_capabilities (const dr_response_context& context, aud_error_t error, const char* step)
    {
        char action[128];
        std::snprintf (action, sizeof (action), "Querying capabilities: %s", step);
        discard_model (context.device);
        dr_device_set_state (context.device, DR_DEVICE_STATE_ERROR, error, action);
        dr_response_complete (context, error);
    }

    /** What the node query says about the device. */
    struct node_capabilities
    {
        uint32_t node_flags = 0;
        uint16_t max_display_group = 0;
        uint8_t media_types = 0;
        uint32_t router_status = 0;
        bool names_requested = false;
        drm_media_capabilities media[DRM_NUM_MEDIA_TYPES] {};
    };

    void read_node_query (const dr_device* device, const dgcp_msg* message, node_capabilities* out)
    {
        out->node_flags = arcp_node_query_flags (message);
        out->max_display_group = arcp_node_query_max_display_group_id (message);
        const bool media = (out->node_flags & DR_NODE_FLAG_MEDIA) != 0;

        if (! media)
        {
            out->media_types = 1u << DANTE_MEDIA_TYPE_AUDIO;
            drm_media_capabilities& audio = out->media[0];
            audio.tx_channels = arcp_node_query_tx_channels (message);
            audio.rx_channels = arcp_node_query_rx_channels (message);
            audio.tx_slots = arcp_node_query_tx_slots (message);
            audio.rx_slots = arcp_node_query_rx_slots (message);

            if (device->arc_version < ARCP_VERSION_2_6_0)
            {
                audio.interfaces = 1;
            }
            else
            {
                audio.interfaces = arcp_node_query_intfs (message);
                audio.tx_labels = audio.tx_channels != 0 ? arcp_node_query_tx_max_aliases (message) : 0;
                audio.tx_flows = arcp_node_query_tx_max_bund (message);
                audio.rx_flows = arcp_node_query_rx_max_bund (message);
            }
        }
        else
        {
            const uint8_t* segment = arcp_node_query_media_resources (message);

            // A chain is short; the bound only guards against a malformed one.
            for (int n = 0; segment != nullptr && n < 64; ++n)
            {
                const uint8_t* next = nullptr;
                arcp_resource_counts first {}, second {};
                const uint16_t type = arcp_resource_counts_read (segment, &next, &first, &second);

                if (type >= DANTE_MEDIA_TYPE_AUDIO && type <= DANTE_MEDIA_TYPE_ANCILLARY)
                {
                    out->media_types |= (uint8_t) (1u << type);
                    drm_media_capabilities& c = out->media[type - DANTE_MEDIA_TYPE_AUDIO];
                    c.interfaces = first.values[0];
                    c.tx_channels = first.values[1];
                    c.tx_flows = first.values[2];
                    c.tx_slots = second.values[3];
                    c.rx_channels = first.values[5];
                    c.rx_flows = first.values[6];
                    c.rx_slots = second.values[7];
                    c.rx_format_list_length = second.values[8];

                    if (type == DANTE_MEDIA_TYPE_AUDIO && c.tx_channels != 0)
                        c.tx_labels = arcp_node_query_tx_max_aliases (message);
                }

                if (next == segment)
                    break;

                segment = next;
            }
        }

        if (dgcp_version (message) >= ARCP_VERSION_2_7_3)
        {
            const uint32_t status = arcp_node_query_status (message);
            out->router_status = (((status >> 16) & 1u) << 1) | (((status >> 1) & 1u) << 2) | ((status >> 17) & 1u);
            out->names_requested = ((status >> 17) & 1u) != 0;
        }
        else if ((out->media_types & (1u << DANTE_MEDIA_TYPE_AUDIO)) == 0 || media || out->media[0].tx_channels != 0)
        {
            out->router_status = 0;
        }
        else
        {
            out->router_status = out->media[0].rx_channels == 0 ? 2 : 0;
        }
    }

    /** Builds the model and the handle's records from the node query; the failing step's text
        on error. */
    aud_error_t build_model (dr_device* device, const node_capabilities& node, const char** step)
    {
        *step = "setting limits";
        drm_struct_sizes sizes {};
        drm_struct_sizes_init_defaults (&sizes);
        sizes.sizes[DRM_SIZE_TXCHANNEL] = sizeof (dr_txchannel);
        sizes.sizes[DRM_SIZE_RXCHANNEL] = sizeof (dr_rxchannel);
        aud_error_t result = drm_device_new (&sizes, &device->model);

        for (uint32_t media = DANTE_MEDIA_TYPE_AUDIO; result == AUD_SUCCESS && media <= DANTE_MEDIA_TYPE_ANCILLARY; ++media)
        {
            if ((node.media_types & (1u << media)) == 0)
                continue;

            const drm_media_capabilities& c = node.media[media - DANTE_MEDIA_TYPE_AUDIO];
            result = drm_device__add_limits_for_media (device->model, media, &c);

            if (result == AUD_SUCCESS && c.rx_format_list_length != 0)
                result = drm_rxchannels_allocate_format_lists_for_media (device->model->rx, media, c.rx_format_list_length);
        }

        if (result == AUD_SUCCESS)
            result = drm_device__add_limit_for_display_groups (device->model, node.max_display_group);

        if (result == AUD_SUCCESS)
            result = drm_device__limits_done (device->model);

        for (uint32_t media = DANTE_MEDIA_TYPE_AUDIO; result == AUD_SUCCESS && media <= DANTE_MEDIA_TYPE_ANCILLARY; ++media)
            if ((node.media_types & (1u << media)) != 0 && node.media[media - DANTE_MEDIA_TYPE_AUDIO].interfaces != 0)
                result = drm_device_update_capabilities_for_media (device->model, media, &node.media[media - DANTE_MEDIA_TYPE_AUDIO]);

        if (result == AUD_SUCCESS)
            result = drm_device_update_model (device->model);

        if (result != AUD_SUCCESS)
            return result;

        device->media_types = node.media_types;
        uint16_t tx_slots = 0, rx_slots = 0;

        for (const drm_media_capabilities& c : node.media)
        {
            tx_slots = c.tx_slots > tx_slots ? c.tx_slots : tx_slots;
            rx_slots = c.rx_slots > rx_slots ? c.rx_slots : rx_slots;
        }

        // Channel arrays in media order 3, 4, 5: the records are the routing layer's own.
        *step = "TXC alloc";
        const uint16_t tx_count = device->model->tx->channels.h.count;
        device->txchannels = static_cast<dr_txchannel**> (std::calloc (tx_count != 0 ? tx_count : 1, sizeof (dr_txchannel*)));

        if (device->txchannels == nullptr)
            return AUD_ERR_NOMEMORY;

        uint16_t at = 0;

        for (uint32_t media = DANTE_MEDIA_TYPE_AUDIO; media <= DANTE_MEDIA_TYPE_ANCILLARY; ++media)
        {
            const drm_resource_handles* block = drm_resource_media__all_handles_for_media (&device->model->tx->channels, media);

            for (uint16_t i = 0; block != nullptr && i < block->count && at < tx_count; ++i)
            {
                auto* channel = static_cast<dr_txchannel*> (block->handles[i]);
                dr_txchannel_init (device, channel);
                device->txchannels[at++] = channel;
            }
        }

        *step = "TXF alloc";
        device->txflows = dr_txflows_new (device, dr_devices_get_handles (device->devices), tx_slots);

        if (device->txflows == nullptr)
            return AUD_ERR_NOMEMORY;

        if (drm_tx_num_labels (device->model->tx) != 0)
        {
            *step = "TX labels alloc";
            result = dr_txlabels_new (device);

            if (result != AUD_SUCCESS)
                return result;
        }

        *step = "RXC alloc";
        const uint16_t rx_count = device->model->rx->channels.h.count;
        device->rxchannels = static_cast<dr_rxchannel**> (std::calloc (rx_count != 0 ? rx_count : 1, sizeof (dr_rxchannel*)));

        if (device->rxchannels == nullptr)
            return AUD_ERR_NOMEMORY;

        at = 0;

        for (uint32_t media = DANTE_MEDIA_TYPE_AUDIO; media <= DANTE_MEDIA_TYPE_ANCILLARY; ++media)
        {
            const drm_resource_handles* block = drm_resource_media__all_handles_for_media (&device->model->rx->channels, media);

            for (uint16_t i = 0; block != nullptr && i < block->count && at < rx_count; ++i)
            {
                auto* channel = static_cast<dr_rxchannel*> (block->handles[i]);
                dr_rxchannel_init (device, channel);
                device->rxchannels[at++] = channel;
            }
        }

        *step = "RXF alloc";
        device->rxflows = dr_rxflows_new (device, dr_devices_get_handles (device->devices), rx_slots);

        if (device->rxflows == nullptr)
            return AUD_ERR_NOMEMORY;

        if (node.max_display_group != 0)
        {
            *step = "DG alloc";
            result = dr_display_groups_new (device);
        }

        return result;
    }

    /** The step text of a repeated query whose answer no longer matches the model, or null. */
    const char* verify_model (const dr_device* device, const node_capabilities& node)
    {
        if (node.node_flags != device->node_flags)
            return "capabilities changed";

        for (uint32_t media = DANTE_MEDIA_TYPE_AUDIO; media <= DANTE_MEDIA_TYPE_ANCILLARY; ++media)
        {
            if ((node.media_types & (1u << media)) == 0)
                continue;

            const drm_media_capabilities* limits = drm_device_media_limits (device->model, media);
            const drm_media_capabilities& c = node.media[media - DANTE_MEDIA_TYPE_AUDIO];

            if (limits == nullptr || c.interfaces != limits->interfaces || c.tx_channels != limits->tx_channels || c.rx_channels != limits->rx_channels
                || c.tx_flows != limits->tx_flows || c.rx_flows != limits->rx_flows || c.tx_slots != limits->tx_slots || c.rx_slots != limits->rx_slots
                || (media == DANTE_MEDIA_TYPE_AUDIO && c.tx_labels != limits->tx_labels))
                return "limits changed";
        }

        return nullptr;
    }

    void mark_all_stale (dr_device* device)
    {
        for (uint32_t component = 0; component < DR_NUM_COMPONENTS; ++component)
            dr_device_mark_component_and_children_stale (device, component, 0);
    }

    /** Rebuilds the request as a bare header and sends it; the send's result. */
    aud_error_t send_bare (const dr_response_context& context, uint16_t opcode)
    {
        dgcp_msg_buf* packet = dr_devices_get_request_packet (context.device->devices, context.request);
        dr_device_init_packet (context.device, packet, opcode);
        return dr_device_send_message_to_device (context.device, context.request, packet);
    }

    void set_name_from_advert (dr_device* device)
    {
        char name[sizeof (dante_name_t)] {};
        aud_strlcpy (name, advertised_name (device), sizeof (name));
        dante_name_copy (device->device_name, name);
    }

    uint32_t read_u32 (const dgcp_msg* message, uint16_t key, bool valid)
    {
        uint32_t value = 0;
        return valid && arcp_property_read_u32 (message, key, &value) ? value : 0;
    }

    /** A u32 property value behind an offset of a property list; false when it does not resolve. */
    bool offset_value (const dgcp_msg* message, uint16_t raw_offset, uint32_t* value)
    {
        const uint8_t* stored = dgcp_array_msg_buffer_get_data (message, raw_offset, 4, 2, 4);

        if (stored == nullptr)
            return false;

        *value = dt_read_u32 (stored);
        return true;
    }

    /** Marks the properties stale after the device refused or did not apply a value. */
    void properties_stale (dr_device* device) { dr_device_mark_component_stale_inner (device, DR_COMPONENT_PROPERTIES, 0); }

    aud_error_t store_u32_block (dgcp_msg_buf* packet, uint16_t key, uint32_t value)
    {
        uint8_t bytes[4];
        dt_write_u32 (bytes, value);
        const uint16_t offset = dgcp_offset_allocate_data (packet, 4, 2, bytes);

        if (offset == 0 || dgcp_props_alloc (packet, key, offset) == nullptr)
            return AUD_ERR_NOBUFS;

        return AUD_SUCCESS;
    }
}

aud_error_t dr_device_query_capabilities (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    using namespace dr_device_capabilities_impl;

    if (device == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (device->state == DR_DEVICE_STATE_DELETING)
        return AUD_ERR_CLOSING;

    if (device->state == DR_DEVICE_STATE_ERROR || device->state == DR_DEVICE_STATE_RESOLVING)
        return AUD_ERR_INVALIDSTATE;

    const aud_error_t result = dr_device_send_request (device, callback, out, [device] (dgcp_msg_buf* packet, dr_request_id_t) {
        dr_device_init_packet (device, packet, ARCP_OP_NODE_QUERY);
        return AUD_SUCCESS;
    });

    if (result != AUD_SUCCESS)
        return result;

    device->capability_progress = PROGRESS_PROP_AVAIL | PROGRESS_NAMES;

    if (device->state == DR_DEVICE_STATE_RESOLVED)
        dr_device_set_state (device, DR_DEVICE_STATE_QUERYING, AUD_SUCCESS, nullptr);

    return AUD_SUCCESS;
}

void dr_device_progress_query (const dr_response_context& context)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;

    if (device->capability_progress & PROGRESS_PROP_AVAIL)
    {
        device->capability_progress &= ~PROGRESS_PROP_AVAIL;
        dr_devices_set_request_code (device->devices, context.request, 0);
        const aud_error_t result = send_bare (context, ARCP_OP_PROPERTIES_AVAILABILITY);

        // The request stays in use; closing the handle releases it.
        if (result != AUD_SUCCESS)
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, result, "QueryCapabilities: Error sending PROP_AVAIL query");

        return;
    }

    if (device->capability_progress & PROGRESS_NAMES)
    {
        device->capability_progress &= ~PROGRESS_NAMES;
        dr_devices_set_request_code (device->devices, context.request, 0);
        const uint16_t opcode = (device->node_flags & DR_NODE_FLAG_NAMES_1003) != 0 ? ARCP_OP_NAMES_QUERY : ARCP_OP_NAMES_QUERY_LEGACY;
        const aud_error_t result = send_bare (context, opcode);

        if (result != AUD_SUCCESS)
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, result, "QueryCapabilities: Error sending NAMES query");

        return;
    }

    if (device->state == DR_DEVICE_STATE_QUERIED)
        dr_device_set_state (device, DR_DEVICE_STATE_ACTIVE, AUD_SUCCESS, nullptr);

    dr_response_complete (context, AUD_SUCCESS);
}

void dr_device_handle_router_query (const dr_response_context& context, bool no_routing)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;
    node_capabilities node;

    if (no_routing)
    {
        device->capability_progress = 0;
        node.router_status = 2;
    }
    else
    {
        read_node_query (device, context.message, &node);

        if (node.names_requested)
            device->capability_progress |= PROGRESS_NAMES;
        else
            set_name_from_advert (device);
    }

    if (device->state == DR_DEVICE_STATE_QUERYING)
    {
        device->router_status = node.router_status;
        device->node_flags = node.node_flags;
        const char* step = nullptr;
        const aud_error_t result = build_model (device, node, &step);

        if (result != AUD_SUCCESS)
        {
            fail_capabilities (context, result, step);
            return;
        }

        mark_all_stale (device);
        dr_device_set_state (device, DR_DEVICE_STATE_QUERIED, AUD_SUCCESS, nullptr);
        dr_device_progress_query (context);
        return;
    }

    if (device->state == DR_DEVICE_STATE_QUERIED || device->state == DR_DEVICE_STATE_ACTIVE)
    {
        if (const char* step = verify_model (device, node))
        {
            fail_capabilities (context, DR_ERR_CAPABILITIES_CHANGED, step);
            return;
        }

        mark_all_stale (device);

        if (dr_store (device->router_status, node.router_status))
            dr_device_fire_changes (device, DR_CHANGE_ROUTER_STATUS);

        dr_device_progress_query (context);
        return;
    }

    fail_capabilities (context, AUD_ERR_INVALIDSTATE, "");
}

void dr_device_handle_properties_availability (const dr_response_context& context)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;

    if (context.code != ARCP_STATUS_SUCCESS)
    {
        const aud_error_t error = dgcp_status_to_aud_error (context.status);
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, error, "QueryCapabilities: Error handling PROP_AVAIL");
        dr_response_complete (context, error);
        return;
    }

    const dgcp_msg* message = context.message;

    for (unsigned i = 0; i < dgcp_array_msg_count (message); ++i)
    {
        const uint8_t* entry = dgcp_array_msg_entry_at_index (message, i, 4);

        if (entry == nullptr)
            break;

        const int index = availability_index (dgcp_prop_key (entry));

        if (index < 0)
            continue;

        const uint32_t bit = 1u << index;
        const uint16_t value = dgcp_prop_valint (entry);
        const uint32_t available = (value & 1) != 0 ? bit : 0;
        const uint32_t settable = (value & 2) != 0 ? bit : 0;

        if (device->state == DR_DEVICE_STATE_QUERIED)
        {
            device->properties.available = (device->properties.available & ~bit) | available;
            device->properties.settable = (device->properties.settable & ~bit) | settable;
        }
        else if ((device->properties.available & bit) != available || (device->properties.settable & bit) != settable)
        {
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, "QueryCapabilities: Error updating PROP_AVAIL");
            dr_response_complete (context, DR_ERR_CAPABILITIES_CHANGED);
            return;
        }
    }

    dr_device_progress_query (context);
}

void dr_device_handle_router_identity (const dr_response_context& context)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;
    device->capability_progress &= ~PROGRESS_NAMES;

    if (context.code == ARCP_STATUS_SUCCESS && context.opcode == ARCP_OP_NAMES_QUERY_LEGACY)
    {
        const char* name = arcp_names_legacy_device_name (context.message);

        if (name != nullptr && std::strcmp (name, device->device_name) != 0)
        {
            dante_name_copy (device->device_name, name);

            if (strcasecmp (device->device_name, advertised_name (device)) != 0)
                device->router_status |= 1u;
            else
                device->router_status &= ~1u;
        }

        dr_device_progress_query (context);
        return;
    }

    if (context.code == ARCP_STATUS_SUCCESS && context.opcode == ARCP_OP_NAMES_QUERY)
    {
        arcp_names names {};

        if (arcp_names_read (context.message, &names) != AUD_SUCCESS)
        {
            // The capability request stays open; closing the handle releases it.
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, "Identity query: name record corrupt or missing");
            return;
        }

        if (std::strcmp (names.device_name, device->device_name) != 0)
            dante_name_copy (device->device_name, names.device_name);

        if (names.advertised_name != nullptr && names.advertised_name[0] != 0 && strcasecmp (names.advertised_name, device->device_name) != 0)
        {
            dante_advertised_name_copy (device->advertised_name, names.advertised_name);
            device->router_status |= 1u;
        }
        else
        {
            device->advertised_name[0] = 0;
            device->router_status &= ~1u;
        }

        if (names.has_versions)
        {
            device->router_major = names.router_major;
            device->router_minor = names.router_minor;
            device->router_patch = names.router_patch;
            device->arc_version = names.arc_version;
        }

        dr_device_progress_query (context);
        return;
    }

    if (context.code >= 0x030 && context.code <= 0x03F)
    {
        set_name_from_advert (device);
        dr_device_progress_query (context);
        return;
    }

    dr_response_complete (context, dgcp_status_to_aud_error (context.status));
}

aud_error_t dr_device_update_properties (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    if (out != nullptr)
        *out = nullptr;

    if (device->stale[DR_COMPONENT_PROPERTIES] == 0)
        return AUD_SUCCESS;

    return dr_device_send_request (device, callback, out, [device] (dgcp_msg_buf* packet, dr_request_id_t) {
        arcp_properties_query_init (packet, dr_device_get_request_version (device));
        return AUD_SUCCESS;
    });
}

void dr_device_handle_router_prop_query (const dr_response_context& context)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;
    const dgcp_msg* message = context.message;
    const bool valid = context.code == ARCP_STATUS_SUCCESS;
    dr_device_properties& p = device->properties;
    bool changed = false;

    changed |= dr_store (p.tx_latency_ns, read_u32 (message, 0x8205, valid));
    changed |= dr_store (p.rx_latency_ns, read_u32 (message, 0x8306, valid));
    changed |= dr_store (p.tx_fpp, (uint16_t) read_u32 (message, 0x0210, valid));
    changed |= dr_store (p.unicast_fpp, (uint16_t) read_u32 (message, 0x0211, valid));
    changed |= dr_store (p.unicast_latency_ns, read_u32 (message, 0x8301, valid));
    changed |= dr_store (p.value_310, (uint16_t) read_u32 (message, 0x0310, valid));
    changed |= dr_store (p.value_8204, read_u32 (message, 0x8204, valid));
    changed |= dr_store (p.value_8302, read_u32 (message, 0x8302, valid));
    changed |= dr_store (p.value_8060, read_u32 (message, 0x8060, valid));
    changed |= dr_store (p.tx_audio_delay_us, read_u32 (message, 0x8218, valid) / 1000);
    changed |= dr_store (p.value_8219_us, read_u32 (message, 0x8219, valid) / 1000);
    changed |= dr_store (p.value_311, (uint16_t) read_u32 (message, 0x0311, valid));
    changed |= dr_store (p.value_303, (uint16_t) read_u32 (message, 0x0303, valid));
    changed |= dr_store (p.value_0f0, read_u32 (message, 0x00F0, valid) & 0xFFFF);
    changed |= dr_store (p.value_022, read_u32 (message, 0x0022, valid) & 0xFFFF);
    changed |= dr_store (p.value_201, read_u32 (message, 0x0201, valid) & 0xFFFF);
    changed |= dr_store (p.value_063, (uint16_t) read_u32 (message, 0x0063, valid));

    char text[sizeof (p.text_8021)] {};
    const char* stored = valid ? arcp_property_read_string (message, 0x8021) : nullptr;

    if (stored != nullptr)
        aud_strlcpy (text, stored, sizeof (text));

    if (std::strcmp (text, p.text_8021) != 0)
    {
        std::memcpy (p.text_8021, text, sizeof (text));
        changed = true;
    }

    if (changed)
        dr_device_fire_changes (device, DR_CHANGE_PROPERTIES);

    if (device->arc_version < ARCP_VERSION_2_6_0)
    {
        dr_device_clear_component (device, DR_COMPONENT_PROPERTIES);
        dr_response_complete (context, AUD_SUCCESS);
        return;
    }

    const aud_error_t result = send_bare (context, ARCP_OP_RX_PORT_RANGE_QUERY);

    if (result != AUD_SUCCESS)
        dr_response_complete (context, result);
}

void dr_device_handle_rx_port_range_query (const dr_response_context& context)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;

    if (context.code == ARCP_STATUS_SUCCESS)
    {
        uint16_t first = 0, last = 0;
        arcp_rx_port_range_read (context.message, &first, &last);
        // Both stores run: neither may be skipped by a short circuit.
        const bool firstChanged = dr_store (device->properties.rx_port_first, first);
        const bool lastChanged = dr_store (device->properties.rx_port_last, last);
        const bool changed = firstChanged || lastChanged;

        if (changed)
            dr_device_fire_changes (device, DR_CHANGE_PROPERTIES);
    }
    else if (context.code >= 0x030 && context.code <= 0x03F)
    {
        device->properties.rx_port_first = 0;
        device->properties.rx_port_last = 0;
    }
    else
    {
        dr_response_complete (context, dgcp_status_to_aud_error (context.status));
        return;
    }

    dr_device_clear_component (device, DR_COMPONENT_PROPERTIES);
    dr_response_complete (context, AUD_SUCCESS);
}

aud_error_t dr_device_set_unicast_performance_us (dr_device* device, uint32_t latency_us, uint16_t fpp, dr_device_response_fn callback, dr_request_id_t* out)
{
    using namespace dr_device_capabilities_impl;

    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_log (log_of (device), AUD_LOGLEVEL_DEBUG, "%s(%s): setting unicast performance properties to: latency=%uus fpp=%u\n",
             "dr_device_set_unicast_performance_us", name_or_empty (device), (unsigned) latency_us, (unsigned) fpp);

    if (device->arc_version < ARCP_VERSION_2_6_1)
        return AUD_ERR_VERSION;

    return dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf* packet, dr_request_id_t request) {
        dr_device_init_packet (device, packet, ARCP_OP_PROPERTIES_SET);
        dr_devices_set_request_code (device->devices, request, 1);
        dgcp_array_msg_buffer_init (packet, 5, 4);
        const uint32_t settable = device->properties.settable;
        const uint32_t latency_ns = latency_us * 1000u;
        const auto inline_value = [packet] (uint16_t key, uint16_t value) {
            return dgcp_props_alloc (packet, key, dt_to_network16 (value)) != nullptr ? AUD_SUCCESS : AUD_ERR_NOBUFS;
        };
        aud_error_t result = AUD_SUCCESS;
        bool any = false;

        if (result == AUD_SUCCESS && (settable & SETTABLE_TX_LATENCY) != 0)
            result = store_u32_block (packet, 0x8205, latency_ns), any = true;

        if (result == AUD_SUCCESS && (settable & SETTABLE_UNICAST_FPP) != 0)
            result = inline_value (0x0211, fpp), any = true;

        if (result == AUD_SUCCESS && (settable & SETTABLE_UNICAST_LATENCY) != 0)
            result = store_u32_block (packet, 0x8301, latency_ns), any = true;

        if (result == AUD_SUCCESS && (settable & SETTABLE_RX_FPP) != 0)
            result = inline_value (0x0310, fpp), any = true;

        if (result == AUD_SUCCESS && device->router_major <= 2)
            result = store_u32_block (packet, 0x8304, 1000), any = true;

        return result == AUD_SUCCESS && ! any ? AUD_ERR_NOTSUPPORTED : result;
    });
}

void dr_device_handle_properties_set (const dr_response_context& context)
{
    using namespace dr_device_capabilities_impl;
    dr_device* device = context.device;
    const dgcp_msg* request = &context.request->packet.message;
    const dgcp_msg* reply = context.message;
    dr_device_properties& p = device->properties;
    aud_error_t result = AUD_SUCCESS;
    bool not_applied = false, changed = false, tx_change = false, rx_change = false;

    for (unsigned i = 0; i < dgcp_array_msg_count (request); ++i)
    {
        const uint8_t* wanted = dgcp_array_msg_entry_at_index (request, i, 4);

        if (wanted == nullptr)
            break;

        const uint16_t key = dgcp_prop_key (wanted);
        const uint8_t* answer = dgcp_array_msg_entry_at_index (reply, i, 4);
        const uint8_t* entry = wanted;
        const dgcp_msg* source = request;

        if (answer != nullptr && dgcp_prop_key (answer) == key)
        {
            entry = answer;
            source = reply;
        }
        else if (answer != nullptr && dgcp_prop_key (answer) <= 2 && dgcp_prop_valint (answer) == key)
        {
            // The device refused this property.
            if (result == AUD_SUCCESS)
                result = AUD_ERR_INVALIDDATA;

            properties_stale (device);
            continue;
        }

        uint32_t value = 0;

        switch (key)
        {
            case 0x0211:
                value = dgcp_prop_valint (entry);

                if (value == 0)
                    not_applied = true;
                else if (dr_store (p.unicast_fpp, (uint16_t) value))
                    changed = tx_change = true;

                break;

            case 0x0310:
                value = dgcp_prop_valint (entry);

                if (value == 0)
                    not_applied = true;
                else if (dr_store (p.value_310, (uint16_t) value))
                    changed = rx_change = true;

                break;

            case 0x8301:
            case 0x8304:
                if (dgcp_prop_offset (entry) == 0)
                {
                    if (result == AUD_SUCCESS)
                        result = AUD_ERR_INVALIDDATA;

                    break;
                }

                if (! offset_value (source, dgcp_prop_offset (entry), &value) || value == 0)
                {
                    not_applied = true;
                    break;
                }

                if (key == 0x8304)
                {
                    if (dr_store (p.value_8304, value))
                        changed = rx_change = true;

                    break;
                }

                if (dr_store (p.unicast_latency_ns, value))
                    changed = rx_change = true;

                if (dr_store (p.tx_latency_ns, value))
                    changed = tx_change = true;

                break;

            default:
                // 0x8205: the device reports its transmit latency with the next property query.
                break;
        }
    }

    if (not_applied)
        properties_stale (device);

    if (changed)
        dr_device_fire_changes (device, DR_CHANGE_PROPERTIES);

    if (! dr_device_is_media_supported (device))
    {
        dgcp_msg_buf* packet = dr_devices_get_request_packet (device->devices, context.request);
        const uint16_t notices[2] = { (uint16_t) (tx_change ? ARCP_OP_TX_PROPERTIES_CHANGED : 0), (uint16_t) (rx_change ? ARCP_OP_RX_PROPERTIES_CHANGED : 0) };

        for (uint16_t opcode : notices)
        {
            if (opcode == 0)
                continue;

            // Sent on the request that is completed below: their answers match nothing.
            dr_device_init_range_packet (device, packet, opcode, 1, 0);
            const aud_error_t sent = dr_device_send_message_to_device (device, context.request, packet);

            if (sent != AUD_SUCCESS && result == AUD_SUCCESS)
                result = sent;
        }
    }

    dr_response_complete (context, result);
}

uint32_t dr_device_get_tx_latency_min_us (const dr_device* device)
{
    return device != nullptr && device->state == DR_DEVICE_STATE_ACTIVE ? device->properties.tx_latency_ns / 1000 : 0;
}

uint32_t dr_device_get_rx_latency_min_us (const dr_device* device)
{
    return device != nullptr && device->state == DR_DEVICE_STATE_ACTIVE ? device->properties.rx_latency_ns / 1000 : 0;
}

uint16_t dr_device_get_tx_fpp (const dr_device* device)
{
    return device != nullptr && device->state == DR_DEVICE_STATE_ACTIVE ? device->properties.tx_fpp : 0;
}
