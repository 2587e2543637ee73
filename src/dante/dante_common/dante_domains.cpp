/*
 * Orders 16-byte domain identifiers and parses them from hexadecimal text. Parsing works on a
 * local value, and the caller's identifier receives either the complete result or the all-zero
 * constant. A half-read identifier therefore never reaches the caller.
 */
#include "dante/dante_common/dante_types.h"

#include <cstring>

const dante_domain_uuid DANTE_DOMAIN_UUID_ADHOC = { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
const dante_domain_uuid DANTE_DOMAIN_UUID_NONE = {};

int dante_domain_uuid_cmp (const dante_domain_uuid* a, const dante_domain_uuid* b)
{
    // memcmp promises just the sign of its result, which is reduced here to -1, 0 or 1.
    const int result = std::memcmp (a->data, b->data, sizeof (a->data));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

aud_error_t dante_domain_uuid_from_hex (const char* text, dante_domain_uuid* uuid)
{
    if (uuid == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto value = [] (char c) -> int
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };

    dante_domain_uuid parsed {};
    bool ok = text != nullptr;

    for (int i = 0; ok && i < 16; ++i)
    {
        const int high = value (text[2 * i]);
        // The second digit is read only when the first one was a digit, so a text that ends early
        // is not read past its terminator.
        const int low = high >= 0 ? value (text[2 * i + 1]) : -1;
        ok = high >= 0 && low >= 0;

        if (ok)
            parsed.data[i] = (uint8_t) ((high << 4) | low);
    }

    // Exactly 32 digits are accepted. text[32] is looked at only after all 32 were found, which
    // also keeps a null text from being read.
    if (! ok || text[32] != 0)
    {
        *uuid = DANTE_DOMAIN_UUID_NONE;
        return AUD_ERR_INVALIDDATA;
    }

    *uuid = parsed;
    return AUD_SUCCESS;
}
