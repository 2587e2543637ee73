/*
 * Reads, sets, compares and copies the records that describe channels, labels and flows, and
 * manages the heap blocks behind a receive flow and the channel format lists. The media type and
 * form of a dante_media_format tell which payload is current, so the readers hand out a payload
 * pointer when these tags match, and the setters write tags and payload together. A receive flow
 * reaches its slot sets and addresses through pointer arrays owned by a drm_rxflow_buffers:
 * allocation comes first, as it resets the flow's pointers, and deletion frees the blocks and
 * zeroes the flow. The config and status copies compare fields with the destination and report
 * differences as change bits.
 */
#include "dante/dante_common/drm_device.h"

#include <cstdlib>
#include <cstring>

namespace drm_records_impl
{
    // Looks at the first byte, so the field must be a real array or pointer; an empty string
    // counts as no name.
    bool has_name (const char* field) { return field[0] != 0; }

    // Form 1 holds a dante_formats and form 0 a single dante_audio_format, so a flow prepared by
    // single_audio yields null here although its media type is audio. The pointer leads into the
    // record itself, so a later format setter changes what it shows.
    const dante_formats* audio_formats_of (const dante_media_format& format)
    {
        return format.media_type == DANTE_MEDIA_TYPE_AUDIO && format.form == 1 ? &format.u.audio_formats : nullptr;
    }

    // The media type alone decides, since set_video stores one payload shape and writes form 0.
    const dante_video_format* video_of (const dante_media_format& format)
    {
        return format.media_type == DANTE_MEDIA_TYPE_VIDEO ? &format.u.video : nullptr;
    }

    const dante_ancillary_format* ancillary_of (const dante_media_format& format)
    {
        return format.media_type == DANTE_MEDIA_TYPE_ANCILLARY ? &format.u.ancillary : nullptr;
    }

    // Null formats still switch the record to audio with form 1 and store a value-initialised
    // dante_formats. A later audio_formats_of then returns a pointer to that empty content rather
    // than null.
    void set_audio_formats (dante_media_format& format, const dante_formats* formats)
    {
        format.media_type = DANTE_MEDIA_TYPE_AUDIO;
        format.form = 1;
        format.u.audio_formats = formats != nullptr ? *formats : dante_formats {};
    }

    // A null video keeps the video tag and fills the payload through
    // dante_video_format_init_invalid. video_of therefore returns a pointer afterwards too, and a
    // reader has to judge the content, not the pointer.
    void set_video (dante_media_format& format, const dante_video_format* video)
    {
        format.media_type = DANTE_MEDIA_TYPE_VIDEO;
        format.form = 0;

        if (video != nullptr)
            dante_video_format_copy (&format.u.video, video);
        else
            dante_video_format_init_invalid (&format.u.video);
    }

    // Follows the same contract as set_video: null marks the payload invalid but still turns the
    // record into an ancillary one.
    void set_ancillary (dante_media_format& format, const dante_ancillary_format* ancillary)
    {
        format.media_type = DANTE_MEDIA_TYPE_ANCILLARY;
        format.form = 0;

        if (ancillary != nullptr)
            dante_ancillary_format_copy (&format.u.ancillary, ancillary);
        else
            dante_ancillary_format_init_invalid (&format.u.ancillary);
    }

    /** The single audio format form, switched to when the flow held another. */
    dante_audio_format& single_audio (dante_media_format& format)
    {
        // Clearing the whole format before the switch keeps bytes of a former video, ancillary or
        // dante_formats payload from being read as a sample rate or encoding. A record already in
        // this form is left alone, so setting the rate and then the encoding keeps both, in either
        // order.
        if (format.media_type != DANTE_MEDIA_TYPE_AUDIO || format.form != 0)
        {
            format = {};
            format.media_type = DANTE_MEDIA_TYPE_AUDIO;
            format.form = 0;
        }

        return format.u.audio;
    }

    // The status is part of the comparison, so an address that differs in status alone is still
    // copied and reported by drm_rxflow_copy_config_masked.
    bool addresses_equal (const drm_flow_address* a, const drm_flow_address* b)
    {
        return a->status == b->status && aud_sockaddr_equal (&a->address, &b->address);
    }

    bool names_equal (const char* a, const char* b) { return dante_name_equals (a, b); }

    // Gives the bytes needed for n bits, rounded up: 8 gives 15 / 8 = 1, 9 gives 16 / 8 = 2 and 0
    // gives 0. The sum is made in unsigned int, so 65535 gives 65542 / 8 = 8192 instead of
    // wrapping at 16 bits.
    uint16_t ceil_div8 (uint16_t n) { return (uint16_t) ((n + 7u) / 8u); }
}

// These six wrappers dereference the format directly, so the caller must pass a real record; null
// is accepted only for the payload argument of the setters.
const dante_formats* drm_media_format_audio_formats (const dante_media_format* format) { return drm_records_impl::audio_formats_of (*format); }
const dante_video_format* drm_media_format_video (const dante_media_format* format) { return drm_records_impl::video_of (*format); }
const dante_ancillary_format* drm_media_format_ancillary (const dante_media_format* format) { return drm_records_impl::ancillary_of (*format); }
void drm_media_format_set_audio_formats (dante_media_format* format, const dante_formats* formats) { drm_records_impl::set_audio_formats (*format, formats); }
void drm_media_format_set_video (dante_media_format* format, const dante_video_format* video) { drm_records_impl::set_video (*format, video); }
void drm_media_format_set_ancillary (dante_media_format* format, const dante_ancillary_format* ancillary) { drm_records_impl::set_ancillary (*format, ancillary); }

// A null channel reads as 0 in these getters, so a caller that must tell a missing channel from a
// stored 0 has to check the pointer itself.
uint16_t drm_rxchannel_get_id (const drm_rxchannel* channel) { return channel != nullptr ? channel->identity.id : 0; }
uint16_t drm_rxchannel_get_media_id (const drm_rxchannel* channel) { return channel != nullptr ? channel->identity.media_id : 0; }
uint16_t drm_rxchannel_get_display_group_id (const drm_rxchannel* channel) { return channel != nullptr ? channel->identity.display_group_id : 0; }

// The channel's own name wins over its default name. With name "" and default name "01" the result
// is "01"; with both empty it is null. The text lives in the channel record, so
// drm_resource_identity_apply_name can change it under a kept pointer.
const char* drm_rxchannel_get_name (const drm_rxchannel* channel)
{
    if (channel == nullptr)
        return nullptr;

    if (drm_records_impl::has_name (channel->identity.name))
        return channel->identity.name;

    return drm_records_impl::has_name (channel->identity.default_name) ? channel->identity.default_name : nullptr;
}

// Null has two meanings here: no channel, or a channel whose current format is not audio with form
// 1.
const dante_formats* drm_rxchannel_get_audio_formats (const drm_rxchannel* channel)
{
    return channel != nullptr ? drm_records_impl::audio_formats_of (channel->format) : nullptr;
}

const dante_video_format* drm_rxchannel_get_video_format (const drm_rxchannel* channel)
{
    return channel != nullptr ? drm_records_impl::video_of (channel->format) : nullptr;
}

const dante_ancillary_format* drm_rxchannel_get_ancillary_format (const drm_rxchannel* channel)
{
    return channel != nullptr ? drm_records_impl::ancillary_of (channel->format) : nullptr;
}

uint32_t drm_rxchannel_get_encryption_scheme (const drm_rxchannel* channel) { return channel != nullptr ? channel->encryption : 0; }
// The channel must not be null in these setters. Each one replaces the media type as well, so
// after a video format is set on an audio channel, drm_rxchannel_get_audio_formats returns null.
void drm_rxchannel_set_audio_formats (drm_rxchannel* channel, const dante_formats* formats) { drm_records_impl::set_audio_formats (channel->format, formats); }
void drm_rxchannel_set_video_format (drm_rxchannel* channel, const dante_video_format* format) { drm_records_impl::set_video (channel->format, format); }
void drm_rxchannel_set_ancil_format (drm_rxchannel* channel, const dante_ancillary_format* format) { drm_records_impl::set_ancillary (channel->format, format); }

uint16_t drm_txchannel_get_id (const drm_txchannel* channel) { return channel != nullptr ? channel->identity.id : 0; }
uint16_t drm_txchannel_get_media_id (const drm_txchannel* channel) { return channel != nullptr ? channel->identity.media_id : 0; }
// Taken from the identity and not from the channel's format, so the format setters below do not
// alter this answer.
uint32_t drm_txchannel_get_media_type (const drm_txchannel* channel) { return channel != nullptr ? channel->identity.media_type : 0; }
uint16_t drm_txchannel_get_display_group_id (const drm_txchannel* channel) { return channel != nullptr ? channel->identity.display_group_id : 0; }

const dante_formats* drm_txchannel_get_audio_formats (const drm_txchannel* channel)
{
    return channel != nullptr ? drm_records_impl::audio_formats_of (channel->format) : nullptr;
}

const dante_video_format* drm_txchannel_get_video_formats (const drm_txchannel* channel)
{
    return channel != nullptr ? drm_records_impl::video_of (channel->format) : nullptr;
}

const dante_ancillary_format* drm_txchannel_get_ancillary_format (const drm_txchannel* channel)
{
    return channel != nullptr ? drm_records_impl::ancillary_of (channel->format) : nullptr;
}

uint32_t drm_txchannel_get_encryption_scheme (const drm_txchannel* channel) { return channel != nullptr ? channel->encryption : 0; }
void drm_txchannel_set_audio_formats (drm_txchannel* channel, const dante_formats* formats) { drm_records_impl::set_audio_formats (channel->format, formats); }
void drm_txchannel_set_video_format (drm_txchannel* channel, const dante_video_format* format) { drm_records_impl::set_video (channel->format, format); }
void drm_txchannel_set_ancil_format (drm_txchannel* channel, const dante_ancillary_format* format) { drm_records_impl::set_ancillary (channel->format, format); }

// There is no fallback to a default name as in drm_rxchannel_get_name: an unnamed label gives an
// empty string, and null means that there is no label.
const char* drm_txlabel_get_name (const drm_txlabel* label) { return label != nullptr ? label->identity.name : nullptr; }
uint16_t drm_txlabel_get_media_id (const drm_txlabel* label) { return label != nullptr ? label->identity.media_id : 0; }

void drm_txlabel_clear_name (drm_txlabel* label)
{
    // Ending the string at its first byte is enough to empty it; the media id and the rest of the
    // identity stay.
    if (label != nullptr)
        label->identity.name[0] = 0;
}

uint16_t drm_txflow_get_id (const drm_txflow* flow) { return flow != nullptr ? flow->identity.id : 0; }
// Going through single_audio means this call can turn a flow of another media type into an audio
// flow, dropping the format it had. The flow must not be null.
void drm_txflow_set_audio_format_samplerate (drm_txflow* flow, uint32_t rate) { drm_records_impl::single_audio (flow->format).sample_rate = rate; }
void drm_txflow_set_audio_format_encoding (drm_txflow* flow, uint16_t encoding) { drm_records_impl::single_audio (flow->format).encoding = encoding; }

uint16_t drm_rxflow_get_id (const drm_rxflow* flow) { return flow != nullptr ? flow->identity.id : 0; }
uint16_t drm_rxflow_num_slots (const drm_rxflow* flow) { return flow != nullptr ? flow->num_slots : 0; }
uint16_t drm_rxflow_num_interfaces (const drm_rxflow* flow) { return flow != nullptr ? flow->num_interfaces : 0; }
uint32_t drm_rxflow_get_manual_flags (const drm_rxflow* flow) { return flow != nullptr ? flow->manual_flags : 0; }

// The class is reported for audio flows only; for another media type the result is 0 whatever
// flow_class holds.
uint16_t drm_rxflow_get_flow_class (const drm_rxflow* flow)
{
    return flow != nullptr && flow->format.media_type == DANTE_MEDIA_TYPE_AUDIO ? flow->flow_class : 0;
}

void drm_rxflow_set_audio_format_samplerate (drm_rxflow* flow, uint32_t rate) { drm_records_impl::single_audio (flow->format).sample_rate = rate; }
void drm_rxflow_set_audio_format_encoding (drm_rxflow* flow, uint16_t encoding) { drm_records_impl::single_audio (flow->format).encoding = encoding; }
void drm_rxflow_set_video_format (drm_rxflow* flow, const dante_video_format* format) { drm_records_impl::set_video (flow->format, format); }
void drm_rxflow_set_ancil_format (drm_rxflow* flow, const dante_ancillary_format* format) { drm_records_impl::set_ancillary (flow->format, format); }

// This setter and the two after it ignore a flow that is not audio and give no sign of it. The
// flow's format must therefore be made audio first, for example by
// drm_rxflow_set_audio_format_samplerate, or the value is dropped.
void drm_rxflow_set_media_clock_offset (drm_rxflow* flow, uint32_t offset)
{
    if (flow->format.media_type == DANTE_MEDIA_TYPE_AUDIO)
        flow->aes67.media_clock_offset = offset;
}

void drm_rxflow_set_rtp_sdp_session_id (drm_rxflow* flow, const uint8_t* sdp_id)
{
    // Copies as many bytes as the sdp_id field holds, so the caller's buffer must be at least that
    // long. Null keeps the stored id.
    if (flow->format.media_type == DANTE_MEDIA_TYPE_AUDIO && sdp_id != nullptr)
        std::memcpy (flow->aes67.sdp_id, sdp_id, sizeof (flow->aes67.sdp_id));
}

void drm_rxflow_set_rtp_transmitter_addr (drm_rxflow* flow, uint32_t address)
{
    if (flow->format.media_type == DANTE_MEDIA_TYPE_AUDIO)
        flow->aes67.transmitter_address = address;
}

// Returns 1 when the stored name changed and 0 when not. A null or empty name, or one equal to the
// default, means that no own name is kept, so the field is emptied. With default "01" and stored
// "Mic", applying "01" clears "Mic" and returns 1; applying "01" once more returns 0.
int drm_resource_identity_apply_name (drm_resource_identity* record, const char* name)
{
    if (name != nullptr && name[0] != 0 && dante_name_equals (name, record->default_name))
        name = nullptr;

    if (name != nullptr && name[0] != 0)
    {
        // This comparison is byte for byte, so a name that differs from the stored one in letter
        // case alone is stored and counted as a change.
        if (std::strcmp (record->name, name) == 0)
            return 0;

        // One byte of the field is kept for the terminator, which is written by hand because the
        // copy does not include it.
        const size_t length = strnlen (name, DANTE_NAME_LENGTH - 1);
        std::memcpy (record->name, name, length);
        record->name[length] = 0;
        return 1;
    }

    // Clearing a name that is already empty is no change, so repeated resets do not raise change
    // bits.
    if (record->name[0] == 0)
        return 0;

    record->name[0] = 0;
    return 1;
}

// Two null pointers count as equal, while null and a real record do not. Otherwise the same
// pointer settles it, or status, detail and encryption must all match.
int drm_media_status_equal (const drm_media_status* a, const drm_media_status* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;

    return a == b || (a->status == b->status && a->detail == b->detail && a->encryption == b->encryption);
}

// Passes the full mask for both the fields and the manual flags; the two output pointers may be
// null.
void drm_rxflow_copy_config (drm_rxflow* destination, const drm_rxflow* source, uint32_t* changed, uint32_t* manual_changed)
{
    drm_rxflow_copy_config_masked (destination, source, DRM_RXFLOW_COPY_ALL, DRM_RXFLOW_COPY_ALL, changed, manual_changed);
}

// The mask picks the fields to copy and manual_mask picks single bits of manual_flags; neither
// affects the other. The counts are handled before the slot sets and addresses, because those
// loops run up to the destination's counts as they stand after that step. Both records must exist,
// though their slot and address arrays may be null.
void drm_rxflow_copy_config_masked (drm_rxflow* destination, const drm_rxflow* source, uint32_t mask, uint32_t manual_mask, uint32_t* changed_out,
                                    uint32_t* manual_changed_out)
{
    using namespace drm_records_impl;
    uint32_t changed = 0;
    // Kept because the merge on the next line overwrites the flags that manual_changed is worked
    // out from.
    const uint32_t old_manual = destination->manual_flags;
    // Bits outside manual_mask keep the destination's value. With destination 0101, source 0011
    // and mask 0110, the kept part is 0001 and the taken part 0010, giving 0011; manual_changed is
    // 0110 & (0101 ^ 0011) = 0110.
    destination->manual_flags = (destination->manual_flags & ~manual_mask) | (source->manual_flags & manual_mask);
    const uint32_t manual_changed = manual_mask & (old_manual ^ source->manual_flags);

    // Bits 0 and 1 of flags are compared and copied separately, each under its own mask bit, and
    // the destination's other flag bits stay untouched.
    if ((mask & DRM_RXFLOW_CHANGE_FLAG0) != 0 && (destination->flags & 1) != (source->flags & 1))
    {
        destination->flags = (uint16_t) ((destination->flags & ~1u) | (source->flags & 1u));
        changed |= DRM_RXFLOW_CHANGE_FLAG0;
    }

    if ((mask & DRM_RXFLOW_CHANGE_FLAG1) != 0 && (destination->flags & 2) != (source->flags & 2))
    {
        destination->flags = (uint16_t) ((destination->flags & ~2u) | (source->flags & 2u));
        changed |= DRM_RXFLOW_CHANGE_FLAG1;
    }

    // An empty source name is passed as null, which clears the destination's own name. The
    // comparison with a default name uses the destination's default, not the source's.
    if ((mask & DRM_RXFLOW_CHANGE_NAME) != 0 && drm_resource_identity_apply_name (&destination->identity, source->identity.name[0] != 0 ? source->identity.name : nullptr))
        changed |= DRM_RXFLOW_CHANGE_NAME;

    // The source's media type chooses the branch. The ancillary and video branches copy without
    // consulting the mask and add no change bit; the audio branch obeys the mask and reports.
    switch (source->format.media_type)
    {
        case DANTE_MEDIA_TYPE_ANCILLARY:
            set_ancillary (destination->format, &source->format.u.ancillary);
            break;

        case DANTE_MEDIA_TYPE_VIDEO:
            // A source value of 0 leaves the destination's video_value as it was instead of
            // clearing it.
            if (source->video_value != 0)
                destination->video_value = source->video_value;

            if (! aud_sockaddr_equal (&destination->video_source, &source->video_source))
                destination->video_source = source->video_source;

            set_video (destination->format, &source->format.u.video);
            break;

        case DANTE_MEDIA_TYPE_AUDIO:
            if ((mask & (DRM_RXFLOW_CHANGE_SAMPLE_RATE | DRM_RXFLOW_CHANGE_ENCODING)) == 0)
                break;

            // When the destination already holds a single audio format, rate and encoding are
            // compared one by one, so a change of encoding alone does not report a sample rate
            // change.
            if (destination->format.media_type == DANTE_MEDIA_TYPE_AUDIO && destination->format.form == 0)
            {
                if ((mask & DRM_RXFLOW_CHANGE_SAMPLE_RATE) != 0 && destination->format.u.audio.sample_rate != source->format.u.audio.sample_rate)
                {
                    destination->format.u.audio.sample_rate = source->format.u.audio.sample_rate;
                    changed |= DRM_RXFLOW_CHANGE_SAMPLE_RATE;
                }

                if ((mask & DRM_RXFLOW_CHANGE_ENCODING) != 0 && destination->format.u.audio.encoding != source->format.u.audio.encoding)
                {
                    destination->format.u.audio.encoding = source->format.u.audio.encoding;
                    changed |= DRM_RXFLOW_CHANGE_ENCODING;
                }
            }
            else
            {
                // The destination held another kind of format, so there is no old rate or encoding
                // to compare with. The whole format is taken over and each of the two bits that
                // the mask asks for is reported.
                destination->format = source->format;
                changed |= mask & (DRM_RXFLOW_CHANGE_SAMPLE_RATE | DRM_RXFLOW_CHANGE_ENCODING);
            }

            break;

        default:
            break;
    }

    if ((mask & DRM_RXFLOW_CHANGE_TEMPLATE) != 0 && destination->template_value != source->template_value)
    {
        destination->template_value = source->template_value;
        changed |= DRM_RXFLOW_CHANGE_TEMPLATE;
    }

    if ((mask & DRM_RXFLOW_CHANGE_FLOW_VALUE) != 0 && destination->flow_value != source->flow_value)
    {
        destination->flow_value = source->flow_value;
        changed |= DRM_RXFLOW_CHANGE_FLOW_VALUE;
    }

    if ((mask & DRM_RXFLOW_CHANGE_CLASS) != 0 && destination->flow_class != source->flow_class)
    {
        destination->flow_class = source->flow_class;
        // The aes67 block travels with the flow class, under the same mask bit and the same
        // comparison.
        destination->aes67 = source->aes67;
        changed |= DRM_RXFLOW_CHANGE_CLASS;
    }

    if ((mask & DRM_RXFLOW_CHANGE_TX_DEVICE) != 0 && ! names_equal (destination->tx_device, source->tx_device))
    {
        // Copies the whole fixed array, terminator included; both sides are the same member of the
        // same type, so the sizes agree.
        std::memcpy (destination->tx_device, source->tx_device, sizeof (destination->tx_device));
        changed |= DRM_RXFLOW_CHANGE_TX_DEVICE;
    }

    if ((mask & DRM_RXFLOW_CHANGE_PEER2) != 0 && ! names_equal (destination->peer_name2, source->peer_name2))
    {
        std::memcpy (destination->peer_name2, source->peer_name2, sizeof (destination->peer_name2));
        changed |= DRM_RXFLOW_CHANGE_PEER2;
    }

    if ((mask & DRM_RXFLOW_CHANGE_NUM_SLOTS) != 0 && destination->num_slots != source->num_slots)
    {
        destination->num_slots = source->num_slots;
        changed |= DRM_RXFLOW_CHANGE_NUM_SLOTS;
    }

    if ((mask & DRM_RXFLOW_CHANGE_NUM_INTERFACES) != 0 && destination->num_interfaces != source->num_interfaces)
    {
        destination->num_interfaces = source->num_interfaces;
        changed |= DRM_RXFLOW_CHANGE_NUM_INTERFACES;
    }

    if ((mask & DRM_RXFLOW_CHANGE_SLOTS) != 0 && destination->slot_sets != nullptr && source->slot_sets != nullptr && destination->num_slots != 0)
    {
        // The count and both capacities bound the loop. With 4 slots, a destination capacity of 4
        // and a source capacity of 2, sets 0 and 1 are compared and the others stay as they are.
        for (uint16_t i = 0; i < destination->num_slots && i < destination->slot_capacity && i < source->slot_capacity; ++i)
        {
            // The change bit is set only when the sets differ and the copy succeeds, so a failed
            // copy is not reported as a change.
            if (! drm_idset_equals (destination->slot_sets[i], source->slot_sets[i]) && drm_idset_copy (destination->slot_sets[i], source->slot_sets[i]))
                changed |= DRM_RXFLOW_CHANGE_SLOTS;
        }
    }

    if ((mask & DRM_RXFLOW_CHANGE_ADDRESSES) != 0 && destination->addresses != nullptr && source->addresses != nullptr && destination->num_interfaces != 0)
    {
        for (uint16_t i = 0; i < destination->num_interfaces; ++i)
        {
            // Copying by value into the destination's own record keeps the two pointer arrays
            // separate, so each drm_rxflow_buffers still owns just its own memory. An entry
            // without a record on either side is passed over.
            if (destination->addresses[i] == nullptr || source->addresses[i] == nullptr || addresses_equal (destination->addresses[i], source->addresses[i]))
                continue;

            *destination->addresses[i] = *source->addresses[i];
            changed |= DRM_RXFLOW_CHANGE_ADDRESSES;
        }
    }

    if (changed_out != nullptr)
        *changed_out = changed;

    if (manual_changed_out != nullptr)
        *manual_changed_out = manual_changed;
}

// Takes over the status of each address and the flow's own status, leaving the addresses
// themselves and the configuration alone. Both kinds of difference are reported with the same
// ADDRESSES bit, so the caller cannot tell them apart from the mask.
void drm_rxflow_copy_status (drm_rxflow* destination, const drm_rxflow* source, uint32_t* changed_out)
{
    uint32_t changed = 0;

    for (uint16_t i = 0; destination->addresses != nullptr && source->addresses != nullptr && i < destination->num_interfaces && i < source->num_interfaces; ++i)
    {
        if (destination->addresses[i] != nullptr && source->addresses[i] != nullptr && destination->addresses[i]->status != source->addresses[i]->status)
        {
            destination->addresses[i]->status = source->addresses[i]->status;
            changed = DRM_RXFLOW_CHANGE_ADDRESSES;
        }
    }

    if (destination->flow_status != source->flow_status)
    {
        destination->flow_status = source->flow_status;
        changed = DRM_RXFLOW_CHANGE_ADDRESSES;
    }

    if (changed_out != nullptr)
        *changed_out = changed;
}

// Empties the configuration but keeps the flow usable: ids, default name, media type and the
// allocated arrays remain. The flow-wide status fields are left for drm_rxflow_clear_status.
void drm_rxflow_clear_config (drm_rxflow* flow)
{
    flow->flags = 0;
    flow->manual_flags = 0;
    flow->identity.name[0] = 0;
    flow->flow_value = 0;
    flow->tx_device[0] = 0;
    flow->peer_name2[0] = 0;
    flow->flow_class = 0;
    flow->aes67 = {};
    flow->encryption = 0;
    flow->key_group = {};

    // The media type survives and selects the payload to reset, so a cleared video flow still
    // reads back as video, now with an invalid format.
    switch (flow->format.media_type)
    {
        case DANTE_MEDIA_TYPE_VIDEO:
            dante_video_format_init_invalid (&flow->format.u.video);
            flow->video_value = 0;
            aud_sockaddr_init_null (&flow->video_source);
            break;

        case DANTE_MEDIA_TYPE_ANCILLARY:
            dante_ancillary_format_init_invalid (&flow->format.u.ancillary);
            break;

        default:
            flow->format.u.audio = {};
            flow->template_value = 0;
            break;
    }

    // Runs over the capacity rather than num_slots, so sets beyond the current count are emptied
    // too.
    for (uint16_t i = 0; flow->slot_sets != nullptr && i < flow->slot_capacity; ++i)
        drm_idset_clear (flow->slot_sets[i]);

    flow->num_slots = 0;

    for (uint16_t i = 0; flow->addresses != nullptr && i < flow->num_interfaces; ++i)
        if (flow->addresses[i] != nullptr)
            *flow->addresses[i] = {};

    // Zeroed after the loop above, which needs the old count to reach the address records.
    flow->num_interfaces = 0;
}

// The address loop depends on num_interfaces. After drm_rxflow_clear_config that count is 0 and
// the loop does nothing, but the records, status included, were already reset there.
void drm_rxflow_clear_status (drm_rxflow* flow)
{
    flow->template_status = 0;

    for (uint16_t i = 0; flow->addresses != nullptr && i < flow->num_interfaces; ++i)
        if (flow->addresses[i] != nullptr)
            flow->addresses[i]->status = 0;

    flow->flow_status = 0;
    flow->status_words[0] = 0;
    flow->status_words[1] = 0;
}

// Zero slots or zero interfaces skip that part, while slots without channels fail with
// AUD_ERR_INVALIDPARAMETER. The old contents of buffers are overwritten without being freed, so an
// object that still owns blocks must go through drm_rxflow_buffers_delete first.
aud_error_t drm_rxflow_buffers_alloc (drm_rxflow* flow, drm_rxflow_buffers* buffers, uint16_t slots, uint16_t interfaces, uint16_t channels)
{
    if (flow == nullptr || buffers == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *buffers = {};
    // With the pointers null, the update functions below allocate new arrays instead of comparing
    // sizes with existing ones.
    flow->slot_sets = nullptr;
    flow->slot_capacity = 0;
    flow->addresses = nullptr;
    flow->num_interfaces = 0;
    buffers->flow = flow;
    aud_error_t result = slots != 0 ? drm_rxflow_buffers_update_slots (buffers, slots, channels) : AUD_SUCCESS;

    if (result == AUD_SUCCESS && interfaces != 0)
        result = drm_rxflow_buffers_update_interfaces (buffers, interfaces);

    // If the slots were allocated and the interfaces failed, this frees the slots again. It also
    // zeroes the whole flow, so values stored in the flow before this call are lost on failure.
    if (result != AUD_SUCCESS)
        drm_rxflow_buffers_delete (buffers);

    return result;
}

// Allocates once and does not resize: a second call with the same slot count succeeds without
// doing anything, and another count gives AUD_ERR_INVALIDSTATE. It sets slot_capacity but leaves
// num_slots to the caller.
aud_error_t drm_rxflow_buffers_update_slots (drm_rxflow_buffers* buffers, uint16_t slots, uint16_t channels)
{
    if (buffers == nullptr || buffers->flow == nullptr || slots == 0 || channels == 0)
        return AUD_ERR_INVALIDPARAMETER;

    drm_rxflow* flow = buffers->flow;

    if (flow->slot_sets != nullptr)
        return flow->slot_capacity == slots ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;

    // All bit sets share one zeroed block. For 4 slots and 20 channels, ceil_div8 gives 27 / 8 = 3
    // bytes per set, so the block has 12 bytes and the set of slot 2 starts at byte 6.
    const uint16_t bytes = drm_records_impl::ceil_div8 (channels);
    auto* headers = static_cast<drm_idset*> (std::calloc (slots, sizeof (drm_idset)));
    auto** refs = static_cast<drm_idset**> (std::calloc (slots, sizeof (drm_idset*)));
    auto* bits = static_cast<uint8_t*> (std::calloc ((size_t) slots * bytes, 1));

    if (headers == nullptr || refs == nullptr || bits == nullptr)
    {
        // Freeing null does nothing, so any mix of failed and successful allocations is handled.
        // Nothing has been stored yet, so flow and buffers are unchanged.
        std::free (headers);
        std::free (refs);
        std::free (bits);
        return AUD_ERR_NOMEMORY;
    }

    for (uint16_t i = 0; i < slots; ++i)
    {
        drm_idset_initialise (&headers[i], bytes, bits + (size_t) i * bytes);
        refs[i] = &headers[i];
    }

    // Stored only after every allocation has succeeded. The buffers object owns all three blocks;
    // the flow merely borrows the pointer array.
    buffers->set_headers = headers;
    buffers->set_refs = refs;
    buffers->bits = bits;
    flow->slot_sets = refs;
    flow->slot_capacity = slots;
    return AUD_SUCCESS;
}

// Follows the pattern of drm_rxflow_buffers_update_slots, but here the count in the flow is set as
// well, so the zeroed address records are in use at once.
aud_error_t drm_rxflow_buffers_update_interfaces (drm_rxflow_buffers* buffers, uint16_t interfaces)
{
    if (buffers == nullptr || buffers->flow == nullptr || interfaces == 0)
        return AUD_ERR_INVALIDPARAMETER;

    drm_rxflow* flow = buffers->flow;

    if (flow->addresses != nullptr)
        return flow->num_interfaces == interfaces ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;

    auto* records = static_cast<drm_flow_address*> (std::calloc (interfaces, sizeof (drm_flow_address)));
    auto** refs = static_cast<drm_flow_address**> (std::calloc (interfaces, sizeof (drm_flow_address*)));

    if (records == nullptr || refs == nullptr)
    {
        std::free (records);
        std::free (refs);
        return AUD_ERR_NOMEMORY;
    }

    for (uint16_t i = 0; i < interfaces; ++i)
        refs[i] = &records[i];

    buffers->addresses = records;
    buffers->address_refs = refs;
    flow->addresses = refs;
    flow->num_interfaces = interfaces;
    return AUD_SUCCESS;
}

// Accepts a partly filled object, since freeing null does nothing.
void drm_rxflow_buffers_delete (drm_rxflow_buffers* buffers)
{
    if (buffers == nullptr)
        return;

    std::free (buffers->set_headers);
    std::free (buffers->set_refs);
    std::free (buffers->bits);
    std::free (buffers->addresses);
    std::free (buffers->address_refs);

    // Wipes the entire flow, identity and configuration included, not just the borrowed pointers.
    // Clearing buffers afterwards also drops its link to the flow, so a second delete changes
    // nothing.
    if (buffers->flow != nullptr)
        std::memset (buffers->flow, 0, sizeof (drm_rxflow));

    *buffers = {};
}

// Gives the channels of one media type slices of a single zeroed block. Without channels, with
// length 0, or when the lists already exist it succeeds and does nothing, so a later call with a
// larger length leaves the lists at their first size.
aud_error_t drm_rxchannels_allocate_format_lists_for_media (drm_rx* rx, uint32_t media_type, uint16_t length)
{
    // The zero-based index serves as bit number in limits_declared and as index of the media block
    // and the list. A type outside the range becomes -1 and is rejected before the shift, which
    // must not see a negative count.
    const int m = media_type >= DANTE_MEDIA_TYPE_AUDIO && media_type <= DANTE_MEDIA_TYPE_ANCILLARY ? (int) (media_type - DANTE_MEDIA_TYPE_AUDIO) : -1;

    if (rx == nullptr || m < 0 || (rx->device->limits_declared & (1u << m)) == 0)
        return AUD_ERR_NOTFOUND;

    const drm_media_block& block = rx->channels.media[m];

    if (block.h.count == 0 || length == 0 || rx->format_lists[m] != nullptr)
        return AUD_SUCCESS;

    auto* formats = static_cast<dante_media_format*> (std::calloc ((size_t) block.h.count * length, sizeof (dante_media_format)));

    if (formats == nullptr)
        return AUD_ERR_NOMEMORY;

    rx->format_lists[m] = formats;

    for (uint16_t i = 0; i < block.h.count; ++i)
    {
        // With length 8, channel 2 starts at entry 16 of the block. The list starts with count 0,
        // and max_length records how many entries its slice can take.
        drm_media_format_list& list = static_cast<drm_rxchannel*> (block.h.handles[i])->format_list;
        list.count = 0;
        list.max_length = length;
        list.formats = formats + (size_t) i * length;
        list.flags = i == 0 ? 0x2 : 0;
    }

    return AUD_SUCCESS;
}

// The channels' lists are reset before the block is freed, so none is left pointing into released
// memory. The null entry then lets a later allocation build new lists.
void drm_rxchannels_free_format_lists (drm_rx* rx)
{
    if (rx == nullptr)
        return;

    for (uint32_t m = 0; m < DRM_NUM_MEDIA_TYPES; ++m)
    {
        if (rx->format_lists[m] == nullptr)
            continue;

        const drm_media_block& block = rx->channels.media[m];

        for (uint16_t i = 0; i < block.h.count; ++i)
            static_cast<drm_rxchannel*> (block.h.handles[i])->format_list = {};

        std::free (rx->format_lists[m]);
        rx->format_lists[m] = nullptr;
    }
}

uint16_t dante_media_format_list__max_length (const drm_media_format_list* list)
{
    return list != nullptr ? list->max_length : 0;
}
