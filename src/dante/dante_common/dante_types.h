/*
 * Holds plain structs without constructors or owned memory, so they can be zero-filled and copied
 * as bytes. Zero commonly means "not set": an empty name, no native encoding, an invalid video or
 * ancillary format. Functions that can fail in several ways return an aud_error_t, while the
 * yes-or-no ones return a bool or an int. Text is written into buffers of the caller, who must
 * provide the full size.
 */
#pragma once

// The small values every module of the stack stores and compares: names, 64-bit identifiers,
// instance ids, capability masks, domain identifiers and media formats.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

// Both lengths include the terminating zero, so the fields hold at most 31 and 39 characters.
enum { DANTE_NAME_LENGTH = 32, DANTE_ADVERTISED_NAME_LENGTH = 40 };

typedef char dante_name_t[DANTE_NAME_LENGTH];
typedef char dante_advertised_name_t[DANTE_ADVERTISED_NAME_LENGTH];

struct dante_id64
{
    uint8_t data[8];
};

struct dante_instance_id
{
    dante_id64 device_id;
    uint16_t process_id;
};

inline constexpr uint16_t DANTE_CAPABILITY_MASK_BYTES = 4;

struct dante_capability_mask
{
    // Number of bytes in use in each of the two arrays, not a number of bits.
    uint16_t length;
    uint8_t valid[DANTE_CAPABILITY_MASK_BYTES];
    uint8_t set[DANTE_CAPABILITY_MASK_BYTES];
};

struct dante_domain_uuid
{
    uint8_t data[16];
};

/** All ones: the ad-hoc domain. All zero: no domain. */
extern const dante_domain_uuid DANTE_DOMAIN_UUID_ADHOC;
extern const dante_domain_uuid DANTE_DOMAIN_UUID_NONE;

enum { DANTE_FORMATS_MAX_ENCODINGS = 8 };

struct dante_formats
{
    uint32_t sample_rate;
    // The first encoding added, PCM or not; 0 while there is none.
    uint16_t native_encoding;
    uint16_t num_encodings;
    uint16_t pcm_native_encoding;
    // One bit for each PCM sample width in whole bytes: bit 0 for 1 to 8 bits, bit 2 for 17 to 24
    // bits. PCM encodings are recorded here and not in encodings.
    uint16_t pcm_map;
    // The encodings outside the PCM range, in ascending order without duplicates; the first
    // num_encodings entries count.
    uint16_t encodings[DANTE_FORMATS_MAX_ENCODINGS];
};

struct dante_audio_format
{
    uint32_t sample_rate;
    uint16_t encoding;
};

struct dante_video_format
{
    uint32_t values[2];
    uint8_t zero[8];
};

struct dante_ancillary_format
{
    uint32_t sample_rate;
};

enum : uint32_t
{
    DANTE_MEDIA_TYPE_AUDIO = 3,
    DANTE_MEDIA_TYPE_VIDEO = 4,
    DANTE_MEDIA_TYPE_ANCILLARY = 5,
};

// A tagged union: media_type and form together tell which member of u is in use. Reading goes
// through the dante_..._from_media_format functions, which give null when the tag does not match.
struct dante_media_format
{
    uint32_t media_type;
    // Matters for audio alone: 0 selects the single format in u.audio, other values the set of
    // formats in u.audio_formats.
    uint8_t form;

    union
    {
        dante_audio_format audio;
        dante_formats audio_formats;
        dante_video_format video;
        dante_ancillary_format ancillary;
    } u;
};

struct dante_legacy_encodings
{
    uint16_t count;
    uint16_t encodings[DANTE_FORMATS_MAX_ENCODINGS];
};

bool dante_name_is_valid_device_name (const char* text);
bool dante_name_is_valid_channel_or_label_name (const char* text);
bool dante_name_equals (const char* a, const char* b);
aud_error_t dante_name_copy (char* field, const char* text);
aud_error_t dante_advertised_name_copy (char* field, const char* text);
// Returns 1 when the field was changed and 0 when it already held the name.
int dante_name_update (char* field, const char* text);

aud_error_t dante_id64_from_hex_string (dante_id64* id, const char* text);
// The buffer needs 18 bytes: an underscore, 16 digits and the terminator.
char* dante_id64_to_dnssd_text (const dante_id64* id, char* buffer);
// Returns 1 on success and 0 on bad text, unlike the aud_error_t functions around it, where the
// result is an error code.
int dante_id64_from_dnssd_text (dante_id64* id, const char* text);
// The buffer needs 23 bytes: 16 digits, a colon, up to 5 digits of the process id and the
// terminator.
char* dante_instance_id_to_string (const dante_instance_id* id, char* buffer);
bool dante_instance_id_equals (const dante_instance_id* a, const dante_instance_id* b);

void dante_capability_mask_init (dante_capability_mask* mask);
bool dante_capability_mask_isvalid (const dante_capability_mask* mask, uint32_t bit);
bool dante_capability_mask_isset (const dante_capability_mask* mask, uint32_t bit);
aud_error_t dante_capability_mask_copy (dante_capability_mask* destination, const dante_capability_mask* source);

int dante_domain_uuid_cmp (const dante_domain_uuid* a, const dante_domain_uuid* b);
aud_error_t dante_domain_uuid_from_hex (const char* text, dante_domain_uuid* uuid);
inline bool dante_domain_uuid_equals (const dante_domain_uuid* a, const dante_domain_uuid* b) { return dante_domain_uuid_cmp (a, b) == 0; }

aud_error_t dante_formats_add_encoding (dante_formats* formats, uint16_t encoding);
bool dante_formats_equals (const dante_formats* a, const dante_formats* b);
uint32_t dante_formats_get_samplerate (const dante_formats* formats);
uint16_t dante_formats_get_legacy_encodings (const dante_formats* formats, dante_legacy_encodings* out);
const dante_audio_format* dante_audio_format_from_media_format (const dante_media_format* format);
const dante_formats* dante_audio_formats_from_media_format (const dante_media_format* format);
const dante_video_format* dante_video_format_from_media_format (const dante_media_format* format);
const dante_ancillary_format* dante_ancillary_format_from_media_format (const dante_media_format* format);
bool dante_video_format_equals (const dante_video_format* a, const dante_video_format* b);
void dante_video_format_copy (dante_video_format* destination, const dante_video_format* source);
void dante_video_format_init_invalid (dante_video_format* format);
bool dante_ancillary_format_equals (const dante_ancillary_format* a, const dante_ancillary_format* b);
void dante_ancillary_format_copy (dante_ancillary_format* destination, const dante_ancillary_format* source);
void dante_ancillary_format_init_invalid (dante_ancillary_format* format);
