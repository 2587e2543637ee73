/*
 * Turns receive-channel records from a device's messages into the channel's stored model, and
 * sends subscribe, rename and mute requests for that channel. Two parsers share the work, one for
 * fixed-layout audio entries and one for variable-length entries that can also carry video; both
 * end in the same subscription routine. Requests never write the new value into the model: after a
 * successful send they mark the channel stale, and a later parse brings the value in and clears
 * the mark. A channel has to be initialised first, and requests are refused until a parse has
 * given it a nonzero media id.
 */
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstdio>
#include <cstring>

namespace dr_rxchannel_impl
{
    // Bytes in one fixed-layout entry; the last field read from it is the 16-bit offset at byte
    // 18.
    constexpr uint16_t kEntry = 20;

    // Gives null for a channel that has no device.
    aud_log_t* log_of (const dr_rxchannel* channel) { return channel->device != nullptr ? dr_device_get_env (channel->device)->log : nullptr; }

    // Kept apart from dt_read_u16, which reads ids and flags. In this code the result is only
    // passed on to message helpers or compared with zero, so don't do arithmetic on it.
    uint16_t raw_at (const uint8_t* p) { return dt_read_raw16 (p); }

    /** A 16-bit value of a segment, read when the segment and the message hold it. */
    uint16_t latency_of (const dgcp_msg* message, const uint8_t* segment, uint32_t flags)
    {
        // Bit 8 of the entry's flags announces the value. The segment's first byte is its length
        // in 16-bit words, so 2 means four bytes, just enough for the value at bytes 2 and 3; the
        // pointer check then covers the end of those four bytes.
        if ((flags & 0x100) == 0 || segment == nullptr || segment[0] < 2 || dgcp_packet_validate_ptr (message, segment + 4) != 0)
            return DRM_LATENCY_NONE;

        return dt_read_u16 (segment + 2);
    }

    /** Receive-state flags of the first interfaces from the two masks. */
    bool apply_interfaces (dr_rxchannel* channel, uint8_t available, uint8_t receiving)
    {
        bool changed = false;

        if ((available & 1) == 0)
            return false;

        // Stops at the first interface whose available bit is clear, so interface 1 counts only
        // when interface 0 is available too. With available 3 and receiving 2 the flags become 0
        // and 1; with available 2 nothing is touched and the old flags stay.
        for (unsigned i = 0; i < 2 && (available & (1u << i)) != 0; ++i)
        {
            uint8_t* flag = channel->model.rx_state != nullptr ? channel->model.rx_state[i] : nullptr;

            if (flag == nullptr)
                continue;

            const uint8_t value = (receiving & (1u << i)) != 0 ? 1 : 0;

            if (*flag != value)
            {
                *flag = value;
                changed = true;
            }
        }

        return changed;
    }

    // Tells the device only on the step from fresh to stale. Several requests in a row therefore
    // notify it once, with the manual value of the first, until a parse clears the mark.
    void mark_changed_stale (dr_rxchannel* channel, bool manual)
    {
        if (channel->stale == 0)
        {
            channel->stale = 1;
            dr_device_mark_component_stale_inner (channel->device, DR_COMPONENT_RXCHANNELS, manual ? 1 : 0);
        }
    }
}

// The model's receive-state pointers point into the channel itself, so an initialised channel must
// not be copied or moved bytewise: the copy would still write to the old object's flags. Starting
// stale means that requests don't notify the device about the channel before its first parse.
void dr_rxchannel_init (dr_device* device, dr_rxchannel* channel)
{
    channel->device = device;
    channel->stale = 1;
    channel->rx_state_refs[0] = &channel->rx_state_flags[0];
    channel->rx_state_refs[1] = &channel->rx_state_flags[1];
    channel->model.rx_state = channel->rx_state_refs;
}

// Parses one fixed-layout entry. The channel must already be typed as audio, otherwise nothing is
// changed, not even the stale mark. changed_out is only ever set to 1 and never cleared, so a
// caller can pass the same variable for many channels after zeroing it once.
aud_error_t dr_rxchannel_update (dr_rxchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed_out)
{
    using namespace dr_rxchannel_impl;

    if (channel->model.identity.media_type != DANTE_MEDIA_TYPE_AUDIO)
        return AUD_ERR_INVALIDPARAMETER;

    // Handed to every offset lookup below, in the place where the variable-length parser passes
    // DGCP_HEADER_SIZE.
    const uint16_t lower = dgcp_array_msg_size (message, kEntry);
    const uint16_t id = dt_read_u16 (entry);
    const uint16_t flags = dt_read_u16 (entry + 2);
    const uint8_t* format = arcp_channel_format_resolve (message, raw_at (entry + 4), lower);
    const char* tx_channel = dgcp_get_string (message, raw_at (entry + 6), lower, 0, nullptr);
    const char* tx_device = dgcp_get_string (message, raw_at (entry + 8), lower, 0, nullptr);
    const char* name = dgcp_get_string (message, raw_at (entry + 10), lower, 0, nullptr);
    const uint8_t available = entry[12];
    const uint8_t receiving = entry[13];
    const uint8_t status = entry[15];
    const uint8_t* latency = dgcp_offset_resolve (message, raw_at (entry + 18), lower, 1, 2);
    int changed = 0;
    drm_rxchannel& model = channel->model;
    channel->stale = 0;

    if (id != model.identity.media_id)
    {
        // This layout carries a single number, so it serves as both ids; the variable-length
        // layout stores them separately.
        model.identity.id = id;
        model.identity.media_id = id;
        model.identity.media_type = DANTE_MEDIA_TYPE_AUDIO;
        changed = 1;
    }

    dr_ident_set_labels (&model.identity, nullptr, name, &changed);
    // Moves bits 4 and 5 of the message flags to bits 0 and 1: 0x20 gives 2, 0x30 gives 3. Bit 0
    // is the one the mute getter tests.
    changed |= dr_store (model.state_flags, (uint16_t) (((flags >> 4) & 1) | (((flags >> 5) & 1) << 1)));
    dante_formats formats {};
    dr_read_arcp_channel_formats (format, &formats);
    const dante_formats* current = drm_rxchannel_get_audio_formats (&model);

    if (current == nullptr || ! dante_formats_equals (current, &formats))
    {
        drm_rxchannel_set_audio_formats (&model, &formats);
        changed = 1;
    }

    // Bit 3 goes to bit 0 and bit 10 to bit 2, so 0x0408 gives 5. This has to come before the
    // subscription call, which reads bit 0 to decide whether "." is acceptable as the device name.
    changed |= dr_store (model.flags, (uint16_t) (((flags >> 3) & 1) | (((flags >> 10) & 1) << 2)));
    changed |= apply_interfaces (channel, available, receiving);
    // Stored without comparison, so a new latency alone does not count as a change. The same holds
    // for the two masks below.
    model.latency = latency_of (message, latency, flags);
    channel->available_mask = available;
    channel->receiving_mask = receiving;
    // The result is not passed on: a refused name pair leaves the previous subscription and status
    // in place while the rest of the entry still applies.
    dr_rxchannel_update_subscription (channel, 0, tx_channel, tx_device, status, &changed);

    if (changed && changed_out != nullptr)
        *changed_out = 1;

    return AUD_SUCCESS;
}

// Parses one variable-length entry and, unlike the fixed-layout parser, takes the media type from
// the message instead of requiring audio beforehand.
aud_error_t dr_rxchannel_media_update (dr_rxchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed_out)
{
    using namespace dr_rxchannel_impl;
    arcp_resource_element element {};
    arcp_resource_element_read (entry, message, &element);
    const uint8_t words = entry[0];
    const uint8_t* segments[3] = {};
    const unsigned count = dgcp_extensible_data_get_segments (entry, segments, 3);
    drm_media_status media_status {};
    // Byte 0 of the entry is its length in 16-bit words, and each optional field is used only if
    // the entry is long enough. An entry of 17 words supplies status, label and detail, while
    // encryption and display group fall back to 0.
    media_status.status = words >= 15 ? element.media_status[0] : 0;
    media_status.detail = words >= 17 ? element.media_status[1] : 0;
    uint32_t encryption = 0;

    // Value 1 is recorded in the model and in the media status, value 2 in the model only;
    // anything else, or a shorter entry, leaves both at 0.
    if (words >= 18 && element.encryption == 1)
    {
        encryption = 1;
        media_status.encryption = 1;
    }
    else if (words >= 18 && element.encryption == 2)
    {
        encryption = 2;
    }

    const uint16_t display_group = words >= 19 ? element.display_group : 0;
    const char* tx_channel = nullptr;
    const char* tx_device = nullptr;
    uint8_t status = 0, available = 0, receiving = 0;

    // The second segment holds the subscription. Without it the names stay null and the status 0,
    // which makes the subscription routine clear what was stored.
    if (count >= 2)
    {
        const uint8_t* sub = segments[1];
        const uint32_t bytes = 2u * sub[0];

        // Each field needs the segment to reach past it. A length byte of 5 means 10 bytes: both
        // names and the status at byte 9 are read, but the interface masks stay 0.
        if (bytes >= 8)
        {
            const uint16_t raw_channel = raw_at (sub + 4), raw_device = raw_at (sub + 6);

            // One missing offset drops both names, since half a pair is no subscription.
            if (raw_channel != 0 && raw_device != 0)
            {
                tx_channel = dgcp_get_string (message, raw_channel, DGCP_HEADER_SIZE, 0, nullptr);
                tx_device = dgcp_get_string (message, raw_device, DGCP_HEADER_SIZE, 0, nullptr);
            }
        }

        status = bytes >= 10 ? sub[9] : 0;
        available = bytes >= 11 ? sub[10] : 0;
        receiving = bytes >= 12 ? sub[11] : 0;
    }

    drm_rxchannel& model = channel->model;
    int changed = 0;
    channel->stale = 0;
    changed |= dr_store (model.identity.id, element.id);
    dr_ident_set_labels (&model.identity, element.name, words >= 16 ? element.label : nullptr, &changed);

    if (! drm_media_status_equal (&model.media_status, &media_status))
    {
        model.media_status = media_status;
        changed = 1;
    }

    changed |= dr_store (model.state_flags, (uint16_t) (((element.flags >> 4) & 1) | (((element.flags >> 5) & 1) << 1)));
    changed |= dr_store (model.media_flags, (uint16_t) ((element.flags >> 6) & 1));
    changed |= dr_store (model.identity.media_type, (uint32_t) element.media_type);
    changed |= dr_store (model.identity.media_id, element.media_id);
    changed |= dr_store (model.identity.display_group_id, display_group);

    changed |= dr_read_element_format (message, element.media_type, element.format_offset, &model.format);

    if (element.media_type == DANTE_MEDIA_TYPE_VIDEO)
    {
        // Further formats, up to the list's length; a format that does not read empties it.
        drm_media_format_list& list = model.format_list;

        if (words >= 20 && element.video_formats_offset != 0 && list.formats != nullptr)
        {
            const uint8_t* array = dgcp_offset_array_resolve (message, element.video_formats_offset, DGCP_HEADER_SIZE);
            // Emptied before reading, so an array that doesn't resolve leaves no old formats
            // behind. Byte 1 of the array is its count and the offsets start at byte 2, so the
            // second one sits at byte 4. The list never sets the changed flag.
            list.count = 0;

            for (unsigned i = 0; array != nullptr && i < array[1] && list.count < list.max_length; ++i)
            {
                dante_video_format further {};

                if (arcp_get_video_format (message, raw_at (array + 2 + 2 * i), &further) != AUD_SUCCESS)
                {
                    list.count = 0;
                    break;
                }

                list.formats[list.count] = {};
                list.formats[list.count].media_type = DANTE_MEDIA_TYPE_VIDEO;
                dante_video_format_copy (&list.formats[list.count].u.video, &further);
                list.count++;
            }
        }
    }

    changed |= dr_store (model.encryption, encryption);

    // Other media types keep whatever latency the model already had.
    if (element.media_type == DANTE_MEDIA_TYPE_AUDIO)
        model.latency = latency_of (message, count >= 3 ? segments[2] : nullptr, element.flags);

    // Same bit mapping as in the fixed-layout parser, and likewise needed before the subscription
    // call.
    changed |= dr_store (model.flags, (uint16_t) (((element.flags >> 3) & 1) | (((element.flags >> 10) & 1) << 2)));
    changed |= apply_interfaces (channel, available, receiving);
    channel->available_mask = available;
    channel->receiving_mask = receiving;
    dr_rxchannel_update_subscription (channel, 0, tx_channel, tx_device, status, &changed);

    if (changed && changed_out != nullptr)
        *changed_out = 1;

    return AUD_SUCCESS;
}

// Stores the names, the joined text and the status, raising *changed only if something differs.
// Null or empty on either side means unsubscribed.
aud_error_t dr_rxchannel_update_subscription (dr_rxchannel* channel, uint16_t template_id, const char* tx_channel, const char* tx_device, uint8_t status,
                                              int* changed)
{
    drm_rxchannel& model = channel->model;
    bool any = dr_store (channel->template_id, template_id);

    if (tx_channel != nullptr && tx_channel[0] != 0 && tx_device != nullptr && tx_device[0] != 0)
    {
        const bool local = std::strcmp (tx_device, ".") == 0;

        // "." stands for the device itself and needs bit 0 of the model flags; other names must be
        // valid labels. On refusal names, text and status keep their old values, and only a new
        // template id is reported.
        if (! arcp_is_valid_label (tx_channel) || (local ? (model.flags & 1) == 0 : ! arcp_is_valid_label (tx_device)))
        {
            if (any && changed != nullptr)
                *changed = 1;

            return AUD_ERR_INVALIDPARAMETER;
        }

        if (std::strcmp (model.subscribed_channel, tx_channel) != 0 || std::strcmp (model.subscribed_device, tx_device) != 0)
        {
            dante_name_copy (model.subscribed_channel, tx_channel);
            std::snprintf (model.subscribed_device, sizeof (model.subscribed_device), "%s", tx_device);
            // Rebuilt only with the names, so the text always matches them: "Left" on "Mixer"
            // reads "Left@Mixer".
            std::snprintf (channel->subscription, sizeof (channel->subscription), "%s@%s", model.subscribed_channel, model.subscribed_device);
            any = true;
        }
    }
    else if (model.subscribed_channel[0] != 0 || model.subscribed_device[0] != 0)
    {
        model.subscribed_channel[0] = 0;
        model.subscribed_device[0] = 0;
        channel->subscription[0] = 0;
        any = true;
    }

    any |= dr_store (model.subscription_status, status);

    if (any && changed != nullptr)
        *changed = 1;

    return AUD_SUCCESS;
}

void dr_rxchannel_set_flow_slot_id (dr_rxchannel* channel, uint16_t slot) { channel->model.flow_slot_id = slot; }
void dr_rxchannel_set_flowsub_schedule_remove (dr_rxchannel* channel, uint32_t flag) { channel->model.flowsub_remove = flag; }
uint32_t dr_rxchannel_get_flowsub_schedule_remove (const dr_rxchannel* channel) { return channel->model.flowsub_remove; }
// The id used in requests; 0 means the channel has none yet, or is null.
uint16_t dr_rxchannel_get_id (const dr_rxchannel* channel) { return channel != nullptr ? channel->model.identity.media_id : 0; }
uint16_t dr_rxchannel_get_global_id (const dr_rxchannel* channel) { return channel != nullptr ? channel->model.identity.id : 0; }
uint32_t dr_rxchannel_is_stale (const dr_rxchannel* channel) { return channel != nullptr ? channel->stale : 0; }
const char* dr_rxchannel_get_name (const dr_rxchannel* channel) { return channel != nullptr ? drm_rxchannel_get_name (&channel->model) : nullptr; }

// Null when unsubscribed. The pointer leads into the channel, so the text can change under the
// caller at the next parse.
const char* dr_rxchannel_get_subscription (const dr_rxchannel* channel)
{
    return channel != nullptr && channel->subscription[0] != 0 ? channel->subscription : nullptr;
}

// Shows the last parsed state; a mute request alone does not alter it.
int dr_rxchannel_is_muted (const dr_rxchannel* channel) { return channel != nullptr && (channel->model.state_flags & 1) != 0; }

uint32_t dr_rxchannel_get_sample_rate (const dr_rxchannel* channel)
{
    if (channel == nullptr || channel->model.identity.media_id == 0)
        return 0;

    const dante_formats* formats = drm_rxchannel_get_audio_formats (&channel->model);
    return formats != nullptr ? formats->sample_rate : 0;
}

// A null tx_channel asks for an unsubscribe, whatever tx_device holds. Success means that the
// request was sent, not that the device has accepted it.
aud_error_t dr_rxchannel_subscribe (dr_rxchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, const char* tx_device,
                                    const char* tx_channel)
{
    const char* function = "dr_rxchannel_subscribe";

    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const uint16_t id = channel->model.identity.media_id;

    if (id == 0)
        return AUD_ERR_INVALIDSTATE;

    if (tx_device != nullptr)
    {
        if (std::strcmp (tx_device, ".") == 0)
        {
            if ((channel->model.flags & 1) == 0)
                return AUD_ERR_NOTSUPPORTED;
        }
        else if (! arcp_is_valid_label (tx_device))
        {
            return AUD_ERR_INVALIDPARAMETER;
        }
    }

    if (tx_channel != nullptr && ! arcp_is_valid_label (tx_channel))
        return AUD_ERR_INVALIDPARAMETER;

    if (tx_channel != nullptr && tx_device != nullptr)
        aud_log (dr_rxchannel_impl::log_of (channel), AUD_LOGLEVEL_DEBUG, "%s: subscribing %d to %s@%s\n", function, (int) id, tx_channel, tx_device);
    else
        aud_log (dr_rxchannel_impl::log_of (channel), AUD_LOGLEVEL_DEBUG, "%s: unsubscribing %d\n", function, (int) id);

    dr_device* device = channel->device;
    // The builder captures the arguments by reference, so it must run before the send call returns
    // and must not be kept for later.
    const aud_error_t result = dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf* packet, dr_request_id_t) {
        if (tx_channel != nullptr)
        {
            arcp_rx_subscribe_init (packet, device->arc_version);
            // Without a device name the builder refuses the entry and the request goes without it.
            arcp_204_rx_sub_req_alloc_str (packet, id, tx_channel, tx_device);
        }
        else
        {
            dr_device_init_range_packet (device, packet, ARCP_OP_RX_CHANNEL_UNSUBSCRIBE, 0, id);
        }

        return AUD_SUCCESS;
    });

    if (result != AUD_SUCCESS)
        return result;

    dr_rxchannel_impl::mark_changed_stale (channel, false);
    // Flows are marked stale here as well, which renaming and muting don't do, and regardless of
    // whether the channel was already stale.
    dr_device_mark_component_stale_inner (device, DR_COMPONENT_RXFLOWS, 0);
    return AUD_SUCCESS;
}

// A null name asks for the default name. A given name is checked before the id, so a bad label on
// a channel without an id yields the parameter error, not the state error.
aud_error_t dr_rxchannel_set_name (dr_rxchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, const char* name)
{
    const char* function = "dr_rxchannel_set_name";

    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const uint16_t id = channel->model.identity.media_id;

    if (name != nullptr)
    {
        if (! arcp_is_valid_label (name))
            return AUD_ERR_INVALIDPARAMETER;

        if (id == 0)
            return AUD_ERR_INVALIDSTATE;

        aud_log (dr_rxchannel_impl::log_of (channel), AUD_LOGLEVEL_DEBUG, "%s: renaming %d to %s\n", function, (int) id, name);
    }
    else
    {
        if (id == 0)
            return AUD_ERR_INVALIDSTATE;

        aud_log (dr_rxchannel_impl::log_of (channel), AUD_LOGLEVEL_DEBUG, "%s: renaming %d to default value\n", function, (int) id);
    }

    dr_device* device = channel->device;
    const aud_error_t result = dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf* packet, dr_request_id_t) {
        arcp_rx_relabel_init (packet, device->arc_version);
        arcp_204_rx_relabel_alloc_with_label (packet, id, name);
        return AUD_SUCCESS;
    });

    if (result == AUD_SUCCESS)
        dr_rxchannel_impl::mark_changed_stale (channel, false);

    return result;
}

aud_error_t dr_rxchannel_set_muted (dr_rxchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, int muted)
{
    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const uint16_t id = channel->model.identity.media_id;

    if (id == 0)
        return AUD_ERR_INVALIDSTATE;

    // Cleared ahead of the send so the caller doesn't keep an older request id; the two early
    // returns above leave it untouched.
    if (out != nullptr)
        *out = nullptr;

    const aud_error_t result = dr_device_send_id_request (channel->device, callback, out, muted ? ARCP_OP_RX_CHANNEL_MUTE : ARCP_OP_RX_CHANNEL_UNMUTE, id);

    // The only request here that marks the change as manual.
    if (result == AUD_SUCCESS)
        dr_rxchannel_impl::mark_changed_stale (channel, true);

    return result;
}
