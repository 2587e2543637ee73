/*
 * Checks, compares and stores names in fixed-size fields. Device names follow the stricter rule of
 * letters, digits and inner hyphens, while channel and label names merely exclude three reserved
 * characters. The copy functions start by emptying the field and end with a terminated text, even
 * when it had to be cut. Comparison ignores the case of ASCII letters, and dante_name_update
 * inherits this.
 */
#include "dante/dante_common/dante_types.h"

#include <cstring>

namespace
{
    bool is_letter_or_digit (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }

    bool is_reserved_name_char (char c)
    {
        return c == '.' || c == '=' || c == '@';
    }

    char lower (char c)
    {
        // Changes A to Z only and does not depend on the locale; bytes of UTF-8 sequences pass
        // through unchanged.
        return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
    }
}

bool dante_name_is_valid_device_name (const char* text)
{
    if (text == nullptr)
        return false;

    const size_t length = std::strlen (text);

    // The length test comes first, so text[length - 1] is not evaluated for an empty name.
    if (length < 1 || length > 31 || ! is_letter_or_digit (text[0]) || ! is_letter_or_digit (text[length - 1]))
        return false;

    for (size_t i = 0; i < length; ++i)
        if (! is_letter_or_digit (text[i]) && text[i] != '-')
            return false;

    return true;
}

bool dante_name_is_valid_channel_or_label_name (const char* text)
{
    if (text == nullptr)
        return false;

    const size_t length = std::strlen (text);

    if (length < 1 || length > 31)
        return false;

    for (size_t i = 0; i < length; ++i)
        if (is_reserved_name_char (text[i]))
            return false;

    return true;
}

bool dante_name_equals (const char* a, const char* b)
{
    if (a == b)
        return true;

    if (a == nullptr || b == nullptr)
        return false;

    for (; *a != 0 && *b != 0; ++a, ++b)
        if (lower (*a) != lower (*b))
            return false;

    // At least one text has ended here, so the two are equal only if both have: "ab" and "abc"
    // compare 0 with 'c' and differ.
    return *a == *b;
}

aud_error_t dante_name_copy (char* field, const char* text)
{
    if (field == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    field[0] = 0;

    if (text == nullptr)
        return AUD_SUCCESS;

    for (size_t i = 0; i < DANTE_NAME_LENGTH - 1; ++i)
    {
        if (text[i] == 0)
        {
            field[i] = 0;
            return AUD_SUCCESS;
        }

        if (is_reserved_name_char (text[i]))
        {
            // Empties the field again, since the characters before the reserved one were already
            // stored.
            field[0] = 0;
            return AUD_ERR_INVALIDDATA;
        }

        field[i] = text[i];
    }

    field[DANTE_NAME_LENGTH - 1] = 0;
    // Reached when the first 31 characters were all copied. A text of exactly 31 still succeeds,
    // one of 32 or more is reported as cut.
    return text[DANTE_NAME_LENGTH - 1] != 0 ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}

aud_error_t dante_advertised_name_copy (char* field, const char* text)
{
    if (field == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    field[0] = 0;

    if (text == nullptr || text[0] == 0)
        return AUD_SUCCESS;

    const size_t length = std::strlen (text);
    const size_t take = length < DANTE_ADVERTISED_NAME_LENGTH - 1 ? length : DANTE_ADVERTISED_NAME_LENGTH - 1;
    std::memcpy (field, text, take);
    field[take] = 0;
    return length >= DANTE_ADVERTISED_NAME_LENGTH ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}

int dante_name_update (char* field, const char* text)
{
    if (text != nullptr && text[0] != 0)
    {
        // A name that differs just in case counts as unchanged: the field keeps its old spelling
        // and the result is 0.
        if (dante_name_equals (field, text))
            return 0;

        // Cuts at 31 characters without reporting it. field must have DANTE_NAME_LENGTH bytes and
        // already hold a terminated text, as it was compared above.
        const size_t length = strnlen (text, DANTE_NAME_LENGTH - 1);
        std::memcpy (field, text, length);
        field[length] = 0;
        return 1;
    }

    if (field[0] != 0)
    {
        field[0] = 0;
        return 1;
    }

    return 0;
}
