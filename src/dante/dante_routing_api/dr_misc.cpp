/*
 * Helpers for the routing layer: they turn codes, states and protocol statuses into local or
 * readable form, read labels and formats from received messages into the model's records, and
 * answer channel questions per media type. The media views store no channels; they take a count
 * and a first channel from the model and hand out a window into the handle's pointer array.
 * Display groups have a lifecycle: created while the device is QUERYING, marked stale, refreshed
 * by updates, freed on delete. Label, format and group updates compare with what is stored, so
 * that the caller learns whether anything changed.
 */
#include "dante/dante_routing_api/dr_routing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dr_misc_impl
{
    struct ResultText
    {
        aud_error_t code;
        const char* text;
    };

    // Searched before the general library texts; a routing code without an entry here falls
    // through to aud_error_message.
    const ResultText DR_RESULT_STRINGS[] = {
        { DR_ERR_INVALID_HANDLE, "invalid handle" },
        { DR_ERR_NO_MORE_HANDLES, "no more handles" },
        { DR_ERR_CAPABILITIES_CHANGED, "capabilities changed" },
        { DR_ERR_LABEL_CANONICAL_THIS, "label error: the name is the canonical name of this channel" },
        { DR_ERR_LABEL_CANONICAL_OTHER, "label error: the name is the canonical name of another channel" },
        { DR_ERR_LABEL_EXISTS_OTHER, "label error: the label exists on another channel" },
        { DR_ERR_LABEL_MISSING, "label error: the label doesn't exist" },
    };

    // Indexed directly by the DR_DEVICE_STATE_ values, so the order must stay that of the enum:
    // state 5 picks QUERIED.
    const char* const kStateNames[] = { "DELETING", "ERROR", "RESOLVING", "RESOLVED", "QUERYING", "QUERIED", "ACTIVE" };

    /** The media view's channels: a contiguous part of the handle's array. */
    template <typename Channel>
    aud_error_t view_channels (const dr_media_device* view, uint16_t count, Channel** all, Channel* first, uint16_t* count_out, Channel*** out)
    {
        // The count goes out even when no list is wanted, so a caller can pass a null out to learn
        // the size alone.
        if (count_out != nullptr)
            *count_out = count;

        if (out == nullptr)
            return AUD_SUCCESS;

        // With no channels the callers pass a null first, so this return has to come before its id
        // is read.
        if (count == 0)
        {
            *out = nullptr;
            return AUD_SUCCESS;
        }

        // Global ids count from 1 over the whole array. If the first video channel has global id
        // 65, the list starts at all + 64 and runs for count entries, which works because the
        // channels of one media type have consecutive ids. Id 0 has no position and gives a null
        // list.
        const uint16_t global = first->model.identity.id;
        *out = global != 0 ? all + (global - 1) : nullptr;
        (void) view;
        return AUD_SUCCESS;
    }
}

const char* dr_error_message (aud_error_t code, char* buffer)
{
    for (const auto& entry : dr_misc_impl::DR_RESULT_STRINGS)
    {
        if (entry.code == code)
        {
            // A text too long for the buffer is cut, and the terminator is still written.
            std::snprintf (buffer, AUD_ERROR_MESSAGE_SIZE, "%s", entry.text);
            return buffer;
        }
    }

    return aud_error_message (code, buffer);
}

aud_error_t dgcp_status_to_aud_error (uint16_t status)
{
    // The mask drops the top bit and the lowest four bits, so statuses that differ just there
    // share a result: 0x8112 becomes 0x0110 and gives AUD_ERR_MSGSIZE, while 0x0003 becomes 0 and
    // counts as success.
    switch (status & 0x7FF0)
    {
        case 0x0000: return AUD_SUCCESS;
        case 0x0010: return AUD_ERR_VERSION;
        case 0x0020:
        case 0x0110: return AUD_ERR_MSGSIZE;
        case 0x0030: return AUD_ERR_NOTSUPPORTED;
        case 0x00F0: return AUD_ERR_INVALIDSTATE;
        case 0x0100: return AUD_ERR_INVALIDDATA;
        case 0x0600: return AUD_ERR_POLICY;
        // A group without a case of its own, such as 0x0200, becomes a general fault.
        default: return AUD_ERR_FAULT;
    }
}

const char* dr_device_internal_state_to_string (int32_t state)
{
    // Both ends are tested because state is signed; -1 and 7 give UNKNOWN instead of an index
    // outside the table.
    return state >= 0 && state <= 6 ? dr_misc_impl::kStateNames[state] : "UNKNOWN";
}

// Normalises a 1-based id range in place and returns 1 if it is usable. With count 64, {60, 0}
// becomes {60, 64}, {10, 200} becomes {10, 64}, and {0, 5} becomes the single id {5, 5}.
int dr_check_arcp_range (uint16_t* first, uint16_t* last, uint16_t count)
{
    if (*first != 0)
    {
        if (*last == 0 || *last > count)
            *last = count;

        // A start beyond the clamped end fails here: with count 64, {70, 0} has turned into {70,
        // 64} and returns 0.
        return *first <= *last ? 1 : 0;
    }

    // Without a start, last has to name one existing id. Nothing is clamped in this branch, so {0,
    // 200} with count 64 is refused and left as it was.
    if (*last == 0 || *last > count)
        return 0;

    *first = *last;
    return 1;
}

aud_error_t dr_ident_set_labels (drm_resource_identity* record, const char* name, const char* default_name, int* changed)
{
    // Empty strings are folded into null, so neither the label check nor dante_name_update is
    // given one.
    if (name != nullptr && name[0] == 0)
        name = nullptr;

    if (default_name != nullptr && default_name[0] == 0)
        default_name = nullptr;

    aud_error_t result = AUD_SUCCESS;

    if ((name != nullptr && ! arcp_is_valid_label (name)) || (default_name != nullptr && ! arcp_is_valid_label (default_name)))
        result = AUD_ERR_INVALIDDATA;

    // A bitwise or, because || would skip the update of default_name whenever name had changed.
    const int any = dante_name_update (record->name, name) | dante_name_update (record->default_name, default_name);

    if (any && changed != nullptr)
        *changed = 1;

    return result;
}

// Clears the record first, so no rate or encoding from an earlier read survives, even when format
// is null.
void dr_read_arcp_channel_formats (const uint8_t* format, dante_formats* formats)
{
    *formats = {};

    if (format == nullptr)
        return;

    formats->sample_rate = arcp_channel_format_rate (format);
    formats->native_encoding = arcp_channel_format_native_encoding (format);
    formats->pcm_native_encoding = arcp_channel_format_pcm_native (format);
    formats->pcm_map = arcp_channel_format_pcm_map (format);

    for (unsigned i = 0; i < arcp_channel_format_encoding_count (format); ++i)
        dante_formats_add_encoding (formats, arcp_channel_format_encoding_at_index (format, i));
}

// The three known media types take the same steps: decode into a local record, drop the stored
// format if decoding fails, and write the new one if none is stored or the stored one differs.
int dr_read_element_format (const dgcp_msg* message, uint32_t media_type, uint16_t offset, dante_media_format* format)
{
    switch (media_type)
    {
        case DANTE_MEDIA_TYPE_AUDIO:
        {
            const uint8_t* stored = arcp_channel_format_resolve (message, offset, DGCP_HEADER_SIZE);

            if (stored == nullptr)
            {
                if (drm_media_format_audio_formats (format) != nullptr)
                    drm_media_format_set_audio_formats (format, nullptr);

                return 0;
            }

            dante_formats formats {};
            dr_read_arcp_channel_formats (stored, &formats);
            const dante_formats* current = drm_media_format_audio_formats (format);

            // Compared by value, so a device repeating the same format does not count as a change.
            if (current != nullptr && dante_formats_equals (current, &formats))
                return 0;

            drm_media_format_set_audio_formats (format, &formats);
            return 1;
        }

        case DANTE_MEDIA_TYPE_VIDEO:
        {
            dante_video_format video {};

            if (arcp_get_video_format (message, offset, &video) != AUD_SUCCESS)
            {
                if (drm_media_format_video (format) != nullptr)
                    drm_media_format_set_video (format, nullptr);

                return 0;
            }

            const dante_video_format* current = drm_media_format_video (format);

            if (current != nullptr && dante_video_format_equals (current, &video))
                return 0;

            drm_media_format_set_video (format, &video);
            return 1;
        }

        case DANTE_MEDIA_TYPE_ANCILLARY:
        {
            dante_ancillary_format ancillary {};

            if (arcp_get_ancil_format (message, offset, &ancillary) != AUD_SUCCESS)
            {
                if (drm_media_format_ancillary (format) != nullptr)
                    drm_media_format_set_ancillary (format, nullptr);

                return 0;
            }

            const dante_ancillary_format* current = drm_media_format_ancillary (format);

            if (current != nullptr && dante_ancillary_format_equals (current, &ancillary))
                return 0;

            drm_media_format_set_ancillary (format, &ancillary);
            return 1;
        }

        // An unknown media type leaves the record's format as it is.
        default:
            return 0;
    }
}

// Builds the table with one entry for each id from 1 to the model's highest. It needs a device
// that is exactly QUERYING and has no table yet; on failure nothing is attached and nothing stays
// allocated.
aud_error_t dr_display_groups_new (dr_device* device)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->display_groups != nullptr)
        return AUD_ERR_ALREADY;

    const uint16_t count = drm_device_max_display_group_id (device->model);

    if (count == 0)
        return AUD_ERR_INVALIDDATA;

    const aud_error_t state = dr_device_check_state_equals (device, DR_DEVICE_STATE_QUERYING);

    if (state != AUD_SUCCESS)
        return state;

    auto* groups = static_cast<dr_display_groups*> (std::calloc (1, sizeof (dr_display_groups)));
    auto* entries = static_cast<dr_display_group_entry*> (std::calloc (count, sizeof (dr_display_group_entry)));

    // One test covers both allocations: free accepts null, so whichever block was obtained is
    // released.
    if (groups == nullptr || entries == nullptr)
    {
        std::free (groups);
        std::free (entries);
        return AUD_ERR_NOMEMORY;
    }

    // The group pointers are borrowed from the model. The 1 marks the entry stale until its first
    // successful update.
    for (uint16_t i = 0; i < count; ++i)
        entries[i] = { drm_display_group_at_index (device->model, i), 1 };

    groups->count = count;
    groups->entries = entries;
    device->display_groups = groups;
    return AUD_SUCCESS;
}

void dr_display_groups_delete (dr_device* device)
{
    if (device == nullptr || device->display_groups == nullptr)
        return;

    // The entries go first, since their pointer lives in the block freed next. Resetting the
    // handle's pointer makes a second call harmless and lets dr_display_groups_new run again.
    std::free (device->display_groups->entries);
    std::free (device->display_groups);
    device->display_groups = nullptr;
}

// Refreshes one entry from a received element. A bad name returns before anything is stored, so
// the entry keeps its old values and its stale mark.
aud_error_t dr_display_group_update (dr_display_group_entry* entry, const uint8_t* element, const dgcp_msg* message, int* changed)
{
    if (entry == nullptr || element == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // element[0] gives the length in two-byte units. A value of 4 means 8 bytes, enough for the
    // big-endian id in bytes 2 and 3 and the name offset in bytes 6 and 7; a value of 2 covers the
    // id alone. Bytes 0x01, 0x02 give id 258.
    const uint16_t id = 2u * element[0] >= 4 ? (uint16_t) ((element[2] << 8) | element[3]) : 0;
    uint16_t raw_name = 0;

    // memcpy avoids an unaligned 16-bit read and leaves the bytes in message order for
    // dgcp_get_string.
    if (2u * element[0] >= 8)
        std::memcpy (&raw_name, element + 6, 2);

    const char* name = dgcp_get_string (message, raw_name, DGCP_HEADER_SIZE, 0, nullptr);

    // A missing or empty name is let through to dante_name_update; a non-empty one has to pass the
    // check.
    if (name != nullptr && name[0] != 0 && ! dante_name_is_valid_channel_or_label_name (name))
        return AUD_ERR_INVALIDDATA;

    entry->stale = 0;
    int any = dante_name_update (entry->group->name, name);

    if (entry->group->id != id)
    {
        entry->group->id = id;
        any = 1;
    }

    if (changed != nullptr)
        *changed = any;

    return AUD_SUCCESS;
}

// An id out of range or a missing table also gives 0, so 0 does not prove that the group exists.
uint32_t dr_display_group_is_stale (const dr_device* device, uint16_t id)
{
    if (device == nullptr || device->display_groups == nullptr || id == 0 || id > device->display_groups->count)
        return 0;

    return device->display_groups->entries[id - 1].stale;
}

// Returns 1 if some entry went from fresh to stale, so a second call in a row returns 0.
int dr_display_groups_mark_stale_inner (dr_device* device)
{
    int changed = 0;

    for (uint16_t i = 0; device != nullptr && device->display_groups != nullptr && i < device->display_groups->count; ++i)
    {
        if (device->display_groups->entries[i].stale == 0)
        {
            device->display_groups->entries[i].stale = 1;
            changed = 1;
        }
    }

    return changed;
}

dr_media_device* dr_media_device_for_media_type (dr_device* device, uint32_t media_type)
{
    if (device == nullptr || media_type < DANTE_MEDIA_TYPE_AUDIO || media_type > DANTE_MEDIA_TYPE_ANCILLARY)
        return nullptr;

    // The types from audio to ancillary are consecutive numbers, so the distance from audio is the
    // array index.
    return &device->media[media_type - DANTE_MEDIA_TYPE_AUDIO];
}

uint16_t dr_media_device_num_rxchannels (const dr_media_device* view)
{
    // States below QUERYING, ERROR and DELETING among them, are treated as having no channels.
    if (view == nullptr || view->device == nullptr || view->device->state < DR_DEVICE_STATE_QUERYING || view->device->model == nullptr)
        return 0;

    return drm_rx_num_media_channels (view->device->model->rx, view->media_type);
}

aud_error_t dr_media_device_get_txchannels (const dr_media_device* view, uint16_t* count, dr_txchannel*** channels)
{
    if (view == nullptr || view->device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (view->device->state < DR_DEVICE_STATE_QUERYING || view->device->model == nullptr)
        return AUD_ERR_INVALIDSTATE;

    const uint16_t n = drm_tx_num_media_channels (view->device->model->tx, view->media_type);
    // Media ids start at 1, so id 1 is the first channel of this type, and its global id places
    // the list.
    drm_txchannel* first = n != 0 ? drm_tx_media_channel_with_id (view->device->model->tx, view->media_type, 1) : nullptr;
    return dr_misc_impl::view_channels (view, n, view->device->txchannels, reinterpret_cast<dr_txchannel*> (first), count, channels);
}

aud_error_t dr_media_device_get_rxchannels (const dr_media_device* view, uint16_t* count, dr_rxchannel*** channels)
{
    if (view == nullptr || view->device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (view->device->state < DR_DEVICE_STATE_QUERYING || view->device->model == nullptr)
        return AUD_ERR_INVALIDSTATE;

    const uint16_t n = drm_rx_num_media_channels (view->device->model->rx, view->media_type);
    drm_rxchannel* first = n != 0 ? drm_rx_media_channel_with_id (view->device->model->rx, view->media_type, 1) : nullptr;
    return dr_misc_impl::view_channels (view, n, view->device->rxchannels, reinterpret_cast<dr_rxchannel*> (first), count, channels);
}

// Needs ACTIVE, where the list calls accept QUERYING and later. channel is written once the checks
// have passed, and becomes null if the lookup finds nothing.
aud_error_t dr_media_device_txchannel_by_id (const dr_media_device* view, uint16_t id, dr_txchannel** channel)
{
    if (view == nullptr || view->device == nullptr || channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (view->device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    // A media type without channels fails here for any id, so the answer is
    // AUD_ERR_INVALIDPARAMETER and not AUD_ERR_NOTFOUND.
    if (id == 0 || id > drm_tx_num_media_channels (view->device->model->tx, view->media_type))
        return AUD_ERR_INVALIDPARAMETER;

    if (! dr_device_is_media_type_supported (view->device, view->media_type))
        return AUD_ERR_NOTFOUND;

    drm_txchannel* found = drm_tx_media_channel_with_id (view->device->model->tx, view->media_type, id);
    *channel = reinterpret_cast<dr_txchannel*> (found);
    return found != nullptr ? AUD_SUCCESS : AUD_ERR_NOTFOUND;
}

aud_error_t dr_media_device_rxchannel_by_id (const dr_media_device* view, uint16_t id, dr_rxchannel** channel)
{
    if (view == nullptr || view->device == nullptr || channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (view->device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    if (id == 0 || id > drm_rx_num_media_channels (view->device->model->rx, view->media_type))
        return AUD_ERR_INVALIDPARAMETER;

    if (! dr_device_is_media_type_supported (view->device, view->media_type))
        return AUD_ERR_NOTFOUND;

    drm_rxchannel* found = drm_rx_media_channel_with_id (view->device->model->rx, view->media_type, id);
    *channel = reinterpret_cast<dr_rxchannel*> (found);
    return found != nullptr ? AUD_SUCCESS : AUD_ERR_NOTFOUND;
}

aud_error_t dr_device_get_media_txchannels (const dr_device* device, uint32_t media_type, uint16_t* count, dr_txchannel*** channels)
{
    // Taken ahead of the range test, as no single view stands for all media types.
    if (media_type == DRM_MEDIA_TYPE_ALL)
        return dr_device_get_txchannels__all (device, count, channels);

    if (media_type < DANTE_MEDIA_TYPE_AUDIO || media_type > DANTE_MEDIA_TYPE_ANCILLARY)
        return AUD_ERR_NOTSUPPORTED;

    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return dr_media_device_get_txchannels (&device->media[media_type - DANTE_MEDIA_TYPE_AUDIO], count, channels);
}

aud_error_t dr_device_get_media_rxchannels (const dr_device* device, uint32_t media_type, uint16_t* count, dr_rxchannel*** channels)
{
    if (media_type == DRM_MEDIA_TYPE_ALL)
        return dr_device_get_rxchannels__all (device, count, channels);

    // The type is judged before the device, so an unsupported type is reported even for a null
    // device.
    if (media_type < DANTE_MEDIA_TYPE_AUDIO || media_type > DANTE_MEDIA_TYPE_ANCILLARY)
        return AUD_ERR_NOTSUPPORTED;

    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return dr_media_device_get_rxchannels (&device->media[media_type - DANTE_MEDIA_TYPE_AUDIO], count, channels);
}

// Scans in list order and stops at the first stale item, whose 1-based id it returns; channels
// answer with their id within the media type.
uint16_t dr_media_device_first_stale_component (const dr_media_device* view, uint32_t component)
{
    if (view == nullptr || view->device == nullptr)
        return 3;

    if (component == DR_COMPONENT_TXCHANNELS)
    {
        uint16_t count = 0;
        dr_txchannel** channels = nullptr;

        if (dr_media_device_get_txchannels (view, &count, &channels) != AUD_SUCCESS)
            return 0;

        for (uint16_t i = 0; i < count; ++i)
            if (channels[i]->stale)
                return channels[i]->model.identity.media_id;

        return 0;
    }

    if (component == DR_COMPONENT_RXCHANNELS)
    {
        uint16_t count = 0;
        dr_rxchannel** channels = nullptr;

        if (dr_media_device_get_rxchannels (view, &count, &channels) != AUD_SUCCESS)
            return 0;

        for (uint16_t i = 0; i < count; ++i)
            if (channels[i]->stale)
                return channels[i]->model.identity.media_id;

        return 0;
    }

    // Labels are not split by media type: the scan covers the device's whole table whichever view
    // asks.
    if (component == DR_COMPONENT_TXLABELS && view->device->labels != nullptr)
    {
        for (uint16_t i = 0; i < view->device->labels->count; ++i)
            if (view->device->labels->slots[i].stale)
                return (uint16_t) (i + 1);
    }

    return 0;
}

aud_error_t dr_media_device_set_tx_audio_delay (dr_media_device* view, uint32_t delay, int* changed)
{
    if (view == nullptr || view->device == nullptr || changed == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (view->media_type != DANTE_MEDIA_TYPE_AUDIO)
        return AUD_ERR_NOTSUPPORTED;

    if (view->device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    *changed = 0;

    // changed is cleared after the checks above, so on an error the caller's value stays
    // untouched.
    if (view->device->properties.tx_audio_delay_us != delay)
    {
        view->device->properties.tx_audio_delay_us = delay;
        *changed = 1;
    }

    return AUD_SUCCESS;
}
