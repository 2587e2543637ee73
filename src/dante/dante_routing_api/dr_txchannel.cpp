/*
 * Keeps the local picture of a device's transmit channels and their labels, and sends the requests
 * that change them. Parsed replies reach the model through two update functions, which clear a
 * channel's stale mark and report whether anything differed. Mute, enable and label requests leave
 * the model alone: they send, then mark the channel stale, so the new value comes with a later
 * update. Labels sit in one table per device, where a slot's position gives the label id and its
 * channel pointer names the carrier. That table has to be built before a label id or label name
 * can be resolved.
 */
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstdlib>
#include <cstring>

namespace dr_txchannel_impl
{
    // Only the step from fresh to stale is passed to the device, so repeated calls report once
    // until an update clears the mark.
    void mark_channel_stale (dr_txchannel* channel, bool manual)
    {
        if (channel->stale == 0)
        {
            channel->stale = 1;
            dr_device_mark_component_stale_inner (channel->device, DR_COMPONENT_TXCHANNELS, manual ? 1 : 0);
        }
    }

    /** Mute, unmute, enable or disable: a range body naming the one channel. */
    aud_error_t send_channel_switch (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, uint16_t opcode)
    {
        if (channel == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        const uint16_t id = channel->model.identity.media_id;

        // Id 0 counts as not yet known, so there is nothing to name in the request body.
        if (id == 0)
            return AUD_ERR_INVALIDSTATE;

        // Cleared before the send, so a send that fails without filling it leaves null rather than
        // an old handle. The two checks above return earlier and leave it untouched.
        if (out != nullptr)
            *out = nullptr;

        const aud_error_t result = dr_device_send_id_request (channel->device, callback, out, opcode, id);

        // A failed send keeps the channel fresh, because the device was not asked to change
        // anything.
        if (result == AUD_SUCCESS)
            mark_channel_stale (channel, true);

        return result;
    }

    dr_txlabel_slot* slot_of (dr_device* device, uint16_t label_id)
    {
        // Label ids start at 1: with a count of 4, ids 1 to 4 map to slots 0 to 3, while 0 and 5
        // give null. A device without a table gives null for every id.
        if (device->labels == nullptr || label_id == 0 || label_id > device->labels->count)
            return nullptr;

        return &device->labels->slots[label_id - 1];
    }
}

// A channel starts stale because no record has been read into it. Until the first update clears
// that, mark_channel_stale does nothing for it.
void dr_txchannel_init (dr_device* device, dr_txchannel* channel)
{
    channel->device = device;
    channel->stale = 1;
}

// Applies one audio channel entry to the model. changed_out is raised to 1 but not cleared here,
// so one variable can collect the result of many channels if the caller zeroes it first.
aud_error_t dr_txchannel_update (dr_txchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed_out)
{
    using namespace dr_txchannel_impl;

    // The audio type must already be in the model. Other channels are turned away before anything
    // is written, stale mark included.
    if (channel->model.identity.media_type != DANTE_MEDIA_TYPE_AUDIO)
        return AUD_ERR_INVALIDPARAMETER;

    drm_txchannel& model = channel->model;
    const uint16_t id = arcp_204_tx_channel_id (entry);
    const uint16_t flags = arcp_204_tx_channel_flags (entry);
    const uint8_t* format = arcp_204_tx_channel_format (entry, message);
    const char* label = arcp_204_tx_channel_label (entry, message);
    int changed = 0;
    channel->stale = 0;

    if (id != model.identity.media_id)
    {
        // This entry form carries a single number, which serves as both the global id and the id
        // within the media type.
        model.identity.id = id;
        model.identity.media_id = id;
        model.identity.media_type = DANTE_MEDIA_TYPE_AUDIO;
        changed = 1;
    }

    // Entry bits 1 to 3 land in model bits 0 to 2 and the other model bits survive. With entry
    // flags 0x0A and model flags 0x20, the shift gives 5 and the result is 0x25, which the queries
    // below read as enabled (0x1) and muted (0x4).
    changed |= dr_store (model.flags, (uint16_t) ((model.flags & ~0x7u) | ((flags >> 1) & 0x7u)));
    dr_ident_set_labels (&model.identity, nullptr, label, &changed);
    dante_formats formats {};
    dr_read_arcp_channel_formats (format, &formats);
    const dante_formats* current = drm_txchannel_get_audio_formats (&model);

    // Having no stored formats counts as a difference, so the first record always stores its own.
    if (current == nullptr || ! dante_formats_equals (current, &formats))
    {
        drm_txchannel_set_audio_formats (&model, &formats);
        changed = 1;
    }

    if ((flags & 0x100) == 0)
        model.latency = DRM_LATENCY_NONE;

    if (changed && changed_out != nullptr)
        *changed_out = 1;

    return AUD_SUCCESS;
}

// Applies an entry of any media type to the model. It follows the same changed_out and stale rules
// as dr_txchannel_update, but has no type check because the type itself comes from the entry.
aud_error_t dr_txchannel_media_update (dr_txchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed_out)
{
    using namespace dr_txchannel_impl;
    arcp_resource_element element {};
    arcp_resource_element_read (entry, message, &element);
    // The entry's first byte decides which late fields count: status needs 15, label 16, detail
    // 17, encryption 18 and display group 19. An entry of 16 therefore gives status and label,
    // while detail, encryption and group become 0.
    const uint8_t words = entry[0];
    drm_media_status media_status {};
    media_status.status = words >= 15 ? element.media_status[0] : 0;
    media_status.detail = words >= 17 ? element.media_status[1] : 0;
    uint32_t encryption = 0;

    // Values other than 1 and 2 are stored as 0. Only value 1 also shows up in the media status.
    if (words >= 18 && element.encryption == 1)
    {
        encryption = 1;
        media_status.encryption = 1;
    }
    else if (words >= 18 && element.encryption == 2)
    {
        encryption = 2;
    }

    drm_txchannel& model = channel->model;
    int changed = 0;
    channel->stale = 0;
    // The global id and the media id come from separate fields here, so the two may differ.
    changed |= dr_store (model.identity.id, element.id);
    // Mask 0x27 clears just the bits rebuilt here: entry bits 1 to 3 go to 0 to 2, and entry bit 4
    // goes to bit 5. Entry flags 0x12 give 0x01 and 0x20, so 0x21 is merged into what remains.
    const uint16_t flags = (uint16_t) ((model.flags & ~0x27u) | ((element.flags >> 1) & 0x7u) | (((element.flags >> 4) & 1u) << 5));
    changed |= dr_store (model.flags, flags);
    // Rebuilt whole rather than merged: entry bit 6 becomes bit 1, so the stored value is either 2
    // or 0.
    changed |= dr_store (model.media_flags, (uint16_t) (((element.flags >> 6) & 1u) << 1));
    dr_ident_set_labels (&model.identity, element.name, words >= 16 ? element.label : nullptr, &changed);
    changed |= dr_store (model.identity.media_type, (uint32_t) element.media_type);
    changed |= dr_store (model.identity.media_id, element.media_id);

    if (! drm_media_status_equal (&model.media_status, &media_status))
    {
        model.media_status = media_status;
        changed = 1;
    }

    changed |= dr_store (model.identity.display_group_id, (uint16_t) (words >= 19 ? element.display_group : 0));

    changed |= dr_read_element_format (message, element.media_type, element.format_offset, &model.format);

    // Bit 0x100 is consulted for audio alone; other media types keep the latency the model already
    // holds.
    if (element.media_type == DANTE_MEDIA_TYPE_AUDIO && (element.flags & 0x100) == 0)
        model.latency = DRM_LATENCY_NONE;

    changed |= dr_store (model.encryption, encryption);

    if (changed && changed_out != nullptr)
        *changed_out = 1;

    return AUD_SUCCESS;
}

// Edits the model only: no request is sent and the stale mark stays as it is. The mask may hold
// several bits, which are set or cleared together.
void dr_txchannel_set_flag_internal (dr_txchannel* channel, uint16_t bits, int on)
{
    if (channel != nullptr)
        channel->model.flags = on ? (uint16_t) (channel->model.flags | bits) : (uint16_t) (channel->model.flags & ~bits);
}

uint16_t dr_txchannel_get_id (const dr_txchannel* channel) { return channel != nullptr ? channel->model.identity.media_id : 0; }
uint16_t dr_txchannel_get_global_id (const dr_txchannel* channel) { return channel != nullptr ? channel->model.identity.id : 0; }
uint32_t dr_txchannel_get_media_type (const dr_txchannel* channel) { return channel != nullptr ? channel->model.identity.media_type : 0; }
// A null channel reads as not stale, just as the getters above answer 0 for it.
uint32_t dr_txchannel_is_stale (const dr_txchannel* channel) { return channel != nullptr ? channel->stale : 0; }

const char* dr_txchannel_get_default_name (const dr_txchannel* channel)
{
    // An empty name comes back as null, so callers need only test the pointer. What is returned is
    // the model's own storage, not a copy.
    return channel != nullptr && channel->model.identity.default_name[0] != 0 ? channel->model.identity.default_name : nullptr;
}

int dr_txchannel_is_muted (const dr_txchannel* channel) { return channel != nullptr && (channel->model.flags & 0x4) != 0; }
int dr_txchannel_is_enabled (const dr_txchannel* channel) { return channel != nullptr && (channel->model.flags & 0x1) != 0; }

uint32_t dr_txchannel_get_sample_rate (const dr_txchannel* channel)
{
    // The result 0 covers a null channel, an id not yet known and a channel without audio formats.
    if (channel == nullptr || channel->model.identity.media_id == 0)
        return 0;

    const dante_formats* formats = drm_txchannel_get_audio_formats (&channel->model);
    return formats != nullptr ? formats->sample_rate : 0;
}

aud_error_t dr_txchannel_get_txlabels (const dr_txchannel* channel, uint16_t* count, dr_txlabel* labels)
{
    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->model.identity.media_id == 0)
        return AUD_ERR_INVALIDSTATE;

    return dr_txlabels_get_for_channel (channel, count, labels);
}

// Bit 1 of flags admits the default name and bit 2 admits labels; with neither set the answer is
// 0. The label search covers the whole device, so its carrier is compared with this channel.
int dr_txchannel_has_name (const dr_txchannel* channel, const char* name, uint32_t flags)
{
    if (channel == nullptr || name == nullptr)
        return 0;

    if ((flags & 1) != 0 && channel->model.identity.default_name[0] != 0 && dante_name_equals (channel->model.identity.default_name, name))
        return 1;

    if ((flags & 2) != 0)
    {
        uint16_t label_id = 0;
        return dr_txlabels_channel_for_name (channel->device, name, &label_id) == channel ? 1 : 0;
    }

    return 0;
}

aud_error_t dr_txchannel_add_txlabel (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, const char* text, uint32_t flags)
{
    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->model.identity.media_id == 0)
        return AUD_ERR_INVALIDSTATE;

    if (text == nullptr || ! arcp_is_valid_label (text))
        return AUD_ERR_INVALIDPARAMETER;

    dr_device* device = channel->device;

    // Checked before the labels, so a clash with a channel's own name wins over a label clash. The
    // two codes tell whether this channel or another holds the name.
    if (dr_txchannel* canonical = dr_device_txchannel_with_name (device, text, 1))
        return canonical == channel ? DR_ERR_LABEL_CANONICAL_THIS : DR_ERR_LABEL_CANONICAL_OTHER;

    uint16_t label_id = 0;
    dr_txchannel* carrier = dr_txlabels_channel_for_name (device, text, &label_id);

    // The label is already in place and no request goes out, so the caller must not wait for the
    // callback.
    if (carrier == channel)
        return AUD_ERR_DONE;

    if (carrier != nullptr)
    {
        // Taking a label away from another channel needs bit 1 of flags.
        if ((flags & 1) == 0)
            return DR_ERR_LABEL_EXISTS_OTHER;

        // The old carrier is about to lose the label. It is marked before the send, so the mark
        // stays even if sending fails.
        if (carrier->model.identity.media_type == channel->model.identity.media_type)
            dr_txchannel_impl::mark_channel_stale (carrier, false);
    }

    // A label that moves keeps its id, while a new text is sent with id 0.
    return dr_txchannel_send_relabel_req (channel, text, carrier != nullptr ? label_id : 0, callback, out, 1);
}

aud_error_t dr_txchannel_remove_txlabel (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, const char* text)
{
    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->model.identity.media_id == 0)
        return AUD_ERR_INVALIDSTATE;

    if (text == nullptr || ! arcp_is_valid_label (text))
        return AUD_ERR_INVALIDPARAMETER;

    // A null array makes this call count only, so a channel without labels finishes before any
    // name is looked up.
    uint16_t count = 0;
    dr_txlabels_get_for_channel (channel, &count, nullptr);

    if (count == 0)
        return AUD_ERR_DONE;

    dr_device* device = channel->device;

    if (dr_txchannel* canonical = dr_device_txchannel_with_name (device, text, 1))
        return canonical == channel ? DR_ERR_LABEL_CANONICAL_THIS : DR_ERR_LABEL_CANONICAL_OTHER;

    uint16_t label_id = 0;

    // A label carried by another channel is reported the same way as one that does not exist.
    if (dr_txlabels_channel_for_name (device, text, &label_id) != channel)
        return AUD_ERR_NOTFOUND;

    // Null text asks for removal; the sender below turns it into the matching entry.
    return dr_txchannel_send_relabel_req (channel, nullptr, label_id, callback, out, 1);
}

aud_error_t dr_txchannel_set_muted (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, int muted)
{
    return dr_txchannel_impl::send_channel_switch (channel, callback, out, muted ? ARCP_OP_TX_CHANNEL_MUTE : ARCP_OP_TX_CHANNEL_UNMUTE);
}

aud_error_t dr_txchannel_set_enabled (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* out, int enabled)
{
    return dr_txchannel_impl::send_channel_switch (channel, callback, out, enabled ? ARCP_OP_TX_CHANNEL_ENABLE : ARCP_OP_TX_CHANNEL_DISABLE);
}

// Builds either a resource label or an alias entry, depending on whether the device supports
// media. Callers have already checked the channel pointer and its id.
aud_error_t dr_txchannel_send_relabel_req (dr_txchannel* channel, const char* text, uint16_t label_id, dr_device_response_fn callback, dr_request_id_t* out,
                                           int add)
{
    dr_device* device = channel->device;
    const bool media = dr_device_is_media_supported (device);

    // The alias form passes no media type along, so channels other than audio cannot be expressed
    // in it.
    if (! media && channel->model.identity.media_type != DANTE_MEDIA_TYPE_AUDIO)
        return AUD_ERR_INVALIDDATA;

    const aud_error_t result = dr_device_send_request (device, callback, out, [&] (dgcp_msg_buf* packet, dr_request_id_t) {
        bool built = false;

        if (media)
        {
            // The label id is not used in this form: channel id and media type pick the target.
            arcp_resource_label_init (packet, device->arc_version);
            built = arcp_resource_label_alloc_entry (packet, channel->model.identity.media_id, (uint16_t) channel->model.identity.media_type, text) != nullptr;
        }
        else
        {
            if (add)
            {
                arcp_tx_alias_set_init (packet, device->arc_version);
            }
            else
            {
                dgcp_init (&packet->message, dr_device_get_request_version (device), 0, 0x2013);
                dgcp_array_msg_buffer_init (packet, 1, 6);
            }

            // With add set, null text detaches the label by naming channel 0. Removing label 7
            // gives (7, 0, null), while adding "Mic" to channel 3 gives (0, 3, "Mic").
            const uint16_t channel_id = add && text == nullptr ? 0 : channel->model.identity.media_id;
            built = arcp_tx_aliases_alloc_with_label (packet, label_id, channel_id, text) != nullptr;
        }

        return built ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
    });

    if (result != AUD_SUCCESS)
        return result;

    // A relabel affects the channel and the label table alike, so both are marked, and only after
    // the send succeeded.
    dr_txchannel_impl::mark_channel_stale (channel, false);
    dr_device_mark_component_and_children_stale (device, DR_COMPONENT_TXLABELS, 0);
    return AUD_SUCCESS;
}

// Builds the label table while the device is in the querying state, once the model has its label
// records. A second call is refused and leaves the existing table alone.
aud_error_t dr_txlabels_new (dr_device* device)
{
    const aud_error_t state = dr_device_check_state_equals (device, DR_DEVICE_STATE_QUERYING);

    if (state != AUD_SUCCESS)
        return state;

    const drm_resource_handles* labels = drm_resource_media__all_handles_for_media (&device->model->tx->labels, DRM_MEDIA_TYPE_ALL);

    if (labels == nullptr || labels->count == 0)
        return AUD_ERR_INVALIDDATA;

    if (device->labels != nullptr)
        return AUD_ERR_ALREADY;

    auto* table = static_cast<dr_txlabels*> (std::calloc (1, sizeof (dr_txlabels)));
    auto* slots = static_cast<dr_txlabel_slot*> (std::calloc (labels->count, sizeof (dr_txlabel_slot)));

    // Freeing null is harmless, so one failed allocation does not leak the other.
    if (table == nullptr || slots == nullptr)
    {
        std::free (table);
        std::free (slots);
        return AUD_ERR_NOMEMORY;
    }

    // Slot i stands for label id i + 1: the records in media order.
    uint16_t at = 0;

    // Ids run on across blocks: blocks of 2 and 3 records give ids 1 to 2 and 3 to 5. Bounding by
    // labels->count keeps the writes inside the array, and slots start stale with no channel.
    for (const drm_media_block& block : device->model->tx->labels.media)
        for (uint16_t i = 0; i < block.h.count && at < labels->count; ++i)
            slots[at++] = { static_cast<drm_txlabel*> (block.h.handles[i]), 1, nullptr };

    table->count = labels->count;
    table->slots = slots;
    device->labels = table;
    return AUD_SUCCESS;
}

// Frees the table and slots but not the label records, which belong to the model. Resetting the
// pointer lets dr_txlabels_new run again.
void dr_txlabels_delete (dr_device* device)
{
    if (device == nullptr || device->labels == nullptr)
        return;

    std::free (device->labels->slots);
    std::free (device->labels);
    device->labels = nullptr;
}

// Stores one reported label. A channel id that resolves to no channel empties the slot instead of
// failing.
aud_error_t dr_txlabel_set (dr_device* device, uint16_t label_id, uint16_t channel_id, const char* text, dr_txlabel_change* change)
{
    dr_txchannel* channel = dr_device_get_txchannel_by_id (device, channel_id);
    dr_txlabel_slot* slot = dr_txchannel_impl::slot_of (device, label_id);

    if (slot == nullptr)
        return AUD_ERR_RANGE;

    bool changed = false;

    if (channel != nullptr)
    {
        if (text != nullptr && text[0] != 0 && ! dante_name_is_valid_channel_or_label_name (text))
            return AUD_ERR_INVALIDPARAMETER;

        // Must run before the name is written, since it looks for an empty old name: filling one
        // adds to the count, renaming does not.
        if (slot->label->identity.name[0] == 0 && text != nullptr && text[0] != 0)
            device->labels->with_channel++;

        // Null or empty text keeps the old name, yet the slot can still move to another channel
        // below.
        if (text != nullptr && text[0] != 0)
            changed |= dante_name_update (slot->label->identity.name, text) != 0;

        if (slot->channel != channel)
        {
            slot->channel = channel;
            changed = true;
        }
    }
    else if (slot->channel != nullptr)
    {
        slot->channel = nullptr;
        drm_txlabel_clear_name (slot->label);
        device->labels->with_channel--;
        changed = true;
    }

    if (change != nullptr)
    {
        if (changed)
            change->changed = 1;

        // Mode 0 makes the slot fresh. Otherwise it is stale if it changed now or was stale
        // before, so an earlier mark is not lost. A null change leaves the mark as it was.
        slot->stale = change->stale_mode == 0 ? 0 : (changed || slot->stale ? 1 : 0);
    }

    return AUD_SUCCESS;
}

// Empties a slot without removing it, so other label ids do not shift. Unlike dr_txlabel_set, it
// reports a slot that has no channel as not found.
aud_error_t dr_txlabel_delete (dr_device* device, uint16_t label_id, dr_txlabel_change* change)
{
    dr_txlabel_slot* slot = dr_txchannel_impl::slot_of (device, label_id);

    if (slot == nullptr)
        return AUD_ERR_RANGE;

    if (slot->channel == nullptr)
        return AUD_ERR_NOTFOUND;

    slot->channel = nullptr;
    drm_txlabel_clear_name (slot->label);
    device->labels->with_channel--;

    if (change != nullptr)
    {
        change->changed = 1;
        slot->stale = change->stale_mode;
    }

    return AUD_SUCCESS;
}

// On entry count is the room in labels, on return the total found, even if larger. With three
// labels and room for two, two are filled and count becomes 3; a null count leaves no room.
aud_error_t dr_txlabels_get_for_channel (const dr_txchannel* channel, uint16_t* count, dr_txlabel* labels)
{
    if (channel == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const dr_txlabels* table = channel->device->labels;
    const uint16_t room = count != nullptr ? *count : 0;
    uint16_t found = 0;

    for (uint16_t i = 0; table != nullptr && i < table->count; ++i)
    {
        if (table->slots[i].channel != channel)
            continue;

        if (labels != nullptr && found < room)
        {
            labels[found].channel = const_cast<dr_txchannel*> (channel);
            labels[found].id = (uint16_t) (i + 1);
            // Zeroing first matters because strncpy adds no terminator when the name fills the
            // whole limit.
            std::memset (labels[found].name, 0, sizeof (labels[found].name));
            std::strncpy (labels[found].name, table->slots[i].label->identity.name, DANTE_NAME_LENGTH - 1);
        }

        ++found;
    }

    if (count != nullptr)
        *count = found;

    return AUD_SUCCESS;
}

uint16_t dr_txlabels_id_for_name (const dr_device* device, const char* text)
{
    uint16_t id = 0;
    dr_txlabels_channel_for_name (device, text, &id);
    return id;
}

// The first slot with both a channel and a matching name wins; slots without a channel are
// skipped. label_id is zeroed before any check, so it reads 0 on every miss.
dr_txchannel* dr_txlabels_channel_for_name (const dr_device* device, const char* text, uint16_t* label_id)
{
    if (label_id != nullptr)
        *label_id = 0;

    if (device == nullptr || device->labels == nullptr || text == nullptr)
        return nullptr;

    for (uint16_t i = 0; i < device->labels->count; ++i)
    {
        const dr_txlabel_slot& slot = device->labels->slots[i];

        if (slot.channel != nullptr && dante_name_equals (slot.label->identity.name, text))
        {
            if (label_id != nullptr)
                *label_id = (uint16_t) (i + 1);

            return slot.channel;
        }
    }

    return nullptr;
}

// Returns 1 if at least one slot went from fresh to stale. It tells nobody itself, so acting on
// the result is up to the caller.
int dr_txlabels_mark_stale_inner (dr_device* device)
{
    int changed = 0;

    for (uint16_t i = 0; device != nullptr && device->labels != nullptr && i < device->labels->count; ++i)
    {
        if (device->labels->slots[i].stale == 0)
        {
            device->labels->slots[i].stale = 1;
            changed = 1;
        }
    }

    return changed;
}
