/*
 * Builds the channel, flow and label records of a device, grouped by media type, and keeps their
 * numbering. The limits come first: drm_device__add_limits_for_media allocates the records, then
 * drm_device__limits_done hands out shared storage and creates the combined handle arrays. Later
 * drm_device_update_capabilities_for_media changes how many records are active, and
 * drm_device_update_model must follow before combined ids and totals agree with it. Records stay
 * at their addresses until drm_device_delete; changing counts rewrites just ids and handle arrays.
 */
#include "dante/dante_common/drm_device.h"

#include <cstdlib>
#include <cstring>

// Serves as the handle array of containers without records, so a non-null pointer can mean
// "finished" for them too. It is const and shared: drm_resource_media__update returns early on a
// zero count and so never writes to it, and drm_resource_media__free must not free it.
void* const k_drm_empty_handles[1] = { nullptr };

namespace drm_device_impl
{
    int media_index (uint32_t media_type)
    {
        // Maps the media types 3, 4 and 5 to the array indexes 0, 1 and 2, and everything else to
        // -1. This relies on the three values being consecutive.
        return media_type >= DANTE_MEDIA_TYPE_AUDIO && media_type <= DANTE_MEDIA_TYPE_ANCILLARY ? (int) (media_type - DANTE_MEDIA_TYPE_AUDIO) : -1;
    }

    // The combined handle array exists only after drm_resource_media__alloc_final, so its pointer
    // doubles as the state of the container.
    bool finished (const drm_resource_media* container) { return container->h.handles != nullptr; }

    // Valid only for records that begin with their drm_resource_identity; a new kind of record has
    // to keep it as the first member.
    drm_resource_identity* identity_of (void* record) { return static_cast<drm_resource_identity*> (record); }

    uint16_t ceil_div8 (uint16_t n) { return (uint16_t) ((n + 7u) / 8u); }

    // The position in this table links a field to its rule in kLargest, so the two tables must be
    // changed together.
    uint16_t drm_media_capabilities::* const kFields[9] = {
        &drm_media_capabilities::interfaces, &drm_media_capabilities::tx_channels, &drm_media_capabilities::tx_labels,
        &drm_media_capabilities::tx_flows,   &drm_media_capabilities::tx_slots,    &drm_media_capabilities::spare,
        &drm_media_capabilities::rx_slots,   &drm_media_capabilities::rx_channels, &drm_media_capabilities::rx_flows,
    };

    // Fields 1, 5 and 6 take the largest value, the others are summed.
    const bool kLargest[9] = { true, false, false, false, true, true, false, false, false };

    // Adds one media type to the totals of a device. With 2 interfaces and 8 tx_channels for
    // audio, then 1 and 4 for video, the aggregate has 2 interfaces and 12 tx_channels.
    void fold (drm_media_capabilities* aggregate, const drm_media_capabilities* one)
    {
        for (int i = 0; i < 9; ++i)
        {
            uint16_t& to = aggregate->*kFields[i];
            const uint16_t value = one->*kFields[i];
            to = kLargest[i] ? (value > to ? value : to) : (uint16_t) (to + value);
        }
    }

    /** One zero-filled block of entries and an array of references to them. */
    aud_error_t allocate_storage (size_t count, size_t entry_size, uint8_t** block, void*** refs)
    {
        *block = nullptr;
        *refs = nullptr;

        if (count == 0)
            return AUD_SUCCESS;

        auto* storage = static_cast<uint8_t*> (std::calloc (count, entry_size));
        auto** references = static_cast<void**> (std::calloc (count, sizeof (void*)));

        if (storage == nullptr || references == nullptr)
        {
            // Either of the two may have succeeded; free accepts the null one.
            std::free (storage);
            std::free (references);
            return AUD_ERR_NOMEMORY;
        }

        // The first reference equals the start of the block. free_storage depends on this, so the
        // entry at index 0 must not be redirected.
        for (size_t i = 0; i < count; ++i)
            references[i] = storage + i * entry_size;

        *block = storage;
        *refs = references;
        return AUD_SUCCESS;
    }

    /** The block a reference array starts (its first entry), freed with the array. */
    void free_storage (void** refs)
    {
        if (refs == nullptr)
            return;

        std::free (refs[0]);
        std::free (refs);
    }
}

// Fills in the smallest size each structure may have. A caller can enlarge entries to append data
// of its own, and drm_device_new refuses anything below these values.
void drm_struct_sizes_init_defaults (drm_struct_sizes* sizes)
{
    if (sizes == nullptr)
        return;

    sizes->sizes[DRM_SIZE_TXCHANNEL] = sizeof (drm_txchannel);
    sizes->sizes[DRM_SIZE_TXLABEL] = sizeof (drm_txlabel);
    // A slot is storage for one channel pointer, which drm_txflow_slot_channel reads from the
    // start of the entry.
    sizes->sizes[DRM_SIZE_TXFLOW_SLOT] = sizeof (void*);
    sizes->sizes[DRM_SIZE_TXFLOW_ADDRESS] = sizeof (drm_flow_address);
    sizes->sizes[DRM_SIZE_TXFLOW] = sizeof (drm_txflow);
    sizes->sizes[DRM_SIZE_RXCHANNEL_STATE] = 1;
    sizes->sizes[DRM_SIZE_RXCHANNEL] = sizeof (drm_rxchannel);
    sizes->sizes[DRM_SIZE_RXFLOW_SLOTSET] = sizeof (drm_idset);
    sizes->sizes[DRM_SIZE_RXFLOW_ADDRESS] = sizeof (drm_flow_address);
    sizes->sizes[DRM_SIZE_RXFLOW] = sizeof (drm_rxflow);
    sizes->sizes[DRM_SIZE_TX] = sizeof (drm_tx);
    sizes->sizes[DRM_SIZE_RX] = sizeof (drm_rx);
    sizes->sizes[DRM_SIZE_DEVICE] = sizeof (drm_device);
    sizes->sizes[DRM_SIZE_DISPLAY_GROUP] = sizeof (drm_display_group);
}

aud_error_t drm_device_new (const drm_struct_sizes* sizes, drm_device** out)
{
    if (sizes == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    drm_struct_sizes defaults {};
    drm_struct_sizes_init_defaults (&defaults);

    // Every size is compared before anything is allocated, because the code below accesses the
    // structures by their own layout inside blocks of the requested sizes.
    for (unsigned i = 0; i < DRM_NUM_SIZES; ++i)
        if (sizes->sizes[i] < defaults.sizes[i])
            return AUD_ERR_INVALIDDATA;

    // Zero-filling matters: null handle arrays mean "not finished yet", and drm_device_delete can
    // be called at any stage after this.
    auto* device = static_cast<drm_device*> (std::calloc (1, sizes->sizes[DRM_SIZE_DEVICE]));
    auto* tx = static_cast<drm_tx*> (std::calloc (1, sizes->sizes[DRM_SIZE_TX]));
    auto* rx = static_cast<drm_rx*> (std::calloc (1, sizes->sizes[DRM_SIZE_RX]));

    if (device == nullptr || tx == nullptr || rx == nullptr)
    {
        std::free (device);
        std::free (tx);
        std::free (rx);
        return AUD_ERR_NOMEMORY;
    }

    // The sizes are copied, as later allocations use them as the distance between neighbouring
    // records.
    device->sizes = *sizes;
    device->tx = tx;
    device->rx = rx;
    tx->device = device;
    rx->device = device;
    *out = device;
    return AUD_SUCCESS;
}

aud_error_t drm_device__add_limits_for_media (drm_device* device, uint32_t media_type, const drm_media_capabilities* limits)
{
    const int m = drm_device_impl::media_index (media_type);

    if (device == nullptr || limits == nullptr || m < 0)
        return AUD_ERR_INVALIDPARAMETER;

    // The containers and the shared storage count in 16 bits: limits whose totals do not fit
    // would leave the storage smaller than what is handed out, so they are refused.
    const drm_media_capabilities& L = *limits;
    // One more than the limit, because each media type with receive flows also gets a temporary
    // flow that needs addresses and slot sets like the others.
    const uint32_t flows_plus_one = (uint32_t) L.rx_flows + 1;
    // The sums add to what earlier media types have taken; the products are what this type needs
    // in shared storage. The product of three factors cannot slip through by wrapping: with
    // rx_slots * flows_plus_one at most 0xFFFF and at most 8192 bytes per set it stays below 2^32,
    // and a larger pair is refused by the entry before it.
    const uint32_t totals[] = {
        (uint32_t) device->tx->channels.h.count + L.tx_channels,
        (uint32_t) device->tx->flows.h.count + L.tx_flows,
        (uint32_t) device->tx->labels.h.count + L.tx_labels,
        (uint32_t) device->rx->channels.h.count + L.rx_channels,
        (uint32_t) device->rx->flows.h.count + L.rx_flows + 1,
        (uint32_t) L.interfaces * flows_plus_one,
        (uint32_t) L.rx_slots * flows_plus_one,
        (uint32_t) L.rx_slots * flows_plus_one * drm_device_impl::ceil_div8 (L.rx_channels),
        (uint32_t) L.interfaces * L.rx_channels,
        (uint32_t) L.tx_flows * L.interfaces,
        (uint32_t) L.tx_flows * L.tx_slots,
    };

    for (uint32_t total : totals)
        if (total > 0xFFFF)
            return AUD_ERR_INVALIDDATA;

    device->limits[m] = L;
    const size_t* s = device->sizes.sizes;
    aud_error_t result = drm_resource_media__alloc_media (&device->tx->channels, media_type, s[DRM_SIZE_TXCHANNEL], L.tx_channels, 0);

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_media (&device->tx->flows, media_type, s[DRM_SIZE_TXFLOW], L.tx_flows, 0);

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_media (&device->tx->labels, media_type, s[DRM_SIZE_TXLABEL], L.tx_labels, 0);

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_media (&device->rx->channels, media_type, s[DRM_SIZE_RXCHANNEL], L.rx_channels, 0);

    // Receive flows alone ask for a temporary record, the one drm_rx__temp_rxflow_for_media hands
    // out.
    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_media (&device->rx->flows, media_type, s[DRM_SIZE_RXFLOW], L.rx_flows, 1);

    if (result != AUD_SUCCESS)
        return result;

    // Reached only when all five allocations succeeded, so a failed call does not count towards
    // the aggregate limits.
    drm_device_impl::fold (&device->aggregate_limits, limits);
    device->limits_declared |= 1u << m;
    return AUD_SUCCESS;
}

aud_error_t drm_device__add_limit_for_display_groups (drm_device* device, uint16_t count)
{
    // Just notes the number; the groups are allocated in drm_device__limits_done, so this call has
    // to come before it.
    if (device != nullptr)
        device->num_display_groups = count;

    return AUD_SUCCESS;
}

// Closes the setup once all limits are declared. It sums the storage needed by all media types,
// allocates it in a few large blocks, gives each record its slices, and finally builds the
// combined handle arrays, owners and format tags.
aud_error_t drm_device__limits_done (drm_device* device)
{
    using namespace drm_device_impl;

    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    drm_tx* tx = device->tx;
    drm_rx* rx = device->rx;
    const size_t* s = device->sizes.sizes;
    uint32_t rx_addresses = 0, rx_sets = 0, bit_bytes = 0, rx_states = 0, tx_addresses = 0, tx_slots = 0;

    for (const drm_media_capabilities& L : device->limits)
    {
        // Example with 2 interfaces, 3 rx_flows, 4 rx_slots and 12 rx_channels: 4 flows with the
        // temporary one, so 8 addresses, 16 slot sets, 16 * 2 = 32 bytes of bits and 2 * 12 = 24
        // receive states.
        const uint32_t flows = (uint32_t) L.rx_flows + 1;
        rx_addresses += L.interfaces * flows;
        rx_sets += L.rx_slots * flows;
        bit_bytes += L.rx_slots * flows * ceil_div8 (L.rx_channels);
        rx_states += (uint32_t) L.interfaces * L.rx_channels;
        tx_addresses += (uint32_t) L.tx_flows * L.interfaces;
        tx_slots += (uint32_t) L.tx_flows * L.tx_slots;
    }

    // The block address is not kept separately, since the first entry of each reference array
    // points to it.
    uint8_t* unused = nullptr;

    // Each block is allocated only if it is not there yet. A need of zero entries is a success
    // that leaves the array null.
    if (rx->address_refs == nullptr && allocate_storage (rx_addresses, s[DRM_SIZE_RXFLOW_ADDRESS], &unused, &rx->address_refs) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    if (rx->slotset_refs == nullptr && allocate_storage (rx_sets, s[DRM_SIZE_RXFLOW_SLOTSET], &unused, &rx->slotset_refs) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    // One block holds the bits of all slot sets. They borrow their part of it, so
    // drm_device_delete frees it once and not set by set.
    if (rx->bits == nullptr && bit_bytes != 0 && (rx->bits = static_cast<uint8_t*> (std::calloc (bit_bytes, 1))) == nullptr)
        return AUD_ERR_NOMEMORY;

    if (rx->state_refs == nullptr && allocate_storage (rx_states, s[DRM_SIZE_RXCHANNEL_STATE], &unused, &rx->state_refs) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    if (tx->address_refs == nullptr && allocate_storage (tx_addresses, s[DRM_SIZE_TXFLOW_ADDRESS], &unused, &tx->address_refs) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    if (tx->slot_refs == nullptr && allocate_storage (tx_slots, s[DRM_SIZE_TXFLOW_SLOT], &unused, &tx->slot_refs) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    // Hand out consecutive slices, media types in order, records in media id order.
    uint32_t next_rx_address = 0, next_set = 0, next_bit = 0, next_state = 0, next_tx_address = 0, next_slot = 0;

    // The steps taken here must match the sums computed above, field by field. If one formula
    // changes alone, the last slices run past the end of their block.
    for (uint32_t m = 0; m < DRM_NUM_MEDIA_TYPES; ++m)
    {
        const drm_media_capabilities& L = device->limits[m];
        const uint16_t bytes = ceil_div8 (L.rx_channels);
        drm_media_block& flows = rx->flows.media[m];

        // Includes the temporary record behind the counted ones, which therefore has slices of its
        // own and shares none with a real flow.
        for (uint32_t i = 0; i < (uint32_t) flows.h.count + flows.h.temporaries; ++i)
        {
            auto* flow = static_cast<drm_rxflow*> (flows.h.handles[i]);
            // With no interfaces the pointer is null instead of a position in an array that may
            // not exist.
            flow->addresses = L.interfaces != 0 ? reinterpret_cast<drm_flow_address**> (rx->address_refs + next_rx_address) : nullptr;
            next_rx_address += L.interfaces;
            flow->slot_sets = L.rx_slots != 0 ? reinterpret_cast<drm_idset**> (rx->slotset_refs + next_set) : nullptr;
            flow->slot_capacity = L.rx_slots;

            for (uint16_t k = 0; k < L.rx_slots; ++k)
            {
                // Passing storage makes the set borrow its bits. For 12 channels it gets 2 bytes
                // and so a capacity of 16 ids.
                drm_idset_initialise (flow->slot_sets[k], bytes, bytes != 0 ? rx->bits + next_bit : nullptr);
                next_bit += bytes;
            }

            next_set += L.rx_slots;
        }

        drm_media_block& channels = rx->channels.media[m];

        for (uint32_t i = 0; i < channels.h.count; ++i)
        {
            auto* channel = static_cast<drm_rxchannel*> (channels.h.handles[i]);
            channel->rx_state = L.interfaces != 0 ? reinterpret_cast<uint8_t**> (rx->state_refs + next_state) : nullptr;
            next_state += L.interfaces;
        }

        drm_media_block& tx_flows = tx->flows.media[m];

        for (uint32_t i = 0; i < tx_flows.h.count; ++i)
        {
            auto* flow = static_cast<drm_txflow*> (tx_flows.h.handles[i]);
            flow->addresses = L.interfaces != 0 ? reinterpret_cast<drm_flow_address**> (tx->address_refs + next_tx_address) : nullptr;
            next_tx_address += L.interfaces;
            flow->slots = L.tx_slots != 0 ? tx->slot_refs + next_slot : nullptr;
            next_slot += L.tx_slots;
        }
    }

    aud_error_t result = drm_resource_media__alloc_final (&rx->flows);
    // Keeps a second pointer to the combined array. It remains valid because
    // drm_resource_media__update rewrites the entries in place and never allocates the array anew.
    rx->flows_all = rx->flows.h.handles;

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_final (&rx->channels);

    rx->channels_all = rx->channels.h.handles;

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_final (&tx->flows);

    tx->flows_all = tx->flows.h.handles;

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_final (&tx->channels);

    tx->channels_all = tx->channels.h.handles;

    if (result == AUD_SUCCESS)
        result = drm_resource_media__alloc_final (&tx->labels);

    tx->labels_all = tx->labels.h.handles;

    if (result != AUD_SUCCESS)
        return result;

    // Owners, and the form of each channel's and flow's media format.
    drm_resource_media* const containers[] = { &tx->channels, &tx->flows, &tx->labels, &rx->channels, &rx->flows };
    // Parallel to containers: index 0 to 2 belong to the transmit side, 3 and 4 to the receive
    // side. The chain of cases below uses the same indexes.
    void* const owners[] = { tx, tx, tx, rx, rx };

    for (int c = 0; c < 5; ++c)
    {
        for (drm_media_block& block : containers[c]->media)
        {
            // Walks the handles of each media type and not the combined array, which has no
            // entries until the first update and never contains the temporary flow.
            for (uint32_t i = 0; i < (uint32_t) block.h.count + block.h.temporaries; ++i)
            {
                drm_resource_identity* identity = identity_of (block.h.handles[i]);
                identity->owner = owners[c];
                dante_media_format* format = nullptr;

                if (c == 0)
                    format = &static_cast<drm_txchannel*> (block.h.handles[i])->format;
                else if (c == 1)
                    format = &static_cast<drm_txflow*> (block.h.handles[i])->format;
                else if (c == 3)
                    format = &static_cast<drm_rxchannel*> (block.h.handles[i])->format;
                else if (c == 4)
                    format = &static_cast<drm_rxflow*> (block.h.handles[i])->format;

                // Labels, index 2, have no media format and keep the null pointer.
                if (format != nullptr)
                {
                    format->media_type = identity->media_type;
                    // Channels of audio hold a set of formats, audio flows a single format.
                    format->form = identity->media_type == DANTE_MEDIA_TYPE_AUDIO && (c == 0 || c == 3) ? 1 : 0;
                }
            }
        }
    }

    if (device->num_display_groups != 0)
    {
        // Groups are created once; a second attempt would lose the existing block.
        if (device->display_groups != nullptr)
            return AUD_ERR_ALREADY;

        device->display_group_storage = static_cast<uint8_t*> (std::calloc (device->num_display_groups, s[DRM_SIZE_DISPLAY_GROUP]));
        device->display_groups = static_cast<drm_display_group**> (std::calloc (device->num_display_groups, sizeof (drm_display_group*)));

        if (device->display_group_storage == nullptr || device->display_groups == nullptr)
        {
            std::free (device->display_group_storage);
            std::free (device->display_groups);
            // Clearing both pointers keeps drm_device_delete from freeing them a second time and
            // makes drm_display_group_at_index answer null.
            device->display_group_storage = nullptr;
            device->display_groups = nullptr;
            return AUD_ERR_NOMEMORY;
        }

        for (uint16_t i = 0; i < device->num_display_groups; ++i)
            device->display_groups[i] = reinterpret_cast<drm_display_group*> (device->display_group_storage + i * s[DRM_SIZE_DISPLAY_GROUP]);
    }

    device->ready = 1;
    return AUD_SUCCESS;
}

// Sets how much of the declared limits a media type currently uses. The counts per media type
// change at once, while the combined ids, combined counts and aggregate stay as they were until
// drm_device_update_model runs.
aud_error_t drm_device_update_capabilities_for_media (drm_device* device, uint32_t media_type, const drm_media_capabilities* capabilities)
{
    const int m = drm_device_impl::media_index (media_type);

    if (device == nullptr || capabilities == nullptr || m < 0)
        return AUD_ERR_INVALIDPARAMETER;

    const drm_media_capabilities& limits = device->limits[m];

    // A media type without interfaces in its limits counts as not declared.
    if (limits.interfaces == 0)
        return AUD_ERR_NOTSUPPORTED;

    bool same = true;

    for (auto field : drm_device_impl::kFields)
    {
        // All fields are checked before any is stored, so a refused call leaves the device
        // unchanged.
        if (capabilities->*field > limits.*field)
            return AUD_ERR_INVALIDDATA;

        same = same && capabilities->*field == device->capabilities[m].*field;
    }

    // Unchanged values return early, which leaves the containers unmarked and their active_start
    // pointers in place.
    if (same)
        return AUD_SUCCESS;

    device->capabilities[m] = *capabilities;
    device->ready = 1;
    // The results are not looked at: the counts were compared with the limits above, and the
    // number of records of each type comes from those same limits.
    drm_resource_media__set_curr_for_media (&device->rx->flows, media_type, capabilities->rx_flows);
    drm_resource_media__set_curr_for_media (&device->rx->channels, media_type, capabilities->rx_channels);
    drm_resource_media__set_curr_for_media (&device->tx->flows, media_type, capabilities->tx_flows);
    drm_resource_media__set_curr_for_media (&device->tx->channels, media_type, capabilities->tx_channels);
    drm_resource_media__set_curr_for_media (&device->tx->labels, media_type, capabilities->tx_labels);
    return AUD_SUCCESS;
}

// Brings the combined view in line with the capabilities of the media types. Before the device is
// ready it does nothing and still reports success.
aud_error_t drm_device_update_model (drm_device* device)
{
    if (device == nullptr || ! device->ready)
        return AUD_SUCCESS;

    // The aggregate is rebuilt from zero, as fold adds to what is there; without the reset the
    // sums would grow with each call.
    device->aggregate = {};

    // Media types without interfaces are left out, so their other fields do not count towards the
    // totals.
    for (const drm_media_capabilities& capabilities : device->capabilities)
        if (capabilities.interfaces != 0)
            drm_device_impl::fold (&device->aggregate, &capabilities);

    drm_resource_media__update (&device->rx->flows);
    drm_resource_media__update (&device->rx->channels);
    drm_resource_media__update (&device->tx->flows);
    drm_resource_media__update (&device->tx->channels);
    drm_resource_media__update (&device->tx->labels);
    return AUD_SUCCESS;
}

// Accepts null and a device at any stage of its setup, since pointers not yet filled are null and
// the functions called here skip them.
void drm_device_delete (drm_device* device)
{
    if (device == nullptr)
        return;

    drm_tx* tx = device->tx;
    drm_rx* rx = device->rx;

    if (tx != nullptr)
    {
        drm_resource_media__free (&tx->flows);
        drm_resource_media__free (&tx->labels);
        drm_resource_media__free (&tx->channels);
        drm_device_impl::free_storage (tx->slot_refs);
        drm_device_impl::free_storage (tx->address_refs);
        std::free (tx);
    }

    if (rx != nullptr)
    {
        // Has to run while the receive channel records still exist; their container is emptied two
        // steps further down.
        drm_rxchannels_free_format_lists (rx);
        drm_resource_media__free (&rx->flows);
        drm_resource_media__free (&rx->channels);
        drm_device_impl::free_storage (rx->slotset_refs);
        drm_device_impl::free_storage (rx->address_refs);
        drm_device_impl::free_storage (rx->state_refs);
        std::free (rx->bits);
        std::free (rx);
    }

    std::free (device->display_group_storage);
    std::free (device->display_groups);
    std::free (device);
}

// Gives the aggregate as of the last drm_device_update_model for all media, or the current values
// of one type. The pointer refers into the device, so its content changes with later updates and
// ends with the device.
const drm_media_capabilities* drm_device_media_capabilities (const drm_device* device, uint32_t media_type)
{
    if (device == nullptr)
        return nullptr;

    if (media_type == DRM_MEDIA_TYPE_ALL)
        return &device->aggregate;

    const int m = drm_device_impl::media_index (media_type);
    return m >= 0 ? &device->capabilities[m] : nullptr;
}

const drm_media_capabilities* drm_device_media_limits (const drm_device* device, uint32_t media_type)
{
    if (device == nullptr)
        return nullptr;

    if (media_type == DRM_MEDIA_TYPE_ALL)
        return &device->aggregate_limits;

    const int m = drm_device_impl::media_index (media_type);
    return m >= 0 ? &device->limits[m] : nullptr;
}

uint16_t drm_device_max_display_group_id (const drm_device* device) { return device != nullptr ? device->num_display_groups : 0; }

// The index counts from 0. Null is returned until drm_device__limits_done has created the groups.
drm_display_group* drm_display_group_at_index (const drm_device* device, unsigned index)
{
    return device != nullptr && device->display_groups != nullptr && index < device->num_display_groups ? device->display_groups[index] : nullptr;
}

uint16_t drm_display_group_get_id (const drm_display_group* group) { return group != nullptr ? group->id : 0; }

// These five count the active records over all media types as of the last update of the model. The
// per-media counts further down read the capabilities and can already be newer.
uint16_t drm_rx_num_channels (const drm_rx* rx) { return rx != nullptr ? rx->channels.h.active : 0; }
uint16_t drm_rx_num_flows (const drm_rx* rx) { return rx != nullptr ? rx->flows.h.active : 0; }
uint16_t drm_tx_num_channels (const drm_tx* tx) { return tx != nullptr ? tx->channels.h.active : 0; }
uint16_t drm_tx_num_flows (const drm_tx* tx) { return tx != nullptr ? tx->flows.h.active : 0; }
uint16_t drm_tx_num_labels (const drm_tx* tx) { return tx != nullptr ? tx->labels.h.active : 0; }

uint16_t drm_rx_num_media_channels (const drm_rx* rx, uint32_t media_type)
{
    const drm_media_capabilities* c = rx != nullptr ? drm_device_media_capabilities (rx->device, media_type) : nullptr;
    return c != nullptr ? c->rx_channels : 0;
}

uint16_t drm_rx_num_media_flows (const drm_rx* rx, uint32_t media_type)
{
    const drm_media_capabilities* c = rx != nullptr ? drm_device_media_capabilities (rx->device, media_type) : nullptr;
    return c != nullptr ? c->rx_flows : 0;
}

uint16_t drm_tx_num_media_channels (const drm_tx* tx, uint32_t media_type)
{
    const drm_media_capabilities* c = tx != nullptr ? drm_device_media_capabilities (tx->device, media_type) : nullptr;
    return c != nullptr ? c->tx_channels : 0;
}

uint16_t drm_tx_num_media_flows (const drm_tx* tx, uint32_t media_type)
{
    const drm_media_capabilities* c = tx != nullptr ? drm_device_media_capabilities (tx->device, media_type) : nullptr;
    return c != nullptr ? c->tx_flows : 0;
}

uint16_t drm_rx_max_flow_slots (const drm_rx* rx, uint32_t media_type)
{
    const int m = drm_device_impl::media_index (media_type);
    // Taken from the current capabilities, not from the limits: a flow may have storage for more
    // slots than this returns.
    return rx != nullptr && m >= 0 ? rx->device->capabilities[m].rx_slots : 0;
}

uint16_t drm_tx_max_flow_slots (const drm_tx* tx, uint32_t media_type)
{
    const int m = drm_device_impl::media_index (media_type);
    return tx != nullptr && m >= 0 ? tx->device->capabilities[m].tx_slots : 0;
}

namespace drm_device_impl
{
    // Finds a record by its number, counted from 1 with 0 meaning none. For all media types the
    // number is the combined id, for one type it is the media id.
    void* record_with_id (const drm_resource_media* container, const drm_device* device, uint32_t media_type, uint16_t id, uint16_t current_count)
    {
        if (id == 0)
            return nullptr;

        // Only active records can be found by combined id. The inactive ones sit behind them in
        // the same array and are excluded by the comparison with h.active.
        if (media_type == DRM_MEDIA_TYPE_ALL)
            return finished (container) && id <= container->h.active ? container->h.handles[id - 1] : nullptr;

        const int m = media_index (media_type);

        // Two bounds apply: the current capability hides inactive records, and the allocated count
        // keeps the index inside the array.
        if (m < 0 || device == nullptr || id > current_count || id > container->media[m].h.count)
            return nullptr;

        return container->media[m].h.handles[id - 1];
    }
}

drm_rxchannel* drm_rx_media_channel_with_id (const drm_rx* rx, uint32_t media_type, uint16_t id)
{
    if (rx == nullptr)
        return nullptr;

    return static_cast<drm_rxchannel*> (drm_device_impl::record_with_id (&rx->channels, rx->device, media_type, id, drm_rx_num_media_channels (rx, media_type)));
}

drm_txchannel* drm_tx_media_channel_with_id (const drm_tx* tx, uint32_t media_type, uint16_t id)
{
    if (tx == nullptr)
        return nullptr;

    return static_cast<drm_txchannel*> (drm_device_impl::record_with_id (&tx->channels, tx->device, media_type, id, drm_tx_num_media_channels (tx, media_type)));
}

// Hands out the spare receive flow of a media type. It is the same record on each call and its
// content is not cleared, so two users at a time would overwrite each other.
drm_rxflow* drm_rx__temp_rxflow_for_media (drm_rx* rx, uint32_t media_type)
{
    const int m = drm_device_impl::media_index (media_type);

    if (rx == nullptr || m < 0)
        return nullptr;

    const drm_media_block& block = rx->flows.media[m];

    if (block.h.count == 0 || block.h.temporaries == 0)
        return nullptr;

    // The temporary record lies directly behind the counted ones: with 32 flows the handles 0 to
    // 31 are real and handle 32 is this one.
    auto* flow = static_cast<drm_rxflow*> (block.h.handles[block.h.count]);
    // The allocation numbered it like the others (33 in that case); 0 marks it as having no place
    // among the real flows.
    flow->identity.media_id = 0;
    flow->slot_capacity = rx->device->limits[m].rx_slots;
    return flow;
}

// Allocates the records of one media type as one zero-filled block with an array of handles into
// it. Possible once per type and only before drm_resource_media__alloc_final.
aud_error_t drm_resource_media__alloc_media (drm_resource_media* container, uint32_t media_type, size_t record_size, uint16_t count, uint16_t temporaries)
{
    const int m = drm_device_impl::media_index (media_type);

    if (container == nullptr || m < 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (drm_device_impl::finished (container))
        return AUD_ERR_INVALIDSTATE;

    drm_media_block& block = container->media[m];

    if (count == 0)
    {
        // A type without records is valid: it keeps null storage and handles, and the loops over
        // its count do nothing.
        block.h.count = 0;
        return AUD_SUCCESS;
    }

    // Enlarged record sizes have to remain a multiple of 4, or the limits of the media type are
    // refused.
    if (record_size == 0 || record_size % 4 != 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (block.storage != nullptr)
        return AUD_ERR_INVALIDSTATE;

    const uint32_t total = (uint32_t) count + temporaries;
    auto* storage = static_cast<uint8_t*> (std::calloc (total, record_size));
    auto** handles = static_cast<void**> (std::calloc (total, sizeof (void*)));

    if (storage == nullptr || handles == nullptr)
    {
        std::free (storage);
        std::free (handles);
        return AUD_ERR_NOMEMORY;
    }

    block.storage = storage;
    block.record_size = record_size;
    block.h.handles = handles;
    block.h.count = count;
    block.h.temporaries = temporaries;

    for (uint32_t i = 0; i < total; ++i)
    {
        handles[i] = storage + i * record_size;
        drm_resource_identity* identity = drm_device_impl::identity_of (handles[i]);
        identity->media_type = media_type;
        // Media ids start at 1 and stay with real records for good, whereas the combined id is
        // given out anew by each update.
        identity->media_id = (uint16_t) (i + 1);
    }

    // A running total that drm_device__add_limits_for_media reads to check the next media type
    // against the 16-bit bound.
    container->h.count = (uint16_t) (container->h.count + count);
    container->h.temporaries = (uint16_t) (container->h.temporaries + temporaries);
    return AUD_SUCCESS;
}

// Creates the combined array with one place per counted record; temporaries get none. It starts
// with null entries and no active records until drm_resource_media__update fills it.
aud_error_t drm_resource_media__alloc_final (drm_resource_media* container)
{
    if (container == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (drm_device_impl::finished (container))
        return AUD_ERR_INVALIDSTATE;

    uint32_t allocated = 0;

    for (const drm_media_block& block : container->media)
        allocated += block.h.count;

    container->h.count = (uint16_t) allocated;

    if (allocated == 0)
    {
        // The cast only fits the type of the field; nothing may write through this pointer.
        container->h.handles = const_cast<void**> (k_drm_empty_handles);
        return AUD_SUCCESS;
    }

    container->h.handles = static_cast<void**> (std::calloc (allocated, sizeof (void*)));
    return container->h.handles != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
}

aud_error_t drm_resource_media__set_curr_for_media (drm_resource_media* container, uint32_t media_type, uint16_t current)
{
    const int m = drm_device_impl::media_index (media_type);

    if (container == nullptr || m < 0)
        return AUD_ERR_INVALIDPARAMETER;

    drm_media_block& block = container->media[m];

    if (current > block.h.count)
        return AUD_ERR_INVALIDDATA;

    block.h.active = current;
    // The old position in the combined array no longer holds, so it is dropped until
    // drm_resource_media__update computes a new one and clears the changed mark.
    block.active_start = nullptr;
    container->changed = 1;
    return AUD_SUCCESS;
}

// Rebuilds the combined array in two passes, first the active records of all media types, then the
// inactive ones. With audio using 2 of 4 records and video 1 of 1, the ids are 1 and 2 for audio
// and 3 for video, and audio records 3 and 4 follow with id 0.
void drm_resource_media__update (drm_resource_media* container)
{
    // A zero count has to stop here, because such a container points to the shared constant array.
    if (container == nullptr || container->h.count == 0 || ! drm_device_impl::finished (container))
        return;

    uint16_t active = 0;

    for (drm_media_block& block : container->media)
    {
        block.active_start = block.h.active != 0 ? container->h.handles + active : nullptr;

        for (uint16_t i = 0; i < block.h.active; ++i)
        {
            // The combined id is the position plus 1. It can therefore change when a media type
            // earlier in the order gains or loses active records, so it should not be kept across
            // updates.
            drm_device_impl::identity_of (block.h.handles[i])->id = (uint16_t) (active + 1);
            container->h.handles[active++] = block.h.handles[i];
        }
    }

    container->h.active = active;
    // Continues behind the active part. Active and inactive records together add up to h.count, so
    // the array is filled exactly.
    uint16_t at = active;

    for (drm_media_block& block : container->media)
    {
        for (uint16_t i = block.h.active; i < block.h.count; ++i)
        {
            drm_device_impl::identity_of (block.h.handles[i])->id = 0;
            container->h.handles[at++] = block.h.handles[i];
        }
    }

    container->changed = 0;
}

// The returned handles include inactive records; callers that want the current ones have to stop
// at active. For all media types an empty container is returned as it is, while a single type
// without records gives null.
const drm_resource_handles* drm_resource_media__all_handles_for_media (const drm_resource_media* container, uint32_t media_type)
{
    if (container == nullptr)
        return nullptr;

    if (media_type == DRM_MEDIA_TYPE_ALL)
        return &container->h;

    const int m = drm_device_impl::media_index (media_type);
    return m >= 0 && container->media[m].h.count != 0 ? &container->media[m].h : nullptr;
}

const drm_resource_handles* drm_resource_media__all_handles_for_media_index (const drm_resource_media* container, unsigned index)
{
    return container != nullptr && index < DRM_NUM_MEDIA_TYPES && container->media[index].h.count != 0 ? &container->media[index].h : nullptr;
}

// Releases records and handles and resets the container to its initial state, so calling it twice
// does no harm. Memory that a record itself points to is not followed.
void drm_resource_media__free (drm_resource_media* container)
{
    if (container == nullptr)
        return;

    for (drm_media_block& block : container->media)
    {
        std::free (block.storage);
        std::free (block.h.handles);
        block = {};
    }

    if (container->h.handles != nullptr && container->h.handles != k_drm_empty_handles)
        std::free (container->h.handles);

    container->h = {};
}

// Prepares a set of ids from 1 to 8 * length. With storage given, the set borrows it and clears
// it; otherwise it allocates bits of its own. Earlier bits are not released, so a set that owns
// some must go through drm_idset_free first.
aud_error_t drm_idset_initialise (drm_idset* set, uint16_t length, uint8_t* storage)
{
    if (set == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    set->count = 0;
    set->length = length;
    set->capacity = (uint16_t) (8u * length);
    set->owns_bits = 0;

    if (storage != nullptr)
    {
        set->bits = storage;
        std::memset (storage, 0, length);
        return AUD_SUCCESS;
    }

    set->bits = length != 0 ? static_cast<uint8_t*> (std::calloc (length, 1)) : nullptr;

    if (length != 0 && set->bits == nullptr)
    {
        // A capacity of zero makes the set behave as empty, so the null bits are not accessed
        // after the failure.
        set->capacity = 0;
        set->length = 0;
        return AUD_ERR_NOMEMORY;
    }

    // Also set for length 0, where bits is null and freeing it does nothing.
    set->owns_bits = 1;
    return AUD_SUCCESS;
}

void drm_idset_free (drm_idset* set)
{
    // Borrowed bits are left alone; they belong to the block from which drm_device__limits_done
    // cut them.
    if (set != nullptr && set->owns_bits)
        std::free (set->bits);

    if (set != nullptr)
        *set = {};
}

int drm_idset_equals (const drm_idset* a, const drm_idset* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;

    // Length 0 is settled before memcmp, as bits may be null then.
    return a->count == b->count && a->length == b->length && (a->length == 0 || std::memcmp (a->bits, b->bits, a->length) == 0);
}

// Copies the content into the destination's own bits and leaves its ownership as it is. The
// lengths must match; otherwise nothing changes and 0 is returned.
int drm_idset_copy (drm_idset* destination, const drm_idset* source)
{
    if (destination == nullptr || source == nullptr || destination->length != source->length)
        return 0;

    destination->count = source->count;

    if (source->length != 0)
        std::memcpy (destination->bits, source->bits, source->length);

    return 1;
}

void drm_idset_clear (drm_idset* set)
{
    if (set == nullptr)
        return;

    set->count = 0;

    if (set->length != 0)
        std::memset (set->bits, 0, set->length);
}

int drm_idset_contains (const drm_idset* set, uint16_t id)
{
    // Id n is stored at bit n - 1, because 0 is not an id. Id 10 is bit 9: byte 1, mask 0x02.
    return set != nullptr && id != 0 && id <= set->capacity && (set->bits[(id - 1) / 8] & (1u << ((id - 1) % 8))) != 0;
}

int drm_idset_add (drm_idset* set, uint16_t id)
{
    // An id already present returns 0 like an invalid one. Refusing it keeps count equal to the
    // number of bits set, which drm_idset_get_nth_element depends on.
    if (set == nullptr || id == 0 || id > set->capacity || drm_idset_contains (set, id))
        return 0;

    set->bits[(id - 1) / 8] = (uint8_t) (set->bits[(id - 1) / 8] | (1u << ((id - 1) % 8)));
    set->count++;
    return 1;
}

// n counts from 0 in ascending order of the ids, whatever order they were added in: for the set 3,
// 10 the value 1 gives 10. A result of 0 means there is no such element.
uint16_t drm_idset_get_nth_element (const drm_idset* set, uint16_t n)
{
    if (set == nullptr || n >= set->count)
        return 0;

    uint16_t seen = 0;

    for (uint32_t id = 1; id <= set->capacity; ++id)
        if (drm_idset_contains (set, (uint16_t) id) && seen++ == n)
            return (uint16_t) id;

    return 0;
}

drm_txchannel* drm_txflow_slot_channel (const drm_txflow* flow, unsigned slot)
{
    if (flow == nullptr || flow->slots == nullptr)
        return nullptr;

    // slots holds references to the entries, and the entry in turn holds the channel pointer. The
    // caller must keep slot below the tx_slots limit of the flow's media type. An entry not yet
    // set gives null, since the storage starts zero-filled.
    return *static_cast<drm_txchannel**> (flow->slots[slot]);
}

void drm_txflow_set_slot_channel (drm_txflow* flow, unsigned slot, drm_txchannel* channel)
{
    // Stores the pointer alone; the channel still belongs to its container. Passing null empties
    // the slot.
    if (flow != nullptr && flow->slots != nullptr)
        *static_cast<drm_txchannel**> (flow->slots[slot]) = channel;
}
