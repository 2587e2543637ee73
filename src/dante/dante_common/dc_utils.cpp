/*
 * Converts 64-bit identifiers to and from text. The DNS-SD form is either the bytes themselves,
 * when they are readable characters, or an underscore followed by hexadecimal digits. Trailing
 * zero bytes are dropped when writing, and the reader clears the identifier first to restore them.
 * The leading underscore alone tells the two forms apart.
 */
#include "dante/dante_common/dante_types.h"

#include <cstdio>
#include <cstring>

namespace
{
    int hex_value (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool is_alnum (uint8_t c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
}

aud_error_t dante_id64_from_hex_string (dante_id64* id, const char* text)
{
    if (id == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;

    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;

    for (int i = 0; i < 8; ++i)
    {
        const int high = hex_value (text[2 * i]);
        // A missing first digit stops the reading, so a short text is not read past its end.
        const int low = high >= 0 ? hex_value (text[2 * i + 1]) : -1;

        if (high < 0 || low < 0)
            return AUD_ERR_INVALIDDATA;

        // Bytes go straight into the caller's identifier, so on INVALIDDATA the ones before the
        // bad digit have been replaced. Whatever follows the 16 digits is not looked at.
        id->data[i] = (uint8_t) ((high << 4) | low);
    }

    return AUD_SUCCESS;
}

char* dante_id64_to_dnssd_text (const dante_id64* id, char* buffer)
{
    int n = 8;

    while (n > 0 && id->data[n - 1] == 0)
        --n;

    if (n == 0)
    {
        // Without this case an identifier of all zeros would give an underscore with no digits,
        // which dante_id64_from_dnssd_text refuses.
        std::strcpy (buffer, "_00");
        return buffer;
    }

    // An underscore is allowed from the second byte on but not in the first, where the reader
    // would take it for the mark of the hexadecimal form.
    bool text = is_alnum (id->data[0]) || id->data[0] == '-';

    for (int i = 1; i < n && text; ++i)
        text = is_alnum (id->data[i]) || id->data[i] == '_' || id->data[i] == '-';

    if (text)
    {
        std::memcpy (buffer, id->data, (size_t) n);
        buffer[n] = 0;
        return buffer;
    }

    buffer[0] = '_';

    // Size 3 covers two digits and a terminator that the next round overwrites; the last one ends
    // the text. The bytes 00 1D C1 followed by zeros give "_001dc1".
    for (int i = 0; i < n; ++i)
        std::snprintf (buffer + 1 + 2 * i, 3, "%02x", id->data[i]);

    return buffer;
}

int dante_id64_from_dnssd_text (dante_id64* id, const char* text)
{
    if (id == nullptr || text == nullptr || text[0] == 0)
        return 0;

    std::memset (id->data, 0, sizeof (id->data));

    if (text[0] != '_')
    {
        const size_t length = std::strlen (text);
        std::memcpy (id->data, text, length < 8 ? length : 8);
        // More than eight characters are reported as bad, although the first eight have been
        // stored by then.
        return length > 8 ? 0 : 1;
    }

    const char* digits = text + 1;

    if (digits[0] == 0)
        return 0;

    for (int i = 0; digits[0] != 0; ++i, digits += 2)
    {
        if (i == 8)
            return 0;

        const int high = hex_value (digits[0]);
        // An odd number of digits ends with a missing low digit and is refused.
        const int low = digits[1] != 0 ? hex_value (digits[1]) : -1;

        if (high < 0 || low < 0)
            return 0;

        id->data[i] = (uint8_t) ((high << 4) | low);
    }

    return 1;
}

char* dante_instance_id_to_string (const dante_instance_id* id, char* buffer)
{
    const uint8_t* d = id->device_id.data;
    std::snprintf (buffer, 23, "%02x%02x%02x%02x%02x%02x%02x%02x:%d", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], (int) id->process_id);
    return buffer;
}

bool dante_instance_id_equals (const dante_instance_id* a, const dante_instance_id* b)
{
    return std::memcmp (a->device_id.data, b->device_id.data, 8) == 0 && a->process_id == b->process_id;
}
