/*
 * Reads the TXT record of a via device's advert into an instance id and two versions. Four keys
 * are required, and the first one that is missing, empty or malformed in a checked way is logged
 * and ends the parse. The outputs are filled step by step, so after an error some may already have
 * been written and callers should use them only on success.
 */
#include "dante/dante_browsing_api/db_via_advert.h"
#include "dante/libs/lib_dante/text_util.h"
#include "dante/libs/lib_dnssd/dt_txt.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <cstdio>
#include <cstring>

namespace via_advert_impl
{
    /** A non-empty TXT value as a terminated text. */
    bool txt_nonempty (const uint8_t* txt, uint16_t length, const char* key, char* buffer, size_t size)
    {
        uint8_t value_length = 0;
        const void* value = dt_txt_get_value_ptr (length, txt, key, &value_length);

        if (value == nullptr || value_length == 0)
            return false;

        // TXT values carry a length and no terminator, so one byte is kept for the zero; with a
        // 64-byte buffer, a longer value is cut to 63 characters.
        const size_t take = value_length < size - 1 ? value_length : size - 1;
        std::memcpy (buffer, value, take);
        buffer[take] = 0;
        return true;
    }
}

aud_error_t parse_via_txt_record (aud_env* env, const char* device_name, const uint8_t* txt, uint16_t txt_length, dante_instance_id* instance_id,
                                  dante_version* min_version, dante_version* current_version)
{
    aud_log_t* log = env != nullptr ? env->log : nullptr;
    const char* function = "parse_via_txt_record";
    // The name goes into %s formats, which must not receive a null pointer.
    const char* name = device_name != nullptr ? device_name : "";
    char text[64];

    // The advert carries the device id as 16 hexadecimal digits, as the safe-mode advert does;
    // anything else is refused rather than converted past the value's end.
    if (! via_advert_impl::txt_nonempty (txt, txt_length, "id", text, sizeof (text)))
    {
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'id' field missing or empty for via device \"%s\"\n", function, name);
        return AUD_ERR_INVALIDDATA;
    }

    // A value that was cut to 63 characters fails this length test too. The loop below runs only
    // if the length fits, so it stays within the text.
    bool hex = std::strlen (text) == 16;

    for (size_t i = 0; hex && i < 16; ++i)
        hex = dt_hexchar_to_value (text[i]) >= 0;

    // Two digits make one byte, so "0011223344556677" fills the eight bytes 00, 11, 22 up to 77.
    if (! hex || dt_hex_to_bytes (text, instance_id->device_id.data, 8) != 8)
    {
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'id' field has insufficient data for via device \"%s\"\n", function, name);
        return AUD_ERR_INVALIDDATA;
    }

    if (! via_advert_impl::txt_nonempty (txt, txt_length, "process", text, sizeof (text)))
    {
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'process' field missing or empty for via device \"%s\"\n", function, name);
        return AUD_ERR_INVALIDDATA;
    }

    aud_strto_uint16_with_range (text, &instance_id->process_id, nullptr, 10, 65535, 0);

    struct VersionKey
    {
        const char* key;
        const char* missing;
        const char* invalid;
        dante_version* out;
    };

    // Each row ties a key to its messages and its output. The minimum is handled first, so it is
    // already written if the current version then fails.
    const VersionKey keys[] = {
        { "vers_min", "%s: Resolve Error: txt record 'vers_min' field missing or empty for via device \"%s\"\n",
          "%s: Resolve Error: txt record 'vers_min' has invalid data for via device \"%s\"\n", min_version },
        { "vers_curr", "%s: Resolve Error: txt record 'vcp_curr' field missing or empty for via device \"%s\"\n",
          "%s: Resolve Error: txt record 'vcp_curr' has invalid data for via device \"%s\"\n", current_version },
    };

    for (const VersionKey& entry : keys)
    {
        if (! via_advert_impl::txt_nonempty (txt, txt_length, entry.key, text, sizeof (text)))
        {
            aud_log (log, AUD_LOGLEVEL_ERROR, entry.missing, function, name);
            return AUD_ERR_INVALIDDATA;
        }

        unsigned major = 0, minor = 0, third = 0;

        // One number is enough and the parts left out stay 0: "2" gives 2.0.0 and "1.4" gives
        // 1.4.0, while text without a leading number is refused.
        if (std::sscanf (text, "%u.%u.%u", &major, &minor, &third) < 1)
        {
            aud_log (log, AUD_LOGLEVEL_ERROR, entry.invalid, function, name);
            return AUD_ERR_INVALIDDATA;
        }

        *entry.out = { (uint8_t) major, (uint8_t) minor, (uint16_t) third };
    }

    return AUD_SUCCESS;
}
