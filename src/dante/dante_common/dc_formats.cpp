/*
 * Builds and compares sets of audio encodings and picks the right member out of a media format. A
 * set splits its encodings: those from 1 to 64 count as PCM and become bits of pcm_map, the others
 * go into a short sorted list. The comparison relies on that sorting, so sets have to be filled
 * through dante_formats_add_encoding.
 */
#include "dante/dante_common/dante_types.h"

#include <cstring>

namespace
{
    bool is_pcm (uint16_t encoding) { return encoding >= 1 && encoding <= 64; }
    // Rounds the sample width up to whole bytes and gives byte count k the bit k - 1. For 24 this
    // is 31 / 8 = 3, so bit 2 (0x04); 20 gives the same bit. The argument must be in the PCM
    // range, as 0 would make the shift negative.
    uint16_t pcm_bit (uint16_t encoding) { return (uint16_t) (1u << ((encoding + 7) / 8 - 1)); }
}

aud_error_t dante_formats_add_encoding (dante_formats* formats, uint16_t encoding)
{
    if (formats == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // PCM encodings of the same byte width count as duplicates: once 24 is in, adding 20 succeeds
    // and changes nothing.
    if (is_pcm (encoding) && (formats->pcm_map & pcm_bit (encoding)) != 0)
        return AUD_SUCCESS;

    for (uint16_t i = 0; i < formats->num_encodings; ++i)
        if (formats->encodings[i] == encoding)
            return AUD_SUCCESS;

    // The first encoding added becomes the native one, so the order of the calls matters here even
    // though the list is sorted.
    if (formats->native_encoding == 0)
        formats->native_encoding = encoding;

    if (is_pcm (encoding))
    {
        formats->pcm_map |= pcm_bit (encoding);

        if (formats->pcm_native_encoding == 0)
            formats->pcm_native_encoding = encoding;

        return AUD_SUCCESS;
    }

    if (formats->num_encodings >= DANTE_FORMATS_MAX_ENCODINGS)
        return AUD_ERR_TRUNCATED;

    // Insertion from the end: larger entries move up one place until the gap is where the new
    // value belongs. Adding 200 to 100, 300 moves 300 to index 2 and stores 200 at index 1.
    uint16_t at = formats->num_encodings;

    while (at > 0 && formats->encodings[at - 1] > encoding)
    {
        formats->encodings[at] = formats->encodings[at - 1];
        --at;
    }

    formats->encodings[at] = encoding;
    formats->num_encodings++;
    return AUD_SUCCESS;
}

bool dante_formats_equals (const dante_formats* a, const dante_formats* b)
{
    if (a == nullptr || b == nullptr)
        return false;

    if (a == b)
        return true;

    // Comparing the lists byte by byte works because both are sorted. num_encodings is checked
    // first, so the length given to memcmp holds for both sides, and entries beyond it are
    // ignored.
    return a->num_encodings == b->num_encodings && a->sample_rate == b->sample_rate && a->native_encoding == b->native_encoding
        && a->pcm_native_encoding == b->pcm_native_encoding && a->pcm_map == b->pcm_map
        && std::memcmp (a->encodings, b->encodings, a->num_encodings * sizeof (uint16_t)) == 0;
}

uint32_t dante_formats_get_samplerate (const dante_formats* formats)
{
    return formats->sample_rate;
}

uint16_t dante_formats_get_legacy_encodings (const dante_formats* formats, dante_legacy_encodings* out)
{
    out->count = 0;

    // Whatever PCM widths the set holds, they are reported as the single entry 24 at the front.
    // That entry takes one of the eight places, so with a full list the last of the other
    // encodings is left out.
    if (formats->pcm_native_encoding != 0)
        out->encodings[out->count++] = 24;

    for (uint16_t i = 0; i < formats->num_encodings && out->count < DANTE_FORMATS_MAX_ENCODINGS; ++i)
        out->encodings[out->count++] = formats->encodings[i];

    return out->count;
}

const dante_audio_format* dante_audio_format_from_media_format (const dante_media_format* format)
{
    return format != nullptr && format->media_type == DANTE_MEDIA_TYPE_AUDIO && format->form == 0 ? &format->u.audio : nullptr;
}

const dante_formats* dante_audio_formats_from_media_format (const dante_media_format* format)
{
    return format != nullptr && format->media_type == DANTE_MEDIA_TYPE_AUDIO && format->form != 0 ? &format->u.audio_formats : nullptr;
}

const dante_video_format* dante_video_format_from_media_format (const dante_media_format* format)
{
    return format != nullptr && format->media_type == DANTE_MEDIA_TYPE_VIDEO ? &format->u.video : nullptr;
}

const dante_ancillary_format* dante_ancillary_format_from_media_format (const dante_media_format* format)
{
    return format != nullptr && format->media_type == DANTE_MEDIA_TYPE_ANCILLARY ? &format->u.ancillary : nullptr;
}

bool dante_video_format_equals (const dante_video_format* a, const dante_video_format* b)
{
    if (a == nullptr || b == nullptr)
        return false;

    // The zero bytes of the struct take no part in the comparison. Two null pointers have already
    // been answered with false above.
    return a == b || (a->values[0] == b->values[0] && a->values[1] == b->values[1]);
}

void dante_video_format_copy (dante_video_format* destination, const dante_video_format* source)
{
    std::memcpy (destination, source, sizeof (dante_video_format));
}

void dante_video_format_init_invalid (dante_video_format* format)
{
    std::memset (format, 0, sizeof (dante_video_format));
}

bool dante_ancillary_format_equals (const dante_ancillary_format* a, const dante_ancillary_format* b)
{
    if (a == nullptr || b == nullptr)
        return false;

    return a == b || a->sample_rate == b->sample_rate;
}

void dante_ancillary_format_copy (dante_ancillary_format* destination, const dante_ancillary_format* source)
{
    destination->sample_rate = source->sample_rate;
}

void dante_ancillary_format_init_invalid (dante_ancillary_format* format)
{
    format->sample_rate = 0;
}
